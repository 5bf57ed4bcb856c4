#include "foundation/path_utils.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "foundation/file_finder.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

TEST(PathUtils, AbsoluteAndFull) {
  EXPECT_TRUE(IsAbsolutePath("Z:\\x"));
  EXPECT_TRUE(IsAbsolutePath("\\\\srv"));
  EXPECT_FALSE(IsAbsolutePath("a"));
  EXPECT_FALSE(IsAbsolutePath("dir\\file"));
  EXPECT_FALSE(IsAbsolutePath("\x81:x"));  // the colon is the pair's second byte
  EXPECT_EQ(GetFullPath(""), "");
  EXPECT_EQ(GetFullPath("Z:/a//b"), "Z:\\a\\b");
  TempCurrentDir dir;
  EXPECT_EQ(GetFullPath("cfg\\init.ini"), dir.WindowsPath() + "\\cfg\\init.ini");
}

TEST(PathUtils, GetPathDirectory) {
  struct Case {
    const char *in, *out;
  } cases[] = {
      {"dir\\sub\\file.txt", "dir\\sub"},
      {"dir\\sub\\", "dir"},
      {"file.txt", "file.txt"},
      {"\\file.txt", "\\file.txt"},
      {"\x95\x5C", "\x95\x5C"},  // the only backslash is the pair's second byte
      {"dir/sub//x", "dir\\sub"},
      {"表\\ソ", "表"},
      {"Z:\\a", "Z:"},
  };
  for (const Case& c : cases) EXPECT_EQ(GetPathDirectory(c.in), c.out) << c.in;
}

TEST(PathUtils, SplitPathAndFileName) {
  struct Case {
    const char *in, *dir, *file, *name, *ext;
  } cases[] = {
      {"Z:\\game\\save\\save001.sav", "Z:\\game\\save", "save001.sav", "save001", "sav"},
      {"a.tar.gz", "", "a.tar.gz", "a.tar", "gz"},
      {"\\\\", "\\\\", "", "", ""},
      {"ソ\\表.txt", "ソ", "表.txt", "表", "txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    std::string d, f, n, e;
    SplitPath(c.in, d, f);
    EXPECT_EQ(d, c.dir);
    EXPECT_EQ(f, c.file);
    SplitFileName(c.in, n, e);
    EXPECT_EQ(n, c.name);
    EXPECT_EQ(e, c.ext);
  }
}

TEST(PathUtils, ModulePathAndDirectory) {
  std::string path = GetModulePath();
  std::string dir = GetModuleDirectory();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(path.substr(0, dir.size() + 1), dir + "\\");
  EXPECT_NE(path.find("test_foundation"), std::string::npos);
  TempCurrentDir temp;
  EXPECT_TRUE(SetCurrentDir(dir));
  EXPECT_EQ(GetFullPath("x"), dir + "\\x");
}

TEST(PathUtils, DirectoriesAndExistence) {
  TempCurrentDir dir;
  EXPECT_FALSE(CreateDir(""));
  EXPECT_TRUE(CreateDir("one"));
  EXPECT_TRUE(CreateDir("one"));  // exists already
  EXPECT_TRUE(MakeDirectories("a\\b\\表\\c"));
  EXPECT_TRUE(fs::is_directory(fs::path("a/b") / fs::path(u8"表") / "c"));
  EXPECT_TRUE(MakeDirectories(dir.WindowsPath() + "\\x\\\\y\\"));
  EXPECT_TRUE(fs::is_directory("x/y"));
  EXPECT_TRUE(CFileFinder::Exists("A\\B"));
  EXPECT_TRUE(CFileFinder::Exists("a\\*"));
  EXPECT_FALSE(CFileFinder::Exists("a\\*.txt"));
  WriteFile("a/n.txt", "1");
  EXPECT_TRUE(CFileFinder::Exists("a\\*.TXT"));
  CFileFinder finder;
  WIN32_FIND_DATAA data;
  EXPECT_TRUE(finder.FindFirst("a\\N.txt", &data));
  EXPECT_STREQ(data.cFileName, "n.txt");
  EXPECT_FALSE(finder.FindFirst("a\\zzz", &data));
  finder.Close();
}

TEST(PathUtils, UserDataDirectory) {
  setenv("XDG_DATA_HOME", "/tmp/xdg-test", 1);
  SetSettingStringReader(nullptr);
  EXPECT_EQ(GetUserDataDirectory(), "Z:\\tmp\\xdg-test\\");
  SetSettingStringReader([](const char* key) {
    return std::string(key) == "UserDataDirectory" ? std::string("\\Maker\\Game") : std::string();
  });
  EXPECT_EQ(GetUserDataDirectory(), "Z:\\tmp\\xdg-test\\Maker\\Game");
  SetSettingStringReader(nullptr);
  EXPECT_EQ(GetSpecialFolderPath(0x0005), "");
  EXPECT_EQ(ShowOpenFileDialog(nullptr, "Text\0*.txt\0", "txt", "", "a.txt", "Open"), "");
}
