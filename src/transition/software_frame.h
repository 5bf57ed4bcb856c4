// CSoftwareFrame: the per-frame temporary of the transitions that work on the
// CPU (the dissolves, the ZyamiZyami software path): a picture-sized image
// that the caller writes into and then draws at (0, 0) with normal alpha
// blending. It is one texture when the device takes a texture that large;
// on a device whose largest texture is below the picture it is a
// system-memory surface, uploaded into a tiled image for the draw.
//
// Made and destroyed inside one run call on the window thread; it registers
// nothing, so a reset has nothing to rebuild. Failures answer false; the
// device layer logs its own.
#pragma once

#include "image/d3d_surface.h"
#include "image/d3d_texture.h"

class CSoftwareFrame {
 public:
  // An empty width x height image in format; false when it cannot be made.
  bool Create(int width, int height, D3DFORMAT format);
  // The image to write into (unlocked); null before a successful Create.
  CImage* GetImage();
  // Draws the image at (0, 0) in colour; false when empty or the draw fails.
  bool Draw(D3DCOLOR colour);
  // True when the frame goes through a tiled image (for tests).
  bool IsTiled() const { return m_Tiled; }

 private:
  CD3DTexture m_Texture;
  CD3DSurface m_Surface;
  bool m_Tiled = false;
  bool m_Made = false;
};

// True when the calling thread's device makes a width x height texture whole
// (its power-of-two size within the device's largest).
bool FitsOneTexture(int width, int height);
