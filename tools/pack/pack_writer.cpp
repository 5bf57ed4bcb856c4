/*
 * Builds, lists and unpacks archives that are held whole in memory. An archive is a header, an
 * index (or a single name record) and then the packed blobs. Offsets and sizes are XORed with a
 * key computed from the entry's name, so names are read before the numbers can be. PackFolder and
 * ExtractArchive join the file, name and blob helpers into whole operations, with names stored in
 * Shift-JIS and handled as UTF-8 outside. Writer and reader must use the same key settings.
 */
#include "pack/pack_writer.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "files/pack_format.h"
#include "files/pack_keys.h"
#include "files/packed_buffer.h"

namespace pack {

namespace {

// Low byte first; GetU32 is its inverse.
void PutU32(Bytes& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 24));
}

// Writes 14 bytes: 8 of magic, the "4", the kind and the length. The builders compute offsets from
// kPackHeaderSize, so the two must agree.
void PutHeader(Bytes& out, char kind, uint32_t length) {
  out.insert(out.end(), kPackMagic, kPackMagic + 8);
  out.push_back('4');
  out.push_back(static_cast<uint8_t>(kind));
  PutU32(out, length);
}

// The caller must make sure that four bytes can be read at p.
uint32_t GetU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

bool Convert(const char* to, const char* from, const std::string& in, std::string& out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // out is emptied before in is read, so the two must be different strings.
  out.clear();
  // Sized so that one iconv call can take the whole input; running out of room would count as a
  // failure.
  std::string buffer(in.size() * 4 + 16, '\0');
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = buffer.data();
  size_t dstLeft = buffer.size();
  const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  // Also taken for input that is malformed or has no form in the target encoding; out is then left
  // empty.
  if (r == static_cast<size_t>(-1)) return false;
  out.assign(buffer.data(), buffer.size() - dstLeft);
  return true;
}

}  // namespace

bool PackBlob(const void* data, size_t size, Bytes& blob, int level) {
  blob.clear();
  // The packed buffer takes a 32-bit size, and empty input is refused.
  if (size == 0 || size > 0xFFFFFFFFu) return false;
  CPackedBuffer buffer;
  buffer.SetPlain(data, static_cast<uint32_t>(size));
  if (!buffer.Pack(level)) return false;
  blob.assign(buffer.GetPackedData(), buffer.GetPackedData() + buffer.GetPackedSize());
  return true;
}

bool UnpackBlob(const Bytes& blob, Bytes& plain) {
  plain.clear();
  if (blob.size() > 0xFFFFFFFFu) return false;
  // SetPacked gets a private copy, so the caller's const blob cannot be altered.
  Bytes copy = blob;
  CPackedBuffer buffer;
  buffer.SetPacked(copy.data(), static_cast<uint32_t>(copy.size()));
  if (!buffer.Unpack()) return false;
  plain.assign(buffer.GetData(), buffer.GetData() + buffer.GetUnpackedSize());
  return true;
}

Bytes BuildDirectoryArchive(const std::vector<Entry>& entries) {
  // Four bytes for the first name length; each entry then adds its name, a terminator, 8 bytes of
  // offset and size, and the next name's length. One entry called "a.txt" makes 4 + 5 + 1 + 8 + 4
  // = 22.
  uint32_t indexSize = 4;
  for (const Entry& e : entries) indexSize += static_cast<uint32_t>(e.name.size()) + 1 + 8 + 4;
  Bytes out;
  PutHeader(out, 'A', indexSize);
  uint32_t offset = kPackHeaderSize + indexSize;
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    if (i == 0) PutU32(out, static_cast<uint32_t>(e.name.size()) + 1);
    out.insert(out.end(), e.name.begin(), e.name.end());
    out.push_back(0);
    // The key is taken from the name without its terminator; ListArchive must compute it from the
    // same bytes.
    const uint32_t key = ComputeEntryKey(e.name);
    PutU32(out, offset ^ key);
    PutU32(out, static_cast<uint32_t>(e.blob.size()) ^ key);
    offset += static_cast<uint32_t>(e.blob.size());
    // Each record ends with the length of the next name, terminator included, and zero closes the
    // index.
    PutU32(out, i + 1 < entries.size() ? static_cast<uint32_t>(entries[i + 1].name.size()) + 1 : 0);
  }
  if (entries.empty()) PutU32(out, 0);
  // Blobs must follow in the order in which the offsets were counted.
  for (const Entry& e : entries) out.insert(out.end(), e.blob.begin(), e.blob.end());
  return out;
}

Bytes BuildSingleArchive(const Entry& entry) {
  Bytes out;
  const uint32_t nameLength = static_cast<uint32_t>(entry.name.size()) + 1;
  PutHeader(out, 'S', nameLength);
  out.insert(out.end(), entry.name.begin(), entry.name.end());
  out.push_back(0);
  const uint32_t key = ComputeEntryKey(entry.name);
  // The header's length covers only the name and terminator, so the 8 bytes of offset and size are
  // added here.
  PutU32(out, (kPackHeaderSize + nameLength + 8) ^ key);
  PutU32(out, static_cast<uint32_t>(entry.blob.size()) ^ key);
  out.insert(out.end(), entry.blob.begin(), entry.blob.end());
  return out;
}

std::string SingleArchiveName(const std::string& fileName) {
  const size_t dot = fileName.rfind('.');
  std::string base = dot == std::string::npos ? fileName : fileName.substr(0, dot);
  const std::string ext = dot == std::string::npos ? std::string() : fileName.substr(dot + 1);
  // Each extension byte becomes its signed decimal value: "face.bmp" gives "face98109112.pak", and
  // a byte of 0x82 gives -126.
  for (char c : ext) base += std::to_string(static_cast<int>(static_cast<signed char>(c)));
  return base + ".pak";
}

// Fills entries with decoded offsets and sizes. After a failure, entries may still hold those read
// before the damage.
bool ListArchive(const Bytes& archive, bool& single, std::vector<ListedEntry>& entries, std::string& error) {
  entries.clear();
  PackHeader header;
  if (!ParsePackHeader(archive.data(), static_cast<uint32_t>(archive.size()), header)) {
    error = "not a KIVOPACK archive";
    return false;
  }
  if (!CheckPackHeader(header, archive.size(), "archive")) {
    error = "damaged header";
    return false;
  }
  single = header.kind == kPackKindSingle;
  const uint8_t* body = archive.data() + kPackHeaderSize;
  auto add = [&](const char* name, size_t length, uint32_t storedOffset, uint32_t storedSize) {
    ListedEntry e;
    e.name.assign(name, length);
    const uint32_t key = ComputeEntryKey(e.name);
    e.offset = storedOffset ^ key;
    e.size = storedSize ^ key;
    // Added in 64 bits so that two large 32-bit values cannot wrap round and pass the test.
    if (static_cast<uint64_t>(e.offset) + e.size > archive.size()) {
      error = "entry outside the archive";
      return false;
    }
    entries.push_back(e);
    return true;
  };
  if (single) {
    const char* name = reinterpret_cast<const char*>(body);
    return add(name, strnlen(name, header.length), GetU32(body + header.length),
               GetU32(body + header.length + 4));
  }
  uint64_t pos = 0;
  const uint32_t n = header.length;
  while (true) {
    if (pos + 4 > n) {
      error = "index cut short";
      return false;
    }
    const uint32_t length = GetU32(body + pos);
    pos += 4;
    // Zero is the normal end of the index; running out of bytes first is an error.
    if (length == 0) return true;
    // The name and the 8 bytes after it must lie inside the index before they are read.
    if (pos + length + 8 > n) {
      error = "index entry outside the index";
      return false;
    }
    const char* name = reinterpret_cast<const char*>(body + pos);
    const size_t nameLength = strnlen(name, length);
    // strnlen returns the full length when it finds no zero byte.
    if (nameLength == length) {
      error = "entry name without terminator";
      return false;
    }
    if (!add(name, nameLength, GetU32(body + pos + length), GetU32(body + pos + length + 4))) return false;
    pos += static_cast<uint64_t>(length) + 8;
  }
}

bool ReadFile(const std::string& path, Bytes& data) {
  // A folder opens as a stream and fails only on the first read (with an
  // exception from the stream buffer): refuse anything that is not a file.
  std::error_code ec;
  // With an error code, a missing path gives false instead of an exception.
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool WriteFile(const std::string& path, const Bytes& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  // Flushing before the test brings out errors that would otherwise stay hidden in the buffer.
  return static_cast<bool>(out.flush());
}

bool Utf8ToSjis(const std::string& in, std::string& out) {
  return Convert("CP932", "UTF-8", in, out);
}

bool SjisToUtf8(const std::string& in, std::string& out) {
  return Convert("UTF-8", "CP932", in, out);
}

bool PackFolder(const std::string& folder, const std::string& archivePath, std::string& error,
                std::vector<std::string>* packedNames) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    error = "not a folder: " + folder;
    return false;
  }
  std::vector<fs::path> files;
  // A walk error ends the loop just as reaching the end does; the check of ec after it tells them
  // apart.
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->is_regular_file()) files.push_back(it->path());
  }
  if (ec) {
    error = "cannot walk " + folder + ": " + ec.message();
    return false;
  }
  // Directory order is unspecified; sorting gives the same folder the same entry order.
  std::sort(files.begin(), files.end());
  std::vector<Entry> entries;
  for (const fs::path& file : files) {
    std::string relative = fs::relative(file, folder).generic_string();
    // Stored names use backslashes; ExtractArchive turns them back.
    std::replace(relative.begin(), relative.end(), '/', '\\');
    Entry e;
    if (!Utf8ToSjis(relative, e.name)) {
      error = "name has no Shift-JIS form: " + relative;
      return false;
    }
    Bytes plain;
    if (!ReadFile(file.string(), plain)) {
      error = "cannot read " + file.string();
      return false;
    }
    if (plain.empty()) {
      error = "cannot pack an empty file: " + file.string();
      return false;
    }
    if (!PackBlob(plain.data(), plain.size(), e.blob)) {
      error = "cannot pack " + file.string();
      return false;
    }
    if (packedNames) packedNames->push_back(relative);
    entries.push_back(std::move(e));
  }
  const Bytes archive = BuildDirectoryArchive(entries);
  // Stored offsets are 32-bit. The test comes before writing, so no oversized file is created.
  if (archive.size() > 0xFFFFFFFFu) {
    error = "archive larger than 4 GiB";
    return false;
  }
  if (!WriteFile(archivePath, archive)) {
    error = "cannot write " + archivePath;
    return false;
  }
  return true;
}

// Unpacks entries in index order and stops at the first failure, leaving the files already
// written.
bool ExtractArchive(const std::string& archivePath, const std::string& folder, std::string& error) {
  namespace fs = std::filesystem;
  Bytes archive;
  if (!ReadFile(archivePath, archive)) {
    error = "cannot read " + archivePath + " (not a file)";
    return false;
  }
  bool single = false;
  std::vector<ListedEntry> entries;
  if (!ListArchive(archive, single, entries, error)) return false;
  for (const ListedEntry& e : entries) {
    std::string name;
    if (!SjisToUtf8(e.name, name)) name = e.name;
    std::replace(name.begin(), name.end(), '\\', '/');
    // relative_path drops any root, so an absolute name is still placed under the folder.
    const fs::path target = fs::path(folder) / fs::path(name).relative_path();
    // Names never climb out of the target folder.
    if (target.lexically_normal().string().rfind(fs::path(folder).lexically_normal().string(), 0) != 0 ||
        name.find("..") != std::string::npos) {
      error = "entry name leaves the folder: " + name;
      return false;
    }
    // ListArchive has already checked that this range lies inside the archive.
    Bytes blob(archive.begin() + e.offset, archive.begin() + e.offset + e.size);
    Bytes plain;
    if (!UnpackBlob(blob, plain)) {
      error = "cannot unpack " + name;
      return false;
    }
    std::error_code ec;
    // A failure here is not reported on its own; it shows up when WriteFile cannot open the
    // target.
    fs::create_directories(target.parent_path(), ec);
    if (!WriteFile(target.string(), plain)) {
      error = "cannot write " + target.string();
      return false;
    }
  }
  return true;
}

}  // namespace pack
