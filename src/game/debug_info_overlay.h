// The developer overlay that "DebugMode" turns on: it measures each frame's
// work, keeps fourteen figures (frames per second and process counters) and
// their labels, and reads F6 / F7 / F8 (off, half, full visibility; it starts
// off). Window thread only; the main loop owns it for the loop's lifetime.
//
// Drawing: the rows sit at (10, 10 + 20 x row), their numbers at x 186. The
// label and digit pictures are text images of the image layer, which does not
// exist yet: Draw computes the layout (LayoutNumber) and stops there, so
// nothing is drawn. The image layer supplies the pictures and their draw call
// at DrawRow.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/stopwatch.h"

class CDebugInfoOverlay {
 public:
  static const int kRows = 14;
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

  int32_t m_Alpha;
  int32_t m_Values[kRows];
  uint32_t m_LastRate;
  uint32_t m_FrameTimes[kRingSize];
  int32_t m_RingIndex;
  CStopwatch m_Stopwatch;
};

// Resets the process-wide refresh counter (tests: the next Draw recomputes).
void ResetDebugOverlayRefreshCounter();
