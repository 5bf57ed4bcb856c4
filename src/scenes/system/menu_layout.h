// Reading the layout files of the menu scenes ("cfg\<class>.ini"): a
// CTextReader read two fields a line (glyph lines five). A line whose first
// field is a section name starts that section; its lines follow in a fixed
// order and a line whose first field is "##" ends it early. Values not read
// keep 0 or an empty string; numbers are decimal (an empty field reads 0).
#pragma once

#include <string>

class CTextReader;

// The lines of one section. Once the section has ended (end of text or
// "##"), every further Next answers false and leaves the fields empty.
class CMenuSectionReader {
 public:
  explicit CMenuSectionReader(CTextReader& reader) : m_Reader(reader) {}

  // The section's next line of count (1..5) fields; false when it ended.
  bool Next(int count = 2);
  const std::string& Text(int i) const { return m_Fields[i]; }
  int Int(int i) const;
  // The lines up to the next "##" are skipped (nothing when it ended).
  void SkipRest();
  bool IsEnded() const { return m_Ended; }
  CTextReader& GetTextReader() { return m_Reader; }

 private:
  CTextReader& m_Reader;
  std::string m_Fields[5];
  bool m_Ended = false;
};

// A button section: image, place, grid and the five state cells (normal,
// over, held, held and over, disabled, as column-row pairs), then the
// optional tip block (only after all five cells were read).
struct MenuButtonLayout {
  std::string file;
  int32_t x = 0, y = 0;
  int32_t cols = 0, rows = 0;
  int32_t cells[10] = {};
  bool cellsRead = false;
  std::string tipFile;
  int32_t tipX = 0, tipY = 0;
  int32_t tipKind = 0;

  // Reads the section's lines and skips the rest up to "##".
  void Read(CMenuSectionReader& section);
};

// The "cfg\" + name + ".ini" path of a menu's layout.
std::string MenuLayoutPath(const char* classNameWithoutC);

// The frame grid of the gallery and the save and load scene: the two button
// images of a frame with their grids and five cells, and the origin and step
// of the back button, the front button and the thumbnail (frame k at column
// k mod columns, row k div columns: origin + (column, row) x step).
struct MenuFrameLayout {
  std::string backFile, frontFile;
  int32_t backCols = 0, backRows = 0, backCells[10] = {};
  int32_t frontCols = 0, frontRows = 0, frontCells[10] = {};
  int32_t backX = 0, backY = 0, backStepX = 0, backStepY = 0;
  int32_t frontX = 0, frontY = 0, frontStepX = 0, frontStepY = 0;
  int32_t thumbX = 0, thumbY = 0, thumbStepX = 0, thumbStepY = 0;

  // From the back image file line through the thumbnail step line.
  void Read(CMenuSectionReader& section);
};

// A grid of columns x rows frames as a frame count: a product below 1 is an
// empty page, and a page holds at most kMaxFrames.
constexpr int kMaxFrames = 500;
int MenuFrameCount(int columns, int rows);
