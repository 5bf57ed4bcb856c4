// Drawing: vertex fetch (FVF codes and shader declarations), fixed-function
// transform and lighting or the vertex shader seam, primitive assembly,
// clipping, the viewport transform and the rasterizer's draw state.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/d3d8/d3d8_device.h"
#include "platform/raster/pixel_format.h"

namespace d3d8 {
namespace {

// Turns draw calls into lists of screen-space triangles and hands them, with a snapshot of the
// device state, to a queue for the rasterizer. Draw is the centre: it locates the vertex elements,
// runs the vertex program or the fixed-function path, clips and projects, then adds the result to
// m_queue. Three queues rotate through pointer swaps: m_queue collects draws, m_drawing may be in
// the hands of the pool's threads, and m_waiting comes after it. Pixels must appear in call order,
// so m_drawing is finished before m_waiting, and m_waiting before m_queue. Each queue has a list
// of resource references that moves with it and is released only once its triangles are drawn.
constexpr int kVertexFloats = sizeof(raster::Vertex) / sizeof(float);

// Where one vertex element is read from.
struct Element {
  const uint8_t* base = nullptr;  // null: element absent
  UINT stride = 0;
  int type = D3DVSDT_FLOAT4;
};

// Size in bytes of one element, used to step through a vertex. An unknown type gives 0, so it does
// not move the offset of the elements after it.
int TypeSize(int type) {
  switch (type) {
    case D3DVSDT_FLOAT1: return 4;
    case D3DVSDT_FLOAT2: return 8;
    case D3DVSDT_FLOAT3: return 12;
    case D3DVSDT_FLOAT4: return 16;
    case D3DVSDT_D3DCOLOR: return 4;
    case D3DVSDT_UBYTE4: return 4;
    case D3DVSDT_SHORT2: return 4;
    case D3DVSDT_SHORT4: return 8;
    default: return 0;
  }
}

// Reads an element expanded to four floats; absent components take (0, 0, 0, 1).
void ReadElement(const Element& e, UINT index, float out[4]) {
  out[0] = out[1] = out[2] = 0.0f;
  out[3] = 1.0f;
  if (!e.base) return;
  // The index is widened before the multiplication, so where size_t has 64 bits the byte offset is
  // not cut to 32.
  const uint8_t* p = e.base + (size_t)index * e.stride;
  switch (e.type) {
    case D3DVSDT_FLOAT1:
    case D3DVSDT_FLOAT2:
    case D3DVSDT_FLOAT3:
    // Copies only the components present, and the defaults fill the rest: a FLOAT2 overwrites
    // out[0] and out[1] and leaves z = 0 and w = 1. The copy also copes with stream data that is
    // not aligned for floats.
    case D3DVSDT_FLOAT4: std::memcpy(out, p, (size_t)TypeSize(e.type)); break;
    case D3DVSDT_D3DCOLOR: {
      DWORD c;
      std::memcpy(&c, p, 4);
      // The packed colour is ARGB with alpha in the top byte, while the output order is r, g, b,
      // a. For example 0x80FF4000 gives (1.0, 0.251, 0.0, 0.502).
      out[0] = (float)((c >> 16) & 255) / 255.0f;
      out[1] = (float)((c >> 8) & 255) / 255.0f;
      out[2] = (float)(c & 255) / 255.0f;
      out[3] = (float)(c >> 24) / 255.0f;
      break;
    }
    case D3DVSDT_UBYTE4:
      // Bytes are not scaled to 0..1 as colours are: a byte of 200 is read as 200.0.
      for (int i = 0; i < 4; ++i) out[i] = (float)p[i];
      break;
    case D3DVSDT_SHORT2:
    case D3DVSDT_SHORT4: {
      int n = e.type == D3DVSDT_SHORT2 ? 2 : 4;
      for (int i = 0; i < n; ++i) {
        int16_t s;
        std::memcpy(&s, p + 2 * i, 2);
        // Shorts are converted without normalising, so -300 becomes -300.0. SHORT2 fills only the
        // first two components and keeps z = 0 and w = 1.
        out[i] = (float)s;
      }
      break;
    }
    default: break;
  }
}

// Vectors are rows here, so the product applies a first and then b. Swapping the arguments changes
// the transform.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
  D3DMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0.0f;
      for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
      r.m[i][j] = s;
    }
  return r;
}

// Walks the vertex as a flat array of floats starting at x, so raster::Vertex must have x first
// and hold nothing but floats. The test is needed before clipping: a NaN distance compares false
// with "< 0" and would count as inside.
bool AllFinite(const raster::Vertex& v) {
  const float* f = &v.x;
  for (int i = 0; i < kVertexFloats; ++i)
    if (!std::isfinite(f[i])) return false;
  return true;
}

// Interpolates every float of the vertex, colours and texture coordinates included. The clipper
// calls it before the division by w, where attributes still vary linearly along an edge.
raster::Vertex Lerp(const raster::Vertex& a, const raster::Vertex& b, float t) {
  raster::Vertex r;
  const float* fa = &a.x;
  const float* fb = &b.x;
  float* fr = &r.x;
  for (int i = 0; i < kVertexFloats; ++i) fr[i] = fa[i] + (fb[i] - fa[i]) * t;
  return r;
}

// Clip distance of a clip-space vertex (x, y, z, w in x, y, z, rhw) to plane p.
float Distance(const raster::Vertex& v, int p, float guard) {
  // Zero or more means inside, so a vertex exactly on a plane is kept. Plane 0 keeps w above a
  // tiny positive value so that the later 1 / w is defined, planes 1 and 2 keep 0 <= z <= w, and
  // the others bound x and y to guard times w.
  switch (p) {
    case 0: return v.rhw - 1e-7f;
    case 1: return v.z;
    case 2: return v.rhw - v.z;
    case 3: return v.x + guard * v.rhw;
    case 4: return guard * v.rhw - v.x;
    case 5: return v.y + guard * v.rhw;
    default: return guard * v.rhw - v.y;
  }
}

}  // namespace

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE primitiveType, UINT startVertex, UINT primitiveCount) {
  Call call("DrawPrimitive", {primitiveType, startVertex, primitiveCount});
  // An injected result returns before the lock is taken or any device state is touched.
  if (call.Injected()) return call.InjectedResult();
  // Draw relies on its caller holding this lock. It can reach FlushQueue, which locks the same
  // mutex again, so the mutex must allow repeated locking by one thread.
  SharedLock lock(m_shared->mutex);
  return call.Return(Draw(primitiveType, startVertex, primitiveCount, nullptr, 0));
}

HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE primitiveType, UINT primitiveCount, const void* data, UINT stride) {
  Call call("DrawPrimitiveUP", {primitiveType, primitiveCount, stride});
  if (call.Injected()) return call.InjectedResult();
  SharedLock lock(m_shared->mutex);
  if (!data || stride == 0) return call.Return(D3DERR_INVALIDCALL);
  // The result is held back so that stream 0 is unbound even when the draw fails. Draw reads the
  // caller's memory into its own vertices before it returns.
  HRESULT hr = Draw(primitiveType, 0, primitiveCount, static_cast<const uint8_t*>(data), stride);
  // As in Direct3D 8, stream 0 is unbound after a draw from user memory.
  if (m_streams[0].buffer) m_streams[0].buffer->ReleaseInternalRef();
  m_streams[0] = Stream();
  return call.Return(hr);
}

// Gathers the render target, clip rectangle, blend and stage settings and the pixel program for
// one draw. AddsNothing works on the filled state, so this has to run first.
bool Device::BuildDrawState(raster::DrawState& st) {
  Surface* rt = m_renderTarget;
  rt->MarkWritten();
  st.target = {rt->Bits(), rt->Pitch(), (int)rt->Width(), (int)rt->Height(), (uint32_t)rt->Format()};
  st.clipLeft = (int)m_viewport.X;
  st.clipTop = (int)m_viewport.Y;
  // The right and bottom edges lie one past the last pixel: X = 100 with Width = 200 gives 300.
  st.clipRight = (int)(m_viewport.X + m_viewport.Width);
  st.clipBottom = (int)(m_viewport.Y + m_viewport.Height);
  st.cullMode = m_rs[D3DRS_CULLMODE];
  st.shadeMode = m_rs[D3DRS_SHADEMODE];
  st.alphaBlend = m_rs[D3DRS_ALPHABLENDENABLE] != 0;
  st.srcBlend = m_rs[D3DRS_SRCBLEND];
  st.destBlend = m_rs[D3DRS_DESTBLEND];
  st.alphaTest = m_rs[D3DRS_ALPHATESTENABLE] != 0;
  st.alphaFunc = m_rs[D3DRS_ALPHAFUNC];
  st.alphaRef = m_rs[D3DRS_ALPHAREF];
  st.textureFactor = m_rs[D3DRS_TEXTUREFACTOR];
  // Bounded by both the reported capability and the size of the stage array. The loop below still
  // fills all the stages.
  st.stageCount = (int)std::min<DWORD>(m_caps.MaxTextureBlendStages, D3D8_MAX_TEXTURE_STAGES);
  for (int s = 0; s < D3D8_MAX_TEXTURE_STAGES; ++s) {
    raster::StageState& ss = st.stages[s];
    const DWORD* t = m_tss[s];
    ss.colorOp = t[D3DTSS_COLOROP];
    ss.colorArg1 = t[D3DTSS_COLORARG1];
    ss.colorArg2 = t[D3DTSS_COLORARG2];
    ss.alphaOp = t[D3DTSS_ALPHAOP];
    ss.alphaArg1 = t[D3DTSS_ALPHAARG1];
    ss.alphaArg2 = t[D3DTSS_ALPHAARG2];
    // The low three bits select a coordinate set from 0 to 7; the flags for generated coordinates
    // in the high word are dropped.
    ss.texCoordIndex = t[D3DTSS_TEXCOORDINDEX] & 7;
    ss.addressU = t[D3DTSS_ADDRESSU];
    ss.addressV = t[D3DTSS_ADDRESSV];
    // Two filters are distinguished: anything other than LINEAR, anisotropic included, is treated
    // as POINT.
    ss.magFilter = t[D3DTSS_MAGFILTER] == D3DTEXF_LINEAR ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    ss.minFilter = t[D3DTSS_MINFILTER] == D3DTEXF_LINEAR ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    // Textures are sampled from level 0 only, so smaller mip levels play no part in a draw.
    Surface* level = m_textures[s] ? m_textures[s]->Level(0) : nullptr;
    ss.hasTexture = level != nullptr;
    if (level) ss.texture = {level->Bits(), level->Pitch(), (int)level->Width(), (int)level->Height(),
                             (uint32_t)level->Format(), nullptr};
  }
  if (m_pixelShader) {
    auto it = m_pixelShaders.find(m_pixelShader);
    // A known handle is not enough: the entry needs both a compiled program and the backend that
    // runs it. Otherwise the pixel program fields of st are left as they were constructed.
    if (it != m_pixelShaders.end() && it->second.program && it->second.backend) {
      st.pixelShader = it->second.backend->RunPixelShader;
      st.pixelProgram = it->second.program;
      st.pixelConstants = m_psConstants;
      st.pixelConstantCount = kPixelConstantRegisters;
      // These two callbacks are optional in a backend, so each is tested before it is called.
      if (it->second.backend->PixelProgramInputs) st.pixelInputs = it->second.backend->PixelProgramInputs(st.pixelProgram);
      if (it->second.backend->PixelProgramSum) st.pixelSum = it->second.backend->PixelProgramSum(st.pixelProgram);
    }
  }
  // The alpha summary serves only the first stage of draws without a pixel
  // program (whether a blend replaces the target): a texture read only by
  // pixel programs, such as a blur's pass drawn from the one before, is not
  // summarised after each write.
  Surface* first = m_textures[0] ? m_textures[0]->Level(0) : nullptr;
  // A texture that is also the render target gets no summary, since this very draw is about to
  // change its pixels.
  if (!st.pixelShader && first && first != rt) st.stages[0].texture.runs = first->AlphaRunsForDraw();
  return true;
}

// A draw that adds (ONE / ONE) a pixel program's output which is zero in
// every channel whatever the program reads leaves an A8R8G8B8 target as it
// was: the blur's passes whose taps all lie in the kernel's far tail.
bool Device::AddsNothing(const raster::DrawState& st) const {
  if (!st.pixelShader || !st.alphaBlend || st.srcBlend != D3DBLEND_ONE || st.destBlend != D3DBLEND_ONE ||
      st.target.format != D3DFMT_A8R8G8B8)
    return false;
  auto it = m_pixelShaders.find(m_pixelShader);
  // Without a backend able to answer, the result is false and the draw goes ahead as usual.
  if (it == m_pixelShaders.end() || !it->second.backend || !it->second.backend->PixelProgramIsBlack) return false;
  return it->second.backend->PixelProgramIsBlack(st.pixelProgram, st.pixelConstants, st.pixelConstantCount);
}

// A non-null upData replaces the bound streams. D3D_OK does not mean that pixels will change: zero
// primitives, a missing vertex program, a lost device, points and lines, and triangles that are
// all dropped also return it.
HRESULT Device::Draw(D3DPRIMITIVETYPE type, UINT start, UINT primitiveCount, const uint8_t* upData, UINT upStride) {
  UINT vertexCount;
  // Lists use separate vertices, while strips and fans share them: four triangles need 12 vertices
  // as a list but 6 as a strip or fan.
  switch (type) {
    case D3DPT_TRIANGLELIST: vertexCount = primitiveCount * 3; break;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: vertexCount = primitiveCount + 2; break;
    case D3DPT_POINTLIST: vertexCount = primitiveCount; break;
    case D3DPT_LINELIST: vertexCount = primitiveCount * 2; break;
    case D3DPT_LINESTRIP: vertexCount = primitiveCount + 1; break;
    default: return D3DERR_INVALIDCALL;
  }
  // Tested before the streams are examined, so an empty draw succeeds with nothing bound. A strip
  // of zero triangles would otherwise still ask for two vertices.
  if (primitiveCount == 0) return D3D_OK;
  if (primitiveCount > m_caps.MaxPrimitiveCount) return D3DERR_INVALIDCALL;

  // Streams.
  const uint8_t* streamBase[16] = {};
  UINT streamStride[16] = {};
  UINT streamLength[16] = {};
  if (upData) {
    // User memory is presented as stream 0 with a length of exactly the vertices needed, so the
    // layout code below serves both kinds of draw.
    streamBase[0] = upData;
    streamStride[0] = upStride;
    streamLength[0] = upStride * vertexCount;
  } else {
    for (int s = 0; s < 16; ++s)
      if (m_streams[s].buffer) {
        streamBase[s] = m_streams[s].buffer->Data();
        streamStride[s] = m_streams[s].stride;
        streamLength[s] = m_streams[s].buffer->Length();
      }
  }
  // A stream must hold whole strides for the vertices of the draw, counted from the start of the
  // buffer. With start = 10, six vertices and a stride of 24, it needs 16 * 24 = 384 bytes.
  auto streamOk = [&](int s) {
    if (!streamBase[s] || streamStride[s] == 0) return false;
    return (uint64_t)(start + vertexCount) * streamStride[s] <= streamLength[s];
  };

  // Vertex layout.
  bool pretransformed = false;
  bool programmable = false;
  const VertexShaderEntry* shader = nullptr;
  Element position, normal, diffuse, specular, tex[raster::kMaxTexCoordSets];
  Element registers[kVertexInputRegisters];
  UINT stride0 = streamStride[0];
  // Bit 0 tells a shader handle from an FVF code: handles begin at 0x10000001, and FVF codes keep
  // that bit reserved.
  if (m_vertexShader & 1) {
    auto it = m_vertexShaders.find(m_vertexShader);
    if (it == m_vertexShaders.end()) return D3DERR_INVALIDCALL;
    shader = &it->second;
    int stream = 0, offset = 0;
    for (DWORD t : shader->declaration) {
      if (t == D3DVSD_END()) break;
      DWORD tokenType = t >> D3DVSD_TOKENTYPESHIFT;
      if (tokenType == D3DVSD_TOKEN_STREAM) {
        // Elements after a stream token are laid out from the beginning of that stream's vertex,
        // so the offset starts again at 0.
        stream = (int)(t & 0xF);
        offset = 0;
      } else if (tokenType == D3DVSD_TOKEN_STREAMDATA) {
        if (t & 0x10000000u) {
          // A skip token leaves a gap counted in DWORDs: a count of 3 moves the offset by 12
          // bytes.
          offset += 4 * (int)((t >> 16) & 0xF);
        } else {
          int reg = (int)(t & 0x1F), dtype = (int)((t >> 16) & 0xF);
          if (reg < kVertexInputRegisters) {
            if (!streamOk(stream)) return D3DERR_INVALIDCALL;
            // The base already includes the start vertex, so ReadElement counts from 0. With start
            // = 10, stride = 24 and offset = 12, vertex 0 is read at byte 252.
            registers[reg].base = streamBase[stream] + (size_t)start * streamStride[stream] + offset;
            registers[reg].stride = streamStride[stream];
            registers[reg].type = dtype;
          }
          // The offset advances even when the register is out of range and ignored, so the
          // elements that follow keep their place.
          offset += TypeSize(dtype);
        }
      }
    }
    programmable = !shader->function.empty();
    if (programmable && !shader->program) return D3D_OK;  // no shader backend: nothing to run
    if (!programmable) {
      // A declaration without a function feeds the fixed-function path, which finds its inputs by
      // the standard register numbers. Registers that were not declared keep a null base and count
      // as absent.
      position = registers[D3DVSDE_POSITION];
      normal = registers[D3DVSDE_NORMAL];
      diffuse = registers[D3DVSDE_DIFFUSE];
      specular = registers[D3DVSDE_SPECULAR];
      for (int i = 0; i < raster::kMaxTexCoordSets; ++i) tex[i] = registers[D3DVSDE_TEXCOORD0 + i];
    }
  } else {
    DWORD fvf = m_vertexShader;
    DWORD pos = fvf & D3DFVF_POSITION_MASK;
    // A code without a position is rejected, which also covers a vertex shader handle of 0.
    if (pos == 0 || !streamOk(0)) return D3DERR_INVALIDCALL;
    const uint8_t* base = streamBase[0] + (size_t)start * stride0;
    int offset = 0;
    // Returns the element at the current offset and then moves past it, so the calls below must
    // follow the order in which FVF components lie in memory.
    auto element = [&](int dtype) {
      Element e{base + offset, stride0, dtype};
      offset += TypeSize(dtype);
      return e;
    };
    if (pos == D3DFVF_XYZRHW) {
      pretransformed = true;
      position = element(D3DVSDT_FLOAT4);
    } else {
      position = element(D3DVSDT_FLOAT3);
      if (pos >= D3DFVF_XYZB1) offset += 4 * (int)((pos - D3DFVF_XYZ) / 2);
    }
    if (fvf & D3DFVF_NORMAL) normal = element(D3DVSDT_FLOAT3);
    // The point size is stepped over but not read, as points are not rasterized.
    if (fvf & D3DFVF_PSIZE) offset += 4;
    if (fvf & D3DFVF_DIFFUSE) diffuse = element(D3DVSDT_D3DCOLOR);
    if (fvf & D3DFVF_SPECULAR) specular = element(D3DVSDT_D3DCOLOR);
    int texCount = (int)((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
    for (int i = 0; i < texCount && i < raster::kMaxTexCoordSets; ++i) {
      static const int kSizes[4] = {D3DVSDT_FLOAT2, D3DVSDT_FLOAT3, D3DVSDT_FLOAT4, D3DVSDT_FLOAT1};
      // Each set has a two-bit size code starting at bit 16, and the codes 0, 1, 2 and 3 mean 2,
      // 3, 4 and 1 floats. For set 1 the code is in bits 18 and 19.
      tex[i] = element(kSizes[(fvf >> (16 + 2 * i)) & 3]);
    }
    // A stride larger than the layout is accepted and the extra bytes are ignored; a smaller one
    // would make vertices overlap.
    if ((UINT)offset > stride0) return D3DERR_INVALIDCALL;
  }
  // Comes after the checks above, so an invalid call still reports its error while the device is
  // lost, and a valid one succeeds without drawing.
  if (m_loss != LossState::kOk) return D3D_OK;
  if (type == D3DPT_POINTLIST || type == D3DPT_LINELIST || type == D3DPT_LINESTRIP) return D3D_OK;

  // Vertex processing.
  std::vector<raster::Vertex> verts(vertexCount);
  if (programmable) {
    std::vector<VertexShaderInput> in(vertexCount);
    std::vector<VertexShaderOutput> out(vertexCount);
    for (UINT i = 0; i < vertexCount; ++i) {
      // Registers that were not declared are read too, and give the program (0, 0, 0, 1).
      for (int r = 0; r < kVertexInputRegisters; ++r) ReadElement(registers[r], i, in[i].v[r]);
      VertexShaderOutput& o = out[i];
      // Outputs get defined values first, so one that the program does not write reads as (0, 0,
      // 0, 1) or zero.
      o.oPos[0] = o.oPos[1] = o.oPos[2] = 0.0f;
      o.oPos[3] = 1.0f;
      for (auto& d : o.oD) d[0] = d[1] = d[2] = 0.0f, d[3] = 1.0f;
      for (auto& t : o.oT) t[0] = t[1] = t[2] = 0.0f, t[3] = 1.0f;
      o.oFog = o.oPts = 0.0f;
    }
    // The whole batch runs in one call, through the backend stored with the program and not the
    // one currently set.
    shader->backend->RunVertexShader(shader->program, m_vsConstants, in.data(), out.data(), (int)vertexCount);
    for (UINT i = 0; i < vertexCount; ++i) {
      raster::Vertex& v = verts[i];
      const VertexShaderOutput& o = out[i];
      v.x = o.oPos[0];
      v.y = o.oPos[1];
      v.z = o.oPos[2];
      // Until project runs, rhw holds the clip-space w and not its reciprocal. Distance and Lerp
      // depend on this.
      v.rhw = o.oPos[3];
      for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 4; ++k) v.color[c][k] = std::min(std::max(o.oD[c][k], 0.0f), 1.0f);
      std::memcpy(v.tex, o.oT, sizeof v.tex);
    }
  } else {
    // Computed once per draw, with world applied first, then view, then projection.
    D3DMATRIX wvp = Multiply(Multiply(m_world, m_view), m_projection);
    bool lighting = !pretransformed && m_rs[D3DRS_LIGHTING];
    DWORD ambient = m_rs[D3DRS_AMBIENT];
    float amb[3] = {(float)((ambient >> 16) & 255) / 255.0f, (float)((ambient >> 8) & 255) / 255.0f,
                    (float)(ambient & 255) / 255.0f};
    for (UINT i = 0; i < vertexCount; ++i) {
      raster::Vertex& v = verts[i];
      float p[4];
      ReadElement(position, i, p);
      if (pretransformed) {
        v.x = p[0];
        v.y = p[1];
        v.z = p[2];
        v.rhw = p[3];
      } else {
        float q[4];
        for (int j = 0; j < 4; ++j)
          q[j] = p[0] * wvp.m[0][j] + p[1] * wvp.m[1][j] + p[2] * wvp.m[2][j] + wvp.m[3][j];
        v.x = q[0];
        v.y = q[1];
        v.z = q[2];
        v.rhw = q[3];
      }
      // Without vertex colours the diffuse is opaque white and the specular zero. The base tests
      // below matter, because ReadElement would turn an absent diffuse into black.
      float d[4] = {1.0f, 1.0f, 1.0f, 1.0f}, s[4] = {0.0f, 0.0f, 0.0f, 0.0f};
      if (diffuse.base) ReadElement(diffuse, i, d);
      if (specular.base) ReadElement(specular, i, s);
      if (lighting) {
        // No light reaches a vertex here beyond the ambient term (the device
        // lights with the material's emissive and ambient colours).
        bool vertexAlpha = m_rs[D3DRS_COLORVERTEX] && diffuse.base && m_rs[D3DRS_DIFFUSEMATERIALSOURCE] == D3DMCS_COLOR1;
        // Lighting replaces the vertex colour, and only its alpha can survive, when the diffuse
        // material source is the vertex colour. Otherwise the material's diffuse alpha is used.
        float alpha = vertexAlpha ? d[3] : m_material.Diffuse.a;
        const float* ma = &m_material.Ambient.r;
        const float* me = &m_material.Emissive.r;
        // For example emissive 0.1, material ambient 0.5 and scene ambient 0.4 give 0.1 + 0.5 *
        // 0.4 = 0.3.
        for (int k = 0; k < 3; ++k) d[k] = std::min(std::max(me[k] + ma[k] * amb[k], 0.0f), 1.0f);
        d[3] = std::min(std::max(alpha, 0.0f), 1.0f);
        s[0] = s[1] = s[2] = s[3] = 0.0f;
      }
      std::memcpy(v.color[0], d, sizeof d);
      std::memcpy(v.color[1], s, sizeof s);
      for (int t = 0; t < raster::kMaxTexCoordSets; ++t) ReadElement(tex[t], i, v.tex[t]);
    }
  }

  // Primitive assembly, clipping and the viewport transform.
  std::vector<raster::Vertex>& tris = m_scratch;
  // The scratch vector belongs to the device so that its storage is reused from draw to draw; it
  // must be emptied before each use.
  tris.clear();
  const float vx = (float)m_viewport.X, vy = (float)m_viewport.Y;
  const float hw = (float)m_viewport.Width * 0.5f, hh = (float)m_viewport.Height * 0.5f;
  const float zs = m_viewport.MaxZ - m_viewport.MinZ, z0 = m_viewport.MinZ;
  // Lets triangles reach far beyond the viewport before they are split, leaving the trimming to
  // the clip rectangle. A 1024 by 768 viewport gives a guard of 1024, so x stays within 1024 * 512
  // = 524288 pixels of the centre. The maximum with 1 avoids dividing by zero for an empty
  // viewport.
  const float guard = 1048576.0f / (float)std::max<DWORD>(1, std::max(m_viewport.Width, m_viewport.Height));
  // Takes its vertex by value, because strips and fans use the same vertex in several triangles
  // and it must be projected from clip space each time. In a 640 by 480 viewport at the origin, x
  // = 1, y = 1 and w = 2 land at (480, 120): y is flipped, and rhw becomes 0.5.
  auto project = [&](raster::Vertex v) {
    float rhw = 1.0f / v.rhw;
    v.x = vx + (1.0f + v.x * rhw) * hw;
    v.y = vy + (1.0f - v.y * rhw) * hh;
    v.z = z0 + v.z * rhw * zs;
    v.rhw = rhw;
    return v;
  };
  auto emit = [&](UINT a, UINT b, UINT c) {
    const raster::Vertex* t[3] = {&verts[a], &verts[b], &verts[c]};
    // One infinite or NaN component drops the whole triangle.
    for (auto* v : t)
      if (!AllFinite(*v)) return;
    // These vertices are already in screen space with a true rhw, so neither the clip planes nor
    // the viewport transform apply to them.
    if (pretransformed) {
      tris.push_back(*t[0]);
      tris.push_back(*t[1]);
      tris.push_back(*t[2]);
      return;
    }
    // A triangle inside all the planes, the common case, skips the polygon clipper.
    bool inside = true;
    for (int p = 0; p < 7 && inside; ++p)
      for (auto* v : t)
        if (Distance(*v, p, guard) < 0.0f) inside = false;
    if (inside) {
      for (auto* v : t) tris.push_back(project(*v));
      return;
    }
    // Two buffers take turns as source and destination, one pass per plane. Cutting a convex
    // polygon with a plane adds at most one vertex, so a triangle grows to at most 3 + 7 = 10.
    raster::Vertex poly[2][16];
    int n = 3;
    for (int i = 0; i < 3; ++i) poly[0][i] = *t[i];
    int cur = 0;
    for (int p = 0; p < 7 && n >= 3; ++p) {
      int m = 0;
      for (int i = 0; i < n; ++i) {
        const raster::Vertex& A = poly[cur][i];
        const raster::Vertex& B = poly[cur][(i + 1) % n];
        float da = Distance(A, p, guard), db = Distance(B, p, guard);
        if (da >= 0.0f) poly[1 - cur][m++] = A;
        // An edge that crosses the plane adds its crossing point. With da = 3 and db = -1, t is 3
        // / 4. The divisor cannot be zero because one distance is negative and the other is not.
        if ((da >= 0.0f) != (db >= 0.0f) && m < 16) poly[1 - cur][m++] = Lerp(A, B, da / (da - db));
      }
      n = m;
      cur = 1 - cur;
    }
    // Splits the polygon into a fan around vertex 0, which keeps the winding: five vertices give
    // (0, 1, 2), (0, 2, 3) and (0, 3, 4).
    for (int i = 1; i + 1 < n; ++i) {
      tris.push_back(project(poly[cur][0]));
      tris.push_back(project(poly[cur][i]));
      tris.push_back(project(poly[cur][i + 1]));
    }
  };
  for (UINT i = 0; i < primitiveCount; ++i) {
    // Odd strip triangles swap their first two vertices so that the winding, and with it culling,
    // stays the same: triangle 1 is (2, 1, 3).
    if (type == D3DPT_TRIANGLELIST)
      emit(3 * i, 3 * i + 1, 3 * i + 2);
    else if (type == D3DPT_TRIANGLESTRIP)
      (i & 1) ? emit(i + 1, i, i + 2) : emit(i, i + 1, i + 2);
    else
      emit(0, i + 1, i + 2);
  }
  if (tris.empty()) return D3D_OK;
  raster::DrawState st;
  BuildDrawState(st);
  if (AddsNothing(st)) return D3D_OK;
  for (Texture* t : m_textures)
    if (t) {
      // A reference is taken per stage and per draw, so a texture can be listed several times.
      // Each entry is released once, after the queue is drawn, which keeps the texture alive if
      // the game lets go of it earlier.
      t->AddInternalRef();
      m_queueRefs.push_back(t);
    }
  m_queue->AddTriangles(st, tris);
  // Limits how much work and how many texture references pile up when nothing else forces a flush.
  if (m_queue->TriangleCount() > 20000) FlushQueue();
  return D3D_OK;
}

namespace {
// The list is swapped out first, so the caller's list is already empty while the references are
// released, and no entry can be released twice.
void ReleaseAll(std::vector<Resource*>& refs) {
  std::vector<Resource*> released;
  released.swap(refs);
  for (Resource* r : released) r->ReleaseInternalRef();
}
}  // namespace

void Device::FlushQueue() {
  SharedLock lock(m_shared->mutex);
  // The queues handed over earlier hold older draws, so they must be finished before m_queue is
  // drawn.
  FinishDrawing();
  m_queue->Flush();
  ReleaseAll(m_queueRefs);
}

void Device::FinishDrawing() {
  SharedLock lock(m_shared->mutex);
  JoinDrawing();
  if (m_waiting->Empty()) return;
  // The waiting queue may be finished at once or become m_drawing; the second join covers the
  // latter. Afterwards neither handed-over queue has work left.
  Launch(m_waiting, m_waitingRefs);
  JoinDrawing();
}

void Device::JoinDrawing() {
  if (!m_drawing->Drawing()) return;
  // The references are released only after the threads are done, since they may still be reading
  // those textures.
  m_drawing->Finish();
  ReleaseAll(m_drawingRefs);
}

// The previous m_drawing must be finished and its references released, because the caller gets
// that queue and list back in exchange. Both parameters are references to members, so the swap
// changes which queue m_queue or m_waiting points to.
void Device::Launch(raster::DrawQueue*& queue, std::vector<Resource*>& refs) {
  queue->Start();
  // The work was completed inside Start, so the queue stays where it is and its references can go
  // now.
  if (!queue->Drawing()) {
    ReleaseAll(refs);
    return;
  }
  std::swap(queue, m_drawing);
  refs.swap(m_drawingRefs);
}

void Device::StartQueue() {
  // An empty queue leaves the others as they are: the passes of a blur each
  // set their target and then the game's again.
  if (m_queue->Empty()) return;
  m_queue->Prepare();  // while the pool may still draw the queue before
  // The target stays alive until it is drawn, whatever the game releases.
  Resource* target = ResourceOf(m_renderTarget);
  target->AddInternalRef();
  m_queueRefs.push_back(target);
  // Must be used only when m_waiting is empty, because the swap makes that queue the new m_queue.
  auto wait = [&] {
    std::swap(m_queue, m_waiting);
    m_queueRefs.swap(m_waitingRefs);
  };
  // Behind a queue still drawing, the queue waits while the caller builds the
  // next; the one waiting already is drawn first.
  if (m_drawing->Drawing() && m_waiting->Empty()) return wait();
  // Reached when nothing is being drawn or when both other queues are occupied. In the second case
  // the oldest is finished and the waiting one launched, and this queue then waits if that launch
  // is still drawing, which keeps the order of the draws.
  JoinDrawing();
  if (!m_waiting->Empty()) Launch(m_waiting, m_waitingRefs);
  if (m_drawing->Drawing()) return wait();
  Launch(m_queue, m_queueRefs);
}

// ---------------------------------------------------------------------------
namespace {
// Atomic, so the backend can be set and read from different threads without the device lock. Only
// the pointer is kept, so the backend object must outlive its use.
std::atomic<const ShaderBackend*> g_backend{nullptr};
}

void SetShaderBackend(const ShaderBackend* backend) { g_backend.store(backend); }
const ShaderBackend* GetShaderBackend() { return g_backend.load(); }

}  // namespace d3d8
