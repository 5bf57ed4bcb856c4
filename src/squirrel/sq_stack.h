// The value stack of one machine. It is a single reservation of address space
// that never moves: pointers and references into it stay valid while it grows,
// so natives and metamethods called from the middle of an instruction keep
// theirs. Slots are constructed (and their memory committed) only as far as
// the stack has been used; a machine that never recursed deeply costs little.
// Growing past the reservation fails (the machine raises "stack overflow").
#pragma once

#include <cstddef>

#include "squirrel/sq_object.h"

class SQStack {
 public:
  SQStack() = default;
  SQStack(const SQStack&) = delete;
  SQStack& operator=(const SQStack&) = delete;
  ~SQStack() { Free(); }

  // Reserves room for `maxslots` and constructs the first `initial` slots;
  // false when not even the first slots could be reserved.
  bool Init(size_t initial, size_t maxslots);
  // Makes at least `n` slots usable; false when `n` is past the reservation.
  bool Ensure(size_t n) { return n <= _size || Grow(n); }
  // Destroys every slot and gives the reservation back.
  void Free();

  SQObjectPtr& operator[](size_t i) { return _slots[i]; }
  const SQObjectPtr& operator[](size_t i) const { return _slots[i]; }
  SQObjectPtr* data() { return _slots; }
  size_t size() const { return _size; }      // usable (constructed) slots
  size_t capacity() const { return _max; }   // slots of the reservation

 private:
  bool Grow(size_t n);
  SQObjectPtr* _slots = nullptr;
  size_t _size = 0;
  size_t _max = 0;
};
