// The C API over the machine.
#include <cstdio>
#include <new>

#include "squirrel/sq_compiler.h"
#include "squirrel/sq_test_hooks.h"
#include "squirrel/squirrel.h"
#include "squirrel/sq_vm.h"

namespace {

// Stands in when no print function is set, so _printfunc is not null from sq_open on.
void DefaultPrint(HSQUIRRELVM, const SQChar*, ...) {}

SQObjectPtr& Slot(HSQUIRRELVM v, SQInteger idx) { return v->StackAt(idx); }

}  // namespace

HSQUIRRELVM sq_open(SQInteger initialstacksize) {
  SQSharedState* ss = new SQSharedState();
  SQVM* v = new SQVM(ss);
  v->_uiRef++;
  v->_owner = true;
  v->InitStack(initialstacksize > 0 ? size_t(initialstacksize) : kInitialStackSize);
  v->_roottable = SQObjectPtr(OT_TABLE, SQTable::Create(ss));
  ss->_registry = SQObjectPtr(OT_TABLE, SQTable::Create(ss));
  ss->_printfunc = DefaultPrint;
  ss->_outofmemory = ss->Str("out of memory");
  sq_register_default_delegates(v);
  sq_registerbaselib(v);
  return v;
}

void sq_close(HSQUIRRELVM v) {
  SQSharedState* ss = v->_ss;
  v->Finalize();
  // The shared state lets go of its own references before FinalizeAll frees the objects, so delete
  // ss is left with none that point to freed memory. An object reference added to the shared state
  // needs its Null here too.
  ss->_registry.Null();
  ss->_outofmemory.Null();
  ss->_table_delegate.Null();
  ss->_array_delegate.Null();
  ss->_string_delegate.Null();
  ss->_number_delegate.Null();
  ss->_closure_delegate.Null();
  ss->_generic_delegate.Null();
  ss->_class_delegate.Null();
  ss->_instance_delegate.Null();
  ss->_generator_delegate.Null();
  ss->_thread_delegate.Null();
  ss->_weakref_delegate.Null();
  for (SQObjectPtr& n : ss->_mmnames) n.Null();
  v->_uiRef--;        // the handle's own reference; the chain pass below frees it
  ss->FinalizeAll();  // breaks the cycles and frees every object, this machine included
  delete ss;
}

void sq_setprintfunc(HSQUIRRELVM v, SQPRINTFUNCTION printfunc) {
  v->_ss->_printfunc = printfunc ? printfunc : DefaultPrint;
}
SQPRINTFUNCTION sq_getprintfunc(HSQUIRRELVM v) { return v->_ss->_printfunc; }
void sq_setforeignptr(HSQUIRRELVM v, SQUserPointer p) { v->_foreignptr = p; }
SQUserPointer sq_getforeignptr(HSQUIRRELVM v) { return v->_foreignptr; }

SQInteger sq_getvmstate(HSQUIRRELVM v) {
  // Tested first, because a suspended machine can still have call frames and would otherwise read
  // as running.
  if (v->_suspended) return SQ_VMSTATE_SUSPENDED;
  return v->_callstack.empty() ? SQ_VMSTATE_IDLE : SQ_VMSTATE_RUNNING;
}

// Changes nothing by itself: a native function suspends the machine by returning this flag as its
// own result.
SQRESULT sq_suspendvm(HSQUIRRELVM) { return SQ_SUSPEND_FLAG; }

SQRESULT sq_wakeupvm(HSQUIRRELVM v, SQBool resumedret, SQBool retval, SQBool raiseerror) {
  if (!v->_suspended) return sq_throwerror(v, "cannot resume a vm that is not running any code");
  SQObjectPtr resumed;
  // The value is taken only if the current frame has one; otherwise the suspended call receives
  // null.
  if (resumedret && v->_top > v->_stackbase) {
    resumed = v->Top();
    v->Pop();
  }
  // Puts the value where the suspended call's result is expected; with a negative target there is
  // no slot to write.
  if (v->_suspend_target >= 0) v->_stack[size_t(v->_suspend_target)] = resumed;
  SQObjectPtr res;
  bool ok = v->Resume(res, raiseerror != 0);
  if (!v->_suspended && v->_callstack.empty()) {
    // The machine is idle again: its stack is cleared.
    while (v->_top > 0) v->_stack[size_t(--v->_top)].Null();
    v->_stackbase = 0;
  }
  if (!ok) return SQ_ERROR;
  // Pushed after the clearing, so that on an idle machine the result is the one value on the
  // stack. A script that suspended again has no result yet, and its stack is left as it is.
  if (retval && !v->_suspended) v->Push(res);
  return SQ_OK;
}

void sq_setcompilererrorhandler(HSQUIRRELVM v, SQCOMPILERERROR f) { v->_ss->_compilererrorhandler = f; }
void sq_notifyallexceptions(HSQUIRRELVM v, SQBool enable) { v->_ss->_notifyallexceptions = enable != 0; }

SQRESULT sq_compilebuffer(HSQUIRRELVM v, const SQChar* s, SQInteger size, const SQChar* sourcename,
                          SQBool raiseerror) {
  SQObjectPtr proto;
  SQCompileError err;
  bool compiled;
  try {
    compiled = sq_compile_source(v->_ss, s, size_t(size < 0 ? 0 : size), sourcename, proto, err);
  } catch (const std::bad_alloc&) {
    compiled = false;
    err.message = "out of memory";
    err.line = err.column = 0;
  }
  if (!compiled) {
    // raiseerror decides only whether the handler is told; the last error is set and SQ_ERROR
    // returned either way.
    if (raiseerror && v->_ss->_compilererrorhandler)
      v->_ss->_compilererrorhandler(v, err.message.c_str(), sourcename ? sourcename : "unknown", err.line,
                                    err.column);
    v->_lasterror = v->_ss->Str(err.message.c_str());
    return SQ_ERROR;
  }
  SQClosure* c = new SQClosure(v->_ss, proto._unVal.pFunctionProto);
  v->Push(SQObjectPtr(OT_CLOSURE, c));
  return SQ_OK;
}

SQInteger sq_gettop(HSQUIRRELVM v) { return v->_top - v->_stackbase; }
void sq_settop(HSQUIRRELVM v, SQInteger newtop) {
  SQInteger top = sq_gettop(v);
  if (top > newtop)
    sq_pop(v, top - newtop);
  else
    while (top++ < newtop) sq_pushnull(v);
}
void sq_pop(HSQUIRRELVM v, SQInteger n) { v->Pop(n); }
void sq_poptop(HSQUIRRELVM v) { v->Pop(1); }
void sq_push(HSQUIRRELVM v, SQInteger idx) {
  // Copied first, since Slot gives a reference into the very stack that Push changes.
  SQObjectPtr o = Slot(v, idx);
  v->Push(o);
}
void sq_remove(HSQUIRRELVM v, SQInteger idx) {
  // Positive indexes count from 1 at the frame base, negative ones back from the top. With base 10
  // and top 14, index 2 is slot 11: slots 12 and 13 move down one and the vacated slot 13 is
  // popped.
  int32_t abs = idx >= 0 ? v->_stackbase + idx - 1 : v->_top + idx;
  for (int32_t i = abs; i < v->_top - 1; ++i) v->_stack[size_t(i)] = std::move(v->_stack[size_t(i + 1)]);
  v->Pop(1);
}
SQInteger sq_cmp(HSQUIRRELVM v) {
  int32_t r = 0;
  v->ObjCmp(Slot(v, -2), Slot(v, -1), r);
  return r;
}

void sq_pushnull(HSQUIRRELVM v) { v->Push(SQObjectPtr()); }
// A null pointer pushes the null value, not an empty string. A negative length means up to the
// terminating zero, so text with zeros inside needs its length given.
void sq_pushstring(HSQUIRRELVM v, const SQChar* s, SQInteger len) {
  if (!s) {
    sq_pushnull(v);
    return;
  }
  v->Push(v->_ss->Str(s, len < 0 ? SQInteger(std::strlen(s)) : len));
}
void sq_pushinteger(HSQUIRRELVM v, SQInteger n) { v->Push(SQObjectPtr(n)); }
void sq_pushfloat(HSQUIRRELVM v, SQFloat f) { v->Push(SQObjectPtr(f)); }
void sq_pushbool(HSQUIRRELVM v, SQBool b) { v->Push(SQObjectPtr(b != 0)); }
void sq_pushuserpointer(HSQUIRRELVM v, SQUserPointer p) { v->Push(SQObjectPtr::UserPointer(p)); }
void sq_newtable(HSQUIRRELVM v) { v->Push(SQObjectPtr(OT_TABLE, SQTable::Create(v->_ss))); }
void sq_newarray(HSQUIRRELVM v, SQInteger size) { v->Push(SQObjectPtr(OT_ARRAY, new SQArray(v->_ss, size))); }

// The top nfreevars values become the closure's outer values in the order they were pushed: for 2,
// slot -2 and then -1. They are copied before the pop removes them, and hold keeps the closure
// referenced until it is on the stack.
void sq_newclosure(HSQUIRRELVM v, SQFUNCTION func, SQUnsignedInteger nfreevars) {
  SQNativeClosure* nc = new SQNativeClosure(v->_ss, func);
  SQObjectPtr hold(OT_NATIVECLOSURE, nc);
  for (SQUnsignedInteger i = 0; i < nfreevars; ++i)
    nc->_outervalues.push_back(Slot(v, -SQInteger(nfreevars) + SQInteger(i)));
  v->Pop(SQInteger(nfreevars));
  v->Push(hold);
}

// Gives one type letter as a bit mask. '.' gives -1, all bits set, which stands for every type; an
// unknown letter gives 0 and so adds no type.
static int32_t TypeMaskOf(char c) {
  switch (c) {
    case 'o': return OT_NULL;
    case 'i': return OT_INTEGER;
    case 'f': return OT_FLOAT;
    case 'n': return OT_INTEGER | OT_FLOAT;
    case 's': return OT_STRING;
    case 't': return OT_TABLE;
    case 'a': return OT_ARRAY;
    case 'u': return OT_USERDATA;
    case 'c': return OT_CLOSURE | OT_NATIVECLOSURE;
    case 'b': return OT_BOOL;
    case 'g': return OT_GENERATOR;
    case 'p': return OT_USERPOINTER;
    case 'v': return OT_THREAD;
    case 'x': return OT_INSTANCE;
    case 'y': return OT_CLASS;
    case 'r': return OT_WEAKREF;
    case '.': return -1;
    default: return 0;
  }
}

// Builds one mask per parameter from the string: "t|y n" gives two entries, table or class, then
// integer or float. Earlier checks are replaced, and a null typemask leaves the count with no type
// checks.
SQRESULT sq_setparamscheck(HSQUIRRELVM v, SQInteger nparamscheck, const SQChar* typemask) {
  SQObjectPtr& o = Slot(v, -1);
  if (o._type != OT_NATIVECLOSURE) return sq_throwerror(v, "native closure expected");
  SQNativeClosure* nc = o._unVal.pNativeClosure;
  nc->_nparamscheck = nparamscheck;
  nc->_typecheck.clear();
  if (typemask) {
    int32_t mask = 0;
    bool any = false;
    for (const char* p = typemask; *p; ++p) {
      if (*p == ' ') continue;
      if (*p == '|') continue;
      int32_t m = TypeMaskOf(*p);
      if (m == -1) {
        mask = -1;
      } else {
        mask = mask == -1 ? -1 : (mask | m);
      }
      any = true;
      // An entry goes on only when '|' directly follows the letter; a space there ends it.
      if (p[1] != '|') {
        nc->_typecheck.push_back(mask);
        mask = 0;
        any = false;
      }
    }
    if (any) nc->_typecheck.push_back(mask);
  }
  return SQ_OK;
}

SQRESULT sq_setnativeclosurename(HSQUIRRELVM v, SQInteger idx, const SQChar* name) {
  SQObjectPtr& o = Slot(v, idx);
  if (o._type != OT_NATIVECLOSURE) return sq_throwerror(v, "the object is not a nativeclosure");
  // sq_stackinfos reports this name for the function's frames.
  o._unVal.pNativeClosure->_name = v->_ss->Str(name);
  return SQ_OK;
}

SQObjectType sq_gettype(HSQUIRRELVM v, SQInteger idx) { return Slot(v, idx)._type; }

SQInteger sq_getsize(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr& o = Slot(v, idx);
  switch (o._type) {
    case OT_STRING: return o._unVal.pString->_len;
    case OT_TABLE: return SQInteger(o._unVal.pTable->_count);
    case OT_ARRAY: return SQInteger(o._unVal.pArray->_values.size());
    // For other types the result is SQ_ERROR rather than a size, with the last error set.
    default: return sq_throwerror(v, "invalid type");
  }
}

// The pointer goes into the string object itself, so it is valid only while something still holds
// the string. A wrong type returns SQ_ERROR without setting the last error.
SQRESULT sq_getstring(HSQUIRRELVM v, SQInteger idx, const SQChar** c) {
  SQObjectPtr& o = Slot(v, idx);
  if (o._type != OT_STRING) return SQ_ERROR;
  *c = o._unVal.pString->_val;
  return SQ_OK;
}
// Types are matched exactly: a float is refused here and an integer by sq_getfloat, with no
// conversion.
SQRESULT sq_getinteger(HSQUIRRELVM v, SQInteger idx, SQInteger* i) {
  SQObjectPtr& o = Slot(v, idx);
  if (o._type != OT_INTEGER) return SQ_ERROR;
  *i = o._unVal.nInteger;
  return SQ_OK;
}
SQRESULT sq_getfloat(HSQUIRRELVM v, SQInteger idx, SQFloat* f) {
  SQObjectPtr& o = Slot(v, idx);
  if (o._type != OT_FLOAT) return SQ_ERROR;
  *f = o._unVal.fFloat;
  return SQ_OK;
}
SQRESULT sq_getbool(HSQUIRRELVM v, SQInteger idx, SQBool* b) {
  SQObjectPtr& o = Slot(v, idx);
  if (o._type != OT_BOOL) return SQ_ERROR;
  *b = o._unVal.nBool;
  return SQ_OK;
}
SQRESULT sq_getuserpointer(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p) {
  SQObjectPtr& o = Slot(v, idx);
  if (o._type != OT_USERPOINTER) return sq_throwerror(v, "wrong type");
  *p = o._unVal.pUserPointer;
  return SQ_OK;
}
// Expects the instance below the class and leaves both on the stack; another pair of types is
// false, not an error.
SQBool sq_instanceof(HSQUIRRELVM v) {
  SQObjectPtr& inst = Slot(v, -2);
  SQObjectPtr& cls = Slot(v, -1);
  if (inst._type != OT_INSTANCE || cls._type != OT_CLASS) return SQFalse;
  return v->InstanceOf(inst, cls) ? SQTrue : SQFalse;
}

void sq_tostring(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr o = Slot(v, idx);
  SQObjectPtr res;
  v->ToString(o, res);
  v->Push(res);
}
void sq_tobool(HSQUIRRELVM v, SQInteger idx, SQBool* b) { *b = sq_isfalse(Slot(v, idx)) ? SQFalse : SQTrue; }

void sq_pushroottable(HSQUIRRELVM v) { v->Push(v->_roottable); }
void sq_pushregistrytable(HSQUIRRELVM v) { v->Push(v->_ss->_registry); }
SQRESULT sq_setroottable(HSQUIRRELVM v) {
  SQObjectPtr o = Slot(v, -1);
  // Null is accepted as well as a table. On a refusal the value stays on the stack.
  if (o._type != OT_TABLE && o._type != OT_NULL) return sq_throwerror(v, "ivalid type");
  v->_roottable = o;
  v->Pop(1);
  return SQ_OK;
}

// Takes key and value from the top two slots, hence the test for three values with the table. They
// are popped whether or not NewSlot succeeds, but stay when the call is refused earlier.
SQRESULT sq_newslot(HSQUIRRELVM v, SQInteger idx, SQBool) {
  SQObjectPtr self = Slot(v, idx);
  if (self._type != OT_TABLE) return sq_throwerror(v, "invalid type");
  if (sq_gettop(v) < 3) return sq_throwerror(v, "not enough params in the stack");
  SQObjectPtr key = Slot(v, -2), val = Slot(v, -1);
  bool ok = v->NewSlot(self, key, val);
  v->Pop(2);
  return ok ? SQ_OK : SQ_ERROR;
}

SQRESULT sq_deleteslot(HSQUIRRELVM v, SQInteger idx, SQBool pushval) {
  SQObjectPtr self = Slot(v, idx);
  SQObjectPtr key = Slot(v, -1);
  SQObjectPtr res;
  v->Pop(1);
  if (!v->DeleteSlot(self, key, res)) return SQ_ERROR;
  if (pushval) v->Push(res);
  return SQ_OK;
}

SQRESULT sq_set(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr self = Slot(v, idx);
  SQObjectPtr key = Slot(v, -2), val = Slot(v, -1);
  bool ok = v->Set(self, key, val);
  v->Pop(2);
  return ok ? SQ_OK : SQ_ERROR;
}

// idx is resolved before the key is popped, so it counts the key: a table right below it is -2.
// The key is consumed on failure too.
SQRESULT sq_get(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr self = Slot(v, idx);
  SQObjectPtr key = Slot(v, -1);
  SQObjectPtr res;
  v->Pop(1);
  if (!v->Get(self, key, res, false, false)) {
    v->RaiseIndexError(key);
    return SQ_ERROR;
  }
  v->Push(res);
  return SQ_OK;
}

SQRESULT sq_rawget(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr self = Slot(v, idx);
  SQObjectPtr key = Slot(v, -1);
  SQObjectPtr res;
  v->Pop(1);
  if (!v->Get(self, key, res, true, false)) return sq_throwerror(v, "the index doesn't exist");
  v->Push(res);
  return SQ_OK;
}

// A table is written directly, without the machine's Set, so the null key has to be refused here.
// Other types take the same path as sq_set. Key and value are popped before the tests and are gone
// on every return.
SQRESULT sq_rawset(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr self = Slot(v, idx);
  SQObjectPtr key = Slot(v, -2), val = Slot(v, -1);
  v->Pop(2);
  if (self._type == OT_TABLE) {
    if (key._type == OT_NULL) return sq_throwerror(v, "null key");
    self._unVal.pTable->NewSlot(key, val);
    return SQ_OK;
  }
  return v->Set(self, key, val) ? SQ_OK : SQ_ERROR;
}

SQRESULT sq_arrayappend(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr self = Slot(v, idx);
  if (self._type != OT_ARRAY) return sq_throwerror(v, "array expected");
  self._unVal.pArray->_values.push_back(Slot(v, -1));
  v->Pop(1);
  return SQ_OK;
}

// One step of a loop: the iterator on top is replaced in place and key and value are pushed above
// it, so the caller pops those two before the next step. The end of the container and a failed
// step both return SQ_ERROR.
SQRESULT sq_next(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr self = Slot(v, idx);
  SQObjectPtr iter = Slot(v, -1);
  SQObjectPtr kv[2];
  bool done;
  if (!v->ForeachStep(self, kv, iter, done)) return SQ_ERROR;
  if (done) return SQ_ERROR;
  Slot(v, -1) = iter;
  v->Push(kv[0]);
  v->Push(kv[1]);
  return SQ_OK;
}

// The closure lies below its params arguments: with 2 it is slot -3 and the arguments begin at
// _top - 2. Arguments are popped on success and on failure, but the closure stays for the caller
// to reuse or pop, with the result pushed above it.
SQRESULT sq_call(HSQUIRRELVM v, SQInteger params, SQBool retval, SQBool raiseerror) {
  SQObjectPtr closure = Slot(v, -(params + 1));
  SQObjectPtr res;
  // Noted before the call, so that an out-of-memory unwind knows the depth to go back to.
  const int32_t depth = int32_t(v->_callstack.size());
  const int32_t nativecalls = v->_nnativecalls;
  bool ok;
  try {
    ok = v->Call(closure, params, v->_top - params, res, raiseerror != 0);
  } catch (const std::bad_alloc&) {
    // Failed before the script ran (a native called directly, the frame or
    // the instance being made): the same error as inside.
    v->UnwindOutOfMemory(depth, nativecalls, raiseerror != 0);
    ok = false;
  }
  // A suspended call still needs its stack, so nothing is popped; sq_wakeupvm carries on from
  // here.
  if (v->_suspended) return SQ_OK;
  v->Pop(params);
  if (!ok) return SQ_ERROR;
  if (retval) v->Push(res);
  return SQ_OK;
}

// Only records the error and clears _errorhandled; no C++ exception is raised for it. The SQ_ERROR
// result lets a function record and fail in one return statement.
SQRESULT sq_throwerror(HSQUIRRELVM v, const SQChar* err) {
  v->_lasterror = v->_ss->Str(err);
  v->_errorhandled = false;
  return SQ_ERROR;
}

void sq_getlasterror(HSQUIRRELVM v) { v->Push(v->_lasterror); }
void sq_reseterror(HSQUIRRELVM v) { v->_lasterror.Null(); }

SQRESULT sq_stackinfos(HSQUIRRELVM v, SQInteger level, SQStackInfos* si) {
  SQInteger n = SQInteger(v->_callstack.size());
  if (level < 0 || level >= n) return SQ_ERROR;
  const SQCallInfo& ci = v->_callstack[size_t(n - 1 - level)];
  si->funcname = "unknown";
  si->source = "NATIVE";
  si->line = -1;
  if (ci._closure._type == OT_CLOSURE) {
    SQFunctionProto* p = ci._closure._unVal.pClosure->Proto();
    if (p->_name._type == OT_STRING) si->funcname = p->_name._unVal.pString->_val;
    if (p->_sourcename._type == OT_STRING) si->source = p->_sourcename._unVal.pString->_val;
    // _ip has already moved past the instruction being run, so the line is looked up for the one
    // before it.
    si->line = p->GetLine(int32_t(ci._ip - p->_code.data()) - 1);
  } else if (ci._closure._type == OT_NATIVECLOSURE) {
    SQNativeClosure* nc = ci._closure._unVal.pNativeClosure;
    if (nc->_name._type == OT_STRING) si->funcname = nc->_name._unVal.pString->_val;
  }
  return SQ_OK;
}

// Walks the variable records backwards and counts only those whose range covers the current
// instruction, so idx 0 is the last listed variable live there. Its value is pushed and its name
// returned; a null result means nothing was pushed.
const SQChar* sq_getlocal(HSQUIRRELVM v, SQUnsignedInteger level, SQUnsignedInteger idx) {
  SQInteger n = SQInteger(v->_callstack.size());
  if (SQInteger(level) >= n) return nullptr;
  const SQCallInfo& ci = v->_callstack[size_t(n - 1 - SQInteger(level))];
  if (ci._closure._type != OT_CLOSURE) return nullptr;
  SQFunctionProto* p = ci._closure._unVal.pClosure->Proto();
  int32_t op = int32_t(ci._ip - p->_code.data()) - 1;
  SQUnsignedInteger count = 0;
  for (auto it = p->_localvars.rbegin(); it != p->_localvars.rend(); ++it) {
    const SQLocalVarInfo& lv = *it;
    if (lv.start_op <= op && lv.end_op >= op) {
      if (count == idx) {
        v->Push(v->_stack[size_t(ci._base + lv.pos)]);
        return lv.name._unVal.pString->_val;
      }
      count++;
    }
  }
  return nullptr;
}

void sq_seterrorhandler(HSQUIRRELVM v) {
  SQObjectPtr o = Slot(v, -1);
  // A value of another type leaves the handler as it was, yet is popped all the same.
  if (o._type == OT_CLOSURE || o._type == OT_NATIVECLOSURE || o._type == OT_NULL) v->_errorhandler = o;
  v->Pop(1);
}

SQInteger sq_collectgarbage(HSQUIRRELVM v) { return v->_ss->CollectCycles(); }

void sq_test_setbudget(HSQUIRRELVM v, int64_t steps) { v->_ss->_budget = steps; }
void sq_test_setmaxstring(HSQUIRRELVM v, size_t bytes) {
  v->_ss->_maxstring = bytes < size_t(INT32_MAX) ? bytes : size_t(INT32_MAX);
}
