// Shared inside the movie graph: the pins, the source filter, the graph and the
// sample it hands to renderers.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dshow/dshow.h"
#include "platform/dshow/dshow_audio_sink.h"
#include "platform/dshow/movie_source.h"

namespace dshow {

extern const IID kIID_IUnknown;

// A pin whose references are its filter's.
class PinBase : public IPin {
 public:
  explicit PinBase(IBaseFilter* filter) : m_filter(filter) {}
  virtual ~PinBase() = default;
  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override { return m_filter->AddRef(); }
  ULONG Release() override { return m_filter->Release(); }

 private:
  IBaseFilter* m_filter;
};

// The renderer's pin "In": connected once Render gave its filter a type.
class RendererInputPin : public PinBase {
 public:
  explicit RendererInputPin(CBaseVideoRenderer* filter) : PinBase(filter) {}
  bool connected = false;
  CMediaType type;
};

class SourceFilter;

// The source's pin "Output": the whole file.
class SourceOutputPin : public PinBase {
 public:
  explicit SourceOutputPin(SourceFilter* filter);
  SourceFilter* Source() const { return m_source; }

 private:
  SourceFilter* m_source;
};

// The filter AddSourceFilter adds: one opened movie file.
class SourceFilter final : public IBaseFilter {
 public:
  explicit SourceFilter(std::unique_ptr<MovieSource> movie) : m_movie(std::move(movie)), m_pin(this) {}
  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override;
  HRESULT FindPin(LPCWSTR id, IPin** pin) override;

  MovieSource& Movie() { return *m_movie; }

 private:
  ~SourceFilter() = default;
  std::atomic<ULONG> m_refs{0};
  std::unique_ptr<MovieSource> m_movie;
  SourceOutputPin m_pin;
};

// One frame on its way to a renderer; lives on the streaming thread's stack.
class Sample : public IMediaSample {
 public:
  Sample(std::vector<uint8_t>* picture, REFERENCE_TIME start, REFERENCE_TIME end)
      : m_picture(picture), m_start(start), m_end(end) {}
  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override { return --m_refs; }
  HRESULT GetPointer(BYTE** buffer) override;
  LONG GetSize() override { return static_cast<LONG>(m_picture->size()); }
  LONG GetActualDataLength() override { return static_cast<LONG>(m_picture->size()); }
  HRESULT GetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) override;

 private:
  std::vector<uint8_t>* m_picture;
  REFERENCE_TIME m_start;
  REFERENCE_TIME m_end;
  ULONG m_refs = 1;
};

class FilterGraph final : public IGraphBuilder, public IMediaControl, public IMediaPosition, public IBasicAudio {
 public:
  FilterGraph();

  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override;

  HRESULT AddFilter(IBaseFilter* filter, LPCWSTR name) override;
  HRESULT AddSourceFilter(LPCWSTR file, LPCWSTR name, IBaseFilter** filter) override;
  HRESULT RenderFile(LPCWSTR file, LPCWSTR playList) override;
  HRESULT Render(IPin* pin) override;

  HRESULT Run() override;
  HRESULT Stop() override;
  HRESULT GetState(LONG msTimeout, OAFilterState* state) override;

  HRESULT get_Duration(REFTIME* length) override;
  HRESULT put_StopTime(REFTIME time) override;
  HRESULT get_CurrentPosition(REFTIME* time) override;

  HRESULT put_Volume(LONG volume) override;

  // Blocks until the streaming thread waits for a time still to come, or
  // none runs (the test hook).
  void WaitForStreamingWait();

 private:
  ~FilterGraph();
  bool Contains(IBaseFilter* filter) const;
  void StopLocked();
  void JoinThread();
  // The time the movie ends at: the stop time, or the duration when that is
  // earlier or no stop time is set; `last` stands for an unknown duration.
  REFERENCE_TIME EndTime(REFERENCE_TIME last) const;
  REFERENCE_TIME ClockNow() const;

  static unsigned ThreadMain(void* self);
  void Stream();
  // Waits until the movie clock reaches `time`; false when Stop came first.
  bool WaitUntil(REFERENCE_TIME time);
  void SetWaiting(REFERENCE_TIME until);

  std::atomic<ULONG> m_refs{1};
  std::mutex m_lock;  // the filters and the control state; never taken by the streaming thread
  std::vector<IBaseFilter*> m_filters;
  SourceFilter* m_source = nullptr;            // the rendered source
  CBaseVideoRenderer* m_renderer = nullptr;    // the connected renderer
  std::unique_ptr<IMovieAudioSink> m_sound;    // the sound's sink, when connected
  std::unique_ptr<IMovieAudioSink> m_silence;  // the clock of a movie without sound
  IMovieAudioSink* m_clock = nullptr;          // one of the two above
  bool m_played = false;                       // Run was called since Render

  HANDLE m_thread = nullptr;
  HANDLE m_wake = nullptr;  // set by Stop: ends a pacing wait
  std::atomic<bool> m_stopRequested{false};
  std::atomic<int> m_state{State_Stopped};
  std::atomic<REFERENCE_TIME> m_stopTime{-1};  // -1: none
  std::atomic<REFERENCE_TIME> m_held{0};       // the position while stopped

  // What the streaming thread does, for the test hook.
  std::mutex m_phaseLock;
  std::condition_variable m_phaseChanged;
  bool m_streaming = false;
  bool m_waiting = false;
  REFERENCE_TIME m_waitUntil = 0;
};

}  // namespace dshow

namespace dshow {
// A sink from the installed factory (the clock-only one by default).
std::unique_ptr<IMovieAudioSink> CreateAudioSink();
}  // namespace dshow
