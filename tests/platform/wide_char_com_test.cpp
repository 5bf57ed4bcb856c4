// Wide strings from Shift-JIS, and the class registry behind CoCreateInstance.
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/com.h"
#include "platform/win32/last_error.h"
#include "platform/win32/wide_char.h"

namespace {

TEST(WideChar, MultiByteToWideCharConvertsShiftJisAsTheSystemCodePage) {
  struct Case {
    const char* name;
    std::string text;
    int size;
    std::wstring expected;  // including a converted terminator
  };
  const Case cases[] = {
      {"ASCII with its terminator", "movie\\a.mpg", -1, std::wstring(L"movie\\a.mpg") + L'\0'},
      {"Japanese with its terminator", "ムービー\\開幕.mpg", -1, std::wstring(L"ムービー\\開幕.mpg") + L'\0'},
      {"a counted part, no terminator", "abcdef", 3, L"abc"},
      {"half-width katakana", "\xB1\xB2", 2, L"\xFF71\xFF72"},
      {"a lead byte without its trail byte", "a\x82", 2, L"a?"},
      {"an escape beside a stray byte", "\xFF" "0000E9\x82", 8, L"\xE9?"},
      {"an embedded terminator", std::string("a\0b", 3), 3, std::wstring(L"a") + L'\0' + L"b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (UINT codePage : {CP_ACP, 932u}) {
      const int needed = MultiByteToWideChar(codePage, 0, c.text.c_str(), c.size, nullptr, 0);
      EXPECT_EQ(needed, int(c.expected.size()));
      WCHAR wide[64];
      std::fill(std::begin(wide), std::end(wide), L'#');
      const int written = MultiByteToWideChar(codePage, 0, c.text.c_str(), c.size, wide, 64);
      ASSERT_EQ(written, int(c.expected.size()));
      EXPECT_EQ(std::wstring(wide, written), c.expected);
      EXPECT_EQ(wide[written], L'#');  // nothing written past the result
    }
  }
}

TEST(WideChar, MultiByteToWideCharFailuresSetTheLastError) {
  WCHAR wide[4] = {L'x', L'x', L'x', L'x'};
  struct Case {
    const char* name;
    UINT codePage;
    const char* text;
    int size;
    int capacity;
    DWORD error;
  };
  const Case cases[] = {
      {"another code page", 65001u, "a", -1, 4, ERROR_INVALID_PARAMETER},
      {"null text", CP_ACP, nullptr, -1, 4, ERROR_INVALID_PARAMETER},
      {"size 0", CP_ACP, "a", 0, 4, ERROR_INVALID_PARAMETER},
      {"a result that does not fit", CP_ACP, "abcd", -1, 4, ERROR_INSUFFICIENT_BUFFER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(c.codePage, 0, c.text, c.size, wide, c.capacity), 0);
    EXPECT_EQ(GetLastError(), DWORD(c.error));
  }
  // A caller that ignores the failure holds an empty string, not four stray units.
  EXPECT_EQ(wide[0], L'\0');
}

TEST(WideChar, WideToSjisGivesBackTheEnginesBytes) {
  const std::string sjis = "Z:\\ゲーム\\ムービー\\ｱｲ01.mpg";
  WCHAR wide[64];
  ASSERT_GT(MultiByteToWideChar(CP_ACP, 0, sjis.c_str(), -1, wide, 64), 0);
  std::string back = "junk";
  ASSERT_TRUE(win32::WideToSjis(wide, &back));
  EXPECT_EQ(back, sjis);
  EXPECT_TRUE(win32::WideToSjis(L"", &back));
  EXPECT_EQ(back, "");
  // A character Shift-JIS cannot hold comes back as the path layer's escape,
  // so a host folder named outside Shift-JIS still opens.
  ASSERT_TRUE(win32::WideToSjis(L"a\x0E01", &back));  // Thai
  EXPECT_EQ(back, "a\xFF" "000E01");
  WCHAR again[16];
  ASSERT_GT(MultiByteToWideChar(CP_ACP, 0, back.c_str(), -1, again, 16), 0);
  EXPECT_EQ(std::wstring(again), std::wstring(L"a\x0E01"));
  EXPECT_FALSE(win32::WideToSjis(L"a\xD800", &back));  // a lone surrogate
}

TEST(WideChar, WideCharToMultiByteWritesUtf8) {
  struct Case {
    const char* name;
    std::wstring wide;
    int size;
    std::string expected;
  };
  const Case cases[] = {
      {"Japanese with its terminator", L"ログ\\日本語", -1, std::string("\xE3\x83\xAD\xE3\x82\xB0\\\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 16) + '\0'},
      {"a counted part", L"abcdef", 2, "ab"},
      {"beyond the basic plane", L"\x1F600", 1, "\xF0\x9F\x98\x80"},
      {"a lone surrogate", L"a\xD800" L"b", 3, "a?b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int needed = WideCharToMultiByte(CP_UTF8, 0, c.wide.c_str(), c.size, nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(needed, int(c.expected.size()));
    char text[32];
    std::fill(std::begin(text), std::end(text), '#');
    const int written = WideCharToMultiByte(CP_UTF8, 0, c.wide.c_str(), c.size, text, 32, nullptr, nullptr);
    ASSERT_EQ(written, int(c.expected.size()));
    EXPECT_EQ(std::string(text, written), c.expected);
    EXPECT_EQ(text[written], '#');
  }
  char small[2] = {'x', 'x'};
  SetLastError(0);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"abc", -1, small, 2, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(small[0], '\0');
  SetLastError(0);
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"a", -1, small, 2, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

// A class of the test's own, registered by id.
const CLSID kTestClass = {0x7e57c1a5, 0x0001, 0x0002, {1, 2, 3, 4, 5, 6, 7, 8}};
const IID kTestInterface = {0x7e57c1a5, 0x0003, 0x0004, {1, 2, 3, 4, 5, 6, 7, 8}};

struct TestObject final : IUnknown {
  ULONG refs = 1;
  static inline int alive = 0;
  TestObject() { ++alive; }
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override {
    ULONG left = --refs;
    if (left == 0) {
      --alive;
      delete this;
    }
    return left;
  }

 private:
  ~TestObject() = default;
};

HRESULT MakeTestObject(REFIID iid, void** object) {
  if (!(iid == kTestInterface)) {
    *object = reinterpret_cast<void*>(1);  // a careless factory: CoCreateInstance still answers null
    return E_NOINTERFACE;
  }
  *object = static_cast<IUnknown*>(new TestObject);
  return S_OK;
}

TEST(Com, CoCreateInstanceMakesRegisteredClassesOnly) {
  CoInitialize(nullptr);
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_INPROC_SERVER, kTestInterface, &object),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(object, nullptr);

  win32::RegisterComClass(kTestClass, &MakeTestObject);
  ASSERT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_INPROC_SERVER, kTestInterface, &object), S_OK);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(TestObject::alive, 1);
  static_cast<IUnknown*>(object)->Release();
  EXPECT_EQ(TestObject::alive, 0);

  struct Case {
    const char* name;
    IUnknown* outer;
    IID iid;
    HRESULT expected;
  };
  IUnknown* someOuter = reinterpret_cast<IUnknown*>(&object);
  const Case cases[] = {
      {"an outer object", someOuter, kTestInterface, CLASS_E_NOAGGREGATION},
      {"an interface the class lacks", nullptr, kTestClass, E_NOINTERFACE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    object = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(kTestClass, c.outer, CLSCTX_INPROC_SERVER, c.iid, &object), c.expected);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(TestObject::alive, 0);
  }
  EXPECT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_INPROC_SERVER, kTestInterface, nullptr), E_POINTER);

  // Removed again, the class is unknown.
  win32::RegisterComClass(kTestClass, nullptr);
  EXPECT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_INPROC_SERVER, kTestInterface, &object),
            REGDB_E_CLASSNOTREG);
  CoUninitialize();
}

}  // namespace
