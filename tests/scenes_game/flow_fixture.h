// The story flow on a device: a window on the test thread (its Direct3D
// device made by the game object's renderer), a game folder as the current
// directory holding the scripts, pictures and settings the test writes, the
// game object with the game's scene factory in a scene controller the test
// steps frame by frame, and input injected as the desktop would send it.
//
// Script player 0 (and 1) are replaced by players reading the test's own
// "cfg\init.ini" (the process has no settings file). Test translators in the
// free codes:
//   191 wait     a0 frames, forced; answers 1
//   192 message  speaker s0, text s1, shown at once; answers 1
//   194 bg       picture s0 on layer 100, shown at once; answers 2
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "adv/prepare_command.h"
#include "adv/script_player.h"
#include "adv/script_translator.h"
#include "adv/script_translator_test_hooks.h"
#include "app/app_environment.h"
#include "app/scene_controller.h"
#include "d3d/d3d_fixture.h"
#include "files/game_state_record.h"
#include "game/game_main.h"
#include "scenes/game_scene_factory.h"
#include "image/d3d_texture.h"
#include "image/draw_support.h"
#include "platform/d3d8/d3d8_test_hooks.h"
#include "platform/raster/png_writer.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/user_test.h"
#include "scenes/game/flow_menu_layer.h"
#include "scenes/game/story_flow_scene.h"
#include "support/bmp_fixture.h"
#include "support/game_folder.h"
#include "support/script_fixtures.h"
#include "transition/stage_effect_provider.h"
#include "transition/transition_factory.h"

namespace flow_test {

enum : int32_t { kWait = 191, kMessage = 192, kBackground = 194 };
constexpr int32_t kTestCodes[] = {kWait, kMessage, kBackground};

class TestCommands : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* r) override {
    PrepareCommand(r, GetOwner());
    auto* player = dynamic_cast<CScriptPlayer*>(GetOwner());
    if (!player) return kCommandContinue;
    if (r->type == kMessage) {
      CMessageRecord m;
      m.m_Name = r->sargs[0];
      m.m_Text = r->sargs[1];
      player->ShowMessage(m);
      player->ShowMessageText();
      player->ShowMessageTextAtOnce();
      return kCommandDone;
    }
    if (r->type == kWait) {
      player->Wait(r->args[0], true, false, false, false);
      return kCommandDone;
    }
    if (r->type == kBackground) {
      player->ShowImage(CScriptPlayer::kBackdropLayer, true, r->sargs[0]);
      player->ShowNow(CScriptPlayer::kBackdropLayer);
      return kCommandContinue;
    }
    return kCommandContinue;
  }
};

// UTF-8 host path of a literal written in this (UTF-8) source.
inline std::string Host(const char8_t* s) { return reinterpret_cast<const char*>(s); }

class FlowTest : public D3DWindowTest {
 protected:
  void SetUp() override {
    D3DWindowTest::SetUp();
    InstallD3DTextureFactory();
    win32::test::ResetInput();
    win32::test::InjectFocus(Hwnd(), true);
    std::filesystem::create_directories("cfg");
    std::filesystem::create_directories("obj");
    for (int32_t code : kTestCodes) SetTestTranslator(code, &m_Commands);
    CFlowMenuLayer::ResetCountToggle();
  }
  void TearDown() override {
    DestroyGame();
    for (int32_t code : kTestCodes) SetTestTranslator(code, nullptr);
    win32::test::ResetInput();
    D3DWindowTest::TearDown();
  }

  // The game object and its controller; the settings written so far are read
  // by its script players.
  void MakeGame() {
    m_pSettings = std::make_unique<CSettingMap>("cfg\\init.ini");
    m_pGame = std::make_unique<CGameMain>();
    for (int i = 0; i < 2; ++i) {
      delete m_pGame->m_pScriptPlayer[i];
      m_pGame->m_pScriptPlayer[i] = new CScriptPlayer(m_pGame->m_SystemData, m_pGame->m_ImageCache,
                                                      m_pGame->m_ActionMap, m_pGame->m_Mouse, i == 1,
                                                      m_pSettings.get());
    }
    m_pGame->m_SystemData.m_WindowWidth = 800;
    m_pGame->m_SystemData.m_WindowHeight = 600;
    m_pGame->m_SystemData.m_FrameRate = 60;
    SetStageEffectProvider(&m_Effects);
    m_pFactory = std::make_unique<CGameSceneFactory>(m_pGame.get());
    m_pController = std::make_unique<CSceneController>();
    m_pController->SetSceneFactory(m_pFactory.get());
    m_pController->SetTransitionFactory(&m_Transitions);
    m_pGame->m_pSceneController = m_pController.get();
  }
  void DestroyGame() {
    if (!m_pGame) return;
    m_pController->Clear();
    m_pController->Update();
    m_pGame->m_pSceneController = nullptr;
    m_pController.reset();
    m_pFactory.reset();
    SetStageEffectProvider(nullptr);
    m_pGame.reset();
  }
  // Jumps to the scene with a cut and runs the frame that makes it.
  void Enter(int id) {
    m_pController->Jump(id);
    m_pController->StartTransition(0, 0);
    Frame();
  }
  CStoryFlowScene* Flow() { return dynamic_cast<CStoryFlowScene*>(m_pGame->GetActiveFlowScene()); }
  int32_t& Data(int slot) { return m_pGame->m_PlayRecord.LocalSystemData[size_t(slot)]; }
  std::string& String(int slot) { return m_pGame->m_PlayRecord.LocalSystemString[size_t(slot)]; }
  CScriptPlayer* Player(int i = 0) { return m_pGame->m_pScriptPlayer[i]; }
  int SubSceneId() { return Flow() ? Flow()->GetController()->GetCurrentSceneId() : -1; }
  bool HasSubScene() { return Flow() && !Flow()->GetController()->IsEmpty(); }
  template <class T>
  T* SubScene() {
    if (!Flow()) return nullptr;
    CStage& stage = Flow()->GetController()->GetStage();
    return dynamic_cast<T*>(stage.Find(SubSceneId()));
  }

  static void Pump() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  }
  // One frame as the main loop runs it.
  void Frame(int n = 1) {
    CD3DDevice* device = m_pGame->m_Renderer.GetDevice();
    for (int i = 0; i < n; ++i) {
      Pump();
      m_pGame->m_Keyboard.Update();
      m_pGame->m_Mouse.Update();
      m_pController->Update();
      if (device && device->BeginScene()) {
        m_pController->Draw();
        device->EndScene();
      }
    }
  }
  void MoveTo(int x, int y) {
    win32::test::InjectMouseMove(Hwnd(), x, y);
    Pump();
  }
  // The button goes down before the next frame and up after it (1 left, 2
  // right).
  void ClickAt(int x, int y, int button = 1) {
    MoveTo(x, y);
    win32::test::InjectMouseButton(Hwnd(), button, true);
    Pump();
    Frame();
    win32::test::InjectMouseButton(Hwnd(), button, false);
    Pump();
  }
  // Frames until the predicate holds (at most limit); the count run.
  template <class F>
  int FrameUntil(F done, int limit = 600) {
    int n = 0;
    while (!done() && n < limit) {
      Frame();
      ++n;
    }
    return n;
  }

  // Settings file from key/value pairs.
  static void WriteSettings(const std::map<std::string, std::string>& values) {
    std::string text;
    for (const auto& [k, v] : values) text += k + " " + v + "\n";
    std::ofstream("cfg/init.ini", std::ios::binary) << text;
  }
  // A picture of one colour (opaque unless alpha says) as name (host path
  // without ".bmp").
  static void WritePlain(const std::string& name, int w, int h, uint32_t rgb, int alpha = 255) {
    BmpFixture b;
    b.width = w;
    b.height = h;
    b.pixels.assign(size_t(w) * size_t(h), rgb);
    std::filesystem::path p(name + ".bmp");
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    const std::vector<uint8_t> bytes = b.Bytes();
    WriteFileBytes(name + ".bmp", bytes);
    // A fixture that did not reach the disk (a full disk) must not pass as a
    // missing picture.
    std::error_code ec;
    EXPECT_EQ(std::filesystem::file_size(name + ".bmp", ec), bytes.size()) << name << " not written";
    if (alpha != 255) WriteFileBytes(name + ".alp", std::vector<uint8_t>(size_t(w) * size_t(h), uint8_t(alpha)));
  }
  // A script of the story (x as "000", "001b" ...) of part one or two.
  void WriteStoryScript(bool partTwo, const std::string& x, const std::string& text = "1 nop\n") {
    const std::string relative = partTwo ? Host(u8"scr/大人編/sc2_000/sc2_000_") + x + ".txt"
                                         : Host(u8"scr/少女編/sc1_000/sc1_000_") + x + ".txt";
    ASSERT_EQ(WriteScriptFile(m_Folder, relative, text), "");
  }
  // Every script the route table names, each ending at once.
  void WriteAllStoryScripts() {
    for (const char* x : {"000", "001", "001a", "001b", "001c", "002", "003", "003a", "003b", "003c", "004",
                          "005", "006", "006a", "006b", "006c", "007", "008", "009", "010", "010a", "010b",
                          "010c", "011", "012", "013", "014", "015", "016"})
      WriteStoryScript(false, x);
    for (int i = 0; i <= 11; ++i) {
      char x[8];
      std::snprintf(x, sizeof x, "%03d", i);
      WriteStoryScript(true, x);
    }
  }
  std::vector<uint32_t> ReadFrame(UINT* w, UINT* h) {
    return ReadBackBuffer(m_pGame->m_Renderer.GetDevice(), w, h);
  }
  static uint32_t At(const std::vector<uint32_t>& px, UINT w, int x, int y) {
    return px[size_t(y) * w + size_t(x)] & 0xFFFFFFu;
  }
  // Writes the frame where SCENES_GAME_PNG says (a folder), if it is set.
  void SaveFrame(const std::string& name) {
    const char* folder = std::getenv("SCENES_GAME_PNG");
    if (!folder) return;
    UINT w = 0, h = 0;
    std::vector<uint32_t> px = ReadFrame(&w, &h);
    raster::WritePng(std::string(folder) + "/" + name + ".png", px.data(), int(w), int(h), int(w) * 4, false);
  }

  GameFolder m_Folder;
  TestCommands m_Commands;
  std::unique_ptr<CSettingMap> m_pSettings;
  std::unique_ptr<CGameMain> m_pGame;
  CTransitionEffectProvider m_Effects;
  CTransitionFactory m_Transitions;
  std::unique_ptr<CGameSceneFactory> m_pFactory;
  std::unique_ptr<CSceneController> m_pController;
};

}  // namespace flow_test
