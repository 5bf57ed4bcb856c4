#include "app/scene_controller.h"

#include <cstddef>

CSceneController::CSceneController()
    : m_pSceneFactory(nullptr), m_HasCurrent(0), m_CurrentId(0), m_TransitionRequested(0) {}

CSceneController::~CSceneController() {
  m_Stage.Clear();
  m_Commands.clear();
  m_ReturnStack.clear();
}

void CSceneController::Queue(int kind, std::vector<int32_t> ids, int transitionId, int frames) {
  m_Commands.push_back(Command{kind, std::move(ids), transitionId, frames});
}

void CSceneController::Jump(int sceneId) { Queue(kJump, {sceneId}); }
void CSceneController::Call(int sceneId) { Queue(kCall, {sceneId}); }
void CSceneController::CallKeep(int sceneId) { Queue(kCallKeep, {sceneId}); }
void CSceneController::Return() { Queue(kReturn, {}); }
void CSceneController::Clear() { Queue(kClear, {}); }

void CSceneController::CallSequence(int count, const int* sceneIds) {
  if (count < 1 || !sceneIds) return;
  Queue(kCall, std::vector<int32_t>(sceneIds, sceneIds + count));
}

void CSceneController::StartTransition(int transitionId, int frames) {
  Queue(kTransition, {}, transitionId, frames);
  m_TransitionRequested = 1;
}

void CSceneController::ClearCommands() { m_Commands.clear(); }

void CSceneController::ClearReturnStack() {
  for (const ReturnEntry& r : m_ReturnStack)
    if (r.kept) m_Stage.RemoveNow(r.id);
  m_ReturnStack.clear();
}

void CSceneController::Apply(const Command& c) {
  switch (c.kind) {
    case kJump:
      if (c.ids.empty()) return;
      if (m_HasCurrent) m_Stage.Remove(m_CurrentId);
      m_CurrentId = c.ids.front();
      m_Stage.Add(m_CurrentId, m_CurrentId, m_pSceneFactory);
      m_HasCurrent = 1;
      return;
    case kCall:
    case kCallKeep: {
      // Nothing is called with an empty list; such a command is ignored.
      if (c.ids.empty()) return;
      bool keep = c.kind == kCallKeep;
      if (m_HasCurrent) {
        m_ReturnStack.push_back(ReturnEntry{m_CurrentId, (uint8_t)(keep ? 1 : 0)});
        if (keep)
          m_Stage.Pause(m_CurrentId);
        else
          m_Stage.Remove(m_CurrentId);
      }
      for (size_t i = 0; i + 1 < c.ids.size(); ++i) m_ReturnStack.push_back(ReturnEntry{c.ids[i], 0});
      m_CurrentId = c.ids.back();
      m_Stage.Add(m_CurrentId, m_CurrentId, m_pSceneFactory);
      m_HasCurrent = 1;
      return;
    }
    case kReturn:
      if (m_HasCurrent) m_Stage.Remove(m_CurrentId);
      if (m_ReturnStack.empty()) {
        m_HasCurrent = 0;
        return;
      } else {
        ReturnEntry r = m_ReturnStack.back();
        m_ReturnStack.pop_back();
        m_CurrentId = r.id;
        m_HasCurrent = 1;
        if (r.kept)
          m_Stage.Resume(r.id);
        else
          m_Stage.Add(r.id, r.id, m_pSceneFactory);
      }
      return;
    case kClear:
      m_Stage.RemoveAll();
      m_ReturnStack.clear();
      m_HasCurrent = 0;
      return;
    case kTransition:
      m_Stage.StartTransition(c.transitionId, c.frames);
      return;
  }
}

void CSceneController::Update() {
  // A scene may queue new commands while these are applied: a scene script
  // runs inside its scene's Start and may jump before it first waits. Those
  // commands are kept for the next update instead of being emptied with the
  // queue, which would leave the game on a scene nothing replaces.
  std::vector<Command> commands;
  commands.swap(m_Commands);
  for (const Command& c : commands) Apply(c);
  m_TransitionRequested = 0;
  for (const Command& c : m_Commands)
    if (c.kind == kTransition) m_TransitionRequested = 1;
  m_Stage.Update();
}
