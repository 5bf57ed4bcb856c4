// The game-system path: host scene 0 of the game runs the demo's scene
// script "pg\main.txt", whose menu opens every system menu. Each menu opens
// from the menu, shows what it must, takes its input and returns to the menu:
// the gallery opens the viewer, the viewer steps to its next picture, the
// save screen writes a slot that the load screen then loads (the stack
// rebuilt to the menu), the configuration screen changes a setting that a
// second run of the game finds again, the music room plays and stops a
// track, the replay screen's title button asks, then the title's reset jump
// starts the title script, a further script scene runs over the menu (two
// script scenes on the stack) and returns to the same menu, the Talk scene
// shows the story's message window and returns when the story's script
// ends, and the reset jump starts the entry-point script afresh.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "adv/script_player.h"
#include "files/system_data.h"
#include "game_system_play.h"
#include "scenes/system/cg_view_scene.h"
#include "scenes/system/cg_view_scene_inner.h"
#include "scenes/system/config_scene.h"
#include "scenes/system/data_scene.h"
#include "scenes/system/play_view_scene.h"
#include "scenes/system/sound_view_scene.h"
#include "scenes/system/talk_scene.h"
#include "ui/message_box_dialog.h"

namespace {

using namespace e2e;

// Client pixels of the demo's layouts: the viewer's "next CG" button (the
// viewer shows none of its buttons), the further script scene's return
// button (demo/pg/sub.txt), a click that reads on in the Talk scene. The
// other buttons are clicked where their scenes put them.
constexpr int kNextCgX = 340, kNextCgY = 568;
constexpr int kSubReturnX = 400, kSubReturnY = 444;
constexpr int kReadX = 400, kReadY = 235;
// The configuration screen's "tips off" button.
constexpr int kTipsOffButton = 21;
// Configuration value 13: the menus' tip pictures on (1) or off (0).
constexpr int kConfigTips = 13;
// The global value the further script counts its visits in.
constexpr int kSubVisits = 900;

template <class T>
T* Current(Play& p) {
  return dynamic_cast<T*>(CurrentSystemScene(p));
}

std::string Yes(bool b) { return b ? "yes" : "no"; }

// Clicks the middle of a button's hit rectangle; false without a button.
template <class B>
bool ClickButton(Play& p, B* button) {
  if (!button) return false;
  const RECT r = button->GetHitRect();
  p.Click(int(r.left + r.right) / 2, int(r.top + r.bottom) / 2);
  return true;
}

// Opens the menu, reports whether it is the scene it must be and shows, and
// sends its frame; true when that scene is current.
template <class T>
bool Open(Play& p, SystemMenu which, const std::string& name) {
  if (!OpenSystemMenu(p, which)) {
    p.Report(name + " not opened (scene " + std::to_string(SystemScene(p)) + ")");
    return false;
  }
  p.Frames(30);
  const Frame f = p.Shot();
  p.SendShot(name, f);
  p.Report(name + " " + (Current<T>(p) ? "current" : "another scene") + " showing " + Yes(IsShowing(f)));
  return Current<T>(p) != nullptr;
}

void Back(Play& p, const std::string& name) {
  p.Report(name + " back " + Yes(ReturnToMenu(p)));
  p.Frames(10);
}

// Brightness of the message window's area (the lower quarter) against the
// whole frame: the window is lighter than the room behind it.
double LitRows(const Frame& f, int top, int bottom) {
  size_t lit = 0, all = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < f.w; x += 2, ++all) {
      const uint32_t c = f.At(x, y);
      lit += ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) > 120;
    }
  return all ? double(lit) / double(all) : 0.0;
}

// The save screen's readouts (demo/cfg/DataScene.ini): the last places of
// the date and the time, and their row.
constexpr int kDateEndX = 302, kTimeEndX = 502, kReadoutY = 470, kUnitInk = 20;

// Bright pixels (glyph ink) in the 16 x 24 cell at (x, y).
int InkIn(const Frame& f, int x, int y) {
  int ink = 0;
  for (int dy = 0; dy < 24; ++dy)
    for (int dx = 0; dx < 16; ++dx) {
      const uint32_t c = f.At(x + dx, y + dy);
      ink += ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) > 450;
    }
  return ink;
}

CHILD_ROLE(system_menus) {
  return Play::Get().Run([](Play& p) {
    p.Frames(5);
    if (!EnterGameSystem(p)) return p.Report("no menu");
    p.Frames(10);
    p.SendShot("gs_menu", p.Shot());
    CGameSystem* system = GameSystem(p);
    p.Report("history " + std::to_string(system->GetGameStateRecord().GetHistory().size()));
    CScriptSandbox& sandbox = ScriptScene(p)->Sandbox();
    p.Report("menu sounds " + Yes(sandbox.FindSound(0) && sandbox.FindSound(1)));

    // Gallery, and its viewer over it.
    if (Open<CCgViewScene>(p, SystemMenu::kCgView, "gallery")) {
      ClickButton(p, Current<CCgViewScene>(p)->GetFront(0));
      const bool viewer = UntilSystemScene(p, kSceneCgViewInner, 300);
      p.Frames(20);
      auto* inner = Current<CCgViewSceneInner>(p);
      p.Report("gallery opens the viewer " + Yes(viewer && inner && inner->HasPicture()));
      p.RightClick(400, 300);
      p.Report("gallery viewer returns " + Yes(UntilSystemScene(p, kSceneCgView, 300)));
      p.Frames(10);
      Back(p, "gallery");
    }

    // The viewer straight from the menu: the next picture.
    if (Open<CCgViewSceneInner>(p, SystemMenu::kViewer, "viewer")) {
      auto* viewer = Current<CCgViewSceneInner>(p);
      const int entry = viewer->GetEntry();
      p.Report("viewer picture " + Yes(viewer->HasPicture()));
      p.Click(kNextCgX, kNextCgY);
      p.Frames(40);
      viewer = Current<CCgViewSceneInner>(p);
      p.Report("viewer next " + Yes(viewer && viewer->GetEntry() != entry && viewer->HasPicture()));
      Back(p, "viewer");
    }

    // Save into the first slot.
    if (Open<CDataScene>(p, SystemMenu::kSave, "save")) {
      ClickButton(p, Current<CDataScene>(p)->GetFront(0));
      p.Frames(30);
      const Frame done = p.Shot();
      p.SendShot("save_done", done);
      // The glyph after the date's day and the one after the time's second
      // (the layout's last place of each, a 16 x 24 cell): units, not dots.
      p.Report("date ends " + std::to_string(InkIn(done, kDateEndX, kReadoutY)) + " " +
               std::to_string(InkIn(done, kTimeEndX, kReadoutY)));
      Back(p, "save");
    }

    // Load it: the load fades out and the stack is rebuilt to the menu.
    if (Open<CDataScene>(p, SystemMenu::kLoad, "load")) {
      const CGameStateRecord* slot = Current<CDataScene>(p)->GetRecord(0);
      p.Report("load slot used " + Yes(slot && slot->m_Used));
      ClickButton(p, Current<CDataScene>(p)->GetFront(0));
      p.Report("loaded to the menu " + Yes(UntilScriptMenu(p)));
      system = GameSystem(p);
      p.Report("history " + std::to_string(system->GetGameStateRecord().GetHistory().size()));
      p.Frames(10);
    }

    // Configuration: tips off, then OK.
    if (Open<CConfigScene>(p, SystemMenu::kConfig, "config")) {
      ClickButton(p, Current<CConfigScene>(p)->GetButton(kTipsOffButton));
      p.Frames(10);
      p.Report("tips " + std::to_string(system->GetSystemData().ConfigData[kConfigTips]));
      ClickButton(p, Current<CConfigScene>(p)->GetButton(CConfigScene::kButtonOk));
      p.Report("config back " + Yes(UntilScriptMenu(p)));
      p.Frames(10);
    }

    // Music room: play the first track, stop it.
    if (Open<CSoundViewScene>(p, SystemMenu::kSoundView, "music")) {
      auto* room = Current<CSoundViewScene>(p);
      ClickButton(p, room->GetTrackButton(0));
      p.Frames(30);
      p.Report("music playing " + Yes(room && room->IsPlaying() && room->GetCurrent() == 0));
      ClickButton(p, room->GetButton(CSoundViewScene::kButtonStop));
      p.Frames(10);
      p.Report("music stopped " + Yes(room && !room->IsPlaying()));
      Back(p, "music");
    }

    // Scene replay: nothing is unlocked yet; it shows. Its title button asks
    // first, then the title's reset jump starts the title script (the menu).
    if (Open<CPlayViewScene>(p, SystemMenu::kPlayView, "replay")) {
      auto* replay = Current<CPlayViewScene>(p);
      ClickButton(p, replay->GetButton(CMenuSceneBase::kButtonGotoTitle));
      p.Frames(30);  // the question box zooms in
      ClickButton(p, replay->GetBox() ? replay->GetBox()->GetButton(0) : nullptr);
      const bool reset = UntilSystemScene(p, kSceneClearJumpTitle, 300);
      const bool menu = UntilScriptMenu(p);
      p.Report("replay title " + Yes(reset) + " then the menu " + Yes(menu) + " history " +
               std::to_string(system->GetGameStateRecord().GetHistory().size()));
      p.Frames(10);
    }

    // A further script scene over the menu, which stays alive below it.
    CNormalScene* menu = ScriptScene(p);
    if (OpenSystemMenu(p, SystemMenu::kSubScene)) {
      p.Frames(30);
      const Frame f = p.Shot();
      p.SendShot("sub", f);
      CSceneController* inner = system->GetSceneController();
      p.Report("sub showing " + Yes(IsShowing(f)) + " scenes " + std::to_string(inner->GetStage().Count()) +
               " visits " + std::to_string(system->GetSystemData().GlobalData[kSubVisits]));
      p.Click(kSubReturnX, kSubReturnY);
      const bool back = UntilScriptMenu(p);
      p.Report("sub back " + Yes(back) + " same menu " + Yes(ScriptScene(p) == menu) + " scenes " +
               std::to_string(inner->GetStage().Count()));
      p.Frames(10);
    } else {
      p.Report("sub not opened");
    }

    // The story through script player 0: its message window and text, then
    // back to the menu when the script ends.
    if (Open<CTalkScene>(p, SystemMenu::kTalk, "talk")) {
      p.Frames(120);  // the fade in, the first message typed
      const Frame f = p.Shot();
      p.SendShot("talk_text", f);
      CScriptPlayer* player = system->GetScriptPlayer();
      p.Report("talk window " + Yes(player->IsMessageWindowVisible()) + " lit " +
               Yes(LitRows(f, 440, 580) > 0.3));
      bool back = false;
      for (int i = 0; i < 12 && !back; ++i) {
        p.Click(kReadX, kReadY);
        back = p.Until([&] { return ScriptSceneShows(p, kMenuScript); }, 80);
      }
      p.Report("talk back " + Yes(back));
      p.Frames(10);
    }

    // The reset jump: black for its 70 updates, then the entry-point script.
    if (OpenSystemMenu(p, SystemMenu::kRestart)) {
      p.Frames(20);
      p.Report("restart black " + Yes(LitShare(p.Shot()) == 0.0));
      const bool menu = UntilScriptMenu(p);
      p.Report("restart menu " + Yes(menu) + " history " +
               std::to_string(system->GetGameStateRecord().GetHistory().size()) + " " +
               system->GetCurrentScriptFile());
    } else {
      p.Report("restart not opened");
    }
    p.Frames(10);
  });
}

// A second run of the game: the setting made on the configuration screen
// is there again, and the slot saved by the first run loads.
CHILD_ROLE(system_again) {
  return Play::Get().Run([](Play& p) {
    p.Frames(5);
    if (!EnterGameSystem(p)) return p.Report("no menu");
    CGameSystem* system = GameSystem(p);
    p.Report("tips " + std::to_string(system->GetSystemData().ConfigData[kConfigTips]));
    p.Report("visits " + std::to_string(system->GetSystemData().GlobalData[kSubVisits]));
    if (Open<CDataScene>(p, SystemMenu::kLoad, "load_again")) {
      ClickButton(p, Current<CDataScene>(p)->GetFront(0));
      p.Report("loaded to the menu " + Yes(UntilScriptMenu(p)));
    }
    p.Frames(10);
  });
}

// A 24-bit bottom-up BMP's pixels (empty when it is not one).
Frame ReadBmp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Frame f;
  auto u32 = [&](size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
  };
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M' || b[28] != 24) return f;
  const int w = int(u32(18)), h = int(u32(22));
  const size_t offset = u32(10), stride = (size_t(w) * 3 + 3) & ~size_t(3);
  if (w <= 0 || h <= 0 || offset + stride * size_t(h) > b.size()) return f;
  f.w = w;
  f.h = h;
  f.px.resize(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned char* p = &b[offset + stride * size_t(h - 1 - y) + size_t(x) * 3];
      f.px[size_t(y) * size_t(w) + size_t(x)] = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
  return f;
}

TEST(GameSystem, EveryMenuOpensFromTheScriptMenuTakesItsInputAndReturns) {
  DemoFolder folder;
  GameRun run = RunGame(folder, "system_menus");
  EXPECT_EQ(run.status, 0);
  EXPECT_FALSE(run.Has("no menu"));
  EXPECT_EQ(run.Value("history"), "1");  // the script scene's own entry
  EXPECT_EQ(run.Value("menu sounds"), "yes");

  const char* const shown[] = {"gallery", "viewer", "save", "load", "config", "music", "replay", "talk"};
  for (const char* name : shown) {
    SCOPED_TRACE(name);
    EXPECT_EQ(run.Value(name), "current showing yes");
    Frame f = ReadFrame(folder.Dir() / "frames" / (std::string(name) + ".png"));
    EXPECT_TRUE(IsShowing(f));
  }
  for (const char* name : {"gallery", "viewer", "save", "music"})
    EXPECT_EQ(run.Value(std::string(name) + " back"), "yes") << name;

  EXPECT_EQ(run.Value("gallery opens the viewer"), "yes");
  EXPECT_EQ(run.Value("gallery viewer returns"), "yes");
  EXPECT_EQ(run.Value("viewer picture"), "yes");
  EXPECT_EQ(run.Value("viewer next"), "yes");

  // The save wrote the slot with a thumbnail of the menu it was opened from.
  for (const char* file : {"save001.sav", "save001.bmp"}) EXPECT_TRUE(fs::exists(folder.SaveDir() / file)) << file;
  Frame thumbnail = ReadBmp(folder.SaveDir() / "save001.bmp");
  EXPECT_EQ(thumbnail.w, 160);
  EXPECT_EQ(thumbnail.h, 120);
  EXPECT_GE(CountColours(thumbnail), 3);
  // The readout of the saved slot ends the date and the time with a unit
  // glyph (a few dozen pixels of ink), not a dot (a handful).
  int dateEnd = 0, timeEnd = 0;
  ASSERT_EQ(std::sscanf(run.Value("date ends").c_str(), "%d %d", &dateEnd, &timeEnd), 2) << run.Value("date ends");
  EXPECT_GE(dateEnd, kUnitInk) << "after the day";
  EXPECT_GE(timeEnd, kUnitInk) << "after the second";
  EXPECT_EQ(run.Value("load slot used"), "yes");
  EXPECT_EQ(run.Value("loaded to the menu"), "yes");

  EXPECT_EQ(run.Value("tips"), "0");
  EXPECT_EQ(run.Value("config back"), "yes");
  EXPECT_EQ(run.Value("music playing"), "yes");
  EXPECT_EQ(run.Value("music stopped"), "yes");
  EXPECT_EQ(run.Value("replay title"), "yes then the menu yes history 1");

  // Two script scenes on the stack, the menu's kept below the further one,
  // and the same menu (not made again) after the return.
  EXPECT_EQ(run.Value("sub showing"), "yes scenes 2 visits 1");
  EXPECT_EQ(run.Value("sub back"), "yes same menu yes scenes 1");

  EXPECT_EQ(run.Value("talk window"), "yes lit yes");
  EXPECT_EQ(run.Value("talk back"), "yes");

  EXPECT_EQ(run.Value("restart black"), "yes");
  EXPECT_EQ(run.Value("restart menu"), "yes history 1 pg\\main.txt");

  EXPECT_EQ(CompareGolden("gs_menu", ReadFrame(folder.Dir() / "frames" / "gs_menu.png")), "");
  EXPECT_EQ(CompareGolden("gs_talk", ReadFrame(folder.Dir() / "frames" / "talk_text.png")), "");

  GameRun again = RunGame(folder, "system_again");
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.Value("tips"), "0");  // kept after the restart
  EXPECT_EQ(again.Value("visits"), "1");
  EXPECT_EQ(again.Value("load_again"), "current showing yes");
  EXPECT_EQ(again.Value("loaded to the menu"), "yes");
}

}  // namespace
