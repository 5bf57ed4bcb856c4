// Feeds arbitrary bytes to the BMP decoder as a file (the first 64 bytes also
// as its ".alp" plane) and checks what a successful open promises: rows of
// pitch x height bytes readable, a plane of width x height bytes or none.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "image/image_file.h"
#include "platform/win32/debug_output.h"

namespace {

std::string g_dir;

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) __builtin_trap();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  win32::SetDebugOutputSink([](const char*) {});
  char pattern[] = "/tmp/bmp-fuzz-XXXXXX";
  if (!mkdtemp(pattern) || chdir(pattern) != 0) __builtin_trap();
  g_dir = pattern;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WriteFile("f.bmp", data, size);
  WriteFile("f.alp", data, size < 64 ? size : 64);
  CImageFile file;
  if (!file.Open("f.bmp")) return 0;
  const SIZE s = file.GetSize();
  if (s.cx <= 0 || s.cy <= 0 || s.cx > kMaxBitmapSide || s.cy > kMaxBitmapSide) __builtin_trap();
  const int bits = file.GetBitsPerPixel();
  if (bits != 24 && bits != 32) __builtin_trap();
  // Touch the first and last byte of the rows and of the plane.
  volatile uint8_t sink = file.GetBits()[0];
  sink = file.GetBits()[size_t(file.GetPitch()) * size_t(s.cy) - 1];
  if (const BYTE* plane = file.GetAlphaBits()) {
    if (file.GetAlphaPitch() != s.cx) __builtin_trap();
    sink = plane[size_t(s.cx) * size_t(s.cy) - 1];
  }
  (void)sink;
  return 0;
}
