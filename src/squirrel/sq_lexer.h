// Byte-wise tokenizer of Squirrel source text.
#pragma once

#include <cstdint>
#include <string>

enum SQToken : int32_t {
  TK_EOB = 0,
  // single-character tokens use their character code (1..255)
  TK_IDENTIFIER = 258,
  TK_STRING_LITERAL,
  TK_INTEGER,
  TK_FLOAT,
  TK_EQ,          // ==
  TK_NE,          // !=
  TK_LE,          // <=
  TK_GE,          // >=
  TK_3WAYSCMP,    // <=>
  TK_AND,         // &&
  TK_OR,          // ||
  TK_NEWSLOT,     // <-
  TK_DOUBLE_COLON,
  TK_PLUSPLUS,
  TK_MINUSMINUS,
  TK_PLUSEQ,
  TK_MINUSEQ,
  TK_MULEQ,
  TK_DIVEQ,
  TK_MODEQ,
  TK_SHIFTL,
  TK_SHIFTR,
  TK_USHIFTR,
  TK_VARPARAMS,   // ...
  // keywords
  TK_WHILE,
  TK_DO,
  TK_IF,
  TK_ELSE,
  TK_BREAK,
  TK_CONTINUE,
  TK_RETURN,
  TK_NULL,
  TK_FUNCTION,
  TK_LOCAL,
  TK_FOR,
  TK_FOREACH,
  TK_IN,
  TK_TYPEOF,
  TK_DELEGATE,
  TK_DELETE,
  TK_TRY,
  TK_CATCH,
  TK_THROW,
  TK_CLONE,
  TK_YIELD,
  TK_RESUME,
  TK_SWITCH,
  TK_CASE,
  TK_DEFAULT,
  TK_THIS,
  TK_PARENT,
  TK_CLASS,
  TK_EXTENDS,
  TK_CONSTRUCTOR,
  TK_INSTANCEOF,
  TK_VARGC,
  TK_VARGV,
  TK_TRUE,
  TK_FALSE,
  TK_STATIC,
  TK_ATTR_OPEN,   // </
  TK_ATTR_CLOSE,  // />
};

class SQLexer {
 public:
  SQLexer(const char* src, size_t size);
  // Reads the next token; on a lexical error returns -1 and sets Error().
  int32_t Lex();
  const std::string& Error() const { return m_error; }

  int32_t m_curtoken = 0;
  int32_t m_prevtoken = -1;  // '\n' when a line break came right before the current token
  int32_t m_currentline = 1;
  int32_t m_currentcolumn = 0;  // the first line counts from 0, later lines from 1
  int32_t m_tokenline = 1;
  int32_t m_tokencolumn = 1;
  std::string m_string;   // identifier or string literal bytes
  int32_t m_nvalue = 0;
  float m_fvalue = 0.0f;

 private:
  int Cur() const { return m_pos < m_size ? static_cast<unsigned char>(m_src[m_pos]) : 0; }
  int Peek() const { return m_pos + 1 < m_size ? static_cast<unsigned char>(m_src[m_pos + 1]) : 0; }
  bool AtEnd() const { return m_pos >= m_size; }
  void Next() {
    m_pos++;
    m_currentcolumn++;
  }
  int32_t Fail(const char* msg) {
    m_error = msg;
    return -1;
  }
  int32_t Token(int32_t t) {
    m_prevtoken = m_curtoken;
    m_curtoken = t;
    return t;
  }
  int32_t ReadString(int delim, bool verbatim);
  int32_t ReadNumber();
  int32_t ReadIdentifier();

  const char* m_src;
  size_t m_size;
  size_t m_pos = 0;
  std::string m_error;
};
