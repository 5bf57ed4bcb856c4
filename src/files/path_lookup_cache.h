// Whether a file or folder exists, for the lookups of the file front (the loose
// file, its single-file archive, the directory archives up the folders), kept
// between opens.
//
// An answer is kept with the stamp (file_stamp.h) of the folder that decides it:
// the nearest folder above the path that exists, which is the path's own folder
// whenever the path is there. Making, removing or renaming an entry in that folder
// changes its stamp, and the answer is then looked for on disk again; so checking
// a kept answer costs one stat of that folder. Only paths inside the program
// directory are kept, and only answers whose folder stamp is settled; anything
// else is looked for on disk each time, as CFileFinder::Exists does (wildcards
// included).
//
// Any thread may call. One lock guards the table; it is never held across a disk
// call.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "files/file_stamp.h"

// CFileFinder::Exists of a full path, answered from the table where it can be.
bool PathExistsCached(const std::string& fullPath);

// While one lives on a thread (one open: the loose file, the archives beside it
// and up the folders), each folder stamp that checks a kept answer is read once.
// Scopes nest; the stamps are forgotten when the outermost ends.
class CPathLookupScope {
 public:
  CPathLookupScope();
  ~CPathLookupScope();
  CPathLookupScope(const CPathLookupScope&) = delete;
  CPathLookupScope& operator=(const CPathLookupScope&) = delete;

  // The stamp of a folder read in the outermost scope of this thread, or read now.
  static bool GetFolderStamp(const std::string& folder, FileStamp& stamp);

 private:
  bool m_Outermost = false;
  std::vector<std::pair<std::string, FileStamp>> m_Stamps;
};

// The program directory (GetModuleDirectory), read once.
const std::string& GetProgramDirectoryCached();

// GetPathDirectory, without normalizing the path again when it already is
// (no "/" and no run of backslashes past its start).
std::string GetParentFolder(const std::string& path);
// CollapseBackslashes(ToBackslashes(path)), the same way.
std::string NormalizeBackslashes(const std::string& path);
// GetFullPath, the same way: a full path already normalized comes back as it is.
std::string FullPathOf(const std::string& path);

// A lower-cased (StringToLower) full path lies strictly inside the program directory.
bool IsLowerPathInsideProgramDirectory(const std::string& lowerPath);

// path lies strictly inside folder (compared without regard to ASCII case).
bool IsInsideFolder(const std::string& path, const std::string& folder);

// Forgets every kept answer.
void ClearPathAnswers();
