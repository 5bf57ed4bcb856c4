#include "files/file_stamp.h"

#include "files/disk_file.h"
#include "platform/win32/file_api.h"

namespace {

uint64_t ToUnits(const FILETIME& t) {
  return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

}  // namespace

bool GetFileStamp(const std::string& fullPath, FileStamp& stamp) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(fullPath.c_str(), GetFileExInfoStandard, &data)) return false;
  stamp.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  stamp.writeTime = ToUnits(data.ftLastWriteTime);
  stamp.changeTime = ToUnits(data.ftCreationTime);
  stamp.isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  return true;
}

bool GetFileStamp(CWin32File& file, FileStamp& stamp) {
  FILETIME change, write;
  uint64_t size = 0;
  if (!file.GetSizeAndTimes(size, change, write)) return false;
  stamp.size = size;
  stamp.writeTime = ToUnits(write);
  stamp.changeTime = ToUnits(change);
  stamp.isFolder = false;
  return true;
}

bool IsStampSettled(const FileStamp& stamp) {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const uint64_t n = ToUnits(now);
  return n >= stamp.writeTime && n - stamp.writeTime >= kStampSettleTime100ns;
}
