/*
 * Shows one category of replay entries as a grid of slots that is refilled for each page.
 * ReadSection stores the grid and the frame layout, FinishStart asks for the first category, and
 * FillPage combines that layout with the system data's table into buttons, thumbnails and tips.
 * Each frame UpdateControls gives the mouse to the frame buttons and chooses the slot tip, while
 * UpdateParts advances thumbnails and tips. The slot objects live from CreateParts to FreeParts,
 * and page changes only empty and refill them.
 */
#include "scenes/system/play_view_scene.h"

#include "foundation/sjis_string.h"
#include "image/image_cache.h"
#include "scripting/game_system.h"
#include "ui/appear_effect.h"
#include "ui/button_sprite.h"

namespace {

constexpr int kSlotButtonType = 0;

// When the section has run out of lines, the point keeps the value it had.
void ReadPoint(CMenuSectionReader& section, POINT* p) {
  if (section.Next()) *p = POINT{section.Int(0), section.Int(1)};
}

// Cells are stored as column and row pairs, so the third cell (k = 2) fills cells[4] and cells[5].
// A missing line leaves its pair unchanged.
void ReadGrid(CMenuSectionReader& section, int32_t* cols, int32_t* rows, int32_t cells[10]) {
  if (section.Next()) *cols = section.Int(0), *rows = section.Int(1);
  for (int k = 0; k < 5; ++k)
    if (section.Next()) cells[2 * k] = section.Int(0), cells[2 * k + 1] = section.Int(1);
}

// With origin (40, 100) and step (200, 150), column 2 of row 1 lands at (440, 250).
POINT Place(POINT origin, POINT step, int col, int row) {
  return POINT{origin.x + col * step.x, origin.y + row * step.y};
}

}  // namespace

CPlayViewScene::~CPlayViewScene() { FreeParts(); }

void CPlayViewScene::CreateParts() {
  for (int i = 0; i < kSlots; ++i) {
    m_pFrame2[i] = new CButtonSprite(GetCache());
    m_pFrame1[i] = new CButtonSprite(GetCache());
    m_pThumbs[i] = new CDivideSprite(GetCache());
  }
}

bool CPlayViewScene::ReadSection(const std::string& name, CMenuSectionReader& section) {
  if (name == "#page_frame_num") {
    if (section.Next()) m_Cols = section.Int(0), m_Rows = section.Int(1);
    section.SkipRest();
    return true;
  }
  if (name == "#frame") {
    ReadFrame(section);
    return true;
  }
  return false;
}

void CPlayViewScene::ReadFrame(CMenuSectionReader& section) {
  FrameLayout& f = m_Frame;
  if (section.Next()) f.file1 = section.Text(0);
  if (section.Next()) f.file2 = section.Text(0);
  ReadGrid(section, &f.cols1, &f.rows1, f.cells1);
  ReadGrid(section, &f.cols2, &f.rows2, f.cells2);
  // The order of this list is the order of the lines in the section, so changing it would give
  // values to the wrong points.
  for (POINT* p : {&f.origin1, &f.step1, &f.origin2, &f.step2, &f.thumbOrigin, &f.thumbStep, &f.tipOrigin, &f.tipStep})
    ReadPoint(section, p);
  if (section.Next()) f.tipKind = section.Int(0);
  section.SkipRest();
}

void CPlayViewScene::FinishStart() {
  m_pButtons[kButtonGotoPlayView]->PushDown();
  ShowCategoryPage(0);
}

bool CPlayViewScene::IsUnlocked(const PlayViewEntry& e) const {
  const std::vector<int32_t>& flags = GetSystemData().m_SpareFlags;
  return e.valueA >= 0 && size_t(e.valueA) < flags.size() && flags[size_t(e.valueA)] != 0;
}

int CPlayViewScene::GetSubPageCount(int category) {
  const int per = GetSlotsPerPage();
  // Also keeps the division below from dividing by zero.
  if (per < 1) return 1;
  const int n = GetSystemData().CountPlayViewEntries(category);
  // Rounds up: 25 entries at 12 a page give 2 + 1 = 3 pages. An empty category still gets one
  // page.
  const int pages = n / per + (n % per ? 1 : 0);
  return pages < 1 ? 1 : pages;
}

// Empties the slot but keeps its button and thumbnail objects, which FillPage creates into again.
// The tip goes before its image because it still points at it.
void CPlayViewScene::ClearSlot(int i) {
  m_pFrame2[i]->Release();
  m_pFrame1[i]->Release();
  m_pThumbs[i]->Release();
  delete m_pSlotTips[i];
  m_pSlotTips[i] = nullptr;
  if (m_pSlotTipImages[i]) GetCache()->Release(m_pSlotTipImages[i]);
  m_pSlotTipImages[i] = nullptr;
}

void CPlayViewScene::FillPage(int category, int page) {
  // Every slot is cleared, not just those of the new page, so a short last page leaves nothing of
  // the previous one behind.
  for (int i = 0; i < kSlots; ++i) ClearSlot(i);
  const int per = GetSlotsPerPage();
  if (per < 1) return;
  const FrameLayout& f = m_Frame;
  // Counts down over entries of this category only. Page 2 at 12 a page passes over 24 of them,
  // and the 25th takes slot 0.
  int skip = page * per;
  int slot = 0;
  for (const PlayViewEntry& e : GetSystemData().GetPlayViewTable()) {
    if (slot >= per) break;
    if (e.page != category) continue;
    if (skip > 0) {
      --skip;
      continue;
    }
    // With 5 columns, slot 7 stands in column 2 of row 1.
    const int col = slot % m_Cols, row = slot / m_Cols;
    const POINT p2 = Place(f.origin2, f.step2, col, row);
    m_pFrame2[slot]->Create(kSlotButtonType, f.file2, true, f.cols2, f.rows2, f.cells2);
    m_pFrame2[slot]->SetPos(p2.x, p2.y);
    m_pFrame2[slot]->SetBright(255);
    const POINT p1 = Place(f.origin1, f.step1, col, row);
    m_pFrame1[slot]->Create(kSlotButtonType, f.file1, true, f.cols1, f.rows1, f.cells1);
    m_pFrame1[slot]->SetPos(p1.x, p1.y);
    m_pFrame1[slot]->SetBright(255);
    if (IsUnlocked(e)) {
      const POINT pt = Place(f.thumbOrigin, f.thumbStep, col, row);
      if (m_pThumbs[slot]->Create(e.text1, false, 1, 1)) {
        m_pThumbs[slot]->SetNum(0, 0);
        m_pThumbs[slot]->SetPos(pt.x, pt.y);
        m_pThumbs[slot]->SetBright(255);
      }
      // The image stays in the slot even when the appear kind yields no tip picture, so ClearSlot
      // and FreeParts release it independently of the tip.
      m_pSlotTipImages[slot] = e.text2.empty() ? nullptr : GetCache()->Acquire(e.text2, true, kColourKey);
      if (m_pSlotTipImages[slot]) {
        // Kind 0 is the base effect here, which shows on the next update.
        CAppearEffect* tip = f.tipKind == 0 ? new CAppearEffect : MakeTipPicture(f.tipKind);
        if (tip) {
          const POINT pp = Place(f.tipOrigin, f.tipStep, col, row);
          tip->SetSource(m_pSlotTipImages[slot]);
          tip->SetPosition(pp.x, pp.y);
          tip->SetAlpha(255);
          tip->SetDuration(kTipFrames);
          tip->SetHidden();
        }
        m_pSlotTips[slot] = tip;
      }
    } else {
      m_pFrame2[slot]->Disable();
      m_pFrame1[slot]->Disable();
    }
    // Locked entries advance the slot too, so unlocking one does not move the others.
    ++slot;
  }
}

void CPlayViewScene::UpdateParts() {
  for (int i = 0; i < kSlots; ++i) {
    if (m_pSlotTips[i]) m_pSlotTips[i]->Update();
    m_pThumbs[i]->Update();
  }
}

// Leaves at most the tip of slot s on its way in. A tip already showing is not restarted, one that
// is disappearing is shown again, and a slot without a tip still sends the others away.
void CPlayViewScene::ShowSlotTip(int s) {
  for (int t = 0; t < kSlots; ++t) {
    CAppearEffect* p = m_pSlotTips[t];
    if (!p) continue;
    if (t == s) {
      if (p->GetState() == CAppearEffect::kHidden || p->IsDisappearing()) p->Show();
    } else if (p->IsVisible() && !p->IsDisappearing()) {
      p->Hide();
    }
  }
}

void CPlayViewScene::UpdateControls() {
  const bool inputOn = !InTransition() && !IsBoxBlocking() && !m_Exiting;
  const POINT m = GetMousePos();
  const bool click = IsClick();
  bool hovered = false;
  // With input off the button is fed (-1, -1) and no click but is still updated. The hover test
  // uses the real mouse position regardless, so a tip is not hidden merely because input stopped.
  // A held button of a plain type does not count as hovered.
  auto feed = [&](CButtonSprite* b) {
    if (inputOn)
      b->UpdateInput(m.x, m.y, click);
    else
      b->UpdateInput(-1, -1, false);
    const bool plain = b->GetType() % 3 == 0;
    if (PointInRect(b->GetHitRect(), m) && !(b->IsPush() && plain)) hovered = true;
    b->Update();
  };
  for (int i = 0; i < kSlots; ++i) {
    feed(m_pFrame2[i]);
    // A press changes only the button's own state: no sound, no action.
    if (!InTransition() && m_pFrame2[i]->IsIntersectMouseFirst()) {
      m_pGameSystem->PlayCursorSound();
      ShowSlotTip(i);
    }
  }
  for (int i = 0; i < kSlots; ++i) feed(m_pFrame1[i]);
  if (!hovered) {
    for (CAppearEffect* p : m_pSlotTips)
      if (p && p->IsVisible() && !p->IsDisappearing()) p->Hide();
  }
}

void CPlayViewScene::DrawParts() {
  for (CButtonSprite* b : m_pFrame1) b->Draw();
  for (CDivideSprite* t : m_pThumbs) t->Draw();
  for (CButtonSprite* b : m_pFrame2) b->Draw();
}

// Locked and empty slots have no tip, hence the null test that the buttons and thumbnails do
// without.
void CPlayViewScene::DrawPartTips() {
  for (CAppearEffect* p : m_pSlotTips)
    if (p) p->Draw();
}

void CPlayViewScene::RestoreParts() {
  for (int i = 0; i < kSlots; ++i) {
    if (m_pSlotTips[i]) m_pSlotTips[i]->Restore();
    m_pFrame2[i]->Restore();
    m_pFrame1[i]->Restore();
    m_pThumbs[i]->Restore();
  }
}

void CPlayViewScene::PauseParts() {
  for (int i = 0; i < kSlots; ++i) {
    if (m_pSlotTips[i]) m_pSlotTips[i]->Pause();
    m_pFrame2[i]->Pause();
    m_pFrame1[i]->Pause();
    m_pThumbs[i]->Pause();
  }
}

void CPlayViewScene::ResumeParts() {
  for (int i = 0; i < kSlots; ++i) {
    if (m_pSlotTips[i]) m_pSlotTips[i]->Resume();
    m_pFrame2[i]->Resume();
    m_pFrame1[i]->Resume();
    m_pThumbs[i]->Resume();
  }
}

// Nulls every pointer, so the destructor can run it again after EndParts. Afterwards the update,
// draw, restore, pause and resume loops must not run, as they use buttons and thumbnails without a
// null test.
void CPlayViewScene::FreeParts() {
  for (int i = 0; i < kSlots; ++i) {
    delete m_pSlotTips[i];
    m_pSlotTips[i] = nullptr;
    // The game system is tested because the destructor comes here as well.
    if (m_pSlotTipImages[i] && m_pGameSystem) m_pGameSystem->GetImageCache().Release(m_pSlotTipImages[i]);
    m_pSlotTipImages[i] = nullptr;
    delete m_pFrame2[i];
    m_pFrame2[i] = nullptr;
    delete m_pFrame1[i];
    m_pFrame1[i] = nullptr;
    delete m_pThumbs[i];
    m_pThumbs[i] = nullptr;
  }
}

void CPlayViewScene::EndParts() { FreeParts(); }
