// Writes test movies with FFmpeg's own encoders: MPEG-1 video (MPEG-2 for the
// bare "mpeg2video" stream; with B frames) and, optionally, an MP2 tone, in an
// MPEG program stream or as a bare video stream; or WMV with a WMA tone in
// "asf". Each picture shows its frame number and fixed colour fields, so a
// test can tell which frame it got and check its pixels.
#pragma once

#include <cstdint>
#include <string>

struct MovieRecipe {
  int width = 166;  // 166 x 3 bytes is no multiple of 4: rows are padded
  int height = 120;
  int fps = 25;
  int frames = 50;
  bool sound = true;              // a 440 Hz tone, 44100 Hz stereo
  std::string format = "mpeg";    // FFmpeg muxer name: "mpeg" program stream, "mpeg1video" or "mpeg2video" bare, "asf"
};

// False (with a message) when FFmpeg cannot write it.
bool WriteMovie(const std::string& path, const MovieRecipe& recipe, std::string* error);

// The picture the writer draws for frame `frame`, at (x, y) from the top left:
// R, G, B. Rows 0-15 hold the frame number in binary, bit i in the 16-pixel
// cell i from the left (white for 1, black for 0; cells 0-7). Below them, the
// upper half is red on the left and yellow on the right, the lower half green
// on the left and blue on the right.
void ModelPixel(const MovieRecipe& recipe, int frame, int x, int y, uint8_t rgb[3]);

// Reads the frame number back from a bottom-up B, G, R picture.
int ReadFrameNumber(const uint8_t* dib, int width, int height, int pitch);

constexpr int kCounterRows = 16;
constexpr int kCounterBits = 8;
constexpr int kToneHz = 440;
constexpr int kToneRate = 44100;
