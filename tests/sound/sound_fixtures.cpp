/*
 * Encodes interleaved float samples into a complete Ogg Vorbis stream held in a string. The three
 * header packets go in first, then the audio in chunks; after each chunk the finished blocks
 * become packets, and full pages are appended to the result.
 */
#include "sound_fixtures.h"

#include <vorbis/vorbisenc.h>

#include <cstdlib>

namespace sound_test {

std::string EncodeOgg(const std::vector<float>& samples, int channels, long rate, int serial) {
  std::string out;
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, channels, rate, 0.4f) != 0) {
    ADD_FAILURE() << "vorbis_encode_init_vbr";
    return out;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, serial);
  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  ogg_page page;
  // The page points into the stream's own storage, which later calls reuse, so its bytes are
  // copied out at once.
  auto writePage = [&] {
    out.append(reinterpret_cast<const char*>(page.header), size_t(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), size_t(page.body_len));
  };
  while (ogg_stream_flush(&os, &page)) writePage();
  auto drain = [&] {
    ogg_packet packet;
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      while (vorbis_bitrate_flushpacket(&vd, &packet)) {
        ogg_stream_packetin(&os, &packet);
        while (ogg_stream_pageout(&os, &page)) writePage();
      }
    }
  };
  // A trailing partial frame is dropped: 7 samples in 2 channels give 3 frames.
  const size_t frames = samples.size() / size_t(channels);
  const size_t chunk = 4096;
  for (size_t at = 0; at < frames; at += chunk) {
    // 10000 frames go in as 4096, 4096 and 1808.
    size_t n = frames - at < chunk ? frames - at : chunk;
    float** buffer = vorbis_analysis_buffer(&vd, int(n));
    for (size_t i = 0; i < n; ++i)
      for (int c = 0; c < channels; ++c) buffer[c][i] = samples[(at + i) * channels + c];
    vorbis_analysis_wrote(&vd, int(n));
    drain();
  }
  // Writing 0 frames marks the end of the audio, so the drain after it also gets the blocks still
  // held back.
  vorbis_analysis_wrote(&vd, 0);
  drain();
  while (ogg_stream_flush(&os, &page)) writePage();
  // The block and the encoder state refer to vi, so it is cleared last.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

}  // namespace sound_test
