// CConfigGauge: a horizontal level gauge of the configuration scene, drawn
// from three pictures of the image cache (overlay, fill, knob; colour-keyed,
// key 0xFF00FF00). Its value runs from 0 to the step count.
//
// With the fill picture w x h pixels at (fx, fy) and n steps:
//   grab rectangle  (fx - 20, fy - 5) .. (fx + w + 20, fy + h + 10);
//   SetFromPoint    inside it and held: value = (x - fx) x (n + 1) / w,
//                   truncated toward zero, clamped to 0..n (n + 1 equal
//                   bands; the 20 pixels beyond each end give 0 and n);
//   hover rectangle (fx - 10, fy - 5) .. (fx + w, fy + h);
//   Draw            only with overlay and fill: the fill's left
//                   value x w / n pixels, then the whole overlay, then the
//                   knob moved right by that width.
// Products are taken in 64 bits, so a layout's step count up to INT32_MAX
// keeps these rules. A step count below 1 makes no gauge (the scene would
// divide by it):
// IsUsable answers false and the gauge neither draws nor takes a point.
// Pause sets the pictures' device data aside, Resume rebuilds it. The cache
// must outlive the gauge. Window thread only.
#pragma once

#include <string>

#include "app/stage_object.h"
#include "platform/win32/win_types.h"

class CImageCache;
class CTiledTextureImage;

class CConfigGauge : public CStageObject {
 public:
  static constexpr int kDefaultSteps = 100;
  static constexpr uint32_t kColourKey = 0xff00ff00u;

  explicit CConfigGauge(CImageCache* cache) : m_pCache(cache) {}
  ~CConfigGauge() override { ReleaseImages(); }
  CConfigGauge(const CConfigGauge&) = delete;
  CConfigGauge& operator=(const CConfigGauge&) = delete;

  // Store the name and place; Reload loads them.
  void SetOverlayImage(const std::string& file, int x, int y);
  void SetFillImage(const std::string& file, int x, int y);
  void SetKnobImage(const std::string& file, int x, int y);
  void SetStepCount(int steps) { m_Steps = steps; }
  int GetStepCount() const { return m_Steps; }
  bool IsUsable() const { return m_Steps >= 1; }
  // Clamped to 0..step count.
  void SetValue(int value);
  int GetValue() const { return m_Value; }
  // Gives back what it holds, then acquires the three files; a file that
  // does not load leaves its picture null.
  void Reload();
  bool HasFill() const { return m_pFill != nullptr; }
  bool HasOverlay() const { return m_pOverlay != nullptr; }
  void SetFromPoint(int x, int y, bool held);
  // Empty without a fill picture.
  RECT GetHoverRect();

  void Start() override {}
  void Update() override {}
  void Draw() override;
  void Restore() override {}
  void Pause() override;
  void Resume() override;
  void End() override {}

 private:
  void ReleaseImages();
  SIZE FillSize();

  CImageCache* m_pCache;
  std::string m_OverlayFile, m_FillFile, m_KnobFile;
  CTiledTextureImage* m_pOverlay = nullptr;
  CTiledTextureImage* m_pFill = nullptr;
  CTiledTextureImage* m_pKnob = nullptr;
  POINT m_OverlayPos{0, 0}, m_FillPos{0, 0}, m_KnobPos{0, 0};
  int32_t m_Steps = kDefaultSteps;
  int32_t m_Value = 0;
};
