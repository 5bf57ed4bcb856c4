/*
 * Animates flame strips by rewriting small textures on the CPU and drawing them additively. Load
 * reads the horizontal range and height of the strips from a text table, makes a texture for each
 * one it accepts and runs some steps in advance. GenerateAuraFlame performs one step: Seed writes
 * a fresh glowing line near the bottom, then Rise32 or Rise16 averages the picture one row upward.
 * StepAndDraw moves the strips on only while m_Stepped is false and draws them on each call. All
 * tables share one toggle that decides whether a step rewrites the textures.
 */
#include "stage/aura_flame.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "foundation/logger.h"
#include "foundation/random.h"
#include "foundation/sine_table.h"
#include "foundation/text_reader.h"

namespace {

// Rise32 and Rise16 need a neighbour on both sides of a pixel, so a strip below 3 by 3 would have
// nothing to compute.
constexpr int kMinStripSide = 3;
constexpr int kPreheatMax = 40;
constexpr int kHeatMax = 128;
constexpr int kDrawPasses = 4;
// Seed writes the upper of these two bottom rows and the Rise functions write neither; StepAndDraw
// cuts both off, so a strip 40 high shows 38 rows.
constexpr int kSeedRows = 2;

struct ModeColours {
  uint32_t core, spark;      // A8R8G8B8
  uint16_t core16, spark16;  // A4R4G4B4
};

const ModeColours kModes[] = {
    {0xFF808000u, 0xFFFFFF00u, 0xF880, 0xFFF0},
    {0xFF008080u, 0xFF0080FFu, 0xF088, 0xF08F},
    {0xFF008080u, 0xFF00FFFFu, 0xF088, 0xF0FF},
};
constexpr int kModeCount = 3;

// Bit positions of the plain and the masked channel (32-bit), and of the two
// channels of the 16-bit writer.
const int kPlainShift[kModeCount] = {16, 0, 8};
const int kMaskedShift[kModeCount] = {8, 8, 0};
const int kShift16A[kModeCount] = {8, 4, 4};
const int kShift16B[kModeCount] = {4, 0, 0};

template <class Pixel>
void Seed(BYTE* bits, int pitch, int w, int h, int phase, int heat, Pixel core, Pixel spark) {
  // For w = 64 the quarter is 16, and the core grows with the heat: 10 pixels at 40, 32 at 128.
  // The sine of the phase moves its start to and fro around the quarter mark.
  const int quarter = w / 4;
  const int start = quarter + ((quarter * FixedSin(phase + 128)) >> 16);
  const int length = (heat * (w - 2 * quarter)) >> 7;
  CRandom random;
  Pixel* row = reinterpret_cast<Pixel*>(bits + size_t(h - kSeedRows) * size_t(pitch));
  for (int x = 0; x < w; ++x) {
    if (x >= start && x < start + length)
      row[x] = core;
    else
      row[x] = random.Random(3) == 0 ? spark : Pixel(0);
  }
}

void Rise32(BYTE* bits, int pitch, int w, int h, int mode) {
  const int ps = kPlainShift[mode], ms = kMaskedShift[mode];
  auto at = [&](int x, int y) { return reinterpret_cast<uint32_t*>(bits + size_t(y) * size_t(pitch))[x]; };
  // Works in place from the top down: row y - 1 is overwritten only after it has served as a
  // source, and rows y and y + 1 still hold the old picture. Going from the bottom up would mix
  // new values in.
  for (int y = 1; y <= h - 2; ++y) {
    uint32_t* out = reinterpret_cast<uint32_t*>(bits + size_t(y - 1) * size_t(pitch));
    for (int x = 1; x <= w - 2; ++x) {
      const uint32_t l = at(x - 1, y), c = at(x, y), r = at(x + 1, y), d = at(x, y + 1);
      auto ch = [](uint32_t p, int s) { return (p >> s) & 0xFFu; };
      const uint32_t plain = (ch(l, ps) + ch(c, ps) + ch(r, ps) + ch(d, ps)) >> 2;
      // The masks drop low bits, so this channel fades faster: four values of 15 give 15 in the
      // plain channel, but here 15 + 9 + 15 + 2 = 41, which shifts down to 10.
      const uint32_t masked = (ch(l, ms) + (ch(c, ms) & 0xF9u) + ch(r, ms) + (ch(d, ms) & 0xF2u)) >> 2;
      out[x] = 0xFF000000u | plain << ps | masked << ms;
    }
  }
}

void Rise16(BYTE* bits, int pitch, int w, int h, int mode) {
  const int a = kShift16A[mode], b = kShift16B[mode];
  auto at = [&](int x, int y) { return reinterpret_cast<uint16_t*>(bits + size_t(y) * size_t(pitch))[x]; };
  for (int y = 1; y <= h - 2; ++y) {
    uint16_t* out = reinterpret_cast<uint16_t*>(bits + size_t(y - 1) * size_t(pitch));
    for (int x = 1; x <= w - 2; ++x) {
      const uint16_t l = at(x - 1, y), c = at(x, y), r = at(x + 1, y), d = at(x, y + 1);
      auto avg = [&](int s) {
        return uint16_t((((l >> s) & 15) + ((c >> s) & 15) + ((r >> s) & 15) + ((d >> s) & 15)) >> 2);
      };
      out[x] = uint16_t(0xF000u | avg(a) << a | avg(b) << b);
    }
  }
}

}  // namespace

bool& AuraFlameTable::SharedToggle() {
  static bool toggle = false;
  return toggle;
}

void GenerateAuraFlame(CD3DTexture& texture, int phase, int heat, int mode) {
  if (mode < 0 || mode >= kModeCount) return;
  const SIZE s = texture.GetSize();
  const int w = int(s.cx), h = int(s.cy);
  if (w < kMinStripSide || h < kMinStripSide) return;
  const int format = texture.GetFormat();
  if (format != D3DFMT_A8R8G8B8 && format != D3DFMT_A4R4G4B4) return;
  if (!texture.Lock()) return;
  BYTE* bits = texture.GetBits();
  const int pitch = texture.GetPitch();
  if (bits) {
    const ModeColours& c = kModes[mode];
    if (format == D3DFMT_A8R8G8B8) {
      Seed<uint32_t>(bits, pitch, w, h, phase, heat, c.core, c.spark);
      Rise32(bits, pitch, w, h, mode);
    } else {
      Seed<uint16_t>(bits, pitch, w, h, phase, heat, c.core16, c.spark16);
      Rise16(bits, pitch, w, h, mode);
    }
  }
  texture.Unlock();
}

void AuraFlameTable::Clear() {
  m_FileName.clear();
  m_Strips.clear();
  for (auto& t : m_Textures) t->Release();
  m_Textures.clear();
}

// Needs its own copy of the name: Load takes the path by reference, and its Clear empties
// m_FileName before the path is used. After a failed Load the name stays empty and Reload returns
// false.
bool AuraFlameTable::Reload() { return Load(std::string(m_FileName), m_Mode); }

bool AuraFlameTable::Load(const std::string& path, int mode) {
  Clear();
  m_Mode = mode;
  if (path.empty()) return false;
  CTextReader reader;
  if (!reader.Load(path)) return false;
  std::string f[3];
  if (!reader.ReadFields(3, f)) return false;
  if (!reader.ReadFields(3, f) || f[0] != "#aura_pos") {
    LogPrintf("AuraFlameTable::Load() no #aura_pos tag on the second line[%s]", path.c_str());
    return false;
  }
  while (reader.ReadFields(3, f) && f[0] != "##") {
    const int n = std::atoi(f[0].c_str()), a = std::atoi(f[1].c_str()), b = std::atoi(f[2].c_str());
    const int64_t width = int64_t(b) - a;
    if (width < kMinStripSide || n < kMinStripSide) {
      LogPrintf("AuraFlameTable::Load() flame strip too small[%s][height:%d][from:%d][to:%d]", path.c_str(), n, a, b);
      continue;
    }
    auto texture = std::make_unique<CD3DTexture>();
    if (!texture->Create(int(width), n, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false)) {
      LogPrintf("AuraFlameTable::Load() flame texture not made[%s][height:%d][width:%d]", path.c_str(), n,
                int(width));
      continue;
    }
    texture->Fill(0xFF000000u);
    AuraFlameStrip strip;
    // Taken before the push below, so it is the index the texture is about to get; rows skipped
    // above use up none.
    strip.texture = int(m_Textures.size());
    strip.xFrom = a;
    strip.xTo = b;
    strip.height = n;
    strip.sourceWidth = int(width);
    strip.sourceHeight = n;
    strip.phaseStep = int(CRandom().Random(1)) + 1;
    if (n > 1)
      for (int i = 0; i < n / 2; ++i) {
        strip.phase = (strip.phase + strip.phaseStep) & 1023;
        strip.heat = std::min(strip.heat + 1, kPreheatMax);
        GenerateAuraFlame(*texture, strip.phase, strip.heat, 0);
      }
    m_Textures.push_back(std::move(texture));
    m_Strips.push_back(strip);
  }
  m_X = m_Y = 0;
  m_FileName = path;
  return true;
}

void AuraFlameTable::StepAndDraw() {
  if (!m_Stepped) {
    bool& toggle = SharedToggle();
    toggle = !toggle;
    m_Stepped = true;
    for (AuraFlameStrip& s : m_Strips) {
      s.phase = (s.phase + s.phaseStep) & 1023;
      s.heat = std::min(s.heat + 1, kHeatMax);
      // Phase and heat move on with each step, but the pixels only when the toggle comes up true;
      // with a single table that is every second step.
      if (toggle) GenerateAuraFlame(*m_Textures[size_t(s.texture)], s.phase, s.heat, m_Mode);
    }
  }
  for (const AuraFlameStrip& s : m_Strips) {
    CD3DTexture& t = *m_Textures[size_t(s.texture)];
    const CFloatRect src{0, 0, float(s.sourceWidth), float(s.sourceHeight - kSeedRows)};
    const CFloatRect dst{float(m_X + s.xFrom), float(m_Y), float(m_X + s.xFrom + s.sourceWidth),
                         float(m_Y + s.sourceHeight - kSeedRows)};
    for (int pass = 0; pass < kDrawPasses; ++pass) t.DrawRectAdd(dst, src, 0xFFFFFFFFu);
  }
}
