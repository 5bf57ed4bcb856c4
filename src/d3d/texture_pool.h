// CD3DTexturePool: render-target textures lent to the screen effects, which
// need scratch textures of the screen's size every frame. An unreferenced
// texture of the same size, format, pool and render-target flag is lent
// again instead of being made; new textures are made only while the bytes
// held stay below the budget (tested before creation, so the last one admitted
// may pass it). A texture kept ("keep") stays listed when its count falls to
// 0; one not kept is destroyed then. Textures come from the image layer's
// factory (d3d_texture_interface.h) and are owned by the pool.
// No lock of its own: it is reached through CD3DDevice, under the device lock.
#pragma once

#include <cstdint>
#include <list>

#include "d3d/d3d_texture_interface.h"

class CD3DTexturePool {
 public:
  // Empty, budget 0x1000000 (16 MiB).
  CD3DTexturePool();
  // Destroys every texture (_ReleaseAllTexture).
  virtual ~CD3DTexturePool();
  CD3DTexturePool(const CD3DTexturePool&) = delete;
  CD3DTexturePool& operator=(const CD3DTexturePool&) = delete;

  void SetCapacity(int32_t bytes);
  int32_t GetCapacity() const { return m_Capacity; }
  int32_t GetUsed() const { return m_Used; }
  size_t GetCount() const { return m_Entries.size(); }
  // The budget for a total video memory: below 0x2100000 8 MiB, below
  // 0x4100000 16 MiB, else 24 MiB.
  static int32_t CapacityForVideoMemory(uint32_t totalBytes);

  // A texture with one more reference, or null ("プールサイズオーバー" logged
  // for an exhausted budget and for a failed creation alike).
  ID3DTexture* CreateTexture(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool, bool renderTarget, bool keep);
  // Gives one reference back; a texture not listed is logged and left alone.
  void ReleaseTexture(ID3DTexture* texture);
  // Destroys every listed texture (one log line per texture still lent).
  void _ReleaseAllTexture();

 private:
  struct Entry {
    ID3DTexture* texture;
    int32_t count;
    int32_t size;
    int32_t width, height, format, pool;
    uint8_t renderTarget;
    uint8_t keep;
  };
  static void Destroy(Entry& entry);

  std::list<Entry> m_Entries;
  int32_t m_Capacity;
  int32_t m_Used;
};
