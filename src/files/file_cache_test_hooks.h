// Hooks only tests use: what the file layer's caches did, and a way to forget
// everything they hold (the next open then reads the disk as a fresh program would).
#pragma once

#include <cstdint>

// Existence questions answered by the disk instead of a kept answer, so far.
uint64_t GetPathDiskLookupCount();
// Archives whose header and index (or entry) were read from disk, so far.
uint64_t GetPackArchiveLoadCount();
// Drops every kept answer and closes every kept archive.
void ClearFileLayerCaches();
