// CConfirmDialog: the yes/no question of the menu scenes (quit the game,
// return to the title, overwrite a save slot): a plate picture and two
// buttons over a darkened screen, zooming in from half size about the screen
// centre in 15 frames and back out in 15.
//
// Kinds (plate, yes button, no button; pictures A8R8G8B8, managed pool, no
// colour key; each button one column of five cells):
//   0 quit the game       "obj\c_010_001.bmp" "obj\s_000_001.bmp" "obj\s_000_003.bmp"
//   1 return to the title "obj\c_010_000.bmp" "obj\s_000_000.bmp" "obj\s_000_003.bmp"
//   2 overwrite a slot    "obj\c_010_002.bmp" "obj\s_000_002.bmp" "obj\s_000_003.bmp"
// Plate at (144, 88), yes at (266, 270), no at (266, 332).
//
// States: 0 hidden, 1 opening, 2 open (input taken, one answer), 3 closing.
// With confirmations off (ConfigData[14] == 0) Open answers yes at once
// (state 2, result 0, nothing drawn) and Close hides at once.
//
// The owning scene creates the dialog in its Start, feeds it each frame
// (UpdateInput with the mouse and the confirm press, or the off-screen point),
// ticks it, and when IsOpen and not IsAnimating acts on GetResult: 1 (or the
// cancel input) closes, 0 acts on GetKind. A picture that does not load
// leaves its image empty: that button is invalid and never chosen, and the
// player leaves with the cancel input. The pictures stay loaded until the
// next Open replaces them or the dialog is destroyed. Window thread only.
#pragma once

#include <cstdint>

#include "app/stage_object.h"
#include "foundation/interpolator.h"
#include "image/tiled_texture_image.h"
#include "ui/button.h"

class CGameMain;

class CConfirmDialog : public CStageObject {
 public:
  enum Kind { kQuitGame = 0, kReturnToTitle = 1, kOverwriteSlot = 2 };
  enum State { kHidden = 0, kOpening = 1, kOpen = 2, kClosing = 3 };

  explicit CConfirmDialog(CGameMain* owner);
  ~CConfirmDialog() override = default;

  // Nothing while opening or open; a kind outside 0..2 asks kind 0.
  void Open(int kind);
  // Nothing while closing or hidden.
  void Close();
  bool IsOpen() const { return m_State != kHidden; }
  bool IsAnimating() const { return m_State == kOpening || m_State == kClosing; }
  int GetKind() const { return m_Kind; }
  // -1 nothing chosen yet, 0 yes, 1 no.
  int GetResult() const { return m_Result; }
  int GetState() const { return m_State; }
  // Only while open: each button gets the point until an answer is chosen,
  // the off-screen point after.
  void UpdateInput(int x, int y, bool press);

  void Start() override {}
  void Update() override;
  void Draw() override;
  void Restore() override;
  void Pause() override {}
  void Resume() override {}
  void End() override {}

  static constexpr int kPlateX = 144, kPlateY = 88;
  static constexpr int kButtonX = 266, kYesY = 270, kNoY = 332;
  static constexpr int kAnimFrames = 15;
  static constexpr int kDimAlpha = 160;

 private:
  bool ConfirmationsOn() const;

  CGameMain* m_pOwner;
  CTiledTextureImage m_Plate;
  CTiledTextureImage m_ButtonImages[2];
  CAnimatedButton m_Buttons[2];
  int32_t m_Kind = 0;
  int32_t m_State = kHidden;
  CQuadraticInterpolator m_Scale;
  CLinearInterpolator m_Alpha;
  int32_t m_Result = -1;
};
