#include "support/movie_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <vector>

namespace {

struct Encoder {
  AVCodecContext* context = nullptr;
  AVStream* stream = nullptr;
  ~Encoder() { avcodec_free_context(&context); }
};

// Sends one frame (null: the flush) and writes what comes out.
bool Encode(AVFormatContext* out, Encoder& e, AVFrame* frame, std::string* error) {
  if (avcodec_send_frame(e.context, frame) < 0) {
    *error = "send_frame failed";
    return false;
  }
  AVPacket* packet = av_packet_alloc();
  for (;;) {
    int r = avcodec_receive_packet(e.context, packet);
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) break;
    if (r < 0) {
      *error = "receive_packet failed";
      av_packet_free(&packet);
      return false;
    }
    av_packet_rescale_ts(packet, e.context->time_base, e.stream->time_base);
    packet->stream_index = e.stream->index;
    if (av_interleaved_write_frame(out, packet) < 0) {
      *error = "write_frame failed";
      av_packet_free(&packet);
      return false;
    }
  }
  av_packet_free(&packet);
  return true;
}

}  // namespace

void ModelPixel(const MovieRecipe& recipe, int frame, int x, int y, uint8_t rgb[3]) {
  if (y < kCounterRows) {
    int cell = x / 16;
    bool on = cell < kCounterBits && ((frame >> cell) & 1);
    rgb[0] = rgb[1] = rgb[2] = on ? 255 : 0;
    return;
  }
  bool left = x < recipe.width / 2;
  bool upper = y < kCounterRows + (recipe.height - kCounterRows) / 2;
  static const uint8_t kFields[4][3] = {{210, 40, 40}, {210, 210, 40}, {40, 190, 40}, {40, 40, 210}};
  const uint8_t* c = kFields[(upper ? 0 : 2) + (left ? 0 : 1)];
  rgb[0] = c[0];
  rgb[1] = c[1];
  rgb[2] = c[2];
}

int ReadFrameNumber(const uint8_t* dib, int width, int height, int pitch) {
  int n = 0;
  for (int bit = 0; bit < kCounterBits && bit * 16 + 8 < width; ++bit) {
    int y = kCounterRows / 2;
    const uint8_t* p = dib + size_t(height - 1 - y) * pitch + size_t(bit * 16 + 8) * 3;
    if (p[1] > 128) n |= 1 << bit;
  }
  return n;
}

bool WriteMovie(const std::string& path, const MovieRecipe& recipe, std::string* error) {
  av_log_set_level(AV_LOG_ERROR);
  AVFormatContext* out = nullptr;
  if (avformat_alloc_output_context2(&out, nullptr, recipe.format.c_str(), path.c_str()) < 0) {
    *error = "no muxer " + recipe.format;
    return false;
  }
  Encoder video;
  Encoder audio;
  bool ok = false;
  AVFrame* picture = av_frame_alloc();
  AVFrame* sound = av_frame_alloc();
  SwsContext* toYuv = nullptr;
  do {
    const bool asf = recipe.format == "asf";
    const AVCodec* vc = avcodec_find_encoder(asf                          ? AV_CODEC_ID_WMV2
                                             : recipe.format == "mpeg2video" ? AV_CODEC_ID_MPEG2VIDEO
                                                                           : AV_CODEC_ID_MPEG1VIDEO);
    video.stream = avformat_new_stream(out, nullptr);
    video.context = avcodec_alloc_context3(vc);
    video.context->width = recipe.width;
    video.context->height = recipe.height;
    video.context->time_base = {1, recipe.fps};
    video.context->framerate = {recipe.fps, 1};
    video.context->pix_fmt = AV_PIX_FMT_YUV420P;
    video.context->gop_size = 12;
    video.context->max_b_frames = asf ? 0 : 2;  // WMV has no B frames
    // Fixed fine quantiser: the pictures stay close to the model.
    video.context->flags |= AV_CODEC_FLAG_QSCALE;
    video.context->global_quality = FF_QP2LAMBDA * 2;
    if (out->oformat->flags & AVFMT_GLOBALHEADER) video.context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(video.context, vc, nullptr) < 0) {
      *error = "mpeg1video encoder";
      break;
    }
    avcodec_parameters_from_context(video.stream->codecpar, video.context);
    video.stream->time_base = video.context->time_base;
    if (recipe.sound) {
      const AVCodec* ac = avcodec_find_encoder(asf ? AV_CODEC_ID_WMAV2 : AV_CODEC_ID_MP2);
      audio.stream = avformat_new_stream(out, nullptr);
      audio.context = avcodec_alloc_context3(ac);
      // MP2 takes interleaved 16-bit samples, WMA planar floats.
      audio.context->sample_fmt = asf ? AV_SAMPLE_FMT_FLTP : AV_SAMPLE_FMT_S16;
      audio.context->sample_rate = kToneRate;
      av_channel_layout_default(&audio.context->ch_layout, 2);
      audio.context->bit_rate = 192000;
      audio.context->time_base = {1, kToneRate};
      if (avcodec_open2(audio.context, ac, nullptr) < 0) {
        *error = "mp2 encoder";
        break;
      }
      avcodec_parameters_from_context(audio.stream->codecpar, audio.context);
      audio.stream->time_base = audio.context->time_base;
    }
    if (avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) {
      *error = "cannot create " + path;
      break;
    }
    if (avformat_write_header(out, nullptr) < 0) {
      *error = "write_header";
      break;
    }
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = recipe.width;
    picture->height = recipe.height;
    av_frame_get_buffer(picture, 0);
    toYuv = sws_getContext(recipe.width, recipe.height, AV_PIX_FMT_RGB24, recipe.width, recipe.height, AV_PIX_FMT_YUV420P,
                           SWS_BICUBIC, nullptr, nullptr, nullptr);
    std::vector<uint8_t> rgb(size_t(recipe.width) * recipe.height * 3);
    int64_t toneSamples = int64_t(recipe.frames) * kToneRate / recipe.fps;
    int64_t written = 0;
    bool failed = false;
    for (int f = 0; f < recipe.frames && !failed; ++f) {
      for (int y = 0; y < recipe.height; ++y) {
        for (int x = 0; x < recipe.width; ++x) ModelPixel(recipe, f, x, y, &rgb[(size_t(y) * recipe.width + x) * 3]);
      }
      const uint8_t* src[1] = {rgb.data()};
      int srcStride[1] = {recipe.width * 3};
      av_frame_make_writable(picture);
      sws_scale(toYuv, src, srcStride, 0, recipe.height, picture->data, picture->linesize);
      picture->pts = f;
      if (!Encode(out, video, picture, error)) failed = true;
      // Sound up to the end of this picture, in whole encoder frames.
      int64_t until = int64_t(f + 1) * kToneRate / recipe.fps;
      while (recipe.sound && !failed && written < until && written < toneSamples) {
        sound->format = audio.context->sample_fmt;
        sound->sample_rate = kToneRate;
        av_channel_layout_default(&sound->ch_layout, 2);
        sound->nb_samples = audio.context->frame_size;
        av_frame_get_buffer(sound, 0);
        for (int i = 0; i < sound->nb_samples; ++i) {
          const double v = 8000.0 * std::sin(2 * M_PI * kToneHz * double(written + i) / kToneRate);
          if (asf) {
            reinterpret_cast<float*>(sound->data[0])[i] = float(v / 32768.0);
            reinterpret_cast<float*>(sound->data[1])[i] = float(v / 32768.0);
          } else {
            int16_t* s = reinterpret_cast<int16_t*>(sound->data[0]);
            s[2 * i] = s[2 * i + 1] = static_cast<int16_t>(std::lround(v));
          }
        }
        sound->pts = written;
        written += sound->nb_samples;
        if (!Encode(out, audio, sound, error)) failed = true;
        av_frame_unref(sound);
      }
    }
    if (failed) break;
    if (!Encode(out, video, nullptr, error)) break;
    if (recipe.sound && !Encode(out, audio, nullptr, error)) break;
    if (av_write_trailer(out) < 0) {
      *error = "write_trailer";
      break;
    }
    ok = true;
  } while (false);
  sws_freeContext(toYuv);
  av_frame_free(&picture);
  av_frame_free(&sound);
  if (out->pb) avio_closep(&out->pb);
  avformat_free_context(out);
  return ok;
}
