// The binding as a host uses it: natives bound to members, typed arguments and
// results, a script file compiled and its entry function called, suspension across
// frames with the stack balanced, and script output and errors in the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/logger.h"
#include "scripting/squirrel_vm.h"
#include "squirrel/sq_test_hooks.h"
#include "support/game_folder.h"
#include "support/log_capture.h"

namespace {

// The natives' owner. Each member returns the number of results it leaves for the script: 0 makes
// the call yield null, 1 yields the value set by the Return call before it.
class CHost {
 public:
  // Every entry ends in a bar, so one string comparison checks the calls, their order and their
  // number.
  std::string journal;

  int Record(CSquirrelVM& vm) {
    journal += vm.GetString(0) + "|";
    return 0;
  }
  // Reads one argument of each type and answers them as one text.
  int Describe(CSquirrelVM& vm) {
    // Arguments count from 0. A missing one or one of another type reads as 0, 0, an empty string
    // or false, which gives "0 0 [] false" for a call without arguments.
    vm.ReturnString(std::to_string(vm.GetInt(0)) + " " + FloatText(vm.GetFloat(1)) + " [" + vm.GetString(2) + "] " +
                    (vm.GetBool(3) ? "true" : "false"));
    return 1;
  }
  int Int(CSquirrelVM& vm) {
    vm.ReturnInt(-7);
    return 1;
  }
  int Float(CSquirrelVM& vm) {
    vm.ReturnFloat(0.25f);
    return 1;
  }
  int Bool(CSquirrelVM& vm) {
    vm.ReturnBool(true);
    return 1;
  }
  int Nothing(CSquirrelVM&) { return 0; }
  int Suspend(CSquirrelVM& vm) {
    journal += "S|";
    // The result of Suspend has to be handed back as the native's own return value, since that is
    // how Squirrel learns that the call suspends. The journal entry is made first and so marks the
    // moment of suspension.
    return vm.Suspend();
  }

 private:
  // %g drops trailing zeros, so 2.0 reads "2" and 1.5 reads "1.5" in the expected texts.
  static std::string FloatText(float x) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", double(x));
    return buffer;
  }
};

// The natives are bound to the host's address, so the host must be alive whenever a script can
// call them. The machine must be open, because on a closed one registering does nothing.
void RegisterAll(CSquirrelVM& vm, CHost& host) {
  vm.RegisterNativeFunction("Record", &CHost::Record, &host);
  vm.RegisterNativeFunction("Describe", &CHost::Describe, &host);
  vm.RegisterNativeFunction("Int", &CHost::Int, &host);
  vm.RegisterNativeFunction("Float", &CHost::Float, &host);
  vm.RegisterNativeFunction("Bool", &CHost::Bool, &host);
  vm.RegisterNativeFunction("Nothing", &CHost::Nothing, &host);
  vm.RegisterNativeFunction("Suspend", &CHost::Suspend, &host);
}

// The tests expect 0 here between calls from the host; anything higher is a value some call left
// behind. Needs an open machine.
int Top(CSquirrelVM& vm) { return sq_gettop(vm.GetHandle()); }

// The type of a root-table slot, or OT_NULL when there is none.
SQObjectType RootSlotType(CSquirrelVM& vm, const char* name) {
  HSQUIRRELVM v = vm.GetHandle();
  // Remembered so that the stack can be restored whether or not the lookup leaves a value on it.
  const SQInteger top = sq_gettop(v);
  sq_pushroottable(v);
  sq_pushstring(v, name, -1);
  SQObjectType type = OT_NULL;
  // With the key on top, the root table is at -2. On success the value takes the place of the key.
  // A slot that holds null cannot be told apart from a missing one.
  if (SQ_SUCCEEDED(sq_get(v, -2))) type = sq_gettype(v, -1);
  sq_settop(v, top);
  return type;
}

TEST(SquirrelVM, NativesAreRootClosuresReadingTypedArguments) {
  GameFolder game;
  CSquirrelVM vm;
  CHost host;
  ASSERT_TRUE(vm.Open(1024));
  RegisterAll(vm, host);
  EXPECT_EQ(Top(vm), 0);
  for (const char* name : {"Record", "Describe", "Int", "Float", "Bool", "Nothing", "Suspend"}) {
    EXPECT_EQ(RootSlotType(vm, name), OT_NATIVECLOSURE) << name;
  }
  struct Call {
    const char* expression;
    std::string recorded;
  };
  // typeof binds tighter than the plus, so "typeof Int() + Int()" joins "integer" and -7 to
  // "integer-7" and checks type and value at once. The text with the embedded zero byte is given
  // its length of 14, as it would otherwise end at that byte.
  const std::vector<Call> calls = {
      {"Describe(3, 1.5, \"x\", true)", "3 1.5 [x] true"},
      {"Describe()", "0 0 [] false"},
      {"Describe(3)", "3 0 [] false"},
      {"Describe(3, 1.5)", "3 1.5 [] false"},
      // No conversion: a float for an integer, an integer for a float, a number for
      // a string and an integer for a bool all read as the default.
      {"Describe(3.0, 3, 5, 1)", "0 0 [] false"},
      {"Describe(null, null, null, null)", "0 0 [] false"},
      {"Describe(-2, -0.5, \"日本語\", false, 99, \"extra\")", "-2 -0.5 [日本語] false"},
      {"Describe(1, 2.0, \"a\\0b\", true)", std::string("1 2 [a\0b] true", 14)},
      {"typeof Int() + Int()", "integer-7"},
      {"typeof Float() + Float()", "float0.25"},
      {"typeof Bool() + Bool()", "booltrue"},
      {"typeof Nothing()", "null"},
  };
  std::string script, expected;
  for (const Call& c : calls) {
    // All the calls go into one script, one Record(...) per line, so the journal has to equal the
    // expected texts joined in the same order.
    script += std::string("Record(") + c.expression + ")\n";
    expected += c.recorded + "|";
  }
  ASSERT_TRUE(game.WriteFile("calls.nut", script));
  // Compiling a file also runs its top level, which is where the calls are made.
  ASSERT_TRUE(vm.CompileFile("calls.nut"));
  EXPECT_EQ(host.journal, expected);
  EXPECT_EQ(Top(vm), 0);
}

TEST(SquirrelVM, ClosedMachineIgnoresEveryOperation) {
  // Open is not called in this test, so each operation below meets a machine without a handle.
  CSquirrelVM vm;
  CHost host;
  vm.RegisterNativeFunction("Record", &CHost::Record, &host);
  EXPECT_EQ(vm.GetHandle(), nullptr);
  EXPECT_FALSE(vm.CallFunction("scene"));
  EXPECT_FALSE(vm.CompileFile("pg\\main.txt"));
  EXPECT_FALSE(vm.IsSuspended());
  // A closed machine answers -1, while an open one that has nothing to suspend or wake answers 0.
  EXPECT_EQ(vm.Suspend(), -1);
  EXPECT_EQ(vm.WakeUp(), -1);
  EXPECT_EQ(vm.GetInt(0), 0);
  EXPECT_EQ(vm.GetString(0), "");
  vm.ReturnInt(1);
  vm.Close();
}

TEST(SquirrelVM, ReopeningDropsTheNativesAndAReRegistrationReplacesOne) {
  GameFolder game;
  CSquirrelVM vm;
  CHost first, second;
  ASSERT_TRUE(vm.Open(1024));
  vm.RegisterNativeFunction("Record", &CHost::Record, &first);
  // Both registrations go to the same root slot, so only the second host hears the call.
  vm.RegisterNativeFunction("Record", &CHost::Record, &second);
  ASSERT_TRUE(game.WriteFile("a.nut", "Record(\"a\")"));
  ASSERT_TRUE(vm.CompileFile("a.nut"));
  EXPECT_EQ(first.journal, "");
  EXPECT_EQ(second.journal, "a|");
  // Opening a machine that is already open starts over with a new root table, which has no Record
  // in it.
  ASSERT_TRUE(vm.Open(1024));
  EXPECT_EQ(RootSlotType(vm, "Record"), OT_NULL);
  // The same file now fails when its top level runs, because the name Record cannot be found.
  EXPECT_FALSE(vm.CompileFile("a.nut"));
  EXPECT_EQ(second.journal, "a|");
  EXPECT_EQ(Top(vm), 0);
}

TEST(SquirrelVM, CompilesAFileAndCallsItsNamedEntryFunctionWithTheStackBalanced) {
  GameFolder game;
  ASSERT_TRUE(game.WriteFile("pg/main.txt",
                             "// scene script\n"
                             "#include \"lib.nut\"\n"
                             "Record(\"top\")\n"
                             "function scene() { Record(\"scene \" + Twice(21)) }\n"
                             "function other() { Record(\"other\") }\n"));
  ASSERT_TRUE(game.WriteFile("pg/lib.nut", "function Twice(n) { return n * 2 } /* library */\n"));
  CSquirrelVM vm;
  CHost host;
  ASSERT_TRUE(vm.Open(1024));
  RegisterAll(vm, host);
  ASSERT_TRUE(vm.CompileFile("pg\\main.txt"));
  // The top level has run once and defined the functions, but neither scene nor other has been
  // called.
  EXPECT_EQ(host.journal, "top|");
  EXPECT_EQ(Top(vm), 0);
  // Repeated because a leak of one stack slot per call would grow with each round. Twice(21) from
  // the included file gives the 42.
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(vm.CallFunction("scene"));
    EXPECT_EQ(Top(vm), 0);
  }
  EXPECT_EQ(host.journal, "top|scene 42|scene 42|scene 42|");
  // A name the script does not define runs nothing and still answers true.
  EXPECT_TRUE(vm.CallFunction("missing"));
  EXPECT_EQ(Top(vm), 0);
  ASSERT_TRUE(vm.CallFunction("other"));
  EXPECT_EQ(host.journal, "top|scene 42|scene 42|scene 42|other|");
  EXPECT_EQ(Top(vm), 0);
}

TEST(SquirrelVM, FailedCompilationsLeaveTheStackBalanced) {
  GameFolder game;
  struct Failing {
    const char* name;
    std::string script;  // empty: no file
    const char* recorded;
  };
  // The first three cases stop before any of the script runs, so nothing is recorded even though
  // Record is on the first line. The last one compiles and raises on its third line, after x and
  // before y.
  const std::vector<Failing> cases = {
      {"missing file", "", ""},
      {"missing include", "Record(\"x\")\n#include \"none.nut\"\n", ""},
      {"compile error", "Record(\"x\")\nlocal a = (1\n", ""},
      {"top level raises", "Record(\"x\")\nlocal n = null\nn.f()\nRecord(\"y\")\n", "x|"},
  };
  for (const Failing& c : cases) {
    SCOPED_TRACE(c.name);
    // The folder is shared by all the cases, so the script of the case before is removed; removing
    // a file that does not exist is no error.
    std::filesystem::remove(game.Host("pg/main.txt"));
    if (!c.script.empty()) {
      ASSERT_TRUE(game.WriteFile("pg/main.txt", c.script));
    }
    CSquirrelVM vm;
    CHost host;
    ASSERT_TRUE(vm.Open(1024));
    RegisterAll(vm, host);
    EXPECT_FALSE(vm.CompileFile("pg\\main.txt"));
    EXPECT_EQ(host.journal, c.recorded);
    EXPECT_EQ(Top(vm), 0);
    // The machine stays usable.
    ASSERT_TRUE(game.WriteFile("pg/ok.txt", "function scene() { Record(\"ok\") }"));
    ASSERT_TRUE(vm.CompileFile("pg\\ok.txt"));
    ASSERT_TRUE(vm.CallFunction("scene"));
    EXPECT_EQ(host.journal, std::string(c.recorded) + "ok|");
    EXPECT_EQ(Top(vm), 0);
  }
}

TEST(SquirrelVM, SuspendsAndWakesOncePerFrameWithTheStackBalanced) {
  GameFolder game;
  // Suspend() yields null after the wake-up, so wait(0) returns "null" + 0, which is "null0". This
  // shows that the script goes on inside the nested call with its argument intact.
  ASSERT_TRUE(game.WriteFile("pg/main.txt",
                             "function wait(k) { local r = Suspend(); return typeof r + k }\n"
                             "function scene() {\n"
                             "  for (local i = 0; i < 3; i++) Record(\"frame\" + i + \" \" + wait(i))\n"
                             "  return 5\n"
                             "}\n"));
  CSquirrelVM vm;
  CHost host;
  ASSERT_TRUE(vm.Open(1024));
  RegisterAll(vm, host);
  ASSERT_TRUE(vm.CompileFile("pg\\main.txt"));
  EXPECT_FALSE(vm.IsSuspended());
  EXPECT_EQ(vm.WakeUp(), 0);  // a machine that is not suspended
  // A call that suspends counts as successful; IsSuspended tells it apart from one that ran to its
  // end.
  ASSERT_TRUE(vm.CallFunction("scene"));
  EXPECT_TRUE(vm.IsSuspended());
  EXPECT_EQ(host.journal, "S|");
  EXPECT_EQ(Top(vm), 0);
  EXPECT_EQ(vm.Suspend(), 0);  // already suspended
  // Each wake-up finishes the pending wait, records its frame and runs on to the next Suspend. The
  // third finds the loop at its end and returns from scene, so its journal has no closing S.
  const std::vector<std::string> frames = {"S|frame0 null0|S|", "S|frame0 null0|S|frame1 null1|S|",
                                           "S|frame0 null0|S|frame1 null1|S|frame2 null2|"};
  for (size_t f = 0; f < frames.size(); ++f) {
    SCOPED_TRACE(f);
    // SQ_OK is 0, the same value an idle machine gives, so only the journal proves that the script
    // moved on.
    EXPECT_EQ(vm.WakeUp(), SQ_OK);
    EXPECT_EQ(host.journal, frames[f]);
    EXPECT_EQ(vm.IsSuspended(), f + 1 < frames.size());
    // The host pushes nothing for the suspended call, and the finished function's
    // result is not left behind.
    EXPECT_EQ(Top(vm), 0);
  }
  // The script has ended, so there is nothing left to wake.
  EXPECT_EQ(vm.WakeUp(), 0);
  // The machine runs the entry function again from the start.
  ASSERT_TRUE(vm.CallFunction("scene"));
  EXPECT_TRUE(vm.IsSuspended());
  EXPECT_EQ(Top(vm), 0);
  vm.Close();  // closing while suspended
  EXPECT_FALSE(vm.IsSuspended());
}

TEST(SquirrelVM, ATopLevelThatSuspendsRunsOnAtTheNextWakeUp) {
  GameFolder game;
  // The definition of scene comes after the Suspend, so the function does not exist until the top
  // level has been woken and has run to its end.
  ASSERT_TRUE(game.WriteFile("pg/main.txt",
                             "Record(\"a\")\nSuspend()\nRecord(\"b\")\n"
                             "function scene() { Record(\"scene\") }\n"));
  CSquirrelVM vm;
  CHost host;
  ASSERT_TRUE(vm.Open(1024));
  RegisterAll(vm, host);
  // Compiling succeeds although the top level has stopped halfway.
  ASSERT_TRUE(vm.CompileFile("pg\\main.txt"));
  EXPECT_TRUE(vm.IsSuspended());
  EXPECT_EQ(Top(vm), 0);
  {
    // A second call stack is not started on top of the suspended one.
    LogCapture log;
    EXPECT_FALSE(vm.CallFunction("scene"));
    EXPECT_FALSE(vm.CompileFile("pg\\main.txt"));
    // Comparing the whole list also checks that each refused call logs exactly one line.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "CSquirrelVM::CallFunction() スクリプトの中断中は関数を呼び出せません。[function:scene]",
                               "CSquirrelVM::CompileFile() スクリプトの中断中はコンパイルできません。[file:pg\\main.txt]"}));
  }
  EXPECT_EQ(host.journal, "a|S|");
  EXPECT_EQ(vm.WakeUp(), SQ_OK);
  EXPECT_FALSE(vm.IsSuspended());
  EXPECT_EQ(Top(vm), 0);
  ASSERT_TRUE(vm.CallFunction("scene"));
  EXPECT_EQ(host.journal, "a|S|b|scene|");
  EXPECT_EQ(Top(vm), 0);
}

TEST(SquirrelVM, ScriptErrorsReachTheLogWithTheirCallStack) {
  // Script errors and output are dropped while the log window is off. The switch stays on for
  // later tests of the same process, which is why the last test here may skip itself.
  EnableLogWindow();
  GameFolder game;
  // Each function takes one line, so the line numbers in the call stack tell which function is
  // meant.
  ASSERT_TRUE(game.WriteFile("pg/main.txt",
                             "function inner(n) { local f = 1.5; local s = \"日本\"; return n.missing }\n"
                             "function scene() { local k = 2; inner(k) }\n"
                             "function later() { Suspend(); local g = 0.125; g.x() }\n"));
  CSquirrelVM vm;
  CHost host;
  ASSERT_TRUE(vm.Open(1024));
  RegisterAll(vm, host);
  ASSERT_TRUE(vm.CompileFile("pg\\main.txt"));
  {
    LogCapture log;
    // A script that raises an error does not make the call fail: the host gets true and the error
    // shows only in the log.
    EXPECT_TRUE(vm.CallFunction("scene"));
    EXPECT_EQ(Top(vm), 0);
    // Both lists start at the innermost function. Within a function the local declared last comes
    // first, then the parameters, then this: s, f, n, this for inner, then k, this for scene.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                                    "\nAN ERROR HAS OCCURED [the index 'missing' does not exist]",
                                    "\nCALLSTACK",
                                    "*FUNCTION [inner()] pg\\main.txt line [1]",
                                    "*FUNCTION [scene()] pg\\main.txt line [2]",
                                    "\nLOCALS",
                                    "[s] \"日本\"",
                                    "[f] 1.5",
                                    "[n] 2",
                                    "[this] TABLE",
                                    "[k] 2",
                                    "[this] TABLE",
                                }));
  }
  {
    // An error after a wake-up ends the script and is logged the same way.
    LogCapture log;
    // The call returns at the Suspend, before the faulty line is reached, so the error belongs to
    // the wake-up.
    ASSERT_TRUE(vm.CallFunction("later"));
    EXPECT_LT(vm.WakeUp(), 0);
    EXPECT_FALSE(vm.IsSuspended());
    EXPECT_EQ(Top(vm), 0);
    const std::vector<std::string> lines = log.Lines();
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], "\nAN ERROR HAS OCCURED [the index 'x' does not exist]");
    EXPECT_EQ(lines[2], "*FUNCTION [later()] pg\\main.txt line [3]");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "[g] 0.125"), lines.end());
  }
  {
    LogCapture log;
    ASSERT_TRUE(game.WriteFile("pg/bad.txt", "local a = 1\nlocal b = (2\n"));
    EXPECT_FALSE(vm.CompileFile("pg\\bad.txt"));
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{"pg\\bad.txt line = (3) column = (1) : error expected ')'"}));
  }
}

TEST(SquirrelVM, AScriptOutOfMemoryIsLoggedAndTheMachineRunsOn) {
  EnableLogWindow();
  GameFolder game;
  ASSERT_TRUE(game.WriteFile("pg/grow.txt",
                             "function grow() { local s = \"x\"; while (1) s += s }\n"
                             "function after() { Record(\"after\") }\n"));
  CSquirrelVM vm;
  CHost host;
  ASSERT_TRUE(vm.Open(1024));
  RegisterAll(vm, host);
  // The longest string lowered: the doubling fails as an exhausted heap does.
  sq_test_setmaxstring(vm.GetHandle(), 1 << 16);
  ASSERT_TRUE(vm.CompileFile("pg\\grow.txt"));
  LogCapture log;
  // Running out of memory behaves like any other script error: true for the host, an empty stack
  // and the message in the log.
  EXPECT_TRUE(vm.CallFunction("grow"));
  EXPECT_EQ(Top(vm), 0);
  const std::vector<std::string> lines = log.Lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "\nAN ERROR HAS OCCURED [out of memory]");
  EXPECT_EQ(lines[2], "*FUNCTION [grow()] pg\\grow.txt line [1]");
  EXPECT_TRUE(vm.CallFunction("after"));
  EXPECT_EQ(host.journal, "after|");
}

TEST(SquirrelVM, PrintWritesFinishedTextToTheLogWhileTheLogWindowIsOn) {
  EnableLogWindow();
  GameFolder game;
  // One trailing line break is taken off because the log works in lines, so "two\n\n" keeps one of
  // its two. The percent signs come through unchanged, which they would not if the script's text
  // were used as a format.
  ASSERT_TRUE(game.WriteFile("pg/main.txt",
                             "print(\"50% done %d %s\\n\")\n"
                             "print(\"日本語\")\n"
                             "print(\"two\\n\\n\")\n"
                             "print(1.5)\n"));
  CSquirrelVM vm;
  ASSERT_TRUE(vm.Open(1024));
  LogCapture log;
  ASSERT_TRUE(vm.CompileFile("pg\\main.txt"));
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"50% done %d %s", "日本語", "two\n", "1.5"}));
}

TEST(SquirrelVM, ScriptOutputIsDroppedWhileTheLogWindowIsOff) {
  // Nothing in this test can turn the window off again, so it means something only in a process
  // where no earlier test has enabled it.
  if (IsLogWindowEnabled()) GTEST_SKIP() << "the log window was enabled by an earlier test of this process";
  GameFolder game;
  ASSERT_TRUE(game.WriteFile("pg/main.txt", "print(\"hidden\")\nfunction scene() { local n = null; n.f() }\n"));
  CSquirrelVM vm;
  ASSERT_TRUE(vm.Open(1024));
  LogCapture log;
  ASSERT_TRUE(vm.CompileFile("pg\\main.txt"));
  // Raises on n.f() and still answers true, as with the window on; only the log lines are missing.
  EXPECT_TRUE(vm.CallFunction("scene"));
  // Covers both the printed text and the error with its call stack.
  EXPECT_EQ(log.Count(), 0u);
}

}  // namespace
