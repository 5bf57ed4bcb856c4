// CSelectWindow: the choice box of a script player. While shown it darkens the
// whole screen (black at alpha 160), draws its plate picture and up to nine
// choice buttons at the places "cfg\init.ini" gives, and takes the mouse over
// its buttons. Each choice is a picture cut into rows (normal, over, held); the
// window only shows itself through RestoreState of a saved state whose shown
// flag is set, and nothing reads which choice was pressed.
//
// Settings, from the process's settings map unless a map is given (0 when
// absent), read at construction: "SelectPlateFilename",
// "SelectPlatePosX", "SelectPlatePosY", "SelectButton1PosX" ..
// "SelectButton9PosY"; "SelectPlateDivideNum" (rows of a choice picture; 0 or
// less means 3) is read at every Build.
//
// A plate or choice picture that cannot be loaded draws nothing; its button is
// invalid and takes no input. Choices past the ninth have no position and are
// not built; a choice count outside 0..20 (a damaged save) is clamped.
//
// Owns the plate and its own image cache (the buttons' pictures come from it).
// Window thread only.
#pragma once

#include <cstdint>
#include <string>

#include "app/stage_object.h"
#include "files/script_player_save_state.h"
#include "image/image_cache.h"
#include "ui/button.h"

class CSettingMap;
class CSystemData;
class CTiledTextureImage;

class CSelectWindow : public CStageObject {
 public:
  static constexpr int32_t kChoices = CSelectWindowSaveState::kChoices;
  static constexpr int32_t kPositions = 9;
  static constexpr int32_t kStateHidden = 0;
  static constexpr int32_t kStateShown = 2;
  static constexpr int32_t kDefaultDivide = 3;
  // The darkening over the whole screen while shown.
  static constexpr uint32_t kShadeColour = 0xA0000000;

  // Reads the settings; hidden, no choices. The system data and a given
  // settings map are not owned and must outlive the window.
  explicit CSelectWindow(CSystemData* systemData, const CSettingMap* settings = nullptr);
  ~CSelectWindow() override;
  CSelectWindow(const CSelectWindow&) = delete;
  CSelectWindow& operator=(const CSelectWindow&) = delete;

  // Hidden; Clear; stores the count (clamped to 0..20) and the names, in the
  // state copy too (its shown flag false).
  void SetChoices(int32_t count, const std::string* names);
  // Clear, then loads the plate and builds one button per choice with a position.
  void Build();
  // The plate releases its texture, every button resets, every choice picture
  // goes back to the cache.
  void Clear();
  // Hidden, Clear, the state copy's shown flag false (choices stay).
  void Reset();
  // Each button in order gets the input until one takes it; true when one
  // did or the mouse is over any button.
  bool HandleInput(int x, int y, bool click);

  CSelectWindowSaveState CaptureState() const { return m_SaveState; }
  // Nothing when the saved shown flag is false; otherwise the saved choices
  // are set, the window shown and built (unless the plate has its texture).
  void RestoreState(const CSelectWindowSaveState& saved);

  void Start() override {}
  void Update() override;
  void Draw() override;
  void Restore() override;
  void Pause() override;
  void Resume() override;
  void End() override {}

  bool IsShown() const { return m_State == kStateShown; }
  int32_t GetChoiceCount() const { return m_ChoiceCount; }
  const std::string& GetChoice(int32_t i) const { return m_Choices[i]; }
  CButton& GetButton(int32_t i) { return m_Buttons[i]; }
  // The plate picture (no texture until Build).
  CTiledTextureImage* GetPlate() { return m_pPlate; }

 private:
  const CSettingMap& Settings() const;

  CSystemData* m_pSystemData;
  const CSettingMap* m_pSettings;
  std::string m_PlateFile;
  int32_t m_PlateX = 0;
  int32_t m_PlateY = 0;
  int32_t m_ButtonX[kPositions] = {};
  int32_t m_ButtonY[kPositions] = {};
  CTiledTextureImage* m_pPlate;  // owned
  int32_t m_State = kStateHidden;
  int32_t m_ChoiceCount = 0;
  std::string m_Choices[kChoices];
  CButton m_Buttons[kChoices];
  CTiledTextureImage* m_pButtonImages[kChoices] = {};  // from m_ImageCache
  CImageCache m_ImageCache;
  CSelectWindowSaveState m_SaveState;
};
