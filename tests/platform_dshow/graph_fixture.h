// A recording renderer and a graph built the way the engine's movie player
// builds it, shared by the movie graph tests.
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dshow/dshow.h"
#include "platform/dshow/dshow_test_hooks.h"
#include "platform/win32/clock.h"
#include "platform/win32/thread.h"
#include "support/movie_writer.h"

// The renderer's class id: any id of the program's own.
inline const CLSID kTestRendererClsid = {0x1234abcd, 0x0001, 0x0002, {1, 2, 3, 4, 5, 6, 7, 8}};

struct Delivery {
  int frame = -1;               // the frame number read from the pixels
  REFERENCE_TIME start = 0;     // the sample's start time
  REFERENCE_TIME end = 0;
  DWORD clockMs = 0;            // timeGetTime at delivery
  DWORD thread = 0;
  LONG length = 0;              // GetActualDataLength
  LONG size = 0;                // GetSize
};

// Accepts RGB24 (or refuses everything), records each call, and keeps a copy
// of the picture of one chosen frame.
class RecordingRenderer : public CBaseVideoRenderer {
 public:
  struct Journal {
    std::mutex lock;
    std::condition_variable changed;
    DWORD checkThread = 0;
    DWORD setThread = 0;
    int checks = 0;
    int sets = 0;
    VIDEOINFOHEADER info = {};
    ULONG sampleSize = 0;
    bool bottomUp = false;
    std::vector<Delivery> deliveries;
    int keepFrame = -1;
    std::vector<uint8_t> kept;
    std::vector<uint8_t> last;  // the latest picture
    bool destroyed = false;
    // While set, DoRenderSample waits until `blocked` is cleared.
    bool block = false;
    bool blocked = false;
  };

  RecordingRenderer(Journal* journal, HRESULT* hr, bool acceptRgb24 = true)
      : CBaseVideoRenderer(kTestRendererClsid, nullptr, nullptr, hr), m_journal(journal), m_accept(acceptRgb24) {}
  ~RecordingRenderer() override {
    std::lock_guard<std::mutex> lock(m_journal->lock);
    m_journal->destroyed = true;
  }

  HRESULT CheckMediaType(const CMediaType* type) override {
    std::lock_guard<std::mutex> lock(m_journal->lock);
    m_journal->checks++;
    m_journal->checkThread = GetCurrentThreadId();
    if (!m_accept || *type->FormatType() != FORMAT_VideoInfo) return E_INVALIDARG;
    if (*type->Type() != MEDIATYPE_Video || *type->Subtype() != MEDIASUBTYPE_RGB24) return E_FAIL;
    return S_OK;
  }

  HRESULT SetMediaType(const CMediaType* type) override {
    std::lock_guard<std::mutex> lock(m_journal->lock);
    m_journal->sets++;
    m_journal->setThread = GetCurrentThreadId();
    if (type->FormatLength() < sizeof(VIDEOINFOHEADER)) return E_FAIL;
    m_journal->info = *reinterpret_cast<const VIDEOINFOHEADER*>(type->Format());
    m_journal->sampleSize = type->lSampleSize;
    m_width = m_journal->info.bmiHeader.biWidth;
    m_height = m_journal->info.bmiHeader.biHeight;
    m_journal->bottomUp = m_height > 0;
    if (m_height < 0) m_height = -m_height;
    m_pitch = (m_width * 3 + 3) & ~3;
    return S_OK;
  }

  HRESULT DoRenderSample(IMediaSample* sample) override {
    Delivery d;
    BYTE* data = nullptr;
    if (FAILED(sample->GetPointer(&data))) return E_FAIL;
    sample->GetTime(&d.start, &d.end);
    d.length = sample->GetActualDataLength();
    d.size = sample->GetSize();
    d.clockMs = timeGetTime();
    d.thread = GetCurrentThreadId();
    if (d.length >= m_pitch * m_height) d.frame = ReadFrameNumber(data, m_width, m_height, m_pitch);
    std::unique_lock<std::mutex> lock(m_journal->lock);
    if (d.frame == m_journal->keepFrame && m_journal->kept.empty()) m_journal->kept.assign(data, data + d.length);
    m_journal->last.assign(data, data + d.length);
    if (m_journal->block) {
      m_journal->blocked = true;
      m_journal->changed.notify_all();
      m_journal->changed.wait(lock, [&] { return !m_journal->blocked; });
    }
    m_journal->deliveries.push_back(d);
    m_journal->changed.notify_all();
    return S_OK;
  }

 private:
  Journal* m_journal;
  bool m_accept;
  int m_width = 0;
  int m_height = 0;
  int m_pitch = 0;
};

// The interfaces of one graph, released in the engine's order.
struct Graph {
  IGraphBuilder* builder = nullptr;
  IMediaControl* control = nullptr;
  IMediaPosition* position = nullptr;
  IBasicAudio* audio = nullptr;
  IBaseFilter* source = nullptr;
  IPin* sourcePin = nullptr;
  IPin* rendererPin = nullptr;
  HRESULT addSource = E_FAIL;
  HRESULT render = E_FAIL;

  Graph() = default;
  Graph(const Graph&) = delete;
  Graph& operator=(const Graph&) = delete;
  ~Graph() { Release(); }

  void Release() {
    if (control) control->Stop();
    for (IUnknown** p : {(IUnknown**)&control, (IUnknown**)&position, (IUnknown**)&audio, (IUnknown**)&rendererPin,
                         (IUnknown**)&source, (IUnknown**)&sourcePin, (IUnknown**)&builder}) {
      if (*p) (*p)->Release();
      *p = nullptr;
    }
  }

  // Builds the graph for a Shift-JIS path with `renderer` (which the graph then
  // owns). True when the whole chain was built.
  bool Open(const std::string& sjisPath, CBaseVideoRenderer* renderer) {
    if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                reinterpret_cast<void**>(&builder)))) {
      return false;
    }
    WCHAR wide[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, sjisPath.c_str(), -1, wide, MAX_PATH);
    if (FAILED(builder->AddFilter(renderer, L"TEXTURERENDERER"))) return false;
    addSource = builder->AddSourceFilter(wide, L"SOURCE", &source);
    if (FAILED(addSource)) return false;
    if (SUCCEEDED(source->FindPin(L"Output", &sourcePin))) {
      if (FAILED(renderer->FindPin(L"In", &rendererPin))) return false;
      render = builder->Render(sourcePin);
    } else {
      render = builder->RenderFile(wide, nullptr);
    }
    if (FAILED(render)) return false;
    builder->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
    builder->QueryInterface(IID_IMediaPosition, reinterpret_cast<void**>(&position));
    builder->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&audio));
    return control && position && audio;
  }

  OAFilterState State() {
    OAFilterState s = -1;
    EXPECT_EQ(control->GetState(1, &s), S_OK);
    return s;
  }
  double Position() {
    REFTIME t = -1;
    EXPECT_EQ(position->get_CurrentPosition(&t), S_OK);
    return t;
  }
  double Duration() {
    REFTIME t = -1;
    EXPECT_EQ(position->get_Duration(&t), S_OK);
    return t;
  }
};

// Frame start times in milliseconds for a movie of `fps`.
inline DWORD FrameMs(int frame, int fps) { return static_cast<DWORD>(frame * 1000 / fps); }
