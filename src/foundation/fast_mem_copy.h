// Bulk memory copy for large frame, image and sound buffers.
#pragma once

#include <cstddef>

// Copies len bytes and returns dst. On the first call it reads the SSE bit of
// GetCpuFeatures() and keeps it: with SSE the block copy below (the areas must
// not overlap), otherwise memmove.
void* FastMemCopy(void* dst, const void* src, size_t len);

// The block copy itself: destination aligned to 8 bytes, 64-byte blocks with
// prefetch, non-temporal stores from 64 KB on, and source pre-touching in
// 8 KB chunks for copies past 197 KB. Areas must not overlap.
void* FastMemCopyBlocks(void* dst, const void* src, size_t len);
