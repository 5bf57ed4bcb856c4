// The factory's table of ids, classes and kinds on a rich and a poor device,
// the video-memory and T&L conditions at their edges, and name lookup.
#include <typeindex>

#include "transition/blur_transitions.h"
#include "transition/blind_transitions.h"
#include "transition/dissolve_transitions.h"
#include "transition/mosaic_transitions.h"
#include "transition/rotate_zoom_transitions.h"
#include "transition/triangle_break_transitions.h"
#include "transition/transition_factory.h"
#include "transition/wave_transitions.h"
#include "transition/zoom_transitions.h"
#include "transition/zyami_transitions.h"
#include "transition_fixture.h"

namespace {

// Checks which effect class the transition factory makes for an id on a given device, and which id
// a transition name resolves to. Each row pairs an id with the class expected on a strong and on a
// weak device, and the tests compare it with the runtime type of what the factory returns. The
// fixture starts a new device for each profile and memory size, because the factory's choice
// depends on the current device. Later tests probe the memory limit from both sides, run with no
// device at all, and check the name table without a fixture.
struct Row {
  int id;
  std::type_index full;  // 128 MiB and hardware T&L
  std::type_index basic; // 16 MiB, no T&L
  int kind;              // of the full device's effect
};

// Wraps the type_info in a type_index because a type_info cannot be copied into a table or
// returned by value.
#define T(c) std::type_index(typeid(c))
// The two class columns differ just for ids 6 to 11, 38 to 40, 54 and 55, where the basic device
// gets the fade. The last rows pin the ids outside the normal range: -1 makes the flush, while 56,
// -2 and 1000 make the none transition instead of null.
const Row kTable[] = {
    {0, T(CTransitionNone), T(CTransitionNone), 0},
    {1, T(CTransitionFade), T(CTransitionFade), 1},
    {3, T(CTransitionBit1), T(CTransitionBit1), 1},
    {4, T(CTransitionBit2), T(CTransitionBit2), 1},
    {5, T(CTransitionBit3), T(CTransitionBit3), 1},
    {6, T(CTransitionMosaic1), T(CTransitionFade), 3},
    {7, T(CTransitionMosaicFade1), T(CTransitionFade), 3},
    {8, T(CTransitionMosaic2), T(CTransitionFade), 3},
    {9, T(CTransitionMosaicFade2), T(CTransitionFade), 3},
    {10, T(CTransitionMosaic3), T(CTransitionFade), 3},
    {11, T(CTransitionMosaicFade3), T(CTransitionFade), 3},
    {12, T(CTransitionWave1), T(CTransitionWave1), 1},
    {13, T(CTransitionWave2), T(CTransitionWave2), 2},
    {14, T(CTransitionWave3), T(CTransitionWave3), 3},
    {15, T(CTransitionWave4), T(CTransitionWave4), 1},
    {16, T(CTransitionWave5), T(CTransitionWave5), 2},
    {17, T(CTransitionWave6), T(CTransitionWave6), 3},
    {18, T(CTransitionZoom1), T(CTransitionZoom1), 2},
    {19, T(CTransitionZoomFade1), T(CTransitionZoomFade1), 2},
    {20, T(CTransitionZoom2), T(CTransitionZoom2), 1},
    {21, T(CTransitionZoomFade2), T(CTransitionZoomFade2), 1},
    {22, T(CTransitionRotateZoom1), T(CTransitionRotateZoom1), 2},
    {23, T(CTransitionRotateZoomFade1), T(CTransitionRotateZoomFade1), 2},
    {24, T(CTransitionRotateZoom2), T(CTransitionRotateZoom2), 1},
    {25, T(CTransitionRotateZoomFade2), T(CTransitionRotateZoomFade2), 1},
    {26, T(CTransitionRotateZoom3), T(CTransitionRotateZoom3), 2},
    {27, T(CTransitionRotateZoomFade3), T(CTransitionRotateZoomFade3), 2},
    {28, T(CTransitionRotateZoom4), T(CTransitionRotateZoom4), 1},
    {29, T(CTransitionRotateZoomFade4), T(CTransitionRotateZoomFade4), 1},
    {30, T(CTransitionTriangleBreak1), T(CTransitionTriangleBreak1), 1},
    {31, T(CTransitionTriangleBreakFade1), T(CTransitionTriangleBreakFade1), 1},
    {32, T(CTransitionTriangleBreak2), T(CTransitionTriangleBreak2), 2},
    {33, T(CTransitionTriangleBreakFade2), T(CTransitionTriangleBreakFade2), 2},
    {34, T(CTransitionTriangleBreak3), T(CTransitionTriangleBreak3), 1},
    {35, T(CTransitionTriangleBreakFade3), T(CTransitionTriangleBreakFade3), 1},
    {36, T(CTransitionTriangleBreak4), T(CTransitionTriangleBreak4), 2},
    {37, T(CTransitionTriangleBreakFade4), T(CTransitionTriangleBreakFade4), 2},
    {38, T(CTransitionBlur1), T(CTransitionFade), 3},
    {39, T(CTransitionBlur2), T(CTransitionFade), 3},
    {40, T(CTransitionBlur3), T(CTransitionFade), 3},
    {41, T(CTransitionBlind1), T(CTransitionBlind1), 2},
    {42, T(CTransitionBlindFade1), T(CTransitionBlindFade1), 2},
    {43, T(CTransitionBlind2), T(CTransitionBlind2), 2},
    {44, T(CTransitionBlindFade2), T(CTransitionBlindFade2), 2},
    {45, T(CTransitionBlind3), T(CTransitionBlind3), 2},
    {46, T(CTransitionBlindFade3), T(CTransitionBlindFade3), 2},
    {47, T(CTransitionBlind4), T(CTransitionBlind4), 2},
    {48, T(CTransitionBlindFade4), T(CTransitionBlindFade4), 2},
    {49, T(CTransitionBlind5), T(CTransitionBlind5), 2},
    {50, T(CTransitionBlindFade5), T(CTransitionBlindFade5), 2},
    {51, T(CTransitionBlind6), T(CTransitionBlind6), 2},
    {52, T(CTransitionBlindFade6), T(CTransitionBlindFade6), 2},
    {53, T(CTransitionZoom3), T(CTransitionZoom3), 3},
    {54, T(CTransitionZyamiZyami1), T(CTransitionFade), 3},
    {55, T(CTransitionZyamiZyami2), T(CTransitionFade), 3},
    {-1, T(CTransitionFlush), T(CTransitionFlush), 0},
    {56, T(CTransitionNone), T(CTransitionNone), 0},
    {-2, T(CTransitionNone), T(CTransitionNone), 0},
    {1000, T(CTransitionNone), T(CTransitionNone), 0},
};

// Returns the dynamic type of the effect made for id and gives the effect back to the factory. If
// the factory returns null, the result is the type of void, which no row expects, and kind is left
// as the caller set it.
std::type_index Made(CTransitionFactory& f, int id, int* kind = nullptr) {
  CTransitionEffect* e = f.Create(id);
  EXPECT_NE(e, nullptr) << id;
  if (!e) return T(void);
  // Type and kind are read before Destroy, since e must not be used after it. The typeid of the
  // dereferenced pointer gives the derived class, not CTransitionEffect.
  std::type_index t(typeid(*e));
  if (kind) *kind = e->GetKind();
  f.Destroy(e);
  return t;
}

class Factory : public TransitionTest {
 protected:
  void SetUp() override {}  // each test picks its device first
  // Replaces the base fixture's device with one of the given profile. A videoMemory of 0 keeps the
  // profile's own amount. Profile and memory are set before MakeDevice so that the new device is
  // made under them. Each further Start in the same test is preceded by a TearDown.
  void Start(d3d8::Profile profile, UINT videoMemory = 0) {
    TransitionTest::SetUp();
    CDirect3D8Manager::Destroy(Hwnd());
    d3d8::SetProfile(profile);
    if (videoMemory) d3d8::SetVideoMemory(videoMemory);
    m_Device = MakeDevice();
    ASSERT_NE(m_Device, nullptr);
  }
  CTransitionFactory m_Factory;
};

TEST_F(Factory, EveryIdMakesItsClassOfItsKindOnAFullDeviceAndTheFadeWhereABasicOneFallsShort) {
  Start(d3d8::Profile::kFull);
  for (const Row& r : kTable) {
    // No row has kind -1, so a kind that was never written fails the comparison below.
    int kind = -1;
    EXPECT_EQ(Made(m_Factory, r.id, &kind), r.full) << "id " << r.id;
    EXPECT_EQ(kind, r.kind) << "id " << r.id;
  }
  TearDown();
  Start(d3d8::Profile::kBasic);
  // The kind is not compared here, because the column holds the full device's value: id 6 is
  // listed with 3 for the mosaic, but the fade that replaces it has kind 1.
  for (const Row& r : kTable) EXPECT_EQ(Made(m_Factory, r.id), r.basic) << "basic id " << r.id;
}

// 0x2800000 is 40 * 1048576 bytes, exactly 40 MiB. Without T&L that amount still gives the fade
// and one byte more gives the mosaic, so the comparison is strict. With T&L even 32 MiB is enough.
TEST_F(Factory, VideoMemoryMustExceedFortyMebibytesAndTnLAloneStillMakesTheMosaicsAndBlurs) {
  struct Case {
    d3d8::Profile profile;
    UINT memory;
    std::type_index id6, id38;
  } cases[] = {
      // Full profile: T&L on.
      {d3d8::Profile::kFull, 0x2800000, T(CTransitionMosaic1), T(CTransitionBlur1)},
      {d3d8::Profile::kFull, 32u << 20, T(CTransitionMosaic1), T(CTransitionBlur1)},
      // Basic profile: no T&L, so video memory decides.
      {d3d8::Profile::kBasic, 0x2800000, T(CTransitionFade), T(CTransitionFade)},
      {d3d8::Profile::kBasic, 0x2800001, T(CTransitionMosaic1), T(CTransitionBlur1)},
  };
  for (const Case& c : cases) {
    Start(c.profile, c.memory);
    EXPECT_EQ(Made(m_Factory, 6), c.id6) << c.memory;
    EXPECT_EQ(Made(m_Factory, 38), c.id38) << c.memory;
    TearDown();
  }
  // The loop has already torn down its last device, so the base set-up runs once more to give the
  // framework's closing TearDown something to match.
  TransitionTest::SetUp();
}

TEST_F(Factory, WithoutADeviceEveryConditionalEffectIsTheFade) {
  TransitionTest::SetUp();
  CDirect3D8Manager::Destroy(Hwnd());
  ASSERT_EQ(GetD3DDevice(), nullptr);
  for (int id : {6, 7, 11, 38, 40}) EXPECT_EQ(Made(m_Factory, id), T(CTransitionFade)) << id;
  // Wave1 has no device condition, so it is made even here, which shows that the fades above come
  // from the condition and not from a general refusal.
  EXPECT_EQ(Made(m_Factory, 12), T(CTransitionWave1));
  m_Factory.Destroy(nullptr);  // ignored
}

// Unlike ids 6 and 38, T&L does not replace the memory here: the full profile at exactly 40 MiB
// gives the fade for 54 and 55.
TEST_F(Factory, TheNoiseTransitionsNeedMoreThanFortyMebibytesWhateverTheTnL) {
  struct Case {
    d3d8::Profile profile;  // full: T&L on; basic: off
    UINT memory;
    std::type_index id54, id55;
  } cases[] = {
      {d3d8::Profile::kFull, 0x2800000, T(CTransitionFade), T(CTransitionFade)},
      {d3d8::Profile::kFull, 0x2800001, T(CTransitionZyamiZyami1), T(CTransitionZyamiZyami2)},
      {d3d8::Profile::kBasic, 0x2800000, T(CTransitionFade), T(CTransitionFade)},
      {d3d8::Profile::kBasic, 0x2800001, T(CTransitionZyamiZyami1), T(CTransitionZyamiZyami2)},
  };
  for (const Case& c : cases) {
    Start(c.profile, c.memory);
    EXPECT_EQ(Made(m_Factory, 54), c.id54) << c.memory;
    EXPECT_EQ(Made(m_Factory, 55), c.id55) << c.memory;
    TearDown();
  }
  // Serves both as the match for the closing TearDown and as the start of the case without a
  // device.
  TransitionTest::SetUp();
  CDirect3D8Manager::Destroy(Hwnd());
  for (int id : {54, 55}) EXPECT_EQ(Made(m_Factory, id), T(CTransitionFade)) << "no device, id " << id;
}

// Id 0 is both the answer for Trans_None and the fallback, so a caller cannot tell a failed lookup
// from that name. A prefix, a trailing space, other case, an empty name and null all give 0.
TEST(TransitionNames, LookupIsExactAndCaseSensitiveWithTheNoneFallBack) {
  struct Case {
    const char* name;
    int id;
  } cases[] = {{"Trans_None", 0},       {"Trans_Fade", 1},      {"Trans_Mosaic3", 10},   {"Trans_Zoom3", 53},
               {"Trans_ZyamiZyami2", 55}, {"Trans_Flush", -1},   {"trans_fade", 0},       {"Trans_Fade ", 0},
               {"Trans_Fad", 0},        {"", 0},                {nullptr, 0},            {"Trans_BlindFade6", 52}};
  for (const Case& c : cases) EXPECT_EQ(FindTransitionId(c.name), c.id) << (c.name ? c.name : "(null)");
  // The table: ids 0 to 55 in order, then the flush, then the end record.
  for (int i = 0; i <= 55; ++i) EXPECT_EQ(TransitionNameTable[i].id, i);
  // The flush sits at index 56 although its id is -1, so index and id agree only up to 55. The
  // null name at 57 marks the end.
  EXPECT_STREQ(TransitionNameTable[56].name, "Trans_Flush");
  EXPECT_EQ(TransitionNameTable[57].name, nullptr);
}
#undef T

}  // namespace
