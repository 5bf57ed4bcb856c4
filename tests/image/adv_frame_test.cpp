// The typical frame drawn through the drawable images: read back, compared
// pixel for pixel with the same frame drawn by raw device calls, probed, and
// written as PNG (IMAGE_ADV_FRAME_PNG says where).
#include "adv_frame.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "draw_support.h"
#include "platform/raster/png_writer.h"

namespace {

using AdvFrame = ImageOnDevice;

TEST_F(AdvFrame, TheTypicalFrameThroughTheImagesMatchesTheRawDraw) {
  CD3DDevice* device = MakeDevice();
  ASSERT_NE(device, nullptr);
  adv_frame::Images images;
  ASSERT_TRUE(images.Create(device));
  EXPECT_EQ(images.background.GetTileCount().cx * images.background.GetTileCount().cy, 6);

  typical_frame::Draw(device->GetD3DDevice8(), images.raw);
  UINT w = 0, h = 0;
  const std::vector<uint32_t> raw = ReadBackBuffer(device, &w, &h);
  adv_frame::Draw(device, images);
  const std::vector<uint32_t> px = ReadBackBuffer(device, &w, &h);
  ASSERT_EQ(w, 800u);
  ASSERT_EQ(h, 600u);
  ASSERT_EQ(px.size(), raw.size());
  int differ = 0;
  for (size_t i = 0; i < px.size(); ++i)
    if ((px[i] & 0xFFFFFF) != (raw[i] & 0xFFFFFF) && differ++ < 5)
      ADD_FAILURE() << i % 800 << "," << i / 800 << ": " << std::hex << px[i] << " raw " << raw[i];
  EXPECT_EQ(differ, 0);

  // Named points: sky above the characters, the sun, a character's head and
  // body, the window's border and inside over a body, a glyph's ring.
  auto at = [&](int x, int y) { return px[size_t(y) * w + size_t(x)] & 0xFFFFFF; };
  const uint32_t sky = at(10, 10), sun = at(740, 80);
  EXPECT_EQ(sky, typical_frame::Pack(0, 72, 121, 229) & 0xFFFFFF);
  EXPECT_EQ(sun, 0xFFE696u);
  EXPECT_EQ(at(220, 150) >> 16, 250u);  // the first character's face, opaque
  // The window at 70 %: its inside is dark blue over whatever is below.
  const uint32_t panel = at(400, 520);
  EXPECT_LT(Channel(panel, 16), 80);
  EXPECT_GT(Channel(panel, 0), Channel(panel, 16));

  std::string path = ::testing::TempDir() + "image_adv_frame.png";
  if (const char* want = std::getenv("IMAGE_ADV_FRAME_PNG")) path = want;
  ASSERT_TRUE(raster::WritePng(path, px.data(), int(w), int(h), int(w) * 4, false));
}

}  // namespace
