/*
 * Holds a script's records in file order and runs them from a cursor, several in a frame if need
 * be, until a translator's answer ends the frame. Records enter through AppendOwned and SetId,
 * which keep m_FirstIndex and m_MaxId in step with the list; jumps, links and lookups by id then
 * go through IndexOf. Execute gets a translator by command code, and its answer decides between
 * following the link, keeping a cursor moved by JumpTo, and stopping. Load or JumpTo must have set
 * a cursor before Execute can run anything.
 */
#include "adv/script_command_control.h"

#include <unordered_set>

#include "adv/script_format.h"
#include "files/file_handle.h"
#include "files/read_range_table.h"
#include "foundation/logger.h"

CScriptCommandControl::CScriptCommandControl(IScriptTranslatorFactory* factory) : m_pFactory(factory) {}

CScriptCommandControl::~CScriptCommandControl() { Unload(); }

void CScriptCommandControl::Unload() {
  m_Commands.clear();
  m_FirstIndex.clear();
  m_MaxId = 0;
  m_Cursor = kNoCursor;
  m_ScriptName.clear();
  m_CycleLogged = false;
}

bool CScriptCommandControl::Load(const std::string& path) {
  // Emptied before the file is opened, so a failing return below leaves nothing of the previous
  // script.
  Unload();
  CFileHandle file;
  if (!file.Open(path.c_str())) return false;
  std::vector<uint8_t> bytes(file.GetSize());
  const uint32_t got = bytes.empty() ? 0 : file.Read(bytes.data(), 1, static_cast<uint32_t>(bytes.size()));
  file.Close();
  if (got != bytes.size()) {
    LogPrintf("CScriptCommandControl::Load() スクリプトファイルを読み込めません。[%s][size:%u][read:%u]", path.c_str(),
              static_cast<uint32_t>(bytes.size()), got);
    return false;
  }
  std::vector<CScriptCommand> records;
  const ScriptReadResult read = ReadScriptFile(bytes.data(), bytes.size(), path.c_str(), records);
  // The records hold their own copies: the file's bytes go before the
  // records are moved into their places.
  std::vector<uint8_t>().swap(bytes);
  if (read != kScriptReadOk) return false;

  // Links are checked against the ids as the file holds them, so a link to a
  // fresh id given to an id-0 record is cut as well.
  std::unordered_set<uint32_t> fileIds;
  // With file ids 1, 5 and 0, the last record becomes 6 when appended; a stored link to 6 is not
  // in this set and is cut to 0.
  for (const CScriptCommand& r : records) fileIds.insert(r.id);
  for (CScriptCommand& r : records) {
    if (!fileIds.count(r.next)) r.next = CScriptCommand::kNoId;
    for (uint32_t& b : r.branch) {
      if (!fileIds.count(b)) b = CScriptCommand::kNoId;
    }
  }
  m_Commands.reserve(records.size());
  m_FirstIndex.reserve(records.size());
  // Each record has its own allocation, so pointers from FindById or JumpTo survive a later Append
  // that grows the vector. Unload ends them.
  for (CScriptCommand& r : records) AppendOwned(std::make_unique<CScriptCommand>(std::move(r)));
  m_Cursor = IndexOf(CScriptCommand::kStartId);
  m_ScriptName = path;
  return true;
}

bool CScriptCommandControl::Execute() {
  // kNoCursor is the largest size_t, so the range test also catches a cleared cursor.
  if (m_pFactory == nullptr || m_Commands.empty() || m_Cursor >= m_Commands.size()) return false;
  const size_t limit = m_Commands.size();
  size_t run = 0;
  while (m_Cursor != kNoCursor) {
    // Five records in a ring each run once; the sixth pass stops here with the cursor on the
    // record due next, and the answer true keeps the script from counting as ended.
    if (run == limit) {
      if (!m_CycleLogged) {
        LogPrintf("CScriptCommandControl::Execute() コマンドの連結が循環しています。[%s][id:%u][count:%u]",
                  m_ScriptName.c_str(), m_Commands[m_Cursor]->id, static_cast<uint32_t>(limit));
        m_CycleLogged = true;
      }
      return true;
    }
    ++run;
    const CScriptCommand* record = m_Commands[m_Cursor].get();
    // Copied before the translator runs, since the translator may move the cursor while Advance
    // still has to start from this record.
    const uint32_t id = record->id;
    int result = kCommandContinue;
    if (id != CScriptCommand::kStartId) {
      CScriptTranslator* translator = m_pFactory->Create(record->type);
      if (translator == nullptr) {
        LogPrintf("CScriptCommandControl::Execute() IScriptTranslatorFactory::Create()に失敗");
      } else {
        result = translator->Execute(record);
        m_pFactory->Release(translator);
      }
    }
    switch (result) {
      case kCommandDone:
        Advance(id);
        return true;
      case kCommandContinue:
        if (!Advance(id)) return true;
        break;
      case kCommandJumped:
        break;
      // The cursor stays where it is, so unless the translator moved it the same record runs again
      // next frame.
      default:
        return true;
    }
  }
  return true;
}

bool CScriptCommandControl::Advance(uint32_t id) {
  const size_t at = IndexOf(NextIdOf(id));
  m_Cursor = at;
  return at != kNoCursor;
}

CScriptCommand* CScriptCommandControl::JumpTo(uint32_t id) {
  m_Cursor = IndexOf(id);
  return m_Cursor == kNoCursor ? nullptr : m_Commands[m_Cursor].get();
}

uint32_t CScriptCommandControl::CurrentId() {
  if (m_Cursor >= m_Commands.size()) return CScriptCommand::kNoId;
  if (m_Commands[m_Cursor]->id == CScriptCommand::kNoId) SetId(m_Cursor, NewId());
  return m_Commands[m_Cursor]->id;
}

uint32_t CScriptCommandControl::NewId() const {
  // An empty store gives 2 + 1 = 3, a largest id of 7 gives 8. Nothing is reserved: two calls with
  // no record added between them return the same id.
  const uint32_t largest = m_MaxId < CScriptCommand::kFirstFreshId - 1 ? CScriptCommand::kFirstFreshId - 1 : m_MaxId;
  if (largest < CReadRangeTable::kEndId - 1) return largest + 1;
  // One more would be the read record's end mark or wrap to 0: take a gap.
  uint32_t id = CScriptCommand::kFirstFreshId;
  while (m_FirstIndex.count(id)) ++id;
  return id;
}

CScriptCommand* CScriptCommandControl::FindById(uint32_t id) const {
  const size_t at = IndexOf(id);
  return at == kNoCursor ? nullptr : m_Commands[at].get();
}

uint32_t CScriptCommandControl::NextIdOf(uint32_t id) const {
  const CScriptCommand* r = FindById(id);
  return r ? r->next : CScriptCommand::kNoId;
}

uint32_t CScriptCommandControl::Append(const CScriptCommand& record) {
  return AppendOwned(std::make_unique<CScriptCommand>(record));
}

const CScriptCommand* CScriptCommandControl::GetAt(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= m_Commands.size()) return nullptr;
  return m_Commands[index].get();
}

uint32_t CScriptCommandControl::AppendOwned(std::unique_ptr<CScriptCommand> record) {
  const uint32_t id = record->id == CScriptCommand::kNoId ? NewId() : record->id;
  m_Commands.push_back(std::move(record));
  SetId(m_Commands.size() - 1, id);
  return id;
}

void CScriptCommandControl::SetId(size_t index, uint32_t id) {
  m_Commands[index]->id = id;
  // emplace leaves an existing entry alone, which keeps a repeated id on its first record. No old
  // entry is removed, so SetId suits records that are new or hold id 0, as with both callers.
  m_FirstIndex.emplace(id, index);
  if (id > m_MaxId) m_MaxId = id;
}

size_t CScriptCommandControl::IndexOf(uint32_t id) const {
  if (id == CScriptCommand::kNoId) return kNoCursor;
  const auto it = m_FirstIndex.find(id);
  return it == m_FirstIndex.end() ? kNoCursor : it->second;
}
