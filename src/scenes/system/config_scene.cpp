/*
 * Reads the configuration layout into buttons, gauges and readouts, then keeps these and the live
 * ConfigData in step in both directions. Clicks and gauge positions are written to ConfigData in
 * UpdateOwnButtons; ApplyDisplayMode then reports the change, and OnSystemDataChanged sets the
 * controls from the values again. UpdateControls has to run before UpdateOwnButtons in a frame, as
 * it moves the gauges that the latter reads and sets aside the tip that the latter puts back. A
 * copy of the settings taken in CreateParts serves the cancel button.
 */
#include "scenes/system/config_scene.h"

#include <algorithm>
#include <climits>

#include "app/input_action_map.h"
#include "foundation/sjis_string.h"
#include "scripting/game_system.h"
#include "ui/appear_effect.h"
#include "ui/button_sprite.h"

namespace {

struct OwnButton {
  int index;
  const char* section;
  int type;
};
const OwnButton kOwnButtons[] = {
    {8, "#button_init", 4},
    {9, "#button_cancel", 4},
    {10, "#button_ok", 4},
    {11, "#cfg_button_window", 0},
    {12, "#cfg_button_full", 0},
    {13, "#cfg_button_16bit", 0},
    {14, "#cfg_button_24bit", 0},
    {15, "#cfg_button_32bit", 0},
    {16, "#cfg_button_effect_on", 0},
    {17, "#cfg_button_effect_off", 0},
    {18, "#cfg_button_wait_on", 0},
    {19, "#cfg_button_wait_off", 0},
    {20, "#cfg_button_tutorial_on", 0},
    {21, "#cfg_button_tutorial_off", 0},
    {22, "#cfg_button_confirm_win_on", 0},
    {23, "#cfg_button_confirm_win_off", 0},
    {24, "#cfg_button_skip_part", 0},
    {25, "#cfg_button_skip_all", 0},
    {26, "#cfg_button_rclick_win", 0},
    {27, "#cfg_button_rclick_skip", 0},
    {28, "#cfg_button_rclick_save", 0},
    {29, "#cfg_button_rclick_load", 0},
    {30, "#cfg_button_rclick_config", 0},
    {31, "#button_bgm_preview", 2},
    {32, "#button_se_preview", 2},
    {33, "#button_voice_preview", 2},
};
constexpr int kVoiceType = 2;

// What radio button 11 + i writes: ConfigData[value] := setting.
struct Radio {
  int value;
  int setting;
};
// The order follows the button indices, so a row can't move alone. Row 15 belongs to button 26 and
// writes ConfigData[11] = 0, row 19 to button 30 and writes 1; buttons 12 and 15 both write 32.
const Radio kRadios[CConfigScene::kRadioCount] = {
    {0, 0},  {0, 32}, {0, 16}, {0, 24}, {0, 32}, {1, 1},  {1, 0},  {2, 1},  {2, 0},  {13, 1},
    {13, 0}, {14, 1}, {14, 0}, {7, 1},  {7, 0},  {11, 0}, {11, 2}, {11, 3}, {11, 4}, {11, 1},
};

struct GaugeRow {
  const char* gauge;
  const char* number;
  int value;
  int scale;
};
// The row number is the gauge index g. The scale is the setting at a full gauge: the wait gauge
// runs from 0 to 200, the others from 0 to 100.
const GaugeRow kGaugeRows[CConfigScene::kUsedGauges] = {
    {"#mater_win_bright", "#number_win_bright", 6, 100},   {"#mater_msg_speed", "#number_msg_speed", 4, 100},
    {"#mater_auto_speed", "#number_auto_speed", 5, 100},   {"#mater_wait_speed", "#number_wait_speed", 12, 200},
    {"#mater_bgm_volume", "#number_bgm_volume", 8, 100},   {"#mater_se_volume", "#number_se_volume", 9, 100},
    {"#mater_voice_volume", "#number_voice_volume", 10, 100},
};
constexpr int kWaitGauge = 3;
constexpr int kWaitShownFrom = 200;

// Readout positions and glyphs.
enum { kOnes = 0, kTens = 1, kHundreds = 2, kExtra = 3 };
constexpr int kSignA = 10, kSignB = 11;
constexpr int kGlyphLines = 12;
constexpr int kOpaque = 255;

// ConfigData indices the scene reads beyond the table.
constexpr int kDisplayMode = 0;
constexpr int kRightClick = 11;
constexpr int kVoiceFirst = 100;
constexpr int kVoiceOn = 100;

// "#cfg_button_voice01".."20": the voice index 0..19, or -1.
int VoiceSuffix(const std::string& name) {
  // The length must match exactly: "#cfg_button_voice07" gives 6, while the suffixes "00", "21"
  // and "7" give -1.
  static const std::string p = "#cfg_button_voice";
  if (name.size() != p.size() + 2 || name.compare(0, p.size(), p) != 0) return -1;
  const char a = name[p.size()], b = name[p.size() + 1];
  if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
  const int n = (a - '0') * 10 + (b - '0');
  return n >= 1 && n <= CConfigScene::kVoiceButtons ? n - 1 : -1;
}

}  // namespace

CConfigScene::~CConfigScene() { FreeParts(); }

void CConfigScene::FreeParts() {
  for (int g = 0; g < kGauges; ++g) {
    delete m_pGauges[g];
    m_pGauges[g] = nullptr;
    delete m_pNumbers[g];
    m_pNumbers[g] = nullptr;
    // The pointers and read flags are cleared too, since both EndParts and the destructor come
    // here and the second call must find nothing to delete.
    m_GaugeRead[g] = false;
  }
}

void CConfigScene::CreateParts() {
  m_pBackup = std::make_unique<CSystemData>();
  // This is the state cancel goes back to, so it has to be copied before any control can write to
  // the live data.
  m_pBackup->CopyFrom(GetSystemData());
  for (int g = 0; g < kGauges; ++g) {
    m_pGauges[g] = new CConfigGauge(GetCache());
    m_pNumbers[g] = new CNumberDisplay(GetCache());
  }
  for (auto& row : m_Shown)
    for (int& glyph : row) glyph = -1;
}

bool CConfigScene::ReadSection(const std::string& name, CMenuSectionReader& section) {
  for (const OwnButton& b : kOwnButtons) {
    if (name == b.section) {
      ReadButtonSection(b.index, b.type, section);
      return true;
    }
  }
  const int voice = VoiceSuffix(name);
  if (voice >= 0) {
    ReadButtonSection(kButtonVoice + voice, kVoiceType, section);
    return true;
  }
  for (int g = 0; g < kUsedGauges; ++g) {
    if (name == kGaugeRows[g].gauge) {
      ReadGauge(g, section);
      return true;
    }
    if (name == kGaugeRows[g].number) {
      ReadNumbers(g, section);
      return true;
    }
  }
  return false;
}

// Lines come in a fixed order: three files, three places, step count, tip file, tip place, two
// lines passed over and tip kind. A missing line leaves its default, so a gauge without a step
// line has 100 steps.
void CConfigScene::ReadGauge(int g, CMenuSectionReader& section) {
  std::string file[3];
  POINT pos[3] = {};
  int steps = CConfigGauge::kDefaultSteps;
  std::string tipFile;
  int tipX = 0, tipY = 0, tipKind = 0;
  for (std::string& f : file)
    if (section.Next()) f = section.Text(0);
  for (POINT& p : pos)
    if (section.Next()) p = POINT{section.Int(0), section.Int(1)};
  if (section.Next()) steps = section.Int(0);
  if (section.Next()) tipFile = section.Text(0);
  if (section.Next()) tipX = section.Int(0), tipY = section.Int(1);
  section.Next();
  section.Next();
  if (section.Next()) tipKind = section.Int(0);
  section.SkipRest();

  // A section read again replaces the gauge.
  delete m_pGauges[g];
  CConfigGauge* gauge = m_pGauges[g] = new CConfigGauge(GetCache());
  gauge->SetOverlayImage(file[0], pos[0].x, pos[0].y);
  gauge->SetFillImage(file[1], pos[1].x, pos[1].y);
  gauge->SetKnobImage(file[2], pos[2].x, pos[2].y);
  gauge->SetStepCount(steps);
  gauge->Reload();
  m_GaugeRead[g] = true;
  SetTip(kGaugeTipSlot + g, tipFile, tipX, tipY, tipKind);
}

void CConfigScene::ReadNumbers(int g, CMenuSectionReader& section) {
  delete m_pNumbers[g];
  CNumberDisplay* display = m_pNumbers[g] = new CNumberDisplay(GetCache());
  for (POINT& p : m_DigitPos[g]) p = POINT{0, 0};
  int glyphs = 0;
  // The count is tested before Next, so after twelve glyphs no further line is taken and the first
  // place line is still there for the loop below.
  while (glyphs < kGlyphLines && section.Next(5)) {
    display->SetGlyph(glyphs, section.Text(0), section.Int(1), section.Int(2), section.Int(3), section.Int(4));
    ++glyphs;
  }
  if (glyphs == kGlyphLines) {
    for (POINT& p : m_DigitPos[g]) {
      if (!section.Next()) break;
      p = POINT{section.Int(0), section.Int(1)};
    }
  }
  section.SkipRest();
  display->Reload();
}

void CConfigScene::FinishStart() {
  m_pButtons[kButtonGotoConfig]->PushDown();
  OnSystemDataChanged(GetSystemData());
}

void CConfigScene::Hold(int i, bool down) {
  if (down)
    m_pButtons[i]->PushDown();
  else
    m_pButtons[i]->PushUp();
}

void CConfigScene::OnSystemDataChanged(CSystemData& data) {
  if (!m_LayoutLoaded) return;
  const std::vector<int32_t>& c = data.ConfigData;
  // The display mode: window, or full screen with its depth held too.
  const int mode = c[kDisplayMode];
  // Mode 24 holds buttons 12 and 14 and lets 11, 13 and 15 up; a mode other than 0, 16, 24 and 32
  // leaves all five as they are.
  const int depthButton = mode == 16 ? 13 : mode == 24 ? 14 : mode == 32 ? 15 : -1;
  if (mode == 0 || depthButton >= 0) {
    Hold(11, mode == 0);
    Hold(12, mode != 0);
    for (int b = 13; b <= 15; ++b) Hold(b, b == depthButton);
  }
  // The on / off pairs.
  const int pairs[5][2] = {{16, 1}, {18, 2}, {20, 13}, {22, 14}, {24, 7}};
  for (const auto& p : pairs) {
    const bool on = c[p[1]] != 0;
    // The off button is the one after the on button in index order, so exactly one of the two is
    // held.
    Hold(p[0], on);
    Hold(p[0] + 1, !on);
  }
  // The right-click action: buttons 26..30 stand for 0, 2, 3, 4, 1.
  const int action = c[kRightClick];
  if (action >= 0 && action <= 4) {
    // Actions 2, 3 and 4 map to 25 + action, so 3 gives button 28; 0 and 1 sit at the two ends of
    // the row.
    const int held = action == 0 ? 26 : action == 1 ? 30 : 25 + action;
    for (int b = 26; b <= 30; ++b) Hold(b, b == held);
  }
  for (int k = 0; k < kVoiceButtons; ++k) Hold(kButtonVoice + k, c[kVoiceFirst + k] != 0);
  for (int g = 0; g < kUsedGauges; ++g) {
    CConfigGauge* gauge = m_pGauges[g];
    if (!gauge || !gauge->IsUsable()) continue;
    // In 64 bits: a layout's step count times a setting passes the int range
    // from about ten million steps on.
    const int64_t value = int64_t(gauge->GetStepCount()) * c[kGaugeRows[g].value] / kGaugeRows[g].scale;
    // Fifty steps with a setting of 80 on scale 100 give 50 x 80 / 100 = 40. The clamp here only
    // guards the cast to int; SetValue then limits the result to the steps.
    gauge->SetValue(int(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)));
  }
}

void CConfigScene::UpdateControls() {
  // Gauges take no mouse during a transition, under a blocking box or once the scene is leaving,
  // but they are still updated.
  const bool inputOn = !InTransition() && !IsBoxBlocking() && !m_Exiting;
  const POINT m = GetMousePos();
  CInputActionMap* map = m_pGameSystem->GetActionMap();
  const bool held = map && map->IsDown(0);
  int hovered = -1;
  for (int g = 0; g < kGauges; ++g) {
    CConfigGauge* gauge = m_pGauges[g];
    if (!gauge || !m_GaugeRead[g] || !gauge->IsUsable()) continue;
    if (inputOn) gauge->SetFromPoint(m.x, m.y, held);
    gauge->Update();
    if (inputOn && gauge->HasFill() && PointInRect(gauge->GetHoverRect(), m)) {
      SwitchTips(kGaugeTipSlot + g, kTipSlots);
      hovered = kGaugeTipSlot + g;
    }
  }
  // A hovered gauge counts as a hovered control: its tip is set aside from
  // the frame's hiding of tips when no button is hovered, and put back after.
  m_HeldTipSlot = -1;
  if (hovered >= 0) {
    int t = hovered;
    // A slot without a tip image of its own can name another slot whose tip it shares, and then
    // the picture to set aside is in that slot.
    if (!m_Tips[t].image && m_Tips[t].shared != -1) t = m_Tips[t].shared;
    if (m_Tips[t].picture) {
      m_HeldTipSlot = t;
      m_pHeldTip = m_Tips[t].picture;
      m_Tips[t].picture = nullptr;
    }
  }
}

void CConfigScene::UpdateOwnButtons() {
  if (m_HeldTipSlot >= 0) {
    m_Tips[m_HeldTipSlot].picture = m_pHeldTip;
    m_HeldTipSlot = -1;
    m_pHeldTip = nullptr;
  }
  CSystemData& data = GetSystemData();
  std::vector<int32_t>& c = data.ConfigData;
  if (m_pButtons[kButtonInitOwn]->IsPushDown()) {
    data.ResetSettings();
    // Applying right here also brings the gauges to the default values. Otherwise the gauge loop
    // below would still find the old positions and write them back over the reset.
    m_pGameSystem->ApplyDisplayMode();
  }
  if (m_pButtons[kButtonCancel]->IsPushDown()) {
    // Same order as for the reset: copy, then apply, so the gauges agree with the restored values
    // before they are read below.
    data.CopyFrom(*m_pBackup);
    m_pGameSystem->ApplyDisplayMode();
    m_pGameSystem->ReturnScene(kMenuTransition, kMenuFrames);
  }
  if (m_pButtons[kButtonOk]->IsPushDown()) m_pGameSystem->ReturnScene(kMenuTransition, kMenuFrames);
  bool changed = false;
  for (int i = 0; i < kRadioCount; ++i) {
    if (!m_pButtons[kButtonRadio + i]->IsPushDown()) continue;
    c[kRadios[i].value] = kRadios[i].setting;
    changed = true;
  }
  for (int k = 0; k < kVoiceButtons; ++k) {
    CButtonSprite* b = m_pButtons[kButtonVoice + k];
    if (b->IsPushDown()) {
      c[kVoiceFirst + k] = kVoiceOn;
      changed = true;
    }
    if (b->IsPushUp()) {
      c[kVoiceFirst + k] = 0;
      changed = true;
    }
  }
  for (int g = 0; g < kUsedGauges; ++g) {
    CConfigGauge* gauge = m_pGauges[g];
    if (!gauge || !m_GaugeRead[g] || !gauge->IsUsable()) continue;
    // The way back from the gauge: with 50 steps a stored 33 is shown at 16 and comes back as 32.
    const int value = int(int64_t(gauge->GetValue()) * kGaugeRows[g].scale / gauge->GetStepCount());
    // Only a difference counts as a change, or the display mode would be applied every frame.
    if (c[kGaugeRows[g].value] != value) {
      c[kGaugeRows[g].value] = value;
      changed = true;
    }
  }
  if (changed) m_pGameSystem->ApplyDisplayMode();
}

void CConfigScene::DrawNumber(int g) {
  for (int& glyph : m_Shown[g]) glyph = -1;
  CNumberDisplay* display = m_pNumbers[g];
  if (!display) return;
  const POINT* pos = m_DigitPos[g];
  auto put = [&](int which, int glyph) {
    m_Shown[g][which] = glyph;
    display->DrawGlyph(glyph, pos[which].x, pos[which].y, kOpaque);
  };
  const int v = ConfigValue(kGaugeRows[g].value);
  if (g == kWaitGauge) {
    // Value 30 gives 170: digits 1 and 7 go to the hundreds and ones places, glyph 11 to the tens
    // place and glyph 10 to the extra one. The units digit of the result is dropped.
    const int64_t w = int64_t(kWaitShownFrom) - v;
    put(kExtra, kSignA);
    put(kHundreds, int(w / 100 % 10));
    put(kTens, kSignB);
    put(kOnes, int(w / 10 % 10));
    return;
  }
  // Leading zeros are left out: 7 uses the ones place alone, 100 all three.
  if (v >= 100) put(kHundreds, v / 100 % 10);
  if (v >= 10) put(kTens, v / 10 % 10);
  put(kOnes, v % 10);
}

void CConfigScene::DrawParts() {
  for (CConfigGauge* gauge : m_pGauges)
    if (gauge) gauge->Draw();
  for (int g = 0; g < kUsedGauges; ++g) DrawNumber(g);
}

void CConfigScene::RestoreParts() {
  for (CConfigGauge* gauge : m_pGauges)
    if (gauge) gauge->Restore();
}

void CConfigScene::PauseParts() {
  for (CConfigGauge* gauge : m_pGauges)
    if (gauge) gauge->Pause();
}

void CConfigScene::ResumeParts() {
  for (CConfigGauge* gauge : m_pGauges)
    if (gauge) gauge->Resume();
}

void CConfigScene::EndParts() { FreeParts(); }
