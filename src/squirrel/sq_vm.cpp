/*
 * Interprets compiled script functions and carries the services the interpreter leans on: interned
 * strings, cycle collection, operators, member access and calls. Call pushes a frame with
 * StartCall and hands it to Execute, which wraps Run; Run steps through instructions until its
 * entry frame returns, yields, suspends or fails. Operators try a fast path in the loop and
 * otherwise go to methods such as Arith, Get or Set, which may run a metamethod through CallMeta
 * and so nest another Execute. A failure travels as a false result with the value in _lasterror,
 * until a trap takes it or the frames are unwound. Frames, registers, extra arguments and traps
 * live on parallel stacks, so a frame records its bases in them and they must shrink together.
 */
#include "squirrel/sq_vm.h"

#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <new>

// ---- shared state ----

SQSharedState::SQSharedState() : _strbuckets(256, nullptr) {}

SQSharedState::~SQSharedState() = default;

// Finds or makes the one string whose bytes are `a` followed by `bb`; taking two pieces lets
// StringCat join without a temporary buffer. Equal contents give the same pointer, which
// sq_rawequal relies on to compare strings by address. A new string starts with a reference count
// of zero, so the caller has to put the result in an SQObjectPtr.
SQString* SQSharedState::Intern(const char* a, size_t la, const char* bb, size_t lb) {
  // Lengths are 32-bit: a longer result cannot be made, as memory that cannot
  // be had (the sum is checked without overflowing).
  if (la > _maxstring || lb > _maxstring - la) throw std::bad_alloc();
  // The two pieces hash as if they were joined, so "ab" with "c" lands in the same bucket as "abc"
  // with nothing.
  uint32_t h = sq_hashbytes(a, la, bb, lb);
  SQInteger len = SQInteger(la + lb);
  // The mask works as a modulo because the bucket count is a power of two: it starts at 256 and
  // doubles. With 256 buckets a hash of 0x1234 goes to bucket 0x34.
  size_t b = h & (_strbuckets.size() - 1);
  for (SQString* p = _strbuckets[b]; p; p = p->_next)
    if (p->_hash == h && p->_len == len && (la == 0 || std::memcmp(p->_val, a, la) == 0) &&
        (lb == 0 || std::memcmp(p->_val + la, bb, lb) == 0))
      return p;
  // Header, bytes and the closing NUL share one block, with _val pointing just past the header.
  // The bytes need no separate free, but the block must be released by hand, as Unintern does, and
  // not with a plain delete.
  void* mem = ::operator new(sizeof(SQString) + size_t(len) + 1);
  SQString* str = new (mem) SQString();
  str->_ss = this;
  str->_hash = h;
  str->_len = len;
  str->_val = reinterpret_cast<char*>(str + 1);
  if (la) std::memcpy(str->_val, a, la);
  if (lb) std::memcpy(str->_val + la, bb, lb);
  str->_val[len] = '\0';
  str->_next = _strbuckets[b];
  _strbuckets[b] = str;
  // The table doubles once there is more than one string per bucket on average: the 257th string
  // takes it from 256 to 512. Strings are relinked and not moved, so pointers to them stay valid.
  if (++_strcount > _strbuckets.size()) {
    std::vector<SQString*> nb(_strbuckets.size() * 2, nullptr);
    for (SQString* head : _strbuckets) {
      while (head) {
        SQString* next = head->_next;
        // The stored hash spares rereading the bytes. A hash of 0x134 sat in bucket 0x34 of 256
        // and moves to bucket 0x134 of 512.
        size_t nbk = head->_hash & (nb.size() - 1);
        head->_next = nb[nbk];
        nb[nbk] = head;
        head = next;
      }
    }
    _strbuckets.swap(nb);
  }
  return str;
}

// Unlinks a string from its bucket and frees it. The string must still be in the table, since the
// walk stops at nothing but `s`, and its _hash must be unchanged or the wrong bucket is searched.
void SQSharedState::Unintern(SQString* s) {
  size_t b = s->_hash & (_strbuckets.size() - 1);
  SQString** pp = &_strbuckets[b];
  while (*pp != s) pp = &(*pp)->_next;
  *pp = s->_next;
  _strcount--;
  // The object was built with placement new, so its destructor is called explicitly; through
  // SQRefCounted it also clears a weak reference that still points here. The raw block is freed
  // after that.
  s->~SQString();
  ::operator delete(s);
}

// Makes the objects in the chain drop what they hold, which breaks cycles that counting alone
// would never free. The chain is copied to a vector first because releasing objects changes the
// links being walked.
void SQSharedState::FinalizeAll() {
  std::vector<SQCollectable*> all;
  for (SQCollectable* c = _gcchain; c; c = c->_gcnext) all.push_back(c);
  // The extra reference pins the objects while their neighbours are finalized. Without it,
  // finalizing one could delete another that the vector still points to.
  for (SQCollectable* c : all) c->_uiRef++;
  for (SQCollectable* c : all) c->Finalize();
  // An object keeps its own pin until its turn here, so releasing an earlier one cannot free a
  // later one. Those with outside references survive, emptied.
  for (SQCollectable* c : all)
    if (--c->_uiRef == 0) c->Release();
}

namespace {

// Visitor of the first pass: takes one off the child's scratch count per reference found inside
// the graph. What remains afterwards is the number of references from outside.
void GcUnref(SQCollectable* c, void*) { c->_gcrefs--; }

// Visitor of the marking pass. The early return on a marked object queues it once at most, which
// is what makes the walk end on a cycle.
void GcMark(SQCollectable* c, void* ud) {
  if (c->_gcmark) return;
  c->_gcmark = true;
  static_cast<std::vector<SQCollectable*>*>(ud)->push_back(c);
}

}  // namespace

// Returns how many objects were found to be garbage. It works on scratch counts and leaves the
// real ones alone until the garbage is known, so live objects come out unchanged.
int32_t SQSharedState::CollectCycles() {
  // Trial deletion: references from outside the object graph (the host, the
  // shared state, C++ locals of running natives) keep an object and everything
  // it reaches alive; whatever is left is only held by cycles.
  std::vector<SQCollectable*> all;
  for (SQCollectable* c = _gcchain; c; c = c->_gcnext) {
    c->_gcrefs = c->_uiRef;
    c->_gcmark = false;
    all.push_back(c);
  }
  // Two tables that hold just each other have a count of 1 and drop to 0 here. If a C++ local
  // holds the first as well, it starts at 2 and keeps 1; it is then a root, and the second is
  // saved by being reachable from it.
  for (SQCollectable* c : all) c->EnumChildren(GcUnref, nullptr);
  std::vector<SQCollectable*> work;
  for (SQCollectable* c : all)
    if (c->_gcrefs > 0) GcMark(c, &work);
  // Spreads the marks with an explicit work list instead of recursion, so a long chain of objects
  // does not use up the C stack.
  while (!work.empty()) {
    SQCollectable* c = work.back();
    work.pop_back();
    c->EnumChildren(GcMark, &work);
  }
  std::vector<SQCollectable*> garbage;
  for (SQCollectable* c : all)
    if (!c->_gcmark) garbage.push_back(c);
  // Pinned for the same reason as in FinalizeAll: finalizing one member of a cycle drops
  // references to the others, which are still to be visited.
  for (SQCollectable* c : garbage) c->_uiRef++;
  for (SQCollectable* c : garbage) c->Finalize();
  for (SQCollectable* c : garbage)
    if (--c->_uiRef == 0) c->Release();
  return int32_t(garbage.size());
}

// ---- machine ----

SQVM::SQVM(SQSharedState* ss) : SQCollectable(ss) {}

SQVM::~SQVM() = default;

// Drops what the machine holds so that it can no longer keep a cycle alive. Swapping with an empty
// vector gives back the storage too, and the two stack indices go to zero because Free leaves no
// slots for them to refer to.
void SQVM::Finalize() {
  _callstack.clear();
  _etraps.clear();
  std::vector<SQObjectPtr>().swap(_vargsstack);
  _stack.Free();
  _top = _stackbase = 0;
  _roottable.Null();
  _lasterror.Null();
  _errorhandler.Null();
}

// Reports references to the cycle collector. The value stack is walked over its whole constructed
// size and not just up to _top, because slots above _top can still hold counted references. A
// reference left out would look like one from outside and keep its target alive.
void SQVM::EnumChildren(Visitor fn, void* ud) {
  for (int32_t i = 0; i < int32_t(_stack.size()); ++i) sq_visit(_stack[size_t(i)], fn, ud);
  for (const SQCallInfo& ci : _callstack) sq_visit(ci._closure, fn, ud);
  for (const SQObjectPtr& o : _vargsstack) sq_visit(o, fn, ud);
  sq_visit(_roottable, fn, ud);
  sq_visit(_lasterror, fn, ud);
  sq_visit(_errorhandler, fn, ud);
  sq_visit(_suspendvalue, fn, ud);
}

// Makes `newtop` slots and the margin usable, or raises: a newtop of 1000 asks for 1064 slots.
bool SQVM::GrowStackSlow(int32_t newtop) {
  // The margin leaves room for what a native pushes without checking.
  size_t need = size_t(newtop) + 64;
  // While the error handler runs the limit is raised by a reserve, so the handler of a stack
  // overflow has room to work in. CallDepthExceeded does the same for frames.
  size_t limit = kMaxStackSlots + (_inerrorhandler ? kStackReserve : 0);
  if (need > limit || !_stack.Ensure(need)) return Raise("stack overflow");
  return true;
}

// Meant to be asked before a frame is pushed: it answers true once kMaxCallDepth frames exist, so
// outside the error handler the next one is refused.
bool SQVM::CallDepthExceeded() const {
  return _callstack.size() >= kMaxCallDepth + (_inerrorhandler ? kCallDepthReserve : 0);
}

// Formats the message into _lasterror and returns false, so that callers can write `return
// Raise(...)`. Text past 511 bytes is cut. Clearing _errorhandled marks this as a new error that
// the handler has not seen yet.
bool SQVM::Raise(const char* fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  _lasterror = _ss->Str(buf);
  _errorhandled = false;
  return false;
}

// Gives the text of a key for error messages, replacing what `out` held. It runs no metamethod, so
// it cannot raise a second error while one is being built; types other than strings and numbers
// show just their type name.
void SQVM::PrintObjVal(const SQObjectPtr& o, std::string& out) {
  char buf[64];
  switch (o._type) {
    case OT_STRING: out.assign(o._unVal.pString->_val, size_t(o._unVal.pString->_len)); return;
    case OT_INTEGER: std::snprintf(buf, sizeof buf, "%d", o._unVal.nInteger); break;
    case OT_FLOAT: std::snprintf(buf, sizeof buf, "%.14g", double(o._unVal.fFloat)); break;
    default: std::snprintf(buf, sizeof buf, "%s", sq_typename(o._type)); break;
  }
  out = buf;
}

// Long string keys are cut to 50 bytes, which keeps the message well inside the buffer of Raise.
bool SQVM::RaiseIndexError(const SQObjectPtr& key) {
  std::string s;
  PrintObjVal(key, s);
  if (s.size() > 50) s.resize(50);
  return Raise("the index '%s' does not exist", s.c_str());
}

// Calls the script's error handler with the root table as `this` and the error as its argument;
// without a callable handler it does nothing. _lasterror and the flags are put back afterwards,
// because running the handler can overwrite them while the caller still has the original error to
// pass on.
void SQVM::CallErrorHandler(const SQObjectPtr& error) {
  if (_errorhandler._type != OT_CLOSURE && _errorhandler._type != OT_NATIVECLOSURE) return;
  SQObjectPtr saved = _lasterror;
  // A counted copy, so the handler stays alive even if it installs another one while it runs.
  SQObjectPtr handler = _errorhandler;
  bool wasInHandler = _inerrorhandler;
  _inerrorhandler = true;  // an overflow's handler runs in the reserve
  if (!GrowStack(_top + 3)) {
    _inerrorhandler = wasInHandler;
    _lasterror = saved;
    return;
  }
  // With _top at 10 the three pushes fill slots 10 to 12. The call then gets base 11, where the
  // root table sits as `this`, and a count of 2.
  Push(handler);
  Push(_roottable);
  Push(error);
  SQObjectPtr dummy;
  bool wasHandled = _errorhandled;
  _errorhandled = true;
  const int32_t depth = int32_t(_callstack.size());
  const int32_t nativecalls = _nnativecalls;
  try {
    // raiseerror is false here, so an error in the handler does not bring this call back into the
    // handler.
    Call(handler, 2, _top - 2, dummy, false);
  } catch (const std::bad_alloc&) {
    // A native handler ran out of memory: the error goes unreported.
    _nnativecalls = nativecalls;
    while (int32_t(_callstack.size()) > depth) PopFrame();
  }
  Pop(3);
  _errorhandled = wasHandled;
  _inerrorhandler = wasInHandler;
  _lasterror = saved;
}

// Looks a metamethod up without running it. A table is asked through its delegates and not in its
// own slots, so a table without a delegate has none. An instance is asked in its class members,
// which already include inherited ones. `res` is written on a hit and left alone otherwise.
bool SQVM::GetMetaMethod(const SQObjectPtr& o, SQMetaMethod mm, SQObjectPtr& res) {
  const SQObjectPtr& name = _ss->_mmnames[mm];
  if (o._type == OT_TABLE) {
    for (SQTable* t = o._unVal.pTable->_delegate; t; t = t->_delegate)
      if (t->Get(name, res)) return true;
    return false;
  }
  if (o._type == OT_INSTANCE) return o._unVal.pInstance->Class()->_members->Get(name, res);
  return false;
}

// Calls a metamethod from C++ on top of the current stack. With _top at 10, `fn` goes to slot 10,
// `self` to 11 and the arguments from 12 on, and the call gets base 11. `args` may point at
// registers, since growing the stack does not move them.
bool SQVM::CallMeta(const SQObjectPtr& fn, const SQObjectPtr& self, const SQObjectPtr* args, int32_t nargs,
                    SQObjectPtr& res) {
  int32_t base = _top;
  if (!GrowStack(base + nargs + 2)) return false;
  Push(fn);
  Push(self);
  for (int32_t i = 0; i < nargs; ++i) Push(args[i]);
  // A nonzero count makes CallNative refuse a suspension. The C++ frame of this call could not be
  // re-entered later, so nothing beneath it may suspend.
  _nnativecalls++;  // no suspension inside
  bool ok = Call(fn, nargs + 1, base + 1, res, false);
  // An out-of-memory exception skips this decrement; Execute makes up for it by restoring the
  // count it saved on entry.
  _nnativecalls--;
  while (_top > base) _stack[size_t(--_top)].Null();
  return ok;
}

// A metamethod decides the name just when it succeeds and gives a string. Any other outcome falls
// back to the built-in type name, so the caller has no failure to handle.
SQObjectPtr SQVM::TypeOf(const SQObjectPtr& o) {
  SQObjectPtr mm, res;
  if (GetMetaMethod(o, MT_TYPEOF, mm) && CallMeta(mm, o, nullptr, 0, res) && res._type == OT_STRING) return res;
  return _ss->Str(sq_typename(o._type));
}

// Converts a value to a string object for concatenation and the like. It returns false just when a
// metamethod fails, with that error pending.
bool SQVM::ToString(const SQObjectPtr& o, SQObjectPtr& res) {
  char buf[64];
  switch (o._type) {
    case OT_STRING: res = o; return true;
    case OT_INTEGER: std::snprintf(buf, sizeof buf, "%d", o._unVal.nInteger); break;
    // Six significant digits: 3.0 becomes "3" and 1234567.0 becomes "1.23457e+06".
    case OT_FLOAT: std::snprintf(buf, sizeof buf, "%g", double(o._unVal.fFloat)); break;
    case OT_BOOL: std::snprintf(buf, sizeof buf, "%s", o._unVal.nBool ? "true" : "false"); break;
    case OT_NULL: std::snprintf(buf, sizeof buf, "null"); break;
    case OT_TABLE:
    case OT_INSTANCE: {
      SQObjectPtr mm;
      if (GetMetaMethod(o, MT_TOSTRING, mm)) {
        // A metamethod that fails ends the conversion. One that succeeds but gives something other
        // than a string is passed over, and the type and address form below is used.
        if (!CallMeta(mm, o, nullptr, 0, res)) return false;
        if (res._type == OT_STRING) return true;
      }
    }
      [[fallthrough]];
    default:
      std::snprintf(buf, sizeof buf, "(%s : 0x%08X)", sq_typename(o._type),
                    unsigned(reinterpret_cast<uintptr_t>(o._unVal.pRef)));
      break;
  }
  res = _ss->Str(buf);
  return true;
}

// `sa` and `sb` own both texts, so the operands may be changed or released by a metamethod, or be
// the same register as `dest`, without harm.
bool SQVM::StringCat(const SQObjectPtr& a, const SQObjectPtr& b, SQObjectPtr& dest) {
  SQObjectPtr sa, sb;
  if (!ToString(a, sa) || !ToString(b, sb)) return false;
  SQString* x = sa._unVal.pString;
  SQString* y = sb._unVal.pString;
  // The step budget is charged before the memory is taken: joining 100 and 60 bytes costs 160 / 64
  // = 2 steps, and a result under 64 bytes costs none. The sum is made in 64 bits because two
  // 32-bit lengths can exceed 32 bits.
  if (!Spend((int64_t(x->_len) + y->_len) / 64)) return false;
  dest = SQObjectPtr(OT_STRING, _ss->Intern(x->_val, size_t(x->_len), y->_val, size_t(y->_len)));
  return true;
}

// Full form of + - * / and %, tried in order: two integers, two numbers, string joining, the left
// operand's metamethod, then an error. `dest` may be the same register as an operand, so it is
// written after the result is complete.
bool SQVM::Arith(int op, SQObjectPtr& dest, const SQObjectPtr& a, const SQObjectPtr& b) {
  if (a._type == OT_INTEGER && b._type == OT_INTEGER) {
    // The work is done unsigned because signed overflow is undefined in C++. Results wrap:
    // 2147483647 + 1 gives -2147483648.
    uint32_t x = uint32_t(a._unVal.nInteger), y = uint32_t(b._unVal.nInteger);
    SQInteger r;
    switch (op) {
      case OP_ADD: r = SQInteger(x + y); break;
      case OP_SUB: r = SQInteger(x - y); break;
      case OP_MUL: r = SQInteger(x * y); break;
      case OP_DIV:
        if (y == 0) return Raise("division by zero");
        // INT_MIN / -1 overflows: the result wraps instead of trapping.
        if (a._unVal.nInteger == INT_MIN && b._unVal.nInteger == -1)
          r = INT_MIN;
        else
          r = a._unVal.nInteger / b._unVal.nInteger;
        break;
      default:
        if (y == 0) return Raise("modulo by zero");
        // Every remainder by -1 is 0, and answering it directly avoids INT_MIN % -1, which
        // overflows like the division. Other remainders follow the sign of the left operand: -7 %
        // 3 is -1.
        if (b._unVal.nInteger == -1)
          r = 0;
        else
          r = a._unVal.nInteger % b._unVal.nInteger;
        break;
    }
    dest.SetInt(r);
    return true;
  }
  // One float makes the whole operation a float one: 7 / 2.0 is 3.5, while 7 / 2 took the branch
  // above and gave 3. There is no zero check here, as float division yields an infinity or NaN
  // instead of trapping.
  if (sq_isnumeric(a) && sq_isnumeric(b)) {
    SQFloat x = sq_tofloat(a), y = sq_tofloat(b), r;
    switch (op) {
      case OP_ADD: r = x + y; break;
      case OP_SUB: r = x - y; break;
      case OP_MUL: r = x * y; break;
      case OP_DIV: r = x / y; break;
      default: r = std::fmod(x, y); break;
    }
    dest.SetFloat(r);
    return true;
  }
  // One string operand is enough, on either side: 1 + "a" gives "1a". This comes before
  // metamethods, so a table plus a string joins their texts and does not ask for MT_ADD.
  if (op == OP_ADD && (a._type == OT_STRING || b._type == OT_STRING)) {
    SQObjectPtr res;
    if (!StringCat(a, b, res)) return false;
    dest = std::move(res);
    return true;
  }
  SQMetaMethod mmid = op == OP_ADD ? MT_ADD : op == OP_SUB ? MT_SUB : op == OP_MUL ? MT_MUL : op == OP_DIV ? MT_DIV : MT_MODULO;
  SQObjectPtr mm;
  // Just the left operand is asked for a metamethod; an object on the right of a number ends in
  // the error below.
  if (GetMetaMethod(a, mmid, mm)) {
    SQObjectPtr res;
    if (!CallMeta(mm, a, &b, 1, res)) return false;
    dest = std::move(res);
    return true;
  }
  char c = op == OP_ADD ? '+' : op == OP_SUB ? '-' : op == OP_MUL ? '*' : op == OP_DIV ? '/' : '%';
  return Raise("arith op %c on between '%s' and '%s'", c, sq_typename(a._type), sq_typename(b._type));
}

// General form behind OP_JCMP and OP_FORLOOP when the operands are not both integers. Equality
// cannot fail, while ordering can, through ObjCmp. Comparing with `op == OP_EQ` flips the answer
// for OP_NE.
bool SQVM::Compare(int op, const SQObjectPtr& x, const SQObjectPtr& y, bool& cond) {
  if (op == OP_EQ || op == OP_NE) {
    cond = IsEqual(x, y) == (op == OP_EQ);
    return true;
  }
  int32_t r;
  if (!ObjCmp(x, y, r)) return false;
  switch (op) {
    case OP_LT: cond = r < 0; break;
    case OP_LE: cond = r <= 0; break;
    case OP_GT: cond = r > 0; break;
    default: cond = r >= 0; break;
  }
  return true;
}

// Values of one type compare as table keys do; an integer and a float compare by value, so 1 ==
// 1.0 holds here although the two are different table keys. No metamethod is consulted.
bool SQVM::IsEqual(const SQObjectPtr& a, const SQObjectPtr& b) {
  if (a._type == b._type) return sq_rawequal(a, b);
  if (sq_isnumeric(a) && sq_isnumeric(b)) return sq_tofloat(a) == sq_tofloat(b);
  return false;
}

// Three-way order: `res` is negative, zero or positive. It returns false with an error pending
// when the values have no order or a metamethod fails.
bool SQVM::ObjCmp(const SQObjectPtr& a, const SQObjectPtr& b, int32_t& res) {
  if (a._type == OT_INTEGER && b._type == OT_INTEGER) {
    res = a._unVal.nInteger == b._unVal.nInteger ? 0 : (a._unVal.nInteger < b._unVal.nInteger ? -1 : 1);
    return true;
  }
  if (sq_isnumeric(a) && sq_isnumeric(b)) {
    SQFloat x = sq_tofloat(a), y = sq_tofloat(b);
    res = x == y ? 0 : (x < y ? -1 : 1);
    return true;
  }
  if (a._type == b._type) {
    switch (a._type) {
      case OT_STRING: {
        int c = std::strcmp(a._unVal.pString->_val, b._unVal.pString->_val);
        res = c == 0 ? 0 : (c < 0 ? -1 : 1);
        return true;
      }
      case OT_NULL: res = 0; return true;
      case OT_BOOL:
        res = a._unVal.nBool == b._unVal.nBool ? 0 : (a._unVal.nBool < b._unVal.nBool ? -1 : 1);
        return true;
      case OT_TABLE:
      case OT_INSTANCE: {
        SQObjectPtr mm;
        if (GetMetaMethod(a, MT_CMP, mm)) {
          SQObjectPtr r;
          if (!CallMeta(mm, a, &b, 1, r)) return false;
          if (r._type != OT_INTEGER) return Raise("_cmp must return an integer");
          // The script's integer is passed on as it is and need not be -1, 0 or 1. Callers test
          // its sign, and OP_CMP3 hands it to the script unchanged.
          res = r._unVal.nInteger;
          return true;
        }
      }
        [[fallthrough]];
      default:
        // Objects without a comparison of their own are ordered by address: 0 means the same
        // object, and the order between two different ones carries no meaning.
        res = a._unVal.pRef == b._unVal.pRef ? 0 : (a._unVal.pRef < b._unVal.pRef ? -1 : 1);
        return true;
    }
  }
  // Reached by values of different types, other than an integer with a float. Thus null < 1
  // raises, while null == 1 is simply false because equality does not come this way.
  return Raise("comparison between '%s' and '%s'", sq_typename(a._type), sq_typename(b._type));
}

// Chooses the shared table that holds the built-in methods of a type. Integers, floats and
// booleans share one; types without their own, null included, get the generic one.
static const SQObjectPtr& DefaultDelegate(SQSharedState* ss, SQObjectType t) {
  switch (t) {
    case OT_TABLE: return ss->_table_delegate;
    case OT_ARRAY: return ss->_array_delegate;
    case OT_STRING: return ss->_string_delegate;
    case OT_INTEGER:
    case OT_FLOAT:
    case OT_BOOL: return ss->_number_delegate;
    case OT_CLOSURE:
    case OT_NATIVECLOSURE: return ss->_closure_delegate;
    case OT_CLASS: return ss->_class_delegate;
    case OT_INSTANCE: return ss->_instance_delegate;
    case OT_GENERATOR: return ss->_generator_delegate;
    case OT_THREAD: return ss->_thread_delegate;
    case OT_WEAKREF: return ss->_weakref_delegate;
    default: return ss->_generic_delegate;
  }
}

// Reads a member, trying the object's own contents, then the built-in methods of its type, then
// MT_GET, then the root table if `root` is set. `raw` skips the middle two and the delegates. A
// plain miss returns false without raising, so the caller decides whether that is an error;
// `_getraised` tells it apart from a metamethod that failed.
bool SQVM::Get(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& dest, bool raw, bool root) {
  _getraised = false;
  switch (self._type) {
    case OT_TABLE: {
      // A raw lookup ends after the table itself, an ordinary one goes on through the chain of
      // delegates.
      for (SQTable* t = self._unVal.pTable; t; t = raw ? nullptr : t->_delegate) {
        if (SQTable::Node* n = t->Find(key)) {
          dest = n->val;
          return true;
        }
      }
      break;
    }
    case OT_INSTANCE: {
      SQInstance* inst = self._unVal.pInstance;
      // The instance's own values come first, so they hide class members of the same name.
      if (inst->_values->Get(key, dest)) return true;
      if (inst->Class()->_members->Get(key, dest)) return true;
      break;
    }
    case OT_CLASS:
      if (self._unVal.pClass->_members->Get(key, dest)) return true;
      break;
    case OT_ARRAY:
      if (sq_isnumeric(key)) {
        // A float index is truncated, so 1.9 reads element 1. The sign is tested before the cast
        // to size_t, which would turn a negative index into a huge one.
        SQInteger idx = sq_tointeger(key);
        std::vector<SQObjectPtr>& v = self._unVal.pArray->_values;
        if (idx >= 0 && size_t(idx) < v.size()) {
          dest = v[size_t(idx)];
          return true;
        }
        // A numeric key outside the array is a final miss: neither the built-in methods nor the
        // root table are asked. Strings behave the same below.
        return false;
      }
      break;
    case OT_STRING:
      if (sq_isnumeric(key)) {
        SQInteger idx = sq_tointeger(key);
        SQString* s = self._unVal.pString;
        if (idx >= 0 && idx < s->_len) {
          // Bytes are read as signed, so 0xE9 comes out as -23. ForeachStep gives the same values.
          dest.SetInt(SQInteger(static_cast<signed char>(s->_val[idx])));
          return true;
        }
        return false;
      }
      break;
    default:
      break;
  }
  if (!raw) {
    const SQObjectPtr& dd = DefaultDelegate(_ss, self._type);
    // Built-in methods are looked up before MT_GET, so that metamethod is not asked for their
    // names.
    if (dd._type == OT_TABLE && dd._unVal.pTable->Get(key, dest)) return true;
    SQObjectPtr mm;
    // Once MT_GET exists its answer is final, be it a value or an error; the root table below is
    // then not consulted.
    if ((self._type == OT_TABLE || self._type == OT_INSTANCE) && GetMetaMethod(self, MT_GET, mm)) {
      SQObjectPtr res;
      if (!CallMeta(mm, self, &key, 1, res)) {
        _getraised = true;
        return false;
      }
      dest = std::move(res);
      return true;
    }
  }
  if (root && _roottable._type == OT_TABLE && _roottable._unVal.pTable->Get(key, dest)) return true;
  return false;
}

bool SQVM::GetOrRaise(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& dest, bool root) {
  if (Get(self, key, dest, false, root)) return true;
  // A failed metamethod has already left its own error, which a message about a missing index
  // would overwrite.
  if (!_getraised) RaiseIndexError(key);
  return false;
}

// Assigns to a slot that already exists; creating one is the work of NewSlot. When no slot is
// found, tables and instances get a chance through MT_SET, whose result is dropped, and otherwise
// the index error is raised.
bool SQVM::Set(const SQObjectPtr& self, const SQObjectPtr& key, const SQObjectPtr& val) {
  switch (self._type) {
    case OT_TABLE:
      // The first table in the delegate chain that has the key receives the value, so an
      // assignment can change a shared delegate and not the table it was written on.
      for (SQTable* t = self._unVal.pTable; t; t = t->_delegate)
        if (t->Set(key, val)) return true;
      break;
    case OT_INSTANCE:
      // Just the per-instance values can be assigned this way. A method or static member of the
      // class is not found here and goes on to MT_SET or the error.
      if (self._unVal.pInstance->_values->Set(key, val)) return true;
      break;
    case OT_CLASS:
      if (self._unVal.pClass->_members->Set(key, val)) return true;
      return RaiseIndexError(key);
    case OT_ARRAY:
      if (sq_isnumeric(key)) {
        SQInteger idx = sq_tointeger(key);
        std::vector<SQObjectPtr>& v = self._unVal.pArray->_values;
        if (idx >= 0 && size_t(idx) < v.size()) {
          v[size_t(idx)] = val;
          return true;
        }
      }
      return RaiseIndexError(key);
    default:
      return Raise("trying to set '%s'", sq_typename(self._type));
  }
  SQObjectPtr mm;
  if (GetMetaMethod(self, MT_SET, mm)) {
    SQObjectPtr args[2] = {key, val}, res;
    return CallMeta(mm, self, args, 2, res);
  }
  return RaiseIndexError(key);
}

bool SQVM::NewSlot(const SQObjectPtr& self, const SQObjectPtr& key, const SQObjectPtr& val) {
  // A null key is how SQTable marks a free or removed node, so storing one would corrupt the
  // table's bookkeeping.
  if (key._type == OT_NULL) return Raise("null cannot be used as index");
  switch (self._type) {
    case OT_TABLE: {
      SQTable* t = self._unVal.pTable;
      SQObjectPtr mm;
      // The metamethod is asked when the key is new to the table itself, and it then replaces the
      // store below entirely. An existing key is overwritten directly.
      if (t->_delegate && !t->Find(key) && GetMetaMethod(self, MT_NEWSLOT, mm)) {
        SQObjectPtr args[2] = {key, val}, res;
        return CallMeta(mm, self, args, 2, res);
      }
      t->NewSlot(key, val);
      return true;
    }
    case OT_CLASS:
      return ClassNewSlot(self._unVal.pClass, key, val, false);
    case OT_INSTANCE:
      return Raise("class instances do not support the new slot operator");
    default:
      return Raise("indexing %s with %s", sq_typename(self._type), sq_typename(key._type));
  }
}

// Adds a member to a class that has no instances yet; CreateInstance sets the lock. _members
// receives every slot, while _fields holds just the names that become values of each instance.
bool SQVM::ClassNewSlot(SQClass* c, const SQObjectPtr& key, const SQObjectPtr& val, bool isstatic) {
  if (c->_locked) return Raise("trying to modify a class that has already been instantiated");
  if (key._type == OT_NULL) return Raise("null cannot be used as index");
  c->_members->NewSlot(key, val);
  if (val._type == OT_CLOSURE) {
    SQClosure* cl = val._unVal.pClosure;
    // The first class to receive a closure becomes its defining class, which OP_GETBASE uses.
    // Inheritance copies slots without coming through here, so an inherited method keeps the class
    // that declared it.
    if (cl->_defclass._type == OT_NULL) cl->_defclass = SQObjectPtr(OT_CLASS, c);
  }
  // A plain `x = 5` goes into both tables; a function or a static goes into _members alone. The
  // removal matters when a class redeclares an inherited value as a method or static: the copied
  // field has to go.
  if (!isstatic && val._type != OT_CLOSURE && val._type != OT_NATIVECLOSURE)
    c->_fields->NewSlot(key, val);
  else
    c->_fields->Remove(key);
  return true;
}

// Removes a slot and hands its value back in `res`. The value is copied out first, since removal
// would otherwise drop what may be its last reference. MT_DELSLOT is asked just when the table
// itself lacks the key.
bool SQVM::DeleteSlot(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& res) {
  if (self._type != OT_TABLE) return Raise("cannot delete a slot from %s", sq_typename(self._type));
  SQTable* t = self._unVal.pTable;
  SQObjectPtr val;
  if (!t->Get(key, val)) {
    SQObjectPtr mm;
    if (GetMetaMethod(self, MT_DELSLOT, mm)) return CallMeta(mm, self, &key, 1, res);
    return RaiseIndexError(key);
  }
  t->Remove(key);
  res = std::move(val);
  return true;
}

// Makes a shallow copy: nested tables and arrays are shared with the original. Immutable values
// are returned as they are, and `dest` is written after everything has succeeded.
bool SQVM::Clone(const SQObjectPtr& self, SQObjectPtr& dest) {
  switch (self._type) {
    case OT_TABLE:
    case OT_INSTANCE: {
      SQObjectPtr copy;
      if (self._type == OT_TABLE) {
        copy = SQObjectPtr(OT_TABLE, self._unVal.pTable->Clone());
      } else {
        SQInstance* src = self._unVal.pInstance;
        // The copy is built without running the constructor; its values are then overwritten with
        // those of the source.
        SQInstance* inst = new SQInstance(_ss, src->Class());
        copy = SQObjectPtr(OT_INSTANCE, inst);
        for (int32_t i = src->_values->Next(0); i >= 0; i = src->_values->Next(i + 1))
          inst->_values->NewSlot(src->_values->_nodes[i].key, src->_values->_nodes[i].val);
      }
      SQObjectPtr mm, res;
      // The hook runs on the finished copy with the original as argument. Its result is ignored,
      // but its failure makes the clone fail.
      if (GetMetaMethod(copy, MT_CLONED, mm) && !CallMeta(mm, copy, &self, 1, res)) return false;
      dest = std::move(copy);
      return true;
    }
    case OT_ARRAY: {
      SQArray* a = new SQArray(_ss);
      a->_values = self._unVal.pArray->_values;
      dest = SQObjectPtr(OT_ARRAY, a);
      return true;
    }
    case OT_NULL: case OT_INTEGER: case OT_FLOAT: case OT_BOOL: case OT_STRING: case OT_USERPOINTER:
      dest = self;
      return true;
    default:
      return Raise("cannot clone %s", sq_typename(self._type));
  }
}

// `iter` holds the node index to look at next, and anything but an integer means the start. With
// nodes 2 and 5 in use, the steps give 2 and store 3, give 5 and store 6, then report the end.
static bool IterateTable(SQTable* t, SQObjectPtr* kv, SQObjectPtr& iter, bool& done) {
  int32_t idx = iter._type == OT_INTEGER ? iter._unVal.nInteger : 0;
  int32_t n = t->Next(idx);
  if (n < 0) {
    done = true;
    return true;
  }
  kv[0] = t->_nodes[n].key;
  kv[1] = t->_nodes[n].val;
  iter.SetInt(n + 1);
  return true;
}

// Performs one step of a foreach. `kv` points to two adjacent registers for key and value, which
// stay untouched when `done` is set, and `iter` carries the state between steps.
bool SQVM::ForeachStep(SQObjectPtr& container, SQObjectPtr* kv, SQObjectPtr& iter, bool& done) {
  int32_t idx = iter._type == OT_INTEGER ? iter._unVal.nInteger : 0;
  done = false;
  switch (container._type) {
    case OT_TABLE:
    case OT_INSTANCE: {
      SQObjectPtr mm;
      // A custom iterator receives the previous key, null on the first step, and answers with the
      // next key or null to end. Here `iter` holds a key and not an index, and the value comes
      // from an ordinary lookup that may raise.
      if (GetMetaMethod(container, MT_NEXTI, mm)) {
        SQObjectPtr obj = container, prev = iter, key;
        if (!CallMeta(mm, obj, &prev, 1, key)) return false;
        if (key._type == OT_NULL) {
          done = true;
          return true;
        }
        SQObjectPtr val;
        if (!GetOrRaise(obj, key, val, false)) return false;
        kv[0] = key;
        kv[1] = val;
        iter = key;
        return true;
      }
      SQTable* t = container._type == OT_TABLE ? container._unVal.pTable : container._unVal.pInstance->_values;
      return IterateTable(t, kv, iter, done);
    }
    case OT_CLASS:
      return IterateTable(container._unVal.pClass->_members, kv, iter, done);
    case OT_ARRAY: {
      std::vector<SQObjectPtr>& v = container._unVal.pArray->_values;
      // The size is checked again on every step, so the loop body may shrink or extend the array.
      if (size_t(idx) >= v.size()) {
        done = true;
        return true;
      }
      kv[0].SetInt(idx);
      kv[1] = v[size_t(idx)];
      iter.SetInt(idx + 1);
      return true;
    }
    case OT_STRING: {
      SQString* s = container._unVal.pString;
      if (idx >= s->_len) {
        done = true;
        return true;
      }
      kv[0].SetInt(idx);
      kv[1].SetInt(SQInteger(static_cast<signed char>(s->_val[idx])));
      iter.SetInt(idx + 1);
      return true;
    }
    case OT_GENERATOR: {
      // This copy keeps the generator alive while its body runs, even if the body overwrites the
      // register it came from.
      SQObjectPtr gen = container;
      SQGenerator* g = gen._unVal.pGenerator;
      if (g->_state == SQGenerator::eDead) {
        done = true;
        return true;
      }
      SQObjectPtr val;
      if (!ResumeGenerator(g, val)) return false;
      // A generator that finished during this step has no further item, so the value it returned
      // is dropped. Keys just count the yields from 0.
      if (g->_state == SQGenerator::eDead) {
        done = true;
        return true;
      }
      kv[0].SetInt(idx);
      kv[1] = val;
      iter.SetInt(idx + 1);
      return true;
    }
    default:
      return Raise("cannot iterate %s", sq_typename(container._type));
  }
}

// Walks from the instance's class up through its bases. The caller must have checked both types,
// because the union members are read without a test.
bool SQVM::InstanceOf(const SQObjectPtr& inst, const SQObjectPtr& cls) {
  for (SQClass* c = inst._unVal.pInstance->Class(); c; c = c->_base._type == OT_CLASS ? c->_base._unVal.pClass : nullptr)
    if (c == cls._unVal.pClass) return true;
  return false;
}

// Makes the instance and looks up its constructor without calling it; `ctor` is null when there is
// none. Locking comes first, because from now on ClassNewSlot must not change the class.
bool SQVM::CreateInstance(SQClass* c, SQObjectPtr& inst, SQObjectPtr& ctor) {
  c->_locked = true;
  inst = SQObjectPtr(OT_INSTANCE, new SQInstance(_ss, c));
  ctor.Null();
  c->_members->Get(_ss->_mmnames[MT_CONSTRUCTOR], ctor);
  return true;
}

// Calling a generator function just packs its arguments; no instruction runs until the first
// resume. With 2 parameters and 4 arguments, the first two go to registers 0 and 1 and the others
// to _vargs.
bool SQVM::CreateGenerator(SQClosure* closure, int32_t nargs, int32_t stackbase, SQObjectPtr& res) {
  SQFunctionProto* p = closure->Proto();
  int32_t np = p->_nparams;
  if (nargs != np && !(p->_varparams && nargs >= np)) return Raise("wrong number of parameters");
  SQGenerator* g = new SQGenerator(_ss, SQObjectPtr(OT_CLOSURE, closure));
  // A fresh object has a count of zero, so this holder owns it and frees it if one of the
  // allocations below throws.
  SQObjectPtr hold(OT_GENERATOR, g);
  g->_stack.resize(size_t(p->_stacksize));
  for (int32_t i = 0; i < np; ++i) g->_stack[size_t(i)] = _stack[size_t(stackbase + i)];
  for (int32_t i = np; i < nargs; ++i) g->_vargs.push_back(_stack[size_t(stackbase + i)]);
  res = std::move(hold);
  return true;
}

// Puts a generator's saved registers, extra arguments and traps back on the machine's stacks and
// runs it in a nested Execute until it yields, returns or fails.
bool SQVM::ResumeGenerator(SQGenerator* g, SQObjectPtr& res) {
  if (g->_state == SQGenerator::eDead) return Raise("resuming dead generator");
  if (g->_state == SQGenerator::eRunning) return Raise("resuming active generator");
  SQObjectPtr keep(OT_GENERATOR, g);
  SQClosure* closure = g->_closure._unVal.pClosure;
  SQFunctionProto* p = closure->Proto();
  // Both limits are checked before anything is moved out of the generator, so a refused resume
  // leaves it suspended with its state complete.
  if (CallDepthExceeded()) return Raise("stack overflow");
  int32_t base = _top;
  int32_t newtop = base + p->_stacksize;
  if (!GrowStack(newtop)) return false;
  for (int32_t i = 0; i < p->_stacksize; ++i) _stack[size_t(base + i)] = std::move(g->_stack[size_t(i)]);
  int32_t entry = int32_t(_callstack.size());
  _callstack.emplace_back();
  SQCallInfo& ci = _callstack.back();
  ci._closure = g->_closure;
  ci._ip = p->_code.data() + g->_ip;
  ci._literals = p->_literals.data();
  ci._base = base;
  ci._vargsbase = int32_t(_vargsstack.size());
  ci._nvargs = int32_t(g->_vargs.size());
  for (SQObjectPtr& o : g->_vargs) _vargsstack.push_back(std::move(o));
  g->_vargs.clear();
  // The frame may land at a different base on each resume, so traps are stored relative: register
  // 3 with the base at 40 becomes slot 43. Instruction indices are turned back into pointers
  // likewise.
  for (const SQExceptionTrapSave& t : g->_traps)
    _etraps.push_back({entry, base + t._target, p->_code.data() + t._ip});
  ci._ntraps = int32_t(g->_traps.size());
  g->_traps.clear();
  ci._prevtop = _top;
  ci._prevstackbase = _stackbase;
  // As a root frame its return leaves Run, and so comes back here, instead of continuing in the
  // frame below.
  ci._root = true;
  ci._generator = g;
  _top = newtop;
  _stackbase = base;
  g->_state = SQGenerator::eRunning;
  _nnativecalls++;
  bool ok = Execute(entry, res, false);
  _nnativecalls--;
  return ok;
}

// ---- calls ----

SQ_INLINE bool SQVM::StartCall(SQClosure* closure, int32_t target, int32_t nargs, int32_t stackbase, bool root) {
  // Pushes the frame of a script function but runs nothing. The arguments already sit where the
  // callee's registers begin, `this` at `stackbase`, so they are not copied. `target` is an
  // absolute slot for the result, -1 to drop it, and `root` makes the return leave the loop.
  SQFunctionProto* p = closure->Proto();
  int32_t np = p->_nparams;
  int32_t vbase = int32_t(_vargsstack.size());
  int32_t nv = 0;
  if (nargs != np) {
    if (p->_varparams && nargs > np) {
      // With 2 parameters and 5 arguments, three values move to the extra-argument stack. Moving
      // leaves their old registers null, so the callee's locals there do not start with stale
      // values.
      nv = nargs - np;
      for (int32_t i = 0; i < nv; ++i) {
        _vargsstack.push_back(std::move(_stack[size_t(stackbase + np + i)]));
      }
    } else if (!(p->_varparams && nargs == np)) {
      return Raise("wrong number of parameters");
    }
  }
  int32_t newtop = stackbase + p->_stacksize;
  if (!Spend(1)) {
    // Takes back the extra arguments moved above, so a refused call leaves that stack as it found
    // it.
    _vargsstack.resize(size_t(vbase));
    return false;
  }
  if (CallDepthExceeded() || !GrowStack(newtop)) {
    _vargsstack.resize(size_t(vbase));
    return Raise("stack overflow");
  }
  if (closure->_env._type != OT_NULL) _stack[size_t(stackbase)] = closure->_env;  // bindenv
  _callstack.emplace_back();
  SQCallInfo& ci = _callstack.back();
  // The frame owns a reference to the closure, as the register it was called from may be
  // overwritten while it runs.
  ci._closure = SQObjectPtr(OT_CLOSURE, closure);
  ci._ip = p->_code.data();
  ci._literals = p->_literals.data();
  ci._base = stackbase;
  ci._target = target;
  ci._vargsbase = vbase;
  ci._nvargs = nv;
  ci._prevtop = _top;
  ci._prevstackbase = _stackbase;
  ci._root = root;
  _top = newtop;
  _stackbase = stackbase;
  return true;
}

// Replaces the current frame with the callee's, so tail recursion does not deepen the call stack.
// Run has checked that the callee is an ordinary script function and that the frame has no trap
// and belongs to neither a constructor nor a generator. The frame keeps its target and root flag,
// so the result goes straight to the original caller.
bool SQVM::TailCall(int32_t freg, int32_t nargs) {
  SQCallInfo& ci = _callstack.back();
  SQObjectPtr* R = _stack.data() + ci._base;
  // Owns the callee, whose register is about to be overwritten.
  SQObjectPtr fn = R[freg];
  SQClosure* closure = fn._unVal.pClosure;
  SQFunctionProto* p = closure->Proto();
  int32_t np = p->_nparams;
  if (nargs != np && !(p->_varparams && nargs >= np)) return Raise("wrong number of parameters");
  int32_t oldsize = ci._closure._unVal.pClosure->Proto()->_stacksize;
  // The last point that can fail: until here the caller's frame is whole, so the error is raised
  // in it as usual.
  if (!Spend(1) || !GrowStack(ci._base + p->_stacksize)) return false;
  // The caller's frame is gone from here on: its extra arguments, its
  // registers (the callee's arguments move down to register 0) and its closure.
  _vargsstack.resize(size_t(ci._vargsbase));
  // Going upwards is right because a destination lies below its source. With freg 5 and 2
  // arguments, R6 moves to R0 and R7 to R1, and the rest of the old registers are then cleared.
  for (int32_t k = 0; k < nargs; ++k) R[k] = std::move(R[freg + 1 + k]);
  for (int32_t k = nargs; k < oldsize; ++k) R[k].Null();
  int32_t nv = nargs > np ? nargs - np : 0;
  for (int32_t k = 0; k < nv; ++k) _vargsstack.push_back(std::move(R[np + k]));
  if (closure->_env._type != OT_NULL) R[0] = closure->_env;  // bindenv
  // This drops the frame's reference to the caller's closure, so anything needed from its
  // prototype, such as `oldsize`, has to be read earlier.
  ci._closure = std::move(fn);
  ci._ip = p->_code.data();
  ci._literals = p->_literals.data();
  ci._nvargs = nv;
  _top = ci._base + p->_stacksize;
  return true;
}


// Checks the arguments, runs a C++ function in a frame of its own and cleans the stack afterwards.
// `retval` is left untouched when the function gives no value.
bool SQVM::CallNative(SQNativeClosure* nc, int32_t nargs, int32_t stackbase, SQObjectPtr& retval, bool& suspend) {
  suspend = false;
  // A positive check is an exact count, a negative one a minimum, and 0 accepts any number: -2
  // means two or more. `this` is included in the count.
  int32_t check = nc->_nparamscheck;
  if ((check > 0 && nargs != check) || (check < 0 && nargs < -check)) return Raise("wrong number of parameters");
  // Masks are matched by position, beginning with `this`; -1 accepts anything. Masks beyond the
  // arguments actually passed are skipped, so optional parameters can have a type too.
  for (size_t i = 0; i < nc->_typecheck.size() && int32_t(i) < nargs; ++i) {
    int32_t mask = nc->_typecheck[i];
    if (mask == -1) continue;
    const SQObjectPtr& arg = _stack[size_t(stackbase) + i];
    if (!(unsigned(arg._type) & unsigned(mask))) {
      std::string expected;
      static const struct {
        unsigned t;
        const char* n;
      } names[] = {{OT_NULL, "null"},       {OT_INTEGER, "integer"}, {OT_FLOAT, "float"},
                   {OT_BOOL, "bool"},       {OT_STRING, "string"},   {OT_TABLE, "table"},
                   {OT_ARRAY, "array"},     {OT_CLOSURE, "closure"}, {OT_NATIVECLOSURE, "native closure"},
                   {OT_USERDATA, "userdata"}, {OT_USERPOINTER, "userpointer"}, {OT_GENERATOR, "generator"},
                   {OT_THREAD, "thread"},   {OT_CLASS, "class"},     {OT_INSTANCE, "instance"},
                   {OT_WEAKREF, "weakref"}};
      // Spells the mask out for the message, for example "integer|float".
      for (const auto& n : names) {
        if (unsigned(mask) & n.t) {
          if (!expected.empty()) expected += "|";
          expected += n.n;
        }
      }
      return Raise("parameter %d has an invalid type '%s' ; expected: '%s'", int(i), sq_typename(arg._type),
                   expected.c_str());
    }
  }
  if (CallDepthExceeded()) return Raise("stack overflow");
  int32_t nouters = int32_t(nc->_outervalues.size());
  // The closure's bound values follow the arguments: with 2 arguments and 1 bound value, the
  // function finds them at offsets 0, 1 and 2 from its base.
  int32_t newtop = stackbase + nargs + nouters;
  if (!GrowStack(newtop)) return false;
  _callstack.emplace_back();
  SQCallInfo& ci = _callstack.back();
  ci._closure = SQObjectPtr(OT_NATIVECLOSURE, nc);
  ci._base = stackbase;
  ci._prevtop = _top;
  ci._prevstackbase = _stackbase;
  ci._vargsbase = int32_t(_vargsstack.size());
  for (int32_t i = 0; i < nouters; ++i) _stack[size_t(stackbase + nargs + i)] = nc->_outervalues[size_t(i)];
  if (nc->_env._type != OT_NULL) _stack[size_t(stackbase)] = nc->_env;  // bindenv
  _stackbase = stackbase;
  _top = newtop;
  _nnativecalls++;
  SQInteger ret = nc->_function(this);
  _nnativecalls--;
  bool ok = true;
  // The return value tells the outcome: the suspend flag, negative for an error, 0 for no result,
  // positive when the top of the stack is the result.
  if (ret == SQ_SUSPEND_FLAG) {
    suspend = true;
  } else if (ret < 0) {
    ok = false;
    if (_lasterror._type == OT_NULL) Raise("unknown error");
  } else if (ret > 0 && _top > _stackbase) {
    retval = _stack[size_t(_top - 1)];
  }
  // Fetched again, as calls made by the native may have made the vector of frames reallocate and
  // left `ci` dangling.
  SQCallInfo& back = _callstack.back();
  int32_t prevtop = back._prevtop;
  for (int32_t i = prevtop; i < _top; ++i) _stack[size_t(i)].Null();
  _top = prevtop;
  _stackbase = back._prevstackbase;
  _callstack.pop_back();
  // The native's own count is already taken off, so anything left comes from another native,
  // metamethod or generator further out, whose C++ frame could not be resumed.
  if (suspend && _nnativecalls > 0) {
    suspend = false;
    return Raise("cannot suspend through native calls");
  }
  return ok;
}

// Calls any callable value from C++, with the arguments already on the stack from `stackbase` on
// and `nargs` including `this`. The result goes to `outres`; with `raiseerror` an unhandled
// failure is reported to the error handler.
bool SQVM::Call(const SQObjectPtr& closure, int32_t nargs, int32_t stackbase, SQObjectPtr& outres, bool raiseerror) {
  bool ok;
  switch (closure._type) {
    case OT_CLOSURE: {
      SQClosure* c = closure._unVal.pClosure;
      if (c->Proto()->_generator) {
        ok = CreateGenerator(c, nargs, stackbase, outres);
        break;
      }
      int32_t entry = int32_t(_callstack.size());
      if (!StartCall(c, -1, nargs, stackbase, true)) {
        ok = false;
        break;
      }
      // Returned directly, because Execute has already reported the error if that was asked for.
      return Execute(entry, outres, raiseerror);
    }
    case OT_NATIVECLOSURE: {
      bool suspend;
      SQObjectPtr keep = closure;
      ok = CallNative(closure._unVal.pNativeClosure, nargs, stackbase, outres, suspend);
      break;
    }
    case OT_CLASS: {
      SQObjectPtr inst, ctor;
      CreateInstance(closure._unVal.pClass, inst, ctor);
      // The new instance takes the place of `this`. What the constructor returns is thrown away
      // and the instance is the result.
      _stack[size_t(stackbase)] = inst;
      ok = true;
      if (ctor._type != OT_NULL) {
        SQObjectPtr dummy;
        ok = Call(ctor, nargs, stackbase, dummy, raiseerror);
        if (!ok) return false;
      }
      if (ok) outres = inst;
      break;
    }
    case OT_TABLE:
    case OT_INSTANCE: {
      SQObjectPtr mm;
      if (GetMetaMethod(closure, MT_CALL, mm)) {
        // The arguments are copied, with the original `this` first, so the metamethod receives the
        // called object as `this`, followed by the original `this` and the arguments.
        std::vector<SQObjectPtr> args(_stack.data() + stackbase, _stack.data() + stackbase + nargs);
        ok = CallMeta(mm, closure, args.data(), nargs, outres);
        break;
      }
    }
      [[fallthrough]];
    default:
      ok = Raise("attempt to call '%s'", sq_typename(closure._type));
      break;
  }
  // Reports failures that did not go through Execute, such as a wrong argument count or a failing
  // native. The flag prevents a second report of the same error.
  if (!ok && raiseerror && !_errorhandled) {
    _errorhandled = true;
    CallErrorHandler(_lasterror);
  }
  return ok;
}

// Continues a machine that a native suspended. Whatever the host left above the saved top is
// cleared, and the loop picks up at the instruction after the call, whose position was saved in
// the frame.
bool SQVM::Resume(SQObjectPtr& outres, bool raiseerror) {
  _suspended = false;
  for (int32_t i = _suspend_top; i < _top; ++i) _stack[size_t(i)].Null();
  _top = _suspend_top;
  _stackbase = _suspend_stackbase;
  return Execute(_suspend_entrydepth, outres, raiseerror);
}

// Gives a handler two names: a case label and the `L_` label whose address goes into kDispatch.
#define CASE(op) \
  case op:         \
  L_##op:
#define DISPATCH()             \
  do {                         \
    i = *ip++;                 \
    goto* kDispatch[i.op];     \
  } while (0)
// From a scope with live objects a plain goto, which runs their destructors
// (an indirect goto would skip them; clang refuses it, GCC does not).
#define DISPATCH_SCOPED() goto next_instruction

// Refreshes the loop's local copies of the frame. It is needed after a frame is pushed or popped,
// and it takes `ip` from the frame, so the running frame must save its own `ip` there before a
// call.
#define RELOAD()                                 \
  do {                                           \
    ci = &_callstack.back();                     \
    ip = ci->_ip;                                \
    R = _stack.data() + ci->_base;               \
    K = ci->_literals;                           \
  } while (0)

// For calls that may run script code. Nested frames can make the vector of frames reallocate, so
// `ci` is fetched again; R stays valid because the value stack does not move, and `ip` is a local.
#define SLOW(expr)            \
  do {                        \
    bool ok_ = (expr);        \
    ci = &_callstack.back();  \
    if (!ok_) goto error;     \
  } while (0)

// Handles two integers, with unsigned wrapping, and two floats in place. Mixed numbers, strings
// and metamethods go to Arith.
#define ARITH_OP(OPC, EXPR_INT, EXPR_FLT)                                                       \
  CASE(OPC) {                                                                                   \
    const SQObjectPtr& x = R[i.b];                                                              \
    const SQObjectPtr& y = R[i.c];                                                              \
    if (x._type == OT_INTEGER && y._type == OT_INTEGER) {                                       \
      uint32_t a_ = uint32_t(x._unVal.nInteger), b_ = uint32_t(y._unVal.nInteger);             \
      R[i.a].SetInt(SQInteger(EXPR_INT));                                                       \
    } else if (x._type == OT_FLOAT && y._type == OT_FLOAT) {                                    \
      SQFloat a_ = x._unVal.fFloat, b_ = y._unVal.fFloat;                                       \
      R[i.a].SetFloat(EXPR_FLT);                                                                \
    } else {                                                                                    \
      SLOW(Arith(OPC, R[i.a], x, y));                                                           \
    }                                                                                           \
    DISPATCH();                                                                                   \
  }

// COND is written over `a_` and `b_`. In the slow path they become the three-way result and 0, so
// the same text `a_ < b_` then means that ObjCmp gave a negative result.
#define CMP_OP(OPC, COND)                                                      \
  CASE(OPC) {                                                                  \
    const SQObjectPtr& x = R[i.b];                                             \
    const SQObjectPtr& y = R[i.c];                                             \
    if (x._type == OT_INTEGER && y._type == OT_INTEGER) {                      \
      int32_t a_ = x._unVal.nInteger, b_ = y._unVal.nInteger;                  \
      R[i.a].SetBool(COND);                                                    \
    } else {                                                                   \
      int32_t r_;                                                              \
      SLOW(ObjCmp(x, y, r_));                                                  \
      int32_t a_ = r_, b_ = 0;                                                 \
      R[i.a].SetBool(COND);                                                    \
    }                                                                          \
    DISPATCH();                                                                  \
  }

#define BIT_OP(OPC, EXPR)                                                                          \
  CASE(OPC) {                                                                                      \
    const SQObjectPtr& x = R[i.b];                                                                 \
    const SQObjectPtr& y = R[i.c];                                                                 \
    if (x._type != OT_INTEGER || y._type != OT_INTEGER) {                                          \
      Raise("bitwise op between '%s' and '%s'", sq_typename(x._type), sq_typename(y._type));       \
      goto error;                                                                                  \
    }                                                                                              \
    uint32_t a_ = uint32_t(x._unVal.nInteger), b_ = uint32_t(y._unVal.nInteger);                  \
    R[i.a].SetInt(SQInteger(EXPR));                                                                \
    DISPATCH();                                                                                      \
  }

// Runs the frames from index `entrydepth` up until that one ends, turning allocation failures into
// script errors. After a false result those frames are gone and the error is in _lasterror.
bool SQVM::Execute(int32_t entrydepth, SQObjectPtr& outres, bool raiseerror) {
  // Natives and metamethods that call back into scripts nest on the C stack:
  // that nesting is bounded by a count and by the bytes of C stack used since
  // the outermost entry (the loop's frame is large in unoptimised builds).
  const char* here = static_cast<const char*>(__builtin_frame_address(0));
  // The count and entry address belong to the shared state, so machines that call into one another
  // on the same C stack are bounded together. The distance is positive because the stack grows
  // downwards.
  if (_ss->_nexecute == 0) _ss->_cstackentry = here;
  if (_ss->_nexecute >= kMaxNestedExecute || _ss->_cstackentry - here > kMaxCStackBytes) {
    Raise("stack overflow");
    while (int32_t(_callstack.size()) > entrydepth) PopFrame();
    return false;
  }
  // The destructor lowers the count on every way out, exceptions included.
  struct NestGuard {
    int32_t& n;
    explicit NestGuard(int32_t& r) : n(r) { ++n; }
    ~NestGuard() { --n; }
  } nest(_ss->_nexecute);
  const int32_t nativecalls = _nnativecalls;
  for (;;) {
    try {
      return Run(entrydepth, outres, raiseerror);
    } catch (const std::bad_alloc&) {
      // An allocation failed inside an instruction (or a native it called;
      // deeper Executes caught their own). The instruction raises "out of
      // memory" as Run's error path does: into the innermost trap of these
      // frames, where the loop runs on, or out of the call.
      _nnativecalls = nativecalls;
      RaiseOutOfMemory();
      // Just a trap set by one of these frames counts; one further out belongs to an outer
      // Execute, which sees the false result.
      if (!_etraps.empty() && _etraps.back()._ci >= entrydepth) {
        const SQExceptionTrap trap = _etraps.back();
        while (int32_t(_callstack.size()) - 1 > trap._ci) PopFrame();
        _etraps.pop_back();
        _callstack.back()._ntraps--;
        // Run begins by loading its position from the frame, so storing the trap's address there
        // is what makes it continue in the handler.
        _callstack.back()._ip = trap._ip;
        _stack[size_t(trap._target)] = _lasterror;
        continue;
      }
      UnwindOutOfMemory(entrydepth, nativecalls, raiseerror);
      return false;
    }
  }
}

void SQVM::UnwindOutOfMemory(int32_t depth, int32_t nativecalls, bool raiseerror) {
  _nnativecalls = nativecalls;
  RaiseOutOfMemory();
  if (raiseerror && !_errorhandled) {
    _errorhandled = true;
    // The handler is called before the frames are popped, so it still runs on top of the frames
    // that failed.
    CallErrorHandler(_lasterror);
  }
  while (int32_t(_callstack.size()) > depth) PopFrame();
}

// The instruction loop. It returns true when the entry frame returns or yields, or when a native
// suspends, and false once an error has unwound down to `entrydepth`. Calls between script
// functions switch frames within this loop and do not nest C++ calls.
bool SQVM::Run(int32_t entrydepth, SQObjectPtr& outres, bool raiseerror) {
  SQCallInfo* ci;
  const SQInstruction* ip;
  SQObjectPtr* R;
  const SQObjectPtr* K;
  RELOAD();
  // Each handler ends in its own indirect jump to the next one (labels as
  // values), so the branch predictor sees one jump per handler instead of a
  // single shared switch. The table follows the order of SQOpcode.
  static const void* const kDispatch[] = {
      &&L_OP_LOADNULLS,
      &&L_OP_LOADK,
      &&L_OP_LOADINT,
      &&L_OP_LOADFLOAT,
      &&L_OP_LOADBOOL,
      &&L_OP_LOADROOT,
      &&L_OP_MOVE,
      &&L_OP_GETFREE,
      &&L_OP_SETFREE,
      &&L_OP_GET,
      &&L_OP_GETK,
      &&L_OP_SET,
      &&L_OP_NEWSLOT,
      &&L_OP_DELETE,
      &&L_OP_PREPCALL,
      &&L_OP_PREPCALLK,
      &&L_OP_CALL,
      &&L_OP_TAILCALL,
      &&L_OP_RETURN,
      &&L_OP_ADD,
      &&L_OP_SUB,
      &&L_OP_MUL,
      &&L_OP_DIV,
      &&L_OP_MOD,
      &&L_OP_BAND,
      &&L_OP_BOR,
      &&L_OP_BXOR,
      &&L_OP_SHL,
      &&L_OP_SHR,
      &&L_OP_USHR,
      &&L_OP_EQ,
      &&L_OP_NE,
      &&L_OP_LT,
      &&L_OP_LE,
      &&L_OP_GT,
      &&L_OP_GE,
      &&L_OP_CMP3,
      &&L_OP_ADDI,
      &&L_OP_NEG,
      &&L_OP_NOT,
      &&L_OP_BNOT,
      &&L_OP_TYPEOF,
      &&L_OP_CLONE,
      &&L_OP_IN,
      &&L_OP_INSTANCEOF,
      &&L_OP_JCMP,
      &&L_OP_FORLOOP,
      &&L_OP_JMP,
      &&L_OP_JZ,
      &&L_OP_JNZ,
      &&L_OP_AND,
      &&L_OP_OR,
      &&L_OP_NEWTABLE,
      &&L_OP_NEWARRAY,
      &&L_OP_APPEND,
      &&L_OP_CLOSURE,
      &&L_OP_VARGC,
      &&L_OP_VARGV,
      &&L_OP_FOREACH,
      &&L_OP_PUSHTRAP,
      &&L_OP_POPTRAP,
      &&L_OP_THROW,
      &&L_OP_DELEGATE,
      &&L_OP_NEWCLASS,
      &&L_OP_CLASSSLOT,
      &&L_OP_YIELD,
      &&L_OP_RESUME,
      &&L_OP_GETBASE,
      &&L_OP_GETPARENT
};
  // This checks the number of handlers and not their order: a new opcode needs its entry at the
  // same position as in SQOpcode.
  static_assert(sizeof(kDispatch) / sizeof(kDispatch[0]) == OP_COUNT, "one handler per opcode");
  SQInstruction i;
  while (true) {
  next_instruction:
    i = *ip++;
    goto* kDispatch[i.op];
    switch (i.op) {
      CASE(OP_LOADNULLS)
        for (int32_t n = 0; n < i.d; ++n) R[i.a + n].Null();
        DISPATCH();
      CASE(OP_LOADK) R[i.a] = K[i.d]; DISPATCH();
      CASE(OP_LOADINT) R[i.a].SetInt(i.d); DISPATCH();
      CASE(OP_LOADFLOAT) {
        SQFloat f;
        // The operand carries the bits of the float and not its integer value: 0x3F800000 loads
        // 1.0.
        std::memcpy(&f, &i.d, 4);
        R[i.a].SetFloat(f);
        DISPATCH();
      }
      CASE(OP_LOADBOOL) R[i.a].SetBool(i.d != 0); DISPATCH();
      CASE(OP_LOADROOT) R[i.a] = _roottable; DISPATCH();
      CASE(OP_MOVE) R[i.a] = R[i.b]; DISPATCH();
      CASE(OP_GETFREE) R[i.a] = ci->_closure._unVal.pClosure->_outervalues[size_t(i.d)]; DISPATCH();
      // Captured variables are values owned by the closure, so this changes its own copy and not
      // the register they were captured from.
      CASE(OP_SETFREE) {
        SQObjectPtr v = R[i.b];
        ci->_closure._unVal.pClosure->_outervalues[size_t(i.d)] = v;
        R[i.a] = std::move(v);
        DISPATCH_SCOPED();
      }
      CASE(OP_GET) {
        const SQObjectPtr& self = R[i.b];
        const SQObjectPtr& key = R[i.c];
        if (self._type == OT_TABLE) {  // fast paths: a raw hit, an index in range
          if (SQTable::Node* n = self._unVal.pTable->Find(key)) {
            R[i.a] = n->val;
            DISPATCH();
          }
        } else if (self._type == OT_ARRAY && key._type == OT_INTEGER) {
          std::vector<SQObjectPtr>& v = self._unVal.pArray->_values;
          // The unsigned cast covers both bounds with one test, since -1 becomes 4294967295 and
          // fails it.
          if (uint32_t(key._unVal.nInteger) < v.size()) {
            R[i.a] = v[size_t(key._unVal.nInteger)];
            DISPATCH();
          }
        }
        SQObjectPtr res;
        SLOW(GetOrRaise(R[i.b], R[i.c], res, i.d & 1));
        R[i.a] = std::move(res);
        DISPATCH_SCOPED();
      }
      CASE(OP_GETK) {
        const SQObjectPtr& self = R[i.b];
        if (self._type == OT_TABLE) {  // fast path: a raw hit
          if (SQTable::Node* n = self._unVal.pTable->Find(K[i.d])) {
            R[i.a] = n->val;
            DISPATCH();
          }
        }
        SQObjectPtr res;
        SLOW(GetOrRaise(self, K[i.d], res, i.c & 1));
        R[i.a] = std::move(res);
        DISPATCH_SCOPED();
      }
      CASE(OP_SET) {
        const SQObjectPtr& self = R[i.b];
        const SQObjectPtr& key = R[i.c];
        SQObjectPtr* slot = nullptr;
        if (self._type == OT_TABLE) {  // fast paths: a raw hit, an index in range
          if (SQTable::Node* n = self._unVal.pTable->Find(key)) slot = &n->val;
        } else if (self._type == OT_ARRAY && key._type == OT_INTEGER) {
          std::vector<SQObjectPtr>& v = self._unVal.pArray->_values;
          if (uint32_t(key._unVal.nInteger) < v.size()) slot = &v[size_t(key._unVal.nInteger)];
        }
        if (slot) {
          *slot = R[i.d];
          if (i.a != i.d) R[i.a] = R[i.d];
          DISPATCH();
        }
        SQObjectPtr v = R[i.d];
        SLOW(Set(R[i.b], R[i.c], v));
        R[i.a] = std::move(v);
        DISPATCH_SCOPED();
      }
      CASE(OP_NEWSLOT) {
        const SQObjectPtr& self = R[i.b];
        // A null key is left to NewSlot, which raises the error that the direct store would miss.
        if (self._type == OT_TABLE && !self._unVal.pTable->_delegate && R[i.c]._type != OT_NULL) {
          self._unVal.pTable->NewSlot(R[i.c], R[i.d]);  // no delegate: no _newslot to ask
          if (i.a != i.d) R[i.a] = R[i.d];
          DISPATCH();
        }
        SQObjectPtr v = R[i.d];
        SLOW(NewSlot(R[i.b], R[i.c], v));
        R[i.a] = std::move(v);
        DISPATCH_SCOPED();
      }
      CASE(OP_DELETE) {
        SQObjectPtr res;
        SLOW(DeleteSlot(R[i.b], R[i.c], res));
        R[i.a] = std::move(res);
        DISPATCH_SCOPED();
      }
      CASE(OP_PREPCALL)
      CASE(OP_PREPCALLK) {
        // The object is copied first because the result registers may overwrite the one it came
        // from. For `t.f(x)` with a = 5, R5 gets the function and R6 gets t; x then goes to R7,
        // and OP_CALL runs with b = 5 and c = 2.
        SQObjectPtr obj = R[i.b];
        const SQObjectPtr& key = i.op == OP_PREPCALLK ? K[i.d] : R[i.c];
        if (obj._type == OT_TABLE) {  // fast path: a raw hit
          if (SQTable::Node* n = obj._unVal.pTable->Find(key)) {
            R[i.a] = n->val;
            R[i.a + 1] = std::move(obj);
            DISPATCH_SCOPED();
          }
        }
        SQObjectPtr res;
        SLOW(GetOrRaise(obj, key, res, i.op == OP_PREPCALLK && (i.c & 1)));
        R[i.a] = std::move(res);
        R[i.a + 1] = std::move(obj);
        DISPATCH_SCOPED();
      }
      CASE(OP_TAILCALL) {
        const SQObjectPtr& f = R[i.b];
        // The frame cannot be reused in the excluded cases: a constructor's return must yield its
        // instance, a generator's frame is tied to its generator, and a trap has to outlive the
        // call. Those take the plain call below, and the OP_RETURN that follows finishes the job.
        if (f._type == OT_CLOSURE && !f._unVal.pClosure->Proto()->_generator && !ci->_ctor && !ci->_generator &&
            ci->_ntraps == 0) {
          ci->_ip = ip;
          if (!TailCall(i.b, i.c)) goto error;
          RELOAD();
          DISPATCH();
        }
      }
        [[fallthrough]];
      CASE(OP_CALL) {
        SQObjectPtr& f = R[i.b];
        // Absolute slots, as the callee uses another base: with this frame at 20 and b = 5, the
        // callee's registers begin at 26.
        int32_t stackbase = ci->_base + i.b + 1;
        int32_t target = i.d ? ci->_base + i.a : -1;
        if (f._type == OT_CLOSURE) {
          ci->_ip = ip;
          if (f._unVal.pClosure->Proto()->_generator) {
            SQObjectPtr gen;
            if (!CreateGenerator(f._unVal.pClosure, i.c, stackbase, gen)) goto error;
            if (target >= 0) _stack[size_t(target)] = std::move(gen);
            DISPATCH_SCOPED();
          }
          if (!StartCall(f._unVal.pClosure, target, i.c, stackbase, false)) goto error;
          RELOAD();
          DISPATCH();
        }
        if (f._type == OT_CLASS) {
          ci->_ip = ip;
          SQObjectPtr inst, ctor;
          CreateInstance(f._unVal.pClass, inst, ctor);
          _stack[size_t(stackbase)] = inst;
          if (ctor._type == OT_CLOSURE && !ctor._unVal.pClosure->Proto()->_generator) {
            if (!StartCall(ctor._unVal.pClosure, target, i.c, stackbase, false)) goto error;
            // Makes OP_RETURN hand back register 0, the new instance, whatever the constructor
            // itself returns.
            _callstack.back()._ctor = true;
            RELOAD();
            DISPATCH_SCOPED();
          }
          if (ctor._type != OT_NULL) {
            SQObjectPtr dummy;
            SLOW(Call(ctor, i.c, stackbase, dummy, false));
          }
          if (target >= 0) _stack[size_t(target)] = std::move(inst);
          DISPATCH_SCOPED();
        }
        if (f._type == OT_TABLE || f._type == OT_INSTANCE) {
          ci->_ip = ip;
          SQObjectPtr fn = f, ret;
          SLOW(Call(fn, i.c, stackbase, ret, false));
          if (target >= 0) _stack[size_t(target)] = std::move(ret);
          DISPATCH_SCOPED();
        }
        if (f._type == OT_NATIVECLOSURE) {
          ci->_ip = ip;
          SQObjectPtr fn = f;
          SQObjectPtr ret;
          bool suspend;
          bool ok = CallNative(fn._unVal.pNativeClosure, i.c, stackbase, ret, suspend);
          // Comes before the test of `ok`, because the error path also needs a valid `ci` after
          // the native has run.
          RELOAD();
          if (!ok) goto error;
          // The script frames stay on the stacks for Resume. Run reports success with a null
          // result, and _suspended tells the host that the script is not finished.
          if (suspend) {
            _suspended = true;
            _suspend_target = target;
            _suspend_entrydepth = entrydepth;
            _suspend_raiseerror = raiseerror;
            // The host sees an empty stack above the suspended frames, so its
            // pushes and pops cannot touch their registers.
            _suspend_stackbase = _stackbase;
            _suspend_top = _top;
            _stackbase = _top;
            outres.Null();
            return true;
          }
          if (target >= 0) _stack[size_t(target)] = std::move(ret);
          DISPATCH_SCOPED();
        }
        Raise("attempt to call '%s'", sq_typename(f._type));
        goto error;
      }
      CASE(OP_RETURN) {
        {
          // The value leaves the frame before its registers are cleared.
          SQObjectPtr ret;
          if (ci->_ctor)
            ret = std::move(R[0]);
          else if (i.d)
            ret = std::move(R[i.a]);
          // Read before PopFrame, which takes away the frame that `ci` points to.
          bool root = ci->_root;
          int32_t target = ci->_target;
          PopFrame();
          if (root) {
            outres = std::move(ret);
            return true;
          }
          RELOAD();
          if (target >= 0) _stack[size_t(target)] = std::move(ret);
        }
        DISPATCH();
      }
      // Add, subtract and multiply have inline forms; division and modulo go to Arith, which
      // checks for a zero divisor and for -1.
      ARITH_OP(OP_ADD, a_ + b_, a_ + b_)
      ARITH_OP(OP_SUB, a_ - b_, a_ - b_)
      ARITH_OP(OP_MUL, a_ * b_, a_ * b_)
      CASE(OP_DIV)
      CASE(OP_MOD)
        SLOW(Arith(i.op, R[i.a], R[i.b], R[i.c]));
        DISPATCH();
      // Shift counts use their low 5 bits, so 1 << 33 gives 2. OP_SHR keeps the sign, -8 >> 1
      // being -4, while OP_USHR shifts in zeros and gives 2147483644.
      BIT_OP(OP_BAND, a_ & b_)
      BIT_OP(OP_BOR, a_ | b_)
      BIT_OP(OP_BXOR, a_ ^ b_)
      BIT_OP(OP_SHL, a_ << (b_ & 31))
      BIT_OP(OP_SHR, uint32_t(int32_t(a_) >> (b_ & 31)))
      BIT_OP(OP_USHR, a_ >> (b_ & 31))
      CASE(OP_EQ) R[i.a].SetBool(IsEqual(R[i.b], R[i.c])); DISPATCH();
      CASE(OP_NE) R[i.a].SetBool(!IsEqual(R[i.b], R[i.c])); DISPATCH();
      CMP_OP(OP_LT, a_ < b_)
      CMP_OP(OP_LE, a_ <= b_)
      CMP_OP(OP_GT, a_ > b_)
      CMP_OP(OP_GE, a_ >= b_)
      CASE(OP_CMP3) {
        int32_t r;
        SLOW(ObjCmp(R[i.b], R[i.c], r));
        R[i.a].SetInt(r);
        DISPATCH();
      }
      CASE(OP_ADDI) {
        const SQObjectPtr& x = R[i.b];
        if (x._type == OT_INTEGER) {
          R[i.a].SetInt(SQInteger(uint32_t(x._unVal.nInteger) + uint32_t(i.d)));
        } else if (x._type == OT_FLOAT) {
          R[i.a].SetFloat(x._unVal.fFloat + SQFloat(i.d));
        } else if (i.c) {  // x + k or x - k of another type: the full operator
          // For `x - 5` the operand d is -5, which suits the numeric cases above. Here k is turned
          // back to 5 and the operator to a subtraction, so that metamethods and messages see what
          // the script wrote.
          SQObjectPtr k(SQInteger(i.c == 2 ? -i.d : i.d));
          SLOW(Arith(i.c == 2 ? OP_SUB : OP_ADD, R[i.a], x, k));
        } else {
          Raise("arith op %c on between '%s' and '%s'", '+', sq_typename(x._type), "integer");
          goto error;
        }
        DISPATCH();
      }
      CASE(OP_NEG) {
        const SQObjectPtr& x = R[i.b];
        if (x._type == OT_INTEGER) {
          // Unsigned subtraction lets INT_MIN negate to itself instead of overflowing.
          R[i.a].SetInt(SQInteger(0u - uint32_t(x._unVal.nInteger)));
        } else if (x._type == OT_FLOAT) {
          R[i.a].SetFloat(-x._unVal.fFloat);
        } else {
          SQObjectPtr mm, res;
          if (!GetMetaMethod(x, MT_UNM, mm)) {
            Raise("attempt to negate a %s", sq_typename(x._type));
            goto error;
          }
          SLOW(CallMeta(mm, x, nullptr, 0, res));
          R[i.a] = std::move(res);
        }
        DISPATCH();
      }
      CASE(OP_NOT) R[i.a].SetBool(sq_isfalse(R[i.b])); DISPATCH();
      CASE(OP_BNOT) {
        const SQObjectPtr& x = R[i.b];
        if (x._type != OT_INTEGER) {
          Raise("attempt to perform a bitwise op on a %s", sq_typename(x._type));
          goto error;
        }
        R[i.a].SetInt(~x._unVal.nInteger);
        DISPATCH();
      }
      CASE(OP_TYPEOF) {
        SQObjectPtr res = TypeOf(R[i.b]);
        // TypeOf cannot fail, so SLOW is not used, but its metamethod may have moved the frames.
        ci = &_callstack.back();
        R[i.a] = std::move(res);
        DISPATCH_SCOPED();
      }
      CASE(OP_CLONE) {
        SQObjectPtr res;
        SLOW(Clone(R[i.b], res));
        R[i.a] = std::move(res);
        DISPATCH_SCOPED();
      }
      CASE(OP_IN) {
        SQObjectPtr tmp;
        // A raw lookup: delegates, built-in methods and metamethods do not count as membership. No
        // script code can run, so `ci` stays valid.
        R[i.a].SetBool(Get(R[i.c], R[i.b], tmp, true, false));
        DISPATCH_SCOPED();
      }
      CASE(OP_INSTANCEOF)
        if (R[i.c]._type != OT_CLASS || R[i.b]._type != OT_INSTANCE) {
          Raise("cannot apply instanceof between a %s and a %s", sq_typename(R[i.c]._type),
                sq_typename(R[i.b]._type));
          goto error;
        }
        R[i.a].SetBool(InstanceOf(R[i.b], R[i.c]));
        DISPATCH();
      CASE(OP_JCMP) {
        const SQObjectPtr& x = R[i.b];
        const SQObjectPtr& y = R[i.c];
        bool cond;
        if (x._type == OT_INTEGER && y._type == OT_INTEGER)
          cond = IntCompare(i.a, x._unVal.nInteger, y._unVal.nInteger);
        else
          SLOW(Compare(i.a, x, y, cond));
        // The jump is taken when the comparison fails, which lets a condition fall through into
        // its body.
        if (!cond) {
          if (i.d < 0 && !Spend(1)) goto error;  // a rotated loop's jump back
          ip += i.d;
        }
        DISPATCH();
      }
      CASE(OP_FORLOOP) {
        SQObjectPtr& x = R[i.a];
        const SQObjectPtr& lim = R[i.b];
        // Operand c packs the direction into bit 7 and the comparison opcode into the low 7 bits.
        // For `i < 10; i++`, a counter of 9 becomes 10, the test fails and the loop ends without a
        // jump.
        int32_t delta = (i.c & 0x80) ? -1 : 1;
        bool cond;
        if (x._type == OT_INTEGER && lim._type == OT_INTEGER) {
          SQInteger v = SQInteger(uint32_t(x._unVal.nInteger) + uint32_t(delta));
          x._unVal.nInteger = v;
          cond = i.c == OP_LT ? v < lim._unVal.nInteger : IntCompare(i.c & 0x7f, v, lim._unVal.nInteger);
        } else {
          if (x._type == OT_INTEGER) {
            x._unVal.nInteger = SQInteger(uint32_t(x._unVal.nInteger) + uint32_t(delta));
          } else if (x._type == OT_FLOAT) {
            x._unVal.fFloat += SQFloat(delta);
          } else {
            Raise("arith op %c on between '%s' and '%s'", '+', sq_typename(x._type), "integer");
            goto error;
          }
          SLOW(Compare(i.c & 0x7f, x, lim, cond));
        }
        if (cond) {
          if (!Spend(1)) goto error;
          ip += i.d;
        }
        DISPATCH();
      }
      CASE(OP_JMP)
        if (i.d < 0 && !Spend(1)) goto error;  // a loop's jump back
        ip += i.d;
        DISPATCH();
      CASE(OP_JZ)
        if (sq_isfalse(R[i.a])) ip += i.d;
        DISPATCH();
      CASE(OP_JNZ)
        if (!sq_isfalse(R[i.a])) {
          if (i.d < 0 && !Spend(1)) goto error;  // a do-while's jump back
          ip += i.d;
        }
        DISPATCH();
      CASE(OP_AND)
        if (sq_isfalse(R[i.b])) {
          // The result is the operand itself and not a boolean: `0 && x` yields 0. OP_OR likewise
          // keeps the first true operand.
          R[i.a] = R[i.b];
          ip += i.d;
        }
        DISPATCH();
      CASE(OP_OR)
        if (!sq_isfalse(R[i.b])) {
          R[i.a] = R[i.b];
          ip += i.d;
        }
        DISPATCH();
      CASE(OP_NEWTABLE) R[i.a] = SQObjectPtr(OT_TABLE, SQTable::Create(_ss)); DISPATCH();
      CASE(OP_NEWARRAY) {
        SQArray* a = new SQArray(_ss);
        a->_values.reserve(size_t(i.d));
        R[i.a] = SQObjectPtr(OT_ARRAY, a);
        DISPATCH();
      }
      // The register is used as an array without a type check, so the instruction may be applied
      // just to one that holds an array.
      CASE(OP_APPEND) R[i.a]._unVal.pArray->_values.push_back(R[i.b]); DISPATCH();
      CASE(OP_CLOSURE) {
        SQClosure* cur = ci->_closure._unVal.pClosure;
        SQFunctionProto* fp = cur->Proto()->_functions[size_t(i.d)]._unVal.pFunctionProto;
        SQClosure* c = new SQClosure(_ss, fp);
        SQObjectPtr hold(OT_CLOSURE, c);
        // Variables are captured by value at this moment, from a register or from the current
        // closure's own captured values. Later changes to the register do not reach the new
        // closure.
        c->_outervalues.reserve(fp->_outers.size());
        for (const SQOuterVarInfo& o : fp->_outers)
          c->_outervalues.push_back(o.fromOuter ? cur->_outervalues[size_t(o.src)] : R[o.src]);
        R[i.a] = std::move(hold);
        DISPATCH_SCOPED();
      }
      CASE(OP_VARGC) R[i.a].SetInt(ci->_nvargs); DISPATCH();
      CASE(OP_VARGV) {
        const SQObjectPtr& k = R[i.b];
        if (!sq_isnumeric(k)) {
          Raise("indexing 'vargv' with %s", sq_typename(k._type));
          goto error;
        }
        // Extra arguments count from 0, after the named parameters; a float index is truncated
        // first.
        SQInteger idx = sq_tointeger(k);
        if (idx < 0 || idx >= ci->_nvargs) {
          Raise("vargv index out of range");
          goto error;
        }
        R[i.a] = _vargsstack[size_t(ci->_vargsbase + idx)];
        DISPATCH();
      }
      CASE(OP_FOREACH) {
        bool done;
        SLOW(ForeachStep(R[i.a], &R[i.b], R[i.c], done));
        if (done) ip += i.d;
        DISPATCH();
      }
      CASE(OP_PUSHTRAP)
        _etraps.push_back({int32_t(_callstack.size()) - 1, ci->_base + i.a, ip + i.d});
        // Kept in step with the frame's entries in _etraps: OP_YIELD uses this count to find them,
        // and OP_TAILCALL to see that there are none.
        ci->_ntraps++;
        DISPATCH();
      CASE(OP_POPTRAP)
        _etraps.resize(_etraps.size() - size_t(i.d));
        ci->_ntraps -= i.d;
        DISPATCH();
      CASE(OP_THROW)
        _lasterror = R[i.a];
        // A thrown value counts as a new error, even when it is one that was reported and caught
        // before.
        _errorhandled = false;
        goto error;
      CASE(OP_DELEGATE) {
        SQObjectPtr& t = R[i.c];
        SQObjectPtr& d = R[i.b];
        if (t._type != OT_TABLE) {
          Raise("delegating a '%s'", sq_typename(t._type));
          goto error;
        }
        if (d._type == OT_TABLE)
          t._unVal.pTable->SetDelegate(d._unVal.pTable);
        else if (d._type == OT_NULL)
          t._unVal.pTable->SetDelegate(nullptr);
        else {
          Raise("using '%s' as delegate", sq_typename(d._type));
          goto error;
        }
        R[i.a] = t;
        DISPATCH();
      }
      CASE(OP_YIELD) {
        SQGenerator* g = ci->_generator;
        if (!g) {
          Raise("yield outside a generator");
          goto error;
        }
        SQObjectPtr val;
        // Taken before the registers are moved into the generator below, which empties them.
        if (i.d) val = R[i.a];
        SQFunctionProto* p = ci->_closure._unVal.pClosure->Proto();
        g->_stack.resize(size_t(p->_stacksize));
        for (int32_t k = 0; k < p->_stacksize; ++k) g->_stack[size_t(k)] = std::move(R[k]);
        // `ip` has already passed this instruction, so a resume continues after the yield. It is
        // stored as an index, and the traps relative to the frame, because the next resume may use
        // another base.
        g->_ip = int32_t(ip - p->_code.data());
        // The running frame is the innermost, so its extra arguments reach to the end of that
        // stack.
        g->_vargs.assign(_vargsstack.begin() + ci->_vargsbase, _vargsstack.end());
        g->_traps.clear();
        for (size_t t = _etraps.size() - size_t(ci->_ntraps); t < _etraps.size(); ++t)
          g->_traps.push_back({_etraps[t]._target - ci->_base, int32_t(_etraps[t]._ip - p->_code.data())});
        g->_state = SQGenerator::eSuspended;
        // The link is cleared before the frame is popped, as the generator outlives this frame in
        // its suspended state.
        ci->_generator = nullptr;
        PopFrame();
        outres = std::move(val);
        return true;
      }
      CASE(OP_RESUME) {
        if (R[i.b]._type != OT_GENERATOR) {
          Raise("trying to resume a '%s',only genenerator can be resumed", sq_typename(R[i.b]._type));
          goto error;
        }
        SQObjectPtr gen = R[i.b], res;
        ci->_ip = ip;
        SLOW(ResumeGenerator(gen._unVal.pGenerator, res));
        R[i.a] = std::move(res);
        DISPATCH_SCOPED();
      }
      CASE(OP_NEWCLASS) {
        SQObjectPtr base;
        if (i.c) {
          base = R[i.b];
          if (base._type != OT_CLASS) {
            Raise("trying to inherit from a %s", sq_typename(base._type));
            goto error;
          }
        }
        SQObjectPtr attrs;
        if (i.d >= 0) attrs = R[i.d];
        SQClass* c = new SQClass(_ss);
        SQObjectPtr cls(OT_CLASS, c);
        c->_attributes = attrs;
        // The base's members, fields and attributes are copied, so lookups need not climb the
        // chain of bases. Slots added to the base afterwards do not show up in this class.
        if (base._type == OT_CLASS) {
          SQClass* b = base._unVal.pClass;
          c->_base = base;
          for (SQTable* t : {b->_members, b->_fields, b->_memberattrs}) {
            SQTable* dst = t == b->_members ? c->_members : t == b->_fields ? c->_fields : c->_memberattrs;
            for (int32_t n = t->Next(0); n >= 0; n = t->Next(n + 1)) dst->NewSlot(t->_nodes[n].key, t->_nodes[n].val);
          }
          SQObjectPtr mm;
          // The hook is called on the base with the new class as its argument, and an error in it
          // makes the class creation fail.
          if (b->_members->Get(_ss->_mmnames[MT_INHERITED], mm)) {
            SQObjectPtr res;
            SLOW(CallMeta(mm, base, &cls, 1, res));
          }
        }
        R[i.a] = std::move(cls);
        DISPATCH_SCOPED();
      }
      CASE(OP_CLASSSLOT) {
        SQObjectPtr cls = R[i.a], key = R[i.b], val = R[i.c];
        if (!ClassNewSlot(cls._unVal.pClass, key, val, (i.d & 1) != 0)) goto error;
        // The register of the attributes is held from bit 8 of d upwards: 1794 is 7 * 256 + 2,
        // meaning attributes in R7 and not static.
        if (i.d & 2) cls._unVal.pClass->_memberattrs->NewSlot(key, R[i.d >> 8]);
        DISPATCH_SCOPED();
      }
      CASE(OP_GETBASE) {
        // The base is that of the class that declared the function and not that of `this`. If C
        // extends B and B extends A, a method of B called on a C gets A, so a chain of base calls
        // moves upwards and ends.
        const SQObjectPtr& dc = ci->_closure._unVal.pClosure->_defclass;
        if (dc._type == OT_CLASS)
          R[i.a] = dc._unVal.pClass->_base;
        else
          R[i.a].Null();
        DISPATCH();
      }
      CASE(OP_GETPARENT) {
        const SQObjectPtr& o = R[i.b];
        SQObjectPtr res;
        if (o._type == OT_TABLE && o._unVal.pTable->_delegate)
          res = SQObjectPtr(OT_TABLE, o._unVal.pTable->_delegate);
        else if (o._type == OT_CLASS)
          res = o._unVal.pClass->_base;
        R[i.a] = std::move(res);
        DISPATCH_SCOPED();
      }
      default:
        Raise("invalid instruction");
        goto error;
    }
  error:
    ci = &_callstack.back();
    ci->_ip = ip;
    // Just traps set by frames of this Run are used. Otherwise it returns false, and the outer
    // loop, back from its SLOW call, looks at its own traps.
    if (!_etraps.empty() && _etraps.back()._ci >= entrydepth) {
      SQExceptionTrap trap = _etraps.back();
      while (int32_t(_callstack.size()) - 1 > trap._ci) PopFrame();
      _etraps.pop_back();
      _callstack.back()._ntraps--;
      RELOAD();
      _stack[size_t(trap._target)] = _lasterror;
      // Must follow RELOAD, which loaded the position where the trapped frame had stopped.
      ip = trap._ip;
      continue;
    }
    // The handler runs before the frames are unwound, on top of the failed ones. Setting the flag
    // first keeps outer levels from reporting the same error again.
    if (raiseerror && !_errorhandled) {
      _errorhandled = true;
      CallErrorHandler(_lasterror);
    }
    while (int32_t(_callstack.size()) > entrydepth) PopFrame();
    return false;
  }
}
