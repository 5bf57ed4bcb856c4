/*
 * Records show and hide requests for the window and the text, and carries them out in Update, in
 * an order that brings the panel up before the text and takes the text away before the panel. The
 * drawing and animation lie in four owned parts: panel, text, log view and wait mark. A message
 * enters through ShowMessage, which arms its voice and copies it to the log, and becomes visible
 * only after a text request. m_State mirrors what was set and carried out, so CaptureState can
 * hand it over and RestoreState can rebuild the parts from it.
 */
#include "adv/message_window.h"

#include "adv/message_button_layout.h"
#include "adv/message_log_view.h"
#include "adv/message_text.h"
#include "adv/message_window_panel.h"
#include "adv/wait_mark.h"
#include "app/app_environment.h"
#include "files/system_data.h"

namespace {

// The position in this table is the role number, so the order must match MessageButtonRole. A
// missing name would leave a null pointer at the end, which the string comparison in
// FindMessageButtonRole cannot take.
const char* const kRoleNames[kMessageButtonRoleCount] = {
    "Save", "Load", "BackSelection", "Skip", "Auto", "HideWin",
    "Config", "Title", "Exit", "BackText", "NextText", "Voice",
};

const char kButtonLayoutFile[] = "cfg\\msg_button.ini";
const char kReplayButtonLayoutFile[] = "cfg\\msg_button_playview.ini";

// Stored in plain int32_t members that start at 0, so the "none" value must stay 0 in both enums.
// There is one slot for the window and one for the text: a newer request replaces a pending one,
// and the Request* methods decide when it may.
enum WindowRequest : int32_t { kWindowNone = 0, kWindowShow, kWindowShowAtOnce, kWindowHide, kWindowHideAtOnce };
enum TextRequest : int32_t { kTextNone = 0, kTextShowTyped, kTextShowAtOnce, kTextErase, kTextClear };

// Packs an opaque ARGB colour. Each channel keeps its low eight bits, so 255, 128, 0 gives
// 0xFFFF8000, while a channel of 256 wraps to 0 instead of saturating.
uint32_t Colour(int32_t r, int32_t g, int32_t b) {
  return 0xFF000000u | uint32_t(r & 0xFF) << 16 | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF);
}

}  // namespace

// Linear search with an exact, case-sensitive match: "Skip" gives 3, "skip" gives -1.
int32_t FindMessageButtonRole(const std::string& name) {
  for (int32_t r = 0; r < kMessageButtonRoleCount; ++r) {
    if (name == kRoleNames[r]) return r;
  }
  return -1;
}

// The parts must exist before the settings and the layout are read, because both are pushed
// straight into them. A null settings pointer selects the process's map.
CMessageWindow::CMessageWindow(CSystemData* systemData, bool replay, const CSettingMap* settings)
    : m_pSystemData(systemData), m_Replay(replay) {
  m_pText = new CMessageText;
  m_pLogView = new CMessageLogView;
  m_pPanel = new CMessageWindowPanel;
  m_pWaitMark = new CWaitMark;
  m_pText->SetOwner(this);
  m_pText->SetSystemData(systemData);
  m_pLogView->SetOwner(this);
  m_pLogView->SetSystemData(systemData);
  m_pPanel->SetOwner(this);
  m_pPanel->SetSystemData(systemData);
  // The table has no initialiser in the class, and _LoadButtonLayout writes only the roles it
  // finds. Without this loop a role with no button would hold a random index instead of -1.
  for (int32_t& r : m_RoleTable) r = -1;
  _ReadSettings(settings ? *settings : GetSettings());
  _LoadButtonLayout();
  m_pLogView->SetLimit(kDefaultBacklogLimit);
  // Kept equal to the log view's limit, so that the saved backlog and the visible one drop old
  // entries at the same length.
  m_State.m_BacklogLimit = kDefaultBacklogLimit;
}

// The parts are owned here and go in the reverse order of their creation.
CMessageWindow::~CMessageWindow() {
  delete m_pWaitMark;
  delete m_pPanel;
  delete m_pLogView;
  delete m_pText;
}

// Reads the values into locals first, then hands them to the wait mark, the panel, the text and
// the log view. Nothing is kept here, so a later change to the map has no effect on this window.
void CMessageWindow::_ReadSettings(const CSettingMap& settings) {
  const std::string markFile = settings.GetString("MsgWaitMarkFilename");
  const int32_t markPattern = settings.GetInt("MsgWaitMarkPattern");
  const float markSpeed = settings.GetFloat("MsgWaitMarkSpeed");
  const int32_t markX = settings.GetInt("MsgWaitMarkPosX");
  const int32_t markY = settings.GetInt("MsgWaitMarkPosY");
  const std::string winFile = settings.GetString("MsgWinFilename");
  const int32_t winX = settings.GetInt("MsgWinPosX");
  const int32_t winY = settings.GetInt("MsgWinPosY");
  const std::string plateFile = settings.GetString("MsgWinButtonPlateFilename");
  const int32_t plateX = settings.GetInt("MsgWinButtonPlatePosX");
  const int32_t plateY = settings.GetInt("MsgWinButtonPlatePosY");
  const int32_t plateBottomX = settings.GetInt("MsgWinButtonPlateBottomPosX");
  const int32_t plateBottomY = settings.GetInt("MsgWinButtonPlateBottomPosY");
  const int32_t showType = settings.GetInt("MsgWinShowType");
  const int32_t buttonShowType = settings.GetInt("MsgWinButtonShowType");
  const int32_t nameX = settings.GetInt("MsgNamePosX");
  const int32_t nameY = settings.GetInt("MsgNamePosY");
  const int32_t textX = settings.GetInt("MsgStringPosX");
  const int32_t textY = settings.GetInt("MsgStringPosY");
  settings.GetInt("MsgFont");  // read and not used
  CMessageTextStyle style;
  style.fontQuality = settings.GetInt("MsgFontQuality");
  style.fontType = settings.GetInt("MsgFontType");
  style.fontSize = settings.GetInt("MsgFontSize");
  const uint32_t textColour =
      Colour(settings.GetInt("MsgColorR"), settings.GetInt("MsgColorG"), settings.GetInt("MsgColorB"));
  const uint32_t nameColour =
      Colour(settings.GetInt("MsgNameColorR"), settings.GetInt("MsgNameColorG"), settings.GetInt("MsgNameColorB"));
  const uint32_t logColour =
      Colour(settings.GetInt("MsgLogColorR"), settings.GetInt("MsgLogColorG"), settings.GetInt("MsgLogColorB"));
  style.charSpacing = settings.GetInt("MsgCharInterval");
  style.lineSpacing = settings.GetInt("MsgLineInterval");
  style.lineLength = settings.GetInt("MsgMaxCharNum");
  style.lineCount = settings.GetInt("MsgMaxLineNum");

  m_pWaitMark->Load(markFile, markPattern, markSpeed);
  m_pWaitMark->SetPosition(markX, markY);

  m_pPanel->SetWindowPlate(winFile, winX, winY);
  m_pPanel->SetButtonPlate(plateFile, plateX, plateY, plateBottomX, plateBottomY);
  m_pPanel->SetShowType(showType);
  m_pPanel->SetButtonShowType(buttonShowType);

  // One style object serves four calls. Font, spacing, line limits, shadow and edge stay the same
  // throughout; only colour and position change between the calls, so the order of assignments and
  // Set calls matters.
  style.shadowX = style.shadowY = 1;
  style.edgeColour = 0xFF000000u;
  style.edgeAlpha = 255;
  style.colour = nameColour;
  style.x = nameX;
  style.y = nameY;
  m_pText->SetNameStyle(style);
  style.colour = textColour;
  style.x = textX;
  style.y = textY;
  m_pText->SetTextStyle(style);
  // The log view uses a single colour for name and text, but the same positions as the live
  // message, so an old entry appears exactly where the current one stands.
  style.colour = logColour;
  style.x = nameX;
  style.y = nameY;
  m_pLogView->SetNameStyle(style);
  style.x = textX;
  style.y = textY;
  m_pLogView->SetTextStyle(style);
}

void CMessageWindow::_LoadButtonLayout() {
  std::vector<MessageButtonSection> sections;
  ReadMessageButtonLayout(m_Replay ? kReplayButtonLayoutFile : kButtonLayoutFile, &sections);
  for (const MessageButtonSection& s : sections) {
    m_pPanel->AddButton(s);
    const int32_t role = FindMessageButtonRole(s.role);
    // A button with an unknown role name is still added to the panel, but no role query can reach
    // it. When two sections name the same role, the later one takes the entry and the earlier
    // button loses its role.
    if (role >= 0) m_RoleTable[role] = s.index;
  }
}

// ---- frame --------------------------------------------------------------------

void CMessageWindow::Start() {
  m_pPanel->Start();
  m_pWaitMark->Start();
  m_pText->Start();
  m_pLogView->Start();
}

void CMessageWindow::Update() {
  // Held by reference, so the visibility tests further down see what an erase or clear has done to
  // the sprite earlier in the same call.
  CTextSprite& text = m_pText->GetTextSprite();
  // The mark stands beside a complete text; a text still disappearing counts
  // as no longer complete.
  if (text.IsVisible() && !text.IsAppearing() && !text.IsDisappearing() && !m_pWaitMark->IsVisible()) {
    m_pWaitMark->Show();
  }
  // Window shows come before the text requests: a panel that is shown without animation is already
  // ready when the text request is tested below, and both happen in one frame.
  if (m_WindowRequest == kWindowShow) {
    m_pPanel->ShowWindow();
    m_WindowRequest = kWindowNone;
    m_State.m_WindowShown = true;
  }
  if (m_WindowRequest == kWindowShowAtOnce) {
    m_pPanel->ShowWindowAtOnce();
    m_WindowRequest = kWindowNone;
    m_State.m_WindowShown = true;
  }
  // m_TextShown turns false when the erase starts, not when the last character has gone, so a
  // state captured during the erase counts the text as hidden.
  if (m_TextRequest == kTextErase) {
    m_pWaitMark->Hide();
    m_pText->Erase();
    m_TextRequest = kTextNone;
    m_State.m_TextShown = false;
    m_pText->StopVoice();
  }
  if (m_TextRequest == kTextClear) {
    m_pWaitMark->Hide();
    m_pText->Clear();
    m_TextRequest = kTextNone;
    m_State.m_TextShown = false;
    m_pText->StopVoice();
  }
  // The request stays pending over as many frames as the erase needs, so the plate does not vanish
  // from under a text that is still fading.
  if (m_WindowRequest == kWindowHide && !text.IsVisible()) {
    m_pPanel->HideWindow();
    m_WindowRequest = kWindowNone;
    m_State.m_WindowShown = false;
  }
  if (m_WindowRequest == kWindowHideAtOnce && !text.IsVisible()) {
    m_pPanel->HideWindowAtOnce();
    m_WindowRequest = kWindowNone;
    m_State.m_WindowShown = false;
  }
  // Read after the window requests above, so it reflects them. While the panel is still appearing
  // the text request waits; as the panel steps its animation further down, the text starts in the
  // frame after the window has arrived.
  const int32_t panelState = m_pPanel->GetWindowState();
  const bool windowReady = (panelState == CMessageWindowPanel::kShown ||
                            panelState == CMessageWindowPanel::kDisappearing) &&
                           m_WindowRequest != kWindowHide && m_WindowRequest != kWindowHideAtOnce;
  if (m_TextRequest == kTextShowTyped && windowReady) {
    m_pText->ShowTyped();
    m_TextRequest = kTextNone;
    m_State.m_TextShown = true;
    // The flag allows one automatic start per message. If a text is erased and shown again without
    // a new ShowMessage, it comes back silent.
    if (!m_VoicePlayed) {
      m_pText->PlayVoice();
      m_VoicePlayed = true;
    }
  }
  if (m_TextRequest == kTextShowAtOnce && windowReady) {
    m_pText->ShowAtOnce();
    m_TextRequest = kTextNone;
    m_State.m_TextShown = true;
    if (!m_VoicePlayed) {
      m_pText->PlayVoice();
      m_VoicePlayed = true;
    }
  }
  m_pPanel->Update();
  // With the log open the live text and its mark stand still, so typing or erasing goes on from
  // the same point after CloseLog. The panel keeps moving in either case.
  if (!m_pLogView->IsOpen()) {
    m_pWaitMark->Update();
    m_pText->Update();
  }
  m_pLogView->Update();
}

void CMessageWindow::Draw() {
  // The panel draws in two calls, so that the button plate and the captions land above the text
  // and the log view while the window plate stays below them.
  m_pPanel->Draw();
  if (!m_pLogView->IsOpen()) {
    m_pWaitMark->Draw();
    m_pText->Draw();
  }
  m_pLogView->Draw();
  m_pPanel->DrawButtonPlate();
}

void CMessageWindow::Restore() {
  m_pPanel->Restore();
  m_pWaitMark->Restore();
  m_pText->Restore();
  m_pLogView->Restore();
}

void CMessageWindow::Pause() {
  m_pPanel->Pause();
  m_pWaitMark->Pause();
  m_pText->Pause();
  m_pLogView->Pause();
}

void CMessageWindow::Resume() {
  m_pPanel->Resume();
  m_pWaitMark->Resume();
  m_pText->Resume();
  m_pLogView->Resume();
}

void CMessageWindow::End() {
  m_pPanel->End();
  m_pWaitMark->End();
  m_pText->End();
  m_pLogView->End();
}

void CMessageWindow::DrawDefault() { Draw(); }

// ---- requests -----------------------------------------------------------------

void CMessageWindow::RequestShowWindow() {
  // A window that is appearing or shown ignores the request. A pending show at once is kept, since
  // replacing it would bring the animation back; RestoreState relies on this.
  const int32_t s = m_pPanel->GetWindowState();
  if ((s == CMessageWindowPanel::kHidden || s == CMessageWindowPanel::kDisappearing) &&
      m_WindowRequest != kWindowShowAtOnce) {
    m_WindowRequest = kWindowShow;
  }
}

void CMessageWindow::RequestShowWindowAtOnce() {
  const int32_t s = m_pPanel->GetWindowState();
  if (s == CMessageWindowPanel::kHidden || s == CMessageWindowPanel::kAppearing) m_WindowRequest = kWindowShowAtOnce;
}

void CMessageWindow::RequestHideWindow() {
  // A show request still pending counts as visible here, so it is turned into an erase and the
  // text never comes up. The same holds for a pending window show, which becomes a hide.
  if (m_TextRequest != kTextClear && IsTextVisible() && !IsTextDisappearing()) m_TextRequest = kTextErase;
  if (m_WindowRequest != kWindowHideAtOnce && IsWindowVisible() && !IsWindowDisappearing()) {
    m_WindowRequest = kWindowHide;
  }
}

void CMessageWindow::RequestHideWindowAtOnce() {
  // No test for a running erase or hide animation, so this request cuts one short. Update still
  // clears the text before it hides the window.
  if (IsTextVisible()) m_TextRequest = kTextClear;
  if (IsWindowVisible()) m_WindowRequest = kWindowHideAtOnce;
}

bool CMessageWindow::IsWindowVisible() const {
  // Pending requests count as if already begun, so a caller that asks for a show and polls in the
  // same frame does not read "hidden" before Update has run.
  return m_pPanel->IsVisible() || m_WindowRequest == kWindowShow || m_WindowRequest == kWindowShowAtOnce ||
         m_WindowRequest == kWindowHide;
}

bool CMessageWindow::IsWindowAnimating() const {
  // The at-once requests are missing on purpose of the polling: they jump to their end state, so
  // there is no animation to wait for.
  return m_pPanel->IsAnimating() || m_WindowRequest == kWindowShow || m_WindowRequest == kWindowHide;
}

bool CMessageWindow::IsWindowAppearing() const { return m_pPanel->IsAppearing() || m_WindowRequest == kWindowShow; }

bool CMessageWindow::IsWindowDisappearing() const {
  return m_pPanel->IsDisappearing() || m_WindowRequest == kWindowHide;
}

int32_t CMessageWindow::GetWindowAlpha() const { return m_pPanel->GetWindowAlpha(); }

void CMessageWindow::RequestShowText() {
  RequestShowWindow();
  // A text that is already standing or typing is left alone. One that is disappearing, or about
  // to, is typed anew.
  if ((!IsTextVisible() || IsTextDisappearing()) && m_TextRequest != kTextShowAtOnce) m_TextRequest = kTextShowTyped;
}

void CMessageWindow::RequestShowTextAtOnce() {
  RequestShowWindow();
  // Also accepts a text that is still typing, which completes it at once. The window itself is
  // asked for with its normal animation, so the text may still have to wait for the panel.
  if (!IsTextVisible() || IsTextAppearing()) m_TextRequest = kTextShowAtOnce;
}

void CMessageWindow::RequestEraseText() {
  if (m_TextRequest != kTextClear && IsTextVisible() && !IsTextDisappearing()) m_TextRequest = kTextErase;
}

bool CMessageWindow::IsTextVisible() const {
  return m_pText->IsTextVisible() || m_TextRequest == kTextShowTyped || m_TextRequest == kTextShowAtOnce ||
         m_TextRequest == kTextErase;
}

bool CMessageWindow::IsTextAppearing() const { return m_pText->IsTextAppearing() || m_TextRequest == kTextShowTyped; }

bool CMessageWindow::IsTextDisappearing() const {
  return m_pText->IsTextDisappearing() || m_TextRequest == kTextErase;
}

// Steps the text directly, without the test for an open log that Update makes.
void CMessageWindow::UpdateText() { m_pText->Update(); }

// ---- messages -----------------------------------------------------------------

void CMessageWindow::_AddToStateBacklog(const CMessageRecord& record) {
  m_State.m_Backlog.push_front(record);
  while (int32_t(m_State.m_Backlog.size()) > m_State.m_BacklogLimit && !m_State.m_Backlog.empty()) {
    m_State.m_Backlog.pop_back();
  }
}

void CMessageWindow::ShowMessage(const CMessageRecord& record) {
  // Nothing is shown yet; the caller still has to request the text. The log gets the message at
  // this point, even if the text is never shown.
  m_pText->SetMessage(record);
  m_pLogView->Add(record);
  m_State.m_Current = record;
  _AddToStateBacklog(record);
  // Arms the voice, which Update then starts in the frame the text appears.
  m_VoicePlayed = false;
}

void CMessageWindow::AddLogEntry(const CMessageRecord& record) {
  m_pLogView->Add(record);
  _AddToStateBacklog(record);
}

void CMessageWindow::SetTextWait(int32_t frames) {
  m_pText->SetTextWait(frames);
  // Mirrored because CaptureState reads only m_State and does not ask the text part.
  m_State.m_TextWait = frames;
}

void CMessageWindow::SetTextAppear(int32_t kind, int32_t duration) {
  m_pText->SetTextAppear(kind, duration);
  m_State.m_AppearKind = kind;
  m_State.m_AppearDuration = duration;
}

void CMessageWindow::SetDecoration(const std::string& file, int32_t x, int32_t y) {
  m_pPanel->SetDecoration(file, x, y);
}

std::string CMessageWindow::GetDecorationFile() const { return m_pPanel->GetDecorationFile(); }

// ---- voice --------------------------------------------------------------------

void CMessageWindow::PlayVoice() { m_pText->PlayVoice(); }

void CMessageWindow::StopVoice() {
  m_pText->StopVoice();
  // Marks the voice as used, so a text that is shown later does not start it and IsVoicePending
  // stops answering true for a voice that never began.
  m_VoicePlayed = true;
}

bool CMessageWindow::IsVoicePlayable() const { return m_pText->IsVoicePlayable(); }

bool CMessageWindow::IsVoicePending() const {
  // The second half covers the gap between ShowMessage and the frame in which the text starts: the
  // voice is not playing yet but will be.
  return m_pText->IsVoicePlaying() || (!m_VoicePlayed && IsVoicePlayable());
}

int32_t CMessageWindow::GetVoiceType() const {
  // Without system data the type is 0.
  return m_pSystemData ? m_pSystemData->GetVoiceType(m_pText->GetRecord().m_VoiceFile) : 0;
}

void CMessageWindow::_StopAllVoices() {
  m_pText->StopVoice();
  m_pLogView->StopVoice();
}

// ---- backlog ------------------------------------------------------------------

void CMessageWindow::OpenLog() { OpenLogAt(0); }

void CMessageWindow::OpenLogAt(int32_t index) {
  // The log opens first and the live voice stops after it. Setting the flag keeps a text request
  // that is still pending from starting the voice behind the log.
  m_pLogView->Open(index);
  m_pText->StopVoice();
  m_VoicePlayed = true;
}

void CMessageWindow::CloseLog() {
  m_pLogView->Close();
  m_pLogView->StopVoice();
}

void CMessageWindow::ScrollLogOlder() {
  // The voice belongs to the entry that was in view, so it is stopped whenever the view is asked
  // to move.
  m_pLogView->ScrollOlder();
  m_pLogView->StopVoice();
}

void CMessageWindow::ScrollLogNewer() {
  m_pLogView->ScrollNewer();
  m_pLogView->StopVoice();
}

void CMessageWindow::ReplayLogVoice() { m_pLogView->ReplayVoice(); }
void CMessageWindow::StopLogVoice() { m_pLogView->StopVoice(); }
bool CMessageWindow::IsLogVoicePlayable() const { return m_pLogView->IsVoicePlayable(); }
bool CMessageWindow::IsLogOpen() const { return m_pLogView->IsOpen(); }
bool CMessageWindow::CanScrollLogOlder() const { return m_pLogView->CanScrollOlder(); }
int32_t CMessageWindow::GetLogIndex() const { return m_pLogView->GetIndex(); }

// ---- role buttons -------------------------------------------------------------

int32_t CMessageWindow::GetRoleButton(int32_t role) const {
  // The table has 100 places but only roles 0 to 11 are ever filled, so 12 to 99 answer -1 like a
  // role without a button.
  return role >= 0 && role < kRoleTableSize ? m_RoleTable[role] : -1;
}

bool CMessageWindow::IsButtonIntersectMouseFirst(int32_t role) const {
  const int32_t b = GetRoleButton(role);
  return b >= 0 && m_pPanel->IsButtonIntersectMouseFirst(b);
}
bool CMessageWindow::IsButtonPush(int32_t role) const {
  const int32_t b = GetRoleButton(role);
  return b >= 0 && m_pPanel->IsButtonPush(b);
}
bool CMessageWindow::IsButtonPushDown(int32_t role) const {
  const int32_t b = GetRoleButton(role);
  return b >= 0 && m_pPanel->IsButtonPushDown(b);
}
bool CMessageWindow::IsButtonPushUp(int32_t role) const {
  const int32_t b = GetRoleButton(role);
  return b >= 0 && m_pPanel->IsButtonPushUp(b);
}
bool CMessageWindow::IsButtonDisable(int32_t role) const {
  const int32_t b = GetRoleButton(role);
  return b >= 0 && m_pPanel->IsButtonDisable(b);
}
void CMessageWindow::PushButtonDown(int32_t role) {
  const int32_t b = GetRoleButton(role);
  if (b >= 0) m_pPanel->PushButtonDown(b);
}
void CMessageWindow::PushButtonUp(int32_t role) {
  const int32_t b = GetRoleButton(role);
  if (b >= 0) m_pPanel->PushButtonUp(b);
}
void CMessageWindow::DisableButton(int32_t role) {
  const int32_t b = GetRoleButton(role);
  if (b >= 0) m_pPanel->DisableButton(b);
}

bool CMessageWindow::HandleInput(int32_t x, int32_t y, bool click) { return m_pPanel->HandleInput(x, y, click); }

// ---- saved state --------------------------------------------------------------

CMessageWindowSaveState CMessageWindow::CaptureState() const { return m_State; }

void CMessageWindow::RestoreState(const CMessageWindowSaveState& saved) {
  // Starts from an empty window with no pending requests, so nothing of the old scene mixes with
  // the saved one.
  Reset();
  const int32_t s = m_pPanel->GetWindowState();
  if (saved.m_WindowShown && (s == CMessageWindowPanel::kHidden || s == CMessageWindowPanel::kAppearing)) {
    // Must be set before RequestShowTextAtOnce below. That call also asks for an animated window
    // show, which does not replace a pending show at once.
    m_WindowRequest = kWindowShowAtOnce;
  }
  m_pText->SetTextWait(saved.m_TextWait);
  m_pText->SetEraseWait(saved.m_EraseWait);
  m_pText->SetTextAppear(saved.m_AppearKind, saved.m_AppearDuration);
  m_pText->SetTextDisappear(saved.m_DisappearKind, saved.m_DisappearDuration);
  m_State.m_TextWait = saved.m_TextWait;
  m_State.m_EraseWait = saved.m_EraseWait;
  m_State.m_AppearKind = saved.m_AppearKind;
  m_State.m_AppearDuration = saved.m_AppearDuration;
  m_State.m_DisappearKind = saved.m_DisappearKind;
  m_State.m_DisappearDuration = saved.m_DisappearDuration;
  // The limit has to be in place before the entries are added, as each addition trims to it.
  m_pLogView->SetLimit(saved.m_BacklogLimit);
  m_State.m_BacklogLimit = saved.m_BacklogLimit;
  // Goes to the text part only. Calling ShowMessage here would add the message to the backlog,
  // which is rebuilt separately from the saved list.
  m_pText->SetMessage(saved.m_Current);
  m_State.m_Current = saved.m_Current;
  m_VoicePlayed = false;
  if (saved.m_TextShown) RequestShowTextAtOnce();
  // A restored message never plays its voice again.
  m_VoicePlayed = true;
  // The saved list runs from newest to oldest and each addition goes to the front, so it is walked
  // backwards: saved C, B, A is added as A, B, C and ends as C, B, A again.
  for (auto it = saved.m_Backlog.rbegin(); it != saved.m_Backlog.rend(); ++it) {
    m_pLogView->Add(*it);
    _AddToStateBacklog(*it);
  }
}

void CMessageWindow::Reset() {
  // Works on the parts directly instead of through requests, so the window is already empty on
  // return and does not need an Update.
  m_pLogView->Clear();
  m_pLogView->StopVoice();
  m_pText->Clear();
  m_pPanel->HideWindowAtOnce();
  m_pLogView->Close();
  m_pWaitMark->Hide();
  m_State.Reset();
  _StopAllVoices();
  m_VoicePlayed = false;
  // A request left over from before would otherwise bring the window or the old text back at the
  // next Update.
  m_WindowRequest = kWindowNone;
  m_TextRequest = kTextNone;
}
