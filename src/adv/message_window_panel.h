// The visible frame of the message window: the window plate with an optional
// decoration picture, and the button plate that slides or fades in when the
// mouse comes near it, with up to 40 buttons: 0..19 "under" buttons on the
// button plate (moving with it) and 20..39 "inner" buttons on the window
// plate. A button may have a caption picture shown through its own appear
// effect while the mouse is over the button; buttons naming the same caption
// file at the same caption position share one effect.
//
// States (window and plate): 0 hidden, 1 appearing, 2 shown, 3 disappearing.
// Animations take 15 frames, stepped by Update:
//   window show type 0 at once; 1 alpha 0 -> 255 (linear); 2 alpha and the
//     y offset from the plate's height to 0 (quadratic, fast first).
//   button show type 0 at once; 1 alpha; 2 alpha and y as the window; 3 the
//     plate rests fully opaque at its bottom position and slides from there
//     (x and y quadratic, fast first).
// Show types outside these are treated as 0 (with a log line): they would
// otherwise enter the appearing state with no tween to end it.
// The plate moves only while the window is shown: HandleInput shows it when
// the mouse enters its hot rectangle (from its drawn left and top to its
// right edge and 9999 pixels below its bottom) and hides it when the mouse
// leaves; ShowWindow and the at-once hide reset it, HideWindow hides it.
//
// HandleInput routes the mouse to the buttons: only the first button in index
// order under the mouse takes the click (a held push button cannot react, so
// it takes nothing), under buttons only while window and plate are shown,
// inner buttons only while the window is shown and the mouse is not over the
// shown plate. It answers whether the mouse is on the panel.
//
// Draw: the window plate and the decoration at ConfigData[6] percent of the
// window alpha, the inner buttons at the window alpha. DrawButtonPlate (the
// window calls it last): the plate and the under buttons at plate alpha x
// window alpha / 255, then, with ConfigData[13] on, every caption effect.
//
// Pictures: plates and decoration as A8R8G8B8 managed images keyed with
// their default key; button images from the panel's own cache keyed with
// 0xFF00FF00, captions unkeyed. A picture that does not load draws nothing
// and has size 0; a button whose image does not load is invalid (no input,
// no draw, queries false). Window thread only.
#pragma once

#include <cstdint>
#include <string>

#include "adv/message_button_layout.h"
#include "adv/message_window_part.h"
#include "app/stage_object.h"
#include "foundation/interpolator.h"
#include "image/image_cache.h"
#include "image/tiled_texture_image.h"
#include "ui/appear_effect.h"
#include "ui/button.h"

class CSystemData;

class CMessageWindowPanel : public CStageObject, public CMessageWindowPart {
 public:
  enum State { kHidden = 0, kAppearing = 1, kShown = 2, kDisappearing = 3 };
  static constexpr int32_t kAnimationFrames = 15;
  static constexpr uint32_t kButtonColourKey = 0xFF00FF00u;

  CMessageWindowPanel();
  // Caption effects deleted, caption images given back, then the rest.
  ~CMessageWindowPanel() override;
  CMessageWindowPanel(const CMessageWindowPanel&) = delete;
  CMessageWindowPanel& operator=(const CMessageWindowPanel&) = delete;

  // Not owned; read for ConfigData[6] and [13] (null reads 100 and 1).
  void SetSystemData(CSystemData* systemData) { m_pSystemData = systemData; }

  void Start() override {}
  void Update() override;
  void Draw() override;
  void Restore() override;
  void Pause() override;
  void Resume() override;
  void End() override {}
  virtual bool HandleInput(int32_t x, int32_t y, bool click);

  void SetWindowPlate(const std::string& file, int32_t x, int32_t y);
  void SetDecoration(const std::string& file, int32_t x, int32_t y);
  const std::string& GetDecorationFile() const { return m_DecorationFile; }
  void SetButtonPlate(const std::string& file, int32_t x, int32_t y, int32_t bottomX, int32_t bottomY);
  void SetShowType(int32_t type);
  void SetButtonShowType(int32_t type);
  // Indexes outside 0..39 are ignored with a log line.
  void AddButton(int32_t index, const std::string& imageFile, int32_t x, int32_t y, int32_t cols, int32_t rows,
                 const int32_t cells[10], const std::string& captionFile, int32_t captionX, int32_t captionY,
                 int32_t reserved1, int32_t reserved2, int32_t reserved3, int32_t reserved4, int32_t captionKind);
  // AddButton from a layout section, then the flags of its type.
  void AddButton(const MessageButtonSection& section);
  void SetButtonAutoRepeat(int32_t index, bool on);
  void SetButtonEnablePushDown(int32_t index, bool on);
  void SetButtonEnablePushUp(int32_t index, bool on);

  // Per-index forwarders; an index outside 0..39 answers false / does nothing.
  bool IsButtonIntersectMouseFirst(int32_t index);
  bool IsButtonPush(int32_t index);
  bool IsButtonPushDown(int32_t index);
  bool IsButtonPushUp(int32_t index);
  bool IsButtonDisable(int32_t index);
  void PushButtonDown(int32_t index);
  void PushButtonUp(int32_t index);
  void DisableButton(int32_t index);

  void ShowWindow();
  void HideWindow();
  void ShowWindowAtOnce();
  void HideWindowAtOnce();
  void DrawButtonPlate();

  int32_t GetWindowState() const { return m_WindowState; }
  bool IsVisible() const { return m_WindowState != kHidden; }
  bool IsAppearing() const { return m_WindowState == kAppearing; }
  bool IsDisappearing() const { return m_WindowState == kDisappearing; }
  bool IsAnimating() const { return IsAppearing() || IsDisappearing(); }
  int32_t GetWindowAlpha() const { return m_WindowAlpha; }

  // For tests and tools.
  int32_t GetShowType() const { return m_ShowType; }
  int32_t GetButtonShowType() const { return m_ButtonShowType; }
  int32_t GetButtonPlateState() const { return m_PlateState; }
  int32_t GetButtonPlateAlpha() const { return m_PlateAlpha; }
  POINT GetWindowOffset() const { return POINT{m_WindowOffsetX, m_WindowOffsetY}; }
  POINT GetButtonPlateOffset() const { return POINT{m_PlateOffsetX, m_PlateOffsetY}; }
  CAnimatedButton* GetButton(int32_t index);
  CAppearEffect* GetCaptionEffect(int32_t index);
  // The button whose caption effect the button uses; -1 for its own or none.
  int32_t GetCaptionShare(int32_t index) const;
  CImageCache& GetImageCache() { return m_ImageCache; }

 private:
  void UpdateWindow();
  void ResetButtonPlate();
  void ShowButtonPlate();
  void HideButtonPlate();
  void UpdateButtonPlate();
  void TrackButtonPlate(int32_t x, int32_t y);
  void SwitchCaption(int32_t button);
  // The effect a button's caption runs on (its own or the shared one); -1.
  int32_t EffectiveCaption(int32_t index) const;
  bool CanReact(int32_t index);
  bool InHitRect(int32_t index, int32_t x, int32_t y);
  bool InPlateRect(int32_t x, int32_t y);
  int32_t ConfigValue(int32_t index, int32_t fallback) const;
  static bool IsIndex(int32_t index) { return index >= 0 && index < kMessageButtonCount; }

  CSystemData* m_pSystemData = nullptr;
  int32_t m_ShowType = 0;
  int32_t m_ButtonShowType = 0;
  CTiledTextureImage m_WindowPlate;
  CTiledTextureImage m_Decoration;
  CTiledTextureImage m_ButtonPlate;
  std::string m_WindowPlateFile;
  std::string m_DecorationFile;
  int32_t m_WindowX = 0, m_WindowY = 0;
  int32_t m_DecorationX = 0, m_DecorationY = 0;
  int32_t m_PlateX = 0, m_PlateY = 0;
  int32_t m_PlateBottomX = 0, m_PlateBottomY = 0;
  // The cache outlives the buttons and captions that point into it.
  CImageCache m_ImageCache;
  CTextureImage* m_pButtonImages[kMessageButtonCount] = {};
  CAnimatedButton m_Buttons[kMessageButtonCount];
  std::string m_CaptionNames[kMessageButtonCount];
  CTextureImage* m_pCaptionImages[kMessageButtonCount] = {};
  CAppearEffect* m_pCaptionEffects[kMessageButtonCount] = {};
  int32_t m_CaptionShare[kMessageButtonCount];
  int32_t m_WindowOffsetX = 0, m_WindowOffsetY = 0;
  int32_t m_PlateOffsetX = 0, m_PlateOffsetY = 0;
  int32_t m_WindowAlpha = 0;
  int32_t m_PlateAlpha = 0;
  int32_t m_WindowState = kHidden;
  int32_t m_PlateState = kHidden;
  CLinearInterpolator m_WindowAlphaTween;
  CQuadraticInterpolator m_WindowYTween;
  CLinearInterpolator m_PlateAlphaTween;
  CQuadraticInterpolator m_PlateXTween;
  CQuadraticInterpolator m_PlateYTween;
};
