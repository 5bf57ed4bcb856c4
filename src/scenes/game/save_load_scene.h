// CSaveLoadScene: the load screen (id 10) and the save screen (id 11) of the
// game flow: 7 pages of 20 slots, each with its thumbnail; a used slot under
// the mouse shows its chapter picture, number and save date. A side menu
// (save, load, three disabled items, configuration, title, quit, back) and
// page tabs sit beside the slots.
//
// Slot j of page p is save number n = p x 20 + j (0-139); its files, in the
// save folder (user data folder + "\save"), are "save%03d.sav" (the play
// record), "save%03ds.sav" (the snapshot record) and "save%03d.bmp" (the
// thumbnail), numbered n + 1. The records and thumbnails of the page are
// read again at every page change and after every save, so the screen shows
// what is on disk; a missing or unreadable file makes its slot empty (in
// load mode disabled and drawn at alpha 80).
//
// Saving is offered only while a story flow scene runs (the owner's running
// flow count): the flow scene captures the script player's state into the
// owner's play record, the play record is written, the flow scene writes the
// thumbnail, then the snapshot record is written, and GlobalData[0] becomes
// n (the latest save). Saving into a used slot asks first (dialog kind 2).
// Loading copies the slot's two records into the owner's and Jumps 24 (fade
// out, resume the story). A chapter picture index outside 0..24 draws no
// chapter picture. Window thread only.
#pragma once

#include <cstdint>
#include <string>

#include "app/stage_object.h"
#include "files/game_state_record.h"
#include "image/single_texture_image.h"
#include "image/tiled_texture_image.h"
#include "ui/button.h"
#include "ui/menu_item_group.h"

class CAppearEffect;
class CConfirmDialog;
class CGameMain;

class CSaveLoadScene : public CStageObject {
 public:
  static constexpr int kPageCount = 7;
  static constexpr int kSlotCount = 20;
  static constexpr int kSideItemCount = 9;
  static constexpr int kChapterPictureCount = 25;
  static constexpr int kEmptySlotAlpha = 80;

  CSaveLoadScene(CGameMain* owner, bool loadMode);
  ~CSaveLoadScene() override;
  CSaveLoadScene(const CSaveLoadScene&) = delete;
  CSaveLoadScene& operator=(const CSaveLoadScene&) = delete;

  void SetPage(int page);
  // Reads slot j's records and thumbnail of page p from disk.
  void LoadSlot(int page, int slot);
  void SaveSlot(int page, int slot);
  void RefreshSlots();

  // The dialog, the owners and the save item.
  void Start() override;
  void Update() override;
  void Draw() override;
  void Restore() override;
  void Pause() override;
  void Resume() override;
  void End() override {}

  bool IsLoadMode() const { return m_LoadMode; }
  int GetPage() const { return m_Page; }
  const CGameStateRecord& GetPlayRecord(int slot) const { return m_PlayRecords[slot]; }
  CMenuItemGroup& GetSideMenu() { return m_SideMenu; }
  CMenuItemGroup& GetSlotButtons() { return m_SlotButtonGroup; }
  CConfirmDialog* GetDialog() { return m_pDialog; }

  // The three files of save number n (0-139) in the save folder.
  static std::string PlayFilePath(int number);
  static std::string SnapshotFilePath(int number);
  static std::string ThumbnailFilePath(int number);
  // Slot j's top-left corner (frames and buttons).
  static POINT SlotPos(int slot);

 private:
  void OnSideItem(int item);
  void OnSlotPushed(int slot);
  void AfterDialogClosed();
  void DrawSlotDetails(int slot);
  void DrawDigit(int cell, int x);

  CGameMain* m_pOwner;
  bool m_LoadMode;
  int32_t m_Page = 0;
  int32_t m_PendingSlot = 0;
  CGameStateRecord m_PlayRecords[kSlotCount];
  CGameStateRecord m_SnapshotRecords[kSlotCount];
  CTiledTextureImage m_Thumbnails[kSlotCount];
  CConfirmDialog* m_pDialog = nullptr;

  CTiledTextureImage m_Background, m_SideMenuPicture, m_PageTabPicture, m_PageTitle;
  CTiledTextureImage m_SlotFramePicture, m_SlotButtonPicture, m_DigitPicture, m_LatestSign;
  CTiledTextureImage m_HoverPictures[kSideItemCount];
  CTiledTextureImage m_ChapterPictures[kChapterPictureCount];

  CMenuItemGroup m_SideMenu;
  CAnimatedButton m_SideButtons[kSideItemCount];
  CAppearEffect* m_pHover[kSideItemCount] = {};
  CMenuItemGroup m_PageTabs;
  CButton m_TabButtons[kPageCount];
  CMenuItemGroup m_SlotFrameGroup;
  CButton m_SlotFrames[kSlotCount];
  CMenuItemGroup m_SlotButtonGroup;
  CButton m_SlotButtons[kSlotCount];
  CCellImage m_Digits;
};
