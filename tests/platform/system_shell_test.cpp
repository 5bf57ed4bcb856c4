#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "platform/win32/shell.h"
#include "platform/win32/system_info.h"

TEST(SystemInfo, FixedNtVersion) {
  OSVERSIONINFOEXA ex = {};
  ex.dwOSVersionInfoSize = sizeof ex;
  ASSERT_TRUE(GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&ex)));
  EXPECT_EQ(ex.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
  EXPECT_EQ(ex.dwMajorVersion, 5u);
  EXPECT_EQ(ex.dwMinorVersion, 1u);
  EXPECT_EQ(ex.wServicePackMajor, 3);
  OSVERSIONINFOA plain = {};
  plain.dwOSVersionInfoSize = sizeof plain;
  ASSERT_TRUE(GetVersionExA(&plain));
  EXPECT_STREQ(plain.szCSDVersion, "Service Pack 3");
  plain.dwOSVersionInfoSize = 12;
  EXPECT_FALSE(GetVersionExA(&plain));
  EXPECT_EQ(GetVersion() & 0x80000000u, 0u);
  EXPECT_EQ(GetVersion() & 0xFFFF, 0x0105u);
}

TEST(SystemInfo, MemoryFiguresAreReal) {
  MEMORYSTATUS ms;
  GlobalMemoryStatus(&ms);
  EXPECT_EQ(ms.dwLength, sizeof ms);
  EXPECT_GT(ms.dwTotalPhys, SIZE_T(16) << 20);
  EXPECT_LE(ms.dwAvailPhys, ms.dwTotalPhys);
  EXPECT_LE(ms.dwMemoryLoad, 100u);
  EXPECT_GE(ms.dwTotalPageFile, ms.dwTotalPhys);
  EXPECT_LT(ms.dwAvailVirtual, ms.dwTotalVirtual);
}

TEST(Shell, AppDataFolderFollowsXdgDataHome) {
  const char* old = getenv("XDG_DATA_HOME");
  std::string saved = old ? old : "";
  const char* oldHome = getenv("HOME");
  std::string savedHome = oldHome ? oldHome : "";
  setenv("XDG_DATA_HOME", "/tmp/xdg data", 1);
  LPITEMIDLIST list = nullptr;
  ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_APPDATA, &list), S_OK);
  char path[MAX_PATH];
  ASSERT_TRUE(SHGetPathFromIDListA(list, path));
  EXPECT_STREQ(path, "Z:\\tmp\\xdg data");
  LPMALLOC malloc = nullptr;
  ASSERT_EQ(SHGetMalloc(&malloc), S_OK);
  malloc->Free(list);

  setenv("HOME", "/home/someone", 1);
  unsetenv("XDG_DATA_HOME");
  ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_APPDATA, &list), S_OK);
  ASSERT_TRUE(SHGetPathFromIDListA(list, path));
  EXPECT_STREQ(path, "Z:\\home\\someone\\.local\\share");
  malloc->Free(list);
  EXPECT_NE(SHGetSpecialFolderLocation(nullptr, 0x0005, &list), S_OK);
  if (old) setenv("XDG_DATA_HOME", saved.c_str(), 1);
  if (oldHome) setenv("HOME", savedHome.c_str(), 1);
}

TEST(Shell, OpenFileDialogAnswersCancelled) {
  char file[MAX_PATH] = "x.txt";
  OPENFILENAMEA ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFile = file;
  ofn.nMaxFile = MAX_PATH;
  ofn.lpstrTitle = "開く";
  EXPECT_FALSE(GetOpenFileNameA(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
}
