// CCgViewScene: the picture gallery (system scene kind 4). It shows the
// gallery entries of the system data's "cfg\cg_view.ini" table of one
// category page as pages of a grid of frames: an unlocked entry (a CG flag
// of one of its pictures set) shows its thumbnail in a live frame, a locked
// one a disabled, empty frame. A click on a live frame opens the viewer
// (kind 9) over the paused gallery; when it returns, the gallery turns to
// the page of the picture last viewed. Layout: "cfg\CgViewScene.ini" with
// "#page_frame_num" (columns, rows) and "#frame" (23 lines) besides the
// sections of the menu frame.
//
// A grid whose product is below 1 gives empty pages (one sub page), and a
// page holds at most 500 frames. For 16 frames after a click, and after the
// return from the viewer, the mouse is guarded and the frame stays held.
// Window thread only.
#pragma once

#include "scenes/system/menu_scene.h"

class CSystemData;
struct CgViewEntry;

// The record the gallery and the viewer share for the whole run: the
// category page, the entry (its index among the entries of that page, in
// file order) and whether the viewer has returned.
struct CgViewCursor {
  int32_t page = 0;
  int32_t entry = 0;
  bool returned = false;
};
CgViewCursor& GetCgViewCursor();

// An entry is unlocked when the flag of one of its pictures is set; a flag
// index outside the flag table counts as not set.
bool IsCgPictureUnlocked(const CSystemData& data, int flagIndex);
bool IsCgEntryUnlocked(const CSystemData& data, const CgViewEntry& entry);
// Entry k of category page c (file order), or null.
const CgViewEntry* FindCgEntry(const CSystemData& data, int page, int k);

class CCgViewScene : public CMenuSceneBase {
 public:
  static constexpr int kGuardFrames = 15;

  CCgViewScene() : CMenuSceneBase("CgViewScene", true) {}
  ~CCgViewScene() override { FreeFrames(); }

  void Start() override;
  void Resume() override;

  // For tests.
  int GetFrameCount() const { return MenuFrameCount(m_Columns, m_Rows); }
  CButtonSprite* GetFront(int i) const { return m_pFront[i]; }
  CButtonSprite* GetBack(int i) const { return m_pBack[i]; }
  CDivideSprite* GetThumbnail(int i) const { return m_pThumbs[i]; }
  CAppearEffect* GetFrameTip(int i) const { return m_pFrameTips[i]; }
  bool IsGuarded() const { return m_Guard; }

 protected:
  void CreateParts() override;
  bool ReadSection(const std::string& name, CMenuSectionReader& section) override;
  void FinishStart() override;
  void UpdateFirst() override;
  void UpdateParts() override;
  void UpdateControls() override;
  int GetSubPageCount(int c) override;
  void FillPage(int c, int s) override;
  void DrawParts() override;
  void DrawPartTips() override;
  void RestoreParts() override;
  void PauseParts() override;
  void ResumeParts() override;
  void EndParts() override { FreeFrames(); }

 private:
  void ReleaseFrames();
  void FreeFrames();
  void SetGuard();
  void PushUpFrames();

  int32_t m_Columns = 0, m_Rows = 0;
  MenuFrameLayout m_Frame;
  int32_t m_TipX = 0, m_TipY = 0, m_TipStepX = 0, m_TipStepY = 0;
  int32_t m_TipKind = 0;
  CButtonSprite* m_pFront[kMaxFrames] = {};
  CButtonSprite* m_pBack[kMaxFrames] = {};
  CDivideSprite* m_pThumbs[kMaxFrames] = {};
  CTiledTextureImage* m_pFrameTipImages[kMaxFrames] = {};
  CAppearEffect* m_pFrameTips[kMaxFrames] = {};
  bool m_Guard = false;
  int32_t m_GuardCount = 0;
};
