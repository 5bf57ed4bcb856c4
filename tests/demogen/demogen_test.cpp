// demogen, run as the build runs it: every picture opens through CImageFile
// with a plane of its size, probes at named points show what the picture is
// meant to show, the sounds open through the engine's Ogg and WAV readers at
// their intended lengths and are not silent, music loops join without a
// click when played looping, the movie decodes with FFmpeg
// as night turning to day with its title; two runs write identical bytes; a
// bad recipe stops the run with a message naming it.
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "image/image_file.h"
#include "sound/ogg_reader.h"
#include "sound/wav_reader.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Runs demogen; returns its exit status and fills *output with what it printed.
int RunDemogen(const std::string& args, std::string* output = nullptr) {
  // The program's output goes to a file in a directory that lives as long as this call, so it has
  // to be read before returning.
  TempDir logDir;
  const std::string log = logDir.Path("log.txt");
  // The shell redirects standard output to the log first and then points standard error at the
  // same place; the other way round, error messages would miss the file. args goes in unchanged,
  // so callers put quotes around paths themselves.
  const int status = std::system(("\"" DEMOGEN_EXE "\" " + args + " > \"" + log + "\" 2>&1").c_str());
  if (output) {
    std::ifstream in(log);
    output->assign(std::istreambuf_iterator<char>(in), {});
  }
  // std::system() returns a wait status, not an exit code. A run ended by a signal becomes -1,
  // which matches none of the codes the tests expect (0, 1 and 2).
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadAll(const fs::path& p) {
  // Binary mode keeps the bytes as they are. A file that can't be opened reads as an empty string.
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file below root, by path relative to it.
std::map<std::string, std::string> Tree(const fs::path& root) {
  // Keys are relative to root, so the trees of two different output directories can be compared
  // name by name. Directories themselves are not recorded.
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) files[fs::relative(e.path(), root).string()] = ReadAll(e.path());
  return files;
}

struct Pixel {
  // Ints rather than bytes, so that a failed probe prints numbers and not characters.
  int r, g, b, a;
};

// Reads one pixel with y counted from the top. The colour rows are stored bottom-up, three bytes a
// pixel in blue, green, red order and GetPitch() bytes apart: y = 5 of a 600 line picture is
// stored row 594. The alpha plane runs top-down with no padding, and a picture without one counts
// as opaque. x and y must lie inside the picture, as nothing here checks them.
Pixel At(IImageFile& f, int x, int y) {
  const SIZE size = f.GetSize();
  const BYTE* p = f.GetBits() + size_t(size.cy - 1 - y) * size_t(f.GetPitch()) + size_t(x) * 3;
  const BYTE* plane = f.GetAlphaBits();
  return {p[2], p[1], p[0], plane ? plane[size_t(y) * size_t(size.cx) + size_t(x)] : 255};
}

// One generation shared by the decoding tests of this process.
class DemoOutput : public ::testing::Test {
 protected:
  // Runs demogen once for the whole suite, since the tests only read its output. The status and
  // the printed text are kept, so a failed run can be reported by each test that needs it.
  static void SetUpTestSuite() {
    s_Dir = new TempDir;
    s_Status = RunDemogen("\"" + s_Dir->Path("out") + "\"", &s_Output);
  }
  static void TearDownTestSuite() {
    delete s_Dir;
    s_Dir = nullptr;
  }
  void SetUp() override {
    // If generation failed, the test body is skipped and the program's own output becomes the
    // failure message.
    ASSERT_EQ(s_Status, 0) << s_Output;
    m_Previous = fs::current_path();
    // The tests open files by paths relative to the output directory, so it has to be the current
    // one while they run.
    fs::current_path(s_Dir->Path("out"));
  }
  void TearDown() override { fs::current_path(m_Previous); }

  static TempDir* s_Dir;
  static int s_Status;
  static std::string s_Output;
  fs::path m_Previous;
};
TempDir* DemoOutput::s_Dir = nullptr;
// Starts as -1 so that it can't pass for success before the program has run.
int DemoOutput::s_Status = -1;
std::string DemoOutput::s_Output;

// Walks the whole output instead of a list, so pictures added to the recipes later are checked as
// well.
TEST_F(DemoOutput, EveryPictureDecodesAndItsPlaneMatchesItsSize) {
  int pictures = 0;
  for (const auto& e : fs::recursive_directory_iterator(".")) {
    if (e.path().extension() != ".bmp") continue;
    const std::string name = fs::relative(e.path(), ".").string();
    SCOPED_TRACE(name);
    ++pictures;
    CImageFile f;
    ASSERT_TRUE(f.Open(name));
    EXPECT_EQ(f.GetBitsPerPixel(), 24);  // 24-bit files, and 8-bit grey ones expanded
    const SIZE size = f.GetSize();
    EXPECT_GT(size.cx, 0);
    EXPECT_GT(size.cy, 0);
    const fs::path alp = fs::path(e.path()).replace_extension(".alp");
    if (fs::exists(alp)) {
      // The plane file is one byte a pixel with no header: 300 x 550 must be exactly 165000 bytes.
      EXPECT_EQ(fs::file_size(alp), uintmax_t(size.cx) * uintmax_t(size.cy));
      EXPECT_NE(f.GetAlphaBits(), nullptr);
    }
    // The header's own sizes agree with the file.
    const std::string bytes = ReadAll(e.path());
    // A bitmap starts with a 14 byte file header and a 40 byte info header. The size check comes
    // first because the reads below go up to byte 28.
    ASSERT_GE(bytes.size(), 54u);
    uint32_t fileSize = 0, offset = 0;
    // Copied with memcpy because the field sits at offset 2, which isn't aligned for a 32-bit
    // read.
    std::memcpy(&fileSize, bytes.data() + 2, 4);
    std::memcpy(&offset, bytes.data() + 10, 4);
    EXPECT_EQ(fileSize, bytes.size());
    // Byte 28 is the low byte of the bits per pixel. An 8-bit file has a palette of 256 entries of
    // 4 bytes between headers and pixels: 54 + 1024 = 1078.
    EXPECT_EQ(offset, bytes[28] == 8 ? 1078u : 54u);
  }
  // Without a lower bound an output with no pictures at all would pass, as the loop would have
  // nothing to check.
  EXPECT_GT(pictures, 40);
}

TEST_F(DemoOutput, PicturesHaveTheirSizesPlanesAndLooks) {
  // One point, a test of its pixel and the words for the failure message. The test is a plain
  // function pointer, so the conditions below can't capture anything.
  struct Probe {
    int x, y;
    bool (*check)(const Pixel&);
    const char* what;
  };
  // The leading plus turns each lambda into a function pointer. The conditions are loose on
  // purpose where a picture is drawn with shading: they name a range of looks, so small changes to
  // the drawing don't break them, while exact alpha values are asked for at 0 and 255.
  auto transparent = +[](const Pixel& p) { return p.a == 0; };
  auto opaque = +[](const Pixel& p) { return p.a == 255; };
  auto solid = +[](const Pixel& p) { return p.a > 200; };
  auto visible = +[](const Pixel& p) { return p.a > 150; };
  auto clear = +[](const Pixel& p) { return p.a < 20; };
  auto translucent = +[](const Pixel& p) { return p.a > 100 && p.a < 250; };
  auto skyBlue = +[](const Pixel& p) { return p.b > p.r + 40 && p.b > 150; };
  auto grass = +[](const Pixel& p) { return p.g > p.r && p.g > p.b; };
  // The three channels together stay under 120, so on average under 40 each.
  auto night = +[](const Pixel& p) { return p.r + p.g + p.b < 120; };
  auto warm = +[](const Pixel& p) { return p.r > p.b; };
  auto faint = +[](const Pixel& p) { return p.a > 0 && p.a < 120; };
  auto dark = +[](const Pixel& p) { return p.r < 60 && p.g < 60 && p.b < 60; };
  auto bright = +[](const Pixel& p) { return p.r > 200 && p.g > 200 && p.b > 200; };
  auto grey = +[](const Pixel& p) { return std::abs(p.r - p.b) < 30 && p.r > 60 && p.r < 200; };
  auto sea = +[](const Pixel& p) { return p.b > p.r + 60 && p.g > p.r + 30; };
  auto yellow = +[](const Pixel& p) { return p.r > 200 && p.g > 150 && p.b < 100; };
  auto sand = +[](const Pixel& p) { return p.r > 200 && p.r > p.b + 40; };
  struct Case {
    const char* file;
    int width, height;
    // True if the picture must come with an alpha plane, false if it must have none; both
    // directions are checked.
    bool plane;
    std::vector<Probe> probes;
  } cases[] = {
      {"obj\\bg_sky.bmp", 800, 600, false, {{400, 5, skyBlue, "sky at the top"}, {400, 595, grass, "hills at the bottom"}}},
      {"obj\\bg_room.bmp", 800, 600, false, {{100, 560, warm, "wooden floor"}, {440, 310, skyBlue, "sky in the window"}}},
      {"obj\\bg_street.bmp", 800, 600, false, {{700, 20, night, "night sky"}}},
      {"obj\\bg_street_day.bmp", 800, 600, false, {{300, 20, skyBlue, "day sky"}, {400, 520, grey, "road"}}},
      {"obj\\bg_street_rain.bmp", 800, 600, false, {{300, 20, skyBlue, "day sky"}}},
      {"obj\\bg_street_dusk.bmp", 800, 600, false, {{700, 150, warm, "evening glow"}, {400, 560, warm, "the evening road"}}},
      {"obj\\bg_sea.bmp", 800, 600, false, {{400, 20, skyBlue, "sky"}, {60, 330, sea, "sea"}, {400, 560, sand, "beach"}}},
      {"obj\\bg_library.bmp", 800, 600, false, {{370, 200, skyBlue, "window"}, {60, 48, warm, "bookcase"}}},
      {"obj\\bg_room_night.bmp", 800, 600, false, {{520, 250, night, "night in the window"}, {100, 560, warm, "wooden floor"}}},
      {"obj\\bg_sky_night.bmp", 800, 600, false, {{400, 5, night, "night sky"}, {560, 120, bright, "the one star"}}},
      {"obj\\bg_station.bmp", 800, 600, false, {{700, 20, skyBlue, "sky"}, {332, 590, yellow, "the platform's edge line"}}},
      {"obj\\ch_a_000.bmp", 300, 550, true, {{2, 2, transparent, "corner"}, {150, 128, opaque, "face"}, {150, 450, opaque, "body"}}},
      {"obj\\ch_b_001.bmp", 300, 550, true, {{297, 300, transparent, "beside the body"}, {150, 300, opaque, "body"}}},
      {"obj\\small\\obj\\bg_sky.bmp", 100, 75, false, {{50, 1, skyBlue, "sky at the top"}}},
      {"obj\\ev_001.bmp", 800, 600, false, {{780, 10, night, "night sky"}, {540, 200, warm, "a character's face"}}},
      {"sys\\cg_000.bmp", 160, 120, false, {{80, 2, skyBlue, "sky at the top"}}},
      {"sys\\cg_locked.bmp", 160, 120, true, {{0, 0, transparent, "corner"}, {80, 10, translucent, "plate"}}},
      {"sys\\msgwin.bmp", 780, 190, true, {{390, 120, translucent, "window middle"}, {779, 0, transparent, "corner"}}},
      {"sys\\msgbtn.bmp", 560, 112, true, {{1, 1, transparent, "cell corner"}, {40, 14, opaque, "button face"}}},
      {"obj\\select_000.bmp", 480, 150, true, {{240, 25, solid, "normal row"}, {240, 125, solid, "held row"}, {1, 1, transparent, "cell corner"}}},
      {"sys\\slot_frame.bmp", 116, 364, true, {{58, 45, transparent, "thumbnail hole"}, {3, 45, opaque, "frame"}}},
      {"sys\\noise2_small.bmp", 800, 600, true, {{10, 10, faint, "grain"}, {500, 300, faint, "grain"}}},
      {"sys\\rain.bmp", 404, 6, true, {{396, 3, visible, "streak head"}, {3, 3, clear, "streak tail"}}},
      {"sys\\star.bmp", 32, 32, true, {{16, 16, opaque, "centre"}, {0, 0, transparent, "corner"}}},
      // The parts are a few pixels: the engine enlarges them up to 20 times.
      {"parts\\0_000_000.bmp", 5, 5, true, {{2, 2, solid, "petal"}, {0, 0, clear, "corner"}}},
      {"parts\\0_000_001.bmp", 4, 4, true, {{0, 0, clear, "corner"}}},
      {"parts\\0_000_002.bmp", 4, 4, true, {{1, 2, visible, "leaf"}, {0, 0, clear, "corner"}}},
      {"obj\\ev_petal.bmp", 32, 32, true, {{16, 16, opaque, "petal"}}},
      {"parts\\000_000_040.bmp", 32, 32, true, {{16, 16, opaque, "sparkle"}}},
      {"parts\\000_000_041.bmp", 24, 24, true, {}},
      {"parts\\000_000_042.bmp", 16, 16, true, {}},
      {"sys\\mask_000.bmp", 800, 600, false, {{0, 0, dark, "starts dark"}, {799, 599, bright, "ends bright"}}},
      {"sys\\mask_001.bmp", 800, 600, false, {{400, 300, dark, "centre first"}, {0, 0, bright, "corners last"}}},
      {"sys\\title_logo.bmp", 520, 180, true, {{0, 0, transparent, "corner"}}},
      // Placed by its corner at the message's first line: the chip lies below the last line.
      {"obj\\f_000_001.bmp", 340, 120, true, {{100, 12, transparent, "first line"}, {225, 103, faint, "chip"}}},
      // Hidden, the gauge panel leaves its left 32 pixels on screen: a tab, not a slice of the panel.
      {"obj\\f_000_032.bmp", 312, 200, true,
       {{16, 56, visible, "tab"}, {16, 150, transparent, "below the tab"}, {170, 90, visible, "panel"}}},
      // The sliders' 12 x 16 step arrows: left, then right.
      {"obj\\c_000_112.bmp", 24, 80, true,
       {{7, 8, solid, "left arrow"}, {2, 2, transparent, "beside its tip"}, {17, 8, solid, "right arrow"},
        {21, 2, transparent, "beside its tip"}}},
      // A side menu hint: its box under the menu, nothing beside the button.
      {"obj\\c_001_007.bmp", 226, 104, true, {{164, 86, visible, "hint box"}, {50, 60, transparent, "beside the button"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    CImageFile f;
    ASSERT_TRUE(f.Open(c.file));
    EXPECT_EQ(f.GetSize().cx, c.width);
    EXPECT_EQ(f.GetSize().cy, c.height);
    // A missing plane would make At() report 255 and so let the opaque probes pass; this check
    // catches that.
    EXPECT_EQ(f.GetAlphaBits() != nullptr, c.plane);
    // Probes of a picture of another size would read outside it.
    if (f.GetSize().cx != c.width || f.GetSize().cy != c.height) continue;
    for (const Probe& p : c.probes) {
      const Pixel px = At(f, p.x, p.y);
      EXPECT_TRUE(p.check(px)) << p.what << " at (" << p.x << ", " << p.y << "): " << px.r << " " << px.g << " " << px.b
                               << " alpha " << px.a;
    }
  }
}

// Opens each sound through the reader for its type and compares length and format with the
// recipe's intent, then measures loudness to catch a file that is valid but empty of sound.
TEST_F(DemoOutput, SoundsOpenAtTheirLengthsAndAreNotSilent) {
  struct Case {
    const char* file;
    // Written as the sum that gives it: 32 eighth notes at 104 beats a minute are 16 beats of
    // 0.577 s, so 9.23 s; 13 syllables of 0.14 s and a tail of 0.25 s are 2.07 s.
    double seconds;
    int rate, channels;
  } cases[] = {
      {"bgm\\bgm_001.ogg", 32 * 60.0 / 104 / 2, 44100, 2},  // 32 eighth notes at 104 beats a minute
      {"bgm\\bgm_002.ogg", 32 * 60.0 / 76 / 2, 44100, 2},
      {"voice\\a_0001.ogg", 13 * 0.14 + 0.25, 22050, 1},    // syllables x 0.14 s and a tail
      {"voice\\b_0004.ogg", 5 * 0.14 + 0.25, 22050, 1},
      {"sys\\001.ogg", 0.18, 44100, 1},
      {"sys\\002.ogg", 0.2, 44100, 1},
      {"sys\\004.ogg", 0.06, 44100, 1},
      {"se\\se_128.ogg", 1.2, 44100, 1},
      {"se\\se_rain.ogg", 4.0, 44100, 1},
      {"se\\se_click.wav", 0.04, 44100, 1},
      {"se\\se_step.wav", 0.6, 22050, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const bool wav = std::string(c.file).ends_with(".wav");
    COggReader ogg;
    CWavReader wave;
    // The cast gives both arms of the conditional a common base, so the result is a reference to
    // one of the two readers above and not a copy.
    IWaveSource& source = wav ? static_cast<IWaveSource&>(wave) : ogg;
    ASSERT_TRUE(source.Open(c.file));
    EXPECT_NEAR(source.GetLength(), c.seconds, 0.001);
    EXPECT_EQ(int(source.GetFormat()->nSamplesPerSec), c.rate);
    EXPECT_EQ(int(source.GetFormat()->nChannels), c.channels);
    EXPECT_EQ(int(source.GetFormat()->wBitsPerSample), 16);
    // Sized from the intended length in 16-bit samples over all channels: 0.2 s at 44100 in mono
    // is 8820 samples. Read() takes and returns bytes, hence the doubling and halving below.
    std::vector<int16_t> pcm(size_t(c.seconds * c.rate * c.channels));
    int end = 0;
    // The third argument is false here, so the sound is read once through and not looped.
    const uint32_t got = source.Read(pcm.data(), uint32_t(pcm.size() * 2), false, &end);
    double sum = 0;
    for (uint32_t i = 0; i < got / 2; ++i) sum += double(pcm[i]) * pcm[i];
    // The root mean square of the samples must exceed 300 out of 32767, about one percent of full
    // scale. The divisor is at least 1, so a read that returns nothing gives 0 and fails instead
    // of dividing by zero.
    EXPECT_GT(std::sqrt(sum / std::max(1u, got / 2)), 300.0) << "silent";
  }
}

// Played looping through the engine's reader, the step between the last and
// the first sample of a music loop is no larger than the steps inside it.
TEST_F(DemoOutput, MusicLoopsJoinWithoutAClick) {
  for (const char* file : {"bgm\\bgm_001.ogg", "bgm\\bgm_002.ogg"}) {
    SCOPED_TRACE(file);
    COggReader ogg;
    ASSERT_TRUE(ogg.Open(file));
    // Rounded, not cut off: a length stored as a double can come out just below a whole number of
    // frames, and losing one would move the seam.
    const size_t frames = size_t(std::lround(ogg.GetLength() * 44100));
    // Room for a tenth of a second past the end, two samples a frame, so that the start of the
    // second round is in the buffer.
    std::vector<int16_t> pcm((frames + 4410) * 2);
    int end = 0;
    // With looping on, the reader must fill the whole buffer; a short count would mean it stopped
    // at the end.
    ASSERT_EQ(ogg.Read(pcm.data(), uint32_t(pcm.size() * 2), true, &end), uint32_t(pcm.size() * 2));
    int largestInside = 0;
    // The channels alternate, so the sample two places back is the previous one of the same
    // channel. The loop stops at the end of the first round, which keeps the seam itself out of
    // the measure.
    for (size_t i = 2; i < frames * 2; ++i) largestInside = std::max(largestInside, std::abs(pcm[i] - pcm[i - 2]));
    for (size_t ch = 0; ch < 2; ++ch) {
      // The first frame of the second round against the last frame of the first, channel by
      // channel.
      const int seam = std::abs(pcm[frames * 2 + ch] - pcm[(frames - 1) * 2 + ch]);
      EXPECT_LE(seam, largestInside) << "channel " << ch;
    }
  }
}

// The movie's first and last pictures as RGB rows, decoded with FFmpeg.
TEST_F(DemoOutput, MovieIsAnMpegProgramStreamThatTurnsFromNightToDay) {
  // Checks the container and both streams from their headers, then decodes every video packet and
  // judges the brightness of the first and last pictures.
  AVFormatContext* format = nullptr;
  ASSERT_EQ(avformat_open_input(&format, "movie/op.mpg", nullptr, nullptr), 0);
  ASSERT_GE(avformat_find_stream_info(format, nullptr), 0);
  EXPECT_STREQ(format->iformat->name, "mpeg");
  // -1 stands for not found, so the assertions after the loop also guard the array accesses that
  // use these indices.
  int video = -1, audio = -1;
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    const AVCodecParameters* p = format->streams[i]->codecpar;
    if (p->codec_type == AVMEDIA_TYPE_VIDEO) video = int(i);
    if (p->codec_type == AVMEDIA_TYPE_AUDIO) audio = int(i);
  }
  ASSERT_GE(video, 0);
  ASSERT_GE(audio, 0);
  EXPECT_EQ(format->streams[video]->codecpar->codec_id, AV_CODEC_ID_MPEG1VIDEO);
  EXPECT_EQ(format->streams[audio]->codecpar->codec_id, AV_CODEC_ID_MP2);
  EXPECT_EQ(format->streams[video]->codecpar->width, 320);
  EXPECT_EQ(format->streams[video]->codecpar->height, 240);
  // FFmpeg gives the duration in units of AV_TIME_BASE a second. The tolerance of 0.2 s leaves
  // room for audio and video ending at slightly different times.
  EXPECT_NEAR(double(format->duration) / AV_TIME_BASE, 4.0, 0.2);

  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MPEG1VIDEO);
  AVCodecContext* decoder = avcodec_alloc_context3(codec);
  avcodec_parameters_to_context(decoder, format->streams[video]->codecpar);
  ASSERT_EQ(avcodec_open2(decoder, codec, nullptr), 0);
  // Mean luma of the upper sky and of the title's middle band, per picture.
  std::vector<double> sky, titleBand;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  // One packet may yield no picture or several, so pictures are taken until the decoder has none
  // ready.
  auto drain = [&] {
    while (avcodec_receive_frame(decoder, frame) == 0) {
      double s = 0, t = 0;
      for (int x = 0; x < 320; ++x) {
        // Plane 0 is the luma. Rows are linesize[0] bytes apart, which may be more than the width
        // of 320.
        s += frame->data[0][size_t(10) * size_t(frame->linesize[0]) + size_t(x)];
        // Keeps the brightest value in rows 90 to 101, not an average, so that thin white letters
        // count even though most of the band is sky.
        for (int y = 90; y < 102; ++y) t = std::max(t, double(frame->data[0][size_t(y) * size_t(frame->linesize[0]) + size_t(x)]));
      }
      sky.push_back(s / 320);
      titleBand.push_back(t);
    }
  };
  while (av_read_frame(format, packet) >= 0) {
    // Audio packets are passed over, but they are released like the others on the next line.
    if (packet->stream_index == video && avcodec_send_packet(decoder, packet) == 0) drain();
    av_packet_unref(packet);
  }
  // An empty packet tells the decoder that the stream is over. It then hands out the pictures it
  // still held back for reordering; without this step the count could fall short of 100.
  avcodec_send_packet(decoder, nullptr);
  drain();
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&decoder);
  avformat_close_input(&format);
  // Comes before front() and back(), which need at least one entry.
  ASSERT_EQ(sky.size(), 100u);  // 4 s at 25 pictures a second
  EXPECT_LT(sky.front(), 40.0) << "night at the start";
  EXPECT_GT(sky.back(), 90.0) << "day at the end";
  // White in MPEG video is luma 235, not 255, so 230 means nearly pure white.
  EXPECT_GT(titleBand.back(), 230.0) << "white title at the end";
}

// Generates twice into separate directories. The equal counts and the search for each name
// together show that both trees hold the same files.
TEST(Demogen, TwoRunsWriteIdenticalFiles) {
  TempDir dir;
  ASSERT_EQ(RunDemogen("\"" + dir.Path("a") + "\""), 0);
  ASSERT_EQ(RunDemogen("\"" + dir.Path("b") + "\""), 0);
  const auto a = Tree(dir.Path("a")), b = Tree(dir.Path("b"));
  ASSERT_EQ(a.size(), b.size());
  for (const auto& [name, bytes] : a) {
    SCOPED_TRACE(name);
    auto it = b.find(name);
    ASSERT_NE(it, b.end());
    // EXPECT_TRUE on the comparison, because EXPECT_EQ would print the contents of both binary
    // files on a mismatch.
    EXPECT_TRUE(bytes == it->second) << "differs between runs";
  }
}

// Gives demogen one faulty recipe at a time in an assets directory of its own and expects exit
// status 1 with a message that points at the fault.
TEST(Demogen, BadRecipesStopTheRunNamingTheSection) {
  struct Case {
    const char* name;
    const char* recipe;
    const char* message;
  } cases[] = {
      {"unknown kind", "[teapot x\\y.bmp]\n", "unknown kind teapot"},
      {"line outside a section", "size = 3 4\n", "recipes.txt:1: expected [kind path]"},
      {"section without a path", "[sky]\n", "recipes.txt:1: a section needs a kind and a path"},
      {"picture of no size", "# two lines\n[sky a.bmp]\nsize = 0 10\n", "recipes.txt:2: bad size"},
      {"music without notes", "[music a.ogg]\ntempo = 100\n", "nothing to play"},
      {"thumbnail of no size", "[sky a.bmp]\nsmall = 0 75\n", "recipes.txt:1: small needs a width and a height"},
      {"gallery copy without a size", "[sky a.bmp]\nthumb = b.bmp\n", "recipes.txt:1: thumb needs a path, a width and a height"},
      {"event before its layers", "[event e.bmp]\nbase = b.bmp\n[sky b.bmp]\n", "b.bmp is not painted before this picture"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    fs::create_directories(dir.Path("assets"));
    // The stream is a temporary that closes at the end of this statement, so the recipe is fully
    // written before demogen reads it.
    std::ofstream(dir.Path("assets/recipes.txt")) << c.recipe;
    std::string output;
    EXPECT_EQ(RunDemogen("--assets \"" + dir.Path("assets") + "\" \"" + dir.Path("out") + "\"", &output), 1);
    // Searched for inside the output, as the program may print other text around the message. The
    // whole output is shown if it isn't there.
    EXPECT_NE(output.find(c.message), std::string::npos) << output;
  }
  std::string output;
  // Without an output directory the program prints its usage and ends with 2, which keeps a wrong
  // call apart from a bad recipe's 1.
  EXPECT_EQ(RunDemogen("", &output), 2);
  EXPECT_NE(output.find("usage: demogen"), std::string::npos);
}

}  // namespace
