#include "foundation/allocator.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "foundation/logger.h"
#include "platform/win32/message_box.h"

namespace {

std::atomic<CAllocatorManager*> g_manager{nullptr};
std::atomic<bool> g_creating{false};
std::atomic<bool> g_destroying{false};
std::atomic<int32_t> g_userCount{0};

// Leaks are told in a system-modal error box; the program still ends normally.
void ReportLeak(const char* text, const char* caption) {
  MessageBoxA(nullptr, text, caption, MB_SYSTEMMODAL | MB_ICONERROR);
}

CAllocatorManager* CreateAllocatorManager() {
  void* memory = malloc(sizeof(CAllocatorManager));
  return memory ? new (memory) CAllocatorManager : nullptr;
}

void DestroyAllocatorManager(CAllocatorManager* manager) {
  manager->~CAllocatorManager();
  free(manager);
}

// Without replaced global operators the first allocation may come from any
// thread, so creating and destroying the manager are serialised here.
std::mutex& FrontMutex() {
  static std::mutex* m = new std::mutex;  // outlives every static user
  return *m;
}

CAllocatorManager* EnsureManager() {
  std::lock_guard<std::mutex> lock(FrontMutex());
  if (!g_manager) {
    g_creating = true;
    g_manager = CreateAllocatorManager();
    g_creating = false;
  }
  return g_manager;
}

}  // namespace

void CDefaultAllocator::Initialize() {
  GetSmallBlockPool();
  GetFixedArena();
}

void* CDefaultAllocator::Alloc(size_t size) { return malloc(size); }

bool CDefaultAllocator::Free(void* pointer) {
  free(pointer);
  return true;
}

void* CAllocatorManager::Alloc(size_t size) {
  CCriticalLock lock(&m_Section);
  if (!m_Initialized) {
    m_Initialized = true;
    m_DefaultAllocator.Initialize();
  }
  return m_DefaultAllocator.Alloc(size);
}

void CAllocatorManager::_Free(void* pointer) {
  CCriticalLock lock(&m_Section);
  m_DefaultAllocator.Free(pointer);
}

void* AllocatorNew(size_t size) {
  if (g_creating) return malloc(size);
  CAllocatorManager* manager = EnsureManager();
  if (!manager) return nullptr;
  // malloc(0) may answer null; a request of 0 still gets a distinct block.
  return manager->Alloc(size ? size : 1);
}

void AllocatorDelete(void* pointer) {
  if (g_destroying || !g_manager) {
    free(pointer);
    return;
  }
  if (CAllocatorManager* manager = g_manager.load()) manager->_Free(pointer);
  if (g_userCount.load() == 0) {
    std::lock_guard<std::mutex> lock(FrontMutex());
    if (!g_manager) return;
    g_destroying = true;
    DestroyAllocatorManager(g_manager);
    g_manager = nullptr;
    g_destroying = false;
  }
}

void* AllocBuffer(size_t size) {
  CAllocatorManager* manager = EnsureManager();
  return manager ? manager->Alloc(size) : nullptr;
}

void FreeBuffer(void* pointer) {
  if (CAllocatorManager* manager = g_manager.load()) {
    manager->_Free(pointer);
  } else {
    free(pointer);
  }
}

CAllocatorManager* GetAllocatorManager() { return g_manager; }
int32_t GetAllocatorUserCount() { return g_userCount.load(); }
void AddAllocatorUser() { ++g_userCount; }
void RemoveAllocatorUser() {
  --g_userCount;
  AllocatorDelete(nullptr);
}

// --- pool ---

CFixedSizePoolAllocator::CFixedSizePoolAllocator(uint32_t blockSize, uint32_t blockCount)
    : m_BlockSize(blockSize), m_BlockCount(blockCount), m_Buffer(nullptr) {
  size_t bytes = static_cast<size_t>(blockCount) * (blockSize + 1);
  if (bytes) m_Buffer = static_cast<uint8_t*>(calloc(bytes, 1));
}

CFixedSizePoolAllocator::~CFixedSizePoolAllocator() {
  if (!m_Buffer) return;
  for (uint32_t i = 0; i < m_BlockCount; ++i) {
    uint8_t* block = m_Buffer + static_cast<size_t>(i) * (m_BlockSize + 1);
    if (block[m_BlockSize]) {
      char text[64];
      snprintf(text, sizeof text, "MemoryLeak!  :  0x%X", static_cast<unsigned>(reinterpret_cast<uintptr_t>(block)));
      ReportLeak(text, "CFixedSizePoolAllocator");
    }
  }
  free(m_Buffer);
}

void* CFixedSizePoolAllocator::Alloc(size_t) {
  if (!m_Buffer || m_BlockCount == 0) return nullptr;
  for (uint32_t i = 0; i < m_BlockCount; ++i) {
    uint8_t* block = m_Buffer + static_cast<size_t>(i) * (m_BlockSize + 1);
    if (!block[m_BlockSize]) {
      block[m_BlockSize] = 1;
      return block;
    }
  }
  return nullptr;
}

bool CFixedSizePoolAllocator::Free(void* pointer) {
  if (!m_Buffer) return false;
  if (!pointer) return true;
  uint8_t* p = static_cast<uint8_t*>(pointer);
  size_t stride = static_cast<size_t>(m_BlockSize) + 1;
  uint8_t* end = m_Buffer + stride * m_BlockCount;
  if (p < m_Buffer || p >= end) return false;
  // Only a block start may be freed: an interior pointer would clear the used
  // byte of some other block.
  if (static_cast<size_t>(p - m_Buffer) % stride != 0) return false;
  // A block that is not in use is not freed twice.
  if (p[m_BlockSize] == 0) return false;
  p[m_BlockSize] = 0;
  return true;
}

// --- arena ---

CFixedAllocator::CFixedAllocator(uint32_t arenaSize, uint32_t largeThreshold, IAllocator* nodeAllocator)
    : m_NodeAllocator(nodeAllocator), m_ArenaSize(arenaSize), m_LargeThreshold(largeThreshold), m_Arena(nullptr) {
  m_Head = Node{nullptr, &m_Tail, nullptr, 0};
  m_Tail = Node{&m_Head, nullptr, nullptr, 0};
  m_Arena = static_cast<uint8_t*>(calloc(static_cast<size_t>(arenaSize) + 1, 1));
  if (m_Arena) m_Tail.start = m_Arena + arenaSize + 1;
  Reset();
}

CFixedAllocator::~CFixedAllocator() {
  if (!m_Arena) return;
  uint64_t sum = 0;
  for (Node* n = m_Head.next; n != &m_Tail; n = n->next) sum += n->size;
  if (sum != m_ArenaSize) {
    char text[64];
    snprintf(text, sizeof text, "MemoryLeak!  :  [Size] %d byte", static_cast<int>(m_ArenaSize - sum));
    ReportLeak(text, "CFixedAllocator");
  }
  while (m_Head.next != &m_Tail) {
    Node* n = m_Head.next;
    Unlink(n);
    DeleteNode(n);
  }
  free(m_Arena);
}

CFixedAllocator::Node* CFixedAllocator::NewNode(uint8_t* start, uint32_t size) {
  if (!m_NodeAllocator) return nullptr;
  void* memory = m_NodeAllocator->Alloc(sizeof(Node));
  if (!memory) return nullptr;
  return new (memory) Node{nullptr, nullptr, start, size};
}

void CFixedAllocator::DeleteNode(Node* node) { m_NodeAllocator->Free(node); }

void CFixedAllocator::Unlink(Node* node) {
  node->prev->next = node->next;
  node->next->prev = node->prev;
}

void CFixedAllocator::LinkBefore(Node* node, Node* before) {
  node->prev = before->prev;
  node->next = before;
  before->prev->next = node;
  before->prev = node;
}

void CFixedAllocator::Reset() {
  if (!m_Arena) return;
  while (m_Head.next != &m_Tail) {
    Node* n = m_Head.next;
    Unlink(n);
    DeleteNode(n);
  }
  Node* whole = NewNode(m_Arena, m_ArenaSize);
  if (whole) LinkBefore(whole, &m_Tail);
}

uint8_t* CFixedAllocator::FindPlace(uint32_t need) {
  if (need < m_LargeThreshold) {
    for (Node* n = m_Head.next; n != &m_Tail; n = n->next) {
      if (n->size >= need) return n->start;
    }
  } else {
    for (Node* n = m_Tail.prev; n != &m_Head; n = n->prev) {
      if (n->size >= need) return n->start + (n->size - need);
    }
  }
  return nullptr;
}

bool CFixedAllocator::PutArea(uint8_t* place, uint32_t need) {
  for (Node* n = m_Head.next; n != &m_Tail; n = n->next) {
    if (place < n->start || place + need > n->start + n->size) continue;
    if (place == n->start) {
      n->start += need;
      n->size -= need;
      if (n->size == 0) {
        Unlink(n);
        DeleteNode(n);
      }
    } else if (place + need == n->start + n->size) {
      n->size -= need;
    } else {
      uint8_t* aboveStart = place + need;
      uint32_t aboveSize = static_cast<uint32_t>((n->start + n->size) - aboveStart);
      Node* above = NewNode(aboveStart, aboveSize);
      if (!above) {
        LogPrintf("CFixedAllocator::PutArea() pSmallAllocatorに失敗");
        return false;
      }
      n->size = static_cast<uint32_t>(place - n->start);
      LinkBefore(above, n->next);
    }
    return true;
  }
  return false;
}

void* CFixedAllocator::Alloc(size_t size) {
  if (!m_Arena) return nullptr;
  if (size > m_ArenaSize) return nullptr;
  uint32_t need = static_cast<uint32_t>(size) + 4;
  if (size == 0) need = 5;
  uint8_t* place = FindPlace(need);
  if (!place || !PutArea(place, need)) return nullptr;
  std::memcpy(place, &need, 4);
  return place + 4;
}

bool CFixedAllocator::GiveBack(uint8_t* area, uint32_t length) {
  Node* found = m_Head.next;
  while (found != &m_Tail && found->start < area) found = found->next;
  Node* before = found->prev;
  if (before != &m_Head && before->start + before->size == area) {
    before->size += length;
    if (found != &m_Tail && before->start + before->size == found->start) {
      before->size += found->size;
      Unlink(found);
      DeleteNode(found);
    }
    return true;
  }
  if (found != &m_Tail && area + length == found->start) {
    found->start = area;
    found->size += length;
    return true;
  }
  Node* n = NewNode(area, length);
  if (!n) return false;
  LinkBefore(n, found);
  return true;
}

bool CFixedAllocator::Free(void* pointer) {
  if (!m_Arena) return false;
  if (!pointer) return true;
  uint8_t* p = static_cast<uint8_t*>(pointer);
  if (p < m_Arena || p >= m_Arena + m_ArenaSize) return false;
  if (p < m_Arena + 4) return false;
  uint8_t* area = p - 4;
  if (!IsBlockStart(area)) return false;
  uint32_t length;
  std::memcpy(&length, area, 4);
  return GiveBack(area, length);
}

bool CFixedAllocator::IsBlockStart(const uint8_t* area) const {
  // The bytes between two free areas are tiled by the blocks in use, each as long
  // as its header says. The area must be one of those tiles: an area inside a
  // free area (a second free) or inside a block (an interior pointer) is not.
  const uint8_t* gapStart = m_Arena;
  const Node* n = m_Head.next;
  for (; n != &m_Tail && n->start <= area; n = n->next) {
    if (area < n->start + n->size) return false;
    gapStart = n->start + n->size;
  }
  const uint8_t* gapEnd = n == &m_Tail ? m_Arena + m_ArenaSize : n->start;
  for (const uint8_t* b = gapStart; b <= area && b < gapEnd;) {
    uint32_t length;
    std::memcpy(&length, b, 4);
    if (length < 5 || length > static_cast<size_t>(gapEnd - b)) return false;  // a damaged header
    if (b == area) return true;
    b += length;
  }
  return false;
}

CFixedSizePoolAllocator* GetSmallBlockPool() {
  static CFixedSizePoolAllocator pool(32, 8192);
  return &pool;
}

CFixedAllocator* GetFixedArena() {
  GetSmallBlockPool();  // built first, so destroyed after the arena
  static CFixedAllocator arena(16 * 1024 * 1024, 409600, GetSmallBlockPool());
  return &arena;
}
