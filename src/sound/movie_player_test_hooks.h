// Hooks only tests use.
#pragma once

#include "sound/movie_player.h"

// The player's media control (no reference added); null when closed. Lets a
// test wait for the graph's streaming thread (dshow_test_hooks.h).
IMediaControl* GetMoviePlayerMediaControl(CMoviePlayer* player);
