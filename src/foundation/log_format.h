// Compile-time check of the formats handed to the wvsprintfA-based formatters
// (LogPrintf, PrintLog, FormatString). wvsprintfA knows fewer conversions than the
// C library's printf, whose format attribute the compiler checks against: a "%zu"
// or "%llu" passes that check but prints garbage. The formatters' macros pass
// their format through CheckedLogFormat, so such a format, or one that is not a
// string literal, fails to compile.
//
// Known conversions: "%%", and "%" [flags "-", "0", "#"] [width digits]
// ["." precision digits] [size "l", "h" or "I64"] type, where type is one of
// d i u x X p c C s S. Argument types are left to the printf format attribute.
#pragma once

// True when every conversion of the format is one wvsprintfA knows.
constexpr bool IsKnownLogFormat(const char* f) {
  for (; *f; ++f) {
    if (*f != '%') continue;
    ++f;
    if (*f == '%') continue;
    while (*f == '-' || *f == '0' || *f == '#') ++f;
    while (*f >= '0' && *f <= '9') ++f;
    if (*f == '.') {
      ++f;
      while (*f >= '0' && *f <= '9') ++f;
    }
    if (*f == 'l' || *f == 'h') {
      ++f;
    } else if (f[0] == 'I' && f[1] == '6' && f[2] == '4') {
      f += 3;
    }
    switch (*f) {
      case 'd': case 'i': case 'u': case 'x': case 'X': case 'p': case 'c': case 'C': case 's': case 'S':
        break;
      default:
        return false;
    }
  }
  return true;
}

// Thrown during constant evaluation only, where it is a compile error naming
// the format that wvsprintfA would misprint.
struct UnknownLogFormatConversion {};

// The format itself; evaluated at compile time (format_arg lets the printf
// attribute still check the arguments against the literal).
consteval __attribute__((format_arg(1))) const char* CheckedLogFormat(const char* format) {
  if (!IsKnownLogFormat(format)) throw UnknownLogFormatConversion{};
  return format;
}
