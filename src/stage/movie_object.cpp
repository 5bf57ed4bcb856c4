#include "stage/movie_object.h"

#include "foundation/com_init.h"
#include "foundation/logger.h"

CMovieObject::~CMovieObject() { m_Player.Close(); }

bool CMovieObject::Create(const char* path) {
  // The player's window user counts COM only on the thread that registered
  // the window first; the graph needs it on the thread that builds it.
  const bool com = CoInitializeThread();
  const bool opened = m_Player.Open(path);
  if (com) CoUninitializeThread();
  if (!opened) LogPrintf("CMovieObject::Create() cannot open the movie[%s]", path ? path : "");
  return opened;
}
