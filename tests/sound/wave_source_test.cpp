// Wave sources: the reader choice, WAV headers and chunk scan, lengths,
// positions and reads (looping and not), damaged and impossible files, and Ogg
// Vorbis fixtures encoded by the test.
#include <gtest/gtest.h>

#include <cstring>

#include "sound/ogg_reader.h"
#include "sound/wav_reader.h"
#include "sound/wave_source.h"
#include "sound_fixtures.h"
#include "support/log_capture.h"

using namespace sound_test;

namespace {

class WaveSourceTest : public ::testing::Test {
 protected:
  void Write(const std::string& name, const std::string& bytes) { WriteFile(m_Dir.Path() / name, bytes); }
  TempCurrentDir m_Dir;
};

std::string Data(size_t bytes) {
  std::string d(bytes, '\0');
  for (size_t i = 0; i < bytes; ++i) d[i] = char(i * 7 + 1);
  return d;
}

}  // namespace

TEST_F(WaveSourceTest, TheExtensionChoosesTheReader) {
  std::string ogg = EncodeOgg(Music(0.2, 22050, 1), 1, 22050);
  std::string wav = PatternWav(100);
  struct Case {
    const char* name;
    bool isOgg;
    int type;
  };
  const Case cases[] = {
      {"a.ogg", true, 2}, {"b.OGG", true, 2}, {"c.oGg", true, 2}, {"d.wav", false, 1},
      {"e.og", false, 1}, {"f", false, 1},    {"g.oggx", false, 1},
  };
  for (const Case& c : cases) {
    Write(c.name, c.isOgg ? ogg : wav);
    CWaveSource source;
    ASSERT_TRUE(source.Open(c.name)) << c.name;
    EXPECT_EQ(source.GetType(), c.type) << c.name;
    EXPECT_TRUE(source.IsOpen()) << c.name;
    EXPECT_EQ(source.GetFileSize(), (c.isOgg ? ogg : wav).size()) << c.name;
  }
  // Ogg bytes under a WAV name and the other way round do not open.
  Write("ogg.wav", ogg);
  Write("wav.ogg", wav);
  CWaveSource source;
  EXPECT_FALSE(source.Open("ogg.wav"));
  EXPECT_FALSE(source.Open("wav.ogg"));
  EXPECT_FALSE(source.Open("missing.wav"));
  EXPECT_EQ(source.GetType(), 0);
  EXPECT_EQ(source.GetFormat(), nullptr);
  EXPECT_EQ(source.GetLength(), 0.0);
  EXPECT_FALSE(source.SetPosition(0.0));
  char buffer[4];
  EXPECT_EQ(source.Read(buffer, 4, false, nullptr), 0u);
}

TEST_F(WaveSourceTest, WavHeadersChunksAndLengths) {
  struct Case {
    const char* name;
    WavLayout layout;
    size_t dataBytes;
    double length;
    uint32_t dataStart;
  };
  WavLayout list;
  list.chunksBeforeData = std::string("LIST") + std::string("\x08\0\0\0", 4) + "INFOabcd";
  WavLayout mono8;
  mono8.channels = 1;
  mono8.bits = 8;
  mono8.rate = 11025;
  const Case cases[] = {
      {"one second", WavLayout{}, 176400, 1.0, 44},
      {"a byte short of a second", WavLayout{}, 176399, 0.999, 44},
      {"LIST before data", list, 17640, 0.1, 60},
      {"mono 8-bit", mono8, 11025 * 2, 2.0, 44},
  };
  for (const Case& c : cases) {
    Write("t.wav", MakeWav(c.layout, Data(c.dataBytes)));
    CWavReader r;
    ASSERT_TRUE(r.Open("t.wav")) << c.name;
    EXPECT_EQ(r.GetType(), 1);
    const WAVEFORMATEX* f = r.GetFormat();
    EXPECT_EQ(f->wFormatTag, 1);
    EXPECT_EQ(f->nChannels, c.layout.channels) << c.name;
    EXPECT_EQ(f->nSamplesPerSec, c.layout.rate) << c.name;
    EXPECT_EQ(f->wBitsPerSample, c.layout.bits) << c.name;
    EXPECT_EQ(f->cbSize, 18) << c.name;  // the record's own size
    EXPECT_DOUBLE_EQ(r.GetLength(), c.length) << c.name;
    EXPECT_DOUBLE_EQ(r.GetPosition(), 0.0) << c.name;
    // The first data byte is the file's byte at the data start.
    std::string file = MakeWav(c.layout, Data(c.dataBytes));
    char first = 0;
    ASSERT_EQ(r.Read(&first, 1, false, nullptr), 1u);
    EXPECT_EQ(first, file[c.dataStart]) << c.name;
  }
}

TEST_F(WaveSourceTest, WavReadsLoopAndEnd) {
  // 1000 bytes of data.
  std::string data = Data(1000);
  Write("t.wav", MakeWav(WavLayout{}, data));
  CWavReader r;
  ASSERT_TRUE(r.Open("t.wav"));
  std::string buf(1000, '\0');
  int end = 7;
  ASSERT_EQ(r.Read(buf.data(), 700, false, &end), 700u);
  EXPECT_EQ(end, 0);
  // Looping: 300 from the end, then 700 from the start; no end flag.
  ASSERT_EQ(r.Read(buf.data(), 1000, true, &end), 1000u);
  EXPECT_EQ(end, 0);
  EXPECT_EQ(buf.substr(0, 300), data.substr(700));
  EXPECT_EQ(buf.substr(300), data.substr(0, 700));
  // Not looping with 300 left: 300 bytes, the end flag, and the next read
  // begins the sound anew.
  ASSERT_EQ(r.Read(buf.data(), 1000, false, &end), 300u);
  EXPECT_EQ(end, 1);
  EXPECT_EQ(buf.substr(0, 300), data.substr(700));
  ASSERT_EQ(r.Read(buf.data(), 10, false, &end), 10u);
  EXPECT_EQ(end, 0);
  EXPECT_EQ(buf.substr(0, 10), data.substr(0, 10));
  // A looping read longer than the data wraps as often as needed.
  std::string big(3500, '\0');
  ASSERT_TRUE(r.SetPosition(0.0));
  ASSERT_EQ(r.Read(big.data(), 3500, true, nullptr), 3500u);
  EXPECT_EQ(big, data + data + data + data.substr(0, 500));
  EXPECT_EQ(r.Read(nullptr, 10, false, &end), 0u);
  EXPECT_EQ(r.Read(big.data(), 0, false, &end), 0u);
}

TEST_F(WaveSourceTest, WavPositionsLandOnWholeFrames) {
  Write("t.wav", MakeWav(WavLayout{}, Data(176400 * 2)));
  CWavReader r;
  ASSERT_TRUE(r.Open("t.wav"));
  struct Case {
    double seconds;
    uint32_t offset;  // bytes into the data
  };
  const Case cases[] = {
      {0.0005, 0}, {1.0, 176400}, {0.0101, 1764}, {0.5, 88200}, {1.9999, 352620}, {5.0, 352800},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(r.SetPosition(c.seconds)) << c.seconds;
    char b = 0;
    if (c.offset < 352800) {
      ASSERT_EQ(r.Read(&b, 1, false, nullptr), 1u);
      EXPECT_EQ(b, Data(352800)[c.offset]) << c.seconds;
    } else {
      int end = 0;
      EXPECT_EQ(r.Read(&b, 1, false, &end), 0u);  // at the end
      EXPECT_EQ(end, 1);
    }
  }
  ASSERT_TRUE(r.SetPosition(1.0));
  EXPECT_DOUBLE_EQ(r.GetPosition(), 1.0);
}

TEST_F(WaveSourceTest, DamagedAndImpossibleWavFilesAreRefusedOrClamped) {
  struct Case {
    const char* name;
    std::string file;
    bool opens;
    double length;
  };
  WavLayout noChannels;
  noChannels.channels = 0;
  WavLayout noBlock;
  noBlock.blockAlign = 0;
  WavLayout bits24;
  bits24.bits = 24;
  WavLayout floats;  // a tag other than PCM passes through
  floats.tag = 3;
  floats.bits = 32;
  WavLayout noRate;
  noRate.avgBytes = 0;
  WavLayout oversized;
  oversized.dataSizeField = 0x7FFFFFFF;
  const Case cases[] = {
      {"not RIFF", "RIFX" + MakeWav(WavLayout{}, Data(100)).substr(4), false, 0.0},
      {"shorter than a header", std::string("RIFF\x10\0\0\0WAVE", 12), false, 0.0},
      {"no channels", MakeWav(noChannels, Data(100)), false, 0.0},
      {"block size 0", MakeWav(noBlock, Data(100)), false, 0.0},
      {"24-bit PCM", MakeWav(bits24, Data(100)), false, 0.0},
      {"float tag", MakeWav(floats, Data(176400 * 2)), true, 1.0},
      {"0 bytes per second", MakeWav(noRate, Data(100)), true, 0.0},
      {"data size beyond the file", MakeWav(oversized, Data(17640)), true, 0.1},
  };
  for (const Case& c : cases) {
    Write("t.wav", c.file);
    CWavReader r;
    EXPECT_EQ(r.Open("t.wav"), c.opens) << c.name;
    EXPECT_EQ(r.IsOpen(), c.opens) << c.name;
    EXPECT_DOUBLE_EQ(r.GetLength(), c.length) << c.name;
    EXPECT_DOUBLE_EQ(r.GetPosition(), 0.0) << c.name;  // never a division by 0
    if (!c.opens) {
      EXPECT_EQ(r.GetFormat()->nChannels, 0) << c.name;
    }
  }
  // The clamped data: the bytes really there, then the end.
  Write("t.wav", MakeWav(oversized, Data(1000)));
  CWavReader r;
  ASSERT_TRUE(r.Open("t.wav"));
  std::string buf(5000, '\0');
  int end = 0;
  EXPECT_EQ(r.Read(buf.data(), 5000, false, &end), 1000u);
  EXPECT_EQ(end, 1);
  EXPECT_EQ(buf.substr(0, 1000), Data(1000));
  EXPECT_EQ(r.Read(buf.data(), 5000, true, &end), 5000u);  // looping over the real data
  EXPECT_EQ(buf.substr(1000, 1000), Data(1000));

  // Data that ends inside a frame (a cut file, an odd size field) ends at the
  // last whole frame, so a loop starts its next pass on a frame, not one to
  // three bytes into one (the channels swapped, or noise).
  WavLayout oddField;
  oddField.dataSizeField = 1003;
  const struct {
    const char* name;
    std::string file;
  } partial[] = {
      {"file cut inside a frame", MakeWav(oversized, Data(1002))},
      {"size field inside a frame", MakeWav(oddField, Data(1010))},
  };
  for (const auto& c : partial) {
    Write("t.wav", c.file);
    CWavReader cut;
    ASSERT_TRUE(cut.Open("t.wav")) << c.name;
    EXPECT_EQ(cut.Read(buf.data(), 5000, false, &end), 1000u) << c.name;
    ASSERT_EQ(cut.Read(buf.data(), 2000, true, &end), 2000u) << c.name;
    EXPECT_EQ(buf.substr(1000, 1000), Data(1000)) << c.name;
  }
}

TEST_F(WaveSourceTest, APcmHeaderContradictingItsRateIsMeasuredFromRateAndBlock) {
  struct Case {
    const char* name;
    WavLayout layout;
    bool opens;
    bool logs;
    uint32_t avgBytes;  // the bytes per second the reader answers
    double length;      // of 4 s of data at 44100 Hz stereo 16-bit
  };
  auto layout = [](uint16_t tag, int32_t avg, uint32_t rate) {
    WavLayout l;
    l.tag = tag;
    l.avgBytes = avg;
    l.rate = rate;
    return l;
  };
  const Case cases[] = {
      {"field agrees", layout(1, -1, 44100), true, false, 176400, 4.0},
      {"field says 4", layout(1, 4, 44100), true, true, 176400, 4.0},
      {"field says 0", layout(1, 0, 44100), true, true, 176400, 4.0},
      {"field twice the rate", layout(1, 352800, 44100), true, true, 176400, 4.0},
      {"field at its maximum", layout(1, int32_t(0x7FFFFFFF), 44100), true, true, 176400, 4.0},
      {"rate x block beyond 32 bits", layout(1, 4, 0xFFFFFFFFu), false, true, 0, 0.0},
      {"a tag other than PCM keeps its field", layout(3, 4, 44100), true, false, 4, 176400.0},
  };
  const std::string data = Data(4 * 176400);
  for (const Case& c : cases) {
    Write("t.wav", MakeWav(c.layout, data));
    LogCapture log;
    CWavReader r;
    EXPECT_EQ(r.Open("t.wav"), c.opens) << c.name;
    EXPECT_EQ(log.Count() > 0, c.logs) << c.name;
    EXPECT_EQ(r.GetFormat()->nAvgBytesPerSec, c.avgBytes) << c.name;
    EXPECT_DOUBLE_EQ(r.GetLength(), c.length) << c.name;
    if (!c.opens || c.layout.tag != 1) continue;
    // Positions follow the real rate: 1 s is 176400 bytes into the data.
    ASSERT_TRUE(r.SetPosition(1.0)) << c.name;
    char b = 0;
    ASSERT_EQ(r.Read(&b, 1, false, nullptr), 1u) << c.name;
    EXPECT_EQ(b, data[176400]) << c.name;
    EXPECT_DOUBLE_EQ(r.GetPosition(), 1.0) << c.name;
  }
}

TEST_F(WaveSourceTest, AWavWithoutDataOpensClosedAndAnEmptyDataChunkNeverLoopsForever) {
  // No "data" word in the scanned range: the open answers true, the reader is closed.
  std::string noData = MakeWav(WavLayout{}, "").substr(0, 36) + "junkjunkjunkjunk";
  Write("nodata.wav", noData);
  CWavReader r;
  EXPECT_TRUE(r.Open("nodata.wav"));
  EXPECT_FALSE(r.IsOpen());
  EXPECT_EQ(r.GetFormat()->nChannels, 0);
  EXPECT_EQ(r.GetLength(), 0.0);
  char b[16];
  EXPECT_EQ(r.Read(b, 16, true, nullptr), 0u);
  // A data chunk of 0 bytes: a looping read stops after a pass that gave nothing.
  Write("empty.wav", MakeWav(WavLayout{}, std::string(8, 'x')).substr(0, 44) + "pad!");
  std::string file = MakeWav(WavLayout{}, "");
  file += "tail";  // 4 more bytes so the scan sees the word
  Write("empty.wav", file);
  CWavReader e;
  ASSERT_TRUE(e.Open("empty.wav"));
  int end = 0;
  EXPECT_EQ(e.Read(b, 16, true, &end), 0u);
  EXPECT_EQ(end, 0);
  EXPECT_EQ(e.Read(b, 16, false, &end), 0u);
  EXPECT_EQ(end, 1);
}

TEST_F(WaveSourceTest, OggDecodesToExactLengthsAndLoops) {
  const long rate = 44100;
  const double seconds = 1.5;
  Write("m.ogg", EncodeOgg(Music(seconds, rate, 2), 2, rate));
  COggReader r;
  ASSERT_TRUE(r.Open("m.ogg"));
  const WAVEFORMATEX* f = r.GetFormat();
  EXPECT_EQ(f->wFormatTag, 1);
  EXPECT_EQ(f->nChannels, 2);
  EXPECT_EQ(f->nSamplesPerSec, 44100u);
  EXPECT_EQ(f->wBitsPerSample, 16);
  EXPECT_EQ(f->nBlockAlign, 4);
  EXPECT_EQ(f->nAvgBytesPerSec, 176400u);
  EXPECT_EQ(f->cbSize, 0);
  EXPECT_DOUBLE_EQ(r.GetLength(), seconds);
  const uint32_t total = uint32_t(seconds * 176400);
  std::vector<char> all(total + 10000);
  int end = 0;
  EXPECT_EQ(r.Read(all.data(), uint32_t(all.size()), false, &end), total);
  EXPECT_EQ(end, 1);
  EXPECT_DOUBLE_EQ(r.GetPosition(), seconds);
  // The decoded sound is the music, not silence.
  int16_t peak = 0;
  for (uint32_t i = 0; i < total / 2; ++i) {
    int16_t s;
    std::memcpy(&s, all.data() + 2 * i, 2);
    peak = std::max<int16_t>(peak, int16_t(std::abs(s)));
  }
  EXPECT_GT(peak, 10000);
  // A looping read continues from the start without a gap: the same bytes again.
  ASSERT_TRUE(r.SetPosition(0.0));
  std::vector<char> twice(total * 2);
  EXPECT_EQ(r.Read(twice.data(), total * 2, true, &end), total * 2);
  EXPECT_EQ(end, 0);
  EXPECT_EQ(std::memcmp(twice.data(), all.data(), total), 0);
  EXPECT_EQ(std::memcmp(twice.data() + total, all.data(), total), 0);
  ASSERT_TRUE(r.SetPosition(1.0));
  EXPECT_NEAR(r.GetPosition(), 1.0, 1e-3);
  r.Close();
  EXPECT_FALSE(r.IsOpen());
  EXPECT_EQ(r.GetFormat()->nChannels, 0);
  EXPECT_EQ(r.GetLength(), 0.0);
}

TEST_F(WaveSourceTest, AChainedOggPlaysTheLinksOfItsFirstFormatAndEndsBeforeAnother) {
  struct Link {
    long rate;
    int channels;
  };
  struct Case {
    const char* name;
    std::vector<Link> links;  // half a second each
    int played;               // the leading links that play
  };
  const Case cases[] = {
      {"one link", {{44100, 2}}, 1},
      {"two links of one format", {{44100, 2}, {44100, 2}}, 2},
      {"the second at a quarter of the rate", {{44100, 2}, {11025, 2}}, 1},
      {"the second with one channel", {{44100, 2}, {44100, 1}}, 1},
      {"the third differs", {{22050, 1}, {22050, 1}, {44100, 1}}, 2},
      {"a later one back in the first format", {{44100, 2}, {11025, 1}, {44100, 2}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file;
    for (size_t i = 0; i < c.links.size(); ++i)
      file += EncodeOgg(Music(0.5, c.links[i].rate, c.links[i].channels), c.links[i].channels, c.links[i].rate,
                        int(100 + i));
    Write("chain.ogg", file);
    LogCapture log;
    COggReader r;
    ASSERT_TRUE(r.Open("chain.ogg"));
    EXPECT_EQ(log.Count(), size_t(c.played < int(c.links.size())));
    const WAVEFORMATEX* f = r.GetFormat();
    EXPECT_EQ(f->nSamplesPerSec, uint32_t(c.links[0].rate));
    EXPECT_EQ(f->nChannels, c.links[0].channels);
    const double seconds = 0.5 * c.played;
    EXPECT_NEAR(r.GetLength(), seconds, 1e-6);
    // Read to the end: the bytes of the links that play, at the first format.
    const uint32_t expected = uint32_t(seconds * f->nAvgBytesPerSec);
    std::vector<char> all(expected * 3 + 4096);
    int end = 0;
    const uint32_t got = r.Read(all.data(), uint32_t(all.size()), false, &end);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(end, 1);
    EXPECT_NEAR(r.GetPosition(), seconds, 1e-6);
    // Looping wraps after the same bytes: the sound from the start again.
    ASSERT_TRUE(r.SetPosition(0.0));
    std::vector<char> twice(size_t(expected) * 2);
    EXPECT_EQ(r.Read(twice.data(), expected * 2, true, &end), expected * 2);
    EXPECT_EQ(end, 0);
    EXPECT_EQ(std::memcmp(twice.data() + expected, all.data(), expected), 0);
  }
}

TEST_F(WaveSourceTest, AnEmptyOrDamagedOggNeverHangsOrOpens) {
  Write("empty.ogg", EncodeOgg({}, 2, 44100));
  COggReader r;
  if (r.Open("empty.ogg")) {
    EXPECT_EQ(r.GetLength(), 0.0);
    char b[64];
    int end = 0;
    EXPECT_EQ(r.Read(b, 64, true, &end), 0u);  // a pass gives nothing: stop
    EXPECT_EQ(end, 0);
  }
  std::string damaged = EncodeOgg(Music(0.5, 22050, 1), 1, 22050);
  Write("cut.ogg", damaged.substr(0, 60));
  EXPECT_FALSE(r.Open("cut.ogg"));
  Write("junk.ogg", "OggS" + std::string(4000, '\x5a'));
  EXPECT_FALSE(r.Open("junk.ogg"));
  EXPECT_FALSE(r.IsOpen());
}
