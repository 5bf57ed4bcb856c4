// The graph's streaming thread: decodes in file order, hands sound to the
// sink at once and each picture to the renderer when the movie clock reaches
// its start time, then stops the graph at the end time.
#include <algorithm>

#include "platform/dshow/dshow_internal.h"
#include "platform/dshow/dshow_test_hooks.h"
#include "platform/win32/clock.h"
#include "platform/win32/sync.h"
#include "platform/win32/waitable.h"

namespace dshow {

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
  std::vector<uint8_t> picture;
  std::vector<int16_t> pcm;
  REFERENCE_TIME last = 0;  // the end of what was decoded, for a file without duration
  for (;;) {
    if (m_stopRequested) break;
    REFERENCE_TIME start = 0;
    MovieSource::Unit unit = movie.Next(&picture, &pcm, &start);
    if (unit == MovieSource::Unit::kEnd) break;
    REFERENCE_TIME end = EndTime(REFERENCE_TIME(1) << 62);
    if (unit == MovieSource::Unit::kAudio) {
      size_t frames = pcm.size() / channels;
      REFERENCE_TIME length = static_cast<REFERENCE_TIME>(frames) * 10000000 / rate;
      if (start < 0) start = last;
      if (start >= end) continue;
      // Sound past the end time is cut off.
      if (start + length > end) frames = static_cast<size_t>((end - start) * rate / 10000000);
      last = std::max(last, start + length);
      if (m_sound != nullptr && frames > 0) m_sound->Write(pcm.data(), frames);
      continue;
    }
    if (start >= end) break;
    last = std::max(last, start + frameTime);
    if (!WaitUntil(start)) break;
    Sample sample(&picture, start, start + frameTime);
    m_renderer->DoRenderSample(&sample);
  }
  if (!m_stopRequested && WaitUntil(EndTime(last))) {
    m_held = EndTime(last);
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
