// The layer manager: layers as stage ids, shows and removals, the requests
// and the creation thread that fills them ahead of the show.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <thread>

#include "platform/d3d8/d3d8_test_hooks.h"
#include "stage/adv_layer_manager.h"
#include "stage/frame_anim_object.h"
#include "stage/image_object.h"
#include "stage_fixture.h"
#include "support/log_capture.h"

namespace {

class LayerManager : public StageOnDevice {
 protected:
  // Waits (real time, bounded) until the condition holds.
  template <class Condition>
  static bool WaitFor(Condition condition) {
    for (int i = 0; i < 4000; ++i) {
      if (condition()) return true;
      usleep(1000);
    }
    return condition();
  }
  void WritePictures() {
    WriteSolid("bg", 40, 30, 0x204060);
    WriteSolid("chara", 20, 20, 0xC08040);
    WritePicture("strip", 30, 10, [](int x, int) { return x < 10 ? 0xFF0000u : 0x00FF00u; },
                 [](int, int) { return 255; });
  }
};

TEST_F(LayerManager, TheThreadRunsOnlyAboveFortyMegabytesOfVideoMemory) {
  struct Case {
    const char* name;
    UINT bytes;
    bool thread;
  } const cases[] = {
      {"Full", 128u << 20, true},
      {"Exactly40", 40u << 20, false},
      {"JustAbove", (40u << 20) + 1, true},
      {"Small", 16u << 20, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    d3d8::SetVideoMemory(c.bytes);
    CAdvLayerManager m(&m_Config, &m_Owner.cache);
    EXPECT_EQ(m.HasCreationThread(), c.thread);
  }
}

TEST_F(LayerManager, ThePrefetchedObjectIsMadeByTheThreadAndTakenByTheShow) {
  WritePictures();
  CAdvLayerManager m(&m_Config, &m_Owner.cache);
  ASSERT_TRUE(m.HasCreationThread());
  EXPECT_TRUE(m.PrefetchImage(200, 1, "chara.bmp"));
  EXPECT_TRUE(m.PrefetchImage(300, 0, "chara.bmp"));  // equal: queued once
  EXPECT_TRUE(m.PrefetchFrameAnim(400, 1, "strip.bmp", 3, -2, true));
  EXPECT_EQ(m.GetRequestCount(), 2u);
  ASSERT_TRUE(WaitFor([&] { return m.GetCreatedRequestCount() == 2; }));
  // The cache holds the prefetched picture once.
  EXPECT_EQ(m_Owner.cache.GetCount(), 1u);
  ASSERT_TRUE(m.ShowImage(200, true, "chara.bmp"));
  ASSERT_TRUE(m.ShowFrameAnim(400, true, "strip.bmp", 3, -2, true));
  EXPECT_EQ(m.GetRequestCount(), 0u);
  EXPECT_EQ(m_Owner.cache.GetCount(), 1u);
  auto* image = dynamic_cast<CImageObject*>(m.FindObject(200));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetFileName(), "chara.bmp");
  EXPECT_EQ(image->GetOwner(), &m);
  auto* anim = dynamic_cast<CFrameAnimObject*>(m.FindObject(400));
  ASSERT_NE(anim, nullptr);
  EXPECT_EQ(anim->GetFrameCount(), 3);
  EXPECT_EQ(anim->GetSpeed(), -2);
  EXPECT_TRUE(anim->IsCrossFade());
  EXPECT_EQ(m.GetStage().Find(800), anim);  // stage id 2 x layer
}

TEST_F(LayerManager, WithoutTheThreadRequestsWaitAndTheShowCreates) {
  WritePictures();
  d3d8::SetVideoMemory(32u << 20);
  CAdvLayerManager m(&m_Config, &m_Owner.cache);
  ASSERT_FALSE(m.HasCreationThread());
  m.PrefetchImage(100, 1, "bg.bmp");
  m.PrefetchImage(200, 1, "chara.bmp");
  m.PrefetchFrameAnim(400, 1, "strip.bmp", 3, 1, false);
  m.PrefetchFrameAnim(400, 1, "strip.bmp", 3, 2, false);  // another speed: another request
  EXPECT_EQ(m.GetRequestCount(), 4u);
  EXPECT_EQ(m.GetCreatedRequestCount(), 0u);
  ASSERT_TRUE(m.ShowImage(200, true, "chara.bmp"));
  EXPECT_EQ(m.GetRequestCount(), 3u);
  ASSERT_NE(m.FindObject(200), nullptr);
  m.ClearRequests();
  EXPECT_EQ(m.GetRequestCount(), 0u);
  ASSERT_NE(m.FindObject(200), nullptr);
}

TEST_F(LayerManager, ShowsReplaceRemoveAndKeepTheRecords) {
  WritePictures();
  CAdvLayerManager m(&m_Config, &m_Owner.cache);
  ASSERT_TRUE(m.ShowImage(100, true, "bg.bmp"));
  ASSERT_TRUE(m.ShowImage(200, true, "chara.bmp"));
  ASSERT_TRUE(m.ShowFrameAnim(300, false, "strip.bmp", 3, 1, false));
  // A deferred add is found before the transition.
  EXPECT_NE(m.FindObject(300), nullptr);
  const auto& records = m.GetLayerState().m_Records;
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records.back().m_Kind, 1);
  EXPECT_EQ(records.back().m_Layer, 300);
  EXPECT_EQ(records.back().m_Name, "strip.bmp");
  EXPECT_EQ(records.back().m_AnimParam1, 3);
  EXPECT_TRUE(records.back().m_InUse);

  // Replacing at once: the new object is there, its record last.
  ASSERT_TRUE(m.ShowImage(100, true, "chara.bmp"));
  auto* bg = dynamic_cast<CImageObject*>(m.FindObject(100));
  ASSERT_NE(bg, nullptr);
  EXPECT_EQ(bg->GetFileName(), "chara.bmp");
  EXPECT_EQ(records.back().m_Layer, 100);
  EXPECT_EQ(records.size(), 3u);

  // A failed show leaves the layer empty, without its old object or record.
  LogCapture log;
  EXPECT_FALSE(m.ShowImage(200, true, "missing.bmp"));
  EXPECT_EQ(m.FindObject(200), nullptr);
  EXPECT_EQ(records.size(), 2u);

  // Removing an empty layer only drops a record.
  m.RemoveLayer(9999, true);
  EXPECT_EQ(records.size(), 2u);
  m.RemoveLayer(100, true);
  EXPECT_EQ(m.FindObject(100), nullptr);
  EXPECT_EQ(records.size(), 1u);
  m.RemoveAllLayers(true);
  EXPECT_TRUE(records.empty());
  m.Reset();
  EXPECT_EQ(m_Owner.cache.GetCount(), 0u);
}

TEST_F(LayerManager, RemovingAllLayersTakesThoseWaitingForTheTransition) {
  WritePictures();
  for (bool now : {false, true}) {
    CAdvLayerManager m(&m_Config, &m_Owner.cache);
    ASSERT_TRUE(m.ShowImage(100, true, "bg.bmp"));
    // Layer 100 replaced with the next transition: a current and a waiting entry.
    ASSERT_TRUE(m.ShowImage(100, false, "chara.bmp"));
    ASSERT_TRUE(m.ShowImage(300, false, "chara.bmp"));
    m.RemoveAllLayers(now);
    m.StartTransition(0, 0);
    m.EndTransition();
    EXPECT_EQ(m.FindObject(100), nullptr) << now;
    EXPECT_EQ(m.FindObject(300), nullptr) << now;
    EXPECT_TRUE(m.GetLayerState().m_Records.empty());
    m.Reset();
  }
}

TEST_F(LayerManager, LayersWhoseStageIdWouldOverflowAreRefused) {
  WritePictures();
  CAdvLayerManager m(&m_Config, &m_Owner.cache);
  struct Case {
    int layer;
    bool fits;
  } const cases[] = {
      {INT_MAX / 2, true}, {INT_MAX / 2 + 1, false}, {INT_MIN / 2, true},
      {INT_MIN / 2 - 1, false}, {INT_MAX, false},     {INT_MIN, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layer);
    LogCapture log;
    EXPECT_EQ(m.ShowImage(c.layer, true, "chara.bmp"), c.fits);
    EXPECT_EQ(m.FindObject(c.layer) != nullptr, c.fits);
    m.RemoveLayer(c.layer, true);
    EXPECT_EQ(m.FindObject(c.layer), nullptr);
    if (!c.fits)
      EXPECT_EQ(log.CountOf("CAdvLayerManager::Show() layer out of range[layer:" + std::to_string(c.layer) + "]"),
                1u);
  }
  EXPECT_TRUE(m.GetLayerState().m_Records.empty());
}

TEST_F(LayerManager, RequestsThatCannotBeMadeLeaveNothing) {
  CAdvLayerManager m(&m_Config, &m_Owner.cache);
  LogCapture log;
  // The thread drops a request whose creation fails.
  m.PrefetchImage(200, 1, "missing.bmp");
  ASSERT_TRUE(WaitFor([&] { return m.GetRequestCount() == 0; }));
  EXPECT_EQ(m.GetCreatedRequestCount(), 0u);
  // A show of a kind the manager does not know leaves the layer empty and
  // keeps no record.
  CLayerRecord rect;
  rect.m_Size = POINT{800, 600};
  rect.m_Color = 0xFF000000u;
  EXPECT_FALSE(m.Show(100, true, 99, rect));
  EXPECT_EQ(log.CountOf("CAdvLayerManager::Create() kind not built[kind:99]"), 1u);
  EXPECT_EQ(m.FindObject(100), nullptr);
  EXPECT_TRUE(m.GetLayerState().m_Records.empty());
}

TEST_F(LayerManager, TheThreadLoadsWithoutHoldingTheLock) {
  WriteSolid("slow", 16, 16, 0x102030);
  std::filesystem::remove("slow.alp");
  // The alpha plane is a pipe: the thread's load blocks until it is written.
  ASSERT_EQ(mkfifo("slow.alp", 0600), 0);
  CAdvLayerManager m(&m_Config, &m_Owner.cache);
  m.PrefetchImage(100, 1, "slow.bmp");
  // Opened without blocking, once the load has opened it for reading: a
  // thread that never loads fails the test instead of hanging it.
  int pipe = -1;
  for (int i = 0; i < 500 && pipe < 0; ++i) {
    pipe = open("slow.alp", O_WRONLY | O_NONBLOCK);
    if (pipe < 0) usleep(10000);
  }
  if (pipe < 0) std::filesystem::remove("slow.alp");  // a late load then fails at once
  ASSERT_GE(pipe, 0) << "the creation thread never read the plane";
  std::atomic<bool> answered{false};
  std::thread caller([&] {
    m.PrefetchImage(200, 1, "other.bmp");
    m.FindObject(100);
    answered = true;
  });
  const bool inTime = WaitFor([&] { return answered.load(); });
  // Nothing may wait for the lock before the plane is written: a manager
  // that held it through the load would never let go.
  std::vector<uint8_t> plane(256, 0xFF);
  ASSERT_EQ(write(pipe, plane.data(), plane.size()), ssize_t(plane.size()));
  close(pipe);
  caller.join();
  EXPECT_TRUE(inTime) << "a window-thread call waited for the load";
  ASSERT_TRUE(WaitFor([&] { return m.GetCreatedRequestCount() == 1 && m.GetRequestCount() == 1; }));
  ASSERT_TRUE(m.ShowImage(100, true, "slow.bmp"));
  EXPECT_EQ(m.GetRequestCount(), 0u);
}

// Requests cleared while the thread loads one of them (without the lock) are
// gone when it ends: its object is dropped, and a request queued afterwards
// is made next.
TEST_F(LayerManager, RequestsClearedDuringALoadLeaveTheThreadOnTheNewOnes) {
  WritePictures();
  WriteSolid("slow", 16, 16, 0x102030);
  std::filesystem::remove("slow.alp");
  ASSERT_EQ(mkfifo("slow.alp", 0600), 0);
  CAdvLayerManager m(&m_Config, &m_Owner.cache);
  m.PrefetchImage(100, 1, "slow.bmp");
  const int pipe = open("slow.alp", O_WRONLY);  // the thread is in the load
  ASSERT_GE(pipe, 0);
  m.PrefetchImage(200, 1, "bg.bmp");
  m.ClearRequests();
  EXPECT_EQ(m.GetRequestCount(), 0u);
  m.PrefetchImage(300, 1, "chara.bmp");
  std::vector<uint8_t> plane(256, 0xFF);
  ASSERT_EQ(write(pipe, plane.data(), plane.size()), ssize_t(plane.size()));
  close(pipe);
  ASSERT_TRUE(WaitFor([&] { return m.GetCreatedRequestCount() == 1; }));
  EXPECT_EQ(m.GetRequestCount(), 1u);
  ASSERT_TRUE(m.ShowImage(300, true, "chara.bmp"));
  EXPECT_EQ(m.GetRequestCount(), 0u);
  auto* image = dynamic_cast<CImageObject*>(m.FindObject(300));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetFileName(), "chara.bmp");
}

TEST_F(LayerManager, ThumbnailsDrawInAscendingLayerOrder) {
  WriteSolid("a", 20, 20, 0xFF0000);
  WriteSolid("b", 20, 20, 0x0000FF);
  CAdvLayerManager m(&m_Config, &m_Owner.cache);
  ASSERT_TRUE(m.ShowImage(500, true, "a.bmp"));
  ASSERT_TRUE(m.ShowImage(-5, true, "b.bmp"));  // added later, lies behind
  m.FindObject(500)->ShowNow();
  m.FindObject(-5)->ShowNow();
  std::vector<uint32_t> px = DrawFrame([&] { m.DrawSmallAll(); });
  EXPECT_EQ(At(px, 5, 5), 0xFF0000u);
  px = DrawFrame([&] { m.Draw(); });
  EXPECT_EQ(At(px, 5, 5), 0xFF0000u);
}

// The save thumbnail shows what the next transition brings in: a layer shown
// with it, and one replaced that way, each drawn once.
TEST_F(LayerManager, ThumbnailsIncludeLayersWaitingForTheNextTransition) {
  WriteSolid("a", 20, 20, 0xFF0000);
  WriteSolid("b", 20, 20, 0x0000FF);
  WriteSolid("half", 20, 20, 0x808080);
  CAdvLayerManager m(&m_Config, &m_Owner.cache);
  ASSERT_TRUE(m.ShowImage(100, true, "a.bmp"));
  m.ShowNow(100);
  ASSERT_TRUE(m.ShowImage(100, false, "b.bmp"));  // replaced with the next transition
  m.ShowNow(100);
  ASSERT_TRUE(m.ShowImage(200, false, "half.bmp"));  // shown with it
  m.ShowNow(200);
  m.SetPos(200, 40, 0);
  m.SetBright(200, 128);
  ASSERT_TRUE(m.ShowImage(300, true, "half.bmp"));  // on the stage now
  m.ShowNow(300);
  m.SetPos(300, 80, 0);
  m.SetBright(300, 128);
  std::vector<uint32_t> px = DrawFrame([&] { m.DrawSmallAll(); });
  EXPECT_EQ(At(px, 5, 5), 0x0000FFu);
  // Each drawn once: a second draw at half bright over black would be
  // brighter.
  for (int x : {45, 85}) {
    const uint32_t once = At(px, x, 5);
    EXPECT_NE(once, 0u) << x;
    EXPECT_LT(once & 0xFF, 0x50u) << x;
  }
}

}  // namespace
