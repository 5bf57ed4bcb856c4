// Test pictures shared by the pixel benchmarks, and pixman images over the
// same bytes so that pixman's compositing runs beside ours in the same run.
#pragma once

#include <pixman.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace pixel_bench {

enum AlphaKind { kRandomAlpha = 0, kRampAlpha = 1, kSpriteAlpha = 2 };

// The alpha of pixel (x, y) of a w x h picture: random (the given byte), a
// ramp 0..255 along each row, or sprites: discs on a grid, opaque inside,
// clear outside, with a soft edge about 6 pixels wide.
inline uint8_t AlphaAt(AlphaKind kind, int x, int y, int w, uint8_t random) {
  switch (kind) {
    case kRampAlpha: return uint8_t(x * 255 / (w - 1));
    case kSpriteAlpha: {
      const double cx = (x / 100) * 100 + 50, cy = (y / 100) * 100 + 50;
      const double d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
      const double a = (44.0 - d) / 6.0;
      return uint8_t(a <= 0 ? 0 : a >= 1 ? 255 : a * 255);
    }
    default: return random;
  }
}

// A pixman image over existing pixel rows (nothing copied); freed by the holder.
struct PixmanImage {
  pixman_image_t* image = nullptr;
  PixmanImage(pixman_format_code_t format, int w, int h, void* bits, int pitch)
      : image(pixman_image_create_bits(format, w, h, static_cast<uint32_t*>(bits), pitch)) {}
  // A solid mask of one opacity (0..255).
  explicit PixmanImage(int opacity) {
    const pixman_color_t c{0, 0, 0, uint16_t(opacity * 257)};
    image = pixman_image_create_solid_fill(&c);
  }
  ~PixmanImage() {
    if (image) pixman_image_unref(image);
  }
  PixmanImage(const PixmanImage&) = delete;
  PixmanImage& operator=(const PixmanImage&) = delete;
};

}  // namespace pixel_bench
