#include "foundation/text_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

// Every ReadFields line of a text, fields joined with "|".
std::vector<std::string> Lines(const std::string& text, int count, bool collapse = true) {
  CTextReader reader;
  reader.SetSpaceSeparator(collapse);
  EXPECT_TRUE(reader.LoadFromMemory(text.data(), static_cast<uint32_t>(text.size())));
  std::vector<std::string> out;
  std::vector<std::string> fields(static_cast<size_t>(count));
  while (reader.ReadFields(count, fields.data())) {
    std::string joined;
    for (int k = 0; k < count; ++k) joined += (k ? "|" : "") + fields[static_cast<size_t>(k)];
    out.push_back(joined);
  }
  return out;
}

using V = std::vector<std::string>;

}  // namespace

TEST(TextReader, FieldCases) {
  struct Case {
    std::string text;
    int count;
    V expected;
  } cases[] = {
      {"a  b,c", 3, {"a|b|c"}},
      {"a,,b", 3, {"a||b"}},
      {"\tx", 2, {"|x"}},
      {" x y", 2, {"x|y"}},
      {"x //word", 2, {"x|"}},
      {"// only a comment\r\n\r\r\n\nkey value\n", 2, {"key|value"}},
      {"last line", 2, {"last|line"}},  // no final newline
      {"a b c d", 2, {"a|b"}},          // text after the last field is ignored
      {"one\n\ntwo", 1, {"one", "two"}},
      {"a\t\t b", 2, {"a|b"}},
      // Pairs with the second byte 0x2C (","), 0x2F ("/"), 0x5C ("\") stay whole.
      {"\x81\x2C\x81\x2F\x81\x2F,\x95\x5C", 2, {"\x81\x2C\x81\x2F\x81\x2F|\x95\x5C"}},
      {"#p 10\n##\n", 2, {"#p|10", "##|"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Lines(c.text, c.count), c.expected);
  }
  // Without collapsing every blank separates a field.
  EXPECT_EQ(Lines("a  b", 3, false), (V{"a||b"}));
  EXPECT_EQ(Lines("", 1), V{});
  EXPECT_EQ(Lines("// nothing\n\r\n", 1), V{});
}

TEST(TextReader, RawLinesAndSeek) {
  std::string text = "// c\r\n\r\nx y\n\x81";  // ends with a lone lead byte
  CTextReader reader;
  ASSERT_TRUE(reader.LoadFromMemory(text.data(), static_cast<uint32_t>(text.size())));
  std::string line;
  V raw;
  while (reader.ReadLine(line)) raw.push_back(line);
  EXPECT_EQ(raw, (V{"// c", "", "x y", "\x81\n"}));  // the lead byte takes the added newline
  EXPECT_TRUE(reader.SeekLine(0));
  std::string f[2];
  ASSERT_TRUE(reader.ReadFields(2, f));
  EXPECT_EQ(f[0], "x");
  EXPECT_EQ(reader.GetLineCount(), 1);
  EXPECT_TRUE(reader.SeekLine(1));
  EXPECT_FALSE(reader.SeekLine(3));
  reader.Clear();
  EXPECT_FALSE(reader.ReadLine(line));
  EXPECT_FALSE(reader.ReadFields(2, f));
  EXPECT_EQ(f[0], "");
}

TEST(TextReader, LoadsFilesThroughTheOpener) {
  TempCurrentDir dir;
  WriteFile("cfg/init.ini", "AppName Test\r\nFPS\t60\r\n");
  CTextReader reader;
  EXPECT_FALSE(reader.Load("cfg\\missing.ini"));
  EXPECT_FALSE(reader.Load(""));
  ASSERT_TRUE(reader.Load("CFG\\Init.ini"));
  std::string f[2];
  ASSERT_TRUE(reader.ReadFields(2, f));
  EXPECT_EQ(f[0] + "=" + f[1], "AppName=Test");
  ASSERT_TRUE(reader.ReadFields(2, f));
  EXPECT_EQ(f[0] + "=" + f[1], "FPS=60");
  EXPECT_FALSE(reader.ReadFields(2, f));
}

namespace {

// A file whose size query fails, as a damaged handle answers.
class FailingSizeFile : public ITextReaderFile {
 public:
  explicit FailingSizeFile(uint32_t size) : m_size(size) {}
  uint32_t GetSize() override { return m_size; }
  uint32_t Read(void*, uint32_t, uint32_t) override { return 0; }
  uint32_t m_size;
};
uint32_t g_fakeSize = 0;

// A file that answers its size but delivers only the first bytes of it.
class ShortReadFile : public ITextReaderFile {
 public:
  ShortReadFile(std::string text, uint32_t delivered) : m_text(std::move(text)), m_delivered(delivered) {}
  uint32_t GetSize() override { return static_cast<uint32_t>(m_text.size()); }
  uint32_t Read(void* buffer, uint32_t size, uint32_t count) override {
    const uint32_t n = std::min<uint32_t>(m_delivered, size * count);
    std::memcpy(buffer, m_text.data(), n);
    return size ? n / size : 0;
  }
  std::string m_text;
  uint32_t m_delivered;
};
uint32_t g_delivered = 0;

}  // namespace

TEST(TextReader, FailedSizeIsAFailedLoad) {
  LogCapture log;
  SetTextReaderFileOpener([](const std::string&) -> std::unique_ptr<ITextReaderFile> {
    return std::make_unique<FailingSizeFile>(g_fakeSize);
  });
  CTextReader reader;
  for (uint32_t size : {0xFFFFFFFFu, 0x80000000u}) {
    g_fakeSize = size;
    EXPECT_FALSE(reader.Load("any.txt"));
    std::string line;
    EXPECT_FALSE(reader.ReadLine(line));
  }
  EXPECT_EQ(log.Count(), 2u);
  g_fakeSize = 0;  // an empty file loads and has no lines
  EXPECT_TRUE(reader.Load("any.txt"));
  std::string f[1];
  EXPECT_FALSE(reader.ReadFields(1, f));
  SetTextReaderFileOpener(nullptr);
}

TEST(TextReader, AShortReadIsAFailedLoad) {
  SetTextReaderFileOpener([](const std::string&) -> std::unique_ptr<ITextReaderFile> {
    return std::make_unique<ShortReadFile>("first line\nsecond line\n", g_delivered);
  });
  for (uint32_t delivered : {0u, 5u, 22u}) {
    SCOPED_TRACE(delivered);
    LogCapture log;
    g_delivered = delivered;
    CTextReader reader;
    ASSERT_TRUE(reader.LoadFromMemory("old text\n", 9));
    EXPECT_FALSE(reader.Load("short.txt"));
    std::string line;
    EXPECT_FALSE(reader.ReadLine(line));  // neither the old text nor a part of the new
    EXPECT_EQ(log.Count(), 1u);
  }
  g_delivered = 23;  // the whole file
  CTextReader reader;
  ASSERT_TRUE(reader.Load("short.txt"));
  std::string f[2];
  ASSERT_TRUE(reader.ReadFields(2, f));
  EXPECT_EQ(f[0] + "|" + f[1], "first|line");
  SetTextReaderFileOpener(nullptr);
}
