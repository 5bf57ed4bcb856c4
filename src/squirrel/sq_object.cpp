#include "squirrel/sq_object.h"

#include <sys/mman.h>

#include <new>

#include "squirrel/sq_vm.h"

const char* sq_typename(SQObjectType t) {
  switch (t) {
    case OT_NULL: return "null";
    case OT_INTEGER: return "integer";
    case OT_FLOAT: return "float";
    case OT_BOOL: return "bool";
    case OT_STRING: return "string";
    case OT_TABLE: return "table";
    case OT_ARRAY: return "array";
    case OT_USERDATA: return "userdata";
    case OT_CLOSURE:
    case OT_NATIVECLOSURE: return "function";
    case OT_GENERATOR: return "generator";
    case OT_USERPOINTER: return "userpointer";
    case OT_THREAD: return "thread";
    case OT_FUNCPROTO: return "function";
    case OT_CLASS: return "class";
    case OT_INSTANCE: return "instance";
    case OT_WEAKREF: return "weakref";
  }
  return "unknown";
}

void SQObjectPtr::ReleaseLast(SQRefCounted* r) { r->Release(); }

SQCollectable::SQCollectable(SQSharedState* ss) : _ss(ss) {
  _gcnext = ss->_gcchain;
  if (_gcnext) _gcnext->_gcprev = this;
  ss->_gcchain = this;
}

SQCollectable::~SQCollectable() {
  if (_gcprev)
    _gcprev->_gcnext = _gcnext;
  else
    _ss->_gcchain = _gcnext;
  if (_gcnext) _gcnext->_gcprev = _gcprev;
}

void SQCollectable::Release() {
  static thread_local int depth = 0;
  static thread_local std::vector<SQCollectable*> pending;
  if (depth > 32) {
    pending.push_back(this);
    return;
  }
  depth++;
  delete this;
  if (depth == 1) {
    while (!pending.empty()) {
      SQCollectable* next = pending.back();
      pending.pop_back();
      delete next;
    }
  }
  depth--;
}

SQString* SQString::Create(SQSharedState* ss, const char* s, SQInteger len) {
  if (len < 0) len = SQInteger(std::strlen(s));
  return ss->Intern(s, len);
}

void SQString::Release() { _ss->Unintern(this); }

// ---- table ----

// Node arrays are raw memory whose slots are written as null pairs directly:
// a rehash relocates live entries bit for bit (their references move with
// them, so no count changes) and frees the old array without destructors.
namespace {

// Node arrays of this size and above are mapped on their own, asking for huge
// pages: filling a big table then costs a few page faults instead of one per 4 KiB.
constexpr size_t kHugeNodeBytes = size_t(4) << 20;
constexpr size_t kHugePage = size_t(2) << 20;

size_t MappedBytes(size_t bytes) { return (bytes + kHugePage - 1) & ~(kHugePage - 1); }

void* RawNodes(size_t bytes) {
  if (bytes < kHugeNodeBytes) return ::operator new(bytes);
  void* p = mmap(nullptr, MappedBytes(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  madvise(p, MappedBytes(bytes), MADV_HUGEPAGE);  // advice only: refused, small pages do
  return p;
}

void FreeRawNodes(void* p, size_t bytes) {
  if (bytes < kHugeNodeBytes)
    ::operator delete(p);
  else
    munmap(p, MappedBytes(bytes));
}

}  // namespace

SQTable::Node* SQTable::AllocNodes(uint32_t cap) {
  Node* n = static_cast<Node*>(RawNodes(sizeof(Node) * cap));
  for (uint32_t i = 0; i < cap; ++i) {
    SQObjectPtr* k = &n[i].key;
    SQObjectPtr* v = &n[i].val;
    new (k) SQObjectPtr();
    new (v) SQObjectPtr();
  }
  return n;
}

void SQTable::FreeNodes(Node* n, uint32_t cap) {
  for (uint32_t i = 0; i < cap; ++i) n[i].~Node();
  FreeRawNodes(n, sizeof(Node) * cap);
}

SQTable::SQTable(SQSharedState* ss, uint32_t hint) : SQCollectable(ss) {
  uint32_t cap = 4;
  while (cap < hint + hint / 2) cap <<= 1;
  _cap = cap;
  _nodes = AllocNodes(cap);
}

SQTable::~SQTable() {
  FreeNodes(_nodes, _cap);
  if (_delegate && --_delegate->_uiRef == 0) _delegate->Release();
}

void SQTable::Finalize() {
  Clear();
  SetDelegate(nullptr);
}

void SQTable::SetDelegate(SQTable* d) {
  if (d) d->_uiRef++;
  SQTable* old = _delegate;
  _delegate = d;
  if (old && --old->_uiRef == 0) old->Release();
}

void SQTable::Clear() {
  Node* old = _nodes;
  uint32_t cap = _cap;
  _nodes = AllocNodes(4);
  _cap = 4;
  _count = 0;
  _tombs = 0;
  FreeNodes(old, cap);  // releases the values after the table is consistent again
}

void SQTable::Rehash(uint32_t newcap) {
  Node* old = _nodes;
  uint32_t oldcap = _cap;
  _nodes = AllocNodes(newcap);
  _cap = newcap;
  _tombs = 0;
  uint32_t mask = newcap - 1;
  for (uint32_t i = 0; i < oldcap; ++i) {
    Node& o = old[i];
    if (o.key._type == OT_NULL) continue;  // empty or tombstone: a tombstone's value is a bool
    uint32_t j = HashKey(o.key) & mask;
    while (_nodes[j].key._type != OT_NULL) j = (j + 1) & mask;
    std::memcpy(static_cast<void*>(&_nodes[j]), static_cast<const void*>(&o), sizeof(Node));
  }
  FreeRawNodes(old, sizeof(Node) * oldcap);  // every live entry moved; the rest hold no references
}

void SQTable::NewSlot(const SQObjectPtr& key, const SQObjectPtr& val) {
  // One probe finds the key or the slot a new key takes (the first tombstone
  // on its chain, else the empty slot ending it).
  uint32_t mask = _cap - 1;
  uint32_t i = HashKey(key) & mask;
  Node* free = nullptr;
  while (true) {
    Node& n = _nodes[i];
    if (n.key._type == OT_NULL) {
      if (!free) free = &n;
      if (n.val._type == OT_NULL) break;  // empty: the key is not here
    } else if (sq_rawequal(n.key, key)) {
      n.val = val;
      return;
    }
    i = (i + 1) & mask;
  }
  if ((_count + _tombs + 1) * 4 > _cap * 3) {
    Rehash((_count + 1) * 8 > _cap * 3 ? _cap * 2 : _cap);
    mask = _cap - 1;
    i = HashKey(key) & mask;
    while (_nodes[i].key._type != OT_NULL) i = (i + 1) & mask;
    free = &_nodes[i];
  } else if (free->val._type != OT_NULL) {
    _tombs--;  // reusing a tombstone
    free->val._type = OT_NULL;  // a bool: nothing to release
  }
  new (&free->key) SQObjectPtr(key);
  new (&free->val) SQObjectPtr(val);
  _count++;
}

bool SQTable::Remove(const SQObjectPtr& key) {
  Node* n = Find(key);
  if (!n) return false;
  SQObjectPtr oldkey = std::move(n->key);
  SQObjectPtr oldval = std::move(n->val);
  n->key.Null();
  n->val.SetBool(true);  // tombstone
  _count--;
  _tombs++;
  return true;  // the old key and value are released last, with the table consistent
}

SQTable* SQTable::Clone() const {
  SQTable* t = new SQTable(_ss, _count);
  for (uint32_t i = 0; i < _cap; ++i)
    if (_nodes[i].key._type != OT_NULL) t->NewSlot(_nodes[i].key, _nodes[i].val);
  t->SetDelegate(_delegate);
  return t;
}

int32_t SQFunctionProto::GetLine(int32_t op) const {
  int32_t line = _lineinfos.empty() ? 0 : _lineinfos[0].line;
  for (const SQLineInfo& li : _lineinfos) {
    if (li.op > op) break;
    line = li.line;
  }
  return line;
}

// ---- classes ----

SQClass::SQClass(SQSharedState* ss) : SQCollectable(ss) {
  _members = SQTable::Create(ss);
  _members->_uiRef++;
  _fields = SQTable::Create(ss);
  _fields->_uiRef++;
  _memberattrs = SQTable::Create(ss);
  _memberattrs->_uiRef++;
}

SQClass::~SQClass() {
  for (SQTable* t : {_members, _fields, _memberattrs})
    if (--t->_uiRef == 0) t->Release();
}

void SQClass::Finalize() {
  _base.Null();
  _attributes.Null();
  _members->Clear();
  _fields->Clear();
  _memberattrs->Clear();
}

SQInstance::SQInstance(SQSharedState* ss, SQClass* c) : SQCollectable(ss), _class(OT_CLASS, c) {
  _values = c->_fields->Clone();
  _values->_uiRef++;
}

SQInstance::~SQInstance() {
  if (--_values->_uiRef == 0) _values->Release();
}

void SQInstance::Finalize() {
  _values->Clear();
  _class.Null();
}

void sq_visit(const SQObjectPtr& o, SQCollectable::Visitor fn, void* ud) {
  switch (o._type) {
    case OT_TABLE: case OT_ARRAY: case OT_CLOSURE: case OT_NATIVECLOSURE: case OT_CLASS:
    case OT_INSTANCE: case OT_GENERATOR: case OT_THREAD:
      fn(static_cast<SQCollectable*>(o._unVal.pRef), ud);
      break;
    default:
      break;
  }
}

void SQTable::EnumChildren(Visitor fn, void* ud) {
  for (uint32_t i = 0; i < _cap; ++i) {
    if (_nodes[i].key._type == OT_NULL) continue;
    sq_visit(_nodes[i].key, fn, ud);
    sq_visit(_nodes[i].val, fn, ud);
  }
  if (_delegate) fn(_delegate, ud);
}

void SQClass::EnumChildren(Visitor fn, void* ud) {
  sq_visit(_base, fn, ud);
  sq_visit(_attributes, fn, ud);
  fn(_members, ud);
  fn(_fields, ud);
  fn(_memberattrs, ud);
}

void SQInstance::EnumChildren(Visitor fn, void* ud) {
  sq_visit(_class, fn, ud);
  fn(_values, ud);
}
