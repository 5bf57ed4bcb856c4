#include "foundation/interpolator.h"

#include <cmath>

namespace {

int32_t Truncate(double v) { return static_cast<int32_t>(v); }  // toward zero

constexpr double kPi = 3.14159265358979323846;

}  // namespace

void CInterpolator::Set(int32_t from, int32_t to, int32_t duration) {
  m_From = from;
  m_To = to;
  m_Duration = duration == 0 ? 1 : duration;
  Seek(0);
}

void CInterpolator::Update() {
  if (m_Step < 0) m_Step = 0;
  if (m_Step > m_Duration) m_Step = m_Duration;
  if (IsAtStart()) {
    m_Value = m_From;
  } else if (IsAtEnd()) {
    m_Value = m_To;
  } else {
    m_Value = ValueAt(m_Step);
  }
}

void CInterpolator::StepForward() {
  if (IsAtEnd()) return;
  ++m_Step;
  Update();
}

void CInterpolator::StepBack() {
  if (IsAtStart()) return;
  --m_Step;
  Update();
}

int32_t CInterpolator::Seek(int32_t step) {
  m_Step = step < 0 ? -step : step;
  Update();
  return m_Value;
}

int32_t CInterpolator::ValueAt(int32_t step) const { return step; }

void CLinearInterpolator::Set(int32_t from, int32_t to, int32_t duration) {
  m_From = from;
  m_To = to;
  int32_t d = duration < 0 ? -duration : duration;
  m_Duration = d == 0 ? 1 : d;
  Seek(0);
}

int32_t CLinearInterpolator::ValueAt(int32_t step) const {
  if (m_Duration <= 0) return m_From;
  // 32-bit integer arithmetic, the product first (it wraps as the original does).
  int32_t span = static_cast<int32_t>(static_cast<uint32_t>(m_To) - static_cast<uint32_t>(m_From));
  int32_t product = static_cast<int32_t>(static_cast<uint32_t>(span) * static_cast<uint32_t>(step));
  return static_cast<int32_t>(static_cast<uint32_t>(m_From) + static_cast<uint32_t>(product / m_Duration));
}

void CQuadraticInterpolator::Set(int32_t from, int32_t to, int32_t duration) {
  int32_t d = duration;
  if (d == 0) {
    m_Start = from;
    m_Mirrored = false;
    d = 1;
    m_K = static_cast<double>(to - from) / 1.0;
  } else if (d > 0) {
    m_Start = from;
    m_Mirrored = false;
    m_K = static_cast<double>(to - from) / (static_cast<double>(d) * d);
  } else {
    m_Start = to;
    m_Mirrored = true;
    m_K = static_cast<double>(from - to) / (static_cast<double>(d) * d);
    d = -d;
  }
  m_From = from;
  m_To = to;
  m_Duration = d;
  Seek(0);
}

int32_t CQuadraticInterpolator::ValueAt(int32_t step) const {
  int32_t t = m_Mirrored ? m_Duration - step : step;
  int32_t t2 = static_cast<int32_t>(static_cast<uint32_t>(t) * static_cast<uint32_t>(t));
  return Truncate(t2 * m_K + m_Start);
}

void CLogInterpolator::Set(int32_t from, int32_t to, int32_t duration) {
  int32_t d = duration;
  if (d == 0) {
    m_Start = from;
    m_Mirrored = false;
    d = 1;
    m_K = static_cast<double>(to - from) / std::log(2.0);
  } else if (d > 0) {
    m_Start = from;
    m_Mirrored = false;
    m_K = static_cast<double>(to - from) / std::log(static_cast<double>(d) + 1.0);
  } else {
    m_Start = to;
    m_Mirrored = true;
    d = -d;
    m_K = static_cast<double>(from - to) / std::log(static_cast<double>(d) + 1.0);
  }
  m_From = from;
  m_To = to;
  m_Duration = d;
  Seek(0);
}

int32_t CLogInterpolator::ValueAt(int32_t step) const {
  int32_t t = m_Mirrored ? m_Duration - step : step;
  return Truncate(std::log(static_cast<double>(t) + 1.0) * m_K + m_Start);
}

void CSineInterpolator::Set(int32_t from, int32_t to, int32_t duration) {
  m_From = from;
  m_To = to;
  if (duration == 0) {
    m_Mirrored = false;
    m_Duration = 1;
  } else if (duration < 0) {
    m_Mirrored = true;
    m_Duration = -duration;
  } else {
    m_Mirrored = false;
    m_Duration = duration;
  }
  Seek(0);
}

int32_t CSineInterpolator::ValueAt(int32_t step) const {
  int32_t t = m_Mirrored ? m_Duration - step : step;
  double degrees = t * 90.0 / m_Duration;
  double s = std::sin(degrees * kPi / 180.0);
  if (!m_Mirrored) return Truncate(s * (m_To - m_From) + m_From);
  return Truncate(s * (m_From - m_To) + m_To);
}
