// Reading archive entries whole, beside zlib's own uncompress of the same streams
// into a ready buffer (the anchor). Three sets: many small entries (64 x 64 KiB, as
// a scene's pictures and scripts) and a few large ones (4 x 4 MiB, as a movie's
// sound or a full-screen picture set), and tiny ones (below). Each set is read through a directory
// archive entry (CZipArchiveFile) and through the file front (CFileHandle, which
// first looks for a loose file and a single-file archive). Bytes per second are of
// unpacked data, so each figure reads against the anchor of its set. A second
// line, BM_ReadAndUncompress, is the least a reader that unpacks with zlib pays:
// one pread of the entry's packed bytes from the archive file, then uncompress
// (the engine unpacks with libdeflate, packed_buffer.h). BM_ReadAndInflate is the
// same with libdeflate: what the engine's own reads cost beyond it is the path,
// archive and buffer work of an open, and the copy out of the entry.
#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <zlib.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "files/file_handle.h"
#include "files/pack_archive.h"
#include "files/pack_keys.h"
#include "pack/pack_writer.h"
#include "support/game_folder.h"

namespace {

struct EntrySet {
  std::string folder;               // the archive stands for this folder
  std::vector<std::string> paths;   // what the game asks for
  std::vector<pack::Bytes> plain;   // what each entry unpacks to
  std::vector<pack::Bytes> stream;  // the zlib stream of each entry, for the anchor
  std::vector<pack::ListedEntry> located;  // where each blob lies in the archive
  size_t largest = 0;
  size_t total = 0;
};

std::unique_ptr<GameFolder> g_Game;
EntrySet g_Small, g_Large, g_Tiny;

// Picture-like bytes: 32-bit pixels of a gradient that differs per entry, with
// noise in the low bits, so a stream packs to about a third, as game art does.
pack::Bytes MakePicture(size_t bytes, uint32_t seed) {
  pack::Bytes out(bytes);
  uint32_t noise = seed * 2654435761u + 1;
  const size_t width = 256;
  for (size_t i = 0; i + 4 <= bytes; i += 4) {
    const size_t pixel = i / 4;
    const size_t x = pixel % width, y = pixel / width;
    noise = noise * 1103515245u + 12345u;
    const uint32_t n = noise >> 28;
    out[i + 0] = static_cast<uint8_t>(x + seed + (n & 3));
    out[i + 1] = static_cast<uint8_t>(y * 3 + (n >> 2));
    out[i + 2] = static_cast<uint8_t>((x + y) / 2 + seed * 7);
    out[i + 3] = 0xFF;
  }
  return out;
}

void BuildSet(EntrySet& set, const std::string& folder, int count, size_t bytes) {
  set.folder = folder;
  std::vector<pack::Entry> entries;
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "pic\\e%02d.bmp", i);
    pack::Bytes plain = MakePicture(bytes, static_cast<uint32_t>(i + 1));
    pack::Entry e;
    e.name = name;
    pack::PackBlob(plain.data(), plain.size(), e.blob);
    entries.push_back(std::move(e));
    pack::Bytes stream(compressBound(plain.size()));
    uLongf length = stream.size();
    compress2(stream.data(), &length, plain.data(), plain.size(), 9);
    stream.resize(length);
    set.paths.push_back(folder + "\\" + name);
    set.largest = std::max(set.largest, plain.size());
    set.total += plain.size();
    set.plain.push_back(std::move(plain));
    set.stream.push_back(std::move(stream));
  }
  const pack::Bytes archive = pack::BuildDirectoryArchive(entries);
  bool single = false;
  std::string error;
  pack::ListArchive(archive, single, set.located, error);
  g_Game->WriteBytes(folder + ".pak", archive);
}

// Shipped data is written long before it is read: the files and folders get a
// time in the past.
void AgeFiles() {
  namespace fs = std::filesystem;
  const auto past = fs::file_time_type::clock::now() - std::chrono::hours(24);
  for (const auto& e : fs::recursive_directory_iterator(g_Game->Root())) fs::last_write_time(e.path(), past);
  fs::last_write_time(g_Game->Root(), past);
}

EntrySet& SetOf(const benchmark::State& state) {
  return state.range(0) == 0 ? g_Small : state.range(0) == 1 ? g_Large : g_Tiny;
}

void Finish(benchmark::State& state, const EntrySet& set) {
  state.SetBytesProcessed(static_cast<int64_t>(set.total) * state.iterations());
  state.SetLabel(state.range(0) == 0 ? "64 x 64 KiB" : state.range(0) == 1 ? "4 x 4 MiB" : "64 x 64 B");
}

void BM_ZlibUncompress(benchmark::State& state) {
  EntrySet& set = SetOf(state);
  std::vector<uint8_t> out(set.largest);
  for (auto _ : state) {
    for (size_t i = 0; i < set.stream.size(); ++i) {
      uLongf length = out.size();
      if (uncompress(out.data(), &length, set.stream[i].data(), set.stream[i].size()) != Z_OK ||
          length != set.plain[i].size()) {
        state.SkipWithError("uncompress failed");
        return;
      }
      benchmark::DoNotOptimize(out.data());
    }
  }
  Finish(state, set);
}

void BM_ReadAndUncompress(benchmark::State& state) {
  EntrySet& set = SetOf(state);
  std::vector<uint8_t> out(set.largest), packed;
  const int fd = open(g_Game->Host(set.folder + ".pak").c_str(), O_RDONLY);
  for (auto _ : state) {
    for (size_t i = 0; i < set.located.size(); ++i) {
      const pack::ListedEntry& e = set.located[i];
      packed.resize(e.size);
      uLongf length = out.size();
      if (pread(fd, packed.data(), e.size, e.offset) != static_cast<ssize_t>(e.size)) break;
      ScrambleBlob(packed.data(), e.size);
      if (uncompress(out.data(), &length, packed.data(), e.size - 4) != Z_OK || length != set.plain[i].size()) {
        state.SkipWithError("uncompress failed");
        break;
      }
      benchmark::DoNotOptimize(out.data());
    }
  }
  close(fd);
  Finish(state, set);
}

void BM_ReadAndInflate(benchmark::State& state) {
  EntrySet& set = SetOf(state);
  std::vector<uint8_t> out(set.largest), packed;
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  const int fd = open(g_Game->Host(set.folder + ".pak").c_str(), O_RDONLY);
  for (auto _ : state) {
    for (size_t i = 0; i < set.located.size(); ++i) {
      const pack::ListedEntry& e = set.located[i];
      packed.resize(e.size);
      size_t length = 0;
      if (pread(fd, packed.data(), e.size, e.offset) != static_cast<ssize_t>(e.size)) break;
      ScrambleBlob(packed.data(), e.size);
      if (libdeflate_zlib_decompress(d, packed.data(), e.size - 4, out.data(), out.size(), &length) !=
              LIBDEFLATE_SUCCESS ||
          length != set.plain[i].size()) {
        state.SkipWithError("libdeflate failed");
        break;
      }
      benchmark::DoNotOptimize(out.data());
    }
  }
  close(fd);
  libdeflate_free_decompressor(d);
  Finish(state, set);
}

template <class File>
void ReadEntries(benchmark::State& state) {
  EntrySet& set = SetOf(state);
  std::vector<uint8_t> out(set.largest);
  // One check of the bytes before timing: a path that reads wrong data is no figure.
  for (size_t i = 0; i < set.paths.size(); ++i) {
    File f;
    const uint32_t size = static_cast<uint32_t>(set.plain[i].size());
    if (f.Open(set.paths[i].c_str()) != 1 || f.Read(out.data(), 1, size) != size ||
        std::memcmp(out.data(), set.plain[i].data(), size) != 0) {
      state.SkipWithError(("wrong bytes for " + set.paths[i]).c_str());
      return;
    }
  }
  for (auto _ : state) {
    for (size_t i = 0; i < set.paths.size(); ++i) {
      File f;
      f.Open(set.paths[i].c_str());
      f.Read(out.data(), 1, f.GetSize());
      benchmark::DoNotOptimize(out.data());
    }
  }
  Finish(state, set);
}

void BM_ArchiveFile(benchmark::State& state) { ReadEntries<CZipArchiveFile>(state); }
void BM_FileHandle(benchmark::State& state) { ReadEntries<CFileHandle>(state); }

// Argument: 0 the small entries, 1 the large ones, 2 tiny ones (64 x 64 bytes,
// as small scripts and settings files), where an open costs mostly its path work. The anchor runs first in each set.
BENCHMARK(BM_ZlibUncompress)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadAndUncompress)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadAndInflate)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArchiveFile)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FileHandle)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZlibUncompress)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadAndUncompress)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadAndInflate)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArchiveFile)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FileHandle)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZlibUncompress)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadAndInflate)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArchiveFile)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FileHandle)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  g_Game = std::make_unique<GameFolder>();
  BuildSet(g_Small, "small", 64, 64 * 1024);
  BuildSet(g_Large, "large", 4, 4 * 1024 * 1024);
  BuildSet(g_Tiny, "tiny", 64, 64);
  AgeFiles();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_Game.reset();
  return 0;
}
