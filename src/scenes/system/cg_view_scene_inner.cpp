/*
 * Shows one unlocked gallery picture at a time under a control plate that can slide away. Start
 * reads the layout and takes the entry from the gallery's cursor; from then on Update drives
 * everything through the buttons, the auto timer and the cancel press. Page, entry and picture
 * form a nested selection: SetPicture moves on through SetEntry, which moves on through SetPage,
 * each skipping what is locked. These calls change only indices, so LoadPicture has to follow them
 * before the new picture is seen. Leaving writes the current entry back to the cursor.
 */
#include "scenes/system/cg_view_scene_inner.h"

#include "app/mouse.h"
#include "files/system_data.h"
#include "foundation/logger.h"
#include "foundation/sjis_string.h"
#include "foundation/text_reader.h"
#include "platform/d3d8/d3d8_types.h"
#include "scenes/system/cg_view_scene.h"
#include "scenes/system/number_display.h"
#include "ui/appear_effect.h"
#include "ui/button_sprite.h"

namespace {

constexpr int kAutoType = 5;
constexpr int kMomentaryType = 4;
// Glyphs 0 to 9 are the digits themselves, which puts the separator at 10 and makes 11 glyphs in
// all.
constexpr int kGlyphSeparator = 10;
constexpr int kNumberGlyphs = 11;
constexpr int kPlateSlide = 20;

}  // namespace

CCgViewSceneInner::~CCgViewSceneInner() { FreeViewer(); }

bool CCgViewSceneInner::ReadSection(const std::string& name, CMenuSectionReader& section) {
  if (name == "#plate") {
    // A second plate section replaces the first one instead of leaking it.
    delete m_pPlate;
    m_pPlate = ReadCellPicture(section, 255);
    return true;
  }
  if (name == "#number") {
    for (int g = 0; g < kNumberGlyphs; ++g) {
      if (!section.Next(5)) break;
      m_pNumber->SetGlyph(g, section.Text(0), section.Int(1), section.Int(2), section.Int(3), section.Int(4));
    }
    // The places follow the order of GetNumberGlyph: units and tens of the count, the separator,
    // then units and tens of the picture number. Only the first two of the five fields are used.
    for (POINT& p : m_Places) {
      if (!section.Next(5)) break;
      p = POINT{section.Int(0), section.Int(1)};
    }
    section.SkipRest();
    m_pNumber->Reload();
    return true;
  }
  static const char* const kSections[5] = {"#button_auto", "#button_nextsub", "#button_nextcg", "#button_win",
                                           "#button_exit"};
  // The position in kSections is the button index that Update switches on, so the two orders must
  // stay the same.
  for (int i = 0; i < 5; ++i) {
    if (name == kSections[i]) {
      ReadButtonSection(i, i == 0 ? kAutoType : kMomentaryType, section);
      return true;
    }
  }
  // The viewer knows no other section (no decorations, no goto buttons).
  return true;
}

void CCgViewSceneInner::Start() {
  m_pGameSystem->AddSystemDataListener(this);
  // Lets End take the listener off only when it was really added.
  m_Listening = true;
  const CSystemData& data = GetSystemData();
  m_WindowWidth = data.m_WindowWidth > 0 ? data.m_WindowWidth : kDefaultWindowWidth;
  m_WindowHeight = data.m_WindowHeight > 0 ? data.m_WindowHeight : kDefaultWindowHeight;
  // Has to exist before the layout is read, because the number section writes into it without a
  // null test.
  m_pNumber = new CNumberDisplay(GetCache());
  for (int i = 0; i < kViewerButtons; ++i) m_pButtons[i] = new CButtonSprite(GetCache());

  CTextReader reader;
  const std::string path = MenuLayoutPath(m_LayoutName);
  // Without a layout the viewer stays open with no picture; the cancel press still leads back.
  if (!reader.Load(path)) {
    LogPrintf("CCgViewSceneInner::Start() layout file not read[file:%s]", path.c_str());
    return;
  }
  m_LayoutLoaded = true;
  std::string fields[2];
  while (reader.ReadFields(2, fields)) {
    const std::string name = fields[0];
    CMenuSectionReader section(reader);
    ReadSection(name, section);
  }
  if (m_pPlate) {
    // Step 0 is the plate fully shown, step 10 fully hidden: it drops 20 pixels and its alpha goes
    // from 255 to 0, while x stays at 0.
    m_PlateX.Set(0, 0, kPlateSteps);
    m_PlateY.Set(0, kPlateSlide, kPlateSteps);
    m_PlateAlpha.Set(255, 0, kPlateSteps);
  }
  const CgViewCursor cursor = GetCgViewCursor();
  // The order matters: SetEntry searches within the page just set, and SetPicture within the entry
  // just set.
  SetPage(cursor.page);
  SetEntry(cursor.entry);
  SetPicture(0);
  LoadPicture();
}

// ---- selection ---------------------------------------------------------------

bool CCgViewSceneInner::PageHasUnlocked(int page) const {
  const CSystemData& data = GetSystemData();
  for (const CgViewEntry& e : data.GetCgViewTable())
    if (e.page == page && IsCgEntryUnlocked(data, e)) return true;
  return false;
}

// Bounds the searches so that they end even when everything is locked. It allows for two rounds
// over all entries and pages: 30 entries and 4 pages give 2 * 34 + 4 = 72 steps.
int CCgViewSceneInner::SearchLimit() const {
  const CSystemData& data = GetSystemData();
  return 2 * (int(data.GetCgViewTable().size()) + data.GetCgViewCount()) + 4;
}

bool CCgViewSceneInner::SetPage(int n) {
  const int count = GetSystemData().GetCgViewCount();
  if (n < 0) n = 0;
  // Past the end means the last page again. With 4 pages, asking for 4 from page 3 tests page 3
  // once more, so going on from there starts that page over.
  if (n >= count) n = count - 1;
  for (int p = n; p < count; ++p) {
    if (PageHasUnlocked(p)) {
      m_Page = p;
      return true;
    }
  }
  // Nothing from n on is unlocked: the current page stays.
  return false;
}

// Takes the first unlocked entry from k on, crossing into later pages. On a page of 5 entries with
// only 1 and 4 unlocked, k = 2 steps over 2 and 3 and settles on 4; k = 5 is past the page and
// goes on to the next. If nothing is found the entry becomes 0 and the answer is false.
bool CCgViewSceneInner::SetEntry(int k) {
  const CSystemData& data = GetSystemData();
  bool retried = false;
  for (int steps = SearchLimit(); steps > 0; --steps) {
    if (k < 0) k = 0;
    const int n = data.CountCgViewEntries(m_Page);
    if (k < n) {
      const CgViewEntry* e = FindCgEntry(data, m_Page, k);
      if (e && IsCgEntryUnlocked(data, *e)) {
        m_Entry = k;
        return true;
      }
      // A locked last entry falls through to the page change below.
      if (k < n - 1) {
        ++k;
        continue;
      }
    }
    if (!SetPage(m_Page + 1)) {
      // No later page has anything: this page is searched from its start once more.
      if (retried) break;
      retried = true;
    }
    k = 0;
  }
  m_Entry = 0;
  return false;
}

// Looks from picture a to the end of the current entry, then through the following entries from
// their first picture. In an entry of 4 pictures with 0 and 2 unlocked, a = 1 gives 2, while a = 3
// finds nothing and moves on to another entry.
bool CCgViewSceneInner::SetPicture(int a) {
  const CSystemData& data = GetSystemData();
  for (int steps = SearchLimit(); steps > 0; --steps) {
    const CgViewEntry* e = FindCgEntry(data, m_Page, m_Entry);
    if (e) {
      for (int i = a < 0 ? 0 : a; i < int(e->items.size()); ++i) {
        if (IsCgPictureUnlocked(data, e->items[i].flagIndex)) {
          m_Picture = i;
          // Counts the locked pictures too, so the display can read 3 of 4 when only two can be
          // seen.
          m_PictureCount = int(e->items.size());
          m_HasPicture = true;
          return true;
        }
      }
    }
    if (!SetEntry(m_Entry + 1)) break;
    a = 0;
  }
  // Nothing is unlocked: no picture.
  m_Picture = 0;
  const CgViewEntry* e = FindCgEntry(data, m_Page, m_Entry);
  m_PictureCount = e ? int(e->items.size()) : 0;
  m_HasPicture = false;
  return false;
}

// Unlike SetPicture, this stays within the entry: when nothing from a on is unlocked, the call at
// the end searches the same entry from 0 and so wraps round. With 0 and 2 of 4 unlocked, the
// picture after 2 is 0 again.
void CCgViewSceneInner::NextPicture(int a) {
  const CSystemData& data = GetSystemData();
  if (const CgViewEntry* e = FindCgEntry(data, m_Page, m_Entry)) {
    for (int i = a < 0 ? 0 : a; i < int(e->items.size()); ++i) {
      if (IsCgPictureUnlocked(data, e->items[i].flagIndex)) {
        m_Picture = i;
        m_PictureCount = int(e->items.size());
        m_HasPicture = true;
        return;
      }
    }
  }
  SetPicture(0);
}

void CCgViewSceneInner::LoadPicture() {
  // Both layers go first, so a picture with only one image does not keep the second layer of the
  // one before.
  m_First.Release();
  m_Second.Release();
  if (!m_HasPicture) return;
  const CgViewEntry* e = FindCgEntry(GetSystemData(), m_Page, m_Entry);
  if (!e || m_Picture < 0 || m_Picture >= int(e->items.size())) return;
  const CgViewItem& item = e->items[m_Picture];
  if (!item.image1.empty()) m_First.LoadFromFile(item.image1, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false);
  if (!item.image2.empty()) m_Second.LoadFromFile(item.image2, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false);
}

// ---- frame ---------------------------------------------------------------------

void CCgViewSceneInner::ReturnToGallery() {
  // Written before the return is asked for, because the gallery's Resume reads it. The entry is
  // the one on show now, which may differ from the one that was clicked.
  GetCgViewCursor() = CgViewCursor{m_Page, m_Entry, true};
  m_pGameSystem->ReturnScene(kMenuTransition, kMenuFrames);
}

void CCgViewSceneInner::Update() {
  if (InTransition()) return;
  for (int i = 0; i < kViewerButtons; ++i)
    if (m_Tips[i].picture) m_Tips[i].picture->Update();
  const POINT m = GetMousePos();
  // Touching the bottom row brings the plate back: in a window 600 high that is y = 599 or more.
  if (m.y >= m_WindowHeight - 1) m_PlateMode = 2;
  if (m_PlateMode == 1 && m_PlateStep < kPlateSteps) ++m_PlateStep;
  if (m_PlateMode == 2 && m_PlateStep > 0) --m_PlateStep;
  if (IsCancel()) {
    m_pGameSystem->PlayCancelSound();
    ReturnToGallery();
    return;
  }
  const bool click = IsClick();
  bool blocked = false, hovered = false;
  for (int i = 0; i < kViewerButtons; ++i) {
    CButtonSprite* b = m_pButtons[i];
    if (!b) continue;
    // Buttons take the mouse only while the plate is fully shown, and of overlapping buttons only
    // the lowest index gets it.
    if (!blocked && m_PlateStep == 0)
      b->UpdateInput(m.x, m.y, click);
    else
      b->UpdateInput(-1, -1, false);
    if (m_PlateStep == 0 && PointInRect(b->GetHitRect(), m)) blocked = hovered = true;
    b->Update();
    if (b->IsIntersectMouseFirst()) {
      m_pGameSystem->PlayCursorSound();
      SwitchTips(i, kViewerButtons, true);
    }
    if (b->IsPushDown()) {
      switch (i) {
        case 0:
          m_pGameSystem->PlayDecideSound();
          // Restarts the timer so that the current picture gets its full time.
          m_AutoCount = 0;
          m_Auto = true;
          break;
        case 1:
          m_pGameSystem->PlayDecideSound();
          NextPicture(m_Picture + 1);
          LoadPicture();
          break;
        case 2:
          m_pGameSystem->PlayDecideSound();
          // The entry moves first; picture 0 then means the first unlocked picture of the new
          // entry.
          SetEntry(m_Entry + 1);
          SetPicture(0);
          LoadPicture();
          break;
        case 3:
          m_pGameSystem->PlayDecideSound();
          m_PlateMode = 1;
          break;
        case 4:
          GetCgViewCursor() = CgViewCursor{m_Page, m_Entry, true};
          m_pGameSystem->PlayDecideSound();
          m_pGameSystem->ReturnScene(kMenuTransition, kMenuFrames);
          break;
        default:
          break;
      }
    }
    // Only the auto button acts on being let up, which ends the auto mode.
    if (i == 0 && b->IsPushUp()) {
      m_pGameSystem->PlayCancelSound();
      m_AutoCount = 0;
      m_Auto = false;
    }
  }
  if (!hovered) HideTips(kViewerButtons);
  // The picture changes on the 301st update. SetPicture is used here, so auto mode runs on into
  // later entries and pages, where the next-picture button stays in its entry.
  if (m_Auto && ++m_AutoCount > kAutoFrames) {
    m_AutoCount = 0;
    SetPicture(m_Picture + 1);
    LoadPicture();
  }
}

// For the third of 14 pictures, places 0 to 4 give 4, 1, 10, 3, 0: the tens digit is kept even
// when it is zero.
int CCgViewSceneInner::GetNumberGlyph(int p) const {
  // Two digits each: the digits are taken mod 10 so a count of 100 or more
  // still names a digit glyph.
  switch (p) {
    case 0:
      return m_PictureCount % 10;
    case 1:
      return (m_PictureCount / 10) % 10;
    case 2:
      return kGlyphSeparator;
    case 3:
      return (m_Picture + 1) % 10;
    case 4:
      return ((m_Picture + 1) / 10) % 10;
    default:
      return -1;
  }
}

void CCgViewSceneInner::Draw() {
  const int x = m_PlateX.Seek(m_PlateStep);
  const int y = m_PlateY.Seek(m_PlateStep);
  const int alpha = m_PlateAlpha.Seek(m_PlateStep);
  // An identity matrix with the slide in its translation row. It moves the plate and the buttons
  // together; the pictures are drawn without it and stay still.
  D3DMATRIX matrix{};
  matrix._11 = matrix._22 = matrix._33 = matrix._44 = 1.0f;
  matrix._41 = float(x);
  matrix._42 = float(y);
  if (m_First.IsValid()) m_First.DrawImage(0.0f, 0.0f, 0xffffffffu);
  if (m_Second.IsValid()) m_Second.DrawImage(0.0f, 0.0f, 0xffffffffu);
  if (m_pPlate) m_pPlate->DrawWithMatrix(&matrix, alpha);
  for (int i = 0; i < kViewerButtons; ++i)
    if (m_pButtons[i]) m_pButtons[i]->DrawWithMatrix(&matrix, alpha);
  if (ConfigValue(13) != 0) DrawTips(kViewerButtons);
  if (m_pNumber)
    for (int p = 0; p < 5; ++p) m_pNumber->DrawGlyph(GetNumberGlyph(p), x + m_Places[p].x, y + m_Places[p].y, alpha);
}

// The two pictures are left out: they are loaded into the managed pool, which Direct3D itself
// restores after a device reset.
void CCgViewSceneInner::Restore() {
  if (m_pPlate) m_pPlate->Restore();
  for (int i = 0; i < kViewerButtons; ++i) {
    if (m_pButtons[i]) m_pButtons[i]->Restore();
    if (m_Tips[i].picture) m_Tips[i].picture->Restore();
  }
}

void CCgViewSceneInner::Pause() {
  if (m_pPlate) m_pPlate->Pause();
  for (int i = 0; i < kViewerButtons; ++i) {
    if (m_pButtons[i]) m_pButtons[i]->Pause();
    if (m_Tips[i].picture) m_Tips[i].picture->Pause();
  }
}

void CCgViewSceneInner::Resume() {
  if (m_pPlate) m_pPlate->Resume();
  for (int i = 0; i < kViewerButtons; ++i) {
    if (m_pButtons[i]) m_pButtons[i]->Resume();
    if (m_Tips[i].picture) m_Tips[i].picture->Resume();
  }
}

// Called by both End and the destructor; the nulled pointers make the second call harmless.
void CCgViewSceneInner::FreeViewer() {
  delete m_pPlate;
  m_pPlate = nullptr;
  delete m_pNumber;
  m_pNumber = nullptr;
  m_First.Release();
  m_Second.Release();
}

void CCgViewSceneInner::End() {
  // Taken off the listener list before anything is freed, so that no notice reaches a half-freed
  // viewer.
  if (m_Listening) m_pGameSystem->RemoveSystemDataListener(this);
  m_Listening = false;
  FreeViewer();
  FreeCommon();
}
