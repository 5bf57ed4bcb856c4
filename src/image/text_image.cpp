/*
 * Turns strings into drawable textures and shares equal ones through a counted cache. An image
 * renders into a temporary canvas, uploads that into its tiles and keeps the text and parameters,
 * so that a device reset or a pause can drop the tiles and rebuild them later. The cache searches
 * its list for an image with the same parameters, renders a new one on a miss and then trims
 * unused entries. List order records the last use, and m_Total must change with every entry added
 * or removed.
 */
#include "image/text_image.h"

#include "d3d/d3d_device_caps.h"
#include "d3d/direct3d8.h"
#include "foundation/singleton.h"
#include "image/text_canvas.h"
#include "image/text_image_test_hooks.h"

// --- CTextImage ---

CTextImage::CTextImage() { m_Font.SetTextColour(0xFFFFFFFFu); }

CTextImage::~CTextImage() { Release(); }

void CTextImage::Release() {
  _UnregisterForReset();
  m_Tiles.Release();
  m_Text.clear();
  m_Margin = SIZE{0, 0};
  m_Lost = false;
  m_Saved = false;
}

bool CTextImage::Render(const std::string &text, int kind, int quality, D3DFORMAT format, D3DPOOL pool) {
  // text may be m_Text itself (a render again): Release clears it.
  const std::string wanted = text;
  // The old picture goes before the new one is tried, so a failed Render leaves the image empty.
  // Font, colours, shadow offset and edge opacity survive Release and are handed to the canvas
  // below.
  Release();
  // The tiles never register: this image renders again after a reset.
  m_Tiles.SetRegisterFlag(false);

  CTextCanvas canvas;
  canvas.GetFont() = m_Font;
  canvas.SetShadowOffset(m_ShadowOffset.x, m_ShadowOffset.y);
  canvas.SetEdgeOpacity(m_EdgeOpacity);
  canvas.SetEdgeColour(m_EdgeColour);
  if (!canvas.Create(wanted, kind, quality, 22, 0)) {
    Release();
    return false;
  }
  const SIZE size = canvas.GetSize();
  if (!m_Tiles.Create(size.cx, size.cy, format, pool, false) ||
      !UploadFromImage(&canvas, 0, 0, 0, 0, size.cx, size.cy)) {
    Release();
    return false;
  }
  m_Text = wanted;
  m_Kind = kind;
  m_Quality = quality;
  m_Format = format;
  m_Pool = pool;
  m_Margin = canvas.GetMargin();
  // Registration comes last, so only an image that can render again asks for reset notifications.
  _RegisterForReset();
  return true;
}

// The numbers are passed by value and Render copies the text, so the Release inside it cannot
// spoil the arguments. That Release also clears the lost and saved marks.
bool CTextImage::RenderAgain() { return Render(m_Text, m_Kind, m_Quality, m_Format, m_Pool); }

void CTextImage::OnDeviceLost() {
  if (IsValid() && !m_Saved) {
    m_Lost = true;
    // Only the tiles go. The image's own Release would also forget the text and unregister, and
    // OnDeviceReset would have nothing to rebuild.
    m_Tiles.Release();
  }
}

void CTextImage::OnDeviceReset() {
  if (m_Lost && !m_Saved) RenderAgain();
}

void CTextImage::SaveAndRelease() {
  if (IsValid()) {
    m_Saved = true;
    m_Tiles.Release();
  }
}

void CTextImage::RestoreSaved() {
  if (m_Saved) {
    RenderAgain();
    m_Saved = false;
  }
}

// --- CTextImageCache ---

namespace {

// 4 bytes per texel of the whole texture area, whatever the format.
uint32_t BytesOf(CTextImage *image) {
  // A 256 x 64 texture counts as 65536 bytes, so 64 of them reach the 4 MiB limit.
  const SIZE s = image->GetTextureSize();
  return 4u * uint32_t(s.cx) * uint32_t(s.cy);
}

bool Matches(CTextImage *image, const CTextImageKey &key, const CFontDesc &font) {
  const POINT shadow = image->GetShadowOffset();
  return image->GetText() == key.text && image->GetFontDesc() == font && image->GetKind() == key.kind &&
         image->GetQuality() == key.quality && image->GetFormat() == key.format &&
         image->GetRequestedPool() == key.pool && image->GetTextColour() == key.textColour && shadow.x == key.shadowX &&
         shadow.y == key.shadowY && image->GetEdgeColour() == key.edgeColour &&
         image->GetEdgeOpacity() == key.edgeOpacity;
}

}  // namespace

CTextImageCache *CTextImageCache::GetInstance() { return CSingleton<CTextImageCache>::GetInstance(); }

CTextImageCache::CTextImageCache() { MeasureKeepAll(); }

void CTextImageCache::MeasureKeepAll() {
  const CD3DDeviceCaps *caps = GetD3DDeviceCaps();
  m_KeepAll = caps != nullptr && caps->GetTotalVideoMemory() >= kKeepAllMemory;
}

void ResetTextImageCacheForTest() {
  CTextImageCache *cache = CTextImageCache::GetInstance();
  cache->Clear();
  cache->MeasureKeepAll();
}

CTextImageCache::CTextImageCache(bool keepAll) : m_KeepAll(keepAll) {}

CTextImageCache::~CTextImageCache() { Clear(); }

CTextImage *CTextImageCache::Get(const CTextImageKey &key) {
  // A cached image holds the key's font with the key's text colour set in
  // it; compare against the same, so a key whose font carries another
  // colour still finds its image.
  CFontDesc font = key.font;
  font.SetTextColour(key.textColour);
  for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it) {
    if (!Matches(it->image, key, font)) continue;
    ++it->references;
    // Moves the entry to the recently used end without copying it; the iterator stays valid for
    // the return below.
    m_Entries.splice(m_Entries.end(), m_Entries, it);
    return it->image;
  }

  CTextImage *image = new CTextImage;
  image->GetFontDesc() = font;
  image->SetShadowOffset(key.shadowX, key.shadowY);
  image->SetEdgeColour(key.edgeColour);
  image->SetEdgeOpacity(key.edgeOpacity);
  if (!image->Render(key.text, key.kind, key.quality, key.format, key.pool)) {
    delete image;
    return nullptr;
  }
  CTextImageCacheEntry entry;
  entry.image = image;
  entry.references = 1;
  entry.bytes = BytesOf(image);
  m_Total += entry.bytes;
  m_Entries.push_back(entry);
  // The new entry already holds one reference, so this purge cannot delete the image about to be
  // returned.
  Purge();
  return image;
}

void CTextImageCache::Release(CTextImage *image) {
  for (auto it = m_Entries.begin(); it != m_Entries.end();) {
    // After one Get, the first Release takes the count from 1 to 0 and the entry stays; a second
    // takes it to -1 and falls through to the deletion or, with keep-all, back to 0.
    if (it->image != image || --it->references >= 0) {
      ++it;
      continue;
    }
    if (m_KeepAll) {
      it->references = 0;
      ++it;
      continue;
    }
    m_Total -= it->bytes;
    delete it->image;
    it = m_Entries.erase(it);
  }
}

// Referenced entries are skipped, so the total can stay at or above the limit while their images
// are in use.
void CTextImageCache::Purge() {
  if (m_Total < kLimit) return;
  for (auto it = m_Entries.begin(); it != m_Entries.end() && m_Total >= kLimit;) {
    if (it->references > 0) {
      ++it;
      continue;
    }
    m_Total -= it->bytes;
    delete it->image;
    it = m_Entries.erase(it);
  }
}

// Ignores the reference counts: every pointer handed out by Get is invalid afterwards.
void CTextImageCache::Clear() {
  for (CTextImageCacheEntry &e : m_Entries) delete e.image;
  m_Entries.clear();
  m_Total = 0;
}

int32_t CTextImageCache::GetReferenceCount(const CTextImage *image) const {
  for (const CTextImageCacheEntry &e : m_Entries)
    if (e.image == image) return e.references;
  return -1;
}

std::list<const CTextImage *> CTextImageCache::GetImagesInOrder() const {
  std::list<const CTextImage *> out;
  for (const CTextImageCacheEntry &e : m_Entries) out.push_back(e.image);
  return out;
}
