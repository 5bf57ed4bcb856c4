// The typical frame of a scene (platform_d3d8/typical_frame.h: background,
// three characters with alpha, a translucent message window and glyphs)
// drawn through the drawable images instead of raw device calls: the same
// pictures copied into tiled images, the glyphs as a 21 x 21 cell grid.
// Used by the frame test and the image benchmark.
#pragma once

#include "d3d/d3d_device.h"
#include "image/d3d_surface.h"
#include "image/single_texture_image.h"
#include "image/tiled_texture_image.h"
#include "platform_d3d8/typical_frame.h"

namespace adv_frame {

struct Images {
  typical_frame::Textures raw;
  CTiledTextureImage background, character[3], window, glyphs;
  CCellImage cells;

  ~Images() { raw.Release(); }

  // The raw frame's pictures, each copied into a tiled image of its size.
  bool Create(CD3DDevice* device) {
    raw = typical_frame::CreateTextures(device->GetD3DDevice8());
    struct Copy {
      IDirect3DTexture8* from;
      CTiledTextureImage* to;
      int w, h;
    } copies[] = {{raw.background, &background, 800, 600},
                  {raw.character[0], &character[0], 400, 600},
                  {raw.character[1], &character[1], 400, 600},
                  {raw.character[2], &character[2], 400, 600},
                  {raw.window, &window, 800, 150},
                  {raw.glyphs, &glyphs, 24 * 21, 24 * 21}};
    for (const Copy& c : copies) {
      IDirect3DSurface8* level = nullptr;
      if (!c.from || c.from->GetSurfaceLevel(0, &level) != D3D_OK) return false;
      CD3DSurface surface;
      surface.Attach(level);
      if (!c.to->Create(c.w, c.h, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false)) return false;
      if (!c.to->UploadFromSurface(&surface, 0, 0, 0, 0, c.w, c.h)) return false;
    }
    cells.Set(&glyphs, 21, 21);
    return true;
  }
};

// The same frame as typical_frame::Draw, through the images.
inline void Draw(CD3DDevice* d, Images& images) {
  d->BeginScene();
  d->ClearTarget(0xFF000000);
  images.background.DrawImage(0, 0, 0xFFFFFFFF);
  for (int i = 0; i < 3; ++i) images.character[i].DrawImage(20.0f + float(i) * 190.0f, 0, 0xFFFFFFFF);
  images.window.DrawImage(0, 450, 0xB3FFFFFF);
  for (int i = 0; i < 100; ++i) {
    const int col = i % 30, row = i / 30, cell = (i * 7) % 441;
    images.cells.DrawCell(cell % 21, cell / 21, 24.0f + float(col) * 25.0f, 470.0f + float(row) * 30.0f, 0xFFFFF0E0);
  }
  d->EndScene();
}

}  // namespace adv_frame
