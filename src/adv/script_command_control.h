// The loaded compiled scenario script: its records in file order (owned), a
// cursor on the record to run next, and the frame step that runs records from
// the cursor through the translators of an IScriptTranslatorFactory (given at
// construction, not owned) until one answers that the frame is done.
//
// Load replaces everything: the records are read (script_format.h); a record
// with id 0 gets a fresh id (NewId) as it is appended; then every next and
// branch id that names no id of the file (fresh ids not included) is cut to 0;
// the cursor goes to the first record with id 1, or to none. A file that cannot
// be opened or read, has the wrong magic or is damaged leaves the control empty
// and Load false.
//
// Execute runs, in one frame, every record that answers kCommandContinue and
// every jump that answers kCommandJumped, and stops after the first that answers
// anything else (the start marker, id 1, runs no translator and counts as
// kCommandContinue; so does a code the factory has no translator for, logged).
// Advancing follows the next id of the first record with the run record's id;
// when that names no record the cursor is cleared, Execute still answers true
// and the next call false. Records that link into a cycle would keep one frame
// running for ever: a frame runs at most as many records as the script holds,
// then stops (the cycle logged once per loaded script) and goes on from the
// cursor next frame.
//
// Lookups by id find the first record in file order with that id. Window thread
// only; no lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "adv/script_command.h"
#include "adv/script_translator.h"

class CScriptCommandControl {
 public:
  explicit CScriptCommandControl(IScriptTranslatorFactory* factory);
  ~CScriptCommandControl();
  CScriptCommandControl(const CScriptCommandControl&) = delete;
  CScriptCommandControl& operator=(const CScriptCommandControl&) = delete;

  bool Load(const std::string& path);
  // Deletes every record, clears the cursor and empties the name.
  void Unload();
  // False when nothing can run: no factory, no records or no cursor.
  bool Execute();

  // Moves the cursor to the first record with the id; null (and no cursor) when
  // there is none.
  CScriptCommand* JumpTo(uint32_t id);
  // The id at the cursor, 0 without a cursor; a record there with id 0 gets a
  // fresh id now.
  uint32_t CurrentId();
  // One more than the largest id held, at least 3. When that would reach the
  // read record's end mark (0xFFFFFFFE) or wrap, the smallest unused id from 3 up.
  uint32_t NewId() const;
  // Null for id 0 and for ids no record has.
  CScriptCommand* FindById(uint32_t id) const;
  // The next id of FindById(id); 0 when there is no such record.
  uint32_t NextIdOf(uint32_t id) const;
  std::string GetScriptName() const { return m_ScriptName; }
  // Appends a copy; a copy with id 0 gets NewId. Returns the copy's id.
  uint32_t Append(const CScriptCommand& record);

  // Records held, and the record at a position in file order (null outside).
  int32_t GetCount() const { return static_cast<int32_t>(m_Commands.size()); }
  const CScriptCommand* GetAt(int32_t index) const;

 private:
  static constexpr size_t kNoCursor = static_cast<size_t>(-1);

  uint32_t AppendOwned(std::unique_ptr<CScriptCommand> record);
  void SetId(size_t index, uint32_t id);
  size_t IndexOf(uint32_t id) const;
  // Moves the cursor to the successor of the record with the id; false when
  // there is none (the cursor is then cleared).
  bool Advance(uint32_t id);

  IScriptTranslatorFactory* m_pFactory;
  std::vector<std::unique_ptr<CScriptCommand>> m_Commands;
  // Position of the first record of every id held.
  std::unordered_map<uint32_t, size_t> m_FirstIndex;
  uint32_t m_MaxId = 0;
  size_t m_Cursor = kNoCursor;
  std::string m_ScriptName;
  bool m_CycleLogged = false;
};
