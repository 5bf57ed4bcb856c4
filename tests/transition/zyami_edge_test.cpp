// The ZyamiZyami shader path samples only inside its picture: a coordinate
// moved to just below the picture's far edge reads the last texel, not the
// black beyond it.
#include <algorithm>
#include <memory>

#include "image/single_texture_image.h"
#include "transition/zyami_transitions.h"
#include "transition_fixture.h"

namespace {

using ZyamiEdge = TransitionTest;

TEST_F(ZyamiEdge, NoFrameOfTheShaderPathShowsATexelPastThePicture) {
  // One-texture pictures without black, as the transiter lends them.
  auto single = [&](uint32_t base) {
    CTiledTextureImage* tiled = Picture([base](int x, int y) { return base | uint32_t((x * 3 + y) & 63); });
    auto s = std::make_unique<CSingleTextureImage>();
    EXPECT_TRUE(s->Create(W, H, m_Device->GetBackBufferFormat(), D3DPOOL_DEFAULT, false));
    EXPECT_TRUE(s->CopyFromTextureImage(tiled, 0, 0, 0, 0, W, H));
    return s;
  };
  std::unique_ptr<CSingleTextureImage> out = single(0xFFC08040u), in = single(0xFF40A0C0u);
  ASSERT_TRUE(UsesZyamiShader(m_Device, out.get()));
  CTransitionZyamiZyami1 rows;
  CTransitionZyamiZyami2 columns;
  for (CTransitionEffect* e : {static_cast<CTransitionEffect*>(&rows), static_cast<CTransitionEffect*>(&columns)})
    for (int progress = 1; progress < 1023; progress += 29) {
      m_Device->ClearTarget(0xFF000000u);
      EXPECT_TRUE(e->RunBoth(m_Device, out.get(), in.get(), progress));
      const std::vector<uint32_t> f = Frame();
      EXPECT_EQ(std::count(f.begin(), f.end(), 0u), 0) << (e == &rows ? "rows " : "columns ") << progress;
    }
}

}  // namespace
