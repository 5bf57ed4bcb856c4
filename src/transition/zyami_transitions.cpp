/*
 * Tears a picture sideways or up and down with random run offsets, by pixel shader or in software.
 * RunBoth picks the picture by progress, asks UsesZyamiShader for the path, and falls back to
 * RunSoftware when RunShader reports that the displacement texture has the wrong format. On the
 * shader path, ZyamiAmplitude sets the strength, FillZyamiRow turns it into runs of offsets, and
 * ZyamiTexel packs each offset into a texel. On the software path, ZyamiSoftwareLevel alone
 * carries the strength.
 */
#include "transition/zyami_transitions.h"

#include "d3d/d3d_device_caps.h"
#include "d3d/vertex_buffer.h"
#include "image/d3d_surface.h"
#include "image/d3d_texture.h"
#include "transition/software_frame.h"

namespace {

constexpr int kDisplacementRows = 256;
constexpr DWORD kZyamiVertexFormat = D3DFVF_XYZ | D3DFVF_TEX2;  // 0x202

struct ZyamiVertex {
  float x, y, z, uP, vP, uD, vD;
};
static_assert(sizeof(ZyamiVertex) == 28);

// kFailed ends the frame with false; only kNeedsSoftware sends it on to the other path, and it is
// returned before anything is drawn.
enum class ShaderResult { kDrawn, kFailed, kNeedsSoftware };

template <bool Columns>
ShaderResult RunShader(CD3DDevice* device, CTextureImage* picture, int progress) {
  static CZyamiShader s_Shader;
  static CRandom s_Random;
  s_Shader.Recreate();
  const SIZE size = picture->GetSize(), texture = picture->GetTextureSize();
  const int w = size.cx, h = size.cy, length = Columns ? h : w;
  const int m = ZyamiAmplitude(progress, Columns ? 100 : 127);

  CD3DTexture displacement;
  if (!displacement.Create(length, kDisplacementRows, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false))
    return ShaderResult::kFailed;
  // The texture's fall-back formats have no room for the 32-bit texels.
  if (displacement.GetFormat() != D3DFMT_A8R8G8B8) return ShaderResult::kNeedsSoftware;
  if (!displacement.Lock()) return ShaderResult::kFailed;
  // Rows are stepped by the pitch in bytes, which can be larger than length x 4.
  for (int y = 0; y < kDisplacementRows; ++y)
    FillZyamiRow(reinterpret_cast<uint32_t*>(displacement.GetBits() + ptrdiff_t(y) * displacement.GetPitch()),
                 length, m, Columns, s_Random);
  displacement.Unlock();

  const float tw = float(texture.cx), th = float(texture.cy);
  const float uMax = float(w) / tw, vMax = float(h) / th;
  // The texture made can be wider than length, so uD below is divided by its real width and the
  // unused texels stay out of the quad.
  const float dWidth = float(displacement.GetTextureSize().cx);
  ZyamiVertex v[4];
  // Bottom-left, top-left, bottom-right, top-right.
  if (Columns) {
    // The texture is laid on its side here: uD runs down the screen and vD across it. A vD above 1
    // repeats the 256 rows, so w = 640 gives 2.5 and relies on wrapping in stage 1.
    const float uD = float(h) / dWidth, vD = float(w) / 256.0f;
    v[0] = {-1, -1, 0, 0, vMax, uD, 0};
    v[1] = {-1, 1, 0, 0, 0, 0, 0};
    v[2] = {1, -1, 0, uMax, vMax, uD, vD};
    v[3] = {1, 1, 0, uMax, 0, 0, vD};
  } else {
    const float uD = float(w) / dWidth, vD = float(h) / 256.0f;
    // Clip space is 2 wide, so 1 / tw is half a pixel on a target tw pixels wide; the quad moves
    // left and up by that much.
    const float left = -1 - 1 / tw, right = 1 - 1 / tw, bottom = -1 + 1 / th, top = 1 + 1 / th;
    v[0] = {left, bottom, 0, 0, vMax, 0, vD};
    v[1] = {left, top, 0, 0, 0, 0, 0};
    v[2] = {right, bottom, 0, uMax, vMax, uD, vD};
    v[3] = {right, top, 0, uMax, 0, uD, 0};
  }
  CD3DVertexBuffer buffer;
  if (!FillVertexBuffer(&buffer, v, sizeof(ZyamiVertex), kZyamiVertexFormat, 4)) return ShaderResult::kFailed;

  const DWORD address = !Columns && progress >= 512 ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP;
  device->SetTextureAddressMode(0, address, address);
  device->SetTextureAddressMode(1, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP);
  device->SetTexture(0, picture->GetTile(0, 0));
  device->SetTexture(1, &displacement);
  device->SetVertexShader(s_Shader.GetVertexShader().GetHandle());
  device->SetPixelShader(s_Shader.GetPixelShader().GetHandle());
  device->SetVertexBuffer(&buffer);
  // Scales a decoded offset into texture coordinates. For j = 64 the channel holds 192, which
  // decodes to about 0.506, and the read moves by 50.6 / w in u for rows.
  const float k = 100.0f / float(Columns ? h : w);
  const float constants[4][4] = {
      {k, k, k, k}, {uMax, vMax, 0, 0}, {0, 0, 0, 0}, {uMax / float(w), vMax / float(h), 0, 0}};
  device->SetPixelShaderConstant(0, constants, 4);
  device->SetAlphaBlendMode(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
  device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 2, 0);

  // displacement and buffer are locals destroyed on return, so they must be unbound first.
  UnbindShaderDraw(device, 2);
  return ShaderResult::kDrawn;
}

template <bool Columns>
bool RunSoftware(CTextureImage* picture, int progress) {
  const SIZE size = picture->GetSize();
  const D3DFORMAT format = picture->GetFormat();
  CD3DSurface copy;
  CSoftwareFrame torn;
  if (!copy.Create(size.cx, size.cy, format) || !torn.Create(size.cx, size.cy, format)) return false;
  // The torn picture starts as the picture: the runs leave rows and columns
  // at their edges unwritten, which then show it in place as the shader's
  // clamped reads do.
  if (!BlendTextureImageToImage(&copy, picture, 0, 0, 0, 0, size.cx, size.cy) ||
      !BlendTextureImageToImage(torn.GetImage(), picture, 0, 0, 0, 0, size.cx, size.cy))
    return false;
  const int level = ZyamiSoftwareLevel(progress);
  // Reads from copy and writes into torn, so a run never picks up pixels that this pass has
  // already moved.
  const bool ok = Columns ? torn.GetImage()->RunPixelateColumnsBlt(BlitTag{}, &copy, 0, 0, 255, level)
                          : torn.GetImage()->RunPixelateRowsBlt(BlitTag{}, &copy, 0, 0, 255, level);
  if (!ok) return false;
  return torn.Draw(0xFFFFFFFFu);
}

}  // namespace

bool UsesZyamiShader(CD3DDevice* device, CTextureImage* outgoing) {
  CD3DDeviceCaps* caps = device->GetDeviceCaps();
  if (!caps || caps->GetMaxTextureBlendStages() < 2 || !caps->IsPixelShaderVersion(1, 4)) return false;
  const SIZE tiles = outgoing->GetTileCount();
  return tiles.cx == 1 && tiles.cy == 1;
}

// Rises to a at 512 and falls again. With a = 127: 63 at progress 256, 127 at 512, 64 at 768 and 1
// at 1022.
int ZyamiAmplitude(int progress, int a) {
  return progress < 512 ? progress * a / 512 : (512 - progress) * a / 512 + a;
}

// Runs opposite to the amplitude: 1024 at the start, 768 at 512 where the tearing peaks, 1023 at
// 1022.
int ZyamiSoftwareLevel(int progress) { return progress < 512 ? 1024 - progress / 2 : 768 + (progress - 512) / 2; }

uint32_t ZyamiTexel(int j, bool columns) {
  // Equals 128 + j for j from -128 to 127: 5 gives 0x85 and -5 gives 0x7B. The bases below hold
  // zero in the channel that receives it, so the OR cannot mix bits.
  const uint32_t biased = uint32_t(j - 128) & 0xFFu;
  return columns ? (0x80800080u | biased << 8) : (0x80008080u | biased << 16);
}

void FillZyamiRow(uint32_t* row, int length, int m, bool columns, CRandom& random) {
  const uint32_t range = uint32_t(m > 0 ? m : 0);
  // Skipped steps let a row begin partway through a run: with skip 1 and r = 2 it starts 1, 0, -1,
  // -2. What is left of skip carries over into the next run.
  uint32_t skip = random.Random(range);
  int i = 0;
  while (i < length) {
    const int r = int(columns ? random.Random(range / 2) + range / 2 : random.Random(range));
    if (r == 0) {
      row[i++] = ZyamiTexel(0, columns);
      continue;
    }
    // A run has 2r + 1 steps, and testing i as well cuts the last one off at the row's end.
    for (int j = r; j >= -r && i < length; --j) {
      if (skip > 0) {
        --skip;
        continue;
      }
      row[i++] = ZyamiTexel(j, columns);
    }
  }
}

template <bool Columns>
bool CTransitionZyamiZyamiT<Columns>::RunBoth(CD3DDevice* device, CTextureImage* outgoing, CTextureImage* incoming,
                                               int progress) {
  if (!device || !outgoing || !incoming) return false;
  if (progress <= 0) return DrawWholePicture(outgoing);
  if (progress >= 1023) return DrawWholePicture(incoming);
  // The pictures change over at 512, where the amplitude is greatest.
  CTextureImage* picture = progress < 512 ? outgoing : incoming;
  if (UsesZyamiShader(device, outgoing)) {
    const ShaderResult result = RunShader<Columns>(device, picture, progress);
    if (result != ShaderResult::kNeedsSoftware) return result == ShaderResult::kDrawn;
  }
  return RunSoftware<Columns>(picture, progress);
}

template class CTransitionZyamiZyamiT<false>;
template class CTransitionZyamiZyamiT<true>;
