// The button layout file of the message window ("cfg\msg_button.ini", or
// "cfg\msg_button_playview.ini" for the replay player): a sequence of button
// sections read two fields a line through the text reader (fields split at
// blanks, tabs and commas, "//" comments and empty lines dropped). Lines
// outside a section are skipped one at a time. A section:
//   1      "#under" or "#inner", role name (MessageButtonRole names; any
//          other name gives a button without a role)
//   2      image file        3  type (0 push, 1 auto-repeat, 2 toggle)
//   4      x, y              5  cols, rows of the image's cell grid
//   6-10   col, row of the looks normal, over, held, held-over, disabled
//   11     caption file      12 caption x, y (optional)
//   13, 14 two reserved integers each (optional, read and not used)
//   15     caption appear effect kind, 0..5 (optional)
//   "##"   ends the section
// Lines 2 to 10 are taken positionally; from line 11 on "##" ends the section
// early and the values not read stay "" or 0; after line 15 every line up to
// "##" is skipped. The end of the file ends a section like "##" (the button
// is kept with what was read). Numbers read as "%d" (0 when empty).
//
// The n-th "#under" section is button n, the n-th "#inner" button 20 + n.
// Sections past the 20th of their kind are dropped with a log line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MessageButtonSection {
  int32_t index = 0;  // 0..19 under, 20..39 inner
  std::string role;
  std::string image;
  int32_t type = 0;
  int32_t x = 0, y = 0;
  int32_t cols = 0, rows = 0;
  int32_t cells[10] = {};
  std::string caption;
  int32_t captionX = 0, captionY = 0;
  int32_t reserved[4] = {};
  int32_t captionKind = 0;
};

constexpr int32_t kMessageButtonsPerKind = 20;
constexpr int32_t kMessageButtonCount = 2 * kMessageButtonsPerKind;

// The sections of the file in file order; false (and none) when the file
// cannot be read.
bool ReadMessageButtonLayout(const std::string& path, std::vector<MessageButtonSection>* sections);
