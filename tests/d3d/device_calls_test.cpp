// What CD3DDevice hands the Direct3D device for the calls whose arguments the
// engine builds itself: Present's rectangle, a vertex shader's processing
// flag, a vertex buffer rebuilt after a reset, and CopyRects' direction,
// read back from the call journal and the surfaces.
#include "d3d_fixture.h"
#include "d3d/vertex_buffer.h"

namespace {

using DeviceCalls = D3DWindowTest;

std::vector<d3d8::RecordedCall> CallsOf(const std::vector<d3d8::RecordedCall>& calls, const std::string& method) {
  std::vector<d3d8::RecordedCall> r;
  for (const auto& c : calls)
    if (c.method == method) r.push_back(c);
  return r;
}

// Present(rect) shows that part of the back buffer at the same place of the
// window: the rectangle goes as source and as destination; Present() sends
// neither.
TEST_F(DeviceCalls, PresentOfARectangleGivesItAsSourceAndDestination) {
  CD3DDevice* device = MakeDevice();
  ASSERT_NE(device, nullptr);
  const RECT part{100, 50, 300, 200};
  d3d8::StartRecording();
  ASSERT_TRUE(device->Present(&part));
  ASSERT_TRUE(device->Present());
  d3d8::StopRecording();
  const std::vector<d3d8::RecordedCall> presents = CallsOf(d3d8::TakeRecordedCalls(), "Present");
  ASSERT_EQ(presents.size(), 2u);
  EXPECT_EQ(presents[0].args, (std::vector<uint64_t>{1, 1})) << "source and destination";
  EXPECT_EQ(presents[1].args, (std::vector<uint64_t>{0, 0}));
}

// A vertex shader asks for software processing exactly when the device
// processes vertices in software (the basic profile has no hardware vertex
// processing).
TEST_F(DeviceCalls, AVertexShaderAsksForSoftwareProcessingOnASoftwareVertexDevice) {
  const DWORD declaration[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_END()};
  for (d3d8::Profile profile : {d3d8::Profile::kFull, d3d8::Profile::kBasic}) {
    const bool software = profile == d3d8::Profile::kBasic;
    SCOPED_TRACE(software ? "software vertices" : "hardware vertices");
    CDirect3D8Manager::Destroy(Hwnd());
    d3d8::SetProfile(profile);
    CD3DDevice* device = MakeDevice();
    ASSERT_NE(device, nullptr);
    DWORD state = 99;
    ASSERT_EQ(device->GetD3DDevice8()->GetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, &state), D3D_OK);
    ASSERT_EQ(state != 0, software);
    d3d8::StartRecording();
    const DWORD handle = device->CreateVertexShader(declaration, nullptr);
    d3d8::StopRecording();
    EXPECT_NE(handle, 0u);
    const std::vector<d3d8::RecordedCall> made = CallsOf(d3d8::TakeRecordedCalls(), "CreateVertexShader");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].args, (std::vector<uint64_t>{software ? uint64_t(D3DUSAGE_SOFTWAREPROCESSING) : 0u}));
    device->DeleteVertexShader(handle);
  }
}

// A buffer given up on a loss is made again after the reset with the usage
// it had: dynamic, write-only or neither.
TEST_F(DeviceCalls, AVertexBufferRebuiltAfterAResetKeepsItsUsage) {
  CD3DDevice* device = MakeDevice();
  ASSERT_NE(device, nullptr);
  struct Case {
    const char* name;
    bool dynamic, writeOnly;
    DWORD usage;
  } cases[] = {{"dynamic", true, false, D3DUSAGE_DYNAMIC},
               {"write-only", false, true, D3DUSAGE_WRITEONLY},
               {"neither", false, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CD3DVertexBuffer buffer;
    ASSERT_TRUE(buffer.Create(28, 0x144, 4, D3DPOOL_DEFAULT, c.dynamic, c.writeOnly));
    ASSERT_EQ(buffer.GetUsage(), c.usage);
    d3d8::ProvokeDeviceLoss(device->GetD3DDevice8());
    EXPECT_FALSE(device->Restore());
    d3d8::RegainDeviceFocus(device->GetD3DDevice8());
    d3d8::StartRecording();
    ASSERT_TRUE(device->Restore());
    d3d8::StopRecording();
    ASSERT_NE(buffer.GetD3DVertexBuffer(), nullptr);
    EXPECT_EQ(buffer.GetUsage(), c.usage);
    const std::vector<d3d8::RecordedCall> made = CallsOf(d3d8::TakeRecordedCalls(), "CreateVertexBuffer");
    ASSERT_EQ(made.size(), 1u);
    ASSERT_GE(made[0].args.size(), 2u);
    EXPECT_EQ(made[0].args[1], uint64_t(c.usage));
  }
}

// CopyRects(destination, source, point, rectangle): the source's rectangle
// lands at the point of the destination, the rest of the destination and
// the source itself stay as they were.
TEST_F(DeviceCalls, CopyRectsCopiesTheSourceRectangleToThePointOfTheDestination) {
  CD3DDevice* device = MakeDevice();
  ASSERT_NE(device, nullptr);
  const D3DFORMAT format = device->GetBackBufferFormat();
  IDirect3DSurface8* source = device->CreateSurface(64, 32, format);
  IDirect3DSurface8* destination = device->CreateSurface(64, 32, format);
  ASSERT_NE(source, nullptr);
  ASSERT_NE(destination, nullptr);
  auto fill = [](IDirect3DSurface8* s, uint32_t (*pixel)(int, int)) {
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(s->LockRect(&locked, nullptr, 0), D3D_OK);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 64; ++x)
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] = pixel(x, y);
    s->UnlockRect();
  };
  auto sourcePixel = [](int x, int y) { return 0xFF000000u | uint32_t(x) << 16 | uint32_t(y) << 8 | 0x80u; };
  auto destinationPixel = [](int, int) { return 0xFF204060u; };
  fill(source, sourcePixel);
  fill(destination, destinationPixel);
  const RECT from{8, 4, 24, 12};
  const POINT to{40, 20};
  EXPECT_TRUE(device->CopyRects(destination, source, &to, &from));
  const std::vector<uint32_t> got = d3d8::ReadSurfaceArgb(destination);
  const std::vector<uint32_t> sourceAfter = d3d8::ReadSurfaceArgb(source);
  ASSERT_EQ(got.size(), 64u * 32u);
  ASSERT_EQ(sourceAfter.size(), 64u * 32u);
  int wrong = 0, sourceChanged = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) {
      const bool inside = x >= to.x && x < to.x + 16 && y >= to.y && y < to.y + 8;
      const uint32_t want = inside ? sourcePixel(x - to.x + from.left, y - to.y + from.top) : destinationPixel(x, y);
      wrong += (got[size_t(y) * 64 + x] & 0xFFFFFF) != (want & 0xFFFFFF);
      sourceChanged += (sourceAfter[size_t(y) * 64 + x] & 0xFFFFFF) != (sourcePixel(x, y) & 0xFFFFFF);
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(sourceChanged, 0);
  source->Release();
  destination->Release();
}

}  // namespace
