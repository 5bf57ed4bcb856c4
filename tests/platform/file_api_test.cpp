/*
 * Drives the Win32-style file calls inside temporary folders and checks each result against the
 * host file system through std::filesystem and plain streams. Files are usually set up or
 * inspected on the host side, so an error in the layer cannot hide itself by being made twice.
 * Most tests start with a TempCurrentDir, because relative names on both sides resolve against the
 * process's current folder. Failures are checked by return value and often by GetLastError, which
 * has to be read before another layer call can replace it. Narrow literals hold Shift-JIS as the
 * engine passes it, while u8 literals hold the UTF-8 names found on disk.
 */
#include "platform/win32/file_api.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/win32/file_api_test_hooks.h"
#include "platform/win32/host_path.h"
#include "platform/win32/last_error.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Replaces any earlier content and makes missing parent folders; a bare name such as "a.txt" has
// no parent, so that step is skipped. The stream is a temporary, closed at the end of its
// statement, so the text is in the file when the function returns.
void WriteHostFile(const fs::path& p, const std::string& text) {
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string,
// just as an empty file does, so absence has to be tested with fs::exists.
std::string ReadHostFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Opens an existing file for reading only and returns INVALID_HANDLE_VALUE on failure, with the
// last error left for the caller to check. The caller closes the handle.
HANDLE OpenRead(const char* path) {
  return CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                     FILE_FLAG_SEQUENTIAL_SCAN | FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Collects the names in the order the search delivers them, so comparing the result with a list
// also checks the order. A search that finds nothing gives an empty list.
std::vector<std::string> FindAll(const char* pattern) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFileA(pattern, &data);
  if (h == INVALID_HANDLE_VALUE) return names;
  // The first call has already filled in an entry, so its name is stored before the next one is
  // asked for.
  do names.push_back(data.cFileName);
  while (FindNextFileA(h, &data));
  // The loop ends on any failure; only this code tells the normal end of the list from a real
  // error. It is read before FindClose, which might set another.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  EXPECT_TRUE(FindClose(h));
  return names;
}

}  // namespace

TEST(FileApi, ReadWriteSeekAndSize) {
  TempCurrentDir dir;
  HANDLE h = CreateFileA("data.bin", GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(h, "0123456789", 10, &n, nullptr));
  EXPECT_EQ(n, 10u);
  EXPECT_EQ(GetFileSize(h, nullptr), 10u);
  EXPECT_EQ(SetFilePointer(h, 4, nullptr, FILE_BEGIN), 4u);
  char buf[16] = {};
  // A read past the end is short but succeeds.
  ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
  // The file holds 10 bytes and the position was 4, so 6 of the 16 requested bytes are left.
  EXPECT_EQ(n, 6u);
  EXPECT_EQ(std::string(buf, n), "456789");
  ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
  // At the end of the file a read still succeeds, and a count of 0 is the only sign of the end.
  EXPECT_EQ(n, 0u);
  // A seek before the start fails and keeps the position.
  EXPECT_EQ(SetFilePointer(h, -11, nullptr, FILE_END), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
  // A move by 0 from the current position reports where the handle stands: still 10, where the
  // reads ended, so the refused seek to 10 - 11 = -1 moved nothing.
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 10u);
  EXPECT_EQ(SetFilePointer(h, -3, nullptr, FILE_END), 7u);
  // The move methods are 0, 1 and 2 (start, current, end), so 3 is refused.
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, 3), INVALID_SET_FILE_POINTER);
  EXPECT_TRUE(FlushFileBuffers(h));
  EXPECT_TRUE(CloseHandle(h));
  EXPECT_EQ(ReadHostFile("data.bin"), "0123456789");

  // Closed, null and invalid handles all fail.
  for (HANDLE bad : {h, static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE}) {
    // The value of h is stale here but was closed just above, with no handle opened in between
    // that could have been given the same value.
    EXPECT_FALSE(ReadFile(bad, buf, 1, &n, nullptr));
    EXPECT_EQ(GetFileSize(bad, nullptr), INVALID_FILE_SIZE);
    EXPECT_EQ(SetFilePointer(bad, 0, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  }
}

// The right to write comes from the access asked for at opening, not from the file: the host file
// itself is writable, yet a handle opened with GENERIC_READ refuses the write.
TEST(FileApi, AccessIsEnforced) {
  TempCurrentDir dir;
  WriteHostFile("r.txt", "abc");
  HANDLE h = OpenRead("r.txt");
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  EXPECT_FALSE(WriteFile(h, "x", 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseHandle(h);
  EXPECT_EQ(ReadHostFile("r.txt"), "abc");
}

TEST(FileApi, CreationDispositions) {
  TempCurrentDir dir;
  WriteHostFile("old.txt", "keep");
  // The rows share one folder and run in order. "old.txt" must keep its text until the last row,
  // where CREATE_ALWAYS empties it, so a new row that changes this file belongs after the ones
  // expecting "keep". An open that succeeds can still report ERROR_ALREADY_EXISTS, which is why
  // opens and error are separate columns.
  struct Case {
    const char* path;
    DWORD disposition;
    bool opens;
    DWORD error;
    const char* contentAfter;  // of the path, null when it must not exist
  } cases[] = {
      {"old.txt", CREATE_NEW, false, ERROR_FILE_EXISTS, "keep"},
      {"old.txt", OPEN_EXISTING, true, ERROR_SUCCESS, "keep"},
      {"old.txt", OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS, "keep"},
      {"missing.txt", OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND, nullptr},
      {"nodir\\x.txt", CREATE_ALWAYS, false, ERROR_PATH_NOT_FOUND, nullptr},
      {"new.txt", CREATE_NEW, true, ERROR_SUCCESS, ""},
      {"new2.txt", OPEN_ALWAYS, true, ERROR_SUCCESS, ""},
      {"old.txt", CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " disposition " + std::to_string(c.disposition));
    // A value no row expects: the rows with ERROR_SUCCESS pass only if a successful open really
    // resets the last error instead of leaving it alone.
    SetLastError(12345);
    HANDLE h = CreateFileA(c.path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, c.disposition,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
    EXPECT_EQ(GetLastError(), c.error);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    std::string host = c.path;
    // The host separates folders with '/'. Left as "nodir\x.txt", the name would be a single
    // component there and the check for absence would look in the wrong place. The paths in the
    // table are ASCII, so replacing byte by byte cannot split a character.
    for (char& ch : host) if (ch == '\\') ch = '/';
    if (c.contentAfter) {
      EXPECT_EQ(ReadHostFile(host), c.contentAfter);
    } else {
      EXPECT_FALSE(fs::exists(host));
    }
  }
  EXPECT_EQ(CreateFileA(nullptr, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  fs::create_directory("folder");
  // A folder cannot be opened as a file, and the error is access denied rather than not found.
  EXPECT_EQ(OpenRead("folder"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST(FileApi, ComponentsMatchWithoutCase) {
  TempCurrentDir dir;
  WriteHostFile("Data/Sub/File.TXT", "content");
  HANDLE h = OpenRead("data\\SUB\\file.txt");
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  char buf[8];
  DWORD n = 0;
  ASSERT_TRUE(ReadFile(h, buf, 7, &n, nullptr));
  EXPECT_EQ(std::string(buf, n), "content");
  CloseHandle(h);
  // Mixed separators and an absolute Windows path on drive "Z:".
  std::string abs = dir.WindowsPath() + "\\DATA/sub\\FILE.txt";
  // Only the folder part comes from the real path; the rest is spelled in another case and with
  // both kinds of separator, so each component has to be looked up on its own.
  h = OpenRead(abs.c_str());
  EXPECT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  // A new file goes into the existing folders, under the name given.
  h = CreateFileA("DATA\\sub\\New.Txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  // Existing folders keep their spelling on disk while the new file takes the one passed in, so
  // "DATA\sub\New.Txt" ends up as Data/Sub/New.Txt.
  EXPECT_TRUE(fs::exists("Data/Sub/New.Txt"));
  // The cache follows a folder renamed behind its back.
  fs::rename("Data", "dAtA");
  h = OpenRead("data\\sub\\file.txt");
  EXPECT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  // Other drives do not exist here.
  EXPECT_EQ(OpenRead("C:\\Data\\Sub\\File.TXT"), INVALID_HANDLE_VALUE);
}

TEST(FileApi, ShiftJisTrailBackslashDoesNotSplit) {
  TempCurrentDir dir;
  // "表" is 0x95 0x5C and "ソ" is 0x83 0x5C: the second byte is a backslash.
  ASSERT_EQ(std::string("表"), "\x95\x5C");
  // These two checks guard the rest of the test: if the compiler stored narrow literals as UTF-8,
  // no trail byte would be 0x5C and the calls below would no longer exercise the case.
  ASSERT_EQ(std::string("ソ"), "\x83\x5C");
  ASSERT_TRUE(CreateDirectoryA("表示", nullptr));
  HANDLE h = CreateFileA("表示\\ソース.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD n;
  WriteFile(h, "x", 1, &n, nullptr);
  CloseHandle(h);
  EXPECT_TRUE(fs::exists(fs::path(u8"表示") / fs::path(u8"ソース.txt")));
  EXPECT_EQ(FindAll("表示\\*.txt"), std::vector<std::string>{"ソース.txt"});
  // The byte before '*' is 0x5C. A search that split at bytes would look for "*" in a folder named
  // by the lone lead byte 0x83 instead of matching names that begin with "ソ".
  EXPECT_EQ(FindAll("表示\\ソ*"), std::vector<std::string>{"ソース.txt"});
  EXPECT_TRUE(MoveFileA("表示\\ソース.txt", "表示\\表.txt"));
  EXPECT_TRUE(fs::exists(fs::path(u8"表示") / fs::path(u8"表.txt")));
  EXPECT_TRUE(DeleteFileA("表示\\表.txt"));
  // Bytes that are no Shift-JIS text cannot name a file.
  EXPECT_EQ(CreateFileA("bad\x83\x2F.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr),
            INVALID_HANDLE_VALUE);
  // 0x83 opens a two-byte character, but 0x2F is below the range of trail bytes, which starts at
  // 0x40. The name is refused as a whole; the 0x2F is not taken as a '/' separator.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
}

TEST(FileApi, MoveAndDelete) {
  TempCurrentDir dir;
  WriteHostFile("a.txt", "A");
  WriteHostFile("b.txt", "B");
  // The clash is found without regard to case: "B.TXT" meets the existing b.txt, and without the
  // replace flag both files stay as they were.
  EXPECT_FALSE(MoveFileA("a.txt", "B.TXT"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(ReadHostFile("b.txt"), "B");
  EXPECT_TRUE(MoveFileA("A.txt", "c.txt"));
  EXPECT_EQ(ReadHostFile("c.txt"), "A");
  EXPECT_FALSE(fs::exists("a.txt"));
  EXPECT_FALSE(MoveFileA("missing.txt", "d.txt"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_TRUE(MoveFileExA("c.txt", "b.txt", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(ReadHostFile("b.txt"), "A");
  EXPECT_TRUE(DeleteFileA("B.txt"));
  // The delete above, spelled "B.txt", already removed b.txt, so this one finds nothing.
  EXPECT_FALSE(DeleteFileA("b.txt"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  fs::create_directory("d");
  EXPECT_FALSE(DeleteFileA("d"));
}

// MOVEFILE_WRITE_THROUGH syncs the target's folder, and the source's when it is
// another one; a plain move syncs nothing.
TEST(FileApi, WriteThroughMovesSyncTheirFolders) {
  TempCurrentDir dir;
  WriteHostFile("a.txt", "A");
  fs::create_directory("sub");
  // The rows form a chain, each moving the file the row before it produced, so they cannot be
  // reordered. In the last row the folders differ, and both the current folder and "sub" are
  // synced, which gives 2.
  struct Case {
    const char *from, *to;
    DWORD flags;
    uint64_t syncs;
  } cases[] = {
      {"a.txt", "b.txt", MOVEFILE_REPLACE_EXISTING, 0},
      {"b.txt", "c.txt", MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH, 1},
      {"c.txt", "sub\\d.txt", MOVEFILE_WRITE_THROUGH, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    // The counter runs on through the whole process, so only the difference across one move means
    // anything.
    const uint64_t before = win32::test::DirectorySyncCount();
    EXPECT_TRUE(MoveFileExA(c.from, c.to, c.flags));
    EXPECT_EQ(win32::test::DirectorySyncCount() - before, c.syncs);
  }
  EXPECT_EQ(ReadHostFile("sub/d.txt"), "A");
}

TEST(FileApi, DirectoriesAndCurrentDirectory) {
  TempCurrentDir dir;
  EXPECT_TRUE(CreateDirectoryA("Save", nullptr));
  EXPECT_FALSE(CreateDirectoryA("save", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // Only the last component is created; a missing parent is an error of its own, not something to
  // fill in.
  EXPECT_FALSE(CreateDirectoryA("a\\b", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_TRUE(CreateDirectoryA("SAVE\\sub", nullptr));
  EXPECT_TRUE(fs::is_directory("Save/sub"));

  ASSERT_TRUE(SetCurrentDirectoryA("save\\SUB"));
  char buf[MAX_PATH];
  DWORD n = GetCurrentDirectoryA(MAX_PATH, buf);
  // The folder is reported as spelled on disk, "Save\sub", although it was entered as "save\SUB".
  EXPECT_EQ(std::string(buf, n), dir.WindowsPath() + "\\Save\\sub");
  EXPECT_EQ(GetCurrentDirectoryA(3, buf), n + 1);  // too small: the size needed
  EXPECT_TRUE(SetCurrentDirectoryA(".."));
  EXPECT_FALSE(SetCurrentDirectoryA("nothing"));
  // One step up from Save/sub, and the failed change to "nothing" left the folder where it was.
  // Asking the host shows that the layer moves the real current folder of the process.
  EXPECT_EQ(fs::current_path(), dir.Path() / "Save");
}

TEST(FileApi, FindWithWildcards) {
  TempCurrentDir dir;
  WriteHostFile("d/a.txt", "1");
  WriteHostFile("d/B.TXT", "22");
  WriteHostFile("d/c.dat", "333");
  fs::create_directory("d/Sub");
  // The expected lists are ordered without regard to case: a plain byte order would put "B.TXT"
  // before "a.txt".
  EXPECT_EQ(FindAll("d\\*.txt"), (std::vector<std::string>{"a.txt", "B.TXT"}));
  EXPECT_EQ(FindAll("D\\?.dat"), std::vector<std::string>{"c.dat"});
  EXPECT_EQ(FindAll("d\\*"), (std::vector<std::string>{".", "..", "a.txt", "B.TXT", "c.dat", "Sub"}));
  // "*.*" matches every entry, even "Sub", which has no dot.
  EXPECT_EQ(FindAll("d\\*.*"), (std::vector<std::string>{".", "..", "a.txt", "B.TXT", "c.dat", "Sub"}));
  EXPECT_EQ(FindAll("d\\s*"), std::vector<std::string>{"Sub"});
  // Without wildcards: the real spelling of one file or folder.
  EXPECT_EQ(FindAll("D\\b.txt"), std::vector<std::string>{"B.TXT"});
  EXPECT_EQ(FindAll("d\\SUB"), std::vector<std::string>{"Sub"});

  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFileA("d\\c.dat", &data);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.nFileSizeLow, 3u);
  EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
  FindClose(h);
  h = FindFirstFileA("d\\Sub", &data);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_NE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
  FindClose(h);

  // The folder exists but holds no match, which is file not found; the missing folder below gives
  // path not found.
  EXPECT_EQ(FindFirstFileA("d\\*.png", &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(FindFirstFileA("nodir\\*", &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
}

namespace {

std::string Repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

}  // namespace

TEST(FileApi, FullPathNames) {
  TempCurrentDir dir;
  std::string cwd = dir.WindowsPath();
  struct Case {
    // The result is worked out from the text alone, since none of these files or folders exist.
    // Slashes become backslashes, repeated ones merge, and ".." stops at the root. The two rows
    // that climb out to "Z:\" go 4 and 75 - 70 = 5 levels above the current folder, so they need a
    // temporary folder no deeper than 4 levels.
    std::string in, out, part;  // part: the file part, empty when there is none
  } cases[] = {
      {"a.txt", cwd + "\\a.txt", "a.txt"},
      {"sub/x\\..\\y.txt", cwd + "\\sub\\y.txt", "y.txt"},
      {".\\a\\\\b\\", cwd + "\\a\\b\\", ""},
      {"Z:\\p\\.\\q\\..\\r", "Z:\\p\\r", "r"},
      {"z:/p//q", "Z:\\p\\q", "q"},
      {"\\top.txt", "Z:\\top.txt", "top.txt"},
      {"Z:\\..\\..", "Z:\\", ""},
      {"C:\\x\\y", "C:\\x\\y", "y"},
      // "ソ" ends in 0x5C: one component, folded away by "..".
      {"ソ\\..\\b", cwd + "\\b", "b"},
      {"表\\ソ", cwd + "\\表\\ソ", "ソ"},
      {"..\\..\\..\\..\\b", "Z:\\b", "b"},
      {"a\\b\\..\\", cwd + "\\a\\", ""},
      {"a\\.\\..\\.\\c\\\\d", cwd + "\\c\\d", "d"},
      {"\\\\srv\\share\\..\\x", "\\\\srv\\x", "x"},
      // A lead byte with nothing after it is a byte of its own.
      {"a\\\x95", cwd + "\\a\\\x95", "\x95"},
      // Deeper than any ordinary path, then most of the way back out.
      {Repeat("d\\", 70) + Repeat("..\\", 67) + "e", cwd + Repeat("\\d", 3) + "\\e", "e"},
      {Repeat("d\\", 70) + Repeat("..\\", 75) + "e", "Z:\\e", "e"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    char buf[MAX_PATH];
    LPSTR part = nullptr;
    DWORD n = GetFullPathNameA(c.in.c_str(), MAX_PATH, buf, &part);
    EXPECT_EQ(std::string(buf, n), c.out);
    if (c.part.empty()) {
      EXPECT_EQ(part, nullptr);
    } else {
      ASSERT_NE(part, nullptr);
      EXPECT_EQ(std::string(part), c.part);
    }
  }
  char small[4];
  // When the buffer is too small the size needed comes back: the folder, one backslash, the 5
  // characters of "a.txt" and the terminator, hence 1 + 5 + 1 = 7 more than the folder's length.
  EXPECT_EQ(GetFullPathNameA("a.txt", sizeof small, small, nullptr), cwd.size() + 7);
  EXPECT_EQ(GetFullPathNameA("", MAX_PATH, small, nullptr), 0u);
}

// Relative paths join the current folder however it was changed: through the
// layer or by a plain host call behind its back.
TEST(FileApi, FullPathNamesFollowTheCurrentFolder) {
  TempCurrentDir dir;
  const std::string cwd = dir.WindowsPath();
  const std::filesystem::path wide = dir.Path() / std::filesystem::path(u8"表");
  std::filesystem::create_directories(wide);
  std::filesystem::create_directories(dir.Path() / "b");
  // The order of the steps matters: the last one changes the folder on the host side right after a
  // change through the layer, so a folder remembered from SetCurrentDirectoryA would show up as a
  // wrong answer.
  const struct {
    const char* what;
    std::filesystem::path host;  // empty: SetCurrentDirectoryA(windows)
    std::string windows;
  } steps[] = {
      {"start", dir.Path(), cwd},
      {"a folder below", dir.Path() / "b", cwd + "\\b"},
      {"a folder with a Japanese name", wide, cwd + "\\表"},
      {"back up", dir.Path(), cwd},
      {"through the layer", {}, cwd + "\\表"},
      {"again behind its back", dir.Path() / "b", cwd + "\\b"},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.host.empty()) {
      ASSERT_TRUE(SetCurrentDirectoryA(s.windows.c_str()));
    } else {
      std::filesystem::current_path(s.host);
    }
    char buf[MAX_PATH];
    const DWORD n = GetFullPathNameA("x.txt", MAX_PATH, buf, nullptr);
    EXPECT_EQ(std::string(buf, n), s.windows + "\\x.txt");
    const DWORD m = GetCurrentDirectoryA(MAX_PATH, buf);
    EXPECT_EQ(std::string(buf, m), s.windows);
  }
}

TEST(FileApi, HostPathsComeBackOnDriveZ) {
  EXPECT_EQ(win32::HostToWindowsPath("/"), "Z:\\");
  EXPECT_EQ(win32::HostToWindowsPath("/tmp/a b"), "Z:\\tmp\\a b");
  EXPECT_EQ(win32::HostToWindowsPath(U8(u8"/d/表示")), "Z:\\d\\表示");
  // What code page 932 cannot hold comes back escaped, not replaced.
  EXPECT_EQ(win32::HostToWindowsPath("/x/\xC3\xA9"), "Z:\\x\\\xFF" "0000E9");

  char buf[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, buf, MAX_PATH);
  ASSERT_GT(n, 3u);
  std::string path(buf, n);
  EXPECT_EQ(path.substr(0, 3), "Z:\\");
  EXPECT_NE(path.find("test_platform"), std::string::npos);
  // Truncated: terminated, the buffer size returned, ERROR_INSUFFICIENT_BUFFER.
  char small[6];
  // The 6 bytes hold 5 characters and the terminator, so a return value equal to the buffer size
  // means the path was cut.
  EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), sizeof small);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(std::string(small), path.substr(0, 5));
}

// Host folders whose names code page 932 cannot hold (accents, characters whose
// code page 932 form reads back as another one, bytes that are not UTF-8, a
// backslash inside a name) reach the engine escaped, and every call that takes
// the escaped path reaches the same host file.
TEST(FileApi, HostNamesOutsideShiftJisSurviveTheRoundTrip) {
  struct Case {
    const char* name;
    std::string host;
    // An escape is the byte 0xFF and six hexadecimal digits of the code point: U+00E9 becomes 0xFF
    // "0000E9". A byte that is not UTF-8 appears as 0xDC00 plus its value, so 0xC3 gives "00DCC3".
    // The literals are split after \xFF because the compiler would otherwise read the digits that
    // follow as part of the same hex escape.
    std::string windows;
  } cases[] = {
      {"accent", U8(u8"jos\u00e9"), "jos\xFF" "0000E9"},
      {"yen sign", U8(u8"\u00a5x"), "\xFF" "0000A5x"},
      {"em dash", U8(u8"a\u2014b"), "a\xFF" "002014b"},
      {"wave dash", U8(u8"\u301c"), "\xFF" "00301C"},
      {"emoji", U8(u8"\U0001F600"), "\xFF" "01F600"},
      {"not utf-8", "bad\xFF\xC3", "bad\xFF" "00DCFF\xFF" "00DCC3"},
      {"backslash in a name", "a\\b", "a\xFF" "00005Cb"},
      {"shift-jis text stays", U8(u8"表示"), "表示"},
  };
  TempCurrentDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = dir.Path() / c.host;
    WriteHostFile(folder / "f.txt", "inside");
    const std::string windows = win32::HostToWindowsPath(folder.string());
    EXPECT_EQ(windows, win32::HostToWindowsPath(dir.Path().string()) + "\\" + c.windows);
    std::string host;
    ASSERT_TRUE(win32::ResolveHostPath(windows, &host));
    EXPECT_EQ(host, folder.string());
    // Spelled as on disk, the path needs no look at the disk to name the same file.
    std::string exact;
    // This lookup is given the exact spelling, "f.txt"; the open further down uses "F.TXT" and so
    // needs the match without case.
    ASSERT_TRUE(win32::ExactHostPath(windows + "\\f.txt", &exact));
    EXPECT_EQ(exact, (folder / "f.txt").string());
    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExA((windows + "\\f.txt").c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(data.nFileSizeLow, 6u);
    // Opening, listing and the current directory all go through the escape.
    HANDLE h = OpenRead((windows + "\\F.TXT").c_str());
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    // Lists the parent of the case's folder. Folders of earlier cases are still there, so the name
    // is searched for instead of comparing the whole list.
    std::vector<std::string> found = FindAll((windows + "\\..\\*").c_str());
    EXPECT_NE(std::find(found.begin(), found.end(), c.windows), found.end());
    ASSERT_TRUE(SetCurrentDirectoryA(windows.c_str()));
    char cwd[MAX_PATH];
    DWORD n = GetCurrentDirectoryA(MAX_PATH, cwd);
    EXPECT_EQ(std::string(cwd, n), windows);
    // The relative name is opened by the host, so it is found only if the layer moved the process
    // itself into the escaped folder.
    EXPECT_EQ(ReadHostFile("f.txt"), "inside");
    ASSERT_TRUE(SetCurrentDirectoryA(win32::HostToWindowsPath(dir.Path().string()).c_str()));
  }
}

TEST(FileApi, SplitPath) {
  // In each row the four parts joined together give the input again. The extension starts at the
  // last dot of the last component: "file.tar.gz" splits into "file.tar" and ".gz", while the dot
  // in "a.dir\file" belongs to the folder and leaves the extension empty.
  struct Case {
    const char *in, *drive, *dir, *fname, *ext;
  } cases[] = {
      {"Z:\\game\\bin\\app.exe", "Z:", "\\game\\bin\\", "app", ".exe"},
      {"dir/sub/file.tar.gz", "", "dir/sub/", "file.tar", ".gz"},
      {"noext", "", "", "noext", ""},
      {"a.dir\\file", "", "a.dir\\", "file", ""},
      {"\\\\", "", "\\\\", "", ""},
      // The 0x5C of "表" and "ソ" is no separator.
      {"表\\ソ.txt", "", "表\\", "ソ", ".txt"},
      {"ソ", "", "", "ソ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    char drive[_MAX_DRIVE], d[_MAX_DIR], f[_MAX_FNAME], e[_MAX_EXT];
    _splitpath(c.in, drive, d, f, e);
    EXPECT_STREQ(drive, c.drive);
    EXPECT_STREQ(d, c.dir);
    EXPECT_STREQ(f, c.fname);
    EXPECT_STREQ(e, c.ext);
  }
  char f[_MAX_FNAME];
  // Parts that are not wanted may be passed as null.
  _splitpath("x\\y.z", nullptr, nullptr, f, nullptr);
  EXPECT_STREQ(f, "y");
}

TEST(FileApi, CommandLine) {
  // Read first, because the calls below replace the command line for the whole process and nothing
  // here restores it.
  std::string initial = GetCommandLineA();
  EXPECT_NE(initial.find("test_platform"), std::string::npos);
  std::string sjisChar = U8(u8"表");
  const char* args[] = {"/opt/my game/app", "SCRIPT_TOOL_EXECUTE", sjisChar.c_str()};
  // Arguments come in as UTF-8 and are joined with single spaces in code page 932. Only the one
  // containing a space is put in quotes.
  win32::SetCommandLineFromArgs(3, args);
  EXPECT_STREQ(GetCommandLineA(), "\"/opt/my game/app\" SCRIPT_TOOL_EXECUTE 表");
  // A line given as a whole is kept as it is, including its two spaces.
  win32::SetCommandLine("a  b");
  EXPECT_STREQ(GetCommandLineA(), "a  b");
}

// One call gives what GetFileSize, GetFileTime and GetFileAttributesExA give of
// an open file, and sees a change made through another handle.
TEST(FileApi, FileInformationByHandle) {
  TempCurrentDir dir;
  WriteFile(dir.Path() / "a.bin", "0123456789");
  WriteFile(dir.Path() / "b.bin", "x");
  HANDLE h = CreateFileA("a.bin", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  HANDLE same = CreateFileA("A.BIN", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  HANDLE other = CreateFileA("b.bin", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  ASSERT_NE(same, INVALID_HANDLE_VALUE);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  auto read = [](HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info;
    EXPECT_TRUE(GetFileInformationByHandle(file, &info));
    return info;
  };
  // Joins the two 32-bit halves into one number, so that times can be compared in one step.
  auto units = [](const FILETIME& t) { return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
  // Compares three ways of asking about the same file; the times only have to agree with each
  // other, while the size is also checked against a known value. An ASSERT that fails in here
  // leaves only this lambda, and the test goes on.
  auto check = [&](const char* step, uint32_t size) {
    SCOPED_TRACE(step);
    const BY_HANDLE_FILE_INFORMATION info = read(h);
    FILETIME change, access, write;
    ASSERT_TRUE(GetFileTime(h, &change, &access, &write));
    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExA("a.bin", GetFileExInfoStandard, &data));
    EXPECT_EQ(info.nFileSizeLow, size);
    EXPECT_EQ(info.nFileSizeHigh, 0u);
    EXPECT_EQ(info.nFileSizeLow, GetFileSize(h, nullptr));
    EXPECT_EQ(units(info.ftCreationTime), units(change));
    EXPECT_EQ(units(info.ftLastWriteTime), units(write));
    EXPECT_EQ(units(info.ftLastWriteTime), units(data.ftLastWriteTime));
    EXPECT_EQ(units(info.ftCreationTime), units(data.ftCreationTime));
    EXPECT_EQ(info.dwFileAttributes, data.dwFileAttributes);
    EXPECT_EQ(info.nNumberOfLinks, 1u);
  };
  check("as written", 10);
  // A change made behind the handle's back, with a write time far from the first.
  WriteFile(dir.Path() / "a.bin", "0123456789abcdef");
  std::filesystem::last_write_time(dir.Path() / "a.bin",
                                   std::filesystem::file_time_type::clock::now() - std::chrono::hours(48));
  // The handle has been open since before the rewrite, so 16 instead of 10 shows that the size is
  // read from the file at each call and not kept from opening.
  check("rewritten", 16);
  // The file index names the file: the same for two handles to it, another for another file.
  const BY_HANDLE_FILE_INFORMATION a = read(h), a2 = read(same), b = read(other);
  EXPECT_EQ(a.nFileIndexLow, a2.nFileIndexLow);
  EXPECT_EQ(a.nFileIndexHigh, a2.nFileIndexHigh);
  EXPECT_EQ(a.dwVolumeSerialNumber, a2.dwVolumeSerialNumber);
  // Both halves are compared as a pair, because two different files may well share one half of the
  // index.
  EXPECT_NE(std::make_pair(a.nFileIndexHigh, a.nFileIndexLow), std::make_pair(b.nFileIndexHigh, b.nFileIndexLow));
  EXPECT_TRUE(CloseHandle(h));
  EXPECT_TRUE(CloseHandle(same));
  EXPECT_TRUE(CloseHandle(other));
  BY_HANDLE_FILE_INFORMATION info;
  for (HANDLE bad : {h, static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE}) {
    EXPECT_FALSE(GetFileInformationByHandle(bad, &info));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  }
}
