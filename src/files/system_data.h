// Everything that outlives one play: configuration values, global script flags and
// strings, the gallery and music-room unlock flags and the already-read record,
// saved in "\save\cfg.sav" and "\save\read.sav"; and the game's tables read from
// cfg_view.ini, play_view.ini, sound_view.ini and voice_type.ini.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "files/archive.h"
#include "files/read_range_table.h"

class CSystemData;

class ISystemDataListener {
 public:
  virtual ~ISystemDataListener() = default;
  virtual void OnSystemDataChanged(CSystemData& systemData) = 0;
};

struct CgViewItem {
  int32_t flagIndex = 0;
  std::string image1;
  std::string image2;
};

struct CgViewEntry {
  int32_t page = 0;
  std::string text1;
  std::string text2;
  std::vector<CgViewItem> items;
};

struct PlayViewEntry {
  int32_t valueA = 0;
  int32_t page = 0;
  std::string text1;
  std::string text2;
  int32_t valueB = 0;
  std::vector<int32_t> values;
};

struct SoundViewEntry {
  std::string name;
  std::string text1;
  std::string text2;
  int32_t value1 = 0;
  int32_t value2 = 0;
  int32_t pairs[5][2] = {};
};

struct VoiceTypeEntry {
  int32_t type = 0;
  std::vector<std::string> prefixes;
};

class CSystemData : public ISerializable {
 public:
  static constexpr int kConfigData = 1000;
  static constexpr int kGlobalData = 10000;
  static constexpr int kGlobalStrings = 1000;
  static constexpr int kCgFlags = 10000;
  static constexpr int kSpareFlags = 1000;
  static constexpr int kSoundFlags = 1000;

  // Reads the four tables and the window and frame-rate settings.
  CSystemData();
  ~CSystemData() override = default;
  CSystemData(const CSystemData&) = delete;
  // Copies every array and string of another system data (as CopyFrom).
  CSystemData& operator=(const CSystemData& other);
  // Copies the saved arrays of another system data: configuration values, global
  // data and strings, CG, spare and sound flags. Listeners, tables, the window and
  // frame-rate settings and the read record stay as they are.
  void CopyFrom(const CSystemData& other);

  void Serialize(CArchive& archive) override;
  void ResetSettings();
  void ResetAll();
  // Missing or damaged cfg.sav: everything reset, false; a damaged file is kept
  // aside as "cfg.sav.bad" (a damaged read.sav as "read.sav.bad") so the next Save
  // does not overwrite it. Without a user data directory nothing is read. The
  // ".tmp" files of interrupted saves are deleted from the save folder first.
  bool Load();
  // False when cfg.sav could not be written, and without a user data directory
  // (then nothing is written anywhere).
  bool Save();

  int32_t GetCgViewCount() const;
  int32_t CountCgViewEntries(int32_t page) const;
  int32_t CountPlayViewEntries(int32_t page) const;
  void SetCgSeen(const std::string& imageName);
  void SetSoundHeard(const std::string& name);
  bool IsSoundViewEmpty() const;
  int32_t GetVoiceType(const std::string& voicePath) const;

  void AddListener(ISystemDataListener* listener);
  // Safe during NotifyChanged, also for the listener being told or a later one
  // (which is then not told); the listener may be deleted right after.
  void RemoveListener(ISystemDataListener* listener);
  void NotifyChanged();

  // The tables, read from the text files (missing files leave them empty).
  void LoadTables();
  void LoadCgViewTable(const std::string& path);
  void LoadPlayViewTable(const std::string& path);
  void LoadSoundViewTable(const std::string& path);
  void LoadVoiceTypeTable(const std::string& path);
  // "WindowWidth", "WindowHeight" and "FPS" of the settings (0 when absent).
  void LoadWindowSettings();

  // The save paths under the user data directory; empty when there is none.
  static std::string GetSaveFolder();
  static std::string GetConfigPath();
  static std::string GetReadRecordPath();

  CReadRangeTable& GetReadRangeTable() { return m_ReadRecord; }
  const std::vector<CgViewEntry>& GetCgViewTable() const { return m_CgTable; }
  const std::vector<PlayViewEntry>& GetPlayViewTable() const { return m_PlayTable; }
  const std::vector<SoundViewEntry>& GetSoundViewTable() const { return m_SoundTable; }
  const std::vector<VoiceTypeEntry>& GetVoiceTypeTable() const { return m_VoiceTypeTable; }

  // Whether ConfigData holds the index; ConfigData[index], or fallback for an
  // index it does not hold.
  bool IsConfigIndex(int64_t index) const { return index >= 0 && uint64_t(index) < ConfigData.size(); }
  int32_t GetConfig(int64_t index, int32_t fallback = 0) const {
    return IsConfigIndex(index) ? ConfigData[size_t(index)] : fallback;
  }

  std::vector<int32_t> ConfigData;
  std::vector<int32_t> GlobalData;
  std::vector<std::string> GlobalString;
  int32_t m_WindowWidth = 0;
  int32_t m_WindowHeight = 0;
  int32_t m_FrameRate = 0;
  std::vector<int32_t> m_CgFlags;
  std::vector<int32_t> m_SpareFlags;
  std::vector<int32_t> m_SoundFlags;

 private:
  std::vector<ISystemDataListener*> m_Listeners;  // null: removed during a notification
  int m_Notifying = 0;                             // depth of NotifyChanged calls running
  CReadRangeTable m_ReadRecord;
  std::vector<CgViewEntry> m_CgTable;
  std::vector<PlayViewEntry> m_PlayTable;
  std::vector<SoundViewEntry> m_SoundTable;
  std::vector<VoiceTypeEntry> m_VoiceTypeTable;
};
