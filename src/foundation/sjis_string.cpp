#include "foundation/sjis_string.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "platform/win32/wsprintf.h"

bool IsSjisLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

namespace {

// Applies f to every single-byte character; the pairs are left alone.
template <class F>
std::string MapSingleBytes(const std::string& s, F f) {
  std::string r = s;
  for (size_t i = 0; i < r.size(); ++i) {
    if (IsSjisLeadByte(static_cast<unsigned char>(r[i]))) {
      ++i;
      continue;
    }
    r[i] = f(r[i]);
  }
  return r;
}

}  // namespace

std::string StringToLower(const std::string& s) {
  return MapSingleBytes(s, [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
}

std::string StringToUpper(const std::string& s) {
  return MapSingleBytes(s, [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; });
}

std::string ToBackslashes(const std::string& s) {
  return MapSingleBytes(s, [](char c) { return c == '/' ? '\\' : c; });
}

std::string ToForwardSlashes(const std::string& s) {
  return MapSingleBytes(s, [](char c) { return c == '\\' ? '/' : c; });
}

std::string CollapseBackslashes(const std::string& s) {
  std::string r;
  bool previousBackslash = false;
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (IsSjisLeadByte(c)) {
      r += s[i];
      if (i + 1 < s.size()) r += s[++i];
      previousBackslash = false;
      continue;
    }
    if (c == '\\') {
      if (previousBackslash && r.size() != 1) continue;
      previousBackslash = true;
    } else {
      previousBackslash = false;
    }
    r += s[i];
  }
  return r;
}

std::string RemoveCarriageReturns(const std::string& s) {
  std::string r;
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (IsSjisLeadByte(c)) {
      r += s[i];
      if (i + 1 < s.size()) r += s[++i];
    } else if (c != '\r') {
      r += s[i];
    }
  }
  return r;
}

std::string(FormatString)(const char* format, ...) {
  char buffer[4096];
  va_list args;
  va_start(args, format);
  wvsprintfA(buffer, format, args);
  va_end(args);
  std::string r = buffer;
  if (!r.empty() && r.back() == '\n') r.pop_back();
  return r;
}

std::string IntToString(int n) { return FormatString("%d", n); }

int32_t StringToInt(const std::string& s) {
  int v = 0;
  if (s.empty() || sscanf(s.c_str(), "%d", &v) != 1) return 0;
  return v;
}

float StringToFloat(const std::string& s) {
  float v = 0.0f;
  if (s.empty() || sscanf(s.c_str(), "%f", &v) != 1) return 0.0f;
  return v;
}

bool PointInRect(const RECT& rect, const POINT& point) {
  return rect.left <= point.x && point.x < rect.right && rect.top <= point.y && point.y < rect.bottom;
}

bool RectsIntersect(const RECT& a, const RECT& b) {
  LONG left = std::max(a.left, b.left);
  LONG right = std::min(a.right, b.right);
  LONG top = std::max(a.top, b.top);
  LONG bottom = std::min(a.bottom, b.bottom);
  return left < right && top < bottom;
}
