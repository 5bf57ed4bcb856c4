/*
 * Draws one picture with a transform, a blend mode, an optional blur or wave, and effects for
 * appearing and disappearing. The picture comes either from the shared cache (Load) or from the
 * object's own image (CreateEmpty), and Release uses m_OwnPicture to tell which. The Start and Now
 * methods set the display state and the two effects; Update advances them and ends the
 * transitional states. Draw and DrawSmall go through DrawPicture, except that an active wave draws
 * its strips directly.
 */
#include "stage/image_object.h"

#include "d3d/d3d_device.h"
#include "d3d/d3d_device_caps.h"
#include "d3d/direct3d8.h"
#include "d3d/filter_shader.h"
#include "foundation/matrix.h"
#include "foundation/sine_table.h"
#include "image/d3d_texture.h"
#include "image/image_cache.h"
#include "image/single_texture_image.h"
#include "stage/fixed_matrix.h"

namespace {

constexpr uint32_t kCacheColourKey = 0xff00ff00u;
constexpr float kBlurStrength = 0.1875f;

bool IsIdentity(const D3DMATRIX& m) {
  D3DMATRIX id;
  MatrixIdentity(&id);
  return IsEqualMatrix(&m, &id);
}

}  // namespace

CImageObject::CImageObject() {
  SetAppearEffect(0, 0);
  SetDisappearEffect(0, 0);
}

CImageObject::~CImageObject() {
  Release();
  ClearMotions();
  m_Factory.Destroy(m_pAppear);
  m_Factory.Destroy(m_pDisappear);
}

SIZE CImageObject::GetSize() { return IsLoaded() ? m_pPicture->GetSize() : SIZE{0, 0}; }

void CImageObject::SetAppearEffect(int kind, int frames) {
  m_Factory.Destroy(m_pAppear);
  m_pAppear = m_Factory.Create(kind);
  if (!m_pAppear) return;
  // The effect is given the picture held at this moment; Load and CreateEmpty do not pass a new
  // one on, so the effect has to be chosen after them.
  m_pAppear->SetSource(m_pPicture);
  m_pAppear->SetDuration(frames);
}

void CImageObject::SetDisappearEffect(int kind, int frames) {
  m_Factory.Destroy(m_pDisappear);
  m_pDisappear = m_Factory.Create(kind);
  if (!m_pDisappear) return;
  m_pDisappear->SetSource(m_pPicture);
  m_pDisappear->SetDuration(frames);
}

void CImageObject::StartAppear() {
  // HideNow also writes the display state, so the new state must be set after it. Without an
  // effect the next Update shows the picture at once.
  HideNow();
  m_DisplayState = DisplayAppearing;
  if (m_pAppear) m_pAppear->Show();
}

void CImageObject::ShowNow() {
  m_DisplayState = DisplayShown;
  if (m_pAppear) m_pAppear->SetShown();
  if (m_pDisappear) m_pDisappear->SetShown();
}

void CImageObject::StartDisappear() {
  ShowNow();
  m_DisplayState = DisplayDisappearing;
  if (m_pDisappear) m_pDisappear->Hide();
}

void CImageObject::HideNow() {
  m_DisplayState = DisplayHidden;
  if (m_pAppear) m_pAppear->SetHidden();
  if (m_pDisappear) m_pDisappear->SetHidden();
}

void CImageObject::ResetProperties() {
  SetPos(0, 0);
  SetScale(1.0f, 1.0f, 0, 0);
  SetRotate(0, 0, 0);
  D3DMATRIX id;
  MatrixIdentity(&id);
  SetMatrix(id);
  SetBright(256);
}

bool CImageObject::Load(const std::string& fileName) {
  Release();
  m_FileName = fileName;
  m_OwnPicture = false;
  ResetProperties();
  SetBlur(0);
  CImageCache* cache = GetImageCache();
  m_pPicture = cache ? cache->Acquire(fileName, false, kCacheColourKey) : nullptr;
  if (!m_pPicture) {
    Release();
    return false;
  }
  return true;
}

// The third parameter is ignored and nothing is painted here, so the caller has to write the
// pixels. The file name stays empty, which makes DrawSmall fall back to Draw.
bool CImageObject::CreateEmpty(int width, int height, uint32_t) {
  Release();
  ResetProperties();
  if (!m_OwnImage.Create(width, height, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false)) {
    Release();
    return false;
  }
  m_pPicture = &m_OwnImage;
  m_OwnPicture = true;
  return true;
}

void CImageObject::Release() {
  // Only a cached picture is given back; the own image is a member and must not reach the cache. A
  // second call finds null and gives nothing back twice.
  if (m_pPicture && !m_OwnPicture) {
    CImageCache* cache = GetImageCache();
    if (cache) cache->Release(m_pPicture);
  }
  m_OwnImage.Release();
  m_pPicture = nullptr;
  m_OwnPicture = false;
  m_FileName.clear();
}

bool CImageObject::IsLoaded() { return m_pPicture && m_pPicture->IsValid(); }

void CImageObject::Update() {
  if (m_WaveOn) {
    // Phase 500 at speed 20 gives 520 and wraps to 8; from phase 0 a speed of 2000 gives 1488
    // after the wrap and 464 after the mask.
    int64_t phase = int64_t(m_WavePhase) + m_WaveSpeed;
    if (phase < 0)
      phase += 512;
    else if (phase > 512)
      phase -= 512;
    // A speed beyond a turn leaves the phase more than a turn away from 0
    // after the one wrap, and it would grow every update until it overflowed;
    // the strips use it modulo 512 only, so it is reduced to that.
    if (phase < -512 || phase > 512) phase &= 511;
    m_WavePhase = int32_t(phase);
  }
  if (m_pAppear) m_pAppear->Update();
  if (m_pDisappear) m_pDisappear->Update();
  // The effects were stepped just above, so their end is noticed in the same update; a missing
  // effect counts as ended.
  if (m_DisplayState == DisplayAppearing && !(m_pAppear && m_pAppear->IsAppearing())) ShowNow();
  if (m_DisplayState == DisplayDisappearing && !(m_pDisappear && m_pDisappear->IsDisappearing())) HideNow();
  StepMotion();
}

D3DMATRIX CImageObject::BuildMatrix() { return m_Transform.Matrix(0, 0, IsEffectsOn()); }

void CImageObject::DrawPicture(CTextureImage* image, const D3DMATRIX& pre, bool usePre, bool useEffects) {
  CD3DDevice* device = GetD3DDevice();
  D3DMATRIX m = BuildMatrix();
  if (usePre) m = MatrixThen(pre, m);
  const D3DCOLOR colour = D3DCOLOR(uint32_t(m_Transform.bright) << 24 | 0xFFFFFFu);

  // The blur: two half-size passes over pool textures.
  ID3DTexture* blur1 = nullptr;
  ID3DTexture* blur2 = nullptr;
  CD3DDeviceCaps* caps = device ? device->GetDeviceCaps() : nullptr;
  const SIZE size = image->GetSize();
  // The size check keeps the halved textures from having no width or height.
  if (m_Transform.blur > 0 && caps && caps->GetMaxTextureBlendStages() >= 4 && caps->IsPixelShaderVersion(1, 0) &&
      size.cx >= 2 && size.cy >= 2) {
    blur1 = device->CreatePoolTexture(UINT(size.cx / 2), UINT(size.cy / 2), D3DFMT_A8R8G8B8, false);
    blur2 = device->CreatePoolTexture(UINT(size.cx / 2), UINT(size.cy / 2), D3DFMT_A8R8G8B8, false);
    // A blur of 8 gives a sigma of 1.5. If a step below fails, both textures go back to the pool
    // and the picture is drawn sharp.
    const double sigma = double(float(m_Transform.blur) * kBlurStrength);
    if (!blur1 || !blur2 || !BlurTextureImage(device, blur1, image, sigma) ||
        !ApplyBlurPass2(device, blur2, blur1, sigma)) {
      if (blur1) device->ReleasePoolTexture(blur1);
      if (blur2) device->ReleasePoolTexture(blur2);
      blur1 = blur2 = nullptr;
    }
  }

  const bool filtered = !IsIdentity(m);
  if (device && filtered) device->SetTextureFilter(0, D3DTEXF_LINEAR, D3DTEXF_LINEAR);
  CAppearEffect* effect = m_DisplayState == DisplayAppearing      ? m_pAppear
                          : m_DisplayState == DisplayDisappearing ? m_pDisappear
                                                                  : nullptr;
  // The effect draws from its own source, without blur or blend mode. In a transition that has no
  // effect, the other branch draws nothing until Update ends that state; with useEffects false
  // only the hidden state suppresses the picture.
  if (useEffects && effect) {
    effect->SetAlpha(m_Transform.bright);
    effect->DrawByState(&m);
  } else if (m_DisplayState != DisplayHidden && (!useEffects || m_DisplayState == DisplayShown)) {
    CTextureImageRef blurred;
    CTextureImage* drawn = image;
    D3DMATRIX dm = m;
    if (CD3DTexture* t = dynamic_cast<CD3DTexture*>(blur2)) {
      blurred.SetTexture(t);
      drawn = &blurred;
      // The blurred texture has half the size, so it is doubled before the object's matrix: a
      // picture 200 wide is blurred at 100 and drawn at 200.
      D3DMATRIX twice;
      MatrixScaling(&twice, 2.0f, 2.0f, 0.0f);
      dm = MatrixThen(twice, m);
    }
    switch (m_Transform.blendMode) {
      case 0:
        drawn->DrawTransformedImage(&dm, 0, 0, colour);
        break;
      case 1:
        drawn->DrawTransformedImageAdd(&dm, 0, 0, colour);
        break;
      case 2:
        drawn->DrawTransformedImageSub(&dm, 0, 0, colour);
        break;
      default:
        break;
    }
  }
  // The filter is reset for later draws, and the pool textures are released only now because the
  // draw above read from blur2.
  if (device) device->SetTextureFilter(0, D3DTEXF_POINT, D3DTEXF_POINT);
  if (blur1) device->ReleasePoolTexture(blur1);
  if (blur2) device->ReleasePoolTexture(blur2);
}

void CImageObject::Draw() {
  if (!IsLoaded()) return;
  CD3DDevice* device = GetD3DDevice();
  if (m_WaveOn && device && IsEffectsOn()) {
    // The strips are placed from the screen origin.
    const SIZE size = m_pPicture->GetSize();
    const D3DCOLOR colour = D3DCOLOR(uint32_t(m_Transform.bright) << 24 | 0xFFFFFFu);
    for (int y = 0; y < size.cy; y += 2) {
      // Modulo 512 in unsigned arithmetic: the same bits for any pitch.
      const int k = int((uint32_t(m_WavePitch) * uint32_t(y) + uint32_t(m_WavePhase)) & 511u);
      // With amplitude 10 and phase 0, pitch 8 puts row 16 at 128, a quarter turn, where FixedSin
      // is 65536 and the shift is 10 pixels.
      const float dx = float(int32_t(int64_t(m_WaveAmplitude) * FixedSin(k) / 65536));
      m_pPicture->DrawRect(CFloatRect{dx, float(y), float(size.cx) + dx, float(y + 2)},
                           CFloatRect{0, float(y), float(size.cx), float(y + 2)}, colour);
    }
    return;
  }
  D3DMATRIX id;
  MatrixIdentity(&id);
  DrawPicture(m_pPicture, id, false, true);
}

bool CImageObject::DrawSmall() {
  CTiledTextureImage small;
  if (m_FileName.empty() || !small.LoadFromFile("obj\\small\\" + m_FileName, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false) ||
      !IsLoaded()) {
    Draw();
    return true;
  }
  const SIZE big = m_pPicture->GetSize();
  const SIZE sz = small.GetSize();
  D3DMATRIX pre;
  MatrixScaling(&pre, float(big.cx) / float(sz.cx), float(big.cy) / float(sz.cy), 1.0f);
  // A 160 by 120 small picture for a 640 by 480 one is enlarged 4 times before the object's
  // matrix. Effects are off here, as they would draw their own source instead of the small
  // picture.
  DrawPicture(&small, pre, true, false);
  return true;
}
