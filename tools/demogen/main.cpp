// demogen: writes the demo game's pictures, sounds and movie from the text
// recipes in demo/assets/ (every *.txt there, in name order).
//
//   demogen [--assets DIR] [--sheet FILE.png [--sheet-cell W H] [--sheet-only TEXT]] <out-folder>
//
// Files are written under <out-folder> at the paths the game opens them by
// (backslashes become folders). Everything is drawn or synthesised from fixed
// seeds: two runs give byte-identical files. --sheet also writes a contact
// sheet of the pictures over a checkerboard, for a developer to look at
// (cells of W x H, 200 x 150 by default; only names containing TEXT).
//
// What the recipes make (W x H; "+alp" = with an ".alp" alpha plane):
//   Fixed names the engine asks for itself:
//     sys\001.ogg, sys\002.ogg, sys\004.ogg   decide, cancel and cursor sounds
//     sys\noise2_small.bmp +alp               800 x 600 film-grain overlay (8-bit grey)
//     sys\rain.bmp +alp                       rain streak
//     sys\star.bmp +alp                       star particle
//     parts\0_000_000..002.bmp +alp           parts-emitter pictures (petal, dot, leaf; a few pixels,
//                                             as the emitter enlarges them up to 20 times)
//     parts\000_000_040..042.bmp +alp         title sparkle particles
//     bgm\bgm_001.ogg, se\se_128.ogg          the configuration's music and effect samples
//   Named by the demo's scripts and layout files:
//     obj\bg_sky.bmp, obj\bg_room.bmp, obj\bg_street.bmp   800 x 600 backgrounds; their variants
//     obj\bg_street_day.bmp, _rain, _dusk, obj\bg_room_night.bmp, obj\bg_sky_night.bmp,
//     and obj\bg_sea.bmp, obj\bg_library.bmp, obj\bg_station.bmp, obj\bg_station_dusk.bmp
//     obj\ch_a_000..002.bmp +alp, obj\ch_b_000..002.bmp +alp
//                                             300 x 550 standing pictures (normal, smile, surprised)
//     obj\ev_000.bmp, obj\ev_001.bmp        800 x 600 event pictures (both characters, day and night)
//     obj\ev_petal.bmp +alp                   the 32 x 32 petal the event pictures scatter
//     obj\ch_a_001_ol.bmp +alp, obj\ch_a_001.txt
//                                             the outline glow and the flame strips ("#aura_pos": a
//                                             first line, the tag, then the strips) of the aura
//                                             the story shows around ch_a_001
//     obj\small\obj\<the above>               save-thumbnail versions (1/8 size)
//     sys\cg_000.bmp, sys\cg_001.bmp, sys\cg_bg_sky.bmp, sys\cg_bg_room.bmp, sys\cg_bg_street.bmp
//                                             160 x 120 gallery thumbnails; sys\cg_locked.bmp +alp the locked one
//     sys\title_logo.bmp +alp, sys\logo.bmp +alp            title logo, maker logo
//     sys\msgwin.bmp +alp                     message window plate with name tab (translucent)
//     sys\msgbtn_plate.bmp +alp, sys\msgbtn.bmp +alp         button plate; its buttons, one
//                                             column per role, rows normal, over, held, disabled
//     sys\waitmark.bmp +alp                   wait mark, 8 frames side by side
//     obj\anim_sparkle.bmp +alp               a layer frame animation, 8 frames of 64 x 64 side by side
//     sys\select_plate.bmp +alp, obj\select_000..003.bmp +alp
//                                             choice plate; choice pictures, rows normal, over, held
//     sys\title_btn.bmp +alp, sys\menu_btn.bmp +alp          title and menu button sheets
//     sys\toggle_btn.bmp +alp, sys\page_btn.bmp +alp         on/off and page buttons (same rows)
//     sys\menu_panel.bmp +alp, sys\slot_frame.bmp +alp        menu panel; save-slot frame (4 rows)
//     sys\digits.bmp +alp                     glyph strip 0-9 / : - . x
//     sys\date_units.bmp +alp                 glyph strip 年 月 日 時 分 秒 (the save date's units)
//     sys\gauge_frame.bmp, sys\gauge_fill.bmp, sys\gauge_knob.bmp +alp   configuration slider
//     sys\mask_000..002.bmp                   transition masks (8-bit grey: diagonal, radial, clouds)
//     bgm\bgm_002.ogg                         second music loop (night)
//     voice\a_0001..0004.ogg, voice\b_0001..0004.ogg          voices of the two characters
//     se\se_chime.ogg, se\se_door.ogg, se\se_rain.ogg, se\se_whoosh.ogg   effects
//     se\se_click.wav, se\se_step.wav         effects as RIFF WAV
//     movie\op.mpg                            4 s MPEG-1 program stream with MP2 sound
#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "demogen/canvas.h"
#include "demogen/movie.h"
#include "demogen/pictures.h"
#include "demogen/recipe.h"
#include "demogen/sounds.h"
#include "demogen/text.h"

namespace fs = std::filesystem;

namespace {

std::string ToSlashes(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// A stable Ogg stream serial from the file's name.
int Serial(const std::string& path) {
  uint32_t h = 2166136261u;
  for (unsigned char c : path) h = (h ^ c) * 16777619u;
  return int(h & 0x7FFFFFFF);
}

// "W H" fields from index `first` of a value as a picture size; false unless
// both are within 1..4096.
bool ScaledSize(const std::vector<std::string>& fields, size_t first, int* w, int* h) {
  if (fields.size() != first + 2) return false;
  *w = std::atoi(fields[first].c_str());
  *h = std::atoi(fields[first + 1].c_str());
  return *w > 0 && *h > 0 && *w <= 4096 && *h <= 4096;
}

struct SheetEntry {
  std::string name;
  Canvas picture;
};

// Every picture scaled into a 200 x 150 cell over a checkerboard, its name below.
bool WriteSheet(const std::vector<SheetEntry>& entries, TextPainter& text, const std::string& path, int cw, int ch,
                const std::string& only) {
  const int label = 18, columns = std::max(1, 1200 / cw);
  std::vector<const SheetEntry*> shown;
  for (const SheetEntry& e : entries)
    if (e.name.find(only) != std::string::npos) shown.push_back(&e);
  const int rows = std::max(1, int((shown.size() + size_t(columns) - 1) / size_t(columns)));
  Canvas sheet(columns * cw, rows * (ch + label), {0.16f, 0.16f, 0.18f, 1});
  for (size_t i = 0; i < shown.size(); ++i) {
    const int x0 = int(i % size_t(columns)) * cw, y0 = int(i / size_t(columns)) * (ch + label);
    for (int y = 0; y < ch; ++y)
      for (int x = 0; x < cw; ++x) {
        const float v = ((x / 10 + y / 10) % 2) ? 0.8f : 0.6f;
        sheet.At(x0 + x, y0 + y) = {v, v, v, 1};
      }
    const Canvas& p = shown[i]->picture;
    const float scale = std::min({1.0f, float(cw - 4) / float(p.Width()), float(ch - 4) / float(p.Height())});
    const int w = std::max(1, int(float(p.Width()) * scale)), h = std::max(1, int(float(p.Height()) * scale));
    sheet.Draw(p.Scaled(w, h), x0 + (cw - w) / 2, y0 + (ch - h) / 2);
    text.Draw(sheet, shown[i]->name, float(x0 + 4), float(y0 + ch + 14), 12, {1, 1, 1, 1});
  }
  return WritePng(sheet, path);
}

}  // namespace

int main(int argc, char** argv) {
  std::string assets = DEMOGEN_ASSETS_DIR, sheetPath, sheetOnly, outDir;
  int cellWidth = 200, cellHeight = 150;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--assets" && i + 1 < argc) assets = argv[++i];
    else if (a == "--sheet" && i + 1 < argc) sheetPath = argv[++i];
    else if (a == "--sheet-cell" && i + 2 < argc) cellWidth = std::atoi(argv[++i]), cellHeight = std::atoi(argv[++i]);
    else if (a == "--sheet-only" && i + 1 < argc) sheetOnly = argv[++i];
    else if (!a.empty() && a[0] != '-' && outDir.empty()) outDir = a;
    else {
      std::fprintf(stderr, "usage: demogen [--assets DIR] [--sheet FILE.png [--sheet-cell W H] [--sheet-only TEXT]] <out-folder>\n");
      return 2;
    }
  }
  if (outDir.empty()) {
    std::fprintf(stderr, "usage: demogen [--assets DIR] [--sheet FILE.png] <out-folder>\n");
    return 2;
  }
  std::vector<std::string> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(assets, ec))
    if (entry.path().extension() == ".txt") files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  std::vector<Recipe> recipes;
  std::string error;
  for (const std::string& f : files)
    if (!ReadRecipes(f, &recipes, &error)) {
      std::fprintf(stderr, "demogen: %s\n", error.c_str());
      return 1;
    }
  if (recipes.empty()) {
    std::fprintf(stderr, "demogen: no recipes in %s\n", assets.c_str());
    return 1;
  }
  TextPainter text;
  if (!text.Open("IPAGothic", &error)) {
    std::fprintf(stderr, "demogen: %s\n", error.c_str());
    return 1;
  }
  std::vector<SheetEntry> sheet;
  PaintedPictures painted;
  int written = 0;
  for (const Recipe& r : recipes) {
    const fs::path target = fs::path(outDir) / ToSlashes(r.path);
    fs::create_directories(target.parent_path(), ec);
    bool ok = false;
    if (IsPictureKind(r.kind)) {
      Picture picture;
      ok = PaintPicture(r, text, painted, &picture, &error) &&
           WriteBmp(picture.canvas, target.string(), picture.alpha, picture.grey8);
      // Save thumbnails are looked up as "obj\small\" + the picture's name.
      int w = 0, h = 0;
      if (ok && r.keys.count("small")) {
        const fs::path thumb = fs::path(outDir) / "obj" / "small" / ToSlashes(r.path);
        fs::create_directories(thumb.parent_path(), ec);
        if (!ScaledSize(r.Fields("small"), 0, &w, &h)) error = r.source + ": small needs a width and a height", ok = false;
        else ok = WriteBmp(picture.canvas.Scaled(w, h), thumb.string(), picture.alpha);
        ++written;
      }
      // "thumb = path W H": a scaled copy under another name (gallery thumbnails).
      const std::vector<std::string> thumb = r.Fields("thumb");
      if (ok && r.keys.count("thumb")) {
        if (!ScaledSize(thumb, 1, &w, &h)) {
          error = r.source + ": thumb needs a path, a width and a height";
          ok = false;
        } else {
          const fs::path copy = fs::path(outDir) / ToSlashes(thumb[0]);
          fs::create_directories(copy.parent_path(), ec);
          ok = WriteBmp(picture.canvas.Scaled(w, h), copy.string(), picture.alpha);
        }
        ++written;
      }
      if (ok && !sheetPath.empty()) sheet.push_back({ToSlashes(r.path), picture.canvas});
      if (ok) painted.emplace(r.path, picture.canvas);
      if (!ok && error.empty()) error = "cannot write " + target.string();
    } else if (IsSoundKind(r.kind)) {
      Pcm pcm;
      ok = SynthesiseSound(r, &pcm, &error) &&
           WriteSound(pcm, target.string(), float(r.Number("quality", 0.1)), Serial(r.path), &error);
    } else if (r.kind == "text") {
      // "lines = a | b | c": a text file of those lines (CR LF ends each).
      std::string out, lines = r.Text("lines");
      for (size_t p = 0; p <= lines.size();) {
        size_t q = lines.find('|', p);
        if (q == std::string::npos) q = lines.size();
        std::string line = lines.substr(p, q - p);
        line.erase(0, line.find_first_not_of(' '));
        line.erase(line.find_last_not_of(' ') + 1);
        out += line + "\r\n";
        p = q + 1;
      }
      std::ofstream file(target, std::ios::binary | std::ios::trunc);
      file << out;
      ok = bool(file);
    } else if (IsMovieKind(r.kind)) {
      ok = WriteDemoMovie(r, text, target.string(), &error);
    } else {
      error = r.source + ": unknown kind " + r.kind;
    }
    if (!ok) {
      std::fprintf(stderr, "demogen: %s: %s\n", r.path.c_str(), error.c_str());
      return 1;
    }
    ++written;
  }
  if (!sheetPath.empty() && !WriteSheet(sheet, text, sheetPath, std::max(16, cellWidth), std::max(16, cellHeight), sheetOnly)) {
    std::fprintf(stderr, "demogen: cannot write %s\n", sheetPath.c_str());
    return 1;
  }
  std::printf("demogen: %d files (and their .alp planes) in %s\n", written, outDir.c_str());
  return 0;
}
