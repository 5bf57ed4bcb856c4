// The base library and the default delegates of the built-in types.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "squirrel/sq_compiler.h"
#include "squirrel/squirrel.h"
#include "squirrel/sq_vm.h"

namespace {

// One row of a function table; a row with a null name ends the table. nparams counts the `this`
// slot too: a positive number must be met exactly, a negative one is a minimum, so -2 for `array`
// asks for one real argument and allows more. The mask lists accepted types in stack order, and a
// null mask leaves them unchecked.
struct RegFunc {
  const char* name;
  SQFUNCTION f;
  SQInteger nparams;
  const char* mask;
};

// Slot 1 holds `this`, or the object a delegate method was called on; script arguments start at
// slot 2.
SQObjectPtr& Arg(HSQUIRRELVM v, SQInteger idx) { return v->StackAt(idx); }

// Walks the rows up to the null name, wraps each function in a native closure and stores it in t
// under its name.
void RegisterInto(HSQUIRRELVM v, SQTable* t, const RegFunc* funcs) {
  for (const RegFunc* f = funcs; f->name; ++f) {
    SQNativeClosure* nc = new SQNativeClosure(v->_ss, f->f);
    // Takes a reference before anything else happens to the closure, so the Pop below does not
    // drop its last one.
    SQObjectPtr hold(OT_NATIVECLOSURE, nc);
    nc->_name = v->_ss->Str(f->name);
    // sq_setparamscheck works on the closure at the top of the stack, so it is pushed for that
    // call and popped afterwards to keep the stack level.
    v->Push(hold);
    sq_setparamscheck(v, f->nparams, f->mask);
    v->Pop(1);
    t->NewSlot(v->_ss->Str(f->name), hold);
  }
}

// The table is held by a reference while it is filled, and that reference is what the caller
// receives.
SQObjectPtr MakeDelegate(HSQUIRRELVM v, const RegFunc* funcs) {
  SQTable* t = SQTable::Create(v->_ss);
  SQObjectPtr hold(OT_TABLE, t);
  RegisterInto(v, t, funcs);
  return hold;
}

// A native function reports how many results it left on the stack: 1 makes the top value the
// result, 0 gives null and SQ_ERROR passes on the raised error. This helper covers the first case.
SQInteger Return(HSQUIRRELVM v, const SQObjectPtr& o) {
  v->Push(o);
  return 1;
}

// Squirrel's string-to-number rule: a '.' makes it a float; the number may be
// followed by other text but must start the string.
bool StrToNum(const char* s, SQObjectPtr& res) {
  char* end;
  // The dot may stand anywhere in the string: "1.5x" gives 1.5, and "3 a.b" also takes this path
  // and gives 3.0. Without a dot an exponent is not read, so "1e3" gives the integer 1.
  if (std::strchr(s, '.')) {
    double d = std::strtod(s, &end);
    // strtod leaves end at the start when it found no number, which tells "abc.d" apart from a
    // real zero.
    if (end == s) return false;
    res.SetFloat(SQFloat(d));
    return true;
  }
  long long r = std::strtoll(s, &end, 10);
  if (end == s) return false;
  // Clamps instead of wrapping: "3000000000" becomes 2147483647. strtoll itself stops at the
  // limits of long long, so longer digit strings end up clamped here too.
  if (r > INT_MAX) r = INT_MAX;
  if (r < INT_MIN) r = INT_MIN;
  res.SetInt(SQInteger(r));
  return true;
}

// ---- base functions ----

SQInteger base_print(HSQUIRRELVM v) {
  SQObjectPtr s;
  if (!v->ToString(Arg(v, 2), s)) return SQ_ERROR;  // a _tostring that failed
  // The text goes in as an argument of "%s", so percent signs in a script's string are printed as
  // they are.
  v->_ss->_printfunc(v, "%s", s._unVal.pString->_val);
  return 0;
}

SQInteger base_assert(HSQUIRRELVM v) {
  if (sq_isfalse(Arg(v, 2))) return sq_throwerror(v, "assertion failed");
  return 0;
}

// array(size, [fill]): without a fill value the elements stay as the SQArray constructor made
// them.
SQInteger base_array(HSQUIRRELVM v) {
  SQInteger n = sq_tointeger(Arg(v, 2));
  if (n < 0) return sq_throwerror(v, "negative size");
  // Charges the size to the VM's budget before allocating, one unit per four elements: 400
  // elements cost 100, fewer than four cost nothing. Doing it first means a refused request
  // allocates no memory.
  if (!v->Spend(int64_t(n) / 4)) return SQ_ERROR;
  SQArray* a = new SQArray(v->_ss, n);
  SQObjectPtr hold(OT_ARRAY, a);
  // The same value is assigned to each element, so a table or array given as fill is shared by
  // them, not cloned.
  if (sq_gettop(v) > 2)
    for (SQObjectPtr& o : a->_values) o = Arg(v, 3);
  return Return(v, hold);
}

SQInteger base_type(HSQUIRRELVM v) { return Return(v, v->_ss->Str(sq_typename(Arg(v, 2)._type))); }

SQInteger base_getroottable(HSQUIRRELVM v) { return Return(v, v->_roottable); }

SQInteger base_setroottable(HSQUIRRELVM v) {
  // The old table is saved before the switch, because it is the result of the call and the VM may
  // hold no other reference to it afterwards.
  SQObjectPtr old = v->_roottable;
  // sq_setroottable takes its table from the top of the stack, so argument 2 is pushed again for
  // it.
  sq_push(v, 2);
  if (SQ_FAILED(sq_setroottable(v))) return SQ_ERROR;
  return Return(v, old);
}

// On success sq_compilebuffer has already left the compiled closure on the stack, so 1 is returned
// without a push. The source name is optional and points into the argument string, which the stack
// keeps alive during the call.
SQInteger base_compilestring(HSQUIRRELVM v) {
  SQString* src = Arg(v, 2)._unVal.pString;
  const char* name = "unnamedbuffer";
  if (sq_gettop(v) > 2) name = Arg(v, 3)._unVal.pString->_val;
  if (SQ_SUCCEEDED(sq_compilebuffer(v, src->_val, src->_len, name, SQFalse))) return 1;
  return SQ_ERROR;
}

SQInteger base_seterrorhandler(HSQUIRRELVM v) {
  // The parameter check asks for exactly two slots, so the handler is the top value, which is
  // where sq_seterrorhandler looks for it.
  sq_seterrorhandler(v);
  return 0;
}

SQInteger base_collectgarbage(HSQUIRRELVM v) {
  sq_pushinteger(v, sq_collectgarbage(v));
  return 1;
}

// Creates a thread with its own stack that shares the state, root table, error handler and foreign
// pointer of its creator. The function is not run: it is left as the bottom value of the new
// stack, where thread_call expects it.
SQInteger base_newthread(HSQUIRRELVM v) {
  SQVM* t = new SQVM(v->_ss);
  SQObjectPtr hold(OT_THREAD, t);
  t->InitStack(kInitialStackSize);
  t->_roottable = v->_roottable;
  t->_errorhandler = v->_errorhandler;
  t->_foreignptr = v->_foreignptr;
  t->Push(Arg(v, 2));
  return Return(v, hold);
}

SQInteger base_suspend(HSQUIRRELVM v) {
  // Cleared first, so that suspend() without an argument hands back null and not the value of an
  // earlier suspend. ThreadResult reads this field on the side that started or woke the thread.
  v->_suspendvalue.Null();
  if (sq_gettop(v) > 1) v->_suspendvalue = Arg(v, 2);
  return sq_suspendvm(v);
}

SQInteger base_getstackinfos(HSQUIRRELVM v) {
  SQInteger level = Arg(v, 2)._unVal.nInteger;
  SQStackInfos si;
  // A level with no call frame gives null rather than an error, which lets a script walk up the
  // stack until it gets null.
  if (SQ_FAILED(sq_stackinfos(v, level, &si))) return 0;
  SQTable* t = SQTable::Create(v->_ss);
  SQObjectPtr hold(OT_TABLE, t);
  t->NewSlot(v->_ss->Str("func"), v->_ss->Str(si.funcname ? si.funcname : "unknown"));
  t->NewSlot(v->_ss->Str("src"), v->_ss->Str(si.source ? si.source : "unknown"));
  t->NewSlot(v->_ss->Str("line"), SQObjectPtr(si.line));
  SQTable* locals = SQTable::Create(v->_ss);
  SQObjectPtr lhold(OT_TABLE, locals);
  const SQChar* name;
  // sq_getlocal pushes the value and returns its name, or returns null when the locals run out.
  // The value is therefore popped in each round, and nothing is left to pop at the end.
  for (SQUnsignedInteger seq = 0; (name = sq_getlocal(v, SQUnsignedInteger(level), seq)) != nullptr; ++seq) {
    locals->NewSlot(v->_ss->Str(name), v->Top());
    v->Pop(1);
  }
  t->NewSlot(v->_ss->Str("locals"), lhold);
  return Return(v, hold);
}

// Functions of the root table. Slot 1 is the caller's `this`, written as "." in the masks because
// its type does not matter.
const RegFunc kBaseFuncs[] = {
    {"getstackinfos", base_getstackinfos, 2, ".i"},
    {"newthread", base_newthread, 2, ".c"},
    {"suspend", base_suspend, -1, nullptr},
    {"print", base_print, 2, nullptr},
    {"assert", base_assert, 2, nullptr},
    {"array", base_array, -2, ".n"},
    {"type", base_type, 2, nullptr},
    {"getroottable", base_getroottable, 1, nullptr},
    {"setroottable", base_setroottable, 2, ".t|o"},
    {"compilestring", base_compilestring, -2, ".ss"},
    {"seterrorhandler", base_seterrorhandler, 2, ".c|o"},
    {"collectgarbage", base_collectgarbage, 1, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// Declared ahead because the delegate tables name it before its definition.
SQInteger obj_weakref(HSQUIRRELVM v);

// ---- number ----

SQInteger number_tointeger(HSQUIRRELVM v) {
  SQObjectPtr& o = Arg(v, 1);
  // The mask lets booleans in as well as numbers; they are turned into 0 or 1 here, before the
  // numeric conversion.
  if (o._type == OT_BOOL) return Return(v, SQObjectPtr(SQInteger(o._unVal.nBool ? 1 : 0)));
  return Return(v, SQObjectPtr(sq_tointeger(o)));
}
SQInteger number_tofloat(HSQUIRRELVM v) {
  SQObjectPtr& o = Arg(v, 1);
  if (o._type == OT_BOOL) return Return(v, SQObjectPtr(SQFloat(o._unVal.nBool ? 1 : 0)));
  return Return(v, SQObjectPtr(sq_tofloat(o)));
}
SQInteger obj_tostring(HSQUIRRELVM v) {
  // A copy of the object is passed, not the stack slot, since ToString may run a script's
  // _tostring and use the stack.
  SQObjectPtr self = Arg(v, 1), res;
  if (!v->ToString(self, res)) return SQ_ERROR;
  return Return(v, res);
}
SQInteger number_tochar(HSQUIRRELVM v) {
  // Keeps the low byte: 65 and 321 both give "A". The explicit length 1 makes the value 0 a string
  // of one character instead of an empty one.
  char c = char(sq_tointeger(Arg(v, 1)));
  return Return(v, v->_ss->Str(&c, 1));
}

const RegFunc kNumberFuncs[] = {
    {"tointeger", number_tointeger, 1, "n|b"},
    {"tofloat", number_tofloat, 1, "n|b"},
    {"weakref", obj_weakref, 1, nullptr},
    {"tostring", obj_tostring, 1, "."},
    {"tochar", number_tochar, 1, "n|b"},
    {nullptr, nullptr, 0, nullptr},
};

// ---- string ----

SQInteger string_len(HSQUIRRELVM v) { return Return(v, SQObjectPtr(Arg(v, 1)._unVal.pString->_len)); }
// Parses with StrToNum and then converts, so "12.5" is read as a float first and only then made an
// integer.
SQInteger string_tointeger(HSQUIRRELVM v) {
  SQObjectPtr res;
  if (!StrToNum(Arg(v, 1)._unVal.pString->_val, res)) return sq_throwerror(v, "cannot convert the string");
  return Return(v, SQObjectPtr(sq_tointeger(res)));
}
SQInteger string_tofloat(HSQUIRRELVM v) {
  SQObjectPtr res;
  if (!StrToNum(Arg(v, 1)._unVal.pString->_val, res)) return sq_throwerror(v, "cannot convert the string");
  return Return(v, SQObjectPtr(sq_tofloat(res)));
}

// Reads the optional start and end arguments for the string and array slices. Negative values
// count from the end: with len 5, slice(-3, -1) gives s = 2 and e = 4, two elements. On success 0
// <= s <= e <= len, and s == e is an empty slice. On failure the error is already raised, so
// callers just return SQ_ERROR.
bool SliceRange(HSQUIRRELVM v, SQInteger len, SQInteger& s, SQInteger& e) {
  s = sq_gettop(v) > 1 ? sq_tointeger(Arg(v, 2)) : 0;
  e = sq_gettop(v) > 2 ? sq_tointeger(Arg(v, 3)) : len;
  if (s < 0) s += len;
  if (e < 0) e += len;
  if (e < s) {
    sq_throwerror(v, "wrong indexes");
    return false;
  }
  // s needs no check against len: the test above ensured s <= e, and e is limited here.
  if (e > len || s < 0) {
    sq_throwerror(v, "slice out of range");
    return false;
  }
  return true;
}

SQInteger string_slice(HSQUIRRELVM v) {
  SQString* str = Arg(v, 1)._unVal.pString;
  SQInteger s, e;
  if (!SliceRange(v, str->_len, s, e)) return SQ_ERROR;
  return Return(v, v->_ss->Str(str->_val + s, e - s));
}

SQInteger string_find(HSQUIRRELVM v) {
  SQString* str = Arg(v, 1)._unVal.pString;
  SQString* sub = Arg(v, 2)._unVal.pString;
  SQInteger start = sq_gettop(v) > 2 ? sq_tointeger(Arg(v, 3)) : 0;
  // start may equal the length, which leaves an empty rest to search.
  if (start < 0 || start > str->_len) return sq_throwerror(v, "invalid index");
  std::string_view hay(str->_val, size_t(str->_len));
  size_t pos = hay.find(std::string_view(sub->_val, size_t(sub->_len)), size_t(start));
  // Not found is null, not -1. "abcabc".find("bc", 2) gives 4, counted from the start of the whole
  // string and not from start.
  if (pos == std::string_view::npos) return 0;
  return Return(v, SQObjectPtr(SQInteger(pos)));
}

// Changes ASCII letters only, whose two cases lie 32 apart; other bytes, such as those of UTF-8
// sequences, pass through. It works on a copy because strings are shared between their users.
SQInteger string_case(HSQUIRRELVM v, bool upper) {
  SQString* str = Arg(v, 1)._unVal.pString;
  std::string s(str->_val, size_t(str->_len));
  for (char& c : s) {
    if (upper && c >= 'a' && c <= 'z') c = char(c - 32);
    if (!upper && c >= 'A' && c <= 'Z') c = char(c + 32);
  }
  return Return(v, v->_ss->Str(s.data(), SQInteger(s.size())));
}
SQInteger string_tolower(HSQUIRRELVM v) { return string_case(v, false); }
SQInteger string_toupper(HSQUIRRELVM v) { return string_case(v, true); }

const RegFunc kStringFuncs[] = {
    {"len", string_len, 1, "s"},
    {"tointeger", string_tointeger, 1, "s"},
    {"tofloat", string_tofloat, 1, "s"},
    {"weakref", obj_weakref, 1, nullptr},
    {"tostring", obj_tostring, 1, "."},
    {"slice", string_slice, -1, "s n  n"},
    {"find", string_find, -2, "s s n "},
    {"tolower", string_tolower, 1, "s"},
    {"toupper", string_toupper, 1, "s"},
    {nullptr, nullptr, 0, nullptr},
};

// ---- table ----

SQInteger table_len(HSQUIRRELVM v) { return Return(v, SQObjectPtr(SQInteger(Arg(v, 1)._unVal.pTable->_count))); }
// The raw functions call the table's own methods directly instead of going through the VM's
// lookup.
SQInteger table_rawget(HSQUIRRELVM v) {
  SQObjectPtr res;
  if (!Arg(v, 1)._unVal.pTable->Get(Arg(v, 2), res)) return sq_throwerror(v, "the index doesn't exist");
  return Return(v, res);
}
SQInteger table_rawset(HSQUIRRELVM v) {
  if (Arg(v, 2)._type == OT_NULL) return sq_throwerror(v, "null cannot be used as index");
  Arg(v, 1)._unVal.pTable->NewSlot(Arg(v, 2), Arg(v, 3));
  return 0;
}
SQInteger table_rawdelete(HSQUIRRELVM v) {
  SQObjectPtr res;
  SQTable* t = Arg(v, 1)._unVal.pTable;
  // Fetches the value before removal, since it is the result. A missing key gives null and is no
  // error, unlike in rawget.
  if (!t->Get(Arg(v, 2), res)) return 0;
  t->Remove(Arg(v, 2));
  return Return(v, res);
}
SQInteger table_rawin(HSQUIRRELVM v) {
  SQObjectPtr res;
  // The fetched value is dropped; only whether Get found the key matters, so a slot holding null
  // still counts as present.
  return Return(v, SQObjectPtr(Arg(v, 1)._unVal.pTable->Get(Arg(v, 2), res)));
}

const RegFunc kTableFuncs[] = {
    {"len", table_len, 1, "t"},
    {"rawget", table_rawget, 2, "t"},
    {"rawset", table_rawset, 3, "t"},
    {"rawdelete", table_rawdelete, 2, "t"},
    {"rawin", table_rawin, 2, "t"},
    {"weakref", obj_weakref, 1, nullptr},
    {"tostring", obj_tostring, 1, "."},
    {nullptr, nullptr, 0, nullptr},
};

// ---- array ----

std::vector<SQObjectPtr>& Values(HSQUIRRELVM v) { return Arg(v, 1)._unVal.pArray->_values; }

SQInteger array_len(HSQUIRRELVM v) { return Return(v, SQObjectPtr(SQInteger(Values(v).size()))); }
SQInteger array_append(HSQUIRRELVM v) {
  Values(v).push_back(Arg(v, 2));
  return 0;
}
SQInteger array_extend(HSQUIRRELVM v) {
  // Copies the source first, so that a.extend(a) does not walk a vector that grows under it.
  std::vector<SQObjectPtr> src = Arg(v, 2)._unVal.pArray->_values;
  for (SQObjectPtr& o : src) Values(v).push_back(o);
  return 0;
}
SQInteger array_pop(HSQUIRRELVM v) {
  std::vector<SQObjectPtr>& a = Values(v);
  if (a.empty()) return sq_throwerror(v, "pop() on a empty array");
  // The element is moved out before its slot goes away, so the result stays valid.
  SQObjectPtr o = std::move(a.back());
  a.pop_back();
  return Return(v, o);
}
SQInteger array_top(HSQUIRRELVM v) {
  std::vector<SQObjectPtr>& a = Values(v);
  if (a.empty()) return sq_throwerror(v, "top() on a empty array");
  return Return(v, a.back());
}
SQInteger array_insert(HSQUIRRELVM v) {
  std::vector<SQObjectPtr>& a = Values(v);
  SQInteger idx = sq_tointeger(Arg(v, 2));
  // An index equal to the size is allowed and appends; array_remove is stricter, because it needs
  // an existing element.
  if (idx < 0 || size_t(idx) > a.size()) return sq_throwerror(v, "index out of range");
  a.insert(a.begin() + idx, Arg(v, 3));
  return 0;
}
SQInteger array_remove(HSQUIRRELVM v) {
  std::vector<SQObjectPtr>& a = Values(v);
  SQInteger idx = sq_tointeger(Arg(v, 2));
  if (idx < 0 || size_t(idx) >= a.size()) return sq_throwerror(v, "idx out of range");
  SQObjectPtr o = std::move(a[size_t(idx)]);
  a.erase(a.begin() + idx);
  return Return(v, o);
}
// resize(size, [fill]): fill, or null without it, goes into added elements only; shrinking drops
// the tail. The budget is charged for the full new size, not for the growth.
SQInteger array_resize(HSQUIRRELVM v) {
  SQInteger n = sq_tointeger(Arg(v, 2));
  if (n < 0) return sq_throwerror(v, "negative size");
  SQObjectPtr fill;
  if (sq_gettop(v) > 2) fill = Arg(v, 3);
  if (!v->Spend(int64_t(n) / 4)) return SQ_ERROR;
  Values(v).resize(size_t(n), fill);
  return 0;
}
SQInteger array_reverse(HSQUIRRELVM v) {
  std::vector<SQObjectPtr>& a = Values(v);
  // j is one past the right-hand element, and the test i + 1 < j avoids subtracting from an
  // unsigned zero. Size 3 swaps 0 with 2 and stops; size 0 does nothing.
  for (size_t i = 0, j = a.size(); i + 1 < j; ++i, --j) std::swap(a[i], a[j - 1]);
  return 0;
}
SQInteger array_slice(HSQUIRRELVM v) {
  std::vector<SQObjectPtr>& a = Values(v);
  SQInteger s, e;
  if (!SliceRange(v, SQInteger(a.size()), s, e)) return SQ_ERROR;
  SQArray* r = new SQArray(v->_ss);
  SQObjectPtr hold(OT_ARRAY, r);
  // Copies the references, so nested tables and arrays are shared with the source.
  r->_values.assign(a.begin() + s, a.begin() + e);
  return Return(v, hold);
}

// Compares for sort: the script function when given, else the `<=>` order.
bool SortCompare(HSQUIRRELVM v, const SQObjectPtr& fn, const SQObjectPtr& a, const SQObjectPtr& b, int32_t& res) {
  if (fn._type == OT_NULL) return v->ObjCmp(a, b, res);
  // Call layout: the function, then the root table as its `this`, then a and b. That makes three
  // arguments starting at _top - 3.
  v->Push(fn);
  v->Push(v->_roottable);
  v->Push(a);
  v->Push(b);
  SQObjectPtr out;
  bool ok = v->Call(fn, 3, v->_top - 3, out, false);
  // Popped before the outcome is looked at, so the stack is level on the failure path too.
  v->Pop(4);
  if (!ok) return false;
  // Floats and booleans are refused as well; only an integer's sign can steer the merge.
  if (out._type != OT_INTEGER) {
    v->Raise("numeric value expected as return value of the compare function");
    return false;
  }
  res = out._unVal.nInteger;
  return true;
}

SQInteger array_sort(HSQUIRRELVM v) {
  SQObjectPtr fn;
  if (sq_gettop(v) > 1) fn = Arg(v, 2);
  SQObjectPtr self = Arg(v, 1);
  // Sorts a copy. The compare function is script code and may change the array meanwhile, which
  // would invalidate references into it. The copy replaces the contents at the end, so such
  // changes are lost, and a failed comparison leaves the array as it was.
  std::vector<SQObjectPtr> a = self._unVal.pArray->_values;
  // Bottom-up merge sort: stable and safe with any comparison function.
  std::vector<SQObjectPtr> tmp(a.size());
  // Merges sorted runs of width 1, 2, 4 and so on; five elements take three passes. Arrays of size
  // 0 or 1 skip the loop.
  for (size_t width = 1; width < a.size(); width *= 2) {
    for (size_t lo = 0; lo < a.size(); lo += 2 * width) {
      size_t mid = std::min(lo + width, a.size()), hi = std::min(lo + 2 * width, a.size());
      size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) {
        int32_t r;
        // The right element is compared against the left one and wins only when strictly smaller;
        // on a tie the left goes first, which keeps equal elements in order.
        if (!SortCompare(v, fn, a[j], a[i], r)) return SQ_ERROR;
        tmp[k++] = r < 0 ? a[j++] : a[i++];
      }
      while (i < mid) tmp[k++] = a[i++];
      while (j < hi) tmp[k++] = a[j++];
    }
    // Each pass has written the full range to tmp, so the two vectors just change roles.
    a.swap(tmp);
  }
  self._unVal.pArray->_values = std::move(a);
  return 0;
}

const RegFunc kArrayFuncs[] = {
    {"len", array_len, 1, "a"},
    {"append", array_append, 2, "a"},
    {"push", array_append, 2, "a"},
    {"extend", array_extend, 2, "aa"},
    {"pop", array_pop, 1, "a"},
    {"top", array_top, 1, "a"},
    {"insert", array_insert, 3, "an"},
    {"remove", array_remove, 2, "an"},
    {"resize", array_resize, -2, "an"},
    {"reverse", array_reverse, 1, "a"},
    {"sort", array_sort, -1, "ac"},
    {"slice", array_slice, -1, "ann"},
    {"weakref", obj_weakref, 1, nullptr},
    {"tostring", obj_tostring, 1, "."},
    {nullptr, nullptr, 0, nullptr},
};

// ---- function ----

SQInteger closure_callwith(HSQUIRRELVM v, bool raise, SQInteger first) {
  // Slot 2 onwards holds the callee's `this` and its arguments. For f.call(env, 1) top is 3: fn,
  // env and 1 are pushed, nargs is 2, and three values are popped afterwards. `raise` is only
  // handed to Call; a failed call returns SQ_ERROR with either setting, so pcall still passes the
  // error on.
  SQObjectPtr fn = Arg(v, 1);
  SQInteger top = sq_gettop(v);
  v->Push(fn);
  for (SQInteger i = first; i <= top; ++i) v->Push(Arg(v, i));
  SQInteger nargs = top - first + 1;
  SQObjectPtr out;
  bool ok = v->Call(fn, int32_t(nargs), v->_top - int32_t(nargs), out, raise);
  v->Pop(int32_t(nargs + 1));
  if (!ok) return SQ_ERROR;
  return Return(v, out);
}
SQInteger closure_call(HSQUIRRELVM v) { return closure_callwith(v, true, 2); }
SQInteger closure_pcall(HSQUIRRELVM v) { return closure_callwith(v, false, 2); }
SQInteger closure_acallwith(HSQUIRRELVM v, bool raise) {
  SQObjectPtr fn = Arg(v, 1);
  std::vector<SQObjectPtr> args = Arg(v, 2)._unVal.pArray->_values;
  // The first element serves as the callee's `this`, so an empty array cannot make a call.
  if (args.empty()) return sq_throwerror(v, "array of parameters expected");
  v->Push(fn);
  for (SQObjectPtr& a : args) v->Push(a);
  SQObjectPtr out;
  bool ok = v->Call(fn, int32_t(args.size()), v->_top - int32_t(args.size()), out, raise);
  v->Pop(int32_t(args.size() + 1));
  if (!ok) return SQ_ERROR;
  return Return(v, out);
}
SQInteger closure_acall(HSQUIRRELVM v) { return closure_acallwith(v, true); }
SQInteger closure_pacall(HSQUIRRELVM v) { return closure_acallwith(v, false); }

// Returns a new closure with the same code and captured values but a fixed environment; the one it
// was called on stays unbound. Script and native closures are separate types, hence the two
// branches.
SQInteger closure_bindenv(HSQUIRRELVM v) {
  SQObjectPtr& o = Arg(v, 1);
  SQObjectPtr env = Arg(v, 2);
  if (o._type == OT_CLOSURE) {
    SQClosure* src = o._unVal.pClosure;
    SQClosure* c = new SQClosure(v->_ss, src->Proto());
    SQObjectPtr hold(OT_CLOSURE, c);
    c->_outervalues = src->_outervalues;
    c->_defclass = src->_defclass;
    c->_env = env;
    return Return(v, hold);
  }
  SQNativeClosure* src = o._unVal.pNativeClosure;
  SQNativeClosure* c = new SQNativeClosure(v->_ss, src->_function);
  SQObjectPtr hold(OT_NATIVECLOSURE, c);
  c->_outervalues = src->_outervalues;
  // The argument check must go along, or the bound native function would accept calls that the
  // original refuses.
  c->_typecheck = src->_typecheck;
  c->_nparamscheck = src->_nparamscheck;
  c->_name = src->_name;
  c->_env = env;
  return Return(v, hold);
}

const RegFunc kClosureFuncs[] = {
    {"bindenv", closure_bindenv, 2, "c x|y|t"},
    {"call", closure_call, -1, "c"},
    {"pcall", closure_pcall, -1, "c"},
    {"acall", closure_acall, 2, "ca"},
    {"pacall", closure_pacall, 2, "ca"},
    {"weakref", obj_weakref, 1, nullptr},
    {"tostring", obj_tostring, 1, "."},
    {nullptr, nullptr, 0, nullptr},
};

SQInteger obj_weakref(HSQUIRRELVM v) {
  SQObjectPtr& o = Arg(v, 1);
  // Values without a reference count, such as integers, are returned unchanged.
  if (!sq_isref(o._type)) return Return(v, o);
  SQRefCounted* r = o._unVal.pRef;
  // One weak reference is made per object and cached in it, so later calls return the same one. It
  // stores the plain type and value, without an owning pointer to the target.
  if (!r->_weakref) {
    SQWeakRef* w = new SQWeakRef();
    w->_type = o._type;
    w->_obj = o._unVal;
    r->_weakref = w;
  }
  return Return(v, SQObjectPtr(OT_WEAKREF, r->_weakref));
}

SQInteger weakref_ref(HSQUIRRELVM v) {
  SQWeakRef* w = Arg(v, 1)._unVal.pWeakRef;
  // A null type marks a target that is gone; the stored pointer must not be used then.
  if (w->_type == OT_NULL) return Return(v, SQObjectPtr());
  return Return(v, SQObjectPtr(w->_type, w->_obj.pRef));
}

SQInteger class_instance(HSQUIRRELVM v) {
  SQObjectPtr inst, ctor;
  // The constructor is fetched but not run, so the instance holds just the class's member values.
  v->CreateInstance(Arg(v, 1)._unVal.pClass, inst, ctor);
  return Return(v, inst);
}

SQInteger class_getattributes(HSQUIRRELVM v) {
  SQClass* c = Arg(v, 1)._unVal.pClass;
  // No key, or null as the key, asks for the attributes of the class itself.
  if (sq_gettop(v) < 2 || Arg(v, 2)._type == OT_NULL) return Return(v, c->_attributes);
  SQObjectPtr res;
  if (!c->_members->Get(Arg(v, 2), res)) return sq_throwerror(v, "wrong index");
  // The lookup above only proves that the member exists and leaves its value in res. Clearing it
  // makes a member without attributes return null instead of its value.
  res.Null();
  c->_memberattrs->Get(Arg(v, 2), res);
  return Return(v, res);
}

// Returns the previous attributes, or null when the member had none. A null key addresses the
// class itself, as in getattributes.
SQInteger class_setattributes(HSQUIRRELVM v) {
  SQClass* c = Arg(v, 1)._unVal.pClass;
  SQObjectPtr old;
  if (Arg(v, 2)._type == OT_NULL) {
    old = c->_attributes;
    c->_attributes = Arg(v, 3);
    return Return(v, old);
  }
  SQObjectPtr tmp;
  if (!c->_members->Get(Arg(v, 2), tmp)) return sq_throwerror(v, "wrong index");
  c->_memberattrs->Get(Arg(v, 2), old);
  c->_memberattrs->NewSlot(Arg(v, 2), Arg(v, 3));
  return Return(v, old);
}

SQInteger instance_getclass(HSQUIRRELVM v) { return Return(v, Arg(v, 1)._unVal.pInstance->_class); }

SQInteger generator_getstatus(HSQUIRRELVM v) {
  // Indexed by the generator's state number, so the order must follow that enum.
  static const char* const names[] = {"suspended", "running", "dead"};
  return Return(v, v->_ss->Str(names[Arg(v, 1)._unVal.pGenerator->_state]));
}

SQInteger thread_getstatus(HSQUIRRELVM v) {
  SQInteger st = sq_getvmstate(Arg(v, 1)._unVal.pThread);
  return Return(v, v->_ss->Str(st == SQ_VMSTATE_SUSPENDED ? "suspended" : st == SQ_VMSTATE_RUNNING ? "running" : "idle"));
}

// The value a thread hands back: what it passed to suspend(), or its result.
SQInteger ThreadResult(HSQUIRRELVM v, SQVM* t, bool ok) {
  if (!ok) {
    // The error lives in the thread's own VM; it is copied so that it carries on in the caller,
    // marked as not yet handled there.
    v->_lasterror = t->_lasterror;
    v->_errorhandled = false;
    return SQ_ERROR;
  }
  if (t->_suspended) return Return(v, t->_suspendvalue);
  SQObjectPtr res;
  // The thread ran to its end. Its result is taken off its stack, and null is used if it left
  // nothing.
  if (t->_top > t->_stackbase) {
    res = t->Top();
    t->Pop(1);
  }
  return Return(v, res);
}

SQInteger thread_call(HSQUIRRELVM v) {
  SQObjectPtr th = Arg(v, 1);
  SQVM* t = th._unVal.pThread;
  // Refuses a thread that is running, suspended or without a function at the bottom of its stack.
  if (!t->_callstack.empty() || t->_suspended || t->_top < 1) return sq_throwerror(v, "wrong status");
  while (t->_top > 1) t->Pop(1);
  // The thread's root table takes the place of the thread object as `this`, which is why the count
  // passed to sq_call is top: th.call(1, 2) has top 3 and pushes root, 1 and 2.
  t->Push(t->_roottable);
  SQInteger top = sq_gettop(v);
  for (SQInteger i = 2; i <= top; ++i) t->Push(Arg(v, i));
  bool ok = SQ_SUCCEEDED(sq_call(t, top, SQTrue, SQFalse));
  return ThreadResult(v, t, ok);
}

SQInteger thread_wakeup(HSQUIRRELVM v) {
  SQObjectPtr th = Arg(v, 1);
  SQVM* t = th._unVal.pThread;
  if (!t->_suspended) return sq_throwerror(v, "cannot wakeup a thread that is not suspended");
  // Pushed in both cases, because sq_wakeupvm is told to take a value; it becomes the result of
  // suspend() inside the thread.
  t->Push(sq_gettop(v) > 1 ? Arg(v, 2) : SQObjectPtr());
  bool ok = SQ_SUCCEEDED(sq_wakeupvm(t, SQTrue, SQTrue, SQFalse));
  return ThreadResult(v, t, ok);
}

const RegFunc kClassFuncs[] = {
    {"instance", class_instance, 1, "y"},
    {"getattributes", class_getattributes, -1, "y."},
    {"setattributes", class_setattributes, 3, "y.."},
    {"weakref", obj_weakref, 1, nullptr},
    {"tostring", obj_tostring, 1, "."},
    {nullptr, nullptr, 0, nullptr},
};
const RegFunc kInstanceFuncs[] = {
    {"getclass", instance_getclass, 1, "x"},
    {"weakref", obj_weakref, 1, nullptr},
    {"tostring", obj_tostring, 1, "."},
    {nullptr, nullptr, 0, nullptr},
};
const RegFunc kGeneratorFuncs[] = {
    {"getstatus", generator_getstatus, 1, "g"},
    {"weakref", obj_weakref, 1, nullptr},
    {"tostring", obj_tostring, 1, "."},
    {nullptr, nullptr, 0, nullptr},
};
const RegFunc kThreadFuncs[] = {
    {"call", thread_call, -1, "v"},
    {"wakeup", thread_wakeup, -1, "v"},
    {"getstatus", thread_getstatus, 1, "v"},
    {"weakref", obj_weakref, 1, nullptr},
    {"tostring", obj_tostring, 1, "."},
    {nullptr, nullptr, 0, nullptr},
};
const RegFunc kWeakrefFuncs[] = {
    {"ref", weakref_ref, 1, "r"},
    {"weakref", obj_weakref, 1, nullptr},
    {"tostring", obj_tostring, 1, "."},
    {nullptr, nullptr, 0, nullptr},
};

const RegFunc kGenericFuncs[] = {
    {"tostring", obj_tostring, 1, "."},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

// Builds the method tables used for built-in values. They sit in the shared state, so threads made
// by newthread see the same ones.
void sq_register_default_delegates(SQVM* v) {
  SQSharedState* ss = v->_ss;
  ss->_number_delegate = MakeDelegate(v, kNumberFuncs);
  ss->_string_delegate = MakeDelegate(v, kStringFuncs);
  ss->_table_delegate = MakeDelegate(v, kTableFuncs);
  ss->_array_delegate = MakeDelegate(v, kArrayFuncs);
  ss->_closure_delegate = MakeDelegate(v, kClosureFuncs);
  ss->_generic_delegate = MakeDelegate(v, kGenericFuncs);
  ss->_class_delegate = MakeDelegate(v, kClassFuncs);
  ss->_instance_delegate = MakeDelegate(v, kInstanceFuncs);
  ss->_generator_delegate = MakeDelegate(v, kGeneratorFuncs);
  ss->_thread_delegate = MakeDelegate(v, kThreadFuncs);
  ss->_weakref_delegate = MakeDelegate(v, kWeakrefFuncs);
  // Must follow the order of the MT_ constants. Extra names do not compile, but a missing one
  // would leave a null pointer for Str below.
  static const char* const mmnames[MT_COUNT] = {
      "_add", "_sub", "_mul", "_div", "_modulo", "_unm", "_typeof", "_get", "_set", "_newslot",
      "_delslot", "_cmp", "_call", "_tostring", "_nexti", "_cloned", "_inherited", "constructor"};
  for (int i = 0; i < MT_COUNT; ++i) ss->_mmnames[i] = ss->Str(mmnames[i]);
}

// Fills the VM's current root table, which has to be set already.
SQRESULT sq_registerbaselib(HSQUIRRELVM v) {
  RegisterInto(v, v->_roottable._unVal.pTable, kBaseFuncs);
  return SQ_OK;
}
