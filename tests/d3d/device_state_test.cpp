// The state record and the call wrappers of CD3DDevice.
#include <cmath>
#include <cstring>
#include <functional>
#include <thread>

#include "d3d/vertex_buffer.h"
#include "d3d_fixture.h"

namespace {

// Checks what CD3DDevice sends to Direct3D and what its own record says afterwards. SetUp makes a
// device for each test, Record() runs a piece of code with the call journal on and returns the
// calls, and the tests hold them against the getters. Failing calls come from SetMethodFailure,
// which stays in force until the same method is set back to S_OK. An empty journal together with
// an empty log is the sign of a quiet refusal, as for a stage out of range, a depth operation or a
// lost device.
class DeviceState : public D3DWindowTest {
 protected:
  void SetUp() override {
    // The window has to exist before MakeDevice. A fatal failure in SetUp keeps gtest from running
    // the test body, so the tests use m_device without checking it.
    D3DWindowTest::SetUp();
    m_device = MakeDevice();
    ASSERT_NE(m_device, nullptr);
  }
  void TearDown() override {
    d3d8::StopRecording();
    D3DWindowTest::TearDown();
  }
  // Runs f between start and stop of the journal and drops the TestCooperativeLevel calls. An
  // empty result thus means that nothing but the readiness test reached Direct3D.
  std::vector<d3d8::RecordedCall> Record(const std::function<void()>& f) {
    d3d8::StartRecording();
    f();
    d3d8::StopRecording();
    // The readiness test before every wrapper is not what is checked here.
    std::vector<d3d8::RecordedCall> calls;
    for (auto& c : d3d8::TakeRecordedCalls())
      if (c.method != "TestCooperativeLevel") calls.push_back(c);
    return calls;
  }
  CD3DDevice* m_device = nullptr;
};

TEST_F(DeviceState, ResetRenderStateSendsEveryDefaultAndTheRecordFollows) {
  TestTexture texture;
  ASSERT_TRUE(texture.Create(16, 16, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  CD3DVertexBuffer buffer;
  ASSERT_TRUE(buffer.Create(28, 0x144, 4, D3DPOOL_MANAGED, false, true));
  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  // Alpha blending, lighting, culling and the bindings are moved off their defaults first, because
  // a reset that did nothing would otherwise pass the getter checks for them.
  ASSERT_TRUE(m_device->EnableAlphaBlend(true));
  ASSERT_TRUE(m_device->EnableLight(true));
  ASSERT_TRUE(m_device->SetRenderState(D3DCULL_NONE));
  ASSERT_TRUE(m_device->SetVertexShader(0x144));
  ASSERT_TRUE(m_device->SetVertexBuffer(&buffer));
  ASSERT_TRUE(m_device->SetTexture(3, &texture));
  // Gaps between the indices matter: the count must be 3 and not 8, and the reset has to switch
  // off exactly three lights.
  for (DWORD i : {2u, 5u, 7u}) ASSERT_TRUE(m_device->SetLight(i, &light));
  ASSERT_EQ(m_device->GetLightCount(), 3u);

  auto calls = Record([&] { EXPECT_TRUE(m_device->ResetRenderState()); });
  EXPECT_FALSE(m_device->IsAlphaBlendEnabled());
  EXPECT_FALSE(m_device->IsLightEnabled());
  EXPECT_FALSE(m_device->IsZBufferEnabled());
  EXPECT_FALSE(m_device->IsZWriteEnabled());
  EXPECT_EQ(m_device->GetCullMode(), (DWORD)D3DCULL_CCW);
  EXPECT_EQ(m_device->GetVertexShader(), 0u);
  EXPECT_EQ(m_device->GetVertexBuffer(), nullptr);
  EXPECT_EQ(m_device->GetPixelShader(), 0u);
  EXPECT_EQ(m_device->GetLightCount(), 0u);
  for (DWORD s = 0; s < 8; ++s) EXPECT_EQ(m_device->GetTexture(s), nullptr);

  // What reached Direct3D, per state: the value sent last.
  std::map<uint64_t, uint64_t> renderStates;
  // Keyed by stage and state together; with the state alone, a later stage would overwrite the
  // value of an earlier one.
  std::map<std::pair<uint64_t, uint64_t>, uint64_t> stageStates;
  int lightsOff = 0, clears = 0, textures = 0;
  for (const auto& c : calls) {
    if (c.method == "SetRenderState") renderStates[c.args[0]] = c.args[1];
    if (c.method == "SetTextureStageState") stageStates[{c.args[0], c.args[1]}] = c.args[2];
    if (c.method == "LightEnable" && c.args[1] == 0) ++lightsOff;
    if (c.method == "Clear") clears += c.args.size() >= 3 && c.args[1] == D3DCLEAR_TARGET && c.args[2] == 0xFF000000u;
    if (c.method == "SetTexture") ++textures;
  }
  EXPECT_EQ(lightsOff, 3);
  EXPECT_EQ(clears, 1);
  EXPECT_EQ(textures, 8);
  struct State {
    D3DRENDERSTATETYPE state;
    // Float states travel as their bit pattern, so the fog end 0x3F800000 is 1.0f.
    uint64_t value;
  } states[] = {{D3DRS_ZENABLE, 0},         {D3DRS_ZWRITEENABLE, 0},     {D3DRS_STENCILENABLE, 0},
                {D3DRS_DITHERENABLE, 0},    {D3DRS_SPECULARENABLE, 0},   {D3DRS_EDGEANTIALIAS, 0},
                {D3DRS_SHADEMODE, 2},       {D3DRS_FILLMODE, 3},         {D3DRS_CULLMODE, 3},
                {D3DRS_ALPHABLENDENABLE, 0}, {D3DRS_SRCBLEND, 2},        {D3DRS_DESTBLEND, 1},
                {D3DRS_ALPHATESTENABLE, 0}, {D3DRS_ALPHAREF, 0},         {D3DRS_ALPHAFUNC, 8},
                {D3DRS_LIGHTING, 0},        {D3DRS_AMBIENT, 0},          {D3DRS_FOGENABLE, 0},
                {D3DRS_FOGCOLOR, 0xFF000000u}, {D3DRS_FOGSTART, 0},      {D3DRS_FOGEND, 0x3F800000u},
                {D3DRS_RANGEFOGENABLE, 0}};
  for (const State& s : states) {
    // The map's [] adds a missing key with value 0, and many defaults are 0, so a state that was
    // not sent would pass unless its presence is checked first.
    ASSERT_TRUE(renderStates.count(s.state)) << s.state;
    EXPECT_EQ(renderStates[s.state], s.value) << s.state;
  }
  for (uint64_t stage = 0; stage < 8; ++stage) {
    // No presence check is needed here: the expected values are non-zero, and a state that was not
    // sent would read as 0.
    EXPECT_EQ((stageStates[{stage, D3DTSS_ADDRESSU}]), (uint64_t)D3DTADDRESS_CLAMP);
    EXPECT_EQ((stageStates[{stage, D3DTSS_MAGFILTER}]), (uint64_t)D3DTEXF_POINT);
    EXPECT_EQ((stageStates[{stage, D3DTSS_COLOROP}]), (uint64_t)D3DTOP_DISABLE);
    EXPECT_EQ((stageStates[{stage, D3DTSS_ALPHAARG2}]), (uint64_t)D3DTA_CURRENT);
  }
  // The depth states were sent off; no depth call was made.
  for (const auto& c : calls) EXPECT_NE(c.method, "SetDepthStencilSurface");
}

// The setters do not compare with the record: the same dither value set twice gives two calls.
// SetAlphaBlendTestFunc keeps the low byte of its reference, so 0x1280 arrives as 0x80, which is
// 128.
TEST_F(DeviceState, SettersSendEveryTimeInTheirOrder) {
  auto calls = Record([&] {
    m_device->EnableDither(true);
    m_device->EnableDither(true);
    m_device->SetAlphaBlendTestFunc(D3DCMP_GREATER, 0x1280);
    m_device->SetFogRange(0.5f, 2.0f, true);
  });
  std::vector<std::string> got;
  for (const auto& c : calls) got.push_back(c.ToString());
  EXPECT_EQ(got, (std::vector<std::string>{
                     "SetRenderState(26, 1) = 0x0",
                     "SetRenderState(26, 1) = 0x0",
                     "SetRenderState(24, 128) = 0x0",  // ALPHAREF (low byte) before ALPHAFUNC
                     "SetRenderState(25, 5) = 0x0",
                     "SetRenderState(36, 1056964608) = 0x0",  // 0.5f as bits
                     "SetRenderState(37, 1073741824) = 0x0",
                     "SetRenderState(48, 1) = 0x0",
                 }));
}

// The hook works on the method name, so both blend states of SetAlphaBlendMode would fail, yet
// only the D3DRS_SRCBLEND line may appear. A setter with several states has to give up at its
// first failure.
TEST_F(DeviceState, AFailedCallIsLoggedOnceWithItsErrorName) {
  struct Case {
    const char* method;
    std::function<bool()> call;
    const char* line;
  } cases[] = {
      {"SetRenderState", [&] { return m_device->EnableDither(true); },
       "CD3DDevice::EnableDither() SetRenderState(D3DRS_DITHERENABLE)に失敗[APIReturnValue:D3DERR_INVALIDCALL]"},
      {"SetRenderState", [&] { return m_device->SetAlphaBlendMode(5, 6); },
       "CD3DDevice::SetAlphaBlendMode() SetRenderState(D3DRS_SRCBLEND)に失敗[APIReturnValue:D3DERR_INVALIDCALL]"},
      {"SetTextureStageState", [&] { return m_device->SetTextureColorBlendMode(1, 4, 2, 1); },
       "CD3DDevice::SetTextureColorBlendMode() SetTextureStageState(D3DTSS_COLOROP)に失敗[APIReturnValue:D3DERR_INVALIDCALL]"},
      {"SetTexture", [&] { return m_device->SetTexture(0, nullptr); },
       "D3DDevice::SetTexture() SetTexture()に失敗[APIReturnValue:D3DERR_INVALIDCALL]"},
      {"SetPixelShader", [&] { return m_device->SetPixelShader(0); },
       "CD3DTexture::SetPixelShader() SetPixelShader()に失敗[APIReturnValue:D3DERR_INVALIDCALL]"},
      {"BeginScene", [&] { return m_device->BeginScene(); },
       "CD3DDevice::BeginScene() BeginScene()に失敗[APIReturnValue:D3DERR_INVALIDCALL]"},
      {"DrawPrimitiveUP", [&] { return m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 0, nullptr, 28); },
       "CD3DDevice::DrawPrimitiveUP() DrawPrimitiveUP()に失敗[APIReturnValue:D3DERR_INVALIDCALL]"},
      {"CreateTexture", [&] { return m_device->CreateTexture(8, 8, 1, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false, false) != nullptr; },
       "CD3DDevice::CreateTexture() CreateTexture()に失敗[APIReturnValue:D3DERR_INVALIDCALL]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    d3d8::SetMethodFailure(c.method, D3DERR_INVALIDCALL);
    LogCapture log;
    EXPECT_FALSE(c.call());
    d3d8::SetMethodFailure(c.method, S_OK);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{c.line});
  }
}

TEST_F(DeviceState, AFailedSetTextureLeavesTheStageEmpty) {
  TestTexture texture;
  ASSERT_TRUE(texture.Create(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  ASSERT_TRUE(m_device->SetTexture(2, &texture));
  EXPECT_EQ(m_device->GetTexture(2), &texture);
  d3d8::SetMethodFailure("SetTexture", D3DERR_INVALIDCALL);
  // Stage 2 already held this texture, yet a failed call leaves null in the record, not the
  // earlier pointer, so a caller has to set the texture again.
  EXPECT_FALSE(m_device->SetTexture(2, &texture));
  d3d8::SetMethodFailure("SetTexture", S_OK);
  EXPECT_EQ(m_device->GetTexture(2), nullptr);
}

TEST_F(DeviceState, StagesOutsideZeroToSevenAreRefusedWithoutACall) {
  TestTexture texture;
  ASSERT_TRUE(texture.Create(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  // 8 is the first value past the end, and 0xFFFFFFFF would turn into -1 in a signed comparison
  // and slip under an upper bound.
  for (DWORD stage : {8u, 9u, 255u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(stage);
    LogCapture log;
    auto calls = Record([&] {
      EXPECT_FALSE(m_device->SetTexture(stage, &texture));
      EXPECT_FALSE(m_device->SetTextureAddressMode(stage, 1, 1));
      EXPECT_FALSE(m_device->SetTextureFilter(stage, 2, 2));
      EXPECT_FALSE(m_device->SetTextureColorBlendMode(stage, 4, 2, 1));
      EXPECT_FALSE(m_device->SetTextureAlphaBlendMode(stage, 4, 2, 0));
    });
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_EQ(m_device->GetTexture(stage), nullptr);
  }
  // The last stage still works, and the record around it is intact.
  EXPECT_TRUE(m_device->SetTextureAddressMode(7, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP));
  EXPECT_TRUE(m_device->SetTexture(7, &texture));
  EXPECT_EQ(m_device->GetTexture(7), &texture);
  EXPECT_EQ(m_device->GetPixelShader(), 0u);
}

TEST_F(DeviceState, DepthOperationsAnswerFailureWithoutCallOrLog) {
  LogCapture log;
  auto calls = Record([&] {
    EXPECT_FALSE(m_device->SetZBufferFunc(D3DCMP_LESS));
    EXPECT_FALSE(m_device->ClearZBuffer(1.0f));
    EXPECT_EQ(m_device->CreateStencilSurface(16, 16, D3DFMT_D16), nullptr);
    EXPECT_EQ(m_device->GetRenderZBufferSurface(), nullptr);
  });
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(log.Count(), 0u);
  // EnableZBuffer sends FALSE whatever it is asked.
  calls = Record([&] { EXPECT_TRUE(m_device->EnableZBuffer(true, true)); });
  // The answer true tells only that both calls went through: the depth test and the depth writes
  // are sent as 0, and the record says disabled as well.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].ToString(), "SetRenderState(7, 0) = 0x0");
  EXPECT_EQ(calls[1].ToString(), "SetRenderState(14, 0) = 0x0");
  EXPECT_FALSE(m_device->IsZBufferEnabled());
}

TEST_F(DeviceState, ALostDeviceMakesNoCallsAndEndSceneStillLeavesTheScene) {
  // The scene is opened before the loss because of EndScene below: it answers false and sends
  // nothing, but it must clear the scene flag, or the device would still count as inside a scene.
  ASSERT_TRUE(m_device->BeginScene());
  EXPECT_TRUE(m_device->IsInScene());
  d3d8::ProvokeDeviceLoss(m_device->GetD3DDevice8());
  LogCapture log;
  auto calls = Record([&] {
    EXPECT_FALSE(m_device->EnableAlphaBlend(true));
    EXPECT_FALSE(m_device->ClearTarget(0xFF00FF00));
    EXPECT_FALSE(m_device->EndScene());
    EXPECT_FALSE(m_device->Present());
    EXPECT_EQ(m_device->CreateTexture(8, 8, 1, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false, false), nullptr);
  });
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(log.Count(), 0u);
  EXPECT_FALSE(m_device->IsInScene());
}

TEST_F(DeviceState, VertexShaderZeroAndStreamRecord) {
  auto calls = Record([&] { EXPECT_TRUE(m_device->SetVertexShader(0)); });
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(m_device->GetVertexShader(), 0u);
  CD3DVertexBuffer buffer;
  ASSERT_TRUE(buffer.Create(20, 0x102, 4, D3DPOOL_MANAGED, false, true));
  ASSERT_TRUE(m_device->SetVertexBuffer(&buffer));
  EXPECT_EQ(m_device->GetVertexBuffer(), &buffer);
  ASSERT_TRUE(m_device->SetVertexBuffer(nullptr));
  // Without a bound vertex buffer DrawPrimitive refuses before it makes a call, so Direct3D is not
  // asked to draw from an empty stream.
  calls = Record([&] { EXPECT_FALSE(m_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 2, 0)); });
  EXPECT_TRUE(calls.empty());
  // Releasing the bound buffer unbinds it.
  ASSERT_TRUE(m_device->SetVertexBuffer(&buffer));
  buffer.Release();
  EXPECT_EQ(m_device->GetVertexBuffer(), nullptr);
}

TEST_F(DeviceState, LightsAreLeftDisabledAndRemovedByNull) {
  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_POINT;
  // SetLight sends the light and then switches it off, so it does not shine until
  // EnableLightObject turns it on. Passing null sends only the switch-off and removes the light
  // from the count. The count is the number of lights set, 1 here, and has nothing to do with the
  // index 4.
  auto calls = Record([&] { EXPECT_TRUE(m_device->SetLight(4, &light)); });
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].method, "SetLight");
  EXPECT_EQ(calls[1].ToString(), "LightEnable(4, 0) = 0x0");
  EXPECT_EQ(m_device->GetLightCount(), 1u);
  EXPECT_TRUE(m_device->EnableLightObject(4, true));
  calls = Record([&] { EXPECT_TRUE(m_device->SetLight(4, nullptr)); });
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].ToString(), "LightEnable(4, 0) = 0x0");
  EXPECT_EQ(m_device->GetLightCount(), 0u);
}

TEST_F(DeviceState, PerspectiveFollowsTheClientSizeAndKeepsThePreviousOneWithoutHeight) {
  ASSERT_TRUE(m_device->SetPerspective(100.0f, 1000.0f, 0.7853982f));
  D3DMATRIX m;
  m_device->GetD3DDevice8()->GetTransform(D3DTS_PROJECTION, &m);
  float c = 1.0f / std::tan(0.7853982f / 2.0f);
  EXPECT_FLOAT_EQ(m.m[0][0], c * (800.0f / 600.0f));
  EXPECT_FLOAT_EQ(m.m[1][1], c);
  // With near 100 and far 1000 the depth terms are about 1.111 and -111.1. A point at z = 100 gets
  // depth (111.1 - 111.1) / 100 = 0, one at z = 1000 gets (1111.1 - 111.1) / 1000 = 1. The 1 in
  // m[2][3] puts z into w for that division.
  EXPECT_FLOAT_EQ(m.m[2][2], 1000.0f / 900.0f);
  EXPECT_FLOAT_EQ(m.m[2][3], 1.0f);
  EXPECT_FLOAT_EQ(m.m[3][2], -100.0f * 1000.0f / 900.0f);
  EXPECT_EQ(m.m[0][1], 0.0f);
  EXPECT_EQ(m.m[3][3], 0.0f);
  // A thread without a window has a zero client size: no division by zero,
  // the matrix stays.
  bool result = true;
  // The size is looked up for the calling thread, so a bare thread is enough to reach this case.
  // The join comes before result is read, which keeps the two threads from touching it at once.
  std::thread([&] { result = m_device->SetPerspective(1.0f, 10.0f, 1.0f); }).join();
  EXPECT_FALSE(result);
  D3DMATRIX after;
  m_device->GetD3DDevice8()->GetTransform(D3DTS_PROJECTION, &after);
  EXPECT_EQ(std::memcmp(&m, &after, sizeof m), 0);
}

TEST_F(DeviceState, ViewportsAndRenderTargets) {
  CViewport fresh;
  EXPECT_EQ(fresh.m_Viewport.X, 0u);
  EXPECT_EQ(fresh.m_Viewport.Width, 0u);
  EXPECT_EQ(fresh.m_Viewport.MinZ, 0.0f);
  EXPECT_EQ(fresh.m_Viewport.MaxZ, 1.0f);
  CViewport v;
  v.SetPosition(10, 20);
  v.SetSize(100, 50);
  v.SetZRange(0.25f, 0.75f);
  ASSERT_TRUE(m_device->SetViewport(&v));
  CViewport got = m_device->GetViewport();
  EXPECT_EQ(std::memcmp(&got.m_Viewport, &v.m_Viewport, sizeof v.m_Viewport), 0);
  ASSERT_TRUE(m_device->RestoreViewport());
  got = m_device->GetViewport();
  EXPECT_EQ(got.m_Viewport.Width, 800u);
  EXPECT_EQ(got.m_Viewport.Height, 600u);

  TestTexture target;
  ASSERT_TRUE(target.Create(100, 60, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, true));
  EXPECT_FALSE(m_device->SetRenderTarget((ID3DSurface*)nullptr));
  ASSERT_TRUE(m_device->SetRenderTargetTexture(&target));
  EXPECT_EQ(target.GetHeldSurface()->GetD3DSurface(), nullptr);  // lent back
  IDirect3DSurface8* current = m_device->GetRenderTargetSurface();
  D3DSURFACE_DESC desc{};
  current->GetDesc(&desc);
  // The texture was asked for at 100 pixels wide and the surface has 128, the next power of two.
  EXPECT_EQ(desc.Width, 128u);
  current->Release();
  ASSERT_TRUE(m_device->DefaultRenderTargetAndZBuffer());
  current = m_device->GetRenderTargetSurface();
  current->GetDesc(&desc);
  EXPECT_EQ(desc.Width, 800u);
  current->Release();
}

}  // namespace
