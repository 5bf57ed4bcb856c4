// CTextImage: a drawable image that shows one Shift-JIS string. Render draws
// the string into a temporary CTextCanvas (X8R8G8B8 with an alpha plane in
// system memory) with this image's font, colours, shadow offset and edge
// opacity, creates a CTiledTextureImage of the canvas's size and uploads the
// canvas into it, so a text draws with every operation of CTextureImage.
//
// The tiles never register for device-reset notifications; the text image
// does (when its register flag is set) and renders again from the string and
// parameters it keeps: OnDeviceLost releases the tiles and marks the image
// lost, OnDeviceReset renders it again. SaveAndRelease / RestoreSaved do the
// same for an owner that pauses; a saved image is left alone by resets.
//
// CTextImageCache: the process-wide cache of text images, used from the
// window thread only (no lock beyond the singleton's creation). Equal
// requests share one image; every successful Get is matched by one Release.
// Entries are kept in order of last use (front: least recent). An entry whose
// count reaches 0 stays cached; once the cached textures reach 4 MiB
// (4 bytes per texel of each image's whole texture area), every insertion
// deletes unreferenced entries from the front until the total is below the
// limit. A Release beyond the last reference deletes the entry, unless the
// cache keeps everything (set at creation when the window's adapter reported
// at least 65 MiB of video memory), which then only sets the count to 0.
#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "image/font.h"
#include "image/tiled_texture_image.h"

class CTextImage : public CTextureImage {
 public:
  // Empty; the font's defaults with white text, edge colour 0xFF000000,
  // shadow offset (2, 2), edge opacity 255.
  CTextImage();
  // Unregisters and releases the tiles.
  ~CTextImage() override;

  // Unregisters, releases the tiles, forgets the text and the margin and
  // clears the lost and saved marks.
  void Release() override;
  bool IsValid() override { return m_Tiles.IsValid(); }
  D3DFORMAT GetFormat() override { return m_Tiles.GetFormat(); }
  D3DPOOL GetPool() override { return m_Tiles.GetPool(); }
  SIZE GetTileCount() override { return m_Tiles.GetTileCount(); }
  SIZE GetTileSize(int col, int row) override { return m_Tiles.GetTileSize(col, row); }
  using CTextureImage::GetSize;
  SIZE GetSize() override { return m_Tiles.GetSize(); }
  SIZE GetTileTextureSize(int col, int row) override { return m_Tiles.GetTileTextureSize(col, row); }
  SIZE GetTextureSize() override { return m_Tiles.GetTextureSize(); }
  CD3DTexture *GetTile(int col, int row) override { return m_Tiles.GetTile(col, row); }
  void SaveAndRelease() override;
  void RestoreSaved() override;

  // Renders text with the current font and decoration parameters into tiles
  // of that format and pool; the canvas's kind and quality rules apply
  // (text_canvas.h). False, leaving the image released, when the canvas
  // cannot be made (empty text, bad kind or quality) or the tiles cannot be
  // created or filled.
  virtual bool Render(const std::string &text, int kind, int quality, D3DFORMAT format, D3DPOOL pool);
  virtual void SetTextColour(uint32_t colour) { m_Font.SetTextColour(colour); }
  virtual void SetShadowOffset(int dx, int dy) { m_ShadowOffset = POINT{dx, dy}; }
  virtual void SetEdgeColour(uint32_t colour) { m_EdgeColour = colour; }
  virtual void SetEdgeOpacity(int opacity) { m_EdgeOpacity = opacity; }
  virtual uint32_t GetTextColour() { return m_Font.GetTextColour(); }
  virtual POINT GetShadowOffset() { return m_ShadowOffset; }
  virtual uint32_t GetEdgeColour() { return m_EdgeColour; }
  virtual int GetEdgeOpacity() { return m_EdgeOpacity; }
  // The decoration margin of the last Render.
  virtual SIZE GetMargin() { return m_Margin; }

  // Set the font before Render; the text colour lives in it.
  CFontDesc &GetFontDesc() { return m_Font; }
  // The text of the last successful Render (kept while lost or saved).
  std::string GetText() const { return m_Text; }
  int GetKind() const { return m_Kind; }
  int GetQuality() const { return m_Quality; }
  // The pool the last Render asked for.
  D3DPOOL GetRequestedPool() const { return m_Pool; }
  bool IsLost() const { return m_Lost; }
  bool IsSaved() const { return m_Saved; }

  void OnDeviceLost() override;
  void OnDeviceReset() override;
  void OnDeviceDestroy() override { Release(); }

 private:
  // Render again from the stored text and parameters.
  bool RenderAgain();

  CTiledTextureImage m_Tiles;
  std::string m_Text;
  CFontDesc m_Font;
  int32_t m_Kind = 0;
  int32_t m_Quality = 0;
  uint32_t m_EdgeColour = 0xFF000000u;
  POINT m_ShadowOffset{2, 2};
  int32_t m_EdgeOpacity = 255;
  SIZE m_Margin{0, 0};
  bool m_Lost = false;
  bool m_Saved = false;
  D3DFORMAT m_Format = D3DFORMAT(0);
  D3DPOOL m_Pool = D3DPOOL(0);
};

// One request of the cache.
struct CTextImageKey {
  std::string text;
  CFontDesc font;
  int32_t kind = 0;
  int32_t quality = 0;
  D3DFORMAT format = D3DFMT_A8R8G8B8;
  D3DPOOL pool = D3DPOOL_MANAGED;
  uint32_t textColour = 0xFFFFFFFFu;
  int32_t shadowX = 2;
  int32_t shadowY = 2;
  uint32_t edgeColour = 0xFF000000u;
  int32_t edgeOpacity = 255;
};

struct CTextImageCacheEntry {
  CTextImage *image = nullptr;  // owned
  int32_t references = 0;
  uint32_t bytes = 0;
};

template <class T>
class CSingleton;

class CTextImageCache {
 public:
  // Cached textures at or above this many bytes start the purge.
  static constexpr uint32_t kLimit = 0x400000u;
  // Video memory from which the cache keeps everything.
  static constexpr uint32_t kKeepAllMemory = 0x4100000u;

  // The process's cache, built on first use.
  static CTextImageCache *GetInstance();
  // A cache of its own with the keep-all flag given (the process's cache
  // measures it).
  explicit CTextImageCache(bool keepAll);
  // Clears.
  virtual ~CTextImageCache();
  CTextImageCache(const CTextImageCache &) = delete;
  CTextImageCache &operator=(const CTextImageCache &) = delete;

  // The shared image of the request, made on a miss; null when it cannot be
  // rendered (nothing is cached then).
  CTextImage *Get(const CTextImageKey &key);
  // Gives back one reference of the image; unknown images are ignored.
  void Release(CTextImage *image);
  // Deletes every entry and its image.
  void Clear();

  uint32_t GetTotalBytes() const { return m_Total; }
  size_t GetEntryCount() const { return m_Entries.size(); }
  // The image's reference count, -1 when it is not cached.
  int32_t GetReferenceCount(const CTextImage *image) const;
  // The cached images, least recently used first.
  std::list<const CTextImage *> GetImagesInOrder() const;
  bool GetKeepAll() const { return m_KeepAll; }

 private:
  friend class CSingleton<CTextImageCache>;
  friend void ResetTextImageCacheForTest();
  CTextImageCache();
  // Keep-all when the window's adapter reports kKeepAllMemory or more.
  void MeasureKeepAll();
  void Purge();

  std::list<CTextImageCacheEntry> m_Entries;
  uint32_t m_Total = 0;
  bool m_KeepAll = false;
};
