/*
 * Converts game volume and pan through lookup tables and drives fades and counted plays from timer
 * ticks. Starting one arms its fields and raises its generation under the state section, then adds
 * the timer with no lock held; ending one clears the active flag and queues the timer id. Queued
 * ids are killed later by KillQueuedTimers, after the caller has left m_Section. Where both locks
 * are needed, m_Section is taken before m_StateSection, and the reverse order could deadlock with
 * a tick.
 */
#include "sound/sound_object.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "app/app_base.h"
#include "foundation/function_callback.h"
#include "foundation/thread_registry.h"
#include "foundation/timer_thread.h"
#include "platform/dsound/dsound.h"

namespace {

constexpr int kScale = 1000;
constexpr uint32_t kFadeFirstMs = 10;
constexpr uint32_t kFadeIntervalMs = 15;
constexpr uint32_t kRepeatPollMs = 1;
// A counted play first looks this many ms before the end, later ones one less.
constexpr int64_t kRepeatFirstLead = 20;
// For a 2 s sound the first timer waits 1980 ms and later ones 1981 ms; from there it polls every
// kRepeatPollMs until the sound has ended.
constexpr int64_t kRepeatLaterLead = 19;

// Both ends of the range have an entry, hence 1001 for the steps 0 to 1000.
typedef std::array<LONG, kScale + 1> Curve;

// Samples the interpolator once per step, so later conversions are a plain array read.
Curve MakeCurve(int32_t from, int32_t to, int32_t steps) {
  Curve c;
  CLogInterpolator tween;
  tween.Set(from, to, steps);
  for (int i = 0; i <= kScale; ++i) c[i] = tween.Seek(i);
  return c;
}

const Curve& VolumeCurve() {
  // Built on first use; the language makes this initialisation safe when two threads arrive
  // together.
  static const Curve c = MakeCurve(DSBVOLUME_MIN, 0, kScale);
  return c;
}
// A negative step count mirrors the curve in time: slow first, fast at the end.
const Curve& RightPanCurve() {
  static const Curve c = MakeCurve(0, DSBPAN_RIGHT, -kScale);
  return c;
}
const Curve& LeftPanCurve() {
  static const Curve c = MakeCurve(0, DSBPAN_LEFT, -kScale);
  return c;
}

// Drops the sign and caps the step so that it is a valid table index: -250 gives 250, 5000 gives
// 1000. The value is widened before the absolute value is taken because the lowest int has no
// positive counterpart in 32 bits.
int StepOf(int value) {
  int64_t v = std::llabs(int64_t(value));
  return int(v > kScale ? kScale : v);
}

// The first delay of a repeat timer. A sound shorter than the lead would give
// a negative delay, which the timer service never reaches: poll at once instead.
uint32_t RepeatDelay(double lengthSeconds, int64_t lead) {
  // Signed 64-bit, so a short sound goes below zero rather than wrapping. With lead 20, 2.5 s
  // gives 2480, while 0.01 s gives 10 - 20 = -10 and so returns 1.
  int64_t ms = int64_t(lengthSeconds * 1000.0) - lead;
  return ms < int64_t(kRepeatPollMs) ? kRepeatPollMs : uint32_t(ms);
}

}  // namespace

// ---- CLockedSoundPlayer ------------------------------------------------------------

CLockedSoundPlayer::~CLockedSoundPlayer() {
  // The lock is a local, so the section is left before the member itself is destroyed.
  CCriticalLock lock(&m_Section);
  CSoundPlayerBase::Close();
}

// The result is built before the lock's destructor runs, so returned strings too are copied under
// the section. The void methods use the same macro, as a void function may return a void
// expression.
#define LOCKED(expr)                  \
  CCriticalLock lock(&m_Section);     \
  return expr

bool CLockedSoundPlayer::Open(const char* path) { LOCKED(CSoundPlayerBase::Open(path)); }
void CLockedSoundPlayer::Close() { LOCKED(CSoundPlayerBase::Close()); }
bool CLockedSoundPlayer::Play(bool loop, double start) { LOCKED(CSoundPlayerBase::Play(loop, start)); }
bool CLockedSoundPlayer::Stop() { LOCKED(CSoundPlayerBase::Stop()); }
bool CLockedSoundPlayer::Pause() { LOCKED(CSoundPlayerBase::Pause()); }
bool CLockedSoundPlayer::Replay() { LOCKED(CSoundPlayerBase::Replay()); }
bool CLockedSoundPlayer::SetCurrentPos(double seconds) { LOCKED(CSoundPlayerBase::SetCurrentPos(seconds)); }
double CLockedSoundPlayer::GetCurrentPos() { LOCKED(CSoundPlayerBase::GetCurrentPos()); }
bool CLockedSoundPlayer::SetVolumeRaw(LONG volume) { LOCKED(CSoundPlayerBase::SetVolumeRaw(volume)); }
LONG CLockedSoundPlayer::GetVolumeRaw() { LOCKED(CSoundPlayerBase::GetVolumeRaw()); }
bool CLockedSoundPlayer::SetPanRaw(LONG pan) { LOCKED(CSoundPlayerBase::SetPanRaw(pan)); }
LONG CLockedSoundPlayer::GetPanRaw() { LOCKED(CSoundPlayerBase::GetPanRaw()); }
bool CLockedSoundPlayer::SetFrequency(DWORD hz) { LOCKED(CSoundPlayerBase::SetFrequency(hz)); }
DWORD CLockedSoundPlayer::GetFrequency() { LOCKED(CSoundPlayerBase::GetFrequency()); }
bool CLockedSoundPlayer::IsPlay() { LOCKED(CSoundPlayerBase::IsPlay()); }
bool CLockedSoundPlayer::IsPause() { LOCKED(CSoundPlayerBase::IsPause()); }
bool CLockedSoundPlayer::IsLoop() { LOCKED(CSoundPlayerBase::IsLoop()); }
double CLockedSoundPlayer::GetLength() { LOCKED(CSoundPlayerBase::GetLength()); }
std::string CLockedSoundPlayer::GetName() { LOCKED(CSoundPlayerBase::GetName()); }
void CLockedSoundPlayer::SetWindow(HWND window) { LOCKED(CSoundPlayerBase::SetWindow(window)); }

#undef LOCKED

// ---- CSoundObject: curves ----------------------------------------------------------

LONG CSoundObject::VolumeToRaw(int volume) { return VolumeCurve()[StepOf(volume)]; }

// Finds the first step whose raw value is not below the given one. A value between two entries
// therefore goes to the upper step, and where steps share a raw value the lowest of them is
// answered.
int CSoundObject::RawToVolume(LONG raw) {
  const Curve& c = VolumeCurve();  // ascending
  auto it = std::lower_bound(c.begin(), c.end(), raw);
  return it == c.end() ? 0 : int(it - c.begin());
}

// The sign picks the table, since StepOf drops it: -300 reads entry 300 of the left curve.
LONG CSoundObject::PanToRaw(int pan) { return pan >= 0 ? RightPanCurve()[StepOf(pan)] : LeftPanCurve()[StepOf(pan)]; }

int CSoundObject::RawToPan(LONG raw) {
  if (raw == 0) return 0;
  if (raw > 0) {
    const Curve& c = RightPanCurve();  // ascending
    auto it = std::lower_bound(c.begin(), c.end(), raw);
    return it == c.end() ? 0 : int(it - c.begin());
  }
  const Curve& c = LeftPanCurve();  // descending
  // The left table falls, so the comparison is reversed; a binary search with the default order
  // would need ascending entries. The index found is negated to give a left pan.
  auto it = std::lower_bound(c.begin(), c.end(), raw, [](LONG a, LONG b) { return a > b; });
  return it == c.end() ? 0 : -int(it - c.begin());
}

// ---- CSoundObject: timers ----------------------------------------------------------

class CSoundObject::CTimerCallback : public function_callback {
 public:
  typedef void (CSoundObject::*Tick)(uint32_t);
  CTimerCallback(CSoundObject* object, Tick tick, uint32_t gen) : m_pObject(object), m_Tick(tick), m_Gen(gen) {}
  void operator()() override { (m_pObject->*m_Tick)(m_Gen); }
  // The cast is unchecked, so the pointer passed must have been a CSoundObject pointer when it
  // became void.
  void inner_bind(void* object) override { m_pObject = static_cast<CSoundObject*>(object); }

 private:
  CSoundObject* m_pObject;
  Tick m_Tick;
  uint32_t m_Gen;
};

// The application is looked up here once, so the constructing thread decides which timer service
// is used, whichever thread calls later.
CSoundObject::CSoundObject()
    : m_VolumeFadeActive(false),
      m_PanFadeActive(false),
      m_RepeatActive(false),
      m_VolumeFadeTimer(0),
      m_PanFadeTimer(0),
      m_RepeatTimer(0),
      m_StopAtEnd(false),
      m_RepeatsLeft(0),
      m_pApp(GetThreadApp(nullptr)),
      m_VolumeFadeGen(0),
      m_PanFadeGen(0),
      m_RepeatGen(0) {}

CSoundObject::~CSoundObject() {
  // StopInner only queues the timer ids, so the kill has to follow it, and with m_Section free.
  StopInner();
  KillQueuedTimers();  // waits for a tick that runs now
}

ITimerService* CSoundObject::TimerService() { return m_pApp ? m_pApp->GetTimerThread() : nullptr; }

void CSoundObject::QueueKill(uint32_t id) {
  // Id 0 means no timer, so callers can pass their slot unchecked. Callers may already hold the
  // state section, which is then entered a second time by the same thread.
  if (id == 0) return;
  CCriticalLock state(&m_StateSection);
  m_TimersToKill.push_back(id);
}

void CSoundObject::KillQueuedTimers() {
  std::vector<uint32_t> ids;
  {
    CCriticalLock state(&m_StateSection);
    // Swapping empties the shared list under the lock, so each queued id goes to one caller and
    // KillTimer runs with the state section free.
    ids.swap(m_TimersToKill);
  }
  ITimerService* timers = TimerService();
  if (!timers) return;
  for (uint32_t id : ids) timers->KillTimer(id);
}

void CSoundObject::AddTickTimer(Kind kind, uint32_t gen, uint32_t firstMs, uint32_t intervalMs) {
  ITimerService* timers = TimerService();
  if (!timers) return;
  CTimerCallback::Tick tick = kind == Kind::kVolume ? &CSoundObject::OnVolumeFadeTick
                              : kind == Kind::kPan  ? &CSoundObject::OnPanFadeTick
                                                    : &CSoundObject::OnRepeatTick;
  // The timer can fire before its id is stored below, so a tick may already have ended the fade or
  // repeat by then.
  uint32_t id = timers->AddTimer(new CTimerCallback(this, tick, gen), firstMs, intervalMs, 0);
  bool keep = false;
  {
    CCriticalLock state(&m_StateSection);
    bool* active = kind == Kind::kVolume ? &m_VolumeFadeActive : kind == Kind::kPan ? &m_PanFadeActive : &m_RepeatActive;
    uint32_t* slot = kind == Kind::kVolume ? &m_VolumeFadeTimer : kind == Kind::kPan ? &m_PanFadeTimer : &m_RepeatTimer;
    uint32_t current = kind == Kind::kVolume ? m_VolumeFadeGen : kind == Kind::kPan ? m_PanFadeGen : m_RepeatGen;
    // All three must hold: still active, not replaced by a newer generation, and no other timer
    // stored. An end that came before this point found 0 in the slot and queued nothing, so only
    // this method still knows the id and must kill it.
    keep = *active && current == gen && *slot == 0;
    if (keep) *slot = id;
  }
  if (!keep) timers->KillTimer(id);  // ended while the timer was being added
}

// Can be 0 for a moment while a fade is active, between arming the fade and storing the id.
uint32_t CSoundObject::GetVolumeFadeTimer() {
  CCriticalLock state(&m_StateSection);
  return m_VolumeFadeTimer;
}

uint32_t CSoundObject::GetRepeatTimer() {
  CCriticalLock state(&m_StateSection);
  return m_RepeatTimer;
}

// ---- CSoundObject: volume and pan --------------------------------------------------

bool CSoundObject::SetVolumeLinear(int volume) { return CLockedSoundPlayer::SetVolumeRaw(VolumeToRaw(volume)); }
int CSoundObject::GetVolumeLinear() { return RawToVolume(CLockedSoundPlayer::GetVolumeRaw()); }
// The qualified calls in these Linear helpers bypass CSoundObject's raw setters, which end a
// running fade. Going through those would let a fade's first tick finish it.
bool CSoundObject::SetPanLinear(int pan) { return CLockedSoundPlayer::SetPanRaw(PanToRaw(pan)); }
int CSoundObject::GetPanLinear() { return RawToPan(CLockedSoundPlayer::GetPanRaw()); }

bool CSoundObject::SetVolume(int volume) {
  // Without this the next fade tick would overwrite the new volume. Ending the fade first jumps to
  // its target, which the call below then replaces; a running fade-out also stops the sound.
  EndVolumeFadeInner();
  KillQueuedTimers();
  return SetVolumeLinear(volume);
}

int CSoundObject::GetVolume() { return GetVolumeLinear(); }

bool CSoundObject::SetPan(int pan) {
  EndPanFadeInner();
  KillQueuedTimers();
  return SetPanLinear(pan);
}

int CSoundObject::GetPan() { return GetPanLinear(); }

bool CSoundObject::SetVolumeRaw(LONG volume) {
  EndVolumeFadeInner();
  KillQueuedTimers();
  return CLockedSoundPlayer::SetVolumeRaw(volume);
}

bool CSoundObject::SetPanRaw(LONG pan) {
  EndPanFadeInner();
  KillQueuedTimers();
  return CLockedSoundPlayer::SetPanRaw(pan);
}

// ---- CSoundObject: fades -----------------------------------------------------------

void CSoundObject::EndVolumeFadeInner() {
  // Held through the whole method so that no tick can write a volume between clearing the fade and
  // setting its target. A tick that calls this already owns the section and enters it again.
  CCriticalLock lock(&m_Section);
  int target;
  bool stop;
  {
    CCriticalLock state(&m_StateSection);
    if (!m_VolumeFadeActive) return;
    // Cleared before StopInner below, which calls this method again; that inner call finds no
    // active fade and returns, so the recursion ends there.
    m_VolumeFadeActive = false;
    stop = m_StopAtEnd;
    m_StopAtEnd = false;
    target = m_VolumeTween.GetTo();
    QueueKill(m_VolumeFadeTimer);
    m_VolumeFadeTimer = 0;
  }
  if (stop) StopInner();
  SetVolumeLinear(target);
}

void CSoundObject::EndPanFadeInner() {
  CCriticalLock lock(&m_Section);
  int target;
  {
    CCriticalLock state(&m_StateSection);
    if (!m_PanFadeActive) return;
    m_PanFadeActive = false;
    target = m_PanTween.GetTo();
    QueueKill(m_PanFadeTimer);
    m_PanFadeTimer = 0;
  }
  SetPanLinear(target);
}

void CSoundObject::StartVolumeFade(int target, uint32_t ms, bool stopAtEnd) {
  EndVolumeFadeInner();  // a fade-out ended this way stops the sound
  KillQueuedTimers();
  uint32_t gen;
  {
    CCriticalLock lock(&m_Section);
    if (!TimerService()) {
      // No timer service: the fade ends at once.
      if (stopAtEnd) StopInner();
      SetVolumeLinear(target);
      // Left by hand because KillQueuedTimers must not run with the section held.
      lock.Leave();
      KillQueuedTimers();
      return;
    }
    int from = GetVolumeLinear();
    CCriticalLock state(&m_StateSection);
    // Whole steps only: 600 ms gives 40, 100 ms gives 6, and anything under 15 ms gives 0.
    m_VolumeTween.Set(from, target, int32_t(ms / kFadeIntervalMs));
    m_StopAtEnd = stopAtEnd;
    m_VolumeFadeActive = true;
    m_VolumeFadeTimer = 0;
    // Raised in the same locked block that arms the fade, so a tick never sees the new tween with
    // the old number.
    gen = ++m_VolumeFadeGen;
  }
  // Both locks are free here, as the timer service is called from inside.
  AddTickTimer(Kind::kVolume, gen, kFadeFirstMs, kFadeIntervalMs);
}

void CSoundObject::StartPanFade(int target, uint32_t ms) {
  EndPanFadeInner();
  KillQueuedTimers();
  uint32_t gen;
  {
    CCriticalLock lock(&m_Section);
    if (!TimerService()) {
      SetPanLinear(target);
      return;
    }
    int from = GetPanLinear();
    CCriticalLock state(&m_StateSection);
    m_PanTween.Set(from, target, int32_t(ms / kFadeIntervalMs));
    m_PanFadeActive = true;
    m_PanFadeTimer = 0;
    gen = ++m_PanFadeGen;
  }
  AddTickTimer(Kind::kPan, gen, kFadeFirstMs, kFadeIntervalMs);
}

void CSoundObject::OnVolumeFadeTick(uint32_t gen) {
  CCriticalLock lock(&m_Section);
  int value;
  bool atEnd;
  {
    CCriticalLock state(&m_StateSection);
    // The flag catches a fade that ended with no successor, where the number still matches; the
    // number catches one that was replaced, such as a tick of fade 4 while fade 5 runs.
    if (!m_VolumeFadeActive || gen != m_VolumeFadeGen) return;
    value = m_VolumeTween.GetValue();
    atEnd = m_VolumeTween.IsAtEnd();
    // The value is read before stepping, so the end value is written by its own tick, which then
    // also ends the fade.
    if (!atEnd) m_VolumeTween.StepForward();
  }
  SetVolumeLinear(value);
  if (atEnd) EndVolumeFadeInner();
  // Another thread may be waiting in KillTimer for ticks to finish, and ticks need this section,
  // so it is left before any kill.
  lock.Leave();
  KillQueuedTimers();
}

void CSoundObject::OnPanFadeTick(uint32_t gen) {
  CCriticalLock lock(&m_Section);
  int value;
  bool atEnd;
  {
    CCriticalLock state(&m_StateSection);
    if (!m_PanFadeActive || gen != m_PanFadeGen) return;
    value = m_PanTween.GetValue();
    atEnd = m_PanTween.IsAtEnd();
    if (!atEnd) m_PanTween.StepForward();
  }
  SetPanLinear(value);
  if (atEnd) EndPanFadeInner();
  lock.Leave();
  KillQueuedTimers();
}

bool CSoundObject::FadeIn(int count, uint32_t ms, double start) {
  // Ends a running fade at its target, so the volume read below is a settled one: interrupted at
  // 300 on the way to 800, the new fade rises to 800.
  Stop();
  {
    CCriticalLock lock(&m_Section);
    if (!IsOpen()) return false;
  }
  int volume = GetVolume();
  // Silenced before Play, so that no sound is heard at the old volume.
  SetVolume(0);
  Play(count, start);
  // Must come after Play, whose own Stop would end the fade at once. Play's result is not looked
  // at, so true means only that the sound was open.
  StartVolumeFade(volume, ms, false);
  return true;
}

bool CSoundObject::FadeOut(uint32_t ms) {
  {
    CCriticalLock lock(&m_Section);
    // The lock ends with this block, since StartVolumeFade kills timers and needs the section
    // free.
    if (!IsOpen()) return false;
  }
  StartVolumeFade(0, ms, true);
  return true;
}

void CSoundObject::FadeVolume(int volume, uint32_t ms) {
  {
    CCriticalLock lock(&m_Section);
    if (!IsOpen()) return;
  }
  StartVolumeFade(volume, ms, false);
}

void CSoundObject::FadePan(int pan, uint32_t ms) {
  {
    CCriticalLock lock(&m_Section);
    if (!IsOpen()) return;
  }
  StartPanFade(pan, ms);
}

// ---- CSoundObject: playing ---------------------------------------------------------

bool CSoundObject::Open(const char* path) {
  // Ends the fades and repeats of the earlier sound, so none of them carries over to the new file.
  Close();
  return CLockedSoundPlayer::Open(path);
}

void CSoundObject::Close() {
  StopInner();
  // Kills before the base Close, so the old timers are gone by the time the sound is closed.
  KillQueuedTimers();
  CLockedSoundPlayer::Close();
}

bool CSoundObject::StopInner() {
  // When a fade-out is running this call already stops the sound through a nested StopInner; the
  // Stop at the end then runs a second time.
  EndVolumeFadeInner();
  EndPanFadeInner();
  CancelRepeatInner();
  return CLockedSoundPlayer::Stop();
}

bool CSoundObject::Stop() {
  bool stopped = StopInner();
  KillQueuedTimers();
  return stopped;
}

bool CSoundObject::Play(bool loop, double start) {
  Stop();
  return CLockedSoundPlayer::Play(loop, start);
}

bool CSoundObject::Pause() {
  std::vector<uint32_t> ids;
  {
    // Ids are copied out under the lock and used after it, because the timer service is not called
    // with the state section held.
    CCriticalLock state(&m_StateSection);
    for (uint32_t id : {m_VolumeFadeTimer, m_PanFadeTimer, m_RepeatTimer})
      if (id) ids.push_back(id);
  }
  if (ITimerService* timers = TimerService())
    for (uint32_t id : ids) timers->PauseTimer(id);
  return CLockedSoundPlayer::Pause();
}

bool CSoundObject::Replay() {
  std::vector<uint32_t> ids;
  {
    CCriticalLock state(&m_StateSection);
    for (uint32_t id : {m_VolumeFadeTimer, m_PanFadeTimer, m_RepeatTimer})
      if (id) ids.push_back(id);
  }
  if (ITimerService* timers = TimerService())
    for (uint32_t id : ids) timers->ResumeTimer(id);
  return CLockedSoundPlayer::Replay();
}

// The type of the first argument picks the overload: Play(1, 0.0) comes here, Play(true, 0.0) goes
// to the loop-flag version. Stop runs before the open check, so fades and repeats end even when
// the answer is false.
bool CSoundObject::Play(int count, double start) {
  Stop();
  {
    CCriticalLock lock(&m_Section);
    if (!IsOpen()) return false;
  }
  if (count == 0) return CLockedSoundPlayer::Play(true, start);
  if (count == 1) return CLockedSoundPlayer::Play(false, start);
  PlayRepeat(count, start);
  return true;
}

// Harmless when no repeat runs, as the id is then 0 and nothing is queued. The remaining count is
// left alone because PlayRepeat sets it afresh.
void CSoundObject::CancelRepeatInner() {
  CCriticalLock state(&m_StateSection);
  m_RepeatActive = false;
  QueueKill(m_RepeatTimer);
  m_RepeatTimer = 0;
}

void CSoundObject::PlayRepeat(int count, double start) {
  CancelRepeatInner();
  KillQueuedTimers();
  if (count <= 0) {
    CLockedSoundPlayer::Play(true, start);
    return;
  }
  double length = CLockedSoundPlayer::GetLength();
  uint32_t gen;
  {
    CCriticalLock state(&m_StateSection);
    m_RepeatActive = true;
    // The play started below is the first of the count. For 3, two remain: one tick starts the
    // second play and leaves 1, the next starts the third and leaves 0, which ends the repeat.
    m_RepeatsLeft = count - 1;
    m_RepeatTimer = 0;
    gen = ++m_RepeatGen;
  }
  CLockedSoundPlayer::Play(false, start);
  if (!TimerService()) {
    CancelRepeatInner();
    return;
  }
  AddTickTimer(Kind::kRepeat, gen, RepeatDelay(length, kRepeatFirstLead), kRepeatPollMs);
}

void CSoundObject::OnRepeatTick(uint32_t gen) {
  CCriticalLock lock(&m_Section);
  {
    CCriticalLock state(&m_StateSection);
    if (!m_RepeatActive || gen != m_RepeatGen) return;
  }
  if (CLockedSoundPlayer::IsPlay()) return;  // polled again 1 ms later
  // The sound has ended, so the next play starts from the beginning, whatever offset the first one
  // had.
  CLockedSoundPlayer::Play(false, 0.0);
  bool more;
  {
    CCriticalLock state(&m_StateSection);
    --m_RepeatsLeft;
    more = m_RepeatsLeft > 0;
    // Each play gets a new timer with a long first delay, so the 1 ms polling covers only the end
    // of the sound and not its whole length.
    QueueKill(m_RepeatTimer);
    m_RepeatTimer = 0;
    if (!more) m_RepeatActive = false;
  }
  // Read while the section is still held, so another thread cannot close the sound in between.
  double length = CSoundPlayerBase::GetLength();
  lock.Leave();
  KillQueuedTimers();
  // A Stop may slip in once the section is left. AddTickTimer then finds the repeat inactive, or a
  // newer generation, and kills the timer it has just added.
  if (more) AddTickTimer(Kind::kRepeat, gen, RepeatDelay(length, kRepeatLaterLead), kRepeatPollMs);
}
