// A script sandbox bound to the game's real keyboard, mouse and action map
// (bound as the game binds them) on a test application's window thread; input
// is injected as the desktop would send it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "app/input_action_map.h"
#include "app/keyboard.h"
#include "app/mouse.h"
#include "sandbox_fixtures.h"

// The game's devices and bindings on a test application's window thread.
class SandboxAppTest : public ::testing::Test {
 public:
  void SetUp() override {
    win32::test::ResetInput();
    app = new TestApp;
    app->realTimeMain = true;
    ASSERT_TRUE(app->Run());
    h = app->GetHWnd();
    app->OnWindow([&] {
      kb = new CKeyboard;
      mouse = new CMouse;
      map = new CInputActionMap;
      map->Bind(0, mouse, 1);
      map->Bind(0, kb, VK_SPACE);
      map->Bind(1, mouse, 2);
      map->Bind(1, kb, VK_RETURN);
      map->Bind(1, kb, VK_ESCAPE);
      map->Bind(2, kb, VK_PRIOR);
      map->Bind(3, kb, VK_NEXT);
      map->Bind(4, kb, VK_CONTROL);
      sandbox = new CRecordingSandbox;
      sandbox->SetKeyboard(kb);
      sandbox->SetMouse(mouse);
      sandbox->SetActionMap(map);
      sandbox->OpenVM(1024);
    });
    win32::test::InjectMouseMove(h, 10, 10);
    Frame({});
    Frame({});
  }
  void TearDown() override {
    app->OnWindow([&] {
      delete sandbox;
      delete map;
      delete kb;
      delete mouse;
    });
    app->Quit();
    GetThreadManager()->WaitAll();
    delete app;
  }
  // Runs f on the window thread.
  void OnWindow(std::function<void()> f) { app->OnWindow(std::move(f)); }
  // One frame of the devices, then each expression evaluated by the script.
  std::vector<std::string> Frame(const std::vector<std::string>& expressions) {
    FlushInput(h);
    std::vector<std::string> answers;
    app->OnWindow([&] {
      app->PumpMessages();
      kb->Update();
      mouse->Update();
      for (const std::string& e : expressions) answers.push_back(Eval(*sandbox, e));
    });
    return answers;
  }

  TestApp* app = nullptr;
  HWND h = nullptr;
  CKeyboard* kb = nullptr;
  CMouse* mouse = nullptr;
  CInputActionMap* map = nullptr;
  CRecordingSandbox* sandbox = nullptr;
};

