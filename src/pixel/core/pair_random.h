// The random generator of one worker of a randomised blit family (the random
// block dissolve, the row and column run pixelations): one CRandom per
// (family, destination format, source format), never shared.
//
// Get() makes the generator on its first call, seeded then from the
// millisecond clock (timeGetTime, so a test's manual clock decides the seed),
// and it lives until the program exits; it is never seeded again, and every
// later call continues its sequence. Workers call Get() only once they are
// past clipping, so a call that draws nothing neither makes nor advances it.
//
// The generators are not shared across threads: a family is called from one
// thread (the window thread); two threads must not run the same worker at
// once. IsCreated() is for tests.
#pragma once

#include "foundation/random.h"

template <class Family, class D, class S>
struct CPairRandom {
  static CRandom& Get() {
    static CRandom generator;  // made on first use, destroyed at exit
    s_Created = true;
    return generator;
  }
  static bool IsCreated() { return s_Created; }

 private:
  static inline bool s_Created = false;
};
