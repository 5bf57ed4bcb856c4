// Feeds arbitrary bytes to the compiled-script reader; what it accepts is put
// into a command control and run for a few frames by translators whose result
// comes from the record (args[0]; 4 jumps to branch[0] first), with the pre-step
// of each record, so the loop, the jumps and the look-ahead meet every shape of
// links a file can hold.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "adv/adv_prefetch.h"
#include "adv/prepare_command.h"
#include "adv/script_command_control.h"
#include "adv/script_format.h"
#include "files/preload_thread.h"
#include "files/system_data.h"
#include "platform/win32/debug_output.h"

namespace {

class Player;

class Translator : public CScriptTranslator {
 public:
  int Execute(const CScriptCommand* record) override;
  CScriptCommandControl* m_pControl = nullptr;
};

class Factory : public IScriptTranslatorFactory {
 public:
  CScriptTranslator* Create(int32_t type) override { return (type & 7) == 7 ? nullptr : &m_Translator; }
  void Release(CScriptTranslator*) override {}
  Translator m_Translator;
};

class Player : public IScriptPlayer, public IAdvLayerPrefetch, public IAdvSoundPrefetch {
 public:
  explicit Player(CSystemData* systemData) : m_Control(&m_Factory), m_pSystemData(systemData) {
    m_Factory.m_Translator.m_pControl = &m_Control;
    m_Factory.m_Translator.SetOwner(this);
  }
  std::string GetScriptName() override { return "fuzz"; }
  CSystemData* GetSystemData() override { return m_pSystemData; }
  CScriptCommandControl* GetCommandControl() override { return &m_Control; }
  IAdvLayerPrefetch* GetLayerPrefetch() override { return this; }
  IAdvSoundPrefetch* GetSoundPrefetch() override { return this; }
  IAdvSoundChannels* GetSoundChannels() override { return nullptr; }
  void StopVoiceList() override {}
  bool IsSkipping() override { return false; }
  bool PrefetchImage(int32_t, int32_t, const std::string&) override { return true; }
  bool PrefetchFrameAnim(int32_t, int32_t, const std::string&, int32_t, int32_t, bool) override { return true; }
  bool PrefetchNoise(int32_t, int32_t, int32_t, int32_t) override { return true; }
  bool PrefetchParts(int32_t, int32_t, int32_t, int32_t, int32_t, bool) override { return true; }
  bool PrefetchRain(int32_t, int32_t, int32_t, int32_t, int32_t, bool) override { return true; }
  bool PrefetchRainEx(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, bool) override { return true; }
  bool PrefetchAura(int32_t, int32_t, const std::string&, int32_t) override { return true; }
  bool PrefetchEffect(int32_t, int32_t, int32_t, int32_t, int32_t) override { return true; }
  void Prefetch(int32_t, int32_t, const std::string&) override {}

  Factory m_Factory;
  CScriptCommandControl m_Control;
  CSystemData* m_pSystemData;
};

int Translator::Execute(const CScriptCommand* record) {
  PrepareCommand(record, GetOwner());
  const int result = record->args[0] & 7;
  if (result == kCommandJumped) m_pControl->JumpTo(record->branch[0]);
  return result;
}

}  // namespace

// Damaged input is logged line by line; the run keeps its output to itself.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  win32::SetDebugOutputSink([](const char*) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CSystemData* systemData = new CSystemData;
  std::vector<CScriptCommand> records;
  if (ReadScriptFile(data, size, "fuzz", records) != kScriptReadOk) return 0;
  Player player(systemData);
  for (const CScriptCommand& r : records) player.m_Control.Append(r);
  player.m_Control.JumpTo(CScriptCommand::kStartId);
  for (int frame = 0; frame < 8 && player.m_Control.Execute(); ++frame) {
  }
  systemData->GetReadRangeTable().Clear();
  GetPreloadThread()->ClearAll();
  return 0;
}
