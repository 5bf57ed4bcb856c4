// The message window's tests: a window with its Direct3D device and a
// DirectSound device (mixed by hand) on the test thread, a temporary game
// folder as the current directory, where each test writes its own
// "cfg\init.ini", button layout, pictures and voices, and the system data the
// window reads its ConfigData values from.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "../sound/sound_fixtures.h"
#include "adv/message_log_view.h"
#include "adv/message_text.h"
#include "adv/message_window.h"
#include "adv/message_window_panel.h"
#include "adv/wait_mark.h"
#include "app/app_environment.h"
#include "files/system_data.h"
#include "platform/dsound/dsound_test_hooks.h"
#include "sound/direct_sound.h"
#include "ui/ui_fixture.h"

class MessageWindowTest : public UiOnDevice {
 protected:
  void SetUp() override {
    UiOnDevice::SetUp();
    std::filesystem::create_directories("cfg");
    std::filesystem::create_directories("voice");
    std::filesystem::create_directories("sys");
    dsound::ResetTestHooks();
    dsound::SetManualMixing(true);
    ASSERT_TRUE(CDirectSoundManager::GetInstance()->Initialize(Hwnd(), nullptr));
    m_SystemData.ResetSettings();
  }
  void TearDown() override {
    m_pWindow.reset();
    CDirectSoundManager::GetInstance()->Finalize(Hwnd());
    dsound::ResetTestHooks();
    UiOnDevice::TearDown();
  }

  static void WriteText(const std::string& path, const std::string& text) {
    WriteFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
  }
  // "cfg\init.ini" from key/value pairs.
  static void WriteSettings(const std::map<std::string, std::string>& values) {
    std::string text;
    for (const auto& [k, v] : values) text += k + " " + v + "\n";
    WriteText("cfg/init.ini", text);
  }
  // A plain picture of one colour, fully opaque.
  void WritePlain(const std::string& name, int w, int h, uint32_t rgb) {
    WritePicture(name, w, h, [rgb](int, int) { return rgb; }, [](int, int) { return 255; });
  }
  // A voice of a second of quiet tone.
  static void WriteVoice(const std::string& name) {
    WriteText(name, sound_test::MakeWav(sound_test::WavLayout{},
                                        sound_test::Bytes(std::vector<int16_t>(44100 * 2, 1000))));
  }
  // The window, reading the settings written so far.
  CMessageWindow& MakeWindow(bool replay = false) {
    m_pWindow.reset();
    CSettingMap settings("cfg\\init.ini");
    m_pWindow = std::make_unique<CMessageWindow>(&m_SystemData, replay, &settings);
    return *m_pWindow;
  }
  static CMessageRecord Record(const std::string& name, const std::string& text, const std::string& voice = "",
                               int32_t volume = 100) {
    CMessageRecord r;
    r.m_Name = name;
    r.m_Text = text;
    r.m_VoiceFile = voice;
    r.m_VoiceVolume = volume;
    return r;
  }
  // Updates the window n times.
  void Run(int n) {
    for (int i = 0; i < n; ++i) m_pWindow->Update();
  }

  CSystemData m_SystemData;
  std::unique_ptr<CMessageWindow> m_pWindow;
};
