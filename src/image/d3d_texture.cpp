/*
 * Manages one single-level Direct3D 8 texture together with the recipe for making it again. Create
 * rounds the size up, checks it against the device caps and falls back to another format or pool,
 * and the loaders convert a bitmap in a staging surface, then copy it into the new texture. Every
 * creation and load starts with Release, which clears all state including the saved recipe. On
 * device loss, or on request, the recipe is taken before Release and stored after it, and Rebuild
 * later replays it through the same creation functions.
 */
#include "image/d3d_texture.h"

#include <algorithm>
#include <climits>

#include "d3d/d3d_device.h"
#include "d3d/d3d_device_caps.h"
#include "d3d/d3d_error.h"
#include "d3d/direct3d8.h"
#include "d3d/reset_notify_registry.h"
#include "foundation/logger.h"
#include "image/image_file.h"

namespace {

bool IsDepthFormat(D3DFORMAT f) {
  switch (int(f)) {
    case 70:
    case 71:
    case 73:
    case 75:
    case 77:
    case 79:
    case 80:
      return true;
    default:
      return false;
  }
}

// Examples: 512 stays 512 and 640 gives 1024. The second bound stops the shift at the top bit; one
// more step would give 0 and the loop would never end.
UINT PowerOfTwoAtLeast(int n) {
  UINT p = 1;
  while (p < UINT(n) && p < 0x80000000u) p <<= 1;
  return p;
}

ID3DTexture* MakeD3DTexture() { return new CD3DTexture(); }

}  // namespace

void InstallD3DTextureFactory() { SetD3DTextureFactory(&MakeD3DTexture); }

CD3DTexture::~CD3DTexture() { CD3DTexture::Release(); }

// --- creation ---

bool CD3DTexture::Create(int width, int height, D3DFORMAT format, D3DPOOL pool, bool renderTarget) {
  Release();
  CD3DDevice* device = GetD3DDevice();
  if (!device || width <= 0 || height <= 0) return false;
  CD3DDeviceCaps* caps = device->GetDeviceCaps();
  // Keeps the caller's request, because format may be replaced below and the retry in the managed
  // pool has to start from the original, default marker included.
  const D3DFORMAT asked = format;
  bool defaultFormat = false;
  if (format == D3DFORMAT(kDefaultImageFormat)) {
    format = device->GetBackBufferFormat();
    defaultFormat = true;
  }
  if (!caps || !caps->IsTextureFormat(format, renderTarget, IsDepthFormat(format))) {
    // Tests the request, not the resolved format, so a refused default format gets no second try.
    // A4R4G4B4 is not in the list, which ends the recursion after one step.
    if (asked == D3DFMT_A8R8G8B8 || asked == D3DFMT_X8R8G8B8 || asked == D3DFMT_R5G6B5 || asked == D3DFMT_X1R5G5B5)
      return Create(width, height, D3DFMT_A4R4G4B4, pool, renderTarget);
    LogPrintf("CD3DTexture::Create() 対応しないテクスチャフォーマット[%d]", int(asked));
    return false;
  }
  // The rounded size is what the limits are checked against: 640 x 480 becomes 1024 x 512, or 1024
  // x 1024 on a square-only device, and fails if the maximum width is 512.
  UINT textureWidth = PowerOfTwoAtLeast(width), textureHeight = PowerOfTwoAtLeast(height);
  if (caps->IsSquareTextureOnly()) textureWidth = textureHeight = std::max(textureWidth, textureHeight);
  const DWORD maxWidth = m_CreatingUpToDevice ? caps->GetDeviceMaxTextureWidth() : caps->GetMaxTextureWidth();
  const DWORD maxHeight = m_CreatingUpToDevice ? caps->GetDeviceMaxTextureHeight() : caps->GetMaxTextureHeight();
  if (textureWidth > maxWidth || textureHeight > maxHeight) {
    LogPrintf("CD3DTexture::Create() テクスチャサイズオーバー [作成サイズ:%d,%d][最大サイズ:%d,%d]", width, height,
              int(maxWidth), int(maxHeight));
    return false;
  }
  m_pTexture = device->CreateTexture(textureWidth, textureHeight, 1, format, pool, renderTarget, false);
  if (!m_pTexture) {
    Release();
    // Only a refused default pool is tried again, and the retry asks for the managed pool, so it
    // cannot repeat itself.
    if (pool != D3DPOOL_DEFAULT) return false;
    return Create(width, height, asked, D3DPOOL_MANAGED, renderTarget);
  }
  // Format, pool and texture size are read back from the texture, so the fields describe what was
  // made; m_Width and m_Height keep the size asked for.
  const D3DSURFACE_DESC desc = GetDesc();
  m_Format = desc.Format;
  m_Pool = desc.Pool;
  m_RenderTarget = renderTarget;
  m_Width = width;
  m_Height = height;
  m_TextureWidth = desc.Width;
  m_TextureHeight = desc.Height;
  m_ColourKeyed = false;
  m_DefaultFormat = defaultFormat;
  m_DeviceMaximum = m_CreatingUpToDevice;
  if (GetRegisterFlag()) RegisterDeviceResource(this);
  // Counted with the same two sizes that Release subtracts, so the total stays balanced.
  caps->AddTextureBytes(m_TextureWidth, m_TextureHeight);
  return true;
}

// The choice travels in a member, which Release leaves alone, so Create's retries with another
// format or pool use the device's limits too. Create copies it to m_DeviceMaximum for a later
// rebuild.
bool CD3DTexture::CreateUpToDeviceMaximum(int width, int height, D3DFORMAT format, D3DPOOL pool) {
  m_CreatingUpToDevice = true;
  const bool made = Create(width, height, format, pool, false);
  m_CreatingUpToDevice = false;
  return made;
}

bool CD3DTexture::Create(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool, bool renderTarget) {
  // A larger value would turn negative in the conversion to int.
  if (width > UINT(INT_MAX) || height > UINT(INT_MAX)) {
    Release();
    return false;
  }
  return Create(int(width), int(height), format, pool, renderTarget);
}

bool CD3DTexture::LoadFromBitmap(IImageFile* file, D3DFORMAT format, D3DPOOL pool, bool colourKeyed) {
  Release();
  if (!GetD3DDevice() || !file || !file->IsLoaded()) return false;
  CD3DSurface surface;
  // The conversion writes into the staging surface, so that surface has to carry this texture's
  // colour key.
  surface.SetColorKey(GetColourKey());
  const SIZE size = file->GetSize();
  if (!surface.CreateFromBitmap(file, format, colourKeyed) || !Create(size.cx, size.cy, format, pool, false) ||
      !UploadFromSurface(&surface, 0, 0, 0, 0, size.cx, size.cy)) {
    Release();
    return false;
  }
  // Set only now, because Create begins with Release and would have cleared them. A stored file
  // name makes Rebuild load the file again instead of creating an empty texture.
  m_FileName = file->GetFileName();
  m_ColourKeyed = colourKeyed;
  m_Width = size.cx;
  m_Height = size.cy;
  return true;
}

bool CD3DTexture::LoadAlphaFromBitmap(IImageFile* file, D3DFORMAT format, D3DPOOL pool) {
  Release();
  if (!GetD3DDevice() || !file || !file->IsLoaded()) return false;
  CD3DSurface surface;
  const SIZE size = file->GetSize();
  if (!surface.CreateAlphaFromBitmap(file, format) || !Create(size.cx, size.cy, format, pool, false) ||
      !UploadFromSurface(&surface, 0, 0, 0, 0, size.cx, size.cy)) {
    Release();
    return false;
  }
  m_FileName = file->GetFileName();
  // Tells Rebuild to use the alpha loader for this file name.
  m_AlphaMask = true;
  m_Width = size.cx;
  m_Height = size.cy;
  return true;
}

bool CD3DTexture::LoadFromFile(const std::string& path, D3DFORMAT format, D3DPOOL pool, bool colourKeyed) {
  Release();
  if (!GetD3DDevice()) return false;
  CImageFile file;
  if (!file.Open(path)) return false;
  const bool result = LoadFromBitmap(&file, format, pool, colourKeyed);
  if (!result) Release();
  return result;
}

bool CD3DTexture::LoadAlphaFromFile(const std::string& path, D3DFORMAT format, D3DPOOL pool) {
  Release();
  if (!GetD3DDevice()) return false;
  CImageFile file;
  if (!file.Open(path)) return false;
  const bool result = LoadAlphaFromBitmap(&file, format, pool);
  if (!result) Release();
  return result;
}

bool CD3DTexture::CopyFromImage(CImage* src, int dstX, int dstY, int srcX, int srcY, int width, int height) {
  if (!src || !IsValid() || !src->IsValid()) return false;
  CD3DSurface surface;
  // The staging surface takes the texture's format because the device's rectangle copy does not
  // convert between formats.
  if (!surface.Create(width, height, m_Format)) return false;
  if (!surface.Blt(src, 0, 0, srcX, srcY, srcX + width, srcY + height, 255)) return false;
  return UploadFromSurface(&surface, dstX, dstY, 0, 0, width, height);
}

// --- release, lock, level 0 ---

void CD3DTexture::Release() {
  // Order matters here: Unlock and ReleaseSurface do nothing once the texture pointer is null, and
  // the byte count needs the texture size before it is zeroed.
  UnregisterDeviceResource(this);
  Unlock();
  ReleaseSurface();
  if (CD3DDevice* device = GetD3DDevice()) {
    // A device stage may still point to this object; it is unbound so that no stage keeps a
    // pointer to a texture that is gone.
    for (DWORD stage = 0; stage < CD3DDevice::kStageCount; ++stage)
      if (device->GetTexture(stage) == static_cast<ID3DTexture*>(this)) device->SetTexture(stage, nullptr);
  }
  if (m_pTexture) {
    if (CD3DDeviceCaps* caps = GetD3DDeviceCaps()) caps->SubTextureBytes(m_TextureWidth, m_TextureHeight);
    m_pTexture->Release();
  }
  m_pTexture = nullptr;
  m_Format = D3DFMT_UNKNOWN;
  m_Pool = D3DPOOL_DEFAULT;
  m_RenderTarget = m_Locked = m_ColourKeyed = m_SurfaceAcquired = m_DefaultFormat = m_AlphaMask = false;
  m_DeviceMaximum = false;
  m_FileName.clear();
  // Wipes the recipe as well, which is why the device-loss functions below work from local copies.
  m_Saved = TextureSaveParams{};
  m_Width = m_Height = 0;
  m_TextureWidth = m_TextureHeight = 0;
  m_LockedRect = {};
}

bool CD3DTexture::Lock() {
  if (!IsValid() || IsLocked()) return false;
  m_LockedRect = {};
  const HRESULT hr = m_pTexture->LockRect(0, &m_LockedRect, nullptr, 0);
  if (FAILED(hr)) {
    m_LockedRect = {};
    LogPrintf("CD3DTexture::Lock() LockRect()に失敗[APIReturnValue：%d]", int(hr));
    return false;
  }
  m_Locked = true;
  return true;
}

void CD3DTexture::Unlock() {
  if (!IsValid() || !IsLocked()) return;
  const HRESULT hr = m_pTexture->UnlockRect(0);
  if (FAILED(hr)) LogPrintf("CD3DTexture::Unlock() UnlockRect()に失敗[APIReturnValue：%d]", int(hr));
  m_Locked = false;
  m_LockedRect = {};
}

IDirect3DSurface8* CD3DTexture::GetSurface() {
  if (!IsValid()) return nullptr;
  IDirect3DSurface8* surface = nullptr;
  // The call adds a reference that belongs to the caller; AcquireSurface passes it on to
  // m_Surface, which releases it.
  const HRESULT hr = m_pTexture->GetSurfaceLevel(0, &surface);
  if (FAILED(hr)) {
    LogPrintf("CD3DTexture::GetSurface() GetSurfaceLevel()に失敗[APIReturnValue:%s]", D3DErrorToString(hr).c_str());
    if (surface) surface->Release();
    return nullptr;
  }
  return surface;
}

D3DSURFACE_DESC CD3DTexture::GetDesc() {
  D3DSURFACE_DESC desc{};
  if (!IsValid()) return desc;
  const HRESULT hr = m_pTexture->GetLevelDesc(0, &desc);
  if (FAILED(hr)) {
    LogPrintf("CD3DTexture::GetDesc() GetLevelDesc()に失敗[APIReturnValue:%s]", D3DErrorToString(hr).c_str());
    desc = {};
  }
  return desc;
}

// Holds do not nest: a second call answers false and keeps the first surface, and a single
// ReleaseSurface ends the hold.
bool CD3DTexture::AcquireSurface() {
  if (!IsValid() || m_SurfaceAcquired) return false;
  if (!m_Surface.Attach(GetSurface())) return false;
  m_SurfaceAcquired = true;
  return true;
}

bool CD3DTexture::ReleaseSurface() {
  if (!IsValid() || !m_SurfaceAcquired) return false;
  m_Surface.Release();
  m_SurfaceAcquired = false;
  return true;
}

// The size asked for, e.g. 640 x 480, where GetTextureSize answers the real one, e.g. 1024 x 512.
// Texture coordinates have to be scaled by the latter.
void CD3DTexture::GetSize(UINT* width, UINT* height) {
  *width = UINT(m_Width);
  *height = UINT(m_Height);
}

void CD3DTexture::GetTextureSize(UINT* width, UINT* height) {
  *width = m_TextureWidth;
  *height = m_TextureHeight;
}

// --- copies ---

bool CD3DTexture::UploadFromSurface(CD3DSurface* src, int dstX, int dstY, int srcX, int srcY, int width, int height) {
  if (!src || !IsValid() || !src->IsValid()) return false;
  // If level 0 cannot be had, m_Surface is empty and CopyRects answers false, so the result needs
  // no check of its own.
  AcquireSurface();
  const bool result = m_Surface.CopyRects(src, dstX, dstY, srcX, srcY, width, height);
  ReleaseSurface();
  return result;
}

bool CD3DTexture::CopyFromTexture(CTexture* src, int dstX, int dstY, int srcX, int srcY, int width, int height) {
  if (!src || !IsValid() || !src->IsValid()) return false;
  AcquireSurface();
  src->AcquireSurface();
  const bool result = m_Surface.CopyRects(src->GetAcquiredSurface(), dstX, dstY, srcX, srcY, width, height);
  src->ReleaseSurface();
  ReleaseSurface();
  return result;
}

// Reads back in two steps: the device copies the region into a staging surface of the texture's
// format, then the image blends that in at full opacity.
bool CopyTextureRectToImage(CImage* dst, CD3DTexture* src, int dstX, int dstY, int srcX, int srcY, int width,
                            int height) {
  if (!src || !dst || !dst->IsValid() || !src->IsValid()) return false;
  CD3DSurface surface;
  if (!surface.Create(width, height, D3DFORMAT(src->GetFormat()))) return false;
  if (!surface.CopyFromTexture(src, 0, 0, srcX, srcY, width, height)) return false;
  return dst->BlendImage(&surface, dstX, dstY, 255);
}

// --- fills ---

bool CD3DTexture::FillRect(uint32_t colour, RECT rect) {
  // Other pools are filled by the base class. A default-pool texture is filled in a staging
  // surface the size of the rectangle and copied over: left 10 and right 42 make it 32 wide,
  // filled from its own 0.
  if (m_Pool != D3DPOOL_DEFAULT) return CImage::FillRect(colour, rect);
  if (!IsValid()) return false;
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  CD3DSurface surface;
  if (!surface.Create(w, h, m_Format) || !surface.CImage::FillRect(colour, RECT{0, 0, w, h})) return false;
  return UploadFromSurface(&surface, rect.left, rect.top, 0, 0, w, h);
}

bool CD3DTexture::Fill(uint32_t colour) {
  // Covers the whole rounded texture, including the part beyond the size asked for.
  return FillRect(colour, RECT{0, 0, LONG(m_TextureWidth), LONG(m_TextureHeight)});
}

bool CD3DTexture::Clear() { return m_Pool == D3DPOOL_DEFAULT ? Fill(0) : CImage::Clear(); }

// --- device loss ---

TextureSaveParams CD3DTexture::Snapshot(bool deviceLost, bool owner) {
  TextureSaveParams s;
  s.deviceLost = deviceLost;
  s.owner = owner;
  s.width = m_Width;
  s.height = m_Height;
  // Stores the default marker rather than the resolved format, so a rebuild follows the back
  // buffer's format at that time.
  s.format = m_DefaultFormat ? D3DFORMAT(kDefaultImageFormat) : m_Format;
  s.pool = m_Pool;
  s.renderTarget = m_RenderTarget;
  s.colourKeyed = m_ColourKeyed;
  s.fileName = m_FileName;
  s.alphaMask = m_AlphaMask;
  s.deviceMaximum = m_DeviceMaximum;
  return s;
}

// The recipe must not be m_Saved itself: the functions called here release first, which would
// clear it while it is being read. Pixels come back only for textures with a file name; others are
// just created again.
void CD3DTexture::Rebuild(const TextureSaveParams& recipe) {
  if (recipe.fileName.empty() && recipe.deviceMaximum)
    CreateUpToDeviceMaximum(recipe.width, recipe.height, recipe.format, recipe.pool);
  else if (recipe.fileName.empty())
    Create(recipe.width, recipe.height, recipe.format, recipe.pool, recipe.renderTarget);
  else if (recipe.alphaMask)
    LoadAlphaFromFile(recipe.fileName, recipe.format, recipe.pool);
  else
    LoadFromFile(recipe.fileName, recipe.format, recipe.pool, recipe.colourKeyed);
}

void CD3DTexture::OnDeviceLost() {
  // An empty texture put away by SaveAndRelease keeps its recipe for RestoreSaved; a new snapshot
  // would overwrite it with zero sizes.
  if (!IsValid() && m_Saved.owner) return;
  TextureSaveParams snapshot = Snapshot(true, false);
  Release();
  // Stored after Release, which would otherwise erase it.
  m_Saved = snapshot;
}

void CD3DTexture::OnDeviceReset() {
  // Recipes marked owner are left for RestoreSaved, so a reset does not bring back a texture that
  // was released on purpose.
  if (!m_Saved.deviceLost || m_Saved.owner) return;
  const TextureSaveParams recipe = m_Saved;
  Release();
  Rebuild(recipe);
}

void CD3DTexture::SaveAndRelease() {
  // On an empty texture nothing happens, so a second call keeps the recipe of the first.
  if (!IsValid()) return;
  TextureSaveParams snapshot = Snapshot(false, true);
  Release();
  m_Saved = snapshot;
}

void CD3DTexture::RestoreSaved() {
  if (!m_Saved.owner) return;
  const TextureSaveParams recipe = m_Saved;
  Release();
  Rebuild(recipe);
}

bool CD3DTexture::Restore() {
  OnDeviceReset();
  // True also when no recipe was waiting or the rebuild failed; IsValid tells whether there is a
  // texture.
  return true;
}
