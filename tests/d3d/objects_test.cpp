// Direct3D objects per window, the capabilities object and the system report.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "d3d/direct_draw.h"
#include "d3d_fixture.h"
#include "foundation/cpu_info.h"
#include "foundation/sjis_string.h"
#include "platform/win32/display_mode.h"
#include <filesystem>
#include <map>

namespace {

using Direct3DObjects = D3DWindowTest;

// The window's object is the root of what the look-ups return: the device, its owner and the
// capabilities all have to lead back to the same instance. A second Initialize for a listed window
// is refused with false and one log line, and the first object stays in place.
TEST_F(Direct3DObjects, OneObjectPerWindowAndLookUps) {
  EXPECT_EQ(CDirect3D8Manager::Find(Hwnd()), nullptr);
  ASSERT_TRUE(CDirect3D8Manager::Initialize(Hwnd()));
  CDirect3D8* first = CDirect3D8Manager::Find(Hwnd());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetHWnd(), Hwnd());
  EXPECT_EQ(GetD3DDevice(), first->GetDevice());
  EXPECT_EQ(GetD3DDeviceCaps(), first->GetDeviceCaps());
  EXPECT_EQ(first->GetDevice()->GetOwner(), first);
  EXPECT_EQ(first->GetDevice()->GetDeviceCaps(), first->GetDeviceCaps());
  LogCapture log;
  EXPECT_FALSE(CDirect3D8Manager::Initialize(Hwnd()));
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"CDirect3DManager::Initialize() hWndにDirect3Dが複数作成されようとしました"}));
  EXPECT_EQ(CDirect3D8Manager::Find(Hwnd()), first);
  CDirect3D8Manager::Destroy(reinterpret_cast<HWND>(0x4321));  // unlisted: nothing
  EXPECT_EQ(CDirect3D8Manager::Find(Hwnd()), first);
  CDirect3D8Manager::Destroy(Hwnd());
  EXPECT_EQ(CDirect3D8Manager::Find(Hwnd()), nullptr);
  // The argument-less accessor must not keep a pointer to the destroyed device, so it has to
  // answer null once the window's object is gone.
  EXPECT_EQ(GetD3DDevice(), nullptr);
}

// The query needs a DirectDraw object. If the window has none, one is made for the call and
// dropped again, which is checked both in the manager's list and in the number of live objects.
TEST_F(Direct3DObjects, VideoMemoryQueryMakesAndDropsATemporaryDirectDraw) {
  size_t before = CDirectDrawManager::GetCount();
  int liveBefore = ddraw::LiveDirectDrawCount();
  // Starting at 1 rather than 0 makes sure the values compared below were written by the query.
  DWORD total = 1, free = 1;
  d3d8::SetVideoMemory(48u << 20);
  ASSERT_TRUE(GetAvailableVideoMemory(&total, &free));
  EXPECT_EQ(total, 48u << 20);
  EXPECT_EQ(free, 48u << 20);
  EXPECT_EQ(CDirectDrawManager::GetCount(), before);
  EXPECT_EQ(ddraw::LiveDirectDrawCount(), liveBefore);
  EXPECT_EQ(CDirectDrawManager::Find(Hwnd()), nullptr);
  // With the window's own object, that one is used and kept.
  ASSERT_TRUE(CDirectDrawManager::Initialize(Hwnd()));
  ASSERT_TRUE(GetAvailableVideoMemory(&total, &free));
  EXPECT_NE(CDirectDrawManager::Find(Hwnd()), nullptr);
  // With the window's own object dropped, the next query has to create one again, so the creation
  // failure set below reaches it.
  CDirectDrawManager::Destroy(Hwnd());
  // Without DirectDraw: false, the outputs untouched.
  ddraw::SetCreateResult(E_FAIL);
  total = free = 7;
  EXPECT_FALSE(GetAvailableVideoMemory(&total, &free));
  EXPECT_EQ(total, 7u);
  EXPECT_EQ(free, 7u);
}

// The simulated limits and profile are set before the device is made, and the capabilities object
// is then asked what it made of them.
TEST_F(Direct3DObjects, CapabilityLimitsAndShaderVersions) {
  d3d8::SetMaxTextureSize(2048, 512);
  CD3DDevice* device = MakeDevice();
  ASSERT_NE(device, nullptr);
  CD3DDeviceCaps* caps = device->GetDeviceCaps();
  // The width of 2048 is cut to 1024, while the height of 512 is below that bound and comes
  // through unchanged.
  EXPECT_EQ(caps->GetMaxTextureWidth(), 1024u);
  EXPECT_EQ(caps->GetMaxTextureHeight(), 512u);
  DWORD w = 0, h = 0;
  caps->GetMaxTextureSize(&w, &h);
  EXPECT_EQ(w, 1024u);
  EXPECT_EQ(h, 512u);
  EXPECT_EQ(caps->GetMaxTextureBlendStages(), 4u);
  EXPECT_TRUE(caps->HasHardwareTnL());
  EXPECT_FALSE(caps->IsSquareTextureOnly());
  // Full profile: pixel shader 1.4.
  struct Version {
    int major, minor;
    bool full, basic;
  } versions[] = {{0, 0, true, true}, {1, 0, true, false}, {1, 2, true, false},
                  {1, 4, true, false}, {1, 5, false, false}, {2, 0, false, false}};
  // The full profile accepts 0.0 and 1.0 up to 1.4, and refuses 1.5 and 2.0. The basic profile
  // further down accepts 0.0 alone.
  for (const Version& v : versions) EXPECT_EQ(caps->IsPixelShaderVersion(v.major, v.minor), v.full) << v.major << v.minor;
  // Initialize refuses a window that already has an object, so the old one must go before a device
  // with the new profile can be made. The device and caps pointers are dead from here until they
  // are fetched again.
  CDirect3D8Manager::Destroy(Hwnd());
  d3d8::SetProfile(d3d8::Profile::kBasic);
  d3d8::SetSquareTexturesOnly(true);
  device = MakeDevice();
  ASSERT_NE(device, nullptr);
  caps = device->GetDeviceCaps();
  for (const Version& v : versions) EXPECT_EQ(caps->IsPixelShaderVersion(v.major, v.minor), v.basic) << v.major << v.minor;
  EXPECT_EQ(caps->GetMaxTextureBlendStages(), 2u);
  EXPECT_FALSE(caps->HasHardwareTnL());
  EXPECT_TRUE(caps->IsSquareTextureOnly());
}

TEST_F(Direct3DObjects, TextureBytesAndFormatChecks) {
  CD3DDevice* device = MakeDevice();
  ASSERT_NE(device, nullptr);
  CD3DDeviceCaps* caps = device->GetDeviceCaps();
  EXPECT_EQ(caps->GetTextureBytes(), 0);
  // The count takes four bytes a pixel: 256 * 128 * 4 = 131072.
  caps->AddTextureBytes(256, 128);
  EXPECT_EQ(caps->GetTextureBytes(), 256 * 128 * 4);
  // Taking off 512 * 128 * 4 = 262144 leaves -131072, so the count has to stay a signed number.
  caps->SubTextureBytes(512, 128);
  EXPECT_EQ(caps->GetTextureBytes(), -256 * 128 * 4);  // no check below zero

  EXPECT_TRUE(caps->IsTextureFormat(D3DFMT_A8R8G8B8, true, false));
  // The refusal covers render-target use only. The same format therefore still passes as a plain
  // texture and fails once the second argument asks for a render target.
  d3d8::RefuseFormat(D3DFMT_A4R4G4B4, D3DUSAGE_RENDERTARGET);
  EXPECT_TRUE(caps->IsTextureFormat(D3DFMT_A4R4G4B4, false, false));
  LogCapture log;
  EXPECT_FALSE(caps->IsTextureFormat(D3DFMT_A4R4G4B4, true, false));
  EXPECT_FALSE(caps->IsTextureFormat(D3DFMT_A8R8G8B8, false, true));  // no depth buffers
  // With the display mode unavailable the check ends before CheckDeviceFormat, which is why the
  // third log line names the other call.
  d3d8::SetMethodFailure("GetAdapterDisplayMode", D3DERR_INVALIDCALL);
  EXPECT_FALSE(caps->IsTextureFormat(D3DFMT_A8R8G8B8, false, false));
  // Setting S_OK takes the forced failure away again.
  d3d8::SetMethodFailure("GetAdapterDisplayMode", S_OK);
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                             "CD3DDeviceCaps::IsTextureFormat() CheckDeviceFormat()に失敗[APIReturnValue:D3DERR_NOTAVAILABLE]",
                             "CD3DDeviceCaps::IsTextureFormat() CheckDeviceFormat()に失敗[APIReturnValue:D3DERR_NOTAVAILABLE]",
                             "CD3DDeviceCaps::IsTextureFormat() GetAdapterDisplayMode()に失敗[APIReturnValue:D3DERR_INVALIDCALL]",
                         }));
  // Built without a Direct3D object, the capabilities stay at zero and format checks fail instead
  // of reaching through the null pointer.
  CD3DDeviceCaps empty(nullptr, 0, D3DDEVTYPE_HAL);
  EXPECT_FALSE(empty.IsTextureFormat(D3DFMT_A8R8G8B8, false, false));
  EXPECT_EQ(empty.GetMaxTextureWidth(), 0u);
}

// A failed GetDeviceCaps does not stop the device from being made. The capabilities object exists
// with zero limits, and the report file is not created.
TEST_F(Direct3DObjects, AFailedCapsQueryIsLoggedAndWritesNoReport) {
  d3d8::SetMethodFailure("GetDeviceCaps", D3DERR_INVALIDCALL);
  LogCapture log;
  ASSERT_NE(MakeDevice(), nullptr);
  EXPECT_EQ(log.CountOf("CD3DDeviceCaps::CD3DDeviceCaps() GetDeviceCaps()に失敗[APIReturnValue:D3DERR_INVALIDCALL]"), 1u);
  EXPECT_EQ(GetD3DDeviceCaps()->GetMaxTextureBlendStages(), 0u);
  std::ifstream report(m_Data.Path("game/info.txt"));
  EXPECT_FALSE(report.good());
}

// ---------------------------------------------------------------------------
std::vector<std::string> ReadLines(const std::string& path, bool* crlf) {
  // Binary mode keeps the carriage returns, which a text-mode read could swallow on some
  // platforms.
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  std::string all = ss.str();
  std::vector<std::string> lines;
  *crlf = true;
  size_t at = 0;
  while (at < all.size()) {
    size_t end = all.find('\n', at);
    // A last line without a newline is still returned, but counts as a break of the CRLF rule.
    if (end == std::string::npos) {
      *crlf = false;
      lines.push_back(all.substr(at));
      break;
    }
    // The end == at test comes first, because for a newline at the very start of the file end - 1
    // would wrap round.
    if (end == at || all[end - 1] != '\r') *crlf = false;
    // Only the one carriage return before the newline is cut. For "ab\r\n" end is 3, so two
    // characters are kept and the next line starts at 4.
    lines.push_back(all.substr(at, end - at - (end > at && all[end - 1] == '\r' ? 1 : 0)));
    at = end + 1;
  }
  return lines;
}

// Labels are right-aligned in forty columns: "Width" gets 35 spaces before it. Comparing with this
// string thus checks the padding and the separator too.
std::string Label(const char* label) { return FormatString("%40s : ", label); }

TEST_F(Direct3DObjects, SystemReport) {
  // The report is written while the device is made, so the feature flags are fixed before
  // MakeDevice and given back after it. This keeps the feature lines the same on every machine.
  SetCpuFeaturesOverride(CPU_FEATURE_MMX | CPU_FEATURE_SSE2 | CPU_FEATURE_3DNOW_EXT);
  // An older report is replaced.
  std::filesystem::create_directories(m_Data.Path("game"));
  // The temporary stream is closed at the end of this statement, so the old text is on disk before
  // the device is made.
  std::ofstream(m_Data.Path("game/info.txt")) << "old report, much longer than nothing at all\n";
  ASSERT_NE(MakeDevice(), nullptr);
  ClearCpuFeaturesOverride();
  bool crlf = false;
  std::vector<std::string> lines = ReadLines(m_Data.Path("game/info.txt"), &crlf);
  EXPECT_TRUE(crlf);
  ASSERT_GT(lines.size(), 80u);
  std::string golden = std::string(TEST_SOURCE_DIR) + "/info_golden.txt";
  bool goldenCrlf = false;
  std::vector<std::string> expected = ReadLines(golden, &goldenCrlf);
  // The machine's own lines (program path, processor, memory, desktop mode)
  // are compared by their form; the rest byte for byte against the golden
  // report of the software device.
  CCpuInfo* cpu = CCpuInfo::GetInstance();
  DEVMODEA desk{};
  desk.dmSize = sizeof desk;
  EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &desk);
  // Each key is a whole line of the golden report, and its value is the whole line expected in its
  // place on this machine.
  std::map<std::string, std::string> fill = {
      {"<module>", GetModulePath()},
      {"<brand>", Label("CPU名") + cpu->GetBrand()},
      {"<vendor>", Label("CPUベンダID") + cpu->GetVendor()},
      {"<width>", FormatString("%40s : %d", "Width", (int)desk.dmPelsWidth)},
      {"<height>", FormatString("%40s : %d", "Height", (int)desk.dmPelsHeight)},
      {"<refresh>", FormatString("%40s : %d", "RefreshRate", (int)desk.dmDisplayFrequency)},
  };
  size_t modes = 0;
  // The golden report has its own index, since its single "<modes>" line stands for as many report
  // lines as there are display modes.
  size_t e = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    ASSERT_LT(e, expected.size()) << i << ": " << lines[i];
    const std::string& want = expected[e];
    // The golden index is not moved on here, so "<modes>" must be the last golden line: each
    // report line from this point uses up one more mode, and a line beyond the last mode fails the
    // assertion.
    if (want == "<modes>") {
      // One line per adapter mode, as EnumDisplaySettingsA lists them.
      DEVMODEA dm{};
      dm.dmSize = sizeof dm;
      ASSERT_TRUE(EnumDisplaySettingsA(nullptr, (DWORD)modes, &dm)) << lines[i];
      EXPECT_EQ(lines[i], FormatString("%5d×%5d : %3dHz : %s", (int)dm.dmPelsWidth, (int)dm.dmPelsHeight,
                                       (int)dm.dmDisplayFrequency, dm.dmBitsPerPel == 16 ? "R5G6B5" : "X8R8G8B8"));
      ++modes;
      continue;
    }
    ++e;
    if (fill.count(want)) {
      EXPECT_EQ(lines[i], fill[want]);
    } else if (want == "<mhz>") {
      // Searching backwards from position 0 can match at the start only, which makes this a
      // starts-with test. The measured frequency itself varies and is not compared.
      EXPECT_EQ(lines[i].rfind(Label("CPU周波数(実測値)"), 0), 0u) << lines[i];
      EXPECT_NE(lines[i].find(" MHz ( "), std::string::npos) << lines[i];
      EXPECT_EQ(lines[i].substr(lines[i].size() - 6), " GHz )") << lines[i];
    } else if (want.rfind("<memory>", 0) == 0) {
      // The eight characters of "<memory>" are followed by the label this line should carry.
      std::string label = Label(want.substr(8).c_str());
      EXPECT_EQ(lines[i].rfind(label, 0), 0u) << lines[i];
      // What lies between the label and the closing "MB" is the number with its padding, for
      // example "   512".
      std::string number = lines[i].substr(label.size(), lines[i].size() - label.size() - 2);
      EXPECT_GE(number.size(), 6u) << lines[i];  // "%6dMB"
      EXPECT_EQ(number.find_first_not_of(" 0123456789"), std::string::npos) << lines[i];
      EXPECT_EQ(lines[i].substr(lines[i].size() - 2), "MB");
    } else {
      EXPECT_EQ(lines[i], want) << "line " << i;
    }
  }
  // Counting the modes afresh catches a report that stops too early, which the loop over its lines
  // would not notice.
  EXPECT_EQ(modes, (size_t)[] {
    DEVMODEA dm{};
    dm.dmSize = sizeof dm;
    DWORD n = 0;
    while (EnumDisplaySettingsA(nullptr, n, &dm)) ++n;
    return n;
  }());
}

}  // namespace
