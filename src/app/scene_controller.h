// Runs scenes made by a scene factory with jump, call and return. Requests are
// queued and applied together at the start of the next Update; the scene
// changes they cause reach the screen at the stage's next transition.
#pragma once

#include <cstdint>
#include <vector>

#include "app/stage.h"

class CSceneController : public CStageObject {
 public:
  CSceneController();
  ~CSceneController() override;
  CSceneController(const CSceneController&) = delete;
  CSceneController& operator=(const CSceneController&) = delete;

  void Start() override {}
  void Update() override;
  void Draw() override { m_Stage.Draw(); }
  void Restore() override { m_Stage.Restore(); }
  void Pause() override { m_Stage.Pause(); }
  void Resume() override { m_Stage.Resume(); }
  void DrawDefault() override { m_Stage.DrawDefault(); }
  void End() override {}

  virtual bool StartMotionBlur(int alpha) { return m_Stage.StartMotionBlur(alpha); }
  virtual void StopMotionBlur(int frames) { m_Stage.StopMotionBlur(frames); }
  virtual void ReleaseMotionBlur() { m_Stage.ReleaseMotionBlur(); }
  virtual bool IsMotionBlurActive() { return m_Stage.IsMotionBlurActive(); }

  void SetSceneFactory(ISceneFactory* factory) { m_pSceneFactory = factory; }
  void SetTransitionFactory(ITransitionFactory* factory) { m_Stage.SetTransitionFactory(factory); }
  // The commands are virtual so an owner's tests can record them (and pass
  // them on).
  virtual void Jump(int sceneId);
  virtual void Call(int sceneId);
  virtual void CallKeep(int sceneId);
  virtual void Return();
  virtual void Clear();
  // Queues a call of the listed scenes (oldest first): the last runs now and
  // returns lead back through the others. A count below 1 is ignored.
  virtual void CallSequence(int count, const int* sceneIds);
  virtual void StartTransition(int transitionId, int frames);
  virtual void ClearCommands();
  virtual void ClearReturnStack();
  bool IsEmpty() const { return !m_HasCurrent; }
  virtual bool IsInTransition() { return m_Stage.IsInTransition() || m_TransitionRequested; }
  // The id of the scene made current by the last applied command (0 before any).
  virtual int GetCurrentSceneId() const { return m_CurrentId; }

  CStage& GetStage() { return m_Stage; }

 private:
  enum CommandKind { kJump = 0, kCall = 1, kCallKeep = 2, kReturn = 3, kClear = 4, kTransition = 5 };
  struct Command {
    int32_t kind;
    std::vector<int32_t> ids;
    int32_t transitionId;
    int32_t frames;
  };
  struct ReturnEntry {
    int32_t id;
    uint8_t kept;
  };

  void Queue(int kind, std::vector<int32_t> ids, int transitionId = 0, int frames = 0);
  void Apply(const Command& c);

  ISceneFactory* m_pSceneFactory;
  CStage m_Stage;
  std::vector<Command> m_Commands;
  std::vector<ReturnEntry> m_ReturnStack;  // top last
  uint8_t m_HasCurrent;
  int32_t m_CurrentId;
  uint8_t m_TransitionRequested;
};
