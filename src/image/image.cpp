/*
 * Implements the pixel operations shared by all image kinds on top of the virtual queries for
 * rows, format, pitch and plane. Single pixels are read and written as one-pixel blits, colour
 * fills as blits from a single colour value, while alpha fills and Clear write the memory
 * directly. Each operation that touches pixels checks IsValid, takes a CImageLock and only then
 * reads the row pointer. The registry at the end keeps a locked list of raw image pointers that
 * images enter through RegisterLive.
 */
#include "image/image.h"

#include <algorithm>
#include <cstring>

#include "foundation/singleton.h"
#include "foundation/thread_registry.h"
#include "pixel/blend/blt_fill.h"
#include "pixel/copy/blt_convert.h"
#include "pixel/core/color_key.h"

namespace {

// The record of a blit between this image and a one-pixel local value.
BlitParams ImageSide(CImage* image, bool asDestination) {
  // Row pointers and pitches are copied into the record, so the caller must hold the image's lock
  // before this call and until the blit has finished.
  const SIZE size = image->GetSize();
  BlitParams p;
  // Only one side is filled in; the caller supplies the other side and the rectangles.
  if (asDestination) {
    p.dstBits = image->GetBits();
    p.dstFormat = image->GetFormat();
    p.dstAlpha = image->GetAlphaBits();
    p.dstWidth = size.cx;
    p.dstHeight = size.cy;
    p.dstPitch = image->GetPitch();
    p.dstAlphaPitch = image->GetAlphaPitch();
  } else {
    p.srcBits = image->GetBits();
    p.srcFormat = image->GetFormat();
    p.srcAlpha = image->GetAlphaBits();
    p.srcWidth = size.cx;
    p.srcHeight = size.cy;
    p.srcPitch = image->GetPitch();
    p.srcAlphaPitch = image->GetAlphaPitch();
  }
  p.opacity = 255;
  return p;
}

// The fill record: the colour at `colour` as a source of this image's size
// whose pitch is 0, so every source position reads it.
BlitParams FillRecord(CImage* image, const uint32_t* colour, RECT rect) {
  BlitParams p = ImageSide(image, true);
  p.srcBits = reinterpret_cast<const BYTE*>(colour);
  // 21 is D3DFMT_A8R8G8B8, so the colour's top byte counts as alpha.
  p.srcFormat = 21;
  p.srcWidth = p.dstWidth;
  p.srcHeight = p.dstHeight;
  p.dstX = rect.left;
  p.dstY = rect.top;
  // The source has the destination's size and rectangle, so each pixel and its source position
  // share the same coordinates.
  p.srcRect = rect;
  p.clipRect = rect;
  return p;
}

// Writes the alpha into every pixel of the (clipped, non-empty) area: into
// the plane (pixel alpha bits all ones) or into the pixels' alpha field.
template <class F>
void WriteAlpha(CImage* image, const RECT& area, BYTE alpha) {
  BYTE* bits = image->GetBits();
  BYTE* plane = image->GetAlphaBits();
  const ptrdiff_t pitch = image->GetPitch(), planePitch = image->GetAlphaPitch();
  // The mask covers the format's alpha bits: 8 bits at shift 24 give 0xFF000000, 4 bits at shift
  // 12 give 0xF000, and a format without alpha gives 0.
  constexpr uint32_t kField = F::kHasAlpha ? ((1u << F::kABits) - 1) << F::kAShift : 0;
  // The alpha field as the conversions narrow it (a 1-bit alpha set for any non-zero alpha).
  const uint32_t value = plane ? kField : NarrowPixel<F>(uint32_t(alpha) << 24) & kField;
  for (LONG y = area.top; y < area.bottom; ++y) {
    if (plane) std::memset(plane + y * planePitch + area.left, alpha, size_t(area.right - area.left));
    if constexpr (F::kHasAlpha) {
      BYTE* row = bits + y * pitch;
      for (LONG x = area.left; x < area.right; ++x) {
        BYTE* px = row + ptrdiff_t(x) * F::kBytes;
        // The pixel is read first and only its alpha field replaced, so the colour bits survive.
        StorePixelValue<F>(px, (LoadPixelValue<F>(px) & ~kField) | value);
      }
    }
  }
}

// Turns the run-time format code into the matching WriteAlpha instance, with one case for each
// entry of PIXEL_FORMAT_LIST; any other code answers false and writes nothing.
bool WriteAlphaByFormat(CImage* image, const RECT& area, BYTE alpha) {
  switch (image->GetFormat()) {
#define WRITE_ALPHA_CASE_(N)                \
  case Fmt##N::kCode:                       \
    WriteAlpha<Fmt##N>(image, area, alpha); \
    return true;
    PIXEL_FORMAT_LIST(WRITE_ALPHA_CASE_)
#undef WRITE_ALPHA_CASE_
    default:
      return false;
  }
}

}  // namespace

CImage::CImage() : m_hOwner(nullptr), m_RegisterFlag(true), m_ColourKey(kDefaultColourKey) {
  // During construction this virtual call reaches CImage's own SetOwner, not an override in a
  // derived class.
  SetOwner(GetCurrentThreadHWnd());
}

void CImage::SetPixel(int x, int y, uint32_t colour) {
  if (!IsValid()) return;
  CImageLock lock(this);
  BlitParams p = ImageSide(this, true);
  p.srcBits = reinterpret_cast<const BYTE*>(&colour);
  // 22 is D3DFMT_X8R8G8B8, so the top byte of the colour is not used as alpha.
  p.srcFormat = 22;
  p.srcWidth = p.srcHeight = 1;
  p.srcPitch = 4;
  p.dstX = x;
  p.dstY = y;
  p.srcRect = {0, 0, 1, 1};
  // The clip rectangle is the whole image, which is what keeps a point outside it from being
  // written.
  p.clipRect = {0, 0, p.dstWidth, p.dstHeight};
  BltConvert(p);
}

uint32_t CImage::GetPixel(int x, int y) {
  if (!IsValid()) return 0;
  // The blit writes into this local as its one-pixel destination; when the point lies outside the
  // image nothing is copied and the 0 remains.
  uint32_t value = 0;
  CImageLock lock(this);
  BlitParams p = ImageSide(this, false);
  p.dstBits = reinterpret_cast<BYTE*>(&value);
  p.dstFormat = 21;
  p.dstWidth = p.dstHeight = 1;
  p.dstPitch = 4;
  p.srcRect = {x, y, x + 1, y + 1};
  p.clipRect = {0, 0, 1, 1};
  BltConvert(p);
  return value;
}

// A rectangle of one pixel; FillRectAlpha's clipping makes a point outside the image a no-op.
void CImage::SetPixelAlpha(int x, int y, uint32_t alpha) { FillRectAlpha(alpha, RECT{x, y, x + 1, y + 1}); }

// Takes the top byte of the A8R8G8B8 value, so 0 can mean a transparent pixel, a point outside or
// an invalid image.
int CImage::GetPixelAlpha(int x, int y) { return int(GetPixel(x, y) >> 24); }

bool CImage::Clear() {
  if (!IsValid()) return false;
  CImageLock lock(this);
  BYTE* bits = GetBits();
  // An image whose rows are not addressable (locked elsewhere) is left alone.
  if (!lock.IsLocked() || bits == nullptr) return false;
  const SIZE size = GetSize();
  // Tested before the casts to size_t below, where a negative pitch or height would become a huge
  // byte count.
  if (size.cy <= 0 || GetPitch() <= 0) return false;
  std::memset(bits, 0, size_t(GetPitch()) * size_t(size.cy));
  if (BYTE* plane = GetAlphaBits(); plane != nullptr && GetAlphaPitch() > 0)
    std::memset(plane, 0, size_t(GetAlphaPitch()) * size_t(size.cy));
  return true;
}

bool CImage::Fill(uint32_t colour) {
  const SIZE size = GetSize();
  return FillRect(colour, RECT{0, 0, size.cx, size.cy});
}

bool CImage::FillRect(uint32_t colour, RECT rect) {
  if (!IsValid()) return false;
  CImageLock lock(this);
  // The record points at the colour parameter itself, which lives until BltFill has returned.
  return BltFill(FillRecord(this, &colour, rect));
}

bool CImage::FillColour(uint32_t colour) {
  const SIZE size = GetSize();
  return FillRectColour(colour, RECT{0, 0, size.cx, size.cy});
}

bool CImage::FillRectColour(uint32_t colour, RECT rect) {
  if (!IsValid()) return false;
  CImageLock lock(this);
  // Same record as FillRect; only the blit differs, and BltFillColor leaves alpha and plane as
  // they are.
  return BltFillColor(FillRecord(this, &colour, rect));
}

bool CImage::FillAlpha(uint32_t alpha) {
  const SIZE size = GetSize();
  return FillRectAlpha(alpha, RECT{0, 0, size.cx, size.cy});
}

bool CImage::FillRectAlpha(uint32_t alpha, RECT rect) {
  if (!IsValid()) return false;
  CImageLock lock(this);
  // The format is checked before clipping, so an unsupported one answers false even for a
  // rectangle outside the image.
  if (GetBits() == nullptr || PixelFormatIndex(GetFormat()) < 0) return false;
  const SIZE size = GetSize();
  // On a 100 x 50 image the rectangle (-5, 10, 20, 80) becomes (0, 10, 20, 50).
  const RECT area{std::max<LONG>(rect.left, 0), std::max<LONG>(rect.top, 0), std::min<LONG>(rect.right, size.cx),
                  std::min<LONG>(rect.bottom, size.cy)};
  if (area.right <= area.left || area.bottom <= area.top) return true;
  // Only the low 8 bits of the alpha are kept: 255 stays 255, but 256 becomes 0.
  return WriteAlphaByFormat(this, area, BYTE(alpha));
}

// Reduced anew on each call, so the answer follows the current format when the image is created
// again in another one.
uint32_t CImage::GetColourKey() { return ReduceColourKey(m_ColourKey, GetFormat()); }

void CImage::RegisterLive() {
  // The flag and owner are read at this moment; a later SetOwner does not change the entry already
  // made.
  if (GetRegisterFlag()) CImageRegistry::GetInstance().Register(this, GetOwner());
}

// --- CImageRegistry ---

CImageRegistry& CImageRegistry::GetInstance() { return *CSingleton<CImageRegistry>::GetInstance(); }

void CImageRegistry::Register(CImage* image, HWND owner) {
  CCriticalLock lock(&m_Section);
  // The entry holds a plain pointer and owns nothing, so an image must be unregistered before it
  // is destroyed.
  m_Entries.push_back(Entry{image, owner});
}

void CImageRegistry::Unregister(CImage* image) {
  CCriticalLock lock(&m_Section);
  // One call removes one entry, so an image registered twice needs two calls to disappear.
  auto it = std::find_if(m_Entries.begin(), m_Entries.end(), [&](const Entry& e) { return e.image == image; });
  if (it != m_Entries.end()) m_Entries.erase(it);
}

size_t CImageRegistry::CountOf(CImage* image) {
  CCriticalLock lock(&m_Section);
  return size_t(std::count_if(m_Entries.begin(), m_Entries.end(), [&](const Entry& e) { return e.image == image; }));
}
