/*
 * Checks the saved form of the script player's state against bytes spelled out by hand. The Make
 * helpers fill objects with telltale values, while the Write helpers and ExpectedStateBytes repeat
 * the same values through a ByteWriter without reading those objects, so a change to one side
 * needs the same change on the other. Store runs an object through a storing archive to get its
 * real bytes. The tests compare the two, load the bytes back, reset a filled state, and load data
 * whose list count or length does not fit its content.
 */
#include "files/script_player_save_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "files/archive.h"
#include "support/byte_writer.h"

namespace {

// Fills every field of a layer record with a value of its own, seeded by base.
CLayerRecord MakeLayer(int32_t base) {
  CLayerRecord r;
  for (int i = 0; i < 10; ++i) r.m_Reserved[i] = 0;
  r.m_InUse = true;
  r.m_Shown = false;  // unlike its neighbour, so a swap of the two shows
  r.m_Layer = base + 4;
  r.m_Kind = 14;
  r.m_Name = "text " + std::to_string(base);
  r.m_AnimParam1 = base + 7;
  r.m_AnimParam2 = base + 8;
  r.m_AnimFlag = true;
  r.m_BlendMode = 2;
  r.m_Color = 0xFF112233u;
  r.m_Size = POINT{base + 12, base + 112};
  r.m_Color2 = 0x80445566u;
  r.m_TextParam1 = base + 14;
  r.m_TextParam2 = base + 15;
  r.m_AuraParam = base + 17;
  // The float values in this record are sums of powers of two, so they have exact binary forms and
  // can be compared byte for byte with no rounding.
  r.m_ScrollSpeedX = 0.5f;
  r.m_ScrollSpeedY = -0.25f;
  r.m_ParticlePattern = base + 20;
  for (int i = 0; i < 5; ++i) r.m_Particle.m_Images[i] = "p" + std::to_string(i);
  r.m_Particle.m_Float1 = 1.25f;
  r.m_Particle.m_Float2 = 2.5f;
  r.m_Particle.m_Int1 = 31;
  r.m_Particle.m_Int2 = 32;
  r.m_Particle.m_Int3 = 33;
  r.m_Particle.m_Float3 = 3.75f;
  r.m_Particle.m_Float4 = 4.0f;
  for (int i = 0; i < 3; ++i) {
    // Each array gets its own range of numbers, so exchanged arrays or elements show in the bytes:
    // with base 0 these are 220-222, 230-232, 240-242 and 550-552.
    r.m_PartsParams[i] = base + 220 + i;
    r.m_RainParams[i] = base + 230 + i;
    r.m_RainExParams[i] = base + 240 + i;
    r.m_EffectParams[i] = base + 550 + i;
  }
  r.m_RainExPair = POINT{base + 243, base + 244};
  // The negative y covers the sign and tells the two coordinates apart: base 1000 gives (1025,
  // -1025).
  r.m_Pos = POINT{base + 25, -(base + 25)};
  r.m_Rotate = base + 26;
  r.m_RotateCenter = POINT{base + 27, base + 127};
  r.m_ScaleX = 1.5f;
  r.m_ScaleY = 0.75f;
  r.m_ScaleCenter = POINT{base + 30, base + 130};
  r.m_Bright = 200;
  // Sixteen different values, 0.5 to 15.5, so a transposed or shifted matrix cannot pass for the
  // right one, nor can the identity that a new record starts with.
  for (int i = 0; i < 16; ++i) r.m_Matrix[i] = static_cast<float>(i) + 0.5f;
  r.m_BlurOn = true;
  r.m_Blur = 34;
  r.m_AppearEffect = 35;
  r.m_AppearFrames = 36;
  r.m_DisappearEffect = 37;
  r.m_DisappearFrames = 38;
  r.m_WaveOn = true;
  r.m_WaveSpeed = 40;
  r.m_WavePitch = 41;
  r.m_WaveAmplitude = 42;
  r.m_MotionOn = true;
  r.m_MotionLoop = false;
  r.m_MotionTime = 45;
  r.m_MotionText = "motion";
  r.m_EndPos = POINT{47, 147};
  r.m_EndBright = 48;
  r.m_EndBlur = 49;
  r.m_EndScaleX = 5.0f;
  r.m_EndScaleY = 5.5f;
  r.m_EndScaleCenter = POINT{52, 152};
  r.m_EndRotate = 53;
  r.m_EndRotateCenter = POINT{54, 154};
  return r;
}

// The record's bytes, written field by field in the file's order (1-21, the
// matrix, 22-31, 33-55).
void WriteLayer(ByteWriter& w, int32_t base) {
  w.Zeros(40);                                       // 1 reserved
  w.Bool(true).Bool(false);                          // 2 in use, 3 shown
  w.I32(base + 4).I32(14);                           // 4 layer, 5 kind
  w.Str("text " + std::to_string(base));             // 6 name
  w.I32(base + 7).I32(base + 8).Bool(true);          // 7, 8, 9
  w.I32(2);                                          // 10 blend mode
  w.U32(0xFF112233u).Pair(base + 12, base + 112);    // 11 colour, 12 size
  w.U32(0x80445566u).I32(base + 14).I32(base + 15);  // 13, 14, 15
  // MakeLayer sets nothing for this pair, so the zeros must come from the record's own
  // serialization. Leaving them out would shift all that follows.
  w.Pair(0, 0);                                      // 16 reserved pair
  w.I32(base + 17).F32(0.5f).F32(-0.25f);            // 17, 18, 19
  w.I32(base + 20);                                  // 20 particle pattern
  for (int i = 0; i < 5; ++i) w.Str("p" + std::to_string(i));  // 21 particle parameters
  w.F32(1.25f).F32(2.5f).I32(31).I32(32).I32(33).F32(3.75f).F32(4.0f);
  for (int i = 0; i < 16; ++i) w.F32(static_cast<float>(i) + 0.5f);  // 32 matrix
  for (int i = 0; i < 3; ++i) w.I32(base + 220 + i);                  // 22 parts
  for (int i = 0; i < 3; ++i) w.I32(base + 230 + i);                  // 23 rain
  for (int i = 0; i < 3; ++i) w.I32(base + 240 + i);                  // 24 rain, six parameters
  w.Pair(base + 243, base + 244);
  w.Pair(base + 25, -(base + 25)).I32(base + 26).Pair(base + 27, base + 127);  // 25, 26, 27
  w.F32(1.5f).F32(0.75f).Pair(base + 30, base + 130);                          // 28, 29, 30
  w.I32(200);                                                                  // 31 bright
  w.Bool(true).I32(34);                                                        // 33, 34
  w.I32(35).I32(36).I32(37).I32(38);                                           // 35-38
  w.Bool(true).I32(40).I32(41).I32(42);                                        // 39-42
  w.Bool(true).Bool(false).I32(45).Str("motion");                              // 43-46
  w.Pair(47, 147).I32(48).I32(49).F32(5.0f).F32(5.5f).Pair(52, 152);          // 47-52
  w.I32(53).Pair(54, 154);                                                     // 53, 54
  for (int i = 0; i < 3; ++i) w.I32(base + 550 + i);                          // 55
}

// Odd and even n differ in the voice file, so both a filled and an empty string are covered: n =
// 11 gives "voice\v11", volume 89 and pan -11, while n = 10 gives an empty file name, volume 90
// and pan -10.
CMessageRecord MakeMessage(int32_t n) {
  CMessageRecord m;
  m.m_VoiceType = n;
  m.m_Name = "名前" + std::to_string(n);
  m.m_Text = "text" + std::to_string(n);
  m.m_VoiceFile = n % 2 ? "voice\\v" + std::to_string(n) : "";
  m.m_VoiceVolume = 100 - n;
  m.m_VoicePan = -n;
  return m;
}

void WriteMessage(ByteWriter& w, int32_t n) {
  w.I32(n).Str("名前" + std::to_string(n)).Str("text" + std::to_string(n));
  w.Str(n % 2 ? "voice\\v" + std::to_string(n) : "").I32(100 - n).I32(-n);
}

// The four wait flags. No four bools can all differ, so the layout test runs two
// patterns: between them every pair of the four differs once, and a swap of any
// two shows in the bytes.
struct WaitFlags {
  bool forced, untilClick, clickEnds, cancelEnds;
};
// Example: the first pattern has forced and untilClick both true, so swapping them would go
// unseen; the second has true and false there, and the swap shows. For forced and clickEnds it is
// the first pattern that tells them apart.
constexpr WaitFlags kWaitFlags[] = {{true, true, false, false}, {true, false, true, false}};

CScriptPlayerSaveState MakeState(const WaitFlags& wait = kWaitFlags[0]) {
  CScriptPlayerSaveState s;
  s.m_Layers.m_Records.push_back(MakeLayer(0));
  // With base 1000 the seeded numbers of the two records do not overlap: the first record's reach
  // 552 and this one's begin at 1004, so records stored in the wrong order are noticed.
  s.m_Layers.m_Records.push_back(MakeLayer(1000));
  s.m_Layers.m_QuakeOn = true;
  s.m_Layers.m_QuakeMode = 3;
  s.m_Layers.m_MotionBlurOn = true;
  s.m_Layers.m_MotionBlurStrength = 9;
  CMessageWindowSaveState& mw = s.m_MessageWindow;
  mw.m_WindowShown = true;
  mw.m_TextShown = false;
  mw.m_Current = MakeMessage(1);
  mw.m_TextWait = 4;
  mw.m_EraseWait = 5;
  mw.m_AppearKind = 6;
  mw.m_AppearDuration = 7;
  mw.m_DisappearKind = 8;
  mw.m_DisappearDuration = 9;
  // One above the default of 60, so a limit that was lost on the way and fell back to the default
  // would be noticed.
  mw.m_BacklogLimit = 61;
  for (int i = 0; i < 3; ++i) mw.m_Backlog.push_back(MakeMessage(10 + i));
  for (int c = 0; c < CSoundChannelSaveState::kChannels; ++c) {
    CSoundChannelRecord& ch = s.m_SoundChannels.m_Channels[c];
    // Looping follows multiples of 3 and the file name follows odd numbers, so the two vary
    // independently. Channel 3 loops with "bgm\3", volume 103, pan -3 and position 1.5; channel 4
    // does not loop and has no file.
    ch.m_Looping = c % 3 == 0;
    ch.m_FileName = c % 2 ? "bgm\\" + std::to_string(c) : "";
    ch.m_Volume = 100 + c;
    ch.m_Pan = -c;
    ch.m_Position = c * 0.5;
  }
  s.m_SelectWindow.m_Shown = true;
  s.m_SelectWindow.m_ChoiceCount = 2;
  s.m_SelectWindow.m_Choices[0] = "choice0";
  // This slot lies beyond the choice count of 2. It is saved all the same, because the layout
  // holds 20 strings whatever the count says.
  s.m_SelectWindow.m_Choices[19] = "choice19";
  s.m_ScriptName = "scr\\少女編\\sc1_000\\sc1_000_000.txt";
  // Larger than a signed 32-bit integer can hold, so the id must keep its full unsigned range.
  s.m_CommandId = 0xFFFFFFFEu;
  s.m_WaitForced = wait.forced;
  s.m_WaitUntilClick = wait.untilClick;
  s.m_ClickEndsWait = wait.clickEnds;
  s.m_CancelEndsWait = wait.cancelEnds;
  s.m_WaitFrames = 77;
  s.m_SkipMode = true;
  s.m_WaitForEffect = false;
  s.m_Ints[0] = 1;
  s.m_Ints[1] = 5;
  return s;
}

// The sizes 90, 20 and 198 are literals here, not the class's constants. If a constant changed,
// the saved layout would change with it and the comparison would fail instead of following along.
std::vector<uint8_t> ExpectedStateBytes(const WaitFlags& wait = kWaitFlags[0]) {
  ByteWriter w;
  // 1 layers: list count, records, quake and blur.
  w.I32(2);
  WriteLayer(w, 0);
  WriteLayer(w, 1000);
  w.Bool(true).I32(3).Bool(true).I32(9);
  // 2 message window.
  w.Bool(true).Bool(false);
  WriteMessage(w, 1);
  w.I32(4).I32(5).I32(6).I32(7).I32(8).I32(9).I32(61);
  w.I32(3);
  for (int i = 0; i < 3; ++i) WriteMessage(w, 10 + i);
  // 3 sound channels: 90 records, no count.
  for (int c = 0; c < 90; ++c) {
    w.Bool(c % 3 == 0).Str(c % 2 ? "bgm\\" + std::to_string(c) : "").I32(100 + c).I32(-c).F64(c * 0.5);
  }
  // 4 select window.
  w.Bool(true).I32(2);
  for (int i = 0; i < 20; ++i) w.Str(i == 0 ? "choice0" : i == 19 ? "choice19" : "");
  // 5-14.
  w.Str("scr\\少女編\\sc1_000\\sc1_000_000.txt").U32(0xFFFFFFFEu);
  w.Bool(wait.forced).Bool(wait.untilClick).Bool(wait.clickEnds).Bool(wait.cancelEnds);  // 7-10
  w.I32(77);                                        // 11 wait frames
  w.Bool(true).Bool(false);                         // 12 skip mode, 13 wait for effect
  // Two set values and 198 zeros make 200 ints, or 800 bytes. MakeState leaves those 198 alone, so
  // this also relies on a new state starting with them at zero.
  w.I32(1).I32(5).Zeros(198 * 4);                   // 14 ints
  return w.Bytes();
}

// Takes a non-const reference because the same Serialize call also loads, depending on the
// archive's mode. The buffer is returned as a copy, since the archive ends with this function.
std::vector<uint8_t> Store(ISerializable& s) {
  CMemoryArchive ar(true);
  s.Serialize(ar);
  return ar.GetBuffer();
}

}  // namespace

TEST(ScriptPlayerSaveState, MatchesTheSaveFileLayout) {
  for (const WaitFlags& wait : kWaitFlags) {
    CScriptPlayerSaveState s = MakeState(wait);
    EXPECT_EQ(Store(s), ExpectedStateBytes(wait));
  }
}

TEST(ScriptPlayerSaveState, RoundTripsBitForBit) {
  CScriptPlayerSaveState s = MakeState();
  CMemoryArchive ar(true);
  s.Serialize(ar);
  // The same archive now serves as the source, so the switch must also make reading begin at the
  // first stored byte. Otherwise the new state would not receive the saved values.
  ar.SetStoring(false);
  CScriptPlayerSaveState back;
  back.Serialize(ar);
  // Nothing left over means loading consumed as many bytes as storing produced. Storing the loaded
  // state again then checks the values themselves.
  EXPECT_EQ(ar.GetRemaining(), 0u);
  EXPECT_EQ(Store(back), ExpectedStateBytes());
  EXPECT_EQ(back.m_Layers.m_Records.back().m_Name, "text 1000");
  EXPECT_EQ(back.m_MessageWindow.m_Backlog.front().m_Text, "text10");
  // A copy carries every part too.
  CScriptPlayerSaveState copy;
  copy = back;
  EXPECT_EQ(Store(copy), ExpectedStateBytes());
}

TEST(ScriptPlayerSaveState, LayerRecordPlacesMatrixAndBrightAsSaved) {
  CLayerRecord r = MakeLayer(0);
  const std::vector<uint8_t> bytes = Store(r);
  ByteWriter w;
  WriteLayer(w, 0);
  // An assertion that ends the test on a mismatch, so the search below runs on bytes already known
  // to have the expected layout.
  ASSERT_EQ(bytes, w.Bytes());
  // The matrix follows the particle parameters' last float directly.
  float last = 4.0f, m0 = 0.5f;
  std::vector<uint8_t> pattern(8);
  std::memcpy(pattern.data(), &last, 4);
  std::memcpy(pattern.data() + 4, &m0, 4);
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end()), bytes.end());
}

TEST(ScriptPlayerSaveState, ResetGivesTheDefaults) {
  // Starts from a filled state, so a field that Reset forgot would keep its old value and show in
  // the bytes.
  CScriptPlayerSaveState s = MakeState();
  s.Reset();
  const std::vector<uint8_t> bytes = Store(s);
  ByteWriter w;
  w.I32(0).Bool(false).I32(0).Bool(false).I32(0);            // no layers: count, then quake and blur
  // Both window flags, then an empty current message: voice type, three empty strings, volume and
  // pan.
  w.Bool(false).Bool(false).I32(0).Str("").Str("").Str("").I32(0).I32(0);
  w.I32(0).I32(0).I32(0).I32(0).I32(0).I32(0).I32(60).I32(0);  // backlog limit 60, empty backlog
  for (int c = 0; c < 90; ++c) w.Bool(false).Str("").I32(0).I32(0).F64(0.0);
  w.Bool(false).I32(0);
  for (int i = 0; i < 20; ++i) w.Str("");
  // The four zero bytes are the wait flags at one byte each, the two after the wait frames are
  // skip mode and wait for effect, and 800 is 200 ints of four bytes.
  w.Str("").U32(0).Zeros(4).I32(0).Zeros(2).Zeros(800);
  EXPECT_EQ(bytes, w.Bytes());
  // The reset state has no layers, so its bytes say nothing about a record's own defaults. They
  // are checked here on a new record; matrix elements 0 and 5 lie on the diagonal, element 1 off
  // it.
  CLayerRecord r;
  EXPECT_EQ(r.m_Bright, 256);
  EXPECT_EQ(r.m_EndBright, 256);
  EXPECT_EQ(r.m_ScaleX, 1.0f);
  EXPECT_EQ(r.m_Matrix[0], 1.0f);
  EXPECT_EQ(r.m_Matrix[5], 1.0f);
  EXPECT_EQ(r.m_Matrix[1], 0.0f);
}

TEST(ScriptPlayerSaveState, HostileListCountsStopAtTheEndOfTheData) {
  struct Case {
    const char* what;
    int32_t count;
    size_t records;
  } cases[] = {{"negative", -5, 0}, {"huge", 0x7FFFFFFF, 1}, {"zero", 0, 0}};
  for (const Case& c : cases) {
    ByteWriter w;
    w.I32(c.count);
    CLayerRecord r = MakeLayer(0);
    const std::vector<uint8_t> one = Store(r);
    w.Raw(one.data(), one.size());
    CMemoryArchive ar(false);
    ar.GetBuffer() = w.Bytes();
    ar.SetStoring(false);
    CLayerSaveState layers;
    layers.Serialize(ar);
    EXPECT_EQ(layers.m_Records.size(), c.records) << c.what;
  }
  // Bytes too few for any field end the list at once, whatever its count.
  CMemoryArchive tail(false);
  tail.GetBuffer() = ByteWriter().I32(0x7FFFFFFF).Raw("abc", 3).Bytes();
  tail.SetStoring(false);
  CLayerSaveState layers;
  layers.Serialize(tail);
  // The three bytes left after the count are too few for a four-byte field, yet they still open
  // one record, so the size is 1 and not 0.
  EXPECT_EQ(layers.m_Records.size(), 1u);
  // A cut-short state reads the rest as zeros and empty strings.
  std::vector<uint8_t> bytes = ExpectedStateBytes();
  // The halfway point falls among the sound channels: both layers come before it, while the script
  // name and the ints come after it and read as empty and zero, although the full data holds 1 in
  // the first int.
  bytes.resize(bytes.size() / 2);
  CMemoryArchive ar(false);
  ar.GetBuffer() = bytes;
  ar.SetStoring(false);
  CScriptPlayerSaveState s;
  s.Serialize(ar);
  EXPECT_EQ(s.m_ScriptName, "");
  EXPECT_EQ(s.m_Ints[0], 0);
  EXPECT_EQ(s.m_Layers.m_Records.size(), 2u);
}
