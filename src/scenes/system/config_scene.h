// CConfigScene: system scene kind 3, the configuration menu laid out by
// "cfg\ConfigScene.ini" on the menu frame. Its buttons, gauges and number
// readouts write the configuration values of the live system data at once
// and apply them (CGameSystem::ApplyDisplayMode switches window and full
// screen and notifies every listener, this scene too, which then sets every
// control from the values). "#button_ok" leaves keeping the values,
// "#button_cancel" puts back the data of the scene's start (taken once, at
// Start) and leaves, "#button_init" resets every value to its default and
// stays.
//
// Buttons (index: section, type, value written on a click):
//   0..7   the frame's goto, title and exit buttons (5, this scene's, held)
//   8      "#button_init" 4, 9 "#button_cancel" 4, 10 "#button_ok" 4
//   11..15 window / full / 16 / 24 / 32 bit, type 0: value 0 := 0, 32, 16, 24, 32
//   16..25 on / off pairs, type 0: effect [1], wait [2], tutorial [13],
//          confirmation [14], skip part / all [7]
//   26..30 right click, type 0: [11] := 0 window, 2 skip, 3 save, 4 load, 1 config
//   31..33 the music, effect and voice previews, type 2: nothing of their own
//   40..59 "#cfg_button_voice01".."20", type 2: [100 + k] := 100 on a press, 0 on a release
// Gauges and readouts g = 0..6 (tip slot 100 + g): window brightness [6],
// message speed [4], auto speed [5], wait speed [12] (scale 200, shown as
// 200 - value with two signs), music [8], effects [9], voices [10] volume.
// A gauge shows value x steps / scale and writes current x scale / steps
// back each frame, so a stored value is quantised to the gauge's steps.
//
// Gauges run just before the frame's button loop (the frame has no place
// after it); a hovered gauge shows its tip and keeps it through the loop's
// hiding of tips. A gauge section with a step count below 1 makes no gauge:
// not drawn, not read and its value left as it is. Window thread only.
#pragma once

#include <memory>

#include "scenes/system/config_gauge.h"
#include "scenes/system/menu_scene.h"
#include "scenes/system/number_display.h"

class CConfigScene : public CMenuSceneBase {
 public:
  static constexpr int kGauges = 10;
  static constexpr int kUsedGauges = 7;
  static constexpr int kVoiceButtons = 20;
  static constexpr int kButtonInitOwn = 8;
  static constexpr int kButtonCancel = 9;
  static constexpr int kButtonOk = 10;
  static constexpr int kButtonRadio = 11;
  static constexpr int kRadioCount = 20;
  static constexpr int kButtonPreview = 31;
  static constexpr int kButtonVoice = 40;
  static constexpr int kGaugeTipSlot = 100;

  CConfigScene() : CMenuSceneBase("ConfigScene", false) {}
  ~CConfigScene() override;

  void OnSystemDataChanged(CSystemData& data) override;

  CConfigGauge* GetGauge(int g) const { return g >= 0 && g < kGauges ? m_pGauges[g] : nullptr; }
  CNumberDisplay* GetNumberDisplay(int g) const { return g >= 0 && g < kGauges ? m_pNumbers[g] : nullptr; }
  // The ones, tens, hundreds and extra positions of readout g.
  POINT GetDigitPos(int g, int which) const { return m_DigitPos[g][which]; }
  // The glyph drawn at each readout position this frame (for tests): for
  // readout g, which 0..3, -1 when none.
  int GetShownGlyph(int g, int which) const { return m_Shown[g][which]; }

 protected:
  void CreateParts() override;
  bool ReadSection(const std::string& name, CMenuSectionReader& section) override;
  void FinishStart() override;
  void UpdateControls() override;
  void UpdateOwnButtons() override;
  void DrawParts() override;
  void RestoreParts() override;
  void PauseParts() override;
  void ResumeParts() override;
  void EndParts() override;

 private:
  void ReadGauge(int g, CMenuSectionReader& section);
  void ReadNumbers(int g, CMenuSectionReader& section);
  void Hold(int i, bool down);
  void DrawNumber(int g);
  void FreeParts();

  std::unique_ptr<CSystemData> m_pBackup;
  CConfigGauge* m_pGauges[kGauges] = {};
  CNumberDisplay* m_pNumbers[kGauges] = {};
  POINT m_DigitPos[kGauges][4] = {};
  int m_Shown[kGauges][4] = {};
  // A gauge's section was read: only such a gauge is drawn, read and written.
  bool m_GaugeRead[kGauges] = {};
  // The tip picture of a hovered gauge, set aside from its slot while the
  // frame's button loop hides the tips of a frame without a hovered button.
  int m_HeldTipSlot = -1;
  CAppearEffect* m_pHeldTip = nullptr;
};
