// The files whose failure was already logged. A picture, sound, movie, script
// or layout that does not load is asked for again each time a scene needs it
// (some every frame); the log tells of each file once a run, so one line
// names it and its cause and the log does not fill with repeats. Any thread
// may call; the set only grows, for the life of the process.
#pragma once

#include <string>

// True the first time the pair (kind, path) comes, false every later time.
// Paths compare as given (the engine's own spelling of the file).
bool IsFirstFailureOf(const char* kind, const std::string& path);

// Forgets every pair (tests that try the same file twice).
void ResetFailureLog();
