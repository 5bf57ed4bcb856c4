/*
 * Two small state machines drive the panel: the hover state moves a slide position between 0 and
 * 20, and the count state shifts the deltas into the gauge values. Both advance in Update.
 * StartCount forces the panel in, and until its count state is idle again UpdateHover changes
 * nothing; the end of the fade-out slides the panel away. Draw only turns the results into
 * pictures, taking its place from GetSlideOffset and its alpha from GetDrawAlpha. SetMode loads
 * the pictures and zeroes the deltas, so deltas have to be set after it and before the count.
 */
#include "scenes/game/flow_menu_layer.h"

#include "game/game_main.h"
#include "image/texture_draw.h"
#include "scenes/game/flow_picture.h"

namespace {

// Paces the counting of every panel: one count every other update.
bool g_CountToggle = false;

const int kSlideSteps = 20;
const int kSlideDistance = 280;
// The strip's left edge is this plus the slide offset: 488 when shown, 768 when hidden. The hover
// test follows the moving edge, so a hidden panel opens for a cursor at x 768 or beyond.
const int kStripLeft = 488;
const int kHoldFrames = 120;
const int kCountFadeFrames = 10;
const int kChapterSlot = 6;

// A null label marks a gauge that the mode lacks; Draw then skips its whole row, bar and digits
// included.
struct ModePictures {
  const char* background;
  const char* labels[3];
  const char* bar;
  const char* barFrame;
  const char* digits;
};

const ModePictures kModes[2] = {
    {"obj\\f_000_032.bmp",
     {"obj\\f_000_033.bmp", "obj\\f_000_034.bmp", "obj\\f_000_035.bmp"},
     "obj\\f_000_036.bmp",
     "obj\\f_000_037.bmp",
     "obj\\f_000_038.bmp"},
    {"obj\\f_000_039.bmp",
     {"obj\\f_000_040.bmp", "obj\\f_000_041.bmp", nullptr},
     "obj\\f_000_042.bmp",
     "obj\\f_000_043.bmp",
     "obj\\f_000_044.bmp"},
};

}  // namespace

void CFlowMenuLayer::ResetCountToggle() { g_CountToggle = false; }

CFlowMenuLayer::CFlowMenuLayer() {
  m_SlidePos.Set(0, 0, kSlideSteps);
  // The curve itself never runs; GetSlideOffset reads it at the step held by m_SlidePos, so a
  // reversed slide retraces the same offsets.
  m_SlideCurve.Set(kSlideDistance, 0, -kSlideSteps);
  Clear();
}

CFlowMenuLayer::~CFlowMenuLayer() { ReleaseAll(); }

// The digit cells point into the digit sheet, so they let go of it before it is freed.
void CFlowMenuLayer::ReleaseAll() {
  m_Digits.Reset();
  m_pBackground.reset();
  for (auto& label : m_pLabel) label.reset();
  m_pBar.reset();
  m_pBarFrame.reset();
  m_pDigitSheet.reset();
}

// Values, alpha and count state stay as they are, so gauge values set earlier survive a change of
// mode while deltas do not.
void CFlowMenuLayer::Clear() {
  ReleaseAll();
  m_HoverState = kHidden;
  m_SlidePos.Set(0, 0, kSlideSteps);
  m_SlideCurve.Set(kSlideDistance, 0, -kSlideSteps);
  for (int32_t& d : m_Delta) d = 0;
}

void CFlowMenuLayer::SetMode(int mode) {
  Clear();
  if (mode < 0 || mode > 1) return;
  const ModePictures& p = kModes[mode];
  m_pBackground = LoadFlowPicture(p.background);
  for (int i = 0; i < 3; ++i)
    if (p.labels[i]) m_pLabel[i] = LoadFlowPicture(p.labels[i]);
  m_pBar = LoadFlowPicture(p.bar);
  m_pBarFrame = LoadFlowPicture(p.barFrame);
  m_pDigitSheet = LoadFlowPicture(p.digits);
  if (m_pDigitSheet) m_Digits.Set(m_pDigitSheet.get(), 12, 3);
}

void CFlowMenuLayer::SetGauge(int i, int value) {
  if (i >= 0 && i < 3) m_Value[i] = value;
}

void CFlowMenuLayer::SetGaugeDelta(int i, int delta) {
  if (i >= 0 && i < 3) m_Delta[i] = delta;
}

void CFlowMenuLayer::SetAlpha(int alpha) { m_Alpha = alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha); }

int CFlowMenuLayer::GetSlideOffset() { return m_SlideCurve.Seek(m_SlidePos.GetValue()); }

// Starts from the present position at one step per update, so a slide turned round halfway does
// not jump: caught at 8 on its way out, it runs from 8 to 20 in 12 steps.
void CFlowMenuLayer::SlideIn() {
  if (m_HoverState == kSlidingIn || m_HoverState == kShown) return;
  m_HoverState = kSlidingIn;
  const int c = m_SlidePos.GetValue();
  m_SlidePos.Set(c, kSlideSteps, kSlideSteps - c);
}

void CFlowMenuLayer::SlideOut() {
  if (m_HoverState == kSlidingOut || m_HoverState == kHidden) return;
  m_HoverState = kSlidingOut;
  const int c = m_SlidePos.GetValue();
  m_SlidePos.Set(c, 0, c);
}

// The count works on whatever deltas are set. With all of them 0 the panel still slides in, holds
// and slides out, without changing a value.
void CFlowMenuLayer::StartCount() {
  SlideIn();
  m_CountAlpha.Set(m_Alpha, 255, kCountFadeFrames);
  m_CountState = kFadingIn;
}

void CFlowMenuLayer::UpdateHover(int x, int y, bool click) {
  (void)click;
  const int x0 = GetSlideOffset();
  // Without a background the height is 0, so no cursor position counts as inside.
  const int height = m_pBackground ? int(m_pBackground->GetSize().cy) : 0;
  if (m_CountState != kIdle) return;
  const bool inside = x >= x0 + kStripLeft && x < 9999 && y >= 0 && y < height;
  if (inside && m_Alpha != 0) {
    SlideIn();
  } else if (m_HoverState == kSlidingIn || m_HoverState == kShown) {
    m_HoverState = kSlidingOut;
    const int c = m_SlidePos.GetValue();
    m_SlidePos.Set(c, 0, c);
  }
}

void CFlowMenuLayer::Update() {
  m_SlidePos.StepForward();
  if (m_HoverState == kSlidingIn && m_SlidePos.IsAtEnd()) {
    m_HoverState = kShown;
    // Parks the position at its end value, so that the StepForward of later updates leaves it at
    // 20; the hidden case does the same at 0.
    m_SlidePos.Set(kSlideSteps, kSlideSteps, kSlideSteps);
  } else if (m_HoverState == kSlidingOut && m_SlidePos.IsAtEnd()) {
    m_HoverState = kHidden;
    m_SlidePos.Set(0, 0, kSlideSteps);
  }
  m_CountAlpha.StepForward();
  switch (m_CountState) {
    case kFadingIn:
      // The slide usually decides when counting starts: from hidden it needs 20 updates, the fade
      // only 10.
      if (m_CountAlpha.IsAtEnd() && m_SlidePos.IsAtEnd()) m_CountState = kCounting;
      break;
    case kCounting:
      // All three gauges move in the same update, so the largest delta sets the length. A delta of
      // 3 with the toggle at false counts on updates 1, 3 and 5, and the fifth already switches to
      // holding.
      if (!g_CountToggle) {
        for (int i = 0; i < 3; ++i) {
          if (m_Delta[i] > 0) {
            --m_Delta[i];
            ++m_Value[i];
          } else if (m_Delta[i] < 0) {
            ++m_Delta[i];
            --m_Value[i];
          }
        }
      }
      g_CountToggle = !g_CountToggle;
      if (m_Delta[0] == 0 && m_Delta[1] == 0 && m_Delta[2] == 0) {
        m_HoldCounter = 0;
        m_CountState = kHolding;
      }
      break;
    case kHolding:
      ++m_HoldCounter;
      if (m_HoldCounter > kHoldFrames) {
        m_CountAlpha.Set(255, m_Alpha, kCountFadeFrames);
        m_CountState = kFadingOut;
      }
      break;
    case kFadingOut:
      // Second step in this update, after the one above the switch; the 10-step fade therefore
      // takes 5 updates.
      m_CountAlpha.StepForward();
      if (m_CountAlpha.IsAtEnd()) {
        SlideOut();
        m_CountState = kIdle;
      }
      break;
    default:
      break;
  }
}

int CFlowMenuLayer::GetDrawAlpha() const {
  switch (m_CountState) {
    case kCounting:
    case kHolding:
      return 255;
    case kFadingIn:
    case kFadingOut:
      return m_CountAlpha.GetValue();
    default:
      return m_Alpha;
  }
}

int CFlowMenuLayer::Chapter() const {
  // 9999 passes both chapter tests in Draw, so without an owner no gauge is held back.
  if (!m_pOwner) return 9999;
  return m_pOwner->m_PlayRecord.LocalSystemData[kChapterSlot];
}

void CFlowMenuLayer::Draw() {
  const uint32_t colour = WhiteWithAlpha(GetDrawAlpha());
  const int x0 = GetSlideOffset();
  if (m_pBackground) m_pBackground->DrawImage(float(x0 + kStripLeft), 0.0f, colour);
  const int chapter = Chapter();
  for (int i = 0; i < 3; ++i) {
    if (!m_pLabel[i]) continue;
    if ((i == 1 && chapter < 2) || (i == 2 && chapter < 3)) continue;
    const int v = m_Value[i];
    const float rowY = float(61 * i);
    if (m_pBarFrame) m_pBarFrame->DrawImage(float(x0 + 528), rowY, colour);
    if (m_pBar) {
      // A value of 50 on a bar 200 pixels wide draws its left 100 pixels. The product is taken in
      // 64 bits so that a large value cannot overflow it, and a value of 0 or below draws no bar.
      const SIZE bar = m_pBar->GetSize();
      // Values above 100 widen source and destination alike.
      const int width = int(int64_t(v) * bar.cx / 100);
      if (width > 0) {
        CFloatRect src{0.0f, 0.0f, float(width), float(bar.cy)};
        CFloatRect dst{float(x0 + 575), rowY + 16.0f, float(x0 + 575 + width), rowY + 16.0f + float(bar.cy)};
        m_pBar->DrawRect(dst, src, colour);
      }
    }
    m_pLabel[i]->DrawImage(float(x0 + 528), rowY, colour);
    // Digit rows lie 62 apart although the frames lie 61 apart. Leading zeros are drawn and
    // thousands dropped: 7 shows as 007, 1234 as 234.
    const float digitY = float(62 * i + 26);
    // The last three digits (a negative digit is clamped into the sheet).
    m_Digits.DrawCell(v / 100 % 10, 0, float(x0 + 696), digitY, colour);
    m_Digits.DrawCell(v / 10 % 10, 0, float(x0 + 726), digitY, colour);
    m_Digits.DrawCell(v % 10, 0, float(x0 + 756), digitY, colour);
  }
}
