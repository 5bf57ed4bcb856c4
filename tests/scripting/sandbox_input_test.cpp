// The input natives over the game's real devices, with keys and mouse input
// injected as the desktop would send them, frame by frame; and the key-name
// tables against the platform's virtual-key codes.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "sandbox_app.h"
#include "scripting/sandbox_key_names.h"

namespace {

// Checks the name tables in two passes: a sample of names against the platform's own macros, then
// a walk over the whole table for range, lookup and uniqueness. The sample catches a wrong code;
// the walk covers the rows that the sample leaves out, but cannot tell whether their codes are the
// right ones.
TEST(SandboxKeyNames, TablesAgreeWithTheVirtualKeyCodes) {
  const std::pair<const char*, int> platform[] = {
      {"VK_LBUTTON", VK_LBUTTON},
      {"VK_RBUTTON", VK_RBUTTON},
      {"VK_CANCEL", VK_CANCEL},
      {"VK_MBUTTON", VK_MBUTTON},
      {"VK_BACK", VK_BACK},
      {"VK_TAB", VK_TAB},
      {"VK_CLEAR", VK_CLEAR},
      {"VK_RETURN", VK_RETURN},
      {"VK_SHIFT", VK_SHIFT},
      {"VK_CONTROL", VK_CONTROL},
      {"VK_MENU", VK_MENU},
      {"VK_PAUSE", VK_PAUSE},
      {"VK_CAPITAL", VK_CAPITAL},
      {"VK_KANA", VK_KANA},
      {"VK_KANJI", VK_KANJI},
      {"VK_ESCAPE", VK_ESCAPE},
      {"VK_CONVERT", VK_CONVERT},
      {"VK_NONCONVERT", VK_NONCONVERT},
      {"VK_SPACE", VK_SPACE},
      {"VK_PRIOR", VK_PRIOR},
      {"VK_NEXT", VK_NEXT},
      {"VK_END", VK_END},
      {"VK_HOME", VK_HOME},
      {"VK_LEFT", VK_LEFT},
      {"VK_UP", VK_UP},
      {"VK_RIGHT", VK_RIGHT},
      {"VK_DOWN", VK_DOWN},
      {"VK_SELECT", VK_SELECT},
      {"VK_EXECUTE", VK_EXECUTE},
      {"VK_SNAPSHOT", VK_SNAPSHOT},
      {"VK_INSERT", VK_INSERT},
      {"VK_DELETE", VK_DELETE},
      {"VK_HELP", VK_HELP},
      {"VK_LWIN", VK_LWIN},
      {"VK_RWIN", VK_RWIN},
      {"VK_APPS", VK_APPS},
      {"VK_SLEEP", VK_SLEEP},
      {"VK_NUMPAD0", VK_NUMPAD0},
      {"VK_MULTIPLY", VK_MULTIPLY},
      {"VK_ADD", VK_ADD},
      {"VK_SEPARATOR", VK_SEPARATOR},
      {"VK_SUBTRACT", VK_SUBTRACT},
      {"VK_DECIMAL", VK_DECIMAL},
      {"VK_DIVIDE", VK_DIVIDE},
      {"VK_F1", VK_F1},
      {"VK_F4", VK_F4},
      {"VK_F12", VK_F12},
      {"VK_F13", VK_F13},
      {"VK_F24", VK_F24},
      {"VK_NUMLOCK", VK_NUMLOCK},
      {"VK_SCROLL", VK_SCROLL},
      {"VK_LSHIFT", VK_LSHIFT},
      {"VK_RSHIFT", VK_RSHIFT},
      {"VK_LCONTROL", VK_LCONTROL},
      {"VK_RCONTROL", VK_RCONTROL},
      {"VK_LMENU", VK_LMENU},
      {"VK_RMENU", VK_RMENU},
      {"VK_OEM_1", VK_OEM_1},
      {"VK_OEM_PLUS", VK_OEM_PLUS},
      {"VK_OEM_COMMA", VK_OEM_COMMA},
      {"VK_OEM_MINUS", VK_OEM_MINUS},
      {"VK_OEM_PERIOD", VK_OEM_PERIOD},
      {"VK_OEM_2", VK_OEM_2},
      {"VK_OEM_3", VK_OEM_3},
      {"VK_OEM_4", VK_OEM_4},
      {"VK_OEM_5", VK_OEM_5},
      {"VK_OEM_6", VK_OEM_6},
      {"VK_OEM_7", VK_OEM_7},
      {"VK_OEM_102", VK_OEM_102},
      {"VK_CRSEL", VK_CRSEL},
      {"VK_EXSEL", VK_EXSEL},
      // Letters and digits are their ASCII codes.
      {"VK_A", 'A'}, {"VK_Z", 'Z'}, {"VK_0", '0'}, {"VK_9", '9'},
  };
  for (const auto& [name, code] : platform) EXPECT_EQ(FindVirtualKey(name), code) << name;
  // Pinning the first and the last row ties kVirtualKeyNameCount to the table's real extent: a row
  // added or dropped without the count moving along shifts the last name and fails here.
  const SandboxKeyName* rows = GetVirtualKeyNames();
  EXPECT_STREQ(rows[0].name, "VK_LBUTTON");
  EXPECT_STREQ(rows[kVirtualKeyNameCount - 1].name, "VK_OEM_CLEAR");
  // Sets drop duplicates, so their sizes equal the row count only if no name and no code occurs
  // twice.
  std::set<std::string> names;
  std::set<int> codes;
  for (int i = 0; i < kVirtualKeyNameCount; ++i) {
    names.insert(rows[i].name);
    codes.insert(rows[i].code);
    // Zero must stay out of the table because FindVirtualKey answers 0 for a name it doesn't find;
    // a row with code 0 would look like a miss.
    EXPECT_TRUE(rows[i].code > 0 && rows[i].code < 255) << rows[i].name;
    // Each name finds its own row.
    EXPECT_EQ(FindVirtualKey(rows[i].name), rows[i].code) << rows[i].name;
  }
  EXPECT_EQ(names.size(), size_t(kVirtualKeyNameCount));
  EXPECT_EQ(codes.size(), size_t(kVirtualKeyNameCount));
  // Exact bytes only: other case, a prefix or trailing bytes find no row.
  for (const char* miss : {"vk_space", "VK_SPAC", "VK_SPACE ", "", "VK_"}) EXPECT_EQ(FindVirtualKey(miss), 0) << miss;
  // The numbers are the action slots that SetUp binds, such as 4 for VK_CONTROL. An unknown name
  // yields 0, which is also GK_OK's action, so the wrong-case "GK_ok" and the overlong "GK_SKIPP"
  // cannot be told apart from GK_OK.
  const std::pair<const char*, int> games[] = {
      {"GK_OK", 0}, {"GK_NO", 1}, {"GK_SKIP", 4}, {"GK_PAGEUP", 2}, {"GK_PAGEDOWN", 3}, {"GK_ok", 0}, {"GK_SKIPP", 0},
  };
  for (const auto& [name, action] : games) EXPECT_EQ(FindGameKey(name), action) << name;
}

class InputNativesTest : public SandboxAppTest {};

// One frame of a scenario: the input to inject before it, then pairs of script expression and
// expected answer. The pairs run in order within the frame, so a setter affects the expressions
// after it.
struct FrameRow {
  std::function<void(HWND)> inject;
  std::vector<std::pair<std::string, std::string>> answers;
};

// Plays the rows as consecutive frames on one fixture. Device state carries over: a key pressed in
// one row stays down until a later row releases it, so rows cannot be reordered or removed on
// their own.
void RunFrames(InputNativesTest& test, const std::vector<FrameRow>& rows) {
  for (size_t i = 0; i < rows.size(); ++i) {
    // A row with nullptr has an empty function, which would throw if called; such a frame only
    // lets time pass for the devices.
    if (rows[i].inject) rows[i].inject(test.h);
    std::vector<std::string> expressions, expected;
    for (const auto& [e, a] : rows[i].answers) {
      expressions.push_back(e);
      expected.push_back(a);
    }
    // All expressions of a row go into one Frame call, because each call updates the devices again
    // and would turn a fresh press into a held key.
    const std::vector<std::string> got = test.Frame(expressions);
    for (size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(got[k], expected[k]) << "frame " << i << ": " << expressions[k];
  }
}

// Spelled as Eval writes booleans, so a native that raises an error gives "error" and fails even
// where false is expected.
const char* const T = "bool:true";
const char* const F = "bool:false";

// The second argument selects the phase: 1 is true only in the frame of the press, 0 while the key
// is down, 2 in the frame of the release. For VK_RETURN, the first frame answers true to 1 and 0,
// the second only to 0, the third only to 2. Unknown key names answer false instead of raising an
// error.
TEST_F(InputNativesTest, KeysAndGameKeysByName) {
  const std::vector<FrameRow> rows = {
      {[](HWND h) { win32::test::InjectKey(h, VK_RETURN, true); },
       {{"IsPushKey(\"VK_RETURN\", 1)", T}, {"IsPushKey(\"VK_RETURN\", 0)", T}, {"IsPushKey(\"VK_RETURN\", 2)", F},
        {"IsPushKey(\"vk_return\", 0)", F}, {"IsPushKey(\"VK_ENTER\", 0)", F}, {"IsPushGameKey(\"GK_NO\", 1)", T},
        {"IsPushGameKey(\"GK_OK\", 0)", F}}},
      {nullptr, {{"IsPushKey(\"VK_RETURN\", 1)", F}, {"IsPushKey(\"VK_RETURN\", 0)", T}, {"IsPushGameKey(\"GK_NO\", 0)", T}}},
      {[](HWND h) { win32::test::InjectKey(h, VK_RETURN, false); },
       {{"IsPushKey(\"VK_RETURN\", 2)", T}, {"IsPushKey(\"VK_RETURN\", 0)", F}, {"IsPushGameKey(\"GK_NO\", 2)", T}}},
      {[](HWND h) {
         // Three presses land in one frame. "GK_OKAY" is no known name and falls back to action 0,
         // so it answers true because Space, bound to that action, has just gone down.
         win32::test::InjectKey(h, VK_CONTROL, true);
         win32::test::InjectKey(h, VK_SPACE, true);
         win32::test::InjectKey(h, 'A', true);
       },
       {{"IsPushGameKey(\"GK_SKIP\", 0)", T}, {"IsPushGameKey(\"GK_OK\", 1)", T}, {"IsPushGameKey(\"GK_OKAY\", 1)", T},
        {"IsPushKey(\"VK_A\", 1)", T}, {"IsPushKey(\"VK_SPACE\", 0)", T}, {"IsPushGameKey(\"GK_PAGEUP\", 0)", F}}},
      {[](HWND h) {
         // Releases and a press share this frame, showing that the phases are tracked per key:
         // GK_SKIP reports its release while GK_PAGEUP reports its press.
         win32::test::InjectKey(h, VK_CONTROL, false);
         win32::test::InjectKey(h, VK_SPACE, false);
         win32::test::InjectKey(h, 'A', false);
         win32::test::InjectKey(h, VK_PRIOR, true);
       },
       {{"IsPushGameKey(\"GK_SKIP\", 0)", F}, {"IsPushGameKey(\"GK_SKIP\", 2)", T}, {"IsPushGameKey(\"GK_PAGEUP\", 1)", T},
        {"IsPushGameKey(\"GK_PAGEDOWN\", 0)", F}}},
      {[](HWND h) {
         win32::test::InjectKey(h, VK_PRIOR, false);
         win32::test::InjectKey(h, VK_NEXT, true);
       },
       {{"IsPushGameKey(\"GK_PAGEDOWN\", 1)", T}, {"IsPushGameKey(\"GK_PAGEUP\", 2)", T}}},
      {[](HWND h) { win32::test::InjectKey(h, VK_NEXT, false); }, {{"IsPushGameKey(\"GK_PAGEDOWN\", 2)", T}}},
  };
  RunFrames(*this, rows);
}

// Buttons are injected as 1, 2 and 4 for left, right and middle. SetUp binds 1 to action 0 and 2
// to action 1, which is why a left click also answers as GK_OK and a right click as GK_NO.
TEST_F(InputNativesTest, MouseButtonsPositionAndGuard) {
  const std::vector<FrameRow> rows = {
      {[](HWND h) {
         // SetUp left the pointer at 10, 10, so reading 30 and 40 shows that this move arrived.
         win32::test::InjectMouseMove(h, 30, 40);
         win32::test::InjectMouseButton(h, 1, true);
       },
       {{"GetMousePosX()", "int:30"}, {"GetMousePosY()", "int:40"}, {"IsPushLButton(1)", T}, {"IsPushLButton(0)", T},
        {"IsPushRButton(0)", F}, {"IsPushGameKey(\"GK_OK\", 1)", T}}},
      {[](HWND h) { win32::test::InjectMouseButton(h, 1, false); },
       {{"IsPushLButton(2)", T}, {"IsPushLButton(0)", F}, {"IsPushGameKey(\"GK_OK\", 2)", T}}},
      {[](HWND h) {
         win32::test::InjectMouseButton(h, 2, true);
         win32::test::InjectMouseButton(h, 4, true);
       },
       {{"IsPushRButton(1)", T}, {"IsPushMButton(1)", T}, {"IsPushGameKey(\"GK_NO\", 1)", T}}},
      {[](HWND h) {
         win32::test::InjectMouseButton(h, 2, false);
         win32::test::InjectMouseButton(h, 4, false);
       },
       {{"IsPushRButton(2)", T}, {"IsPushMButton(2)", T}}},
      // A guard silences a held button; the game keys bound to it too.
      {[](HWND h) { win32::test::InjectMouseButton(h, 1, true); },
       {{"IsPushLButton(0)", T}, {"SetGuardMouse(10)", "null"}, {"IsGuardMouse()", T}, {"IsPushLButton(0)", F}}},
      {nullptr, {{"IsPushLButton(0)", F}, {"IsGuardMouse()", T}, {"IsPushGameKey(\"GK_OK\", 0)", F}}},
      {nullptr, {{"SetGuardMouse(0)", "null"}, {"IsGuardMouse()", F}}},
      {[](HWND h) { win32::test::InjectMouseButton(h, 1, false); }, {{"IsGuardMouse()", F}}},
      // The guard runs out at the (n + 1)-th update after the call.
      {nullptr, {{"SetGuardMouse(1)", "null"}}},
      {nullptr, {{"IsGuardMouse()", T}}},
      {nullptr, {{"IsGuardMouse()", F}}},
  };
  RunFrames(*this, rows);
}

// Space is held throughout and not released until the end, so the change from true to false can
// come only from the lock.
TEST_F(InputNativesTest, TheKeyboardLockSilencesKeysButNotTheMouseGuard) {
  win32::test::InjectKey(h, VK_SPACE, true);
  EXPECT_EQ(Frame({"IsPushKey(\"VK_SPACE\", 0)"}), std::vector<std::string>{T});
  // The lock is set on the window thread, where the fixture also updates the keyboard, and before
  // the next Frame, whose update must still fall within the two locked frames.
  app->OnWindow([&] { kb->LockForFrames(2); });
  EXPECT_EQ(Frame({"IsPushKey(\"VK_SPACE\", 0)", "IsGuardMouse()"}), (std::vector<std::string>{F, F}));
  // The extra frame delivers the release to the keyboard before TearDown deletes it.
  win32::test::InjectKey(h, VK_SPACE, false);
  Frame({});
}

}  // namespace
