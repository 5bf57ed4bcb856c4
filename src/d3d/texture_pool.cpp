/*
 * Lends textures by reference count and keeps a running byte total that decides whether another
 * may be made. CreateTexture first looks for a free entry made for the same request and then turns
 * to the factory, which must have been set by then. ReleaseTexture lowers the count and destroys
 * an entry that is neither in use nor kept.
 */
#include "d3d/texture_pool.h"

#include "foundation/logger.h"

namespace {
D3DTextureFactory g_factory = nullptr;
}

void SetD3DTextureFactory(D3DTextureFactory factory) { g_factory = factory; }
D3DTextureFactory GetD3DTextureFactory() { return g_factory; }

CD3DTexturePool::CD3DTexturePool() : m_Capacity(0x1000000), m_Used(0) {}

CD3DTexturePool::~CD3DTexturePool() { _ReleaseAllTexture(); }

void CD3DTexturePool::SetCapacity(int32_t bytes) { m_Capacity = bytes; }

int32_t CD3DTexturePool::CapacityForVideoMemory(uint32_t total) {
  // 32 MiB (0x2000000) lies below the first limit and gives 8 MiB; 64 MiB (0x4000000) lies below
  // the second and gives 16 MiB.
  if (total < 0x2100000u) return 0x800000;
  if (total < 0x4100000u) return 0x1000000;
  return 0x1800000;
}

ID3DTexture* CD3DTexturePool::CreateTexture(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                            bool renderTarget, bool keep) {
  for (Entry& e : m_Entries)
    if (e.count == 0 && e.width == (int32_t)width && e.height == (int32_t)height && e.format == (int32_t)format &&
        e.pool == (int32_t)pool && e.renderTarget == (uint8_t)renderTarget) {
      ++e.count;
      return e.texture;
    }
  ID3DTexture* texture = nullptr;
  if (m_Used < m_Capacity && g_factory) {
    texture = g_factory();
    if (texture) {
      texture->SetRestoreOnReset(true);
      if (!texture->Create(width, height, format, pool, renderTarget)) {
        delete texture;
        texture = nullptr;
      }
    }
  }
  if (!texture) {
    LogPrintf("CD3DTexturePool::CreateTexture() プールサイズオーバー");
    return nullptr;
  }
  UINT tw = 0, th = 0;
  texture->GetTextureSize(&tw, &th);
  // The charge is the texture's reported size at 4 bytes a pixel, whatever the format, while width
  // and height keep the requested values for later matching. At 1024 by 512 a texture costs 2 MiB,
  // so eight use up a 16 MiB budget and a ninth is refused.
  Entry e{texture, 1, (int32_t)(tw * th * 4), (int32_t)width, (int32_t)height, (int32_t)format, (int32_t)pool,
          (uint8_t)renderTarget, (uint8_t)keep};
  m_Used += e.size;
  m_Entries.push_back(e);
  return texture;
}

void CD3DTexturePool::Destroy(Entry& e) {
  e.texture->Release();
  delete e.texture;
  e.texture = nullptr;
}

void CD3DTexturePool::ReleaseTexture(ID3DTexture* texture) {
  // Null matches no entry, so it is logged like a texture that is not listed.
  auto it = m_Entries.begin();
  while (it != m_Entries.end() && (it->texture != texture || !texture)) ++it;
  if (it == m_Entries.end()) {
    LogPrintf("CD3DTexturePool::ReleaseTexture() 2重解放されようとしている");
    return;
  }
  if (--it->count < 0) LogPrintf("CD3DTexturePool::CreateTexture() 2重解放された");
  if (it->keep || it->count > 0) return;
  m_Used -= it->size;
  Destroy(*it);
  m_Entries.erase(it);
}

void CD3DTexturePool::_ReleaseAllTexture() {
  for (Entry& e : m_Entries) {
    if (e.count != 0) LogPrintf("CD3DTexturePool::_ReleaseAllTexture() まだ解放されていないテクスチャが存在する");
    Destroy(e);
  }
  m_Entries.clear();
  m_Used = 0;
}
