// The flames of the aura object: software-generated strips drawn additively
// behind the character picture.
//
// AuraFlameTable::Load reads a "#aura_pos" file with CTextReader (three
// blank-separated fields a line, "//" comments, empty lines skipped): the
// first line is ignored, the second must be "#aura_pos", then one strip a
// line (height n, x from a, x to b, in picture pixels) until "##" or the
// end. Each strip gets an A8R8G8B8 texture (b - a) x n in the managed pool
// (the texture layer may fall back to A4R4G4B4), filled opaque black, then
// pre-heated: n / 2 generations (when n > 1) with the phase stepping by 1
// and the heat by 1 up to 40, all in colour mode 0. A strip narrower or lower
// than 3 pixels, or whose texture cannot be made, is skipped with a log line
// (the generator reads rows h - 2 and below and writes row y - 1 from y = 1,
// so smaller strips would write outside their texture).
//
// GenerateAuraFlame(texture, phase, heat, mode), w x h the texture's size,
// a CRandom seeded from the clock per call:
//   core band start = w / 4 + ((w / 4) * FixedSin(phase + 128) >> 16),
//   length = heat * (w - 2 * (w / 4)) >> 7;
//   seed row h - 2: inside the band the mode's core colour, outside it the
//   spark colour when Random(3) == 0, else 0;
//   rise: for y = 1 .. h - 2, x = 1 .. w - 2, pixel (x, y - 1) from
//   l = (x - 1, y), c = (x, y), r = (x + 1, y), d = (x, y + 1): one flame
//   channel (l + c + r + d) >> 2, the other (l + (c & 0xF9) + r + (d & 0xF2))
//   >> 2, the third 0, alpha 255. Plain / masked channels: mode 0 red /
//   green, mode 1 blue / green, mode 2 green / blue. On A4R4G4B4 both flame
//   channels are plain 4-bit averages (mode 0 red and green, modes 1 and 2
//   green and blue), alpha 15. Colours (A, R, G, B):
//     mode 0 core 255,128,128,0 spark 255,255,255,0
//     mode 1 core 255,0,128,128 spark 255,0,128,255
//     mode 2 core 255,0,128,128 spark 255,0,255,255
//   Other modes and other formats write nothing; a texture that does not
//   lock keeps its pixels.
//
// StepAndDraw, once a frame (the first draw after Update clears the stepped
// flag): the toggle shared by every aura of the process is inverted, every
// strip's phase steps by its step (& 1023) and its heat by 1 up to 128, and
// when the toggle is now true every strip is regenerated in the table's
// mode. Then each strip is drawn four times, additively in white, its rows
// 0 .. h - 3 at (X + x from, Y), the seed rows never shown.
//
// Window thread, or the layer manager's creation thread while loading.
#pragma once

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "image/d3d_texture.h"

struct AuraFlameStrip {
  int texture = 0;
  int xFrom = 0, y = 0, xTo = 0, height = 0;
  int sourceX = 0, sourceY = 0, sourceWidth = 0, sourceHeight = 0;
  int phase = 0, phaseStep = 1;
  int heat = 1;
};

class AuraFlameTable {
 public:
  AuraFlameTable() = default;
  ~AuraFlameTable() { Clear(); }
  AuraFlameTable(const AuraFlameTable&) = delete;
  AuraFlameTable& operator=(const AuraFlameTable&) = delete;

  // Clear, then the file's strips; false when the path is empty, the file
  // does not open or its second line is not "#aura_pos" (no strips then).
  bool Load(const std::string& path, int mode);
  // Load again from the stored file and mode (after a device reset).
  bool Reload();
  void Clear();
  void SetPosition(int x, int y) {
    m_X = x;
    m_Y = y;
  }
  void ClearStepped() { m_Stepped = false; }
  void StepAndDraw();

  const std::list<AuraFlameStrip>& GetStrips() const { return m_Strips; }
  CD3DTexture* GetTexture(int n) { return n >= 0 && size_t(n) < m_Textures.size() ? m_Textures[n].get() : nullptr; }
  const std::string& GetFileName() const { return m_FileName; }
  int GetMode() const { return m_Mode; }

  // The toggle every aura shares (false at start); for tests.
  static bool& SharedToggle();

 private:
  std::vector<std::unique_ptr<CD3DTexture>> m_Textures;
  std::list<AuraFlameStrip> m_Strips;
  bool m_Stepped = false;
  int m_X = 0, m_Y = 0;
  std::string m_FileName;
  int m_Mode = 0;
};

// One generation of a strip texture (see above).
void GenerateAuraFlame(CD3DTexture& texture, int phase, int heat, int mode);
