#include "files/save_file.h"

#include "files/disk_file.h"
#include "foundation/logger.h"
#include "foundation/path_utils.h"
#include "foundation/sjis_string.h"
#include "platform/win32/file_api.h"

bool ReadDiskFile(const std::string& path, std::vector<uint8_t>& data) {
  data.clear();
  CDiskFile file;
  if (!file.Open(path.c_str())) return false;
  const uint32_t size = file.GetSize();
  if (size == 0xFFFFFFFFu) return false;
  data.resize(size);
  if (size != 0 && file.Read(data.data(), size, 1) != 1) {
    data.clear();
    return false;
  }
  return true;
}

namespace {
SaveBeforeReplaceHook g_DefaultHook = nullptr;
}  // namespace

void SetDefaultSaveBeforeReplaceHook(SaveBeforeReplaceHook hook) { g_DefaultHook = hook; }

bool WriteDiskFileReplacing(const std::string& path, const void* data, uint32_t size,
                            SaveBeforeReplaceHook hook) {
  if (hook == nullptr) hook = g_DefaultHook;
  const std::string tmp = path + ".tmp";
  CDiskFile file;
  if (!file.Create(tmp.c_str(), true)) {
    LogPrintf("error：ファイルの作成に失敗しました。<%s> [WriteDiskFileReplacing()]", tmp.c_str());
    return false;
  }
  const bool written = size == 0 || file.Write(data, size, 1) == 1;
  const bool flushed = written && file.Flush();
  file.Close();
  if (!written || !flushed) {
    LogPrintf("error：ファイルの書き込みに失敗しました。<%s> [WriteDiskFileReplacing()]", tmp.c_str());
    DeleteFileA(tmp.c_str());
    return false;
  }
  if (hook != nullptr && !hook(tmp)) return false;
  if (!MoveFileExA(tmp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    LogPrintf("error：ファイルの置き換えに失敗しました。<%s> [WriteDiskFileReplacing()]", path.c_str());
    DeleteFileA(tmp.c_str());
    return false;
  }
  return true;
}

bool SaveSlotFiles(const std::string& dataPath, const SlotFileWriter& writeData, const std::string& thumbnailPath,
                   const SlotFileWriter& writeThumbnail) {
  const std::string tmp = thumbnailPath + ".tmp";
  // The first save makes the folder, before the picture goes in.
  const bool pictured = MakeParentDirectories(tmp) && writeThumbnail && writeThumbnail(tmp);
  if (!writeData(dataPath)) {
    LogPrintf("SaveSlotFiles() セーブデータを書き込めませんでした。以前のデータを残します。<%s>", dataPath.c_str());
    DeleteFileA(tmp.c_str());
    return false;
  }
  if (pictured && MoveFileExA(tmp.c_str(), thumbnailPath.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  LogPrintf("SaveSlotFiles() サムネイルを書き込めませんでした。以前のサムネイルを削除します。<%s>", thumbnailPath.c_str());
  DeleteFileA(tmp.c_str());
  DeleteFileA(thumbnailPath.c_str());
  return true;
}

int RemoveStaleSaveFiles(const std::string& folder) {
  if (folder.empty()) return 0;
  const std::string pattern = CollapseBackslashes(folder + "\\*.tmp");
  std::vector<std::string> stale;
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA(pattern.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return 0;
  do {
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) stale.push_back(data.cFileName);
  } while (FindNextFileA(find, &data));
  FindClose(find);
  int removed = 0;
  for (const std::string& name : stale) {
    const std::string path = CollapseBackslashes(folder + "\\" + name);
    if (DeleteFileA(path.c_str())) {
      ++removed;
      LogPrintf("RemoveStaleSaveFiles() 中断された保存の一時ファイルを削除しました。<%s>", path.c_str());
    } else {
      LogPrintf("error：一時ファイルの削除に失敗しました。<%s> [RemoveStaleSaveFiles()]", path.c_str());
    }
  }
  return removed;
}

bool MakeParentDirectories(const std::string& path) {
  std::string directory, fileName;
  SplitPath(path, directory, fileName);
  if (directory.empty()) return true;
  return MakeDirectories(directory);
}
