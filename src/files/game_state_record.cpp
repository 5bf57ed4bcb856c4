#include "files/game_state_record.h"

#include <cstdio>

#include "files/save_file.h"
#include "files/script_player_save_state.h"
#include "foundation/os_info.h"

CGameStateRecord::CGameStateRecord()
    : LocalSenarioString(kSenarioStrings),
      LocalSystemString(kSystemStrings),
      LocalSenarioData(kSenarioData),
      LocalSystemData(kSystemData),
      m_ScriptPlayerState(std::make_unique<CScriptPlayerSaveState>()) {
  Reset();
}

CGameStateRecord::~CGameStateRecord() = default;

void CGameStateRecord::Serialize(CArchive& archive) {
  archive.Transfer(m_Used).Transfer(m_Label);
  for (std::string& s : LocalSenarioString) archive.Transfer(s);
  for (std::string& s : LocalSystemString) archive.Transfer(s);
  for (int32_t& v : LocalSystemData) archive.Transfer(v);
  for (int32_t& v : LocalSenarioData) archive.Transfer(v);
  archive.Transfer(*m_ScriptPlayerState);
  if (archive.IsStoring()) {
    int32_t count = static_cast<int32_t>(m_History.size());
    archive.Transfer(count);
    for (CHistoryEntry& e : m_History) archive.Transfer(e.kind).Transfer(e.first).Transfer(e.second);
    return;
  }
  m_History.clear();
  int32_t count = 0;
  archive.Transfer(count);
  count = ClampListCount(count);
  for (int32_t i = 0; i < count && !archive.IsAtEnd(); ++i) {
    CHistoryEntry e;
    archive.Transfer(e.kind).Transfer(e.first).Transfer(e.second);
    m_History.push_back(std::move(e));
  }
}

void CGameStateRecord::Reset() {
  m_Used = false;
  m_Label.clear();
  for (std::string& s : LocalSenarioString) s.clear();
  for (std::string& s : LocalSystemString) s.clear();
  std::fill(LocalSenarioData.begin(), LocalSenarioData.end(), 0);
  std::fill(LocalSystemData.begin(), LocalSystemData.end(), 0);
  m_ScriptPlayerState->Reset();
  m_History.clear();
}

bool CGameStateRecord::SaveToFile(const std::string& path) {
  if (!MakeParentDirectories(path)) return false;
  m_Used = true;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (GetLocalDateTime(year, month, day, hour, minute, second)) {
    LocalSystemData[0] = year;
    LocalSystemData[1] = month;
    LocalSystemData[2] = day;
    LocalSystemData[3] = hour;
    LocalSystemData[4] = minute;
    LocalSystemData[5] = second;
  }
  CMemoryArchive archive(true);
  Serialize(archive);
  return archive.SaveToFile(path);
}

bool CGameStateRecord::LoadFromFile(const std::string& path) {
  CMemoryArchive archive(false);
  if (!archive.LoadFromFile(path)) {
    Reset();
    return false;
  }
  Serialize(archive);
  return true;
}

void CGameStateRecord::CopyFrom(const CGameStateRecord& other) {
  if (&other == this) return;
  LocalSenarioString = other.LocalSenarioString;
  LocalSystemString = other.LocalSystemString;
  LocalSenarioData = other.LocalSenarioData;
  LocalSystemData = other.LocalSystemData;
  m_Used = other.m_Used;
  m_Label = other.m_Label;
  *m_ScriptPlayerState = *other.m_ScriptPlayerState;
  m_History = other.m_History;
}

void CGameStateRecord::PushHistory(const CHistoryEntry& entry) {
  m_History.push_back(entry);
}

void CGameStateRecord::ReplaceLastHistory(const CHistoryEntry& entry) {
  if (!m_History.empty()) m_History.pop_back();
  m_History.push_back(entry);
}

void CGameStateRecord::PopHistory() {
  if (!m_History.empty()) m_History.pop_back();
}

const CHistoryEntry* CGameStateRecord::GetLastHistory() const {
  return m_History.empty() ? nullptr : &m_History.back();
}

void CGameStateRecord::ClearHistory() {
  m_History.clear();
}

namespace {
std::string SlotPath(const std::string& folder, int page, int index, const char* suffix) {
  char name[64];
  std::snprintf(name, sizeof name, "\\save%03d%s", page * 20 + index + 1, suffix);
  return folder + name;
}
}  // namespace

std::string CGameStateRecord::GetSlotPath(const std::string& saveFolder, int page, int index) {
  return SlotPath(saveFolder, page, index, ".sav");
}

std::string CGameStateRecord::GetSlotSubPath(const std::string& saveFolder, int page, int index) {
  return SlotPath(saveFolder, page, index, "s.sav");
}

std::string CGameStateRecord::GetSlotThumbnailPath(const std::string& saveFolder, int page, int index) {
  return SlotPath(saveFolder, page, index, ".bmp");
}
