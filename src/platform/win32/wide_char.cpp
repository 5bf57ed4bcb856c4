#include "platform/win32/wide_char.h"

#include <cstring>
#include <cwchar>
#include <string_view>

#include "platform/win32/code_page.h"
#include "platform/win32/host_path.h"
#include "platform/win32/last_error.h"
#include "platform/win32/utf8_internal.h"

namespace {

constexpr UINT kShiftJisCodePage = 932;

// Appends the code points of valid UTF-8 text.
void AppendUtf8(std::string_view utf8, std::wstring* out) {
  size_t i = 0;
  while (i < utf8.size()) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
    if (i + len > utf8.size()) len = utf8.size() - i;
    uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    out->push_back(static_cast<wchar_t>(cp));
    i += len;
  }
}

// Shift-JIS to code points, one character at a time where the whole text does
// not convert, so a stray byte costs one '?' and not the string.
std::wstring SjisToWide(std::string_view sjis) {
  std::wstring wide;
  std::string utf8;
  if (win32::SjisToUtf8(sjis, &utf8)) {
    AppendUtf8(utf8, &wide);
    return wide;
  }
  size_t i = 0;
  while (i < sjis.size()) {
    const unsigned char c = static_cast<unsigned char>(sjis[i]);
    size_t len = (win32::IsSjisLead(c) && i + 1 < sjis.size()) ? 2 : 1;
    // An escape is one character of seven bytes.
    if (c == win32::kCodePageEscape && i + win32::kCodePageEscapeSize <= sjis.size()) {
      utf8.clear();
      if (win32::SjisToUtf8(sjis.substr(i, win32::kCodePageEscapeSize), &utf8) && !utf8.empty()) {
        AppendUtf8(utf8, &wide);
        i += win32::kCodePageEscapeSize;
        continue;
      }
    }
    utf8.clear();
    if (win32::SjisToUtf8(sjis.substr(i, len), &utf8) && !utf8.empty()) {
      AppendUtf8(utf8, &wide);
    } else {
      wide.push_back(L'?');
    }
    i += len;
  }
  return wide;
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD, LPCSTR text, int size, LPWSTR wide, int capacity) {
  if ((codePage != CP_ACP && codePage != kShiftJisCodePage) || text == nullptr || size == 0 || size < -1 ||
      capacity < 0 || (capacity > 0 && wide == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // With size -1 the terminator is converted too (and counted).
  std::string_view bytes = size == -1 ? std::string_view(text, std::strlen(text) + 1) : std::string_view(text, size);
  std::wstring result;
  // The terminator would end the conversion of iconv; convert the parts between.
  size_t start = 0;
  while (start <= bytes.size()) {
    size_t end = bytes.find('\0', start);
    if (end == std::string_view::npos) end = bytes.size();
    result += SjisToWide(bytes.substr(start, end - start));
    if (end < bytes.size()) result.push_back(L'\0');
    start = end + 1;
  }
  int needed = static_cast<int>(result.size());
  if (capacity == 0) return needed;
  if (needed > capacity) {
    wide[0] = L'\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(wide, result.data(), result.size() * sizeof(wchar_t));
  return needed;
}

int WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR wide, int size, LPSTR text, int capacity, LPCSTR defaultChar,
                        BOOL* usedDefault) {
  if (codePage != CP_UTF8 || wide == nullptr || size == 0 || size < -1 || capacity < 0 ||
      (capacity > 0 && text == nullptr) || defaultChar != nullptr || usedDefault != nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // With size -1 the terminator is converted too (and counted).
  const size_t units = size == -1 ? std::wcslen(wide) + 1 : size_t(size);
  std::string result;
  for (size_t i = 0; i < units; ++i) {
    const uint32_t cp = static_cast<uint32_t>(wide[i]);
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      result.push_back('?');
    else
      win32::AppendUtf8CodePoint(cp, &result);
  }
  const int needed = static_cast<int>(result.size());
  if (capacity == 0) return needed;
  if (needed > capacity) {
    text[0] = '\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(text, result.data(), result.size());
  return needed;
}

namespace win32 {

bool WideToSjis(LPCWSTR wide, std::string* sjis) {
  std::string utf8;
  for (; wide != nullptr && *wide != L'\0'; ++wide) {
    uint32_t cp = static_cast<uint32_t>(*wide);
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    AppendUtf8CodePoint(cp, &utf8);
  }
  *sjis = Utf8ToCp932(utf8);  // characters outside Shift-JIS come back as escapes
  return true;
}

}  // namespace win32
