// The movie player: building and releasing the graph, state queries, volume.
#include "sound/movie_player.h"

#include "foundation/failure_once.h"
#include "foundation/logger.h"
#include "foundation/path_utils.h"
#include "foundation/sjis_string.h"
#include "foundation/thread_registry.h"
#include "platform/win32/file_api.h"
#include "platform/win32/wide_char.h"
#include "sound/direct_show_user.h"
#include "sound/movie_player_test_hooks.h"
#include "sound/sound_object.h"

namespace {

// Nulling the pointer lets _Release run on a half-built graph, or twice in a row.
template <class T>
void ReleaseInterface(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

}  // namespace


// _Open looks up the DirectShow user by this same window, so the entry has to exist before the
// first Open.
CMoviePlayer::CMoviePlayer() { CDirectShowUserRegistry::GetInstance()->Add(GetCurrentThreadHWnd()); }

CMoviePlayer::~CMoviePlayer() { Close(); }

bool CMoviePlayer::Open(const char* path) {
  Close();
  // A path may come from a save file: the graph opens only the game's own files.
  if (!path || !IsInsideProgramDirectory(path)) {
    LogPrintf("CMoviePlayer::Open() ゲームのフォルダの外にあるファイルは開けません。[path:%s]", path ? path : "");
    return false;
  }
  const char* fault = "";
  HRESULT result = S_OK;
  // _Open returns from the failing step without undoing the earlier ones; the _Release below takes
  // down whatever part of the graph exists.
  if (!_Open(path, &fault, &result)) {
    _Release();
    if (IsFirstFailureOf("movie", path))
      LogPrintf("CMoviePlayer::Open() ムービーを開けません[file:%s][cause:%s][hr:%08X]", path, fault, unsigned(result));
    return false;
  }
  if (m_pMediaPosition) {
    REFTIME duration = 0.0;
    if (SUCCEEDED(m_pMediaPosition->get_Duration(&duration))) m_pMediaPosition->put_StopTime(duration);
  }
  return true;
}

// Builds in a fixed order: graph, renderer, source, connection, control interfaces. The renderer
// is added before anything is rendered, so that the graph can connect the video to it instead of
// choosing a renderer of its own.
bool CMoviePlayer::_Open(const char* path, const char** fault, HRESULT* result) {
  _Release();
  auto fail = [&](const char* step, HRESULT hr) {
    *fault = step;
    *result = hr;
    return false;
  };
  CDirectShowUser* user = CDirectShowUserRegistry::GetInstance()->Find(GetCurrentThreadHWnd());
  if (!user) return fail("DirectShowが使えません", E_FAIL);
  m_pGraph = user->CreateFilterGraph();
  if (!m_pGraph) return fail("フィルタグラフを作れません", E_FAIL);
  WCHAR wide[MAX_PATH];
  // The length -1 converts the terminator too, so the path has to fit in MAX_PATH wide characters
  // with it; the call answers 0 when it does not.
  if (MultiByteToWideChar(CP_ACP, 0, path, -1, wide, MAX_PATH) == 0) return fail("パスが長すぎます", E_INVALIDARG);

  HRESULT hr = E_FAIL;
  // The constructor reports through hr. Until AddFilter succeeds this object belongs to _Open,
  // which is why both failure branches delete it; from then on the graph's reference keeps it
  // alive.
  CTextureRenderer* renderer = new CTextureRenderer(&hr);
  if (FAILED(hr)) {
    delete renderer;  // no reference was taken yet
    return fail("レンダラを作れません", hr);
  }
  if (FAILED(hr = m_pGraph->AddFilter(renderer, L"TEXTURERENDERER"))) {
    delete renderer;
    return fail("レンダラを作れません", hr);
  }
  m_pRenderer = renderer;
  m_pRendererFilter = renderer;
  hr = m_pGraph->AddSourceFilter(wide, L"SOURCE", &m_pSourceFilter);
  // 0x80070002: the file is not there (HRESULT of ERROR_FILE_NOT_FOUND).
  if (hr == HRESULT(0x80070002)) return fail("ファイルがありません", hr);
  if (FAILED(hr) || !m_pSourceFilter) return fail("読めない形式です", FAILED(hr) ? hr : E_FAIL);
  // A source filter with a pin named "Output" is rendered from that pin. Otherwise the graph is
  // asked to build everything from the file name, and m_pSourcePin stays unused.
  if (SUCCEEDED(m_pSourceFilter->FindPin(L"Output", &m_pSourcePin)) && m_pSourcePin) {
    if (FAILED(hr = m_pRendererFilter->FindPin(L"In", &m_pRendererPin))) return fail("レンダラを作れません", hr);
    if (FAILED(hr = m_pGraph->Render(m_pSourcePin))) return fail("映像を再生できない形式です", hr);
  } else if (FAILED(hr = m_pGraph->RenderFile(wide, nullptr))) {
    return fail("映像を再生できない形式です", hr);
  }
  // These results are not checked: an interface the graph lacks leaves its pointer null, and the
  // methods that use it test for that. A movie without IBasicAudio still opens, and SetVolume
  // answers false.
  m_pGraph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&m_pMediaControl));
  m_pGraph->QueryInterface(IID_IMediaPosition, reinterpret_cast<void**>(&m_pMediaPosition));
  m_pGraph->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&m_pBasicAudio));
  return true;
}

// The graph is stopped first, so that no frames are streaming while its parts are let go. Our
// references to pins, source and control interfaces go before the graph. The graph is handed back
// to the DirectShow user that made it, or released directly when this thread's window has none.
// The renderer pointers hold no reference and are only cleared.
void CMoviePlayer::_Release() {
  if (m_pMediaControl) m_pMediaControl->Stop();
  ReleaseInterface(m_pMediaControl);
  ReleaseInterface(m_pMediaPosition);
  ReleaseInterface(m_pBasicAudio);
  ReleaseInterface(m_pRendererPin);
  ReleaseInterface(m_pSourceFilter);
  ReleaseInterface(m_pSourcePin);
  if (m_pGraph) {
    if (CDirectShowUser* user = CDirectShowUserRegistry::GetInstance()->Find(GetCurrentThreadHWnd())) {
      user->ReleaseFilterGraph(m_pGraph);
    } else {
      m_pGraph->Release();
    }
  }
  m_pGraph = nullptr;
  m_pRenderer = nullptr;
  m_pRendererFilter = nullptr;
}

bool CMoviePlayer::Play() { return m_pMediaControl && SUCCEEDED(m_pMediaControl->Run()); }

void CMoviePlayer::Close() {
  if (m_pGraph && m_pMediaControl) m_pMediaControl->Stop();
  _Release();
}

bool CMoviePlayer::IsPlaying() {
  OAFilterState state = State_Stopped;
  // Waits at most 1 ms for a state change under way, so a query made each frame does not stall the
  // caller.
  return m_pMediaControl && SUCCEEDED(m_pMediaControl->GetState(1, &state)) && state == State_Running;
}

bool CMoviePlayer::IsPaused() {
  OAFilterState state = State_Stopped;
  return m_pMediaControl && SUCCEEDED(m_pMediaControl->GetState(1, &state)) && state == State_Paused;
}

bool CMoviePlayer::IsStopped() {
  if (!m_pGraph || !m_pMediaControl) return true;
  OAFilterState state = State_Stopped;
  // A failed query counts as stopped, so a loop that waits for the end of the movie finishes.
  // IsPlaying and IsPaused answer false in the same case.
  if (FAILED(m_pMediaControl->GetState(1, &state))) return true;
  return state == State_Stopped;
}

// 0.0 is also the true position at the start, so a caller cannot tell a failure from it by the
// value.
double CMoviePlayer::GetCurrentPosition() {
  REFTIME t = 0.0;
  if (!m_pGraph || !m_pMediaPosition || FAILED(m_pMediaPosition->get_CurrentPosition(&t))) return 0.0;
  return t;
}

double CMoviePlayer::GetDuration() {
  REFTIME t = 0.0;
  if (!m_pGraph || !m_pMediaPosition || FAILED(m_pMediaPosition->get_Duration(&t))) return 0.0;
  return t;
}

bool CMoviePlayer::SetVolume(int volume) {
  if (!m_pGraph || !m_pBasicAudio) return false;
  // The 0..1000 scale is turned into the hundredths of a decibel that put_Volume takes.
  return SUCCEEDED(m_pBasicAudio->put_Volume(CSoundObject::VolumeToRaw(volume)));
}

CD3DTexture* CMoviePlayer::GetTexture() { return m_pGraph && m_pRenderer ? m_pRenderer->GetTexture() : nullptr; }

// The renderer is kept, not looked up again, so that the destructor unlocks the very object locked
// here. It is borrowed from the graph, and closing the player during the lock would leave the
// pointer dangling.
CMovieTextureLock::CMovieTextureLock(CMoviePlayer* player)
    : m_pRenderer(player && player->m_pGraph ? player->m_pRenderer : nullptr), m_pTexture(nullptr) {
  if (m_pRenderer) m_pTexture = m_pRenderer->LockTexture();
}

CMovieTextureLock::~CMovieTextureLock() {
  // Tests the renderer and not the texture: the lock was taken even if LockTexture answered null,
  // and it has to be given back.
  if (m_pRenderer) m_pRenderer->UnlockTexture();
}

IMediaControl* GetMoviePlayerMediaControl(CMoviePlayer* player) { return player ? player->m_pMediaControl : nullptr; }
