#include "scenes/game/config_menu_scene.h"

#include <cstdio>

#include "game/game_actions.h"
#include "game/game_main.h"
#include "image/texture_draw.h"
#include "scenes/game/confirm_dialog.h"
#include "scenes/game/flow_picture.h"
#include "ui/appear_effect_kinds.h"

namespace {

enum Sheet { kSide = 0, kSideExtra = 1, kSettingsA = 2, kSettingsB = 3, kSampleSheet = 4, kArrowSheet = 5 };
const char* const kSheetFiles[CConfigMenuScene::kSheetCount] = {
    "obj\\c_000_039.bmp", "obj\\c_000_097.bmp", "obj\\c_000_101.bmp",
    "obj\\c_000_102.bmp", "obj\\c_000_103.bmp", "obj\\c_000_112.bmp"};
const int kSheetColumns[CConfigMenuScene::kSheetCount] = {9, 3, 13, 13, 1, 2};

enum ItemKind { kPlain, kToggle, kArrow };

struct SettingItem {
  int sheet, column, kind, x, y, hover;
};

// The 49 settings buttons: picture sheet and column, kind, place, hover
// effect (-1: none). Items 35-48 are the sliders' -/+ arrows.
const SettingItem kSettings[CConfigMenuScene::kSettingsItemCount] = {
    {kSettingsA, 0, kPlain, 179, 104, 0},   {kSettingsA, 1, kPlain, 256, 104, 0},
    {kSettingsA, 2, kPlain, 179, 133, 1},   {kSettingsA, 3, kPlain, 256, 133, 1},
    {kSettingsA, 4, kPlain, 179, 162, 2},   {kSettingsA, 5, kPlain, 256, 162, 2},
    {kSettingsA, 4, kPlain, 179, 191, 3},   {kSettingsA, 5, kPlain, 256, 191, 3},
    {kSettingsA, 4, kPlain, 179, 273, 5},   {kSettingsA, 5, kPlain, 256, 273, 5},
    {kSettingsA, 4, kPlain, 179, 302, 6},   {kSettingsA, 5, kPlain, 256, 302, 6},
    {kSettingsA, 6, kPlain, 456, 104, 10},  {kSettingsA, 7, kPlain, 533, 104, 10},
    {kSettingsA, 8, kPlain, 456, 134, 11},  {kSettingsA, 9, kPlain, 533, 134, 11},
    {kSettingsA, 10, kPlain, 379, 153, 11}, {kSettingsA, 11, kPlain, 456, 153, 11},
    {kSettingsA, 12, kPlain, 533, 153, 11},
    {kSettingsB, 0, kToggle, 456, 415, 15}, {kSettingsB, 1, kToggle, 533, 415, 15},
    {kSettingsB, 2, kToggle, 379, 435, 15}, {kSettingsB, 3, kToggle, 456, 435, 15},
    {kSettingsB, 4, kToggle, 533, 435, 15}, {kSettingsB, 5, kToggle, 379, 455, 15},
    {kSettingsB, 6, kToggle, 456, 455, 15}, {kSettingsB, 7, kToggle, 533, 455, 15},
    {kSettingsB, 8, kToggle, 379, 475, 15}, {kSettingsB, 9, kToggle, 456, 475, 15},
    {kSettingsB, 10, kToggle, 533, 475, 15}, {kSettingsB, 11, kToggle, 456, 495, 15},
    {kSettingsB, 12, kToggle, 533, 495, 15},
    {kSampleSheet, 0, kToggle, 431, 242, -1}, {kSampleSheet, 0, kToggle, 431, 295, -1},
    {kSampleSheet, 0, kToggle, 431, 347, -1},
    {kArrowSheet, 0, kArrow, 91, 248, -1},  {kArrowSheet, 1, kArrow, 312, 248, -1},
    {kArrowSheet, 0, kArrow, 91, 393, -1},  {kArrowSheet, 1, kArrow, 312, 393, -1},
    {kArrowSheet, 0, kArrow, 91, 446, -1},  {kArrowSheet, 1, kArrow, 312, 446, -1},
    {kArrowSheet, 0, kArrow, 91, 499, -1},  {kArrowSheet, 1, kArrow, 312, 499, -1},
    {kArrowSheet, 0, kArrow, 369, 272, -1}, {kArrowSheet, 1, kArrow, 590, 272, -1},
    {kArrowSheet, 0, kArrow, 369, 325, -1}, {kArrowSheet, 1, kArrow, 590, 325, -1},
    {kArrowSheet, 0, kArrow, 369, 377, -1}, {kArrowSheet, 1, kArrow, 590, 377, -1},
};

const int kHoverPlaces[CConfigMenuScene::kSettingsHoverCount][2] = {
    {72, 0},    {72, 28},   {72, 56},   {72, 84},   {72, 112},  {72, 164},  {72, 192},  {72, 256},
    {72, 308},  {72, 360},  {352, 0},   {352, 28},  {352, 136}, {352, 188}, {352, 240}, {352, 296},
};

struct Slider {
  int config, max, frameX, frameY, fillX, fillY, hover;
  int readoutX[3], readoutY;
};
const Slider kSliders[CConfigMenuScene::kSliderCount] = {
    {6, 100, 104, 248, 109, 249, 4, {250, 268, 286}, 220},
    {4, 100, 104, 393, 109, 394, 7, {250, 268, 286}, 365},
    {5, 100, 104, 446, 109, 447, 8, {250, 268, 286}, 418},
    {12, 200, 104, 499, 109, 500, 9, {0, 0, 0}, 0},
    {8, 100, 382, 272, 387, 273, 12, {526, 544, 562}, 244},
    {9, 100, 382, 325, 387, 326, 13, {526, 544, 562}, 297},
    {10, 100, 382, 377, 387, 378, 14, {0, 0, 0}, 0},
};
const int kDrawnSliders = 6;

const int kFirstArrow = 35;
const int kFirstVoiceToggle = 19, kLastVoiceToggle = 31;
const int kFirstSample = 32;
// Items without a picture: the voice-type toggles, the voice sample and the
// seventh slider's arrows.
const int kUnofferedItems[] = {19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 34, 47, 48};

const char* const kSampleFiles[2] = {"bgm\\bgm_001.ogg", "se\\se_128.ogg"};
const int kSampleConfig[3] = {8, 9, 10};

const int kHoverKind = 21, kSideHoverKind = 25, kHoverFrames = 15;
const int kSaveScene = 11, kLoadScene = 10, kFirstEmptyScene = 12, kConfigScene = 15;
const int kQuitScene = 20, kTitleScene = 21;

enum SideItem { kSaveItem = 0, kConfigItem = 5, kTitleItem = 6, kQuitItem = 7, kDefaults = 8, kUndo = 9, kBack = 10 };

CAppearEffectFactory g_HoverFactory;


CAppearEffect* MakeHover(int kind, CTextureImage* picture, int x, int y) {
  CAppearEffect* hover = g_HoverFactory.Create(kind);
  hover->SetSource(picture);
  hover->SetPosition(x, y);
  hover->SetAlpha(255);
  hover->SetDuration(kHoverFrames);
  return hover;
}

bool Inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

CConfigMenuScene::CConfigMenuScene(CGameMain* owner) : m_pOwner(owner) {}

CConfigMenuScene::~CConfigMenuScene() {
  if (m_Listening) m_pOwner->m_SystemData.RemoveListener(this);
  delete m_pDialog;
  for (CAppearEffect*& hover : m_pSideHover) g_HoverFactory.Destroy(hover), hover = nullptr;
  for (CAppearEffect*& hover : m_pHover) g_HoverFactory.Destroy(hover), hover = nullptr;
}

void CConfigMenuScene::Start() {
  m_pDialog = new CConfirmDialog(m_pOwner);
  LoadMenuPicture(m_Background, "obj\\c_000_096.bmp");
  for (int i = 0; i < kSheetCount; ++i) LoadMenuPicture(m_Sheets[i], kSheetFiles[i]);
  LoadMenuPicture(m_SliderFrame, "obj\\c_000_104.bmp");
  LoadMenuPicture(m_SliderFill, "obj\\c_000_107.bmp");
  LoadMenuPicture(m_SliderKnob, "obj\\c_000_108.bmp");
  LoadMenuPicture(m_DigitPicture, "obj\\c_000_109.bmp");
  LoadMenuPicture(m_SmallDigitPicture, "obj\\c_000_110.bmp");
  m_Digits.Set(&m_DigitPicture, 12, 1);
  m_SmallDigits.Set(&m_SmallDigitPicture, 11, 1);

  for (int i = 0; i < kSideItemCount; ++i) {
    const bool extra = i >= 8;
    const int column = extra ? i - 8 : i;
    const int cells[10] = {column, 0, column, 1, column, 2, column, 3, column, 4};
    CAnimatedButton& button = m_SideButtons[i];
    button.Create(&m_Sheets[extra ? kSideExtra : kSide], kSheetColumns[extra ? kSideExtra : kSide], 5, cells);
    button.SetAutoRepeat(i == kDefaults);
    button.SetPos(648, extra ? 474 + 30 * column : 24 + 30 * i);
    LoadMenuPicture(m_SideHoverPictures[i], NumberedName("obj\\c_001_%03d.bmp", extra ? 21 + column : i).c_str());
    m_pSideHover[i] = MakeHover(kSideHoverKind, &m_SideHoverPictures[i], 544, extra ? 436 + 30 * column : -14 + 30 * i);
    m_SideMenu.AddItem(&button, m_pSideHover[i]);
  }
  for (int k = 0; k < kSettingsHoverCount; ++k) {
    LoadMenuPicture(m_HoverPictures[k], NumberedName("obj\\c_001_%03d.bmp", 24 + k).c_str());
    m_pHover[k] = MakeHover(kHoverKind, &m_HoverPictures[k], kHoverPlaces[k][0], kHoverPlaces[k][1]);
  }
  for (int i = 0; i < kSettingsItemCount; ++i) {
    const SettingItem& item = kSettings[i];
    const int c = item.column;
    const int cells[10] = {c, 0, c, 1, c, 2, c, 3, c, 4};
    CAnimatedButton& button = m_SettingsButtons[i];
    button.Create(&m_Sheets[item.sheet], kSheetColumns[item.sheet], 5, cells);
    button.SetEnablePushUp(item.kind == kToggle);
    button.SetAutoRepeat(item.kind == kArrow);
    button.SetPos(item.x, item.y);
    m_SettingsMenu.AddItem(&button, item.hover >= 0 ? m_pHover[item.hover] : nullptr);
  }

  CSystemData* data = &m_pOwner->m_SystemData;
  m_SideMenu.SetOwner(data);
  m_SettingsMenu.SetOwner(data);
  m_SideMenu.SetShown();
  m_SettingsMenu.SetShown();
  m_SideMenu.PushDownItem(kConfigItem);
  for (int i = 2; i <= 4; ++i) m_SideMenu.DisableItem(i);
  if (m_pOwner->m_FlowSceneCount == 0) m_SideMenu.DisableItem(kSaveItem);

  m_pSaved.reset(new CSystemData);
  *m_pSaved = *data;
  RefreshFromConfig();
  data->AddListener(this);
  m_Listening = true;
  for (int i : kUnofferedItems) m_SettingsButtons[i].Reset();
}

int& CConfigMenuScene::SliderValue(int s) { return m_pOwner->m_SystemData.ConfigData[kSliders[s].config]; }

void CConfigMenuScene::Apply() { m_pOwner->ApplySettings(); }

void CConfigMenuScene::RefreshFromConfig() {
  std::vector<int32_t>& config = m_pOwner->m_SystemData.ConfigData;
  auto held = [this](int item, bool on) {
    if (on)
      m_SettingsMenu.PushDownItem(item);
    else
      m_SettingsMenu.PushUpItem(item);
  };
  held(0, config[0] == 0);
  held(1, config[0] != 0);
  held(2, config[0] == 16);
  held(3, config[0] == 32);
  const int pairs[5][2] = {{4, 1}, {6, 2}, {8, 13}, {10, 14}, {12, 7}};
  for (const auto& pair : pairs) {
    held(pair[0], config[pair[1]] != 0);
    held(pair[0] + 1, config[pair[1]] == 0);
  }
  const int rightButtonItems[5] = {14, 18, 15, 16, 17};  // values 0..4
  for (int v = 0; v < 5; ++v) held(rightButtonItems[v], config[11] == v);
  for (int i = kFirstVoiceToggle; i <= kLastVoiceToggle; ++i) held(i, config[100 + i - kFirstVoiceToggle] != 0);
}

void CConfigMenuScene::OnSystemDataChanged(CSystemData& systemData) {
  for (int i = 0; i < 3; ++i) m_Samples[i].SetVolume(systemData.ConfigData[kSampleConfig[i]] * 10);
  RefreshFromConfig();
}

void CConfigMenuScene::StopSamples() {
  for (CSoundObject& sample : m_Samples) {
    sample.Stop();
    sample.Close();
  }
}

void CConfigMenuScene::PlaySample(int i) {
  if (i < 0 || i >= 2) return;
  CSoundObject& sample = m_Samples[i];
  if (!sample.Open(kSampleFiles[i])) return;
  sample.SetVolume(m_pOwner->m_SystemData.ConfigData[kSampleConfig[i]] * 10);
  sample.Play(true, 0.0);
}

int CConfigMenuScene::KnobX(int s) {
  const Slider& slider = kSliders[s];
  const int fillWidth = m_SliderFill.GetSize().cx;
  return fillWidth * SliderValue(s) / slider.max - m_SliderKnob.GetSize().cx / 2 + slider.fillX;
}

RECT CConfigMenuScene::FrameRect(int s) {
  const SIZE size = m_SliderFrame.GetSize();
  return RECT{kSliders[s].frameX, kSliders[s].frameY, kSliders[s].frameX + size.cx, kSliders[s].frameY + size.cy};
}

void CConfigMenuScene::Update() {
  if (m_pOwner->IsInTransition()) return;
  int mx = -9999, my = -9999;
  m_pOwner->m_Mouse.GetPosition(&mx, &my);
  CInputActionMap& input = m_pOwner->m_ActionMap;
  const bool press = input.IsPushed(kActionOk);
  m_pDialog->UpdateInput(mx, my, press);
  m_pDialog->Update();
  const bool dialog = m_pDialog->IsOpen() || m_pDialog->IsAnimating();
  for (CMenuItemGroup* group : {&m_SideMenu, &m_SettingsMenu}) {
    if (dialog)
      group->UpdateInput(-9999, -9999, false);
    else
      group->UpdateInput(mx, my, press);
    group->Update();
  }
  const bool cancel = input.IsPushed(kActionNo);
  if (cancel && !m_pDialog->IsOpen()) {
    m_pOwner->PlayCancelSound();
    m_pOwner->Return(1, 30);
    StopSamples();
    return;
  }
  for (const Slider& slider : kSliders) m_pHover[slider.hover]->Update();

  if (m_pDialog->IsOpen() && !m_pDialog->IsAnimating()) {
    if (cancel || m_pDialog->GetResult() == 1) {
      if (cancel) m_pOwner->PlayCancelSound();
      m_pDialog->Close();
      m_SideMenu.PushUpItem(kTitleItem);
      m_SideMenu.PushUpItem(kQuitItem);
    } else if (m_pDialog->GetResult() == 0) {
      m_pOwner->Jump(m_pDialog->GetKind() == CConfirmDialog::kQuitGame ? kQuitScene : kTitleScene, 1, 60);
      StopSamples();
    }
    return;
  }
  if (dialog) return;

  for (int i = 0; i < kSideItemCount; ++i) {
    if (m_SideMenu.IsIntersectMouseFirstItem(i)) m_pOwner->PlayCursorSound();
    if (m_SideMenu.IsPushDownItem(i)) {
      m_pOwner->PlayDecideSound();
      OnSideItem(i);
      if (m_pOwner->IsInTransition()) return;
    }
  }

  m_OverButton = false;
  for (int i = 0; i < kSettingsItemCount; ++i) {
    if (m_SettingsMenu.IsIntersectMouseItem(i)) m_OverButton = true;
    if (m_SettingsMenu.IsIntersectMouseFirstItem(i)) m_pOwner->PlayCursorSound();
    if (m_SettingsMenu.IsPushDownItem(i)) {
      m_OverButton = true;
      m_pOwner->PlayDecideSound();
      OnSettingPushed(i);
      Apply();
      RefreshFromConfig();
    } else if (m_SettingsMenu.IsPushUpItem(i)) {
      if (i < kFirstArrow) m_pOwner->PlayCancelSound();
      OnSettingReleased(i);
      Apply();
      RefreshFromConfig();
    }
  }
  UpdateSliders(mx, my, press);
}

void CConfigMenuScene::OnSideItem(int item) {
  switch (item) {
    case 0: case 1:
      StopSamples();
      m_pOwner->Jump(item == 0 ? kSaveScene : kLoadScene, 1, 30);
      break;
    case 2: case 3: case 4:
      StopSamples();
      m_pOwner->Jump(kFirstEmptyScene + item - 2, 1, 30);
      break;
    case kConfigItem:
      StopSamples();
      m_pOwner->Jump(kConfigScene, 1, 30);
      break;
    case kTitleItem: m_pDialog->Open(CConfirmDialog::kReturnToTitle); break;
    case kQuitItem: m_pDialog->Open(CConfirmDialog::kQuitGame); break;
    case kDefaults:
      m_pOwner->m_SystemData.ResetSettings();
      Apply();
      RefreshFromConfig();
      break;
    case kUndo:
      m_pOwner->m_SystemData = *m_pSaved;
      RefreshFromConfig();
      Apply();
      StopSamples();
      m_pOwner->Return(1, 30);
      break;
    case kBack:
      StopSamples();
      m_pOwner->Return(1, 30);
      break;
    default: break;
  }
}

void CConfigMenuScene::OnSettingPushed(int item) {
  std::vector<int32_t>& config = m_pOwner->m_SystemData.ConfigData;
  static const int kDisplay[4] = {0, 32, 16, 32};
  static const int kRightButton[5] = {0, 2, 3, 4, 1};
  if (item <= 3) {
    config[0] = kDisplay[item];
  } else if (item <= 13) {
    static const int kPairConfig[5] = {1, 2, 13, 14, 7};
    config[kPairConfig[(item - 4) / 2]] = (item % 2 == 0) ? 1 : 0;
  } else if (item <= 18) {
    config[11] = kRightButton[item - 14];
  } else if (item <= kLastVoiceToggle) {
    config[100 + item - kFirstVoiceToggle] = 100;
  } else if (item < kFirstArrow) {
    PlaySample(item - kFirstSample);
  } else {
    const int s = (item - kFirstArrow) / 2;
    const int step = (item % 2 == 1) ? -1 : 1;
    SliderValue(s) = Clamp(SliderValue(s) + step, 0, kSliders[s].max);
  }
}

void CConfigMenuScene::OnSettingReleased(int item) {
  if (item >= kFirstVoiceToggle && item <= kLastVoiceToggle) {
    m_pOwner->m_SystemData.ConfigData[100 + item - kFirstVoiceToggle] = 0;
  } else if (item >= kFirstSample && item < kFirstArrow) {
    m_Samples[item - kFirstSample].Stop();
    m_Samples[item - kFirstSample].Close();
  }
}

void CConfigMenuScene::UpdateSliders(int mx, int my, bool press) {
  if (!m_pOwner->m_ActionMap.IsDown(kActionOk)) m_Dragging = false;
  const int fillWidth = m_SliderFill.GetSize().cx;
  const SIZE knob = m_SliderKnob.GetSize();
  for (int s = 0; s < kSliderCount; ++s) {
    const Slider& slider = kSliders[s];
    const RECT frame = FrameRect(s);
    const int knobX = KnobX(s);
    const RECT knobRect{knobX, slider.frameY, knobX + knob.cx, slider.frameY + knob.cy};
    CAppearEffect* hover = m_pHover[slider.hover];
    if (Inside(frame, mx, my)) {
      if (!hover->IsVisible()) hover->Show();
    } else {
      hover->Hide();
    }
    if (!press || m_OverButton || m_Dragging) continue;
    if (Inside(knobRect, mx, my)) {
      m_Dragging = true;
      m_DragSlider = s;
    } else if (Inside(frame, mx, my)) {
      SliderValue(s) = mx > knobX ? Clamp(SliderValue(s) + 10, 0, slider.max) : Clamp(SliderValue(s) - 10, 0, slider.max);
      Apply();
      RefreshFromConfig();
    }
  }
  if (m_Dragging && fillWidth > 0) {
    const Slider& slider = kSliders[m_DragSlider];
    SliderValue(m_DragSlider) = Clamp((mx - slider.fillX) * slider.max / fillWidth, 0, slider.max);
    Apply();
  }
}

void CConfigMenuScene::DrawReadout(int value, int s) {
  const Slider& slider = kSliders[s];
  const D3DCOLOR white = 0xFFFFFFFFu;
  const float y = float(slider.readoutY);
  if (value > 99) m_Digits.DrawCell(value / 100 % 10, 0, float(slider.readoutX[0]), y, white);
  if (value > 9) m_Digits.DrawCell(value / 10 % 10, 0, float(slider.readoutX[1]), y, white);
  m_Digits.DrawCell(value % 10, 0, float(slider.readoutX[2]), y, white);
}

void CConfigMenuScene::Draw() {
  const D3DCOLOR white = 0xFFFFFFFFu;
  m_Background.DrawImage(0.0f, 0.0f, white);
  const int stripCells[4] = {0, 10, 0, 1};
  for (int i = 0; i < 4; ++i) m_SmallDigits.DrawCell(stripCells[i], 0, float(173 + 16 * i), 576.0f, white);

  const SIZE fill = m_SliderFill.GetSize();
  for (int s = 0; s < kDrawnSliders; ++s) {
    const Slider& slider = kSliders[s];
    const float width = float(fill.cx * SliderValue(s) / slider.max);
    if (width > 0.0f) {
      const CFloatRect dst{float(slider.fillX), float(slider.fillY), float(slider.fillX) + width,
                           float(slider.fillY + fill.cy)};
      const CFloatRect src{0.0f, 0.0f, width, float(fill.cy)};
      m_SliderFill.DrawRect(dst, src, white);
    }
    m_SliderFrame.DrawImage(float(slider.frameX), float(slider.frameY), white);
    m_SliderKnob.DrawImage(float(KnobX(s)), float(slider.frameY), white);
    if (slider.readoutY) DrawReadout(SliderValue(s), s);
  }
  const int speed = 200 - SliderValue(3);
  m_Digits.DrawCell(10, 0, 232.0f, 471.0f, white);
  m_Digits.DrawCell(speed / 100 % 10, 0, 250.0f, 471.0f, white);
  m_Digits.DrawCell(11, 0, 268.0f, 471.0f, white);
  m_Digits.DrawCell(speed / 10 % 10, 0, 286.0f, 471.0f, white);
  m_Digits.DrawCell(speed % 10, 0, 304.0f, 471.0f, white);

  m_SettingsMenu.Draw();
  m_SideMenu.Draw();
  if (m_pOwner->m_SystemData.ConfigData[13] != 0)
    for (int k : {4, 7, 8, 9, 12, 13}) m_pHover[k]->Draw();
  if (m_pDialog) m_pDialog->Draw();
}

void CConfigMenuScene::Restore() {
  if (m_pDialog) m_pDialog->Restore();
  m_SideMenu.Restore();
  m_SettingsMenu.Restore();
  for (const Slider& slider : kSliders)
    if (m_pHover[slider.hover]) m_pHover[slider.hover]->Restore();
}

void CConfigMenuScene::Pause() {
  if (m_pDialog) m_pDialog->Pause();
  m_SideMenu.Pause();
  m_SettingsMenu.Pause();
}

void CConfigMenuScene::Resume() {
  if (m_pDialog) m_pDialog->Resume();
  m_SideMenu.Resume();
  m_SettingsMenu.Resume();
}
