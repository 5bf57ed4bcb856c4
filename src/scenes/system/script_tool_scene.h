// CScriptToolScene: system scene kind 10, what a game system runs first in
// script-tool mode. It plays the script the tool left in the shared block
// (single mode) or every script named on the command line after the first
// two arguments, one after another (list mode), each through a Talk scene
// with script player 0 opened by CallFastTalkScene without a transition; it
// writes the name of every script it starts into the shared block, and when
// the last one has ended the application quits without the close query.
//
// The Talk scene returns when its script ends; this scene, paused under it,
// resumes and its next Update starts the next script or quits. Outside tool
// mode Start does nothing and the scene then acts as in single mode (it
// quits once player 0 reports an ended script). Window thread only.
#pragma once

#include "scripting/system_scene_factory.h"

class CScriptToolScene : public CSystemSceneBase {
 public:
  void Start() override;
  void Update() override;
  // Script player 0 draws.
  void Draw() override;
  void Restore() override {}
  void Pause() override {}
  void Resume() override {}
  void End() override {}
  void DrawDefault() override { Draw(); }

  bool IsListMode() const { return m_ListMode; }
  int GetNextIndex() const { return m_NextIndex; }

 private:
  void Play(const std::string& name);
  void Quit();

  bool m_ListMode = false;
  int m_NextIndex = 0;
};
