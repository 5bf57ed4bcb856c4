// The media type, the pins, the base video renderer, the source filter and the
// sample: the objects a graph connects.
#include <cstring>
#include <cwchar>
#include <new>

#include "platform/dshow/dshow_internal.h"

// --- CMediaType ---

CMediaType::CMediaType() : AM_MEDIA_TYPE() {}

// The base is zeroed first because the assignment frees pbFormat, which must be null or a block
// this object owns.
CMediaType::CMediaType(const CMediaType& other) : AM_MEDIA_TYPE() { *this = other; }

// Makes a deep copy. The base assignment overwrites pbFormat with the other object's pointer, so
// the own block is put back before SetFormat frees it; otherwise it would leak and both objects
// would delete the same one. If memory runs out, the copy has no format block.
CMediaType& CMediaType::operator=(const CMediaType& other) {
  if (this == &other) return *this;
  BYTE* format = pbFormat;
  static_cast<AM_MEDIA_TYPE&>(*this) = other;
  pbFormat = format;
  cbFormat = 0;
  if (!SetFormat(other.pbFormat, other.cbFormat)) cbFormat = 0;
  return *this;
}

CMediaType::~CMediaType() { delete[] pbFormat; }

// Replaces the block with a copy of the caller's bytes. A null or empty format clears it and
// counts as success. The old block is freed first, so `format` must not point into it.
bool CMediaType::SetFormat(const BYTE* format, ULONG length) {
  delete[] pbFormat;
  pbFormat = nullptr;
  cbFormat = 0;
  if (format == nullptr || length == 0) return true;
  pbFormat = new (std::nothrow) BYTE[length];
  if (pbFormat == nullptr) return false;
  std::memcpy(pbFormat, format, length);
  cbFormat = length;
  return true;
}

namespace dshow {

// --- pins ---

HRESULT PinBase::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (iid == IID_IPin || iid == kIID_IUnknown) {
    *object = static_cast<IPin*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

// Keeps the filter under its own type as well, so that Render can get from the pin to the movie.
SourceOutputPin::SourceOutputPin(SourceFilter* filter) : PinBase(filter), m_source(filter) {}

// --- the source filter ---

HRESULT SourceFilter::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (iid == IID_IBaseFilter || iid == kIID_IUnknown) {
    *object = static_cast<IBaseFilter*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

// Pin references are counted here too, so a held pin keeps the filter and its movie alive.
ULONG SourceFilter::Release() {
  ULONG left = --m_refs;
  if (left == 0) delete this;
  return left;
}

HRESULT SourceFilter::FindPin(LPCWSTR id, IPin** pin) {
  if (pin == nullptr) return E_POINTER;
  *pin = nullptr;
  // The name must match exactly, including case.
  if (id == nullptr || std::wcscmp(id, L"Output") != 0) return VFW_E_NOT_FOUND;
  *pin = &m_pin;
  m_pin.AddRef();
  return S_OK;
}

// --- the sample ---

HRESULT Sample::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (iid == IID_IMediaSample || iid == kIID_IUnknown) {
    *object = static_cast<IMediaSample*>(this);
    // The count never deletes a sample.
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

// Hands out the picture's own memory, not a copy; the pointer holds only while that vector lives
// and keeps its size.
HRESULT Sample::GetPointer(BYTE** buffer) {
  if (buffer == nullptr) return E_POINTER;
  *buffer = m_picture->data();
  return S_OK;
}

HRESULT Sample::GetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) {
  if (start == nullptr || end == nullptr) return E_POINTER;
  *start = m_start;
  *end = m_end;
  return S_OK;
}

}  // namespace dshow

// --- CBaseVideoRenderer ---

CBaseVideoRenderer::CBaseVideoRenderer(REFCLSID clsid, LPCTSTR, LPUNKNOWN outer, HRESULT* result)
    : m_clsid(clsid), m_pin(new dshow::RendererInputPin(this)) {
  // A constructor cannot return a failure, so a request for aggregation is reported through
  // `result`.
  if (result != nullptr) *result = outer != nullptr ? CLASS_E_NOAGGREGATION : S_OK;
}

// The pin has no count of its own and lives exactly as long as the renderer.
CBaseVideoRenderer::~CBaseVideoRenderer() { delete m_pin; }

HRESULT CBaseVideoRenderer::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (iid == IID_IBaseFilter || iid == dshow::kIID_IUnknown) {
    *object = static_cast<IBaseFilter*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG CBaseVideoRenderer::AddRef() { return ++m_refs; }

ULONG CBaseVideoRenderer::Release() {
  ULONG left = --m_refs;
  if (left == 0) delete this;
  return left;
}

HRESULT CBaseVideoRenderer::FindPin(LPCWSTR id, IPin** pin) {
  if (pin == nullptr) return E_POINTER;
  *pin = nullptr;
  if (id == nullptr || std::wcscmp(id, L"In") != 0) return VFW_E_NOT_FOUND;
  *pin = m_pin;
  // This adds to the renderer's count, and releasing the pin takes it off again.
  m_pin->AddRef();
  return S_OK;
}

// Accepts the type without keeping it; Render stores its own copy on the pin afterwards. An
// override that returns a failure makes Render try the next renderer.
HRESULT CBaseVideoRenderer::SetMediaType(const CMediaType*) { return S_OK; }
