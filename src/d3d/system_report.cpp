// CD3DDeviceCaps::WriteSystemInfo: the plain-text system report "info.txt"
// (operating system, processor, memory, display device, capabilities and
// display modes) in the user data directory, replacing the previous one.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "d3d/d3d_device_caps.h"
#include "d3d/direct3d8.h"
#include "files/file_handle.h"
#include "foundation/cpu_info.h"
#include "foundation/os_info.h"
#include "foundation/path_utils.h"
#include "foundation/sjis_string.h"
#include "platform/gdi/gdi.h"
#include "platform/win32/display_device.h"
#include "platform/win32/system_info.h"

namespace {

// The D3DCAPS8 fields after DeviceType, in record order.
struct CapsField {
  const char* label;
  size_t offset;
  // Selects how the four bytes at offset are read and printed: as a float with %f, or as a DWORD
  // in hexadecimal. It must agree with the field's real type, since the bytes are copied without
  // conversion.
  bool isFloat;
};
// The label and the offset both come from the one field name, so they cannot drift apart;
// MaxStreams, for example, prints under the label "MaxStreams".
#define D3D_CAPS_FIELD(name) {#name, offsetof(D3DCAPS8, name), false}
#define D3D_CAPS_FLOAT(name) {#name, offsetof(D3DCAPS8, name), true}
// The report prints the fields in the order of this table. DeviceType is left out because
// WriteSystemInfo prints it by name beforehand.
const CapsField kCapsFields[] = {
    D3D_CAPS_FIELD(AdapterOrdinal),        D3D_CAPS_FIELD(Caps),
    D3D_CAPS_FIELD(Caps2),                 D3D_CAPS_FIELD(Caps3),
    D3D_CAPS_FIELD(PresentationIntervals), D3D_CAPS_FIELD(CursorCaps),
    D3D_CAPS_FIELD(DevCaps),               D3D_CAPS_FIELD(PrimitiveMiscCaps),
    D3D_CAPS_FIELD(RasterCaps),            D3D_CAPS_FIELD(ZCmpCaps),
    D3D_CAPS_FIELD(SrcBlendCaps),          D3D_CAPS_FIELD(DestBlendCaps),
    D3D_CAPS_FIELD(AlphaCmpCaps),          D3D_CAPS_FIELD(ShadeCaps),
    D3D_CAPS_FIELD(TextureCaps),           D3D_CAPS_FIELD(TextureFilterCaps),
    D3D_CAPS_FIELD(CubeTextureFilterCaps), D3D_CAPS_FIELD(VolumeTextureFilterCaps),
    D3D_CAPS_FIELD(TextureAddressCaps),    D3D_CAPS_FIELD(VolumeTextureAddressCaps),
    D3D_CAPS_FIELD(LineCaps),              D3D_CAPS_FIELD(MaxTextureWidth),
    D3D_CAPS_FIELD(MaxTextureHeight),      D3D_CAPS_FIELD(MaxVolumeExtent),
    D3D_CAPS_FIELD(MaxTextureRepeat),      D3D_CAPS_FIELD(MaxTextureAspectRatio),
    D3D_CAPS_FIELD(MaxAnisotropy),         D3D_CAPS_FLOAT(MaxVertexW),
    D3D_CAPS_FLOAT(GuardBandLeft),         D3D_CAPS_FLOAT(GuardBandTop),
    D3D_CAPS_FLOAT(GuardBandRight),        D3D_CAPS_FLOAT(GuardBandBottom),
    D3D_CAPS_FLOAT(ExtentsAdjust),         D3D_CAPS_FIELD(StencilCaps),
    D3D_CAPS_FIELD(FVFCaps),               D3D_CAPS_FIELD(TextureOpCaps),
    D3D_CAPS_FIELD(MaxTextureBlendStages), D3D_CAPS_FIELD(MaxSimultaneousTextures),
    D3D_CAPS_FIELD(VertexProcessingCaps),  D3D_CAPS_FIELD(MaxActiveLights),
    D3D_CAPS_FIELD(MaxUserClipPlanes),     D3D_CAPS_FIELD(MaxVertexBlendMatrices),
    D3D_CAPS_FIELD(MaxVertexBlendMatrixIndex), D3D_CAPS_FLOAT(MaxPointSize),
    D3D_CAPS_FIELD(MaxPrimitiveCount),     D3D_CAPS_FIELD(MaxVertexIndex),
    D3D_CAPS_FIELD(MaxStreams),            D3D_CAPS_FIELD(MaxStreamStride),
    D3D_CAPS_FIELD(VertexShaderVersion),   D3D_CAPS_FIELD(MaxVertexShaderConst),
    D3D_CAPS_FIELD(PixelShaderVersion),    D3D_CAPS_FLOAT(MaxPixelShaderValue),
};
#undef D3D_CAPS_FIELD
#undef D3D_CAPS_FLOAT

// The names of the ten display formats 20..30 (28, A8, has none).
const char* FormatName(DWORD format) {
  switch (format) {
    case 20: return "R8G8B8";
    case 21: return "A8R8G8B8";
    case 22: return "X8R8G8B8";
    case 23: return "R5G6B5";
    case 24: return "X1R5G5B5";
    case 25: return "A1R5G5B5";
    case 26: return "A4R4G4B4";
    case 27: return "R3G3B2";
    case 29: return "A8R3G3B2";
    case 30: return "X4R4G4B4";
    // Null leaves the fallback to the caller: the current screen mode then prints the format's
    // number, the mode list the word "Unknown".
    default: return nullptr;
  }
}

// Name of the OS code; codes above 1 are followed by " ServicePack <n>".
const char* OsText(int code) {
  // The OS code is the index, so the order of the names is fixed and a new one can only go at the
  // end.
  static const char* const kTexts[] = {
      "不明なWindows",  "Windows95以前",     "Windows95",         "Windows95OSR2", "Windows98",
      "Windows98SE",    "WindowsME",         "WindowsNT",         "Windows2000",   "WindowsXP",
      "Windows2003Server", "WindowsVista", "WindowsVista Later",
  };
  // The upper limit is the last index of the 13 names and has to grow with the table.
  return code >= 0 && code <= 12 ? kTexts[code] : nullptr;
}

// Writes text to a file it borrows; the file must stay open for as long as the writer is used.
class CReportWriter {
 public:
  explicit CReportWriter(CFileHandle* file) : m_file(file) {}
  void Text(const std::string& text) {
    if (!text.empty()) m_file->Write(text.data(), 1, (uint32_t)text.size());
  }
  // The line break is joined on before the test for empty text in Text, so Line("") still writes a
  // blank line.
  void Line(const std::string& text) { Text(text + "\r\n"); }

 private:
  CFileHandle* m_file;
};

}  // namespace

// Writes the report section by section, straight to the file. The capabilities and video memory
// figures are taken from the members as they stand, so these must be filled in beforehand; the
// display modes are asked from m_pOwner, which must not be null. When the file cannot be opened,
// the method returns without a message.
void CD3DDeviceCaps::WriteSystemInfo() {
  std::string directory = GetUserDataDirectory();
  // The directory has to exist before the file can be created in it.
  MakeDirectories(directory);
  // A directory that already ends in a backslash would otherwise give a doubled one before
  // info.txt.
  std::string path = CollapseBackslashes(directory + "\\info.txt");
  CFileHandle file;
  file.Create(path.c_str(), true);
  if (!file.IsOpen()) return;
  CReportWriter w(&file);

  w.Line("■■■■■システム情報■■■■■");
  w.Line(GetModulePath());
  w.Line("");
  w.Line("----------System----------");
  int servicePack = 0;
  int os = GetOSVersion(&servicePack);
  // A code outside the name table gives null, and the OS line is then left out.
  if (const char* text = OsText(os))
    w.Line(FormatString("%40s : ", "OS名") + (os <= 1 ? std::string(text) : FormatString("%s ServicePack %d", text, servicePack)));
  CCpuInfo* cpu = CCpuInfo::GetInstance();
  w.Line(FormatString("%40s : ", "CPU名") + cpu->GetBrand());
  w.Line(FormatString("%40s : ", "CPUベンダID") + cpu->GetVendor());
  int mhz = (int)MeasureCpuMHz(100);
  char ghz[64];
  // Scales MHz to GHz and prints six decimals: 2400 MHz becomes "2.400000".
  std::snprintf(ghz, sizeof ghz, "%f", (double)((float)(unsigned)mhz * 0.001f));
  w.Line(FormatString("%40s : %d MHz ( %s GHz )", "CPU周波数(実測値)", mhz, ghz));
  // Text adds no line break, so the feature names found below follow on the same line; the empty
  // Line after the loop ends it.
  w.Text(FormatString("%40s : ", "CPUタイプ"));
  DWORD features = GetCpuFeatures();
  // Each entry pairs one bit of GetCpuFeatures with its name. A value of 7 has bits 1, 2 and 4 set
  // and lists MMX, SSE and SSE2.
  static const struct {
    DWORD bit;
    const char* text;
  } kFeatures[] = {{1, "MMX  "}, {2, "SSE  "}, {4, "SSE2  "}, {8, "3DNow!  "}, {16, "E3DNow!  "}};
  for (const auto& f : kFeatures)
    if (features & f.bit) w.Text(f.text);
  w.Line("");
  MEMORYSTATUS memory;
  std::memset(&memory, 0, sizeof memory);
  memory.dwLength = sizeof memory;
  GlobalMemoryStatus(&memory);
  // Shifting by 20 turns bytes into whole MiB, rounding down: 536870912 bytes print as 512. The
  // other memory figures, including video memory, are converted the same way.
  w.Line(FormatString("%40s : %6dMB", "最大物理メモリ", (int)(memory.dwTotalPhys >> 20)));
  w.Line(FormatString("%40s : %6dMB", "空き物理メモリ", (int)(memory.dwAvailPhys >> 20)));
  w.Line(FormatString("%40s : %6dMB", "最大仮想メモリ", (int)(memory.dwTotalVirtual >> 20)));
  w.Line(FormatString("%40s : %6dMB", "空き仮想メモリ", (int)(memory.dwAvailVirtual >> 20)));
  w.Line("");

  w.Line("----------Display----------");
  DISPLAY_DEVICEA device;
  std::memset(&device, 0, sizeof device);
  // Windows requires the structure's size in cb before the call.
  device.cb = sizeof device;
  // Index 0 with a null name asks for the first display adapter; if that fails, its two lines are
  // left out.
  if (EnumDisplayDevicesA(nullptr, 0, &device, 0)) {
    w.Line(FormatString("%40s : %s", "デバイス種類", device.DeviceName));
    w.Line(FormatString("%40s : %s", "デバイス名前", device.DeviceString));
  }
  w.Line(FormatString("%40s : %6d MB", "最大VRAM量", (int)(m_TotalVideoMemory >> 20)));
  w.Line(FormatString("%40s : %6d MB", "空きVRAM量", (int)(m_FreeVideoMemory >> 20)));
  w.Line("");
  w.Line(FormatString("%40s", "○現在の画面構成"));
  D3DDISPLAYMODE mode;
  // On failure the mode is zeroed rather than left unset, so the lines below still appear, with
  // width, height and refresh rate 0 and the format shown as 0(Unknown).
  if (!m_pOwner->GetAdapterDisplayMode(&mode, 0)) std::memset(&mode, 0, sizeof mode);
  w.Line(FormatString("%40s : %d", "Width", (int)mode.Width));
  w.Line(FormatString("%40s : %d", "Height", (int)mode.Height));
  w.Line(FormatString("%40s : %d", "RefreshRate", (int)mode.RefreshRate));
  if (const char* name = FormatName((DWORD)mode.Format))
    w.Line(FormatString("%40s : ", "Format") + name);
  else
    w.Line(FormatString("Format : %d(Unknown)", (int)mode.Format));
  w.Line("");

  w.Line("----------Display Device Caps----------");
  switch ((int)m_Caps.DeviceType) {
    case 1: w.Line(FormatString("%40s : HAL", "DeviceType")); break;
    case 2: w.Line(FormatString("%40s : REF", "DeviceType")); break;
    case 3: w.Line(FormatString("%40s : SW", "DeviceType")); break;
    default: w.Line(FormatString("%40s : 0x%X(Unkown)", "DeviceType", (unsigned)m_Caps.DeviceType)); break;
  }
  // The structure is read as bytes so that one loop can reach each field by its offset; memcpy
  // then moves the value into a variable of the right type.
  const BYTE* caps = reinterpret_cast<const BYTE*>(&m_Caps);
  for (const CapsField& f : kCapsFields) {
    if (f.isFloat) {
      float value;
      std::memcpy(&value, caps + f.offset, sizeof value);
      // The longest line fits: a label padded to 40, three characters of separator and at most 47
      // for a float printed with %f make 90.
      char line[128];
      std::snprintf(line, sizeof line, "%40s : %f", f.label, (double)value);
      w.Line(line);
    } else {
      DWORD value;
      std::memcpy(&value, caps + f.offset, sizeof value);
      // Bit masks and plain limits share this form, so a maximum texture width of 2048 reads
      // 0x00000800.
      w.Line(FormatString("%40s : 0x%08X", f.label, value));
    }
  }
  w.Line("");

  w.Line("----------Display Format----------");
  IDirect3D8* d3d = m_pOwner->GetDirect3D();
  // Without a Direct3D object the count is 0, so the loop never touches the null pointer.
  UINT count = d3d ? d3d->GetAdapterModeCount(0) : 0;
  for (UINT i = 0; i < count; ++i) {
    D3DDISPLAYMODE m;
    // A mode that cannot be read is skipped and the remaining ones are still listed.
    if (FAILED(d3d->EnumAdapterModes(0, i, &m))) continue;
    const char* name = FormatName((DWORD)m.Format);
    // A null name must be replaced here, because %s needs a valid string.
    w.Line(FormatString("%5d×%5d : %3dHz : %s", (int)m.Width, (int)m.Height, (int)m.RefreshRate,
                        name ? name : "Unknown"));
  }
  file.Close();
}
