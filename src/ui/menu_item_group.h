// CMenuItemGroup: buttons animated in and out as one menu. Show flies every
// item from the origin to its own position while fading it in (20 updates,
// the position eased fast-then-slow), Hide flies it back and fades it out;
// while shown, the mouse reaches only the first item whose hit rectangle
// holds the point, later ones get the off-screen point, and nothing reacts
// in the other states. An item may carry a hover effect (an appear effect,
// one effect may serve several items) shown while the mouse is over it.
//
// Per frame the owner calls UpdateInput, Update, reads the item events and
// draws (Draw, or DrawWithMatrix for a host that moves the whole menu).
// Update ticks every button, shows the hover effect of an item the mouse
// entered and hides the other visible ones, steps every distinct effect
// once, hides all when no item has the mouse, and ends the fly when every
// item's progress and alpha are at their end (an empty group at once).
// Draw: flying items through the translation of their offsets (hundredths
// of a pixel) with (alpha x item alpha / 255), shown items in place with
// the item alpha; then, when the system data's ConfigData[13] is non-zero,
// every hover effect. DrawWithMatrix draws shown items through T(position)
// x M with the caller's colour, without moving the buttons (their hit
// rectangles stay as set).
//
// The item operations take an index 0 .. count - 1; any other index writes
// one log line and the query answers false, the command does nothing.
// Buttons and hover effects are not owned. Window thread only.
#pragma once

#include <vector>

#include "app/stage_object.h"
#include "foundation/interpolator.h"
#include "platform/d3d8/d3d8_types.h"

class IButton;
class CAppearEffect;
class CSystemData;

struct CMenuItem {
  IButton* button = nullptr;
  CAppearEffect* hover = nullptr;
  CQuadraticInterpolator progress;  // 0..200, the eased fly
  CLinearInterpolator xOffset, yOffset;  // hundredths of a pixel
  CLinearInterpolator alpha;             // 0..255
  int32_t itemAlpha = 255;
};

class CMenuItemGroup : public CStageObject {
 public:
  enum State { kHidden = 0, kAppearing = 1, kShown = 2, kDisappearing = 3 };

  CMenuItemGroup() = default;
  ~CMenuItemGroup() override = default;

  // The system data whose ConfigData[13] switches the hover effects' draw;
  // none: they are not drawn.
  void SetOwner(CSystemData* owner) { m_pOwner = owner; }
  void AddItem(IButton* button, CAppearEffect* hover);
  int GetItemCount() const { return int(m_Items.size()); }
  void SetOrigin(int x, int y) {
    m_OriginX = x;
    m_OriginY = y;
  }
  // Nothing while appearing or shown.
  void Show();
  // Nothing while disappearing or hidden.
  void Hide();
  // Shown at once; the tweens stay as they are.
  void SetShown() { m_State = kShown; }
  int GetState() const { return m_State; }
  void UpdateInput(int x, int y, bool press);

  void Start() override {}
  void Update() override;
  void Draw() override;
  // Every button's Recreate and every hover effect's Restore.
  void Restore() override;
  void Pause() override {}
  void Resume() override {}
  void End() override {}
  void DrawWithMatrix(const D3DMATRIX* matrix, uint32_t colour);

  // Clamped to 0..255.
  void SetItemAlpha(int i, int alpha);
  void PushDownItem(int i);
  void PushUpItem(int i);
  void DisableItem(int i);
  bool IsIntersectMouseItem(int i);
  bool IsIntersectMouseFirstItem(int i);
  bool IsPushDownItem(int i);
  bool IsPushUpItem(int i);
  bool IsPushItem(int i);
  bool IsDisableItem(int i);

  // Null for an index outside the items (logged as above).
  const CMenuItem* GetItem(int i) const;

 private:
  // The item, or null after the log line naming the operation.
  CMenuItem* Item(int i, const char* operation);
  void DrawFlying(CMenuItem& item);
  void DrawHoverEffects();

  CSystemData* m_pOwner = nullptr;
  std::vector<CMenuItem> m_Items;
  int32_t m_OriginX = 0, m_OriginY = 0;
  int32_t m_State = kHidden;
};
