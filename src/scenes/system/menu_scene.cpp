/*
 * Runs the shared part of a menu screen: it builds buttons, pictures and tips from a layout, then
 * drives mouse, pages, message box and exit each frame, with virtual hooks for what a derived
 * scene adds. Start makes the buttons before it reads the layout, because the section code fills
 * sprites that exist already. In Update the sprites take their input first and the actions read
 * the resulting push edges afterwards. A transition, a blocking box, the exit fade and IsBusy each
 * switch button input off. The scene owns its sprites, box and tip pictures; both End and the
 * destructor free them through FreeCommon.
 */
#include "scenes/system/menu_scene.h"

#include "adv/script_player.h"
#include "app/app_base.h"
#include "app/input_action_map.h"
#include "app/mouse.h"
#include "d3d/renderer_facade.h"
#include "foundation/logger.h"
#include "foundation/sjis_string.h"
#include "foundation/text_reader.h"
#include "image/image_cache.h"
#include "image/texture_draw.h"
#include "ui/appear_effect.h"
#include "ui/appear_effect_kinds.h"
#include "ui/button_sprite.h"
#include "ui/message_box_dialog.h"

namespace {

// Indexed like the first six names of kGotoSections: entry 0, "#button_gotosave", jumps to kind 7.
// Title and exit have no kind, as they don't lead to a system scene.
constexpr int kGotoKinds[6] = {7, 8, 4, 5, 6, 3};
const char* const kGotoSections[8] = {"#button_gotosave",     "#button_gotoload",      "#button_gotocgview",
                                      "#button_gotoplayview", "#button_gotosoundview", "#button_gotoconfig",
                                      "#button_gototitle",    "#button_gotoexit"};
constexpr int kGotoType = 3;
constexpr int kReturnType = 4;
constexpr int kCategoryType = 3;
constexpr int kSubPageType = 0;
constexpr int kFadeOutMs = 1000;

// "#button_category_page01" .. "10" and "#button_sub_page01" .. "10": the
// page index 0..9, or -1.
int PageSuffix(const std::string& name, const char* prefix) {
  const std::string p(prefix);
  // The length is checked first, so the two digit reads stay inside the string.
  // "#button_sub_page07" gives 6; the suffixes "00" and "11" give -1.
  if (name.size() != p.size() + 2 || name.compare(0, p.size(), p) != 0) return -1;
  const char a = name[p.size()], b = name[p.size() + 1];
  if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
  const int n = (a - '0') * 10 + (b - '0');
  return n >= 1 && n <= 10 ? n - 1 : -1;
}

}  // namespace

CMenuSceneBase::CMenuSceneBase(const char* layoutName, bool pageScene, bool hasBox)
    : m_LayoutName(layoutName), m_PageScene(pageScene), m_HasBox(hasBox) {}

// Does nothing twice after End, which leaves null pointers and a cleared m_Listening. EndParts
// can't be reached from here, since the derived part of the object is already destroyed.
CMenuSceneBase::~CMenuSceneBase() {
  FreeCommon();
  if (m_Listening && m_pGameSystem) m_pGameSystem->RemoveSystemDataListener(this);
}

CImageCache* CMenuSceneBase::GetCache() const { return &m_pGameSystem->GetImageCache(); }
CSystemData& CMenuSceneBase::GetSystemData() const { return m_pGameSystem->GetSystemData(); }

// An index past the stored settings reads 0, so with a short list the options tested here count as
// switched off.
int CMenuSceneBase::ConfigValue(int i) const {
  const std::vector<int32_t>& c = GetSystemData().ConfigData;
  return i >= 0 && size_t(i) < c.size() ? c[i] : 0;
}

POINT CMenuSceneBase::GetMousePos() const {
  // Kept when there is no mouse or its position can't be read; it lies far outside the window, so
  // the hit tests miss.
  POINT p{-9999, -9999};
  if (CMouse* mouse = m_pGameSystem->GetMouse()) {
    int x = 0, y = 0;
    if (mouse->GetPosition(&x, &y)) p = POINT{x, y};
  }
  return p;
}

bool CMenuSceneBase::IsClick() const {
  CInputActionMap* map = m_pGameSystem->GetActionMap();
  return map && map->IsPushed(0);
}

bool CMenuSceneBase::IsCancel() const {
  CInputActionMap* map = m_pGameSystem->GetActionMap();
  return map && map->IsPushed(1);
}

bool CMenuSceneBase::InTransition() const { return m_pGameSystem->IsInTransition(); }

// Animation counts as well as being open, so the buttons beneath stay dead until the box has come
// to rest.
bool CMenuSceneBase::IsBoxBlocking() const { return m_pBox && (m_pBox->IsOpen() || m_pBox->IsAnimating()); }

// ---- Start ------------------------------------------------------------------

void CMenuSceneBase::Start() {
  // m_Listening remembers the registration, so that it is taken back once, by End or by the
  // destructor.
  m_pGameSystem->AddSystemDataListener(this);
  m_Listening = true;
  const CSystemData& data = GetSystemData();
  m_WindowWidth = data.m_WindowWidth > 0 ? data.m_WindowWidth : kDefaultWindowWidth;
  m_WindowHeight = data.m_WindowHeight > 0 ? data.m_WindowHeight : kDefaultWindowHeight;
  if (m_HasBox) m_pBox = new CMessageBoxDialog(GetCache(), m_WindowWidth, m_WindowHeight);
  // A sprite is made for each button, named in the layout or not, because the page and goto code
  // uses m_pButtons without null tests.
  for (CButtonSprite*& b : m_pButtons) b = new CButtonSprite(GetCache());
  CreateParts();

  CTextReader reader;
  const std::string path = MenuLayoutPath(m_LayoutName);
  // Without a layout FinishStart is not called and m_LayoutLoaded stays false. The objects made so
  // far remain and are freed by End.
  if (!reader.Load(path)) {
    LogPrintf("CMenuSceneBase::Start() layout file not read[file:%s]", path.c_str());
    return;
  }
  m_LayoutLoaded = true;
  ReadLayout(reader);
  FinishStart();
}

void CMenuSceneBase::ReadLayout(CTextReader& reader) {
  std::string fields[2];
  while (reader.ReadFields(2, fields)) {
    const std::string name = fields[0];
    CMenuSectionReader section(reader);
    // The derived scene is asked first and can take over a common section name. A line that
    // neither knows is passed over and the search goes on with the next one.
    if (!ReadSection(name, section)) ReadCommonSection(name, section);
  }
}

bool CMenuSceneBase::ReadCommonSection(const std::string& name, CMenuSectionReader& section) {
  if (name == "#object") {
    ReadObject(section);
    return true;
  }
  // The index of the matching name is used as button and tip index too, so the order of
  // kGotoSections must agree with the button numbering.
  for (int i = 0; i < 8; ++i) {
    if (name == kGotoSections[i]) {
      ReadButtonSection(i, kGotoType, section);
      return true;
    }
  }
  if (!m_PageScene) return false;
  if (name == "#button_return") {
    ReadButtonSection(kButtonReturn, kReturnType, section);
    return true;
  }
  if (name == "#button_init") {
    // With makeButton false only the tip of this section is used; image, place and cells are read
    // but not applied.
    ReadButtonSection(kButtonInit, 0, section, false);
    return true;
  }
  if (name == "#page_show_object") {
    ReadPageShow(section);
    return true;
  }
  int k = PageSuffix(name, "#button_category_page");
  if (k >= 0) {
    ReadButtonSection(kButtonCategory + k, kCategoryType, section);
    return true;
  }
  k = PageSuffix(name, "#button_sub_page");
  if (k >= 0) {
    ReadButtonSection(kButtonSubPage + k, kSubPageType, section);
    return true;
  }
  return false;
}

// The caller owns the returned sprite; null means that the image could not be created. The section
// is skipped to its end before that is tried, so a bad image doesn't disturb the reading of the
// next section.
CDivideSprite* CMenuSceneBase::ReadCellPicture(CMenuSectionReader& section, int bright) {
  std::string file;
  int x = 0, y = 0, cols = 0, rows = 0, col = 0, row = 0;
  if (section.Next()) file = section.Text(0);
  if (section.Next()) x = section.Int(0), y = section.Int(1);
  if (section.Next()) cols = section.Int(0), rows = section.Int(1);
  if (section.Next()) col = section.Int(0), row = section.Int(1);
  section.SkipRest();
  CDivideSprite* sprite = new CDivideSprite(GetCache());
  if (!sprite->Create(file, true, cols, rows)) {
    delete sprite;
    return nullptr;
  }
  sprite->SetPos(x, y);
  sprite->SetNum(col, row);
  sprite->SetBright(bright);
  return sprite;
}

void CMenuSceneBase::ReadObject(CMenuSectionReader& section) {
  // Null is never stored, which lets the loops over m_Decorations go without a test.
  if (CDivideSprite* sprite = ReadCellPicture(section, 255)) m_Decorations.push_back(sprite);
}

void CMenuSceneBase::ReadPageShow(CMenuSectionReader& section) {
  // The start values make a section without a place line fail the range check below.
  int c = -1, s = -1;
  if (section.Next()) c = section.Int(0), s = section.Int(1);
  // Read before the place is checked, so that the section's lines are consumed either way.
  // Brightness 0 keeps the picture dark until ShowSubPage selects it.
  CDivideSprite* sprite = ReadCellPicture(section, 0);
  // The table has ten category pages of ten sub pages: another place is no slot.
  if (c < 0 || c >= kPages || s < 0 || s >= kPages) {
    LogPrintf("CMenuSceneBase::ReadPageShow() page outside 0..9 ignored[category:%d][sub:%d]", c, s);
    delete sprite;
    return;
  }
  // Category 2, sub page 3 is slot 23. A place given twice keeps the later picture, and a later
  // one that failed to load leaves the slot empty.
  CDivideSprite*& slot = m_pPageShow[c * kPages + s];
  delete slot;
  slot = sprite;
}

// Reads the whole section before i is checked, so a refused index still leaves the reader at the
// section's end.
void CMenuSceneBase::ReadButtonSection(int i, int type, CMenuSectionReader& section, bool makeButton) {
  MenuButtonLayout layout;
  layout.Read(section);
  if (i < 0 || i >= kTipSlots) return;
  if (makeButton && i < kButtons && m_pButtons[i]) {
    m_pButtons[i]->Create(type, layout.file, true, layout.cols, layout.rows, layout.cells);
    m_pButtons[i]->SetPos(layout.x, layout.y);
    m_pButtons[i]->SetBright(255);
  }
  SetTip(i, layout.tipFile, layout.tipX, layout.tipY, layout.tipKind);
}

CAppearEffect* CMenuSceneBase::MakeTipPicture(int kind) {
  // Maps the kind number of the layout to an effect object that the caller must delete. An unknown
  // kind gives null, which SetTip has to handle.
  switch (kind) {
    case 0:
      return new CPlainAppearEffect;
    case 1:
      return new CAppearEffect01;
    case 2:
      return new CAppearEffect21;
    case 3:
      return new CAppearEffect19;
    case 4:
      return new CAppearEffect25;
    case 5:
      return new CAppearEffect23;
    default:
      return nullptr;
  }
}

void CMenuSceneBase::ClearTip(int i) {
  TipSlot& slot = m_Tips[i];
  // The picture is deleted before its image is released, because SetSource tied it to that image.
  delete slot.picture;
  slot.picture = nullptr;
  if (slot.image) GetCache()->Release(slot.image);
  slot.image = nullptr;
  slot.name.clear();
  slot.shared = -1;
}

void CMenuSceneBase::SetTip(int i, const std::string& file, int x, int y, int kind) {
  if (i < 0 || i >= kTipSlots) return;
  // The old picture goes with the old image: a slot read again never keeps a
  // picture over an image it gave back.
  ClearTip(i);
  TipSlot& slot = m_Tips[i];
  // Buttons with the same tip file at the same place use one picture. Only slots that hold a
  // picture are matched, so shared names an owner and not another sharer; SwitchTips follows it
  // just one step.
  for (int j = 0; j < kTipSlots; ++j) {
    const TipSlot& other = m_Tips[j];
    if (other.picture && other.name == file) {
      const POINT p = other.picture->GetPosition();
      if (p.x == x && p.y == y) slot.shared = j;
    }
  }
  if (slot.shared != -1) return;
  if (file.empty()) return;
  slot.image = GetCache()->Acquire(file, false, kColourKey);
  if (!slot.image) return;
  slot.name = file;
  slot.picture = MakeTipPicture(kind);
  // The image goes back to the cache here, so a slot that keeps an image also has a picture.
  if (!slot.picture) {
    LogPrintf("CMenuSceneBase::SetTip() appear kind outside 0..5[slot:%d][kind:%d]", i, kind);
    GetCache()->Release(slot.image);
    slot.image = nullptr;
    slot.name.clear();
    return;
  }
  slot.picture->SetSource(slot.image);
  slot.picture->SetPosition(x, y);
  slot.picture->SetAlpha(255);
  slot.picture->SetDuration(kTipFrames);
  // Stays hidden until SwitchTips shows it for a hovered button.
  slot.picture->SetHidden();
}

// ---- pages -------------------------------------------------------------------

void CMenuSceneBase::ShowCategoryPage(int c) {
  // Clamped to the nearest page: -1 becomes 0 and 10 becomes 9.
  if (c < 0) c = 0;
  if (c >= kPages) c = kPages - 1;
  int n = GetSubPageCount(c);
  // A category without sub pages is treated as having one, so that button 0 stays enabled and
  // ShowSubPage(0) has something to select.
  if (n < 1) n = 1;
  for (int k = 0; k < kPages; ++k) {
    CButtonSprite* b = m_pButtons[kButtonCategory + k];
    if (k == c)
      b->PushDown();
    else
      b->PushUp();
  }
  for (int k = 0; k < kPages; ++k) {
    CButtonSprite* b = m_pButtons[kButtonSubPage + k];
    if (k < n) {
      b->PushUp();
      b->SetBright(255);
    } else {
      b->Disable();
      b->SetBright(0);
    }
  }
  // Must be set before ShowSubPage, which uses it to pick the page picture and to fill the page.
  m_CategoryPage = c;
  ShowSubPage(0);
}

void CMenuSceneBase::ShowSubPage(int s) {
  if (s < 0) s = 0;
  for (int k = 0; k < kPages; ++k) {
    CButtonSprite* b = m_pButtons[kButtonSubPage + k];
    // Buttons past the category's sub page count were disabled by ShowCategoryPage and must keep
    // that state.
    if (b->IsDisable()) continue;
    if (k == s)
      b->PushDown();
    else
      b->PushUp();
  }
  m_SubPage = s;
  // The test of s against kPages stops a run into the next category: s = 10 in category 0 would
  // otherwise light slot 10, which is category 1, sub page 0.
  for (int j = 0; j < kPageShowSlots; ++j)
    if (m_pPageShow[j]) m_pPageShow[j]->SetBright(s < kPages && j == s + m_CategoryPage * kPages ? 255 : 0);
  FillPage(m_CategoryPage, s);
}

// ---- Update -------------------------------------------------------------------

void CMenuSceneBase::Update() {
  // The box is updated before the buttons, so its state in this frame decides whether they get
  // input. The functions that act on IsPushDown come after UpdateButtons, which produces those
  // edges.
  UpdateFirst();
  UpdateBox();
  if (m_Exiting) {
    m_ExitFade.StepForward();
    // The fade stays at its end in later frames; m_QuitSent keeps Quit from being called again.
    if (m_ExitFade.IsAtEnd() && !m_QuitSent) {
      m_QuitSent = true;
      if (IApp* app = m_pGameSystem->GetApp()) app->Quit();
    }
  }
  UpdateBeforeParts();
  for (CDivideSprite* d : m_Decorations) d->Update();
  for (CDivideSprite* p : m_pPageShow)
    if (p) p->Update();
  for (TipSlot& t : m_Tips)
    if (t.picture) t.picture->Update();
  UpdateParts();
  UpdateCancel();
  UpdateControls();
  // Worked out after the cancel and control steps, so a box opened or closed there already counts
  // in this frame.
  const bool inputOn = !InTransition() && !IsBoxBlocking() && !m_Exiting && !IsBusy();
  if (!UpdateButtons(inputOn)) HideTips(kTipSlots);
  UpdateBoxButtons();
  if (m_PageScene) UpdatePageButtons();
  UpdateGotoButtons();
  UpdateOwnButtons();
}

void CMenuSceneBase::UpdateBox() {
  if (!m_pBox) return;
  if (InTransition() || m_Exiting || IsBusy()) {
    // Input is withheld by a far position without a click, while Update below still runs and lets
    // the box animation go on.
    m_pBox->UpdateInput(-9999, -9999, false);
  } else {
    const POINT m = GetMousePos();
    m_pBox->UpdateInput(m.x, m.y, IsClick());
  }
  m_pBox->Update();
}

void CMenuSceneBase::UpdateCancel() {
  if (!IsCancel() || InTransition() || m_Exiting || IsBusy()) return;
  // A cancel during the animation is dropped. Without this, one pressed while the box closes would
  // go on to ReturnScene and leave the menu.
  if (m_pBox && m_pBox->IsAnimating()) return;
  m_pGameSystem->PlayCancelSound();
  if (m_pBox && m_pBox->IsOpen()) {
    m_pBox->Close();
    // Both buttons are released with the box, so that neither stays down after the question was
    // cancelled.
    m_pButtons[kButtonGotoTitle]->PushUp();
    m_pButtons[kButtonGotoExit]->PushUp();
    OnBoxClosed();
    return;
  }
  m_pGameSystem->ReturnScene(kMenuTransition, kMenuFrames);
}

// Returns whether the mouse is over a button that counts as hovered; Update hides the tips when it
// is not. Where buttons overlap, the one with the lowest index wins and the later ones get a
// position outside.
bool CMenuSceneBase::UpdateButtons(bool inputOn) {
  const POINT m = GetMousePos();
  const bool click = IsClick();
  const bool transition = InTransition();
  bool blocked = false, hovered = false;
  for (int i = 0; i < kButtons; ++i) {
    CButtonSprite* b = m_pButtons[i];
    if (!b) continue;
    if (inputOn && !blocked)
      b->UpdateInput(m.x, m.y, click);
    else
      b->UpdateInput(-1, -1, false);
    // Types 0 and 3 are plain. Once pushed, such a button, for example that of the current page,
    // no longer counts as hovered and doesn't block those behind it. The rectangle test ignores
    // inputOn, so a tip isn't hidden here merely because input went off under a resting mouse.
    const int plain = b->GetType() % 3 == 0;
    if (PointInRect(b->GetHitRect(), m) && !(b->IsPush() && plain)) {
      blocked = true;
      hovered = true;
    }
    b->Update();
    // Sprites still advance during a transition, but sounds and tip changes are left out.
    if (transition) continue;
    if (b->IsIntersectMouseFirst()) {
      m_pGameSystem->PlayCursorSound();
      SwitchTips(i, kTipSlots);
    }
    if (b->IsPushDown()) m_pGameSystem->PlayDecideSound();
  }
  return hovered;
}

void CMenuSceneBase::SwitchTips(int i, int count, bool onlyHidden) {
  if (count > kTipSlots) count = kTipSlots;
  // Marks each picture: 1 show, 2 hide, 0 leave alone. Show wins over hide, which sharing needs:
  // if slot 5 shares the picture of slot 2 and is hovered, slot 2 first marks it 2, then slot 5
  // turns that into 1. If slot 2 is hovered, the later slot 5 can't overwrite the 1.
  int labels[kTipSlots] = {};
  for (int j = 0; j < count; ++j) {
    int t = j;
    if (!m_Tips[j].image && m_Tips[j].shared != -1) t = m_Tips[j].shared;
    if (t < 0 || t >= kTipSlots || !m_Tips[t].picture) continue;
    if (j == i)
      labels[t] = 1;
    else if (labels[t] != 1)
      labels[t] = 2;
  }
  for (int t = 0; t < kTipSlots; ++t) {
    CAppearEffect* p = m_Tips[t].picture;
    if (!p || labels[t] == 0) continue;
    if (labels[t] == 1) {
      // With onlyHidden set, a picture on its way out is left to finish; otherwise it is shown
      // again at once.
      if (p->GetState() == CAppearEffect::kHidden || (!onlyHidden && p->IsDisappearing())) p->Show();
    } else if (p->IsVisible() && !p->IsDisappearing()) {
      p->Hide();
    }
  }
}

void CMenuSceneBase::HideTips(int count) {
  if (count > kTipSlots) count = kTipSlots;
  for (int t = 0; t < count; ++t) {
    CAppearEffect* p = m_Tips[t].picture;
    if (p && p->IsVisible() && !p->IsDisappearing()) p->Hide();
  }
}

void CMenuSceneBase::OpenBox(int kind) {
  if (!m_pBox) return;
  // Kept because the answer arrives in a later frame and UpdateBoxButtons chooses the action by
  // it.
  m_BoxKind = kind;
  m_pBox->Load(kind);
  m_pBox->Open();
}

void CMenuSceneBase::UpdateBoxButtons() {
  if (!m_pBox) return;
  for (int b = 0; b < 2; ++b)
    if (m_pBox->IsIntersectMouseFirstButton(b)) m_pGameSystem->PlayCursorSound();
  // Button 0 is yes and button 1 is no. Yes handles the exit and title questions here and passes
  // any other kind to OnBoxYes; it doesn't close the box itself, as no does.
  if (m_pBox->IsPushDownButton(0)) {
    m_pGameSystem->PlayDecideSound();
    if (m_BoxKind == kBoxExit)
      StartExit();
    else if (m_BoxKind == kBoxTitle)
      m_pGameSystem->JumpTitle();
    else
      OnBoxYes(m_BoxKind);
  }
  if (m_pBox->IsPushDownButton(1)) {
    m_pGameSystem->PlayDecideSound();
    m_pBox->Close();
    m_pButtons[kButtonGotoTitle]->PushUp();
    m_pButtons[kButtonGotoExit]->PushUp();
    OnBoxClosed();
  }
}

void CMenuSceneBase::UpdatePageButtons() {
  for (int k = 0; k < kPages; ++k)
    if (m_pButtons[kButtonCategory + k]->IsPushDown()) ShowCategoryPage(k);
  for (int k = 0; k < kPages; ++k)
    if (m_pButtons[kButtonSubPage + k]->IsPushDown()) ShowSubPage(k);
}

void CMenuSceneBase::UpdateGotoButtons() {
  for (int i = 0; i < 6; ++i)
    if (m_pButtons[i]->IsPushDown()) m_pGameSystem->JumpSystemScene(kGotoKinds[i], kMenuTransition, kMenuFrames);
  // Title and exit ask first only when there is a box and setting 14 is on; otherwise they act at
  // once.
  const bool confirm = m_pBox && ConfigValue(14) != 0;
  if (m_pButtons[kButtonGotoTitle]->IsPushDown()) {
    if (confirm)
      OpenBox(kBoxTitle);
    else
      m_pGameSystem->JumpTitle();
  }
  if (m_pButtons[kButtonGotoExit]->IsPushDown()) {
    if (confirm)
      OpenBox(kBoxExit);
    else
      StartExit();
  }
  if (m_PageScene && m_pButtons[kButtonReturn]->IsPushDown())
    m_pGameSystem->ReturnScene(kMenuTransition, kMenuFrames);
}

void CMenuSceneBase::StartExit() {
  // Only starts the exit: Update steps the fade from clear to black and quits at its end.
  // m_Exiting blocks input meanwhile, so the exit can't be cancelled from the menu.
  m_ExitFade.Set(0, 255, kExitFadeFrames);
  m_Exiting = true;
  if (CScriptPlayer* p = m_pGameSystem->GetScriptPlayer()) p->FadeOutAllSounds(kFadeOutMs);
  if (CScriptPlayer* p = m_pGameSystem->GetReplayScriptPlayer()) p->FadeOutAllSounds(kFadeOutMs);
}

// ---- Draw ---------------------------------------------------------------------

void CMenuSceneBase::Draw() {
  // The order is the stacking order: later items cover earlier ones. The exit fade therefore
  // darkens the box too, and the overlay of the derived scene lies on top of it.
  DrawBackground();
  for (CDivideSprite* d : m_Decorations) d->Draw();
  for (CDivideSprite* p : m_pPageShow)
    if (p) p->Draw();
  for (CButtonSprite* b : m_pButtons)
    if (b) b->Draw();
  DrawParts();
  // Setting 13 suppresses only the drawing; the tip states go on being updated.
  if (ConfigValue(13) != 0) {
    DrawTips(kTipSlots);
    DrawPartTips();
  }
  if (m_pBox) m_pBox->Draw();
  if (m_Exiting) DrawFade(m_ExitFade.GetValue());
  DrawOverlay();
}

void CMenuSceneBase::DrawTips(int count) {
  if (count > kTipSlots) count = kTipSlots;
  for (int t = 0; t < count; ++t)
    if (m_Tips[t].picture) m_Tips[t].picture->Draw();
}

void CMenuSceneBase::DrawFade(int alpha) {
  CRendererFacade* renderer = m_pGameSystem->GetRenderer();
  if (!renderer) return;
  // The alpha is shifted into the top byte, where a larger value would lose its high bits: 300
  // would come out as 44, a faint tint instead of solid black.
  if (alpha < 0) alpha = 0;
  if (alpha > 255) alpha = 255;
  DrawColouredRect(renderer->GetDevice(), 0.0f, 0.0f, float(m_WindowWidth), float(m_WindowHeight),
                   D3DCOLOR(uint32_t(alpha) << 24));
}

// ---- Restore, Pause, Resume, End ------------------------------------------------

void CMenuSceneBase::Restore() {
  if (m_pBox) m_pBox->Restore();
  for (CDivideSprite* d : m_Decorations) d->Restore();
  for (CDivideSprite* p : m_pPageShow)
    if (p) p->Restore();
  for (CButtonSprite* b : m_pButtons)
    if (b) b->Restore();
  for (TipSlot& t : m_Tips)
    if (t.picture) t.picture->Restore();
  RestoreParts();
}

void CMenuSceneBase::Pause() {
  if (m_pBox) m_pBox->Pause();
  for (CDivideSprite* d : m_Decorations) d->Pause();
  for (CDivideSprite* p : m_pPageShow)
    if (p) p->Pause();
  for (CButtonSprite* b : m_pButtons)
    if (b) b->Pause();
  for (TipSlot& t : m_Tips)
    if (t.picture) t.picture->Pause();
  PauseParts();
}

void CMenuSceneBase::Resume() {
  if (m_pBox) m_pBox->Resume();
  for (CDivideSprite* d : m_Decorations) d->Resume();
  for (CDivideSprite* p : m_pPageShow)
    if (p) p->Resume();
  for (CButtonSprite* b : m_pButtons)
    if (b) b->Resume();
  for (TipSlot& t : m_Tips)
    if (t.picture) t.picture->Resume();
  ResumeParts();
}

void CMenuSceneBase::End() {
  // The derived scene frees its parts first, while the common objects still exist.
  EndParts();
  FreeCommon();
  if (m_Listening) m_pGameSystem->RemoveSystemDataListener(this);
  m_Listening = false;
}

// Can run again without harm, as each pointer is nulled and the list emptied. The destructor may
// get here without a game system; then there is no cache to give images back to, hence the test.
void CMenuSceneBase::FreeCommon() {
  delete m_pBox;
  m_pBox = nullptr;
  for (CDivideSprite* d : m_Decorations) delete d;
  m_Decorations.clear();
  for (CButtonSprite*& b : m_pButtons) {
    delete b;
    b = nullptr;
  }
  for (CDivideSprite*& p : m_pPageShow) {
    delete p;
    p = nullptr;
  }
  for (int t = 0; t < kTipSlots; ++t) {
    delete m_Tips[t].picture;
    m_Tips[t].picture = nullptr;
    if (m_Tips[t].image && m_pGameSystem) m_pGameSystem->GetImageCache().Release(m_Tips[t].image);
    m_Tips[t].image = nullptr;
  }
}
