// A change of render target leaves the old target's queue drawing on the
// pool's threads, or waiting behind the one they draw: whatever reads that
// target next (a copy, a draw taking it as a texture, the next queue, a
// release by the game) sees it finished, the same pixels as when it is drawn
// at once on one thread.
#include <functional>
#include <string>
#include <vector>

#include "d3d8_fixture.h"
#include "platform/raster/rasterizer.h"
#include "platform/raster/thread_pool.h"

namespace {

class TargetChangeTest : public D3D8Test {
 protected:
  void SetUp() override {
    d3d8::ResetTestHooks();
    CreateDevice(256, 256);
    raster::SetWorkPerThread(1);  // every queue split over the workers
    m_picture = MakeTexture(256, 256, [](int x, int y) {
      return Argb(40 + (x * 7 + y) % 200, (x * 3) & 255, (y * 5) & 255, (x ^ y) & 255);
    });
  }
  void TearDown() override {
    m_picture->Release();
    raster::SetWorkerCount(raster::DefaultWorkerCount());
    raster::SetWorkPerThread(0);
    D3D8Test::TearDown();
  }

  IDirect3DTexture8* MakeTarget() {
    IDirect3DTexture8* t = nullptr;
    EXPECT_EQ(m_device->CreateTexture(256, 256, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &t),
              D3D_OK);
    return t;
  }

  // Runs draws with target as the render target, then sets the back
  // buffer again (which hands the target's queue over).
  void DrawInto(IDirect3DTexture8* target, const std::function<void()>& draws) {
    IDirect3DSurface8* surface = nullptr;
    target->GetSurfaceLevel(0, &surface);
    IDirect3DSurface8* back = nullptr;
    m_device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
    ASSERT_EQ(m_device->SetRenderTarget(surface, nullptr), D3D_OK);
    draws();
    ASSERT_EQ(m_device->SetRenderTarget(back, nullptr), D3D_OK);
    back->Release();
    surface->Release();
  }

  // Enough blended layers over the whole target that its queue takes the
  // workers some milliseconds.
  void DrawLayersInto(IDirect3DTexture8* target) {
    DrawInto(target, [&] {
      Clear(0xFF204060);
      TexturedStates(m_picture);
      for (int i = 0; i < 120; ++i) {
        const float d = float(i % 17);
        DrawQuad(-d, -d, 256 + d, 256 + d, 0, 0, 1, 1, Argb(255, 255 - i, 128 + i, 255));
      }
      m_device->SetTexture(0, nullptr);
    });
  }

  // Read as the device's copies and locks read a surface.
  std::vector<uint32_t> Read(IDirect3DTexture8* target) {
    IDirect3DSurface8* surface = nullptr;
    target->GetSurfaceLevel(0, &surface);
    std::vector<uint32_t> px = d3d8::ReadSurfaceArgb(surface);
    surface->Release();
    return px;
  }

  // The target's bottom rows (its last band) drawn onto the back buffer
  // three times over a clear: the third draw summarises the texture's alpha
  // first, and a texture read as opaque there would drop the clear under it.
  std::vector<uint32_t> DrawnOnBackBuffer(IDirect3DTexture8* target) {
    TexturedStates(target);
    for (int i = 0; i < 3; ++i) {
      Clear(0xFF000000);
      DrawQuad(0, 0, 256, 64, 0, 0.75f, 1, 1);
    }
    m_device->SetTexture(0, nullptr);
    return BackBuffer();
  }

  IDirect3DTexture8* m_picture = nullptr;
};

TEST_F(TargetChangeTest, ATargetLeftDrawingIsFinishedForWhatReadsItNext) {
  // Each case on a target made for it: layers drawn over transparent black,
  // or over opaque white (drawn and flushed first).
  auto onTarget = [&](bool white, const std::function<std::vector<uint32_t>(IDirect3DTexture8*)>& read) {
    IDirect3DTexture8* target = MakeTarget();
    if (white) DrawInto(target, [&] { Clear(0xFFFFFFFF); });
    DrawLayersInto(target);
    std::vector<uint32_t> px = read(target);
    target->Release();
    return px;
  };
  auto readBack = [&] { return onTarget(false, [&](IDirect3DTexture8* t) { return Read(t); }); };
  auto drawnAsTexture = [&] { return onTarget(true, [&](IDirect3DTexture8* t) { return DrawnOnBackBuffer(t); }); };
  // Three targets, each drawn from the one before (the passes of a blur):
  // each queue is handed over while the one before may still be drawing.
  auto chain = [&] {
    IDirect3DTexture8* targets[3] = {MakeTarget(), MakeTarget(), MakeTarget()};
    DrawLayersInto(targets[0]);
    for (int i = 1; i < 3; ++i)
      DrawInto(targets[i], [&] {
        Clear(0xFF000000);
        TexturedStates(targets[i - 1]);
        // Two draws: a third would summarise the texture and finish it first.
        for (int k = 0; k < 2; ++k) DrawQuad(float(k), float(i), 256, 256, 0, 0, 1, 1, 0x80FFFFFF);
        m_device->SetTexture(0, nullptr);
      });
    std::vector<uint32_t> px = Read(targets[2]);
    for (IDirect3DTexture8* t : targets) t->Release();
    return px;
  };
  raster::SetWorkerCount(1);
  const std::vector<uint32_t> read = readBack(), drawn = drawnAsTexture(), chained = chain();
  ASSERT_NE(read[0], 0xFF204060u) << "the layers were not drawn";
  ASSERT_NE(drawn[32 * 256 + 128], 0xFF000000u) << "the target was not drawn";

  raster::SetWorkerCount(8);
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(::testing::Message() << "run " << run);
    EXPECT_EQ(readBack(), read) << "read";
    EXPECT_EQ(drawnAsTexture(), drawn) << "drawn as a texture";
    EXPECT_EQ(chain(), chained) << "drawn from one another";
    // Released by the game while its queue is drawn: the device keeps it
    // until the workers are done, so a texture made at once (which may take
    // its memory) starts out black and transparent.
    IDirect3DTexture8* target = MakeTarget();
    DrawLayersInto(target);
    target->Release();
    IDirect3DTexture8* next = MakeTarget();
    EXPECT_EQ(Read(next), std::vector<uint32_t>(256 * 256, 0u)) << "made after a release";
    next->Release();
  }
}

}  // namespace
