// The quad batch: how many device draws a queue becomes under each blend
// (runs for normal blending, one list per texture for additive, long lists
// split), checked against the same quads drawn one image draw each.
#include <gtest/gtest.h>

#include "foundation/matrix.h"
#include "image/tiled_texture_image.h"
#include "stage/quad_batch.h"
#include "stage_fixture.h"

namespace {

// Each queue of quads is drawn twice over the same cleared background, once through a CQuadBatch
// and once with one image draw per quad. The two frames must match pixel for pixel, and the batch
// must report the expected number of draws.
class QuadBatch : public StageOnDevice {};

TEST_F(QuadBatch, DrawsAsManyListsAsTheBlendAllowsWithThePixelsOfOneDrawEach) {
  WriteSolid("red", 8, 8, 0xF04030);
  WriteSolid("blue", 8, 8, 0x3050F0);
  CTiledTextureImage pictures[2];
  ASSERT_TRUE(pictures[0].LoadFromFile("red.bmp", D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  ASSERT_TRUE(pictures[1].LoadFromFile("blue.bmp", D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  struct Quad {
    int picture;
    D3DMATRIX m;
  };
  // Overlapping half-transparent quads: a reordered normal draw would show.
  auto queue = [](std::initializer_list<int> order, int repeat) {
    std::vector<Quad> quads;
    for (int r = 0; r < repeat; ++r)
      for (int picture : order) {
        Quad q{picture, {}};
        // The list size is the index of the quad being added: quad 0 lies at (20, 30), quad 1 at
        // (23, 37). These steps are shorter than the 8 pixel picture, so neighbours overlap, and
        // the remainders keep long queues within a small area.
        MatrixTranslation(&q.m, float(20 + (quads.size() * 3) % 200), float(30 + (quads.size() * 7) % 150), 0);
        quads.push_back(q);
      }
    return quads;
  };
  struct Case {
    const char* name;
    CQuadBatch::Blend blend;
    std::vector<Quad> quads;
    // Normal order 0 0 1 1 0 has three runs. Additive 0 1 0 1 0 has two textures, so two lists.
    // One quad over the limit makes a second list, and with two textures that happens twice,
    // giving 4.
    int draws;
  } const cases[] = {
      {"normal runs", CQuadBatch::kNormal, queue({0, 0, 1, 1, 0}, 1), 3},
      {"additive by texture", CQuadBatch::kAdd, queue({0, 1, 0, 1, 0}, 1), 2},
      {"normal, split", CQuadBatch::kNormal, queue({0}, int(CQuadBatch::kMaxDrawQuads) + 1), 2},
      {"additive, split", CQuadBatch::kAdd, queue({0, 1}, int(CQuadBatch::kMaxDrawQuads) + 1), 4},
  };
  const D3DCOLOR colour = 0x80FFFFFFu;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int draws = 0;
    const std::vector<uint32_t> batched = DrawFrame([&] {
      CQuadBatch batch(c.blend);
      for (const Quad& q : c.quads) batch.AddTransformedImage(pictures[q.picture], q.m, colour);
      batch.Flush();
      draws = batch.GetDrawCount();
    });
    const std::vector<uint32_t> single = DrawFrame([&] {
      for (const Quad& q : c.quads) {
        // Adding gives the same sum in whatever order the quads come, so this queue order can
        // match a batch grouped by texture.
        if (c.blend == CQuadBatch::kAdd)
          pictures[q.picture].DrawTransformedImageAdd(&q.m, 0, 0, colour);
        else
          pictures[q.picture].DrawTransformedImage(&q.m, 0, 0, colour);
      }
    });
    EXPECT_EQ(draws, c.draws);
    EXPECT_EQ(batched, single);
    size_t lit = 0;
    for (uint32_t p : batched) lit += (p & 0xFFFFFFu) != 0;
    // Two empty frames would also be equal. One quad covers only 64 pixels, so more than one must
    // show.
    EXPECT_GT(lit, 100u);
  }
}

}  // namespace
