// Feeds arbitrary text as every settings file the game system reads at its
// start, written as loose files the file layer finds: "cfg\init.ini" (start
// scripts, thumbnail size, the phase windows' place and file list) and the
// system data's tables (gallery, replay, music room, voice types).
// Properties: the phase-window list answers every index (an empty name past
// the list), the table lookups answer for any name.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "files/system_data.h"
#include "scripting/game_system.h"
#include "support/fuzz_input.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::SilenceLog();
  // The system data is saved into the user data folder: a private one.
  const std::string dir = fuzz::EnterTempFolder("settings-fuzz");
  setenv("XDG_DATA_HOME", dir.c_str(), 1);
  std::filesystem::create_directory("cfg");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  for (const char* file : {"cfg/init.ini", "cfg/cg_view.ini", "cfg/play_view.ini", "cfg/sound_view.ini",
                           "cfg/voice_type.ini"}) {
    fuzz::WriteFile(file, data, size);
  }
  {
    CGameSystem system;
    for (int i = -1; i <= 201; ++i) (void)system.GetPhaseWindowFile(i).size();
    (void)system.GetEntryPointScriptFile().size();
    (void)system.GetTitleScriptFile().size();
  }
  CSystemData tables;
  tables.LoadTables();
  (void)tables.GetCgViewCount();
  for (const char* voice : {"voice\\a_0001.ogg", "", "\\", "a"}) (void)tables.GetVoiceType(voice);
  for (const CgViewEntry& e : tables.GetCgViewTable()) (void)e.items.size();
  return 0;
}
