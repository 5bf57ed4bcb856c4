// The name of a Direct3D result as the failure log lines print it.
#pragma once

#include <string>

#include "platform/win32/win_types.h"

// D3DXGetErrorString's text (at most 2047 characters).
std::string D3DErrorToString(HRESULT hr);

// Logs "<function> <call>に失敗[APIReturnValue:<name>]", the one line of every
// failed device call (function with its "()", e.g. "CD3DDevice::BeginScene()").
void LogD3DFailure(const char* function, const char* call, HRESULT hr);
