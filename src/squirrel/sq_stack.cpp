#include "squirrel/sq_stack.h"

#include <sys/mman.h>

#include <new>

bool SQStack::Init(size_t initial, size_t maxslots) {
  Free();
  // The reservation is address space only (MAP_NORESERVE): pages are backed
  // when a slot on them is first constructed. A refused reservation is retried
  // smaller, down to the first slots.
  for (size_t slots = maxslots; slots >= initial && slots > 0; slots /= 2) {
    void* p = mmap(nullptr, slots * sizeof(SQObjectPtr), PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p != MAP_FAILED) {
      _slots = static_cast<SQObjectPtr*>(p);
      _max = slots;
      return Ensure(initial);
    }
  }
  return false;
}

bool SQStack::Grow(size_t n) {
  if (n > _max) return false;
  size_t target = _size * 2;
  if (target < n) target = n;
  if (target > _max) target = _max;
  for (size_t i = _size; i < target; ++i) new (&_slots[i]) SQObjectPtr();
  _size = target;
  return true;
}

void SQStack::Free() {
  if (!_slots) return;
  // Slots are released from the top down, as a frame's would be.
  for (size_t i = _size; i-- > 0;) _slots[i].Null();
  for (size_t i = 0; i < _size; ++i) _slots[i].~SQObjectPtr();
  munmap(_slots, _max * sizeof(SQObjectPtr));
  _slots = nullptr;
  _size = _max = 0;
}
