// Device contexts and objects: selection, deletion, the screen's depth,
// rectangles, and text from several threads at once.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/win32/display_mode.h"
#include "platform_gdi/gdi_fixture.h"

namespace {

// Checks the rules for selecting, deleting and releasing contexts, bitmaps and fonts, then the
// reported depth, rectangle intersection and text drawn from several threads. The lifetime tests
// take their bitmaps from Section, which asks for no pixel pointer; the thread test uses Canvas
// instead because it compares bytes. Two tests read LiveObjectCount before creating anything and
// expect the same number at the end, so whatever they create must be given back inside the test.
HBITMAP Section(int w, int h) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, nullptr, nullptr, 0);
}

TEST(GdiObjects, SelectionReturnsThePreviousObjectAndDeletionWaitsForDeselection) {
  size_t live = gdi::test::LiveObjectCount();
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP a = Section(4, 4), b = Section(4, 4);
  HFONT f1 = MakeFont(12, kGothic), f2 = MakeFont(14, kMincho);

  // The first selection hands back the object the context was born with. It has to be kept, since
  // selecting it again is what later frees b and f2 for deletion.
  HGDIOBJ stockBitmap = SelectObject(dc, a);
  ASSERT_NE(stockBitmap, nullptr);
  EXPECT_EQ(SelectObject(dc, b), a);
  HGDIOBJ stockFont = SelectObject(dc, f1);
  ASSERT_NE(stockFont, nullptr);
  EXPECT_EQ(SelectObject(dc, f2), f1);

  // A refused deletion must leave the object whole: both handles are still returned by
  // SelectObject below and then deleted successfully.
  EXPECT_FALSE(DeleteObject(b)) << "selected bitmap";
  EXPECT_FALSE(DeleteObject(f2)) << "selected font";
  EXPECT_TRUE(DeleteObject(a));
  EXPECT_TRUE(DeleteObject(f1));
  // The failed selection must not disturb the context, which the next call shows by returning b as
  // the previous bitmap.
  EXPECT_EQ(SelectObject(dc, a), nullptr) << "a deleted handle";

  EXPECT_EQ(SelectObject(dc, stockBitmap), b);
  EXPECT_EQ(SelectObject(dc, stockFont), f2);
  EXPECT_TRUE(DeleteObject(b));
  EXPECT_TRUE(DeleteObject(f2));
  EXPECT_TRUE(DeleteObject(stockBitmap)) << "stock objects survive";
  // Getting the same handle back shows that it was still selected and still valid after the
  // DeleteObject above reported success.
  EXPECT_EQ(SelectObject(dc, stockBitmap), stockBitmap);
  EXPECT_FALSE(DeleteObject(dc)) << "a context is deleted with DeleteDC";
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_FALSE(DeleteDC(dc));
  EXPECT_EQ(SelectObject(nullptr, stockFont), nullptr);
  EXPECT_EQ(gdi::test::LiveObjectCount(), live);
}

TEST(GdiObjects, ABitmapLivesInOneMemoryContextAtATime) {
  HDC one = CreateCompatibleDC(nullptr), two = CreateCompatibleDC(one);
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = Section(8, 8);
  EXPECT_NE(SelectObject(one, bitmap), nullptr);
  EXPECT_EQ(SelectObject(two, bitmap), nullptr);
  EXPECT_EQ(SelectObject(screen, bitmap), nullptr);
  // The one-context rule does not count the context that already holds the bitmap, so the previous
  // object is the bitmap itself.
  EXPECT_EQ(SelectObject(one, bitmap), bitmap) << "selecting it again where it is";
  // Deleting its context frees it for another.
  EXPECT_TRUE(DeleteDC(one));
  EXPECT_NE(SelectObject(two, bitmap), nullptr);
  // The bitmap is still selected here. Deleting the context drops that selection, and without it
  // the DeleteObject below would be refused.
  DeleteDC(two);
  EXPECT_TRUE(DeleteObject(bitmap));
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
  EXPECT_EQ(ReleaseDC(nullptr, screen), 0);
  HDC memory = CreateCompatibleDC(nullptr);
  EXPECT_EQ(ReleaseDC(nullptr, memory), 0) << "a memory context is not released";
  DeleteDC(memory);
}

// The engine's patterns: measure on the screen context, draw into a DIB
// section selected into a memory context, everything given back.
TEST(GdiObjects, TheEnginesCallPatternsLeaveNothingBehind) {
  size_t live = gdi::test::LiveObjectCount();
  // Each pass uses another cell height (12, 13, 14), so a new font is asked for every time and
  // anything left behind would add up in the count.
  for (int i = 0; i < 3; ++i) {
    HDC screen = GetDC(nullptr);
    HFONT font = MakeFont(12 + i, kPGothic);
    HGDIOBJ oldFont = SelectObject(screen, font);
    SIZE size{};
    EXPECT_TRUE(GetTextExtentPoint32A(screen, " ", 1, &size));
    // The old font goes back first because DeleteObject refuses a selected one. The memory context
    // below follows the same order for its font and its bitmap.
    SelectObject(screen, oldFont);
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);

    HBITMAP section = Section(32, 16);
    EXPECT_TRUE(GdiFlush());
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ oldBitmap = SelectObject(memory, section);
    font = MakeFont(12, kGothic);
    oldFont = SelectObject(memory, font);
    COLORREF oldText = SetTextColor(memory, RGB(255, 255, 255));
    COLORREF oldBack = SetBkColor(memory, RGB(0, 0, 0));
    int oldMode = SetBkMode(memory, TRANSPARENT);
    // The length counts bytes, not characters: this one Shift-JIS character takes two.
    EXPECT_TRUE(TextOutA(memory, 0, 0, "字", 2));
    SetBkMode(memory, oldMode);
    SetBkColor(memory, oldBack);
    SetTextColor(memory, oldText);
    SelectObject(memory, oldFont);
    EXPECT_TRUE(DeleteObject(font));
    SelectObject(memory, oldBitmap);
    EXPECT_TRUE(DeleteDC(memory));
    EXPECT_TRUE(DeleteObject(section));
  }
  EXPECT_EQ(gdi::test::LiveObjectCount(), live);
}

TEST(GdiObjects, BitsPerPixelFollowsTheDisplayMode) {
  HDC screen = GetDC(nullptr);
  DEVMODEA mode{};
  mode.dmSize = sizeof mode;
  ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode));
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), int(mode.dmBitsPerPel));
  EXPECT_EQ(GetDeviceCaps(screen, PLANES), 1);
  EXPECT_EQ(GetDeviceCaps(screen, 8), 0);
  EXPECT_EQ(GetDeviceCaps(nullptr, BITSPIXEL), 0);
  // Starts from the current mode so that width and height stay valid and only the depth changes.
  DEVMODEA sixteen = mode;
  sixteen.dmBitsPerPel = 16;
  sixteen.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
  ASSERT_EQ(ChangeDisplaySettingsA(&sixteen, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
  HDC memory = CreateCompatibleDC(screen);
  // This context was obtained before the mode change, so the depth has to be looked up at each
  // call and not remembered from GetDC.
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 16);
  EXPECT_EQ(GetDeviceCaps(memory, BITSPIXEL), 16);
  // A null mode returns to the default settings, so that later tests do not run at 16 bits.
  ChangeDisplaySettingsA(nullptr, 0);
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), int(mode.dmBitsPerPel));
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
}

// The result takes the larger left and top and the smaller right and bottom. In the third case
// that gives left max(-5, -2) = -2, top max(-5, -8) = -5, right min(3, 1) = 1 and bottom min(3, 9)
// = 3. Right and bottom are exclusive, so rectangles that meet at x = 10 share nothing.
TEST(GdiObjects, IntersectRect) {
  struct Case {
    RECT a, b, want;
    BOOL nonEmpty;
  } cases[] = {
      {{0, 0, 10, 10}, {5, 5, 20, 20}, {5, 5, 10, 10}, TRUE},
      {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}, TRUE},
      {{-5, -5, 3, 3}, {-2, -8, 1, 9}, {-2, -5, 1, 3}, TRUE},
      {{0, 0, 10, 10}, {10, 0, 20, 10}, {0, 0, 0, 0}, FALSE},  // touching edges
      {{0, 0, 10, 10}, {3, 3, 3, 8}, {0, 0, 0, 0}, FALSE},     // empty input
      {{0, 0, 10, 10}, {20, 20, 30, 30}, {0, 0, 0, 0}, FALSE},
  };
  for (auto& c : cases) {
    // Filled with 99 so that an empty intersection passes only if the call really writes zeros.
    RECT r{99, 99, 99, 99};
    EXPECT_EQ(IntersectRect(&r, &c.a, &c.b), c.nonEmpty);
    EXPECT_EQ(r.left, c.want.left);
    EXPECT_EQ(r.top, c.want.top);
    EXPECT_EQ(r.right, c.want.right);
    EXPECT_EQ(r.bottom, c.want.bottom);
  }
}

// Worker threads render text while others do: every thread's pictures and
// measures equal the ones drawn alone.
TEST(GdiObjects, ThreadsMeasureAndDrawAtOnce) {
  struct Job {
    const char* face;
    int cell;
    std::string text;
  };
  std::vector<Job> jobs = {{kGothic, 16, "同時に描く文字"},
                           {kPMincho, 22, "ワーカースレッド"},
                           {kPGothic, 12, "Text from threads"},
                           {kMincho, 30, "漢字かな"}};
  // Each call makes its own font and canvas, so threads share only what the layer itself shares.
  // Nothing clears the canvas first: the comparison relies on a new DIB section starting with the
  // same bytes each time.
  auto draw = [](const Job& job, std::vector<uint8_t>* pixels, SIZE* size) {
    HFONT font = MakeFont(job.cell, job.face);
    Canvas c(240, 40);
    HGDIOBJ old = SelectObject(c.dc, font);
    SetTextColor(c.dc, RGB(255, 255, 255));
    SetBkMode(c.dc, TRANSPARENT);
    TextOutA(c.dc, 1, 1, job.text.data(), int(job.text.size()));
    GetTextExtentPoint32A(c.dc, job.text.data(), int(job.text.size()), size);
    SelectObject(c.dc, old);
    DeleteObject(font);
    // Copied out before the canvas frees its bitmap. At 24 bits a row is 720 bytes, so 28800 bytes
    // are compared.
    pixels->assign(c.bits, c.bits + size_t(c.pitch) * c.height);
  };
  std::vector<std::vector<uint8_t>> alone(jobs.size());
  std::vector<SIZE> aloneSize(jobs.size());
  for (size_t i = 0; i < jobs.size(); ++i) draw(jobs[i], &alone[i], &aloneSize[i]);
  std::vector<int> wrong(jobs.size() * 2, 0);
  std::vector<std::thread> threads;
  // Two threads per job: with four jobs, threads 1 and 5 both draw job 1, so the same face and
  // size are also used at once.
  for (size_t t = 0; t < jobs.size() * 2; ++t)
    threads.emplace_back([&, t] {
      size_t i = t % jobs.size();
      for (int n = 0; n < 40; ++n) {
        std::vector<uint8_t> pixels;
        SIZE size{};
        draw(jobs[i], &pixels, &size);
        // Adds one for each pass that differs. Every thread writes only its own element, so no
        // lock is needed.
        wrong[t] += pixels != alone[i] || size.cx != aloneSize[i].cx || size.cy != aloneSize[i].cy;
      }
    });
  for (auto& t : threads) t.join();
  for (size_t t = 0; t < wrong.size(); ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

}  // namespace
