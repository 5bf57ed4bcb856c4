/*
 * Shows the save slots a page at a time and saves to or loads from the one clicked; one class
 * serves both screens, and m_Load chooses between them. FillPage reads the slot files of a page
 * into m_Records, which decide what the frames and the hovered slot's details show. A click in
 * UpdateOwnButtons notes the slot in m_Chosen and sets a flag, directly or after a confirmation
 * box, and UpdateBeforeParts carries out the save or load in a later update. The sprites and
 * displays of CreateParts must exist before sections are read, and the records before the first
 * page is shown.
 */
#include "scenes/system/data_scene.h"

#include "files/game_state_record.h"
#include "files/save_file.h"
#include "foundation/logger.h"
#include "foundation/path_utils.h"
#include "foundation/sjis_string.h"
#include "scenes/system/number_display.h"
#include "scripting/game_system.h"
#include "ui/button_sprite.h"
#include "ui/message_box_dialog.h"

namespace {

constexpr int kFrameButtonType = 0;
constexpr int kDateGlyphs = 13;
constexpr int kTimeGlyphs = 13;
constexpr int kNumberGlyphs = 10;
enum { kDisplayNumber = 0, kDisplayDate = 1, kDisplayTime = 2, kDisplayPhase = 3 };

std::string SlotPath(int slot, const char* extension) {
  // Slots count from 0 but file names from 1: slot 0 gives save001, slot 41 save042.
  return CollapseBackslashes(GetUserDataDirectory() + "\\save\\save" + FormatString("%03d", slot + 1) + extension);
}

}  // namespace

CDataScene::CDataScene(bool load) : CMenuSceneBase("DataScene", true), m_Load(load) {}

CDataScene::~CDataScene() { FreeParts(); }

std::string CDataScene::SlotSavePath(int slot) { return SlotPath(slot, ".sav"); }
std::string CDataScene::SlotThumbnailPath(int slot) { return SlotPath(slot, ".bmp"); }

const CGameStateRecord* CDataScene::GetRecord(int k) const {
  // m_Hovered is -1 when no slot is hovered, so a negative k has to give null; it is tested before
  // the cast, which would turn it into a huge index.
  return k >= 0 && size_t(k) < m_Records.size() ? m_Records[k].get() : nullptr;
}

void CDataScene::CreateParts() {
  m_pNumber = new CNumberDisplay(GetCache());
  m_pDate = new CNumberDisplay(GetCache());
  m_pTime = new CNumberDisplay(GetCache());
  m_pPhase = new CNumberDisplay(GetCache());
  // Sprites are made for the largest layout, as the real frame count is only known after "#frame"
  // has been read.
  for (int k = 0; k < kMaxFrames; ++k) {
    m_pFront[k] = new CButtonSprite(GetCache());
    m_pBack[k] = new CButtonSprite(GetCache());
    m_pThumbs[k] = new CDivideSprite(GetCache());
  }
}

void CDataScene::ReadGlyphs(CMenuSectionReader& section, CNumberDisplay* display, int glyphs, POINT* places,
                            int count) {
  for (int g = 0; g < glyphs; ++g) {
    if (!section.Next(5)) break;
    display->SetGlyph(g, section.Text(0), section.Int(1), section.Int(2), section.Int(3), section.Int(4));
  }
  for (int p = 0; p < count; ++p) {
    if (!section.Next(5)) break;
    places[p] = POINT{section.Int(0), section.Int(1)};
  }
  section.SkipRest();
  display->Reload();
}

bool CDataScene::ReadSection(const std::string& name, CMenuSectionReader& section) {
  if (name == "#frame") {
    m_Columns = m_Rows = 0;
    if (section.Next()) m_Columns = section.Int(0), m_Rows = section.Int(1);
    m_Frame = MenuFrameLayout{};
    m_Frame.Read(section);
    section.SkipRest();
    return true;
  }
  if (name == "#data_bg") {
    std::string file[2];
    int x[2] = {}, y[2] = {}, cols[2] = {}, rows[2] = {}, col[2] = {}, row[2] = {};
    // Two blocks of four lines, file, place, grid and cell: the first for the save screen, the
    // second for the load screen. Both are read, since the second can only be reached past the
    // first.
    for (int m = 0; m < 2; ++m) {
      if (section.Next()) file[m] = section.Text(0);
      if (section.Next()) x[m] = section.Int(0), y[m] = section.Int(1);
      if (section.Next()) cols[m] = section.Int(0), rows[m] = section.Int(1);
      if (section.Next()) col[m] = section.Int(0), row[m] = section.Int(1);
    }
    section.SkipRest();
    const int m = m_Load ? 1 : 0;
    delete m_pBackground;
    m_pBackground = new CDivideSprite(GetCache());
    if (m_pBackground->Create(file[m], false, cols[m], rows[m])) {
      m_pBackground->SetPos(x[m], y[m]);
      m_pBackground->SetNum(col[m], row[m]);
      m_pBackground->SetBright(255);
    } else {
      delete m_pBackground;
      m_pBackground = nullptr;
    }
    return true;
  }
  if (name == "#number_data_no") {
    ReadGlyphs(section, m_pNumber, kNumberGlyphs, m_NumberPlaces, 3);
    return true;
  }
  if (name == "#number_date") {
    ReadGlyphs(section, m_pDate, kDateGlyphs, m_DatePlaces, 11);
    return true;
  }
  if (name == "#number_time") {
    ReadGlyphs(section, m_pTime, kTimeGlyphs, m_TimePlaces, 9);
    return true;
  }
  if (name == "#number_phase") {
    // Unlike in the other number sections, the place comes before the glyphs here. The index test
    // comes first in the loop, so no line is taken beyond the last glyph.
    if (section.Next(5)) m_PhasePlace = POINT{section.Int(0), section.Int(1)};
    for (int g = 0; g < CNumberDisplay::kGlyphCount && section.Next(5); ++g)
      m_pPhase->SetGlyph(g, section.Text(0), section.Int(1), section.Int(2), section.Int(3), section.Int(4));
    section.SkipRest();
    m_pPhase->Reload();
    return true;
  }
  return false;
}

void CDataScene::FinishStart() {
  const int n = GetFrameCount();
  m_Records.clear();
  // One record per frame, filled again for each page. ShowSubPage below needs them, because
  // FillPage stops at the end of m_Records.
  for (int k = 0; k < n; ++k) m_Records.push_back(std::make_unique<CGameStateRecord>());
  m_pButtons[m_Load ? kButtonGotoLoad : kButtonGotoSave]->PushDown();
  ShowSubPage(0);
}

void CDataScene::FillPage(int, int s) {
  // The hovered index belongs to the old page, and the details drawn for it would come from the
  // wrong slot.
  m_Hovered = -1;
  for (int k = 0; k < kMaxFrames; ++k) {
    // Everything is released first, as slots without a thumbnail are skipped below and would
    // otherwise keep the picture of the page before.
    if (m_pFront[k]) m_pFront[k]->Release();
    if (m_pBack[k]) m_pBack[k]->Release();
    if (m_pThumbs[k]) m_pThumbs[k]->Release();
  }
  for (std::unique_ptr<CGameStateRecord>& r : m_Records) r->Reset();
  const int n = GetFrameCount();
  if (n < 1 || !m_pFront[0]) return;
  const MenuFrameLayout& f = m_Frame;
  for (int k = 0; k < n && size_t(k) < m_Records.size(); ++k) {
    const int col = k % m_Columns, row = k / m_Columns;
    // With 10 frames in 5 columns, frame 7 of page 1 sits in column 2, row 1 and stands for slot
    // 17, file save018.sav.
    const int slot = s * n + k;
    m_pFront[k]->Create(kFrameButtonType, f.frontFile, true, f.frontCols, f.frontRows, f.frontCells);
    m_pFront[k]->SetPos(f.frontX + col * f.frontStepX, f.frontY + row * f.frontStepY);
    m_pFront[k]->SetBright(255);
    m_pBack[k]->Create(kFrameButtonType, f.backFile, true, f.backCols, f.backRows, f.backCells);
    m_pBack[k]->SetPos(f.backX + col * f.backStepX, f.backY + row * f.backStepY);
    m_pBack[k]->SetBright(255);
    CGameStateRecord& record = *m_Records[k];
    record.LoadFromFile(SlotSavePath(slot));
    // The load screen offers only what a load takes; the save screen shows
    // every used slot, so overwriting a damaged one still asks first.
    const bool shown = m_Load ? CGameSystem::IsLoadable(record) : record.m_Used;
    if (shown) {
      if (m_pThumbs[k]->Create(SlotThumbnailPath(slot), false, 1, 1)) {
        m_pThumbs[k]->SetNum(0, 0);
        m_pThumbs[k]->SetPos(f.thumbX + col * f.thumbStepX, f.thumbY + row * f.thumbStepY);
        m_pThumbs[k]->SetBright(255);
      }
    } else if (m_Load) {
      // Only the load screen disables frames: on the save screen an unused slot must stay
      // clickable to be saved to.
      m_pFront[k]->Disable();
      m_pBack[k]->Disable();
    }
  }
}

void CDataScene::PushUpFrames() {
  for (int k = 0; k < kMaxFrames; ++k) {
    if (m_pFront[k]) m_pFront[k]->PushUp();
    if (m_pBack[k]) m_pBack[k]->PushUp();
  }
}

// ---- Update -----------------------------------------------------------------------

void CDataScene::UpdateFirst() {
  if (m_pBackground) m_pBackground->Update();
}

void CDataScene::UpdateBeforeParts() {
  if (m_RefillPending) {
    m_RefillPending = false;
    // The frames are made anew, so the refused slot's is disabled, not pushed.
    ShowSubPage(m_SubPage);
  }
  if (m_SavePending) {
    // The save goes before the refill, which reads the slot files again and so shows the new
    // state.
    SaveSlot(m_Chosen);
    m_SavePending = false;
    ShowSubPage(m_SubPage);
    PushUpFrames();
  }
  if (m_LoadFlag) {
    // State 0 runs the fade, 1 marks the load as done and 2 is the rest state, so one click loads
    // once. m_LoadFlag stays set here, and DrawOverlay goes on drawing the end of the fade.
    if (m_LoadState == 1) {
      m_LoadState = 2;
    } else if (m_LoadState == 0) {
      m_LoadFade.StepForward();
      if (m_LoadFade.IsAtEnd()) {
        m_pGameSystem->ReturnScene(0, 0);
        LoadSlot(m_Chosen);
        m_LoadState = 1;
      }
    }
  }
}

void CDataScene::UpdateParts() {
  for (CDivideSprite* t : m_pThumbs)
    if (t) t->Update();
}

void CDataScene::UpdateControls() {
  const int n = GetFrameCount();
  const bool transition = InTransition();
  const bool inputOn = !transition && !IsBoxBlocking() && !IsBusy() && !m_Exiting;
  const POINT m = GetMousePos();
  const bool click = IsClick();
  bool hovered = false;
  for (int k = 0; k < n; ++k) {
    CButtonSprite* b = m_pFront[k];
    // With input off the buttons still get an update, but with the point (-1, -1) and no click, so
    // that the real mouse does not reach them.
    if (inputOn)
      b->UpdateInput(m.x, m.y, click);
    else
      b->UpdateInput(-1, -1, false);
    // This uses the real mouse even with input off, so the slot details can still change during a
    // transition. A disabled slot gives none.
    if (PointInRect(b->GetHitRect(), m) && !b->IsDisable()) {
      m_Hovered = k;
      hovered = true;
    }
    b->Update();
    if (transition) continue;
    if (b->IsIntersectMouseFirst()) m_pGameSystem->PlayCursorSound();
    if (b->IsPushDown()) m_pGameSystem->PlayDecideSound();
  }
  // While busy or leaving, the last hovered slot is kept so its details stay on screen.
  if (!hovered && !IsBusy() && !m_Exiting) m_Hovered = -1;
  for (int k = 0; k < n; ++k) {
    CButtonSprite* b = m_pBack[k];
    if (inputOn)
      b->UpdateInput(m.x, m.y, click);
    else
      b->UpdateInput(-1, -1, false);
    b->Update();
  }
}

void CDataScene::OnBoxYes(int kind) {
  if (kind != kBoxMoreSave) return;
  // The save is left to UpdateBeforeParts; m_Chosen still holds the slot clicked before the box
  // opened.
  m_SavePending = true;
  m_pBox->Close();
}

void CDataScene::UpdatePageButtons() {
  for (int s = 0; s < kPages; ++s)
    if (m_pButtons[kButtonSubPage + s]->IsPushDown()) ShowSubPage(s);
}

void CDataScene::UpdateOwnButtons() {
  const int n = GetFrameCount();
  for (int k = 0; k < n; ++k) {
    if (!m_pFront[k]->IsPushDown()) continue;
    const int slot = m_SubPage * n + k;
    m_Chosen = slot;
    if (m_Load) {
      // The slot may have changed since the page was filled (deleted, or
      // overwritten by another copy of the game): check again before the
      // running game is left.
      if (!IsSlotLoadable(slot)) {
        LogPrintf("CDataScene::UpdateOwnButtons() ロードできないセーブデータです。[slot:%d]", slot + 1);
        m_RefillPending = true;
        break;
      }
      m_LoadFade.Set(0, 255, kLoadFadeFrames);
      m_LoadFlag = true;
      m_LoadState = 0;
      m_pGameSystem->ResetScriptPlayers();
    } else if (m_Records[k]->m_Used && ConfigValue(14) != 0 && m_pBox) {
      // The box opens only for a used slot with setting 14 on. An empty slot, the setting off or a
      // scene without a box lets the save go ahead unasked.
      OpenBox(kBoxMoreSave);
    } else {
      m_SavePending = true;
    }
    break;
  }
}

void CDataScene::SaveSlot(int slot) {
  const bool saved = SaveSlotFiles(
      SlotSavePath(slot), [this](const std::string& path) { return m_pGameSystem->SaveGame(path); },
      SlotThumbnailPath(slot), [this](const std::string& path) { return m_pGameSystem->SaveThumbnail(path); });
  // The page is filled again from the files: a slot not written keeps its look.
  if (!saved) LogPrintf("CDataScene::SaveSlot() セーブできませんでした。[slot:%d]", slot + 1);
}

bool CDataScene::IsSlotLoadable(int slot) {
  std::unique_ptr<CGameStateRecord> record = std::make_unique<CGameStateRecord>();
  return record->LoadFromFile(SlotSavePath(slot)) && CGameSystem::IsLoadable(*record);
}

void CDataScene::LoadSlot(int slot) { m_pGameSystem->LoadGame(SlotSavePath(slot)); }

// ---- Draw ---------------------------------------------------------------------------

void CDataScene::DrawBackground() {
  if (m_pBackground) m_pBackground->Draw();
}

std::vector<CDataScene::GlyphDraw> CDataScene::GetSlotInformation() const {
  std::vector<GlyphDraw> out;
  const CGameStateRecord* record = GetRecord(m_Hovered);
  if (!record || !record->m_Used) return out;
  auto at = [&out](int display, int glyph, const POINT& p) { out.push_back(GlyphDraw{display, glyph, p.x, p.y}); };
  // Hovered frame 3 on page 2 with 10 frames is number 24, drawn as 0, 2, 4; place 0 holds the
  // ones digit. Leading zeros are kept here, unlike in the date.
  const int n = m_Hovered + m_SubPage * GetFrameCount() + 1;
  at(kDisplayNumber, (n / 100) % 10, m_NumberPlaces[2]);
  at(kDisplayNumber, (n / 10) % 10, m_NumberPlaces[1]);
  at(kDisplayNumber, n % 10, m_NumberPlaces[0]);
  const std::vector<int32_t>& d = record->LocalSystemData;
  // Where a record has fewer values than expected, the missing ones count as 0 instead of being
  // read past the end.
  auto value = [&d](size_t i) { return i < d.size() ? d[i] : 0; };
  const int year = value(0), month = value(1), day = value(2);
  // Places run from the ones digit up: 2024 puts 4, 2, 0 and 2 at places 0 to 3. Place 4 holds the
  // sign glyph, and month and day follow with ones, tens and sign each, a tens digit of 0 being
  // left out.
  at(kDisplayDate, year % 10, m_DatePlaces[0]);
  if (year > 9) at(kDisplayDate, (year / 10) % 10, m_DatePlaces[1]);
  if (year >= 100) at(kDisplayDate, (year / 100) % 10, m_DatePlaces[2]);
  if (year >= 1000) at(kDisplayDate, (year / 1000) % 10, m_DatePlaces[3]);
  at(kDisplayDate, 10, m_DatePlaces[4]);
  at(kDisplayDate, month % 10, m_DatePlaces[5]);
  if (month > 9) at(kDisplayDate, (month / 10) % 10, m_DatePlaces[6]);
  at(kDisplayDate, 11, m_DatePlaces[7]);
  at(kDisplayDate, day % 10, m_DatePlaces[8]);
  if (day > 9) at(kDisplayDate, (day / 10) % 10, m_DatePlaces[9]);
  at(kDisplayDate, 12, m_DatePlaces[10]);
  const int hms[3] = {value(3), value(4), value(5)};
  for (int i = 0; i < 3; ++i) {
    // Each part has three places, ones, tens and sign, so the minutes use places 3 to 5; an hour
    // of 9 fills 0 and 2 only.
    at(kDisplayTime, hms[i] % 10, m_TimePlaces[i * 3]);
    if (hms[i] > 9) at(kDisplayTime, (hms[i] / 10) % 10, m_TimePlaces[i * 3 + 1]);
    at(kDisplayTime, 10 + i, m_TimePlaces[i * 3 + 2]);
  }
  at(kDisplayPhase, value(6), m_PhasePlace);
  return out;
}

void CDataScene::DrawParts() {
  const int n = GetFrameCount();
  // The order makes the layers: back, thumbnail, front, then the details of the hovered slot.
  for (int k = 0; k < n; ++k) m_pBack[k]->Draw();
  for (int k = 0; k < n; ++k) m_pThumbs[k]->Draw();
  for (int k = 0; k < n; ++k) m_pFront[k]->Draw();
  CNumberDisplay* displays[4] = {m_pNumber, m_pDate, m_pTime, m_pPhase};
  for (const GlyphDraw& g : GetSlotInformation())
    if (displays[g.display]) displays[g.display]->DrawGlyph(g.glyph, g.x, g.y, 255);
}

void CDataScene::DrawOverlay() {
  if (m_LoadFlag) DrawFade(m_LoadFade.GetValue());
}

// ---- Restore, Pause, Resume, End -------------------------------------------------------

void CDataScene::RestoreParts() {
  if (m_pBackground) m_pBackground->Restore();
  // All kMaxFrames sprites are handled, not just the frames in use, since CreateParts made them
  // all.
  for (int k = 0; k < kMaxFrames; ++k) {
    if (m_pFront[k]) m_pFront[k]->Restore();
    if (m_pBack[k]) m_pBack[k]->Restore();
    if (m_pThumbs[k]) m_pThumbs[k]->Restore();
  }
}

void CDataScene::PauseParts() {
  if (m_pBackground) m_pBackground->Pause();
  for (int k = 0; k < kMaxFrames; ++k) {
    if (m_pFront[k]) m_pFront[k]->Pause();
    if (m_pBack[k]) m_pBack[k]->Pause();
    if (m_pThumbs[k]) m_pThumbs[k]->Pause();
  }
}

void CDataScene::ResumeParts() {
  if (m_pBackground) m_pBackground->Resume();
  for (int k = 0; k < kMaxFrames; ++k) {
    if (m_pFront[k]) m_pFront[k]->Resume();
    if (m_pBack[k]) m_pBack[k]->Resume();
    if (m_pThumbs[k]) m_pThumbs[k]->Resume();
  }
}

void CDataScene::FreeParts() {
  delete m_pBackground;
  m_pBackground = nullptr;
  delete m_pNumber;
  delete m_pDate;
  delete m_pTime;
  delete m_pPhase;
  // The pointers become null so that a second call, such as the destructor's, finds nothing to
  // delete.
  m_pNumber = m_pDate = m_pTime = m_pPhase = nullptr;
  for (int k = 0; k < kMaxFrames; ++k) {
    delete m_pFront[k];
    delete m_pBack[k];
    delete m_pThumbs[k];
    m_pFront[k] = m_pBack[k] = nullptr;
    m_pThumbs[k] = nullptr;
  }
}
