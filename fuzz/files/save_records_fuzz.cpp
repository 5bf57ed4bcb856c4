// Feeds arbitrary plain bytes (an unpacked save file) to every saved record's
// reader: the script player's state, the game-state record, the read record and
// the system data. The first byte picks the record.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "files/archive.h"
#include "files/game_state_record.h"
#include "files/read_range_table.h"
#include "files/script_player_save_state.h"
#include "files/system_data.h"
#include "platform/win32/debug_output.h"

// Damaged input is logged line by line; the run keeps its output to itself.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  win32::SetDebugOutputSink([](const char*) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  CMemoryArchive archive(false);
  archive.GetBuffer().assign(data + 1, data + size);
  archive.SetStoring(false);
  switch (data[0] % 4) {
    case 0: {
      CScriptPlayerSaveState state;
      state.Serialize(archive);
      break;
    }
    case 1: {
      static CGameStateRecord* record = new CGameStateRecord;
      record->Serialize(archive);
      break;
    }
    case 2: {
      CReadRangeTable table;
      table.Read(archive);
      break;
    }
    default: {
      static CSystemData* systemData = new CSystemData;
      systemData->Serialize(archive);
      break;
    }
  }
  return 0;
}
