// The script player on a device: a window with its Direct3D and DirectSound
// devices (mixed only when a test pulls frames), on request the manual clock
// (UseManualClock: a frame moves it 16 ms, so every time-out of the player's
// threads is in step with the frames; not for tests that stop a playing
// sound, since a stop ramps the volume down with Sleep), a temporary folder
// holding the scripts (compiled from their text form), pictures and sounds,
// the system data at its defaults, a keyboard and a mouse the test sets, and
// translators the test scripts use in the free codes 190 to 193:
//   190 mark      journals "run <id>", answers 2 (continue)
//   191 wait      Wait(a0 frames, a1 forced, a2 until click, a3 click ends,
//                 a4 cancel ends), answers 1
//   192 message   as the message command: speaker s0, text s1, voice s2 (as
//                 written), volume a0, pan a1; answers 1
//   193 yield     journals "yield <id>", answers 1
// Each runs the common pre-step first, as every command does.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "adv/prepare_command.h"
#include "adv/script_player.h"
#include "adv/script_translator.h"
#include "adv/script_translator_test_hooks.h"
#include "advscript/script_writer.h"
#include "app/app_environment.h"
#include "app/input_action_map.h"
#include "app/keyboard.h"
#include "app/mouse.h"
#include "files/system_data.h"
#include "image/image_cache.h"
#include "platform/d3d8/d3d8_test_hooks.h"
#include "platform/dsound/dsound_test_hooks.h"
#include "platform/win32/clock.h"
#include "sound/direct_sound.h"
#include "ui/ui_fixture.h"

namespace player_test {

// Codes of the test translators.
enum : int32_t { kMark = 190, kWait = 191, kMessage = 192, kYield = 193 };

// Key codes of the fake keyboard, one per game action 0..4.
constexpr int kKeyOf[5] = {10, 11, 12, 13, 14};

class FakeKeyboard : public IKeyboard {
 public:
  bool Update() override { return true; }
  bool IsDown(int key) override { return down.count(key) != 0; }
  bool IsPushed(int key) override { return pushed.count(key) != 0; }
  bool IsReleased(int) override { return false; }
  int GetState(int key) override { return IsDown(key) ? 0x80 : 0; }
  void LockForTime(uint32_t) override {}
  void LockForFrames(uint32_t) override {}
  bool IsLocked() override { return false; }
  bool IsAvailable() override { return true; }

  std::set<int> down;
  std::set<int> pushed;
};

// Only the wheel is read by the player.
class FakeMouse : public IMouse {
 public:
  bool Update() override { return true; }
  bool IsDown(int) override { return false; }
  bool IsPushed(int) override { return false; }
  bool IsReleased(int) override { return false; }
  bool SetPosition(const POINT&) override { return false; }
  bool SetPosition(int, int) override { return false; }
  bool GetPosition(POINT*) override { return false; }
  bool GetPosition(int*, int*) override { return false; }
  bool IsLeftDown() override { return false; }
  bool IsRightDown() override { return false; }
  bool IsMiddleDown() override { return false; }
  bool IsLeftPushed() override { return false; }
  bool IsRightPushed() override { return false; }
  bool IsMiddlePushed() override { return false; }
  bool IsLeftReleased() override { return false; }
  bool IsRightReleased() override { return false; }
  bool IsMiddleReleased() override { return false; }
  int GetWheel() override { return wheel; }
  void LockForTime(uint32_t) override {}
  void LockForFrames(uint32_t) override {}
  bool IsLocked() override { return false; }
  bool IsAvailable() override { return true; }
  void SetGuard(int) override {}
  bool IsGuard() override { return false; }

  int wheel = 0;
};

// One translator for the four test codes; the journal is the fixture's.
class TestTranslator : public CScriptTranslator {
 public:
  explicit TestTranslator(std::vector<std::string>* journal) : m_pJournal(journal) {}
  int Execute(const CScriptCommand* r) override {
    PrepareCommand(r, GetOwner());
    auto* player = dynamic_cast<CScriptPlayer*>(GetOwner());
    if (player == nullptr) return kCommandContinue;
    switch (r->type) {
      case kMark:
        m_pJournal->push_back("run " + std::to_string(r->id));
        return kCommandContinue;
      case kWait:
        player->Wait(r->args[0], r->args[1] != 0, r->args[2] != 0, r->args[3] != 0, r->args[4] != 0);
        m_pJournal->push_back("wait " + std::to_string(r->id));
        return kCommandDone;
      case kMessage: {
        CMessageRecord m;
        m.m_Name = r->sargs[0];
        m.m_Text = r->sargs[1];
        m.m_VoiceFile = r->sargs[2];
        m.m_VoiceType = player->GetSystemData()->GetVoiceType(m.m_VoiceFile);
        m.m_VoiceVolume = r->args[0];
        m.m_VoicePan = r->args[1];
        const bool skipping = player->IsSkipping();
        player->ShowMessage(m);
        player->ShowMessageText();
        if (player->GetSystemData()->ConfigData[4] == 100 || skipping) player->ShowMessageTextAtOnce();
        m_pJournal->push_back("message " + std::to_string(r->id));
        return kCommandDone;
      }
      case kYield:
        m_pJournal->push_back("yield " + std::to_string(r->id));
        return kCommandDone;
      default:
        return kCommandContinue;
    }
  }

 private:
  std::vector<std::string>* m_pJournal;
};

class PlayerTest : public UiOnDevice {
 protected:
  void SetUp() override {
    UiOnDevice::SetUp();
    dsound::ResetTestHooks();
    dsound::SetManualMixing(true);
    ASSERT_TRUE(CDirectSoundManager::GetInstance()->Initialize(Hwnd(), nullptr));
    m_SystemData.ResetSettings();
    m_SystemData.m_WindowWidth = 800;
    m_SystemData.m_WindowHeight = 600;
    m_SystemData.m_FrameRate = 60;
    for (int action = 0; action < 5; ++action) m_Actions.Bind(action, &m_Keyboard, kKeyOf[action]);
    for (int32_t code : {kMark, kWait, kMessage, kYield}) SetTestTranslator(code, &m_Translator);
  }
  void TearDown() override {
    m_pPlayer.reset();
    m_Cache.Clear();
    for (int32_t code : {kMark, kWait, kMessage, kYield}) SetTestTranslator(code, nullptr);
    CDirectSoundManager::GetInstance()->Finalize(Hwnd());
    dsound::ResetTestHooks();
    m_pClock.reset();
    UiOnDevice::TearDown();
  }

  // Before the first player is made. Video memory below the layer manager's
  // threshold too: no creation thread, whose pause between passes is a Sleep
  // the manual clock would hold (its stop would then wait for the clock).
  void UseManualClock() {
    d3d8::SetVideoMemory(16u << 20);
    m_pClock = std::make_unique<win32::ManualClock>(1000);
  }
  // Writes cfg\init.ini with the lines; the next player reads it.
  void Settings(const std::string& lines) {
    std::filesystem::create_directories("cfg");
    std::ofstream("cfg/init.ini") << lines;
    m_Settings = std::make_unique<CSettingMap>("cfg\\init.ini");
  }
  CScriptPlayer& MakePlayer(bool replay = false) {
    m_pPlayer.reset();
    m_pPlayer = std::make_unique<CScriptPlayer>(m_SystemData, m_Cache, m_Actions, m_Mouse, replay, m_Settings.get());
    return *m_pPlayer;
  }
  // Compiles the text form into a loose file of the current folder.
  void Script(const std::string& relative, const std::string& text) {
    advscript::Bytes bytes;
    std::string error;
    ASSERT_TRUE(advscript::CompileScript(text, bytes, error)) << error;
    const std::filesystem::path p(relative);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  // One frame of the hosting scene (Step): input, update, draw.
  bool Step(bool click = false, bool cancel = false, int x = -1, int y = -1) {
    const bool consumed = m_pPlayer->HandleInput(x, y, click, cancel);
    m_pPlayer->Update();
    m_pDevice->BeginScene();
    m_pPlayer->Draw();
    m_pDevice->EndScene();
    m_Keyboard.pushed.clear();
    m_Mouse.wheel = 0;
    if (m_pClock) m_pClock->AdvanceMs(kFrameMs);
    return consumed;
  }
  // The journal since the last call, emptied.
  std::vector<std::string> Take() {
    std::vector<std::string> j;
    j.swap(m_Journal);
    return j;
  }
  void Press(int action) { m_Keyboard.pushed.insert(kKeyOf[action]); }
  void Hold(int action, bool on) {
    if (on)
      m_Keyboard.down.insert(kKeyOf[action]);
    else
      m_Keyboard.down.erase(kKeyOf[action]);
  }

  static constexpr uint64_t kFrameMs = 16;

  std::unique_ptr<win32::ManualClock> m_pClock;
  CSystemData m_SystemData;
  CImageCache m_Cache;
  FakeKeyboard m_Keyboard;
  FakeMouse m_Mouse;
  CInputActionMap m_Actions;
  std::unique_ptr<CSettingMap> m_Settings;
  std::vector<std::string> m_Journal;
  TestTranslator m_Translator{&m_Journal};
  std::unique_ptr<CScriptPlayer> m_pPlayer;
};

}  // namespace player_test
