// pack: makes and reads KIVOPACK archives.
//   pack create <folder> <archive.pak>   pack a folder into a directory archive
//   pack single <file> [<output folder>] pack one file into its single-file archive
//   pack list <archive.pak>              list the entries of an archive
//   pack extract <archive.pak> <folder>  unpack every entry into a folder
// The keys are settings: --entry-seed=N, --entry-prime=N, --scramble-seed=N,
// --scramble-shift=N and --scramble-length=N (decimal or 0x hex) override the defaults.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "files/pack_keys.h"
#include "pack/pack_writer.h"

namespace {

// Returns 2 so that callers can return it directly; 1 is kept for a command that ran and failed.
int Usage() {
  std::fprintf(stderr,
               "usage: pack [key options] create <folder> <archive.pak>\n"
               "       pack [key options] single <file> [<output folder>]\n"
               "       pack [key options] list <archive.pak>\n"
               "       pack [key options] extract <archive.pak> <folder>\n"
               "key options: --entry-seed=N --entry-prime=N --scramble-seed=N --scramble-shift=N "
               "--scramble-length=N\n");
  return 2;
}

// Sets one key from "--name=value"; false for a missing "=", an unknown name or trailing
// characters after the number.
bool ParseOption(const std::string& arg, PackKeySettings& keys) {
  const size_t eq = arg.find('=');
  if (eq == std::string::npos) return false;
  const std::string name = arg.substr(0, eq);
  char* end = nullptr;
  // Base 0 reads the prefix: 0x means hex, and a leading 0 means octal, so 010 is 8.
  const unsigned long v = std::strtoul(arg.c_str() + eq + 1, &end, 0);
  if (end == nullptr || *end != '\0') return false;
  if (name == "--entry-seed") {
    keys.entrySeed = static_cast<uint32_t>(v);
  } else if (name == "--entry-prime") {
    keys.entryPrime = static_cast<uint32_t>(v);
  } else if (name == "--scramble-seed") {
    // Only the low byte is kept: 0x1FF becomes 0xFF.
    keys.scrambleSeed = static_cast<uint8_t>(v);
  } else if (name == "--scramble-shift") {
    keys.scrambleShift = static_cast<uint32_t>(v);
  } else if (name == "--scramble-length") {
    keys.scrambleLength = static_cast<uint32_t>(v);
  } else {
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  PackKeySettings keys;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Options may stand anywhere, even after the command, and never count as its arguments. The
    // first one that does not parse ends the run.
    if (a.rfind("--", 0) == 0) {
      if (!ParseOption(a, keys)) return Usage();
    } else {
      args.push_back(a);
    }
  }
  // The keys must be in place before any command touches an archive. They are not written into it,
  // so reading needs the same options as packing did.
  SetPackKeySettings(keys);
  if (args.empty()) return Usage();
  const std::string& command = args[0];
  std::string error;
  // A command counts as recognised only with the right number of arguments; otherwise control
  // falls through to the usage text at the end.
  if (command == "create" && args.size() == 3) {
    std::vector<std::string> names;
    if (!pack::PackFolder(args[1], args[2], error, &names)) {
      std::fprintf(stderr, "pack: %s\n", error.c_str());
      return 1;
    }
    std::printf("%s: %zu entries\n", args[2].c_str(), names.size());
    return 0;
  }
  if (command == "single" && (args.size() == 2 || args.size() == 3)) {
    namespace fs = std::filesystem;
    const fs::path file(args[1]);
    pack::Bytes plain;
    // An empty file is refused here because PackBlob accepts no empty input.
    if (!pack::ReadFile(file.string(), plain) || plain.empty()) {
      std::fprintf(stderr, "pack: cannot read %s (not a file, or empty)\n", file.string().c_str());
      return 1;
    }
    pack::Entry entry;
    // The entry keeps the bare file name, without its folder, in Shift-JIS.
    if (!pack::Utf8ToSjis(file.filename().string(), entry.name) ||
        !pack::PackBlob(plain.data(), plain.size(), entry.blob)) {
      std::fprintf(stderr, "pack: cannot pack %s\n", file.string().c_str());
      return 1;
    }
    std::string archiveName;
    // The archive name is worked out from the Shift-JIS bytes, as non-ASCII characters in the
    // extension would give other digits in UTF-8. The UTF-8 name serves only when the result
    // cannot be converted back.
    if (!pack::SjisToUtf8(pack::SingleArchiveName(entry.name), archiveName)) {
      archiveName = pack::SingleArchiveName(file.filename().string());
    }
    // Without an output folder the archive lands beside its source; a bare file name has an empty
    // parent, which means the current folder.
    const fs::path folder = args.size() == 3 ? fs::path(args[2]) : file.parent_path();
    const fs::path out = folder / archiveName;
    if (!pack::WriteFile(out.string(), pack::BuildSingleArchive(entry))) {
      std::fprintf(stderr, "pack: cannot write %s\n", out.string().c_str());
      return 1;
    }
    std::printf("%s\n", out.string().c_str());
    return 0;
  }
  if (command == "list" && args.size() == 2) {
    pack::Bytes archive;
    if (!pack::ReadFile(args[1], archive)) {
      std::fprintf(stderr, "pack: cannot read %s (not a file)\n", args[1].c_str());
      return 1;
    }
    bool single = false;
    std::vector<pack::ListedEntry> entries;
    if (!pack::ListArchive(archive, single, entries, error)) {
      std::fprintf(stderr, "pack: %s: %s\n", args[1].c_str(), error.c_str());
      return 1;
    }
    for (const pack::ListedEntry& e : entries) {
      std::string name;
      // A name that does not convert is printed as its raw bytes, so the entry still appears.
      if (!pack::SjisToUtf8(e.name, name)) name = e.name;
      // The size is that of the stored blob, not of the unpacked file.
      std::printf("%s\t%u\n", name.c_str(), e.size);
    }
    return 0;
  }
  if (command == "extract" && args.size() == 3) {
    if (!pack::ExtractArchive(args[1], args[2], error)) {
      std::fprintf(stderr, "pack: %s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  return Usage();
}
