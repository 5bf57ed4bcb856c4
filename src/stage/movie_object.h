// CMovieObject: a layer's movie, held open and stopped. Restoring a saved
// layer state makes it again so that the movie's graph is built and its file
// held for as long as the layer keeps the object. It draws nothing, plays
// nothing and ignores every property; the motions are the base's.
#pragma once

#include "sound/movie_player.h"
#include "stage/script_object.h"

class CMovieObject : public CScriptObject {
 public:
  CMovieObject() = default;
  // Closes the movie.
  ~CMovieObject() override;

  // Opens the movie; false (closed) when it cannot be opened. The graph is
  // built with a COM use counted on the calling thread for the time of the
  // open, so any thread (the layer manager's creation thread among them) may
  // create the object.
  bool Create(const char* path);

  void Update() override {}
  void Draw() override {}
  int GetKind() override { return kMovie; }
  bool DrawSmall() override { return true; }

  CMoviePlayer* GetPlayer() { return &m_Player; }

 private:
  CMoviePlayer m_Player;
};
