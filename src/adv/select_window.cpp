/*
 * Holds a list of choice pictures and shows them as buttons over a darkened screen. SetChoices
 * stores the names and leaves the window hidden, Build turns them into a plate and buttons, and
 * RestoreState runs both from a saved state and marks the window shown. Drawing depends on that
 * shown state, while input goes straight to the buttons, which Clear resets. A copy of the state
 * is kept alongside for saving, so changes to the choices or the shown flag must reach both.
 */
#include "adv/select_window.h"

#include <algorithm>

#include "app/app_environment.h"
#include "d3d/direct3d8.h"
#include "files/system_data.h"
#include "foundation/logger.h"
#include "image/texture_draw.h"
#include "image/tiled_texture_image.h"

namespace {

// Choice pictures key out pure green.
constexpr uint32_t kChoiceColourKey = 0xFF00FF00;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;
// One column; the looks normal, over, held, held-over, disabled on rows 0, 1, 2, 2, 2.
constexpr int kChoiceCells[10] = {0, 0, 0, 1, 0, 2, 0, 2, 0, 2};

}  // namespace

CSelectWindow::CSelectWindow(CSystemData* systemData, const CSettingMap* settings)
    : m_pSystemData(systemData), m_pSettings(settings), m_pPlate(new CTiledTextureImage) {
  const CSettingMap& s = Settings();
  m_PlateFile = s.GetString("SelectPlateFilename");
  m_PlateX = s.GetInt("SelectPlatePosX");
  m_PlateY = s.GetInt("SelectPlatePosY");
  for (int i = 0; i < kPositions; ++i) {
    // Setting names count from 1: index 0 reads "SelectButton1PosX" and index 8
    // "SelectButton9PosX".
    const std::string n = std::to_string(i + 1);
    m_ButtonX[i] = s.GetInt(("SelectButton" + n + "PosX").c_str());
    m_ButtonY[i] = s.GetInt(("SelectButton" + n + "PosY").c_str());
  }
}

CSelectWindow::~CSelectWindow() {
  Clear();
  delete m_pPlate;
}

// A map given at construction wins over the process-wide settings.
const CSettingMap& CSelectWindow::Settings() const { return m_pSettings ? *m_pSettings : GetSettings(); }

void CSelectWindow::SetChoices(int32_t count, const std::string* names) {
  m_State = kStateHidden;
  Clear();
  m_SaveState.m_Shown = false;
  // The count may come from a save file: more than the name table holds would
  // read and build past it.
  const int32_t clamped = std::clamp(count, 0, kChoices);
  if (clamped != count)
    LogPrintf("CSelectWindow::SetChoices() 選択肢の数が範囲外です。[count:%d]", static_cast<int>(count));
  m_ChoiceCount = clamped;
  // All 20 entries are rewritten, so names from a longer earlier list cannot linger. A null name
  // array gives empty names but keeps the count.
  for (int32_t i = 0; i < kChoices; ++i) m_Choices[i] = (names && i < clamped) ? names[i] : std::string();
  m_SaveState.Reset();
  m_SaveState.m_ChoiceCount = clamped;
  for (int32_t i = 0; i < kChoices; ++i) m_SaveState.m_Choices[i] = m_Choices[i];
}

void CSelectWindow::Build() {
  // Hands back pictures from an earlier Build first; otherwise the pointers overwritten below
  // would never be released to the cache.
  Clear();
  int rows = Settings().GetInt("SelectPlateDivideNum");
  if (rows <= 0) rows = kDefaultDivide;
  // A missing plate is only logged, and the choices are still built.
  if (!m_pPlate->LoadFromFile(m_PlateFile, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false))
    LogPrintf("CSelectWindow::Build() 画像を読み込めません。[%s]", m_PlateFile.c_str());
  // Only the configured places get a button.
  const int32_t built = std::min(m_ChoiceCount, kPositions);
  for (int32_t i = 0; i < built; ++i) {
    m_pButtonImages[i] = m_ImageCache.Acquire(m_Choices[i], true, kChoiceColourKey);
    if (m_pButtonImages[i] == nullptr) {
      LogPrintf("CSelectWindow::Build() 画像を読み込めません。[%s]", m_Choices[i].c_str());
      // The button stays as Clear left it, and the remaining choices are still built.
      continue;
    }
    CButton& b = m_Buttons[i];
    b.Create(m_pButtonImages[i], 1, rows, kChoiceCells);
    b.SetPos(m_ButtonX[i], m_ButtonY[i]);
    b.SetAutoRepeat(false);
    b.SetEnablePushDown(true);
    b.SetEnablePushUp(false);
  }
}

void CSelectWindow::Clear() {
  m_pPlate->Release();
  for (int32_t i = 0; i < kChoices; ++i) {
    // The button is reset before its picture goes back, so it does not hold on to a picture the
    // cache may drop.
    m_Buttons[i].Reset();
    if (m_pButtonImages[i]) m_ImageCache.Release(m_pButtonImages[i]);
    m_pButtonImages[i] = nullptr;
  }
}

void CSelectWindow::Reset() {
  m_State = kStateHidden;
  Clear();
  m_SaveState.m_Shown = false;
}

// The first pass stops at the first button that takes the input, so later ones get no update in
// that call. The second pass also claims the input when the mouse merely rests on a button, which
// keeps a click there from reaching the text.
bool CSelectWindow::HandleInput(int x, int y, bool click) {
  for (CButton& b : m_Buttons) {
    if (b.UpdateInput(x, y, click)) return true;
  }
  for (CButton& b : m_Buttons) {
    if (b.IsIntersectMouse()) return true;
  }
  return false;
}

void CSelectWindow::RestoreState(const CSelectWindowSaveState& saved) {
  // A saved state that was not shown leaves the present window untouched; it does not hide it.
  if (!saved.m_Shown) return;
  SetChoices(saved.m_ChoiceCount, saved.m_Choices);
  m_State = kStateShown;
  if (!m_pPlate->IsValid()) Build();
  // Must follow SetChoices, which clears this flag.
  m_SaveState.m_Shown = true;
}

void CSelectWindow::Update() {
  for (CButton& b : m_Buttons) b.UpdateRepeat();
}

void CSelectWindow::Draw() {
  if (m_State != kStateShown) return;
  const float w = m_pSystemData ? static_cast<float>(m_pSystemData->m_WindowWidth) : 0.0f;
  const float h = m_pSystemData ? static_cast<float>(m_pSystemData->m_WindowHeight) : 0.0f;
  // Drawn back to front: shade, plate, buttons. Without system data the shade has size 0.
  DrawColouredRect(GetD3DDevice(), 0.0f, 0.0f, w, h, kShadeColour);
  if (m_pPlate->IsValid())
    m_pPlate->DrawImage(static_cast<float>(m_PlateX), static_cast<float>(m_PlateY), kOpaqueWhite);
  for (CButton& b : m_Buttons) b.Draw(kOpaqueWhite);
}

void CSelectWindow::Restore() {
  for (CButton& b : m_Buttons) b.Recreate();
}

// Covers the choice pictures only. The plate is loaded outside the cache, into Direct3D's managed
// pool.
void CSelectWindow::Pause() { m_ImageCache.ReleaseAll(); }

void CSelectWindow::Resume() { m_ImageCache.ReloadAll(); }
