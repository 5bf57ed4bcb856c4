// CClearJumpScene: system scenes 11 ("Clear_JumpInitScene") and 12
// ("Clear_JumpTitleScene"). Start fades out both script players' sounds; the
// scene draws black, and on its 70th update it resets the play (both
// players, the history, the controller's return stack, the game-state record)
// and jumps to the entry-point script (11) or the title script (12) with
// transition 1 over 20 frames. Window thread only.
#pragma once

#include "scripting/system_scene_factory.h"

class CClearJumpScene : public CSystemSceneBase {
 public:
  static constexpr int kJumpUpdate = 70;

  explicit CClearJumpScene(bool title) : m_Title(title) {}

  void Start() override;
  void Update() override;
  void Draw() override;
  void Restore() override {}
  void Pause() override {}
  void Resume() override {}
  void End() override {}

  bool IsTitle() const { return m_Title; }
  int GetUpdateCount() const { return m_Updates; }

 private:
  int m_Updates = 0;
  bool m_Title;
};
