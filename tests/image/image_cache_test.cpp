// The image cache: sharing by exact key, counts, failed loads, the owner's
// release and reload, device resets, and callers on several threads (a
// slow load does not hold up other pictures; the same picture is loaded
// once and shared).
#include "image/image_cache.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "d3d/reset_notify_registry.h"
#include "draw_support.h"
#include "platform/win32/clock.h"
#include "platform/win32/thread.h"

namespace {

using ImageCaches = ImageOnDevice;
const D3DCOLOR kWhite = 0xFFFFFFFF;

BmpFixture Picture(int w, int h, uint32_t first) {
  BmpFixture b;
  b.width = w;
  b.height = h;
  for (int i = 0; i < w * h; ++i) b.pixels.push_back(i == 0 ? first : 0x204060u + uint32_t(i));
  return b;
}

TEST_F(ImageCaches, OneKeyIsOneSharedImageUntilItsLastRelease) {
  ASSERT_NE(MakeDevice(), nullptr);
  WriteFileBytes("a.bmp", Picture(8, 8, 0x112233).Bytes());
  CImageCache cache;
  CTiledTextureImage* first = cache.Acquire("a.bmp", false, 0xFF00FF00);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(cache.Acquire("a.bmp", false, 0xFF00FF00), first);
  EXPECT_EQ(cache.GetRefCount(first), 2);
  EXPECT_EQ(cache.GetCount(), 1u);
  EXPECT_EQ(first->GetFormat(), D3DFMT_A8R8G8B8);
  EXPECT_EQ(first->GetPool(), D3DPOOL_MANAGED);
  // A pointer the cache never gave out changes nothing.
  CTiledTextureImage stranger;
  cache.Release(&stranger);
  cache.Release(nullptr);
  EXPECT_EQ(cache.GetRefCount(first), 2);
  cache.Release(first);
  EXPECT_EQ(cache.GetRefCount(first), 1);
  EXPECT_TRUE(first->IsValid());
  EXPECT_EQ(CResetNotifyRegistry::GetInstance()->CountOf(first), 1u);
  cache.Release(first);
  EXPECT_EQ(cache.GetCount(), 0u);
  // A new acquire loads again.
  CTiledTextureImage* again = cache.Acquire("a.bmp", false, 0xFF00FF00);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(cache.GetRefCount(again), 1);
}

TEST_F(ImageCaches, KeysDifferByExactNameFlagAndColour) {
  ASSERT_NE(MakeDevice(), nullptr);
  WriteFileBytes("pict.bmp", Picture(4, 4, 0x00FF00).Bytes());
  WriteFileBytes("Pict.bmp", Picture(4, 4, 0x00FF00).Bytes());
  CImageCache cache;
  CTiledTextureImage* base = cache.Acquire("pict.bmp", false, 0xFF00FF00);
  ASSERT_NE(base, nullptr);
  struct Case {
    const char* name;
    std::string file;
    bool keyed;
    uint32_t key;
    uint32_t firstPixel;  // as the image reads it
  } cases[] = {
      {"letter case", "Pict.bmp", false, 0xFF00FF00, 0xFF00FF00},
      {"a current-directory part", "./pict.bmp", false, 0xFF00FF00, 0xFF00FF00},
      {"another key, unkeyed", "pict.bmp", false, 0xFF0000FF, 0xFF00FF00},
      {"keyed 0x00FF00FF", "pict.bmp", true, 0x00FF00FF, 0xFF00FF00},
      {"keyed 0x0000FF00", "pict.bmp", true, 0x0000FF00, 0x0000FF00},
  };
  std::vector<CTiledTextureImage*> seen{base};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTiledTextureImage* image = cache.Acquire(c.file, c.keyed, c.key);
    ASSERT_NE(image, nullptr);
    for (CTiledTextureImage* other : seen) EXPECT_NE(image, other);
    seen.push_back(image);
    EXPECT_EQ(image->GetPixel(0, 0), c.firstPixel);
    EXPECT_EQ(image->GetColourKey(), c.key);
    EXPECT_EQ(image->IsColourKeyed(), c.keyed);
    EXPECT_EQ(cache.Acquire(c.file, c.keyed, c.key), image);  // and found again
  }
  EXPECT_EQ(cache.GetCount(), std::size(cases) + 1);
  // A missing file caches nothing; once it exists it loads.
  EXPECT_EQ(cache.Acquire("late.bmp", false, 0), nullptr);
  EXPECT_EQ(cache.GetCount(), std::size(cases) + 1);
  WriteFileBytes("late.bmp", Picture(2, 2, 0).Bytes());
  EXPECT_NE(cache.Acquire("late.bmp", false, 0), nullptr);
  cache.Clear();
  EXPECT_EQ(cache.GetCount(), 0u);
  EXPECT_EQ(cache.GetRefCount(base), 0);
}

TEST_F(ImageCaches, ReleaseAllEmptiesThePicturesAndReloadAllBringsThemBackKeyed) {
  CD3DDevice* device = MakeDevice();
  ASSERT_NE(device, nullptr);
  WriteFileBytes("k.bmp", Picture(300, 20, 0x0000FF).Bytes());
  CImageCache cache;
  CTiledTextureImage* keyed = cache.Acquire("k.bmp", true, 0xFF0000FF);
  CTiledTextureImage* plain = cache.Acquire("k.bmp", false, 0xFF0000FF);
  ASSERT_NE(keyed, nullptr);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(keyed->GetPixel(0, 0), 0x000000FFu);
  cache.ReleaseAll();
  EXPECT_FALSE(keyed->IsValid());
  EXPECT_FALSE(keyed->DrawImage(0, 0, kWhite));
  EXPECT_EQ(cache.Acquire("k.bmp", true, 0xFF0000FF), keyed);  // still found, still empty
  EXPECT_FALSE(keyed->IsValid());
  EXPECT_EQ(cache.GetRefCount(keyed), 2);
  cache.ReloadAll();
  ASSERT_TRUE(keyed->IsValid());
  EXPECT_TRUE(keyed->DrawImage(0, 0, kWhite));
  EXPECT_EQ(keyed->GetPixel(0, 0), 0x000000FFu);
  EXPECT_EQ(plain->GetPixel(0, 0), 0xFF0000FFu);
  EXPECT_EQ(keyed->GetTileCount().cx, 2);  // 256 + 64

  // A reset rebuilds the cached pictures by themselves.
  d3d8::ProvokeDeviceLoss(device->GetD3DDevice8());
  d3d8::RegainDeviceFocus(device->GetD3DDevice8());
  ASSERT_TRUE(device->Restore());
  ASSERT_TRUE(keyed->IsValid());
  EXPECT_EQ(keyed->GetPixel(0, 0), 0x000000FFu);
  EXPECT_EQ(keyed->GetPixel(299, 19), 0xFF000000u | (0x204060u + 5999));
  // A file gone by the reload leaves its image empty in its entry.
  std::filesystem::remove("k.bmp");
  cache.ReleaseAll();
  cache.ReloadAll();
  EXPECT_FALSE(plain->IsValid());
  EXPECT_EQ(cache.GetCount(), 2u);
}

// A worker thread of the test thread's window.
class Worker {
 public:
  explicit Worker(std::function<void()> work) {
    const uint32_t owner = GetCurrentThreadId();
    m_Thread = std::thread([owner, work] {
      AttachWorkerThread(owner);
      work();
    });
  }
  ~Worker() { Join(); }
  void Join() {
    if (m_Thread.joinable()) m_Thread.join();
  }

 private:
  std::thread m_Thread;
};

TEST_F(ImageCaches, ASlowLoadHoldsUpOnlyCallersOfTheSamePicture) {
  ASSERT_NE(MakeDevice(), nullptr);
  WriteFileBytes("slow.bmp", Picture(16, 16, 0x102030).Bytes());
  WriteFileBytes("fast.bmp", Picture(16, 16, 0x405060).Bytes());
  // The slow picture's alpha plane is a pipe: its load blocks until the
  // test writes the plane.
  ASSERT_EQ(mkfifo("slow.alp", 0600), 0);
  CImageCache cache;
  CTiledTextureImage* slow[2] = {nullptr, nullptr};
  std::atomic<int> done{0};
  Worker first([&] {
    slow[0] = cache.Acquire("slow.bmp", false, 0);
    ++done;
  });
  const int pipe = open("slow.alp", O_WRONLY);  // returns once the load reads it
  ASSERT_GE(pipe, 0);
  Worker second([&] {
    slow[1] = cache.Acquire("slow.bmp", false, 0);
    ++done;
  });
  std::atomic<bool> fastDone{false};
  CTiledTextureImage* fast = nullptr;
  Worker other([&] {
    fast = cache.Acquire("fast.bmp", false, 0);
    fastDone = true;
  });
  for (int i = 0; i < 5000 && !fastDone; ++i) usleep(1000);
  const bool fastFirst = fastDone, slowWaited = done == 0;
  // Nothing here may take the cache's section before the plane is written:
  // a cache that held it through the load would never let go.
  std::vector<uint8_t> plane(256, 0x80);
  ASSERT_EQ(write(pipe, plane.data(), plane.size()), ssize_t(plane.size()));
  close(pipe);
  EXPECT_TRUE(fastFirst) << "another picture waited for the slow load";
  EXPECT_TRUE(slowWaited);
  first.Join();
  second.Join();
  other.Join();
  ASSERT_NE(slow[0], nullptr);
  EXPECT_EQ(slow[0], slow[1]);
  EXPECT_EQ(cache.GetRefCount(slow[0]), 2);
  EXPECT_EQ(slow[0]->GetPixel(0, 0), 0x80102030u);
  ASSERT_NE(fast, nullptr);
  EXPECT_EQ(cache.GetCount(), 2u);
}

TEST_F(ImageCaches, ManyThreadsLoadEachPictureOnce) {
  ASSERT_NE(MakeDevice(), nullptr);
  const char* const names[] = {"p0.bmp", "p1.bmp", "p2.bmp"};
  for (const char* n : names) WriteFileBytes(n, Picture(40, 40, 0).Bytes());
  CImageCache cache;
  constexpr int kThreads = 6, kRounds = 20;
  CTiledTextureImage* got[kThreads][3] = {};
  d3d8::StartRecording();
  {
    std::vector<std::unique_ptr<Worker>> workers;
    for (int t = 0; t < kThreads; ++t)
      workers.push_back(std::make_unique<Worker>([&, t] {
        for (int r = 0; r < kRounds; ++r)
          for (int i = 0; i < 3; ++i) {
            CTiledTextureImage* image = cache.Acquire(names[(i + t) % 3], false, 0);
            if (r == 0)
              got[t][(i + t) % 3] = image;
            else if (image != got[t][(i + t) % 3])
              got[t][(i + t) % 3] = nullptr;
          }
      }));
  }
  d3d8::StopRecording();
  int creations = 0;
  for (const auto& c : d3d8::TakeRecordedCalls()) creations += c.method == "CreateTexture";
  EXPECT_EQ(creations, 3);  // one 64 x 64 tile per picture
  EXPECT_EQ(cache.GetCount(), 3u);
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(got[0][i], nullptr);
    for (int t = 1; t < kThreads; ++t) EXPECT_EQ(got[t][i], got[0][i]);
    EXPECT_EQ(cache.GetRefCount(got[0][i]), kThreads * kRounds);
  }
}

}  // namespace
