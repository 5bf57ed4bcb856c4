/*
 * Compiles scenario text in three passes: SplitRecords cuts the text into records made of words,
 * ParseScript turns those words into CScriptCommand values with the help of ParseField, and
 * WriteScript lays the values out as 32-bit numbers and counted strings. Each pass finishes before
 * the next begins, which lets a record without next= take the id of the one after it. The first
 * error ends the work and travels up as a text with its line number.
 */
#include "advscript/script_writer.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "adv/script_format.h"

namespace advscript {

namespace {

struct CommandName {
  const char* name;
  int32_t code;
};

// CommandCodeOf searches this from the top and stops at the first match. A code without an entry
// can still be used in a script, because ParseScript also takes the type as a number.
const CommandName kCommandNames[] = {
    {"nop", 0},
    {"wait", 2},
    {"show_window", 3},
    {"hide_window", 4},
    {"message", 5},
    {"yield", 6},
    {"transition", 9},
    {"bg_image", 10},
    {"bg_color", 12},
    {"char_image", 13},
    {"remove_char", 14},
    {"layer_image", 15},
    {"layer_anim", 16},
    {"remove_layer", 17},
    {"layer_transform", 18},
    {"layer_motion", 19},
    {"finish_layer_motion", 20},
    {"remove_chars", 21},
    {"black_bg", 22},
    {"bgm_play", 30},
    {"bgm_stop", 31},
    {"bgm_stop_all", 32},
    {"bgm_volume", 33},
    {"bgm_pan", 34},
    {"se_play", 35},
    {"se_stop", 36},
    {"se_stop_all", 37},
    {"se_volume", 38},
    {"se_pan", 39},
    {"sound_stop_all", 40},
    {"voice_play", 41},
    {"voice_stop", 42},
    {"voice_stop_all", 43},
    {"voice_volume", 44},
    {"voice_pan", 45},
    {"voice_list", 48},
    {"color_fade", 50},
    {"noise_show", 51},
    {"noise_remove", 52},
    {"quake_start", 53},
    {"quake_stop", 54},
    {"jump_if_replay", 60},
    {"effect_show", 71},
    {"effect_remove", 72},
    {"effect_wait", 73},
    {"motion_blur_start", 74},
    {"motion_blur_stop", 75},
    {"special_remove", 81},
    {"parts_show", 82},
    {"parts_remove", 83},
    {"rain_show", 84},
    {"rain_remove", 85},
    {"rain_ex_show", 86},
    {"rain_ex_remove", 87},
    {"aura_show", 88},
    {"log_entry", 89},
    {"h_scroll_show", 90},
    {"v_scroll_show", 91},
    {"layer_image_blend", 92},
    {"text_show", 93},
    {"texture_noise_show", 94},
    {"particles_show", 95},
    {"clear_layer", 96},
    {"text_anim_show", 97},
    {"wave_start", 98},
    {"wave_stop", 99},
};

// One record's words, split off the text with the line each started on.
struct Word {
  std::string text;    // up to a quote, or the whole word
  // Set even for an empty string, which is how s0="" is told apart from s0= with no value.
  bool quoted = false;
  std::string string;  // the quoted value, escapes applied
  int line = 0;
};

// Reads the whole of s as one number within lo..hi; v keeps its value on failure. The 64-bit
// bounds let a caller accept signed and unsigned 32-bit values in one call.
bool ParseInt(const std::string& s, int64_t lo, int64_t hi, int64_t& v) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const size_t digits = s[0] == '-' ? 1 : 0;
  // The base is chosen by hand because base 0 of strtoll would read a leading zero as octal; here
  // 010 is ten. The prefix is looked for behind a minus sign, so -0x10 gives -16.
  const bool hex = s.compare(digits, 2, "0x") == 0 || s.compare(digits, 2, "0X") == 0;
  const long long r = std::strtoll(s.c_str(), &end, hex ? 16 : 10);
  // *end must be the terminator, so 12ab fails instead of giving 12. errno reports values too
  // large for long long, which is why it is cleared before the call.
  if (errno != 0 || end == nullptr || *end != '\0' || r < lo || r > hi) return false;
  v = r;
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a quoted string starting at text[i] == '"'; i ends after the closing quote.
bool ReadQuoted(const std::string& text, size_t& i, std::string& out, std::string& why) {
  out.clear();
  for (++i; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      ++i;
      return true;
    }
    if (c == '\n') break;
    // A Shift-JIS lead byte takes its trail byte along, which may be a '\\'.
    const uint8_t u = static_cast<uint8_t>(c);
    // Copying both bytes at once keeps a pair such as 0x83 0x5C from starting an escape. A lead
    // byte directly before the line end is not paired, so the newline still ends the string with
    // an error.
    if (((u >= 0x81 && u <= 0x9F) || (u >= 0xE0 && u <= 0xFC)) && i + 1 < text.size() && text[i + 1] != '\n') {
      out += c;
      out += text[++i];
      continue;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    // A backslash as the last byte of the text leaves the loop and is reported as an unclosed
    // string.
    if (++i >= text.size()) break;
    switch (text[i]) {
      case '\\': out += '\\'; break;
      case '"': out += '"'; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'x': {
        // Exactly two digits are taken, so \x41B gives A followed by B. Near the end of the text
        // the missing digit becomes -1 and fails below.
        const int hi = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
        const int lo = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
        if (hi < 0 || lo < 0) {
          why = "\\x needs two hex digits";
          return false;
        }
        out += static_cast<char>(hi * 16 + lo);
        // Leaves i on the second digit; the ++i of the loop steps past it.
        i += 2;
        break;
      }
      default:
        why = std::string("unknown escape \\") + text[i];
        return false;
    }
  }
  why = "string not closed on its line";
  return false;
}

// Splits the text into records of words; a word is a run of non-blanks, and a
// quoted string ends the word it is in.
bool SplitRecords(const std::string& text, std::vector<std::vector<Word>>& records, std::string& error) {
  int line = 1;
  size_t i = 0;
  // True until a blank or a word is met on the line. A word found while it is true opens a record;
  // a word after a leading blank joins the record above.
  bool lineStart = true;
  auto blank = [&](size_t at) {
    // The end of the text counts as blank, so the word loop below needs no bounds test of its own.
    return at >= text.size() || text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n';
  };
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\n') {
      ++line;
      ++i;
      lineStart = true;
      continue;
    }
    if (blank(i)) {
      ++i;
      lineStart = false;
      continue;
    }
    // Reached only between words, so a '#' inside a word or inside quotes is kept as text. The
    // newline is left for the branch above, which counts the line.
    if (c == '#') {
      while (i < text.size() && text[i] != '\n') ++i;
      continue;
    }
    // The word that opens a record is either pushed below or the function fails, so on success no
    // record is empty and ParseScript may read words[0].
    if (lineStart) records.emplace_back();
    if (records.empty()) {
      error = "line " + std::to_string(line) + ": a continuation line before the first record";
      return false;
    }
    lineStart = false;
    Word w;
    w.line = line;
    while (!blank(i)) {
      // The part before the quote collects in w.text: s0="a b" becomes the text s0= and the string
      // a b, with its blank kept.
      if (text[i] != '"') {
        w.text += text[i++];
        continue;
      }
      std::string why;
      if (!ReadQuoted(text, i, w.string, why)) {
        error = "line " + std::to_string(line) + ": " + why;
        return false;
      }
      // Requiring a blank here means a word holds at most one quoted string, so w.string is not
      // overwritten by a second one.
      if (!blank(i)) {
        error = "line " + std::to_string(line) + ": text after a closing quote";
        return false;
      }
      w.quoted = true;
    }
    records.back().push_back(std::move(w));
  }
  return true;
}

// Stores one name=value word in r and fills why on failure. nextGiven is set to true but not
// cleared, so the caller must start it at false. The whole names are tested before the indexed
// fields, which are told apart by their first letter.
bool ParseField(const Word& w, CScriptCommand& r, bool& nextGiven, std::string& why) {
  const size_t eq = w.text.find('=');
  if (eq == std::string::npos || eq == 0) {
    why = "expected name=value, got '" + w.text + "'";
    return false;
  }
  const std::string key = w.text.substr(0, eq);
  const std::string value = w.text.substr(eq + 1);
  // The quote must follow the '=' directly; s0=x"y" leaves x in value and is refused.
  const bool quoted = w.quoted && value.empty();
  auto number = [&](int64_t lo, int64_t hi, int64_t& v) {
    if (!w.quoted && ParseInt(value, lo, hi, v)) return true;
    why = "bad number for " + key + ": '" + value + "'";
    return false;
  };
  auto text = [&](std::string& s) {
    if (quoted) {
      s = w.string;
      return true;
    }
    why = key + " needs a quoted string";
    return false;
  };
  auto index = [&](int count, int& at) {
    int64_t v;
    // ParseInt alone would accept a sign, so the digit test shuts out names such as a-0. The
    // callers check for two characters first, which makes key[1] valid.
    if (!ParseInt(key.substr(1), 0, count - 1, v) || !std::isdigit(static_cast<unsigned char>(key[1]))) {
      why = "bad field '" + key + "'";
      return false;
    }
    at = static_cast<int>(v);
    return true;
  };
  int64_t v = 0;
  int at = 0;
  if (key == "next") {
    if (!number(0, UINT32_MAX, v)) return false;
    r.next = static_cast<uint32_t>(v);
    nextGiven = true;
    return true;
  }
  if (key == "r1" || key == "r2") {
    // The range joins signed and unsigned 32-bit values, so a script may write the same bits as -1
    // or 0xFFFFFFFF. The a fields do likewise.
    if (!number(INT32_MIN, UINT32_MAX, v)) return false;
    (key == "r1" ? r.reserved1 : r.reserved2) = static_cast<int32_t>(v);
    return true;
  }
  if (key == "rt") return text(r.reservedText);
  if (key.size() >= 2 && key[0] == 'a') {
    if (!index(CScriptCommand::kArgCount, at) || !number(INT32_MIN, UINT32_MAX, v)) return false;
    r.args[at] = static_cast<int32_t>(v);
    return true;
  }
  if (key.size() >= 2 && key[0] == 's') {
    return index(CScriptCommand::kStringCount, at) && text(r.sargs[at]);
  }
  if (key.size() >= 2 && key[0] == 'b') {
    if (!index(CScriptCommand::kBranchCount, at) || !number(0, UINT32_MAX, v)) return false;
    r.branch[at] = static_cast<uint32_t>(v);
    return true;
  }
  why = "unknown field '" + key + "'";
  return false;
}

void PutU32(Bytes& out, uint32_t v) {
  // Lowest byte first, whatever the host's byte order: 0x0102 is written as 02 01 00 00.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutString(Bytes& out, const std::string& s) {
  // The count is in bytes, not characters: "ab" is written as 3, a, b, 0 and an empty string as 1,
  // 0.
  PutU32(out, static_cast<uint32_t>(s.size() + 1));
  out.insert(out.end(), s.begin(), s.end());
  out.push_back(0);
}

}  // namespace

bool CommandCodeOf(const std::string& name, int32_t& code) {
  for (const CommandName& n : kCommandNames) {
    if (name == n.name) {
      code = n.code;
      return true;
    }
  }
  return false;
}

bool ParseScript(const std::string& text, std::vector<CScriptCommand>& records, std::string& error) {
  records.clear();
  std::vector<std::vector<Word>> split;
  if (!SplitRecords(text, split, error)) return false;
  // Runs parallel to records: an entry of split either yields exactly one record or ends the
  // parse, so k means the same record in both.
  std::vector<bool> nextGiven(split.size(), false);
  for (size_t k = 0; k < split.size(); ++k) {
    const std::vector<Word>& words = split[k];
    const std::string where = "line " + std::to_string(words[0].line) + ": ";
    CScriptCommand r;
    int64_t v = 0;
    if (!ParseInt(words[0].text, 0, UINT32_MAX, v)) {
      error = where + "bad record id '" + words[0].text + "'";
      return false;
    }
    r.id = static_cast<uint32_t>(v);
    if (words.size() < 2) {
      error = where + "record " + words[0].text + " has no type";
      return false;
    }
    if (ParseInt(words[1].text, INT32_MIN, INT32_MAX, v)) {
      r.type = static_cast<int32_t>(v);
    } else if (!CommandCodeOf(words[1].text, r.type)) {
      error = where + "unknown command '" + words[1].text + "'";
      return false;
    }
    for (size_t j = 2; j < words.size(); ++j) {
      bool given = false;
      std::string why;
      // Fields are applied in the order written, so a repeated name keeps its last value.
      if (!ParseField(words[j], r, given, why)) {
        error = "line " + std::to_string(words[j].line) + ": " + why;
        return false;
      }
      if (given) nextGiven[k] = true;
    }
    records.push_back(std::move(r));
  }
  // Without next= a record links to the one written after it.
  for (size_t k = 0; k < records.size(); ++k) {
    // Ids 10, 20 and 30 without next= get the links 20, 30 and 0. The flag decides, not the value,
    // so a written next=0 is kept.
    if (!nextGiven[k]) records[k].next = k + 1 < records.size() ? records[k + 1].id : 0;
  }
  return true;
}

Bytes WriteScript(const std::vector<CScriptCommand>& records) {
  Bytes out(kScriptMagic, kScriptMagic + kScriptMagicSize);
  PutU32(out, static_cast<uint32_t>(records.size()));
  for (const CScriptCommand& r : records) {
    // The order of these writes is the file layout. Numbers come first at fixed offsets within the
    // record; the strings follow because their sizes vary.
    PutU32(out, r.id);
    PutU32(out, static_cast<uint32_t>(r.reserved1));
    PutU32(out, static_cast<uint32_t>(r.reserved2));
    PutU32(out, static_cast<uint32_t>(r.type));
    for (int32_t a : r.args) PutU32(out, static_cast<uint32_t>(a));
    PutU32(out, r.next);
    for (uint32_t b : r.branch) PutU32(out, b);
    PutString(out, r.reservedText);
    for (int i = 0; i < r.sargs.size(); ++i) PutString(out, r.sargs[i]);
  }
  return out;
}

bool CompileScript(const std::string& text, Bytes& file, std::string& error) {
  std::vector<CScriptCommand> records;
  if (!ParseScript(text, records, error)) return false;
  // Assigned only after the whole text has parsed, so a failed compile leaves the caller's file
  // bytes as they were.
  file = WriteScript(records);
  return true;
}

}  // namespace advscript
