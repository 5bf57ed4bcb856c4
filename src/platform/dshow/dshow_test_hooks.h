// Hooks only tests use.
#pragma once

#include "platform/dshow/dshow.h"

namespace dshow {

// Blocks (in real time) until the graph's streaming thread waits for a movie
// time still to come (on the manual clock: has entered that wait, so the next
// advance wakes it), or no streaming thread runs. Every picture due before that
// time has been handed to the renderer by then.
void WaitForStreamingWait(IMediaControl* control);

}  // namespace dshow
