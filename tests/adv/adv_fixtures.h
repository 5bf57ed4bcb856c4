// Stand-ins for the script player's side of the command control: a translator
// factory that journals every call and answers scripted result codes, and a
// player that journals the prefetch requests of the pre-step and its
// voice-list stops.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "adv/adv_prefetch.h"
#include "adv/script_command_control.h"
#include "adv/script_player_part.h"
#include "adv/script_translator.h"
#include "files/system_data.h"

// Every translator it gives journals "run <id>" and answers the next result
// queued for that id (kCommandContinue when none is left). A result of
// kCommandJumped first moves the control's cursor to the record's branch[0].
// Codes listed in m_Missing get no translator.
class RecordingFactory : public IScriptTranslatorFactory {
 public:
  class Translator : public CScriptTranslator {
   public:
    explicit Translator(RecordingFactory* factory) : m_pFactory(factory) {}
    int Execute(const CScriptCommand* record) override { return m_pFactory->Run(record); }

   private:
    RecordingFactory* m_pFactory;
  };

  CScriptTranslator* Create(int32_t type) override {
    m_Journal.push_back("create " + std::to_string(type));
    for (int32_t m : m_Missing) {
      if (m == type) return nullptr;
    }
    return &m_Translator;
  }
  void Release(CScriptTranslator* t) override {
    m_Journal.push_back(t == &m_Translator ? "release" : "release unknown");
  }

  int Run(const CScriptCommand* r) {
    // A frame that never ends is stopped here, so the test fails instead of hanging.
    if (m_Journal.size() > kRunaway) return kCommandDone;
    m_Journal.push_back("run " + std::to_string(r->id));
    int result = kCommandContinue;
    auto it = m_Results.find(r->id);
    if (it != m_Results.end() && !it->second.empty()) {
      result = it->second.front();
      it->second.pop_front();
    }
    if (result == kCommandJumped && m_pControl) m_pControl->JumpTo(r->branch[0]);
    return result;
  }

  // The journal since the last call, emptied.
  std::vector<std::string> Take() {
    std::vector<std::string> j;
    j.swap(m_Journal);
    return j;
  }

  static constexpr size_t kRunaway = 10000;

  CScriptCommandControl* m_pControl = nullptr;
  std::map<uint32_t, std::deque<int>> m_Results;
  std::vector<int32_t> m_Missing;

 private:
  Translator m_Translator{this};
  std::vector<std::string> m_Journal;
};

// A script player for the pre-step: its own control, a system data with an
// 800 x 600 window, and a journal of the prefetch requests made of it.
class FakePlayer : public IScriptPlayer, public IAdvLayerPrefetch, public IAdvSoundPrefetch {
 public:
  explicit FakePlayer(IScriptTranslatorFactory* factory) : m_Control(factory) {
    m_SystemData.m_WindowWidth = 800;
    m_SystemData.m_WindowHeight = 600;
  }

  std::string GetScriptName() override { return m_Control.GetScriptName(); }
  CSystemData* GetSystemData() override { return &m_SystemData; }
  CScriptCommandControl* GetCommandControl() override { return &m_Control; }
  IAdvLayerPrefetch* GetLayerPrefetch() override { return m_WithPrefetch ? this : nullptr; }
  IAdvSoundPrefetch* GetSoundPrefetch() override { return m_WithPrefetch ? this : nullptr; }
  IAdvSoundChannels* GetSoundChannels() override { return m_pSoundChannels; }
  void StopVoiceList() override { Record("stop voice list"); }
  bool IsSkipping() override { return m_Skipping; }

  bool PrefetchImage(int32_t layer, int32_t mode, const std::string& file) override {
    return Note("image", layer, mode, {}, file);
  }
  bool PrefetchFrameAnim(int32_t layer, int32_t mode, const std::string& file, int32_t frames, int32_t speed,
                         bool crossFade) override {
    return Note("anim", layer, mode, {frames, speed, crossFade}, file);
  }
  bool PrefetchNoise(int32_t layer, int32_t mode, int32_t w, int32_t h) override {
    return Note("noise", layer, mode, {w, h});
  }
  bool PrefetchParts(int32_t layer, int32_t mode, int32_t speed, int32_t rotation, int32_t maximum,
                     bool flag) override {
    return Note("parts", layer, mode, {speed, rotation, maximum, flag});
  }
  bool PrefetchRain(int32_t layer, int32_t mode, int32_t speed, int32_t rotation, int32_t maximum,
                    bool flag) override {
    return Note("rain", layer, mode, {speed, rotation, maximum, flag});
  }
  bool PrefetchRainEx(int32_t layer, int32_t mode, int32_t speed, int32_t second, int32_t maximum, int32_t x,
                      int32_t y, bool flag) override {
    return Note("rainex", layer, mode, {speed, second, maximum, x, y, flag});
  }
  bool PrefetchAura(int32_t layer, int32_t mode, const std::string& file, int32_t colourMode) override {
    return Note("aura", layer, mode, {colourMode}, file);
  }
  bool PrefetchEffect(int32_t layer, int32_t mode, int32_t sequence, int32_t a, int32_t b) override {
    return Note("effect", layer, mode, {sequence, a, b});
  }
  void Prefetch(int32_t kind, int32_t slot, const std::string& file) override {
    m_Journal.push_back("sound " + std::to_string(kind) + " " + std::to_string(slot) + " " + file);
  }

  std::vector<std::string> Take() {
    std::vector<std::string> j;
    j.swap(m_Journal);
    return j;
  }
  // Adds a line to the journal (the stand-in channels journal here too).
  void Record(const std::string& line) { m_Journal.push_back(line); }

  CScriptCommandControl m_Control;
  CSystemData m_SystemData;
  bool m_WithPrefetch = true;
  bool m_Skipping = false;
  IAdvSoundChannels* m_pSoundChannels = nullptr;  // not owned

 private:
  // "<what> <layer> <mode> <numbers...> [file]"
  bool Note(const char* what, int32_t layer, int32_t mode, std::vector<int32_t> values,
            const std::string& file = std::string()) {
    // A look-ahead that never ends is stopped here, so the test fails instead of hanging.
    if (m_Journal.size() > 10000) throw std::runtime_error("look-ahead runs away");
    std::string s = std::string(what) + " " + std::to_string(layer) + " " + std::to_string(mode);
    for (int32_t v : values) s += " " + std::to_string(v);
    if (!file.empty()) s += " " + file;
    m_Journal.push_back(s);
    return true;
  }

  std::vector<std::string> m_Journal;
};
