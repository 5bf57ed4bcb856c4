// A window with its device and the image layer's textures, pictures of the
// back buffer's size filled with known colours or patterns, and reading the
// frame back.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/stage.h"
#include "image/draw_support.h"
#include "image/image_d3d_fixture.h"
#include "image/tiled_texture_image.h"
#include "platform/raster/png_writer.h"
#include "transition/transition_effect.h"
#include "transition/transition_factory.h"

constexpr uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kGreen = 0xFF00FF00u;

// c = src * a + dst * (255 - a), per channel, over 255.
inline uint32_t Mix(uint32_t src, uint32_t dst, uint32_t a) {
  uint32_t out = 0;
  for (int s = 0; s < 24; s += 8) out |= ((((src >> s) & 255) * a + ((dst >> s) & 255) * (255 - a)) / 255) << s;
  return out;
}
inline bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int s = 0; s < 24; s += 8)
    if (std::abs(Channel(a, s) - Channel(b, s)) > tolerance) return false;
  return true;
}

// A stage object that draws one picture whole at (0, 0).
class PictureObject : public CStageObject {
 public:
  explicit PictureObject(CTextureImage* p) : m_P(p) {}
  void Start() override {}
  void Update() override {}
  void Draw() override { m_P->DrawImage(0.0f, 0.0f, 0xFFFFFFFFu); }
  void Restore() override {}
  void Pause() override {}
  void Resume() override {}
  void End() override {}

 private:
  CTextureImage* m_P;
};

class TransitionTest : public ImageOnDevice {
 protected:
  void SetUp() override {
    ImageOnDevice::SetUp();
    if (HasFailure()) return;
    m_Device = MakeDevice();
    ASSERT_NE(m_Device, nullptr);
    UINT w = 0, h = 0;
    m_Device->GetBackBufferSize(&w, &h);
    W = int(w);
    H = int(h);
  }
  void TearDown() override {
    m_Pictures.clear();
    ImageOnDevice::TearDown();
  }

  // A picture of the back buffer's size in its format, every pixel
  // pixel(x, y), kept in store to the end of the test.
  template <class Image>
  Image* FilledPicture(std::vector<std::unique_ptr<Image>>* store, const std::function<uint32_t(int, int)>& pixel) {
    auto p = std::make_unique<Image>();
    EXPECT_TRUE(p->Create(W, H, m_Device->GetBackBufferFormat(), D3DPOOL_DEFAULT, false));
    CD3DSurface s;
    EXPECT_TRUE(s.Create(W, H, p->GetFormat()));
    EXPECT_TRUE(s.Lock());
    for (int y = 0; y < H; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(s.GetBits() + ptrdiff_t(y) * s.GetPitch());
      for (int x = 0; x < W; ++x) row[x] = pixel(x, y);
    }
    s.Unlock();
    EXPECT_TRUE(p->UploadFromSurface(&s, 0, 0, 0, 0, W, H));
    store->push_back(std::move(p));
    return store->back().get();
  }
  CTiledTextureImage* Picture(const std::function<uint32_t(int, int)>& pixel) {
    return FilledPicture(&m_Pictures, pixel);
  }
  CTiledTextureImage* Flat(uint32_t colour) {
    return Picture([colour](int, int) { return colour; });
  }

  std::vector<uint32_t> Frame() {
    UINT w = 0, h = 0;
    std::vector<uint32_t> px = ReadBackBuffer(m_Device, &w, &h);
    for (uint32_t& p : px) p &= 0xFFFFFF;
    return px;
  }
  uint32_t At(const std::vector<uint32_t>& f, int x, int y) { return f[size_t(y) * size_t(W) + size_t(x)]; }

  // Runs the effect of its kind over a target first cleared to before.
  bool RunOn(CTransitionEffect* e, uint32_t before, CTextureImage* out, CTextureImage* in, int progress) {
    m_Device->ClearTarget(before);
    switch (e->GetKind()) {
      case 0: return e->Run(m_Device, progress);
      case 1: return e->RunOutgoing(m_Device, out, progress);
      case 2: return e->RunIncoming(m_Device, in, progress);
      default: return e->RunBoth(m_Device, out, in, progress);
    }
  }

  // A stage showing from, then going over to to through the factory's
  // transition id in `steps` updates: the steps + 1 frames drawn (each read
  // back, then the stage updated); none, with a failure, when the transition
  // does not start.
  std::vector<std::vector<uint32_t>> StageFrames(CTransitionFactory* factory, CStageObject* from, CStageObject* to,
                                                 int id, int steps) {
    CStage stage;
    stage.SetTransitionFactory(factory);
    stage.AddNow(from, 1, false);
    stage.Update();
    stage.Remove(from);
    stage.Add(to, 2, false);
    std::vector<std::vector<uint32_t>> frames;
    if (!stage.StartTransition(id, steps)) {
      ADD_FAILURE() << "transition " << id << " does not start";
      return frames;
    }
    for (int step = 0; step <= steps; ++step) {
      stage.Draw();
      frames.push_back(Frame());
      stage.Update();
    }
    return frames;
  }

  // Frames stacked top to bottom, each shrunk by 4 (4 x 4 averages, so a
  // dissolve shows its share), written as one PNG.
  // The folder PNGs go to: TRANSITION_STRIP_DIR (made when missing), else the
  // test's temporary folder; ends with a slash.
  static std::string StripDir() {
    const char* want = std::getenv("TRANSITION_STRIP_DIR");
    if (!want) return ::testing::TempDir();
    std::error_code ec;
    std::filesystem::create_directories(want, ec);
    return std::string(want) + "/";
  }

  void WriteStrip(const std::string& name, const std::vector<std::vector<uint32_t>>& frames) {
    const int sw = W / 4, sh = H / 4;
    std::vector<uint32_t> strip(size_t(sw) * sh * frames.size());
    for (size_t i = 0; i < frames.size(); ++i)
      for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) {
          uint32_t sum[3] = {0, 0, 0};
          for (int dy = 0; dy < 4; ++dy)
            for (int dx = 0; dx < 4; ++dx)
              for (int c = 0; c < 3; ++c) sum[c] += (frames[i][size_t(y * 4 + dy) * W + size_t(x * 4 + dx)] >> (8 * c)) & 255;
          strip[(i * sh + y) * sw + x] = 0xFF000000u | (sum[2] / 16) << 16 | (sum[1] / 16) << 8 | (sum[0] / 16);
        }
    EXPECT_TRUE(raster::WritePng(StripDir() + name + ".png", strip.data(), sw, int(sh * frames.size()), sw * 4, false));
  }

  CD3DDevice* m_Device = nullptr;
  int W = 0, H = 0;
  std::vector<std::unique_ptr<CTiledTextureImage>> m_Pictures;
};
