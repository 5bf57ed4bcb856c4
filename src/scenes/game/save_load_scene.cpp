/*
 * Shows one page of save slots and turns clicks on them into writing, loading or an overwrite
 * question. The constructor builds the pictures, buttons and groups and reads page 0; Start adds
 * the dialog, which Update needs. SetPage is the central refresh: it reads the page's records and
 * thumbnails from disk, and RefreshSlots then sets which slots can be clicked. Update hands input
 * to the dialog first and to the groups only while the dialog is closed and still, and routes
 * pushes to OnSideItem, SetPage and OnSlotPushed. SaveSlot writes the files and goes back through
 * SetPage, so the screen follows the disk.
 */
#include "scenes/game/save_load_scene.h"

#include <cstdio>

#include "files/save_file.h"
#include "files/system_data.h"
#include "foundation/logger.h"
#include "game/game_actions.h"
#include "game/game_main.h"
#include "scenes/game/confirm_dialog.h"
#include "scenes/game/flow_picture.h"
#include "scenes/game/story_flow_scene.h"
#include "ui/appear_effect_kinds.h"

namespace {

const int kHoverKind = 25;
const int kHoverFrames = 15;
const int kSaveScene = 11, kLoadScene = 10, kConfigScene = 15;
const int kQuitScene = 20, kTitleScene = 21, kResumeScene = 24;
const int kFirstEmptyScene = 12;
// The 25 chapter pictures are files 013 to 037.
const int kChapterPictureFirst = 13;
const int kDigitY = 489;

// The values are indices into m_SideButtons and the side menu group; 2 to 4 have no name here and
// are disabled in the constructor.
enum SideItem { kSave = 0, kLoad = 1, kConfig = 5, kTitle = 6, kQuit = 7, kBack = 8 };

// Shared by all instances of the screen; an effect created here goes back through Destroy.
CAppearEffectFactory g_HoverFactory;


std::string SlotFile(int number, const char* suffix) {
  return CSystemData::GetSaveFolder() + NumberedName("\\save%03d", number + 1) + suffix;
}

}  // namespace

std::string CSaveLoadScene::PlayFilePath(int number) { return SlotFile(number, ".sav"); }
std::string CSaveLoadScene::SnapshotFilePath(int number) { return SlotFile(number, "s.sav"); }
std::string CSaveLoadScene::ThumbnailFilePath(int number) { return SlotFile(number, ".bmp"); }

// Five columns, 106 pixels apart, and rows 85 apart. Slot 7 is column 2, row 1: x = 2 * 106 + 93 =
// 305, y = 85 + 112 = 197.
POINT CSaveLoadScene::SlotPos(int slot) { return POINT{(slot % 5) * 106 + 93, (slot / 5) * 85 + 112}; }

CSaveLoadScene::CSaveLoadScene(CGameMain* owner, bool loadMode) : m_pOwner(owner), m_LoadMode(loadMode) {
  LoadMenuPicture(m_Background, loadMode ? "obj\\c_000_001.bmp" : "obj\\c_000_000.bmp");
  LoadMenuPicture(m_SideMenuPicture, "obj\\c_000_039.bmp");
  LoadMenuPicture(m_PageTabPicture, "obj\\c_000_038.bmp");
  LoadMenuPicture(m_SlotFramePicture, "obj\\c_000_003.bmp");
  LoadMenuPicture(m_SlotButtonPicture, "obj\\c_000_002.bmp");
  LoadMenuPicture(m_DigitPicture, "obj\\c_000_012.bmp");
  LoadMenuPicture(m_LatestSign, "obj\\c_000_004.bmp");
  for (int i = 0; i < kChapterPictureCount; ++i)
    LoadMenuPicture(m_ChapterPictures[i], NumberedName("obj\\c_000_%03d.bmp", i + kChapterPictureFirst).c_str());
  // Cells 0 to 9 are the digits; 10 to 13 are the marks drawn after year, month, day and hour.
  m_Digits.Set(&m_DigitPicture, 14, 1);

  for (int i = 0; i < kSideItemCount; ++i) {
    // Column and row pairs, one for each of five button states: item 3 uses column 3, rows 0 to 4.
    const int cells[10] = {i, 0, i, 1, i, 2, i, 3, i, 4};
    m_SideButtons[i].Create(&m_SideMenuPicture, 9, 5, cells);
    // Items 0 to 7 are stacked 30 pixels apart, and item 8 stands apart at the bottom. The hover
    // picture below keeps the same offset in both cases, 104 left and 38 up, so change both
    // positions together.
    m_SideButtons[i].SetPos(648, i < 8 ? 24 + 30 * i : 534);
    LoadMenuPicture(m_HoverPictures[i], NumberedName("obj\\c_001_%03d.bmp", i).c_str());
    m_pHover[i] = g_HoverFactory.Create(kHoverKind);
    m_pHover[i]->SetSource(&m_HoverPictures[i]);
    m_pHover[i]->SetPosition(544, i < 8 ? -14 + 30 * i : 496);
    m_pHover[i]->SetAlpha(255);
    m_pHover[i]->SetDuration(kHoverFrames);
    m_SideMenu.AddItem(&m_SideButtons[i], m_pHover[i]);
  }
  for (int i = 2; i <= 4; ++i) m_SideButtons[i].Disable();
  m_SideButtons[loadMode ? kLoad : kSave].PushDown();

  for (int j = 0; j < kPageCount; ++j) {
    // The tab picture has three rows, so the last three states share row 2.
    const int cells[10] = {j, 0, j, 1, j, 2, j, 2, j, 2};
    m_TabButtons[j].Create(&m_PageTabPicture, 7, 3, cells);
    m_TabButtons[j].SetPos(31 + 78 * j, 550);
    m_PageTabs.AddItem(&m_TabButtons[j], nullptr);
  }
  const int slotCells[10] = {0, 0, 0, 1, 0, 2, 0, 2, 0, 0};
  for (int j = 0; j < kSlotCount; ++j) {
    const POINT at = SlotPos(j);
    // Frame and button lie at the same spot but in separate groups, which lets Draw put the
    // thumbnail between them.
    m_SlotFrames[j].Create(&m_SlotFramePicture, 1, 5, slotCells);
    m_SlotFrames[j].SetPos(at.x, at.y);
    m_SlotFrameGroup.AddItem(&m_SlotFrames[j], nullptr);
    m_SlotButtons[j].Create(&m_SlotButtonPicture, 1, 5, slotCells);
    m_SlotButtons[j].SetPos(at.x, at.y);
    m_SlotButtonGroup.AddItem(&m_SlotButtons[j], nullptr);
  }
  m_SideMenu.SetShown();
  m_PageTabs.SetShown();
  m_SlotFrameGroup.SetShown();
  m_SlotButtonGroup.SetShown();
  // Has to come last: it pushes tabs and changes slot items that must already be in their groups.
  SetPage(0);
}

CSaveLoadScene::~CSaveLoadScene() {
  // Still null if Start never ran, which delete accepts.
  delete m_pDialog;
  for (CAppearEffect*& hover : m_pHover) {
    g_HoverFactory.Destroy(hover);
    hover = nullptr;
  }
}

// Must run before the first Update, which uses the dialog unchecked; Draw, Restore, Pause and
// Resume allow for it being null.
void CSaveLoadScene::Start() {
  m_pDialog = new CConfirmDialog(m_pOwner);
  CSystemData* data = &m_pOwner->m_SystemData;
  m_SideMenu.SetOwner(data);
  m_PageTabs.SetOwner(data);
  m_SlotFrameGroup.SetOwner(data);
  m_SlotButtonGroup.SetOwner(data);
  if (m_pOwner->m_FlowSceneCount == 0) m_SideMenu.DisableItem(kSave);
}

// The page must be 0 to 6. The tabs are set one by one here, so that exactly the chosen one ends
// up pushed.
void CSaveLoadScene::SetPage(int page) {
  m_Page = page;
  for (int j = 0; j < kPageCount; ++j) {
    if (j == page)
      m_PageTabs.PushDownItem(j);
    else
      m_PageTabs.PushUpItem(j);
  }
  // Title pictures are files 005 to 011, for pages 0 to 6.
  LoadMenuPicture(m_PageTitle, NumberedName("obj\\c_000_%03d.bmp", page + 5).c_str());
  for (int j = 0; j < kSlotCount; ++j) LoadSlot(page, j);
  RefreshSlots();
}

// Old contents are cleared before reading, so a file that is missing does not leave the previous
// page's data in the slot. Page 2, slot 3 is number 43, stored in files numbered 044.
void CSaveLoadScene::LoadSlot(int page, int slot) {
  const int n = page * kSlotCount + slot;
  m_PlayRecords[slot].Reset();
  m_SnapshotRecords[slot].Reset();
  m_Thumbnails[slot].Release();
  m_PlayRecords[slot].LoadFromFile(PlayFilePath(n));
  m_SnapshotRecords[slot].LoadFromFile(SnapshotFilePath(n));
  m_Thumbnails[slot].LoadFromFile(ThumbnailFilePath(n), D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false);
}

void CSaveLoadScene::RefreshSlots() {
  for (int j = 0; j < kSlotCount; ++j) {
    for (CMenuItemGroup* group : {&m_SlotFrameGroup, &m_SlotButtonGroup}) {
      // Only load mode shuts out empty slots; in save mode they must stay clickable. PushUpItem
      // also raises a slot that was just pushed.
      if (m_LoadMode && !m_PlayRecords[j].m_Used) {
        group->DisableItem(j);
        group->SetItemAlpha(j, kEmptySlotAlpha);
      } else {
        group->PushUpItem(j);
        group->SetItemAlpha(j, 255);
      }
    }
  }
}

void CSaveLoadScene::SaveSlot(int page, int slot) {
  const int n = page * kSlotCount + slot;
  auto saveSnapshot = [&] { return m_pOwner->m_SnapshotRecord.SaveToFile(SnapshotFilePath(n)); };
  bool saved;
  if (CStageObject* active = m_pOwner->GetActiveFlowScene()) {
    // The cast is unchecked, so the active flow scene has to be a CStoryFlowScene.
    CStoryFlowScene* flow = static_cast<CStoryFlowScene*>(active);
    // Must precede the write, since it brings m_PlayRecord up to date with the running story.
    flow->CaptureStoryState();
    // The && means the snapshot is written only after the play record succeeded.
    saved = SaveSlotFiles(
        PlayFilePath(n), [&](const std::string& path) { return m_pOwner->m_PlayRecord.SaveToFile(path) && saveSnapshot(); },
        ThumbnailFilePath(n), [&](const std::string& path) { return flow->SaveThumbnail(path); });
  } else {
    saved = saveSnapshot();
  }
  // Only a slot written becomes the newest; the page is read again from the
  // files, so a slot not written keeps its look.
  if (saved)
    m_pOwner->m_SystemData.GlobalData[0] = n;
  else
    LogPrintf("CSaveLoadScene::SaveSlot() セーブできませんでした。[slot:%d]", n + 1);
  SetPage(page);
}

// Raises whatever could have opened the dialog: the two side items directly, and a slot through
// RefreshSlots.
void CSaveLoadScene::AfterDialogClosed() {
  m_SideMenu.PushUpItem(kTitle);
  m_SideMenu.PushUpItem(kQuit);
  RefreshSlots();
}

void CSaveLoadScene::Update() {
  if (m_pOwner->IsInTransition()) return;
  // Starts outside the screen, so no item is hit if GetPosition leaves the values alone.
  int mx = -9999, my = -9999;
  m_pOwner->m_Mouse.GetPosition(&mx, &my);
  CInputActionMap& input = m_pOwner->m_ActionMap;
  const bool press = input.IsPushed(kActionOk);
  m_pDialog->UpdateInput(mx, my, press);
  m_pDialog->Update();

  CMenuItemGroup* groups[4] = {&m_SideMenu, &m_PageTabs, &m_SlotFrameGroup, &m_SlotButtonGroup};
  // Taken before the answer is handled. While it is true the groups get a cursor that hits
  // nothing, so a click on the dialog does not also press a slot beneath it.
  const bool dialog = m_pDialog->IsOpen() || m_pDialog->IsAnimating();
  for (CMenuItemGroup* group : groups) {
    if (dialog)
      group->UpdateInput(-9999, -9999, false);
    else
      group->UpdateInput(mx, my, press);
  }
  for (CMenuItemGroup* group : groups) group->Update();

  const bool cancel = input.IsPushed(kActionNo);
  if (cancel && !m_pDialog->IsOpen()) {
    m_pOwner->PlayCancelSound();
    m_pOwner->Return(1, 30);
    return;
  }
  if (m_pDialog->IsOpen() && !m_pDialog->IsAnimating()) {
    // Cancel is tested before the dialog's own result and counts as "no" (1); "yes" is 0.
    if (cancel) {
      m_pOwner->PlayCancelSound();
      m_pDialog->Close();
      AfterDialogClosed();
    } else if (m_pDialog->GetResult() == 1) {
      m_pDialog->Close();
      AfterDialogClosed();
    } else if (m_pDialog->GetResult() == 0) {
      switch (m_pDialog->GetKind()) {
        case CConfirmDialog::kQuitGame: m_pOwner->Jump(kQuitScene, 1, 60); break;
        case CConfirmDialog::kReturnToTitle: m_pOwner->Jump(kTitleScene, 1, 60); break;
        default:
          // The page is still the one the question was asked on, because the tabs get no input
          // while the dialog is open.
          SaveSlot(m_Page, m_PendingSlot);
          m_pDialog->Close();
          RefreshSlots();
          break;
      }
    }
    // Leaves even when there is no answer yet, so the menus below are not examined under an open
    // dialog.
    return;
  }
  if (dialog) return;

  for (int i = 0; i < kSideItemCount; ++i) {
    if (m_SideMenu.IsIntersectMouseFirstItem(i)) m_pOwner->PlayCursorSound();
    if (m_SideMenu.IsPushDownItem(i)) {
      m_pOwner->PlayDecideSound();
      OnSideItem(i);
    }
  }
  for (int j = 0; j < kPageCount; ++j) {
    if (m_PageTabs.IsIntersectMouseFirstItem(j)) m_pOwner->PlayCursorSound();
    if (m_PageTabs.IsPushDownItem(j)) {
      m_pOwner->PlayDecideSound();
      SetPage(j);
    }
  }
  for (int j = 0; j < kSlotCount; ++j) {
    if (m_SlotButtonGroup.IsIntersectMouseFirstItem(j)) m_pOwner->PlayCursorSound();
    if (m_SlotButtonGroup.IsPushDownItem(j)) {
      m_pOwner->PlayDecideSound();
      OnSlotPushed(j);
    }
  }
}

void CSaveLoadScene::OnSideItem(int item) {
  switch (item) {
    case kSave: m_pOwner->Jump(kSaveScene, 1, 30); break;
    case kLoad: m_pOwner->Jump(kLoadScene, 1, 30); break;
    // Items 2, 3 and 4 map to scenes 12, 13 and 14: item 3 gives 12 + 3 - 2 = 13.
    case 2: case 3: case 4: m_pOwner->Jump(kFirstEmptyScene + item - 2, 1, 30); break;
    case kConfig: m_pOwner->Jump(kConfigScene, 1, 30); break;
    case kTitle: m_pDialog->Open(CConfirmDialog::kReturnToTitle); break;
    case kQuit: m_pDialog->Open(CConfirmDialog::kQuitGame); break;
    case kBack: m_pOwner->Return(1, 30); break;
    default: break;
  }
}

void CSaveLoadScene::OnSlotPushed(int slot) {
  if (m_LoadMode) {
    // Both records are copied before the jump, because the story resumes from the owner's copies
    // and not from this screen's.
    m_pOwner->m_PlayRecord.CopyFrom(m_PlayRecords[slot]);
    m_pOwner->m_SnapshotRecord.CopyFrom(m_SnapshotRecords[slot]);
    m_pOwner->Jump(kResumeScene, 1, 60);
  } else if (m_PlayRecords[slot].m_Used) {
    // The answer arrives in a later frame, so the slot is kept here until Update calls SaveSlot
    // with it.
    m_PendingSlot = slot;
    m_pDialog->Open(CConfirmDialog::kOverwriteSlot);
  } else {
    SaveSlot(m_Page, slot);
    RefreshSlots();
  }
}

void CSaveLoadScene::DrawDigit(int cell, int x) { m_Digits.DrawCell(cell, 0, float(x), float(kDigitY), 0xFFFFFFFFu); }

// Meant for a used slot, as Draw ensures: entries 0 to 4 of the record's system data are year to
// minute, and entry 6 is the chapter, so at least seven entries must exist.
void CSaveLoadScene::DrawSlotDetails(int slot) {
  const CGameStateRecord& record = m_PlayRecords[slot];
  const std::vector<int32_t>& stamp = record.LocalSystemData;
  const int n = m_Page * kSlotCount + slot;
  const int chapter = stamp[6];
  // The index comes from a save file: only the 25 pictures there are.
  if (chapter >= 0 && chapter < kChapterPictureCount)
    m_ChapterPictures[chapter].DrawImage(184.0f, 512.0f, 0xFFFFFFFFu);
  const int shown = n + 1;
  // Always three digits, 14 pixels apart: save 47 shows as 0, 4, 7.
  DrawDigit(shown / 100 % 10, 240);
  DrawDigit(shown / 10 % 10, 254);
  DrawDigit(shown % 10, 268);
  const int year = stamp[0], month = stamp[1], day = stamp[2], hour = stamp[3], minute = stamp[4];
  DrawDigit(year / 1000 % 10, 342);
  DrawDigit(year / 100 % 10, 356);
  DrawDigit(year / 10 % 10, 370);
  DrawDigit(year % 10, 384);
  DrawDigit(10, 398);
  // A month or day below 10 leaves its tens place blank while the other digits stay put; hours and
  // minutes keep a leading zero.
  if (month > 9) DrawDigit(month / 10 % 10, 412);
  DrawDigit(month % 10, 426);
  DrawDigit(11, 440);
  if (day > 9) DrawDigit(day / 10 % 10, 454);
  DrawDigit(day % 10, 468);
  DrawDigit(12, 482);
  DrawDigit(hour / 10 % 10, 538);
  DrawDigit(hour % 10, 552);
  DrawDigit(13, 566);
  DrawDigit(minute / 10 % 10, 580);
  DrawDigit(minute % 10, 594);
}

void CSaveLoadScene::Draw() {
  const D3DCOLOR white = 0xFFFFFFFFu;
  m_Background.DrawImage(0.0f, 0.0f, white);
  m_PageTitle.DrawImage(40.0f, 104.0f, white);
  m_PageTabs.Draw();
  m_SlotFrameGroup.Draw();
  for (int j = 0; j < kSlotCount; ++j) {
    const POINT at = SlotPos(j);
    // Two pixels in from the slot's corner, over the frame and under the button.
    m_Thumbnails[j].DrawImage(float(at.x + 2), float(at.y + 2), white);
  }
  m_SlotButtonGroup.Draw();
  // A save number across all pages: 45 puts the sign on page 2, slot 5, since 2 * 20 + 5 = 45. On
  // other pages no slot matches.
  const int latest = m_pOwner->m_SystemData.GlobalData[0];
  for (int j = 0; j < kSlotCount; ++j) {
    // An unused slot gets neither details nor the sign, even if its number equals the latest one.
    if (!m_PlayRecords[j].m_Used) continue;
    if (m_SlotButtonGroup.IsIntersectMouseItem(j)) DrawSlotDetails(j);
    if (m_Page * kSlotCount + j == latest) {
      const POINT at = SlotPos(j);
      m_LatestSign.DrawImage(float(at.x - 2), float(at.y - 2), white);
    }
  }
  m_SideMenu.Draw();
  // Drawn last so that it covers the slots and the side menu.
  if (m_pDialog) m_pDialog->Draw();
}

void CSaveLoadScene::Restore() {
  for (CMenuItemGroup* group : {&m_SideMenu, &m_PageTabs, &m_SlotFrameGroup, &m_SlotButtonGroup}) group->Restore();
  if (m_pDialog) m_pDialog->Restore();
}

void CSaveLoadScene::Pause() {
  for (CMenuItemGroup* group : {&m_SideMenu, &m_PageTabs, &m_SlotFrameGroup, &m_SlotButtonGroup}) group->Pause();
  if (m_pDialog) m_pDialog->Pause();
}

void CSaveLoadScene::Resume() {
  for (CMenuItemGroup* group : {&m_SideMenu, &m_PageTabs, &m_SlotFrameGroup, &m_SlotButtonGroup}) group->Resume();
  if (m_pDialog) m_pDialog->Resume();
}
