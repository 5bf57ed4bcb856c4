// Writes the pack formats that the engine reads: packed blobs, directory archives
// ("4A") and single-file archives ("4S"), and reads an archive's entries back for
// listing and extracting. Used by the pack tool and by the tests' fixtures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pack {

using Bytes = std::vector<uint8_t>;

// Packs plain bytes into a blob (zlib level 9, trailer, scramble). An empty input
// cannot be packed.
bool PackBlob(const void* data, size_t size, Bytes& blob, int level = 9);
bool UnpackBlob(const Bytes& blob, Bytes& plain);

struct Entry {
  std::string name;  // Shift-JIS path relative to the archive's directory
  Bytes blob;        // the packed blob stored for it
};

// Builds a directory archive from the entries in order.
Bytes BuildDirectoryArchive(const std::vector<Entry>& entries);
// Builds a single-file archive holding one entry.
Bytes BuildSingleArchive(const Entry& entry);

// The single-file archive name of a file name: base name, the signed decimal
// values of the extension's bytes, ".pak" (x.bmp gives x98109112.pak).
std::string SingleArchiveName(const std::string& fileName);

struct ListedEntry {
  std::string name;
  uint32_t offset = 0;
  uint32_t size = 0;
};

// Reads the entries of an archive of either kind; false with a message in error
// when it is not a well-formed archive.
bool ListArchive(const Bytes& archive, bool& single, std::vector<ListedEntry>& entries, std::string& error);

bool ReadFile(const std::string& path, Bytes& data);
bool WriteFile(const std::string& path, const Bytes& data);

// Shift-JIS and UTF-8 conversion of names (the host's file names are UTF-8).
bool Utf8ToSjis(const std::string& in, std::string& out);
bool SjisToUtf8(const std::string& in, std::string& out);

// Packs every file below folder (names relative to it, with "\" separators) into
// a directory archive written to archivePath. Empty files are refused.
bool PackFolder(const std::string& folder, const std::string& archivePath, std::string& error,
                std::vector<std::string>* packedNames = nullptr);

// Extracts every entry of an archive into folder (names converted to UTF-8, "\" to "/").
bool ExtractArchive(const std::string& archivePath, const std::string& folder, std::string& error);

}  // namespace pack
