#include "files/system_data.h"

#include <algorithm>

#include "foundation/logger.h"

CSystemData::CSystemData()
    : ConfigData(kConfigData),
      GlobalData(kGlobalData),
      GlobalString(kGlobalStrings),
      m_CgFlags(kCgFlags),
      m_SpareFlags(kSpareFlags),
      m_SoundFlags(kSoundFlags) {
  LoadTables();
  LoadWindowSettings();
}

CSystemData& CSystemData::operator=(const CSystemData& other) {
  CopyFrom(other);
  return *this;
}

void CSystemData::CopyFrom(const CSystemData& other) {
  if (&other == this) return;
  ConfigData = other.ConfigData;
  GlobalData = other.GlobalData;
  GlobalString = other.GlobalString;
  m_CgFlags = other.m_CgFlags;
  m_SpareFlags = other.m_SpareFlags;
  m_SoundFlags = other.m_SoundFlags;
}

void CSystemData::Serialize(CArchive& archive) {
  for (int32_t& v : ConfigData) archive.Transfer(v);
  for (int32_t& v : GlobalData) archive.Transfer(v);
  for (std::string& s : GlobalString) archive.Transfer(s);
  for (int32_t& v : m_CgFlags) archive.Transfer(v);
  for (int32_t& v : m_SpareFlags) archive.Transfer(v);
  for (int32_t& v : m_SoundFlags) archive.Transfer(v);
}

void CSystemData::ResetSettings() {
  std::fill(ConfigData.begin(), ConfigData.end(), 0);
  ConfigData[1] = 1;
  ConfigData[2] = 1;
  ConfigData[4] = 50;
  ConfigData[5] = 50;
  ConfigData[6] = 100;
  ConfigData[8] = 80;
  ConfigData[9] = 100;
  ConfigData[10] = 80;
  ConfigData[12] = 100;
  ConfigData[13] = 1;
  ConfigData[14] = 1;
  ConfigData[15] = 2;
  for (int i = 100; i < 200; ++i) ConfigData[i] = 100;
}

void CSystemData::ResetAll() {
  ResetSettings();
  std::fill(GlobalData.begin(), GlobalData.end(), 0);
  for (std::string& s : GlobalString) s.clear();
  std::fill(m_SpareFlags.begin(), m_SpareFlags.end(), 0);
  std::fill(m_CgFlags.begin(), m_CgFlags.end(), 1);
  std::fill(m_SoundFlags.begin(), m_SoundFlags.end(), 1);
  m_SoundFlags[2] = 0;
  m_SoundFlags[4] = 0;
  m_SoundFlags[5] = 0;
  m_SoundFlags[10] = 0;
}

int32_t CSystemData::GetCgViewCount() const {
  int32_t largest = 0;
  bool any = false;
  for (const CgViewEntry& e : m_CgTable) {
    if (!any || e.page > largest) largest = e.page;
    any = true;
  }
  return any ? largest + 1 : 1;
}

int32_t CSystemData::CountCgViewEntries(int32_t page) const {
  return static_cast<int32_t>(
      std::count_if(m_CgTable.begin(), m_CgTable.end(), [page](const CgViewEntry& e) { return e.page == page; }));
}

int32_t CSystemData::CountPlayViewEntries(int32_t page) const {
  return static_cast<int32_t>(std::count_if(m_PlayTable.begin(), m_PlayTable.end(),
                                            [page](const PlayViewEntry& e) { return e.page == page; }));
}

void CSystemData::SetCgSeen(const std::string& imageName) {
  for (const CgViewEntry& e : m_CgTable) {
    for (const CgViewItem& item : e.items) {
      const std::string& name = item.image2.empty() ? item.image1 : item.image2;
      if (name != imageName) continue;
      if (item.flagIndex < 0 || item.flagIndex >= kCgFlags) {
        LogPrintf("CSystemData::SetCgSeen() CGフラグの番号が範囲外です。[%s][%d]", imageName.c_str(),
                  item.flagIndex);
        continue;
      }
      m_CgFlags[item.flagIndex] = 1;
    }
  }
}

void CSystemData::SetSoundHeard(const std::string& name) {
  for (size_t k = 0; k < m_SoundTable.size(); ++k) {
    if (m_SoundTable[k].name != name) continue;
    if (k >= static_cast<size_t>(kSoundFlags)) {
      LogPrintf("CSystemData::SetSoundHeard() サウンドフラグの番号が範囲外です。[%s][%lu]", name.c_str(),
                static_cast<unsigned long>(k));
      continue;
    }
    m_SoundFlags[k] = 1;
  }
}

bool CSystemData::IsSoundViewEmpty() const {
  const size_t n = std::min(m_SoundTable.size(), static_cast<size_t>(kSoundFlags));
  for (size_t k = 0; k < n; ++k) {
    if (m_SoundFlags[k] != 0) return false;
  }
  return true;
}

int32_t CSystemData::GetVoiceType(const std::string& voicePath) const {
  std::string name = voicePath;
  if (name.compare(0, 6, "voice\\") == 0) name.erase(0, 6);
  for (const VoiceTypeEntry& e : m_VoiceTypeTable) {
    for (const std::string& prefix : e.prefixes) {
      if (name.size() >= prefix.size() && name.compare(0, prefix.size(), prefix) == 0) return e.type;
    }
  }
  return 0;
}

void CSystemData::AddListener(ISystemDataListener* listener) {
  if (listener == nullptr) return;
  if (std::find(m_Listeners.begin(), m_Listeners.end(), listener) == m_Listeners.end()) {
    m_Listeners.push_back(listener);
  }
}

void CSystemData::RemoveListener(ISystemDataListener* listener) {
  if (listener == nullptr) return;
  auto it = std::find(m_Listeners.begin(), m_Listeners.end(), listener);
  if (it == m_Listeners.end()) return;
  // While a notification walks the list its slots stay where they are: the
  // entry is only cleared, and the walk skips it.
  if (m_Notifying > 0) {
    *it = nullptr;
  } else {
    m_Listeners.erase(it);
  }
}

void CSystemData::NotifyChanged() {
  // Every listener present now and not removed before its turn is told once;
  // listeners added meanwhile are told from the next notification on.
  ++m_Notifying;
  const size_t count = m_Listeners.size();
  for (size_t i = 0; i < count; ++i) {
    if (ISystemDataListener* l = m_Listeners[i]) l->OnSystemDataChanged(*this);
  }
  if (--m_Notifying == 0) {
    m_Listeners.erase(std::remove(m_Listeners.begin(), m_Listeners.end(), nullptr), m_Listeners.end());
  }
}
