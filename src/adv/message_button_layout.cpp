/*
 * Turns a text file of button sections into a flat list in file order. An outer loop hunts for a
 * section's opening line, then a helper takes the body from the same reader, so where the body
 * stops decides where the hunt resumes. One counter per kind gives the index, which therefore does
 * not depend on how the two kinds are mixed.
 */
#include "adv/message_button_layout.h"

#include "foundation/failure_once.h"
#include "foundation/logger.h"
#include "foundation/sjis_string.h"
#include "foundation/text_reader.h"

namespace {

// Reads the next line into f; false at the end of the file.
bool Next(CTextReader& reader, std::string* f) { return reader.ReadFields(2, f); }

// Lines 2 to 15 of a section; false when the file ended inside it.
bool ReadBody(CTextReader& reader, MessageButtonSection* s) {
  std::string f[2];
  if (!Next(reader, f)) return false;
  s->image = f[0];
  if (!Next(reader, f)) return false;
  s->type = StringToInt(f[0]);
  if (!Next(reader, f)) return false;
  s->x = StringToInt(f[0]);
  s->y = StringToInt(f[1]);
  if (!Next(reader, f)) return false;
  s->cols = StringToInt(f[0]);
  s->rows = StringToInt(f[1]);
  for (int i = 0; i < 5; ++i) {
    if (!Next(reader, f)) return false;
    // Column and row sit side by side: the fourth look (i = 3) fills cells[6] and cells[7].
    s->cells[2 * i] = StringToInt(f[0]);
    s->cells[2 * i + 1] = StringToInt(f[1]);
  }
  // From here on "##" ends the section early.
  if (!Next(reader, f)) return false;
  if (f[0] == "##") return true;
  s->caption = f[0];
  if (!Next(reader, f)) return false;
  if (f[0] == "##") return true;
  s->captionX = StringToInt(f[0]);
  s->captionY = StringToInt(f[1]);
  for (int i = 0; i < 2; ++i) {
    if (!Next(reader, f)) return false;
    if (f[0] == "##") return true;
    s->reserved[2 * i] = StringToInt(f[0]);
    s->reserved[2 * i + 1] = StringToInt(f[1]);
  }
  if (!Next(reader, f)) return false;
  if (f[0] == "##") return true;
  s->captionKind = StringToInt(f[0]);
  // Everything up to "##" is passed over here, a line that looks like a section start included.
  while (Next(reader, f)) {
    if (f[0] == "##") return true;
  }
  return false;
}

}  // namespace

bool ReadMessageButtonLayout(const std::string& path, std::vector<MessageButtonSection>* sections) {
  sections->clear();
  CTextReader reader;
  if (!reader.Load(path)) {
    if (IsFirstFailureOf("layout", path))
      LogPrintf("ReadMessageButtonLayout() ボタン配置ファイルを読み込めません[File:%s]", path.c_str());
    return false;
  }
  int32_t counts[2] = {0, 0};
  std::string f[2];
  bool more = true;
  while (more && Next(reader, f)) {
    const bool under = f[0] == "#under";
    if (!under && f[0] != "#inner") continue;
    MessageButtonSection s;
    s.role = f[1];
    // The body is read before the limit check so that a dropped section's lines are consumed too.
    // A false result just ends the loop after this section is handled.
    more = ReadBody(reader, &s);
    int32_t& n = counts[under ? 0 : 1];
    // The panel has room for 20 buttons of each kind.
    if (n >= kMessageButtonsPerKind) {
      LogPrintf("ReadMessageButtonLayout() ボタンが多すぎるため無視します[File:%s][Section:%s][Number:%d]", path.c_str(),
                under ? "#under" : "#inner", n + 1);
      // Dropped sections still count, so the log numbers them 21, 22 and so on.
      ++n;
      continue;
    }
    // With one "#inner" section already taken, n is 1 and the index is 21.
    s.index = (under ? 0 : kMessageButtonsPerKind) + n;
    ++n;
    sections->push_back(s);
  }
  return true;
}
