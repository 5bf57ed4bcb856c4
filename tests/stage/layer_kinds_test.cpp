// The layer manager's requests for the text animation, colour rectangle,
// noise, scroll, text and particle kinds: each made as its class from its
// parameters, recorded, prefetched where the kind is, and rebuilt from the
// saved state's bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "files/archive.h"
#include "platform/d3d8/d3d8_test_hooks.h"
#include "stage/adv_layer_manager.h"
#include "stage/color_rect_object.h"
#include "stage/noise_object.h"
#include "stage/particle_object.h"
#include "stage/scroll_object.h"
#include "stage/text_anim_object.h"
#include "stage/text_object.h"
#include "stage_fixture.h"

namespace {

// Checks that CAdvLayerManager turns each kind of request into the right object and record, and
// can do so again from saved bytes. WriteFixtures puts the needed files into the working directory
// and has to run before ShowAll, which fills eight layers, one per kind. The tests then look at
// the objects through FindObject and at the records through GetLayerState. Others follow a
// prefetch taken by a matching show, a motion driven by Update, and a text drawn again after a
// device loss.
class LayerKinds : public StageOnDevice {
 protected:
  // The names are written without an ending and opened with one: "band" here is "band.bmp" in
  // ShowAll. The sys directory must exist before a picture is written into it.
  void WriteFixtures() {
    WriteSolid("sheet", 20, 10, 0x30C060);
    std::ofstream("anim.txt") << "#anime_text\n#init sheet.bmp 2 1\n#frame 0 1 0 0 0 255 3\n";
    std::filesystem::create_directories("sys");
    WriteSolid("sys/noise2_small", 32, 32, 0x808080);
    WriteSolid("grain", 16, 16, 0x404040);
    WriteSolid("band", 64, 8, 0xC02020);
    WriteSolid("spark", 8, 8, 0xFFFFFF);
  }
  // Only image slot 2 is filled, and ShowAll asks for pattern 2. m_Images[2] is checked after
  // creation and m_Int3 after the trip through the saved bytes.
  static CParticleParams Sparks() {
    CParticleParams p;
    p.m_Images[2] = "spark.bmp";
    p.m_Float1 = 1.0f;
    p.m_Int3 = 1000;
    p.m_Float3 = 400;
    p.m_Float4 = 300;
    return p;
  }
  // Shows one object of every kind here; true when all were made.
  static bool ShowAll(CAdvLayerManager& m) {
    // The chain stops at the first show that fails and leaves the later layers unmade, so callers
    // assert the result before using any layer.
    return m.ShowTextAnim(10, true, "anim.txt", 500, true) && m.ShowColorRect(5, true, 800, 600, 0xFF102030u) &&
           m.ShowNoise(10000, true, 800, 600) && m.ShowTextureNoise(20, true, "grain.bmp", 640, 480) &&
           m.ShowHScroll(30, true, "band.bmp", 1.5f) && m.ShowVScroll(40, true, "band.bmp", -0.25f) &&
           m.ShowText(50, true, "台詞", 0xFFFFFFFFu, 0xFF000000u, 2, 1, 0, 20) &&
           m.ShowParticles(60, true, 2, Sparks());
  }
};

TEST_F(LayerKinds, EachKindIsMadeFromItsParametersAndRecorded) {
  WriteFixtures();
  CAdvLayerManager m(&m_Config, &m_Owner.cache);
  ASSERT_TRUE(ShowAll(m));
  struct Case {
    // Objects and records number the kinds differently: the plain noise answers kind 5 but is
    // recorded as request 4, while the rectangle is 3 in both.
    int layer, kind, request;
  } const cases[] = {{10, 2, 2}, {5, 3, 3},   {10000, 5, 4}, {20, 6, 5},
                     {30, 9, 6}, {40, 10, 7}, {50, 14, 14},  {60, 15, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layer);
    CScriptObject* o = m.FindObject(c.layer);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->GetKind(), c.kind);
    EXPECT_EQ(o->GetOwner(), &m);
    EXPECT_EQ(o->GetConfig(), &m_Config);
    bool found = false;
    for (const CLayerRecord& r : m.GetLayerState().m_Records)
      if (r.m_Layer == c.layer) {
        found = true;
        EXPECT_EQ(r.m_Kind, c.request);
        EXPECT_TRUE(r.m_InUse);
      }
    // Without this a layer that has no record would pass, as the checks inside the loop would
    // never run.
    EXPECT_TRUE(found);
  }
  auto* anim = dynamic_cast<CTextAnimObject*>(m.FindObject(10));
  // The speed is given in thousandths: 500 becomes 0.5.
  EXPECT_FLOAT_EQ(anim->GetSpeed(), 0.5f);
  EXPECT_TRUE(anim->IsLooping());
  EXPECT_EQ(dynamic_cast<CColorRectObject*>(m.FindObject(5))->GetColour(), 0xFF102030u);
  EXPECT_EQ(m.GetSize(20).cx, 640);
  EXPECT_FLOAT_EQ(dynamic_cast<CScrollObject*>(m.FindObject(40))->GetSpeed(), -0.25f);
  auto* text = dynamic_cast<CTextObject*>(m.FindObject(50));
  EXPECT_EQ(text->GetText(), "台詞");
  auto* particles = dynamic_cast<CParticleObject*>(m.FindObject(60));
  EXPECT_EQ(particles->GetPattern(), 2);
  EXPECT_EQ(particles->GetSystem()->GetParams().m_Images[2], "spark.bmp");
  // The written return type makes the lambda hand back a reference into the manager's list instead
  // of a copy. It is read before the failing shows below, which change that list. If layer 50 had
  // no record, the first one would be returned and the name check would fail.
  const CLayerRecord& t = [&]() -> const CLayerRecord& {
    for (const CLayerRecord& r : m.GetLayerState().m_Records)
      if (r.m_Layer == 50) return r;
    return m.GetLayerState().m_Records.front();
  }();
  EXPECT_EQ(t.m_Name, "台詞");
  EXPECT_EQ(t.m_Color2, 0xFF000000u);
  EXPECT_EQ(t.m_TextParam1, 2);
  EXPECT_EQ(t.m_TextParam2, 1);
  EXPECT_EQ(t.m_Size.y, 20);
  // Failed creations leave the layer empty.
  EXPECT_FALSE(m.ShowTextAnim(10, true, "missing.txt", 500, true));
  // Layer 10 held a working animation from ShowAll, so a failed show removes the old object too.
  EXPECT_EQ(m.FindObject(10), nullptr);
  EXPECT_FALSE(m.ShowParticles(60, true, 9, Sparks()));
  EXPECT_FALSE(m.ShowText(50, true, "", 0xFFFFFFFFu, 0, 0, 0, 0, 20));
  EXPECT_FALSE(m.ShowHScroll(30, true, "missing.bmp", 1.0f));
  // The Create calls return an object that is on no layer. The caller owns it and has to delete
  // it; a failed creation returns null.
  CScriptObject* made = m.CreateColorRect(4, 4, 0);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetKind(), 3);
  delete made;
  EXPECT_EQ(m.CreateTextureNoise("missing.bmp", 1, 1), nullptr);
}

TEST_F(LayerKinds, APrefetchedNoiseIsTakenOnlyByAnEqualShow) {
  WriteFixtures();
  CAdvLayerManager m(&m_Config, &m_Owner.cache);
  ASSERT_TRUE(m.HasCreationThread());
  m.PrefetchNoise(10000, 1, 800, 600);
  // The creation thread works in real time, so this polls every millisecond for about four seconds
  // at most, and the assertion below reports a timeout.
  for (int i = 0; i < 4000 && m.GetCreatedRequestCount() == 0; ++i) usleep(1000);
  ASSERT_EQ(m.GetCreatedRequestCount(), 1u);
  ASSERT_TRUE(m.ShowNoise(10000, true, 640, 480));  // other parameters: made anew
  // The request for 800 x 600 is still waiting, because a show with another size must not use it
  // up.
  EXPECT_EQ(m.GetRequestCount(), 1u);
  ASSERT_TRUE(m.ShowNoise(10000, true, 800, 600));
  EXPECT_EQ(m.GetRequestCount(), 0u);
  EXPECT_EQ(m.GetSize(10000).cx, 800);
}

TEST_F(LayerKinds, ATextLayersMotionPlaysThroughTheManager) {
  WriteFixtures();
  CAdvLayerManager m(&m_Config, &m_Owner.cache);
  ASSERT_TRUE(m.ShowText(50, true, "台詞", 0xFFFFFFFFu, 0xFF000000u, 0, 0, 0, 20));
  m.SetPos(50, 100, 10);
  m.SetMotionText(50, "pos_y 50 0 4\n");
  m.StartMotion(50, false);
  std::vector<int> ys;
  for (int i = 0; i < 5; ++i) {
    m.Update();
    ys.push_back(m.GetPos(50).y);
  }
  // From y = 10 to 50 over 4 frames is 10 a frame. The first update plays frame 0 and leaves the
  // start value, so five updates are needed to arrive.
  EXPECT_EQ(ys, (std::vector<int>{10, 20, 30, 40, 50}));
  m.Update();  // the step that finds every line done
  EXPECT_FALSE(m.IsMotionPlaying(50));
}

TEST_F(LayerKinds, AfterADeviceResetTheManagersRestoreRendersTheTextAgain) {
  WriteFixtures();
  CAdvLayerManager m(&m_Config, &m_Owner.cache);
  ASSERT_TRUE(m.ShowText(50, true, "台詞", 0xFFFFFFFFu, 0xFF000000u, 2, 0, 0, 20));
  m.SetPos(50, 300, 200);
  m.ShowNow(50);
  const std::vector<uint32_t> before = DrawFrame([&] { m.Draw(); });
  d3d8::ProvokeDeviceLoss(m_pDevice->GetD3DDevice8());
  d3d8::RegainDeviceFocus(m_pDevice->GetD3DDevice8());
  // The device is restored before the manager, whose Restore renders the text again on that
  // device.
  ASSERT_TRUE(m_pDevice->Restore());
  m.Restore();
  EXPECT_EQ(m.GetPos(50).x, 300);
  // The whole frame is compared, so text, colours and position must all match the picture taken
  // before the loss.
  EXPECT_EQ(DrawFrame([&] { m.Draw(); }), before);
}

TEST_F(LayerKinds, TheLayersComeBackFromTheSavedBytes) {
  WriteFixtures();
  CLayerSaveState saved;
  {
    // This manager is gone at the end of the block. The second one can build its layers only from
    // the saved state.
    CAdvLayerManager m(&m_Config, &m_Owner.cache);
    ASSERT_TRUE(ShowAll(m));
    m.SetPos(50, 70, 80);
    m.ShowNow(50);
    m.SetPos(30, 0, 300);
    m.SetPos(40, 500, 0);
    m.SetPos(10, 600, 400);
    CLayerSaveState captured = m.CaptureState();
    // Serialize works in both directions and the archive decides which: this one stores, and the
    // second reads from a copy of its buffer.
    CMemoryArchive out(true);
    captured.Serialize(out);
    CMemoryArchive in(false);
    in.GetBuffer() = out.GetBuffer();
    in.SetStoring(false);
    saved.Serialize(in);
  }
  CAdvLayerManager m(&m_Config, &m_Owner.cache);
  m.RestoreState(saved);
  ASSERT_EQ(m.GetLayerState().m_Records.size(), 8u);
  // Both arrays are matched by index, with the layers in the order in which ShowAll made them.
  const int layers[] = {10, 5, 10000, 20, 30, 40, 50, 60};
  const int kinds[] = {2, 3, 5, 6, 9, 10, 14, 15};
  for (size_t i = 0; i < 8; ++i) {
    CScriptObject* o = m.FindObject(layers[i]);
    ASSERT_NE(o, nullptr) << layers[i];
    EXPECT_EQ(o->GetKind(), kinds[i]);
  }
  EXPECT_EQ(m.GetPos(50).x, 70);
  EXPECT_EQ(dynamic_cast<CTextObject*>(m.FindObject(50))->GetText(), "台詞");
  EXPECT_FLOAT_EQ(dynamic_cast<CScrollObject*>(m.FindObject(30))->GetSpeed(), 1.5f);
  EXPECT_EQ(dynamic_cast<CParticleObject*>(m.FindObject(60))->GetSystem()->GetParams().m_Int3, 1000);
  EXPECT_EQ(m.GetSize(20).cy, 480);
  // The whole stage draws.
  for (int i = 0; i < 20; ++i) m.Update();
  const std::vector<uint32_t> px = DrawFrame([&] { m.Draw(); });
  Save("layer_kinds");
  EXPECT_EQ(At(px, 400, 500), 0x102030u);  // the rectangle behind everything
  EXPECT_EQ(At(px, 5, 5), 0x808080u);      // the noise over everything
}

}  // namespace
