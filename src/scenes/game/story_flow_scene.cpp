/*
 * Runs the story as a numbered sequence of steps, each of which opens one sub-scene in a nested
 * controller and then stores the number of the following step. Update drives the nested controller
 * and calls AdvanceStory once that controller is empty and no transition runs. Sub-scenes receive
 * only the owner, so their inputs (movie path, choice images, route) pass through slots of the
 * play record. That same record carries step, chapter and gauges, which is what lets the resume
 * methods rebuild the position from data alone. SetOwner must come before Start, since nearly
 * every method reaches the record through m_pOwner.
 */
#include "scenes/game/story_flow_scene.h"

#include <cstring>

#include "adv/script_player.h"
#include "app/scene_controller.h"
#include "d3d/d3d_device.h"
#include "image/d3d_surface.h"
#include "image/d3d_texture.h"
#include "image/texture_draw.h"
#include "files/game_state_record.h"
#include "files/script_player_save_state.h"
#include "foundation/logger.h"
#include "game/game_main.h"
#include "scenes/game/flow_adv_scene.h"
#include "scenes/game/flow_menu_layer.h"
#include "scenes/game/flow_movie_scene.h"
#include "scenes/game/flow_select_scene.h"

namespace {

// Game scene that fades the sound out and returns to the title.
const int kBackToTitleScene = 21;
const int kFadeTransition = 1;

const int kThumbnailWidth = 100;
const int kThumbnailHeight = 75;
// The device layer's code for the back buffer's own format.
const D3DFORMAT kBackBufferFormatCode = D3DFORMAT(103);
const DWORD kPointFilter = 1;

const char kPartOnePath[] = "scr\\少女編\\sc1_000\\sc1_000_";
const char kPartTwoPath[] = "scr\\大人編\\sc2_000\\sc2_000_";

}  // namespace

// The caller gets a new heap object and gives it back through Destroy. Kinds 1 and 2 share one
// class and differ only in the second argument, as do kinds 4 and 5.
CStageObject* CFlowSubSceneFactory::Create(int kind) {
  switch (kind) {
    case kAdvStory:
      return new CFlowAdvScene(m_pOwner, 0);
    case kAdvReplay:
      return new CFlowAdvScene(m_pOwner, 1);
    case kMovie:
      return new CFlowMovieScene(m_pOwner);
    case kImage0:
      return new CFlowImageScene(m_pOwner, 0);
    case kImage1:
      return new CFlowImageScene(m_pOwner, 1);
    case kSelect:
      return new CFlowSelectScene(m_pOwner);
    case kChoice:
      return new CFlowChoiceScene(m_pOwner);
    default:
      return nullptr;
  }
}

CStoryFlowScene::CStoryFlowScene(bool resumeCurrent, bool resumeSnapshot, bool partTwo)
    : m_ResumeCurrent(resumeCurrent), m_ResumeSnapshot(resumeSnapshot), m_PartTwo(partTwo) {
  m_pMenuLayer = new CFlowMenuLayer();
  m_pSubSceneFactory = new CFlowSubSceneFactory(this);
  m_pController = new CSceneController();
  m_pController->SetSceneFactory(m_pSubSceneFactory);
  m_pController->SetTransitionFactory(&m_TransitionFactory);
}

CStoryFlowScene::~CStoryFlowScene() {
  if (m_pOwner) {
    // The pointer is cleared only while it still names this scene, so a flow scene that has
    // registered itself in the meantime stays registered.
    if (m_pOwner->GetActiveFlowScene() == this) m_pOwner->SetActiveFlowScene(nullptr);
    --m_pOwner->m_FlowSceneCount;
  }
  // The controller was handed the factory's address in the constructor, so it is deleted before
  // the factory.
  delete m_pController;
  delete m_pSubSceneFactory;
  delete m_pMenuLayer;
}

CGameStateRecord& CStoryFlowScene::GetRecord() { return m_pOwner->m_PlayRecord; }
CGameStateRecord& CStoryFlowScene::GetSnapshot() { return m_pOwner->m_SnapshotRecord; }
int32_t& CStoryFlowScene::Data(int slot) { return m_pOwner->m_PlayRecord.LocalSystemData[size_t(slot)]; }

// For example, ScriptPath(false, "001b") gives "scr\少女編\sc1_000\sc1_000_001b.txt".
std::string CStoryFlowScene::ScriptPath(bool partTwo, const char* x) {
  return std::string(partTwo ? kPartTwoPath : kPartOnePath) + x + ".txt";
}

// The menu layer gets its owner here because the constructor runs before SetOwner. If both resume
// flags are set, the snapshot wins. m_PartTwo is read only for a fresh start, as a resumed record
// already holds its own step.
void CStoryFlowScene::Start() {
  m_pMenuLayer->SetOwner(m_pOwner);
  m_pOwner->SetActiveFlowScene(this);
  ++m_pOwner->m_FlowSceneCount;
  if (m_ResumeSnapshot) {
    ResumeSnapshot();
  } else if (m_ResumeCurrent) {
    ResumeCurrent();
  } else {
    GetRecord().Reset();
    GetSnapshot().Reset();
    // Nothing is opened here: the nested controller is still empty, so Update runs step 0 or 100
    // as soon as no transition is in progress.
    SetStep(m_PartTwo ? 100 : 0);
  }
}

void CStoryFlowScene::Update() {
  m_pController->Update();
  if (!m_pController->IsEmpty() || IsInTransition()) return;
  AdvanceStory();
}

void CStoryFlowScene::Draw() {
  m_pOwner->m_Renderer.Clear(0xff000000u);
  m_pController->Draw();
}

void CStoryFlowScene::Restore() {
  m_pController->Restore();
  m_pMenuLayer->Restore();
}

bool CStoryFlowScene::IsInTransition() {
  return m_pController->IsInTransition() || m_pOwner->IsInTransition();
}

// The kind goes into the record as well as to the controller, so that a record saved while the
// sub-scene runs tells ReopenSubScene what to open again.
void CStoryFlowScene::OpenSubScene(int kind, int transition, int frames) {
  Data(kSlotSubScene) = kind;
  m_pController->Jump(kind);
  m_pController->StartTransition(transition, frames);
}

// The script is started before the sub-scene is requested. Without a script player the sub-scene
// is opened all the same.
void CStoryFlowScene::PlayScript(const std::string& path, int transition, int frames) {
  if (CScriptPlayer* player = m_pOwner->m_pScriptPlayer[0]) player->PlayScript(path);
  OpenSubScene(CFlowSubSceneFactory::kAdvStory, transition, frames);
}

void CStoryFlowScene::EndSubScene(int transition, int frames) {
  Data(kSlotSubScene) = 0;
  m_pController->Clear();
  m_pController->StartTransition(transition, frames);
}

// Besides storing the number, this refreshes the menu panel from the gauge totals, which is why
// the resume methods call it even when the chapter has not changed. Chapter 11 sets
// GlobalData[111] and shows totals 123 and 124 as panel gauges 0 and 1; chapter 0 sets
// GlobalData[100] and shows totals 120 to 122. The GlobalData marks lie outside the play record,
// so resetting that record for a new story does not touch them.
void CStoryFlowScene::SetChapter(int n) {
  Data(kSlotChapter) = n;
  std::vector<int32_t>& global = m_pOwner->m_SystemData.GlobalData;
  // The chapter may come from a loaded save file.
  // (64-bit sum: a damaged record's chapter may be near INT_MAX.)
  const int64_t slot = int64_t(n) + 100;
  if (slot >= 0 && uint64_t(slot) < global.size()) {
    global[size_t(slot)] = 1;
  } else {
    LogPrintf("CStoryFlowScene::SetChapter() 章番号が範囲外です[chapter:%d]", n);
  }
  if (n >= kPartTwoChapter) {
    m_pMenuLayer->SetMode(1);
    m_pMenuLayer->SetGauge(0, Data(kSlotGaugeTotals + 3));
    m_pMenuLayer->SetGauge(1, Data(kSlotGaugeTotals + 4));
  } else {
    m_pMenuLayer->SetMode(0);
    for (int i = 0; i < 3; ++i) m_pMenuLayer->SetGauge(i, Data(kSlotGaugeTotals + i));
  }
}

void CStoryFlowScene::SetStep(int n) { Data(kSlotStep) = n; }

void CStoryFlowScene::AddGaugePoints(int i, int n) {
  // An index outside 0 to 4 is dropped, since slot 125 + i would otherwise land on an unrelated
  // value such as the choice count in slot 130.
  if (i < 0 || i > 4) return;
  Data(kSlotGaugePending + i) += n;
}

// Each part's group moves as a whole as soon as one of its pending values is non-zero. With 5 in
// slot 125, total 120 grows by 5, panel gauge 0 gets a delta of 5 and gauges 1 and 2 get 0.
// Clearing the pending slots means a second call adds nothing. Part two's slots 128 and 129 go to
// panel gauges 0 and 1, so the panel index is not the slot offset there.
void CStoryFlowScene::ApplyGaugePoints() {
  if (Data(125) != 0 || Data(126) != 0 || Data(127) != 0) {
    for (int i = 0; i < 3; ++i) {
      Data(kSlotGaugeTotals + i) += Data(kSlotGaugePending + i);
      m_pMenuLayer->SetGaugeDelta(i, Data(kSlotGaugePending + i));
      Data(kSlotGaugePending + i) = 0;
    }
    m_pMenuLayer->StartCount();
  }
  if (Data(128) != 0 || Data(129) != 0) {
    for (int i = 0; i < 2; ++i) {
      Data(kSlotGaugeTotals + 3 + i) += Data(kSlotGaugePending + 3 + i);
      m_pMenuLayer->SetGaugeDelta(i, Data(kSlotGaugePending + 3 + i));
      Data(kSlotGaugePending + 3 + i) = 0;
    }
    m_pMenuLayer->StartCount();
  }
}

void CStoryFlowScene::TakeSnapshot() {
  CGameStateRecord& snapshot = GetSnapshot();
  // The copy comes first, because the live script state and the two marks below must replace what
  // it brought along. The script state inside the play record is only as fresh as the last capture
  // or load.
  snapshot.CopyFrom(GetRecord());
  if (CScriptPlayer* player = m_pOwner->m_pScriptPlayer[0])
    snapshot.GetScriptPlayerState() = player->CaptureState();
  snapshot.m_Used = true;
  snapshot.LocalSystemData[kSlotSnapshotValid] = 1;
}

void CStoryFlowScene::ReopenSubScene(int kind) {
  // A kind that makes no sub-scene must leave the controller empty, so that
  // the next Update runs the stored step.
  if (kind >= CFlowSubSceneFactory::kAdvStory && kind <= CFlowSubSceneFactory::kChoice) m_pController->Jump(kind);
  m_pController->StartTransition(0, 0);
}

// The step is not run again: slot 101 already names the step after the running sub-scene, so only
// that sub-scene is reopened. The script player is restored first, matching the order in
// PlayScript.
void CStoryFlowScene::ResumeCurrent() {
  SetChapter(Data(kSlotChapter));
  if (CScriptPlayer* player = m_pOwner->m_pScriptPlayer[0])
    player->RestoreState(GetRecord().GetScriptPlayerState());
  ReopenSubScene(Data(kSlotSubScene));
}

void CStoryFlowScene::ResumeSnapshot() {
  CGameStateRecord& snapshot = GetSnapshot();
  SetChapter(snapshot.LocalSystemData[kSlotChapter]);
  if (CScriptPlayer* player = m_pOwner->m_pScriptPlayer[0])
    player->RestoreState(snapshot.GetScriptPlayerState());
  const int kind = snapshot.LocalSystemData[kSlotSubScene];
  Data(kSlotSubScene) = kind;
  ReopenSubScene(kind);
  // The whole play record is replaced, so step, route and pending points return to their values at
  // TakeSnapshot. The two marks are then dropped, and the snapshot counts as unused until
  // TakeSnapshot sets them again.
  GetRecord().CopyFrom(snapshot);
  snapshot.m_Used = false;
  snapshot.LocalSystemData[kSlotSnapshotValid] = 0;
}

void CStoryFlowScene::CaptureStoryState() {
  if (CScriptPlayer* player = m_pOwner->m_pScriptPlayer[0])
    GetRecord().GetScriptPlayerState() = player->CaptureState();
}

// The picture is drawn at full size, copied to a texture, drawn back reduced into the top left
// corner of the target, and that corner is saved. This overwrites what the target held. An 800 x
// 600 back buffer shrinks by 8 in both directions.
bool CStoryFlowScene::SaveThumbnail(const std::string& path) {
  CD3DDevice* device = m_pOwner->m_Renderer.GetDevice();
  if (!device) {
    LogPrintf("CStoryFlowScene::SaveThumbnail() デバイスがありません[file:%s]", path.c_str());
    return false;
  }
  // A scene is begun only if none is open, and began makes sure that only a scene begun here is
  // ended here.
  const bool began = !device->IsInScene() && device->BeginScene();
  CD3DSurface target;
  IDirect3DSurface8* surface = device->GetRenderTargetSurface();
  if (!surface) surface = device->GetBackBuffer();
  target.Attach(surface);
  UINT width = 0, height = 0;
  device->GetBackBufferSize(&width, &height);
  ID3DTexture* lent = device->CreatePoolTexture(width, height, kBackBufferFormatCode, true);
  // If the cast fails, texture is null and drawing is skipped, but lent still goes back to the
  // pool below.
  CD3DTexture* texture = dynamic_cast<CD3DTexture*>(lent);
  bool saved = false;
  if (target.IsValid() && texture) {
    m_pOwner->m_Renderer.Clear(0xff000000u);
    m_pController->DrawDefault();
    texture->UploadFromSurface(&target, 0, 0, 0, 0, int(width), int(height));
    device->SetTextureFilter(0, kPointFilter, kPointFilter);
    const CFloatRect src{0.0f, 0.0f, float(width), float(height)};
    const CFloatRect dst{0.0f, 0.0f, float(kThumbnailWidth), float(kThumbnailHeight)};
    texture->DrawRect(dst, src, 0xffffffffu);
    CD3DSurface small;
    // A Direct3D 8 surface copy neither scales nor converts, hence the reduced drawing beforehand
    // and a small surface in the target's own format.
    if (small.Create(kThumbnailWidth, kThumbnailHeight, D3DFORMAT(target.GetFormat())) &&
        small.CopyRects(&target, 0, 0, 0, 0, kThumbnailWidth, kThumbnailHeight)) {
      saved = small.SaveBitmapFile(path);
    }
  }
  if (lent) device->ReleasePoolTexture(lent);
  if (began) device->EndScene();
  if (!saved) LogPrintf("CStoryFlowScene::SaveThumbnail() サムネイルの保存に失敗[file:%s]", path.c_str());
  return saved;
}

// Fills the record slots for a choice card and opens it; a null c makes it a two-way card. The
// slots must be filled before OpenSubScene, as the choice scene is constructed with nothing but
// the owner.
void CStoryFlowScene::ChoiceCard(const char* a, const char* b, const char* c) {
  CGameStateRecord& record = GetRecord();
  record.LocalSystemString[kStringChoiceImages] = a;
  record.LocalSystemString[kStringChoiceImages + 1] = b;
  if (c) {
    record.LocalSystemString[kStringChoiceImages + 2] = c;
    record.LocalSystemString[kStringHintSheet] = "obj\\h_000_001.bmp";
    Data(kSlotChoiceCount) = 3;
    for (int i = 0; i < 3; ++i) Data(kSlotChoiceHints + i) = i + 1;
  } else {
    record.LocalSystemString[kStringHintSheet] = "";
    Data(kSlotChoiceCount) = 2;
    Data(kSlotChoiceHints) = 0;
    Data(kSlotChoiceHints + 1) = 0;
  }
  OpenSubScene(CFlowSubSceneFactory::kChoice, 0, 0);
}

void CStoryFlowScene::RouteScript(const char* r0, const char* r1, const char* r2) {
  const char* names[3] = {r0, r1, r2};
  const int route = Data(kSlotRoute);
  if (route >= 0 && route < 3) PlayScript(ScriptPath(false, names[route]), 0, 0);
}

void CStoryFlowScene::AdvanceStory() {
  const int step = Data(kSlotStep);
  // Returning before SetStep leaves the stored step as it is, so repeated calls with such a value
  // change nothing.
  if (step < 0 || step > 113 || (step > 26 && step < 100)) return;
  static const char* const kPartOneScripts[] = {"011", "012", "013", "014", "015", "016"};
  static const char* const kPartTwoScripts[] = {"002", "003", "004", "005", "006",
                                                "007", "008", "009", "010", "011"};
  int next = step + 1;
  switch (step) {
    case 0:
      SetChapter(0);
      PlayScript(ScriptPath(false, "000"), 0, 0);
      break;
    case 1:
      GetRecord().LocalSystemString[kStringMovie] = "movie\\QOR_OP1.mpg";
      OpenSubScene(CFlowSubSceneFactory::kMovie, 0, 0);
      break;
    case 2:
      PlayScript(ScriptPath(false, "001"), 0, 0);
      break;
    case 3:
      ChoiceCard("obj\\s_002_003.bmp", "obj\\s_002_004.bmp", "obj\\s_002_005.bmp");
      break;
    case 4:
      RouteScript("001a", "001b", "001c");
      break;
    case 5:
      PlayScript(ScriptPath(false, "002"), 0, 0);
      break;
    case 6:
      PlayScript(ScriptPath(false, "003"), 0, 0);
      break;
    case 7:
      ChoiceCard("obj\\s_002_006.bmp", "obj\\s_002_007.bmp", "obj\\s_002_008.bmp");
      break;
    case 8:
      RouteScript("003a", "003b", "003c");
      break;
    case 9:
    case 10:
    case 11: {
      static const char* const kScripts[] = {"004", "005", "006"};
      // Step 10, for example, gives index 1 and plays script "005".
      PlayScript(ScriptPath(false, kScripts[step - 9]), 0, 0);
      break;
    }
    case 12:
      ChoiceCard("obj\\s_002_009.bmp", "obj\\s_002_010.bmp", "obj\\s_002_011.bmp");
      break;
    case 13:
      RouteScript("006a", "006b", "006c");
      break;
    case 14:
      PlayScript(ScriptPath(false, "007"), 0, 0);
      break;
    case 15:
      PlayScript(ScriptPath(false, "008"), 0, 0);
      break;
    case 16:
      ChoiceCard("obj\\s_002_012.bmp", "obj\\s_002_013.bmp", nullptr);
      break;
    case 17:
      // The two-way card stores 0 or 1; any other value takes route 1's way.
      if (Data(kSlotRoute) == 0) {
        PlayScript(ScriptPath(false, "009"), 0, 0);
        // Steps 18 to 20 are passed over, so the third three-way card and script "011" belong to
        // the other branch only. Both branches meet at step 21 with script "012".
        next = 21;
      } else {
        PlayScript(ScriptPath(false, "010"), 0, 0);
        next = 18;
      }
      break;
    case 18:
      ChoiceCard("obj\\s_002_014.bmp", "obj\\s_002_015.bmp", "obj\\s_002_016.bmp");
      break;
    case 19:
      RouteScript("010a", "010b", "010c");
      // The 5 points only wait in slot 125 here; they reach the total when ApplyGaugePoints runs.
      if (Data(kSlotRoute) == 1) AddGaugePoints(0, 5);
      break;
    case 26:
    case 113:
      // This goes to the game's controller, not the nested one. The step stored afterwards is 27
      // or 114, and the range check at the top ignores both, so the ending is not started twice.
      m_pOwner->Jump(kBackToTitleScene, kFadeTransition, 60);
      break;
    case 100:
      SetChapter(kPartTwoChapter);
      PlayScript(ScriptPath(true, "000"), 0, 0);
      break;
    case 101:
      PlayScript(ScriptPath(true, "001"), 0, 0);
      break;
    case 102:
      GetRecord().LocalSystemString[kStringMovie] = "movie\\QOR_OP2.mpg";
      OpenSubScene(CFlowSubSceneFactory::kMovie, 0, 0);
      break;
    default:
      if (step >= 20 && step <= 25) {
        // Step 22 gives index 2 and script "013". In part two, step 103 gives "002" and step 112
        // gives "011".
        PlayScript(ScriptPath(false, kPartOneScripts[step - 20]), 0, 0);
      } else if (step >= 103 && step <= 112) {
        PlayScript(ScriptPath(true, kPartTwoScripts[step - 103]), 0, 0);
      }
      break;
  }
  // The following step is stored as soon as the sub-scene has been requested, not when it ends. A
  // record saved during the sub-scene therefore continues after it.
  SetStep(next);
}
