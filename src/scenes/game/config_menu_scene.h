// CConfigMenuScene (id 15): the configuration screen. It writes the system
// data's ConfigData within the ranges of its controls and applies every
// change at once (CGameMain::ApplySettings, which also tells the settings
// listeners, this scene among them):
//   - plain buttons that set a value ([0] display, on/off pairs of [1], [2],
//     [13], [14], [7], the five choices of [11]);
//   - seven sliders with -/+ arrows ([6], [4], [5], [12] 0..200, [8], [9],
//     [10]; the seventh is neither drawn nor offered): drag the knob, click
//     the frame for 10 towards the mouse, or an arrow for 1;
//   - two preview toggles playing "bgm\bgm_001.ogg" or "se\se_128.ogg" in a
//     loop at the music or sound-effect volume.
// The side menu shares the save and load screen's sheet (save, load, three
// disabled items, configuration held, title and quit asking first) and adds
// defaults, undo-and-back (the whole system data as it was at Start) and
// back. Every Jump or Return stops and closes the samples.
//
// A click on a settings button never moves a slider (the frame's
// over-a-button flag). The scene registers as a settings listener at Start
// and removes itself in its destructor. Window thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "app/stage_object.h"
#include "files/system_data.h"
#include "image/single_texture_image.h"
#include "image/tiled_texture_image.h"
#include "sound/sound_object.h"
#include "ui/button.h"
#include "ui/menu_item_group.h"

class CAppearEffect;
class CConfirmDialog;
class CGameMain;

class CConfigMenuScene : public CStageObject, public ISystemDataListener {
 public:
  static constexpr int kSideItemCount = 11;
  static constexpr int kSettingsItemCount = 49;
  static constexpr int kSettingsHoverCount = 16;
  static constexpr int kSliderCount = 7;
  static constexpr int kSheetCount = 6;

  explicit CConfigMenuScene(CGameMain* owner);
  ~CConfigMenuScene() override;
  CConfigMenuScene(const CConfigMenuScene&) = delete;
  CConfigMenuScene& operator=(const CConfigMenuScene&) = delete;

  // The held looks follow the values.
  void RefreshFromConfig();
  // Sample volumes from ConfigData[8], [9], [10] x 10, then RefreshFromConfig.
  void OnSystemDataChanged(CSystemData& systemData) override;

  void Start() override;
  void Update() override;
  void Draw() override;
  void Restore() override;
  void Pause() override;
  void Resume() override;
  void End() override {}

  CMenuItemGroup& GetSideMenu() { return m_SideMenu; }
  CMenuItemGroup& GetSettingsMenu() { return m_SettingsMenu; }
  CConfirmDialog* GetDialog() { return m_pDialog; }
  CSoundObject& GetSample(int i) { return m_Samples[i]; }
  bool IsDragging() const { return m_Dragging; }
  // The knob's left edge of slider s at its current value.
  int KnobX(int s);
  // The slider's frame top-left and size.
  RECT FrameRect(int s);

 private:
  int& SliderValue(int s);
  void Apply();
  void StopSamples();
  void PlaySample(int i);
  void OnSideItem(int item);
  void OnSettingPushed(int item);
  void OnSettingReleased(int item);
  void UpdateSliders(int mx, int my, bool press);
  void DrawReadout(int value, int s);

  CGameMain* m_pOwner;
  std::unique_ptr<CSystemData> m_pSaved;
  CConfirmDialog* m_pDialog = nullptr;
  CTiledTextureImage m_Background;
  CTiledTextureImage m_Sheets[kSheetCount];
  CTiledTextureImage m_SliderFrame, m_SliderFill, m_SliderKnob;
  CTiledTextureImage m_DigitPicture, m_SmallDigitPicture;
  CCellImage m_Digits, m_SmallDigits;
  CMenuItemGroup m_SideMenu;
  CAnimatedButton m_SideButtons[kSideItemCount];
  CTiledTextureImage m_SideHoverPictures[kSideItemCount];
  CAppearEffect* m_pSideHover[kSideItemCount] = {};
  CMenuItemGroup m_SettingsMenu;
  CAnimatedButton m_SettingsButtons[kSettingsItemCount];
  CTiledTextureImage m_HoverPictures[kSettingsHoverCount];
  CAppearEffect* m_pHover[kSettingsHoverCount] = {};
  CSoundObject m_Samples[3];
  bool m_Dragging = false;
  int32_t m_DragSlider = 0;
  bool m_OverButton = false;
  bool m_Listening = false;
};
