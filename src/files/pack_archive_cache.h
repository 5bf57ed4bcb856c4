// Archives kept open between the opens of their entries, with what was read of
// them: the header, and the parsed index of a directory archive or the entry of a
// single-file archive. A kept archive is used while the stamp (file_stamp.h: size,
// write and change times) of its folder is the one it was read with, so the name
// still leads to the open file, and that file's own stamp, read through the handle,
// is unchanged too; otherwise it is read again. An archive whose stamps are not
// settled is read for that open only and not kept. Archives
// with a bad header, or a single-file archive with a bad entry, are never kept,
// so each open attempt reads and logs them as before; a kept directory archive
// whose index is damaged logs the fault on each lookup that reaches it
// (FindPackIndexEntry).
//
// Any thread may call. The table has its own lock, never held across a disk call;
// each archive has a lock of its own around its file position (ReadAt), so two
// readers never share one. A kept archive stays alive while a reader holds it,
// even when the table drops or replaces it meanwhile.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "files/disk_file.h"
#include "files/pack_format.h"

class CPackArchive {
 public:
  PackKind kind = kPackKindNone;
  uint32_t fileSize = 0;
  PackHeader header;
  // "4A"
  PackIndex index;
  // "4S": the stored name up to its NUL, and where the blob lies.
  std::string storedName;
  PackEntryLocation single;

  // Reads size bytes at offset; false when the seek or the read fails.
  bool ReadAt(uint32_t offset, void* buffer, uint32_t size);

 private:
  friend std::shared_ptr<CPackArchive> OpenPackArchive(const std::string&, PackKind, const char*, int&);
  std::mutex m_Lock;
  CWin32File m_File;
};

// The archive at a full path, read as the given kind. Null when it cannot be used;
// failure then says how: 0 it cannot be opened or read, -1 its header (or the
// entry of a single-file archive) is damaged, which is logged, the header with
// who naming the caller.
std::shared_ptr<CPackArchive> OpenPackArchive(const std::string& fullPath, PackKind kind, const char* who,
                                              int& failure);

// Closes every kept archive (readers holding one keep it until they let go).
void ClearPackArchives();
