// CFlowMenuLayer: the story flow's gauge panel, a strip at the right edge of
// the screen that slides in while the cursor is over it and shows up to three
// gauges (a bar and a three-digit number each), and counts points up after a
// script.
//
// Slide: the x offset is the slide curve (quadratic, 280 down to 0, mirrored:
// fast at first) read at the step the slide position (0..20) gives: 0 hidden
// at 280, 20 shown at 0. The strip is (x0 + 488, 0) to (9999, background
// height); the cursor over it slides the panel in (only while the alpha is
// not 0 and no count-up runs), off it slides it out.
//
// Count-up (StartCount): slide in and fade the count alpha from the panel's
// alpha to 255 over 10 frames; then one point of every delta moves into its
// value every other update (a process-wide toggle paces all panels); once all
// deltas are 0 the panel holds for 121 updates, fades back over 5 (the count
// alpha is stepped twice a frame) and slides out. Hovering is ignored until
// then.
//
// Draw: background at (x0 + 488, 0); per gauge i whose label loaded (gauge 1
// only from chapter 2, gauge 2 from chapter 3, when an owner gives the
// chapter): frame and label at (x0 + 528, 61 i), bar v x width / 100 pixels
// wide at (x0 + 575, 61 i + 16), digits of row 0 of the 12 x 3 digit sheet
// at x0 + 696, 726, 756 and y = 62 i + 26 (the last three digits of v).
// Pictures that do not load are not drawn.
//
// Never put on a stage: the flow scene and its sub-scenes call it directly.
// Only Update and Draw do anything of the stage operations (the panel is
// absent from save thumbnails and rebuilds nothing after a device reset).
// Window thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "app/stage_object.h"
#include "foundation/interpolator.h"
#include "image/single_texture_image.h"
#include "image/tiled_texture_image.h"

class CGameMain;

class CFlowMenuLayer : public CStageObject {
 public:
  enum HoverState { kHidden = 0, kSlidingIn = 1, kShown = 2, kSlidingOut = 3 };
  enum CountState { kIdle = 0, kFadingIn = 1, kCounting = 2, kHolding = 3, kFadingOut = 4 };

  CFlowMenuLayer();
  ~CFlowMenuLayer() override;
  CFlowMenuLayer(const CFlowMenuLayer&) = delete;
  CFlowMenuLayer& operator=(const CFlowMenuLayer&) = delete;

  // The game object whose current record gives the chapter; null: every
  // loaded gauge is drawn.
  void SetOwner(CGameMain* owner) { m_pOwner = owner; }
  // Releases every picture; hidden, deltas 0.
  void Clear();
  // 0 part one (three gauges), 1 part two (two); other values load nothing.
  void SetMode(int mode);
  // i outside 0..2 is ignored.
  void SetGauge(int i, int value);
  void SetGaugeDelta(int i, int delta);
  // Clamped to 0..255.
  void SetAlpha(int alpha);
  void StartCount();
  // The click is not used.
  void UpdateHover(int x, int y, bool click);

  void Start() override {}
  void Update() override;
  void Draw() override;
  void Restore() override {}
  void Pause() override {}
  void Resume() override {}
  void End() override {}
  void DrawDefault() override {}

  int GetGauge(int i) const { return (i >= 0 && i < 3) ? m_Value[i] : 0; }
  int GetGaugeDelta(int i) const { return (i >= 0 && i < 3) ? m_Delta[i] : 0; }
  int GetAlpha() const { return m_Alpha; }
  int GetHoverState() const { return m_HoverState; }
  int GetCountState() const { return m_CountState; }
  // The x offset of the strip (280 hidden .. 0 shown).
  int GetSlideOffset();
  // The alpha the next Draw uses.
  int GetDrawAlpha() const;
  bool IsGaugeLoaded(int i) const { return (i >= 0 && i < 3) && m_pLabel[i] != nullptr; }

  // The process-wide count pacing toggle (tests start from a known phase).
  static void ResetCountToggle();

 private:
  void SlideIn();
  void SlideOut();
  void ReleaseAll();
  int Chapter() const;

  CGameMain* m_pOwner = nullptr;
  int32_t m_Alpha = 0;
  int32_t m_Value[3] = {};
  int32_t m_Delta[3] = {};
  std::unique_ptr<CTiledTextureImage> m_pBackground;
  std::unique_ptr<CTiledTextureImage> m_pLabel[3];
  std::unique_ptr<CTiledTextureImage> m_pBar;
  std::unique_ptr<CTiledTextureImage> m_pBarFrame;
  std::unique_ptr<CTiledTextureImage> m_pDigitSheet;
  CCellImage m_Digits;
  CQuadraticInterpolator m_SlideCurve;
  CLinearInterpolator m_SlidePos;
  CLinearInterpolator m_CountAlpha;
  int32_t m_HoverState = kHidden;
  int32_t m_CountState = kIdle;
  int32_t m_HoldCounter = 0;
};
