#include "platform/win32/wsprintf.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Formats one integer conversion.
std::string FormatInteger(uint64_t magnitude, bool negative, int base, bool upper, bool alt,
                          bool left, bool zero, int width, int precision) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string body;
  if (magnitude == 0 && precision != 0) body = "0";
  while (magnitude) {
    body.insert(body.begin(), digits[magnitude % static_cast<uint64_t>(base)]);
    magnitude /= static_cast<uint64_t>(base);
  }
  if (precision > 0 && static_cast<int>(body.size()) < precision) {
    body.insert(0, static_cast<size_t>(precision) - body.size(), '0');
  }
  std::string prefix;
  if (negative) prefix = "-";
  if (alt && base == 16 && !body.empty() && body != "0") prefix += upper ? "0X" : "0x";
  int pad = width - static_cast<int>(prefix.size() + body.size());
  if (pad <= 0) return prefix + body;
  if (left) return prefix + body + std::string(static_cast<size_t>(pad), ' ');
  if (zero && precision < 0) return prefix + std::string(static_cast<size_t>(pad), '0') + body;
  return std::string(static_cast<size_t>(pad), ' ') + prefix + body;
}

std::string Pad(const std::string& s, bool left, int width) {
  int pad = width - static_cast<int>(s.size());
  if (pad <= 0) return s;
  return left ? s + std::string(static_cast<size_t>(pad), ' ') : std::string(static_cast<size_t>(pad), ' ') + s;
}

}  // namespace

int wvsprintfA(LPSTR buffer, LPCSTR format, va_list args) {
  std::string out;
  const size_t limit = WSPRINTF_LIMIT - 1;
  const char* f = format ? format : "";
  while (*f && out.size() < limit) {
    if (*f != '%') {
      out += *f++;
      continue;
    }
    ++f;
    bool left = false, zero = false, alt = false;
    for (;; ++f) {
      if (*f == '-') left = true;
      else if (*f == '0') zero = true;
      else if (*f == '#') alt = true;
      else break;
    }
    int width = 0;
    while (*f >= '0' && *f <= '9') width = width * 10 + (*f++ - '0');
    int precision = -1;
    if (*f == '.') {
      ++f;
      precision = 0;
      while (*f >= '0' && *f <= '9') precision = precision * 10 + (*f++ - '0');
    }
    enum { kInt, kLong, kShort, kInt64 } size = kInt;
    if (*f == 'l') {
      size = kLong;
      ++f;
    } else if (*f == 'h') {
      size = kShort;
      ++f;
    } else if (f[0] == 'I' && f[1] == '6' && f[2] == '4') {
      size = kInt64;
      f += 3;
    }
    char type = *f;
    if (!type) break;
    ++f;
    switch (type) {
      case 'd':
      case 'i': {
        int64_t v = size == kInt64 ? va_arg(args, int64_t)
                    : size == kLong ? static_cast<int64_t>(va_arg(args, long))
                    : size == kShort ? static_cast<int64_t>(static_cast<short>(va_arg(args, int)))
                                     : static_cast<int64_t>(va_arg(args, int));
        uint64_t m = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        out += FormatInteger(m, v < 0, 10, false, false, left, zero, width, precision);
        break;
      }
      case 'u':
      case 'x':
      case 'X': {
        uint64_t v = size == kInt64 ? va_arg(args, uint64_t)
                     : size == kLong ? static_cast<uint64_t>(va_arg(args, unsigned long))
                     : size == kShort ? static_cast<uint64_t>(static_cast<unsigned short>(va_arg(args, unsigned)))
                                      : static_cast<uint64_t>(va_arg(args, unsigned));
        out += FormatInteger(v, false, type == 'u' ? 10 : 16, type == 'X', alt, left, zero, width, precision);
        break;
      }
      case 'p': {
        uint64_t v = reinterpret_cast<uintptr_t>(va_arg(args, void*));
        out += FormatInteger(v, false, 16, true, false, left, true, width, static_cast<int>(sizeof(void*) * 2));
        break;
      }
      case 'c':
      case 'C': {
        char c = static_cast<char>(va_arg(args, int));
        out += Pad(std::string(1, c), left, width);
        break;
      }
      case 's':
      case 'S': {
        const char* s = va_arg(args, const char*);
        std::string text = s ? s : "(null)";
        if (precision >= 0 && text.size() > static_cast<size_t>(precision)) text.resize(static_cast<size_t>(precision));
        out += Pad(text, left, width);
        break;
      }
      default:
        // Unsupported conversions (floating point among them) print their letter.
        out += type;
        break;
    }
  }
  if (out.size() > limit) out.resize(limit);
  std::memcpy(buffer, out.c_str(), out.size() + 1);
  return static_cast<int>(out.size());
}

int wsprintfA(LPSTR buffer, LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  int n = wvsprintfA(buffer, format, args);
  va_end(args);
  return n;
}
