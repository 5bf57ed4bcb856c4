// CSoundViewScene: system scene kind 6, the music room, laid out by
// "cfg\SoundViewScene.ini" on the menu frame (a page scene). The tracks of
// the music-room list (the system data's sound_view table) stand in a grid
// of track buttons, one page at a time, columns x rows slots a page filled a
// column top to bottom, then the next column; a locked entry (music-room
// flag 0, or a flag index of 1000 and beyond) leaves its slot empty. The
// player buttons play, pause, stop, step back and forward, and choose what
// follows the end of a track: the same again, the next in list order
// (repeat) or the next of a shuffled order (random).
//
// Own sections: "#page_sound" (columns rows; first slot x y; dx dy; title x
// y), "#state_play", "#state_pause", "#state_stop" (image; x y; columns rows;
// cell), and the player buttons 30 "#button_play", 31 "#button_pause", 32
// "#button_stop" (type 3), 33 "#button_prev", 34 "#button_next" (4), 35
// "#button_random", 36 "#button_repeat" (5). The player buttons and the
// track buttons make no cursor or decide sound: the player buttons run in a
// loop of their own just before the frame's button loop, and a hovered one
// keeps its tip through that loop's hiding of tips.
//
// The scene plays the track with a sound of its own (volume ConfigData[8] x
// 10, followed live through the system-data listener). Entering fades out
// every sound of both script players; leaving by any way (return, right
// click, a goto button, the title or the exit) fades the track out over 300
// ms and the players' sounds back in over 1000 ms, once.
//
// The play order holds one index per entry of the list (a permutation),
// reshuffled after every stop with one generator kept for the run. A grid of
// columns x rows below 1 is an empty page; a page holds at most 500 slots.
// Window thread only.
#pragma once

#include <memory>
#include <vector>

#include "scenes/system/menu_scene.h"

class CSoundObject;

class CSoundViewScene : public CMenuSceneBase {
 public:
  static constexpr int kTrackButtons = 500;
  static constexpr int kButtonPlay = 30;
  static constexpr int kButtonPause = 31;
  static constexpr int kButtonStop = 32;
  static constexpr int kButtonPrev = 33;
  static constexpr int kButtonNext = 34;
  static constexpr int kButtonRandom = 35;
  static constexpr int kButtonRepeat = 36;
  static constexpr int kPlayerButtons = 7;
  static constexpr int kLeaveFadeMs = 300;
  static constexpr int kPlayersFadeMs = 1000;

  CSoundViewScene() : CMenuSceneBase("SoundViewScene", true) {}
  ~CSoundViewScene() override;

  // The music volume follows ConfigData[8] at once.
  void OnSystemDataChanged(CSystemData& data) override;

  // ---- the player (public for tests) ----------------------------------------
  void Select(int i);
  void StartPlayback();
  void PausePlayback();
  void StopPlayback();
  void Previous();
  void Next();

  int GetCurrent() const { return m_Current; }
  bool IsPlaying() const { return m_Playing; }
  bool IsPaused() const { return m_Paused; }
  bool IsRepeat() const { return m_Repeat; }
  bool IsRandom() const { return m_Random; }
  bool HasLeft() const { return m_Left; }
  const std::vector<int>& GetOrder() const { return m_Order; }
  CButtonSprite* GetTrackButton(int j) const { return j >= 0 && j < kTrackButtons ? m_pTracks[j] : nullptr; }
  CDivideSprite* GetTitle() const { return m_pTitle; }
  CSoundObject* GetMusic() const { return m_pMusic.get(); }
  int GetSlotsPerPage() const;
  // The state sprite drawn: 0 play, 1 pause, 2 stop, -1 none.
  int GetShownState() const;

 protected:
  // The track's sound (a test records instead of playing).
  virtual std::unique_ptr<CSoundObject> CreateMusicSound();

  void CreateParts() override;
  bool ReadSection(const std::string& name, CMenuSectionReader& section) override;
  void FinishStart() override;
  void UpdateParts() override;
  void UpdateControls() override;
  void UpdateOwnButtons() override;
  int GetSubPageCount(int) override;
  void FillPage(int category, int page) override;
  void DrawParts() override;
  void RestoreParts() override;
  void PauseParts() override;
  void ResumeParts() override;
  void EndParts() override;

 private:
  int EntryCount() const;
  bool IsUnlocked(int i) const;
  void Shuffle();
  void PlayTrack(int i);
  void OpenTrack(int i);
  void StopState();
  void Leave();
  void ReadState(int s, CMenuSectionReader& section);
  void FreeParts();

  int32_t m_Cols = 0, m_Rows = 0;
  int32_t m_X = 0, m_Y = 0, m_Dx = 0, m_Dy = 0;
  int32_t m_TitleX = 0, m_TitleY = 0;
  CButtonSprite* m_pTracks[kTrackButtons] = {};
  CDivideSprite* m_pStates[3] = {};
  CDivideSprite* m_pTitle = nullptr;
  bool m_Playing = false, m_Repeat = false, m_Random = false, m_Paused = false, m_Left = false;
  int m_Current = -1;
  int m_OrderPos = 0;
  std::vector<int> m_Order;
  std::unique_ptr<CSoundObject> m_pMusic;
  // The player buttons while the frame's loop runs without them, and the
  // tip slot set aside for a hovered one.
  CButtonSprite* m_pHeldButtons[kPlayerButtons] = {};
  int m_HeldTipSlot = -1;
  CAppearEffect* m_pHeldTip = nullptr;
};
