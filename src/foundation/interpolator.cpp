#include "foundation/interpolator.h"

#include <cmath>

namespace {

// Toward zero; a curve value rounded past the 32-bit range saturates (the
// conversion of an out-of-range double is undefined).
int32_t Truncate(double v) {
  if (!(v > -2147483649.0)) return INT32_MIN;
  if (!(v < 2147483648.0)) return INT32_MAX;
  return static_cast<int32_t>(v);
}

// |n|, with the one magnitude int32 cannot hold taken as INT32_MAX.
int32_t Magnitude(int32_t n) { return n >= 0 ? n : n == INT32_MIN ? INT32_MAX : -n; }

// to - from without wrapping.
double Span(int32_t from, int32_t to) { return double(int64_t(to) - from); }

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
  m_Step = Magnitude(step);
  Update();
  return m_Value;
}

int32_t CInterpolator::ValueAt(int32_t step) const { return step; }

void CLinearInterpolator::Set(int32_t from, int32_t to, int32_t duration) {
  m_From = from;
  m_To = to;
  const int32_t d = Magnitude(duration);
  m_Duration = d == 0 ? 1 : d;
  Seek(0);
}

int32_t CLinearInterpolator::ValueAt(int32_t step) const {
  if (m_Duration <= 0) return m_From;
  // The product first, the division truncating toward zero. Where the 32-bit
  // product holds this is the 32-bit result; beyond it (large spans or long
  // motions) 64 bits keep the value between from and to instead of wrapping
  // and running the wrong way. |span x step| < 2^32 x 2^31.
  const int64_t span = int64_t(m_To) - m_From;
  return static_cast<int32_t>(m_From + span * step / m_Duration);
}

void CQuadraticInterpolator::Set(int32_t from, int32_t to, int32_t duration) {
  int32_t d = duration;
  if (d == 0) {
    m_Start = from;
    m_Mirrored = false;
    d = 1;
    m_K = Span(from, to) / 1.0;
  } else if (d > 0) {
    m_Start = from;
    m_Mirrored = false;
    m_K = Span(from, to) / (static_cast<double>(d) * d);
  } else {
    m_Start = to;
    m_Mirrored = true;
    m_K = Span(to, from) / (static_cast<double>(d) * d);
    d = Magnitude(d);
  }
  m_From = from;
  m_To = to;
  m_Duration = d;
  Seek(0);
}

int32_t CQuadraticInterpolator::ValueAt(int32_t step) const {
  const int64_t t = m_Mirrored ? m_Duration - step : step;
  // The square in 64 bits: equal to the 32-bit product up to t = 46340, and
  // past it the curve goes on instead of jumping back.
  return Truncate(double(t * t) * m_K + m_Start);
}

void CLogInterpolator::Set(int32_t from, int32_t to, int32_t duration) {
  int32_t d = duration;
  if (d == 0) {
    m_Start = from;
    m_Mirrored = false;
    d = 1;
    m_K = Span(from, to) / std::log(2.0);
  } else if (d > 0) {
    m_Start = from;
    m_Mirrored = false;
    m_K = Span(from, to) / std::log(static_cast<double>(d) + 1.0);
  } else {
    m_Start = to;
    m_Mirrored = true;
    d = Magnitude(d);
    m_K = Span(to, from) / std::log(static_cast<double>(d) + 1.0);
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
    m_Duration = Magnitude(duration);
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
  if (!m_Mirrored) return Truncate(s * Span(m_From, m_To) + m_From);
  return Truncate(s * Span(m_To, m_From) + m_To);
}
