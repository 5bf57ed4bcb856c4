// CStoryFlowScene: the scene that plays the story (scene ids 16 to 19), and
// CFlowSubSceneFactory, which makes its sub-scenes by kind.
//
// The story is a fixed table of steps (AdvanceStory). The step to run next,
// the route picked at the last choice card, the chapter, the kind of the
// running sub-scene and the gauge values live in the game object's current
// game-state record (LocalSystemData, slots below), so a save slot holds the
// whole story position. The game object's snapshot record holds the state
// taken when the last choice was picked.
//
// At most one sub-scene runs, in the scene's own nested scene controller;
// a sub-scene hands back either by calling AdvanceStory while still current
// (the next step's Jump replaces it at the nested controller's next update)
// or by EndSubScene (the flow's Update then runs AdvanceStory once the
// nested controller is empty and no transition runs, here or in the game's
// controller).
//
// Route table: part one is steps 0 to 26 (scripts
// "scr\少女編\sc1_000\sc1_000_XXX.txt"), part two steps 100 to 113
// ("scr\大人編\sc2_000\sc2_000_XXX.txt"); steps 27 to 99 and values outside 0 to 113 do nothing
// and keep the step. A route other than 0 to 2 at a route step plays
// nothing and the step moves on; at step 17 any route but 0 takes the branch
// of route 1 (the two-way card only stores 0 or 1).
//
// Values read from a loaded record are kept inside the arrays they index:
// SetChapter writes GlobalData[100 + n] only when that lies in the array.
//
// The game object (set by the factory after construction, before Start)
// must outlive the scene. Window thread only; nothing is locked.
#pragma once

#include <cstdint>
#include <string>

#include "app/stage_object.h"
#include "transition/transition_factory.h"

class CGameMain;
class CSceneController;
class CFlowMenuLayer;
class CStoryFlowScene;
class CGameStateRecord;

class CFlowSubSceneFactory : public ISceneFactory {
 public:
  // Sub-scene kinds (LocalSystemData[100]).
  enum Kind {
    kNone = 0,
    kAdvStory = 1,
    kAdvReplay = 2,
    kMovie = 3,
    kImage0 = 4,
    kImage1 = 5,
    kSelect = 6,
    kChoice = 7,
  };

  explicit CFlowSubSceneFactory(CStoryFlowScene* owner) : m_pOwner(owner) {}
  // Null for a kind outside 1..7.
  CStageObject* Create(int kind) override;
  // Null allowed.
  void Destroy(CStageObject* object) override { delete object; }

 private:
  CStoryFlowScene* m_pOwner;
};

class CStoryFlowScene : public CStageObject {
 public:
  // Slots of LocalSystemData of a game-state record.
  static constexpr int kSlotChapter = 6;
  static constexpr int kSlotSnapshotValid = 90;
  static constexpr int kSlotSubScene = 100;
  static constexpr int kSlotStep = 101;
  static constexpr int kSlotSelectButtons = 110;  // 110..115
  static constexpr int kSlotGaugeTotals = 120;    // 120..124
  static constexpr int kSlotGaugePending = 125;   // 125..129
  static constexpr int kSlotChoiceCount = 130;
  static constexpr int kSlotRoute = 131;
  static constexpr int kSlotChoiceHints = 140;  // 140..142
  // Slots of LocalSystemString.
  static constexpr int kStringChoiceImages = 100;  // 100..102
  static constexpr int kStringHintSheet = 110;
  static constexpr int kStringMovie = 120;
  // The first chapter of part two.
  static constexpr int kPartTwoChapter = 11;

  CStoryFlowScene(bool resumeCurrent, bool resumeSnapshot, bool partTwo);
  ~CStoryFlowScene() override;
  CStoryFlowScene(const CStoryFlowScene&) = delete;
  CStoryFlowScene& operator=(const CStoryFlowScene&) = delete;

  void SetOwner(CGameMain* owner) { m_pOwner = owner; }
  CGameMain* GetOwner() { return m_pOwner; }

  void Start() override;
  void Update() override;
  void Draw() override;
  void Restore() override;
  void Pause() override {}
  void Resume() override {}
  void End() override {}

  // ---- flow operations (AdvanceStory and the sub-scenes) ----
  // Runs the step LocalSystemData[101] of the current record (see the table).
  void AdvanceStory();
  // LocalSystemData[100] = kind; nested Jump(kind) with the transition.
  void OpenSubScene(int kind, int transition, int frames);
  // Script player 0 plays the path (its result is not looked at); opens kind 1.
  void PlayScript(const std::string& path, int transition, int frames);
  // LocalSystemData[100] = 0; the nested controller is cleared.
  void EndSubScene(int transition, int frames);
  // The nested controller's or the game's controller's transition runs or is
  // pending.
  bool IsInTransition();
  // LocalSystemData[6] = n, GlobalData[100 + n] = 1 (inside the array only),
  // and the gauge panel's mode and values for the part n belongs to.
  void SetChapter(int n);
  void SetStep(int n);
  // Pending points of gauge i (0..4: 0..2 part one, 3..4 part two).
  void AddGaugePoints(int i, int n);
  // Pending points into the totals and the panel's count-up.
  void ApplyGaugePoints();
  void TakeSnapshot();
  void ResumeCurrent();
  void ResumeSnapshot();

  // ---- save hooks (the save scene, on the active flow scene) ----
  // Script player 0's state into the current record.
  void CaptureStoryState();
  // A 100 x 75 24-bit BMP of the nested controller's small form; false when
  // there is no device or the file cannot be written.
  bool SaveThumbnail(const std::string& path);

  // ---- parts ----
  CFlowMenuLayer* GetMenuLayer() { return m_pMenuLayer; }
  CSceneController* GetController() { return m_pController; }
  CGameStateRecord& GetRecord();
  CGameStateRecord& GetSnapshot();

  // The path of script x ("000", "001b" ...) of part one or part two.
  static std::string ScriptPath(bool partTwo, const char* x);

 private:
  // Nested Jump(kind) for a kind the factory makes; a cut either way.
  void ReopenSubScene(int kind);
  void ChoiceCard(const char* a, const char* b, const char* c);
  void RouteScript(const char* r0, const char* r1, const char* r2);
  int32_t& Data(int slot);

  CGameMain* m_pOwner = nullptr;
  uint8_t m_ResumeCurrent;
  uint8_t m_ResumeSnapshot;
  uint8_t m_PartTwo;
  CSceneController* m_pController = nullptr;       // owned
  CFlowSubSceneFactory* m_pSubSceneFactory = nullptr;  // owned
  CTransitionFactory m_TransitionFactory;
  CFlowMenuLayer* m_pMenuLayer = nullptr;  // owned
};
