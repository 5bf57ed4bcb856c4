/*
 * Shows one page of the picture gallery as a grid of frames and opens the viewer on a click.
 * FillPage binds table entries to a fixed pool of sprites, UpdateControls turns the mouse into
 * hover tips and clicks, and the guard holds input for a moment after each click or return.
 * Gallery and viewer talk through the one shared cursor: the gallery writes the clicked entry, the
 * viewer writes back the entry it ended on, and Resume turns to that page.
 */
#include "scenes/system/cg_view_scene.h"

#include "app/mouse.h"
#include "files/system_data.h"
#include "foundation/sjis_string.h"
#include "image/image_cache.h"
#include "ui/appear_effect.h"
#include "ui/button_sprite.h"

namespace {

// Lives outside both scene objects, so the position outlasts whichever of them is destroyed.
CgViewCursor g_Cursor;

constexpr int kFrameButtonType = 0;

}  // namespace

CgViewCursor& GetCgViewCursor() { return g_Cursor; }

bool IsCgPictureUnlocked(const CSystemData& data, int flagIndex) {
  return flagIndex >= 0 && size_t(flagIndex) < data.m_CgFlags.size() && data.m_CgFlags[flagIndex] != 0;
}

// One unlocked picture is enough; an entry without pictures counts as locked.
bool IsCgEntryUnlocked(const CSystemData& data, const CgViewEntry& entry) {
  for (const CgViewItem& item : entry.items)
    if (IsCgPictureUnlocked(data, item.flagIndex)) return true;
  return false;
}

// k counts only the rows of the wanted page. With rows on pages 0, 1, 0, 0, entry 2 of page 0 is
// the fourth row. A k past the end gives null.
const CgViewEntry* FindCgEntry(const CSystemData& data, int page, int k) {
  if (k < 0) return nullptr;
  int j = 0;
  for (const CgViewEntry& e : data.GetCgViewTable()) {
    if (e.page != page) continue;
    if (j++ == k) return &e;
  }
  return nullptr;
}

void CCgViewScene::Start() {
  // Drops the position and the returned flag of an earlier visit, so a later Resume does not turn
  // to an old page.
  g_Cursor = CgViewCursor{};
  CMenuSceneBase::Start();
}

void CCgViewScene::CreateParts() {
  // The whole pool is made whatever the grid size, because UpdateControls and DrawParts use the
  // first GetFrameCount() sprites without a null test.
  for (int i = 0; i < kMaxFrames; ++i) {
    m_pFront[i] = new CButtonSprite(GetCache());
    m_pBack[i] = new CButtonSprite(GetCache());
    m_pThumbs[i] = new CDivideSprite(GetCache());
  }
}

bool CCgViewScene::ReadSection(const std::string& name, CMenuSectionReader& section) {
  if (name == "#page_frame_num") {
    if (section.Next()) m_Columns = section.Int(0), m_Rows = section.Int(1);
    section.SkipRest();
    return true;
  }
  if (name == "#frame") {
    // Starts from defaults so that a repeated section does not mix with the earlier one. After the
    // frame layout come up to three tip lines: origin, step per cell, and kind.
    m_Frame = MenuFrameLayout{};
    m_Frame.Read(section);
    if (section.Next()) m_TipX = section.Int(0), m_TipY = section.Int(1);
    if (section.Next()) m_TipStepX = section.Int(0), m_TipStepY = section.Int(1);
    if (section.Next()) m_TipKind = section.Int(0);
    section.SkipRest();
    return true;
  }
  return false;
}

void CCgViewScene::FinishStart() {
  m_pButtons[kButtonGotoCgView]->PushDown();
  ShowCategoryPage(0);
}

// Rounds up: 25 entries in 12 frames give 25 / 12 = 2 full pages plus one for the remainder, so 3.
// An empty category still has one page.
int CCgViewScene::GetSubPageCount(int c) {
  const int per = GetFrameCount();
  if (per < 1) return 1;
  const int n = GetSystemData().CountCgViewEntries(c);
  const int pages = n / per + (n % per ? 1 : 0);
  return pages < 1 ? 1 : pages;
}

// Empties the sprites but keeps the objects for the next FillPage. Each tip is deleted before its
// image goes back to the cache, because the tip has that image as its source.
void CCgViewScene::ReleaseFrames() {
  for (int i = 0; i < kMaxFrames; ++i) {
    if (m_pFront[i]) m_pFront[i]->Release();
    if (m_pBack[i]) m_pBack[i]->Release();
    if (m_pThumbs[i]) m_pThumbs[i]->Release();
    delete m_pFrameTips[i];
    m_pFrameTips[i] = nullptr;
    if (m_pFrameTipImages[i] && m_pGameSystem) m_pGameSystem->GetImageCache().Release(m_pFrameTipImages[i]);
    m_pFrameTipImages[i] = nullptr;
  }
}

// Reached from both EndParts and the destructor; the pointers are nulled, so a second run finds
// nothing to free.
void CCgViewScene::FreeFrames() {
  ReleaseFrames();
  for (int i = 0; i < kMaxFrames; ++i) {
    delete m_pFront[i];
    delete m_pBack[i];
    delete m_pThumbs[i];
    m_pFront[i] = m_pBack[i] = nullptr;
    m_pThumbs[i] = nullptr;
  }
}

// Rebuilds the grid for sub page s of category c. With 12 frames, sub page 1 has first = 12, so
// the category's first 12 entries are passed over and the next 12 at most are placed.
void CCgViewScene::FillPage(int c, int s) {
  ReleaseFrames();
  const int per = GetFrameCount();
  // The first front sprite stands for the whole pool, which is created and freed as one.
  if (per < 1 || !m_pFront[0]) return;
  const CSystemData& data = GetSystemData();
  // Widened before multiplying so that a large page number cannot overflow an int.
  const long long first = static_cast<long long>(per) * s;
  int j = 0, i = 0;
  for (const CgViewEntry& e : data.GetCgViewTable()) {
    if (e.page != c) continue;
    if (j++ < first) continue;
    if (i >= per) break;
    // Cells fill row by row: with 3 columns, i = 7 lands in column 1, row 2.
    const int col = i % m_Columns, row = i / m_Columns;
    const MenuFrameLayout& f = m_Frame;
    m_pFront[i]->Create(kFrameButtonType, f.frontFile, true, f.frontCols, f.frontRows, f.frontCells);
    m_pFront[i]->SetPos(f.frontX + col * f.frontStepX, f.frontY + row * f.frontStepY);
    m_pFront[i]->SetBright(255);
    m_pBack[i]->Create(kFrameButtonType, f.backFile, true, f.backCols, f.backRows, f.backCells);
    m_pBack[i]->SetPos(f.backX + col * f.backStepX, f.backY + row * f.backStepY);
    m_pBack[i]->SetBright(255);
    if (IsCgEntryUnlocked(data, e)) {
      if (m_pThumbs[i]->Create(e.text1, false, 1, 1)) {
        m_pThumbs[i]->SetNum(0, 0);
        m_pThumbs[i]->SetPos(f.thumbX + col * f.thumbStepX, f.thumbY + row * f.thumbStepY);
        m_pThumbs[i]->SetBright(255);
      }
      m_pFrameTipImages[i] = e.text2.empty() ? nullptr : GetCache()->Acquire(e.text2, true, kColourKey);
      if (m_pFrameTipImages[i]) {
        m_pFrameTips[i] = MakeTipPicture(m_TipKind);
        if (!m_pFrameTips[i]) {
          // No tip was made for this kind, so the image acquired above is given back at once to
          // keep the cache's acquires and releases paired.
          GetCache()->Release(m_pFrameTipImages[i]);
          m_pFrameTipImages[i] = nullptr;
        } else {
          m_pFrameTips[i]->SetSource(m_pFrameTipImages[i]);
          m_pFrameTips[i]->SetPosition(m_TipX + col * m_TipStepX, m_TipY + row * m_TipStepY);
          m_pFrameTips[i]->SetAlpha(255);
          m_pFrameTips[i]->SetDuration(kTipFrames);
          m_pFrameTips[i]->SetHidden();
        }
      }
    } else {
      // A locked entry still takes up its cell. That keeps the cell number in step with the entry
      // index that UpdateControls stores in the cursor.
      m_pFront[i]->Disable();
      m_pBack[i]->Disable();
    }
    ++i;
  }
}

void CCgViewScene::SetGuard() {
  m_Guard = true;
  m_GuardCount = 0;
}

void CCgViewScene::PushUpFrames() {
  for (int i = 0; i < kMaxFrames; ++i) {
    if (m_pFront[i]) m_pFront[i]->PushUp();
    if (m_pBack[i]) m_pBack[i]->PushUp();
  }
}

void CCgViewScene::UpdateFirst() {
  if (!m_Guard) return;
  CMouse* mouse = m_pGameSystem->GetMouse();
  if (mouse) mouse->SetGuard(1);
  // The count passes 15 on the 16th update; the mouse is then freed and the held frames are let
  // up.
  if (++m_GuardCount > kGuardFrames) {
    if (mouse) mouse->SetGuard(0);
    m_Guard = false;
    m_GuardCount = 0;
    PushUpFrames();
  }
}

void CCgViewScene::UpdateParts() {
  for (int i = 0; i < kMaxFrames; ++i) {
    if (m_pFrameTips[i]) m_pFrameTips[i]->Update();
    if (m_pThumbs[i]) m_pThumbs[i]->Update();
  }
}

// Every frame button is updated even while input is off; it then gets the point (-1, -1) and no
// click, so it cannot react to the real mouse.
void CCgViewScene::UpdateControls() {
  const int per = GetFrameCount();
  const bool transition = InTransition();
  const bool inputOn = !transition && !IsBoxBlocking() && !m_Exiting;
  const POINT m = GetMousePos();
  const bool click = IsClick();
  bool hovered = false;
  for (int i = 0; i < per; ++i) {
    CButtonSprite* b = m_pFront[i];
    if (inputOn)
      b->UpdateInput(m.x, m.y, click);
    else
      b->UpdateInput(-1, -1, false);
    // A held frame does not count as hovered, so its tip is hidden by the loop at the end.
    if (PointInRect(b->GetHitRect(), m) && !b->IsPush()) hovered = true;
    b->Update();
    if (transition) continue;
    if (b->IsIntersectMouseFirst()) {
      m_pGameSystem->PlayCursorSound();
      for (int k = 0; k < per; ++k) {
        CAppearEffect* p = m_pFrameTips[k];
        if (!p) continue;
        if (k == i) {
          if (!p->IsVisible() || p->IsAppearing()) p->Show();
        } else if (p->IsVisible() && !p->IsDisappearing()) {
          p->Hide();
        }
      }
    }
    if (b->IsPushDown()) {
      // Stores the index within the category, not within the sub page: sub page 2 with 12 frames
      // and cell 5 gives 2 * 12 + 5 = 29. Resume reverses this with 29 / 12 = 2 and 29 % 12 = 5.
      g_Cursor = CgViewCursor{m_CategoryPage, m_SubPage * per + i, false};
      SetGuard();
      m_pGameSystem->PlayDecideSound();
      m_pGameSystem->CallFastSystemScene(kSceneCgViewInner, kMenuTransition, kMenuFrames);
    }
  }
  // The back buttons follow the same mouse, but a push on them starts nothing.
  for (int i = 0; i < per; ++i) {
    CButtonSprite* b = m_pBack[i];
    if (inputOn)
      b->UpdateInput(m.x, m.y, click);
    else
      b->UpdateInput(-1, -1, false);
    b->Update();
  }
  if (!hovered) {
    for (int k = 0; k < per; ++k) {
      CAppearEffect* p = m_pFrameTips[k];
      if (p && p->IsVisible() && !p->IsDisappearing()) p->Hide();
    }
  }
}

void CCgViewScene::Resume() {
  CMenuSceneBase::Resume();
  // The flag is set only when the viewer leaves, and it is cleared here, so any other resume keeps
  // the current page.
  if (!g_Cursor.returned) return;
  g_Cursor.returned = false;
  PushUpFrames();
  const int per = GetFrameCount();
  const CgViewCursor cursor = g_Cursor;
  ShowCategoryPage(cursor.page);
  if (per >= 1 && cursor.entry >= 0) {
    ShowSubPage(cursor.entry / per);
    // Marks the frame last viewed by showing it held; the guard started below lets it up again
    // when it runs out.
    if (m_pFront[cursor.entry % per]) m_pFront[cursor.entry % per]->PushDown();
  }
  SetGuard();
}

void CCgViewScene::DrawParts() {
  const int per = GetFrameCount();
  // Back, thumbnail, front: the order puts the front frame over the picture's edges.
  for (int i = 0; i < per; ++i) m_pBack[i]->Draw();
  for (int i = 0; i < per; ++i) m_pThumbs[i]->Draw();
  for (int i = 0; i < per; ++i) m_pFront[i]->Draw();
}

void CCgViewScene::DrawPartTips() {
  for (CAppearEffect* p : m_pFrameTips)
    if (p) p->Draw();
}

void CCgViewScene::RestoreParts() {
  // Walks the whole pool with null tests, since tips exist only for unlocked entries that name a
  // tip image.
  for (int i = 0; i < kMaxFrames; ++i) {
    if (m_pFront[i]) m_pFront[i]->Restore();
    if (m_pBack[i]) m_pBack[i]->Restore();
    if (m_pThumbs[i]) m_pThumbs[i]->Restore();
    if (m_pFrameTips[i]) m_pFrameTips[i]->Restore();
  }
}

void CCgViewScene::PauseParts() {
  for (int i = 0; i < kMaxFrames; ++i) {
    if (m_pFront[i]) m_pFront[i]->Pause();
    if (m_pBack[i]) m_pBack[i]->Pause();
    if (m_pThumbs[i]) m_pThumbs[i]->Pause();
    if (m_pFrameTips[i]) m_pFrameTips[i]->Pause();
  }
}

void CCgViewScene::ResumeParts() {
  for (int i = 0; i < kMaxFrames; ++i) {
    if (m_pFront[i]) m_pFront[i]->Resume();
    if (m_pBack[i]) m_pBack[i]->Resume();
    if (m_pThumbs[i]) m_pThumbs[i]->Resume();
    if (m_pFrameTips[i]) m_pFrameTips[i]->Resume();
  }
}
