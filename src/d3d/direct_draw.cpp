/*
 * Gives each window a DirectDraw 7 object with a clipper and lets the display changer switch modes
 * through it. Construction runs COM start, object creation, cooperative level and clipper in that
 * order, and Release undoes them with the surfaces in between. CDisplay forwards the display
 * changer's calls to its owner, turning bool results into HRESULTs. The manager lists the objects
 * by window and installs the finder through which the display changer arrives at them.
 */
#include "d3d/direct_draw.h"

#include "d3d/direct_draw_surface.h"
#include "d3d/window_objects_internal.h"
#include "foundation/com_init.h"
#include "foundation/logger.h"
#include "foundation/singleton.h"
#include "platform/win32/com.h"

CDirectDrawClipper::CDirectDrawClipper(CDirectDraw* directDraw) : m_pClipper(nullptr) {
  IDirectDraw7* dd = directDraw->GetDirectDraw();
  // The null test comes first, so an object whose DirectDraw failed gives an empty clipper instead
  // of a call through null.
  if (!dd || FAILED(dd->CreateClipper(0, &m_pClipper, nullptr))) {
    LogPrintf("CDirectDrawClipper::CDirectDrawClipper() DirectDrawClipper作成失敗");
    m_pClipper = nullptr;
    return;
  }
  if (FAILED(m_pClipper->SetHWnd(0, directDraw->GetHWnd()))) {
    LogPrintf("CDirectDrawClipper::CDirectDrawClipper() SetHWnd()に失敗しました");
    // The clipper is given back as well as forgotten.
    m_pClipper->Release();
    m_pClipper = nullptr;
  }
}

CDirectDrawClipper::~CDirectDrawClipper() {
  if (m_pClipper) m_pClipper->Release();
  m_pClipper = nullptr;
}

// ---------------------------------------------------------------------------
HRESULT CDirectDraw::CDisplay::SetCooperativeLevel(HWND, DWORD flags) {
  return m_pOwner->SetCooperativeLevel(flags) ? DD_OK : DDERR_GENERIC;
}
HRESULT CDirectDraw::CDisplay::SetDisplayMode(DWORD width, DWORD height, DWORD bpp, DWORD refresh, DWORD) {
  return m_pOwner->SetDisplayMode(width, height, bpp, refresh) ? DD_OK : DDERR_GENERIC;
}
HRESULT CDirectDraw::CDisplay::RestoreDisplayMode() { return m_pOwner->RestoreDisplayMode() ? DD_OK : DDERR_GENERIC; }

CDirectDraw::CDirectDraw(HWND window)
    : m_hWnd(window), m_pDirectDraw(nullptr), m_pClipper(nullptr), m_FullScreen(0), m_ComInitialized(0),
      m_Display(this) {
  if (!_Initialize()) LogPrintf("CDirectDraw::CDirectDraw() DirectDraw作成に失敗しました");
}

// Release must come before Orphan: it finds the surfaces by their owner, and Orphan wipes that
// owner from the pairs.
CDirectDraw::~CDirectDraw() {
  Release();
  CDirectDrawSurfaceRegistry::Orphan(this);
}

// Each failure after CoInitializeThread has succeeded must undo it exactly once here, because
// m_ComInitialized is still 0 and Release would not do so.
bool CDirectDraw::_Initialize() {
  if (!CoInitializeThread()) return false;
  void* object = nullptr;
  if (FAILED(CoCreateInstance(CLSID_DirectDraw, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectDraw7, &object))) {
    LogPrintf("CDirectDraw::_Initialize() CoCreateInstanceに失敗しました");
    CoUninitializeThread();
    return false;
  }
  m_pDirectDraw = static_cast<IDirectDraw7*>(object);
  // An object from CoCreateInstance is unusable until Initialize. Null selects the active display
  // driver; the second attempt asks for software emulation only.
  if (FAILED(m_pDirectDraw->Initialize(nullptr))) {
    LogPrintf("CDirectDraw::_Initialize() HALでのInitializeに失敗しました");
    if (FAILED(m_pDirectDraw->Initialize(DDCREATE_EMULATIONONLY))) {
      LogPrintf("CDirectDraw::_Initialize() HELでのInitializeに失敗しました");
      // A half-made object is not kept: the manager then drops it, and its
      // Release does not end COM a second time.
      m_pDirectDraw->Release();
      m_pDirectDraw = nullptr;
      CoUninitializeThread();
      return false;
    }
  }
  m_ComInitialized = 1;
  // The results of these two calls are not tested, so an object without a working clipper still
  // counts as initialised. Both need m_pDirectDraw to be set.
  SetCooperativeLevel(DDSCL_NORMAL | DDSCL_MULTITHREADED);
  CreateClipper();
  return true;
}

bool CDirectDraw::SetCooperativeLevel(DWORD flags) {
  if (!m_pDirectDraw || FAILED(m_pDirectDraw->SetCooperativeLevel(m_hWnd, flags))) return false;
  // Changed only after DirectDraw accepted the level, because Release relies on it to decide
  // whether a display mode has to be restored.
  m_FullScreen = (flags & DDSCL_FULLSCREEN) ? 1 : 0;
  return true;
}

bool CDirectDraw::SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel, DWORD refreshRate) {
  return m_pDirectDraw && SUCCEEDED(m_pDirectDraw->SetDisplayMode(width, height, bitsPerPixel, refreshRate, 0));
}

bool CDirectDraw::RestoreDisplayMode() { return m_pDirectDraw && SUCCEEDED(m_pDirectDraw->RestoreDisplayMode()); }

bool CDirectDraw::CreateClipper() {
  delete m_pClipper;
  m_pClipper = new CDirectDrawClipper(this);
  // The wrapper is kept even when it is empty, so a non-null m_pClipper does not prove that there
  // is a clipper; its GetClipper does.
  return m_pClipper->GetClipper() != nullptr;
}

void CDirectDraw::Release() {
  delete m_pClipper;
  m_pClipper = nullptr;
  // A second call stops here, which lets the destructor follow an explicit Release.
  if (!m_pDirectDraw) return;
  if (m_FullScreen) {
    m_pDirectDraw->RestoreDisplayMode();
    if (SUCCEEDED(m_pDirectDraw->SetCooperativeLevel(m_hWnd, DDSCL_NORMAL | DDSCL_MULTITHREADED))) m_FullScreen = 0;
  }
  // Surfaces go before the interface that made them, and COM is ended only after the interface has
  // been released.
  CDirectDrawSurfaceRegistry::ReleaseAll(this);
  m_pDirectDraw->Release();
  m_pDirectDraw = nullptr;
  if (m_ComInitialized) CoUninitializeThread();
  m_ComInitialized = 0;
}

// ---------------------------------------------------------------------------
CDirectDrawManager* CDirectDrawManager::GetInstance() { return CSingleton<CDirectDrawManager>::GetInstance(); }

CDirectDrawManager::CDirectDrawManager() {
  // Made first, so it dies after this manager, whose destructor releases the
  // surfaces of the objects left at exit.
  CDirectDrawSurfaceRegistry::GetInstance();
  // The display changer reaches the window's DirectDraw through this.
  SetDirectDrawDisplayFinder([](HWND window) -> IDirectDrawDisplay* {
    CDirectDraw* dd = CDirectDrawManager::Find(window);
    // An object can still be listed after its Release; it then has no interface and counts as not
    // found.
    return dd && dd->GetDirectDraw() ? dd->GetDisplay() : nullptr;
  });
}

CDirectDrawManager::~CDirectDrawManager() {
  // Removed first, because the finder calls Find on this manager and must not be used while the
  // list is being torn down.
  SetDirectDrawDisplayFinder(nullptr);
  DeleteWindowObjects(m_Objects, "CDirectDrawManager::~CDirectDrawManager() DirectDrawが解放されずにいるものがあります");
}

bool CDirectDrawManager::Initialize(HWND window) {
  CDirectDrawManager* m = GetInstance();
  return AddWindowObject(m->m_Objects, m->m_Lock, window,
                         "CDirectDrawManager::Initialize() hWndにDirectDrawが複数作成されようとしました",
                         [](CDirectDraw* o) { return o->GetDirectDraw() != nullptr; });
}

CDirectDraw* CDirectDrawManager::Find(HWND window) {
  CDirectDrawManager* m = GetInstance();
  return FindWindowObject(m->m_Objects, m->m_Lock, window);
}

void CDirectDrawManager::Destroy(HWND window) {
  CDirectDrawManager* m = GetInstance();
  RemoveWindowObject(m->m_Objects, m->m_Lock, window);
}

size_t CDirectDrawManager::GetCount() {
  CDirectDrawManager* m = GetInstance();
  // Held until the size has been read; the count may be out of date once it is returned.
  CCriticalLock lock(&m->m_Lock);
  return m->m_Objects.size();
}
