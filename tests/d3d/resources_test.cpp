// The reset registry, the texture pool and vertex buffers.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "d3d/texture_pool.h"
#include "d3d/vertex_buffer.h"
#include "d3d_fixture.h"

namespace {

// The registry tests need handles only as keys to tell entries apart, so no window is made for
// them.
HWND FakeWindow(uintptr_t n) { return reinterpret_cast<HWND>(n); }

// Recorders share one journal, so the order of notices across several resources can be compared as
// a single list.
class Recorder : public IDeviceResource {
 public:
  Recorder(std::vector<std::string>* journal, std::string name) : m_journal(journal), m_name(std::move(name)) {}
  void OnDeviceLost() override { Note("lost"); }
  void OnDeviceReset() override { Note("reset"); }
  void OnDeviceDestroy() override { Note("destroy"); }
  // Runs inside the notice, which lets a test call back into the registry while it is still going
  // through its entries.
  std::function<void()> during;

 private:
  void Note(const char* what) {
    // The entry is written before the hook runs, so the notice is on record whatever the hook
    // does.
    m_journal->push_back(std::string(what) + " " + m_name);
    if (during) during();
  }
  std::vector<std::string>* m_journal;
  std::string m_name;
};

TEST(ResetRegistry, NoticesGoInRegistrationOrderToTheirWindowOnly) {
  CResetNotifyRegistry* r = CResetNotifyRegistry::GetInstance();
  std::vector<std::string> journal;
  Recorder a(&journal, "A"), b(&journal, "B"), c(&journal, "C"), other(&journal, "other");
  r->Register(&a, FakeWindow(0x10));
  r->Register(&b, FakeWindow(0x10));
  // Put between B and C on purpose: C must still follow B in the notices, and the other window's
  // entry must be passed over.
  r->Register(&other, FakeWindow(0x20));
  r->Register(&c, FakeWindow(0x10));
  r->NotifyLost(FakeWindow(0x10));
  r->NotifyReset(FakeWindow(0x10));
  r->NotifyDestroy(FakeWindow(0x10));
  r->NotifyReset(FakeWindow(0x30));  // no entries: nothing
  EXPECT_EQ(journal, (std::vector<std::string>{"lost A", "lost B", "lost C", "reset A", "reset B", "reset C",
                                               "destroy A", "destroy B", "destroy C"}));
  // The registry is a singleton that outlives this test, while the recorders are locals. An entry
  // left behind would point to a dead object.
  for (IDeviceResource* x : std::vector<IDeviceResource*>{&a, &b, &c, &other}) r->Unregister(x);
}

// An entry is the pair of resource and window. The same pair is listed once however often it is
// registered, but a second window adds a second entry.
TEST(ResetRegistry, DuplicatesAndSecondWindows) {
  CResetNotifyRegistry* r = CResetNotifyRegistry::GetInstance();
  std::vector<std::string> journal;
  Recorder a(&journal, "A");
  r->Register(&a, FakeWindow(0x10));
  r->Register(&a, FakeWindow(0x10));
  EXPECT_EQ(r->CountOf(&a), 1u);
  r->Register(&a, FakeWindow(0x20));
  EXPECT_EQ(r->CountOf(&a), 2u);
  r->Unregister(&a);  // the first entry only
  r->NotifyReset(FakeWindow(0x10));
  r->NotifyReset(FakeWindow(0x20));
  // The entry for 0x10 was the first and is gone, so of the two notices only the one for 0x20
  // arrives.
  EXPECT_EQ(journal, (std::vector<std::string>{"reset A"}));
  r->Unregister(&a);
  EXPECT_EQ(r->CountOf(&a), 0u);
  r->Unregister(&a);  // not listed: nothing
}

// While a notice is being given, both Register and Unregister leave the list as it is. A resource
// that releases itself in its destroy notice therefore stays listed until it is unregistered again
// afterwards.
TEST(ResetRegistry, RegistrationsDuringANoticeAreIgnored) {
  CResetNotifyRegistry* r = CResetNotifyRegistry::GetInstance();
  std::vector<std::string> journal;
  Recorder a(&journal, "A"), late(&journal, "late");
  // A handles its destruction by releasing itself, which unregisters, and
  // makes a new resource, which registers.
  a.during = [&] {
    r->Unregister(&a);
    r->Register(&late, FakeWindow(0x10));
  };
  r->Register(&a, FakeWindow(0x10));
  r->NotifyDestroy(FakeWindow(0x10));
  // Both calls made by the hook had no effect: A is still listed and the late resource never was.
  EXPECT_EQ(r->CountOf(&a), 1u);
  EXPECT_EQ(r->CountOf(&late), 0u);
  a.during = nullptr;
  r->Unregister(&a);  // outside a notice it goes
  EXPECT_EQ(r->CountOf(&a), 0u);
  EXPECT_EQ(journal, (std::vector<std::string>{"destroy A"}));
}

// Run without the window fixture, so the look-ups have no window to start from and must answer
// null.
TEST(ResetRegistry, AccessorsOnAThreadWithoutWindowAreNull) {
  EXPECT_EQ(GetD3DDevice(), nullptr);
  EXPECT_EQ(GetD3DDeviceCaps(), nullptr);
  EXPECT_EQ(CDirect3D8Manager::Find(nullptr), nullptr);
}

// ---------------------------------------------------------------------------
TEST(TexturePool, BudgetFollowsTheVideoMemory) {
  // The cases sit on both sides of each step: below 0x2100000 (33 MB) the budget is 8 MB, below
  // 0x4100000 (65 MB) it is 16 MB, and from there on 24 MB. The largest value checks that the size
  // is compared unsigned, since as a signed number it would be -1 and get the smallest budget.
  struct Case {
    uint32_t total;
    int32_t budget;
  } cases[] = {{0, 0x800000},          {0x20FFFFF, 0x800000},  {0x2100000, 0x1000000},
               {0x40FFFFF, 0x1000000}, {0x4100000, 0x1800000}, {0xFFFFFFFF, 0x1800000}};
  for (const Case& c : cases) EXPECT_EQ(CD3DTexturePool::CapacityForVideoMemory(c.total), c.budget) << c.total;
  CD3DTexturePool pool;
  // A pool made without a device starts with the middle budget of 16 MB.
  EXPECT_EQ(pool.GetCapacity(), 0x1000000);
}

using TexturePoolOnDevice = D3DWindowTest;

TEST_F(TexturePoolOnDevice, TheDeviceSetsItsBudgetFromTheVideoMemory) {
  struct Case {
    UINT memory;
    int32_t budget;
  } cases[] = {{16u << 20, 0x800000}, {0x2100000, 0x1000000}, {128u << 20, 0x1800000}};
  for (const Case& c : cases) {
    // The size has to be set before the device is made, because the pool's budget is derived from
    // it then.
    d3d8::SetVideoMemory(c.memory);
    CD3DDevice* device = MakeDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->GetDeviceCaps()->GetTotalVideoMemory(), c.memory);
    EXPECT_EQ(device->GetTexturePool()->GetCapacity(), c.budget);
    // Each pass needs the window free again, as a window that still has its object is refused a
    // new one.
    CDirect3D8Manager::Destroy(Hwnd());
  }
}

// The pool lends textures and takes them back. One released with keep set stays in the pool and
// goes on counting against the budget until a matching request borrows it again.
TEST_F(TexturePoolOnDevice, UnreferencedTexturesAreLentAgainAndTheBudgetStopsNewOnes) {
  CD3DDevice* device = MakeDevice();
  ASSERT_NE(device, nullptr);
  CD3DTexturePool* pool = device->GetTexturePool();
  // Two of one kind while the first is lent: two textures.
  ID3DTexture* first = device->CreatePoolTexture(200, 100, D3DFMT_A8R8G8B8, true);
  ID3DTexture* second = device->CreatePoolTexture(200, 100, D3DFMT_A8R8G8B8, true);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  // The sizes are rounded up to powers of two, 200 to 256 and 100 to 128, so each texture counts
  // 256 * 128 * 4 = 131072 bytes.
  EXPECT_EQ(pool->GetUsed(), 2 * 256 * 128 * 4);
  device->ReleasePoolTexture(first);
  device->ReleasePoolTexture(second);
  EXPECT_EQ(pool->GetCount(), 2u);  // kept
  // A third request gets the older one.
  EXPECT_EQ(device->CreatePoolTexture(200, 100, D3DFMT_A8R8G8B8, true), first);
  device->ReleasePoolTexture(first);
  // Another size is another texture; released without keep it goes at once.
  ID3DTexture* small = device->CreatePoolTexture(16, 16, D3DFMT_A8R8G8B8, false);
  ASSERT_NE(small, nullptr);
  // The small texture adds 16 * 16 * 4 = 1024 bytes to the 262144 of the two kept ones.
  EXPECT_EQ(pool->GetUsed(), 2 * 256 * 128 * 4 + 16 * 16 * 4);
  device->ReleasePoolTexture(small);
  EXPECT_EQ(pool->GetCount(), 2u);
  EXPECT_EQ(pool->GetUsed(), 2 * 256 * 128 * 4);

  // An exhausted budget refuses new kinds, but still lends a matching one.
  pool->SetCapacity(pool->GetUsed());
  LogCapture log;
  EXPECT_EQ(device->CreatePoolTexture(32, 32, D3DFMT_A8R8G8B8, false), nullptr);
  EXPECT_EQ(log.CountOf("CD3DTexturePool::CreateTexture() プールサイズオーバー"), 1u);
  // Lending a kept texture adds no bytes, so the full budget does not stand in its way.
  EXPECT_EQ(device->CreatePoolTexture(200, 100, D3DFMT_A8R8G8B8, true), first);
  device->ReleasePoolTexture(first);

  // Releasing twice, and releasing what the pool does not hold.
  log.Clear();
  // This texture is in the pool but not lent, which gives the first message. The two releases
  // after it name textures the pool does not hold and give the other one.
  device->ReleasePoolTexture(first);
  TestTexture stranger;
  device->ReleasePoolTexture(&stranger);
  device->ReleasePoolTexture(nullptr);
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"CD3DTexturePool::CreateTexture() 2重解放された",
                                                   "CD3DTexturePool::ReleaseTexture() 2重解放されようとしている",
                                                   "CD3DTexturePool::ReleaseTexture() 2重解放されようとしている"}));
}

TEST_F(TexturePoolOnDevice, PoolTexturesSurviveAResetAndLentOnesAreReportedAtTheEnd) {
  CD3DDevice* device = MakeDevice();
  ASSERT_NE(device, nullptr);
  ID3DTexture* t = device->CreatePoolTexture(64, 64, (D3DFORMAT)103, true);
  ASSERT_NE(t, nullptr);
  // The device is lost and its focus regained before Restore is called, so that the reset can
  // succeed.
  d3d8::ProvokeDeviceLoss(device->GetD3DDevice8());
  d3d8::RegainDeviceFocus(device->GetD3DDevice8());
  ASSERT_TRUE(device->Restore());
  EXPECT_NE(t->GetD3DTexture(), nullptr);
  // Made once on request and once more after the reset, behind the same texture pointer, so a
  // borrower can keep the pointer across a reset.
  EXPECT_EQ(static_cast<TestTexture*>(t)->creations, 2);
  LogCapture log;
  // The texture is deliberately still lent here, so the pool has something to report when the
  // device takes it down.
  CDirect3D8Manager::Destroy(Hwnd());
  EXPECT_EQ(log.CountOf("CD3DTexturePool::_ReleaseAllTexture() まだ解放されていないテクスチャが存在する"), 1u);
}

// ---------------------------------------------------------------------------
using VertexBuffer = D3DWindowTest;

// Dynamic takes precedence over write-only: with both asked for, the usage is D3DUSAGE_DYNAMIC
// alone. Dynamic buffers are locked with discard, the others with no flags.
TEST_F(VertexBuffer, UsageAndLockFlagsFollowTheCreationFlags) {
  ASSERT_NE(MakeDevice(), nullptr);
  struct Case {
    bool dynamic, writeOnly;
    DWORD usage;
    uint64_t lockFlags;
  } cases[] = {{true, false, D3DUSAGE_DYNAMIC, D3DLOCK_DISCARD},
               {true, true, D3DUSAGE_DYNAMIC, D3DLOCK_DISCARD},
               {false, true, D3DUSAGE_WRITEONLY, 0},
               {false, false, 0, 0}};
  for (const Case& c : cases) {
    CD3DVertexBuffer buffer;
    ASSERT_TRUE(buffer.Create(32, 0x204, 4, D3DPOOL_DEFAULT, c.dynamic, c.writeOnly));
    EXPECT_EQ(buffer.GetUsage(), c.usage);
    // Recording covers just the first Lock, so the refused second one below cannot add a call to
    // the list.
    d3d8::StartRecording();
    ASSERT_TRUE(buffer.Lock());
    d3d8::StopRecording();
    EXPECT_NE(buffer.GetData(), nullptr);
    EXPECT_FALSE(buffer.Lock());  // already locked
    buffer.Unlock();
    EXPECT_EQ(buffer.GetData(), nullptr);
    // Without this flag the loop would pass even if no Lock call had been recorded.
    bool seen = false;
    for (const auto& call : d3d8::TakeRecordedCalls())
      if (call.method == "VertexBuffer::Lock") {
        seen = true;
        ASSERT_GE(call.args.size(), 3u);
        // The lock flags are the last argument of the recorded call.
        EXPECT_EQ(call.args.back(), c.lockFlags);
      }
    EXPECT_TRUE(seen);
  }
}

TEST_F(VertexBuffer, ALockFailureIsLoggedWithTheDecimalResult) {
  ASSERT_NE(MakeDevice(), nullptr);
  CD3DVertexBuffer buffer;
  ASSERT_TRUE(buffer.Create(20, 0x102, 4, D3DPOOL_DEFAULT, true, false));
  CD3DVertexBuffer none;
  // A buffer that was never created refuses the lock. This runs before the log is captured, so the
  // list below holds the failed Lock of the real buffer only.
  EXPECT_FALSE(none.Lock());
  d3d8::SetMethodFailure("VertexBuffer::Lock", D3DERR_INVALIDCALL);
  LogCapture log;
  EXPECT_FALSE(buffer.Lock());
  d3d8::SetMethodFailure("VertexBuffer::Lock", S_OK);
  // The result is printed as a signed decimal: D3DERR_INVALIDCALL is 0x8876086C, which read as a
  // signed 32-bit number is -2005530516.
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"CD3DVertexBuffer::Lock() Lock()に失敗[APIReturnValue：-2005530516]"}));
}

}  // namespace

namespace {

TEST(DeviceValues, BitsPerPixelOfEveryFormat) {
  std::map<int, int> known = {{20, 24}};
  for (int f : {21, 22, 62, 63, 64, 65, 71, 75, 77, 79, 102}) known[f] = 32;
  for (int f : {23, 24, 25, 26, 29, 30, 40, 51, 60, 61, 70, 73, 80, 101}) known[f] = 16;
  for (int f : {27, 28, 41, 50, 52}) known[f] = 8;
  // The range runs past the listed values at both ends and through the gaps between them, since a
  // format not in the table must give 0, a negative one included.
  for (int f = -1; f <= 200; ++f) {
    auto it = known.find(f);
    EXPECT_EQ(GetFormatBitsPerPixel((D3DFORMAT)f), it == known.end() ? 0 : it->second) << f;
  }
}

TEST(DeviceValues, ViewportAndMaterialCopies) {
  CViewport a, b;
  // All six values differ, so two members swapped in the copy would show. The depths are exact in
  // binary and can be compared with plain equality.
  a.SetPosition(3, 4);
  a.SetSize(5, 6);
  a.SetZRange(0.5f, 0.75f);
  b.Assign(&a);
  EXPECT_EQ(b.m_Viewport.X, 3u);
  EXPECT_EQ(b.m_Viewport.Y, 4u);
  EXPECT_EQ(b.m_Viewport.Width, 5u);
  EXPECT_EQ(b.m_Viewport.Height, 6u);
  EXPECT_EQ(b.m_Viewport.MinZ, 0.5f);
  EXPECT_EQ(b.m_Viewport.MaxZ, 0.75f);
  CD3DMaterial m;
  // Two members are made non-zero first, so that Clear has something to wipe.
  m.m_Material.Power = 3.0f;
  m.m_Material.Diffuse.r = 1.0f;
  m.Clear();
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&m.m_Material);
  // Going byte by byte covers the members that are not named here as well.
  for (size_t i = 0; i < sizeof m.m_Material; ++i) EXPECT_EQ(bytes[i], 0) << i;
  // Four colours of four floats and the power make 17 floats, 68 bytes.
  EXPECT_EQ(sizeof m.m_Material, 68u);
}

}  // namespace
