// The aura object: its flame file, the flame generator against a plain model
// of the same rules, the shared regeneration toggle, the outline pulse, the
// companions' fallbacks, and frames drawn on the device.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/random.h"
#include "foundation/sine_table.h"
#include "platform/win32/clock.h"
#include "stage/adv_layer_manager.h"
#include "stage/aura_object.h"
#include "stage_fixture.h"
#include "support/log_capture.h"

namespace {

TEST(AuraObject, CompanionsSitBesideThePicture) {
  EXPECT_EQ(CAuraObject::OutlinePath("chr\\hero.bmp"), "chr\\hero_ol.bmp");
  EXPECT_EQ(CAuraObject::FlamePath("chr\\hero.bmp"), "chr\\hero.txt");
  EXPECT_EQ(CAuraObject::OutlinePath("chr\\\\sub\\a.b.bmp"), "chr\\sub\\a.b_ol.bmp");
}

TEST(AuraOutline, ThePulseRunsFrom128To255Every128Updates) {
  AuraOutline empty;
  empty.Step();
  EXPECT_EQ(empty.GetPhase(), 0);  // nothing until the picture is created
}

// Pixels as four 0..255 channels, for the plain model.
struct Argb {
  int a, r, g, b;
};

Argb Unpack32(uint32_t p) { return {int(p >> 24), int(p >> 16 & 255), int(p >> 8 & 255), int(p & 255)}; }
uint32_t Pack32(Argb c) { return uint32_t(c.a) << 24 | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b); }
Argb Unpack16(uint16_t p) { return {p >> 12 & 15, p >> 8 & 15, p >> 4 & 15, p & 15}; }
uint16_t Pack16(Argb c) { return uint16_t(c.a << 12 | c.r << 8 | c.g << 4 | c.b); }

int& Channel(Argb& c, char name) { return name == 'r' ? c.r : name == 'g' ? c.g : c.b; }

// The generator's rules written from the table: seed row, then the rise.
void ModelFlame(std::vector<Argb>& px, int w, int h, int phase, int heat, int mode, bool wide, CRandom& random) {
  const Argb core32[3] = {{255, 128, 128, 0}, {255, 0, 128, 128}, {255, 0, 128, 128}};
  const Argb spark32[3] = {{255, 255, 255, 0}, {255, 0, 128, 255}, {255, 0, 255, 255}};
  const Argb core16[3] = {{15, 8, 8, 0}, {15, 0, 8, 8}, {15, 0, 8, 8}};
  const Argb spark16[3] = {{15, 15, 15, 0}, {15, 0, 8, 15}, {15, 0, 15, 15}};
  const char plain[3] = {'r', 'b', 'g'}, masked[3] = {'g', 'g', 'b'}, third[3] = {'b', 'r', 'r'};
  const char a16[3] = {'r', 'g', 'g'}, b16[3] = {'g', 'b', 'b'}, third16[3] = {'b', 'r', 'r'};
  const double swing = double(w / 4) * FixedSin(phase + 128) / 65536.0;
  const int start = w / 4 + int(std::floor(swing));
  const int length = heat * (w - 2 * (w / 4)) / 128;
  for (int x = 0; x < w; ++x) {
    Argb& p = px[size_t((h - 2) * w + x)];
    if (x >= start && x < start + length)
      p = wide ? core32[mode] : core16[mode];
    else if (random.Random(3) == 0)
      p = wide ? spark32[mode] : spark16[mode];
    else
      p = {0, 0, 0, 0};
  }
  for (int y = 1; y <= h - 2; ++y)
    for (int x = 1; x <= w - 2; ++x) {
      Argb l = px[size_t(y * w + x - 1)], c = px[size_t(y * w + x)], r = px[size_t(y * w + x + 1)],
           d = px[size_t((y + 1) * w + x)];
      Argb out{wide ? 255 : 15, 0, 0, 0};
      if (wide) {
        const char pc = plain[mode], mc = masked[mode];
        Channel(out, pc) = (Channel(l, pc) + Channel(c, pc) + Channel(r, pc) + Channel(d, pc)) / 4;
        Channel(out, mc) = (Channel(l, mc) + (Channel(c, mc) & 0xF9) + Channel(r, mc) + (Channel(d, mc) & 0xF2)) / 4;
        Channel(out, third[mode]) = 0;
      } else {
        for (char ch : {a16[mode], b16[mode]})
          Channel(out, ch) = (Channel(l, ch) + Channel(c, ch) + Channel(r, ch) + Channel(d, ch)) / 4;
        Channel(out, third16[mode]) = 0;
      }
      px[size_t((y - 1) * w + x)] = out;
    }
}

class AuraOnDevice : public StageOnDevice {
 protected:
  void SetUp() override {
    StageOnDevice::SetUp();
    std::filesystem::create_directories("chr");
    AuraFlameTable::SharedToggle() = false;
  }
  void WriteText(const std::string& name, const std::string& text) { std::ofstream(name, std::ios::binary) << text; }
  // A 400 x 480 picture, transparent but for a grey box in the middle, and
  // its outline: a white frame.
  void WriteAura(const std::string& flames, bool outline = true) {
    WritePicture(
        "chr/hero", 400, 480, [](int, int) { return 0x808080u; },
        [](int x, int y) { return x >= 150 && x < 250 && y >= 100 && y < 400 ? 255 : 0; });
    if (outline)
      WritePicture(
          "chr/hero_ol", 400, 480,
          [](int x, int y) {
            const bool frame = (x >= 145 && x < 255 && y >= 95 && y < 405) && !(x >= 150 && x < 250 && y >= 100 && y < 400);
            return frame ? 0xFFFFFFu : 0u;  // drawn additively: black adds nothing
          },
          [](int, int) { return 255; });
    if (!flames.empty()) WriteText("chr/hero.txt", flames);
  }
  std::vector<uint32_t> Pixels(CD3DTexture& t) {
    const SIZE s = t.GetSize(), ts = t.GetTextureSize();
    std::vector<uint32_t> all = ReadTexture(t), out;
    const int bpp = t.GetFormat() == D3DFMT_A4R4G4B4 ? 2 : 4;
    (void)bpp;
    for (int y = 0; y < s.cy; ++y)
      for (int x = 0; x < s.cx; ++x) out.push_back(all[size_t(y * ts.cx + x)]);
    return out;
  }
};

TEST_F(AuraOnDevice, TheGeneratorFollowsItsRulesInEveryModeAndBothFormats) {
  struct Case {
    D3DFORMAT format;
    int mode, w, h, phase, heat;
  } const cases[] = {
      {D3DFMT_A8R8G8B8, 0, 40, 12, 0, 128},  {D3DFMT_A8R8G8B8, 1, 33, 9, 300, 64},
      {D3DFMT_A8R8G8B8, 2, 17, 5, 700, 1},   {D3DFMT_A8R8G8B8, 0, 3, 3, 128, 100},
      {D3DFMT_A4R4G4B4, 0, 40, 12, 0, 128},  {D3DFMT_A4R4G4B4, 1, 21, 7, 900, 90},
      {D3DFMT_A4R4G4B4, 2, 16, 16, 256, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "format " << int(c.format) << " mode " << c.mode << " " << c.w << "x" << c.h);
    win32::ManualClock clock(5000 + uint64_t(c.mode));
    CD3DTexture t;
    ASSERT_TRUE(t.Create(c.w, c.h, c.format, D3DPOOL_MANAGED, false));
    ASSERT_EQ(t.GetFormat(), int(c.format));
    const bool wide = c.format == D3DFMT_A8R8G8B8;
    // Start from random pixels, so the rise's reads are checked too.
    CRandom fill(9);
    ASSERT_TRUE(t.Lock());
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        BYTE* row = t.GetBits() + y * t.GetPitch();
        if (wide)
          reinterpret_cast<uint32_t*>(row)[x] = fill.Next();
        else
          reinterpret_cast<uint16_t*>(row)[x] = uint16_t(fill.Next());
      }
    std::vector<Argb> model;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        BYTE* row = t.GetBits() + y * t.GetPitch();
        model.push_back(wide ? Unpack32(reinterpret_cast<uint32_t*>(row)[x])
                             : Unpack16(reinterpret_cast<uint16_t*>(row)[x]));
      }
    t.Unlock();
    // Two generations in a row, as the frames run them.
    CRandom random(timeGetTime());
    for (int pass = 0; pass < 2; ++pass) {
      GenerateAuraFlame(t, c.phase + pass, c.heat, c.mode);
      ModelFlame(model, c.w, c.h, c.phase + pass, c.heat, c.mode, wide, random);
      random = CRandom(timeGetTime());
    }
    ASSERT_TRUE(t.Lock());
    int mismatches = 0;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        BYTE* row = t.GetBits() + y * t.GetPitch();
        const Argb& m = model[size_t(y * c.w + x)];
        const uint32_t got = wide ? reinterpret_cast<uint32_t*>(row)[x] : reinterpret_cast<uint16_t*>(row)[x];
        const uint32_t want = wide ? Pack32(m) : Pack16(m);
        if (got != want && mismatches++ < 5) ADD_FAILURE() << "at " << x << ", " << y << ": " << got << " != " << want;
      }
    t.Unlock();
    EXPECT_EQ(mismatches, 0);
  }
  // Other modes write nothing.
  CD3DTexture t;
  ASSERT_TRUE(t.Create(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  t.Fill(0xFF000000u);
  const std::vector<uint32_t> before = Pixels(t);
  GenerateAuraFlame(t, 0, 128, 3);
  EXPECT_EQ(Pixels(t), before);
}

TEST_F(AuraOnDevice, FlameFilesNeedTheTagOnTheSecondLineAndSmallStripsAreSkipped) {
  struct Case {
    const char* name;
    std::string text;
    bool loads;
    std::vector<std::pair<int, int>> strips;  // width, height
    int logged;
  } const cases[] = {
      {"good", "title\n#aura_pos\n480 100 300\n// a comment\n\n20 0 40\n##\n10 0 10\n", true, {{200, 480}, {40, 20}}, 0},
      {"no end", "x y z\n#aura_pos\n8 5 15\n", true, {{10, 8}}, 0},
      {"tag first", "#aura_pos\n480 100 300\n20 0 40\n", false, {}, 1},
      {"no tag", "title\n480 100 300\n", false, {}, 1},
      {"small", "t\n#aura_pos\n2 0 40\n1 0 40\n0 0 40\n-5 0 40\n40 10 12\n40 10 10\n40 10 0\n3 0 3\n", true, {{3, 3}}, 7},
      {"too wide", "t\n#aura_pos\n10 0 5000\n10 0 10\n", true, {{10, 10}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteText("chr/flames.txt", c.text);
    LogCapture log;
    AuraFlameTable table;
    EXPECT_EQ(table.Load("chr\\flames.txt", 0), c.loads);
    ASSERT_EQ(table.GetStrips().size(), c.strips.size());
    size_t i = 0;
    for (const AuraFlameStrip& s : table.GetStrips()) {
      CD3DTexture* t = table.GetTexture(s.texture);
      ASSERT_NE(t, nullptr);
      EXPECT_EQ(t->GetSize().cx, c.strips[i].first);
      EXPECT_EQ(t->GetSize().cy, c.strips[i].second);
      EXPECT_EQ(s.heat, std::min(1 + s.height / 2, 40));
      EXPECT_EQ(s.phase, s.height / 2);
      ++i;
    }
    size_t ours = 0;
    for (const std::string& l : log.Lines()) ours += l.rfind("AuraFlameTable::Load()", 0) == 0;
    EXPECT_EQ(ours, size_t(c.logged));
  }
  AuraFlameTable missing;
  EXPECT_FALSE(missing.Load("chr\\none.txt", 0));
  EXPECT_FALSE(missing.Load("", 0));
}

TEST_F(AuraOnDevice, FlamesRegenerateEveryOtherFrameAndDrawAboveTheirSeedRows) {
  WriteAura("title\n#aura_pos\n480 100 300\n");
  win32::ManualClock clock(1);
  CAuraObject aura;
  Link(aura);
  ASSERT_TRUE(aura.Create("chr\\hero.bmp", 0));
  aura.ShowNow();
  aura.SetPos(50, 60);
  ASSERT_EQ(aura.GetFlames().GetStrips().size(), 1u);
  EXPECT_EQ(aura.GetKind(), 4);
  const AuraFlameStrip& strip = aura.GetFlames().GetStrips().front();
  CD3DTexture* texture = aura.GetFlames().GetTexture(0);
  std::vector<uint32_t> last = Pixels(*texture);
  const int heat0 = strip.heat, phase0 = strip.phase;
  std::vector<uint32_t> frame;
  for (int f = 1; f <= 100; ++f) {
    aura.Update();
    clock.AdvanceMs(16);
    frame = DrawFrame([&] { aura.Draw(); });
    // A second draw in the same frame does not step again.
    aura.Draw();
    EXPECT_EQ(strip.heat, std::min(heat0 + f, 128)) << f;
    EXPECT_EQ(strip.phase, (phase0 + f) & 1023) << f;
    const std::vector<uint32_t> now = Pixels(*texture);
    EXPECT_EQ(now != last, f % 2 == 1) << f;
    last = now;
  }
  Save("aura_flames");
  // The 200 x 480 strip is drawn at (50 + 100, 60), 478 rows high; the flame
  // is hottest just above the seed row.
  int litInside = 0, litOutside = 0;
  for (int x = 0; x < 800; ++x) {
    const bool inside = x >= 150 && x < 350;
    const bool lit = At(frame, x, 60 + 477) != 0;
    (inside ? litInside : litOutside) += lit;
  }
  EXPECT_GT(litInside, 100);
  EXPECT_EQ(litOutside, 0);
  for (int x = 0; x < 800; ++x) ASSERT_EQ(At(frame, x, 60 + 478), 0u) << x;
  // The outline pulses over the picture between 128 and 255.
  int lo = 255, hi = 0;
  std::vector<int> alphas;
  for (int f = 0; f < 256; ++f) {
    aura.Update();
    alphas.push_back(aura.GetOutline().GetAlpha());
    lo = std::min(lo, alphas.back());
    hi = std::max(hi, alphas.back());
  }
  EXPECT_EQ(lo, 128);
  EXPECT_EQ(hi, 255);
  for (int f = 0; f < 128; ++f) EXPECT_EQ(alphas[size_t(f)], alphas[size_t(f + 128)]);
}

TEST_F(AuraOnDevice, TheAuraLooksRightAndShowsOnlyThePictureWithEffectsOff) {
  WriteAura("title\n#aura_pos\n300 140 260\n200 100 300\n");
  win32::ManualClock clock(2);
  for (int mode : {0, 1, 2}) {
    CAuraObject aura;
    Link(aura);
    ASSERT_TRUE(aura.Create("chr\\hero.bmp", mode));
    aura.ShowNow();
    aura.SetPos(200, 60);
    for (int f = 0; f < 90; ++f) {
      aura.Update();
      if (f < 89) aura.Draw();
    }
    const std::vector<uint32_t> px = DrawFrame([&] { aura.Draw(); }, 0xFF000000u);
    Save("aura_mode_" + std::to_string(mode));
    EXPECT_EQ(At(px, 400, 300), 0x808080u);        // the picture
    EXPECT_NE(At(px, 200 + 147, 60 + 200), 0u);   // the outline
    const uint32_t flame = At(px, 200 + 110, 60 + 196);  // just above the seed of the 200-row strip
    const int r = int(flame >> 16 & 255), g = int(flame >> 8 & 255), b = int(flame & 255);
    if (mode == 0) EXPECT_TRUE(r > 0 && b == 0) << std::hex << flame;
    if (mode == 1) EXPECT_TRUE(b > 0 && r == 0) << std::hex << flame;
    if (mode == 2) EXPECT_TRUE(g > 0 && r == 0) << std::hex << flame;
  }
  m_Config.ConfigData[1] = 0;
  CAuraObject aura;
  Link(aura);
  ASSERT_TRUE(aura.Create("chr\\hero.bmp", 0));
  aura.ShowNow();
  aura.SetPos(200, 60);
  aura.Update();
  const std::vector<uint32_t> px = DrawFrame([&] { aura.Draw(); });
  size_t lit = 0;
  for (uint32_t c : px) lit += (c & 0xFFFFFFu) != 0;
  EXPECT_EQ(lit, size_t(100 * 300));
  EXPECT_EQ(At(px, 400, 300), 0x808080u);
  // The thumbnail draw shows everything whatever the setting.
  const std::vector<uint32_t> small = DrawFrame([&] { EXPECT_TRUE(aura.DrawSmall()); });
  size_t smallLit = 0;
  for (uint32_t c : small) smallLit += (c & 0xFFFFFFu) != 0;
  EXPECT_GT(smallLit, lit);
}

TEST_F(AuraOnDevice, MissingCompanionsLeaveThePictureAndModeThreeAddsNothing) {
  {
    // No outline: the flame file is not even read.
    WriteAura("title\n#aura_pos\n300 140 260\n", false);
    CAuraObject aura;
    Link(aura);
    EXPECT_TRUE(aura.Create("chr\\hero.bmp", 0));
    EXPECT_FALSE(aura.GetOutline().IsCreated());
    EXPECT_TRUE(aura.GetFlames().GetStrips().empty());
  }
  {
    CAuraObject aura;
    Link(aura);
    EXPECT_FALSE(aura.Create("chr\\nobody.bmp", 0));
    EXPECT_FALSE(aura.IsLoaded());
  }
  {
    // Colour mode 3: regenerations write nothing, so the strips keep what the
    // pre-heat (always in mode 0) left.
    WriteAura("title\n#aura_pos\n40 140 260\n");
    CAuraObject aura;
    Link(aura);
    ASSERT_TRUE(aura.Create("chr\\hero.bmp", 3));
    CD3DTexture* t = aura.GetFlames().GetTexture(0);
    const std::vector<uint32_t> before = Pixels(*t);
    for (int f = 0; f < 6; ++f) {
      aura.Update();
      DrawFrame([&] { aura.Draw(); });
    }
    EXPECT_EQ(Pixels(*t), before);
    // A restore rebuilds and pre-heats the strips again.
    for (int f = 0; f < 6; ++f) aura.Update(), aura.Draw();
    const int heat = aura.GetFlames().GetStrips().front().heat;
    aura.Restore();
    ASSERT_EQ(aura.GetFlames().GetStrips().size(), 1u);
    EXPECT_LT(aura.GetFlames().GetStrips().front().heat, heat);
    EXPECT_EQ(aura.GetFlames().GetStrips().front().heat, 21);
  }
}

TEST_F(AuraOnDevice, TheLayerManagerShowsAnAura) {
  WriteAura("title\n#aura_pos\n300 140 260\n");
  CImageCache cache;
  CAdvLayerManager manager(&m_Config, &cache);
  EXPECT_TRUE(manager.ShowAura(200, true, "chr\\hero.bmp", 1));
  CScriptObject* o = manager.FindObject(200);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->GetKind(), 4);
  EXPECT_EQ(dynamic_cast<CAuraObject*>(o)->GetFlames().GetMode(), 1);
  EXPECT_FALSE(manager.ShowAura(201, true, "chr\\nobody.bmp", 1));
  EXPECT_EQ(manager.FindObject(201), nullptr);
}

}  // namespace
