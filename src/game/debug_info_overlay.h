// The developer overlay that "DebugMode" turns on: it measures each frame's
// work, keeps fourteen figures (frames per second and process counters) and
// their labels, and reads F6 / F7 / F8 (off, half, full visibility; it starts
// off). Window thread only; the main loop owns it for the loop's lifetime.
//
// Drawing: the rows sit at (10, 10 + 20 x row), their numbers at x 186, in
// white with the visibility as alpha. The label and digit pictures are text
// images (12 pixels high) made once by the constructor; they register for
// device resets themselves and render again after one, so no text is
// rendered per frame. Without a device they stay empty and draw nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/stopwatch.h"

class CTextImage;

class CDebugInfoOverlay {
 public:
  static const int kRows = 14;
  // Label slots drawn (rows beyond kRows have no label).
  static const int kLabelSlots = 20;
  static const int kRingSize = 15;
  static const int kRefreshEvery = 16;

  // Logs "DebugLayer : [F6]Disable [F7]HalfVisible [F8]Visible".
  CDebugInfoOverlay();
  virtual ~CDebugInfoOverlay();
  CDebugInfoOverlay(const CDebugInfoOverlay&) = delete;
  CDebugInfoOverlay& operator=(const CDebugInfoOverlay&) = delete;

  void BeginFrame();
  // Records the milliseconds since BeginFrame in the ring of the last 15.
  void EndFrame();
  // Every 16th drawn frame (the first included) recomputes the figures; then
  // reads F6, F7, F8 (the last one down wins) and lays the rows out.
  bool Draw();

  int GetAlpha() const { return m_Alpha; }
  int32_t GetValue(int row) const { return m_Values[row]; }
  uint32_t GetLastRate() const { return m_LastRate; }
  static const char* GetLabel(int row);
  // The row's label picture (null beyond kRows) and digit d's picture.
  CTextImage* GetLabelImage(int row) const { return row >= 0 && row < kLabelSlots ? m_Labels[row] : nullptr; }
  CTextImage* GetDigitImage(int d) const { return d >= 0 && d < 10 ? m_Digits[d] : nullptr; }

  // One digit of a number as the overlay draws it: which digit picture (0-9)
  // at which x.
  struct PlacedDigit {
    int digit;
    int x;
  };
  // The digits of v from the most significant, starting at x, 10 pixels
  // apart. A negative value (a counter that went wrong) is drawn as 0.
  static std::vector<PlacedDigit> LayoutNumber(int32_t v, int x);

 private:
  void Refresh();
  void DrawRow(int row, int y, uint32_t colour);

  CTextImage* m_Labels[kLabelSlots];
  CTextImage* m_Digits[10];
  int32_t m_Alpha;
  int32_t m_Values[kRows];
  uint32_t m_LastRate;
  uint32_t m_FrameTimes[kRingSize];
  int32_t m_RingIndex;
  CStopwatch m_Stopwatch;
};

// Resets the process-wide refresh counter (tests: the next Draw recomputes).
void ResetDebugOverlayRefreshCounter();
