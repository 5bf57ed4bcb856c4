// The state of one play in progress: per-play script variables and strings, the
// script player's saved state and the scene-call history. Saved into the slot
// files "save%03d.sav" and "save%03ds.sav".
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "files/archive.h"

class CScriptPlayerSaveState;

struct CHistoryEntry {
  int32_t kind = 0;
  std::string first;
  std::string second;
};

class CGameStateRecord : public ISerializable {
 public:
  static constexpr int kSenarioStrings = 1000;
  static constexpr int kSystemStrings = 10000;
  static constexpr int kSenarioData = 10000;
  static constexpr int kSystemData = 10000;

  CGameStateRecord();
  ~CGameStateRecord() override;
  CGameStateRecord(const CGameStateRecord&) = delete;
  CGameStateRecord& operator=(const CGameStateRecord&) = delete;

  void Serialize(CArchive& archive) override;
  void Reset();
  bool SaveToFile(const std::string& path);
  bool LoadFromFile(const std::string& path);
  void CopyFrom(const CGameStateRecord& other);

  void PushHistory(const CHistoryEntry& entry);
  void ReplaceLastHistory(const CHistoryEntry& entry);
  void PopHistory();
  const CHistoryEntry* GetLastHistory() const;
  void ClearHistory();
  const std::list<CHistoryEntry>& GetHistory() const { return m_History; }

  CScriptPlayerSaveState& GetScriptPlayerState() { return *m_ScriptPlayerState; }
  const CScriptPlayerSaveState& GetScriptPlayerState() const { return *m_ScriptPlayerState; }

  // The slot files of page and index (file number page * 20 + index + 1) in the
  // save folder: the play's record, the second record and the thumbnail.
  static std::string GetSlotPath(const std::string& saveFolder, int page, int index);
  static std::string GetSlotSubPath(const std::string& saveFolder, int page, int index);
  static std::string GetSlotThumbnailPath(const std::string& saveFolder, int page, int index);

  bool m_Used;
  std::string m_Label;
  std::vector<std::string> LocalSenarioString;
  std::vector<std::string> LocalSystemString;
  std::vector<int32_t> LocalSenarioData;
  // [0]-[5]: local date and time of the last save.
  std::vector<int32_t> LocalSystemData;

 private:
  std::unique_ptr<CScriptPlayerSaveState> m_ScriptPlayerState;
  std::list<CHistoryEntry> m_History;
};
