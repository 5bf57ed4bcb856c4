// DirectDraw objects, clippers and memory surfaces, and their COM class.
#include "platform/ddraw/ddraw.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/d3d8/d3d8_test_hooks.h"
#include "platform/ddraw/ddraw_test_hooks.h"
#include "platform/win32/com.h"
#include "platform/gdi/gdi.h"
#include "platform/win32/display_mode.h"

// Emulates DirectDraw in plain memory: surfaces are byte vectors, and blits are pixel copies done
// on the CPU. A DirectDraw object is made through the registered class factory, must be
// initialized, and then hands out clippers and surfaces that the caller owns by reference count.
// All objects share one mutex, one total of video-memory bytes and one loss generation, so a
// display mode change through one object makes earlier video-memory surfaces of every object
// report themselves lost until restored. Test hooks held under the same mutex force failures or
// raise the generation by hand.
const CLSID CLSID_DirectDraw = {0xd7b70ee0, 0x4340, 0x11cf, {0xb0, 0x63, 0x00, 0x20, 0xaf, 0xc2, 0xcd, 0x35}};
const IID IID_IDirectDraw7 = {0x15e65ec0, 0x3b9c, 0x11d2, {0xb9, 0x2f, 0x00, 0x60, 0x97, 0x97, 0xea, 0x5b}};
const IID IID_IDirectDrawSurface7 = {0x06675a80, 0x3b9b, 0x11d2, {0xb9, 0x2f, 0x00, 0x60, 0x97, 0x97, 0xea, 0x5b}};
const IID IID_IDirectDrawClipper = {0x6c14db85, 0xa733, 0x11ce, {0xa5, 0x21, 0x00, 0x20, 0xaf, 0x0b, 0xe5, 0x60}};
static const IID kIID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace ddraw {
namespace {

// Failures and answers that tests force on the objects below. The default values force nothing, so
// assigning a fresh Hooks restores ordinary behaviour.
struct Hooks {
  HRESULT createResult = S_OK;
  bool hardwareFails = false, emulationFails = false;
  bool clipperFails = false, setWindowFails = false;
  bool videoFull = false;
  bool descFails = false;
  bool reportFormat = false;
  DDPIXELFORMAT reported{};
};

// The mutex is a function-local static, built on first use, so it is ready even for code that runs
// during static initialization. It is recursive: a thread that already holds it may enter another
// locking method.
std::recursive_mutex& Mutex() {
  static std::recursive_mutex m;
  return m;
}
Hooks& H() {
  static Hooks h;
  return h;
}
// Bytes held by video-memory surfaces; a generation that, when it moves, loses
// every video-memory surface made before.
uint64_t g_videoBytes = 0;
uint32_t g_lossGeneration = 0;
int g_liveSurfaces = 0;
int g_liveDirectDraws = 0;
typedef std::lock_guard<std::recursive_mutex> Guard;

// Reference counting and interface lookup shared by the COM objects here. An object starts with
// one reference, which belongs to whoever called new, and deletes itself when the count reaches
// zero.
template <class Base>
class ComObject : public Base {
 public:
  ULONG AddRef() override { return ++m_ref; }
  ULONG Release() override {
    // The new count is kept in a local because m_ref is gone once the object has deleted itself.
    ULONG r = --m_ref;
    if (r == 0) delete this;
    return r;
  }

 protected:
  virtual ~ComObject() = default;
  // Answers for the object's own interface and for IUnknown, both with the same pointer, and adds
  // a reference that the caller must release. For any other id the output is set to null and no
  // reference is taken.
  HRESULT Query(REFIID riid, const IID& own, void** object) {
    if (!object) return E_POINTER;
    if (riid == own || riid == kIID_IUnknown) {
      AddRef();
      *object = static_cast<Base*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }

 private:
  std::atomic<ULONG> m_ref{1};
};

// ---------------------------------------------------------------------------
class Clipper final : public ComObject<IDirectDrawClipper> {
 public:
  HRESULT QueryInterface(REFIID riid, void** object) override { return Query(riid, IID_IDirectDrawClipper, object); }
  HRESULT SetHWnd(DWORD, HWND window) override {
    Guard lock(Mutex());
    if (H().setWindowFails) return DDERR_INVALIDPARAMS;
    m_window = window;
    return DD_OK;
  }
  HRESULT GetHWnd(HWND* window) override {
    if (!window) return DDERR_INVALIDPARAMS;
    *window = m_window;
    return DD_OK;
  }

 private:
  HWND m_window = nullptr;
};

// ---------------------------------------------------------------------------
int BytesPerPixel(const DDPIXELFORMAT& pf) { return (int)((pf.dwRGBBitCount + 7) / 8); }

// A block of pixels that is either locked, lent out through a device context, or free for copying;
// these uses exclude each other. The size, format and memory kind stay as given at construction.
class Surface final : public ComObject<IDirectDrawSurface7> {
 public:
  Surface(DWORD width, DWORD height, const DDPIXELFORMAT& pf, bool video)
      : m_width(width), m_height(height), m_format(pf), m_video(video) {
    // Rows are padded to a multiple of 4 bytes. Three 16-bit pixels take 6 bytes, and (6 + 3) & ~3
    // gives a pitch of 8. CreateSurface computes its byte count with the same rounding, so the two
    // must change together.
    m_pitch = (LONG)(((size_t)width * BytesPerPixel(pf) + 3) & ~(size_t)3);
    m_bits.assign((size_t)m_pitch * height, 0);
    m_generation = g_lossGeneration;
    // Only video-memory surfaces count toward the total. The destructor subtracts the same amount,
    // which holds because neither m_video nor the size of m_bits changes after construction.
    if (m_video) g_videoBytes += m_bits.size();
    ++g_liveSurfaces;
  }
  ~Surface() override {
    if (m_dc) gdi::DeleteMemoryDc(m_dc);
    if (m_video) g_videoBytes -= m_bits.size();
    --g_liveSurfaces;
  }

  HRESULT QueryInterface(REFIID riid, void** object) override { return Query(riid, IID_IDirectDrawSurface7, object); }

  HRESULT Blt(RECT* destRect, IDirectDrawSurface7* source, RECT* sourceRect, DWORD flags, DDBLTFX*) override {
    Guard lock(Mutex());
    // The cast is unchecked, so source must be a Surface of this class. A null source is refused,
    // which means that blits without a source, such as colour fills, are not supported.
    Surface* src = static_cast<Surface*>(source);
    if (!src) return DDERR_INVALIDPARAMS;
    // A null rectangle stands for the whole surface. The two rectangles may differ in size, in
    // which case Copy stretches or shrinks.
    RECT d = destRect ? *destRect : Whole(), s = sourceRect ? *sourceRect : src->Whole();
    if (!Inside(d) || !src->Inside(s)) return DDERR_INVALIDRECT;
    return Copy(src, d, s, (flags & DDBLT_KEYSRC) != 0);
  }

  HRESULT BltFast(DWORD x, DWORD y, IDirectDrawSurface7* source, RECT* sourceRect, DWORD flags) override {
    Guard lock(Mutex());
    Surface* src = static_cast<Surface*>(source);
    if (!src) return DDERR_INVALIDPARAMS;
    RECT s = sourceRect ? *sourceRect : src->Whole();
    // The destination takes its size from the source rectangle, so BltFast never scales. Nothing
    // is clipped either: a destination that reaches past an edge fails as a whole.
    RECT d = {(LONG)x, (LONG)y, (LONG)x + (s.right - s.left), (LONG)y + (s.bottom - s.top)};
    if (!Inside(d) || !src->Inside(s)) return DDERR_INVALIDRECT;
    return Copy(src, d, s, (flags & DDBLTFAST_SRCCOLORKEY) != 0);
  }

  HRESULT GetDC(HDC* dc) override {
    Guard lock(Mutex());
    if (!dc) return DDERR_INVALIDPARAMS;
    *dc = nullptr;
    if (Lost()) return DDERR_SURFACELOST;
    if (m_dc) return DDERR_DCALREADYCREATED;
    if (m_locked) return DDERR_SURFACEBUSY;
    // The device context works directly on m_bits, so drawing through it changes the surface
    // itself. The vector must not be resized or reassigned while the context exists.
    gdi::MemoryDcPixels px{m_bits.data(),           (LONG)m_width,      (LONG)m_height,
                             m_pitch,                 (int)m_format.dwRGBBitCount, m_format.dwRBitMask,
                             m_format.dwGBitMask,     m_format.dwBBitMask};
    m_dc = gdi::CreateMemoryDc(px);
    *dc = m_dc;
    return DD_OK;
  }

  // There is no check for loss here, nor in Unlock, so a context or lock taken before the surface
  // was lost can still be given back.
  HRESULT ReleaseDC(HDC dc) override {
    Guard lock(Mutex());
    if (!m_dc) return DDERR_NODC;
    if (dc != m_dc) return DDERR_INVALIDPARAMS;
    gdi::DeleteMemoryDc(m_dc);
    m_dc = nullptr;
    return DD_OK;
  }

  HRESULT GetSurfaceDesc(DDSURFACEDESC2* desc) override {
    Guard lock(Mutex());
    if (!desc || desc->dwSize != sizeof *desc) return DDERR_INVALIDPARAMS;
    if (H().descFails) return DDERR_GENERIC;
    Describe(desc);
    // Describe fills in the fields for a locked surface. Here the pixel pointer and its flag are
    // removed again, since pixels may only be reached through Lock.
    desc->lpSurface = nullptr;
    desc->dwFlags &= ~(DWORD)DDSD_LPSURFACE;
    // The reported format replaces only this answer. Lock and Copy go on using the real m_format.
    if (H().reportFormat) desc->ddpfPixelFormat = H().reported;
    return DD_OK;
  }

  HRESULT IsLost() override {
    Guard lock(Mutex());
    return Lost() ? DDERR_SURFACELOST : DD_OK;
  }

  HRESULT Restore() override {
    Guard lock(Mutex());
    // Restoring just adopts the current generation. The pixel buffer was never freed, so its
    // contents are left as they were.
    m_generation = g_lossGeneration;
    return DD_OK;
  }

  HRESULT Lock(RECT* rect, DDSURFACEDESC2* desc, DWORD, HANDLE) override {
    Guard lock(Mutex());
    if (!desc || desc->dwSize != sizeof *desc) return DDERR_INVALIDPARAMS;
    if (Lost()) return DDERR_SURFACELOST;
    if (m_locked || m_dc) return DDERR_SURFACEBUSY;
    RECT r = rect ? *rect : Whole();
    if (!Inside(r)) return DDERR_INVALIDRECT;
    Describe(desc);
    // The pointer is to the top left pixel of the rectangle, not of the surface. With a pitch of
    // 16 and 4 bytes per pixel, left 2 and top 1 give offset 1 * 16 + 2 * 4 = 24. The described
    // width and height remain those of the whole surface.
    desc->lpSurface = m_bits.data() + (size_t)r.top * m_pitch + (size_t)r.left * BytesPerPixel(m_format);
    m_locked = true;
    return DD_OK;
  }

  HRESULT Unlock(RECT*) override {
    Guard lock(Mutex());
    if (!m_locked) return DDERR_NOTLOCKED;
    m_locked = false;
    return DD_OK;
  }

  HRESULT SetColorKey(DWORD flags, DDCOLORKEY* key) override {
    Guard lock(Mutex());
    if (!(flags & DDCKEY_SRCBLT)) return DDERR_INVALIDPARAMS;
    // A null key removes the colour key, after which keyed copies from this surface copy every
    // pixel.
    m_hasKey = key != nullptr;
    if (key) m_key = *key;
    return DD_OK;
  }

  HRESULT GetColorKey(DWORD flags, DDCOLORKEY* key) override {
    Guard lock(Mutex());
    if (!(flags & DDCKEY_SRCBLT) || !key) return DDERR_INVALIDPARAMS;
    if (!m_hasKey) return DDERR_GENERIC;
    *key = m_key;
    return DD_OK;
  }

  bool Video() const { return m_video; }

 private:
  RECT Whole() const { return RECT{0, 0, (LONG)m_width, (LONG)m_height}; }
  // Empty and inverted rectangles are rejected along with those outside the surface. Copy relies
  // on this: it divides by the destination's width and height and indexes m_bits without further
  // checks.
  bool Inside(const RECT& r) const {
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= (LONG)m_width &&
           r.bottom <= (LONG)m_height;
  }
  // A surface made at generation 3 is lost once the counter moves to 4, and usable again when
  // Restore sets its own number to 4. System-memory surfaces are never lost.
  bool Lost() const { return m_video && m_generation != g_lossGeneration; }

  void Describe(DDSURFACEDESC2* desc) const {
    std::memset(desc, 0, sizeof *desc);
    desc->dwSize = sizeof *desc;
    desc->dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT | DDSD_LPSURFACE;
    desc->dwWidth = m_width;
    desc->dwHeight = m_height;
    desc->lPitch = m_pitch;
    desc->ddpfPixelFormat = m_format;
    desc->ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | (m_video ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY);
    if (m_hasKey) desc->ddckCKSrcBlt = m_key;
  }

  // Reads one pixel of 2, 3 or 4 bytes into a zeroed value, so the unused upper bytes are 0 and
  // pixels can be compared as numbers. The copy also avoids any need for alignment, which 24-bit
  // pixels lack.
  DWORD Pixel(const BYTE* p) const {
    DWORD v = 0;
    std::memcpy(&v, p, (size_t)BytesPerPixel(m_format));
    return v;
  }

  // Nearest-pixel copy from s of src into d; keyed skips the source's key.
  HRESULT Copy(Surface* src, const RECT& d, const RECT& s, bool keyed) {
    if (Lost() || src->Lost()) return DDERR_SURFACELOST;
    if (m_locked || src->m_locked || m_dc || src->m_dc) return DDERR_SURFACEBUSY;
    // There is no format conversion, so depth and all three channel masks must agree. The raw
    // bytes can then be copied as they are.
    if (src->m_format.dwRGBBitCount != m_format.dwRGBBitCount || src->m_format.dwRBitMask != m_format.dwRBitMask ||
        src->m_format.dwGBitMask != m_format.dwGBitMask || src->m_format.dwBBitMask != m_format.dwBBitMask)
      return DDERR_INVALIDPIXELFORMAT;
    if (keyed && !src->m_hasKey) keyed = false;
    const int bpp = BytesPerPixel(m_format);
    // Covers the bits of one pixel: 0xFFFF at 16 bits. The 32-bit case is separate because
    // shifting a 32-bit value by 32 is undefined.
    const DWORD mask = m_format.dwRGBBitCount >= 32 ? 0xFFFFFFFFu : ((1u << m_format.dwRGBBitCount) - 1);
    const LONG dw = d.right - d.left, dh = d.bottom - d.top, sw = s.right - s.left, sh = s.bottom - s.top;
    // Rows are gathered first, so a copy within one surface reads the source
    // before it is overwritten.
    std::vector<BYTE> rows((size_t)dw * dh * bpp);
    for (LONG y = 0; y < dh; ++y) {
      // Scaling rounds down to a source row, and columns work the same way. Stretching 2 rows to 4
      // reads rows 0, 0, 1, 1; shrinking 4 to 2 reads rows 0 and 2. As y stays below dh, the
      // result stays inside the source rectangle.
      LONG sy = s.top + (LONG)((int64_t)y * sh / dh);
      for (LONG x = 0; x < dw; ++x) {
        LONG sx = s.left + (LONG)((int64_t)x * sw / dw);
        std::memcpy(&rows[((size_t)y * dw + x) * bpp], &src->m_bits[(size_t)sy * src->m_pitch + (size_t)sx * bpp],
                    (size_t)bpp);
      }
    }
    for (LONG y = 0; y < dh; ++y)
      for (LONG x = 0; x < dw; ++x) {
        const BYTE* p = &rows[((size_t)y * dw + x) * bpp];
        if (keyed) {
          DWORD v = Pixel(p) & mask;
          // The key is a range with both ends included, compared on the whole pixel value and not
          // per channel. If the high value is below the low one, the low value serves as both
          // ends: low 0x7E0 with high 0 skips only 0x7E0. Skipped pixels leave the destination
          // unchanged.
          if (v >= (src->m_key.dwColorSpaceLowValue & mask) &&
              v <= (std::max(src->m_key.dwColorSpaceLowValue, src->m_key.dwColorSpaceHighValue) & mask))
            continue;
        }
        std::memcpy(&m_bits[(size_t)(d.top + y) * m_pitch + (size_t)(d.left + x) * bpp], p, (size_t)bpp);
      }
    return DD_OK;
  }

  DWORD m_width, m_height;
  DDPIXELFORMAT m_format;
  bool m_video;
  LONG m_pitch = 0;
  std::vector<BYTE> m_bits;
  // Value of g_lossGeneration when the surface was made or last restored.
  uint32_t m_generation = 0;
  bool m_locked = false;
  HDC m_dc = nullptr;
  bool m_hasKey = false;
  DDCOLORKEY m_key{};
};

// ---------------------------------------------------------------------------
DDPIXELFORMAT DisplayFormat() {
  DEVMODEA dm{};
  dm.dmSize = sizeof dm;
  DWORD bits = EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &dm) ? dm.dmBitsPerPel : 32;
  DDPIXELFORMAT pf{};
  pf.dwSize = sizeof pf;
  pf.dwFlags = DDPF_RGB;
  if (bits == 16) {
    pf.dwRGBBitCount = 16;
    pf.dwRBitMask = 0xF800;
    pf.dwGBitMask = 0x7E0;
    pf.dwBBitMask = 0x1F;
  } else {
    pf.dwRGBBitCount = 32;
    pf.dwRBitMask = 0xFF0000;
    pf.dwGBitMask = 0xFF00;
    pf.dwBBitMask = 0xFF;
  }
  return pf;
}

// Initialize must succeed before the methods that set modes or create objects will work, and
// SetDisplayMode also needs an exclusive cooperative level first.
class DirectDraw final : public ComObject<IDirectDraw7> {
 public:
  DirectDraw() { ++g_liveDirectDraws; }
  ~DirectDraw() override {
    Guard lock(Mutex());
    // An object released while its display mode is still in force puts the default mode back.
    if (m_modeChanged) ChangeDisplaySettingsA(nullptr, 0);
    --g_liveDirectDraws;
  }

  HRESULT QueryInterface(REFIID riid, void** object) override { return Query(riid, IID_IDirectDraw7, object); }

  HRESULT Initialize(GUID* driver) override {
    Guard lock(Mutex());
    if (m_initialized) return DDERR_ALREADYINITIALIZED;
    bool emulation = driver == DDCREATE_EMULATIONONLY;
    // The two DDCREATE values are special pointer constants, so they are compared and never
    // dereferenced. Null selects the default driver, which follows the hardware path; a real
    // driver GUID is refused.
    if (driver && driver != DDCREATE_EMULATIONONLY && driver != DDCREATE_HARDWAREONLY) return DDERR_INVALIDPARAMS;
    if (emulation ? H().emulationFails : H().hardwareFails) return DDERR_GENERIC;
    m_initialized = true;
    return DD_OK;
  }

  HRESULT SetCooperativeLevel(HWND window, DWORD flags) override {
    Guard lock(Mutex());
    if (!m_initialized) return DDERR_NOTINITIALIZED;
    // These flags are accepted but have no effect here. What remains must be exactly fullscreen
    // with exclusive, or exactly normal; any other mix is an error and leaves the previous level
    // in place.
    DWORD mode = flags & ~(DWORD)(DDSCL_MULTITHREADED | DDSCL_ALLOWREBOOT | DDSCL_NOWINDOWCHANGES);
    bool exclusive = mode == (DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE);
    if (!exclusive && mode != DDSCL_NORMAL) return DDERR_INVALIDPARAMS;
    if (exclusive && !window) return DDERR_INVALIDPARAMS;
    m_exclusive = exclusive;
    m_window = window;
    return DD_OK;
  }

  HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bits, DWORD refresh, DWORD) override {
    Guard lock(Mutex());
    if (!m_initialized) return DDERR_NOTINITIALIZED;
    if (!m_exclusive) return DDERR_NOEXCLUSIVEMODE;
    DEVMODEA dm{};
    dm.dmSize = sizeof dm;
    // A refresh rate of 0 leaves the frequency field out of the request, so the zero in
    // dmDisplayFrequency is not taken as a wanted rate.
    dm.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL | (refresh ? DM_DISPLAYFREQUENCY : 0);
    dm.dmPelsWidth = width;
    dm.dmPelsHeight = height;
    dm.dmBitsPerPel = bits;
    dm.dmDisplayFrequency = refresh;
    if (ChangeDisplaySettingsA(&dm, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL) return DDERR_INVALIDMODE;
    m_modeChanged = true;
    // Raised only after the change has succeeded, so a refused mode costs no surfaces. The caller
    // must restore its video-memory surfaces before using them again.
    ++g_lossGeneration;
    return DD_OK;
  }

  HRESULT RestoreDisplayMode() override {
    Guard lock(Mutex());
    if (!m_initialized) return DDERR_NOTINITIALIZED;
    // With no mode change to undo this succeeds at once and loses no surfaces. If the change below
    // fails, the flag stays set, so a later call or the destructor tries again.
    if (!m_modeChanged) return DD_OK;
    if (ChangeDisplaySettingsA(nullptr, 0) != DISP_CHANGE_SUCCESSFUL) return DDERR_GENERIC;
    m_modeChanged = false;
    ++g_lossGeneration;
    return DD_OK;
  }

  HRESULT CreateClipper(DWORD, IDirectDrawClipper** clipper, IUnknown* outer) override {
    Guard lock(Mutex());
    if (!clipper || outer) return DDERR_INVALIDPARAMS;
    *clipper = nullptr;
    if (!m_initialized) return DDERR_NOTINITIALIZED;
    if (H().clipperFails) return DDERR_GENERIC;
    *clipper = new Clipper();
    return DD_OK;
  }

  HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** surface, IUnknown* outer) override {
    Guard lock(Mutex());
    if (!surface || outer || !desc || desc->dwSize != sizeof *desc) return DDERR_INVALIDPARAMS;
    *surface = nullptr;
    if (!m_initialized) return DDERR_NOTINITIALIZED;
    const DWORD need = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    if ((desc->dwFlags & need) != need || desc->dwWidth == 0 || desc->dwHeight == 0 || desc->dwWidth > 16384 ||
        desc->dwHeight > 16384)
      return DDERR_INVALIDPARAMS;
    DWORD caps = desc->ddsCaps.dwCaps;
    bool system = (caps & DDSCAPS_SYSTEMMEMORY) != 0, video = (caps & DDSCAPS_VIDEOMEMORY) != 0;
    // The memory kind may be left open, but asking for both kinds at once is an error.
    if (!(caps & DDSCAPS_OFFSCREENPLAIN) || (system && video)) return DDERR_INVALIDCAPS;
    DDPIXELFORMAT pf = DisplayFormat();
    if (desc->dwFlags & DDSD_PIXELFORMAT) {
      pf = desc->ddpfPixelFormat;
      DWORD bits = pf.dwRGBBitCount;
      if (pf.dwSize != sizeof pf || !(pf.dwFlags & DDPF_RGB) || (bits != 16 && bits != 24 && bits != 32))
        return DDERR_INVALIDPIXELFORMAT;
    }
    // Computed in 64 bits, and before anything is allocated, so that the limit can be tested
    // first. A 640 by 480 surface at 16 bits needs 1280 * 480 = 614400 bytes.
    uint64_t bytes = (((uint64_t)desc->dwWidth * BytesPerPixel(pf) + 3) & ~3ull) * desc->dwHeight;
    bool fits = !H().videoFull && g_videoBytes + bytes <= d3d8::GetVideoMemory();
    if (video && !fits) return DDERR_OUTOFVIDEOMEMORY;
    // With no memory kind requested, video memory is used while there is room and system memory
    // otherwise. Only an explicit request for video memory can fail for lack of it.
    if (!system && !video) video = fits;
    *surface = new Surface(desc->dwWidth, desc->dwHeight, pf, video);
    return DD_OK;
  }

  HRESULT GetAvailableVidMem(DDSCAPS2* caps, DWORD* total, DWORD* free) override {
    Guard lock(Mutex());
    if (!caps) return DDERR_INVALIDPARAMS;
    if (!m_initialized) return DDERR_NOTINITIALIZED;
    if (caps->dwCaps & DDSCAPS_SYSTEMMEMORY) return DDERR_INVALIDCAPS;
    uint64_t all = d3d8::GetVideoMemory();
    if (total) *total = (DWORD)all;
    // Clamped at 0, because the unsigned subtraction would wrap if the surfaces held more than the
    // current limit.
    if (free) *free = (DWORD)(g_videoBytes >= all ? 0 : all - g_videoBytes);
    return DD_OK;
  }

 private:
  bool m_initialized = false;
  bool m_exclusive = false;
  bool m_modeChanged = false;
  HWND m_window = nullptr;
};

HRESULT CreateDirectDraw(REFIID iid, void** object) {
  {
    Guard lock(Mutex());
    if (FAILED(H().createResult)) return H().createResult;
  }
  DirectDraw* dd = new DirectDraw();
  // The new object holds one reference and a successful query adds a second, so the Release below
  // leaves the caller with exactly one. If the query fails, that Release destroys the object.
  HRESULT hr = dd->QueryInterface(iid, object);
  dd->Release();
  return hr;
}

// The class is registered when the program starts; the engine reaches it
// through CLSID_DirectDraw, which keeps this file linked.
const bool g_registered = [] {
  win32::RegisterComClass(CLSID_DirectDraw, &CreateDirectDraw);
  return true;
}();

}  // namespace

// Clears the forced failures only. The loss generation, byte total and live counts keep their
// values.
void ResetTestHooks() {
  Guard lock(Mutex());
  H() = Hooks();
}
void SetCreateResult(HRESULT hr) {
  Guard lock(Mutex());
  // Only failure codes have an effect, since CreateDirectDraw tests the value with FAILED.
  H().createResult = hr;
}
void SetInitializeFails(bool hardware, bool emulation) {
  Guard lock(Mutex());
  H().hardwareFails = hardware;
  H().emulationFails = emulation;
}
void SetClipperFails(bool create, bool setWindow) {
  Guard lock(Mutex());
  H().clipperFails = create;
  H().setWindowFails = setWindow;
}
void SetVideoMemoryFull(bool full) {
  Guard lock(Mutex());
  H().videoFull = full;
}
void SetSurfaceDescFails(bool fails) {
  Guard lock(Mutex());
  H().descFails = fails;
}
void SetReportedPixelFormat(const DDPIXELFORMAT* format) {
  Guard lock(Mutex());
  // Null turns the override off, and GetSurfaceDesc reports the real format again.
  H().reportFormat = format != nullptr;
  if (format) H().reported = *format;
}
void LoseVideoMemorySurfaces() {
  Guard lock(Mutex());
  // Has the same effect on surfaces as a mode change, without touching the display.
  ++g_lossGeneration;
}
// Counts surfaces constructed and not yet destroyed, so a reference that was never released keeps
// the number above zero.
int LiveSurfaceCount() {
  Guard lock(Mutex());
  return g_liveSurfaces;
}
int LiveDirectDrawCount() {
  Guard lock(Mutex());
  return g_liveDirectDraws;
}

}  // namespace ddraw
