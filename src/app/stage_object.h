// The root interface of everything that lives from frame to frame, and the
// factories a stage makes its objects and transition effects with.
#pragma once

class CObjectBase {
 public:
  virtual ~CObjectBase() = default;
};

class IStageObject {
 public:
  virtual void Start() = 0;
  virtual void Update() = 0;
  virtual void Draw() = 0;
  virtual void Restore() = 0;
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  virtual void End() = 0;
  virtual void DrawDefault() { Draw(); }
  virtual ~IStageObject() = default;
};

class CStageObject : public IStageObject, public CObjectBase {
 public:
  ~CStageObject() override = default;
};

class ISceneFactory : public CObjectBase {
 public:
  // A new object for the id, or null.
  virtual CStageObject* Create(int id) = 0;
  virtual void Destroy(CStageObject* object) = 0;
  ~ISceneFactory() override = default;
};

// The effect type belongs to the transition subsystem; the stage only passes
// the factory on.
class CTransitionEffect;

class ITransitionFactory : public CObjectBase {
 public:
  virtual CTransitionEffect* Create(int id) = 0;
  virtual void Destroy(CTransitionEffect* effect) = 0;
  ~ITransitionFactory() override = default;
};
