// The library's own buffer object behind ID3DXBuffer.
#pragma once

#include "platform/d3dx/d3dx8.h"

namespace d3dx {

// A new buffer holding a copy of size bytes of data (zeros when data is null),
// with one reference.
ID3DXBuffer* CreateBuffer(const void* data, size_t size);

}  // namespace d3dx
