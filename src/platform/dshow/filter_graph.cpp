// The filter graph: building (filters, source, render), control, position and
// volume. The streaming thread is in stream_thread.cpp.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "platform/dshow/dshow_internal.h"
#include "platform/win32/debug_output.h"
#include "platform/win32/handle_table.h"
#include "platform/win32/host_path.h"
#include "platform/win32/sync.h"
#include "platform/win32/waitable.h"
#include "platform/win32/thread.h"

// Defined here, beside the registration below: a program that names the class
// links the graph in, and its factory is registered before main.
const CLSID CLSID_FilterGraph = {0xe436ebb3, 0x524f, 0x11ce, {0x9f, 0x53, 0x00, 0x20, 0xaf, 0x0b, 0xa7, 0x70}};

namespace dshow {
namespace {

// The new graph starts with one reference of its own. QueryInterface adds the caller's, and the
// Release below drops the first, so a caller ends up holding one; when the interface is refused,
// that same Release deletes the graph.
HRESULT CreateFilterGraph(REFIID iid, void** object) {
  FilterGraph* graph = new (std::nothrow) FilterGraph;
  if (graph == nullptr) return E_OUTOFMEMORY;
  HRESULT hr = graph->QueryInterface(iid, object);
  graph->Release();
  return hr;
}

// The constructor runs during static initialisation, which is what puts the factory in place
// before main.
struct Registration {
  Registration() { win32::RegisterComClass(CLSID_FilterGraph, &CreateFilterGraph); }
} g_registration;

// snprintf cuts a long path at the end of the buffer, so an overlong detail shortens the line and
// does not overrun it.
void Log(const char* method, const char* message, const std::string& detail) {
  char line[1024];
  std::snprintf(line, sizeof line, "IGraphBuilder::%s() %s[path:%s]\n", method, message, detail.c_str());
  OutputDebugStringA(line);
}

// Reference time counts 100 ns units, so 25000000 becomes 2.5 seconds.
REFTIME Seconds(REFERENCE_TIME t) { return static_cast<double>(t) / 1e7; }

}  // namespace

// The wake event is manual-reset: once Stop sets it, it stays set until Run resets it, so a wait
// that begins after the Stop ends at once too.
FilterGraph::FilterGraph() : m_wake(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}

// The streaming thread has to be gone before the filters are released, because it works with the
// source and renderer they keep alive. A renderer can outlive the graph through references held
// elsewhere, so its pin is marked free again.
FilterGraph::~FilterGraph() {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    StopLocked();
  }
  JoinThread();
  for (IBaseFilter* f : m_filters) {
    if (auto* r = dynamic_cast<CBaseVideoRenderer*>(f)) r->m_pin->connected = false;
    f->Release();
  }
  if (m_wake != nullptr) CloseHandle(m_wake);
}

// Each interface is a different base subobject, hence the cast per case before the pointer becomes
// void*. IUnknown is answered through IGraphBuilder every time, so it yields the same pointer
// whichever interface is asked.
HRESULT FilterGraph::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  void* found = nullptr;
  if (iid == IID_IGraphBuilder || iid == kIID_IUnknown) {
    found = static_cast<IGraphBuilder*>(this);
  } else if (iid == IID_IMediaControl) {
    found = static_cast<IMediaControl*>(this);
  } else if (iid == IID_IMediaPosition) {
    found = static_cast<IMediaPosition*>(this);
  } else if (iid == IID_IBasicAudio) {
    found = static_cast<IBasicAudio*>(this);
  }
  *object = found;
  if (found == nullptr) return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

ULONG FilterGraph::Release() {
  ULONG left = --m_refs;
  if (left == 0) delete this;
  return left;
}

// Callers hold m_lock, since the list may change under AddFilter.
bool FilterGraph::Contains(IBaseFilter* filter) const {
  for (IBaseFilter* f : m_filters) {
    if (f == filter) return true;
  }
  return false;
}

// --- building ---

HRESULT FilterGraph::AddFilter(IBaseFilter* filter, LPCWSTR) {
  if (filter == nullptr) return E_POINTER;
  std::lock_guard<std::mutex> lock(m_lock);
  // A filter added twice keeps a single entry and a single reference, matching the one Release per
  // entry in the destructor.
  if (Contains(filter)) return S_OK;
  filter->AddRef();
  m_filters.push_back(filter);
  return S_OK;
}

// Opens the file as a movie and adds it as a filter. On success the source has two references, the
// graph's and the caller's; on failure *filter stays null. m_lock is not held here because
// AddFilter takes it and the mutex is not recursive.
HRESULT FilterGraph::AddSourceFilter(LPCWSTR file, LPCWSTR name, IBaseFilter** filter) {
  if (filter == nullptr) return E_POINTER;
  *filter = nullptr;
  if (file == nullptr) return E_POINTER;
  // Back to the engine's Shift-JIS form, then through the layer's path rules.
  std::string sjis;
  std::string host;
  if (!win32::WideToSjis(file, &sjis) || sjis.empty() || !win32::ResolveHostPath(sjis, &host)) {
    Log("AddSourceFilter", "the path names no file", sjis);
    return HRESULT_FROM_WIN32(ERROR_INVALID_NAME);
  }
  struct stat st;
  if (stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    Log("AddSourceFilter", "no such file", host);
    return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  }
  std::unique_ptr<MovieSource> movie;
  HRESULT hr = MovieSource::Open(host, &movie);
  if (FAILED(hr)) return hr;
  SourceFilter* source = new (std::nothrow) SourceFilter(std::move(movie));
  if (source == nullptr) return E_OUTOFMEMORY;
  // A SourceFilter starts at zero references, so this one becomes the caller's; if AddFilter
  // fails, releasing it deletes the source and closes the movie.
  source->AddRef();
  hr = AddFilter(source, name);
  if (FAILED(hr)) {
    source->Release();
    return hr;
  }
  *filter = source;
  return S_OK;
}

// Builds and connects in one call. The pin's and the source's local references are dropped at the
// end, and the graph's own keeps the source alive. If Render fails, the source stays in the graph.
HRESULT FilterGraph::RenderFile(LPCWSTR file, LPCWSTR) {
  IBaseFilter* source = nullptr;
  HRESULT hr = AddSourceFilter(file, file, &source);
  if (FAILED(hr)) return hr;
  IPin* pin = nullptr;
  hr = source->FindPin(L"Output", &pin);
  if (SUCCEEDED(hr)) {
    hr = Render(pin);
    pin->Release();
  }
  source->Release();
  return hr;
}

// Connects a source pin to the first free renderer that accepts its pictures, and its sound to a
// sink. One source can be rendered per graph. The graph's members are set only after the last
// failure return, so a failed call leaves m_source null and Render can be tried again.
HRESULT FilterGraph::Render(IPin* pin) {
  if (pin == nullptr) return E_POINTER;
  auto* output = dynamic_cast<SourceOutputPin*>(pin);
  if (output == nullptr) return VFW_E_CANNOT_RENDER;
  std::lock_guard<std::mutex> lock(m_lock);
  if (!Contains(output->Source())) return VFW_E_NOT_IN_GRAPH;
  if (m_source != nullptr) return VFW_E_ALREADY_CONNECTED;
  MovieSource& movie = output->Source()->Movie();

  CBaseVideoRenderer* renderer = nullptr;
  if (movie.HasVideo()) {
    const VideoFormat& v = movie.Video();
    const int pitch = DibPitch(v.width, 24);
    VIDEOINFOHEADER info = {};
    info.rcSource = {0, 0, v.width, v.height};
    info.rcTarget = info.rcSource;
    info.AvgTimePerFrame = v.frameTime;
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = v.width;
    // A positive height means rows run bottom-up, which is the order MovieSource writes its
    // pictures in.
    info.bmiHeader.biHeight = v.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = static_cast<DWORD>(pitch) * v.height;
    CMediaType type;
    type.majortype = MEDIATYPE_Video;
    type.subtype = MEDIASUBTYPE_RGB24;
    type.formattype = FORMAT_VideoInfo;
    type.bFixedSizeSamples = TRUE;
    type.lSampleSize = info.bmiHeader.biSizeImage;
    if (!type.SetFormat(reinterpret_cast<const BYTE*>(&info), sizeof info)) return E_OUTOFMEMORY;
    for (IBaseFilter* f : m_filters) {
      auto* r = dynamic_cast<CBaseVideoRenderer*>(f);
      if (r == nullptr || r->m_pin->connected) continue;
      // Only S_OK counts as acceptance; S_FALSE is a success code too, yet it means the type is
      // refused.
      if (r->CheckMediaType(&type) != S_OK) continue;
      if (FAILED(r->SetMediaType(&type))) continue;
      r->m_pin->connected = true;
      r->m_pin->type = type;
      renderer = r;
      break;
    }
    // Pictures need a renderer: a movie with video fails here even if its sound could play.
    if (renderer == nullptr) return VFW_E_CANNOT_RENDER;
  }
  std::unique_ptr<IMovieAudioSink> sound;
  if (movie.HasAudio()) {
    sound = CreateAudioSink();
    // Sound is optional: with no sink, or one that refuses the format, Render still succeeds and
    // the silent clock paces the movie.
    if (sound != nullptr && !sound->Open(movie.Audio().samplesPerSecond, movie.Audio().channels)) sound.reset();
  }
  movie.SelectStreams(renderer != nullptr, sound != nullptr);
  m_source = output->Source();
  m_renderer = renderer;
  m_sound = std::move(sound);
  if (m_sound == nullptr) m_silence = CreateClockOnlyAudioSink();
  m_clock = m_sound != nullptr ? m_sound.get() : m_silence.get();
  return S_OK;
}

// --- control ---

HRESULT FilterGraph::Run() {
  std::lock_guard<std::mutex> lock(m_lock);
  if (m_source == nullptr) return VFW_E_NOT_CONNECTED;
  if (m_state == State_Running) return S_OK;
  JoinThread();  // a thread that ended by itself
  // The first Run reads on from where Open left the file; later ones must go back to the start,
  // and fail if the file cannot seek.
  if (m_played && !m_source->Movie().Rewind()) return E_FAIL;
  m_played = true;
  // The stop flag and the event still carry the last Stop, so both are cleared before the new
  // thread can see them.
  m_stopRequested = false;
  ResetEvent(m_wake);
  m_clock->Start();
  m_held = 0;
  {
    std::lock_guard<std::mutex> phase(m_phaseLock);
    // Set before the thread exists, so WaitForStreamingWait called right after Run does not take
    // the graph for idle.
    m_streaming = true;
    m_waiting = false;
  }
  // Stored before the thread is created, so this write cannot land on top of a state the thread
  // sets.
  m_state = State_Running;
  m_thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &FilterGraph::ThreadMain, this, 0, nullptr));
  if (m_thread == nullptr) {
    OutputDebugStringA("IMediaControl::Run() no streaming thread\n");
    m_clock->Stop();
    m_state = State_Stopped;
    std::lock_guard<std::mutex> phase(m_phaseLock);
    m_streaming = false;
    m_phaseChanged.notify_all();
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT FilterGraph::Stop() {
  std::lock_guard<std::mutex> lock(m_lock);
  StopLocked();
  return S_OK;
}

// Called with m_lock held, also through the join, which works because the streaming thread never
// takes that lock. The position is saved first, while the clock still runs. Flag, event and sink
// are then all signalled before the join, as the thread may be in a pacing wait or blocked in
// Write.
void FilterGraph::StopLocked() {
  if (m_thread == nullptr) return;
  // When the state is no longer Running, m_held is left as it is.
  if (m_state == State_Running) {
    m_held = std::min(ClockNow(), EndTime(ClockNow()));
  }
  m_stopRequested = true;
  SetEvent(m_wake);
  // A sink blocked in Write returns once stopped.
  m_clock->Stop();
  JoinThread();
  m_state = State_Stopped;
}

void FilterGraph::JoinThread() {
  if (m_thread == nullptr) return;
  WaitForSingleObject(m_thread, INFINITE);
  CloseHandle(m_thread);
  m_thread = nullptr;
}

// Takes no lock, so it answers at once even while Stop is joining the thread; the timeout is
// ignored.
HRESULT FilterGraph::GetState(LONG, OAFilterState* state) {
  if (state == nullptr) return E_POINTER;
  *state = m_state;
  return S_OK;
}

// --- position ---

REFERENCE_TIME FilterGraph::EndTime(REFERENCE_TIME last) const {
  // With a duration of 10 s and a stop time of 4 s the end is 4 s; with a stop time of 12 s or -1
  // it is 10 s. A stop time of 0 counts as set.
  REFERENCE_TIME end = (m_source != nullptr && m_source->Movie().Duration() > 0) ? m_source->Movie().Duration() : last;
  REFERENCE_TIME stop = m_stopTime;
  return (stop >= 0 && stop < end) ? stop : end;
}

REFERENCE_TIME FilterGraph::ClockNow() const { return m_clock != nullptr ? m_clock->Clock() : 0; }

HRESULT FilterGraph::get_Duration(REFTIME* length) {
  if (length == nullptr) return E_POINTER;
  std::lock_guard<std::mutex> lock(m_lock);
  if (m_source == nullptr) return VFW_E_NOT_CONNECTED;
  *length = Seconds(m_source->Movie().Duration());
  return S_OK;
}

HRESULT FilterGraph::put_StopTime(REFTIME time) {
  // Written as a negation so that NaN is refused along with negative times.
  if (!(time >= 0.0)) return E_INVALIDARG;
  // 2.5 seconds is stored as 25000000. The value is atomic, so a change during playback needs no
  // lock.
  m_stopTime = static_cast<REFERENCE_TIME>(std::llround(time * 1e7));
  return S_OK;
}

HRESULT FilterGraph::get_CurrentPosition(REFTIME* time) {
  if (time == nullptr) return E_POINTER;
  std::lock_guard<std::mutex> lock(m_lock);
  if (m_state == State_Running) {
    REFERENCE_TIME now = ClockNow();
    *time = Seconds(std::min(now, EndTime(now)));
  } else {
    *time = Seconds(m_held);
  }
  return S_OK;
}

// --- volume ---

HRESULT FilterGraph::put_Volume(LONG volume) {
  std::lock_guard<std::mutex> lock(m_lock);
  // Tested before the range: without a connected sound even a valid volume gets E_NOTIMPL.
  if (m_sound == nullptr) return E_NOTIMPL;
  if (volume < -10000 || volume > 0) return E_INVALIDARG;
  m_sound->SetVolume(volume);
  return S_OK;
}

}  // namespace dshow
