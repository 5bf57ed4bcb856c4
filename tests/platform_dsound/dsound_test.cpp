// The DirectSound layer on its own: creation, buffers, cursors, locks across
// the wrap, the mix (checked sample by sample against a plain model), controls,
// loss, and the SDL output pacing in real time.
#include <gtest/gtest.h>

#include <csignal>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/dsound/dsound.h"
#include "platform/dsound/dsound_test_hooks.h"
#include "platform/win32/clock.h"
#include "platform/win32/com.h"

namespace {

// Derives the block size and byte rate from the other fields, so the result is consistent: stereo
// 16-bit at 44100 Hz gives nBlockAlign 2 * 16 / 8 = 4 and nAvgBytesPerSec 176400. Tests that want
// a bad format change one field afterwards, and the derived fields then keep their old values.
WAVEFORMATEX Pcm(WORD channels, DWORD rate, WORD bits) {
  WAVEFORMATEX f{};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = channels;
  f.nSamplesPerSec = rate;
  f.wBitsPerSample = bits;
  f.nBlockAlign = WORD(channels * bits / 8);
  f.nAvgBytesPerSec = rate * f.nBlockAlign;
  return f;
}

// Stores the format pointer as given, so the format must stay alive until CreateSoundBuffer has
// been called. A primary buffer passes null for the format and 0 for the bytes.
DSBUFFERDESC Desc(DWORD flags, DWORD bytes, WAVEFORMATEX* format) {
  DSBUFFERDESC d{};
  d.dwSize = 36;
  d.dwFlags = flags;
  d.dwBufferBytes = bytes;
  d.lpwfxFormat = format;
  return d;
}

// The default flags of Make. A buffer created without one of these flags answers the matching
// setter and getter with DSERR_CONTROLUNAVAIL.
constexpr DWORD kAllControls = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY;

// Gives each test its own device in manual mixing mode: no frame is mixed until the test calls
// Pull, so positions and samples are exact and don't depend on the clock.
class DirectSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dsound::ResetTestHooks();
    // Comes after the reset, which puts the hooks back to their defaults, and before the device is
    // created, so that the device starts in manual mode.
    dsound::SetManualMixing(true);
    ASSERT_EQ(DirectSoundCreate(nullptr, &m_ds, nullptr), DS_OK);
    // The priority level lets a primary buffer change the output format; at DSSCL_NORMAL SetFormat
    // is refused.
    ASSERT_EQ(m_ds->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
  }
  // Runs even when an ASSERT in SetUp failed, hence the null check on m_ds. Buffers go before the
  // device that made them, and the hooks are reset last so that manual mixing doesn't leak into
  // the tests that open the SDL output.
  void TearDown() override {
    for (IDirectSoundBuffer* b : m_buffers) b->Release();
    if (m_ds) m_ds->Release();
    dsound::ResetTestHooks();
  }

  // Takes the format by value because the description needs the address of a modifiable one. The
  // fixture owns the returned buffer and releases it in TearDown, so a test must not release it
  // too. A failed creation is recorded and returns null; ASSERT can't be used here, as it needs a
  // function returning void.
  IDirectSoundBuffer* Make(WAVEFORMATEX f, DWORD bytes, DWORD flags = kAllControls) {
    DSBUFFERDESC d = Desc(flags, bytes, &f);
    IDirectSoundBuffer* b = nullptr;
    EXPECT_EQ(m_ds->CreateSoundBuffer(&d, &b, nullptr), DS_OK);
    if (b) m_buffers.push_back(b);
    return b;
  }

  // Writes bytes at offset through a lock (across the wrap when needed).
  static void Write(IDirectSoundBuffer* b, DWORD offset, const void* data, DWORD bytes) {
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD s1 = 0, s2 = 0;
    // A failed ASSERT leaves Write alone, not the test that called it. Write uses no fixture
    // state, which lets several threads call it at once on the same buffer.
    ASSERT_EQ(b->Lock(offset, bytes, &p1, &s1, &p2, &s2, 0), DS_OK);
    std::memcpy(p1, data, s1);
    // The second part continues in the source where the first stopped: 300 bytes at offset 900 of
    // a 1000-byte buffer are copied as 100 and then 200. Without a wrap s2 is 0 and p2 is null, so
    // the copy is skipped.
    if (s2) std::memcpy(p2, static_cast<const uint8_t*>(data) + s1, s2);
    ASSERT_EQ(b->Unlock(p1, s1, p2, s2), DS_OK);
  }

  std::vector<int16_t> Pull(uint32_t frames) {
    // The length follows the current output format: 3 frames give 6 samples in stereo, but 3 after
    // a primary buffer has set a mono output.
    std::vector<int16_t> out(frames * dsound::GetOutputChannels(m_ds));
    EXPECT_TRUE(dsound::PullFrames(m_ds, out.data(), frames));
    return out;
  }

  IDirectSound* m_ds = nullptr;
  // Holds one reference to each buffer made by Make, dropped in TearDown.
  std::vector<IDirectSoundBuffer*> m_buffers;
};

// A stereo pattern whose every sample differs: left = 3i - 30000, right = -(3i) + 29000.
std::vector<int16_t> Pattern(uint32_t frames) {
  // The modulos keep the values inside 16 bits: left stays within -30000..29997 and right within
  // -27997..29000. Left is a multiple of 3 and right never is, so swapped channels can't pass a
  // comparison. Frame 1 holds -29997 and 28997.
  std::vector<int16_t> s(frames * 2);
  for (uint32_t i = 0; i < frames; ++i) {
    s[2 * i] = int16_t(int(i % 20000) * 3 - 30000);
    s[2 * i + 1] = int16_t(29000 - int(i % 19000) * 3);
  }
  return s;
}

}  // namespace

// Works without the fixture, because the object must come from CoCreateInstance and be seen before
// Initialize. The first call is made on purpose before CoInitialize.
TEST(DirectSoundCom, CoCreateInstanceNeedsComAndTheRegisteredClass) {
  IDirectSound* ds = nullptr;
  EXPECT_EQ(CoCreateInstance(CLSID_DirectSound, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectSound,
                             reinterpret_cast<void**>(&ds)),
            CO_E_NOTINITIALIZED);
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  const CLSID unknown = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  EXPECT_EQ(CoCreateInstance(unknown, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectSound, reinterpret_cast<void**>(&ds)),
            REGDB_E_CLASSNOTREG);
  // The class exists but its object doesn't offer the buffer interface, so the error differs from
  // that for an unknown class.
  EXPECT_EQ(CoCreateInstance(CLSID_DirectSound, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectSoundBuffer,
                             reinterpret_cast<void**>(&ds)),
            E_NOINTERFACE);
  // None of the three failures may leave a pointer behind.
  EXPECT_EQ(ds, nullptr);
  ASSERT_EQ(CoCreateInstance(CLSID_DirectSound, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectSound,
                             reinterpret_cast<void**>(&ds)),
            S_OK);
  // Not initialised yet: nothing works until Initialize.
  DSCAPS caps{};
  caps.dwSize = sizeof(caps);
  EXPECT_EQ(ds->GetCaps(&caps), DSERR_UNINITIALIZED);
  EXPECT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DSERR_UNINITIALIZED);
  // Set before Initialize, the call that brings the device to life, so that it starts with manual
  // mixing.
  dsound::SetManualMixing(true);
  ASSERT_EQ(ds->Initialize(nullptr), DS_OK);
  EXPECT_EQ(ds->Initialize(nullptr), DSERR_ALREADYINITIALIZED);
  // A software mixer: every secondary format, no hardware mixing buffers.
  ASSERT_EQ(ds->GetCaps(&caps), DS_OK);
  EXPECT_TRUE(caps.dwFlags & DSCAPS_SECONDARY16BIT);
  EXPECT_TRUE(caps.dwFlags & DSCAPS_SECONDARYSTEREO);
  EXPECT_EQ(caps.dwMaxHwMixingAllBuffers, 0u);
  // The object is released while COM is still initialised; CoUninitialize comes last.
  ds->Release();
  dsound::ResetTestHooks();
  CoUninitialize();
}

TEST_F(DirectSoundTest, BufferDescriptionsAreChecked) {
  struct Case {
    const char* name;
    WAVEFORMATEX format;
    DWORD bytes;
    DWORD flags;
    HRESULT expected;
  };
  // Each bad format starts from a valid one and has a single field changed.
  WAVEFORMATEX noChannels = Pcm(2, 44100, 16);
  noChannels.nChannels = 0;
  WAVEFORMATEX bits24 = Pcm(2, 44100, 16);
  bits24.wBitsPerSample = 24;
  WAVEFORMATEX badBlock = Pcm(2, 44100, 16);
  badBlock.nBlockAlign = 3;
  WAVEFORMATEX notPcm = Pcm(2, 44100, 16);
  notPcm.wFormatTag = 2;
  // A size of 403 bytes is accepted although stereo 16-bit frames take 4 bytes: the 3 bytes left
  // over are tolerated. Less than one frame (3 bytes) is refused, as is 0x10000000 bytes. Format
  // faults give DSERR_BADFORMAT, size faults DSERR_INVALIDPARAM.
  const Case cases[] = {
      {"stereo 16", Pcm(2, 44100, 16), 176400, kAllControls, DS_OK},
      {"mono 8 at 8000 Hz", Pcm(1, 8000, 8), 8000, 0, DS_OK},
      {"not whole frames", Pcm(2, 22050, 16), 4 * 100 + 3, 0, DS_OK},
      {"one frame", Pcm(2, 44100, 16), 4, 0, DS_OK},
      {"no channels", noChannels, 1000, 0, DSERR_BADFORMAT},
      {"24 bits", bits24, 1000, 0, DSERR_BADFORMAT},
      {"block size wrong", badBlock, 1000, 0, DSERR_BADFORMAT},
      {"not PCM", notPcm, 1000, 0, DSERR_BADFORMAT},
      {"rate too low", Pcm(1, 50, 8), 1000, 0, DSERR_BADFORMAT},
      {"smaller than a frame", Pcm(2, 44100, 16), 3, 0, DSERR_INVALIDPARAM},
      {"larger than the limit", Pcm(2, 44100, 16), 0x10000000, 0, DSERR_INVALIDPARAM},
      {"3D control", Pcm(1, 44100, 16), 1000, DSBCAPS_CTRL3D, DSERR_CONTROLUNAVAIL},
  };
  for (const Case& c : cases) {
    // A copy, since the table is const and the description takes a pointer to a modifiable format.
    WAVEFORMATEX f = c.format;
    DSBUFFERDESC d = Desc(c.flags, c.bytes, &f);
    IDirectSoundBuffer* b = nullptr;
    EXPECT_EQ(m_ds->CreateSoundBuffer(&d, &b, nullptr), c.expected) << c.name;
    // Checks both directions: success must hand out a buffer and failure must leave the pointer
    // null.
    EXPECT_EQ(b != nullptr, c.expected == DS_OK) << c.name;
    if (b) b->Release();
  }
  // The refused descriptions and the released buffers must both leave the device's count at zero.
  EXPECT_EQ(dsound::GetBufferCount(m_ds), 0);
  WAVEFORMATEX f = Pcm(2, 44100, 16);
  DSBUFFERDESC d = Desc(0, 1000, &f);
  // The rest of this description is valid, so the refusal comes from the structure size.
  d.dwSize = 20;
  IDirectSoundBuffer* b = nullptr;
  EXPECT_EQ(m_ds->CreateSoundBuffer(&d, &b, nullptr), DSERR_INVALIDPARAM);
  DSBUFFERDESC primary = Desc(DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLVOLUME, 1000, nullptr);
  EXPECT_EQ(m_ds->CreateSoundBuffer(&primary, &b, nullptr), DSERR_INVALIDPARAM);  // a primary buffer has no size
}

TEST_F(DirectSoundTest, LockSplitsAtTheWrapAndRefusesWhatDoesNotFit) {
  IDirectSoundBuffer* b = Make(Pcm(2, 44100, 16), 1000);
  ASSERT_TRUE(b);
  struct Case {
    DWORD offset, bytes;
    HRESULT expected;
    DWORD size1, size2;
  };
  // Sizes are the bytes up to the end, then those from the start: 999 + 1000 gives 1 and 999.
  // Locks needn't be frame-aligned and may be empty. One byte more than the buffer, or an offset
  // equal to its size, is refused rather than wrapped.
  const Case cases[] = {
      {0, 1000, DS_OK, 1000, 0},  {900, 300, DS_OK, 100, 200}, {999, 1000, DS_OK, 1, 999},
      {500, 0, DS_OK, 0, 0},      {0, 1001, DSERR_INVALIDPARAM, 0, 0},
      {1000, 1, DSERR_INVALIDPARAM, 0, 0},
  };
  for (const Case& c : cases) {
    void* p1 = nullptr;
    void* p2 = nullptr;
    // Start values that no case expects, so a refused lock must itself set both sizes to 0.
    DWORD s1 = 77, s2 = 77;
    EXPECT_EQ(b->Lock(c.offset, c.bytes, &p1, &s1, &p2, &s2, 0), c.expected) << c.offset << "+" << c.bytes;
    EXPECT_EQ(s1, c.size1) << c.offset << "+" << c.bytes;
    EXPECT_EQ(s2, c.size2) << c.offset << "+" << c.bytes;
    EXPECT_EQ(p2 != nullptr, c.size2 != 0);
    if (c.expected == DS_OK) {
      EXPECT_EQ(b->Unlock(p1, s1, p2, s2), DS_OK);
    }
  }
  // Bytes written across the wrap land at the end and the start.
  std::vector<uint8_t> bytes(300);
  // The values run past 255 and wrap: byte 255 of the source is 0 and byte 299 is 44. The casts in
  // the comparisons below wrap in the same way.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i + 1);
  Write(b, 900, bytes.data(), 300);
  void* p1 = nullptr;
  DWORD s1 = 0;
  // With DSBLOCK_ENTIREBUFFER the byte count of 0 is ignored and the whole buffer comes back in
  // one part, so the second pointer and size may be null.
  ASSERT_EQ(b->Lock(0, 0, &p1, &s1, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
  ASSERT_EQ(s1, 1000u);
  const uint8_t* all = static_cast<const uint8_t*>(p1);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(all[900 + i], uint8_t(i + 1));
  for (int i = 0; i < 200; ++i) EXPECT_EQ(all[i], uint8_t(101 + i));
  // The middle was locked above but never written, so it must still hold the zeros of a new
  // buffer.
  for (int i = 200; i < 900; ++i) EXPECT_EQ(all[i], 0) << i;
  // Unlocking with a pointer that no lock handed out fails; the real one works.
  uint8_t stray[4];
  EXPECT_EQ(b->Unlock(stray, 4, nullptr, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->Unlock(p1, s1, nullptr, 0), DS_OK);
  // Only whole frames are addressable: a position inside a frame goes to its start.
  EXPECT_EQ(b->SetCurrentPosition(403), DS_OK);
  DWORD play = 0, write = 0;
  EXPECT_EQ(b->GetCurrentPosition(&play, &write), DS_OK);
  EXPECT_EQ(play, 400u);
  EXPECT_EQ(write, 400u);  // stopped: the write cursor stands at the play cursor
  // An offset equal to the size is out of range; it isn't taken as the start.
  EXPECT_EQ(b->SetCurrentPosition(1000), DSERR_INVALIDPARAM);
}

// Source and output have the same rate and channels, and volume and pan are untouched, so each
// output sample must equal its source sample exactly.
TEST_F(DirectSoundTest, AStereoBufferAtTheOutputRateMixesSampleForSample) {
  const uint32_t frames = 3000;
  IDirectSoundBuffer* b = Make(Pcm(2, 44100, 16), frames * 4);
  ASSERT_TRUE(b);
  std::vector<int16_t> pattern = Pattern(frames);
  Write(b, 0, pattern.data(), frames * 4);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  DWORD status = 0;
  EXPECT_EQ(b->GetStatus(&status), DS_OK);
  EXPECT_EQ(status, DWORD(DSBSTATUS_PLAYING));
  std::vector<int16_t> out = Pull(1000);
  // 1000 stereo frames are 2000 samples, hence the bound.
  for (uint32_t i = 0; i < 2000; ++i) ASSERT_EQ(out[i], pattern[i]) << i;
  DWORD play = 0, write = 0;
  ASSERT_EQ(b->GetCurrentPosition(&play, &write), DS_OK);
  EXPECT_EQ(play, 1000u * 4);
  // 441 frames are 10 ms at 44100 Hz, so the write cursor is at byte 5764 when the play cursor is
  // at 4000.
  EXPECT_EQ(write, (1000u + 441) * 4);  // 10 ms ahead while playing
  // A one-shot play stops by itself at the end and then mixes nothing.
  out = Pull(2500);
  for (uint32_t i = 0; i < 4000; ++i) ASSERT_EQ(out[i], pattern[2000 + i]) << i;
  for (uint32_t i = 4000; i < 5000; ++i) ASSERT_EQ(out[i], 0) << i;
  EXPECT_EQ(b->GetStatus(&status), DS_OK);
  EXPECT_EQ(status, 0u);
  ASSERT_EQ(b->GetCurrentPosition(&play, &write), DS_OK);
  // Reaching the end rewinds the play cursor, unlike Stop, which keeps it.
  EXPECT_EQ(play, 0u);
}

TEST_F(DirectSoundTest, ALoopingBufferWrapsAtItsLastWholeFrame) {
  // 100 whole frames and 2 bytes that are never played.
  IDirectSoundBuffer* b = Make(Pcm(2, 44100, 16), 402);
  ASSERT_TRUE(b);
  std::vector<int16_t> pattern = Pattern(100);
  // Makes 201 samples, or 402 bytes. A loop that wrapped at the byte size would play this value
  // and then shift left and right on the next pass.
  pattern.push_back(0x7777);  // the stray tail bytes
  Write(b, 0, pattern.data(), 402);
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  DWORD status = 0;
  b->GetStatus(&status);
  EXPECT_EQ(status, DWORD(DSBSTATUS_PLAYING | DSBSTATUS_LOOPING));
  // Three and a half passes over 100 frames, so the cursor ends at frame 50, byte 200.
  std::vector<int16_t> out = Pull(350);
  for (uint32_t i = 0; i < 350; ++i) {
    ASSERT_EQ(out[2 * i], pattern[2 * (i % 100)]) << i;
    ASSERT_EQ(out[2 * i + 1], pattern[2 * (i % 100) + 1]) << i;
  }
  DWORD play = 0;
  b->GetCurrentPosition(&play, nullptr);
  EXPECT_EQ(play, 50u * 4);
  EXPECT_EQ(b->Stop(), DS_OK);
  out = Pull(10);
  for (int16_t s : out) EXPECT_EQ(s, 0);
  b->GetCurrentPosition(&play, nullptr);
  EXPECT_EQ(play, 50u * 4);  // a stop keeps the position
}

TEST_F(DirectSoundTest, VolumeAndPanAreGainsInHundredthsOfADecibel) {
  struct Case {
    LONG volume, pan;
    double left, right;
  };
  // The gain is 10^(value / 2000), so -600 gives about 0.501 and -2000 gives 0.1. A positive pan
  // lowers the left side and a negative one the right; the other side stays as it is. Volume and
  // pan multiply: -600 with -600 leaves about 10024 on the left and 5024 on the right from a level
  // of 20000.
  const Case cases[] = {
      {0, 0, 1.0, 1.0},
      {-600, 0, std::pow(10.0, -0.3), std::pow(10.0, -0.3)},
      {-2000, 0, 0.1, 0.1},
      {-10000, 0, 0.0, 0.0},
      {0, 10000, 0.0, 1.0},
      {0, -10000, 1.0, 0.0},
      {0, 2000, 0.1, 1.0},
      {-600, -600, std::pow(10.0, -0.3), std::pow(10.0, -0.6)},
  };
  const int16_t level = 20000;
  IDirectSoundBuffer* b = Make(Pcm(2, 44100, 16), 400);
  ASSERT_TRUE(b);
  // A constant level makes the play position irrelevant, so the loop can run on from one case to
  // the next.
  std::vector<int16_t> flat(200, level);
  Write(b, 0, flat.data(), 400);
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  for (const Case& c : cases) {
    ASSERT_EQ(b->SetVolume(c.volume), DS_OK);
    ASSERT_EQ(b->SetPan(c.pan), DS_OK);
    // Neither value occurs in the table, so a getter that writes nothing is noticed.
    LONG v = 1, p = 1;
    b->GetVolume(&v);
    b->GetPan(&p);
    EXPECT_EQ(v, c.volume);
    EXPECT_EQ(p, c.pan);
    std::vector<int16_t> out = Pull(10);
    // Samples 18 and 19 are the last of the ten frames, which leaves a new gain nine frames to
    // take effect.
    EXPECT_NEAR(out[18], level * c.left, 1.0) << c.volume << "/" << c.pan;
    EXPECT_NEAR(out[19], level * c.right, 1.0) << c.volume << "/" << c.pan;
  }
  // Volume runs from -10000 to 0, so there is no amplification; pan runs from -10000 to 10000.
  EXPECT_EQ(b->SetVolume(1), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->SetVolume(-10001), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->SetPan(10001), DSERR_INVALIDPARAM);
}

TEST_F(DirectSoundTest, TheMixRoundsToTheNearestSample) {
  // One sample level at one volume, against the nearest integer of the exact
  // product (no case lies near a half).
  struct Case {
    int16_t level;
    LONG volume;
  };
  // Small levels show the rounding best: 9 at -2000 is 0.9 and must give 1, where cutting off the
  // fraction gives 0. The negative twins check that rounding is symmetric around zero, and the
  // extremes at volume 0 must pass unchanged.
  const Case cases[] = {
      {9, -2000},     {-9, -2000},    {100, -4000},  {-100, -4000}, {5, -600},     {-5, -600},
      {20000, -2000}, {12345, -600},  {1, 0},        {-1, 0},       {32767, 0},    {-32768, 0},
      {3, -1000},     {-3, -1000},    {30000, -8000}, {-30000, -8000},
  };
  IDirectSoundBuffer* b = Make(Pcm(2, 44100, 16), 400);
  ASSERT_TRUE(b);
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  for (const Case& c : cases) {
    std::vector<int16_t> flat(200, c.level);
    // Rewriting a playing buffer is harmless here, because nothing is mixed between two calls of
    // Pull.
    Write(b, 0, flat.data(), 400);
    ASSERT_EQ(b->SetVolume(c.volume), DS_OK);
    const long want = std::lround(c.level * std::pow(10.0, c.volume / 2000.0));
    std::vector<int16_t> out = Pull(10);
    EXPECT_EQ(out[18], want) << c.level << " at " << c.volume;
    EXPECT_EQ(out[19], want) << c.level << " at " << c.volume;
  }
}

TEST_F(DirectSoundTest, QuietSinesKeepTheirLevel) {
  // A second of a 997 Hz sine of amplitude 10000, mixed at volumes down to
  // -60 dB: the level measured from the output is the level asked for.
  const uint32_t frames = 44100;
  std::vector<int16_t> sine(frames * 2);
  double ideal = 0.0;
  for (uint32_t i = 0; i < frames; ++i) {
    const double v = 10000.0 * std::sin(2.0 * M_PI * 997.0 * i / 44100.0);
    sine[2 * i] = sine[2 * i + 1] = int16_t(std::lround(v));
    // The reference power is summed from the rounded samples actually written, not from the exact
    // sine, so rounding of the source doesn't count as an error of the mixer.
    ideal += double(sine[2 * i]) * sine[2 * i];
  }
  IDirectSoundBuffer* b = Make(Pcm(2, 44100, 16), frames * 4);
  ASSERT_TRUE(b);
  Write(b, 0, sine.data(), frames * 4);
  // At -6000 the sine's amplitude is down to 10 steps, where cutting fractions off would lose
  // about half a decibel, well beyond the 0.1 allowed.
  for (LONG volume : {-2000, -4000, -5000, -6000}) {
    ASSERT_EQ(b->SetVolume(volume), DS_OK);
    // Each volume is measured over the same full second, from the first frame.
    ASSERT_EQ(b->SetCurrentPosition(0), DS_OK);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    std::vector<int16_t> out = Pull(frames);
    double power = 0.0;
    for (uint32_t i = 0; i < frames; ++i) power += double(out[2 * i]) * out[2 * i];
    // A ratio of powers, hence the factor 10 and not 20. A volume of -2000 scales the power by
    // 0.01, which gives -20 dB.
    const double db = 10.0 * std::log10(power / ideal);
    EXPECT_NEAR(db, volume / 100.0, 0.1) << volume;
  }
}

TEST_F(DirectSoundTest, ControlsNeedTheirFlagsAsDirectSoundAsks) {
  // With no control flags the getters are refused as well as the setters.
  IDirectSoundBuffer* none = Make(Pcm(2, 44100, 16), 400, 0);
  ASSERT_TRUE(none);
  LONG l = 0;
  DWORD d = 0;
  EXPECT_EQ(none->SetVolume(-100), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(none->GetVolume(&l), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(none->SetPan(100), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(none->GetPan(&l), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(none->SetFrequency(22050), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(none->GetFrequency(&d), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(dsound::GetBufferFlags(none), 0u);
  // With the flag: 0 is the format's own rate.
  IDirectSoundBuffer* all = Make(Pcm(2, 44100, 16), 400);
  ASSERT_EQ(all->GetFrequency(&d), DS_OK);
  EXPECT_EQ(d, 44100u);
  EXPECT_EQ(all->SetFrequency(22050), DS_OK);
  all->GetFrequency(&d);
  EXPECT_EQ(d, 22050u);
  // 0 brings back the rate of the buffer's own format; it isn't a rate below the minimum, as 99
  // is.
  EXPECT_EQ(all->SetFrequency(0), DS_OK);
  all->GetFrequency(&d);
  EXPECT_EQ(d, 44100u);
  EXPECT_EQ(all->SetFrequency(99), DSERR_INVALIDPARAM);
  // No notify interface.
  void* notify = reinterpret_cast<void*>(1);
  EXPECT_EQ(all->QueryInterface(IID_IDirectSoundNotify, &notify), E_NOINTERFACE);
  EXPECT_EQ(notify, nullptr);
}

TEST_F(DirectSoundTest, OtherRatesChannelsAndDepthsAreConvertedToTheOutput) {
  // Mono 16-bit at half the output rate: each source frame lasts two output
  // frames, the second halfway to the next sample; mono plays on both sides.
  IDirectSoundBuffer* mono = Make(Pcm(1, 22050, 16), 200);
  ASSERT_TRUE(mono);
  std::vector<int16_t> ramp(100);
  for (int i = 0; i < 100; ++i) ramp[i] = int16_t(i * 100);
  Write(mono, 0, ramp.data(), 200);
  ASSERT_EQ(mono->Play(0, 0, 0), DS_OK);
  // 100 output frames use up 50 source frames, so the buffer is still playing afterwards.
  std::vector<int16_t> out = Pull(100);
  for (int i = 0; i < 50; ++i) {
    // Four output samples belong to one source sample: two frames of two sides. For i = 3 they
    // begin 300, 300 and then 350, halfway to 400.
    EXPECT_EQ(out[4 * i], i * 100) << i;
    EXPECT_EQ(out[4 * i + 1], i * 100) << i;
    EXPECT_EQ(out[4 * i + 2], i * 100 + 50) << i;
  }
  DWORD play = 0;
  mono->GetCurrentPosition(&play, nullptr);
  EXPECT_EQ(play, 50u * 2);
  // Half of the ramp is still unplayed and would otherwise be added to the buffers tested next.
  mono->Stop();
  // 8-bit unsigned: 0x80 is silence, 0xFF the top, 0x00 the bottom.
  IDirectSoundBuffer* eight = Make(Pcm(2, 44100, 8), 6);
  const uint8_t bytes[6] = {0x80, 0x80, 0xFF, 0x00, 0xC0, 0x40};
  Write(eight, 0, bytes, 6);
  ASSERT_EQ(eight->Play(0, 0, 0), DS_OK);
  out = Pull(3);
  // Each byte becomes (byte - 0x80) * 256, so 0xFF gives 32512 rather than 32767, while 0x00
  // reaches the full -32768. The three frames pulled are the whole buffer, so it adds nothing
  // later.
  EXPECT_EQ(out, (std::vector<int16_t>{0, 0, 127 * 256, -128 * 256, 64 * 256, -64 * 256}));
  // Two buffers add up; the sum is clamped to 16 bits.
  IDirectSoundBuffer* a = Make(Pcm(2, 44100, 16), 400);
  IDirectSoundBuffer* c = Make(Pcm(2, 44100, 16), 400);
  std::vector<int16_t> loud(200, 30000), negative(200, -5000);
  Write(a, 0, loud.data(), 400);
  Write(c, 0, negative.data(), 400);
  a->Play(0, 0, DSBPLAY_LOOPING);
  c->Play(0, 0, DSBPLAY_LOOPING);
  out = Pull(4);
  // 30000 - 5000 lies in range and is not clamped.
  EXPECT_EQ(out[0], 25000);
  c->Stop();
  Write(c, 0, loud.data(), 400);
  c->Play(0, 0, DSBPLAY_LOOPING);
  out = Pull(4);
  // 30000 + 30000 would overflow 16 bits and wrap to a negative sample if the sum weren't clamped.
  EXPECT_EQ(out[0], 32767);
}

TEST_F(DirectSoundTest, ALostBufferIsSilentUntilRestored) {
  IDirectSoundBuffer* b = Make(Pcm(2, 44100, 16), 400);
  std::vector<int16_t> flat(200, 1000);
  Write(b, 0, flat.data(), 400);
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  dsound::LoseBuffers(m_ds);
  DWORD status = 0;
  ASSERT_EQ(b->GetStatus(&status), DS_OK);
  // Losing the memory doesn't clear the play state: the lost flag is added to the two others.
  EXPECT_EQ(status, DWORD(DSBSTATUS_BUFFERLOST | DSBSTATUS_PLAYING | DSBSTATUS_LOOPING));
  std::vector<int16_t> out = Pull(10);
  for (int16_t s : out) EXPECT_EQ(s, 0);
  void* p1 = nullptr;
  DWORD s1 = 0;
  EXPECT_EQ(b->Lock(0, 4, &p1, &s1, nullptr, nullptr, 0), DSERR_BUFFERLOST);
  EXPECT_EQ(b->Play(0, 0, 0), DSERR_BUFFERLOST);
  // Makes Restore fail, as when the memory can't be had back yet; the buffer stays lost and can be
  // restored later.
  dsound::SetRestoreRefused(true);
  EXPECT_EQ(b->Restore(), DSERR_BUFFERLOST);
  dsound::SetRestoreRefused(false);
  EXPECT_EQ(b->Restore(), DS_OK);
  b->GetStatus(&status);
  // Playing and looping resume with Restore, without a new call of Play.
  EXPECT_EQ(status, DWORD(DSBSTATUS_PLAYING | DSBSTATUS_LOOPING));
  EXPECT_EQ(b->Stop(), DS_OK);
  // Its memory is gone: zeros until written again.
  ASSERT_EQ(b->Lock(0, 400, &p1, &s1, nullptr, nullptr, 0), DS_OK);
  for (DWORD i = 0; i < s1; ++i) ASSERT_EQ(static_cast<uint8_t*>(p1)[i], 0);
  b->Unlock(p1, s1, nullptr, 0);
  EXPECT_EQ(b->Play(0, 0, 0), DS_OK);
  EXPECT_EQ(b->Restore(), DS_OK);  // an intact buffer has nothing to restore
}

TEST_F(DirectSoundTest, ThePrimaryBufferSetsTheOutputFormatAtThePriorityLevel) {
  DSBUFFERDESC d = Desc(DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLVOLUME, 0, nullptr);
  // Not made through Make, so the fixture doesn't own it and the test releases it at the end. A
  // primary buffer takes no size and no format in its description.
  IDirectSoundBuffer* primary = nullptr;
  ASSERT_EQ(m_ds->CreateSoundBuffer(&d, &primary, nullptr), DS_OK);
  WAVEFORMATEX f = Pcm(1, 22050, 16);
  // Lowers the level set by the fixture to show the refusal, then raises it again before the same
  // call is repeated.
  ASSERT_EQ(m_ds->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DS_OK);
  EXPECT_EQ(primary->SetFormat(&f), DSERR_PRIOLEVELNEEDED);
  ASSERT_EQ(m_ds->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
  EXPECT_EQ(primary->SetFormat(&f), DS_OK);
  EXPECT_EQ(dsound::GetOutputRate(m_ds), 22050u);
  // From here on Pull returns one sample for each frame.
  EXPECT_EQ(dsound::GetOutputChannels(m_ds), 1u);
  WAVEFORMATEX got{};
  DWORD written = 0;
  EXPECT_EQ(primary->GetFormat(&got, sizeof(got), &written), DS_OK);
  EXPECT_EQ(written, sizeof(WAVEFORMATEX));
  EXPECT_EQ(got.nSamplesPerSec, 22050u);
  EXPECT_EQ(got.nBlockAlign, 2);
  EXPECT_EQ(primary->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  // A stereo buffer into the mono output: the mean of both sides.
  IDirectSoundBuffer* b = Make(Pcm(2, 22050, 16), 8);
  const int16_t s[4] = {1000, 3000, -200, 200};
  Write(b, 0, s, 8);
  b->Play(0, 0, 0);
  std::vector<int16_t> out = Pull(3);
  // The first frame is (1000 + 3000) / 2 = 2000 and the second (-200 + 200) / 2 = 0. The buffer
  // holds two frames, so the third is silence after the end.
  EXPECT_EQ(out, (std::vector<int16_t>{2000, 0, 0}));
  primary->Release();
}

// The samples aren't compared, since their values depend on how the threads interleave. What must
// hold is that each lock and write succeeds and the buffer is still looping at the end.
TEST_F(DirectSoundTest, BufferCallsFromManyThreadsWhileTheMixerRuns) {
  IDirectSoundBuffer* b = Make(Pcm(2, 44100, 16), 44100 * 4);
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  std::atomic<bool> stop{false};
  std::thread mixer([&] {
    std::vector<int16_t> out(2 * 512);
    while (!stop) dsound::PullFrames(m_ds, out.data(), 512);
  });
  std::vector<std::thread> users;
  for (int t = 0; t < 3; ++t) {
    // The thread number is captured by value, because the loop variable changes while the threads
    // run.
    users.emplace_back([&, t] {
      std::vector<uint8_t> data(4096, uint8_t(t));
      for (int i = 0; i < 2000; ++i) {
        DWORD play = 0, write = 0;
        b->GetCurrentPosition(&play, &write);
        // The write cursor must lie inside the buffer, or the lock would be refused. Near the end
        // the 4096 bytes split, so the wrap is exercised under load too.
        Write(b, write, data.data(), DWORD(data.size()));
        b->SetVolume(-(i % 100));
        b->SetPan((i % 200) - 100);
      }
    });
  }
  // The users are joined before the mixer is told to stop, so mixing goes on during all of their
  // calls.
  for (std::thread& u : users) u.join();
  stop = true;
  mixer.join();
  DWORD status = 0;
  b->GetStatus(&status);
  EXPECT_EQ(status, DWORD(DSBSTATUS_PLAYING | DSBSTATUS_LOOPING));
}

// Opening the SDL output leaves SIGINT and SIGTERM to the process (a terminal's
// Ctrl+C ends the game), instead of SDL turning them into a quit event.
TEST(DirectSoundOutput, TheOutputLeavesSignalsToTheProcess) {
  // Leaves manual mixing off, so the device created below opens the SDL output.
  dsound::ResetTestHooks();
  struct sigaction before[2];
  // Recorded before the device is created and compared after, whatever handlers the test process
  // has installed.
  sigaction(SIGINT, nullptr, &before[0]);
  sigaction(SIGTERM, nullptr, &before[1]);
  IDirectSound* ds = nullptr;
  HRESULT hr = DirectSoundCreate(nullptr, &ds, nullptr);
  if (hr == DSERR_NODRIVER) GTEST_SKIP() << "no SDL audio driver";
  ASSERT_EQ(hr, DS_OK);
  struct sigaction after[2];
  sigaction(SIGINT, nullptr, &after[0]);
  sigaction(SIGTERM, nullptr, &after[1]);
  EXPECT_EQ(after[0].sa_handler, before[0].sa_handler);
  EXPECT_EQ(after[1].sa_handler, before[1].sa_handler);
  ds->Release();
}

TEST(DirectSoundOutput, TheSdlDeviceMixesInRealTime) {
  dsound::ResetTestHooks();
  IDirectSound* ds = nullptr;
  HRESULT hr = DirectSoundCreate(nullptr, &ds, nullptr);
  if (hr == DSERR_NODRIVER) GTEST_SKIP() << "no SDL audio driver";
  ASSERT_EQ(hr, DS_OK);
  ASSERT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
  WAVEFORMATEX f = Pcm(2, 44100, 16);
  DSBUFFERDESC d = Desc(DSBCAPS_CTRLVOLUME, 44100 * 4, &f);
  IDirectSoundBuffer* b = nullptr;
  ASSERT_EQ(ds->CreateSoundBuffer(&d, &b, nullptr), DS_OK);
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  // Room for the one stereo frame asked for below.
  int16_t dummy[2];
  EXPECT_FALSE(dsound::PullFrames(ds, dummy, 1));  // the device mixes by itself
  uint64_t before = dsound::GetMixedFrames(ds);
  DWORD start = timeGetTime();
  Sleep(600);
  // Measured rather than taken as 600, since Sleep may last longer on a busy machine.
  DWORD elapsed = timeGetTime() - start;
  uint64_t mixed = dsound::GetMixedFrames(ds) - before;
  // About real time: 44100 frames a second, give or take a callback or two.
  double expected = 44.1 * elapsed;
  EXPECT_GT(double(mixed), expected * 0.5) << elapsed;
  EXPECT_LT(double(mixed), expected * 1.5 + 4096) << elapsed;
  DWORD play = 0;
  b->GetCurrentPosition(&play, nullptr);
  EXPECT_GT(play, 0u);
  b->Release();
  ds->Release();
}

// Every device plays through the process's one SDL output (the dummy driver,
// like some real ones, opens a single device): a second device opens beside
// the first, a primary buffer's format reopens the output for both, and the
// one left after the other is released keeps being mixed.
TEST(DirectSoundOutput, DevicesShareTheOneSdlOutput) {
  dsound::ResetTestHooks();
  IDirectSound* first = nullptr;
  HRESULT hr = DirectSoundCreate(nullptr, &first, nullptr);
  if (hr == DSERR_NODRIVER) GTEST_SKIP() << "no SDL audio driver";
  ASSERT_EQ(hr, DS_OK);
  IDirectSound* second = nullptr;
  ASSERT_EQ(DirectSoundCreate(nullptr, &second, nullptr), DS_OK);
  ASSERT_EQ(first->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
  // The second device stays at the normal level, yet its output format changes too when the first
  // one sets it.
  ASSERT_EQ(second->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DS_OK);
  DSBUFFERDESC pd = Desc(DSBCAPS_PRIMARYBUFFER, 0, nullptr);
  IDirectSoundBuffer* primary = nullptr;
  ASSERT_EQ(first->CreateSoundBuffer(&pd, &primary, nullptr), DS_OK);
  WAVEFORMATEX mono = Pcm(1, 22050, 16);
  ASSERT_EQ(primary->SetFormat(&mono), DS_OK);
  for (IDirectSound* ds : {first, second}) {
    EXPECT_EQ(dsound::GetOutputRate(ds), 22050u);
    EXPECT_EQ(dsound::GetOutputChannels(ds), 1u);
  }
  WAVEFORMATEX f = Pcm(2, 44100, 16);
  // Stereo at 44100 Hz into a shared output that is now mono at 22050 Hz, so both devices also
  // convert while they play.
  DSBUFFERDESC d = Desc(0, 44100 * 4, &f);
  IDirectSoundBuffer* a = nullptr;
  IDirectSoundBuffer* b = nullptr;
  ASSERT_EQ(first->CreateSoundBuffer(&d, &a, nullptr), DS_OK);
  ASSERT_EQ(second->CreateSoundBuffer(&d, &b, nullptr), DS_OK);
  ASSERT_EQ(a->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  const uint64_t firstBefore = dsound::GetMixedFrames(first), secondBefore = dsound::GetMixedFrames(second);
  Sleep(300);
  EXPECT_GT(dsound::GetMixedFrames(first), firstBefore);
  EXPECT_GT(dsound::GetMixedFrames(second), secondBefore);
  a->Release();
  primary->Release();
  first->Release();
  // Read after the first device is gone, so the growth below can't include frames mixed while both
  // were open.
  const uint64_t left = dsound::GetMixedFrames(second);
  Sleep(300);
  // 300 ms at 22050 Hz are 6615 frames; half of them, 3307, is the least accepted.
  EXPECT_GT(dsound::GetMixedFrames(second), left + 22050 * 300 / 1000 / 2);
  DWORD play = 0;
  b->GetCurrentPosition(&play, nullptr);
  EXPECT_GT(play, 0u);
  b->Release();
  second->Release();
}
