/*
 * Runs a group of menu buttons that fly out from a common origin, take input and fly back, each
 * with an optional hover effect. Show and Hide only load the tweens; Update steps them and moves
 * the group on to shown or hidden once every item has finished. Input reaches the buttons only
 * while the group is shown, and Update then reads their pointer state to show and hide the
 * effects. The draw calls choose between the flying and the resting look from the same state.
 */
#include "ui/menu_item_group.h"

#include <set>

#include "files/system_data.h"
#include "foundation/logger.h"
#include "foundation/matrix.h"
#include "ui/appear_effect.h"
#include "ui/button.h"
#include "ui/ui_colour.h"

namespace {

constexpr int kOffScreen = -9999;
constexpr int kHoverSwitch = 13;  // ConfigData index

// Right and bottom edges are excluded, so of two touching rectangles only one contains a point on
// their border, and an empty one contains none.
bool InRect(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

}  // namespace

// The button is used without a null check everywhere below, so it has to be valid. The hover
// effect may be null, and several items may share one.
void CMenuItemGroup::AddItem(IButton* button, CAppearEffect* hover) {
  CMenuItem item;
  item.button = button;
  item.hover = hover;
  m_Items.push_back(item);
}

void CMenuItemGroup::Show() {
  // A repeated call must not restart the flight. A call during Hide does go through, and starts
  // from the origin again, not from where the items are.
  if (m_State == kAppearing || m_State == kShown) return;
  m_State = kAppearing;
  for (CMenuItem& item : m_Items) {
    const POINT p = item.button->GetPos();
    item.progress.Set(0, 200, -20);
    // Offsets are hundredths of a pixel relative to the button's place: origin 100 and button 300
    // start at -20000, 200 pixels to the left, and end at 0. Their length of 200 matches the end
    // value of progress, which Update uses to seek them.
    item.xOffset.Set((m_OriginX - p.x) * 100, 0, 200);
    item.yOffset.Set((m_OriginY - p.y) * 100, 0, 200);
    item.alpha.Set(0, 255, 20);
  }
}

void CMenuItemGroup::Hide() {
  if (m_State == kDisappearing || m_State == kHidden) return;
  m_State = kDisappearing;
  for (CMenuItem& item : m_Items) {
    const POINT p = item.button->GetPos();
    item.progress.Set(0, 200, -20);
    // The same path backwards: from the button's own place out to the origin, while alpha falls to
    // 0.
    item.xOffset.Set(0, (m_OriginX - p.x) * 100, 200);
    item.yOffset.Set(0, (m_OriginY - p.y) * 100, 200);
    item.alpha.Set(255, 0, 20);
  }
}

// The first item in list order whose hit rectangle holds the point takes the input; later ones get
// an off-screen point, so overlapping buttons do not react together.
void CMenuItemGroup::UpdateInput(int x, int y, bool press) {
  bool taken = false;
  for (CMenuItem& item : m_Items) {
    if (m_State == kShown && !taken)
      item.button->UpdateInput(x, y, press);
    else
      item.button->UpdateInput(kOffScreen, kOffScreen, false);
    // Tested after the item's own update, so the item that claims the point has already received
    // it.
    if (InRect(item.button->GetHitRect(), x, y)) taken = true;
  }
}

void CMenuItemGroup::Update() {
  bool anyOver = false, allDone = true;
  // Collected without duplicates, so an effect shared by several items advances one step per
  // Update, not one per item.
  std::vector<CAppearEffect*> effects;  // distinct, in first-seen order
  std::set<CAppearEffect*> seen;
  for (size_t i = 0; i < m_Items.size(); ++i) {
    CMenuItem& item = m_Items[i];
    item.button->UpdateRepeat();
    if (item.hover && seen.insert(item.hover).second) effects.push_back(item.hover);
    // On entering an item its effect is shown and the others are hidden. An effect shared with the
    // item being left is spared by the pointer comparison.
    if (item.button->IsIntersectMouseFirst()) {
      anyOver = true;
      if (item.hover) item.hover->Show();
      for (size_t j = 0; j < m_Items.size(); ++j) {
        CAppearEffect* other = m_Items[j].hover;
        if (j != i && other && other != item.hover && other->IsVisible()) other->Hide();
      }
    }
    // Keeps the effects up while the pointer rests on an item, after the one-time entry signal has
    // passed.
    if (item.button->IsIntersectMouse()) anyOver = true;
    if (m_State == kAppearing || m_State == kDisappearing) {
      item.progress.StepForward();
      item.alpha.StepForward();
      // The offsets do not step by themselves; they are placed at the value progress has just
      // reached, so x and y stay together.
      item.xOffset.Seek(item.progress.GetValue());
      item.yOffset.Seek(item.progress.GetValue());
      // One unfinished item holds the whole group in its state. With no items allDone stays true,
      // and the change completes in one Update.
      if (!item.progress.IsAtEnd() || !item.alpha.IsAtEnd()) allDone = false;
    }
  }
  for (CAppearEffect* e : effects) e->Update();
  // Hiding comes after the effects have been updated, so an effect told to hide here takes its
  // first step on the next Update.
  if (!anyOver)
    for (CAppearEffect* e : effects)
      if (e->IsVisible()) e->Hide();
  if (m_State == kAppearing && allDone) m_State = kShown;
  if (m_State == kDisappearing && allDone) m_State = kHidden;
}

void CMenuItemGroup::DrawFlying(CMenuItem& item) {
  D3DMATRIX t;
  MatrixTranslation(&t, float(item.xOffset.GetValue()) * 0.01f, float(item.yOffset.GetValue()) * 0.01f, 0.0f);
  // Both alphas combine: a fade at 128 on an item set to 200 draws at 128 x 200 / 255 = 100.
  item.button->DrawWithMatrix(AlphaColour(item.alpha.GetValue() * item.itemAlpha / 255), &t);
}

void CMenuItemGroup::DrawHoverEffects() {
  // The length is checked before the index, since ConfigData may be too short to hold the switch;
  // no owner, a short table or a zero all mean no hover effects.
  if (!m_pOwner || int(m_pOwner->ConfigData.size()) <= kHoverSwitch || m_pOwner->ConfigData[kHoverSwitch] == 0)
    return;
  for (CMenuItem& item : m_Items)
    if (item.hover) item.hover->Draw();
}

void CMenuItemGroup::Draw() {
  D3DMATRIX identity;
  MatrixIdentity(&identity);
  for (CMenuItem& item : m_Items) {
    if (m_State == kAppearing || m_State == kDisappearing)
      DrawFlying(item);
    else if (m_State == kShown)
      item.button->DrawWithMatrix(AlphaColour(item.itemAlpha), &identity);
  }
  // Drawn after all the buttons, so an effect lies over neighbouring items as well as its own.
  DrawHoverEffects();
}

void CMenuItemGroup::DrawWithMatrix(const D3DMATRIX* matrix, uint32_t colour) {
  for (CMenuItem& item : m_Items) {
    if (m_State == kAppearing || m_State == kDisappearing) {
      DrawFlying(item);
    } else if (m_State == kShown) {
      // T(p) x M for a button at p is (T(p) x M x T(-p)) x T(p): the button
      // draws through it at its own place, so neither its position nor its
      // hit rectangle is touched.
      const POINT p = item.button->GetPos();
      D3DMATRIX to, back, m;
      MatrixTranslation(&to, float(p.x), float(p.y), 0.0f);
      MatrixTranslation(&back, float(-p.x), float(-p.y), 0.0f);
      // Example with p = (100, 50) and a matrix that doubles: the button's origin goes to (100,
      // 50), (200, 100), then back to (100, 50); the button's own position then brings it to (200,
      // 100), the doubled place.
      MultiplyMatrix(&m, &to, matrix);
      MultiplyMatrix(&m, &m, &back);
      item.button->DrawWithMatrix(colour, &m);
    }
  }
  DrawHoverEffects();
}

void CMenuItemGroup::Restore() {
  for (CMenuItem& item : m_Items) {
    item.button->Recreate();
    if (item.hover) item.hover->Restore();
  }
}

// The common gate for access by index: a bad index is logged with the caller's name and gives
// null, so commands do nothing and queries answer false. The pointer is into the item vector, so
// adding an item may invalidate it.
CMenuItem* CMenuItemGroup::Item(int i, const char* operation) {
  if (i >= 0 && i < int(m_Items.size())) return &m_Items[size_t(i)];
  LogPrintf("CMenuItemGroup::%s() 項目番号が範囲外です[Index:%d][Count:%d]", operation, i, int(m_Items.size()));
  return nullptr;
}

// The cast only lets the const getter share Item's check and log; the result is const again.
const CMenuItem* CMenuItemGroup::GetItem(int i) const {
  return const_cast<CMenuItemGroup*>(this)->Item(i, "GetItem");
}

void CMenuItemGroup::SetItemAlpha(int i, int alpha) {
  // Clamped on entry because the draws multiply it and divide by 255: -5 is stored as 0 and 300 as
  // 255.
  if (CMenuItem* item = Item(i, "SetItemAlpha")) item->itemAlpha = alpha < 0 ? 0 : alpha > 255 ? 255 : alpha;
}
void CMenuItemGroup::PushDownItem(int i) {
  if (CMenuItem* item = Item(i, "PushDownItem")) item->button->PushDown();
}
void CMenuItemGroup::PushUpItem(int i) {
  if (CMenuItem* item = Item(i, "PushUpItem")) item->button->PushUp();
}
void CMenuItemGroup::DisableItem(int i) {
  if (CMenuItem* item = Item(i, "DisableItem")) item->button->Disable();
}
bool CMenuItemGroup::IsIntersectMouseItem(int i) {
  CMenuItem* item = Item(i, "IsIntersectMouseItem");
  // The null test comes first, so a bad index answers false without touching a button; the queries
  // below follow the same pattern.
  return item && item->button->IsIntersectMouse();
}
bool CMenuItemGroup::IsIntersectMouseFirstItem(int i) {
  CMenuItem* item = Item(i, "IsIntersectMouseFirstItem");
  return item && item->button->IsIntersectMouseFirst();
}
bool CMenuItemGroup::IsPushDownItem(int i) {
  CMenuItem* item = Item(i, "IsPushDownItem");
  return item && item->button->IsPushDown();
}
bool CMenuItemGroup::IsPushUpItem(int i) {
  CMenuItem* item = Item(i, "IsPushUpItem");
  return item && item->button->IsPushUp();
}
bool CMenuItemGroup::IsPushItem(int i) {
  CMenuItem* item = Item(i, "IsPushItem");
  return item && item->button->IsPush();
}
bool CMenuItemGroup::IsDisableItem(int i) {
  CMenuItem* item = Item(i, "IsDisableItem");
  return item && item->button->IsDisable();
}
