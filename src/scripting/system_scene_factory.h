// The thirteen system scene kinds of a game system, the base of their
// scenes, and the factory its scene controller makes them with.
//
// A kind is also the scene's id on the game system's controller; a user
// scene n (of the optional user factory) has the id -n. The two clear-jump
// scenes are built here; the other kinds come from the installed scene
// maker, and without one (or for a kind it does not make) Create answers
// null and the controller leaves the stack without a current scene.
//
// Window thread only.
#pragma once

#include <list>
#include <string>

#include "app/stage_object.h"
#include "files/archive.h"
#include "scripting/game_system.h"

enum SystemSceneKind {
  kSceneNormal = 0,
  kSceneTalk = 1,
  kSceneTalkPlayView = 2,
  kSceneConfig = 3,
  kSceneCgView = 4,
  kScenePlayView = 5,
  kSceneSoundView = 6,
  kSceneSave = 7,
  kSceneLoad = 8,
  kSceneCgViewInner = 9,
  kSceneScriptTool = 10,
  kSceneClearJumpInit = 11,
  kSceneClearJumpTitle = 12,
};

struct SystemSceneRecord {
  int kind;
  char name[60];
};
constexpr int kSystemSceneCount = 13;
extern const SystemSceneRecord SystemSceneTable[kSystemSceneCount];

// The kind whose name equals name byte for byte (same length, case
// matters); -1 when none does.
int FindSystemSceneKind(const std::string& name);

// The base of every system scene: a stage object that reaches its game
// system and serialises nothing.
class CSystemSceneBase : public CStageObject, public CGameSystemChild, public ISerializable {
 public:
  void Serialize(CArchive&) override {}
};

// The maker of the kinds whose scenes live above this library (the menu,
// script and talk scenes): a new scene for kind 0..12, or null to let the
// factory's table decide. The factory gives the scene its game system and
// lists it like its own scenes. The program installs one before its first
// game system runs; a test may install stand-ins.
typedef CSystemSceneBase* (*SystemSceneMaker)(CGameSystem* system, int kind);
// Null removes the maker.
void SetSystemSceneMaker(SystemSceneMaker maker);

class CSystemSceneFactory : public ISceneFactory, public CGameSystemChild {
 public:
  explicit CSystemSceneFactory(CGameSystem* system) { SetGameSystem(system); }
  // Forgets its scenes without deleting them: the controller, deleted
  // first, has destroyed them already.
  ~CSystemSceneFactory() override = default;

  // id < 0: the user factory's Create(-id) (null without one); 0..12: a new
  // scene of that kind owned by the game system, listed here (null for a
  // kind not built); any other id: null.
  CStageObject* Create(int id) override;
  // A listed scene is unlisted and deleted; anything else goes to the user
  // factory (and is left alone without one).
  void Destroy(CStageObject* scene) override;

  size_t GetSceneCount() const { return m_Scenes.size(); }

 private:
  CSystemSceneBase* CreateKind(int kind);

  std::list<CSystemSceneBase*> m_Scenes;
};
