#include "game/debug_info_overlay.h"

#include "app/app_environment.h"
#include "d3d/d3d_device_caps.h"
#include "d3d/direct3d8.h"
#include "foundation/logger.h"
#include "foundation/sjis_string.h"
#include "image/text_image.h"
#include "platform/win32/input.h"

namespace {

const char* const kLabels[CDebugInfoOverlay::kRows] = {
    "FPS                        :", "ProcessorTime[%]           :", "ProcessProcessorTime[%]    :",
    "Available Memory[KB]       :", "Handle Count               :", "Thread Count               :",
    "WorkingSet Memory[KB]      :", "WorkingSet Memory Peak[KB] :", "Private Memory[KB]         :",
    "Virtual Memory[KB]         :", "Virtual Memory Peak[KB]    :", "GDI Objects Count          :",
    "USER Objects Count         :", "D3DTexture Total Size[MB]  :",
};

const int kF6 = 0x75;
const int kF7 = 0x76;
const int kF8 = 0x77;
const int kLabelX = 10;
const int kNumberX = 186;
const int kTopY = 10;
const int kRowHeight = 20;
const int kDigitWidth = 10;

// Process-wide, as the figures refresh on every 16th frame drawn by any overlay.
int g_RefreshCounter = 0;

// A 12-pixel white text picture in A8R8G8B8 textures of the managed pool.
CTextImage* MakeText(const std::string& text) {
  CTextImage* image = new CTextImage;
  image->GetFontDesc().SetSize(12, 0);
  image->Render(text, 2, 2, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
  return image;
}

void DeleteText(CTextImage*& image) {
  if (!image) return;
  image->Release();
  delete image;
  image = nullptr;
}

bool KeyDown(int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; }

int32_t Kilobytes(uint64_t bytes) { return (int32_t)(bytes / 1024); }

}  // namespace

void ResetDebugOverlayRefreshCounter() { g_RefreshCounter = 0; }

const char* CDebugInfoOverlay::GetLabel(int row) { return row >= 0 && row < kRows ? kLabels[row] : nullptr; }

CDebugInfoOverlay::CDebugInfoOverlay()
    : m_Labels{}, m_Digits{}, m_Alpha(0), m_Values{}, m_LastRate(0), m_FrameTimes{}, m_RingIndex(0) {
  for (int d = 0; d < 10; ++d) m_Digits[d] = MakeText(IntToString(d));
  for (int row = 0; row < kRows; ++row) m_Labels[row] = MakeText(kLabels[row]);
  PrintLog("DebugLayer : [F6]Disable [F7]HalfVisible [F8]Visible");
}

CDebugInfoOverlay::~CDebugInfoOverlay() {
  for (CTextImage*& image : m_Digits) DeleteText(image);
  for (CTextImage*& image : m_Labels) DeleteText(image);
}

void CDebugInfoOverlay::BeginFrame() { m_Stopwatch.Start(); }

void CDebugInfoOverlay::EndFrame() {
  uint32_t t = m_Stopwatch.GetTotal();
  m_LastRate = t == 0 ? 1000 : 1000 / t;
  m_FrameTimes[m_RingIndex] = t;
  m_RingIndex = m_RingIndex + 1 >= kRingSize ? 0 : m_RingIndex + 1;
}

void CDebugInfoOverlay::Refresh() {
  UpdatePerfCounters();
  uint32_t sum = 0;
  for (uint32_t t : m_FrameTimes) sum += t;
  uint32_t average = sum / kRingSize;
  m_Values[0] = average == 0 ? 1000 : (int32_t)(1000 / average);
  m_Values[1] = (int32_t)GetTotalProcessorTime();
  m_Values[2] = (int32_t)GetProcessProcessorTime();
  m_Values[3] = Kilobytes(GetAvailableMemory());
  m_Values[4] = (int32_t)GetHandleCount();
  m_Values[5] = (int32_t)GetThreadCount();
  m_Values[6] = Kilobytes(GetWorkingSet());
  m_Values[7] = Kilobytes(GetPeakWorkingSet());
  m_Values[8] = Kilobytes(GetPrivateBytes());
  m_Values[9] = Kilobytes(GetVirtualBytes());
  m_Values[10] = Kilobytes(GetPeakVirtualBytes());
  m_Values[11] = (int32_t)GetGdiObjectCount();
  m_Values[12] = (int32_t)GetUserObjectCount();
  CD3DDeviceCaps* caps = GetD3DDeviceCaps();
  m_Values[13] = caps ? caps->GetTextureBytes() >> 20 : 0;
}

bool CDebugInfoOverlay::Draw() {
  if (g_RefreshCounter == 0) Refresh();
  g_RefreshCounter = g_RefreshCounter + 1 >= kRefreshEvery ? 0 : g_RefreshCounter + 1;
  if (KeyDown(kF6)) m_Alpha = 0;
  if (KeyDown(kF7)) m_Alpha = 128;
  if (KeyDown(kF8)) m_Alpha = 255;
  uint32_t colour = ((uint32_t)m_Alpha << 24) | 0x00ffffffu;
  for (int row = 0; row < kLabelSlots; ++row) DrawRow(row, kTopY + kRowHeight * row, colour);
  return true;
}

void CDebugInfoOverlay::DrawRow(int row, int y, uint32_t colour) {
  CTextImage* label = m_Labels[row];
  if (!label) return;
  label->DrawImage((float)kLabelX, (float)y, colour);
  for (const PlacedDigit& d : LayoutNumber(m_Values[row], kNumberX))
    if (m_Digits[d.digit]) m_Digits[d.digit]->DrawImage((float)d.x, (float)y, colour);
}

std::vector<CDebugInfoOverlay::PlacedDigit> CDebugInfoOverlay::LayoutNumber(int32_t v, int x) {
  // A negative figure would index the digit pictures with negative digits.
  uint32_t value = v < 0 ? 0 : (uint32_t)v;
  int n = 1;
  for (uint32_t rest = value / 10; rest != 0; rest /= 10) ++n;
  std::vector<PlacedDigit> digits(n);
  for (int k = 0; k < n; ++k) {
    // k-th digit from the least significant, drawn k digits left of the last.
    digits[n - 1 - k] = {(int)(value % 10), x + kDigitWidth * (n - 1 - k)};
    value /= 10;
  }
  return digits;
}
