#include "foundation/logger.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <vector>

#include "foundation/debug_log_window.h"
#include "foundation/debug_log_window_test_hooks.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

std::vector<std::string> FileLines(const std::filesystem::path& p) {
  std::string text = ReadWholeFile(p);
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

const std::regex kStartLine(R"(### --------------\d{4}/\d\d/\d\d \d\d:\d\d:\d\d-------------- ###)");
const std::regex kEndLine(R"( ---------end of process \d{4}/\d\d/\d\d \d\d:\d\d:\d\d--------- )");

std::string Session(int n) {
  return "### --------------2020/01/" + std::string(n < 10 ? "0" : "") + std::to_string(n) +
         " 00:00:00-------------- ###\r\nline of run " + std::to_string(n) +
         "\r\n ---------end of process 2020/01/01 00:00:00--------- \r\n\r\n";
}

}  // namespace

TEST(Logger, PrintfLinesReachTheListener) {
  LogCapture log;
  LogPrintf("CTest::Run() %s[APIReturnValue:%d]", "Open()に失敗", 5);
  LogPrintf("two line feeds\n\n");
  WriteLog("100% unchanged %s\n");
  WriteLog("");
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"CTest::Run() Open()に失敗[APIReturnValue:5]", "two line feeds",
                                                   "100% unchanged %s", ""}));
}

// The formatters' macros refuse, at compile time, any format this check refuses;
// the table pins what wvsprintfA knows, and each accepted format prints no stray
// conversion letters.
TEST(Logger, OnlyFormatsTheFormatterKnowsAreAccepted) {
  static_assert(IsKnownLogFormat("[%s][%d][%lu][%08X][%-4hd][%I64u][%%][%p][%c][%.3s]"));
  static_assert(!IsKnownLogFormat("%zu"));
  struct Case {
    const char* format;
    bool known;
  } cases[] = {
      {"plain text", true},       {"%d %i %u %x %X", true}, {"%ld %lu %lx %hd %hu", true},
      {"%I64d %I64u", true},      {"%-08d|%#x|%.2s", true}, {"100%%", true},
      {"%s %S %c %C %p", true},   {"%zu", false},           {"%llu", false},
      {"%lld", false},            {"%f", false},            {"%.2f", false},
      {"%g %e", false},           {"%*d", false},           {"%jd", false},
      {"%td", false},             {"%n", false},            {"%Lf", false},
      {"%ls", true},              {"%", false},             {"tail %l", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsKnownLogFormat(c.format), c.known) << c.format;

  LogCapture log;
  LogPrintf("[file:%lu][%s][%hd][%%]", 4294967296ul, "x", static_cast<short>(-2));
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"[file:4294967296][x][-2][%]"});
}

TEST(Logger, PrintLogOnlyWithTheWindowOn) {
  LogCapture log;
  EXPECT_FALSE(IsLogWindowEnabled());
  EXPECT_FALSE(PrintLog("debug %d", 1));
  EXPECT_EQ(log.Count(), 0u);
  EnableLogWindow();
  EXPECT_TRUE(IsLogWindowEnabled());
  EXPECT_TRUE(PrintLog("debug %d", 2));
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"debug 2"});
  ClearLogWindow();
}

static std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

TEST(LogFile, SessionLinesAndEntries) {
  TempCurrentDir dir;
  {
    CDebugLogWindow log(dir.WindowsPath() + "\\user\\data");
    EXPECT_FALSE(log.IsFileOn());
    log.EnableFile();  // the folder is made
    EXPECT_TRUE(log.IsFileOn());
    log.Write("first %d");
    log.Write("");
    log.Write("日本語の行");
    log.Write("jos\xFF" "0000E9 \x82");  // an escaped host character, a lone lead byte
  }
  auto lines = FileLines(dir.Path() / "user/data/log.txt");
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_TRUE(std::regex_match(lines[0], kStartLine)) << lines[0];
  EXPECT_EQ(lines[1], "first %d");
  EXPECT_EQ(lines[2], "");
  // The file is host text: UTF-8.
  EXPECT_EQ(lines[3], Utf8(u8"日本語の行"));
  EXPECT_EQ(lines[4], "jos\xC3\xA9 ?");
  EXPECT_TRUE(std::regex_match(lines[5], kEndLine)) << lines[5];
  EXPECT_EQ(lines[6], "");
  // A second run appends its own session.
  {
    CDebugLogWindow log(dir.WindowsPath() + "\\user\\data");
    log.EnableFile();
    log.Write("second run");
  }
  lines = FileLines(dir.Path() / "user/data/log.txt");
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_TRUE(std::regex_match(lines[7], kStartLine));
  EXPECT_EQ(lines[8], "second run");
}

TEST(LogFile, KeepsTheTenNewestSessions) {
  struct Case {
    int sessions;
    int firstKept;  // the run whose start line opens the file afterwards (0: the preamble)
  } cases[] = {{11, 2}, {10, 0}, {14, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sessions);
    TempCurrentDir dir;
    // A preamble before the first session, and a line that only looks like a start line.
    std::string text = "preamble\r\n###x not a start line\r\n";
    for (int i = 1; i <= c.sessions; ++i) text += Session(i);
    WriteFile("log.txt", text);
    {
      CDebugLogWindow log(dir.WindowsPath());
      log.EnableFile();
      log.Write("new run");
    }
    auto lines = FileLines(dir.Path() / "log.txt");
    int starts = 0;
    for (const auto& l : lines) starts += std::regex_match(l, kStartLine);
    EXPECT_EQ(starts, std::min(c.sessions, 10) + 1);
    if (c.firstKept == 0) {
      EXPECT_EQ(lines[0], "preamble");
    } else {
      EXPECT_EQ(lines[0].substr(0, 28), "### --------------2020/01/" + std::string(c.firstKept < 10 ? "0" : "") +
                                            std::to_string(c.firstKept));
      EXPECT_EQ(lines[1], "line of run " + std::to_string(c.firstKept));
    }
    EXPECT_EQ(lines[lines.size() - 3], "new run");
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "backup_log.txt"));
  }
}

// When the trimmed backup cannot replace the log, the whole old log stays, the
// backup is gone and the new session is appended.
TEST(LogFile, AFailedRotationKeepsTheOldLog) {
  struct Case {
    const char* name;
    LogRotationHook spoil;
  } cases[] = {
      {"backup gone", [](const std::string&) { std::filesystem::remove("backup_log.txt"); }},
      {"backup became a folder",
       [](const std::string&) {
         std::filesystem::remove("backup_log.txt");
         std::filesystem::create_directories("backup_log.txt/x");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempCurrentDir dir;
    std::string text;
    for (int i = 1; i <= 11; ++i) text += Session(i);
    WriteFile("log.txt", text);
    SetLogRotationHook(c.spoil);
    {
      CDebugLogWindow log(dir.WindowsPath());
      log.EnableFile();
      EXPECT_TRUE(log.IsFileOn());
      log.Write("new run");
    }
    SetLogRotationHook(nullptr);
    const std::string after = ReadWholeFile(dir.Path() / "log.txt");
    EXPECT_EQ(after.substr(0, text.size()), text);
    EXPECT_NE(after.find("new run\r\n", text.size()), std::string::npos);
    std::error_code ec;
    std::filesystem::remove_all(dir.Path() / "backup_log.txt", ec);
  }
}

TEST(LogFile, AnUnwritableLogTurnsOnlyTheFileSinkOff) {
  TempCurrentDir dir;
  WriteFile("blocked", "a file where the log folder should be");
  CDebugLogWindow log(dir.WindowsPath() + "\\blocked\\logs");
  log.EnableFile();
  EXPECT_FALSE(log.IsFileOn());
  log.Write("goes nowhere");
}

namespace {

class FakeWindow : public ILogWindowSink {
 public:
  void EnsureWindow() override { ++opened; }
  void AddLine(const char* text) override { lines.emplace_back(text); }
  void Clear() override { lines.clear(); }
  int opened = 0;
  std::vector<std::string> lines;
};

}  // namespace

TEST(LogWindow, LinesGoToTheAttachedWindowWhileItIsOn) {
  TempCurrentDir dir;
  FakeWindow window;
  CDebugLogWindow log(dir.WindowsPath());
  log.SetWindowSink(&window);
  log.Write("before");  // window off
  EXPECT_TRUE(window.lines.empty());
  log.EnableWindow();
  EXPECT_EQ(window.opened, 1);
  log.Write("one");
  log.Write("two");
  EXPECT_EQ(window.lines, (std::vector<std::string>{"one", "two"}));
  log.ClearWindow();
  EXPECT_TRUE(window.lines.empty());
  EXPECT_FALSE(log.IsFileOn());  // the two sinks are independent
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "log.txt"));
  log.SetWindowSink(nullptr);
  log.Write("detached");
  EXPECT_TRUE(window.lines.empty());
}
