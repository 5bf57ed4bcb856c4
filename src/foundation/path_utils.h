// Paths and folders of the program, in Shift-JIS with backslashes, limited to
// MAX_PATH where a system call fills a buffer.
#pragma once

#include <string>

#include "platform/win32/win_types.h"

// True when the path begins with two backslashes or holds a ":" (outside
// two-byte characters); false for paths shorter than 2 bytes.
bool IsAbsolutePath(const std::string& p);
// Absolute paths are normalised (slashes, repeated backslashes); relative ones
// are resolved against the current directory. Empty for an empty path.
std::string GetFullPath(const std::string& p);
// The path before its last backslash that follows some other character and is
// not the last character; without one, the normalised path itself.
std::string GetPathDirectory(const std::string& p);
// directory = drive + folder without its trailing backslash, fileName = name + extension.
void SplitPath(const std::string& p, std::string& directory, std::string& fileName);
// name without extension, extension without its dot.
void SplitFileName(const std::string& p, std::string& name, std::string& extension);

std::string GetModulePath();
std::string GetModuleDirectory();
// True when path, with its "." and ".." components resolved against the current
// directory, lies strictly inside the program directory (compared without regard
// to ASCII case): the rule for every file a script or a save names. False for an
// empty path or one that cannot be resolved.
bool IsInsideProgramDirectory(const std::string& path);
bool SetCurrentDir(const std::string& p);
// True when the folder was made or already exists.
bool CreateDir(const std::string& p);
// Makes every missing folder of the path, from the top down.
bool MakeDirectories(const std::string& p);

// The folder of a CSIDL_ value; empty on failure.
std::string GetSpecialFolderPath(int csidl);
// The per-user application-data folder joined with the setting "UserDataDirectory".
// Empty (and logged) when the application-data folder cannot be had: callers then
// write nothing rather than under the drive's root.
std::string GetUserDataDirectory();

// How the foundation reads a string setting (the application environment installs
// its settings map here). Without a reader every setting reads as empty.
typedef std::string (*SettingStringReader)(const char* key);
void SetSettingStringReader(SettingStringReader reader);
std::string ReadSettingString(const char* key);

// The file-open dialog; the chosen path, or empty when cancelled.
std::string ShowOpenFileDialog(HWND owner, const std::string& filter, const std::string& defaultExtension,
                               const std::string& initialDirectory, const std::string& initialFileName,
                               const std::string& title);
