/*
 * Runs a list of music tracks as a grid of buttons with a small player. CreateParts makes the
 * track buttons and the sound object, ReadSection takes in the layout, and FinishStart fills the
 * first page and puts the player in the stopped state. Track clicks are handled in UpdateParts and
 * player buttons in UpdateOwnButtons; both lead to Select and the playback methods, which share
 * m_Current, m_OrderPos, m_Playing and m_Paused. UpdateControls takes the player buttons out of
 * m_pButtons and UpdateOwnButtons puts them back, so the two must run as a pair in that order.
 */
#include "scenes/system/sound_view_scene.h"

#include <algorithm>

#include "adv/script_player.h"
#include "foundation/random.h"
#include "foundation/sjis_string.h"
#include "scripting/game_system.h"
#include "sound/sound_object.h"
#include "ui/appear_effect.h"
#include "ui/button_sprite.h"
#include "ui/message_box_dialog.h"

namespace {

struct OwnButton {
  int index;
  const char* section;
  int type;
};
// The indices must stay consecutive from kButtonPlay, because the update loops reach these buttons
// as kButtonPlay + k. The type also matters later: UpdateControls tests it modulo 3.
const OwnButton kOwnButtons[CSoundViewScene::kPlayerButtons] = {
    {30, "#button_play", 3}, {31, "#button_pause", 3},  {32, "#button_stop", 3},   {33, "#button_prev", 4},
    {34, "#button_next", 4}, {35, "#button_random", 5}, {36, "#button_repeat", 5},
};
// Same order as the enum below: the position here is the index into m_pStates, and GetShownState
// returns that index.
const char* const kStateSections[3] = {"#state_play", "#state_pause", "#state_stop"};
enum { kStatePlay = 0, kStatePause = 1, kStateStop = 2 };
constexpr int kMusicVolume = 8;
constexpr int kVolumeScale = 10;
constexpr int kConfirmations = 14;
constexpr int kFarPoint = -1;

// The shuffle's generator: made on first use, kept for the run.
CRandom& ShuffleRandom() {
  static CRandom random;
  return random;
}

}  // namespace

CSoundViewScene::~CSoundViewScene() { FreeParts(); }

std::unique_ptr<CSoundObject> CSoundViewScene::CreateMusicSound() { return std::make_unique<CSoundObject>(); }

int CSoundViewScene::EntryCount() const { return int(GetSystemData().GetSoundViewTable().size()); }

bool CSoundViewScene::IsUnlocked(int i) const {
  const std::vector<int32_t>& flags = GetSystemData().m_SoundFlags;
  // An entry past the flag table has no flag: locked.
  return i >= 0 && i < EntryCount() && size_t(i) < flags.size() && flags[size_t(i)] != 0;
}

int CSoundViewScene::GetSlotsPerPage() const { return MenuFrameCount(m_Cols, m_Rows); }

// Each pointer is nulled after its delete because this runs twice in a normal life, from EndParts
// and again from the destructor. The sound object is not touched here; its unique_ptr frees it.
void CSoundViewScene::FreeParts() {
  for (CButtonSprite*& b : m_pTracks) {
    delete b;
    b = nullptr;
  }
  for (CDivideSprite*& s : m_pStates) {
    delete s;
    s = nullptr;
  }
  delete m_pTitle;
  m_pTitle = nullptr;
}

// ---- Start --------------------------------------------------------------------

void CSoundViewScene::CreateParts() {
  for (CButtonSprite*& b : m_pTracks) b = new CButtonSprite(GetCache());
  m_pMusic = CreateMusicSound();
  // The game's sounds fade away while the music room is open, also when its
  // layout cannot be read (the leave step brings them back).
  if (CScriptPlayer* p = m_pGameSystem->GetScriptPlayer()) p->FadeOutAllSounds(kPlayersFadeMs);
  if (CScriptPlayer* p = m_pGameSystem->GetReplayScriptPlayer()) p->FadeOutAllSounds(kPlayersFadeMs);
}

bool CSoundViewScene::ReadSection(const std::string& name, CMenuSectionReader& section) {
  if (name == "#page_sound") {
    // The comma joins both assignments under the if, so a missing line leaves both values as they
    // were, 0 on a first read.
    if (section.Next()) m_Cols = section.Int(0), m_Rows = section.Int(1);
    if (section.Next()) m_X = section.Int(0), m_Y = section.Int(1);
    if (section.Next()) m_Dx = section.Int(0), m_Dy = section.Int(1);
    if (section.Next()) m_TitleX = section.Int(0), m_TitleY = section.Int(1);
    section.SkipRest();
    return true;
  }
  for (const OwnButton& b : kOwnButtons) {
    if (name == b.section) {
      ReadButtonSection(b.index, b.type, section);
      return true;
    }
  }
  for (int s = 0; s < 3; ++s) {
    if (name == kStateSections[s]) {
      ReadState(s, section);
      return true;
    }
  }
  return false;
}

void CSoundViewScene::ReadState(int s, CMenuSectionReader& section) {
  // Frees the earlier picture, so a section that appears twice ends with the last one and leaks
  // nothing.
  delete m_pStates[s];
  m_pStates[s] = ReadCellPicture(section, 255);
}

void CSoundViewScene::FinishStart() {
  Shuffle();
  m_pButtons[kButtonGotoSoundView]->PushDown();
  ShowCategoryPage(0);
  // Needs the sound object from CreateParts, since StopState uses m_pMusic without a null test.
  StopState();
  if (GetSystemData().IsSoundViewEmpty()) {
    for (int k = 0; k < kPages; ++k) m_pButtons[kButtonCategory + k]->Disable();
    for (int k = 0; k < kPages; ++k) {
      m_pButtons[kButtonSubPage + k]->Disable();
      m_pButtons[kButtonSubPage + k]->Release();
    }
    // Comes after StopState, which itself pushes and releases some of these buttons; with an empty
    // list the disabling has to be the last word.
    for (int i = kButtonPlay; i <= kButtonRepeat; ++i) m_pButtons[i]->Disable();
  }
}

// ---- pages --------------------------------------------------------------------

int CSoundViewScene::GetSubPageCount(int) {
  const int per = GetSlotsPerPage();
  if (per < 1) return 1;
  const int n = EntryCount();
  const int pages = n / per + (n % per ? 1 : 0);
  return pages < 1 ? 1 : pages;
}

void CSoundViewScene::FillPage(int, int page) {
  // All slots are released first, so those skipped below, locked or past the end of the list, do
  // not keep a button from the previous page.
  for (CButtonSprite* b : m_pTracks) b->Release();
  const int per = GetSlotsPerPage();
  const std::vector<SoundViewEntry>& table = GetSystemData().GetSoundViewTable();
  for (int j = 0; j < per; ++j) {
    const int i = page * per + j;
    if (i >= int(table.size())) break;
    if (!IsUnlocked(i)) continue;
    const SoundViewEntry& e = table[size_t(i)];
    int cells[10];
    // Flattens the five pairs into ten numbers: pair k goes to cells 2k and 2k + 1, so pair 3
    // fills cells 6 and 7.
    for (int k = 0; k < 5; ++k) cells[2 * k] = e.pairs[k][0], cells[2 * k + 1] = e.pairs[k][1];
    CButtonSprite* b = m_pTracks[j];
    b->Create(0, e.text1, true, e.value1, e.value2, cells);
    // The quotient by the rows is the column and the remainder the row. With 4 rows, slot 5 is
    // column 1, row 1, at m_X + m_Dx, m_Y + m_Dy.
    b->SetPos(m_X + (j / m_Rows) * m_Dx, m_Y + (j % m_Rows) * m_Dy);
    b->SetBright(255);
    // The buttons were just rebuilt, so the chosen track has to be marked again when its page
    // comes back into view.
    if (i == m_Current) b->PushDown();
  }
}

// ---- the player -----------------------------------------------------------------

void CSoundViewScene::Shuffle() {
  const int n = EntryCount();
  m_Order.resize(size_t(n));
  for (int i = 0; i < n; ++i) m_Order[size_t(i)] = i;
  // Only swaps are made, so each index stays in the order exactly once. For an empty list the loop
  // does not run and Random is not called with 0.
  for (int i = 0; i < n; ++i) std::swap(m_Order[size_t(i)], m_Order[ShuffleRandom().Random(uint32_t(n))]);
}

// An index out of range is ignored, which lets callers pass m_Current even while it is -1.
void CSoundViewScene::PlayTrack(int i) {
  if (i < 0 || i >= EntryCount() || !m_pMusic) return;
  m_pMusic->Open(GetSystemData().GetSoundViewTable()[size_t(i)].name.c_str());
  m_pMusic->SetVolume(ConfigValue(kMusicVolume) * kVolumeScale);
  m_pMusic->SetPan(0);
  m_pMusic->Play(false, 0.0);
}

void CSoundViewScene::OpenTrack(int i) {
  if (i < 0 || i >= EntryCount() || !m_pMusic) return;
  m_pMusic->Open(GetSystemData().GetSoundViewTable()[size_t(i)].name.c_str());
}

// Makes an entry current: turns to its page, marks its button, finds its place in the shuffled
// order and rebuilds the title. -1 clears the choice, and other values are clamped, so 99 in a
// list of 30 becomes 29. Locks are not tested here; StartPlayback, Previous and Next test them
// before calling.
void CSoundViewScene::Select(int i) {
  if (i == -1) {
    for (CButtonSprite* b : m_pTracks) b->PushUp();
    m_Current = -1;
    m_OrderPos = 0;
    return;
  }
  const int n = EntryCount();
  if (n < 1) return;
  i = std::clamp(i, 0, n - 1);
  const int per = GetSlotsPerPage();
  if (per < 1) return;
  const int page = i / per;
  // The page turns before the buttons are marked, because FillPage releases and rebuilds them and
  // a mark set earlier would be lost.
  if (page != m_SubPage) ShowSubPage(page);
  const int slot = i - page * per;
  for (int j = 0; j < kTrackButtons; ++j) {
    if (j == slot)
      m_pTracks[j]->PushDown();
    else
      m_pTracks[j]->PushUp();
  }
  m_Current = i;
  auto at = std::find(m_Order.begin(), m_Order.end(), i);
  // Random stepping continues from here. If the order is 2, 0, 1 and entry 0 is chosen, the
  // position is 1 and Next tries entry 1.
  m_OrderPos = at == m_Order.end() ? 0 : int(at - m_Order.begin());
  delete m_pTitle;
  m_pTitle = new CDivideSprite(GetCache());
  if (m_pTitle->Create(GetSystemData().GetSoundViewTable()[size_t(i)].text2, true, 1, 1)) {
    m_pTitle->SetPos(m_TitleX, m_TitleY);
    m_pTitle->SetBright(255);
  } else {
    // A title that cannot be made becomes null, which the update and draw code skip.
    delete m_pTitle;
    m_pTitle = nullptr;
  }
  // Paused has to be tested first, because m_Playing stays true during a pause. A paused player
  // only opens the new track and waits for the play button; a stopped one does neither, so just
  // the mark and title change.
  if (m_Paused)
    OpenTrack(i);
  else if (m_Playing)
    PlayTrack(i);
}

void CSoundViewScene::StartPlayback() {
  const int n = EntryCount();
  if (m_Current == -1) {
    // A fresh shuffle makes the opening track differ between runs of random mode, and it also
    // sizes m_Order to n before the loop indexes it.
    if (m_Random) Shuffle();
    for (int k = 0; k < n; ++k) {
      const int i = m_Random ? m_Order[size_t(k)] : k;
      if (IsUnlocked(i)) {
        Select(i);
        break;
      }
    }
  }
  // Tested before the flags change below; afterwards a pause could no longer be told from a stop
  // and the track would begin anew.
  if (m_Paused)
    m_pMusic->Replay();
  else
    PlayTrack(m_Current);
  m_pButtons[kButtonPlay]->PushDown();
  m_pButtons[kButtonPause]->PushUp();
  m_pButtons[kButtonStop]->PushUp();
  m_Playing = true;
  m_Paused = false;
}

void CSoundViewScene::PausePlayback() {
  m_pButtons[kButtonPlay]->PushUp();
  m_pButtons[kButtonPause]->PushDown();
  m_pMusic->Pause();
  // m_Playing is left as it is, so a pause is both flags set. UpdateParts and GetShownState rely
  // on m_Paused overriding it.
  m_Paused = true;
}

// Leaves m_Current alone, so play after a stop starts the same track again and the stop picture is
// shown for it.
void CSoundViewScene::StopState() {
  m_pMusic->Stop();
  m_pButtons[kButtonPlay]->PushUp();
  m_pButtons[kButtonPause]->Disable();
  m_pButtons[kButtonStop]->PushDown();
  m_Playing = false;
  m_Paused = false;
  Shuffle();
}

void CSoundViewScene::StopPlayback() { StopState(); }

// Steps back to the nearest unlocked entry, wrapping at the start. With 5 entries and entry 0
// current, it tries 4, 3, 2, 1 and finally 0 itself, so a sole unlocked track is selected again.
// With nothing chosen it searches from the end of the list, also in random mode.
void CSoundViewScene::Previous() {
  const int n = EntryCount();
  if (n < 1) return;
  if (m_Current == -1) {
    for (int i = n - 1; i >= 0; --i)
      if (IsUnlocked(i)) return Select(i);
    return;
  }
  // The size test keeps positions below n valid for m_Order; if it fails, stepping falls back to
  // list order.
  if (m_Random && int(m_Order.size()) == n) {
    int pos = m_OrderPos;
    for (int k = 0; k < n; ++k) {
      pos = pos == 0 ? n - 1 : pos - 1;
      if (IsUnlocked(m_Order[size_t(pos)])) return Select(m_Order[size_t(pos)]);
    }
    return;
  }
  int i = m_Current;
  for (int k = 0; k < n; ++k) {
    i = i == 0 ? n - 1 : i - 1;
    if (IsUnlocked(i)) return Select(i);
  }
}

// Mirror of Previous: with 5 entries and entry 3 current it tries 4, 0, 1, 2 and then 3. The loop
// ends after n steps, so a list with no unlocked entry changes nothing.
void CSoundViewScene::Next() {
  const int n = EntryCount();
  if (n < 1) return;
  if (m_Current == -1) {
    for (int i = 0; i < n; ++i)
      if (IsUnlocked(i)) return Select(i);
    return;
  }
  if (m_Random && int(m_Order.size()) == n) {
    int pos = m_OrderPos;
    for (int k = 0; k < n; ++k) {
      pos = pos == n - 1 ? 0 : pos + 1;
      if (IsUnlocked(m_Order[size_t(pos)])) return Select(m_Order[size_t(pos)]);
    }
    return;
  }
  int i = m_Current;
  for (int k = 0; k < n; ++k) {
    i = i == n - 1 ? 0 : i + 1;
    if (IsUnlocked(i)) return Select(i);
  }
}

void CSoundViewScene::Leave() {
  if (m_Left) return;
  // Several paths can ask to leave, some on successive frames while m_Exiting holds; without the
  // flag each call would start the fades over.
  m_Left = true;
  if (m_pMusic) m_pMusic->FadeOut(kLeaveFadeMs);
  if (CScriptPlayer* p = m_pGameSystem->GetScriptPlayer()) p->FadeInAllSounds(kPlayersFadeMs);
  if (CScriptPlayer* p = m_pGameSystem->GetReplayScriptPlayer()) p->FadeInAllSounds(kPlayersFadeMs);
}

void CSoundViewScene::OnSystemDataChanged(CSystemData& data) {
  if (m_pMusic) m_pMusic->SetVolume(data.ConfigData[kMusicVolume] * kVolumeScale);
}

// ---- Update ---------------------------------------------------------------------

void CSoundViewScene::UpdateParts() {
  for (CDivideSprite* s : m_pStates)
    if (s) s->Update();
  if (m_pTitle) m_pTitle->Update();
  // The end of a track: the same again, or the next in repeat and random mode.
  if (m_Playing && !m_Left && !m_Paused && !m_pMusic->IsPlay()) {
    if (m_Repeat || m_Random) Next();
    PlayTrack(m_Current);
  }
  // The frame's right-click return comes next: it returns when the cancel
  // comes with nothing in the way and no box to close.
  if (IsCancel() && !InTransition() && !m_Exiting && !IsBusy() && !IsBoxBlocking()) Leave();
  const bool inputOn = !InTransition() && !IsBoxBlocking() && !m_Exiting;
  const POINT m = inputOn ? GetMousePos() : POINT{kFarPoint, kFarPoint};
  const bool click = inputOn && IsClick();
  const int per = GetSlotsPerPage();
  for (int j = 0; j < kTrackButtons; ++j) {
    CButtonSprite* b = m_pTracks[j];
    b->UpdateInput(m.x, m.y, click);
    b->Update();
    if (!InTransition() && b->IsPushDown()) {
      // Slot to entry: on page 2 with 20 slots, slot 3 is entry 43. Select starts the track itself
      // when the player is running, so StartPlayback is needed only from the stopped state.
      Select(m_SubPage * per + j);
      if (!m_Playing) StartPlayback();
    }
  }
}

void CSoundViewScene::UpdateControls() {
  // The player buttons take their input here, without the menu sounds.
  const bool inputOn = !InTransition() && !IsBoxBlocking() && !m_Exiting;
  const POINT m = GetMousePos();
  const bool click = IsClick();
  bool blocked = false;
  int hovered = -1;
  for (int k = 0; k < kPlayerButtons; ++k) {
    const int i = kButtonPlay + k;
    CButtonSprite* b = m_pHeldButtons[k] = m_pButtons[i];
    // The null entry keeps the button out of the frame's own loop; m_pHeldButtons is the only
    // place that still knows it until UpdateOwnButtons.
    m_pButtons[i] = nullptr;
    if (inputOn && !blocked)
      b->UpdateInput(m.x, m.y, click);
    else
      b->UpdateInput(-1, -1, false);
    const bool plain = b->GetType() % 3 == 0;
    // The first button under the mouse takes the input and the later ones get none this frame. A
    // type 3 button that is already pushed does not count (3 % 3 is 0), while types 4 and 5 leave
    // 1 and 2 and do count even when pushed.
    if (PointInRect(b->GetHitRect(), m) && !(b->IsPush() && plain)) {
      blocked = true;
      hovered = i;
    }
    b->Update();
    if (!InTransition() && b->IsIntersectMouseFirst()) SwitchTips(i, kTipSlots);
  }
  m_HeldTipSlot = -1;
  if (hovered >= 0) {
    int t = hovered;
    // A slot without an image of its own borrows the tip of the slot named in shared, so that
    // slot's picture is the one to set aside.
    if (!m_Tips[t].image && m_Tips[t].shared != -1) t = m_Tips[t].shared;
    if (m_Tips[t].picture) {
      m_HeldTipSlot = t;
      m_pHeldTip = m_Tips[t].picture;
      m_Tips[t].picture = nullptr;
    }
  }
}

void CSoundViewScene::UpdateOwnButtons() {
  // Must come first: everything below, and any other user of m_pButtons, would otherwise meet null
  // pointers.
  for (int k = 0; k < kPlayerButtons; ++k) m_pButtons[kButtonPlay + k] = m_pHeldButtons[k];
  if (m_HeldTipSlot >= 0) {
    m_Tips[m_HeldTipSlot].picture = m_pHeldTip;
    m_HeldTipSlot = -1;
    m_pHeldTip = nullptr;
  }
  // Leaving: a goto or the return button, the title or the exit that acts at
  // once, or the box's yes to either (the frame has just acted on them).
  const bool confirm = m_pBox && ConfigValue(kConfirmations) != 0;
  bool leave = m_pButtons[kButtonReturn]->IsPushDown() || m_Exiting;
  for (int i = kButtonGotoSave; i <= kButtonGotoConfig; ++i) leave = leave || m_pButtons[i]->IsPushDown();
  // With confirmation on, the title button only raises the question; leaving here already would
  // fade the music before the answer.
  if (!confirm && m_pButtons[kButtonGotoTitle]->IsPushDown()) leave = true;
  if (m_pBox && m_pBox->IsPushDownButton(0) && m_BoxKind == kBoxTitle) leave = true;
  if (leave) Leave();

  CButtonSprite* const* b = m_pButtons;
  if (b[kButtonPlay]->IsPushDown()) StartPlayback();
  if (b[kButtonPause]->IsPushDown()) PausePlayback();
  if (b[kButtonStop]->IsPushDown()) StopPlayback();
  if (b[kButtonPrev]->IsPushDown()) Previous();
  if (b[kButtonNext]->IsPushDown()) Next();
  // Random and repeat exclude each other, so switching one on releases the other button and clears
  // its flag.
  if (b[kButtonRandom]->IsPushDown()) {
    b[kButtonRandom]->PushDown();
    b[kButtonRepeat]->PushUp();
    m_Random = true;
    m_Repeat = false;
  }
  if (b[kButtonRepeat]->IsPushDown()) {
    b[kButtonRandom]->PushUp();
    b[kButtonRepeat]->PushDown();
    m_Repeat = true;
    m_Random = false;
  }
  // With both modes off, the end of a track plays the same track again.
  if (b[kButtonRandom]->IsPushUp()) {
    b[kButtonRandom]->PushUp();
    m_Random = false;
  }
  if (b[kButtonRepeat]->IsPushUp()) {
    b[kButtonRepeat]->PushUp();
    m_Repeat = false;
  }
}

// ---- Draw and the rest ------------------------------------------------------------

int CSoundViewScene::GetShownState() const {
  // Paused comes first because m_Playing is still true then.
  if (m_Paused) return kStatePause;
  if (m_Playing) return kStatePlay;
  if (m_Current != -1) return kStateStop;
  return -1;
}

void CSoundViewScene::DrawParts() {
  // The frame has drawn the decorations, page-show pictures and buttons.
  if (m_pTitle) m_pTitle->Draw();
  const int state = GetShownState();
  if (state >= 0 && m_pStates[state]) m_pStates[state]->Draw();
  for (CButtonSprite* t : m_pTracks)
    if (t) t->Draw();
}

// A state picture is null when its section was not read, and the title is null until a track is
// selected. A new sprite member needs a place in this pass, in the pause and resume passes below
// and in FreeParts.
void CSoundViewScene::RestoreParts() {
  for (CDivideSprite* s : m_pStates)
    if (s) s->Restore();
  if (m_pTitle) m_pTitle->Restore();
  for (CButtonSprite* t : m_pTracks)
    if (t) t->Restore();
}

void CSoundViewScene::PauseParts() {
  for (CDivideSprite* s : m_pStates)
    if (s) s->Pause();
  if (m_pTitle) m_pTitle->Pause();
  for (CButtonSprite* t : m_pTracks)
    if (t) t->Pause();
}

void CSoundViewScene::ResumeParts() {
  for (CDivideSprite* s : m_pStates)
    if (s) s->Resume();
  if (m_pTitle) m_pTitle->Resume();
  for (CButtonSprite* t : m_pTracks)
    if (t) t->Resume();
}

void CSoundViewScene::EndParts() { FreeParts(); }
