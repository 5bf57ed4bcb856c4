// Every family (ids 1 to 55) run through a stage between two structured
// pictures, five frames each, written as PNG strips (TRANSITION_STRIP_DIR
// says where) for a developer to look at; the first frame is the outgoing
// picture, the last the incoming one, and the middle ones neither.
#include <cmath>
#include <set>

#include "app/stage.h"
#include "transition/stage_effect_provider.h"
#include "transition/transition_factory.h"
#include "transition_fixture.h"

namespace {

// An evening sky with a sun and hills; a tiled floor with a window.
uint32_t Evening(int x, int y) {
  const int dx = x - 560, dy = y - 200;
  if (dx * dx + dy * dy < 70 * 70) return 0xFFFFE060u;
  const double hill = 420 + 60 * std::sin(x / 90.0);
  if (y > hill) return 0xFF000000u | uint32_t(40 + (y - 400) / 4) << 8 | 0x102000u;
  return 0xFF000000u | uint32_t(255 - y / 3) << 16 | uint32_t(80 + y / 4) << 8 | uint32_t(120);
}
uint32_t Room(int x, int y) {
  if (x > 150 && x < 350 && y > 80 && y < 280) return (x / 100 + y / 100) % 2 ? 0xFF80C0FFu : 0xFFA0D8FFu;
  if (y > 380) return ((x / 40 + (y - 380) / 40) % 2) ? 0xFF604020u : 0xFFC0A070u;
  return 0xFF000000u | uint32_t(200 - y / 6) << 16 | uint32_t(190 - y / 6) << 8 | uint32_t(160);
}

double Distance(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  double d = 0;
  for (size_t i = 0; i < a.size(); i += 97)
    for (int s = 0; s < 24; s += 8) d += std::abs(Channel(a[i], s) - Channel(b[i], s));
  return d / double(a.size() / 97);
}

// A quarter away from one end these show little of the other picture: the
// scattered triangles have flown off (34 to 37, 31 faded as well), the
// faded tumble is small and faint (27). Their middle frame still differs.
const std::set<int> kNearAnEndAtAQuarter = {27, 31, 34, 35, 36, 37};
// Half-way through, the scattered faded triangles are half transparent and
// mostly off the picture: these middle frames differ from the end they near
// by more than the ends' own tolerance, not by much more.
const std::set<int> kNearAnEndAtTheMiddle = {35, 37};

TEST_F(TransitionTest, EveryFamilyMovesFromTheOutgoingToTheIncomingPicture) {
  CTransitionEffectProvider provider;
  SetStageEffectProvider(&provider);
  CTransitionFactory factory;
  CTiledTextureImage* evening = Picture(Evening);
  CTiledTextureImage* room = Picture(Room);
  PictureObject from(evening), to(room);
  m_Device->ClearTarget(0xFF000000u);
  evening->DrawImage(0, 0, 0xFFFFFFFFu);
  const std::vector<uint32_t> first = Frame();
  m_Device->ClearTarget(0xFF000000u);
  room->DrawImage(0, 0, 0xFFFFFFFFu);
  const std::vector<uint32_t> last = Frame();
  for (int id = 1; id <= 55; ++id) {
    const std::vector<std::vector<uint32_t>> frames = StageFrames(&factory, &from, &to, id, 4);
    ASSERT_EQ(frames.size(), 5u) << id;
    EXPECT_LT(Distance(frames[0], first), 1.0) << id;
    EXPECT_LT(Distance(frames[4], last), 1.0) << id;
    for (int step = 1; step < 4; ++step) {
      if (step != 2 && kNearAnEndAtAQuarter.count(id)) continue;
      const double apart = kNearAnEndAtTheMiddle.count(id) ? 1.0 : 2.0;
      EXPECT_GT(Distance(frames[step], first), apart) << id << " step " << step;
      EXPECT_GT(Distance(frames[step], last), apart) << id << " step " << step;
    }
    WriteStrip("transition_" + std::to_string(id), frames);
  }
  SetStageEffectProvider(nullptr);
}

}  // namespace
