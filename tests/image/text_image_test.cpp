// Text images: rendering a string into tiles and its failures, the render
// again after a device reset or an owner's release, the cache's keys,
// reference counts and purge of the oldest unreferenced images, and a text
// drawn through the device onto a cleared frame (written as PNG,
// TEXT_IMAGE_PNG says where).
#include "image/text_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "d3d/reset_notify_registry.h"
#include "image/text_canvas.h"
#include "image/text_image_test_hooks.h"
#include "image_d3d_fixture.h"
#include "platform/raster/png_writer.h"

namespace {

using TextImages = ImageOnDevice;

// The alpha plane byte of (x, y) of a canvas (-1 outside).
int PlaneByte(CImage &image, int x, int y) {
  // The lock is held until the byte has been read, since the plane's pointer is fetched and used
  // under it. A canvas without an alpha plane gives -1; callers pass coordinates within GetSize().
  CImageLock lock(&image);
  const BYTE *bits = image.GetAlphaBits();
  if (!bits) return -1;
  return bits[size_t(y) * size_t(image.GetAlphaPitch()) + size_t(x)];
}

// The A8R8G8B8 pixels of a drawable image at its size, read tile by tile
// from the textures (any pool).
std::vector<uint32_t> PixelsOf(CTextureImage &image) {
  const SIZE size = image.GetSize(), n = image.GetTileCount();
  // Pixels of a tile that cannot be acquired stay 0, so they show up as differences in the
  // comparison.
  std::vector<uint32_t> out(size_t(size.cx) * size_t(size.cy), 0);
  int y0 = 0;
  for (int row = 0; row < n.cy; ++row) {
    int x0 = 0;
    for (int col = 0; col < n.cx; ++col) {
      CD3DTexture *tile = image.GetTile(col, row);
      const SIZE ts = image.GetTileSize(col, row), alloc = image.GetTileTextureSize(col, row);
      // An acquired surface is paired with ReleaseSurface as soon as its pixels are copied out.
      if (tile && tile->AcquireSurface()) {
        const std::vector<uint32_t> px = d3d8::ReadSurfaceArgb(tile->GetAcquiredSurface()->GetD3DSurface());
        tile->ReleaseSurface();
        // The texture may be larger than the part the tile uses, so rows step by alloc.cx while x
        // stops at ts.cx. With 40 used columns in a texture 64 wide, pixel (1, 2) is element 2 *
        // 64 + 1 = 129.
        for (int y = 0; y < ts.cy && y0 + y < size.cy; ++y)
          for (int x = 0; x < ts.cx && x0 + x < size.cx; ++x)
            if (size_t(y) * size_t(alloc.cx) + size_t(x) < px.size())
              out[size_t(y0 + y) * size_t(size.cx) + size_t(x0 + x)] = px[size_t(y) * size_t(alloc.cx) + size_t(x)];
      }
      x0 += ts.cx;
    }
    // The first column's height stands for the whole row of tiles.
    y0 += image.GetTileSize(0, row).cy;
  }
  return out;
}

// Every pixel of the text image equals the canvas rendered with the same
// parameters: its colour with the plane as alpha.
void ExpectShowsCanvas(CTextImage &image, CTextCanvas &canvas) {
  // A failed ASSERT leaves only this helper, and the calling test carries on after it.
  ASSERT_TRUE(image.IsValid());
  const std::vector<uint32_t> pixels = PixelsOf(image);
  ASSERT_EQ(image.GetSize().cx, canvas.GetSize().cx);
  ASSERT_EQ(image.GetSize().cy, canvas.GetSize().cy);
  int wrong = 0, opaque = 0;
  for (int y = 0; y < canvas.GetSize().cy; ++y)
    for (int x = 0; x < canvas.GetSize().cx; ++x) {
      const uint32_t a = uint32_t(PlaneByte(canvas, x, y));
      // The colour is not multiplied by the alpha: plane byte 0x80 over pixel 0x123456 is expected
      // as 0x80123456.
      const uint32_t want = a << 24 | (canvas.GetPixel(x, y) & 0xFFFFFF);
      const uint32_t got = pixels[size_t(y) * size_t(canvas.GetSize().cx) + size_t(x)];
      if (a == 255) ++opaque;
      // The first five differences are reported one by one; the rest are only counted, which keeps
      // the log short when a whole image is off.
      if (got != want && wrong++ < 5) ADD_FAILURE() << x << "," << y << std::hex << " got " << got << " want " << want;
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(opaque, 20);  // the text is there, not an empty frame
}

// Takes the same arguments in the same order as the overload for images, so that a canvas and an
// image can be set up alike and compared pixel by pixel.
void Configure(CTextCanvas &c, int face, int height, uint32_t colour, uint32_t edge, POINT shadow, int opacity) {
  c.GetFont().SetFaceByIndex(face);
  c.GetFont().SetSize(height, 0);
  c.SetTextColour(colour);
  c.SetEdgeColour(edge);
  c.SetShadowOffset(shadow.x, shadow.y);
  c.SetEdgeOpacity(opacity);
}

// Has to set the same properties as the canvas overload; one left out here would appear as a pixel
// difference in the comparisons.
void Configure(CTextImage &c, int face, int height, uint32_t colour, uint32_t edge, POINT shadow, int opacity) {
  c.GetFontDesc().SetFaceByIndex(face);
  c.GetFontDesc().SetSize(height, 0);
  c.SetTextColour(colour);
  c.SetEdgeColour(edge);
  c.SetShadowOffset(shadow.x, shadow.y);
  c.SetEdgeOpacity(opacity);
}

TEST_F(TextImages, RendersWhatTheCanvasRendersAndRegistersItself) {
  ASSERT_NE(MakeDevice(), nullptr);
  // Together the rows use each of the four faces, qualities 0 to 2 and kinds 0, 1, 2 and 4, with
  // one negative shadow offset and two edge opacities below 255.
  struct Case {
    std::string text;
    int kind, quality, face, height;
    uint32_t colour, edge;
    POINT shadow;
    int opacity;
  } cases[] = {
      {"吾輩は猫である", 0, 2, 0, 24, 0xFFFFFFFFu, 0xFF000000u, {2, 2}, 255},
      {"名前は\nまだ無い", 2, 1, 2, 20, 0xFFF0E060u, 0xFF202080u, {2, 2}, 255},
      {"影ｶﾅ", 1, 0, 1, 18, 0xFF80FF80u, 0xFF400000u, {-3, 2}, 200},
      {"長ー", 4, 2, 3, 30, 0xFFFFFFFFu, 0xFFFF0000u, {2, 2}, 128},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    CTextCanvas canvas;
    Configure(canvas, c.face, c.height, c.colour, c.edge, c.shadow, c.opacity);
    // Render takes no counterpart of the last two arguments, 22 and 0, so the match also shows
    // that it renders as the canvas does with these values.
    ASSERT_TRUE(canvas.Create(c.text, c.kind, c.quality, 22, 0));
    CTextImage image;
    Configure(image, c.face, c.height, c.colour, c.edge, c.shadow, c.opacity);
    ASSERT_TRUE(image.Render(c.text, c.kind, c.quality, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
    ExpectShowsCanvas(image, canvas);
    EXPECT_EQ(image.GetText(), c.text);
    EXPECT_EQ(image.GetMargin().cx, canvas.GetMargin().cx);
    EXPECT_EQ(image.GetMargin().cy, canvas.GetMargin().cy);
    EXPECT_EQ(image.GetFormat(), D3DFMT_A8R8G8B8);
    EXPECT_EQ(image.GetPool(), D3DPOOL_MANAGED);
    // Exactly one registration: a second would have the image notified twice for one reset.
    EXPECT_EQ(CResetNotifyRegistry::GetInstance()->CountOf(&image), 1u);
  }
}

TEST_F(TextImages, AFailedRenderLeavesTheImageReleased) {
  ASSERT_NE(MakeDevice(), nullptr);
  struct Case {
    const char *what;
    std::string text;
    int kind, quality;
    // Runs between the good render and the failing one, so an injected failure hits only the
    // second.
    std::function<void()> setUp;
  } cases[] = {
      {"empty text", "", 0, 0, [] {}},
      {"line feed only", "\n", 0, 0, [] {}},
      {"kind 9", "字", 9, 0, [] {}},
      {"kind -1", "字", -1, 0, [] {}},
      {"quality 3", "字", 0, 3, [] {}},
      {"no texture", "字", 0, 0, [] { d3d8::SetMethodFailure("CreateTexture", D3DERR_OUTOFVIDEOMEMORY); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    CTextImage image;
    // A successful render comes first, so that the failing one has a text, textures and a
    // registration to give up.
    ASSERT_TRUE(image.Render("前の文字", 2, 2, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
    c.setUp();
    EXPECT_FALSE(image.Render(c.text, c.kind, c.quality, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
    // Putting S_OK back ends the injected failure; otherwise the first render of any later case
    // would fail too.
    d3d8::SetMethodFailure("CreateTexture", S_OK);
    EXPECT_FALSE(image.IsValid());
    // Nothing of the earlier text may survive: a leftover text or registration would let a reset
    // bring back an image its owner was told had failed.
    EXPECT_EQ(image.GetText(), "");
    EXPECT_EQ(image.GetMargin().cx, 0);
    EXPECT_EQ(image.GetSize().cx, 0);
    EXPECT_EQ(CResetNotifyRegistry::GetInstance()->CountOf(&image), 0u);
    EXPECT_FALSE(image.DrawImage(0, 0, 0xFFFFFFFF));
  }
}

TEST_F(TextImages, ATextComesBackAfterADeviceResetAndAPausedOneWaitsForItsOwner) {
  CD3DDevice *device = MakeDevice();
  ASSERT_NE(device, nullptr);
  CTextCanvas canvas;
  Configure(canvas, 0, 28, 0xFFFFD0A0u, 0xFF3030C0u, {2, 2}, 255);
  ASSERT_TRUE(canvas.Create("再描画の文字", 2, 2, 22, 0));

  CTextImage reset, paused, unregistered;
  // All three get the canvas's settings, so one reference canvas serves for each comparison below.
  for (CTextImage *i : {&reset, &paused, &unregistered}) Configure(*i, 0, 28, 0xFFFFD0A0u, 0xFF3030C0u, {2, 2}, 255);
  // Has to come before Render, because that is when an image registers itself.
  unregistered.SetRegisterFlag(false);
  // DEFAULT-pool textures are really lost with the device; one left alive
  // through the loss would stop the reset.
  ASSERT_TRUE(reset.Render("再描画の文字", 2, 2, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT));
  for (CTextImage *i : {&paused, &unregistered})
    ASSERT_TRUE(i->Render("再描画の文字", 2, 2, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
  EXPECT_EQ(CResetNotifyRegistry::GetInstance()->CountOf(&unregistered), 0u);
  // Gives up the textures but keeps the text, which is what RestoreSaved renders from later.
  paused.SaveAndRelease();
  EXPECT_TRUE(paused.IsSaved());
  EXPECT_FALSE(paused.IsValid());
  EXPECT_EQ(paused.GetText(), "再描画の文字");

  d3d8::ProvokeDeviceLoss(device->GetD3DDevice8());
  // This Restore fails on purpose. It is the call that makes registered images drop their
  // textures, while the device cannot be reset yet.
  ASSERT_FALSE(device->Restore());  // still lost: the resources are told
  EXPECT_TRUE(reset.IsLost());
  EXPECT_FALSE(reset.IsValid());
  EXPECT_EQ(reset.GetText(), "再描画の文字");
  EXPECT_FALSE(paused.IsLost());  // a saved image is left alone
  d3d8::RegainDeviceFocus(device->GetD3DDevice8());
  // With the focus back the reset succeeds, and the lost image is rendered again within this call,
  // with no action by its owner.
  ASSERT_TRUE(device->Restore());

  EXPECT_FALSE(reset.IsLost());
  ExpectShowsCanvas(reset, canvas);
  EXPECT_EQ(reset.GetPool(), D3DPOOL_DEFAULT);
  EXPECT_EQ(reset.GetMargin().cx, 2);
  EXPECT_EQ(CResetNotifyRegistry::GetInstance()->CountOf(&reset), 1u);
  // The reset does not bring back a paused image; only its owner's RestoreSaved does.
  EXPECT_FALSE(paused.IsValid());
  EXPECT_TRUE(paused.IsSaved());
  // Not told: its managed textures simply survived.
  EXPECT_FALSE(unregistered.IsLost());
  ExpectShowsCanvas(unregistered, canvas);

  // Renders again from the saved text and settings and registers the image once more.
  paused.RestoreSaved();
  EXPECT_FALSE(paused.IsSaved());
  ExpectShowsCanvas(paused, canvas);
  EXPECT_EQ(CResetNotifyRegistry::GetInstance()->CountOf(&paused), 1u);

  // Destroying the device releases the image and its registration.
  reset.OnDeviceDestroy();
  EXPECT_FALSE(reset.IsValid());
  EXPECT_EQ(reset.GetText(), "");
  EXPECT_EQ(CResetNotifyRegistry::GetInstance()->CountOf(&reset), 0u);
  // An empty image saves nothing and restores nothing.
  CTextImage empty;
  empty.SaveAndRelease();
  EXPECT_FALSE(empty.IsSaved());
  empty.RestoreSaved();
  EXPECT_FALSE(empty.IsValid());
}

// The common request of the cache tests. Fields not set here keep the key's defaults, and a test
// changes just what it is about.
CTextImageKey BaseKey() {
  CTextImageKey k;
  k.text = "字";
  k.font.SetSize(24, 0);
  k.font.SetTextColour(0xFFFFFFFFu);
  k.kind = 2;
  k.quality = 2;
  return k;
}

TEST_F(TextImages, EqualRequestsShareOneImageAndEveryFieldTellsRequestsApart) {
  ASSERT_NE(MakeDevice(), nullptr);
  struct Case {
    const char *what;
    std::function<void(CTextImageKey &)> change;
    // True when the changed request has to find the first one's image, false when it needs one of
    // its own.
    bool shared;
  } cases[] = {
      {"the same request", [](CTextImageKey &) {}, true},
      {"the font's own colour differs from the key's", [](CTextImageKey &k) { k.font.SetTextColour(0xFF123456u); },
       true},
      {"text", [](CTextImageKey &k) { k.text = "宇"; }, false},
      {"text extended", [](CTextImageKey &k) { k.text = "字字"; }, false},
      {"font size", [](CTextImageKey &k) { k.font.SetSize(25, 0); }, false},
      {"font face", [](CTextImageKey &k) { k.font.SetFaceByIndex(2); }, false},
      {"line spacing", [](CTextImageKey &k) { k.font.SetLineSpacing(3); }, false},
      {"kind", [](CTextImageKey &k) { k.kind = 0; }, false},
      {"quality", [](CTextImageKey &k) { k.quality = 1; }, false},
      {"format", [](CTextImageKey &k) { k.format = D3DFMT_A4R4G4B4; }, false},
      {"pool", [](CTextImageKey &k) { k.pool = D3DPOOL_DEFAULT; }, false},
      {"text colour", [](CTextImageKey &k) { k.textColour = 0xFFFFFFFEu; }, false},
      {"shadow x", [](CTextImageKey &k) { k.shadowX = 3; }, false},
      {"shadow y", [](CTextImageKey &k) { k.shadowY = -2; }, false},
      {"edge colour", [](CTextImageKey &k) { k.edgeColour = 0xFF000001u; }, false},
      {"edge opacity", [](CTextImageKey &k) { k.edgeOpacity = 254; }, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // A new cache for each case lets the counts and byte totals start from zero.
    CTextImageCache cache(false);
    const CTextImageKey first = BaseKey();
    CTextImageKey second = BaseKey();
    c.change(second);
    CTextImage *a = cache.Get(first);
    CTextImage *b = cache.Get(second);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a == b, c.shared);
    EXPECT_EQ(cache.GetEntryCount(), c.shared ? 1u : 2u);
    // Each Get takes a reference, so two requests sharing an image count 2 on it.
    EXPECT_EQ(cache.GetReferenceCount(a), c.shared ? 2 : 1);
    // The image carries the key's parameters, its colour from the key.
    EXPECT_EQ(b->GetText(), second.text);
    EXPECT_EQ(b->GetTextColour(), second.textColour);
    EXPECT_EQ(b->GetEdgeOpacity(), second.edgeOpacity);
    EXPECT_EQ(b->GetShadowOffset().y, second.shadowY);
    EXPECT_EQ(b->GetKind(), second.kind);
    const SIZE ts = b->GetTextureSize();
    // Memory is counted by texture size, not text size, at four bytes a texel: a 64 by 32 texture
    // adds 8192 bytes. A shared image is counted once, hence the 0 for the first term.
    EXPECT_EQ(cache.GetTotalBytes(), (c.shared ? 0u : 4u * uint32_t(a->GetTextureSize().cx * a->GetTextureSize().cy)) +
                                         4u * uint32_t(ts.cx * ts.cy));
  }
}

TEST_F(TextImages, ARequestInAFormatTheDeviceReplacedNeverFindsItsImage) {
  ASSERT_NE(MakeDevice(), nullptr);
  // With this format refused the device falls back to another one, so the image is made in a
  // format its request did not name.
  d3d8::RefuseFormat(D3DFMT_A8R8G8B8);
  CTextImageCache cache(false);
  CTextImage *a = cache.Get(BaseKey());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetFormat(), D3DFMT_A4R4G4B4);
  // Four bytes a texel whatever the format.
  EXPECT_EQ(cache.GetTotalBytes(), 4u * uint32_t(a->GetTextureSize().cx * a->GetTextureSize().cy));
  // Entries are matched by the format the image really has. The same request therefore misses
  // again and renders a second image.
  CTextImage *b = cache.Get(BaseKey());
  EXPECT_NE(a, b);
  EXPECT_EQ(cache.GetEntryCount(), 2u);
  CTextImageKey asMade = BaseKey();
  asMade.format = D3DFMT_A4R4G4B4;
  // Both cached images fit this key; the one made first is returned.
  EXPECT_EQ(cache.Get(asMade), a);
}

TEST_F(TextImages, ReleasedImagesStayCachedUntilASurplusRelease) {
  ASSERT_NE(MakeDevice(), nullptr);
  // Runs the same steps in both modes, which part only at the release that exceeds the number of
  // references taken.
  for (bool keepAll : {false, true}) {
    SCOPED_TRACE(keepAll ? "keep all" : "delete surplus");
    CTextImageCache cache(keepAll);
    CTextImage *a = cache.Get(BaseKey());
    ASSERT_NE(a, nullptr);
    const uint32_t bytes = cache.GetTotalBytes();
    EXPECT_GT(bytes, 0u);
    cache.Release(a);
    // Count 0 means cached but unreferenced, and the memory still counts towards the total.
    EXPECT_EQ(cache.GetReferenceCount(a), 0);
    EXPECT_EQ(cache.GetTotalBytes(), bytes);
    // Cached with count 0: the next request gets the same image back.
    EXPECT_EQ(cache.Get(BaseKey()), a);
    EXPECT_EQ(cache.GetReferenceCount(a), 1);
    cache.Release(a);
    cache.Release(a);  // one more than was taken
    if (keepAll) {
      // When everything is kept, the surplus release leaves the count at 0 instead of going below
      // it, and the image can be requested again.
      EXPECT_EQ(cache.GetReferenceCount(a), 0);
      EXPECT_EQ(cache.GetTotalBytes(), bytes);
      EXPECT_EQ(cache.Get(BaseKey()), a);
    } else {
      // A count of -1 says that the cache does not hold the image. The pointer is only looked up
      // here, as the image itself has been deleted.
      EXPECT_EQ(cache.GetReferenceCount(a), -1);
      EXPECT_EQ(cache.GetEntryCount(), 0u);
      EXPECT_EQ(cache.GetTotalBytes(), 0u);
    }
    // An image the cache does not hold is ignored.
    CTextImage stranger;
    cache.Release(&stranger);
    EXPECT_EQ(cache.GetEntryCount(), keepAll ? 1u : 0u);
    // A request that cannot be rendered gives null and caches nothing.
    CTextImageKey empty = BaseKey();
    // Empty text cannot be rendered, which makes it a simple way to get a failing request.
    empty.text = "";
    const uint32_t before = cache.GetTotalBytes();
    EXPECT_EQ(cache.Get(empty), nullptr);
    EXPECT_EQ(cache.GetTotalBytes(), before);
    EXPECT_EQ(cache.GetEntryCount(), keepAll ? 1u : 0u);
    cache.Clear();
    EXPECT_EQ(cache.GetEntryCount(), 0u);
    EXPECT_EQ(cache.GetTotalBytes(), 0u);
  }
}

TEST_F(TextImages, TheOldestUnreferencedImagesArePurgedOnceTheLimitIsReached) {
  ASSERT_NE(MakeDevice(), nullptr);
  CTextImageCache cache(false);
  // Large glyphs, each about a third of a MiB of texture.
  auto key = [](int i) {
    CTextImageKey k = BaseKey();
    // The added letter makes each key different. The index stays below 40, so the letters run from
    // 'A' to 'h' at most and are single bytes.
    k.text = std::string("字") + char('A' + i);
    k.font.SetSize(200, 0);
    return k;
  };
  std::vector<CTextImage *> images;
  while (cache.GetTotalBytes() < CTextImageCache::kLimit) {
    CTextImage *image = cache.Get(key(int(images.size())));
    ASSERT_NE(image, nullptr);
    images.push_back(image);
    // Ends the loop if the total should stop growing, instead of rendering without end.
    ASSERT_LT(images.size(), 40u);
  }
  // Images 0, 1, 3 and 4 are released below; with six or more, at least images 2 and 5 stay
  // referenced through the purge.
  ASSERT_GE(images.size(), 6u);
  // Every one is referenced: nothing is purged, whatever the total.
  EXPECT_EQ(cache.GetEntryCount(), images.size());

  // Give back 0, 1, 3 and 4; then use 1 again and give it back: by last
  // use the unreferenced ones are 0, 3, 4, 1.
  for (int i : {0, 1, 3, 4}) cache.Release(images[size_t(i)]);
  // A hit counts as a use and moves the image to the back of the order, which is why 1 becomes the
  // last candidate and not the second.
  EXPECT_EQ(cache.Get(key(1)), images[1]);
  cache.Release(images[1]);
  EXPECT_EQ(cache.GetImagesInOrder().back(), images[1]);
  EXPECT_EQ(cache.GetEntryCount(), images.size());  // releases purge nothing

  // The next insertion deletes from the oldest until below the limit.
  std::vector<uint32_t> bytes;
  // The sizes are noted before the insertion, because a purged image can no longer be asked for
  // its size.
  for (CTextImage *image : images)
    bytes.push_back(4u * uint32_t(image->GetTextureSize().cx * image->GetTextureSize().cy));
  uint32_t total = cache.GetTotalBytes();
  CTextImage *added = cache.Get(key(int(images.size())));
  ASSERT_NE(added, nullptr);
  // The new image counts before the purge starts, so the expected total includes it from the
  // beginning.
  total += 4u * uint32_t(added->GetTextureSize().cx * added->GetTextureSize().cy);
  std::vector<const CTextImage *> expectGone;
  // Replays the purge in order of last use. The limit is tested before each deletion and has to be
  // undercut: at 1.2 times the limit with images of 0.1 each, 0, 3 and 4 would go and 1 would
  // stay.
  for (int i : {0, 3, 4, 1}) {
    if (total < CTextImageCache::kLimit) break;
    total -= bytes[size_t(i)];
    expectGone.push_back(images[size_t(i)]);
  }
  // These two checks guard the test itself: if no image or all four were expected to go, it would
  // not show that the purge starts at the oldest and stops in time.
  ASSERT_FALSE(expectGone.empty());
  ASSERT_LT(expectGone.size(), 4u);  // the purge stopped before the last one
  EXPECT_EQ(cache.GetTotalBytes(), total);
  EXPECT_LT(cache.GetTotalBytes(), CTextImageCache::kLimit);
  for (size_t i = 0; i < images.size(); ++i) {
    const bool gone = std::find(expectGone.begin(), expectGone.end(), images[i]) != expectGone.end();
    // Checks both directions: the expected images are gone, and all others, referenced or not, are
    // still held.
    EXPECT_EQ(cache.GetReferenceCount(images[i]) == -1, gone) << i;
  }
  EXPECT_EQ(cache.GetReferenceCount(added), 1);
  EXPECT_EQ(cache.GetImagesInOrder().back(), added);
}

TEST_F(TextImages, ReferencedImagesSurviveAPurgeThatCannotReachTheLimit) {
  ASSERT_NE(MakeDevice(), nullptr);
  CTextImageCache cache(false);
  CTextImageKey small = BaseKey();
  CTextImage *unreferenced = cache.Get(small);
  // Released at once, so it is the only image a purge may delete.
  cache.Release(unreferenced);
  std::vector<CTextImage *> held;
  for (int i = 0; cache.GetTotalBytes() < CTextImageCache::kLimit; ++i) {
    CTextImageKey k = BaseKey();
    // The number keeps the keys apart, so each request renders a new image and raises the total.
    k.text = "大" + std::to_string(i);
    k.font.SetSize(240, 0);
    CTextImage *image = cache.Get(k);
    ASSERT_NE(image, nullptr);
    held.push_back(image);
    ASSERT_LT(held.size(), 40u);
  }
  // The insertion that crossed the limit deleted the one unreferenced image
  // and no other.
  EXPECT_EQ(cache.GetReferenceCount(unreferenced), -1);
  EXPECT_EQ(cache.GetEntryCount(), held.size());
  // The total stays at or above the limit, since references take precedence over it and nothing
  // else could be deleted.
  EXPECT_GE(cache.GetTotalBytes(), CTextImageCache::kLimit);
  for (CTextImage *image : held) EXPECT_EQ(cache.GetReferenceCount(image), 1);
}

TEST_F(TextImages, TheProcessCacheKeepsEverythingOnAnAdapterWithAtLeast65MiB) {
  // Set before the device is made and before the cache is asked for, because the memory is
  // measured only once. Exactly the threshold still counts as enough.
  d3d8::SetVideoMemory(CTextImageCache::kKeepAllMemory);
  ASSERT_NE(MakeDevice(), nullptr);
  ResetTextImageCacheForTest();  // measured once, by whichever test asked first
  CTextImageCache *cache = CTextImageCache::GetInstance();
  EXPECT_EQ(cache, CTextImageCache::GetInstance());
  EXPECT_TRUE(cache->GetKeepAll());
  CTextImage *a = cache->Get(BaseKey());
  ASSERT_NE(a, nullptr);
  cache->Release(a);
  cache->Release(a);
  EXPECT_EQ(cache->GetReferenceCount(a), 0);
  // Empties the cache that outlives this test, so none of its images stay behind when the fixture
  // ends.
  cache->Clear();
}

TEST_F(TextImages, TheProcessCacheDeletesSurplusReleasesBelow65MiB) {
  // One below the threshold, to pin the boundary from the other side.
  d3d8::SetVideoMemory(CTextImageCache::kKeepAllMemory - 1);
  ASSERT_NE(MakeDevice(), nullptr);
  ResetTextImageCacheForTest();
  EXPECT_FALSE(CTextImageCache::GetInstance()->GetKeepAll());
  CTextImageCache::GetInstance()->Clear();
}

// A plain TEST without the device fixture, so nothing here creates a window or device to measure
// memory with.
TEST(TextImageCacheAlone, WithoutAWindowTheProcessCacheDoesNotKeepEverything) {
  // Without this, the answer measured in an earlier test would be returned.
  ResetTextImageCacheForTest();
  EXPECT_FALSE(CTextImageCache::GetInstance()->GetKeepAll());
}

// A message drawn through the device: a whole line as one image, and a line
// of characters taken one by one from the cache like the message sprite.
TEST_F(TextImages, JapaneseTextDrawnOntoTheClearedFrame) {
  CD3DDevice *device = MakeDevice();
  ASSERT_NE(device, nullptr);
  CTextImage line;
  Configure(line, 0, 32, 0xFFFFFFFFu, 0xFF000000u, {2, 2}, 255);
  ASSERT_TRUE(line.Render("吾輩は猫である。名前はまだ無い。", 2, 2, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
  CTextImage shadowed;
  Configure(shadowed, 2, 28, 0xFFFFE080u, 0xFF000000u, {3, 3}, 160);
  ASSERT_TRUE(shadowed.Render("どこで生れたかとんと見当がつかぬ。", 1, 2, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));

  CTextImageCache cache(false);
  const std::string sentence = "何でも薄暗いじめじめした所で";
  std::vector<CTextImage *> characters;
  // Stepping by two bytes is valid only because no single-byte character occurs; the 14 characters
  // take 28 bytes.
  for (size_t i = 0; i < sentence.size(); i += 2) {  // all two-byte characters
    CTextImageKey k = BaseKey();
    k.text = sentence.substr(i, 2);
    k.font.SetSize(30, 0);
    k.textColour = 0xFFA0E0FFu;
    k.edgeColour = 0xFF102040u;
    // A repeated character returns the same pointer and takes another reference, so the list may
    // hold an image twice and the release loop below gives back exactly what was taken.
    characters.push_back(cache.Get(k));
    ASSERT_NE(characters.back(), nullptr);
  }
  EXPECT_EQ(cache.GetEntryCount(),
            characters.size() - 3);  // じ, め and で repeat

  const uint32_t background = 0x283850;
  // Clearing and drawing happen between BeginScene and EndScene, with the clear first so that the
  // texts blend over the known background.
  ASSERT_TRUE(device->BeginScene());
  ASSERT_TRUE(device->ClearTarget(0xFF000000 | background));
  ASSERT_TRUE(line.DrawImage(40, 60, 0xFFFFFFFF));
  ASSERT_TRUE(shadowed.DrawImage(40, 120, 0xFFFFFFFF));
  float x = 40;
  for (CTextImage *c : characters) {
    ASSERT_TRUE(c->DrawImage(x, 180, 0xFFFFFFFF));
    // Advancing by the width less the margin lets neighbouring images overlap by the margin. One
    // 34 wide with a margin of 2 moves x from 40 to 72.
    x += float(c->GetSize().cx - c->GetMargin().cx);
  }
  ASSERT_TRUE(device->EndScene());
  ASSERT_TRUE(device->Present());
  for (CTextImage *c : characters) cache.Release(c);

  // The caller gets a reference to the back buffer and releases it once the pixels are copied.
  IDirect3DSurface8 *back = device->GetBackBuffer();
  ASSERT_NE(back, nullptr);
  UINT w = 0, h = 0;
  std::vector<uint32_t> px = d3d8::ReadSurfaceArgb(back, &w, &h);
  back->Release();
  ASSERT_EQ(w, 800u);
  ASSERT_EQ(h, 600u);
  // Where the line's texel is opaque, the frame shows it exactly; where it
  // is transparent, the background.
  int text = 0, edge = 0, wrong = 0;
  for (int y = 0; y < line.GetSize().cy; ++y)
    for (int tx = 0; tx < line.GetSize().cx; ++tx) {
      const uint32_t t = line.GetPixel(tx, y), a = t >> 24;
      // The line was drawn at (40, 60) unscaled, so its texel (0, 0) is frame pixel 60 * 800 + 40
      // = 48040.
      const uint32_t got = px[size_t(60 + y) * w + size_t(40 + tx)] & 0xFFFFFF;
      // Partly transparent texels are skipped, since their result depends on how the blending
      // rounds.
      if (a != 255 && a != 0) continue;
      const uint32_t want = a == 255 ? t & 0xFFFFFF : background;
      // White is the text colour and black the edge colour of this line. Counting both shows that
      // the glyphs and their edge really reached the frame.
      if (a == 255 && want == 0xFFFFFF) ++text;
      if (a == 255 && want == 0) ++edge;
      if (got != want && wrong++ < 5) ADD_FAILURE() << tx << "," << y << std::hex << " got " << got;
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(text, 300);
  EXPECT_GT(edge, 100);
  // A pixel below all three rows of text still shows the clear colour.
  EXPECT_EQ(px[size_t(400) * w + 400] & 0xFFFFFF, background);
  // The characters' row holds their colour.
  int blue = 0;
  for (int y = 180; y < 216; ++y)
    for (int xx = 40; xx < 500; ++xx)
      if ((px[size_t(y) * w + size_t(xx)] & 0xFFFFFF) == 0xA0E0FFu) ++blue;
  // Only pixels in the exact text colour count, so blended glyph borders do not help to reach the
  // minimum.
  EXPECT_GT(blue, 300);

  // The picture goes to the test framework's temporary directory unless the environment variable
  // names another path.
  std::string path = ::testing::TempDir() + "text_image_frame.png";
  if (const char *want = std::getenv("TEXT_IMAGE_PNG")) path = want;
  ASSERT_TRUE(raster::WritePng(path, px.data(), int(w), int(h), int(w) * 4, false));
}

}  // namespace
