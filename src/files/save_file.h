// Whole-file reads and replacing writes of packed save files on disk. Saves never
// come from pack archives.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Reads a whole disk file.
bool ReadDiskFile(const std::string& path, std::vector<uint8_t>& data);

// Called after the new contents are written to "<path>.tmp" and closed, before the
// rename; a false answer stops the save there (tests use it to stand for a crash).
typedef bool (*SaveBeforeReplaceHook)(const std::string& tmpPath);

// Writes data to "<path>.tmp", flushes and closes it, then renames it over path
// and syncs the folder, so that a power loss keeps the new name. False on any
// failure; the previous file at path stays whole until the rename.
bool WriteDiskFileReplacing(const std::string& path, const void* data, uint32_t size,
                            SaveBeforeReplaceHook hook = nullptr);

// The hook WriteDiskFileReplacing uses when its caller passes none (null: no
// hook); tests stop a whole game's save there. Not locked: set it before the
// saving threads run.
void SetDefaultSaveBeforeReplaceHook(SaveBeforeReplaceHook hook);

// Saves a slot's data and its thumbnail as one: writeThumbnail writes the
// picture to "<thumbnailPath>.tmp", then writeData writes the data (itself
// replacing its file whole), then the picture replaces the thumbnail. When the
// data cannot be written, neither file changes; when only the picture cannot,
// the old thumbnail is deleted, so the slot never shows a picture of another
// game. Each failure is logged. True when the data was written.
typedef std::function<bool(const std::string& path)> SlotFileWriter;
bool SaveSlotFiles(const std::string& dataPath, const SlotFileWriter& writeData, const std::string& thumbnailPath,
                   const SlotFileWriter& writeThumbnail);

// Deletes the "<name>.tmp" files a save interrupted by a crash or a kill left in
// folder (files only; folders and other names stay). Each is logged; the count
// deleted is returned.
int RemoveStaleSaveFiles(const std::string& folder);

// Creates the folder of path and its parents (nothing for a bare file name).
bool MakeParentDirectories(const std::string& path);
