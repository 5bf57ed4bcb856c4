// The C API as the host uses it: natives with a free user pointer, typed reads,
// suspension at any call depth, several machines, errors through the print hook.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "squirrel/squirrel.h"

namespace {

// Collects what both machines and their error handlers print, because Capture is the hook for
// script output and error reports alike. Nothing empties it between tests, so a test that compares
// the text clears it just before the step it checks.
std::string g_printed;

// Formats one print call into a fixed buffer and appends it. A single call is cut at 4095
// characters, while output spread over several calls is kept whole, as the call stack reports
// need.
void Capture(HSQUIRRELVM, const SQChar* fmt, ...) {
  char buf[4096];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  g_printed += buf;
}

// The object behind the free user pointer of a native. Register stores only its address, so a Host
// has to outlive the script calls that reach it.
struct Host {
  std::string log;
  int suspends = 0;
};

// The call thunk shape of the binding: the free variable is the top of the stack.
SQInteger Thunk(HSQUIRRELVM v) {
  // Squirrel pushes a native's free variables after its arguments, so with one free variable the
  // top index finds it however many arguments the script passed.
  SQInteger top = sq_gettop(v);
  if (sq_gettype(v, top) != OT_USERPOINTER) return sq_throwerror(v, "invalid this pointer");
  SQUserPointer p = nullptr;
  if (SQ_FAILED(sq_getuserpointer(v, top, &p))) return sq_throwerror(v, "invalid get this pointer");
  // The type check above proves only that this is a user pointer. The cast relies on the
  // registration having pushed a Host*.
  Host* h = static_cast<Host*>(p);
  // Arguments with fixed types: argument i is at index i + 2.
  SQInteger i = 0;
  // These defaults stay in place when an argument is missing or has another type, so the format
  // below has a value for each field.
  SQFloat f = 0;
  const SQChar* s = "";
  SQBool b = SQFalse;
  // Index 1 is the script's "this", so the first argument sits at 2. Checking the exact type first
  // means 3.0 is not taken for an integer, nor 2 for a float. With no arguments, index 2 holds the
  // user pointer itself, which matches no type tested here.
  if (sq_gettype(v, 2) == OT_INTEGER) sq_getinteger(v, 2, &i);
  if (sq_gettype(v, 3) == OT_FLOAT) sq_getfloat(v, 3, &f);
  if (sq_gettype(v, 4) == OT_STRING) sq_getstring(v, 4, &s);
  if (sq_gettype(v, 5) == OT_BOOL) sq_getbool(v, 5, &b);
  char buf[128];
  std::snprintf(buf, sizeof buf, "%d %g %s %d|", i, double(f), s, int(b));
  h->log += buf;
  // The doubled integer lets a test see that the result reaches the script: Native(3) gives 6, and
  // an argument of another type gives 0.
  sq_pushinteger(v, i * 2);
  return 1;
}

// Counts the call, then asks for suspension. The result of sq_suspendvm has to be the native's own
// return value, since that is how the machine learns to stop at this call.
SQInteger SuspendNative(HSQUIRRELVM v) {
  SQUserPointer p = nullptr;
  sq_getuserpointer(v, sq_gettop(v), &p);
  static_cast<Host*>(p)->suspends++;
  return sq_suspendvm(v);
}

// Binds a native in the root table with h as its one free variable. sq_newclosure takes the
// pointer off the stack and leaves the closure, so the table is at -3 below name and closure.
// sq_newslot consumes those two and the last pop removes the table, leaving the stack as it was.
void Register(HSQUIRRELVM v, const char* name, SQFUNCTION f, Host* h) {
  sq_pushroottable(v);
  sq_pushstring(v, name, -1);
  sq_pushuserpointer(v, h);
  sq_newclosure(v, f, 1);
  sq_newslot(v, -3, SQFalse);
  sq_pop(v, 1);
}

// Opens a machine whose script output and error reports both end up in g_printed. The caller
// closes it with sq_close.
HSQUIRRELVM OpenWithHandlers() {
  HSQUIRRELVM v = sq_open(1024);
  sqstd_seterrorhandlers(v);
  sq_setprintfunc(v, Capture);
  return v;
}

// Compiles the text and runs it with the root table as "this". False means a compile error or a
// runtime error; g_printed tells which. sq_call removes its argument but leaves the compiled
// closure, which the pop below takes off.
bool CompileAndRun(HSQUIRRELVM v, const char* src, const char* name = "test.nut") {
  if (SQ_FAILED(sq_compilebuffer(v, src, SQInteger(std::strlen(src)), name, SQTrue))) return false;
  sq_pushroottable(v);
  bool ok = SQ_SUCCEEDED(sq_call(v, 1, SQFalse, SQTrue));
  sq_pop(v, 1);
  return ok;
}

// Calls a root table function without arguments. A call that suspends counts as success, and so
// does a name that does not exist: ok starts true and only a failed call clears it.
bool CallFunction(HSQUIRRELVM v, const char* name) {
  sq_pushroottable(v);
  sq_pushstring(v, name, -1);
  bool ok = true;
  // sq_get replaces the name with the function it finds. On a miss nothing is left in its place,
  // so only the root table remains for the final pop.
  if (SQ_SUCCEEDED(sq_get(v, -2))) {
    sq_pushroottable(v);
    ok = SQ_SUCCEEDED(sq_call(v, 1, SQFalse, SQTrue));
    sq_pop(v, 1);
  }
  sq_pop(v, 1);
  return ok;
}

TEST(SquirrelApi, NativeReadsArgumentsByTypeThroughFreeUserPointer) {
  HSQUIRRELVM v = OpenWithHandlers();
  Host h;
  Register(v, "Native", Thunk, &h);
  g_printed.clear();
  ASSERT_TRUE(CompileAndRun(v,
                            "print(Native(3, 1.5, \"s\", true))\n"
                            "print(Native(3.0, 2, 5, 1))\n"
                            "print(Native())\n"));
  // Only the first call matches all four types. The second passes float, integer, integer, integer
  // and the third passes nothing, so both log the defaults, with an empty string between the two
  // spaces.
  EXPECT_EQ(h.log, "3 1.5 s 1|0 0  0|0 0  0|");
  // The three returned values are 6, 0 and 0, printed without separators.
  EXPECT_EQ(g_printed, "600");
  sq_close(v);
}

TEST(SquirrelApi, SecondRegistrationReplacesTheSlot) {
  HSQUIRRELVM v = OpenWithHandlers();
  Host a, b;
  Register(v, "N", Thunk, &a);
  // sq_newslot on an existing key overwrites its value, so the script reaches only the closure
  // that carries b.
  Register(v, "N", Thunk, &b);
  ASSERT_TRUE(CompileAndRun(v, "N(1)"));
  EXPECT_EQ(a.log, "");
  EXPECT_EQ(b.log, "1 0  0|");
  sq_close(v);
}

TEST(SquirrelApi, WrongFreeVariableRaisesTheBindingErrors) {
  HSQUIRRELVM v = OpenWithHandlers();
  sq_pushroottable(v);
  sq_pushstring(v, "Bad", -1);
  // An integer takes the place of the user pointer, which Register cannot do. Thunk has to refuse
  // it by type before it casts.
  sq_pushinteger(v, 5);
  sq_newclosure(v, Thunk, 1);
  sq_newslot(v, -3, SQFalse);
  sq_pop(v, 1);
  g_printed.clear();
  EXPECT_FALSE(CompileAndRun(v, "Bad(1)"));
  EXPECT_NE(g_printed.find("AN ERROR HAS OCCURED [invalid this pointer]"), std::string::npos) << g_printed;
  sq_close(v);
}

// Suspends once in the innermost function and once in the outer one after both inner calls have
// returned. Each step adds to trace, so the text shows how far the script got and which values
// came back.
const char* const kSuspendScript =
    "trace <- \"\"\n"
    "function c() { trace += \"c1 \"; Suspend(); trace += \"c2 \"; return 5 }\n"
    "function b() { local x = c(); trace += \"b\" + x + \" \"; return x + 1 }\n"
    "function a() { local y = b(); trace += \"a\" + y + \" \"; Suspend(); trace += \"end\" }\n"
    "function scene() { a() }\n";

// Reads the global "trace" from the host. The text is copied before the pops, because the pointer
// belongs to the machine's string. It also works while the machine is suspended, since it leaves
// the stack as it found it.
std::string Trace(HSQUIRRELVM v) {
  sq_pushroottable(v);
  sq_pushstring(v, "trace", -1);
  std::string out;
  if (SQ_SUCCEEDED(sq_get(v, -2))) {
    const SQChar* s;
    if (SQ_SUCCEEDED(sq_getstring(v, -1, &s))) out = s;
    sq_pop(v, 1);
  }
  sq_pop(v, 1);
  return out;
}

TEST(SquirrelApi, SuspendThreeCallsDeepResumesWhereItStopped) {
  HSQUIRRELVM v = OpenWithHandlers();
  Host h;
  Register(v, "Suspend", SuspendNative, &h);
  ASSERT_TRUE(CompileAndRun(v, kSuspendScript));
  EXPECT_EQ(sq_getvmstate(v), SQ_VMSTATE_IDLE);
  SQInteger top = sq_gettop(v);
  ASSERT_TRUE(CallFunction(v, "scene"));
  EXPECT_EQ(sq_getvmstate(v), SQ_VMSTATE_SUSPENDED);
  EXPECT_EQ(Trace(v), "c1 ");
  ASSERT_TRUE(SQ_SUCCEEDED(sq_wakeupvm(v, SQTrue, SQTrue, SQTrue)));
  EXPECT_EQ(sq_getvmstate(v), SQ_VMSTATE_SUSPENDED);
  // The first wake finishes c, which returns 5, then b, which returns 6, and stops at the second
  // Suspend in a.
  EXPECT_EQ(Trace(v), "c1 c2 b5 a6 ");
  ASSERT_TRUE(SQ_SUCCEEDED(sq_wakeupvm(v, SQTrue, SQTrue, SQTrue)));
  EXPECT_EQ(sq_getvmstate(v), SQ_VMSTATE_IDLE);
  EXPECT_EQ(Trace(v), "c1 c2 b5 a6 end");
  EXPECT_EQ(h.suspends, 2);
  // The finished run may leave at most one slot more than there was before the call.
  EXPECT_LE(sq_gettop(v), top + 1);
  // The script has ended, so there is nothing to resume and the wake has to fail.
  EXPECT_TRUE(SQ_FAILED(sq_wakeupvm(v, SQTrue, SQTrue, SQTrue)));
  sq_close(v);
}

TEST(SquirrelApi, WakeupValueBecomesTheResultOfTheSuspendingCall) {
  HSQUIRRELVM v = OpenWithHandlers();
  Host h;
  Register(v, "Suspend", SuspendNative, &h);
  ASSERT_TRUE(CompileAndRun(v, "function f() { trace <- \"\" + Suspend() + \",\" + Suspend() }"));
  ASSERT_TRUE(CallFunction(v, "f"));
  // The value on top of the stack when the machine is woken becomes the result of the Suspend call
  // that stopped it. The second wake pushes nothing, and that call yields null.
  sq_pushinteger(v, 42);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_wakeupvm(v, SQTrue, SQFalse, SQTrue)));
  ASSERT_TRUE(SQ_SUCCEEDED(sq_wakeupvm(v, SQTrue, SQFalse, SQTrue)));
  EXPECT_EQ(sq_getvmstate(v), SQ_VMSTATE_IDLE);
  EXPECT_EQ(Trace(v), "42,null");
  sq_close(v);
}

TEST(SquirrelApi, TwoMachinesInterleaveOnOneThread) {
  HSQUIRRELVM v1 = OpenWithHandlers();
  HSQUIRRELVM v2 = OpenWithHandlers();
  Host h1, h2;
  Register(v1, "Suspend", SuspendNative, &h1);
  Register(v2, "Suspend", SuspendNative, &h2);
  const char* loop =
      "trace <- \"\"\n"
      "function scene() { for (local i = 0; i < 3; i++) { trace += NAME + i; Suspend() } }\n";
  // The prefix gives each machine its own NAME, so any sharing of root tables or suspended frames
  // would mix the letters in the traces.
  ASSERT_TRUE(CompileAndRun(v1, (std::string("NAME <- \"a\"\n") + loop).c_str()));
  ASSERT_TRUE(CompileAndRun(v2, (std::string("NAME <- \"b\"\n") + loop).c_str()));
  ASSERT_TRUE(CallFunction(v1, "scene"));
  ASSERT_TRUE(CallFunction(v2, "scene"));
  // The first call already ran pass 0 of each loop. Wakes one and two run passes 1 and 2, and the
  // third lets the loop end, which leaves both machines idle.
  for (int frame = 0; frame < 3; ++frame) {
    sq_wakeupvm(v1, SQTrue, SQTrue, SQTrue);
    sq_wakeupvm(v2, SQTrue, SQTrue, SQTrue);
  }
  EXPECT_EQ(Trace(v1), "a0a1a2");
  EXPECT_EQ(Trace(v2), "b0b1b2");
  EXPECT_EQ(sq_getvmstate(v1), SQ_VMSTATE_IDLE);
  EXPECT_EQ(sq_getvmstate(v2), SQ_VMSTATE_IDLE);
  sq_close(v1);
  sq_close(v2);
}

TEST(SquirrelApi, CloseWhileSuspendedReleasesEverything) {
  HSQUIRRELVM v = OpenWithHandlers();
  Host h;
  Register(v, "Suspend", SuspendNative, &h);
  // The table holds a reference to itself, so reference counting alone cannot free it, and the
  // suspended frame still holds both locals. Closing has to release the frame and break the cycle.
  ASSERT_TRUE(CompileAndRun(v, "function scene() { local t = {}; t.me <- t; local a = [t]; Suspend() }"));
  ASSERT_TRUE(CallFunction(v, "scene"));
  ASSERT_EQ(sq_getvmstate(v), SQ_VMSTATE_SUSPENDED);
  sq_close(v);  // LeakSanitizer checks that nothing is left
}

TEST(SquirrelApi, SuspendThroughANativeCallIsAnError) {
  HSQUIRRELVM v = OpenWithHandlers();
  Host h;
  Register(v, "Suspend", SuspendNative, &h);
  g_printed.clear();
  // The comparison function runs beneath the native sort, whose C++ frame cannot be put aside and
  // resumed. The suspension therefore becomes a script error, and the machine ends idle instead of
  // suspended.
  EXPECT_FALSE(CompileAndRun(v, "[2, 1].sort(function(a, b) { Suspend(); return a <=> b })"));
  EXPECT_NE(g_printed.find("cannot suspend through native calls"), std::string::npos) << g_printed;
  EXPECT_EQ(sq_getvmstate(v), SQ_VMSTATE_IDLE);
  sq_close(v);
}

TEST(SquirrelApi, CompileErrorPrintsSourceLineAndColumn) {
  HSQUIRRELVM v = OpenWithHandlers();
  g_printed.clear();
  const char src[] = "local a = 1\nlocal b = (2\nprint(b)";
  EXPECT_TRUE(SQ_FAILED(sq_compilebuffer(v, src, SQInteger(sizeof src - 1), "pg\\main.txt", SQTrue)));
  EXPECT_EQ(g_printed, "pg\\main.txt line = (3) column = (6) : error expected ')'\n");
  sq_close(v);
}

TEST(SquirrelApi, BufferNeedNotEndWithNul) {
  HSQUIRRELVM v = OpenWithHandlers();
  g_printed.clear();
  const char src[] = "print(\"ok\")garbage";
  // 11 is the length of print("ok"). If the compiler read past the given size, the word after it
  // would change the result.
  ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, src, 11, "buf", SQTrue)));
  sq_pushroottable(v);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 1, SQFalse, SQTrue)));
  sq_pop(v, 2);
  EXPECT_EQ(g_printed, "ok");
  EXPECT_EQ(sq_gettop(v), 0);
  sq_close(v);
}

TEST(SquirrelApi, RuntimeErrorInCalledFunctionPrintsCallStackAndEndsTheCall) {
  HSQUIRRELVM v = OpenWithHandlers();
  ASSERT_TRUE(CompileAndRun(v, "function scene() { local n = 1; n.x() }", "s.nut"));
  // Cleared after the script is loaded, so the text compared below holds only the report of the
  // failing call.
  g_printed.clear();
  EXPECT_FALSE(CallFunction(v, "scene"));
  EXPECT_EQ(g_printed,
            "\nAN ERROR HAS OCCURED [the index 'x' does not exist]\n"
            "\nCALLSTACK\n"
            "*FUNCTION [scene()] s.nut line [1]\n"
            "\nLOCALS\n"
            "[n] 1\n"
            "[this] TABLE\n");
  EXPECT_EQ(sq_gettop(v), 0);
  // A missing name is no failure for CallFunction, and the machine still answers after the error.
  EXPECT_TRUE(CallFunction(v, "undefined_function"));
  sq_close(v);
}

TEST(SquirrelApi, TypedGettersDoNotConvert) {
  HSQUIRRELVM v = sq_open(1024);
  sq_pushinteger(v, 3);
  sq_pushfloat(v, 2.5f);
  // The explicit length takes two of the three characters, so the string read back below is "ab".
  // A length of -1 would measure the text up to its NUL.
  sq_pushstring(v, "abc", 2);
  EXPECT_EQ(sq_gettype(v, 1), OT_INTEGER);
  EXPECT_EQ(sq_gettype(v, -2), OT_FLOAT);
  const SQChar* s = nullptr;
  EXPECT_TRUE(SQ_FAILED(sq_getstring(v, 1, &s)));
  ASSERT_TRUE(SQ_SUCCEEDED(sq_getstring(v, 3, &s)));
  EXPECT_STREQ(s, "ab");
  SQBool b;
  EXPECT_TRUE(SQ_FAILED(sq_getbool(v, 1, &b)));
  SQUserPointer p;
  EXPECT_TRUE(SQ_FAILED(sq_getuserpointer(v, 2, &p)));
  EXPECT_EQ(sq_gettop(v), 3);
  sq_pop(v, 3);
  sq_close(v);
}

}  // namespace

namespace {

TEST(SquirrelApi, ErrorThrownInsideAMetamethodReachesTheHandler) {
  HSQUIRRELVM v = OpenWithHandlers();
  ASSERT_TRUE(CompileAndRun(v,
                            "class V { function _add(o) { throw \"no add\" } }\n"
                            "function scene() { local a = V(); return a + 1 }\n",
                            "m.nut"));
  g_printed.clear();
  EXPECT_FALSE(CallFunction(v, "scene"));
  // Searching backwards from position 0 can match only at the start, so this checks that the
  // report begins with this text, with the thrown message unchanged.
  EXPECT_EQ(g_printed.rfind("\nAN ERROR HAS OCCURED [no add]\n\nCALLSTACK\n", 0), 0u) << g_printed;
  EXPECT_NE(g_printed.find("*FUNCTION [scene()] m.nut line [2]"), std::string::npos) << g_printed;
  EXPECT_EQ(sq_getvmstate(v), SQ_VMSTATE_IDLE);
  // The machine stays usable after the error.
  g_printed.clear();
  ASSERT_TRUE(CompileAndRun(v, "print(\"again\")"));
  EXPECT_EQ(g_printed, "again");
  sq_close(v);
}

TEST(SquirrelApi, HostCallsAScriptFunctionWithArgumentsAndReadsTheResult) {
  HSQUIRRELVM v = OpenWithHandlers();
  ASSERT_TRUE(CompileAndRun(v, "function mul(a, b) { return a * b }"));
  sq_pushroottable(v);
  sq_pushstring(v, "mul", -1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, -2)));
  sq_pushroottable(v);
  sq_pushinteger(v, 6);
  sq_pushfloat(v, 0.5f);
  // The count of 3 includes the root table passed as "this" ahead of the two arguments. The call
  // replaces those three with the result, which leaves root table, function and result for the pop
  // of 3.
  ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 3, SQTrue, SQTrue)));
  SQFloat f = 0;
  ASSERT_EQ(sq_gettype(v, -1), OT_FLOAT);
  sq_getfloat(v, -1, &f);
  EXPECT_EQ(f, 3.0f);
  sq_pop(v, 3);
  EXPECT_EQ(sq_gettop(v), 0);
  sq_close(v);
}

}  // namespace

namespace {

SQInteger CountArgs(HSQUIRRELVM v) {
  // Indices past the arguments (and past the free variable) read as null.
  SQInteger nulls = 0;
  // Looks at ten indices, 2 to 11, far more than the calls fill. The caller's locals are set just
  // before, so a leftover slot would show up as a lower count.
  for (SQInteger i = 2; i < 12; ++i)
    if (sq_gettype(v, i) == OT_NULL) nulls++;
  sq_pushinteger(v, nulls);
  return 1;
}

TEST(SquirrelApi, MissingArgumentsReadAsNullNotStaleSlots) {
  HSQUIRRELVM v = OpenWithHandlers();
  Host h;
  Register(v, "Count", CountArgs, &h);
  g_printed.clear();
  ASSERT_TRUE(CompileAndRun(v, "local a = 1, b = 2, c = 3, d = 4, e = 5\nprint(Count(7) + \" \" + Count())"));
  // Count(7): 7 and the free variable are not null; Count(): only the free variable.
  EXPECT_EQ(g_printed, "8 9");
  sq_close(v);
}

}  // namespace

namespace {

// The binding's own sequence, which pops nothing: the top level is run with the root
// table as its argument and left on the stack, the entry function is looked up and
// called the same way, and each frame wakes the machine asking for the resumed value
// although the host pushed none.
TEST(SquirrelApi, HostSequenceWithoutPopsKeepsTheScriptStateAcrossFrames) {
  HSQUIRRELVM v = OpenWithHandlers();
  Host h;
  Register(v, "Suspend", SuspendNative, &h);
  Register(v, "Native", Thunk, &h);
  const char* src =
      "trace <- \"\"\n"
      "function step(k) { local a = k * 2, b = \"s\"; Suspend(); trace += a + b + \" \"; return a }\n"
      "function scene() {\n"
      "  local total = 0\n"
      "  for (local i = 0; i < 3; i++) total += step(i) + Native(i)\n"
      "  trace += \"total \" + total\n"
      "}\n";
  ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, src, SQInteger(std::strlen(src)), "pg\\main.txt", SQTrue)));
  sq_pushroottable(v);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 1, SQFalse, SQTrue)));
  sq_pushroottable(v);
  sq_pushstring(v, "scene", -1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, -2)));
  sq_pushroottable(v);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 1, SQFalse, SQTrue)));
  int frames = 0;
  while (sq_getvmstate(v) == SQ_VMSTATE_SUSPENDED && frames < 10) {
    // The resumed value is whatever lies on top of the stack. That does no harm here, because the
    // script uses Suspend() as a statement and drops its result.
    ASSERT_TRUE(SQ_SUCCEEDED(sq_wakeupvm(v, SQTrue, SQTrue, SQTrue)));
    frames++;
  }
  EXPECT_EQ(frames, 3);
  // Each pass adds 2i from step and 2i from Native: 0, 4 and 8 make 12. The locals a and b are
  // read after the wake, so the trace also shows that they survived it.
  EXPECT_EQ(Trace(v), "0s 2s 4s total 12");
  sq_close(v);
}

}  // namespace

namespace {

// Calls the script function `deep` from inside a native: the stack grows far
// past its first block while the native's own indices and pointers are live.
SQInteger GrowFromNative(HSQUIRRELVM v) {
  const SQChar* s = nullptr;
  if (SQ_FAILED(sq_getstring(v, 2, &s))) return sq_throwerror(v, "string expected");
  SQInteger before = sq_gettop(v);
  sq_pushroottable(v);
  sq_pushstring(v, "deep", -1);
  if (SQ_FAILED(sq_get(v, -2))) return SQ_ERROR;
  sq_pushroottable(v);
  sq_pushinteger(v, 100000);
  // Errors are not raised to the handler here. Returning SQ_ERROR passes the failure on to the
  // script that called this native.
  if (SQ_FAILED(sq_call(v, 2, SQTrue, SQFalse))) return SQ_ERROR;
  SQInteger depth = 0;
  sq_getinteger(v, -1, &depth);
  // Removes the result, the function and the root table, so the top should equal the value noted
  // before the call.
  sq_pop(v, 3);
  const SQChar* again = nullptr;
  // Fetches argument 1 again by index after the growth, while s still holds the pointer from
  // before it. Both must give the same text: the index has to follow the moved stack, and the
  // string object itself must not move.
  sq_getstring(v, 2, &again);
  char buf[160];
  std::snprintf(buf, sizeof buf, "%d %s %s %d", depth, s, again, int(sq_gettop(v) == before));
  sq_pushstring(v, buf, -1);
  return 1;
}

TEST(SquirrelApi, StackIndicesAndPointersStayValidWhileTheStackGrows) {
  HSQUIRRELVM v = OpenWithHandlers();
  Host h;
  Register(v, "Grow", GrowFromNative, &h);
  ASSERT_TRUE(CompileAndRun(v,
                            "function deep(n) { if (n == 0) return 0; return 1 + deep(n - 1) }\n"
                            "result <- Grow(\"held\")\n"));
  sq_pushroottable(v);
  sq_pushstring(v, "result", -1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, -2)));
  const SQChar* s = nullptr;
  ASSERT_TRUE(SQ_SUCCEEDED(sq_getstring(v, -1, &s)));
  EXPECT_STREQ(s, "100000 held held 1");
  sq_pop(v, 2);

  // The host's own pushes grow the stack too, and read back by index.
  for (SQInteger i = 0; i < 50000; ++i) sq_pushinteger(v, i * 3);
  ASSERT_EQ(sq_gettop(v), 50000);
  SQInteger first = -1, middle = -1, last = -1;
  sq_getinteger(v, 1, &first);
  // Indices start at 1, so 25001 holds the value pushed for i = 25000, which is 75000.
  sq_getinteger(v, 25001, &middle);
  sq_getinteger(v, -1, &last);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(middle, 75000);
  EXPECT_EQ(last, 149997);
  sq_settop(v, 0);
  sq_close(v);
}

}  // namespace

#include "squirrel/sq_test_hooks.h"

namespace {

// The step budget of the fuzz target ends every kind of endless script.
TEST(SquirrelApi, StepBudgetEndsEndlessScripts) {
  // Besides plain loops, the cases cover scripts that catch errors, which must not be able to
  // catch this one and go on, and scripts that do vast work in few instructions, such as doubling
  // a string or asking for an array of 1 << 30 elements. Those reach the budget message only if
  // size is charged too. Generators and threads must not escape the budget either.
  const struct {
    const char* name;
    const char* src;
  } cases[] = {
      {"while", "while (true) {}"},
      {"for", "for (local i = 0; ; i++) {}"},
      {"do-while", "local i = 0; do { i++ } while (i > 0)"},
      {"foreach in a loop", "while (1) foreach (x in [1, 2]) {}"},
      {"tail recursion", "function f() { return f() } f()"},
      {"catching loop", "while (1) try { while (1) {} } catch (e) {}"},
      {"catching recursion", "function f() { try { f() } catch (e) { f() } } f()"},
      {"doubling string", "local s = \"x\"; while (1) s += s"},
      {"huge array", "local a = array(1 << 30)"},
      {"huge resize", "[].resize(1 << 30)"},
      {"generator", "function g() { while (1) yield 1 } foreach (x in g()) {}"},
      {"thread", "newthread(function() { while (1) {} }).call()"},
  };
  for (const auto& c : cases) {
    HSQUIRRELVM v = OpenWithHandlers();
    sq_test_setbudget(v, 100000);
    g_printed.clear();
    EXPECT_FALSE(CompileAndRun(v, c.src)) << c.name;
    EXPECT_NE(g_printed.find("instruction budget exhausted"), std::string::npos) << c.name << ": " << g_printed;
    sq_close(v);
  }
  // Within the budget a script runs to its end.
  HSQUIRRELVM v = OpenWithHandlers();
  // The same budget as above has to leave room for an ordinary loop of 1000 passes, whose sum from
  // 0 to 999 is 499500.
  sq_test_setbudget(v, 100000);
  g_printed.clear();
  EXPECT_TRUE(CompileAndRun(v, "local n = 0; for (local i = 0; i < 1000; i++) n += i; print(n)"));
  EXPECT_EQ(g_printed, "499500");
  sq_close(v);
}

// A native whose allocation fails, as any allocation inside one may.
SQInteger ThrowBadAlloc(HSQUIRRELVM) { throw std::bad_alloc(); }

// A failed allocation is the script error "out of memory": the script's own
// try catches it at any depth, uncaught it ends the call through the error
// handler, and the machine runs on (it used to terminate the program).
TEST(SquirrelApi, AFailedAllocationIsAScriptErrorAndTheMachineRunsOn) {
  const struct {
    const char* name;
    const char* src;
    bool ran;
    const char* printed;
  } cases[] = {
      {"caught", "local s = \"x\"; try { while (1) s += s } catch (e) { print(e) }", true, "out of memory"},
      {"caught two calls deep",
       "function g(s) { while (1) s = s + s } function f() { return g(\"x\") + 1 }\n"
       "try { f() } catch (e) { print(\"f: \" + e) }",
       true, "f: out of memory"},
      {"caught from a native", "try { Fail() } catch (e) { print(e) }", true, "out of memory"},
      {"caught through a metamethod",
       "class C { function _add(o) { local s = \"x\"; while (1) s += s } }\n"
       "try { C() + 1 } catch (e) { print(e) }",
       true, "out of memory"},
      {"caught in a generator",
       "function gen() { local s = \"x\"; while (1) { s += s; yield s.len() } }\n"
       "local n = 0; try { foreach (k in gen()) n = k } catch (e) { print(e + \" after \" + n) }",
       true, "out of memory after 1048576"},
      {"uncaught", "local s = \"x\"; while (1) s += s", false, "AN ERROR HAS OCCURED [out of memory]"},
      {"uncaught from a native", "Fail()", false, "AN ERROR HAS OCCURED [out of memory]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HSQUIRRELVM v = OpenWithHandlers();
    // ThrowBadAlloc never reads its free variable, so a null pointer will do.
    Register(v, "Fail", ThrowBadAlloc, nullptr);
    // Caps a string at 1048576 characters, so doubling fails soon without using up real memory.
    // From one character, twenty doublings reach the cap exactly and the next is refused, which is
    // why the generator case reports 1048576 as its last value.
    sq_test_setmaxstring(v, 1 << 20);
    g_printed.clear();
    EXPECT_EQ(CompileAndRun(v, c.src), c.ran) << g_printed;
    EXPECT_NE(g_printed.find(c.printed), std::string::npos) << g_printed;
    // Caught or not, the error must leave no slots behind, even when it passed through several
    // calls or a native.
    EXPECT_EQ(sq_gettop(v), 0);
    g_printed.clear();
    // Ten doublings of one character give 1024, well below the cap, so this shows that the machine
    // still allocates and runs after the failure.
    EXPECT_TRUE(CompileAndRun(v, "local s = \"y\"; for (local i = 0; i < 10; i++) s += s; print(s.len())"));
    EXPECT_EQ(g_printed, "1024");
    sq_close(v);
  }

  // A native the host calls directly fails the call with the same error.
  HSQUIRRELVM v = OpenWithHandlers();
  sq_pushuserpointer(v, nullptr);
  sq_newclosure(v, ThrowBadAlloc, 1);
  sq_pushroottable(v);
  // With raising turned off the handler prints nothing, so the message has to be fetched with
  // sq_getlasterror, which pushes it onto the stack.
  EXPECT_TRUE(SQ_FAILED(sq_call(v, 1, SQFalse, SQFalse)));
  sq_getlasterror(v);
  const SQChar* error = "";
  sq_getstring(v, -1, &error);
  EXPECT_STREQ(error, "out of memory");
  // Drops the closure and the error value together before the machine is used again.
  sq_settop(v, 0);
  g_printed.clear();
  EXPECT_TRUE(CompileAndRun(v, "print(\"runs\")"));
  EXPECT_EQ(g_printed, "runs");
  sq_close(v);
}

}  // namespace
