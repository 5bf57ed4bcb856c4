// CMoviePlayer: a movie file played through the movie graph, its pictures
// copied into the textures of a CTextureRenderer (texture_renderer.h) and its
// sound played by the graph itself.
//
// Calls come from the thread that owns the player; the window is that
// thread's (GetCurrentThreadHWnd) at each call that needs it, and the textures
// are made on its device when Open connects the video. The first player of a
// window registers the window's CDirectShowUser (direct_show_user.h), which
// counts a COM use on the constructing thread.
//
// Files: only a file inside the game's data opens: the path, made absolute
// against the current directory, must lie below the program's directory
// (IsInsideProgramDirectory, foundation/path_utils.h). Movies are played from loose files there.
//
// Failures: Open answers false with everything released; a refused path is
// logged every time, any other failure once a file (the step that failed and
// its result); the queries answer their "closed" values below. The
// graph stops by itself at the end of the movie (Open sets the stop time to
// the duration).
//
// Drawing: GetTexture answers the texture of the last complete frame; a draw
// that may overlap the next frame holds a CMovieTextureLock from taking the
// texture to the end of the draw, so the streaming thread never writes into
// it meanwhile.
#pragma once

#include <string>

#include "image/d3d_texture.h"
#include "platform/dshow/dshow.h"
#include "sound/texture_renderer.h"


class CMoviePlayer {
 public:
  CMoviePlayer();
  virtual ~CMoviePlayer();
  CMoviePlayer(const CMoviePlayer&) = delete;
  CMoviePlayer& operator=(const CMoviePlayer&) = delete;

  // Closes what is open, then builds the graph for the file; false (closed)
  // when the file is outside the game's data or cannot be played.
  bool Open(const char* path);
  // Runs the graph (from the start when it had stopped); false without graph.
  bool Play();
  void Close();
  bool IsOpen() const { return m_pGraph != nullptr; }
  // Graph state running / paused; false without graph or when it cannot be had.
  bool IsPlaying();
  bool IsPaused();
  // True without graph or when the state cannot be had.
  bool IsStopped();
  // Seconds; 0.0 without graph or when the graph cannot answer.
  double GetCurrentPosition();
  double GetDuration();
  // 0..1000 on the sound object's volume curve; false without graph or when
  // the movie plays no sound.
  bool SetVolume(int volume);
  // The texture of the last complete frame; null without graph.
  CD3DTexture* GetTexture();

 private:
  friend class CMovieTextureLock;
  friend IMediaControl* GetMoviePlayerMediaControl(CMoviePlayer* player);

  // False with the step that failed in *fault and its result in *result.
  bool _Open(const char* path, const char** fault, HRESULT* result);
  void _Release();

  IGraphBuilder* m_pGraph = nullptr;
  IMediaControl* m_pMediaControl = nullptr;
  IMediaPosition* m_pMediaPosition = nullptr;
  IBasicAudio* m_pBasicAudio = nullptr;
  CTextureRenderer* m_pRenderer = nullptr;    // owned by the graph
  IBaseFilter* m_pRendererFilter = nullptr;   // the same object; no reference of its own
  IPin* m_pRendererPin = nullptr;
  IBaseFilter* m_pSourceFilter = nullptr;
  IPin* m_pSourcePin = nullptr;
};

// Holds the player's current texture against the next frame's copy while it
// lives (see CTextureRenderer::LockTexture). Get is null, and nothing is held,
// without graph. The player must stay open meanwhile; one thread.
class CMovieTextureLock {
 public:
  explicit CMovieTextureLock(CMoviePlayer* player);
  ~CMovieTextureLock();
  CMovieTextureLock(const CMovieTextureLock&) = delete;
  CMovieTextureLock& operator=(const CMovieTextureLock&) = delete;

  CD3DTexture* Get() const { return m_pTexture; }

 private:
  CTextureRenderer* m_pRenderer;
  CD3DTexture* m_pTexture;
};
