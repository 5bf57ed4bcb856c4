// What the benchmarks of frames on the software device share: a data folder
// of their own as the user-data home, the window and device opened over it,
// pictures written as BMP + alpha plane, the game's frame loop (begin,
// clear, draw, end, present) counted in frames per second, and main. Header
// only; a benchmark's CMakeLists adds bench/ to its include path.
#pragma once

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "d3d/d3d_device.h"
#include "d3d/direct3d8.h"
#include "foundation/path_utils.h"
#include "foundation/thread_registry.h"
#include "image/d3d_texture.h"
#include "support/bmp_fixture.h"
#include "support/window_app.h"

// A folder of that name in the temporary folder (made when missing), made
// the user-data home ($XDG_DATA_HOME).
inline std::filesystem::path BenchDataFolder(const char* name) {
  const std::filesystem::path data = std::filesystem::temp_directory_path() / name;
  std::filesystem::create_directories(data);
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  return data;
}

// The user-data folder setting "bench"; every other setting empty.
inline std::string BenchUserDataSetting(const char* key) {
  return std::string(key) == "UserDataDirectory" ? "bench" : "";
}

// The settings reader above, the window under the class name and title, the
// image layer's texture factory and the window's device; null when the
// window or the device is not made.
inline CD3DDevice* OpenBenchDevice(WindowOnlyApp* app, const char* className, const char* title) {
  SetSettingStringReader(&BenchUserDataSetting);
  if (!OpenWindowApp(app, className, title)) return nullptr;
  InstallD3DTextureFactory();
  if (!CDirect3D8Manager::Initialize(app->GetHWnd())) return nullptr;
  return GetD3DDevice();
}

// path + ".bmp" (colour(x, y), 0x00RRGGBB) and path + ".alp" (alpha(x, y),
// 0..255), the folder made when missing.
template <class Colour, class Alpha>
void WriteBenchPicture(const std::filesystem::path& path, int w, int h, Colour colour, Alpha alpha) {
  BmpFixture b;
  b.width = w;
  b.height = h;
  std::string plane;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      b.pixels.push_back(colour(x, y));
      plane.push_back(char(alpha(x, y)));
    }
  const std::vector<uint8_t> bytes = b.Bytes();
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path.string() + ".bmp", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  std::ofstream(path.string() + ".alp", std::ios::binary) << plane;
}

inline void CountFramesPerSecond(benchmark::State& state) {
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// The benchmark's fixture (its window, device and objects), made on first
// use and kept to exit: the device outlives every run.
template <class Fixture>
Fixture& GetBenchFixture() {
  static Fixture* fixture = new Fixture;
  return *fixture;
}

// Every iteration one frame as the game draws it: begin, clear to black,
// draw(), end, present. Without a device the run is skipped (false).
template <class DrawFn>
bool DrawBenchFrames(benchmark::State& state, CD3DDevice* device, DrawFn draw) {
  if (!device) {
    state.SkipWithError("no device");
    return false;
  }
  for (auto _ : state) {
    device->BeginScene();
    device->ClearTarget(0xFF000000);
    draw();
    device->EndScene();
    device->Present();
  }
  CountFramesPerSecond(state);
  return true;
}

// The benchmarks' main: the offscreen video driver unless one is set.
inline int RunDeviceBenchmarks(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
