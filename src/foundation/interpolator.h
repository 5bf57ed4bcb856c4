// Tweens: an integer value moving from a start value to an end value over a
// whole number of steps. Curves are computed in double precision and truncated
// toward zero; step 0 always gives the start value and the last step the end value.
// Any 32-bit from, to, duration and step is valid: spans and products are
// taken in 64 bits (the same values as 32-bit arithmetic wherever that does
// not overflow), a duration of INT32_MIN counts as INT32_MAX steps, and a
// curve value is never outside the 32-bit range.
#pragma once

#include <cstdint>

class IInterpolator {
 public:
  virtual void Set(int32_t from, int32_t to, int32_t duration) = 0;
  virtual int32_t GetValue() const = 0;
  virtual void StepForward() = 0;
  virtual void StepBack() = 0;
  // Returns the value at the new step.
  virtual int32_t Seek(int32_t step) = 0;
  virtual int32_t GetStep() const = 0;
  virtual bool IsAtStart() const = 0;
  virtual bool IsAtEnd() const = 0;
  virtual int32_t GetFrom() const = 0;
  virtual int32_t GetTo() const = 0;
  virtual int32_t GetDuration() const = 0;
  virtual ~IInterpolator() = default;
};

class CInterpolator : public IInterpolator {
 public:
  // A duration of 0 becomes 1.
  void Set(int32_t from, int32_t to, int32_t duration) override;
  int32_t GetValue() const override { return m_Value; }
  void StepForward() override;
  void StepBack() override;
  // The sign of the step is dropped; returns the value.
  int32_t Seek(int32_t step) override;
  int32_t GetStep() const override { return m_Step; }
  bool IsAtStart() const override { return m_Step == 0; }
  bool IsAtEnd() const override { return m_Step == m_Duration; }
  int32_t GetFrom() const override { return m_From; }
  int32_t GetTo() const override { return m_To; }
  int32_t GetDuration() const override { return m_Duration; }
  // The value at a step strictly between the ends.
  virtual int32_t ValueAt(int32_t step) const;

 protected:
  void Update();

  int32_t m_From = 0;
  int32_t m_To = 0;
  int32_t m_Step = 0;
  int32_t m_Duration = 0;
  int32_t m_Value = 0;
};

// Even steps; the sign of the duration is dropped.
class CLinearInterpolator : public CInterpolator {
 public:
  void Set(int32_t from, int32_t to, int32_t duration) override;
  int32_t ValueAt(int32_t step) const override;
};

// Starts slowly and speeds up; a negative duration mirrors the curve in time.
class CQuadraticInterpolator : public CInterpolator {
 public:
  void Set(int32_t from, int32_t to, int32_t duration) override;
  int32_t ValueAt(int32_t step) const override;

 private:
  double m_K = 0.0;
  int32_t m_Start = 0;
  bool m_Mirrored = false;
};

// Starts fast and slows down; a negative duration mirrors the curve in time.
class CLogInterpolator : public CInterpolator {
 public:
  void Set(int32_t from, int32_t to, int32_t duration) override;
  int32_t ValueAt(int32_t step) const override;

 private:
  double m_K = 0.0;
  int32_t m_Start = 0;
  bool m_Mirrored = false;
};

// A quarter sine wave: fast start easing into the end (mirrored: the reverse).
class CSineInterpolator : public CInterpolator {
 public:
  void Set(int32_t from, int32_t to, int32_t duration) override;
  int32_t ValueAt(int32_t step) const override;

 private:
  bool m_Mirrored = false;
};
