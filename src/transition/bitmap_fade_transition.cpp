/*
 * Draws one frame of a fade in which a mask decides when each pixel of the outgoing picture goes.
 * RunOutgoing settles the ends of the progress range itself and asks ChooseBitmapFadePath about
 * the frames between. The shader path computes the alpha on the device from the mask texture,
 * while the software path first has it written into a texture; both then blend the picture over
 * what the target already holds. Each path draws a strip of two triangles and unbinds what it
 * bound before it releases its own resources.
 */
#include "transition/bitmap_fade_transition.h"

#include <cstring>

#include "d3d/d3d_device_caps.h"
#include "d3d/vertex_buffer.h"
#include "image/d3d_texture.h"
#include "pixel/mask/mask_alpha.h"
#include "transition/bitmap_fade_mask.h"

const char CBitmapFadeShader::kVertexProgram[] =
    "vs.1.0\t\t\t\nmov\toPos, v0\t\t\t\t\nmov\toT0 , v1\t\t\t\t\nmov\toT1 , v1\t\t\t\t\n\n";
const char CBitmapFadeShader::kPixelProgram[] =
    "ps.1.0\t\t\t\t\t\ntex\t\tt0\t\t\t\t\ntex\t\tt1\t\t\t\t\nsub\t\tr1.a , c0 , t1\t\t\t\n"
    "add_sat\tr1.a , r1 , c0\t\t\t\nmov\t\tr0.rgb , t0\t\t\t\t\n+ mov\t\tr0.a , 1-r1\t\t\t\t\n\n";
static_assert(sizeof CBitmapFadeShader::kVertexProgram == 62 + 1 && sizeof CBitmapFadeShader::kPixelProgram == 130 + 1);
// Stream 0; v0 three floats (position), v1 two floats (texture coordinate); end.
const DWORD CBitmapFadeShader::kDeclaration[4] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3),
                                                  D3DVSD_REG(1, D3DVSDT_FLOAT2), D3DVSD_END()};

// sizeof needs the complete array types, so this constructor has to stay below the definitions of
// the two programs. The 1 taken off drops the terminating zero from each length.
CBitmapFadeShader::CBitmapFadeShader()
    : CD3DShaderPair(kDeclaration, kVertexProgram, sizeof kVertexProgram - 1, kPixelProgram,
                     sizeof kPixelProgram - 1) {}

namespace {

struct ShaderVertex {  // D3DFVF_XYZ | D3DFVF_TEX1, 20 bytes
  float x, y, z, u, v;
};
static_assert(sizeof(ShaderVertex) == 20);
constexpr DWORD kShaderFvf = D3DFVF_XYZ | D3DFVF_TEX1;

struct SoftwareVertex {  // D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX2, 36 bytes
  float x, y, z, rhw;
  D3DCOLOR diffuse;
  float tu0, tv0, tu1, tv1;
};
static_assert(sizeof(SoftwareVertex) == 36);
constexpr DWORD kSoftwareFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX2;

bool RunShaderPath(CD3DDevice* device, CTextureImage* outgoing, int progress) {
  CD3DTexture* tile = outgoing->GetTile(0, 0);
  if (!tile) return false;
  static CBitmapFadeShader s_Shader;
  s_Shader.Recreate();
  const SIZE size = outgoing->GetSize();
  const SIZE texture = outgoing->GetTextureSize();
  const float tw = float(texture.cx), th = float(texture.cy);
  // The picture may fill only part of its texture: 640 of 1024 texels gives a umax of 0.625.
  const float umax = float(size.cx) / tw, vmax = float(size.cy) / th;
  // Clip space is 2 units across, so 1 / tw is half a pixel on a target tw pixels wide; the quad
  // moves left and up by that much.
  const float left = -1.0f - 1.0f / tw, right = 1.0f - 1.0f / tw;
  const float bottom = -1.0f + 1.0f / th, top = 1.0f + 1.0f / th;
  const ShaderVertex vertices[4] = {
      {left, bottom, 0.0f, 0.0f, vmax},
      {left, top, 0.0f, 0.0f, 0.0f},
      {right, bottom, 0.0f, umax, vmax},
      {right, top, 0.0f, umax, 0.0f},
  };
  CD3DVertexBuffer buffer;
  if (!FillVertexBuffer(&buffer, vertices, sizeof(ShaderVertex), kShaderFvf, 4)) {
    buffer.Release();
    return false;
  }
  // The factor is 1 / 1024, so progress 512 gives 0.5: black mask pixels are then gone and white
  // ones still whole.
  const float f = float(progress) * 0.0009765625f;
  const float constant[4] = {f, f, f, f};
  device->SetTexture(0, tile);
  device->SetTexture(1, &GetBitmapFadeMaskTexture());
  device->SetVertexShader(s_Shader.GetVertexShader().GetHandle());
  device->SetPixelShader(s_Shader.GetPixelShader().GetHandle());
  device->SetVertexBuffer(&buffer);
  device->SetPixelShaderConstant(0, constant, 1);
  device->EnableAlphaBlend(true);
  device->SetAlphaBlendMode(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
  device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 2, 0);
  // The vertex buffer is still bound here, so the unbinding comes before its release.
  UnbindShaderDraw(device, 2);
  buffer.Release();
  return true;
}

bool RunSoftwarePath(CD3DDevice* device, CTextureImage* outgoing, int progress) {
  CD3DTexture* tile = outgoing->GetTile(0, 0);
  if (!tile) return false;
  const SIZE size = outgoing->GetSize();
  const int hw = size.cx / 2, hh = size.cy / 2;
  CD3DTexture alpha;
  if (!alpha.Create(hw, hh, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false)) return false;
  alpha.Lock();
  BlitParams p;
  p.dstBits = alpha.GetBits();
  // The blit takes its values from the installed mask, not from source pixels;
  // ChooseBitmapFadePath has already called GetBitmapFadeMask, which installs it.
  p.srcBits = nullptr;
  p.dstFormat = alpha.GetFormat();
  p.srcFormat = D3DFMT_A8R8G8B8;
  const SIZE alphaSize = alpha.GetSize();
  p.dstWidth = p.srcWidth = alphaSize.cx;
  p.dstHeight = p.srcHeight = alphaSize.cy;
  p.dstPitch = alpha.GetPitch();
  p.srcRect = p.clipRect = RECT{0, 0, hw, hh};
  p.opacity = 255;
  p.level = progress;
  BltMaskAlpha(p);
  alpha.Unlock();

  const SIZE alphaTexture = alpha.GetTextureSize();
  const SIZE texture = outgoing->GetTextureSize();
  const float au = float(hw) / float(alphaTexture.cx), av = float(hh) / float(alphaTexture.cy);
  const float ou = float(size.cx) / float(texture.cx), ov = float(size.cy) / float(texture.cy);
  // Direct3D 8 puts pixel centres at whole coordinates, so the quad runs from -0.5 to size - 0.5
  // to make the picture's texels fall on pixels.
  const float right = float(size.cx) - 0.5f, bottom = float(size.cy) - 0.5f;
  SoftwareVertex v[4];
  std::memset(v, 0, sizeof v);
  const float corners[4][6] = {
      {-0.5f, -0.5f, 0.0f, 0.0f, 0.0f, 0.0f},
      {right, -0.5f, au, 0.0f, ou, 0.0f},
      {-0.5f, bottom, 0.0f, av, 0.0f, ov},
      {right, bottom, au, av, ou, ov},
  };
  for (int i = 0; i < 4; ++i) {
    v[i].x = corners[i][0];
    v[i].y = corners[i][1];
    v[i].z = 0.0f;
    v[i].rhw = 1.0f;
    v[i].diffuse = 0xFFFFFFFFu;
    v[i].tu0 = corners[i][2];
    v[i].tv0 = corners[i][3];
    v[i].tu1 = corners[i][4];
    v[i].tv1 = corners[i][5];
  }
  device->SetTexture(0, &alpha);
  device->SetTexture(1, tile);
  device->SetVertexShader(kSoftwareFvf);
  device->EnableAlphaBlend(true);
  device->SetTextureAddressMode(0, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP);
  device->SetRenderState(D3DCULL_CCW);
  device->SetAlphaBlendMode(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
  // Stage 0 passes on white as the colour and the ramp as the alpha. Stage 1 multiplies the
  // picture's colour by that white, which leaves it unchanged, and keeps stage 0's alpha, so the
  // picture's own alpha has no effect.
  device->SetTextureColorBlendMode(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT);
  device->SetTextureColorBlendMode(1, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT);
  device->SetTextureAlphaBlendMode(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT);
  device->SetTextureAlphaBlendMode(1, D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_CURRENT);
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(SoftwareVertex));
  device->SetVertexShader(0);
  // Stage 0 still refers to the local alpha texture, so the stages are cleared before its Release.
  device->SetTexture(0, nullptr);
  device->SetTexture(1, nullptr);
  alpha.Release();
  return true;
}

}  // namespace

// RunOutgoing asks again for each middle frame, so a mask loaded, freed or given another softness
// during a fade can change the path from the next frame on.
BitmapFadePath ChooseBitmapFadePath(CD3DDevice* device, CTextureImage* outgoing) {
  CD3DDeviceCaps* caps = device ? device->GetDeviceCaps() : nullptr;
  if (!caps || !outgoing) return BitmapFadePath::kPlainFade;
  const SIZE tiles = outgoing->GetTileCount();
  // Without a mask the software path would draw an uninitialised texture and
  // the shader path an empty one: the plain fade stands in.
  if (caps->GetMaxTextureBlendStages() <= 1 || tiles.cx > 1 || tiles.cy > 1 || !GetBitmapFadeMask().GetBits())
    return BitmapFadePath::kPlainFade;
  // The shader's ramp is fixed at softness 255; a mask held without its
  // texture (loaded while no capable device existed) takes the software path.
  if (caps->IsPixelShaderVersion(1, 2) && tiles.cx == 1 && tiles.cy == 1 && GetBitmapFadeMask().GetSoftness() == 255 &&
      GetBitmapFadeMaskTexture().IsValid())
    return BitmapFadePath::kShader;
  return BitmapFadePath::kSoftware;
}

bool CTransitionBitmapFade::RunOutgoing(CD3DDevice* device, CTextureImage* outgoing, int progress) {
  if (!device || !outgoing || !device->GetDeviceCaps()) return false;
  if (progress < 1) return DrawWholePicture(outgoing);
  // Nothing to draw counts as success. At 1022 a white mask pixel on the shader path has an alpha
  // of only about 1 - (2 x 0.998 - 1) = 0.004, so the cut to nothing is hardly visible.
  if (progress >= 1023) return true;
  switch (ChooseBitmapFadePath(device, outgoing)) {
    case BitmapFadePath::kShader: return RunShaderPath(device, outgoing, progress);
    case BitmapFadePath::kSoftware: return RunSoftwarePath(device, outgoing, progress);
    default: return outgoing->DrawImage(0.0f, 0.0f, FadeOutColour(progress));
  }
}
