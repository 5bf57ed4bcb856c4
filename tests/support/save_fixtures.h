// Save-file fixtures: plain record bytes packed into a save file exactly as the
// engine writes it (one packed blob), or raw bytes written as they are.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Packs plain bytes into a blob and writes it to path. False when either fails.
bool WritePackedSaveFile(const std::string& path, const std::vector<uint8_t>& plain);
// Writes bytes to path unchanged.
bool WriteRawFile(const std::string& path, const std::vector<uint8_t>& bytes);
// Reads a whole file; empty when missing.
std::vector<uint8_t> ReadRawFile(const std::string& path);
// Reads a packed save file back into plain bytes; false when it does not unpack.
bool ReadPackedSaveFile(const std::string& path, std::vector<uint8_t>& plain);
