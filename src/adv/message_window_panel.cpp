/*
 * Animates and draws the message window's plate, decoration and pull-out button plate, and feeds
 * the mouse to two banks of buttons. The first kMessageButtonsPerKind buttons ride on the button
 * plate, the rest on the window. Window and plate each run through hidden, appearing, shown and
 * disappearing: the Show and Hide methods set up tweens, Update steps them, and the draw calls use
 * the resulting offsets and alphas. HandleInput opens and closes the plate, picks the button that
 * gets the mouse and switches the captions. Pictures come from m_ImageCache, and every slot gives
 * back what it acquired.
 */
#include "adv/message_window_panel.h"

#include "files/system_data.h"
#include "foundation/logger.h"
#include "foundation/matrix.h"
#include "ui/appear_effect_kinds.h"

namespace {

// Handed to buttons that must not react, so that they see the mouse as being elsewhere and drop
// their hover state.
constexpr int32_t kOffscreen = -9999;
// How far below the plate the hot rectangle reaches (to the screen's bottom).
constexpr int32_t kHotRectDepth = 9999;
// Number of accepted types, counted from 0. A new type needs this raised and a case in the
// matching Show, Hide and Update methods.
constexpr int32_t kShowTypes = 3;
constexpr int32_t kButtonShowTypes = 4;

// A white tint leaves the picture's colours as they are and scales only its opacity: 128 gives
// 0x80FFFFFF. Only the low eight bits count, so an alpha of 256 would come out as 0.
uint32_t WhiteWithAlpha(int32_t alpha) { return uint32_t(alpha & 0xFF) << 24 | 0xFFFFFFu; }

// Left and top belong to the rectangle, right and bottom do not: 10 to 20 holds 10 through 19,
// adjoining rectangles never both match, and one of zero width holds nothing.
bool Inside(const RECT& r, int32_t x, int32_t y) { return r.left <= x && x < r.right && r.top <= y && y < r.bottom; }

// The appear effect kinds the caption kinds 0..5 stand for.
int32_t CaptionEffectKind(int32_t captionKind) {
  // Indexed by caption kind, so 2 gives 21 and 5 gives 23. The bounds test below is written for
  // these six entries and must change with them.
  static const int32_t kKinds[] = {0, 1, 21, 19, 25, 23};
  if (captionKind < 0 || captionKind > 5) {
    LogPrintf("CMessageWindowPanel::AddButton() キャプション効果の種類が範囲外です[Kind:%d]", captionKind);
    return 0;
  }
  return kKinds[captionKind];
}

bool LoadPlate(CTiledTextureImage* image, const std::string& file) {
  // An empty name stands for "no picture" and is not an error. The callers do not use the result;
  // the draw methods ask IsValid instead.
  if (file.empty()) return false;
  // Direct3D keeps a system memory copy of managed textures, so they survive a device reset
  // without being loaded again.
  return image->LoadFromFile(file, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, true);
}

}  // namespace

CMessageWindowPanel::CMessageWindowPanel() {
  // -1 means that the button shares no caption. 0 would not do, as it is a valid button index.
  for (int32_t& s : m_CaptionShare) s = -1;
}

// Each effect is deleted, and each button reset, before the picture it uses goes back to the
// cache, so none is left pointing at a released image.
CMessageWindowPanel::~CMessageWindowPanel() {
  for (int32_t i = 0; i < kMessageButtonCount; ++i) {
    delete m_pCaptionEffects[i];
    m_pCaptionEffects[i] = nullptr;
    if (m_pCaptionImages[i]) m_ImageCache.Release(m_pCaptionImages[i]);
    m_pCaptionImages[i] = nullptr;
  }
  for (int32_t i = 0; i < kMessageButtonCount; ++i) {
    m_Buttons[i].Reset();
    if (m_pButtonImages[i]) m_ImageCache.Release(m_pButtonImages[i]);
    m_pButtonImages[i] = nullptr;
  }
}

// ---- set-up -------------------------------------------------------------------

void CMessageWindowPanel::SetWindowPlate(const std::string& file, int32_t x, int32_t y) {
  m_WindowPlateFile = file;
  LoadPlate(&m_WindowPlate, file);
  m_WindowX = x;
  m_WindowY = y;
}

void CMessageWindowPanel::SetDecoration(const std::string& file, int32_t x, int32_t y) {
  m_DecorationFile = file;
  LoadPlate(&m_Decoration, file);
  m_DecorationX = x;
  m_DecorationY = y;
}

// x and y are where the plate stands when shown; the bottom position is where it rests under
// button show type 3. Only the difference is used: y 500 with bottom y 580 gives a rest offset of
// 80.
void CMessageWindowPanel::SetButtonPlate(const std::string& file, int32_t x, int32_t y, int32_t bottomX,
                                         int32_t bottomY) {
  LoadPlate(&m_ButtonPlate, file);
  m_PlateX = x;
  m_PlateY = y;
  m_PlateBottomX = bottomX;
  m_PlateBottomY = bottomY;
}

// Type 0 shows and hides at once, 1 fades, 2 fades and slides by the plate's height. Anything else
// is logged and becomes 0.
void CMessageWindowPanel::SetShowType(int32_t type) {
  if (type < 0 || type >= kShowTypes) {
    LogPrintf("CMessageWindowPanel::SetShowType() 表示タイプが範囲外のため0とします[Type:%d]", type);
    type = 0;
  }
  m_ShowType = type;
}

// As for the window, with one more type: 3 slides between the bottom position and the shown
// position without fading.
void CMessageWindowPanel::SetButtonShowType(int32_t type) {
  if (type < 0 || type >= kButtonShowTypes) {
    LogPrintf("CMessageWindowPanel::SetButtonShowType() 表示タイプが範囲外のため0とします[Type:%d]", type);
    type = 0;
  }
  m_ButtonShowType = type;
}

// Fills one slot and replaces whatever it held, so the same index may be added again. The four
// unnamed parameters are accepted and ignored.
void CMessageWindowPanel::AddButton(int32_t i, const std::string& imageFile, int32_t x, int32_t y, int32_t cols,
                                    int32_t rows, const int32_t cells[10], const std::string& captionFile,
                                    int32_t captionX, int32_t captionY, int32_t, int32_t, int32_t, int32_t,
                                    int32_t captionKind) {
  if (!IsIndex(i)) {
    LogPrintf("CMessageWindowPanel::AddButton() ボタン番号が範囲外です[Index:%d]", i);
    return;
  }
  CAnimatedButton& button = m_Buttons[i];
  // The button lets go of its state before the picture is released, and the new picture is
  // acquired only after that.
  button.Reset();
  if (m_pButtonImages[i]) m_ImageCache.Release(m_pButtonImages[i]);
  m_pButtonImages[i] = imageFile.empty() ? nullptr : m_ImageCache.Acquire(imageFile, true, kButtonColourKey);
  button.Create(m_pButtonImages[i], cols, rows, cells);
  button.SetPos(x, y);

  // The old caption goes first, so no effect keeps an image given back.
  delete m_pCaptionEffects[i];
  m_pCaptionEffects[i] = nullptr;
  if (m_pCaptionImages[i]) m_ImageCache.Release(m_pCaptionImages[i]);
  m_CaptionNames[i] = captionFile;
  m_pCaptionImages[i] = nullptr;
  m_CaptionShare[i] = -1;

  // Looks for a button that already shows the same caption file at the same place, so that both
  // can use one effect. This slot's own effect is null by now and cannot match. Only slots with an
  // effect of their own are considered, so the index found is that of an owner, not of another
  // sharer. With several matches the last one wins.
  for (int32_t k = 0; k < kMessageButtonCount; ++k) {
    CAppearEffect* e = m_pCaptionEffects[k];
    if (!e || m_CaptionNames[k] != captionFile) continue;
    const POINT p = e->GetPosition();
    if (p.x == captionX && p.y == captionY) m_CaptionShare[i] = k;
  }
  // A sharing button gets neither a picture nor an effect; EffectiveCaption leads to the owner's.
  if (m_CaptionShare[i] != -1 || captionFile.empty()) return;

  m_pCaptionImages[i] = m_ImageCache.Acquire(captionFile, false, 0);
  // A picture or effect that cannot be made costs only the caption; the button itself is already
  // complete. If the effect is missing, the picture stays in the slot and is released with it.
  if (!m_pCaptionImages[i]) return;
  CAppearEffectFactory factory;
  CAppearEffect* effect = factory.Create(CaptionEffectKind(captionKind));
  if (!effect) return;
  effect->SetSource(m_pCaptionImages[i]);
  effect->SetPosition(captionX, captionY);
  effect->SetAlpha(255);
  effect->SetDuration(kAnimationFrames);
  // Captions start out hidden and come up through SwitchCaption when the mouse enters a button.
  effect->SetHidden();
  m_pCaptionEffects[i] = effect;
}

void CMessageWindowPanel::AddButton(const MessageButtonSection& s) {
  AddButton(s.index, s.image, s.x, s.y, s.cols, s.rows, s.cells, s.caption, s.captionX, s.captionY, s.reserved[0],
            s.reserved[1], s.reserved[2], s.reserved[3], s.captionKind);
  // Type 0 reacts once when pushed, 1 also repeats while held, 2 reacts to both push and release.
  // Another type leaves the flags alone. CanReact reads two of these flags, so they also decide
  // whether a pushed button keeps the mouse.
  switch (s.type) {
    case 0:
      SetButtonAutoRepeat(s.index, false);
      SetButtonEnablePushDown(s.index, true);
      SetButtonEnablePushUp(s.index, false);
      break;
    case 1:
      SetButtonAutoRepeat(s.index, true);
      SetButtonEnablePushDown(s.index, true);
      SetButtonEnablePushUp(s.index, false);
      break;
    case 2:
      SetButtonAutoRepeat(s.index, false);
      SetButtonEnablePushDown(s.index, true);
      SetButtonEnablePushUp(s.index, true);
      break;
    default:
      break;
  }
}

void CMessageWindowPanel::SetButtonAutoRepeat(int32_t i, bool on) {
  if (IsIndex(i)) m_Buttons[i].SetAutoRepeat(on);
}
void CMessageWindowPanel::SetButtonEnablePushDown(int32_t i, bool on) {
  if (IsIndex(i)) m_Buttons[i].SetEnablePushDown(on);
}
void CMessageWindowPanel::SetButtonEnablePushUp(int32_t i, bool on) {
  if (IsIndex(i)) m_Buttons[i].SetEnablePushUp(on);
}

// An index out of range answers false here and in the queries below, and the commands ignore it.
// The window can therefore pass on a role's button index even if AddButton refused it.
bool CMessageWindowPanel::IsButtonIntersectMouseFirst(int32_t i) {
  return IsIndex(i) && m_Buttons[i].IsIntersectMouseFirst();
}
bool CMessageWindowPanel::IsButtonPush(int32_t i) { return IsIndex(i) && m_Buttons[i].IsPush(); }
bool CMessageWindowPanel::IsButtonPushDown(int32_t i) { return IsIndex(i) && m_Buttons[i].IsPushDown(); }
bool CMessageWindowPanel::IsButtonPushUp(int32_t i) { return IsIndex(i) && m_Buttons[i].IsPushUp(); }
bool CMessageWindowPanel::IsButtonDisable(int32_t i) { return IsIndex(i) && m_Buttons[i].IsDisable(); }
void CMessageWindowPanel::PushButtonDown(int32_t i) {
  if (IsIndex(i)) m_Buttons[i].PushDown();
}
void CMessageWindowPanel::PushButtonUp(int32_t i) {
  if (IsIndex(i)) m_Buttons[i].PushUp();
}
void CMessageWindowPanel::DisableButton(int32_t i) {
  if (IsIndex(i)) m_Buttons[i].Disable();
}

// The pointer leads into the panel's own array and must not be deleted.
CAnimatedButton* CMessageWindowPanel::GetButton(int32_t i) { return IsIndex(i) ? &m_Buttons[i] : nullptr; }
// Null also for a button that shares its caption; GetCaptionShare then names the slot that owns
// the effect.
CAppearEffect* CMessageWindowPanel::GetCaptionEffect(int32_t i) {
  return IsIndex(i) ? m_pCaptionEffects[i] : nullptr;
}
int32_t CMessageWindowPanel::GetCaptionShare(int32_t i) const { return IsIndex(i) ? m_CaptionShare[i] : -1; }

// ---- window and plate ---------------------------------------------------------

void CMessageWindowPanel::ShowWindow() {
  // Every show begins fully transparent and without offset, even one that interrupts a hide.
  m_WindowOffsetX = m_WindowOffsetY = 0;
  m_WindowAlpha = 0;
  m_WindowState = kHidden;
  // The button plate always starts closed; TrackButtonPlate opens it once the window is fully
  // shown.
  ResetButtonPlate();
  switch (m_ShowType) {
    case 1:
      m_WindowAlphaTween.Set(m_WindowAlpha, 255, kAnimationFrames);
      m_WindowState = kAppearing;
      break;
    case 2:
      // The slide starts one plate height lower, so a plate 200 high moves from offset 200 to 0.
      // The offset itself changes only when UpdateWindow steps the tween.
      m_WindowYTween.Set(m_WindowPlate.GetSize().cy, 0, -kAnimationFrames);
      m_WindowAlphaTween.Set(m_WindowAlpha, 255, kAnimationFrames);
      m_WindowState = kAppearing;
      break;
    default:
      m_WindowAlpha = 255;
      m_WindowState = kShown;
      break;
  }
}

// The tweens start from the current alpha and offset, so a hide that interrupts a show goes on
// from where the window is instead of jumping.
void CMessageWindowPanel::HideWindow() {
  switch (m_ShowType) {
    case 1:
      m_WindowAlphaTween.Set(m_WindowAlpha, 0, kAnimationFrames);
      break;
    case 2:
      m_WindowYTween.Set(m_WindowOffsetY, m_WindowPlate.GetSize().cy, kAnimationFrames);
      m_WindowAlphaTween.Set(m_WindowAlpha, 0, kAnimationFrames);
      break;
    default:
      HideWindowAtOnce();
      // Returns here because HideWindowAtOnce has already set the state to hidden; falling through
      // would mark it as disappearing again.
      return;
  }
  m_WindowState = kDisappearing;
  HideButtonPlate();
}

// Also ends the appear animation, so the final offset and alpha are exact whatever the tween's
// last value was.
void CMessageWindowPanel::ShowWindowAtOnce() {
  m_WindowOffsetX = m_WindowOffsetY = 0;
  m_WindowAlpha = 255;
  m_WindowState = kShown;
}

void CMessageWindowPanel::HideWindowAtOnce() {
  m_WindowOffsetX = m_WindowOffsetY = 0;
  m_WindowAlpha = 0;
  m_WindowState = kHidden;
  ResetButtonPlate();
}

// Steps only the tweens that the show type has set up. The animation is over when all of them have
// reached their end; for type 0 there is nothing to wait for.
void CMessageWindowPanel::UpdateWindow() {
  if (m_WindowState != kAppearing && m_WindowState != kDisappearing) return;
  bool done = true;
  if (m_ShowType == 1 || m_ShowType == 2) {
    m_WindowAlphaTween.StepForward();
    m_WindowAlpha = m_WindowAlphaTween.GetValue();
    done = m_WindowAlphaTween.IsAtEnd();
  }
  if (m_ShowType == 2) {
    m_WindowYTween.StepForward();
    m_WindowOffsetY = m_WindowYTween.GetValue();
    done = done && m_WindowYTween.IsAtEnd();
  }
  if (!done) return;
  if (m_WindowState == kAppearing) {
    ShowWindowAtOnce();
  } else {
    HideWindowAtOnce();
  }
}

void CMessageWindowPanel::ResetButtonPlate() {
  m_PlateOffsetX = m_PlateOffsetY = 0;
  m_PlateAlpha = 0;
  m_PlateState = kHidden;
  // Under type 3 a closed plate is not invisible: it rests at the bottom position, fully opaque.
  // DrawButtonPlate draws it there although its state is hidden.
  if (m_ButtonShowType == 3) {
    m_PlateOffsetX = m_PlateBottomX - m_PlateX;
    m_PlateOffsetY = m_PlateBottomY - m_PlateY;
    m_PlateAlpha = 255;
  }
}

void CMessageWindowPanel::ShowButtonPlate() {
  // Puts the plate at its closed position first, so the alpha tweens below start from the right
  // value.
  ResetButtonPlate();
  const int32_t dx = m_PlateBottomX - m_PlateX, dy = m_PlateBottomY - m_PlateY;
  switch (m_ButtonShowType) {
    case 1:
      m_PlateAlphaTween.Set(m_PlateAlpha, 255, kAnimationFrames);
      break;
    case 2:
      m_PlateYTween.Set(m_ButtonPlate.GetSize().cy, 0, -kAnimationFrames);
      m_PlateAlphaTween.Set(m_PlateAlpha, 255, kAnimationFrames);
      break;
    case 3:
      m_PlateXTween.Set(dx, 0, -kAnimationFrames);
      m_PlateYTween.Set(dy, 0, -kAnimationFrames);
      // From 255 to 255: the alpha stays constant, but UpdateButtonPlate steps this tween for type
      // 3 as well and waits for its end, so it has to be set.
      m_PlateAlphaTween.Set(255, 255, kAnimationFrames);
      break;
    default:
      m_PlateOffsetX = m_PlateOffsetY = 0;
      m_PlateAlpha = 255;
      m_PlateState = kShown;
      return;
  }
  m_PlateState = kAppearing;
}

// Like HideWindow, starts from the plate's present offset and alpha. Also called when the window
// begins to hide, so both leave together.
void CMessageWindowPanel::HideButtonPlate() {
  const int32_t dx = m_PlateBottomX - m_PlateX, dy = m_PlateBottomY - m_PlateY;
  switch (m_ButtonShowType) {
    case 1:
      m_PlateAlphaTween.Set(m_PlateAlpha, 0, kAnimationFrames);
      break;
    case 2:
      m_PlateYTween.Set(m_PlateOffsetY, m_ButtonPlate.GetSize().cy, kAnimationFrames);
      m_PlateAlphaTween.Set(m_PlateAlpha, 0, kAnimationFrames);
      break;
    case 3:
      m_PlateXTween.Set(m_PlateOffsetX, dx, -kAnimationFrames);
      m_PlateYTween.Set(m_PlateOffsetY, dy, -kAnimationFrames);
      m_PlateAlphaTween.Set(255, 255, kAnimationFrames);
      break;
    default:
      ResetButtonPlate();
      return;
  }
  m_PlateState = kDisappearing;
}

void CMessageWindowPanel::UpdateButtonPlate() {
  if (m_PlateState != kAppearing && m_PlateState != kDisappearing) return;
  bool done = true;
  // Type 1 steps the alpha, 2 the alpha and the vertical offset, 3 both offsets and the alpha. All
  // the tweens in use must be at their end before the state changes.
  if (m_ButtonShowType == 3) {
    m_PlateXTween.StepForward();
    m_PlateOffsetX = m_PlateXTween.GetValue();
    done = m_PlateXTween.IsAtEnd();
  }
  if (m_ButtonShowType == 2 || m_ButtonShowType == 3) {
    m_PlateYTween.StepForward();
    m_PlateOffsetY = m_PlateYTween.GetValue();
    done = done && m_PlateYTween.IsAtEnd();
  }
  if (m_ButtonShowType >= 1 && m_ButtonShowType <= 3) {
    m_PlateAlphaTween.StepForward();
    m_PlateAlpha = m_PlateAlphaTween.GetValue();
    done = done && m_PlateAlphaTween.IsAtEnd();
  }
  if (!done) return;
  if (m_PlateState == kAppearing) {
    // The shown values are set directly, since ResetButtonPlate would put the plate back to its
    // closed position.
    m_PlateOffsetX = m_PlateOffsetY = 0;
    m_PlateAlpha = 255;
    m_PlateState = kShown;
  } else {
    ResetButtonPlate();
  }
}

void CMessageWindowPanel::TrackButtonPlate(int32_t x, int32_t y) {
  const SIZE size = m_ButtonPlate.GetSize();
  // Left and top follow the plate, right and bottom do not. With y 500, height 100 and a rest
  // offset of 80, a closed plate opens from y 580 downwards and, once open, stays so from y 500.
  // The great depth keeps it open when the mouse moves on below it.
  const RECT hot{m_PlateX + m_PlateOffsetX, m_PlateY + m_PlateOffsetY, m_PlateX + size.cx,
                 m_PlateY + size.cy + kHotRectDepth};
  const bool inside = Inside(hot, x, y);
  // The window must stand still, so its own offset is 0 and can be left out of the rectangle. A
  // plate that is already moving matches neither test below and finishes its movement first.
  if (m_WindowState != kShown) return;
  if (m_PlateState == kHidden && inside) {
    ShowButtonPlate();
  } else if (m_PlateState == kShown && !inside) {
    HideButtonPlate();
  }
}

// ---- input --------------------------------------------------------------------

bool CMessageWindowPanel::CanReact(int32_t i) {
  IButton& b = m_Buttons[i];
  // A button that stays pushed no longer reacts, unless it repeats or waits for the release. A
  // disabled one does not react at all.
  return (b.IsAutoRepeat() || b.IsEnablePushUp() || !b.IsPush()) && !b.IsDisable();
}

bool CMessageWindowPanel::InHitRect(int32_t i, int32_t x, int32_t y) {
  return m_Buttons[i].IsValid() && Inside(m_Buttons[i].GetHitRect(), x, y);
}

bool CMessageWindowPanel::InPlateRect(int32_t x, int32_t y) {
  const SIZE size = m_ButtonPlate.GetSize();
  // Ignores the plate's offset, so it is right only for a plate that is fully shown, which the
  // caller tests first.
  return Inside(RECT{m_PlateX, m_PlateY, m_PlateX + size.cx, m_PlateY + size.cy}, x, y);
}

bool CMessageWindowPanel::HandleInput(int32_t x, int32_t y, bool click) {
  // Comes first, because a plate without animation is shown at once and its buttons can then react
  // in this same call.
  TrackButtonPlate(x, y);
  bool taken = false, hit = false;
  const bool windowShown = m_WindowState == kShown;
  const bool plateShown = m_PlateState == kShown;
  // Every button is updated on each call, if only with the off-screen position, so one that has
  // lost the mouse notices it.
  for (int32_t i = 0; i < kMessageButtonsPerKind; ++i) {
    if (windowShown && plateShown && !taken) {
      m_Buttons[i].UpdateInput(x, y, click);
    } else {
      m_Buttons[i].UpdateInput(kOffscreen, kOffscreen, false);
    }
    // Set after the button's own update: the first button that can react keeps the mouse, and
    // those after it are told that it is elsewhere. A disabled or latched button does not claim
    // it.
    if (InHitRect(i, x, y) && plateShown && CanReact(i)) taken = hit = true;
    if (m_Buttons[i].IsIntersectMouseFirst()) SwitchCaption(i);
  }
  // An open plate covers the window's buttons, even in the gaps between its own buttons.
  const bool overPlate = plateShown && InPlateRect(x, y);
  for (int32_t i = kMessageButtonsPerKind; i < kMessageButtonCount; ++i) {
    if (windowShown && !taken && !overPlate) {
      m_Buttons[i].UpdateInput(x, y, click);
    } else {
      m_Buttons[i].UpdateInput(kOffscreen, kOffscreen, false);
    }
    if (InHitRect(i, x, y) && !overPlate && CanReact(i)) taken = hit = true;
    if (m_Buttons[i].IsIntersectMouseFirst()) SwitchCaption(i);
  }
  // No button under the mouse can react, so captions still showing are sent away. Those already
  // disappearing are left to finish.
  if (!hit) {
    for (CAppearEffect* e : m_pCaptionEffects) {
      if (e && e->IsVisible() && !e->IsDisappearing()) e->Hide();
    }
  }

  // From here on only the answer is worked out. Unlike the loops above, the rectangle tests do not
  // ask CanReact, so a click on a disabled button still counts as used by the panel.
  for (CAnimatedButton& b : m_Buttons) {
    if (b.IsIntersectMouse()) return true;
  }
  if (overPlate) return true;
  if (windowShown && plateShown) {
    for (int32_t i = 0; i < kMessageButtonsPerKind; ++i) {
      if (InHitRect(i, x, y)) return true;
    }
  }
  if (windowShown) {
    for (int32_t i = kMessageButtonsPerKind; i < kMessageButtonCount; ++i) {
      if (InHitRect(i, x, y)) return true;
    }
  }
  return false;
}

int32_t CMessageWindowPanel::EffectiveCaption(int32_t k) const {
  // A button with no caption at all returns its own index, whose effect is null, so callers must
  // test the effect.
  if (!m_pCaptionEffects[k] && m_CaptionShare[k] != -1) return m_CaptionShare[k];
  return k;
}

// Marks first and acts afterwards, because several buttons may stand for one effect. Say 2 and 5
// share effect 2 and c is 5: button 2 marks it off, button 5 marks it on, and "on" is looked at
// first, so it is shown. Acting inside the first loop would hide and show it in one go.
void CMessageWindowPanel::SwitchCaption(int32_t c) {
  bool on[kMessageButtonCount] = {};
  bool off[kMessageButtonCount] = {};
  for (int32_t k = 0; k < kMessageButtonCount; ++k) {
    const int32_t e = EffectiveCaption(k);
    if (!m_pCaptionEffects[e]) continue;
    if (k == c) {
      on[e] = true;
    } else if (!on[e]) {
      off[e] = true;
    }
  }
  for (int32_t e = 0; e < kMessageButtonCount; ++e) {
    CAppearEffect* effect = m_pCaptionEffects[e];
    if (!effect) continue;
    if (on[e]) {
      // Show is called only for an effect that is hidden or leaving, so moving between two buttons
      // with a shared caption does not restart it.
      if (!effect->IsVisible() || effect->IsDisappearing()) effect->Show();
    } else if (off[e]) {
      if (effect->IsVisible() && !effect->IsDisappearing()) effect->Hide();
    }
  }
}

// ---- frame --------------------------------------------------------------------

int32_t CMessageWindowPanel::ConfigValue(int32_t index, int32_t fallback) const {
  // Without system data the fallback applies, which makes the plate fully opaque and the captions
  // visible.
  return m_pSystemData ? m_pSystemData->GetConfig(index, fallback) : fallback;
}

void CMessageWindowPanel::Update() {
  for (CAppearEffect* e : m_pCaptionEffects) {
    if (e) e->Update();
  }
  UpdateWindow();
  UpdateButtonPlate();
  // Repeating depends on time and runs once per Update, apart from the mouse handling in
  // HandleInput.
  for (CAnimatedButton& b : m_Buttons) b.UpdateRepeat();
}

void CMessageWindowPanel::Draw() {
  if (m_WindowState == kHidden) return;
  // The setting is a percentage applied on top of the animation: 50 with a window alpha of 255
  // gives 127. It affects the plate and the decoration only; the buttons below use the window
  // alpha alone and stay readable on a faint plate.
  const int32_t a = ConfigValue(6, 100) * m_WindowAlpha / 100;
  const uint32_t colour = WhiteWithAlpha(a);
  if (m_WindowPlate.IsValid()) {
    m_WindowPlate.DrawImage(float(m_WindowX + m_WindowOffsetX), float(m_WindowY + m_WindowOffsetY), colour);
  }
  if (m_Decoration.IsValid()) {
    m_Decoration.DrawImage(float(m_DecorationX + m_WindowOffsetX), float(m_DecorationY + m_WindowOffsetY), colour);
  }
  D3DMATRIX m;
  // Carries the buttons along with the sliding window without changing their stored positions.
  MatrixTranslation(&m, float(m_WindowOffsetX), float(m_WindowOffsetY), 0.0f);
  for (int32_t i = kMessageButtonsPerKind; i < kMessageButtonCount; ++i) {
    m_Buttons[i].DrawWithMatrix(WhiteWithAlpha(m_WindowAlpha), &m);
  }
}

void CMessageWindowPanel::DrawButtonPlate() {
  // The plate's own movement is added to the window's, so it also travels with a sliding window.
  const int32_t ox = m_PlateOffsetX + m_WindowOffsetX, oy = m_PlateOffsetY + m_WindowOffsetY;
  if (m_PlateState != kHidden || m_ButtonShowType == 3) {
    // Both alphas are multiplied: a full plate on a window at 128 is drawn at 128. With the window
    // hidden the result is 0, so the resting plate of type 3 does not show.
    const uint32_t colour = WhiteWithAlpha(m_PlateAlpha * m_WindowAlpha / 255);
    if (m_ButtonPlate.IsValid()) m_ButtonPlate.DrawImage(float(m_PlateX + ox), float(m_PlateY + oy), colour);
    D3DMATRIX m;
    MatrixTranslation(&m, float(ox), float(oy), 0.0f);
    for (int32_t i = 0; i < kMessageButtonsPerKind; ++i) m_Buttons[i].DrawWithMatrix(colour, &m);
  }
  // Captions follow neither the window's alpha nor its state, only their own effects and this
  // setting.
  if (ConfigValue(13, 1) != 0) {
    for (CAppearEffect* e : m_pCaptionEffects) {
      if (e) e->Draw();
    }
  }
}

void CMessageWindowPanel::Restore() {
  for (CAnimatedButton& b : m_Buttons) b.Recreate();
  for (CAppearEffect* e : m_pCaptionEffects) {
    if (e) e->Restore();
  }
}

void CMessageWindowPanel::Pause() {
  m_WindowPlate.SaveAndRelease();
  m_Decoration.SaveAndRelease();
  m_ButtonPlate.SaveAndRelease();
  // The slots keep their image pointers and nothing reassigns them in Resume, so the cache must
  // refill the same image objects there.
  m_ImageCache.ReleaseAll();
  for (CAppearEffect* e : m_pCaptionEffects) {
    if (e) e->Pause();
  }
}

void CMessageWindowPanel::Resume() {
  m_WindowPlate.RestoreSaved();
  m_Decoration.RestoreSaved();
  m_ButtonPlate.RestoreSaved();
  // The cached pictures come back before the caption effects resume, since those use them as their
  // source.
  m_ImageCache.ReloadAll();
  for (CAppearEffect* e : m_pCaptionEffects) {
    if (e) e->Resume();
  }
}
