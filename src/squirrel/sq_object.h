// Object model of the script machine: tagged values with reference counting,
// interned strings, tables, arrays, function prototypes and closures.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "squirrel/squirrel.h"

struct SQSharedState;
struct SQString;
struct SQTable;
struct SQArray;
struct SQClosure;
struct SQNativeClosure;
struct SQFunctionProto;
struct SQVM;
struct SQClass;
struct SQInstance;
struct SQGenerator;
struct SQWeakRef;

constexpr unsigned SQ_REFCOUNTED_MASK = OT_STRING | OT_TABLE | OT_ARRAY | OT_USERDATA | OT_CLOSURE |
                                        OT_NATIVECLOSURE | OT_GENERATOR | OT_THREAD | OT_FUNCPROTO |
                                        OT_CLASS | OT_INSTANCE | OT_WEAKREF;

inline bool sq_isref(SQObjectType t) { return (unsigned(t) & SQ_REFCOUNTED_MASK) != 0; }

#define SQ_INLINE inline __attribute__((always_inline))

struct SQRefCounted {
  uint32_t _uiRef = 0;
  SQWeakRef* _weakref = nullptr;  // the object's weak reference, cleared when it dies
  virtual ~SQRefCounted();
  // Called when the count reaches zero.
  virtual void Release() { delete this; }
};

// Objects that can take part in reference cycles: kept in a chain of the shared
// state so that closing the machine can break every cycle.
struct SQCollectable : SQRefCounted {
  SQSharedState* _ss;
  SQCollectable* _gcprev = nullptr;
  SQCollectable* _gcnext = nullptr;
  explicit SQCollectable(SQSharedState* ss);
  ~SQCollectable() override;
  // Deletes the object; chains of objects freeing each other (a long linked
  // list) are freed iteratively, not by recursion on the C stack.
  void Release() override;
  // Drops every reference the object holds.
  virtual void Finalize() = 0;
  // Reports every collectable object this one references (once per reference).
  typedef void (*Visitor)(SQCollectable* child, void* ud);
  virtual void EnumChildren(Visitor fn, void* ud) = 0;
  int64_t _gcrefs = 0;  // scratch of the cycle collector
  bool _gcmark = false;
};

// Reports `o` to a visitor when it is a collectable object.
void sq_visit(const struct SQObjectPtr& o, SQCollectable::Visitor fn, void* ud);

union SQObjectValue {
  SQInteger nInteger;
  SQFloat fFloat;
  SQBool nBool;
  SQUserPointer pUserPointer;
  SQRefCounted* pRef;
  SQString* pString;
  SQTable* pTable;
  SQArray* pArray;
  SQClosure* pClosure;
  SQNativeClosure* pNativeClosure;
  SQFunctionProto* pFunctionProto;
  SQVM* pThread;
  SQClass* pClass;
  SQInstance* pInstance;
  SQGenerator* pGenerator;
  SQWeakRef* pWeakRef;
};

struct SQObjectPtr {
  typedef SQObjectValue SQObjectValue_t;
  SQObjectType _type = OT_NULL;
  SQObjectValue _unVal;

  SQObjectPtr() { _unVal.pRef = nullptr; }
  SQObjectPtr(const SQObjectPtr& o) : _type(o._type), _unVal(o._unVal) { AddRef(); }
  SQObjectPtr(SQObjectPtr&& o) noexcept : _type(o._type), _unVal(o._unVal) {
    o._type = OT_NULL;
    o._unVal.pRef = nullptr;
  }
  explicit SQObjectPtr(SQInteger i) : _type(OT_INTEGER) { _unVal.pRef = nullptr; _unVal.nInteger = i; }
  explicit SQObjectPtr(SQFloat f) : _type(OT_FLOAT) { _unVal.pRef = nullptr; _unVal.fFloat = f; }
  explicit SQObjectPtr(bool b) : _type(OT_BOOL) { _unVal.pRef = nullptr; _unVal.nBool = b ? 1 : 0; }
  SQObjectPtr(SQObjectType t, SQRefCounted* r) : _type(t) {
    _unVal.pRef = r;
    r->_uiRef++;
  }
  static SQObjectPtr UserPointer(SQUserPointer p) {
    SQObjectPtr o;
    o._type = OT_USERPOINTER;
    o._unVal.pUserPointer = p;
    return o;
  }
  ~SQObjectPtr() { Unref(); }

  // Assignments are inline in the machine's loop: the common case (no
  // reference held before, or one that stays alive) is a few stores; the old
  // value is released after the new one is in place.
  SQ_INLINE SQObjectPtr& operator=(const SQObjectPtr& o) {
    SQObjectType t = _type;
    SQObjectValue v = _unVal;
    _type = o._type;
    _unVal = o._unVal;
    AddRef();
    if (sq_isref(t)) Drop(v.pRef);
    return *this;
  }
  SQ_INLINE SQObjectPtr& operator=(SQObjectPtr&& o) noexcept {
    if (this != &o) {
      SQObjectType t = _type;
      SQObjectValue v = _unVal;
      _type = o._type;
      _unVal = o._unVal;
      o._type = OT_NULL;
      o._unVal.pRef = nullptr;
      if (sq_isref(t)) Drop(v.pRef);
    }
    return *this;
  }
  SQ_INLINE void SetInt(SQInteger i) {
    if (sq_isref(_type)) [[unlikely]] Null();
    _type = OT_INTEGER;
    _unVal.nInteger = i;
  }
  SQ_INLINE void SetFloat(SQFloat f) {
    if (sq_isref(_type)) [[unlikely]] Null();
    _type = OT_FLOAT;
    _unVal.fFloat = f;
  }
  SQ_INLINE void SetBool(bool b) {
    if (sq_isref(_type)) [[unlikely]] Null();
    _type = OT_BOOL;
    _unVal.nBool = b ? 1 : 0;
  }
  SQ_INLINE void Null() {
    SQObjectType t = _type;
    SQObjectValue v = _unVal;
    _type = OT_NULL;
    _unVal.pRef = nullptr;
    if (sq_isref(t)) Drop(v.pRef);
  }

 private:
  SQ_INLINE void AddRef() {
    if (sq_isref(_type)) _unVal.pRef->_uiRef++;
  }
  SQ_INLINE void Unref() {
    if (sq_isref(_type)) Drop(_unVal.pRef);
  }
  static SQ_INLINE void Drop(SQRefCounted* r) {
    if (--r->_uiRef == 0) [[unlikely]] ReleaseLast(r);
  }
  // The last reference went: out of line, off the fast path.
  static void ReleaseLast(SQRefCounted* r) __attribute__((noinline, cold));
};

inline SQObjectType sq_type(const SQObjectPtr& o) { return o._type; }
inline bool sq_isnumeric(const SQObjectPtr& o) { return o._type == OT_INTEGER || o._type == OT_FLOAT; }
inline SQFloat sq_tofloat(const SQObjectPtr& o) {
  return o._type == OT_INTEGER ? SQFloat(o._unVal.nInteger) : o._unVal.fFloat;
}
// Float to integer truncates; NaN and values out of range give INT_MIN, as the
// x86 conversion instruction does.
inline SQInteger sq_float2int(SQFloat f) {
  if (!(f > -2147483904.0f && f < 2147483648.0f)) return INT32_MIN;
  return SQInteger(f);
}
inline SQInteger sq_tointeger(const SQObjectPtr& o) {
  return o._type == OT_FLOAT ? sq_float2int(o._unVal.fFloat) : o._unVal.nInteger;
}
inline bool sq_isfalse(const SQObjectPtr& o) {
  switch (o._type) {
    case OT_NULL: return true;
    case OT_INTEGER: return o._unVal.nInteger == 0;
    case OT_FLOAT: return o._unVal.fFloat == 0.0f;
    case OT_BOOL: return o._unVal.nBool == 0;
    default: return false;
  }
}
// Identity of two values as table keys and for `==` between like types.
inline bool sq_rawequal(const SQObjectPtr& a, const SQObjectPtr& b) {
  if (a._type != b._type) return false;
  switch (a._type) {
    case OT_NULL: return true;
    case OT_INTEGER: return a._unVal.nInteger == b._unVal.nInteger;
    case OT_FLOAT: return a._unVal.fFloat == b._unVal.fFloat;
    case OT_BOOL: return a._unVal.nBool == b._unVal.nBool;
    default: return a._unVal.pRef == b._unVal.pRef;
  }
}

const char* sq_typename(SQObjectType t);

// Interned byte string; the bytes are followed by a NUL for C callers.
struct SQString : SQRefCounted {
  SQSharedState* _ss;
  SQString* _next;
  uint32_t _hash;
  SQInteger _len;
  char* _val;
  static SQString* Create(SQSharedState* ss, const char* s, SQInteger len = -1);
  void Release() override;
};

// Hash of the bytes of `a` followed by those of `b` (FNV-1a). A string of up to
// kHashAllBytes bytes is hashed whole; a longer one by its length and a sample of
// kHashAllBytes bytes spread over it, so interning a long string costs no more
// than a short one (strings that differ only between samples share a bucket).
constexpr size_t kHashAllBytes = 32;
inline uint32_t sq_hashbytes(const char* a, size_t la, const char* b = nullptr, size_t lb = 0) {
  uint32_t h = 2166136261u;
  size_t len = la + lb;
  if (len <= kHashAllBytes) {
    for (size_t i = 0; i < la; ++i) h = (h ^ uint8_t(a[i])) * 16777619u;
    for (size_t i = 0; i < lb; ++i) h = (h ^ uint8_t(b[i])) * 16777619u;
    return h;
  }
  h = (h ^ uint32_t(len)) * 16777619u;
  size_t step = len / kHashAllBytes;
  for (size_t i = len - 1, n = 0; n < kHashAllBytes; i -= step, ++n)
    h = (h ^ uint8_t(i < la ? a[i] : b[i - la])) * 16777619u;
  return h;
}

// Open-addressing hash table with linear probing. A removed slot becomes a
// tombstone (null key, non-null value) so that a foreach deleting as it goes
// still visits every slot; rehashing drops the tombstones.
struct SQTable : SQCollectable {
  struct Node {
    SQObjectPtr key;
    SQObjectPtr val;
  };
  Node* _nodes = nullptr;
  uint32_t _cap = 0;
  uint32_t _count = 0;
  uint32_t _tombs = 0;
  SQTable* _delegate = nullptr;

  explicit SQTable(SQSharedState* ss, uint32_t hint = 0);
  ~SQTable() override;
  static SQTable* Create(SQSharedState* ss, uint32_t hint = 0) { return new SQTable(ss, hint); }
  void Finalize() override;

  static uint32_t HashKey(const SQObjectPtr& k) {
    uint32_t h;
    switch (k._type) {
      case OT_STRING: return k._unVal.pString->_hash;
      case OT_INTEGER:
        // Consecutive integers land in consecutive slots; the shifted terms
        // spread keys that differ only in their high bits.
        h = uint32_t(k._unVal.nInteger);
        return h ^ (h >> 12) ^ (h >> 24);
      case OT_FLOAT: std::memcpy(&h, &k._unVal.fFloat, 4); break;
      case OT_BOOL: return k._unVal.nBool;
      default: h = uint32_t(reinterpret_cast<uintptr_t>(k._unVal.pRef) >> 3); break;
    }
    h ^= h >> 16;
    h *= 0x45d9f3bu;
    h ^= h >> 16;
    return h;
  }
  Node* Find(const SQObjectPtr& key) const {
    if (_count == 0) return nullptr;
    uint32_t mask = _cap - 1;
    uint32_t i = HashKey(key) & mask;
    while (true) {
      Node& n = _nodes[i];
      if (n.key._type == OT_NULL) {
        if (n.val._type == OT_NULL) return nullptr;  // empty: not a tombstone
      } else if (sq_rawequal(n.key, key)) {
        return &n;
      }
      i = (i + 1) & mask;
    }
  }
  bool Get(const SQObjectPtr& key, SQObjectPtr& val) const {
    Node* n = Find(key);
    if (!n) return false;
    val = n->val;
    return true;
  }
  bool Set(const SQObjectPtr& key, const SQObjectPtr& val) {
    Node* n = Find(key);
    if (!n) return false;
    n->val = val;
    return true;
  }
  void NewSlot(const SQObjectPtr& key, const SQObjectPtr& val);
  bool Remove(const SQObjectPtr& key);
  void Clear();
  // Iteration: index of the next used node at or after `from`, or -1.
  int32_t Next(int32_t from) const {
    for (uint32_t i = uint32_t(from); i < _cap; ++i)
      if (_nodes[i].key._type != OT_NULL) return int32_t(i);
    return -1;
  }
  SQTable* Clone() const;
  void SetDelegate(SQTable* d);
  void EnumChildren(Visitor fn, void* ud) override;

 private:
  void Rehash(uint32_t newcap);
  static Node* AllocNodes(uint32_t cap);
  static void FreeNodes(Node* n, uint32_t cap);
};

struct SQArray : SQCollectable {
  std::vector<SQObjectPtr> _values;
  explicit SQArray(SQSharedState* ss, SQInteger size = 0) : SQCollectable(ss), _values(size_t(size)) {}
  void Finalize() override { std::vector<SQObjectPtr>().swap(_values); }
  void EnumChildren(Visitor fn, void* ud) override {
    for (const SQObjectPtr& o : _values) sq_visit(o, fn, ud);
  }
};

struct SQInstruction {
  uint8_t op;
  uint8_t a;
  uint8_t b;
  uint8_t c;
  int32_t d;
};

struct SQOuterVarInfo {
  SQObjectPtr name;
  int32_t src;      // register in the enclosing function, or its free-variable index
  bool fromOuter;   // true: src is a free variable of the enclosing function
};

struct SQLocalVarInfo {
  SQObjectPtr name;
  int32_t pos;
  int32_t start_op;
  int32_t end_op;
};

struct SQLineInfo {
  int32_t line;
  int32_t op;
};

struct SQFunctionProto : SQRefCounted {
  std::vector<SQInstruction> _code;
  std::vector<SQObjectPtr> _literals;
  std::vector<SQObjectPtr> _functions;
  std::vector<SQOuterVarInfo> _outers;
  std::vector<SQLocalVarInfo> _localvars;
  std::vector<SQLineInfo> _lineinfos;
  SQObjectPtr _name;
  SQObjectPtr _sourcename;
  int32_t _nparams = 1;  // including `this`
  bool _varparams = false;
  bool _generator = false;
  int32_t _stacksize = 1;
  int32_t GetLine(int32_t op) const;
};

struct SQClosure : SQCollectable {
  SQObjectPtr _function;  // the prototype
  std::vector<SQObjectPtr> _outervalues;
  SQObjectPtr _env;  // bound environment (bindenv), null when unbound
  SQObjectPtr _defclass;  // class the function was declared in (for `base`)
  SQClosure(SQSharedState* ss, SQFunctionProto* p) : SQCollectable(ss), _function(OT_FUNCPROTO, p) {}
  SQFunctionProto* Proto() const { return _function._unVal.pFunctionProto; }
  void Finalize() override {
    std::vector<SQObjectPtr>().swap(_outervalues);
    _env.Null();
    _defclass.Null();
  }
  void EnumChildren(Visitor fn, void* ud) override {
    for (const SQObjectPtr& o : _outervalues) sq_visit(o, fn, ud);
    sq_visit(_env, fn, ud);
    sq_visit(_defclass, fn, ud);
  }
};

struct SQNativeClosure : SQCollectable {
  SQFUNCTION _function;
  std::vector<SQObjectPtr> _outervalues;
  std::vector<int32_t> _typecheck;
  int32_t _nparamscheck = 0;
  SQObjectPtr _name;
  SQObjectPtr _env;
  SQNativeClosure(SQSharedState* ss, SQFUNCTION f) : SQCollectable(ss), _function(f) {}
  void Finalize() override {
    std::vector<SQObjectPtr>().swap(_outervalues);
    _env.Null();
  }
  void EnumChildren(Visitor fn, void* ud) override {
    for (const SQObjectPtr& o : _outervalues) sq_visit(o, fn, ud);
    sq_visit(_env, fn, ud);
  }
};

struct SQClass : SQCollectable {
  SQObjectPtr _base;
  SQTable* _members;      // methods, static and default values by name
  SQTable* _fields;       // names of the per-instance values with their defaults
  SQTable* _memberattrs;  // member name -> attributes
  SQObjectPtr _attributes;
  bool _locked = false;   // set by the first instance
  explicit SQClass(SQSharedState* ss);
  ~SQClass() override;
  void Finalize() override;
  void EnumChildren(Visitor fn, void* ud) override;
};

struct SQInstance : SQCollectable {
  SQObjectPtr _class;
  SQTable* _values;
  SQInstance(SQSharedState* ss, SQClass* c);
  ~SQInstance() override;
  void Finalize() override;
  void EnumChildren(Visitor fn, void* ud) override;
  SQClass* Class() const { return _class._unVal.pClass; }
};

struct SQExceptionTrapSave {
  int32_t _target;  // relative to the frame base
  int32_t _ip;      // instruction index
};

struct SQGenerator : SQCollectable {
  enum State { eSuspended, eRunning, eDead } _state = eSuspended;
  SQObjectPtr _closure;
  std::vector<SQObjectPtr> _stack;  // the frame's registers
  std::vector<SQObjectPtr> _vargs;
  std::vector<SQExceptionTrapSave> _traps;
  int32_t _ip = 0;
  SQGenerator(SQSharedState* ss, const SQObjectPtr& closure) : SQCollectable(ss), _closure(closure) {}
  void Finalize() override {
    _closure.Null();
    std::vector<SQObjectPtr>().swap(_stack);
    std::vector<SQObjectPtr>().swap(_vargs);
    _state = eDead;
  }
  void EnumChildren(Visitor fn, void* ud) override {
    sq_visit(_closure, fn, ud);
    for (const SQObjectPtr& o : _stack) sq_visit(o, fn, ud);
    for (const SQObjectPtr& o : _vargs) sq_visit(o, fn, ud);
  }
};

struct SQWeakRef : SQRefCounted {
  SQObjectPtr::SQObjectValue_t _obj;
  SQObjectType _type;
  ~SQWeakRef() override {
    if (_type != OT_NULL && _obj.pRef) _obj.pRef->_weakref = nullptr;
  }
};

inline SQRefCounted::~SQRefCounted() {
  if (_weakref) {
    _weakref->_type = OT_NULL;
    _weakref->_obj.pRef = nullptr;
  }
}
