// Fonts: the face table, fontconfig resolution, FreeType faces at GDI's sizes
// and their glyphs.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>

#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/gdi_test_hooks.h"
#include "platform/win32/code_page.h"
#include "platform/win32/debug_output.h"

namespace gdi {
namespace {

// The Shift-JIS faces the engine asks for and the IPA faces that stand in for
// them (Debian's IPA packages give fontconfig no aliases for these names).
struct FaceAlias {
  const char* face;
  const char* family;
};
const FaceAlias kFaceTable[] = {
    {"ＭＳ ゴシック", "IPAGothic"},
    {"ＭＳ Ｐゴシック", "IPAPGothic"},
    {"ＭＳ 明朝", "IPAMincho"},
    {"ＭＳ Ｐ明朝", "IPAPMincho"},
};

constexpr int kDefaultCell = 16;
constexpr int64_t kMaxPixels = 2048;
// Sized faces kept after their last font handle is deleted: the engine creates
// and deletes a font around every measurement.
constexpr size_t kKeptSizes = 64;
// Applies separately to the advances and the glyphs of one size.
constexpr size_t kGlyphsPerSize = 4096;
// Synthetic italic: x += 0.2126 y (16.16).
constexpr FT_Fixed kItalicShear = 0x366A;

struct FaceFile {
  std::string file;
  int index = 0;
};

// Everything that changes a glyph's shape or its place in the cell takes part in the key, so two
// requests share a SizedFace only when they would draw alike. Font quality is left out: it belongs
// to the font handle.
struct SizeKey {
  std::string file;
  int index, emX, emY, cell, ascent;
  bool bold, italic;
  bool operator<(const SizeKey& o) const {
    return std::tie(file, index, emX, emY, cell, ascent, bold, italic) <
           std::tie(o.file, o.index, o.emX, o.emY, o.cell, o.ascent, o.bold, o.italic);
  }
};

class SizedFace;

// Process-wide caches, touched only under FontLock(). A request passes through them in order: face
// name to file, file to FT_Face, then face and measurements to SizedFace. Failed lookups are kept
// in the first two as an empty file or a null face, so they are not tried or logged again.
struct Fonts {
  FT_Library library = nullptr;
  bool libraryTried = false;
  bool fcReady = false;
  std::unordered_map<std::string, FaceFile> resolved;  // by Shift-JIS face name
  std::map<std::pair<std::string, int>, FT_Face> faces;
  std::map<SizeKey, std::shared_ptr<SizedFace>> sizes;
};

// Never destroyed: fonts may be released by other threads at exit.
Fonts& F() {
  static Fonts* f = new Fonts;
  return *f;
}

// Rounds halves up for a >= 0 and b > 0: RoundDiv(5, 2) is 3. Integer division cuts towards zero,
// so a negative a would not round the same way.
int64_t RoundDiv(int64_t a, int64_t b) { return (a + b / 2) / b; }

// Owns its FT_Size but only borrows the FT_Face, which all sizes of that font file share. FreeType
// works on the face's active size, so each use must activate m_size first, under FontLock().
class SizedFace : public RealFont {
 public:
  SizedFace(FT_Face face, FT_Size size, int emX, int emY, bool bold, bool italic)
      : m_face(face), m_size(size), m_emX(emX), m_emY(emY), m_bold(bold), m_italic(italic) {}
  // The last reference may be dropped by any thread, so the lock is taken here too; it is
  // recursive because Trim destroys sizes while Realise already holds it.
  ~SizedFace() override {
    std::lock_guard<std::recursive_mutex> l(FontLock());
    FT_Done_Size(m_size);
  }

  int Advance(uint32_t codePoint) override {
    std::lock_guard<std::recursive_mutex> l(FontLock());
    auto it = m_advances.find(codePoint);
    if (it != m_advances.end()) return it->second;
    FT_Activate_Size(m_size);
    FT_Fixed advance = 0;
    // A failed query counts as advance 0 and is cached like any other result.
    if (FT_Get_Advance(m_face, FT_Get_Char_Index(m_face, codePoint), FT_LOAD_NO_HINTING, &advance))
      advance = 0;
    // The advance is in 16.16 fixed point, so adding 0x8000 rounds to the nearest pixel: 7.5
    // becomes 8. The extra pixel for bold matches the one by which GetGlyph widens the outline.
    int a = int((advance + 0x8000) >> 16) + (m_bold ? 1 : 0);
    if (m_advances.size() >= kGlyphsPerSize) m_advances.clear();
    m_advances.emplace(codePoint, a);
    return a;
  }

  const Glyph& GetGlyph(uint32_t codePoint, bool binary) override {
    std::lock_guard<std::recursive_mutex> l(FontLock());
    // The two renderings of a character are cached apart: code point 0x41 uses key 130 for
    // greyscale and 131 for binary.
    uint64_t key = uint64_t(codePoint) * 2 + (binary ? 1 : 0);
    auto it = m_glyphs.find(key);
    if (it != m_glyphs.end()) return it->second;
    if (m_glyphs.size() >= kGlyphsPerSize) m_glyphs.clear();
    Glyph& g = m_glyphs[key];
    g.advance = Advance(codePoint);
    // Needed even after Advance, which returns early on a cached value and then leaves whichever
    // size was last active on the shared face.
    FT_Activate_Size(m_size);
    FT_Int32 flags = FT_LOAD_NO_BITMAP | (binary ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
    // On this and the later early returns the cached entry keeps its advance with zero width and
    // height, so the character still takes up room but has no coverage to draw.
    if (FT_Load_Glyph(m_face, FT_Get_Char_Index(m_face, codePoint), flags)) return g;
    FT_GlyphSlot slot = m_face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return g;
    // Outline units are 1/64 pixel, so 64 widens by one pixel horizontally and leaves the height
    // alone.
    if (m_bold) FT_Outline_EmboldenXY(&slot->outline, 64, 0);
    if (m_italic) {
      FT_Matrix shear{0x10000, kItalicShear, 0, 0x10000};
      FT_Outline_Transform(&slot->outline, &shear);
    }
    if (FT_Render_Glyph(slot, binary ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL)) return g;
    const FT_Bitmap& b = slot->bitmap;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = int(b.width);
    g.height = int(b.rows);
    g.coverage.assign(size_t(g.width) * size_t(g.height), 0);
    for (int y = 0; y < g.height; ++y) {
      // A negative pitch means the top row lies last in memory. With 3 rows and pitch -4, y = 0
      // reads at offset 8 and y = 2 at offset 0, so coverage always comes out top row first.
      const uint8_t* row = b.buffer + (b.pitch >= 0 ? y : y - g.height + 1) * b.pitch;
      uint8_t* out = g.coverage.data() + size_t(y) * size_t(g.width);
      for (int x = 0; x < g.width; ++x) {
        // Mono rows pack eight pixels into a byte, leftmost in the highest bit: x = 10 reads bit 5
        // of byte 1. Grey bitmaps with fewer than 256 levels are stretched to 0..255.
        if (b.pixel_mode == FT_PIXEL_MODE_MONO)
          out[x] = ((row[x >> 3] >> (7 - (x & 7))) & 1) ? 255 : 0;
        else if (b.pixel_mode == FT_PIXEL_MODE_GRAY)
          out[x] = b.num_grays == 256 ? row[x] : uint8_t(row[x] * 255 / (b.num_grays - 1));
      }
    }
    return g;
  }

 private:
  FT_Face m_face;
  FT_Size m_size;
  int m_emX, m_emY;
  bool m_bold, m_italic;
  std::unordered_map<uint32_t, int> m_advances;
  std::unordered_map<uint64_t, Glyph> m_glyphs;
};

FT_Library Library() {
  auto& f = F();
  if (!f.libraryTried) {
    // Set before the attempt, so a failure is logged once and later calls just get null.
    f.libraryTried = true;
    if (FT_Init_FreeType(&f.library)) {
      f.library = nullptr;
      OutputDebugStringA("CreateFontA() FreeType could not be initialised\n");
    }
  }
  return f.library;
}

void FinishFontconfig() {
  std::lock_guard<std::recursive_mutex> l(FontLock());
  // Runs at exit under the lock, so no other thread is inside fontconfig through this code. The
  // resolved names stay cached and remain usable.
  FcFini();
  F().fcReady = false;
}

// The file of a face name: the table's IPA family or the name itself, matched
// by fontconfig among scalable fonts for Japanese. Empty when nothing matches.
FaceFile Resolve(const std::string& face) {
  auto& f = F();
  auto it = f.resolved.find(face);
  if (it != f.resolved.end()) return it->second;
  std::string family = win32::Cp932ToUtf8(face);
  for (const FaceAlias& a : kFaceTable)
    if (face == a.face) family = a.family;
  FaceFile r;
  if (!f.fcReady) {
    f.fcReady = FcInit() == FcTrue;
    // fontconfig keeps its configuration until told otherwise.
    if (f.fcReady) atexit(FinishFontconfig);
  }
  if (f.fcReady) {
    FcPattern* pattern = FcPatternCreate();
    if (!family.empty()) FcPatternAddString(pattern, FC_FAMILY, (const FcChar8*)family.c_str());
    FcPatternAddString(pattern, FC_LANG, (const FcChar8*)"ja");
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // FcFontMatch expects both substitutions to have been applied to the pattern, first the
    // configuration's rules and then the defaults.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* file = nullptr;
    int index = 0;
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      // The string belongs to match, so it must be copied before the pattern is destroyed.
      r.file = (const char*)file;
      if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) r.index = index;
    }
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
  }
  if (r.file.empty()) OutputDebugStringA(("CreateFontA() no font file for face[" + face + "]\n").c_str());
  f.resolved.emplace(face, r);
  return r;
}

FT_Face OpenFace(const FaceFile& file) {
  auto& f = F();
  auto key = std::make_pair(file.file, file.index);
  auto it = f.faces.find(key);
  if (it != f.faces.end()) return it->second;
  FT_Face face = nullptr;
  if (FT_New_Face(f.library, file.file.c_str(), file.index, &face)) face = nullptr;
  // Bitmap-only faces cannot be set to arbitrary pixel sizes, so they are treated like files that
  // do not open.
  if (face && !FT_IS_SCALABLE(face)) {
    FT_Done_Face(face);
    face = nullptr;
  }
  if (!face) OutputDebugStringA(("CreateFontA() cannot open font file[" + file.file + "]\n").c_str());
  f.faces.emplace(key, face);
  return face;
}

// Drops kept sizes no font handle uses any more, once there are too many.
void Trim() {
  auto& sizes = F().sizes;
  // A use count of 1 means only this map holds the size. Entries go in key order, not by age, and
  // the map may stay above the limit while font handles still use its sizes. The size Realise has
  // just made survives because its caller holds a second reference.
  for (auto it = sizes.begin(); sizes.size() > kKeptSizes && it != sizes.end();)
    it = it->second.use_count() == 1 ? sizes.erase(it) : std::next(it);
}

}  // namespace

std::recursive_mutex& FontLock() {
  static std::recursive_mutex* m = new std::recursive_mutex;
  return *m;
}

std::shared_ptr<RealFont> Realise(int height, int width, int weight, bool italic, const std::string& name) {
  std::lock_guard<std::recursive_mutex> l(FontLock());
  if (!Library()) return nullptr;
  FaceFile file = Resolve(name);
  if (file.file.empty()) return nullptr;
  FT_Face face = OpenFace(file);
  if (!face) return nullptr;

  int64_t upem = face->units_per_EM > 0 ? face->units_per_EM : 2048;
  const TT_OS2* os2 = (const TT_OS2*)FT_Get_Sfnt_Table(face, FT_SFNT_OS2);
  // FreeType gives the descender as a negative number below the baseline, hence the sign change.
  int64_t winAscent = face->ascender, winDescent = -face->descender;
  // FreeType marks a missing OS/2 table with version 0xFFFF.
  if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    winAscent = os2->usWinAscent;
    winDescent = os2->usWinDescent;
  }
  if (winAscent + winDescent <= 0) {
    winAscent = upem * 4 / 5;
    winDescent = upem / 5;
  }
  int64_t total = winAscent + winDescent;
  int64_t average = os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : upem / 2;

  // Sizes beyond any screen are cut, so one glyph's coverage stays a few MiB.
  height = int(std::clamp<int64_t>(height, -kMaxPixels, kMaxPixels));
  // A negative width passes through and is treated like 0 when emX is chosen.
  width = int(std::min<int64_t>(width, kMaxPixels));
  int64_t cell, emY;
  if (height < 0) {
    emY = -int64_t(height);
    // With 1000 units per em and a winAscent + winDescent of 1200, height -20 gives an em of 20
    // and a cell of 24.
    cell = std::max<int64_t>(1, RoundDiv(emY * total, upem));
  } else {
    cell = height > 0 ? height : kDefaultCell;
    // For the same face, split into 900 and 300, height 16 gives 16000 / 1200, cut to an em of 13.
    // The ascent is then (16000 + 600 * 13) / 2000 = 11.9, rounded to 12.
    emY = std::max<int64_t>(1, cell * upem / total);
  }
  int64_t emX = width > 0 ? std::max<int64_t>(1, RoundDiv(int64_t(width) * upem, average)) : emY;
  // Cut again because a narrow average character can push the em past the limit even when the
  // width is within it: width 2048 with an average of half an em asks for 4096.
  emX = std::min<int64_t>(emX, kMaxPixels);
  // The baseline sits in the middle of the room the em leaves: winAscent above
  // it and winDescent below it both stay inside the cell when they can.
  int ascent = int(RoundDiv(cell * upem + (winAscent - winDescent) * emY, 2 * upem));

  SizeKey key{file.file, file.index, int(emX), int(emY), int(cell), ascent, weight >= FW_SEMIBOLD, italic};
  auto it = F().sizes.find(key);
  if (it != F().sizes.end()) return it->second;
  FT_Size size = nullptr;
  if (FT_New_Size(face, &size)) return nullptr;
  // FT_Set_Pixel_Sizes changes the face's active size, so without this it would resize another
  // SizedFace.
  FT_Activate_Size(size);
  if (FT_Set_Pixel_Sizes(face, FT_UInt(emX), FT_UInt(emY))) {
    FT_Done_Size(size);
    return nullptr;
  }
  auto sized = std::make_shared<SizedFace>(face, size, key.emX, key.emY, key.bold, key.italic);
  sized->cell = key.cell;
  sized->ascent = ascent;
  sized->file = file.file;
  sized->faceIndex = file.index;
  F().sizes.emplace(key, sized);
  Trim();
  return sized;
}

std::vector<uint32_t> DecodeCp932(const char* text, int length) {
  std::vector<uint32_t> out;
  if (!text || length <= 0) return out;
  std::string utf8 = win32::Cp932ToUtf8(std::string_view(text, size_t(length)));
  for (size_t i = 0; i < utf8.size();) {
    uint8_t c = uint8_t(utf8[i]);
    int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    // The lead byte's payload bits start the code point and each following byte adds six. E3 81 82
    // starts as 3, becomes 0xC1 and ends as 0x3042.
    uint32_t cp = extra == 0 ? c : extra == 1 ? c & 0x1F : extra == 2 ? c & 0x0F : c & 0x07;
    size_t j = i + 1;
    for (; j < utf8.size() && j <= i + size_t(extra); ++j) cp = (cp << 6) | (uint8_t(utf8[j]) & 0x3F);
    out.push_back(cp);
    i = j;
  }
  return out;
}

namespace test {

bool FontFile(HFONT font, std::string* path, int* faceIndex) {
  auto f = Find<Font>(font, Kind::Font);
  if (!f || !f->real) return false;
  if (path) *path = f->real->file;
  if (faceIndex) *faceIndex = f->real->faceIndex;
  return true;
}

}  // namespace test
}  // namespace gdi

HFONT CreateFontA(int height, int width, int, int, int weight, DWORD italic, DWORD, DWORD, DWORD, DWORD,
                  DWORD, DWORD quality, DWORD, LPCSTR face) {
  // Handles with equal measurements share one RealFont; only the quality is stored per handle.
  auto real = gdi::Realise(height, width, weight, italic != 0, face ? face : "");
  if (!real) return nullptr;
  auto font = std::make_shared<gdi::Font>();
  font->quality = int(quality);
  font->real = std::move(real);
  return (HFONT)gdi::AddObject(font);
}
