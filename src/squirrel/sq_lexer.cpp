#include "squirrel/sq_lexer.h"

#include <cstdlib>
#include <cstring>

namespace {

struct Keyword {
  const char* name;
  int32_t token;
};

const Keyword kKeywords[] = {
    {"while", TK_WHILE},       {"do", TK_DO},
    {"if", TK_IF},             {"else", TK_ELSE},
    {"break", TK_BREAK},       {"continue", TK_CONTINUE},
    {"return", TK_RETURN},     {"null", TK_NULL},
    {"function", TK_FUNCTION}, {"local", TK_LOCAL},
    {"for", TK_FOR},           {"foreach", TK_FOREACH},
    {"in", TK_IN},             {"typeof", TK_TYPEOF},
    {"delegate", TK_DELEGATE}, {"delete", TK_DELETE},
    {"try", TK_TRY},           {"catch", TK_CATCH},
    {"throw", TK_THROW},       {"clone", TK_CLONE},
    {"yield", TK_YIELD},       {"resume", TK_RESUME},
    {"switch", TK_SWITCH},     {"case", TK_CASE},
    {"default", TK_DEFAULT},   {"this", TK_THIS},
    {"parent", TK_PARENT},     {"class", TK_CLASS},
    {"extends", TK_EXTENDS},   {"constructor", TK_CONSTRUCTOR},
    {"instanceof", TK_INSTANCEOF}, {"vargc", TK_VARGC},
    {"vargv", TK_VARGV},       {"true", TK_TRUE},
    {"false", TK_FALSE},       {"static", TK_STATIC},
};

bool IsAlpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsHex(int c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int HexValue(int c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

}  // namespace

SQLexer::SQLexer(const char* src, size_t size) : m_src(src), m_size(size) {}

int32_t SQLexer::Lex() {
  while (true) {
    m_tokenline = m_currentline;
    m_tokencolumn = m_currentcolumn;
    if (AtEnd()) return Token(TK_EOB);
    int c = Cur();
    switch (c) {
      case '\t':
      case '\r':
      case ' ':
        Next();
        continue;
      case '\n':
        m_currentline++;
        m_prevtoken = m_curtoken;
        m_curtoken = '\n';
        Next();
        m_currentcolumn = 1;
        continue;
      case '#':
        while (!AtEnd() && Cur() != '\n') Next();
        continue;
      case '/':
        Next();
        if (Cur() == '*') {
          Next();
          while (true) {
            if (AtEnd()) return Fail("missing \"*/\" in comment");
            if (Cur() == '*' && Peek() == '/') {
              Next();
              Next();
              break;
            }
            if (Cur() == '\n') {
              m_currentline++;
              Next();
              m_currentcolumn = 1;
            } else {
              Next();
            }
          }
          continue;
        }
        if (Cur() == '/') {
          while (!AtEnd() && Cur() != '\n') Next();
          continue;
        }
        if (Cur() == '=') {
          Next();
          return Token(TK_DIVEQ);
        }
        if (Cur() == '>') {
          Next();
          return Token(TK_ATTR_CLOSE);
        }
        return Token('/');
      case '=':
        Next();
        if (Cur() == '=') {
          Next();
          return Token(TK_EQ);
        }
        return Token('=');
      case '<':
        Next();
        if (Cur() == '=') {
          Next();
          if (Cur() == '>') {
            Next();
            return Token(TK_3WAYSCMP);
          }
          return Token(TK_LE);
        }
        if (Cur() == '-') {
          Next();
          return Token(TK_NEWSLOT);
        }
        if (Cur() == '<') {
          Next();
          return Token(TK_SHIFTL);
        }
        if (Cur() == '/') {
          Next();
          return Token(TK_ATTR_OPEN);
        }
        return Token('<');
      case '>':
        Next();
        if (Cur() == '=') {
          Next();
          return Token(TK_GE);
        }
        if (Cur() == '>') {
          Next();
          if (Cur() == '>') {
            Next();
            return Token(TK_USHIFTR);
          }
          return Token(TK_SHIFTR);
        }
        return Token('>');
      case '!':
        Next();
        if (Cur() == '=') {
          Next();
          return Token(TK_NE);
        }
        return Token('!');
      case '@':
        Next();
        if (Cur() != '"') return Token('@');
        return ReadString('"', true);
      case '"':
      case '\'':
        return ReadString(c, false);
      case '{': case '}': case '(': case ')': case '[': case ']':
      case ';': case ',': case '?': case '^': case '~':
        Next();
        return Token(c);
      case '.':
        Next();
        if (Cur() != '.') return Token('.');
        Next();
        if (Cur() != '.') return Fail("invalid token '..'");
        Next();
        return Token(TK_VARPARAMS);
      case '&':
        Next();
        if (Cur() == '&') {
          Next();
          return Token(TK_AND);
        }
        return Token('&');
      case '|':
        Next();
        if (Cur() == '|') {
          Next();
          return Token(TK_OR);
        }
        return Token('|');
      case ':':
        Next();
        if (Cur() == ':') {
          Next();
          return Token(TK_DOUBLE_COLON);
        }
        return Token(':');
      case '*':
        Next();
        if (Cur() == '=') {
          Next();
          return Token(TK_MULEQ);
        }
        return Token('*');
      case '%':
        Next();
        if (Cur() == '=') {
          Next();
          return Token(TK_MODEQ);
        }
        return Token('%');
      case '-':
        Next();
        if (Cur() == '=') {
          Next();
          return Token(TK_MINUSEQ);
        }
        if (Cur() == '-') {
          Next();
          return Token(TK_MINUSMINUS);
        }
        return Token('-');
      case '+':
        Next();
        if (Cur() == '=') {
          Next();
          return Token(TK_PLUSEQ);
        }
        if (Cur() == '+') {
          Next();
          return Token(TK_PLUSPLUS);
        }
        return Token('+');
      default:
        if (IsDigit(c)) return ReadNumber();
        if (IsAlpha(c) || c == '_') return ReadIdentifier();
        if (c < 32 || c >= 127) return Fail("unexpected character");
        Next();
        return Token(c);
    }
  }
}

int32_t SQLexer::ReadIdentifier() {
  m_string.clear();
  while (IsAlpha(Cur()) || IsDigit(Cur()) || Cur() == '_') {
    m_string.push_back(char(Cur()));
    Next();
  }
  for (const Keyword& k : kKeywords)
    if (m_string == k.name) return Token(k.token);
  return Token(TK_IDENTIFIER);
}

int32_t SQLexer::ReadNumber() {
  std::string text;
  if (Cur() == '0' && (Peek() == 'x' || Peek() == 'X')) {
    Next();
    Next();
    uint32_t v = 0;
    int digits = 0;
    while (IsHex(Cur())) {
      v = v * 16 + uint32_t(HexValue(Cur()));
      digits++;
      Next();
    }
    if (digits == 0) return Fail("expected hex number");
    m_nvalue = int32_t(v);
    return Token(TK_INTEGER);
  }
  bool isfloat = false;
  while (IsDigit(Cur())) {
    text.push_back(char(Cur()));
    Next();
  }
  if (Cur() == '.') {
    isfloat = true;
    text.push_back('.');
    Next();
    while (IsDigit(Cur())) {
      text.push_back(char(Cur()));
      Next();
    }
  }
  if (Cur() == 'e' || Cur() == 'E') {
    isfloat = true;
    text.push_back('e');
    Next();
    if (Cur() == '+' || Cur() == '-') {
      text.push_back(char(Cur()));
      Next();
    }
    if (!IsDigit(Cur())) return Fail("exponent expected");
    while (IsDigit(Cur())) {
      text.push_back(char(Cur()));
      Next();
    }
  }
  if (isfloat) {
    m_fvalue = float(std::strtod(text.c_str(), nullptr));
    return Token(TK_FLOAT);
  }
  uint32_t v = 0;
  for (char ch : text) v = v * 10 + uint32_t(ch - '0');
  m_nvalue = int32_t(v);
  return Token(TK_INTEGER);
}

int32_t SQLexer::ReadString(int delim, bool verbatim) {
  m_string.clear();
  Next();  // opening delimiter
  while (true) {
    if (AtEnd()) return Fail("unfinished string");
    int c = Cur();
    if (c == delim) {
      Next();
      if (verbatim && Cur() == delim) {  // "" inside a verbatim string
        m_string.push_back(char(delim));
        Next();
        continue;
      }
      break;
    }
    if (c == '\n') {
      if (!verbatim) return Fail("newline in a constant");
      m_string.push_back('\n');
      m_currentline++;
      Next();
      m_currentcolumn = 1;
      continue;
    }
    if (c == '\\' && !verbatim) {
      Next();
      int e = Cur();
      switch (e) {
        case 't': m_string.push_back('\t'); Next(); break;
        case 'a': m_string.push_back('\a'); Next(); break;
        case 'b': m_string.push_back('\b'); Next(); break;
        case 'n': m_string.push_back('\n'); Next(); break;
        case 'r': m_string.push_back('\r'); Next(); break;
        case 'v': m_string.push_back('\v'); Next(); break;
        case 'f': m_string.push_back('\f'); Next(); break;
        case '0': m_string.push_back('\0'); Next(); break;
        case '\\': m_string.push_back('\\'); Next(); break;
        case '"': m_string.push_back('"'); Next(); break;
        case '\'': m_string.push_back('\''); Next(); break;
        case 'x': {
          Next();
          if (!IsHex(Cur())) return Fail("hexadecimal number expected");
          uint32_t v = 0;
          for (int n = 0; n < 4 && IsHex(Cur()); ++n) {
            v = v * 16 + uint32_t(HexValue(Cur()));
            Next();
          }
          m_string.push_back(char(v));
          break;
        }
        default:
          return Fail("unrecognised escaper char");
      }
      continue;
    }
    m_string.push_back(char(c));
    Next();
  }
  if (delim == '\'') {
    if (m_string.empty()) return Fail("empty constant");
    if (m_string.size() > 1) return Fail("constant too long");
    m_nvalue = int32_t(static_cast<signed char>(m_string[0]));
    return Token(TK_INTEGER);
  }
  return Token(TK_STRING_LITERAL);
}
