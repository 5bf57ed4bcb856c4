/*
 * Turns the lines of a layout section into numbers and strings for buttons and frame grids, by
 * position and not by key. Each call of Next consumes one line, so the order of the calls is the
 * file format. When a section ends early, the later calls return false and the values not reached
 * keep what they held. The section reader moves the text reader it was given, so its owner goes on
 * behind the last line consumed.
 */
#include "scenes/system/menu_layout.h"

#include "foundation/sjis_string.h"
#include "foundation/text_reader.h"

bool CMenuSectionReader::Next(int count) {
  if (count < 1) count = 1;
  if (count > 5) count = 5;
  // Tested before the text reader is touched: a caller that keeps asking after "##" must not eat
  // lines of the following section.
  if (m_Ended) {
    for (std::string& f : m_Fields) f.clear();
    return false;
  }
  for (std::string& f : m_Fields) f.clear();
  if (!m_Reader.ReadFields(count, m_Fields) || m_Fields[0] == "##") {
    for (std::string& f : m_Fields) f.clear();
    m_Ended = true;
    return false;
  }
  return true;
}

int CMenuSectionReader::Int(int i) const { return StringToInt(m_Fields[i]); }

void CMenuSectionReader::SkipRest() {
  while (Next(2)) {
  }
}

void MenuButtonLayout::Read(CMenuSectionReader& section) {
  if (section.Next()) file = section.Text(0);
  if (section.Next()) {
    x = section.Int(0);
    y = section.Int(1);
  }
  if (section.Next()) {
    cols = section.Int(0);
    rows = section.Int(1);
  }
  int read = 0;
  for (int k = 0; k < 5; ++k) {
    if (!section.Next()) break;
    cells[k * 2] = section.Int(0);
    cells[k * 2 + 1] = section.Int(1);
    ++read;
  }
  cellsRead = read == 5;
  if (cellsRead) {
    if (section.Next()) tipFile = section.Text(0);
    if (section.Next()) {
      tipX = section.Int(0);
      tipY = section.Int(1);
    }
    // Consumed only so that the kind is taken from the right line.
    section.Next();  // two numbers, not used
    section.Next();
    if (section.Next()) tipKind = section.Int(0);
  }
  section.SkipRest();
}

std::string MenuLayoutPath(const char* classNameWithoutC) {
  return std::string("cfg\\") + classNameWithoutC + ".ini";
}

namespace {

void ReadPair(CMenuSectionReader& section, int32_t* a, int32_t* b) {
  if (!section.Next()) return;
  *a = section.Int(0);
  *b = section.Int(1);
}

}  // namespace

void MenuFrameLayout::Read(CMenuSectionReader& section) {
  if (section.Next()) backFile = section.Text(0);
  if (section.Next()) frontFile = section.Text(0);
  ReadPair(section, &backCols, &backRows);
  for (int k = 0; k < 5; ++k) ReadPair(section, &backCells[k * 2], &backCells[k * 2 + 1]);
  ReadPair(section, &frontCols, &frontRows);
  for (int k = 0; k < 5; ++k) ReadPair(section, &frontCells[k * 2], &frontCells[k * 2 + 1]);
  ReadPair(section, &backX, &backY);
  ReadPair(section, &backStepX, &backStepY);
  ReadPair(section, &frontX, &frontY);
  ReadPair(section, &frontStepX, &frontStepY);
  ReadPair(section, &thumbX, &thumbY);
  ReadPair(section, &thumbStepX, &thumbStepY);
}

int MenuFrameCount(int columns, int rows) {
  if (columns < 1 || rows < 1) return 0;
  // Multiplied in 64 bits: 100000 x 100000 overflows an int, but here gives 10000000000 and is cut
  // to 500.
  const long long n = static_cast<long long>(columns) * rows;
  return n > kMaxFrames ? kMaxFrames : static_cast<int>(n);
}
