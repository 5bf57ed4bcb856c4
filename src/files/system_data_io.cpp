// The system data's files: cfg.sav and read.sav, and the four game tables.
#include <cstdio>
#include <string>

#include "files/archive.h"
#include "files/save_file.h"
#include "files/system_data.h"
#include "files/text_file_opener.h"
#include "foundation/file_finder.h"
#include "foundation/logger.h"
#include "foundation/path_utils.h"
#include "foundation/sjis_string.h"
#include "foundation/text_reader.h"
#include "platform/win32/file_api.h"

namespace {

int32_t Decimal(const std::string& s) {
  int v = 0;
  if (std::sscanf(s.c_str(), "%d", &v) != 1) return 0;
  return v;
}

// A file of the save folder, or empty when there is no user data directory.
std::string SaveFolderPath(const char* relative) {
  const std::string dir = GetUserDataDirectory();
  return dir.empty() ? std::string() : CollapseBackslashes(dir + relative);
}

// A file that exists but could not be loaded is moved to "<path>.bad" before the
// next save replaces it. Nothing is done for a missing file.
void KeepDamagedFileAside(const std::string& path, const char* what) {
  if (!CFileFinder::Exists(path)) return;
  const std::string bad = path + ".bad";
  if (MoveFileExA(path.c_str(), bad.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    LogPrintf("CSystemData::Load() %sが壊れています。<%s>を<%s>として残しました。", what, path.c_str(), bad.c_str());
  } else {
    LogPrintf("CSystemData::Load() %sが壊れています。<%s>", what, path.c_str());
  }
}

}  // namespace

std::string CSystemData::GetSaveFolder() { return SaveFolderPath("\\save"); }

std::string CSystemData::GetConfigPath() { return SaveFolderPath("\\save\\cfg.sav"); }

std::string CSystemData::GetReadRecordPath() { return SaveFolderPath("\\save\\read.sav"); }

bool CSystemData::Load() {
  const std::string cfgPath = GetConfigPath();
  if (cfgPath.empty()) {
    LogPrintf("CSystemData::Load() 保存先のフォルダがありません。初期設定で始めます。");
    ResetAll();
    m_ReadRecord.Clear();
    return false;
  }
  // Saves a crash or a kill cut short left their temporaries behind.
  RemoveStaleSaveFiles(GetSaveFolder());
  CMemoryArchive archive(false);
  const bool loaded = archive.LoadFromFile(cfgPath);
  if (loaded) {
    Serialize(archive);
  } else {
    ResetAll();
    KeepDamagedFileAside(cfgPath, "設定ファイル");
  }
  // The read record is its own file: it is loaded whatever happened to cfg.sav.
  const std::string readPath = GetReadRecordPath();
  if (!m_ReadRecord.Load(readPath)) KeepDamagedFileAside(readPath, "既読ファイル");
  return loaded;
}

bool CSystemData::Save() {
  const std::string folder = GetSaveFolder();
  if (folder.empty()) {
    LogPrintf("CSystemData::Save() 保存先のフォルダがないため保存できません。");
    return false;
  }
  MakeDirectories(folder);
  CMemoryArchive archive(true);
  Serialize(archive);
  m_ReadRecord.Save(GetReadRecordPath());
  return archive.SaveToFile(GetConfigPath());
}

void CSystemData::LoadWindowSettings() {
  m_WindowWidth = StringToInt(ReadSettingString("WindowWidth"));
  m_WindowHeight = StringToInt(ReadSettingString("WindowHeight"));
  m_FrameRate = StringToInt(ReadSettingString("FPS"));
}

void CSystemData::LoadTables() {
  InstallTextReaderFileOpener();
  LoadCgViewTable("cfg\\cg_view.ini");
  LoadPlayViewTable("cfg\\play_view.ini");
  LoadSoundViewTable("cfg\\sound_view.ini");
  LoadVoiceTypeTable("cfg\\voice_type.ini");
}

void CSystemData::LoadCgViewTable(const std::string& path) {
  m_CgTable.clear();
  CTextReader reader;
  if (!reader.Load(path)) return;
  std::string f[4];
  bool more = reader.ReadFields(4, f);
  while (more) {
    if (f[0] != "#p") {
      more = reader.ReadFields(4, f);
      continue;
    }
    CgViewEntry entry;
    entry.page = Decimal(f[1]);
    entry.text1 = f[2];
    entry.text2 = f[3];
    std::string item[3];
    while ((more = reader.ReadFields(3, item)) && item[0] != "##") {
      CgViewItem i;
      i.flagIndex = Decimal(item[0]);
      i.image1 = item[1];
      i.image2 = item[2];
      if (i.flagIndex < 0 || i.flagIndex >= kCgFlags) {
        LogPrintf("CSystemData::LoadCgViewTable() CGフラグの番号が範囲外です。[%s][%d]", path.c_str(), i.flagIndex);
      }
      entry.items.push_back(i);
    }
    m_CgTable.push_back(std::move(entry));
    if (more) more = reader.ReadFields(4, f);
  }
}

void CSystemData::LoadPlayViewTable(const std::string& path) {
  m_PlayTable.clear();
  CTextReader reader;
  if (!reader.Load(path)) return;
  std::string f[10];
  while (reader.ReadFields(10, f)) {
    if (f[0] != "#p") continue;
    PlayViewEntry entry;
    entry.page = Decimal(f[1]);
    entry.text1 = f[2];
    entry.text2 = f[3];
    if (reader.ReadFields(10, f) && f[0] != "##") {
      entry.valueA = Decimal(f[0]);
      if (reader.ReadFields(10, f) && f[0] != "##") {
        entry.valueB = Decimal(f[0]);
        if (reader.ReadFields(10, f) && f[0] != "##") {
          for (int i = 0; i < 10 && !f[i].empty(); ++i) entry.values.push_back(Decimal(f[i]));
        }
      }
    }
    m_PlayTable.push_back(std::move(entry));
  }
}

void CSystemData::LoadSoundViewTable(const std::string& path) {
  m_SoundTable.clear();
  CTextReader reader;
  if (!reader.Load(path)) return;
  std::string f[15];
  while (reader.ReadFields(15, f)) {
    SoundViewEntry entry;
    entry.name = f[0];
    entry.text1 = f[1];
    entry.text2 = f[2];
    entry.value1 = Decimal(f[3]);
    entry.value2 = Decimal(f[4]);
    for (int p = 0; p < 5; ++p) {
      entry.pairs[p][0] = Decimal(f[5 + 2 * p]);
      entry.pairs[p][1] = Decimal(f[6 + 2 * p]);
    }
    if (m_SoundTable.size() == static_cast<size_t>(kSoundFlags)) {
      LogPrintf("CSystemData::LoadSoundViewTable() サウンドの数が上限(%d)を超えています。[%s]", kSoundFlags,
                path.c_str());
    }
    m_SoundTable.push_back(std::move(entry));
  }
}

void CSystemData::LoadVoiceTypeTable(const std::string& path) {
  m_VoiceTypeTable.clear();
  CTextReader reader;
  if (!reader.Load(path)) return;
  std::string f[2];
  bool more = reader.ReadFields(2, f);
  while (more) {
    if (f[0] != "#type") {
      more = reader.ReadFields(2, f);
      continue;
    }
    VoiceTypeEntry entry;
    entry.type = Decimal(f[1]);
    std::string prefix[1];
    while ((more = reader.ReadFields(1, prefix)) && prefix[0] != "##") entry.prefixes.push_back(prefix[0]);
    m_VoiceTypeTable.push_back(std::move(entry));
    if (more) more = reader.ReadFields(2, f);
  }
}
