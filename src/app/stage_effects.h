// What a stage needs of the drawing layers above it: the transition front
// that blends the old and new set, the motion blur, and clearing the render
// target. The layer that implements them installs a provider; without one a
// stage has no transition front (every transition is a plain cut), no motion
// blur, and clearing does nothing.
#pragma once

#include <cstdint>

class ITransitionFactory;

class ITransiter3D {
 public:
  virtual void SetTransitionFactory(ITransitionFactory* factory) = 0;
  virtual bool Create(int transitionId) = 0;
  virtual void Release() = 0;
  virtual bool IsCreated() = 0;
  virtual bool BeginOutgoing() = 0;
  virtual bool EndOutgoing() = 0;
  virtual bool BeginIncoming() = 0;
  virtual bool EndIncoming() = 0;
  virtual bool Run(int progress) = 0;
  virtual ~ITransiter3D() = default;
};

class IMotionBlur3D {
 public:
  virtual int Start(int alpha) = 0;
  virtual void FadeOut(int frames) = 0;
  virtual void Release() = 0;
  virtual void Update() = 0;
  virtual bool Draw() = 0;
  // True while the blur holds its texture.
  virtual bool IsActive() = 0;
  virtual ~IMotionBlur3D() = default;
};

class IStageEffectProvider {
 public:
  // New objects owned by the stage that asks (null when unavailable).
  virtual ITransiter3D* CreateTransiter() = 0;
  virtual IMotionBlur3D* CreateMotionBlur() = 0;
  // Clears the render target of the calling thread's window device.
  virtual void ClearTarget(uint32_t argb) = 0;
  virtual ~IStageEffectProvider() = default;
};

// The provider must outlive every stage built while it is installed.
void SetStageEffectProvider(IStageEffectProvider* provider);
IStageEffectProvider* GetStageEffectProvider();
