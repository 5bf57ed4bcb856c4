// Test hooks of the DirectDraw layer: refusals at each step of creation, a
// full video memory, a failing or altered surface description, lost surfaces.
// Process-wide; ResetTestHooks returns to the defaults.
#pragma once

#include "platform/ddraw/ddraw.h"

namespace ddraw {

void ResetTestHooks();
// CoCreateInstance of CLSID_DirectDraw answers this (S_OK: works).
void SetCreateResult(HRESULT hr);
// Initialize(null) (hardware) and Initialize(DDCREATE_EMULATIONONLY) fail.
void SetInitializeFails(bool hardware, bool emulation);
// CreateClipper, or the clipper's SetHWnd, fail.
void SetClipperFails(bool create, bool setWindow);
// Video-memory surfaces are refused with DDERR_OUTOFVIDEOMEMORY.
void SetVideoMemoryFull(bool full);
// GetSurfaceDesc fails with DDERR_GENERIC.
void SetSurfaceDescFails(bool fails);
// GetSurfaceDesc reports this pixel format instead of the surface's (null:
// the surface's own).
void SetReportedPixelFormat(const DDPIXELFORMAT* format);
// Every video-memory surface becomes lost (as on a display-mode change).
void LoseVideoMemorySurfaces();
// Surfaces alive, and DirectDraw objects alive.
int LiveSurfaceCount();
int LiveDirectDrawCount();

}  // namespace ddraw
