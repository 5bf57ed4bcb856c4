/*
 * Renders a short dawn animation frame by frame and muxes it with synthesised sound into one file.
 * WriteDemoMovie makes the whole soundtrack first, opens a video and an audio encoder on one
 * muxer, then alternates: paint a picture, convert it from RGB to YUV, encode it, and encode
 * enough sound to reach that picture's end. Encode moves the finished packets from either encoder
 * to the muxer. Both encoders must be open before the header is written, and both must be drained
 * before the trailer.
 */
#include "demogen/movie.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <vector>

#include "demogen/canvas.h"
#include "demogen/random.h"
#include "demogen/sounds.h"

namespace {

// Owns the codec context only. The stream belongs to the AVFormatContext and is freed with it, so
// the destructor leaves it alone.
struct Encoder {
  AVCodecContext* context = nullptr;
  AVStream* stream = nullptr;
  ~Encoder() { avcodec_free_context(&context); }
};

// Feeds one frame, then writes out the packets that are ready. A null frame starts draining, after
// which the loop runs until AVERROR_EOF. EAGAIN just means the encoder wants more input, as
// happens while B-frames are being reordered.
bool Encode(AVFormatContext* out, Encoder& e, AVFrame* frame, std::string* error) {
  if (avcodec_send_frame(e.context, frame) < 0) {
    *error = "avcodec_send_frame failed";
    return false;
  }
  AVPacket* packet = av_packet_alloc();
  bool ok = true;
  for (;;) {
    const int r = avcodec_receive_packet(e.context, packet);
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) break;
    // The comma operators rescale the timestamps and set the stream index before the write. The
    // write takes over the packet's data and leaves it blank, so the same packet serves the next
    // turn.
    if (r < 0 || (av_packet_rescale_ts(packet, e.context->time_base, e.stream->time_base),
                  packet->stream_index = e.stream->index, av_interleaved_write_frame(out, packet) < 0)) {
      *error = "encoding or writing a packet failed";
      ok = false;
      break;
    }
  }
  av_packet_free(&packet);
  return ok;
}

// One picture of the movie: a night sky turning to dawn, stars fading, the
// sun rising over hills, and the title fading in over the second half.
void PaintFrame(Canvas& c, const Canvas& title, const std::vector<float>& stars, float t) {
  const float w = float(c.Width()), h = float(c.Height());
  const Rgba nightTop = ParseColour("#0a0f2e"), nightLow = ParseColour("#3a2f66");
  const Rgba dawnTop = ParseColour("#4f86d8"), dawnLow = ParseColour("#ffc58a");
  // Progress of the dawn: 0 until t is about 0.08, and 1 from about 0.92 on.
  const float k = std::clamp(t * 1.2f - 0.1f, 0.0f, 1.0f);
  // Each pixel is overwritten here, so the caller can reuse one canvas without clearing it.
  for (int y = 0; y < c.Height(); ++y) {
    const Rgba row = Mix(Mix(nightTop, dawnTop, k), Mix(nightLow, dawnLow, k), float(y) / h);
    for (int x = 0; x < c.Width(); ++x) c.At(x, y) = WithAlpha(row, 1);
  }
  for (size_t i = 0; i < stars.size(); i += 2)
    c.Fill(Circle(stars[i], stars[i + 1], 0.9f), {1, 1, 1, 1}, 1, stars[i] - 2, stars[i + 1] - 2, stars[i] + 2,
           stars[i + 1] + 2, 1 - k);
  // The sun climbs from 0.95 to 0.40 of the height, or from row 228 to row 96 in a 240-pixel
  // picture.
  const float sunY = h * 0.95f - t * h * 0.55f;
  for (int y = 0; y < c.Height(); ++y)
    for (int x = 0; x < c.Width(); ++x) {
      const float d = std::hypot(float(x) - w * 0.74f, float(y) - sunY) / (h * 0.6f);
      if (d < 1) c.Blend(x, y, ParseColour("#fff0c0"), 0.6f * (1 - d) * (1 - d) * k);
    }
  c.Fill(Circle(w * 0.74f, sunY, h * 0.09f), ParseColour("#fff6dc"), 2, 0, 0, w, h);
  // Hills go on after the sun to hide it at the start: the ridge stays between 0.66 and 0.78 of
  // the height, while the disc's top begins at 0.86.
  for (int x = 0; x < c.Width(); ++x) {
    const float ridge = h * 0.78f - h * 0.06f * (std::sin(float(x) / w * 7.0f) + 1);
    // The first row gets partial cover to smooth the edge: with the ridge at 170.3, row 170 gets
    // 0.2 and row 171 gets 1.
    for (int y = int(ridge); y < c.Height(); ++y)
      c.Blend(x, y, Mix(ParseColour("#1d2a3c"), ParseColour("#3b5b4a"), k), std::clamp(float(y) + 0.5f - ridge, 0.0f, 1.0f));
  }
  // Invisible up to t = 0.45, fully opaque from about 0.78.
  c.Draw(title, 0, 0, std::clamp((t - 0.45f) * 3, 0.0f, 1.0f));
}

}  // namespace

bool IsMovieKind(const std::string& kind) { return kind == "movie"; }

bool WriteDemoMovie(const Recipe& recipe, TextPainter& text, const std::string& path, std::string* error) {
  const int width = int(recipe.Number("width", 320)), height = int(recipe.Number("height", 240));
  const int fps = int(recipe.Number("fps", 25)), frames = int(recipe.Number("seconds", 4) * fps);
  // The same recipe drives the soundtrack once its kind is changed. This runs before anything is
  // allocated, so a failure can simply return.
  Recipe music = recipe;
  music.kind = "music";
  Pcm sound;
  if (!SynthesiseSound(music, &sound, error)) return false;
  av_log_set_level(AV_LOG_ERROR);
  AVFormatContext* out = nullptr;
  if (avformat_alloc_output_context2(&out, nullptr, "mpeg", path.c_str()) < 0) {
    *error = "no mpeg muxer";
    return false;
  }
  Encoder video, audio;
  AVFrame* picture = av_frame_alloc();
  AVFrame* block = av_frame_alloc();
  SwsContext* toYuv = nullptr;
  bool ok = false;
  // Runs once; each break jumps to the shared cleanup with ok still false.
  do {
    const AVCodec* vc = avcodec_find_encoder(AV_CODEC_ID_MPEG1VIDEO);
    const AVCodec* ac = avcodec_find_encoder(AV_CODEC_ID_MP2);
    if (!vc || !ac) {
      *error = "no MPEG-1 or MP2 encoder";
      break;
    }
    video.stream = avformat_new_stream(out, nullptr);
    video.context = avcodec_alloc_context3(vc);
    video.context->width = width;
    video.context->height = height;
    // One tick per picture, so a frame's index is its pts.
    video.context->time_base = {1, fps};
    video.context->framerate = {fps, 1};
    video.context->pix_fmt = AV_PIX_FMT_YUV420P;
    video.context->gop_size = 12;
    video.context->max_b_frames = 2;
    video.context->thread_count = 1;
    // QSCALE selects a constant quantiser, given by global_quality in lambda units.
    video.context->flags |= AV_CODEC_FLAG_QSCALE | AV_CODEC_FLAG_BITEXACT;
    video.context->global_quality = FF_QP2LAMBDA * 4;
    // The program-stream muxer sizes its buffers from the declared rates.
    video.context->bit_rate = 1500000;
    video.context->rc_max_rate = 3000000;
    video.context->rc_buffer_size = 2 * 1024 * 1024;
    if (avcodec_open2(video.context, vc, nullptr) < 0) {
      *error = "mpeg1video encoder refused the settings";
      break;
    }
    // Copied after opening, so that values the encoder filled in reach the muxer.
    avcodec_parameters_from_context(video.stream->codecpar, video.context);
    video.stream->time_base = video.context->time_base;
    audio.stream = avformat_new_stream(out, nullptr);
    audio.context = avcodec_alloc_context3(ac);
    audio.context->sample_fmt = AV_SAMPLE_FMT_S16;
    audio.context->sample_rate = sound.rate;
    av_channel_layout_default(&audio.context->ch_layout, 2);
    audio.context->bit_rate = 128000;
    // One tick per sample, so block pts values count samples.
    audio.context->time_base = {1, sound.rate};
    audio.context->flags |= AV_CODEC_FLAG_BITEXACT;
    if (avcodec_open2(audio.context, ac, nullptr) < 0) {
      *error = "mp2 encoder refused the settings";
      break;
    }
    avcodec_parameters_from_context(audio.stream->codecpar, audio.context);
    audio.stream->time_base = audio.context->time_base;
    out->flags |= AVFMT_FLAG_BITEXACT;
    // Writing the header may change the streams' time bases, which is why Encode rescales each
    // packet.
    if (avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) < 0 || avformat_write_header(out, nullptr) < 0) {
      *error = "cannot start " + path;
      break;
    }
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = width;
    picture->height = height;
    av_frame_get_buffer(picture, 0);
    toYuv = sws_getContext(width, height, AV_PIX_FMT_RGB24, width, height, AV_PIX_FMT_YUV420P, SWS_BICUBIC | SWS_BITEXACT,
                           nullptr, nullptr, nullptr);
    // Drawn once on a clear canvas, then composited over each picture.
    Canvas title(width, height);
    text.Draw(title, recipe.Text("title"), float(width) / 2, float(height) * 0.42f, int(height / 7), {1, 1, 1, 1}, true, 2.5f,
              ParseColour("#2a3566"));
    text.Draw(title, recipe.Text("subtitle"), float(width) / 2, float(height) * 0.56f, int(height / 16), {1, 1, 1, 1}, true,
              1.5f, ParseColour("#2a3566"));
    Random rnd(uint64_t(recipe.Number("seed", 17)));
    // Flat x, y pairs, chosen before the loop so that the stars stay still.
    std::vector<float> stars;
    for (int i = 0; i < 60; ++i) stars.insert(stars.end(), {rnd.Range(0, float(width)), rnd.Range(0, float(height) * 0.6f)});
    Canvas canvas(width, height);
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    // Sound beyond the last picture is dropped; 100 pictures at 25 fps allow four seconds of
    // samples.
    const int64_t soundFrames = std::min<int64_t>(int64_t(sound.Frames()), int64_t(frames) * sound.rate / fps);
    int64_t written = 0;
    bool failed = false;
    for (int f = 0; f < frames && !failed; ++f) {
      // Dividing by frames - 1 makes the last picture land on t = 1; the max avoids dividing by
      // zero for a single picture.
      PaintFrame(canvas, title, stars, float(f) / float(std::max(1, frames - 1)));
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          const Rgba& p = canvas.At(x, y);
          uint8_t* d = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
          d[0] = uint8_t(std::lround(std::clamp(p.r, 0.0f, 1.0f) * 255));
          d[1] = uint8_t(std::lround(std::clamp(p.g, 0.0f, 1.0f) * 255));
          d[2] = uint8_t(std::lround(std::clamp(p.b, 0.0f, 1.0f) * 255));
        }
      const uint8_t* src[1] = {rgb.data()};
      const int stride[1] = {width * 3};
      // The encoder may still hold the previous picture's buffer, so this gives a fresh one when
      // it is shared.
      av_frame_make_writable(picture);
      sws_scale(toYuv, src, stride, 0, height, picture->data, picture->linesize);
      picture->pts = f;
      if (!Encode(out, video, picture, error)) failed = true;
      // Sound up to the end of this picture, in whole encoder frames; the
      // last block is padded with silence.
      const int64_t until = int64_t(f + 1) * sound.rate / fps;
      // At 44100 Hz with 1152-sample blocks, picture 0 ends at sample 1764, so two blocks go out
      // (2304). Picture 1 ends at 3528 and takes two more (4608); picture 2 ends at 5292 and needs
      // one.
      while (!failed && written < until && written < soundFrames) {
        block->format = AV_SAMPLE_FMT_S16;
        block->sample_rate = sound.rate;
        av_channel_layout_default(&block->ch_layout, 2);
        block->nb_samples = audio.context->frame_size;
        av_frame_get_buffer(block, 0);
        int16_t* s = reinterpret_cast<int16_t*>(block->data[0]);
        for (int i = 0; i < block->nb_samples; ++i)
          for (int ch = 0; ch < 2; ++ch) {
            const int64_t at = written + i;
            const float v = at < soundFrames ? sound.samples[size_t(at) * 2 + size_t(ch)] : 0.0f;
            s[2 * i + ch] = int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767));
          }
        block->pts = written;
        written += block->nb_samples;
        if (!Encode(out, audio, block, error)) failed = true;
        // Drops this reference and resets the fields, so each turn sets them again and allocates a
        // new buffer.
        av_frame_unref(block);
      }
    }
    // Null frames drain the pictures and sound still held in the encoders; the trailer must come
    // after them.
    if (failed || !Encode(out, video, nullptr, error) || !Encode(out, audio, nullptr, error)) break;
    if (av_write_trailer(out) < 0) {
      *error = "av_write_trailer failed";
      break;
    }
    ok = true;
  } while (false);
  sws_freeContext(toYuv);
  av_frame_free(&picture);
  av_frame_free(&block);
  // Freeing the format context does not close its file, so that comes first; pb is null if opening
  // failed.
  if (out->pb) avio_closep(&out->pb);
  avformat_free_context(out);
  return ok;
}
