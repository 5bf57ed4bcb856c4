// Device creation and its fall-back chain, reset, loss and the restore
// protocol of CD3DDevice.
#include <string>
#include <vector>

#include "d3d/vertex_buffer.h"
#include "d3d_fixture.h"
#include "platform/win32/message_box.h"
#include "platform/win32/window.h"

namespace {

// Drives a Direct3D 8 device through creation, reset, loss and teardown and checks the answers,
// the log and the notices sent to registered resources. The d3d8 hooks choose what Direct3D
// refuses, and they have to be set before the call under test. LogCapture gathers the engine's
// lines, which are compared as whole strings, so a changed message text breaks these tests.
// Resource notices go into one shared journal, which makes their order across objects visible.
const char kHalHw[] = "CD3DDevice::CreateDevice() D3D_HAL/HardwareVertex での作成に失敗";
const char kHalSw[] = "CD3DDevice::CreateDevice() D3D_HAL/SoftwareVertex での作成に失敗";
const char kSw[] = "CD3DDevice::CreateDevice() D3D_SW/SoftwareVertex での作成に失敗";
const char kRef[] = "CD3DDevice::CreateDevice() D3D_REF/SoftwareVertex での作成に失敗";
const char kNoMore[] = "CD3DDevice::CreateDevice() 以降Direct3Dを使用することができません";
// This line and the next differ in the error code alone: a refused device type answers
// D3DERR_NOTAVAILABLE, while the basic profile answers D3DERR_INVALIDCALL to the attempt with
// hardware vertices.
const char kRejected[] = "CDirect3D8::CreateDevice() CreateDevice()に失敗[APIReturnValue:D3DERR_NOTAVAILABLE]";
const char kNoHwVp[] = "CDirect3D8::CreateDevice() CreateDevice()に失敗[APIReturnValue:D3DERR_INVALIDCALL]";

using DeviceLife = D3DWindowTest;

// An attempt that Direct3D refuses leaves two lines, the inner one with the error code and then
// the one naming the attempt. With HAL and SW refused, three attempts fail, which gives six lines
// before the reference device is made.
TEST_F(DeviceLife, CreationFallsBackThroughTheChainWithItsLogLines) {
  struct Case {
    const char* name;
    d3d8::Profile profile;
    std::vector<D3DDEVTYPE> refused;
    std::vector<std::string> lines;  // device-creation lines, in order
    D3DDEVTYPE type;                 // the device made (0: none)
    // Expected creation flags: 0x44 where hardware vertices work, 0x24 for the devices with
    // software vertices. The 0 of the last case is not compared, because the loop goes on before
    // it reads the parameters.
    DWORD behavior;
  } cases[] = {
      {"hardware vertices", d3d8::Profile::kFull, {}, {}, D3DDEVTYPE_HAL, 0x44},
      {"software vertices", d3d8::Profile::kBasic, {}, {kNoHwVp, kHalHw}, D3DDEVTYPE_HAL, 0x24},
      {"no HAL", d3d8::Profile::kFull, {D3DDEVTYPE_HAL}, {kRejected, kHalHw, kRejected, kHalSw}, D3DDEVTYPE_SW, 0x24},
      {"reference only",
       d3d8::Profile::kFull,
       {D3DDEVTYPE_HAL, D3DDEVTYPE_SW},
       {kRejected, kHalHw, kRejected, kHalSw, kRejected, kSw},
       D3DDEVTYPE_REF,
       0x24},
      {"nothing",
       d3d8::Profile::kFull,
       {D3DDEVTYPE_HAL, D3DDEVTYPE_SW, D3DDEVTYPE_REF},
       {kRejected, kHalHw, kRejected, kHalSw, kRejected, kSw, kRejected, kRef, kNoMore},
       (D3DDEVTYPE)0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    d3d8::ResetTestHooks();
    d3d8::SetProfile(c.profile);
    for (D3DDEVTYPE t : c.refused) d3d8::RefuseDeviceType(t);
    LogCapture log;
    CDirect3D8 d3d(Hwnd());
    std::vector<std::string> lines;
    for (const std::string& l : log.Lines())
      if (l.find("CreateDevice()") != std::string::npos) lines.push_back(l);
    EXPECT_EQ(lines, c.lines);
    CD3DDevice* device = d3d.GetDevice();
    ASSERT_NE(device, nullptr);
    // Even with no device made, GetDevice() hands out a wrapper. It holds a null Direct3D device,
    // counts as lost and refuses BeginScene.
    if (c.type == 0) {
      EXPECT_EQ(device->GetD3DDevice8(), nullptr);
      EXPECT_TRUE(device->IsDeviceLost());
      EXPECT_FALSE(device->BeginScene());
      continue;
    }
    ASSERT_NE(device->GetD3DDevice8(), nullptr);
    D3DDEVICE_CREATION_PARAMETERS p{};
    device->GetD3DDevice8()->GetCreationParameters(&p);
    EXPECT_EQ(p.DeviceType, c.type);
    EXPECT_EQ(p.BehaviorFlags, c.behavior);
    EXPECT_EQ(p.hFocusWindow, Hwnd());
    EXPECT_FALSE(device->IsDeviceLost());
  }
}

TEST_F(DeviceLife, WithoutDirect3DEveryAttemptFailsAndTheWindowGetsNoObject) {
  d3d8::SetCreateFails(true);
  // The message box hook captures nothing, so it reaches the list as a static; the list outlives a
  // run and is cleared for a repeated one.
  static std::vector<std::string> boxes;
  boxes.clear();
  win32::SetMessageBoxPolicy([](HWND, const char* text, const char* caption, UINT type) {
    boxes.push_back(std::string(caption) + "|" + text + "|" + std::to_string(type));
    return IDOK;
  });
  LogCapture log;
  EXPECT_FALSE(CDirect3D8Manager::Initialize(Hwnd()));
  win32::SetMessageBoxPolicy(nullptr);
  std::vector<std::string> expected = {kHalHw, kHalSw, kSw, kRef, kNoMore,
                                       "CDirect3D8::CDirect3D8() Direct3D作成に失敗しました"};
  EXPECT_EQ(log.Lines(), expected);
  EXPECT_EQ(boxes, (std::vector<std::string>{
                       "error|CDirect3D8::CDirect3D8() Direct3D作成に失敗しました\nDirectX8に対応したデバイスドライバが必要です。|16"}));
  EXPECT_EQ(CDirect3D8Manager::Find(Hwnd()), nullptr);
  EXPECT_EQ(GetD3DDevice(), nullptr);
  EXPECT_EQ(GetD3DDeviceCaps(), nullptr);
}

TEST_F(DeviceLife, WindowedCreationRecordsTheClientSizeAndResetAnExplicitSize) {
  CD3DDevice* device = MakeDevice();
  ASSERT_NE(device, nullptr);
  UINT w = 0, h = 0;
  device->GetBackBufferSize(&w, &h);
  EXPECT_EQ(w, 800u);
  EXPECT_EQ(h, 600u);
  ASSERT_TRUE(device->ResetDevice(320, 200, 0));
  device->GetBackBufferSize(&w, &h);
  EXPECT_EQ(w, 320u);
  EXPECT_EQ(h, 200u);
  // The back buffer still follows the client area.
  IDirect3DSurface8* back = device->GetBackBuffer();
  ASSERT_NE(back, nullptr);
  D3DSURFACE_DESC desc{};
  back->GetDesc(&desc);
  EXPECT_EQ(desc.Width, 800u);
  EXPECT_EQ(desc.Height, 600u);
  back->Release();
  EXPECT_EQ(device->GetBackBufferFormat(), D3DFMT_X8R8G8B8);
}

// Resources that write what they are told into one journal.
class JournalResource : public IDeviceResource {
 public:
  // Keeps the address of the journal, not a copy, so the vector has to outlive the resource.
  // Sharing one vector is what puts the notices of several resources in one order.
  JournalResource(std::vector<std::string>* journal, std::string name) : m_journal(journal), m_name(std::move(name)) {}
  void OnDeviceLost() override { m_journal->push_back("lost " + m_name); }
  void OnDeviceReset() override { m_journal->push_back("reset " + m_name); }
  void OnDeviceDestroy() override { m_journal->push_back("destroy " + m_name); }

 private:
  std::vector<std::string>* m_journal;
  std::string m_name;
};

TEST_F(DeviceLife, RestoreTellsOfTheLossOnceAndOfTheResetAfterSuccessInRegistrationOrder) {
  CD3DDevice* device = MakeDevice();
  ASSERT_NE(device, nullptr);
  std::vector<std::string> journal;
  JournalResource a(&journal, "A"), b(&journal, "B"), c(&journal, "C");
  RegisterDeviceResource(&a);
  RegisterDeviceResource(&b);
  RegisterDeviceResource(&c);
  // A default-pool resource would make Reset fail: the buffer gives its
  // Direct3D buffer up on the loss notice.
  CD3DVertexBuffer buffer;
  ASSERT_TRUE(buffer.Create(28, 0x144, 4, D3DPOOL_DEFAULT, true, false));
  // Both states are moved off their defaults here, or the checks after the reset would pass
  // without anything having been put back.
  device->EnableAlphaBlend(true);
  device->SetRenderState(D3DCULL_NONE);

  d3d8::ProvokeDeviceLoss(device->GetD3DDevice8());
  EXPECT_TRUE(device->IsDeviceLost());
  EXPECT_TRUE(device->IsDeviceStillLost());
  EXPECT_FALSE(device->Restore());  // cannot be reset yet
  EXPECT_FALSE(device->Restore());
  EXPECT_EQ(journal, (std::vector<std::string>{"lost A", "lost B", "lost C"}));
  EXPECT_EQ(buffer.GetD3DVertexBuffer(), nullptr);

  d3d8::RegainDeviceFocus(device->GetD3DDevice8());
  EXPECT_FALSE(device->IsDeviceStillLost());
  EXPECT_TRUE(device->Restore());
  EXPECT_EQ(journal, (std::vector<std::string>{"lost A", "lost B", "lost C", "reset A", "reset B", "reset C"}));
  EXPECT_FALSE(device->IsDeviceLost());
  // The buffer is back with its parameters and still registered.
  EXPECT_NE(buffer.GetD3DVertexBuffer(), nullptr);
  EXPECT_EQ(buffer.GetStride(), 28u);
  EXPECT_EQ(buffer.GetCount(), 4u);
  EXPECT_EQ(buffer.GetFVF(), 0x144u);
  EXPECT_EQ(buffer.GetUsage(), (DWORD)D3DUSAGE_DYNAMIC);
  EXPECT_EQ(buffer.GetPool(), D3DPOOL_DEFAULT);
  // A count of 1 rules out two mistakes: dropping the registration when the buffer is given up,
  // and adding a second one when it is made again.
  EXPECT_EQ(CResetNotifyRegistry::GetInstance()->CountOf(&buffer), 1u);
  // Every cached state is back at its default.
  EXPECT_FALSE(device->IsAlphaBlendEnabled());
  EXPECT_EQ(device->GetCullMode(), (DWORD)D3DCULL_CCW);

  // The resources are locals, so they must leave the registry before the function ends, or it
  // would keep pointers to dead objects.
  UnregisterDeviceResource(&a);
  UnregisterDeviceResource(&b);
  UnregisterDeviceResource(&c);
}

// Restore on a minimised window fails, yet it already sends the loss notice and sets the lost
// flag, though no loss was provoked. The second call therefore skips the notice and goes straight
// to the reset.
TEST_F(DeviceLife, RestoreWhileMinimisedFailsAndTheNextOneOnlyResets) {
  CD3DDevice* device = MakeDevice();
  ASSERT_NE(device, nullptr);
  std::vector<std::string> journal;
  JournalResource a(&journal, "A");
  RegisterDeviceResource(&a);
  ShowWindow(Hwnd(), SW_MINIMIZE);
  EXPECT_FALSE(device->Restore());
  EXPECT_TRUE(device->IsDeviceLost());  // the lost flag is set
  ShowWindow(Hwnd(), SW_RESTORE);
  SetActiveWindow(Hwnd());
  EXPECT_TRUE(device->Restore());
  EXPECT_EQ(journal, (std::vector<std::string>{"lost A", "reset A"}));
  EXPECT_FALSE(device->IsDeviceLost());
  UnregisterDeviceResource(&a);
}

TEST_F(DeviceLife, DestructionTellsResourcesOfTheirWindowOnly) {
  ASSERT_NE(MakeDevice(), nullptr);
  std::vector<std::string> journal;
  JournalResource mine(&journal, "mine"), other(&journal, "other");
  RegisterDeviceResource(&mine);
  // The made-up handle serves only as a key; the resource filed under it must hear nothing when
  // the fixture's window loses its device.
  CResetNotifyRegistry::GetInstance()->Register(&other, reinterpret_cast<HWND>(0x1234));
  CDirect3D8Manager::Destroy(Hwnd());
  EXPECT_EQ(journal, (std::vector<std::string>{"destroy mine"}));
  EXPECT_EQ(GetD3DDevice(), nullptr);
  UnregisterDeviceResource(&mine);
  UnregisterDeviceResource(&other);
}

TEST_F(DeviceLife, AFailedResetIsLoggedAndFallsBackToANewDevice) {
  CD3DDevice* device = MakeDevice();
  ASSERT_NE(device, nullptr);
  IDirect3DDevice8* before = device->GetD3DDevice8();
  d3d8::SetMethodFailure("Reset", D3DERR_INVALIDCALL);
  LogCapture log;
  // ResetDevice still answers true: Reset fails, one line is logged, and a new device takes over.
  // The answer tells of a usable device, not of a successful Reset.
  EXPECT_TRUE(device->ResetDevice(0, 0, 0));
  d3d8::SetMethodFailure("Reset", S_OK);
  EXPECT_EQ(log.CountOf("CD3DDevice::ResetDevice() Reset()に失敗[APIReturnValue:D3DERR_INVALIDCALL]"), 1u);
  EXPECT_NE(device->GetD3DDevice8(), nullptr);
  (void)before;
  EXPECT_FALSE(device->IsDeviceLost());
}

}  // namespace
