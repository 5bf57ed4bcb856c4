// Shared state (string table, object chain, default delegates) and the virtual
// machine: a register machine whose script frames live on its own stack, so a
// script-to-script call never recurses on the C stack.
//
// Memory: an allocation that fails while a script runs (std::bad_alloc from any
// object, string, table or stack growth, or from a native the script called)
// raises the script error "out of memory" at the instruction that ran: the
// script's own try catches it, and otherwise the call ends with that error
// (error handler included) and the machine stays usable. A string longer than
// the largest length (INT32_MAX bytes) fails the same way.
#pragma once

#include <climits>
#include <string>
#include <vector>

#include "squirrel/sq_object.h"
#include "squirrel/sq_opcodes.h"
#include "squirrel/sq_stack.h"

enum SQMetaMethod {
  MT_ADD, MT_SUB, MT_MUL, MT_DIV, MT_MODULO, MT_UNM, MT_TYPEOF, MT_GET, MT_SET, MT_NEWSLOT,
  MT_DELSLOT, MT_CMP, MT_CALL, MT_TOSTRING, MT_NEXTI, MT_CLONED, MT_INHERITED, MT_CONSTRUCTOR,
  MT_COUNT
};

struct SQSharedState {
  SQSharedState();
  ~SQSharedState();

  SQString* Intern(const char* s, SQInteger len) { return Intern(s, size_t(len), nullptr, 0); }
  // The interned string of the bytes of `a` followed by those of `b`, built
  // in place when it is new.
  // Throws std::bad_alloc when the result would be longer than _maxstring.
  SQString* Intern(const char* a, size_t la, const char* b, size_t lb);
  void Unintern(SQString* s);
  SQObjectPtr Str(const char* s, SQInteger len = -1) {
    return SQObjectPtr(OT_STRING, Intern(s, len < 0 ? SQInteger(std::strlen(s)) : len));
  }
  // Breaks every cycle and frees every object that is left.
  void FinalizeAll();
  // Frees the objects that only cycles keep alive; returns how many.
  int32_t CollectCycles();

  std::vector<SQString*> _strbuckets;
  uint32_t _strcount = 0;
  SQCollectable* _gcchain = nullptr;

  SQObjectPtr _registry;
  SQObjectPtr _table_delegate, _array_delegate, _string_delegate, _number_delegate,
      _closure_delegate, _generic_delegate, _class_delegate, _instance_delegate, _generator_delegate,
      _thread_delegate, _weakref_delegate;
  SQObjectPtr _mmnames[MT_COUNT];
  SQPRINTFUNCTION _printfunc = nullptr;
  SQCOMPILERERROR _compilererrorhandler = nullptr;
  bool _notifyallexceptions = false;
  int32_t _nexecute = 0;  // Execute calls active on the C stack, all machines together
  const char* _cstackentry = nullptr;  // C stack frame of the outermost of them
  int64_t _budget = -1;   // steps left (sq_test_setbudget); negative: unlimited
  size_t _maxstring = INT32_MAX;  // bytes of the longest string (lowered by sq_test_setmaxstring)
  SQObjectPtr _outofmemory;  // the error of a failed allocation, made while memory is there
};

struct SQCallInfo {
  SQObjectPtr _closure;
  const SQInstruction* _ip = nullptr;  // null for a native frame
  const SQObjectPtr* _literals = nullptr;
  int32_t _base = 0;     // stack index of register 0 (`this`)
  int32_t _target = -1;  // stack index of the caller's result register, -1: none
  int32_t _vargsbase = 0;
  int32_t _nvargs = 0;
  int32_t _ntraps = 0;
  int32_t _prevtop = 0;        // API frame of the caller (natives)
  int32_t _prevstackbase = 0;
  bool _root = false;  // entered from C: its return leaves Execute
  bool _ctor = false;  // a constructor: the call's value is `this`
  SQGenerator* _generator = nullptr;  // the generator this frame runs
};

struct SQExceptionTrap {
  int32_t _ci;      // index of the owning frame
  int32_t _target;  // stack index receiving the error
  const SQInstruction* _ip;
};

// Limits of one machine. A script reaches them only by runaway recursion; the
// error handler of an overflow runs in the reserve above them.
constexpr size_t kInitialStackSize = 1024;     // slots constructed when a machine opens
constexpr size_t kMaxStackSlots = 1 << 22;     // slots frames and pushes may use
constexpr size_t kStackReserve = 1 << 14;      // slots kept for the error handler
constexpr size_t kMaxCallDepth = 250000;       // frames of one machine
constexpr size_t kCallDepthReserve = 200;      // frames kept for the error handler
// Execute calls nested on the C stack (natives and metamethods calling back
// into scripts, generators, threads), counted across every machine of one
// shared state.
constexpr int32_t kMaxNestedExecute = 120;
constexpr ptrdiff_t kMaxCStackBytes = ptrdiff_t(2) << 20;  // C stack those calls may take

struct SQVM : SQCollectable {
  explicit SQVM(SQSharedState* ss);
  ~SQVM() override;
  void Finalize() override;
  void EnumChildren(Visitor fn, void* ud) override;

  // Calls `closure` with `nargs` arguments (this included) at stack index `stackbase`.
  bool Call(const SQObjectPtr& closure, int32_t nargs, int32_t stackbase, SQObjectPtr& outres,
            bool raiseerror);
  bool Resume(SQObjectPtr& outres, bool raiseerror);

  // Value access used by the compiler-generated code and the libraries.
  bool Get(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& dest, bool raw, bool root);
  bool Set(const SQObjectPtr& self, const SQObjectPtr& key, const SQObjectPtr& val);
  bool NewSlot(const SQObjectPtr& self, const SQObjectPtr& key, const SQObjectPtr& val);
  bool DeleteSlot(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& res);
  bool Clone(const SQObjectPtr& self, SQObjectPtr& dest);
  bool ToString(const SQObjectPtr& o, SQObjectPtr& res);
  bool ObjCmp(const SQObjectPtr& a, const SQObjectPtr& b, int32_t& res);
  bool IsEqual(const SQObjectPtr& a, const SQObjectPtr& b);
  // `x op y` for a comparison opcode (OP_EQ .. OP_GE); false on a raised error.
  bool Compare(int op, const SQObjectPtr& x, const SQObjectPtr& y, bool& cond);
  static bool IntCompare(int op, SQInteger a, SQInteger b) {
    switch (op) {
      case OP_LT: return a < b;
      case OP_LE: return a <= b;
      case OP_GT: return a > b;
      case OP_GE: return a >= b;
      case OP_EQ: return a == b;
      default: return a != b;
    }
  }
  bool Arith(int op, SQObjectPtr& dest, const SQObjectPtr& a, const SQObjectPtr& b);
  bool StringCat(const SQObjectPtr& a, const SQObjectPtr& b, SQObjectPtr& dest);
  SQObjectPtr TypeOf(const SQObjectPtr& o);
  bool GetMetaMethod(const SQObjectPtr& o, SQMetaMethod mm, SQObjectPtr& res);
  // Calls a metamethod (or any callable) with `self` as this; never suspends.
  bool CallMeta(const SQObjectPtr& fn, const SQObjectPtr& self, const SQObjectPtr* args, int32_t nargs,
                SQObjectPtr& res);
  bool GetOrRaise(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& dest, bool root);
  bool ClassNewSlot(SQClass* c, const SQObjectPtr& key, const SQObjectPtr& val, bool isstatic);
  bool CreateGenerator(SQClosure* closure, int32_t nargs, int32_t stackbase, SQObjectPtr& res);
  bool CreateInstance(SQClass* c, SQObjectPtr& inst, SQObjectPtr& ctor);
  bool ResumeGenerator(SQGenerator* g, SQObjectPtr& res);
  bool InstanceOf(const SQObjectPtr& inst, const SQObjectPtr& cls);
  bool ForeachStep(SQObjectPtr& container, SQObjectPtr* kv, SQObjectPtr& iter, bool& done);
  void PrintObjVal(const SQObjectPtr& o, std::string& out);

  // Spends `steps` of the test budget; false, with the error raised, when it is spent.
  bool Spend(int64_t steps) {
    if (_ss->_budget < 0) return true;
    if (_ss->_budget >= steps) {
      _ss->_budget -= steps;
      return true;
    }
    _ss->_budget = 0;
    return Raise("instruction budget exhausted");
  }
  bool Raise(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  // The failed allocation's error, without allocating.
  bool RaiseOutOfMemory() {
    _lasterror = _ss->_outofmemory;
    _errorhandled = false;
    return false;
  }
  // After a failed allocation outside Execute: frames above `depth` dropped,
  // "out of memory" raised (and handled when raiseerror).
  void UnwindOutOfMemory(int32_t depth, int32_t nativecalls, bool raiseerror);
  bool RaiseIndexError(const SQObjectPtr& key);
  void CallErrorHandler(const SQObjectPtr& error);

  // API stack
  void Push(const SQObjectPtr& o) {
    if (!_stack.Ensure(size_t(_top) + 1)) return;  // past the reservation: dropped
    _stack[size_t(_top++)] = o;
  }
  void Pop(int32_t n = 1) {
    while (n-- > 0 && _top > _stackbase) _stack[size_t(--_top)].Null();
  }
  // Slot of an API stack index; an index outside the current frame reads as
  // null (a native asking for a missing argument gets null, never stale data).
  SQObjectPtr& StackAt(SQInteger idx) {
    int64_t abs = idx > 0 ? int64_t(_stackbase) + idx - 1 : int64_t(_top) + idx;
    if (idx == 0 || abs < _stackbase || abs >= _top) {
      _outofrange.Null();
      return _outofrange;
    }
    return _stack[size_t(abs)];
  }
  SQObjectPtr& Top() { return _stack[size_t(_top - 1)]; }
  // Makes the slots below `newtop` (plus a margin for natives' pushes) usable;
  // false, with "stack overflow" raised, past the machine's limits.
  bool GrowStack(int32_t newtop) {
    size_t need = size_t(newtop) + 64;
    if (need <= _stack.size() && need <= kMaxStackSlots) [[likely]] return true;
    return GrowStackSlow(newtop);
  }
  // Opens the stack; false when no memory could be reserved.
  // True when one more frame would pass the depth limit.
  bool CallDepthExceeded() const;
  bool InitStack(size_t initial) {
    return _stack.Init(initial < kMaxStackSlots ? initial : kMaxStackSlots, kMaxStackSlots + kStackReserve);
  }

  SQStack _stack;
  int32_t _top = 0;
  int32_t _stackbase = 0;
  std::vector<SQCallInfo> _callstack;
  std::vector<SQObjectPtr> _vargsstack;
  std::vector<SQExceptionTrap> _etraps;
  SQObjectPtr _roottable;
  SQObjectPtr _lasterror;
  SQObjectPtr _errorhandler;
  SQUserPointer _foreignptr = nullptr;
  int32_t _nnativecalls = 0;
  bool _errorhandled = false;
  bool _inerrorhandler = false;  // the handler runs: the reserves above the limits are open
  bool _getraised = false;  // the last failed Get raised an error of its own
  SQObjectPtr _suspendvalue;
  SQObjectPtr _outofrange;  // what StackAt answers outside the frame  // value given to suspend() in a thread
  bool _owner = false;  // the first machine owns the shared state

  // Suspension
  bool _suspended = false;
  int32_t _suspend_target = -1;  // stack index of the suspending native's result
  bool _suspend_raiseerror = false;
  int32_t _suspend_entrydepth = 0;
  int32_t _suspend_stackbase = 0;  // frame state hidden from the host while suspended
  int32_t _suspend_top = 0;

 private:
  bool Execute(int32_t entrydepth, SQObjectPtr& outres, bool raiseerror);
  // The instruction loop of Execute (which checks the nesting first).
  bool Run(int32_t entrydepth, SQObjectPtr& outres, bool raiseerror) __attribute__((noinline));
  bool StartCall(SQClosure* closure, int32_t target, int32_t nargs, int32_t stackbase, bool root);
  bool CallNative(SQNativeClosure* nc, int32_t nargs, int32_t stackbase, SQObjectPtr& retval,
                  bool& suspend);
  // Replaces the current frame by a call of the closure in register `freg`
  // with the `nargs` values above it.
  bool TailCall(int32_t freg, int32_t nargs);
  // Drops the top frame: its traps, extra arguments and registers.
  SQ_INLINE void PopFrame() {
    SQCallInfo& ci = _callstack.back();
    if (ci._generator) [[unlikely]] ci._generator->_state = SQGenerator::eDead;
    if (ci._ntraps) [[unlikely]] _etraps.resize(_etraps.size() - size_t(ci._ntraps));
    if (_vargsstack.size() != size_t(ci._vargsbase)) [[unlikely]] _vargsstack.resize(size_t(ci._vargsbase));
    if (ci._ip) {
      SQObjectPtr* r = _stack.data() + ci._base;
      SQObjectPtr* end = r + ci._closure._unVal.pClosure->Proto()->_stacksize;
      for (; r < end; ++r) r->Null();
    }
    _top = ci._prevtop;
    _stackbase = ci._prevstackbase;
    _callstack.pop_back();
  }
  bool GrowStackSlow(int32_t newtop);
};

inline SQSharedState* sq_ss(HSQUIRRELVM v) { return v->_ss; }
void sq_register_default_delegates(SQVM* v);
SQInteger sq_stack_size_hint();
