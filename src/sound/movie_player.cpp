// The movie player: building and releasing the graph, state queries, volume.
#include "sound/movie_player.h"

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

template <class T>
void ReleaseInterface(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

}  // namespace


CMoviePlayer::CMoviePlayer() { CDirectShowUserRegistry::GetInstance()->Add(GetCurrentThreadHWnd()); }

CMoviePlayer::~CMoviePlayer() { Close(); }

bool CMoviePlayer::Open(const char* path) {
  Close();
  // A path may come from a save file: the graph opens only the game's own files.
  if (!path || !IsInsideProgramDirectory(path)) {
    LogPrintf("CMoviePlayer::Open() ゲームのフォルダの外にあるファイルは開けません。[path:%s]", path ? path : "");
    return false;
  }
  if (!_Open(path)) {
    _Release();
    return false;
  }
  if (m_pMediaPosition) {
    REFTIME duration = 0.0;
    if (SUCCEEDED(m_pMediaPosition->get_Duration(&duration))) m_pMediaPosition->put_StopTime(duration);
  }
  return true;
}

bool CMoviePlayer::_Open(const char* path) {
  _Release();
  CDirectShowUser* user = CDirectShowUserRegistry::GetInstance()->Find(GetCurrentThreadHWnd());
  if (!user) return false;
  m_pGraph = user->CreateFilterGraph();
  if (!m_pGraph) return false;
  WCHAR wide[MAX_PATH];
  if (MultiByteToWideChar(CP_ACP, 0, path, -1, wide, MAX_PATH) == 0) return false;

  HRESULT hr = E_FAIL;
  CTextureRenderer* renderer = new CTextureRenderer(&hr);
  if (FAILED(hr)) {
    delete renderer;  // no reference was taken yet
    return false;
  }
  if (FAILED(m_pGraph->AddFilter(renderer, L"TEXTURERENDERER"))) {
    delete renderer;
    return false;
  }
  m_pRenderer = renderer;
  m_pRendererFilter = renderer;
  if (FAILED(m_pGraph->AddSourceFilter(wide, L"SOURCE", &m_pSourceFilter)) || !m_pSourceFilter) return false;
  if (SUCCEEDED(m_pSourceFilter->FindPin(L"Output", &m_pSourcePin)) && m_pSourcePin) {
    if (FAILED(m_pRendererFilter->FindPin(L"In", &m_pRendererPin))) return false;
    if (FAILED(m_pGraph->Render(m_pSourcePin))) return false;
  } else if (FAILED(m_pGraph->RenderFile(wide, nullptr))) {
    return false;
  }
  m_pGraph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&m_pMediaControl));
  m_pGraph->QueryInterface(IID_IMediaPosition, reinterpret_cast<void**>(&m_pMediaPosition));
  m_pGraph->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&m_pBasicAudio));
  return true;
}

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
  return m_pMediaControl && SUCCEEDED(m_pMediaControl->GetState(1, &state)) && state == State_Running;
}

bool CMoviePlayer::IsPaused() {
  OAFilterState state = State_Stopped;
  return m_pMediaControl && SUCCEEDED(m_pMediaControl->GetState(1, &state)) && state == State_Paused;
}

bool CMoviePlayer::IsStopped() {
  if (!m_pGraph || !m_pMediaControl) return true;
  OAFilterState state = State_Stopped;
  if (FAILED(m_pMediaControl->GetState(1, &state))) return true;
  return state == State_Stopped;
}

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
  return SUCCEEDED(m_pBasicAudio->put_Volume(CSoundObject::VolumeToRaw(volume)));
}

CD3DTexture* CMoviePlayer::GetTexture() { return m_pGraph && m_pRenderer ? m_pRenderer->GetTexture() : nullptr; }

CMovieTextureLock::CMovieTextureLock(CMoviePlayer* player)
    : m_pRenderer(player && player->m_pGraph ? player->m_pRenderer : nullptr), m_pTexture(nullptr) {
  if (m_pRenderer) m_pTexture = m_pRenderer->LockTexture();
}

CMovieTextureLock::~CMovieTextureLock() {
  if (m_pRenderer) m_pRenderer->UnlockTexture();
}

IMediaControl* GetMoviePlayerMediaControl(CMoviePlayer* player) { return player ? player->m_pMediaControl : nullptr; }
