// The graph's streaming thread: decodes in file order, hands sound to the
// sink at once and each picture to the renderer when the movie clock reaches
// its start time (decoding pictures ahead while the sink needs sound), then
// stops the graph at the end time, or where the decoded streams end when the
// file runs out before it (a length from a damaged file is not waited for).
#include <algorithm>
#include <deque>

#include "platform/dshow/dshow_internal.h"
#include "platform/dshow/dshow_test_hooks.h"
#include "platform/win32/clock.h"
#include "platform/win32/sync.h"
#include "platform/win32/waitable.h"

namespace dshow {

namespace {
// How far ahead of the clock the sink is kept supplied with sound.
constexpr REFERENCE_TIME kSoundLead = 5000000;  // 0.5 s
// The pictures decoded ahead at most (about a second of 800 x 600 at 30 per second).
constexpr size_t kMaxQueuedBytes = 48u << 20;
}  // namespace

unsigned FilterGraph::ThreadMain(void* self) {
  static_cast<FilterGraph*>(self)->Stream();
  return 0;
}

void FilterGraph::SetWaiting(REFERENCE_TIME until) {
  std::lock_guard<std::mutex> lock(m_phaseLock);
  m_waiting = until >= 0;
  m_waitUntil = until;
  m_phaseChanged.notify_all();
}

bool FilterGraph::WaitUntil(REFERENCE_TIME time) {
  for (;;) {
    if (m_stopRequested) return false;
    REFERENCE_TIME now = m_clock->Clock();
    if (now >= time) return true;
    SetWaiting(time);
    // Whole milliseconds, rounded up: a picture never comes early. A sink's
    // clock may run slower than the layer's; the loop then waits again.
    REFERENCE_TIME left = time - now;
    DWORD ms = static_cast<DWORD>((left + 9999) / 10000);
    WaitForSingleObject(m_wake, ms);
    SetWaiting(-1);
  }
}

void FilterGraph::Stream() {
  MovieSource& movie = m_source->Movie();
  const REFERENCE_TIME frameTime = movie.HasVideo() ? movie.Video().frameTime : 0;
  const int channels = movie.HasAudio() ? movie.Audio().channels : 1;
  const int rate = movie.HasAudio() ? movie.Audio().samplesPerSecond : 1;
  const bool decodesSound = m_sound != nullptr;
  // A file holds its pictures ahead of the sound that plays with them (the
  // video's larger decoder buffer): while the sink wants sound, pictures are
  // decoded ahead into this queue, up to kMaxQueuedBytes, and delivered at
  // their times meanwhile.
  struct Queued {
    REFERENCE_TIME start;
    std::vector<uint8_t> picture;
  };
  std::deque<Queued> queue;
  size_t queuedBytes = 0;
  std::vector<uint8_t> picture;
  std::vector<int16_t> pcm;
  REFERENCE_TIME last = 0;       // the end of what was decoded, for a file without duration
  REFERENCE_TIME soundEnd = 0;   // the end of the sound handed to the sink
  bool decoding = true;
  bool decodedAll = false;  // the file ran out, not the end time
  for (;;) {
    if (m_stopRequested) break;
    const REFERENCE_TIME now = m_clock->Clock();
    if (!queue.empty() && now >= queue.front().start) {
      Queued& q = queue.front();
      Sample sample(&q.picture, q.start, q.start + frameTime);
      m_renderer->DoRenderSample(&sample);
      queuedBytes -= q.picture.size();
      queue.pop_front();
      continue;
    }
    const bool room = queuedBytes < kMaxQueuedBytes;
    const bool wantsSound = decodesSound && soundEnd < now + kSoundLead;
    if (decoding && room && (queue.empty() || wantsSound)) {
      REFERENCE_TIME start = 0;
      MovieSource::Unit unit = movie.Next(&picture, &pcm, &start);
      if (unit == MovieSource::Unit::kEnd) {
        decoding = false;
        decodedAll = true;
        continue;
      }
      REFERENCE_TIME end = EndTime(REFERENCE_TIME(1) << 62);
      if (unit == MovieSource::Unit::kAudio) {
        size_t frames = pcm.size() / channels;
        REFERENCE_TIME length = static_cast<REFERENCE_TIME>(frames) * 10000000 / rate;
        if (start < 0) start = last;
        if (start >= end) continue;
        // Sound past the end time is cut off.
        if (start + length > end) frames = static_cast<size_t>((end - start) * rate / 10000000);
        last = std::max(last, start + length);
        soundEnd = std::max(soundEnd, start + length);
        if (m_sound != nullptr && frames > 0) m_sound->Write(pcm.data(), frames);
        continue;
      }
      if (start >= end) {
        decoding = false;  // pictures past the end time: nothing more is read
        continue;
      }
      last = std::max(last, start + frameTime);
      queuedBytes += picture.size();
      queue.push_back({start, std::move(picture)});
      picture.clear();
      continue;
    }
    if (queue.empty()) {
      if (!decoding) break;
      continue;
    }
    // Until the next picture's time, or until the sink wants more sound.
    REFERENCE_TIME until = queue.front().start;
    if (decoding && room && decodesSound) until = std::min(until, soundEnd - kSoundLead);
    if (!WaitUntil(until)) break;
  }
  const REFERENCE_TIME end = decodedAll ? std::min(EndTime(last), last) : EndTime(last);
  if (!m_stopRequested && WaitUntil(end)) {
    m_held = end;
    m_clock->Stop();
    m_state = State_Stopped;
  }
  std::lock_guard<std::mutex> lock(m_phaseLock);
  m_streaming = false;
  m_waiting = false;
  m_phaseChanged.notify_all();
}

void FilterGraph::WaitForStreamingWait() {
  {
    std::unique_lock<std::mutex> lock(m_phaseLock);
    m_phaseChanged.wait(lock, [&] { return !m_streaming || (m_waiting && m_clock->Clock() < m_waitUntil); });
    if (!m_streaming) return;
  }
  // The thread has chosen its wait; on the manual clock let it enter it, so
  // the next advance wakes it.
  if (win32::GetClock().IsManual()) win32::ManualClock::WaitForTimedWaiters(1);
}

void WaitForStreamingWait(IMediaControl* control) {
  if (auto* graph = dynamic_cast<FilterGraph*>(control)) graph->WaitForStreamingWait();
}

}  // namespace dshow
