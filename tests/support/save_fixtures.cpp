#include "support/save_fixtures.h"

#include "pack/pack_writer.h"

bool WritePackedSaveFile(const std::string& path, const std::vector<uint8_t>& plain) {
  pack::Bytes blob;
  if (!pack::PackBlob(plain.data(), plain.size(), blob)) return false;
  return pack::WriteFile(path, blob);
}

bool WriteRawFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  return pack::WriteFile(path, bytes);
}

std::vector<uint8_t> ReadRawFile(const std::string& path) {
  pack::Bytes data;
  if (!pack::ReadFile(path, data)) data.clear();
  return data;
}

bool ReadPackedSaveFile(const std::string& path, std::vector<uint8_t>& plain) {
  pack::Bytes blob;
  if (!pack::ReadFile(path, blob)) return false;
  return pack::UnpackBlob(blob, plain);
}
