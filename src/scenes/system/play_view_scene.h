// CPlayViewScene: system scene kind 5, the scene-replay list, laid out by
// "cfg\PlayViewScene.ini" on the menu frame (a page scene). The entries of
// the replay list (the system data's play_view table) of one category stand
// in a grid of slots, columns x rows a page filled row by row. Every slot
// shows two frame buttons (frame image 1 under the thumbnail, frame image 2
// over it); an unlocked entry (its replay flag set) also shows its
// thumbnail and has a tip picture of its own shown while the mouse is over
// its slot; a locked entry shows both frame buttons disabled.
//
// Own sections: "#page_frame_num" (columns rows) and "#frame" (the two frame
// images with grids and five cells each, then origin and step of frame
// image 1, frame image 2, the thumbnail and the slot tip, and the tip's
// appear kind: 0 the base appear effect, 1..5 as the frame's tips, any
// other no tip picture).
//
// A press of a slot button does nothing beyond the button's own held state:
// no sound and no replay starts (what a slot should start is left open).
// A grid of columns x rows below 1 is an empty page; a page holds at most
// 500 slots. A flag index outside the replay flags counts as locked.
// Window thread only.
#pragma once

#include "scenes/system/menu_scene.h"

class CPlayViewScene : public CMenuSceneBase {
 public:
  static constexpr int kSlots = 500;

  struct FrameLayout {
    std::string file1, file2;
    int32_t cols1 = 0, rows1 = 0, cells1[10] = {};
    int32_t cols2 = 0, rows2 = 0, cells2[10] = {};
    POINT origin1{0, 0}, step1{0, 0}, origin2{0, 0}, step2{0, 0};
    POINT thumbOrigin{0, 0}, thumbStep{0, 0}, tipOrigin{0, 0}, tipStep{0, 0};
    int32_t tipKind = 0;
  };

  CPlayViewScene() : CMenuSceneBase("PlayViewScene", true) {}
  ~CPlayViewScene() override;

  int GetSlotsPerPage() const { return MenuFrameCount(m_Cols, m_Rows); }
  const FrameLayout& GetFrameLayout() const { return m_Frame; }
  CButtonSprite* GetFrame1(int i) const { return i >= 0 && i < kSlots ? m_pFrame1[i] : nullptr; }
  CButtonSprite* GetFrame2(int i) const { return i >= 0 && i < kSlots ? m_pFrame2[i] : nullptr; }
  CDivideSprite* GetThumbnail(int i) const { return i >= 0 && i < kSlots ? m_pThumbs[i] : nullptr; }
  CAppearEffect* GetSlotTip(int i) const { return i >= 0 && i < kSlots ? m_pSlotTips[i] : nullptr; }

 protected:
  void CreateParts() override;
  bool ReadSection(const std::string& name, CMenuSectionReader& section) override;
  void FinishStart() override;
  void UpdateParts() override;
  void UpdateControls() override;
  int GetSubPageCount(int category) override;
  void FillPage(int category, int page) override;
  void DrawParts() override;
  void DrawPartTips() override;
  void RestoreParts() override;
  void PauseParts() override;
  void ResumeParts() override;
  void EndParts() override;

 private:
  void ReadFrame(CMenuSectionReader& section);
  bool IsUnlocked(const PlayViewEntry& e) const;
  void ClearSlot(int i);
  void ShowSlotTip(int i);
  void FreeParts();

  int32_t m_Cols = 0, m_Rows = 0;
  FrameLayout m_Frame;
  CButtonSprite* m_pFrame2[kSlots] = {};
  CButtonSprite* m_pFrame1[kSlots] = {};
  CDivideSprite* m_pThumbs[kSlots] = {};
  CTiledTextureImage* m_pSlotTipImages[kSlots] = {};
  CAppearEffect* m_pSlotTips[kSlots] = {};
};
