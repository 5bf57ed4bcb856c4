/*
 * Turns a Direct3D result code into text and writes the common failure line; the text helper feeds
 * the logger.
 */
#include "d3d/d3d_error.h"

#include "foundation/logger.h"
#include "platform/d3dx/d3dx8.h"

std::string D3DErrorToString(HRESULT hr) {
  char buffer[2048];
  buffer[0] = 0;
  D3DXGetErrorString(hr, buffer, sizeof buffer);
  // Ends the text even if the call filled the whole buffer.
  buffer[sizeof buffer - 1] = 0;
  return buffer;
}

void LogD3DFailure(const char* function, const char* call, HRESULT hr) {
  LogPrintf("%s %sに失敗[APIReturnValue:%s]", function, call, D3DErrorToString(hr).c_str());
}
