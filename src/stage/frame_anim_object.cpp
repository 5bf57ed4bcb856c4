/*
 * Cuts a horizontal strip into one image object per cell and plays them as an animation. Load
 * builds the frames and FillFrames copies the cells in; Restore repeats only the copying. Update
 * advances m_Current and, while the speed is at most 1, the timer that serves both as the frame's
 * duration and as the cross-fade weight. Draw shows the current frame or hands over to
 * DrawCrossFade, which composes two frames off screen through RenderOverBackground. The quake
 * offset is kept here and passed to a frame when it is drawn.
 */
#include "stage/frame_anim_object.h"

#include "d3d/d3d_device.h"
#include "d3d/direct3d8.h"
#include "d3d/viewport.h"
#include "foundation/matrix.h"
#include "image/d3d_texture.h"
#include "image/single_texture_image.h"

CFrameAnimObject::~CFrameAnimObject() {
  ClearMotions();
  Release();
}

// With no frames the loop does nothing, so a property set before Load is not kept for the frames
// made later.
#define FOR_FRAMES(call) \
  for (auto& f : m_Frames) f->call

void CFrameAnimObject::SetPos(int x, int y) { FOR_FRAMES(SetPos(x, y)); }
void CFrameAnimObject::SetScale(float sx, float sy, int cx, int cy) { FOR_FRAMES(SetScale(sx, sy, cx, cy)); }
void CFrameAnimObject::SetRotate(int angle, int cx, int cy) { FOR_FRAMES(SetRotate(angle, cx, cy)); }
void CFrameAnimObject::SetMatrix(const D3DMATRIX& m) { FOR_FRAMES(SetMatrix(m)); }
void CFrameAnimObject::SetBright(int v) { FOR_FRAMES(SetBright(v)); }
void CFrameAnimObject::SetBlur(int v) { FOR_FRAMES(SetBlur(v)); }
void CFrameAnimObject::SetBlendMode(int mode) { FOR_FRAMES(SetBlendMode(mode)); }
void CFrameAnimObject::SetAppearEffect(int kind, int frames) { FOR_FRAMES(SetAppearEffect(kind, frames)); }
void CFrameAnimObject::SetDisappearEffect(int kind, int frames) { FOR_FRAMES(SetDisappearEffect(kind, frames)); }
void CFrameAnimObject::StartAppear() { FOR_FRAMES(StartAppear()); }
void CFrameAnimObject::ShowNow() { FOR_FRAMES(ShowNow()); }
void CFrameAnimObject::StartDisappear() { FOR_FRAMES(StartDisappear()); }
void CFrameAnimObject::HideNow() { FOR_FRAMES(HideNow()); }
#undef FOR_FRAMES

POINT CFrameAnimObject::GetPos() { return IsLoaded() ? m_Frames[0]->GetPos() : POINT{0, 0}; }

void CFrameAnimObject::GetScale(float* sx, float* sy, POINT* centre) {
  if (IsLoaded()) {
    m_Frames[0]->GetScale(sx, sy, centre);
  } else {
    *sx = *sy = 0;
    *centre = POINT{0, 0};
  }
}

void CFrameAnimObject::GetRotate(int* angle, POINT* centre) {
  if (IsLoaded()) {
    m_Frames[0]->GetRotate(angle, centre);
  } else {
    *angle = 0;
    *centre = POINT{0, 0};
  }
}

D3DMATRIX CFrameAnimObject::GetMatrix() {
  return IsLoaded() ? m_Frames[0]->GetMatrix() : CScriptObject::GetMatrix();
}
int CFrameAnimObject::GetBright() { return IsLoaded() ? m_Frames[0]->GetBright() : 0; }
int CFrameAnimObject::GetBlur() { return IsLoaded() ? m_Frames[0]->GetBlur() : 0; }
int CFrameAnimObject::GetBlendMode() { return IsLoaded() ? m_Frames[0]->GetBlendMode() : 0; }
SIZE CFrameAnimObject::GetSize() { return IsLoaded() ? m_Frames[0]->GetSize() : SIZE{0, 0}; }

// Speed and quake offset are not reset, so they carry over to the next strip.
void CFrameAnimObject::Release() {
  m_Frames.clear();
  m_FileName.clear();
  m_FrameCount = 0;
  m_CrossFade = false;
  m_Current = 0;
}

bool CFrameAnimObject::FillFrames(CTiledTextureImage& strip, int cellWidth, int cellHeight) {
  for (size_t i = 0; i < m_Frames.size(); ++i) {
    CTextureImage* picture = m_Frames[i]->GetPicture();
    if (!picture) return false;
    picture->Clear();
    picture->CopyFromTextureImage(&strip, 0, 0, int(i) * cellWidth, 0, cellWidth, cellHeight);
  }
  return true;
}

bool CFrameAnimObject::Load(const std::string& fileName, int frameCount, bool crossFade) {
  int n = frameCount == 0 ? 1 : frameCount;
  // The old strip goes first, so a failed load leaves the object empty and not with the former
  // animation.
  Release();
  CTiledTextureImage strip;
  if (!strip.LoadFromFile(fileName, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, true)) return false;
  const SIZE size = strip.GetSize();
  // The count comes from the script: more cells than pixel columns would
  // make empty pictures, a negative count none.
  if (n < 1) n = 1;
  if (n > size.cx) n = size.cx;
  // Columns left over by the division are not used: 100 pixels in 3 cells gives 33 each and drops
  // the last one.
  const int cellWidth = size.cx / n;
  for (int i = 0; i < n; ++i) {
    auto frame = std::make_unique<CImageObject>();
    frame->SetConfig(m_pConfig);
    frame->SetOwner(m_pOwner);
    if (!frame->CreateEmpty(cellWidth, size.cy, 0xFF000000u)) {
      Release();
      return false;
    }
    m_Frames.push_back(std::move(frame));
  }
  FillFrames(strip, cellWidth, size.cy);
  m_FileName = fileName;
  m_FrameCount = n;
  m_CrossFade = crossFade;
  m_Current = 0;
  // A one-step timer ends at the first Update, so the first cell is left after one update, and a
  // speed of 1 or less sets the duration only from the next cell on.
  m_Timer.Set(0, 255, 1);
  return true;
}

void CFrameAnimObject::Restore() {
  if (!IsLoaded()) return;
  CTiledTextureImage strip;
  if (!strip.LoadFromFile(m_FileName, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, true)) return;
  // Refills the pictures already there, so positions and the current frame survive; frame 0 can
  // give the size because all cells are equal.
  const SIZE cell = m_Frames[0]->GetSize();
  FillFrames(strip, cell.cx, cell.cy);
}

void CFrameAnimObject::Update() {
  for (auto& f : m_Frames) f->Update();
  if (m_FrameCount > 0) {
    if (m_Speed <= 1) {
      m_Timer.StepForward();
      if (m_Timer.IsAtEnd()) {
        m_Current = (m_Current + 1) % m_FrameCount;
        m_Timer.Set(0, 255, m_Speed);
      }
    } else {
      // Advancing one frame speed times, in one step: a script's speed of
      // two billion would otherwise cost seconds every update.
      m_Current = int32_t((int64_t(m_Current) + m_Speed) % m_FrameCount);
    }
  }
  StepMotion();
}

bool CFrameAnimObject::RenderOverBackground(CImageObject* frame, CD3DTexture* target) {
  CD3DDevice* device = GetD3DDevice();
  IDirect3DSurface8* screen = device->GetRenderTargetSurface();
  if (!screen) return false;
  D3DSURFACE_DESC desc{};
  screen->GetDesc(&desc);
  const SIZE size = frame->GetSize();
  // CopyRects does not convert formats, so the texture takes the screen's format; Direct3D wants
  // render targets in the default pool.
  bool ok = target->Create(size.cx, size.cy, desc.Format, D3DPOOL_DEFAULT, true);
  if (ok && target->AcquireSurface()) {
    // What already lies under the frame, clipped to the render target.
    const POINT p = frame->GetPos();
    RECT r{p.x + m_QuakeX, p.y + m_QuakeY, p.x + m_QuakeX + size.cx, p.y + m_QuakeY + size.cy};
    POINT to{0, 0};
    // What is cut off on the left or top moves the copy's target by as much: a frame 64 wide at x
    // -10 copies 54 columns to x 10 of the texture.
    if (r.left < 0) {
      to.x = -r.left;
      r.left = 0;
    }
    if (r.top < 0) {
      to.y = -r.top;
      r.top = 0;
    }
    if (r.right > LONG(desc.Width)) r.right = LONG(desc.Width);
    if (r.bottom > LONG(desc.Height)) r.bottom = LONG(desc.Height);
    if (r.right > r.left && r.bottom > r.top)
      device->CopyRects(target->GetHeldSurface()->GetD3DSurface(), screen, &to, &r);
    target->ReleaseSurface();
  } else {
    ok = false;
  }
  if (ok) {
    const CViewport saved = device->GetViewport();
    if (device->SetRenderTargetTexture(target)) {
      CViewport v;
      v.SetPosition(0, 0);
      v.SetSize(DWORD(size.cx), DWORD(size.cy));
      v.SetZRange(saved.m_Viewport.MinZ, saved.m_Viewport.MaxZ);
      device->SetViewport(&v);
      const POINT p = frame->GetPos();
      // The frame is drawn at the texture's origin, since the background was copied relative to
      // its place on screen. The position is put back below; the quake offset is not, because each
      // path that draws a frame on screen sets it first.
      frame->SetQuakeOffset(0, 0);
      frame->SetPos(0, 0);
      frame->Draw();
      frame->SetPos(p.x, p.y);
    } else {
      ok = false;
    }
    // Direct3D 8 resets the viewport when the render target changes, so the saved one must be set
    // after the target.
    device->SetRenderTarget(screen);
    device->SetViewport(&saved);
  }
  screen->Release();
  return ok;
}

void CFrameAnimObject::DrawCrossFade() {
  CImageObject* current = m_Frames[size_t(m_Current)].get();
  CImageObject* previous = m_Frames[size_t(m_Current == 0 ? m_FrameCount - 1 : m_Current - 1)].get();
  CD3DTexture before, now;
  // Both textures must be finished before anything is drawn to the screen, or the second would
  // copy a background that already holds the first. As both contain the same background, fading
  // between them leaves it steady.
  if (!RenderOverBackground(previous, &before) || !RenderOverBackground(current, &now)) {
    current->SetQuakeOffset(m_QuakeX, m_QuakeY);
    current->Draw();
    return;
  }
  CTextureImageRef image;
  const POINT pb = previous->GetPos();
  image.SetTexture(&before);
  image.DrawImage(float(pb.x + m_QuakeX), float(pb.y + m_QuakeY), 0xFFFFFFFFu);
  const POINT pc = current->GetPos();
  image.SetTexture(&now);
  image.DrawImage(float(pc.x + m_QuakeX), float(pc.y + m_QuakeY),
                  D3DCOLOR(uint32_t(m_Timer.GetValue()) << 24 | 0xFFFFFFu));
}

void CFrameAnimObject::Draw() {
  if (!IsLoaded()) return;
  if (!IsEffectsOn()) {
    m_Frames[0]->SetQuakeOffset(m_QuakeX, m_QuakeY);
    m_Frames[0]->Draw();
    return;
  }
  // Same limit as in Update: above speed 1 the timer stands still and gives no weight.
  if (m_CrossFade && m_Speed <= 1) {
    if (GetD3DDevice()) DrawCrossFade();
    return;
  }
  CImageObject* current = m_Frames[size_t(m_Current)].get();
  current->SetQuakeOffset(m_QuakeX, m_QuakeY);
  current->Draw();
}

bool CFrameAnimObject::DrawSmall() {
  CTiledTextureImage small;
  if (!IsLoaded() ||
      !small.LoadFromFile("obj\\small\\" + m_FileName, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false)) {
    Draw();
    return true;
  }
  const SIZE s = small.GetSize();
  // A small strip with fewer columns than frames gives 0 here and falls back to Draw, which also
  // keeps the divisions below from a zero.
  const int smallCell = m_FrameCount > 0 ? s.cx / m_FrameCount : 0;
  if (smallCell <= 0 || s.cy <= 0) {
    Draw();
    return true;
  }
  const SIZE cell = GetSize();
  float sx = 0, sy = 0;
  POINT sc{0, 0}, rc{0, 0};
  int angle = 0;
  GetScale(&sx, &sy, &sc);
  GetRotate(&angle, &rc);
  POINT p = GetPos();
  if (IsEffectsOn()) {
    p.x += m_QuakeX;
    p.y += m_QuakeY;
  }
  D3DMATRIX m = BuildObjectMatrix(float(p.x), float(p.y), sx, sy, sc.x, sc.y, angle, rc.x, rc.y, GetMatrix());
  D3DMATRIX pre;
  // The enlargement comes before the object's own matrix, so position and centres still count in
  // full-size pixels: a 16 by 12 small cell standing for a 64 by 48 one is scaled by 4.
  MatrixScaling(&pre, float(cell.cx) / float(smallCell), float(cell.cy) / float(s.cy), 1.0f);
  MultiplyMatrix(&m, &pre, &m);
  const D3DCOLOR colour = D3DCOLOR(uint32_t(GetBright()) << 24 | 0xFFFFFFu);
  const CFloatRect src{0, 0, float(smallCell), float(s.cy)};
  const CFloatRect dst = src;
  switch (GetBlendMode()) {
    case 0:
      small.DrawTransformedRect(&m, dst, src, colour);
      break;
    case 1:
      small.DrawTransformedRectAdd(&m, dst, src, colour);
      break;
    case 2:
      small.DrawTransformedRectSub(&m, dst, src, colour);
      break;
    default:
      break;
  }
  return true;
}
