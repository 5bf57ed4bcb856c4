// Test hook of the process's text-image cache. The cache measures its
// keep-all flag once, from the adapter of the first window that asks; a test
// program that makes devices of several sizes of video memory resets it after
// making its device. Window thread only, with no cached image in use.
#pragma once

// Clears the process's cache and measures its keep-all flag again from the
// current adapter (no adapter: off).
void ResetTextImageCacheForTest();
