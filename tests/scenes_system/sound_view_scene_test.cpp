// The music room from a layout fixture and a music-room list on the
// software device, its track sound recorded: the page grid and unlock rules,
// play, pause, stop, previous and next, what follows the end of a track in
// each mode, the random and repeat buttons, the live music volume and the
// one leave step.
#include "menu_device_fixtures.h"
#include "scenes/system/sound_view_scene.h"
#include "sound/sound_object.h"
#include "ui/button_sprite.h"

namespace menu_device_test {
namespace {

typedef std::vector<std::string> Journal;

Journal& Music() {
  static Journal j;
  return j;
}

// The track sound: every call as a line of Music(); "playing" until the test
// ends the track.
class CRecordingMusic : public CSoundObject {
 public:
  using CSoundObject::Play;
  bool Open(const char* path) override {
    Music().push_back(std::string("open ") + path);
    m_Open = true;
    m_Playing = false;
    return true;
  }
  void Close() override { m_Open = m_Playing = false; }
  bool Play(bool loop, double start) override {
    Music().push_back("play " + std::to_string(loop) + " " + std::to_string(int(start)));
    m_Playing = m_Open;
    return m_Open;
  }
  bool Stop() override {
    Music().push_back("stop");
    m_Playing = false;
    return true;
  }
  bool Pause() override {
    Music().push_back("pause");
    return true;
  }
  bool Replay() override {
    Music().push_back("replay");
    m_Playing = m_Open;
    return true;
  }
  bool FadeOut(uint32_t ms) override {
    Music().push_back("fade out " + std::to_string(ms));
    return true;
  }
  bool SetVolume(int v) override {
    Music().push_back("volume " + std::to_string(v));
    return true;
  }
  bool SetPan(int p) override {
    Music().push_back("pan " + std::to_string(p));
    return true;
  }
  bool IsPlay() override { return m_Playing; }
  void EndTrack() { m_Playing = false; }

 private:
  bool m_Open = false, m_Playing = false;
};

class CRecordingSoundView : public CSoundViewScene {
 protected:
  std::unique_ptr<CSoundObject> CreateMusicSound() override { return std::make_unique<CRecordingMusic>(); }
};

CSystemSceneBase* MakeRecordingRoom(CGameSystem* system, int kind) {
  if (kind == kSceneSoundView) {
    auto* scene = new CRecordingSoundView;
    play_scene_test::Made()[kind] = scene;
    return scene;
  }
  return play_scene_test::MakeScene(system, kind);
}

constexpr uint32_t kCell[5] = {0x606060, 0xA0A0A0, 0x00B000, 0x60FF60, 0x400000};
constexpr int kX = 100, kY = 100, kDx = 100, kDy = 40;

std::string Button(const char* section, const char* file, int x, int y) {
  return std::string(section) + "\n" + file + "\n" + std::to_string(x) + " " + std::to_string(y) +
         "\n5 1\n0 0\n1 0\n2 0\n3 0\n4 0\n##\n";
}

class SoundViewSceneTest : public MenuOnDevice {
 protected:
  void SetUp() override {
    MenuOnDevice::SetUp();
    SetSystemSceneMaker(&MakeRecordingRoom);
    Music().clear();
    Picture("btn.bmp", 5, 1, 40, 20, [](int c, int) { return kCell[c]; });
    Picture("track.bmp", 5, 1, 60, 20, [](int c, int) { return kCell[c] | 0x000080; });
    Picture("title.bmp", 1, 1, 120, 20, [](int, int) { return 0xE0E000u; });
    Picture("state.bmp", 3, 1, 20, 20, [](int c, int) { return 0x400000u * uint32_t(c + 1); });
    Picture("bg.bmp", 1, 1, 800, 600, [](int, int) { return 0x102030u; });
  }
  // n entries "bgm\\NN.ogg"; the grid; the players' buttons and pages.
  void Layout(int entries, int cols = 2, int rows = 3) {
    std::string list;
    for (int i = 0; i < entries; ++i)
      list += "bgm\\" + std::to_string(i) + ".ogg track.bmp title.bmp 5 1 0 0 1 0 2 0 3 0 4 0\n";
    Write("cfg/sound_view.ini", list);
    std::string t = "#object\nbg.bmp\n0 0\n1 1\n0 0\n##\n";
    t += "#page_sound\n" + std::to_string(cols) + " " + std::to_string(rows) + "\n" + std::to_string(kX) + " " +
         std::to_string(kY) + "\n" + std::to_string(kDx) + " " + std::to_string(kDy) + "\n400 60\n##\n";
    const char* players[] = {"#button_play", "#button_pause", "#button_stop", "#button_prev",
                             "#button_next", "#button_random", "#button_repeat"};
    for (int k = 0; k < 7; ++k) t += Button(players[k], "btn.bmp", 100 + 50 * k, 400);
    for (int k = 0; k < 3; ++k) {
      char name[32];
      std::snprintf(name, sizeof name, "#button_sub_page%02d", k + 1);
      t += Button(name, "btn.bmp", 100 + 50 * k, 500);
    }
    t += Button("#button_category_page01", "btn.bmp", 600, 500);
    t += "#state_play\nstate.bmp\n400 200\n3 1\n0 0\n##\n#state_pause\nstate.bmp\n400 200\n3 1\n1 0\n##\n"
         "#state_stop\nstate.bmp\n400 200\n3 1\n2 0\n##\n";
    Write("cfg/SoundViewScene.ini", t);
  }
  void Open(std::vector<int> unlocked) {
    Make();
    // Saved data of an earlier test may be read back: only these are unlocked.
    std::vector<int32_t>& flags = system->GetSystemData().m_SoundFlags;
    std::fill(flags.begin(), flags.end(), 0);
    for (int i : unlocked) system->GetSystemData().m_SoundFlags[size_t(i)] = 1;
    system->JumpSystemScene(kSceneSoundView, 0, 0);
    Update();
    room = dynamic_cast<CSoundViewScene*>(play_scene_test::Made()[kSceneSoundView]);
    ASSERT_NE(room, nullptr);
    music = static_cast<CRecordingMusic*>(room->GetMusic());
    Music().clear();
  }
  void ClickAt(int x, int y) {
    Update(x, y);
    Update(x, y, true);
  }
  void ClickPlayer(int k) { ClickAt(100 + 50 * k + 20, 410); }
  // The entry's track slot on the page on show: where it stands.
  POINT SlotPos(int j) { return room->GetTrackButton(j)->GetPos(); }
  Journal Take() {
    Journal j;
    j.swap(Music());
    return j;
  }

  CSoundViewScene* room = nullptr;
  CRecordingMusic* music = nullptr;
};

TEST_F(SoundViewSceneTest, TracksFillColumnsTopToBottomAndLockedEntriesLeaveTheirSlotEmpty) {
  Layout(7);
  Open({0, 1, 3, 4, 5, 6});
  EXPECT_EQ(room->GetSlotsPerPage(), 6);
  // Two pages: sub-page buttons 20 and 21 shown, 22 disabled and hidden.
  EXPECT_TRUE(room->GetButton(20)->IsPush());
  EXPECT_FALSE(room->GetButton(21)->IsDisable());
  EXPECT_TRUE(room->GetButton(22)->IsDisable());
  EXPECT_EQ(room->GetButton(22)->GetBright(), 0);
  // Entry 4 of page 0 in slot 4: column 1, row 1.
  EXPECT_EQ(SlotPos(4).x, kX + kDx);
  EXPECT_EQ(SlotPos(4).y, kY + kDy);
  EXPECT_EQ(SlotPos(3).x, kX + kDx);
  EXPECT_EQ(SlotPos(3).y, kY);
  // Locked entry 2: slot 2 has no button; entry 3 keeps its place.
  EXPECT_EQ(room->GetTrackButton(2)->GetSize().cx, 0);
  EXPECT_EQ(room->GetTrackButton(1)->GetSize().cx, 60);
  // Page 1 shows entry 6 in slot 0 at (x, y).
  ClickAt(150 + 20, 510);
  EXPECT_EQ(room->GetSubPage(), 1);
  EXPECT_EQ(room->GetTrackButton(0)->GetSize().cx, 60);
  EXPECT_EQ(SlotPos(0).x, kX);
  EXPECT_EQ(SlotPos(0).y, kY);
  EXPECT_EQ(room->GetTrackButton(1)->GetSize().cx, 0);
}

TEST_F(SoundViewSceneTest, PlayPauseAndStopAsThePlayerButtonsAndTheTrackButtonsAskThem) {
  Layout(4);
  Open({0, 1, 2, 3});
  system->GetSystemData().ConfigData[8] = 70;
  EXPECT_EQ(room->GetShownState(), -1);
  // A track button selects its track and starts it.
  ClickAt(kX + 30, kY + kDy + 10);  // slot 1
  EXPECT_EQ(room->GetCurrent(), 1);
  EXPECT_TRUE(room->IsPlaying());
  EXPECT_EQ(Take(), (Journal{"open bgm\\1.ogg", "volume 700", "pan 0", "play 0 0"}));
  EXPECT_TRUE(room->GetTrackButton(1)->IsPush());
  ASSERT_NE(room->GetTitle(), nullptr);
  EXPECT_EQ(room->GetShownState(), 0);
  ClickPlayer(1);  // pause
  EXPECT_TRUE(room->IsPaused());
  EXPECT_EQ(room->GetShownState(), 1);
  EXPECT_EQ(Take(), (Journal{"pause"}));
  // Selecting while paused only opens the track; play resumes it.
  room->Select(2);
  EXPECT_EQ(Take(), (Journal{"open bgm\\2.ogg"}));
  ClickPlayer(0);
  EXPECT_EQ(Take(), (Journal{"replay"}));
  EXPECT_FALSE(room->IsPaused());
  ClickPlayer(2);  // stop
  EXPECT_FALSE(room->IsPlaying());
  EXPECT_TRUE(room->GetButton(CSoundViewScene::kButtonPause)->IsDisable());
  EXPECT_TRUE(room->GetButton(CSoundViewScene::kButtonStop)->IsPush());
  EXPECT_EQ(room->GetShownState(), 2);
  EXPECT_EQ(Take(), (Journal{"stop"}));
  // The player buttons make no menu sound (their loop is the scene's own).
  UINT w = 0, h = 0;
  std::vector<uint32_t> px = DrawFrame(&w, &h);
  EXPECT_EQ(px[size_t(kY + 2 * kDy + 10) * w + kX + 30] & 0xFFFFFF, kCell[2] | 0x80);  // track 2 held
  EXPECT_EQ(px[size_t(kY + kDy + 10) * w + kX + 30] & 0xFFFFFF, kCell[0] | 0x80);      // track 1 not
  EXPECT_EQ(px[size_t(205) * w + 405] & 0xFFFFFF, 0xC00000u);                    // the stop state
  SavePng("sound_view_scene", px, w, h);
}

TEST_F(SoundViewSceneTest, TheEndOfATrackRepeatsItOrGoesOnByTheMode) {
  Layout(5);
  Open({0, 2, 4});
  room->Select(4);
  room->StartPlayback();
  Take();
  // No mode: the same track again.
  music->EndTrack();
  Update();
  EXPECT_EQ(room->GetCurrent(), 4);
  EXPECT_EQ(Take(), (Journal{"open bgm\\4.ogg", "volume 800", "pan 0", "play 0 0"}));
  // Repeat: the next unlocked entry in list order, wrapping to the first.
  ClickPlayer(6);
  EXPECT_TRUE(room->IsRepeat());
  music->EndTrack();
  Update();
  EXPECT_EQ(room->GetCurrent(), 0);
  music->EndTrack();
  Update();
  EXPECT_EQ(room->GetCurrent(), 2);
  // Random: the next unlocked entry of the shuffled order.
  ClickPlayer(5);
  EXPECT_TRUE(room->IsRandom());
  EXPECT_FALSE(room->IsRepeat());
  const std::vector<int> order = room->GetOrder();
  ASSERT_EQ(order.size(), 5u);
  size_t pos = std::find(order.begin(), order.end(), 2) - order.begin();
  int expected = -1;
  for (size_t k = 1; k <= 5 && expected < 0; ++k) {
    const int e = order[(pos + k) % 5];
    if (e % 2 == 0) expected = e;
  }
  music->EndTrack();
  Update();
  EXPECT_EQ(room->GetCurrent(), expected);
  // A click on the held random button turns random mode off.
  ClickPlayer(5);
  EXPECT_FALSE(room->IsRandom());
  EXPECT_FALSE(room->GetButton(CSoundViewScene::kButtonRandom)->IsPush());
}

TEST_F(SoundViewSceneTest, PreviousAndNextStepOverLockedEntriesAndStartFromTheEnds) {
  Layout(6);
  Open({1, 3, 4});
  room->Next();
  EXPECT_EQ(room->GetCurrent(), 1);
  room->Next();
  EXPECT_EQ(room->GetCurrent(), 3);
  room->Select(-1);
  room->Previous();
  EXPECT_EQ(room->GetCurrent(), 4);
  room->Previous();
  EXPECT_EQ(room->GetCurrent(), 3);
  room->Previous();
  room->Previous();
  EXPECT_EQ(room->GetCurrent(), 4) << "wraps from the first to the last";
  // Stopping reshuffles: the order stays a permutation of the entries.
  room->StopPlayback();
  std::vector<int> order = room->GetOrder();
  std::sort(order.begin(), order.end());
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

// Thirty tracks at two a page make fifteen pages, five more than the sub-page
// buttons: stepping back from the first track shows the last page, holds the
// last track's button there and no sub-page button, and a click on that page
// picks a track of that page.
TEST_F(SoundViewSceneTest, PreviousAndNextReachThePagesPastTheTenth) {
  Layout(30, 1, 2);
  std::vector<int> all(30);
  for (int i = 0; i < 30; ++i) all[size_t(i)] = i;
  Open(all);
  room->Previous();
  EXPECT_EQ(room->GetCurrent(), 29);
  EXPECT_EQ(room->GetSubPage(), 14);
  EXPECT_TRUE(room->GetTrackButton(1)->IsPush()) << "track 29 is slot 1 of page 14";
  EXPECT_FALSE(room->GetTrackButton(0)->IsPush());
  for (int k = 0; k < 3; ++k) EXPECT_FALSE(room->GetButton(20 + k)->IsPush()) << "sub-page button " << k;
  ClickAt(kX + 20, kY + 10);
  EXPECT_EQ(room->GetCurrent(), 28) << "slot 0 of the page on show";
  const Journal played = Take();
  ASSERT_FALSE(played.empty());
  EXPECT_EQ(played.front(), "open bgm\\28.ogg");
  room->Next();
  room->Next();
  EXPECT_EQ(room->GetCurrent(), 0) << "wraps to the first track";
  EXPECT_EQ(room->GetSubPage(), 0);
  EXPECT_TRUE(room->GetButton(20)->IsPush());
}

TEST_F(SoundViewSceneTest, TheMusicVolumeFollowsTheSettingsAndLeavingFadesTheTrackOutOnce) {
  Layout(3);
  Open({0, 1, 2});
  room->Select(0);
  room->StartPlayback();
  Take();
  system->GetSystemData().ConfigData[8] = 30;
  system->GetSystemData().NotifyChanged();
  EXPECT_EQ(Take(), (Journal{"volume 300"}));
  std::vector<std::string> lines = RightClick();
  EXPECT_EQ(Count(lines, "ctl Return"), 1);
  EXPECT_TRUE(room->HasLeft());
  RightClick();
  Update();
  EXPECT_EQ(Take(), (Journal{"fade out 300"}));
}

TEST_F(SoundViewSceneTest, WithNothingUnlockedThePagesAndThePlayerCannotBeUsed) {
  Layout(3);
  Open({});
  EXPECT_TRUE(room->GetButton(10)->IsDisable());
  EXPECT_EQ(room->GetButton(20)->GetSize().cx, 0) << "cleared";
  for (int i = CSoundViewScene::kButtonPlay; i <= CSoundViewScene::kButtonRepeat; ++i)
    EXPECT_TRUE(room->GetButton(i)->IsDisable()) << i;
  ClickPlayer(0);
  EXPECT_FALSE(room->IsPlaying());
  // A flag index past the flag table counts as locked (a list of 1001 tracks).
  Layout(1001);
  system.reset();
  renderer.reset();
  Open({});
  room->Select(1000);
  room->StartPlayback();
  EXPECT_EQ(room->GetCurrent(), 1000) << "selected by hand";
  room->Select(-1);
  room->Next();
  EXPECT_EQ(room->GetCurrent(), -1);
}

}  // namespace
}  // namespace menu_device_test
