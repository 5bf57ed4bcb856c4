#include <gtest/gtest.h>

#include <functional>

#include "app/input_action_map.h"
#include "app/keyboard.h"
#include "app/mouse.h"
#include "app_fixture.h"
#include "platform/win32/clock.h"

namespace {

// One application for the input cases; each frame runs on its window thread.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win32::test::ResetInput();
    app = new TestApp;
    app->realTimeMain = true;
    ASSERT_TRUE(app->Run());
    h = app->GetHWnd();
    app->OnWindow([&] {
      kb = new CKeyboard;
      mouse = new CMouse;
    });
    win32::test::InjectMouseMove(h, 10, 10);
    FlushInput(h);
    Frame();
    Frame();
  }
  void TearDown() override {
    app->OnWindow([&] {
      delete kb;
      delete mouse;
    });
    app->Quit();
    GetThreadManager()->WaitAll();
    delete app;
  }
  // Makes the injected input messages, then one frame of the devices.
  template <class F>
  void Frame(F read) {
    FlushInput(h);
    app->OnWindow([&] {
      app->PumpMessages();
      kb->Update();
      mouse->Update();
      read();
    });
  }
  void Frame() {
    Frame([] {});
  }

  TestApp* app = nullptr;
  HWND h = nullptr;
  CKeyboard* kb = nullptr;
  CMouse* mouse = nullptr;
};

TEST_F(InputTest, KeyHeldAcrossFrames) {
  struct Row {
    bool inject, down;
    int state;
    bool pushed, released;
  };
  const Row rows[] = {
      {true, true, 1, true, false},     // pushed in the first frame only
      {false, false, 2, false, false},  // then held
      {false, false, 2, false, false},
      {true, false, 3, false, true},  // released in the frame it comes up
      {false, false, 0, false, false},
  };
  for (const Row& r : rows) {
    if (r.inject) win32::test::InjectKey(h, VK_RETURN, r.down);
    int state = -1;
    bool pushed = false, released = false;
    Frame([&] {
      state = kb->GetState(VK_RETURN);
      pushed = kb->IsPushed(VK_RETURN);
      released = kb->IsReleased(VK_RETURN);
    });
    EXPECT_EQ(state, r.state) << &r - rows;
    EXPECT_EQ(pushed, r.pushed) << &r - rows;
    EXPECT_EQ(released, r.released) << &r - rows;
  }
}

TEST_F(InputTest, ClickBetweenTwoFramesShowsDownThenReleased) {
  win32::test::InjectMouseButton(h, 1, true);
  win32::test::InjectMouseButton(h, 1, false);
  bool pushed = false, down = false, released = false;
  Frame([&] {
    pushed = mouse->IsLeftPushed();
    down = mouse->IsDown(1);
  });
  EXPECT_TRUE(pushed);
  EXPECT_TRUE(down);
  Frame([&] { released = mouse->IsLeftReleased(); });
  EXPECT_TRUE(released);
  // Other button codes answer false.
  bool odd = true;
  Frame([&] { odd = mouse->IsDown(3) || mouse->IsPushed(8); });
  EXPECT_FALSE(odd);
}

TEST_F(InputTest, CursorLeavingTheClientAreaDropsButtonsWithoutRelease) {
  win32::test::InjectMouseButton(h, 2, true);
  bool down = false;
  Frame([&] { down = mouse->IsRightDown(); });
  EXPECT_TRUE(down);
  win32::test::InjectMouseMove(h, 900, 10);
  bool released = true;
  Frame([&] {
    down = mouse->IsRightDown();
    released = mouse->IsRightReleased();
  });
  EXPECT_FALSE(down);
  EXPECT_FALSE(released);
}

TEST_F(InputTest, WheelNotches) {
  struct Row {
    int delta, expect;
  };
  // One notch towards the user (Windows -120) gives +1; away -1; 60 gives 0.
  for (Row r : {Row{-120, 1}, Row{120, -1}, Row{60, 0}, Row{-240, 2}}) {
    PostMessageA(h, WM_MOUSEWHEEL, MAKEWPARAM(0, r.delta), 0);
    int wheel = 99;
    Frame([&] { wheel = mouse->GetWheel(); });
    EXPECT_EQ(wheel, r.expect) << r.delta;
  }
  win32::test::InjectMouseWheel(h, -1);  // from the desktop, towards the user
  int wheel = 0;
  Frame([&] { wheel = mouse->GetWheel(); });
  EXPECT_EQ(wheel, 1);
}

TEST_F(InputTest, FrameLocksSwallowInput) {
  win32::test::InjectKey(h, VK_SPACE, true);
  app->OnWindow([&] {
    kb->LockForFrames(2);
    mouse->LockForFrames(2);
  });
  std::vector<bool> seen;
  for (int i = 0; i < 3; ++i)
    Frame([&] {
      seen.push_back(kb->IsDown(VK_SPACE));
      int x = -1, y = -1;
      mouse->GetPosition(&x, &y);
      if (i < 2) {
        EXPECT_EQ(x, 0);  // the position reads (0, 0) while locked
      }
    });
  // The rest of the locking frame and the next two frames are locked.
  EXPECT_EQ(seen, (std::vector<bool>{false, false, true}));
  win32::test::InjectKey(h, VK_SPACE, false);
}

// Time and frame locks of both devices. Space is held on the keyboard; the
// mouse gets a click before every frame unless the row holds the button down
// once before the lock. Time rows move the clock 20 ms before each frame.
TEST_F(InputTest, TimeAndFrameLocksOfBothDevices) {
  win32::ManualClock clock(1000000);
  struct Row {
    const char* name;
    bool mouse, time, clicks;
    std::function<void(IKeyboard*, IMouse*)> lock;
    std::vector<bool> down;  // per frame
  };
  using B = std::vector<bool>;
  const Row rows[] = {
      {"keyboard, 2 frames", false, false, false, [](IKeyboard* k, IMouse*) { k->LockForFrames(2); },
       B{false, false, true, true}},
      // The lock ends once its time is reached.
      {"keyboard, 40 ms", false, true, false, [](IKeyboard* k, IMouse*) { k->LockForTime(40); },
       B{false, true, true, true}},
      {"keyboard, 0 ms unlocks", false, false, false, [](IKeyboard* k, IMouse*) {
         k->LockForFrames(5);
         k->LockForTime(0);
       },
       B{true, true, true, true}},
      {"keyboard, 0 frames unlocks", false, true, false, [](IKeyboard* k, IMouse*) {
         k->LockForTime(500);
         k->LockForFrames(0);
       },
       B{true, true, true, true}},
      {"mouse, 2 frames", true, false, true, [](IKeyboard*, IMouse* m) { m->LockForFrames(2); },
       B{false, false, true, true}},
      {"mouse, 50 ms", true, true, true, [](IKeyboard*, IMouse* m) { m->LockForTime(50); },
       B{false, false, true, true}},
      {"mouse, 0 frames unlocks", true, false, true, [](IKeyboard*, IMouse* m) {
         m->LockForTime(500);
         m->LockForFrames(0);
       },
       B{true, true, true, true}},
      // A lock forgets what was held: the button, still down, reads up after it.
      {"mouse, held through 1 frame", true, false, false, [](IKeyboard*, IMouse* m) { m->LockForFrames(1); },
       B{false, false, false, false}},
      {"mouse, held through 20 ms", true, true, false, [](IKeyboard*, IMouse* m) { m->LockForTime(20); },
       B{false, false, false, false}},
  };
  for (const Row& r : rows) {
    win32::test::InjectKey(h, VK_SPACE, !r.mouse);
    win32::test::InjectMouseButton(h, 1, r.mouse && !r.clicks);
    Frame();
    Frame();
    std::vector<bool> down;
    app->OnWindow([&] { r.lock(kb, mouse); });
    for (size_t i = 0; i < r.down.size(); ++i) {
      if (r.time) clock.AdvanceMs(20);
      if (r.clicks) {
        win32::test::InjectMouseButton(h, 1, true);
        win32::test::InjectMouseButton(h, 1, false);
      }
      Frame([&] {
        down.push_back(r.mouse ? mouse->IsLeftDown() : kb->IsDown(VK_SPACE));
        if (r.mouse && mouse->IsLocked()) {
          int x = -1, y = -1;
          mouse->GetPosition(&x, &y);
          EXPECT_EQ(x + y, 0) << r.name;  // (0, 0) while locked
          EXPECT_FALSE(mouse->IsLeftPushed() || mouse->IsLeftReleased()) << r.name;
        }
      });
    }
    EXPECT_EQ(down, r.down) << r.name;
  }
  win32::test::InjectKey(h, VK_SPACE, false);
  win32::test::InjectMouseButton(h, 1, false);
  Frame();
}

// The scene scripts' guard and the main loop's lock silence the buttons each
// on their own: ending one leaves the other running. A click before every
// frame.
TEST_F(InputTest, GuardAndLockAreApart) {
  struct Row {
    const char* name;
    std::function<void(IMouse*)> act;
    std::vector<bool> down, guarded, locked;
  };
  using B = std::vector<bool>;
  const B no{false, false, false, false};
  const Row rows[] = {
      {"guard 2", [](IMouse* m) { m->SetGuard(2); }, B{false, false, true, true}, B{true, true, false, false}, no},
      {"guard ended at once", [](IMouse* m) {
         m->SetGuard(5);
         m->SetGuard(0);
       },
       B{true, true, true, true}, no, no},
      {"guard release keeps the lock", [](IMouse* m) {
         m->LockForFrames(2);
         m->SetGuard(0);
       },
       B{false, false, true, true}, no, B{true, true, false, false}},
      {"guard ending keeps the lock", [](IMouse* m) {
         m->LockForFrames(3);
         m->SetGuard(1);
       },
       B{false, false, false, true}, B{true, false, false, false}, B{true, true, true, false}},
      {"unlock keeps the guard", [](IMouse* m) {
         m->SetGuard(3);
         m->LockForFrames(0);
       },
       B{false, false, false, true}, B{true, true, true, false}, no},
  };
  for (const Row& r : rows) {
    app->OnWindow([&] { r.act(mouse); });
    std::vector<bool> down, guarded, locked;
    for (size_t i = 0; i < r.down.size(); ++i) {
      win32::test::InjectMouseButton(h, 1, true);
      win32::test::InjectMouseButton(h, 1, false);
      Frame([&] {
        down.push_back(mouse->IsLeftDown() && mouse->IsDown(1));
        guarded.push_back(mouse->IsGuard());
        locked.push_back(mouse->IsLocked());
        int x = -1, y = -1;
        mouse->GetPosition(&x, &y);
        if (!mouse->IsLocked()) {
          EXPECT_EQ(x, 10) << r.name;  // a guard keeps the position
        }
      });
    }
    EXPECT_EQ(down, r.down) << r.name;
    EXPECT_EQ(guarded, r.guarded) << r.name;
    EXPECT_EQ(locked, r.locked) << r.name;
  }
}

// The game's position is in client pixels while windowed; in full screen the
// screen is the game's, so the cursor's own position is used (here with the
// window moved off the origin, so the two differ).
TEST_F(InputTest, PositionsAreClientPixelsWindowedAndScreenPixelsInFullScreen) {
  struct Row {
    int depth;
    POINT offset;  // where the window is moved to (full screen only)
  };
  for (Row r : {Row{0, {0, 0}}, Row{32, {50, 60}}}) {
    app->OnWindow([&] {
      ASSERT_TRUE(app->GetWindow()->SetDisplayMode(r.depth));
      if (r.depth) SetWindowPos(h, nullptr, r.offset.x, r.offset.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      POINT origin{0, 0};
      ClientToScreen(h, &origin);
      ASSERT_TRUE(origin.x != 0 || origin.y != 0);
      // Read: the cursor at origin + (30, 40) of the screen.
      SetCursorPos(origin.x + 30, origin.y + 40);
      int x = -1, y = -1;
      EXPECT_TRUE(mouse->GetPosition(&x, &y));
      POINT p{-1, -1};
      EXPECT_TRUE(mouse->GetPosition(&p));
      if (r.depth == 0) {
        EXPECT_EQ(x, 30);
        EXPECT_EQ(y, 40);
      } else {
        EXPECT_EQ(x, origin.x + 30);
        EXPECT_EQ(y, origin.y + 40);
      }
      EXPECT_EQ(p.x, x);
      EXPECT_EQ(p.y, y);
      // Write: the reverse.
      EXPECT_TRUE(mouse->SetPosition(5, 6));
      POINT c;
      GetCursorPos(&c);
      EXPECT_EQ(c.x, r.depth ? 5 : origin.x + 5) << r.depth;
      EXPECT_EQ(c.y, r.depth ? 6 : origin.y + 6) << r.depth;
      EXPECT_TRUE(mouse->SetPosition(POINT{7, 8}));
      GetCursorPos(&c);
      EXPECT_EQ(c.x, r.depth ? 7 : origin.x + 7) << r.depth;
      app->GetWindow()->SetDisplayMode(0);
    });
  }
  win32::test::InjectMouseMove(h, 10, 10);
  Frame();
}

TEST_F(InputTest, InactiveWindowReportsNothing) {
  win32::test::InjectKey(h, 'A', true);
  bool down = false;
  Frame([&] { down = kb->IsDown('A'); });
  EXPECT_TRUE(down);
  win32::test::InjectFocus(h, false);
  Frame([&] { down = kb->IsDown('A'); });
  EXPECT_FALSE(down);
  win32::test::InjectFocus(h, true);
  win32::test::InjectKey(h, 'A', false);
}

TEST_F(InputTest, ActionMapBindings) {
  bool esc = false, enter = false, ok = false, bad = true;
  app->OnWindow([&] {
    CInputActionMap map;
    EXPECT_TRUE(map.Bind(0, mouse, 1));
    EXPECT_TRUE(map.Bind(0, kb, VK_SPACE));
    EXPECT_TRUE(map.Bind(1, mouse, 2));
    EXPECT_TRUE(map.Bind(1, kb, VK_RETURN));
    EXPECT_TRUE(map.Bind(1, kb, VK_RETURN));  // kept once
    EXPECT_TRUE(map.Bind(1, kb, VK_ESCAPE));
    EXPECT_FALSE(map.Bind(255, kb, VK_SPACE));
    EXPECT_FALSE(map.Bind(-1, kb, VK_SPACE));
    EXPECT_FALSE(map.IsDown(7));  // no binding
  });
  for (int key : {VK_ESCAPE, VK_RETURN}) {
    win32::test::InjectKey(h, key, true);
    Frame();
    app->OnWindow([&] {
      CInputActionMap map;
      map.Bind(1, kb, VK_RETURN);
      map.Bind(1, kb, VK_ESCAPE);
      map.Bind(0, kb, VK_SPACE);
      map.Bind(3, kb, 300);  // a key code out of range never answers
      (key == VK_ESCAPE ? esc : enter) = map.IsDown(1);
      ok = map.IsDown(0);
      bad = map.IsDown(3) || map.IsPushed(1000) || map.IsReleased(-5) || kb->IsDown(-1) || kb->IsDown(256);
    });
    win32::test::InjectKey(h, key, false);
  }
  EXPECT_TRUE(esc);
  EXPECT_TRUE(enter);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(bad);
}

}  // namespace
