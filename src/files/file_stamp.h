// What the file layer can see of a file or folder without opening it: its size
// and its write and status-change times. Caches of what was found on disk keep a
// stamp and trust what they hold only while a new stamp equals it.
//
// A file system gives times of coarse grain (a clock tick, up to two seconds on
// some), so two changes close together can leave the same stamp. A stamp whose
// write time is less than kStampSettleTime100ns before now is not settled: a
// change to come could still give the same stamp, so it vouches for nothing.
// Any thread may call these.
#pragma once

#include <cstdint>
#include <string>

struct FileStamp {
  uint64_t size = 0;
  uint64_t writeTime = 0;   // 100 ns units since 1601, as file times
  uint64_t changeTime = 0;  // the host's status-change time, same units
  bool isFolder = false;

  bool operator==(const FileStamp& other) const {
    return size == other.size && writeTime == other.writeTime && changeTime == other.changeTime &&
           isFolder == other.isFolder;
  }
  bool operator!=(const FileStamp& other) const { return !(*this == other); }
};

// Three seconds: past the coarsest file-time grain (two seconds) and a tick.
constexpr uint64_t kStampSettleTime100ns = 30000000ull;

class CWin32File;

// The stamp of a full path; false when nothing is there.
bool GetFileStamp(const std::string& fullPath, FileStamp& stamp);
// The stamp of an open file (a file, never a folder); false without a handle.
bool GetFileStamp(CWin32File& file, FileStamp& stamp);
// The write time lies far enough in the past (see above).
bool IsStampSettled(const FileStamp& stamp);
