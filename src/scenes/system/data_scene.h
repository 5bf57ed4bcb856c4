// CDataScene: the save screen (system scene kind 7, mode 0) and the load
// screen (kind 8, mode 1). One page shows a grid of slot frames with the
// slots' thumbnails; the slot under the mouse shows its number, date, time
// and phase in glyphs. A click saves the running game into the slot (after
// the overwrite question when the slot is used and confirmations are on) or
// loads it after a 60-frame fade to black. The load screen offers only slots
// a load takes (CGameSystem::IsLoadable); a slot that stopped being loadable
// after the page was filled is refused at the click (logged, the page filled
// again) and the running game goes on. Layout: "cfg\DataScene.ini"
// with "#frame", "#data_bg", "#number_data_no", "#number_date",
// "#number_time" and "#number_phase" besides the sections of the menu frame.
//
// Slot s of the whole list (frame k of sub page p is slot p x frames + k)
// has the files "\save\save%03d.sav" and "\save\save%03d.bmp" (s + 1) under
// the user data directory. A grid whose product is below 1 shows no frame,
// and a page holds at most 500. The slot records are made once, after the
// layout is read, one per frame of a page, and live until destruction.
// Category buttons do nothing; only category page 0 is ever shown.
// Saving and loading block the window thread for the file work.
#pragma once

#include <memory>
#include <vector>

#include "scenes/system/menu_scene.h"

class CGameStateRecord;
class CNumberDisplay;

class CDataScene : public CMenuSceneBase {
 public:
  static constexpr int kLoadFadeFrames = 60;

  // load false: the save screen; true: the load screen.
  explicit CDataScene(bool load);
  ~CDataScene() override;

  // The files of slot index s (0-based).
  static std::string SlotSavePath(int slot);
  static std::string SlotThumbnailPath(int slot);

  // For tests.
  bool IsLoadMode() const { return m_Load; }
  int GetFrameCount() const { return MenuFrameCount(m_Columns, m_Rows); }
  int GetHovered() const { return m_Hovered; }
  int GetChosenSlot() const { return m_Chosen; }
  bool IsSavePending() const { return m_SavePending; }
  bool IsLoadFading() const { return m_LoadFlag; }
  int GetLoadState() const { return m_LoadState; }
  int GetLoadFade() const { return m_LoadFade.GetValue(); }
  CButtonSprite* GetFront(int k) const { return m_pFront[k]; }
  CButtonSprite* GetBack(int k) const { return m_pBack[k]; }
  CDivideSprite* GetThumbnail(int k) const { return m_pThumbs[k]; }
  CDivideSprite* GetBackground() const { return m_pBackground; }
  // Null past the frames of a page.
  const CGameStateRecord* GetRecord(int k) const;
  // The glyphs and places the slot information draws now, for tests: each
  // (display 0 number, 1 date, 2 time, 3 phase; glyph; x; y).
  struct GlyphDraw {
    int display, glyph, x, y;
  };
  std::vector<GlyphDraw> GetSlotInformation() const;

 protected:
  void CreateParts() override;
  bool ReadSection(const std::string& name, CMenuSectionReader& section) override;
  void FinishStart() override;
  void UpdateFirst() override;
  bool IsBusy() override { return m_SavePending || m_LoadFlag; }
  void UpdateBeforeParts() override;
  void UpdateParts() override;
  void OnBoxClosed() override { PushUpFrames(); }
  void UpdateControls() override;
  void OnBoxYes(int kind) override;
  void UpdatePageButtons() override;
  void UpdateOwnButtons() override;
  void FillPage(int c, int s) override;
  void DrawBackground() override;
  void DrawParts() override;
  void DrawOverlay() override;
  void RestoreParts() override;
  void PauseParts() override;
  void ResumeParts() override;
  void EndParts() override { FreeParts(); }

 private:
  void ReadGlyphs(CMenuSectionReader& section, CNumberDisplay* display, int glyphs, POINT* places, int count);
  void SaveSlot(int slot);
  void LoadSlot(int slot);
  // The slot's file reads as a record a load takes.
  static bool IsSlotLoadable(int slot);
  void PushUpFrames();
  void FreeParts();

  bool m_Load;
  int32_t m_Columns = 0, m_Rows = 0;
  MenuFrameLayout m_Frame;
  CDivideSprite* m_pBackground = nullptr;
  CNumberDisplay* m_pNumber = nullptr;
  CNumberDisplay* m_pDate = nullptr;
  CNumberDisplay* m_pTime = nullptr;
  CNumberDisplay* m_pPhase = nullptr;
  POINT m_NumberPlaces[3] = {};
  POINT m_DatePlaces[11] = {};
  POINT m_TimePlaces[9] = {};
  POINT m_PhasePlace = {};
  CButtonSprite* m_pFront[kMaxFrames] = {};
  CButtonSprite* m_pBack[kMaxFrames] = {};
  CDivideSprite* m_pThumbs[kMaxFrames] = {};
  std::vector<std::unique_ptr<CGameStateRecord>> m_Records;
  int32_t m_Hovered = -1;
  int32_t m_Chosen = -1;
  bool m_SavePending = false;
  // A chosen slot turned out not loadable: the page is filled again.
  bool m_RefillPending = false;
  CLinearInterpolator m_LoadFade;
  bool m_LoadFlag = false;
  int32_t m_LoadState = 0;
};
