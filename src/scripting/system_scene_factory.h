// The thirteen system scene kinds of a game system, the base of their
// scenes, and the factory its scene controller makes them with.
//
// A kind is also the scene's id on the game system's controller; a user
// scene n (of the optional user factory) has the id -n. Kinds whose scenes
// are not built into this library make no scene (Create answers null; the
// controller then leaves the stack without a current scene), apart from the
// two clear-jump scenes, which are built here.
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
