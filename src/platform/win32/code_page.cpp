#include "platform/win32/code_page.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>

namespace win32 {
namespace {

// One descriptor per thread and direction; iconv descriptors are not thread-safe.
class Converter {
 public:
  Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
  ~Converter() {
    if (m_cd != reinterpret_cast<iconv_t>(-1)) iconv_close(m_cd);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Appends the conversion of in to out. False at the first byte that does not
  // convert; *consumed then says how many bytes did.
  bool Append(std::string_view in, std::string* out, size_t* consumed = nullptr) {
    if (consumed) *consumed = 0;
    if (m_cd == reinterpret_cast<iconv_t>(-1)) return false;
    iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    bool ok = true;
    while (srcLeft > 0) {
      char buffer[256];
      char* dst = buffer;
      size_t dstLeft = sizeof buffer;
      const size_t r = iconv(m_cd, &src, &srcLeft, &dst, &dstLeft);
      out->append(buffer, static_cast<size_t>(dst - buffer));
      if (r == static_cast<size_t>(-1) && errno != E2BIG) {
        ok = false;
        break;
      }
    }
    if (consumed) *consumed = in.size() - srcLeft;
    return ok;
  }

 private:
  iconv_t m_cd;
};

// The converters of a thread live in plain pointers, closed by a cleanup object
// when the thread ends. Static destructors that run after the main thread's
// cleanup (the process log writing its last line) still convert: they get a
// new converter, left to the process exit.
struct ConverterSlots {
  Converter* toUtf8;
  Converter* toCp932;
};
thread_local ConverterSlots t_slots = {nullptr, nullptr};

struct ConverterCleanup {
  ~ConverterCleanup() {
    delete t_slots.toUtf8;
    delete t_slots.toCp932;
    t_slots = {nullptr, nullptr};
  }
};

Converter& Slot(Converter*& slot, const char* to, const char* from) {
  thread_local ConverterCleanup cleanup;
  (void)cleanup;
  if (!slot) slot = new Converter(to, from);
  return *slot;
}

Converter& ToUtf8() { return Slot(t_slots.toUtf8, "UTF-8", "CP932"); }

Converter& ToCp932() { return Slot(t_slots.toCp932, "CP932", "UTF-8"); }

bool IsLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool IsRawByteCode(uint32_t cp) { return cp >= 0xDC80 && cp <= 0xDCFF; }

// The code point of an escape at text[i], or false when none starts there.
bool ReadEscape(std::string_view text, size_t i, uint32_t* cp) {
  if (static_cast<unsigned char>(text[i]) != kCodePageEscape || text.size() - i < kCodePageEscapeSize) return false;
  uint32_t v = 0;
  for (size_t k = 1; k < kCodePageEscapeSize; ++k) {
    const int h = HexValue(text[i + k]);
    if (h < 0) return false;
    v = v * 16 + static_cast<uint32_t>(h);
  }
  if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF && !IsRawByteCode(v))) return false;
  *cp = v;
  return true;
}

void AppendUtf8(uint32_t cp, std::string* out) {
  if (IsRawByteCode(cp)) {
    out->push_back(static_cast<char>(cp - 0xDC00));
  } else if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

void AppendEscape(uint32_t cp, std::string* out) {
  static const char kDigits[] = "0123456789ABCDEF";
  out->push_back(static_cast<char>(kCodePageEscape));
  for (int shift = 20; shift >= 0; shift -= 4) out->push_back(kDigits[(cp >> shift) & 0xF]);
}

// Length of the valid UTF-8 sequence at text[i] and its code point; 0 when the
// bytes there are not one (overlong forms and surrogates included).
size_t ReadUtf8(std::string_view text, size_t i, uint32_t* cp) {
  const unsigned char b = static_cast<unsigned char>(text[i]);
  size_t len;
  uint32_t v;
  if (b < 0x80) {
    *cp = b;
    return 1;
  } else if (b >= 0xC2 && b <= 0xDF) {
    len = 2;
    v = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3;
    v = b & 0x0F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4;
    v = b & 0x07;
  } else {
    return 0;
  }
  if (text.size() - i < len) return 0;
  for (size_t k = 1; k < len; ++k) {
    const unsigned char c = static_cast<unsigned char>(text[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    v = (v << 6) | (c & 0x3F);
  }
  if ((len == 3 && v < 0x800) || (len == 4 && (v < 0x10000 || v > 0x10FFFF)) || (v >= 0xD800 && v <= 0xDFFF)) {
    return 0;
  }
  *cp = v;
  return len;
}

// Decodes text; bad bytes become '?' (lenient) or end the conversion (exact).
bool Decode(std::string_view text, std::string* out, bool exact) {
  out->clear();
  size_t runStart = 0;
  auto flush = [&](size_t end) {
    std::string_view run = text.substr(runStart, end - runStart);
    while (!run.empty()) {
      size_t consumed = 0;
      if (ToUtf8().Append(run, out, &consumed)) break;
      if (exact) return false;
      // Replace the byte the conversion stopped at and go on after it.
      out->push_back('?');
      run.remove_prefix(consumed + 1);
    }
    return true;
  };
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    uint32_t cp;
    if (b == kCodePageEscape && ReadEscape(text, i, &cp)) {
      if (!flush(i)) return false;
      AppendUtf8(cp, out);
      i += kCodePageEscapeSize;
      runStart = i;
    } else {
      i += (IsLead(b) && i + 1 < text.size()) ? 2 : 1;
    }
  }
  return flush(text.size());
}

std::string Encode(std::string_view text, std::string_view alsoEscape) {
  std::string out;
  // Most text converts as a whole and reads back unchanged.
  if (alsoEscape.empty() || text.find_first_of(alsoEscape) == std::string_view::npos) {
    std::string back;
    if (ToCp932().Append(text, &out) && ToUtf8().Append(out, &back) && back == text) {
      return out;
    }
    out.clear();
  }
  size_t i = 0;
  while (i < text.size()) {
    uint32_t cp = 0;
    size_t len = ReadUtf8(text, i, &cp);
    if (len == 0) {
      AppendEscape(0xDC00 + static_cast<unsigned char>(text[i]), &out);
      ++i;
      continue;
    }
    const std::string_view ch = text.substr(i, len);
    i += len;
    if (cp < 0x80) {
      if (alsoEscape.find(static_cast<char>(cp)) != std::string_view::npos) {
        AppendEscape(cp, &out);
      } else {
        out.push_back(static_cast<char>(cp));
      }
      continue;
    }
    std::string sjis;
    std::string back;
    if (ToCp932().Append(ch, &sjis) && ToUtf8().Append(sjis, &back) && back == ch) {
      out += sjis;
    } else {
      AppendEscape(cp, &out);
    }
  }
  return out;
}

}  // namespace

std::string Cp932ToUtf8(std::string_view text) {
  std::string out;
  Decode(text, &out, false);
  return out;
}

bool Cp932ToUtf8Exact(std::string_view text, std::string* out) { return Decode(text, out, true); }

std::string Utf8ToCp932(std::string_view text) { return Encode(text, {}); }

std::string Utf8ToCp932Escaping(std::string_view text, std::string_view alsoEscape) {
  return Encode(text, alsoEscape);
}

}  // namespace win32
