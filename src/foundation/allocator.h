// The allocator front: every raw buffer of the program is allocated and released
// through one manager that serialises the calls behind a critical section. The
// first allocation also builds the two fixed allocators (a pool of 8192 blocks of
// 32 bytes and a 16 MB first-fit arena), which check themselves for leaks at exit.
//
// The global operators new and delete are not replaced: with this compiler a
// throwing operator new must not return null. The front is reached through
// AllocatorNew / AllocatorDelete (the rules the replaced operators would follow)
// and AllocBuffer / FreeBuffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/critical_section.h"

class IAllocator {
 public:
  virtual void Initialize() = 0;
  virtual void* Alloc(size_t size) = 0;
  // True when the allocator owned the pointer and released it.
  virtual bool Free(void* pointer) = 0;
  virtual ~IAllocator() = default;
};

// Blocks from the C runtime heap. Initialize builds the two fixed allocators.
class CDefaultAllocator : public IAllocator {
 public:
  void Initialize() override;
  void* Alloc(size_t size) override;
  bool Free(void* pointer) override;
};

class CAllocatorManager {
 public:
  CAllocatorManager() = default;
  virtual ~CAllocatorManager() = default;
  CAllocatorManager(const CAllocatorManager&) = delete;
  CAllocatorManager& operator=(const CAllocatorManager&) = delete;

  // The first call initialises the default allocator.
  void* Alloc(size_t size);
  void _Free(void* pointer);
  bool IsInitialized() const { return m_Initialized; }

 private:
  CDefaultAllocator m_DefaultAllocator;
  bool m_Initialized = false;
  CCriticalSection m_Section;
};

// What the replaced operator new would do: plain malloc while the manager is
// being created; creates the manager when there is none; then its Alloc. Null
// on failure; nothing is thrown.
void* AllocatorNew(size_t size);
// What the replaced operator delete would do: free while the manager is being
// destroyed or when there is none; otherwise the manager's _Free, and when the
// user counter is 0 the manager is destroyed (the next allocation makes a new one).
void AllocatorDelete(void* pointer);

// Raw byte buffers through the manager (created on demand).
void* AllocBuffer(size_t size);
void FreeBuffer(void* pointer);

// The manager, or null when none exists.
CAllocatorManager* GetAllocatorManager();
// Static users of the front: while it is above 0 a release never destroys the
// manager. Long-lived owners (the program's start-up) add themselves.
int32_t GetAllocatorUserCount();
void AddAllocatorUser();
void RemoveAllocatorUser();

// A pool of N blocks of S bytes; each block is followed by its used byte.
class CFixedSizePoolAllocator : public IAllocator {
 public:
  CFixedSizePoolAllocator(uint32_t blockSize, uint32_t blockCount);
  // Reports every block still in use ("MemoryLeak!  :  0x%X").
  ~CFixedSizePoolAllocator() override;
  CFixedSizePoolAllocator(const CFixedSizePoolAllocator&) = delete;
  CFixedSizePoolAllocator& operator=(const CFixedSizePoolAllocator&) = delete;

  void Initialize() override {}
  // The first free block in index order (the size is not looked at); null when full.
  void* Alloc(size_t size) override;
  // A pointer that is not the start of a block of this pool in use is refused
  // (false): interior pointers and second frees change nothing.
  bool Free(void* pointer) override;

 private:
  uint32_t m_BlockSize;
  uint32_t m_BlockCount;
  uint8_t* m_Buffer;
};

// A first-fit arena with a free list in address order; large blocks are carved
// from the top of the highest fitting area. Each block has a 4-byte length header.
class CFixedAllocator : public IAllocator {
 public:
  CFixedAllocator(uint32_t arenaSize, uint32_t largeThreshold, IAllocator* nodeAllocator);
  // Reports the bytes still in use ("MemoryLeak!  :  [Size] %d byte").
  ~CFixedAllocator() override;
  CFixedAllocator(const CFixedAllocator&) = delete;
  CFixedAllocator& operator=(const CFixedAllocator&) = delete;

  void Initialize() override {}
  void Reset();
  void* Alloc(size_t size) override;
  // Only a pointer that Alloc returned and that is still in use is given back;
  // any other (a second free, a pointer into a block or into a free area) is
  // refused with false and changes nothing.
  bool Free(void* pointer) override;

  // The free areas as (offset from the arena start, size), for inspection.
  template <class F>
  void ForEachFreeArea(F f) const {
    for (const Node* n = m_Head.next; n != &m_Tail; n = n->next) f(static_cast<size_t>(n->start - m_Arena), n->size);
  }

 private:
  // Nodes live in pool blocks, which sit at odd addresses (block size + 1 apart).
  struct __attribute__((packed)) Node {
    Node* prev;
    Node* next;
    uint8_t* start;
    uint32_t size;
  };
  Node* NewNode(uint8_t* start, uint32_t size);
  void DeleteNode(Node* node);
  void Unlink(Node* node);
  void LinkBefore(Node* node, Node* before);
  uint8_t* FindPlace(uint32_t need);
  bool PutArea(uint8_t* place, uint32_t need);
  bool GiveBack(uint8_t* area, uint32_t length);
  // area starts a block in use: it is one of the blocks that tile the bytes
  // between the free areas around it.
  bool IsBlockStart(const uint8_t* area) const;

  IAllocator* m_NodeAllocator;
  uint32_t m_ArenaSize;
  uint32_t m_LargeThreshold;
  uint8_t* m_Arena;
  Node m_Head;
  Node m_Tail;
};

// The process-wide pool (32 bytes x 8192) and arena (16 MB, large blocks from
// 409,600 bytes, nodes from the pool); built on first use, destroyed at exit
// (the arena first).
CFixedSizePoolAllocator* GetSmallBlockPool();
CFixedAllocator* GetFixedArena();
