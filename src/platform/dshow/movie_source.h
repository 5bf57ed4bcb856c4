// A movie file opened with FFmpeg: its picture and sound streams, decoded in
// file order into the forms the graph hands on (bottom-up RGB24 pictures of one
// fixed size, interleaved 16-bit PCM). Used by one thread at a time: the
// owner's while the graph is built, the streaming thread while it plays.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/dshow/dshow.h"

namespace dshow {

// Pictures wider or taller than this, or of no size, are refused before any
// buffer is sized from them.
constexpr int kMaxFrameSide = 4096;

struct VideoFormat {
  int width = 0;
  int height = 0;
  REFERENCE_TIME frameTime = 0;  // 100 ns units a frame; 0 when unknown
};

struct AudioFormat {
  int samplesPerSecond = 0;
  int channels = 0;  // 1 or 2
};

class MovieSource {
 public:
  // Opens the host file and finds its usable streams. VFW_E_UNKNOWN_FILE_TYPE
  // (logged) when it is no movie or has neither a picture of an allowed size
  // nor a sound that decodes.
  static HRESULT Open(const std::string& hostPath, std::unique_ptr<MovieSource>* source);
  ~MovieSource();

  bool HasVideo() const;
  bool HasAudio() const;
  const VideoFormat& Video() const;
  const AudioFormat& Audio() const;
  // The length of the movie; 0 when the file does not tell. Measured over the
  // packets unless the file states it per stream; sound packets keep their
  // pace as Next's units do.
  REFERENCE_TIME Duration() const;

  // Which streams are decoded; the others are skipped.
  void SelectStreams(bool video, bool audio);

  enum class Unit { kVideo, kAudio, kEnd };
  // Decodes on to the next picture (into *picture: pitch x height bytes, rows
  // bottom-up, B, G, R) or block of sound (into *pcm: frames x channels
  // samples), with its start time from the beginning of the movie. kEnd at the
  // end of the file. Packets that do not decode are skipped. Times keep each
  // stream's pace: a unit without a stamp, or whose stamp jumps more than a
  // second from where the unit before ended (damage, or the restart of a
  // stream joined to another), goes on from there (the first jump is logged).
  Unit Next(std::vector<uint8_t>* picture, std::vector<int16_t>* pcm, REFERENCE_TIME* start);

  // Back to the beginning. False (logged) when the file cannot seek.
  bool Rewind();

 private:
  struct Impl;
  MovieSource();
  std::unique_ptr<Impl> m;
};

}  // namespace dshow
