#include "platform/dshow/movie_source.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/win32/debug_output.h"

namespace dshow {
namespace {

constexpr AVRational kReferenceTimeBase = {1, 10000000};
// A time stamp this far from where its stream's pace puts it is no time of
// the movie: a damaged stamp, or the restart of a stream joined to another.
constexpr REFERENCE_TIME kMaxJump = 10000000;  // 1 s

void Log(const char* method, const char* message, const std::string& path) {
  char line[1024];
  std::snprintf(line, sizeof line, "MovieSource::%s() %s[path:%s]\n", method, message, path.c_str());
  OutputDebugStringA(line);
}

struct Decoder {
  int stream = -1;
  AVCodecContext* context = nullptr;
  bool flushed = false;  // the end-of-file flush was sent
  bool drained = false;  // and every frame after it taken

  Decoder() = default;
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;
  ~Decoder() { Close(); }
  void Close() {
    avcodec_free_context(&context);
    stream = -1;
  }
  bool Open(AVFormatContext* format, AVMediaType type) {
    const AVCodec* codec = nullptr;
    int index = av_find_best_stream(format, type, -1, -1, &codec, 0);
    if (index < 0 || codec == nullptr) return false;
    context = avcodec_alloc_context3(codec);
    if (context == nullptr) return false;
    // One decoding thread: the graph's streaming thread is the only one.
    context->thread_count = 1;
    if (avcodec_parameters_to_context(context, format->streams[index]->codecpar) < 0 ||
        avcodec_open2(context, codec, nullptr) < 0) {
      avcodec_free_context(&context);
      return false;
    }
    stream = index;
    return true;
  }
  bool Active() const { return context != nullptr; }
  void Reset() {
    if (context) avcodec_flush_buffers(context);
    flushed = false;
    drained = false;
  }
};

// Keeps one stream's times on its pace: each unit is expected where the one
// before ended; a stamp that jumps further than kMaxJump from there (ahead or
// back) shifts this and the following stamps so the stream goes on from where
// it was. A damaged stamp costs one shift out and one back; the parts of
// joined streams play one after the other. A unit without a stamp, or one
// that does not start after the one before (a stale stamp at a join), follows
// the one before.
struct Pace {
  REFERENCE_TIME shift = 0;
  REFERENCE_TIME expected = -1;  // none yet
  REFERENCE_TIME previous = -1;  // the start of the unit before
  int jumps = 0;

  REFERENCE_TIME Follow(REFERENCE_TIME t, REFERENCE_TIME length) {
    if (t < 0) {
      t = expected >= 0 ? expected : 0;
    } else {
      if (expected >= 0) {
        const REFERENCE_TIME d = t + shift - expected;
        if (d > kMaxJump || d < -kMaxJump) {
          shift = expected - t;
          ++jumps;
        }
      }
      t += shift;
      if (previous >= 0 && t <= previous) t = expected;
    }
    previous = t;
    expected = t + std::max<REFERENCE_TIME>(length, 0);
    return t;
  }
  void Reset() { *this = Pace(); }
};

}  // namespace

struct MovieSource::Impl {
  std::string path;
  AVFormatContext* format = nullptr;
  Decoder video;
  Decoder audio;
  bool decodeVideo = true;
  bool decodeAudio = true;
  VideoFormat videoFormat;
  AudioFormat audioFormat;
  REFERENCE_TIME duration = 0;
  REFERENCE_TIME origin = 0;  // the file's start time
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  SwsContext* scaler = nullptr;
  std::vector<uint8_t> topDown;  // the scaler's output, rows top first
  SwrContext* resampler = nullptr;
  AVChannelLayout resamplerIn = {};
  int resamplerRate = 0;
  int resamplerFormat = -1;
  bool endOfFile = false;
  Pace videoPace;
  Pace audioPace;
  bool jumpLogged = false;

  ~Impl() {
    swr_free(&resampler);
    av_channel_layout_uninit(&resamplerIn);
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avformat_close_input(&format);
  }

  REFERENCE_TIME StartTime(const AVFrame* f, int stream) const {
    int64_t ts = f->best_effort_timestamp;
    if (ts == AV_NOPTS_VALUE) ts = f->pts;
    if (ts == AV_NOPTS_VALUE) return -1;
    return av_rescale_q(ts, format->streams[stream]->time_base, kReferenceTimeBase) - origin;
  }

  // The decoded picture, scaled to the negotiated size, into a bottom-up DIB.
  bool ConvertPicture(std::vector<uint8_t>* picture) {
    if (frame->width <= 0 || frame->height <= 0 || frame->width > kMaxFrameSide || frame->height > kMaxFrameSide ||
        frame->format < 0) {
      return false;
    }
    const int w = videoFormat.width;
    const int h = videoFormat.height;
    const int pitch = DibPitch(w, 24);
    // Accurate rounding keeps swscale off its fast YUV -> BGR24 path, which
    // leaves the last width % 16 columns of each row unwritten.
    scaler = sws_getCachedContext(scaler, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), w,
                                  h, AV_PIX_FMT_BGR24, SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    if (scaler == nullptr) return false;
    topDown.resize(size_t(pitch) * h);
    uint8_t* dst[4] = {topDown.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {pitch, 0, 0, 0};
    if (sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, dst, dstStride) != h) return false;
    picture->assign(size_t(pitch) * h, 0);
    for (int r = 0; r < h; ++r) {
      std::memcpy(picture->data() + size_t(h - 1 - r) * pitch, topDown.data() + size_t(r) * pitch, size_t(w) * 3);
    }
    return true;
  }

  // The decoded sound as interleaved 16-bit PCM at the opened rate and channels.
  bool ConvertSound(std::vector<int16_t>* pcm) {
    if (frame->nb_samples <= 0 || frame->sample_rate <= 0 || frame->ch_layout.nb_channels <= 0) return false;
    if (resampler == nullptr || resamplerRate != frame->sample_rate || resamplerFormat != frame->format ||
        av_channel_layout_compare(&resamplerIn, &frame->ch_layout) != 0) {
      swr_free(&resampler);
      AVChannelLayout out = {};
      av_channel_layout_default(&out, audioFormat.channels);
      int r = swr_alloc_set_opts2(&resampler, &out, AV_SAMPLE_FMT_S16, audioFormat.samplesPerSecond, &frame->ch_layout,
                                  static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
      av_channel_layout_uninit(&out);
      if (r < 0 || swr_init(resampler) < 0) {
        swr_free(&resampler);
        return false;
      }
      av_channel_layout_uninit(&resamplerIn);
      av_channel_layout_copy(&resamplerIn, &frame->ch_layout);
      resamplerRate = frame->sample_rate;
      resamplerFormat = frame->format;
    }
    int room = swr_get_out_samples(resampler, frame->nb_samples);
    if (room <= 0) return false;
    pcm->resize(size_t(room) * audioFormat.channels);
    uint8_t* out = reinterpret_cast<uint8_t*>(pcm->data());
    int got = swr_convert(resampler, &out, room, const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
    if (got < 0) return false;
    pcm->resize(size_t(got) * audioFormat.channels);
    return true;
  }

  // The end of the used streams, from one pass over the packets: pictures
  // count one frame time each from the first picture's time; sound ends where
  // its last packet does, its packets kept on their pace (Pace), so one
  // damaged stamp or a restart does not set the length.
  REFERENCE_TIME MeasureDuration() {
    REFERENCE_TIME firstPicture = -1;
    int64_t pictures = 0;
    REFERENCE_TIME end = 0;
    Pace sound;
    while (av_read_frame(format, packet) >= 0) {
      const int index = packet->stream_index;
      if (index == video.stream || index == audio.stream) {
        const AVRational tb = format->streams[index]->time_base;
        int64_t ts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        if (index == video.stream) {
          ++pictures;
          if (ts != AV_NOPTS_VALUE && firstPicture < 0) {
            firstPicture = av_rescale_q(ts, tb, kReferenceTimeBase) - origin;
          }
        } else if (ts != AV_NOPTS_VALUE) {
          const REFERENCE_TIME length = av_rescale_q(packet->duration, tb, kReferenceTimeBase);
          const REFERENCE_TIME start = sound.Follow(av_rescale_q(ts, tb, kReferenceTimeBase) - origin, length);
          end = std::max(end, start + length);
        }
      }
      av_packet_unref(packet);
    }
    if (firstPicture >= 0) end = std::max(end, firstPicture + pictures * videoFormat.frameTime);
    return end;
  }

  // A decoded unit's time on its stream's pace; the first jump is logged.
  REFERENCE_TIME FollowPace(Pace& pace, REFERENCE_TIME t, REFERENCE_TIME length) {
    const int jumps = pace.jumps;
    t = pace.Follow(t, length);
    if (pace.jumps != jumps && !jumpLogged) {
      jumpLogged = true;
      Log("Next", "a time stamp off its stream's pace, the stream goes on from its pace", path);
    }
    return t;
  }

  // Takes one frame from a decoder: 1 taken, 0 none yet, -1 drained.
  int Receive(Decoder& d) {
    if (!d.Active() || d.drained) return -1;
    int r = avcodec_receive_frame(d.context, frame);
    if (r == 0) return 1;
    if (r == AVERROR_EOF) {
      d.drained = true;
      return -1;
    }
    if (r != AVERROR(EAGAIN)) {
      // A decoder error ends that stream only.
      Log("Next", "decoder failed, stream ends", path);
      d.drained = true;
      return -1;
    }
    return 0;
  }
};

MovieSource::MovieSource() : m(new Impl) {}
MovieSource::~MovieSource() = default;

HRESULT MovieSource::Open(const std::string& hostPath, std::unique_ptr<MovieSource>* source) {
  source->reset();
  // FFmpeg's own notes on damaged data would flood the debugger output.
  av_log_set_level(AV_LOG_ERROR);
  std::unique_ptr<MovieSource> s(new MovieSource);
  Impl& m = *s->m;
  m.path = hostPath;
  // "file:" keeps FFmpeg from reading a name as another protocol.
  std::string url = "file:" + hostPath;
  if (avformat_open_input(&m.format, url.c_str(), nullptr, nullptr) < 0) {
    Log("Open", "not a movie file", hostPath);
    return VFW_E_UNKNOWN_FILE_TYPE;
  }
  if (avformat_find_stream_info(m.format, nullptr) < 0) {
    Log("Open", "no stream information", hostPath);
    return VFW_E_UNKNOWN_FILE_TYPE;
  }
  if (m.video.Open(m.format, AVMEDIA_TYPE_VIDEO)) {
    const AVCodecContext* c = m.video.context;
    if (c->width <= 0 || c->height <= 0 || c->width > kMaxFrameSide || c->height > kMaxFrameSide) {
      char message[128];
      std::snprintf(message, sizeof message, "picture size refused, video ignored[width:%d][height:%d]", c->width,
                    c->height);
      Log("Open", message, hostPath);
      m.video.Close();
    } else {
      m.videoFormat.width = c->width;
      m.videoFormat.height = c->height;
      AVRational rate = m.format->streams[m.video.stream]->avg_frame_rate;
      if (rate.num > 0 && rate.den > 0) m.videoFormat.frameTime = av_rescale_q(1, av_inv_q(rate), kReferenceTimeBase);
    }
  }
  if (m.audio.Open(m.format, AVMEDIA_TYPE_AUDIO)) {
    const AVCodecContext* c = m.audio.context;
    if (c->sample_rate <= 0 || c->ch_layout.nb_channels <= 0) {
      Log("Open", "sound format refused, sound ignored", hostPath);
      m.audio.Close();
    } else {
      m.audioFormat.samplesPerSecond = c->sample_rate;
      m.audioFormat.channels = c->ch_layout.nb_channels >= 2 ? 2 : 1;
    }
  }
  if (!m.video.Active() && !m.audio.Active()) {
    Log("Open", "no picture or sound that decodes", hostPath);
    return VFW_E_UNKNOWN_FILE_TYPE;
  }
  if (m.format->start_time != AV_NOPTS_VALUE) {
    m.origin = av_rescale_q(m.format->start_time, AV_TIME_BASE_Q, kReferenceTimeBase);
  }
  if (m.format->duration != AV_NOPTS_VALUE && m.format->duration > 0) {
    m.duration = av_rescale_q(m.format->duration, AV_TIME_BASE_Q, kReferenceTimeBase);
  }
  m.packet = av_packet_alloc();
  m.frame = av_frame_alloc();
  if (m.packet == nullptr || m.frame == nullptr) return E_OUTOFMEMORY;
  // A duration estimated from time stamps stops at the last one the streams
  // carry (the last packet of a program stream holds several frames); the
  // engine stops movies at their duration, so measure it instead.
  if (m.format->duration_estimation_method != AVFMT_DURATION_FROM_STREAM) {
    m.duration = std::max(m.duration, m.MeasureDuration());
    if (!s->Rewind()) return VFW_E_UNKNOWN_FILE_TYPE;
  }
  *source = std::move(s);
  return S_OK;
}

bool MovieSource::HasVideo() const { return m->video.Active(); }
bool MovieSource::HasAudio() const { return m->audio.Active(); }
const VideoFormat& MovieSource::Video() const { return m->videoFormat; }
const AudioFormat& MovieSource::Audio() const { return m->audioFormat; }
REFERENCE_TIME MovieSource::Duration() const { return m->duration; }

void MovieSource::SelectStreams(bool video, bool audio) {
  m->decodeVideo = video && m->video.Active();
  m->decodeAudio = audio && m->audio.Active();
}

MovieSource::Unit MovieSource::Next(std::vector<uint8_t>* picture, std::vector<int16_t>* pcm,
                                    REFERENCE_TIME* start) {
  for (;;) {
    if (m->decodeVideo) {
      int r = m->Receive(m->video);
      if (r == 1) {
        REFERENCE_TIME t = m->StartTime(m->frame, m->video.stream);
        t = m->FollowPace(m->videoPace, t, m->videoFormat.frameTime);
        bool ok = m->ConvertPicture(picture);
        av_frame_unref(m->frame);
        if (ok) {
          *start = t;
          return Unit::kVideo;
        }
        continue;
      }
    }
    if (m->decodeAudio) {
      int r = m->Receive(m->audio);
      if (r == 1) {
        REFERENCE_TIME t = m->StartTime(m->frame, m->audio.stream);
        bool ok = m->ConvertSound(pcm);
        av_frame_unref(m->frame);
        if (ok && !pcm->empty()) {
          const REFERENCE_TIME frames = REFERENCE_TIME(pcm->size() / size_t(m->audioFormat.channels));
          const REFERENCE_TIME length = frames * 10000000 / m->audioFormat.samplesPerSecond;
          t = m->FollowPace(m->audioPace, t, length);
          *start = t;
          return Unit::kAudio;
        }
        continue;
      }
    }
    bool videoDone = !m->decodeVideo || !m->video.Active() || m->video.drained;
    bool audioDone = !m->decodeAudio || !m->audio.Active() || m->audio.drained;
    if (videoDone && audioDone) return Unit::kEnd;
    if (m->endOfFile) {
      // Flushed decoders answer their last frames, then AVERROR_EOF.
      for (Decoder* d : {&m->video, &m->audio}) {
        if (d->Active() && !d->flushed) {
          avcodec_send_packet(d->context, nullptr);
          d->flushed = true;
        }
      }
      continue;
    }
    int r = av_read_frame(m->format, m->packet);
    if (r < 0) {
      m->endOfFile = true;
      continue;
    }
    Decoder* d = nullptr;
    if (m->decodeVideo && m->packet->stream_index == m->video.stream) d = &m->video;
    if (m->decodeAudio && m->packet->stream_index == m->audio.stream) d = &m->audio;
    // A damaged packet is skipped; the decoder resynchronises on the next.
    if (d != nullptr) avcodec_send_packet(d->context, m->packet);
    av_packet_unref(m->packet);
  }
}

bool MovieSource::Rewind() {
  int r = av_seek_frame(m->format, -1, 0, AVSEEK_FLAG_BYTE | AVSEEK_FLAG_BACKWARD);
  if (r < 0) {
    Log("Rewind", "the file cannot seek", m->path);
    return false;
  }
  m->video.Reset();
  m->audio.Reset();
  m->endOfFile = false;
  m->videoPace.Reset();
  m->audioPace.Reset();
  return true;
}

}  // namespace dshow
