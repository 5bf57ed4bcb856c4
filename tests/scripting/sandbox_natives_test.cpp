// The sandbox's natives: the registration table against the documented names
// and argument counts, the answers for ids without objects, sounds under the
// master volumes (recorded), counters, random numbers, sine and cosine, the
// message box, and the log line of an unknown mode or buttons value.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <set>
#include <sstream>

#include "foundation/sine_table.h"
#include "platform/win32/message_box.h"
#include "sandbox_fixtures.h"
#include "support/game_folder.h"
#include "support/log_capture.h"

namespace {

// The native set as documented, in registration order: name and the number of
// arguments each reads. Rows marked * belong to the picture families; every
// row is registered.
const char* const kDocumentedNatives = R"(
Suspend 0  MessageBox 4
*LoadSprite 3  ReleaseSprite 1  *IsEnableSprite 1  *SetSpriteLinear 2  *SetSpritePos 3  *SetSpriteBright 2
*SetSpriteScale 5  *SetSpriteRotate 6  *IsSpriteLinear 1  *GetSpriteWidth 1  *GetSpriteHeight 1
*GetSpritePosX 1  *GetSpritePosY 1  *GetSpriteBright 1  *GetSpriteScaleX 1  *GetSpriteScaleY 1
*GetSpriteScaleCenterX 1  *GetSpriteScaleCenterY 1  *GetSpriteRotateX 1  *GetSpriteRotateY 1
*GetSpriteRotateZ 1  *GetSpriteRotateCenterX 1  *GetSpriteRotateCenterY 1
*LoadDivideSprite 5  ReleaseDivideSprite 1  *IsEnableDivideSprite 1  *SetDivideSpriteNum 3
*SetDivideSpriteLinear 2  *SetDivideSpritePos 3  *SetDivideSpriteBright 2  *SetDivideSpriteScale 5
*SetDivideSpriteRotate 6  *GetDivideSpriteNumX 1  *GetDivideSpriteNumY 1  *IsDivideSpriteLinear 1
*GetDivideSpriteWidth 1  *GetDivideSpriteHeight 1  *GetDivideSpritePosX 1  *GetDivideSpritePosY 1
*GetDivideSpriteBright 1  *GetDivideSpriteScaleX 1  *GetDivideSpriteScaleY 1  *GetDivideSpriteScaleCenterX 1
*GetDivideSpriteScaleCenterY 1  *GetDivideSpriteRotateX 1  *GetDivideSpriteRotateY 1
*GetDivideSpriteRotateZ 1  *GetDivideSpriteRotateCenterX 1  *GetDivideSpriteRotateCenterY 1
*LoadButtonSprite 16  ReleaseButtonSprite 1  *IsEnableButtonSprite 1  *SetButtonSpriteEnableIntersect 2
*GetButtonSpriteEnableIntersect 1  *SetButtonSpriteEnableIntersectModeAlpha 2  *PushDownButtonSprite 1
*PushUpButtonSprite 1  *DisableButtonSprite 1  *IsIntersectButtonSprite 3  *IsIntersectMouseButtonSprite 1
*IsIntersectMouseButtonSpriteFirst 1  *IsPushButtonSprite 1  *IsPushDownButtonSprite 1
*IsPushUpButtonSprite 1  *IsDisableButtonSprite 1  *SetButtonSpritePos 3  *SetButtonSpriteBright 2
*SetButtonSpriteScale 5  *SetButtonSpriteRotate 6  *GetButtonSpriteWidth 1  *GetButtonSpriteHeight 1
*GetButtonSpritePosX 1  *GetButtonSpritePosY 1  *GetButtonSpriteBright 1  *GetButtonSpriteScaleX 1
*GetButtonSpriteScaleY 1  *GetButtonSpriteScaleCenterX 1  *GetButtonSpriteScaleCenterY 1
*GetButtonSpriteRotateX 1  *GetButtonSpriteRotateY 1  *GetButtonSpriteRotateZ 1
*GetButtonSpriteRotateCenterX 1  *GetButtonSpriteRotateCenterY 1
*LoadParticleSprite 9  ReleaseParticleSprite 1  *IsEnableParticleSprite 1  *SetParticleSpriteBright 2
*SetParticleSpriteBright 2
LoadSound 3  ReleaseSound 1  PlaySound 3  StopSound 1  PauseSound 1  ReplaySound 1  FadeInSound 4
FadeOutSound 2  FadeVolumeSound 3  FadePanSound 3  SetCurrentPosSound 2  GetCurrentPosSound 1
SetVolumeSound 2  GetVolumeSound 1  SetPanSound 2  GetPanSound 1  SetFrequencySound 2
GetFrequencySound 1  IsPlaySound 1  IsPauseSound 1  IsLoopSound 1
IsPushKey 2  IsPushLButton 1  IsPushRButton 1  IsPushMButton 1  GetMousePosX 0  GetMousePosY 0
IsPushGameKey 2  SetGuardMouse 1  IsGuardMouse 0
GetRandom 1  GetSin 1  GetCos 1
CreateCounter 2  ReleaseCounter 1  SetCounter 4  GetCounterValue 2
)";

// One parsed row of the list above, with the star already taken off the name and kept as the
// picture flag.
struct Documented {
  std::string name;
  int arguments;
  bool picture;
};

// Line breaks and spacing in the list carry no meaning, since the stream skips all whitespace.
// Each row is a name followed by a number.
std::vector<Documented> DocumentedNatives() {
  std::vector<Documented> rows;
  std::istringstream in(kDocumentedNatives);
  std::string name;
  int arguments;
  // Reading stops at the end of the text, but also at a row whose count is missing: the next name
  // fails to parse as a number and the rest of the list is dropped. The size comparison in the
  // table test then fails.
  while (in >> name >> arguments) {
    const bool picture = name[0] == '*';
    // "*LoadSprite 3" becomes {"LoadSprite", 3, true}, and "ReleaseSprite 1" becomes
    // {"ReleaseSprite", 1, false}.
    rows.push_back({picture ? name.substr(1) : name, arguments, picture});
  }
  return rows;
}

// Looks a name up in the machine's root table and gives the type of what it finds. A missing name
// and a slot that holds null both come back as OT_NULL, which the caller tells apart from
// OT_NATIVECLOSURE.
SQObjectType RootSlotType(CScriptSandbox& sandbox, const char* name) {
  HSQUIRRELVM v = sandbox.GetVM().GetHandle();
  // sq_get leaves a different number of values on the stack on success and on failure. Restoring
  // the saved top covers both, so repeated lookups don't grow the script stack.
  const SQInteger top = sq_gettop(v);
  sq_pushroottable(v);
  sq_pushstring(v, name, -1);
  SQObjectType type = OT_NULL;
  // At the time of the call the key is on top and the root table is below it, hence index -2. The
  // type is read only when a value was pushed.
  if (SQ_SUCCEEDED(sq_get(v, -2))) type = sq_gettype(v, -1);
  sq_settop(v, top);
  return type;
}

class NativesTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so the bodies may count on an open
  // machine.
  void SetUp() override { ASSERT_TRUE(sandbox.OpenVM(1024)); }
  std::string E(const std::string& expression) { return Eval(sandbox, expression); }
  // Hands over the calls recorded since the last take and leaves the journal empty, so each
  // comparison covers one step and not the whole test.
  Journal TakeSounds() {
    Journal j;
    j.swap(sandbox.sounds);
    return j;
  }

  // Every test gets its own sandbox, so sound numbers in the journals count from #1 and ids can be
  // used again from test to test.
  CRecordingSandbox sandbox;
};

TEST_F(NativesTest, EveryDocumentedNameIsInTheTableWithItsArgumentCount) {
  const std::vector<Documented> documented = DocumentedNatives();
  // Has to be fatal: the loop below indexes the table by the position in the documented list, and
  // a longer list would read past the table's end.
  ASSERT_EQ(documented.size(), size_t(CScriptSandbox::kNativeRowCount));
  const CScriptSandbox::NativeRow* table = CScriptSandbox::GetNativeTable();
  std::set<std::string> distinct;
  int pictures = 0;
  for (size_t i = 0; i < documented.size(); ++i) {
    const Documented& d = documented[i];
    // Compares by position, so this checks the registration order as well as the names.
    EXPECT_EQ(table[i].name, d.name) << i;
    EXPECT_EQ(table[i].argumentCount, d.arguments) << d.name;
    EXPECT_NE(table[i].native, nullptr) << d.name;
    // Being in the table is not enough; the name must also be bound to a native closure in the
    // opened machine, where a script would find it.
    EXPECT_EQ(RootSlotType(sandbox, d.name.c_str()), OT_NATIVECLOSURE) << d.name;
    distinct.insert(d.name);
    pictures += d.picture;
  }
  // One less than the number of rows, because SetParticleSpriteBright is listed twice and a set
  // keeps it once.
  EXPECT_EQ(distinct.size(), 126u);
  // The sprite, divide, button and particle families have 23, 26, 34 and 5 rows. Their four
  // Release rows carry no star, which leaves 88 - 4 = 84, with the doubled particle row counted
  // twice.
  EXPECT_EQ(pictures, 84);
  // Second names: the alpha-mode intersect switch is the intersect switch, and
  // the particle bright setter's two rows are one native.
  auto nativeOf = [&](const std::string& name, int nth) {
    // The decrement sits behind the name comparison, so nth counts matching rows and not rows
    // passed over. With nth 1 the first match lowers it to 0 and the second match is returned.
    for (int i = 0; i < CScriptSandbox::kNativeRowCount; ++i)
      if (table[i].name == name && nth-- == 0) return table[i].native;
    // A name that is not found gives a null native. Two missing names would therefore compare
    // equal, so the equalities below mean something only when the name checks above have passed.
    return CScriptSandbox::Native(nullptr);
  };
  EXPECT_TRUE(nativeOf("SetButtonSpriteEnableIntersectModeAlpha", 0) == nativeOf("SetButtonSpriteEnableIntersect", 0));
  EXPECT_TRUE(nativeOf("SetParticleSpriteBright", 1) == nativeOf("SetParticleSpriteBright", 0));
  // Families differ in their members, so no row names another family's.
  EXPECT_FALSE(nativeOf("SetSpritePos", 0) == nativeOf("SetDivideSpritePos", 0));
  EXPECT_FALSE(nativeOf("GetDivideSpriteWidth", 0) == nativeOf("GetButtonSpriteWidth", 0));
  // The four release names are one native, the shared release.
  for (int i = 0; i < CScriptSandbox::kNativeRowCount; ++i) {
    const std::string name = table[i].name;
    // rfind with position 0 tests for a prefix. ReleaseSound and ReleaseCounter pass that test but
    // contain no "Sprite", so they are not compared. Row 3 is ReleaseSprite, after Suspend,
    // MessageBox and LoadSprite.
    if (name.rfind("Release", 0) == 0 && name.find("Sprite") != std::string::npos) {
      EXPECT_TRUE(table[i].native == table[3].native) << name;
    }
  }
}

// An id without an object: setters push nothing, getters false, 0 or 0.0.
TEST_F(NativesTest, IdsWithoutObjectsAnswerDefaults) {
  // A native that pushes nothing evaluates to null in the script. Among the sound calls,
  // FadeVolumeSound, FadePanSound and ReleaseSound do so, while the other commands and the setters
  // answer false when the id has no sound.
  const std::pair<const char*, const char*> rows[] = {
      {"PlaySound(7, 1, 0.0)", "bool:false"},      {"StopSound(7)", "bool:false"},
      {"PauseSound(7)", "bool:false"},             {"ReplaySound(7)", "bool:false"},
      {"FadeInSound(7, 1, 100, 0.0)", "bool:false"}, {"FadeOutSound(7, 100)", "bool:false"},
      {"FadeVolumeSound(7, 50, 100)", "null"},     {"FadePanSound(7, 50, 100)", "null"},
      {"SetCurrentPosSound(7, 1.0)", "bool:false"}, {"GetCurrentPosSound(7)", "float:0"},
      {"SetVolumeSound(7, 50)", "bool:false"},     {"GetVolumeSound(7)", "int:0"},
      {"SetPanSound(7, 50)", "bool:false"},        {"GetPanSound(7)", "int:0"},
      {"SetFrequencySound(7, 22050)", "bool:false"}, {"GetFrequencySound(7)", "int:0"},
      {"IsPlaySound(7)", "bool:false"},            {"IsPauseSound(7)", "bool:false"},
      {"IsLoopSound(7)", "bool:false"},            {"ReleaseSound(7)", "null"},
      {"ReleaseSprite(7)", "null"},                {"ReleaseCounter(7)", "null"},
      {"SetCounter(7, 0, 10, 5)", "null"},         {"GetCounterValue(7, 3)", "int:0"},
      // Without devices the input queries answer false or 0.
      {"IsPushKey(\"VK_SPACE\", 0)", "bool:false"}, {"IsPushGameKey(\"GK_OK\", 1)", "bool:false"},
      {"IsPushLButton(0)", "bool:false"},          {"GetMousePosX()", "int:0"},
      {"SetGuardMouse(3)", "null"},                {"IsGuardMouse()", "bool:false"},
      // Pictures: without an image cache nothing loads, and no id has an object.
      {"LoadSprite(7, \"a.bmp\", false)", "bool:false"}, {"IsEnableSprite(7)", "bool:false"},
      {"SetSpritePos(7, 1, 2)", "null"},           {"GetSpritePosX(7)", "int:0"},
      {"GetSpriteScaleX(7)", "float:0"},           {"IsSpriteLinear(7)", "bool:false"},
      {"GetSpriteWidth(7)", "int:0"},              {"GetSpriteRotateCenterY(7)", "int:0"},
      {"LoadDivideSprite(7, \"a.bmp\", false, 2, 2)", "bool:false"},
      {"SetDivideSpriteNum(7, 1, 1)", "null"},     {"GetDivideSpriteNumX(7)", "int:0"},
      {"GetDivideSpriteScaleY(7)", "float:0"},     {"IsDivideSpriteLinear(7)", "bool:false"},
      {"LoadButtonSprite(7, 0, \"a.bmp\", false, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)", "bool:false"},
      {"IsPushButtonSprite(7)", "bool:false"},     {"IsIntersectButtonSprite(7, 0, 0)", "bool:false"},
      {"GetButtonSpriteEnableIntersect(7)", "bool:false"}, {"PushDownButtonSprite(7)", "null"},
      {"GetButtonSpriteBright(7)", "int:0"},       {"IsEnableParticleSprite(7)", "bool:false"},
      {"SetParticleSpriteBright(7, 9)", "null"},
      // Arguments of another type read as 0, "" or 0.0: no sound, no file.
      {"LoadSound(\"1\", 2, 3)", "bool:false"},    {"GetRandom(\"6\")", "int:0"},
  };
  for (const auto& [expression, answer] : rows) EXPECT_EQ(E(expression), answer) << expression;
  // The refused loads and the setters on id 7 must not leave an entry behind either.
  EXPECT_TRUE(sandbox.GetObjectList().IsEmpty());
}

TEST_F(NativesTest, SoundKeysWrapInThirtyTwoBits) {
  // A sound is listed under its id plus 100000, modulo 2^32. INT_MAX + 1 wraps to INT_MIN, so
  // INT_MAX + 100000 lands on INT_MIN + 99999. Plain int addition would overflow there, which C++
  // leaves undefined.
  const std::pair<int, int> rows[] = {
      {0, 100000}, {5, 100005}, {-100000, 0}, {-100005, -5}, {INT_MAX - 100000, INT_MAX}, {INT_MIN, INT_MIN + 100000},
      {INT_MAX, INT_MIN + 99999}, {INT_MAX - 99999, INT_MIN},
  };
  for (const auto& [id, key] : rows) EXPECT_EQ(CScriptSandbox::SoundKey(id), key) << id;
  // The keys meet the picture families' ids after the wrap as before it.
  EXPECT_EQ(E("LoadSound(2147483647, \"a.ogg\", 0)"), "bool:true");
  // Proves that the load used the wrapped key and not just that SoundKey computes it.
  EXPECT_TRUE(sandbox.GetObjectList().Exists(INT_MIN + 99999));
  // The number is INT_MIN + 99999 written out, the key of the sound just loaded. Sounds and
  // pictures share one list, so the sprite release takes the sound out.
  EXPECT_EQ(E("ReleaseSprite(-2147383649)"), "null");
  // False is also the answer of a sound that is there but does not loop, so the list is asked
  // directly afterwards.
  EXPECT_EQ(E("IsLoopSound(2147483647)"), "bool:false");
  EXPECT_FALSE(sandbox.GetObjectList().Exists(INT_MIN + 99999));
}

TEST_F(NativesTest, SoundsUnderTheMasterVolumes) {
  // A new sound: volume 1000 x master 1000 / 1000, set before the open.
  EXPECT_EQ(E("LoadSound(1, \"bgm.ogg\", 0)"), "bool:true");
  EXPECT_EQ(E("LoadSound(2, \"se.ogg\", 1)"), "bool:true");
  EXPECT_EQ(E("LoadSound(3, \"odd.ogg\", 5)"), "bool:true");
  // The volume comes before the open for each sound. The numbers are those of the recorded sounds
  // in order of creation, which here happen to match the script ids.
  EXPECT_EQ(TakeSounds(), (Journal{"#1 volume 1000", "#1 open bgm.ogg", "#2 volume 1000", "#2 open se.ogg",
                                   "#3 volume 1000", "#3 open odd.ogg"}));
  EXPECT_TRUE(sandbox.GetObjectList().Exists(100002));

  // A step is either a call from the host or a script expression, with the sound calls it must
  // cause. The rows form one story: each starts from the volumes and masters the earlier ones
  // left, so they cannot be reordered or removed singly.
  struct Row {
    std::function<void()> hostCall;  // or null
    const char* expression;          // or null
    const char* answer;
    // Compared as a whole, so an empty journal demands that the step reaches no sound, as with the
    // getters.
    Journal calls;
  };
  // Script volumes run in tenths of the device's: 80 under master 500 is 80 * 10 * 500 / 1000 =
  // 400. Reading back gives 400 / 10 = 40, not 80, since the master is not divided out.
  const Row rows[] = {
      {[&] { sandbox.SetSeVolume(500); }, nullptr, "", {"#2 volume 500"}},
      {nullptr, "SetVolumeSound(2, 80)", "bool:true", {"#2 volume 400"}},
      {nullptr, "GetVolumeSound(2)", "int:40", {}},
      // A fade takes the scaled target; a master change then ends it there.
      {nullptr, "FadeVolumeSound(2, 50, 1000)", "null", {"#2 fade volume 250 1000"}},
      {[&] { sandbox.SetSeVolume(800); }, nullptr, "", {"#2 volume 400"}},
      {[&] { sandbox.SetBgmVolume(300); }, nullptr, "", {"#1 volume 300"}},
      {nullptr, "SetVolumeSound(1, 50)", "bool:true", {"#1 volume 150"}},
      // Type 5 is in no group: no master volume reaches it.
      {[&] {
         // The voice master causes no call, as none of the three sounds is in its group. Sound 2
         // still holds 50 from the fade, so the effects master gives 500 * 100 / 1000 = 50.
         sandbox.SetVoiceVolume(0);
         sandbox.SetSeVolume(100);
       },
       nullptr, "", {"#2 volume 50"}},
      {nullptr, "SetVolumeSound(3, 70)", "bool:true", {"#3 volume 700"}},
      {nullptr, "PlaySound(1, 0, 1.5)", "bool:true", {"#1 play 0 1.5"}},
      {nullptr, "PlaySound(1, 3, 0)", "bool:true", {"#1 play 3 0"}},
      {nullptr, "IsPlaySound(1)", "bool:true", {}},
      {nullptr, "FadeInSound(2, 1, 500, 0.25)", "bool:true", {"#2 fade in 1 500 0.25"}},
      {nullptr, "FadeOutSound(1, 2000)", "bool:true", {"#1 fade out 2000"}},
      {nullptr, "SetPanSound(2, -30)", "bool:true", {"#2 pan -300"}},
      {nullptr, "GetPanSound(2)", "int:-30", {}},
      {nullptr, "FadePanSound(2, 100, 40)", "null", {"#2 fade pan 1000 40"}},
      {nullptr, "SetCurrentPosSound(1, 2.5)", "bool:true", {"#1 pos 2.5"}},
      {nullptr, "GetCurrentPosSound(1)", "float:2.5", {}},
      {nullptr, "SetFrequencySound(1, 22050)", "bool:true", {"#1 frequency 22050"}},
      {nullptr, "GetFrequencySound(1)", "int:22050", {}},
      {nullptr, "StopSound(1)", "bool:true", {"#1 stop"}},
      {nullptr, "PauseSound(2)", "bool:true", {"#2 pause"}},
      {nullptr, "ReplaySound(2)", "bool:true", {"#2 replay"}},
      // A failed load makes and drops its own sound; sound 2 stays.
      {nullptr, "LoadSound(2, \"missing.ogg\", 1)", "bool:false",
       {"#4 volume 1000", "#4 open missing.ogg", "#4 close", "#4 ~"}},
      {nullptr, "GetVolumeSound(2)", "int:5", {}},
  };
  for (const Row& r : rows) {
    // The journal is taken only after this call or the expression has run, so either kind of step
    // is checked in the same way.
    if (r.hostCall) r.hostCall();
    if (r.expression) {
      EXPECT_EQ(E(r.expression), r.answer) << r.expression;
    }
    // Host steps have no text of their own, so the message adds the row's index, found by pointer
    // difference.
    EXPECT_EQ(TakeSounds(), r.calls) << (r.expression ? r.expression : "host call") << " row " << &r - rows;
  }
}

TEST_F(NativesTest, ReleasedAndReplacedSoundsDieAtTheEndOfTheFrame) {
  // Sounds #1 and #2 are listed under the keys 100001 and 100002. Their types 0 and 1 put them
  // under different masters, which matters for the volume check further down.
  E("LoadSound(1, \"a.ogg\", 0)");
  E("LoadSound(2, \"b.ogg\", 1)");
  TakeSounds();
  // Replaced: the old sound leaves the list at once and waits for the flush.
  EXPECT_EQ(E("LoadSound(1, \"c.ogg\", 0)"), "bool:true");
  // Uses the list key of sound 2, so the sound leaves through a picture native.
  EXPECT_EQ(E("ReleaseSprite(100002)"), "null");
  EXPECT_EQ(E("IsLoopSound(2)"), "bool:false");
  // Neither leaving sound shows a close yet; only the replacement's volume and open are recorded.
  EXPECT_EQ(TakeSounds(), (Journal{"#3 volume 1000", "#3 open c.ogg"}));
  // The master setters still reach released sounds until then.
  sandbox.SetBgmVolume(200);
  // #1 has already been replaced and still gets the new volume, because it lives until the flush.
  // #2 has type 1 and is not touched by this master.
  EXPECT_EQ(TakeSounds(), (Journal{"#1 volume 200", "#3 volume 200"}));
  // Only #3 remains, under the key that #1 had.
  EXPECT_EQ(sandbox.GetObjectList().GetCount(), 1);
  sandbox.Update();
  // The flush closes and then deletes each sound, in the order in which they left the list.
  EXPECT_EQ(TakeSounds(), (Journal{"#1 close", "#1 ~", "#2 close", "#2 ~"}));
  EXPECT_EQ(E("ReleaseSound(1)"), "null");
  EXPECT_TRUE(sandbox.GetObjectList().IsEmpty());
  // Leaving the list makes no call on the sound, so #3 is closed only by the next Update.
  EXPECT_EQ(TakeSounds(), Journal{});
  sandbox.Update();
  EXPECT_EQ(TakeSounds(), (Journal{"#3 close", "#3 ~"}));
}

// The plain model of a counter's value: the curves written out, with the
// duration a step count gives.
double ModelValue(int type, int from, int to, int steps, int step) {
  // The duration is one step nearer to zero than the step count, but never 0: 11 gives 10, -11
  // gives -10, 2 and 1 give 1, -2 and -1 give -1, and 0 becomes 1.
  int d = steps > 1 ? steps - 1 : steps < -1 ? steps + 1 : steps;
  if (d == 0) d = 1;
  const int D = std::abs(d);
  // The sign of the step is ignored and steps beyond the duration stay at the end, so with D = 10
  // the step -5 counts as 5 and 20 as 10.
  const int t = std::min(std::abs(step), D);
  // Both ends are returned directly, so no rounding in the logarithm or the sine can move them.
  if (t == 0) return from;
  if (t == D) return to;
  const double pi = 3.14159265358979323846;
  // Integer division truncates, as the counter's answer does. The sign of the duration plays no
  // part here, because a straight line run backwards between swapped ends is the same line. The
  // product needs a small span, which the one caller has.
  if (type == 0) return from + (to - from) * t / D;
  const bool mirrored = d < 0;
  // A mirrored curve counts from the far end with the ends swapped. For the quadratic from 0 to
  // 100 with D = 10, step 1 gives u = 9 and 100 - 100 * 81 / 100 = 19, against 1 when not
  // mirrored.
  const double u = mirrored ? D - t : t;
  const double a = mirrored ? to : from, b = mirrored ? from : to;
  switch (type) {
    case 1:
      return a + (b - a) * u * u / (double(D) * D);
    case 2:
      // Adding 1 on both sides makes the fraction 0 at u = 0 and exactly 1 at u = D.
      return a + (b - a) * std::log(u + 1) / std::log(D + 1.0);
    default:
      // A quarter of a sine wave: u running from 0 to D covers 0 to 90 degrees.
      return a + (b - a) * std::sin(u * 90.0 / D * pi / 180.0);
  }
}

TEST_F(NativesTest, CountersReachTheirEndOneStepBeforeTheStepCount) {
  for (int type = 0; type < 4; ++type) {
    ASSERT_EQ(E("CreateCounter(1, " + std::to_string(type) + ")"), "bool:true");
    // The counts 2, 1, 0, -1 and -2 all have a duration of one step, so they go from start to end
    // with nothing between.
    for (int steps : {11, 4, 2, 1, 0, -1, -2, -4, -11}) {
      E("SetCounter(1, 100, 1100, " + std::to_string(steps) + ")");
      const int end = std::max(std::abs(steps) - 1, 1);
      // Runs two steps past the end on both sides of zero, which covers the clamping and the
      // negative steps.
      for (int step = -end - 2; step <= end + 2; ++step) {
        const std::string got = E("GetCounterValue(1, " + std::to_string(step) + ")");
        // Fatal, because std::stoi would throw on an answer such as "null" and end the test
        // without saying which step it was.
        ASSERT_EQ(got.rfind("int:", 0), 0u) << got;
        const int value = std::stoi(got.substr(4));
        const double model = ModelValue(type, 100, 1100, steps, step);
        const std::string where = "type " + std::to_string(type) + " steps " + std::to_string(steps) + " step " +
                                  std::to_string(step);
        // Both ends exactly; in between within the truncation of the curve.
        if (std::abs(step) == 0 || std::abs(step) >= end) {
          EXPECT_EQ(value, int(model)) << where;
        } else {
          EXPECT_NEAR(value, model, 1.0) << where;
          // An easing that rounds up near its end must not show the final value early.
          EXPECT_NE(value, 1100) << where;
        }
      }
    }
  }
  // The documented examples of the linear counter.
  E("CreateCounter(1, 0)");
  // Eleven steps make a duration of ten, so step 5 is halfway at 50 and step 20 stays at 100. The
  // last row asks for step INT_MIN, whose magnitude does not fit an int.
  E("SetCounter(1, 0, 100, 11)");
  for (auto [step, value] : {std::pair{"5", 50}, {"10", 100}, {"20", 100}, {"-5", 50}, {"-2147483647 - 1", 100}})
    EXPECT_EQ(E(std::string("GetCounterValue(1, ") + step + ")"), "int:" + std::to_string(value)) << step;
  // A negative duration runs an easing backwards: the quadratic then starts fast.
  E("CreateCounter(2, 1)");
  E("SetCounter(2, 0, 100, -11)");
  // Worked out as 100 - 100 * (9/10)^2 = 19. With a positive count the same step gives 100 *
  // (1/10)^2 = 1.
  EXPECT_EQ(E("GetCounterValue(2, 1)"), "int:19");
  E("SetCounter(2, 0, 100, 11)");
  EXPECT_EQ(E("GetCounterValue(2, 1)"), "int:1");
}

TEST_F(NativesTest, CountersAcrossTheWholeIntRangeKeepTheirCurve) {
  // SetCounter(id, INT_MIN, INT_MAX, 3): the span does not fit 32 bits; each
  // curve's middle step lies where its shape puts it, and so do the step
  // counts whose magnitude int cannot hold.
  struct Case {
    int type;
    // Script text and not an int, so that INT_MIN can be written as an expression; 2147483648
    // alone is beyond a 32-bit int.
    const char* steps;
    // The value at step 1. Three steps last two, so the linear counter adds half of 4294967295,
    // cut to 2147483647, and gives -1. The quadratic adds a quarter and reaches -1073741824.25,
    // cut toward zero. Over INT_MIN steps the linear one moves by 2 per step, and the mirrored
    // quadratic starts about twice as fast.
    int middle;
  } const cases[] = {
      {0, "3", -1},          {1, "3", -1073741824}, {2, "3", 562339009}, {3, "3", 889516851},
      {0, "-3", -1},         {1, "-3", 1073741823}, {3, "-3", -889516852},
      // INT_MIN steps: 2^31 - 1 steps, the quadratic one mirrored.
      {0, "-2147483647 - 1", -2147483646}, {1, "-2147483647 - 1", -2147483644},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " over " + c.steps);
    ASSERT_EQ(E("CreateCounter(1, " + std::to_string(c.type) + ")"), "bool:true");
    E(std::string("SetCounter(1, -2147483647 - 1, 2147483647, ") + c.steps + ")");
    EXPECT_EQ(E("GetCounterValue(1, 1)"), "int:" + std::to_string(c.middle));
    EXPECT_EQ(E("GetCounterValue(1, 0)"), "int:" + std::to_string(INT32_MIN));
    // Step INT_MIN is clamped to the end like any other far step, even for the longest duration.
    EXPECT_EQ(E("GetCounterValue(1, -2147483647 - 1)"), "int:" + std::to_string(INT32_MAX));
  }
}

TEST_F(NativesTest, CountersAreMadeReplacedAndReleasedById) {
  // Spans all rows, so the comparison at the end also shows that asking for a missing or unset
  // counter logs nothing.
  LogCapture log;
  // The rows build on each other. SetCounter(1, 10, 20, 3) lasts two steps, which gives 15 at step
  // 1 and 20 at step 2; the 15 after the refused type 7 shows that the old counter kept its range.
  const std::pair<const char*, const char*> rows[] = {
      {"GetCounterValue(1, 5)", "int:0"},  // no counter
      {"CreateCounter(1, 0)", "bool:true"},
      {"GetCounterValue(1, 5)", "int:0"},  // never set
      {"SetCounter(1, 10, 20, 3)", "null"},
      {"GetCounterValue(1, 2)", "int:20"},
      {"CreateCounter(1, 7)", "bool:false"},  // a bad type keeps counter 1
      {"GetCounterValue(1, 1)", "int:15"},
      {"CreateCounter(1, 3)", "bool:true"},  // made anew, from 0 to 0
      {"GetCounterValue(1, 1)", "int:0"},
      {"SetCounter(1, 0, 100, 1)", "null"},
      {"GetCounterValue(1, 1)", "int:100"},
      {"ReleaseCounter(1)", "null"},
      {"GetCounterValue(1, 1)", "int:0"},
  };
  for (const auto& [expression, answer] : rows) EXPECT_EQ(E(expression), answer) << expression;
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"CScriptSandbox::CreateCounter() カウンタの種類が不正です。[id:1][type:7]"}));
}

TEST_F(NativesTest, RandomNumbersComeFromTheSharedGenerator) {
  // These two come before the seeding, so whether they draw a number has no influence on the
  // comparison below.
  EXPECT_EQ(E("GetRandom(0)"), "int:0");
  EXPECT_EQ(E("GetRandom(1)"), "int:0");
  // The generator is shared by all scripts and keeps its state between tests. The model gets the
  // same seed and must then be asked for the same ranges in the same order.
  GetScriptRandom().Seed(1234);
  CRandom model(1234);
  for (int n : {6, 1000, 6, -1, 2147483647}) {
    // The range is passed on unsigned, so -1 means 4294967295, and a result above INT_MAX comes
    // back as a negative int.
    const int expected = int(model.Random(uint32_t(n)));
    EXPECT_EQ(E("GetRandom(" + std::to_string(n) + ")"), "int:" + std::to_string(expected)) << n;
  }
  for (int i = 0; i < 200; ++i) {
    const std::string got = E("GetRandom(6)");
    const int v = std::stoi(got.substr(4));
    // The argument is the number of outcomes, not the highest one: 6 gives 0 to 5.
    EXPECT_TRUE(v >= 0 && v <= 5) << v;
  }
}

TEST_F(NativesTest, SineAndCosineCountFiveHundredTwelfthsOfATurn) {
  // A turn has 512 units, so 128 is a quarter and 640 is a full turn plus a quarter. INT_MIN is a
  // multiple of 512 and so has the cosine of 0.
  const std::pair<const char*, double> rows[] = {
      {"GetSin(128)", 1.0},  {"GetCos(0)", 1.0},     {"GetSin(-128)", -1.0}, {"GetSin(0)", 0.0},
      {"GetCos(256)", -1.0}, {"GetCos(384)", 0.0},   {"GetSin(640)", 1.0},   {"GetCos(-2147483647 - 1)", 1.0},
  };
  for (const auto& [expression, value] : rows) {
    const std::string got = E(expression);
    ASSERT_EQ(got.rfind("float:", 0), 0u) << expression << " " << got;
    EXPECT_NEAR(std::stod(got.substr(6)), value, 1e-4) << expression;
  }
  for (int a : {1, 37, 200, 511, 513, -77}) {
    const std::string got = E("GetSin(" + std::to_string(a) + ")");
    ASSERT_EQ(got.rfind("float:", 0), 0u) << got;
    // The mask brings any angle into one turn, negative ones too: 513 becomes 1 and -77 becomes
    // 435. The table is in 16.16 fixed point, where 65536 stands for 1.0.
    EXPECT_NEAR(std::stod(got.substr(6)), FixedSin(a & 511) / 65536.0, 1e-6) << a;
  }
}

struct BoxCall {
  // Copied into strings, so the record does not depend on the script's text staying alive after
  // the call.
  std::string text, caption;
  UINT type;
};
// RecordBox has no parameter through which a test could pass its own data, so the record and the
// answer to give are globals that each row sets again.
std::vector<BoxCall> g_Boxes;
int g_Answer = IDOK;
int RecordBox(HWND, const char* text, const char* caption, UINT type) {
  g_Boxes.push_back({text, caption, type});
  return g_Answer;
}

TEST_F(NativesTest, MessageBoxStylesAndAnswers) {
  // Until the policy is set back at the end, boxes are only recorded and nobody has to press a
  // button.
  win32::SetMessageBoxPolicy(&RecordBox);
  struct Row {
    const char* expression;
    int answer;
    const char* result;
    UINT type;  // ~0u: no box
  };
  // Buttons 1 asks yes or no, and only IDYES gives true. Buttons 0 has just OK and gives true
  // whatever comes back, even IDCANCEL. Icon 1 is information, 2 is error, and 0 or 9 adds none.
  const Row rows[] = {
      {"MessageBox(\"t\", \"c\", 1, 2)", IDYES, "bool:true", MB_YESNO | MB_ICONERROR},
      {"MessageBox(\"t\", \"c\", 1, 2)", IDNO, "bool:false", MB_YESNO | MB_ICONERROR},
      {"MessageBox(\"t\", \"c\", 1, 1)", IDCANCEL, "bool:false", MB_YESNO | MB_ICONINFORMATION},
      {"MessageBox(\"t\", \"c\", 0, 9)", IDOK, "bool:true", MB_OK},
      {"MessageBox(\"t\", \"c\", 0, 1)", IDCANCEL, "bool:true", MB_OK | MB_ICONINFORMATION},
      {"MessageBox(\"t\", \"c\", 0, 0)", IDOK, "bool:true", MB_OK},
      {"MessageBox(\"t\", \"c\", 2, 1)", IDOK, "null", ~0u},
  };
  for (const Row& r : rows) {
    g_Boxes.clear();
    g_Answer = r.answer;
    LogCapture log;
    EXPECT_EQ(E(r.expression), r.result) << r.expression;
    // An unknown buttons value must open nothing: the script gets null and the log gets one line.
    if (r.type == ~0u) {
      EXPECT_TRUE(g_Boxes.empty());
      EXPECT_EQ(log.Lines(), (std::vector<std::string>{"CScriptSandbox::MessageBox() ボタンの種類が不正です。[buttons:2]"}));
    } else {
      ASSERT_EQ(g_Boxes.size(), 1u) << r.expression;
      EXPECT_EQ(g_Boxes[0].type, r.type) << r.expression;
      EXPECT_EQ(g_Boxes[0].text, "t");
      EXPECT_EQ(g_Boxes[0].caption, "c");
    }
  }
  win32::SetMessageBoxPolicy(nullptr);
}

TEST_F(NativesTest, UnknownModesPushNothingAndLogOnce) {
  // With a known mode the same queries answer false here, so null marks the refused mode. In the
  // second row the key name is unknown as well, and still only the mode is logged.
  const std::pair<const char*, const char*> rows[] = {
      {"IsPushKey(\"VK_SPACE\", 3)", "CScriptSandbox::IsPushKey() モードが不正です。[mode:3]"},
      {"IsPushKey(\"nothing\", -1)", "CScriptSandbox::IsPushKey() モードが不正です。[mode:-1]"},
      {"IsPushGameKey(\"GK_OK\", 9)", "CScriptSandbox::IsPushGameKey() モードが不正です。[mode:9]"},
      {"IsPushLButton(3)", "CScriptSandbox::IsPushLButton() モードが不正です。[mode:3]"},
      {"IsPushRButton(-2)", "CScriptSandbox::IsPushRButton() モードが不正です。[mode:-2]"},
      {"IsPushMButton(100)", "CScriptSandbox::IsPushMButton() モードが不正です。[mode:100]"},
  };
  for (const auto& [expression, line] : rows) {
    // A new capture for each row, so every call must log exactly its own line.
    LogCapture log;
    EXPECT_EQ(E(expression), "null") << expression;
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{line})) << expression;
  }
}

}  // namespace

namespace {

// Natives never raise script errors: with no arguments at all every argument
// reads as 0, 0.0, false or "".
TEST_F(NativesTest, EveryNativeAnswersWithoutArguments) {
  // MessageBox() reads its buttons argument as 0, which is a valid style and does ask for a box,
  // so the answer has to come from here.
  win32::SetMessageBoxPolicy([](HWND, const char*, const char*, UINT) { return IDOK; });
  const CScriptSandbox::NativeRow* table = CScriptSandbox::GetNativeTable();
  for (int i = 0; i < CScriptSandbox::kNativeRowCount; ++i) {
    const std::string name = table[i].name;
    if (table[i].native == nullptr || name == "Suspend") continue;
    // Any value passes, null and false included; only a raised script error counts as a failure.
    EXPECT_NE(E(name + "()"), "error") << name;
  }
  win32::SetMessageBoxPolicy(nullptr);
}

TEST_F(NativesTest, TheSandboxPassesPauseAndResumeToItsObjects) {
  E("LoadSound(1, \"a.ogg\", 0)");
  E("LoadSound(2, \"b.ogg\", 2)");
  sandbox.Pause();
  // The list knows sounds by key, so script id 1 is asked for as 100001.
  EXPECT_TRUE(sandbox.GetObjectList().IsPaused(100001));
  EXPECT_TRUE(sandbox.GetObjectList().IsPaused(100002));
  sandbox.Resume();
  EXPECT_FALSE(sandbox.GetObjectList().IsPaused(100001));
  EXPECT_EQ(sandbox.GetObjectList().GetIdAt(0), 100002);  // highest key first
}

TEST(SandboxScript, AnEntryFunctionThatDoesNotSuspendRunsOnce) {
  GameFolder game;
  ASSERT_TRUE(game.WriteFile("pg/main.txt",
                             "function scene() { LoadSound(1, \"a.ogg\", 0); PlaySound(1, 0, 0.0); }\n"
                             "function other() { StopSound(1); }\n"));
  // Lives outside the block, so that it can still take the calls the sandbox makes while it is
  // destroyed.
  Journal sounds;
  {
    CRecordingSandbox sandbox(&sounds);
    ASSERT_TRUE(sandbox.OpenVM(1024));
    ASSERT_TRUE(sandbox.CompileFile("pg\\main.txt"));
    ASSERT_TRUE(sandbox.CallFunction("scene"));
    EXPECT_FALSE(sandbox.GetVM().IsSuspended());
    // An entry function that ran again on each frame would add more opens and plays to the
    // journal.
    for (int i = 0; i < 3; ++i) sandbox.Update();
    EXPECT_EQ(sounds, (Journal{"#1 volume 1000", "#1 open a.ogg", "#1 play 0 0"}));
    sounds.clear();
    // The host closes the machine at its End; the objects stay until destruction.
    sandbox.CloseVM();
    // With the machine closed the call fails, and the empty journal below confirms that its
    // StopSound never ran.
    EXPECT_FALSE(sandbox.CallFunction("other"));
    EXPECT_TRUE(sandbox.GetObjectList().Exists(100001));
    sandbox.Update();
    EXPECT_EQ(sounds, Journal{});
  }
  // Destruction closes and deletes the sound.
  EXPECT_EQ(sounds, (Journal{"#1 close", "#1 ~"}));
}

}  // namespace
