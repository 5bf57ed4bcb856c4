// The main loop's scene factory: scene ids become new scene objects, each
// given the CGameMain pointer after construction. Ids 0, 1, 3 and 4 are the
// game-system host scenes (given the main object's devices); ids 16-19 the
// story flow and ids 2 and 5-15 the menu and developer scenes (scenes/game,
// CreateMenuScene); ids 20-25 are the fade-and-jump scenes of this file; any
// other id answers null. Window thread only. InstallGameScenes makes it the
// factory of every main loop (the program calls it before the game starts).
#pragma once

#include "app/stage_object.h"

class CGameMain;

// Installs CGameSceneFactory as the main loop's scene factory.
void InstallGameScenes();

class CGameSceneFactory : public ISceneFactory {
 public:
  explicit CGameSceneFactory(CGameMain* owner) : m_pOwner(owner) {}
  // Null for an id without a scene.
  CStageObject* Create(int id) override;
  // Null allowed.
  void Destroy(CStageObject* scene) override { delete scene; }

 private:
  CGameMain* m_pOwner;
};

// Fades the sound out, waits for the transition it was entered with to end,
// then quits the game (id 20) or jumps to a fixed scene (21-25). It draws a
// black frame.
class CFadeJumpScene : public CStageObject {
 public:
  explicit CFadeJumpScene(int id) : m_pOwner(nullptr), m_Id(id) {}
  void SetOwner(CGameMain* owner) { m_pOwner = owner; }
  int GetId() const { return m_Id; }

  void Start() override;
  void Update() override;
  void Draw() override;
  void Restore() override {}
  void Pause() override {}
  void Resume() override {}
  void End() override {}

  static const int kFirstId = 20;
  static const int kLastId = 25;

 private:
  void FadeAllSounds();
  void ResetPlayers();

  CGameMain* m_pOwner;
  int m_Id;
};
