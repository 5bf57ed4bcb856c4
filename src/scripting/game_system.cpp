// The game system's construction from "cfg\init.ini", its frame, its devices,
// system sounds, display mode and save thumbnail.
#include "scripting/game_system.h"

#include <algorithm>

#include "adv/script_player.h"
#include "app/app_base.h"
#include "app/scene_controller.h"
#include "d3d/d3d_device.h"
#include "d3d/renderer_facade.h"
#include "foundation/logger.h"
#include "foundation/sjis_string.h"
#include "foundation/text_reader.h"
#include "image/d3d_surface.h"
#include "image/d3d_texture.h"
#include "scripting/game_system_test_hooks.h"
#include "scripting/system_scene_factory.h"
#include "transition/transition_factory.h"

namespace {

const char* const kSettingsFile = "cfg\\init.ini";
const char* const kSceneFunction = "scene";
const char* const kDefaultStartFile = "scene\\main.txt";
const char* const kDefaultStartFunction = "main";
constexpr int kConfigDisplayMode = 0;
constexpr int kConfigSystemSoundVolume = 9;
constexpr DWORD kOpaqueBlack = 0xff000000u;
constexpr D3DFORMAT kDefaultFormat = D3DFORMAT(103);
constexpr DWORD kPointFilter = 1;

// Read during construction, so a maker has to be set before the game system is created; null means
// the standard controller.
SceneControllerMaker g_ControllerMaker = nullptr;

// A static string, because GetPhaseWindowFile returns a reference that must outlive the call.
const std::string& EmptyName() {
  static const std::string empty;
  return empty;
}

}  // namespace

void SetSceneControllerMaker(SceneControllerMaker maker) { g_ControllerMaker = maker; }

// The name table gets its full 200 entries before anything is read, so GetPhaseWindowFile can
// index it even when the settings file is missing. A repeated key overwrites the earlier value,
// and an unknown key is skipped.
CGameSystem::CGameSystem() : m_PhaseWindowFiles(kPhaseWindowCount) {
  CTextReader reader;
  if (!reader.Load(kSettingsFile)) {
    LogPrintf("CGameSystem::CGameSystem() 設定ファイルを読み込めません。[file:%s]", kSettingsFile);
    // Leaves the controller null, which the frame methods test, and m_SystemDataLoaded false, so
    // the destructor does not save.
    return;
  }
  std::string fields[2];
  while (reader.ReadFields(2, fields)) {
    const std::string& key = fields[0];
    if (key == "EntryPointScriptFilename") {
      m_EntryPointScriptFile = fields[1];
      m_EntryPointFunction = kSceneFunction;
    } else if (key == "TitleSceneScriptFilename") {
      m_TitleScriptFile = fields[1];
      m_TitleFunction = kSceneFunction;
    } else if (key == "SaveSmallImageSizeW") {
      m_ThumbnailWidth = StringToInt(fields[1]);
    } else if (key == "SaveSmallImageSizeH") {
      m_ThumbnailHeight = StringToInt(fields[1]);
    } else if (key == "PhaseWinPosX") {
      m_PhaseWindowX = StringToInt(fields[1]);
    } else if (key == "PhaseWinPosY") {
      m_PhaseWindowY = StringToInt(fields[1]);
    } else if (key == "#PhaseWinFilename") {
      int count = 0;
      // Rows fill the table from index 0 until a "##" row or the end of the file. The loop reuses
      // fields, and key refers to fields[0], so key must not be relied on after it.
      while (reader.ReadFields(2, fields) && fields[0] != "##") {
        // The table has 200 names; a longer list is cut there.
        if (count < kPhaseWindowCount)
          m_PhaseWindowFiles[count] = fields[0];
        else
          LogPrintf("CGameSystem::CGameSystem() #PhaseWinFilenameは%d個までです。[file:%s]", kPhaseWindowCount,
                    fields[0].c_str());
        ++count;
      }
    }
  }
  m_pSceneFactory = std::make_unique<CSystemSceneFactory>(this);
  if (g_ControllerMaker) m_pSceneController.reset(g_ControllerMaker());
  if (!m_pSceneController) m_pSceneController = std::make_unique<CSceneController>();
  m_pTransitionFactory = std::make_unique<CTransitionFactory>();
  m_StartScriptFile = kDefaultStartFile;
  m_StartFunction = kDefaultStartFunction;
  // The controller gets plain pointers; the game system keeps ownership of both factories, which
  // therefore have to outlive it.
  m_pSceneController->SetSceneFactory(m_pSceneFactory.get());
  m_pSceneController->SetTransitionFactory(m_pTransitionFactory.get());
  m_SystemData.Load();
  m_SystemDataLoaded = true;
}

CGameSystem::~CGameSystem() {
  if (m_SystemDataLoaded) m_SystemData.Save();
  // The order is explicit: left to the members' own destruction, the scene factory and the players
  // would go before the controller, whose scenes may still reach them through the game system
  // while they end.
  m_pSceneController.reset();
  m_pSceneFactory.reset();
  m_pTransitionFactory.reset();
  m_pScriptPlayer[0].reset();
  m_pScriptPlayer[1].reset();
}

// ---- frame -------------------------------------------------------------------

void CGameSystem::Update() {
  if (!m_pSceneController) return;
  m_pSceneController->Update();
  // A switch made by the window itself (not by the configuration scene)
  // reaches the settings and their listeners here.
  IApp* app = m_pApp;
  if (app && app->GetWindow()) {
    const int depth = CurrentDisplayDepth();
    // Example: the setting holds 0 and the window reports 32. The setting becomes 32,
    // ApplyDisplayMode then finds no difference and leaves the window alone, and only the
    // listeners are told.
    if (m_SystemData.ConfigData[kConfigDisplayMode] != depth) {
      m_SystemData.ConfigData[kConfigDisplayMode] = depth;
      ApplyDisplayMode();
    }
  }
}

void CGameSystem::Draw() {
  if (m_pSceneController) {
    m_pSceneController->Draw();
  } else if (m_pRenderer) {
    m_pRenderer->Clear(kOpaqueBlack);
  }
}

void CGameSystem::Restore() {
  if (m_pSceneController) m_pSceneController->Restore();
}

void CGameSystem::Pause() {
  if (m_pSceneController) m_pSceneController->Pause();
}

void CGameSystem::Resume() {
  if (m_pSceneController) m_pSceneController->Resume();
}

void CGameSystem::DrawDefault() {
  if (m_pSceneController) {
    m_pSceneController->DrawDefault();
  } else if (m_pRenderer) {
    m_pRenderer->Clear(kOpaqueBlack);
  }
}

bool CGameSystem::IsInTransition() { return m_pSceneController && m_pSceneController->IsInTransition(); }

// ---- devices and services -----------------------------------------------------

void CGameSystem::SetMouse(CMouse* mouse) {
  // MakeScriptPlayers dereferences both devices, so whichever setter comes second makes the
  // players. Calling a setter again with both set replaces both players, and their state is lost.
  m_pMouse = mouse;
  if (m_pMouse && m_pActionMap) MakeScriptPlayers();
}

void CGameSystem::SetActionMap(CInputActionMap* map) {
  m_pActionMap = map;
  if (m_pMouse && m_pActionMap) MakeScriptPlayers();
}

void CGameSystem::PlaySystemSound(CSoundObject& sound) {
  // Multiplying first keeps the integer result exact: 50 gives 50 * 500 / 100 = 250. Taking 50 /
  // 100 first would give 0.
  sound.SetVolume(m_SystemData.ConfigData[kConfigSystemSoundVolume] * 500 / 100);
  sound.SetPan(0);
  sound.Play(false, 0.0);
}

// Returns 0 without a window, so Update checks for one before it stores the result as a setting.
int CGameSystem::CurrentDisplayDepth() {
  CWindowBase* window = m_pApp ? m_pApp->GetWindow() : nullptr;
  return window ? window->GetDisplayDepth() : 0;
}

void CGameSystem::ApplyDisplayMode() {
  CWindowBase* window = m_pApp ? m_pApp->GetWindow() : nullptr;
  const int wanted = m_SystemData.ConfigData[kConfigDisplayMode];
  // The window switches only on a difference, but the listeners are told either way; Update relies
  // on that after it has already matched the setting to the window.
  if (window && wanted != window->GetDisplayDepth()) window->SetDisplayMode(wanted);
  m_SystemData.NotifyChanged();
}

const std::string& CGameSystem::GetPhaseWindowFile(int index) const {
  if (index < 0 || index >= kPhaseWindowCount) return EmptyName();
  return m_PhaseWindowFiles[size_t(index)];
}

void CGameSystem::SetStartScript(const std::string& file, const std::string& function) {
  m_StartScriptFile = file;
  m_StartFunction = function;
}

// ---- save thumbnail -------------------------------------------------------------

void CGameSystem::CaptureSaveThumbnail() {
  CD3DDevice* device = m_pRenderer ? m_pRenderer->GetDevice() : nullptr;
  if (!device || m_ThumbnailWidth <= 0 || m_ThumbnailHeight <= 0) return;
  // Works inside or outside a device scene: one is opened only if none is running, and only that
  // one is closed at the end.
  const bool wasInScene = device->IsInScene();
  if (!wasInScene) device->BeginScene();
  CD3DSurface target;
  if (!target.Attach(device->GetRenderTargetSurface())) target.Attach(device->GetBackBuffer());
  UINT width = 0, height = 0;
  device->GetBackBufferSize(&width, &height);
  ID3DTexture* pooled = device->CreatePoolTexture(width, height, kDefaultFormat, false);
  // A failed creation or another texture class gives null here and skips the drawing; pooled keeps
  // the pointer, so the release below covers both outcomes.
  CD3DTexture* texture = dynamic_cast<CD3DTexture*>(pooled);
  if (texture && target.IsValid()) {
    device->ClearTarget(kOpaqueBlack);
    DrawDefault();
    const SIZE full = target.GetSize();
    // A thumbnail larger than the screen is the whole screen at its size:
    // the copy cannot read past the target.
    const int w = std::min<int>(m_ThumbnailWidth, full.cx), h = std::min<int>(m_ThumbnailHeight, full.cy);
    if ((w < m_ThumbnailWidth || h < m_ThumbnailHeight) && !m_ThumbnailClampLogged) {
      LogPrintf("CGameSystem::CaptureSaveThumbnail() サムネイルが画面より大きいため画面の大きさにします。[size:%dx%d][screen:%dx%d]",
                m_ThumbnailWidth, m_ThumbnailHeight, int(full.cx), int(full.cy));
      m_ThumbnailClampLogged = true;
    }
    // The frame is copied aside, then drawn back reduced into the top-left
    // corner, where the thumbnail is read from.
    texture->UploadFromSurface(&target, 0, 0, 0, 0, full.cx, full.cy);
    device->SetTextureFilter(0, kPointFilter, kPointFilter);
    // With the default size on an 800 x 600 target, the full frame is drawn into the rectangle
    // from 0,0 to 160,120. Reading from the texture copy allows the target itself to be written.
    texture->DrawRect(CFloatRect{0.0f, 0.0f, float(w), float(h)},
                      CFloatRect{0.0f, 0.0f, float(full.cx), float(full.cy)}, 0xffffffffu);
    CD3DSurface small;
    // Each step runs only if the one before it succeeded. If the small surface or its copy fails,
    // m_SaveThumbnail is not touched and keeps the earlier picture.
    if (small.Create(w, h, D3DFORMAT(target.GetFormat())) && small.CopyRects(&target, 0, 0, 0, 0, w, h) &&
        m_SaveThumbnail.Create(w, h, false, false, int(kDefaultFormat), 0)) {
      m_SaveThumbnail.BlendBlt(&small, 0, 0, 0, 0, w, h, 255);
    }
  }
  if (pooled) device->ReleasePoolTexture(pooled);
  if (!wasInScene) device->EndScene();
}

bool CGameSystem::SaveThumbnail(const std::string& path) {
  return m_SaveThumbnail.IsValid() && m_SaveThumbnail.SaveBitmapFile(path);
}
