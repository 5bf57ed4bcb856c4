// The movie graph: a filter graph that plays a movie file through FFmpeg into a
// video renderer filter of the program's own (derived from CBaseVideoRenderer).
//
// Building (the owner's thread): CoCreateInstance(CLSID_FilterGraph, ...,
// IID_IGraphBuilder) gives the graph. AddFilter puts the program's renderer in
// it; AddSourceFilter opens the file (a Shift-JIS path widened by
// MultiByteToWideChar, resolved through the layer's path rules) and answers a
// source whose pin "Output" carries the whole file; Render of that pin decodes
// the file's video and offers the renderers of the graph one media type: RGB24
// (MEDIATYPE_Video, MEDIASUBTYPE_RGB24, FORMAT_VideoInfo with a
// VIDEOINFOHEADER whose biHeight is positive: bottom-up rows). The first
// renderer whose CheckMediaType accepts it gets SetMediaType, on the thread
// that calls Render or RenderFile. The sound, converted to 16-bit PCM, goes to
// the layer's audio sink (dshow_audio_sink.h).
//
// Playing: IMediaControl::Run starts one streaming thread. It decodes ahead by
// one frame, waits until the movie clock (the audio sink's clock; the layer's
// clock, win32/clock.h, when the movie has no sound) reaches the frame's start
// time and calls DoRenderSample with the frame: width x height pixels of B, G,
// R bytes, rows bottom-up, each row padded to a multiple of 4 bytes
// (GetActualDataLength() == pitch x height, always the negotiated size; frames
// the decoder delivers at another size are scaled to it). A late frame is
// delivered at once; none is dropped. When the clock reaches the end time (the
// stop time, or the duration when it is later or unset) the graph goes to
// stopped by itself and the thread ends. Run on a stopped graph plays from the
// start again.
//
// Stopping: IMediaControl::Stop and the graph's last Release stop the thread
// and join it before they return (the renderer sees no DoRenderSample after
// them). Position and duration are seconds as doubles.
//
// Failures answer HRESULTs and write one line to the debugger output; a damaged
// file fails to open or plays what decodes.
#pragma once

#include <atomic>

#include "platform/gdi/gdi.h"
#include "platform/win32/com.h"
#include "platform/win32/wide_char.h"
#include "platform/win32/win_types.h"

// Media times, in units of 100 ns.
typedef LONGLONG REFERENCE_TIME;
// Media times in seconds.
typedef double REFTIME;

typedef LONG OAFilterState;
enum FILTER_STATE { State_Stopped = 0, State_Paused = 1, State_Running = 2 };

#define VFW_E_NOT_CONNECTED ((HRESULT)0x80040209L)
#define VFW_E_ALREADY_CONNECTED ((HRESULT)0x80040204L)
#define VFW_E_NOT_FOUND ((HRESULT)0x80040216L)
#define VFW_E_CANNOT_RENDER ((HRESULT)0x80040218L)
#define VFW_E_NOT_IN_GRAPH ((HRESULT)0x8004025FL)
#define VFW_E_UNKNOWN_FILE_TYPE ((HRESULT)0x80040240L)
#define VFW_E_UNSUPPORTED_STREAM ((HRESULT)0x80040265L)
#define HRESULT_FROM_WIN32(e) ((HRESULT)(e) <= 0 ? ((HRESULT)(e)) : ((HRESULT)(((e) & 0x0000FFFF) | 0x80070000)))

extern const CLSID CLSID_FilterGraph;
extern const IID IID_IGraphBuilder;
extern const IID IID_IMediaControl;
extern const IID IID_IMediaPosition;
extern const IID IID_IBasicAudio;
extern const IID IID_IBaseFilter;
extern const IID IID_IPin;
extern const IID IID_IMediaSample;

extern const GUID MEDIATYPE_Video;
extern const GUID MEDIASUBTYPE_RGB24;
extern const GUID FORMAT_VideoInfo;

inline bool IsEqualGUID(REFGUID a, REFGUID b) { return a == b; }

// BITMAPINFOHEADER and BI_RGB are the GDI layer's (platform/gdi/gdi.h); a
// video header's positive biHeight means rows bottom-up.

struct VIDEOINFOHEADER {
  RECT rcSource;
  RECT rcTarget;
  DWORD dwBitRate;
  DWORD dwBitErrorRate;
  REFERENCE_TIME AvgTimePerFrame;
  BITMAPINFOHEADER bmiHeader;
};

struct AM_MEDIA_TYPE {
  GUID majortype;
  GUID subtype;
  BOOL bFixedSizeSamples;
  BOOL bTemporalCompression;
  ULONG lSampleSize;
  GUID formattype;
  IUnknown* pUnk;
  ULONG cbFormat;
  BYTE* pbFormat;
};

// A media type that owns its format block (copies copy it).
class CMediaType : public AM_MEDIA_TYPE {
 public:
  CMediaType();
  CMediaType(const CMediaType& other);
  CMediaType& operator=(const CMediaType& other);
  ~CMediaType();

  const GUID* Type() const { return &majortype; }
  const GUID* Subtype() const { return &subtype; }
  const GUID* FormatType() const { return &formattype; }
  BYTE* Format() const { return pbFormat; }
  ULONG FormatLength() const { return cbFormat; }
  // Copies `length` bytes as the format block. False when out of memory.
  bool SetFormat(const BYTE* format, ULONG length);
};

// A pin of a filter. Its references are its filter's: a held pin keeps the
// filter alive.
struct IPin : IUnknown {};

struct IBaseFilter : IUnknown {
  // The pin of that name, with a reference for the caller; VFW_E_NOT_FOUND
  // (and *pin null) when the filter has none.
  virtual HRESULT FindPin(LPCWSTR id, IPin** pin) = 0;
};

// One decoded frame handed to a renderer; valid during DoRenderSample only.
struct IMediaSample : IUnknown {
  virtual HRESULT GetPointer(BYTE** buffer) = 0;
  // Bytes of the buffer / bytes of picture in it (the same here).
  virtual LONG GetSize() = 0;
  virtual LONG GetActualDataLength() = 0;
  // Start and end of the frame, in stream time (0 = start of the movie).
  virtual HRESULT GetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) = 0;
};

struct IGraphBuilder : IUnknown {
  // Adds a filter with a reference held by the graph until the graph goes.
  // E_POINTER for null.
  virtual HRESULT AddFilter(IBaseFilter* filter, LPCWSTR name) = 0;
  // Opens the file and adds its source filter (a reference for the caller).
  // HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) / (ERROR_INVALID_NAME) for a file
  // that is missing or cannot be named, VFW_E_UNKNOWN_FILE_TYPE for one that
  // holds no playable picture or sound; *filter is then null.
  virtual HRESULT AddSourceFilter(LPCWSTR file, LPCWSTR name, IBaseFilter** filter) = 0;
  // AddSourceFilter of the file and Render of its output pin.
  virtual HRESULT RenderFile(LPCWSTR file, LPCWSTR playList) = 0;
  // Connects a source's output: video to the first renderer of the graph that
  // accepts RGB24, sound to the audio sink. VFW_E_CANNOT_RENDER when the
  // movie has video and no renderer takes it, VFW_E_ALREADY_CONNECTED for a
  // second Render, VFW_E_NOT_IN_GRAPH for a pin of another graph.
  virtual HRESULT Render(IPin* pin) = 0;
};

struct IMediaControl : IUnknown {
  // VFW_E_NOT_CONNECTED before Render.
  virtual HRESULT Run() = 0;
  virtual HRESULT Stop() = 0;
  // State changes complete at once: the timeout is not used.
  virtual HRESULT GetState(LONG msTimeout, OAFilterState* state) = 0;
};

struct IMediaPosition : IUnknown {
  virtual HRESULT get_Duration(REFTIME* length) = 0;
  // E_INVALIDARG for a negative time. A stop time after the duration ends
  // the movie at its duration.
  virtual HRESULT put_StopTime(REFTIME time) = 0;
  // Seconds played since Run (0 before it), held where the movie stopped.
  virtual HRESULT get_CurrentPosition(REFTIME* time) = 0;
};

struct IBasicAudio : IUnknown {
  // Hundredths of a decibel, -10000 (silence) to 0. E_NOTIMPL when the movie
  // plays no sound (none in the file, or the sink refused it), E_INVALIDARG
  // out of range.
  virtual HRESULT put_Volume(LONG volume) = 0;
};

namespace dshow {
class FilterGraph;
class RendererInputPin;
}

// The base of the program's video renderers. A new renderer holds no
// reference: the graph's AddFilter takes the first, and the renderer deletes
// itself (through the virtual destructor) when the last one goes. Its one
// input pin is named "In".
class CBaseVideoRenderer : public IBaseFilter {
 public:
  // outer must be null (no aggregation: *result = CLASS_E_NOAGGREGATION);
  // otherwise *result = S_OK.
  CBaseVideoRenderer(REFCLSID clsid, LPCTSTR name, LPUNKNOWN outer, HRESULT* result);
  virtual ~CBaseVideoRenderer();
  CBaseVideoRenderer(const CBaseVideoRenderer&) = delete;
  CBaseVideoRenderer& operator=(const CBaseVideoRenderer&) = delete;

  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT FindPin(LPCWSTR id, IPin** pin) override;

  // S_OK accepts the type; any other value refuses it. Render's thread.
  virtual HRESULT CheckMediaType(const CMediaType* type) = 0;
  // The accepted type, before any sample. Render's thread; a failure refuses
  // the connection.
  virtual HRESULT SetMediaType(const CMediaType* type);
  // One frame, on the streaming thread. A failure drops that frame only.
  virtual HRESULT DoRenderSample(IMediaSample* sample) = 0;

 private:
  friend class dshow::FilterGraph;
  CLSID m_clsid;
  std::atomic<ULONG> m_refs{0};
  dshow::RendererInputPin* m_pin;
};
