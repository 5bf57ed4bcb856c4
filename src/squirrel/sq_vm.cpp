#include "squirrel/sq_vm.h"

#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace {

constexpr size_t kMaxCallDepth = 20000;

}  // namespace

// ---- shared state ----

SQSharedState::SQSharedState() : _strbuckets(256, nullptr) {}

SQSharedState::~SQSharedState() = default;

SQString* SQSharedState::Intern(const char* s, SQInteger len) {
  uint32_t h = sq_hashbytes(s, size_t(len));
  size_t b = h & (_strbuckets.size() - 1);
  for (SQString* p = _strbuckets[b]; p; p = p->_next)
    if (p->_hash == h && p->_len == len && std::memcmp(p->_val, s, size_t(len)) == 0) return p;
  void* mem = ::operator new(sizeof(SQString) + size_t(len) + 1);
  SQString* str = new (mem) SQString();
  str->_ss = this;
  str->_hash = h;
  str->_len = len;
  str->_val = reinterpret_cast<char*>(str + 1);
  if (len) std::memcpy(str->_val, s, size_t(len));
  str->_val[len] = '\0';
  str->_next = _strbuckets[b];
  _strbuckets[b] = str;
  if (++_strcount > _strbuckets.size()) {
    std::vector<SQString*> nb(_strbuckets.size() * 2, nullptr);
    for (SQString* head : _strbuckets) {
      while (head) {
        SQString* next = head->_next;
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

void SQSharedState::Unintern(SQString* s) {
  size_t b = s->_hash & (_strbuckets.size() - 1);
  SQString** pp = &_strbuckets[b];
  while (*pp != s) pp = &(*pp)->_next;
  *pp = s->_next;
  _strcount--;
  s->~SQString();
  ::operator delete(s);
}

void SQSharedState::FinalizeAll() {
  std::vector<SQCollectable*> all;
  for (SQCollectable* c = _gcchain; c; c = c->_gcnext) all.push_back(c);
  for (SQCollectable* c : all) c->_uiRef++;
  for (SQCollectable* c : all) c->Finalize();
  for (SQCollectable* c : all)
    if (--c->_uiRef == 0) c->Release();
}

// ---- machine ----

SQVM::SQVM(SQSharedState* ss) : SQCollectable(ss) {}

SQVM::~SQVM() = default;

void SQVM::Finalize() {
  _callstack.clear();
  _etraps.clear();
  std::vector<SQObjectPtr>().swap(_vargsstack);
  std::vector<SQObjectPtr>().swap(_stack);
  _top = _stackbase = 0;
  _roottable.Null();
  _lasterror.Null();
  _errorhandler.Null();
}

void SQVM::GrowStack(int32_t needed) {
  size_t n = _stack.size() * 2;
  if (n < size_t(needed) + 64) n = size_t(needed) + 64;
  _stack.resize(n);
}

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

bool SQVM::RaiseIndexError(const SQObjectPtr& key) {
  std::string s;
  PrintObjVal(key, s);
  if (s.size() > 50) s.resize(50);
  return Raise("the index '%s' does not exist", s.c_str());
}

void SQVM::CallErrorHandler(const SQObjectPtr& error) {
  if (_errorhandler._type != OT_CLOSURE && _errorhandler._type != OT_NATIVECLOSURE) return;
  SQObjectPtr saved = _lasterror;
  SQObjectPtr handler = _errorhandler;
  Push(handler);
  Push(_roottable);
  Push(error);
  SQObjectPtr dummy;
  bool wasHandled = _errorhandled;
  _errorhandled = true;
  Call(handler, 2, _top - 2, dummy, false);
  Pop(3);
  _errorhandled = wasHandled;
  _lasterror = saved;
}

SQObjectPtr SQVM::TypeOf(const SQObjectPtr& o) { return _ss->Str(sq_typename(o._type)); }

bool SQVM::ToString(const SQObjectPtr& o, SQObjectPtr& res) {
  char buf[64];
  switch (o._type) {
    case OT_STRING: res = o; return true;
    case OT_INTEGER: std::snprintf(buf, sizeof buf, "%d", o._unVal.nInteger); break;
    case OT_FLOAT: std::snprintf(buf, sizeof buf, "%g", double(o._unVal.fFloat)); break;
    case OT_BOOL: std::snprintf(buf, sizeof buf, "%s", o._unVal.nBool ? "true" : "false"); break;
    case OT_NULL: std::snprintf(buf, sizeof buf, "null"); break;
    default:
      std::snprintf(buf, sizeof buf, "(%s : 0x%08X)", sq_typename(o._type),
                    unsigned(reinterpret_cast<uintptr_t>(o._unVal.pRef)));
      break;
  }
  res = _ss->Str(buf);
  return true;
}

bool SQVM::StringCat(const SQObjectPtr& a, const SQObjectPtr& b, SQObjectPtr& dest) {
  SQObjectPtr sa, sb;
  if (!ToString(a, sa) || !ToString(b, sb)) return false;
  SQString* x = sa._unVal.pString;
  SQString* y = sb._unVal.pString;
  std::string& buf = _ss->_scratch;
  buf.assign(x->_val, size_t(x->_len));
  buf.append(y->_val, size_t(y->_len));
  dest = _ss->Str(buf.data(), SQInteger(buf.size()));
  return true;
}

bool SQVM::Arith(int op, SQObjectPtr& dest, const SQObjectPtr& a, const SQObjectPtr& b) {
  if (a._type == OT_INTEGER && b._type == OT_INTEGER) {
    uint32_t x = uint32_t(a._unVal.nInteger), y = uint32_t(b._unVal.nInteger);
    SQInteger r;
    switch (op) {
      case OP_ADD: r = SQInteger(x + y); break;
      case OP_SUB: r = SQInteger(x - y); break;
      case OP_MUL: r = SQInteger(x * y); break;
      case OP_DIV:
        if (y == 0) return Raise("division by zero");
        if (a._unVal.nInteger == INT_MIN && b._unVal.nInteger == -1)
          r = INT_MIN;
        else
          r = a._unVal.nInteger / b._unVal.nInteger;
        break;
      default:
        if (y == 0) return Raise("modulo by zero");
        if (b._unVal.nInteger == -1)
          r = 0;
        else
          r = a._unVal.nInteger % b._unVal.nInteger;
        break;
    }
    dest.SetInt(r);
    return true;
  }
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
  if (op == OP_ADD && (a._type == OT_STRING || b._type == OT_STRING)) {
    SQObjectPtr res;
    if (!StringCat(a, b, res)) return false;
    dest = std::move(res);
    return true;
  }
  char c = op == OP_ADD ? '+' : op == OP_SUB ? '-' : op == OP_MUL ? '*' : op == OP_DIV ? '/' : '%';
  return Raise("arith op %c on between '%s' and '%s'", c, sq_typename(a._type), sq_typename(b._type));
}

bool SQVM::IsEqual(const SQObjectPtr& a, const SQObjectPtr& b) {
  if (a._type == b._type) return sq_rawequal(a, b);
  if (sq_isnumeric(a) && sq_isnumeric(b)) return sq_tofloat(a) == sq_tofloat(b);
  return false;
}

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
    if (a._type == OT_STRING) {
      SQString* x = a._unVal.pString;
      SQString* y = b._unVal.pString;
      int c = std::strcmp(x->_val, y->_val);
      res = c == 0 ? 0 : (c < 0 ? -1 : 1);
      return true;
    }
    if (a._type == OT_NULL) {
      res = 0;
      return true;
    }
    if (a._type == OT_BOOL) {
      res = a._unVal.nBool == b._unVal.nBool ? 0 : (a._unVal.nBool < b._unVal.nBool ? -1 : 1);
      return true;
    }
    res = a._unVal.pRef == b._unVal.pRef ? 0 : (a._unVal.pRef < b._unVal.pRef ? -1 : 1);
    return true;
  }
  return Raise("comparison between '%s' and '%s'", sq_typename(a._type), sq_typename(b._type));
}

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
    default: return ss->_generic_delegate;
  }
}

bool SQVM::Get(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& dest, bool raw, bool root) {
  switch (self._type) {
    case OT_TABLE: {
      for (SQTable* t = self._unVal.pTable; t; t = raw ? nullptr : t->_delegate) {
        if (SQTable::Node* n = t->Find(key)) {
          dest = n->val;
          return true;
        }
      }
      break;
    }
    case OT_ARRAY:
      if (sq_isnumeric(key)) {
        SQInteger idx = sq_tointeger(key);
        std::vector<SQObjectPtr>& v = self._unVal.pArray->_values;
        if (idx >= 0 && size_t(idx) < v.size()) {
          dest = v[size_t(idx)];
          return true;
        }
        return false;
      }
      break;
    case OT_STRING:
      if (sq_isnumeric(key)) {
        SQInteger idx = sq_tointeger(key);
        SQString* s = self._unVal.pString;
        if (idx >= 0 && idx < s->_len) {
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
    if (dd._type == OT_TABLE && dd._unVal.pTable->Get(key, dest)) return true;
  }
  if (root && _roottable._type == OT_TABLE && _roottable._unVal.pTable->Get(key, dest)) return true;
  return false;
}

bool SQVM::Set(const SQObjectPtr& self, const SQObjectPtr& key, const SQObjectPtr& val) {
  switch (self._type) {
    case OT_TABLE:
      for (SQTable* t = self._unVal.pTable; t; t = t->_delegate)
        if (t->Set(key, val)) return true;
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
}

bool SQVM::NewSlot(const SQObjectPtr& self, const SQObjectPtr& key, const SQObjectPtr& val) {
  if (key._type == OT_NULL) return Raise("null cannot be used as index");
  if (self._type == OT_TABLE) {
    self._unVal.pTable->NewSlot(key, val);
    return true;
  }
  return Raise("indexing %s with %s", sq_typename(self._type), sq_typename(key._type));
}

bool SQVM::DeleteSlot(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& res) {
  if (self._type != OT_TABLE) return Raise("cannot delete a slot from %s", sq_typename(self._type));
  SQTable* t = self._unVal.pTable;
  SQObjectPtr val;
  if (!t->Get(key, val)) return RaiseIndexError(key);
  t->Remove(key);
  res = std::move(val);
  return true;
}

bool SQVM::Clone(const SQObjectPtr& self, SQObjectPtr& dest) {
  switch (self._type) {
    case OT_TABLE: dest = SQObjectPtr(OT_TABLE, self._unVal.pTable->Clone()); return true;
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

bool SQVM::ForeachStep(SQObjectPtr& container, SQObjectPtr* kv, SQObjectPtr& iter, bool& done) {
  int32_t idx = iter._type == OT_INTEGER ? iter._unVal.nInteger : 0;
  done = false;
  switch (container._type) {
    case OT_TABLE: {
      SQTable* t = container._unVal.pTable;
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
    case OT_ARRAY: {
      std::vector<SQObjectPtr>& v = container._unVal.pArray->_values;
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
    default:
      return Raise("cannot iterate %s", sq_typename(container._type));
  }
}

// ---- calls ----

bool SQVM::StartCall(SQClosure* closure, int32_t target, int32_t nargs, int32_t stackbase, bool root) {
  SQFunctionProto* p = closure->Proto();
  int32_t np = p->_nparams;
  int32_t vbase = int32_t(_vargsstack.size());
  int32_t nv = 0;
  if (nargs != np) {
    if (p->_varparams && nargs > np) {
      nv = nargs - np;
      for (int32_t i = 0; i < nv; ++i) {
        _vargsstack.push_back(std::move(_stack[size_t(stackbase + np + i)]));
      }
    } else if (!(p->_varparams && nargs == np)) {
      return Raise("wrong number of parameters");
    }
  }
  if (_callstack.size() >= kMaxCallDepth) {
    _vargsstack.resize(size_t(vbase));
    return Raise("stack overflow");
  }
  int32_t newtop = stackbase + p->_stacksize;
  if (size_t(newtop) + 8 > _stack.size()) GrowStack(newtop + 8);
  _callstack.emplace_back();
  SQCallInfo& ci = _callstack.back();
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

void SQVM::PopFrame() {
  SQCallInfo& ci = _callstack.back();
  if (ci._ntraps) _etraps.resize(_etraps.size() - size_t(ci._ntraps));
  _vargsstack.resize(size_t(ci._vargsbase));
  if (ci._ip) {
    int32_t end = ci._base + ci._closure._unVal.pClosure->Proto()->_stacksize;
    for (int32_t i = ci._base; i < end; ++i) _stack[size_t(i)].Null();
  }
  _top = ci._prevtop;
  _stackbase = ci._prevstackbase;
  _callstack.pop_back();
}

bool SQVM::CallNative(SQNativeClosure* nc, int32_t nargs, int32_t stackbase, SQObjectPtr& retval, bool& suspend) {
  suspend = false;
  int32_t check = nc->_nparamscheck;
  if ((check > 0 && nargs != check) || (check < 0 && nargs < -check)) return Raise("wrong number of parameters");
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
  if (_callstack.size() >= kMaxCallDepth) return Raise("stack overflow");
  int32_t nouters = int32_t(nc->_outervalues.size());
  int32_t newtop = stackbase + nargs + nouters;
  if (size_t(newtop) + 32 > _stack.size()) GrowStack(newtop + 32);
  _callstack.emplace_back();
  SQCallInfo& ci = _callstack.back();
  ci._closure = SQObjectPtr(OT_NATIVECLOSURE, nc);
  ci._base = stackbase;
  ci._prevtop = _top;
  ci._prevstackbase = _stackbase;
  ci._vargsbase = int32_t(_vargsstack.size());
  for (int32_t i = 0; i < nouters; ++i) _stack[size_t(stackbase + nargs + i)] = nc->_outervalues[size_t(i)];
  _stackbase = stackbase;
  _top = newtop;
  _nnativecalls++;
  SQInteger ret = nc->_function(this);
  _nnativecalls--;
  bool ok = true;
  if (ret == SQ_SUSPEND_FLAG) {
    suspend = true;
  } else if (ret < 0) {
    ok = false;
    if (_lasterror._type == OT_NULL) Raise("unknown error");
  } else if (ret > 0 && _top > _stackbase) {
    retval = _stack[size_t(_top - 1)];
  }
  SQCallInfo& back = _callstack.back();
  int32_t prevtop = back._prevtop;
  for (int32_t i = prevtop; i < _top; ++i) _stack[size_t(i)].Null();
  _top = prevtop;
  _stackbase = back._prevstackbase;
  _callstack.pop_back();
  if (suspend && _nnativecalls > 0) {
    suspend = false;
    return Raise("cannot suspend through native calls");
  }
  return ok;
}

bool SQVM::Call(const SQObjectPtr& closure, int32_t nargs, int32_t stackbase, SQObjectPtr& outres, bool raiseerror) {
  switch (closure._type) {
    case OT_CLOSURE: {
      int32_t entry = int32_t(_callstack.size());
      if (!StartCall(closure._unVal.pClosure, -1, nargs, stackbase, true)) {
        if (raiseerror && !_errorhandled) {
          _errorhandled = true;
          CallErrorHandler(_lasterror);
        }
        return false;
      }
      return Execute(entry, outres, raiseerror);
    }
    case OT_NATIVECLOSURE: {
      bool suspend;
      SQObjectPtr keep = closure;
      bool ok = CallNative(closure._unVal.pNativeClosure, nargs, stackbase, outres, suspend);
      if (!ok && raiseerror && !_errorhandled) {
        _errorhandled = true;
        CallErrorHandler(_lasterror);
      }
      return ok;
    }
    default:
      Raise("attempt to call '%s'", sq_typename(closure._type));
      if (raiseerror && !_errorhandled) {
        _errorhandled = true;
        CallErrorHandler(_lasterror);
      }
      return false;
  }
}

bool SQVM::Resume(SQObjectPtr& outres, bool raiseerror) {
  _suspended = false;
  for (int32_t i = _suspend_top; i < _top; ++i) _stack[size_t(i)].Null();
  _top = _suspend_top;
  _stackbase = _suspend_stackbase;
  return Execute(_suspend_entrydepth, outres, raiseerror);
}

#define RELOAD()                                 \
  do {                                           \
    ci = &_callstack.back();                     \
    ip = ci->_ip;                                \
    R = _stack.data() + ci->_base;               \
    K = ci->_literals;                           \
  } while (0)

#define ARITH_OP(OPC, EXPR_INT, EXPR_FLT)                                                       \
  case OPC: {                                                                                   \
    const SQObjectPtr& x = R[i.b];                                                              \
    const SQObjectPtr& y = R[i.c];                                                              \
    if (x._type == OT_INTEGER && y._type == OT_INTEGER) {                                       \
      uint32_t a_ = uint32_t(x._unVal.nInteger), b_ = uint32_t(y._unVal.nInteger);             \
      R[i.a].SetInt(SQInteger(EXPR_INT));                                                       \
    } else if (x._type == OT_FLOAT && y._type == OT_FLOAT) {                                    \
      SQFloat a_ = x._unVal.fFloat, b_ = y._unVal.fFloat;                                       \
      R[i.a].SetFloat(EXPR_FLT);                                                                \
    } else if (!Arith(OPC, R[i.a], x, y)) {                                                     \
      goto error;                                                                               \
    }                                                                                           \
    continue;                                                                                   \
  }

#define CMP_OP(OPC, COND)                                                      \
  case OPC: {                                                                  \
    const SQObjectPtr& x = R[i.b];                                             \
    const SQObjectPtr& y = R[i.c];                                             \
    if (x._type == OT_INTEGER && y._type == OT_INTEGER) {                      \
      int32_t a_ = x._unVal.nInteger, b_ = y._unVal.nInteger;                  \
      R[i.a].SetBool(COND);                                                    \
    } else {                                                                   \
      int32_t r_;                                                              \
      if (!ObjCmp(x, y, r_)) goto error;                                       \
      int32_t a_ = r_, b_ = 0;                                                 \
      R[i.a].SetBool(COND);                                                    \
    }                                                                          \
    continue;                                                                  \
  }

#define BIT_OP(OPC, EXPR)                                                                          \
  case OPC: {                                                                                      \
    const SQObjectPtr& x = R[i.b];                                                                 \
    const SQObjectPtr& y = R[i.c];                                                                 \
    if (x._type != OT_INTEGER || y._type != OT_INTEGER) {                                          \
      Raise("bitwise op between '%s' and '%s'", sq_typename(x._type), sq_typename(y._type));       \
      goto error;                                                                                  \
    }                                                                                              \
    uint32_t a_ = uint32_t(x._unVal.nInteger), b_ = uint32_t(y._unVal.nInteger);                  \
    R[i.a].SetInt(SQInteger(EXPR));                                                                \
    continue;                                                                                      \
  }

bool SQVM::Execute(int32_t entrydepth, SQObjectPtr& outres, bool raiseerror) {
  SQCallInfo* ci;
  const SQInstruction* ip;
  SQObjectPtr* R;
  const SQObjectPtr* K;
  RELOAD();
  while (true) {
    const SQInstruction& i = *ip++;
    switch (i.op) {
      case OP_LOADNULLS:
        for (int32_t n = 0; n < i.d; ++n) R[i.a + n].Null();
        continue;
      case OP_LOADK: R[i.a] = K[i.d]; continue;
      case OP_LOADINT: R[i.a].SetInt(i.d); continue;
      case OP_LOADFLOAT: {
        SQFloat f;
        std::memcpy(&f, &i.d, 4);
        R[i.a].SetFloat(f);
        continue;
      }
      case OP_LOADBOOL: R[i.a].SetBool(i.d != 0); continue;
      case OP_LOADROOT: R[i.a] = _roottable; continue;
      case OP_MOVE: R[i.a] = R[i.b]; continue;
      case OP_GETFREE: R[i.a] = ci->_closure._unVal.pClosure->_outervalues[size_t(i.d)]; continue;
      case OP_SETFREE: {
        SQObjectPtr v = R[i.b];
        ci->_closure._unVal.pClosure->_outervalues[size_t(i.d)] = v;
        R[i.a] = std::move(v);
        continue;
      }
      case OP_GET: {
        SQObjectPtr res;
        if (!Get(R[i.b], R[i.c], res, false, i.d & 1)) {
          RaiseIndexError(R[i.c]);
          goto error;
        }
        R[i.a] = std::move(res);
        continue;
      }
      case OP_GETK: {
        SQObjectPtr res;
        if (!Get(R[i.b], K[i.d], res, false, i.c & 1)) {
          RaiseIndexError(K[i.d]);
          goto error;
        }
        R[i.a] = std::move(res);
        continue;
      }
      case OP_SET: {
        SQObjectPtr v = R[i.d];
        if (!Set(R[i.b], R[i.c], v)) goto error;
        R[i.a] = std::move(v);
        continue;
      }
      case OP_NEWSLOT: {
        SQObjectPtr v = R[i.d];
        if (!NewSlot(R[i.b], R[i.c], v)) goto error;
        R[i.a] = std::move(v);
        continue;
      }
      case OP_DELETE: {
        SQObjectPtr res;
        if (!DeleteSlot(R[i.b], R[i.c], res)) goto error;
        R[i.a] = std::move(res);
        continue;
      }
      case OP_PREPCALL:
      case OP_PREPCALLK: {
        SQObjectPtr obj = R[i.b];
        const SQObjectPtr& key = i.op == OP_PREPCALLK ? K[i.d] : R[i.c];
        SQObjectPtr res;
        if (!Get(obj, key, res, false, i.op == OP_PREPCALLK && (i.c & 1))) {
          RaiseIndexError(key);
          goto error;
        }
        R[i.a] = std::move(res);
        R[i.a + 1] = std::move(obj);
        continue;
      }
      case OP_CALL: {
        SQObjectPtr& f = R[i.b];
        int32_t stackbase = ci->_base + i.b + 1;
        int32_t target = i.d ? ci->_base + i.a : -1;
        if (f._type == OT_CLOSURE) {
          ci->_ip = ip;
          if (!StartCall(f._unVal.pClosure, target, i.c, stackbase, false)) goto error;
          RELOAD();
          continue;
        }
        if (f._type == OT_NATIVECLOSURE) {
          ci->_ip = ip;
          SQObjectPtr fn = f;
          SQObjectPtr ret;
          bool suspend;
          bool ok = CallNative(fn._unVal.pNativeClosure, i.c, stackbase, ret, suspend);
          RELOAD();
          if (!ok) goto error;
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
          continue;
        }
        Raise("attempt to call '%s'", sq_typename(f._type));
        goto error;
      }
      case OP_RETURN: {
        SQObjectPtr ret;
        if (i.d) ret = R[i.a];
        bool root = ci->_root;
        int32_t target = ci->_target;
        PopFrame();
        if (root) {
          outres = std::move(ret);
          return true;
        }
        RELOAD();
        if (target >= 0) _stack[size_t(target)] = std::move(ret);
        continue;
      }
      ARITH_OP(OP_ADD, a_ + b_, a_ + b_)
      ARITH_OP(OP_SUB, a_ - b_, a_ - b_)
      ARITH_OP(OP_MUL, a_ * b_, a_ * b_)
      case OP_DIV:
      case OP_MOD:
        if (!Arith(i.op, R[i.a], R[i.b], R[i.c])) goto error;
        continue;
      BIT_OP(OP_BAND, a_ & b_)
      BIT_OP(OP_BOR, a_ | b_)
      BIT_OP(OP_BXOR, a_ ^ b_)
      BIT_OP(OP_SHL, a_ << (b_ & 31))
      BIT_OP(OP_SHR, uint32_t(int32_t(a_) >> (b_ & 31)))
      BIT_OP(OP_USHR, a_ >> (b_ & 31))
      case OP_EQ: R[i.a].SetBool(IsEqual(R[i.b], R[i.c])); continue;
      case OP_NE: R[i.a].SetBool(!IsEqual(R[i.b], R[i.c])); continue;
      CMP_OP(OP_LT, a_ < b_)
      CMP_OP(OP_LE, a_ <= b_)
      CMP_OP(OP_GT, a_ > b_)
      CMP_OP(OP_GE, a_ >= b_)
      case OP_CMP3: {
        int32_t r;
        if (!ObjCmp(R[i.b], R[i.c], r)) goto error;
        R[i.a].SetInt(r);
        continue;
      }
      case OP_ADDI: {
        const SQObjectPtr& x = R[i.b];
        if (x._type == OT_INTEGER) {
          R[i.a].SetInt(SQInteger(uint32_t(x._unVal.nInteger) + uint32_t(i.d)));
        } else if (x._type == OT_FLOAT) {
          R[i.a].SetFloat(x._unVal.fFloat + SQFloat(i.d));
        } else {
          Raise("arith op %c on between '%s' and '%s'", '+', sq_typename(x._type), "integer");
          goto error;
        }
        continue;
      }
      case OP_NEG: {
        const SQObjectPtr& x = R[i.b];
        if (x._type == OT_INTEGER) {
          R[i.a].SetInt(SQInteger(0u - uint32_t(x._unVal.nInteger)));
        } else if (x._type == OT_FLOAT) {
          R[i.a].SetFloat(-x._unVal.fFloat);
        } else {
          Raise("attempt to negate a %s", sq_typename(x._type));
          goto error;
        }
        continue;
      }
      case OP_NOT: R[i.a].SetBool(sq_isfalse(R[i.b])); continue;
      case OP_BNOT: {
        const SQObjectPtr& x = R[i.b];
        if (x._type != OT_INTEGER) {
          Raise("attempt to perform a bitwise op on a %s", sq_typename(x._type));
          goto error;
        }
        R[i.a].SetInt(~x._unVal.nInteger);
        continue;
      }
      case OP_TYPEOF: R[i.a] = TypeOf(R[i.b]); continue;
      case OP_CLONE: {
        SQObjectPtr res;
        if (!Clone(R[i.b], res)) goto error;
        R[i.a] = std::move(res);
        continue;
      }
      case OP_IN: {
        SQObjectPtr tmp;
        R[i.a].SetBool(Get(R[i.c], R[i.b], tmp, true, false));
        continue;
      }
      case OP_INSTANCEOF:
        Raise("cannot apply instanceof between a %s and a %s", sq_typename(R[i.b]._type),
              sq_typename(R[i.c]._type));
        goto error;
      case OP_JMP: ip += i.d; continue;
      case OP_JZ:
        if (sq_isfalse(R[i.a])) ip += i.d;
        continue;
      case OP_JNZ:
        if (!sq_isfalse(R[i.a])) ip += i.d;
        continue;
      case OP_AND:
        if (sq_isfalse(R[i.b])) {
          R[i.a] = R[i.b];
          ip += i.d;
        }
        continue;
      case OP_OR:
        if (!sq_isfalse(R[i.b])) {
          R[i.a] = R[i.b];
          ip += i.d;
        }
        continue;
      case OP_NEWTABLE: R[i.a] = SQObjectPtr(OT_TABLE, SQTable::Create(_ss)); continue;
      case OP_NEWARRAY: {
        SQArray* a = new SQArray(_ss);
        a->_values.reserve(size_t(i.d));
        R[i.a] = SQObjectPtr(OT_ARRAY, a);
        continue;
      }
      case OP_APPEND: R[i.a]._unVal.pArray->_values.push_back(R[i.b]); continue;
      case OP_CLOSURE: {
        SQClosure* cur = ci->_closure._unVal.pClosure;
        SQFunctionProto* fp = cur->Proto()->_functions[size_t(i.d)]._unVal.pFunctionProto;
        SQClosure* c = new SQClosure(_ss, fp);
        SQObjectPtr hold(OT_CLOSURE, c);
        c->_outervalues.reserve(fp->_outers.size());
        for (const SQOuterVarInfo& o : fp->_outers)
          c->_outervalues.push_back(o.fromOuter ? cur->_outervalues[size_t(o.src)] : R[o.src]);
        R[i.a] = std::move(hold);
        continue;
      }
      case OP_VARGC: R[i.a].SetInt(ci->_nvargs); continue;
      case OP_VARGV: {
        const SQObjectPtr& k = R[i.b];
        if (!sq_isnumeric(k)) {
          Raise("indexing 'vargv' with %s", sq_typename(k._type));
          goto error;
        }
        SQInteger idx = sq_tointeger(k);
        if (idx < 0 || idx >= ci->_nvargs) {
          Raise("vargv index out of range");
          goto error;
        }
        R[i.a] = _vargsstack[size_t(ci->_vargsbase + idx)];
        continue;
      }
      case OP_FOREACH: {
        bool done;
        if (!ForeachStep(R[i.a], &R[i.b], R[i.c], done)) goto error;
        if (done) ip += i.d;
        continue;
      }
      case OP_PUSHTRAP:
        _etraps.push_back({int32_t(_callstack.size()) - 1, ci->_base + i.a, ip + i.d});
        ci->_ntraps++;
        continue;
      case OP_POPTRAP:
        _etraps.resize(_etraps.size() - size_t(i.d));
        ci->_ntraps -= i.d;
        continue;
      case OP_THROW:
        _lasterror = R[i.a];
        _errorhandled = false;
        goto error;
      case OP_DELEGATE: {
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
        continue;
      }
      default:
        Raise("invalid instruction");
        goto error;
    }
  error:
    ci->_ip = ip;
    if (!_etraps.empty() && _etraps.back()._ci >= entrydepth) {
      SQExceptionTrap trap = _etraps.back();
      while (int32_t(_callstack.size()) - 1 > trap._ci) PopFrame();
      _etraps.pop_back();
      _callstack.back()._ntraps--;
      RELOAD();
      _stack[size_t(trap._target)] = _lasterror;
      ip = trap._ip;
      continue;
    }
    if (raiseerror && !_errorhandled) {
      _errorhandled = true;
      CallErrorHandler(_lasterror);
    }
    while (int32_t(_callstack.size()) > entrydepth) PopFrame();
    return false;
  }
}
