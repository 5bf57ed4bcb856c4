// Triangle rasterizer of the software Direct3D device.
//
// Conventions are Direct3D 8's: pixel centres lie at integer coordinates, a
// pixel is drawn when its centre is inside the triangle, and a centre exactly
// on an edge belongs to the triangle only when the edge is a top or a left
// edge (so triangles sharing an edge never leave a gap and never draw a pixel
// twice). Vertex positions are snapped to 1/256 pixel. Attributes are
// interpolated perspective-correctly from 1/w (rhw).
//
// Colours are 8-bit per channel through the pipeline; products are rounded to
// nearest (a * b / 255), and blending computes
// round((src * srcFactor + dst * dstFactor) / 255), saturated.
//
// Large draws are split into bands of rows over the thread pool (only where
// the work pays for the extra threads, see SetWorkPerThread); each band
// draws the triangles in order, so results never depend on the split.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/raster/span.h"
#include "platform/raster/thread_pool.h"

namespace raster {

struct RenderTarget {
  uint8_t* bits = nullptr;
  int pitch = 0;
  int width = 0;
  int height = 0;
  uint32_t format = 0;  // D3DFORMAT
};

struct StageState {
  uint32_t colorOp = 1;  // D3DTOP_DISABLE
  uint32_t colorArg1 = 2;
  uint32_t colorArg2 = 1;
  uint32_t alphaOp = 1;
  uint32_t alphaArg1 = 2;
  uint32_t alphaArg2 = 1;
  uint32_t texCoordIndex = 0;
  bool hasTexture = false;
  TextureView texture;
  uint32_t addressU = 3;
  uint32_t addressV = 3;
  uint32_t magFilter = 1;
  uint32_t minFilter = 1;
};

typedef void (*PixelShaderFunc)(const void* program, const PixelShaderContext& context, const SpanInputs& in,
                                SpanColor& out);

struct DrawState {
  RenderTarget target;
  // Clip rectangle (viewport within the target), right and bottom exclusive.
  int clipLeft = 0;
  int clipTop = 0;
  int clipRight = 0;
  int clipBottom = 0;
  uint32_t cullMode = 3;   // D3DCULL_*
  uint32_t shadeMode = 2;  // D3DSHADE_*
  bool alphaBlend = false;
  uint32_t srcBlend = 2;   // D3DBLEND_ONE
  uint32_t destBlend = 1;  // D3DBLEND_ZERO
  bool alphaTest = false;
  uint32_t alphaFunc = 8;  // D3DCMP_ALWAYS
  uint32_t alphaRef = 0;
  uint32_t textureFactor = 0xFFFFFFFFu;
  int stageCount = 8;  // stages the device has
  StageState stages[kMaxSamplers];
  // Pixel shader in place of the texture stages (null: the stages run).
  PixelShaderFunc pixelShader = nullptr;
  const void* pixelProgram = nullptr;
  // Inputs the pixel shader reads: bit t texture coordinate set t (u, v),
  // bit 8 + t its w and q, bit 16 diffuse, bit 17 specular; bit 18: u and v
  // as planes where the triangle is affine (SpanInputs::texPlanes). The
  // default reads every input as rows.
  static constexpr uint32_t kInputTexPlanes = 1u << 18;
  uint32_t pixelInputs = kInputTexPlanes - 1;
  const float (*pixelConstants)[4] = nullptr;
  int pixelConstantCount = 0;
  // Set by the queue for each flush (PixelShaderContext::flush).
  uint64_t flush = 0;
  // Sums of this program's draws, or null. Draws of the same triangles with
  // the same sum function queued one after another, each adding (ONE / ONE)
  // or replacing, into a 32-bit target without alpha test, are drawn as one
  // sum per span and written once (the same pixels: saturated sums of
  // non-negative colours).
  PixelShaderSumFunc pixelSum = nullptr;
};

// A vertex in screen space (after the viewport transform): x, y in pixels,
// rhw = 1 / w, colours r, g, b, a in 0..1.
struct Vertex {
  float x, y, z, rhw;
  float color[2][4];
  float tex[kMaxTexCoordSets][4];
};

// Draws triangles made of vertices 3i, 3i+1, 3i+2 with culling, clipping to
// the clip rectangle and the state's pipeline. Triangles with a non-finite or
// out-of-range (beyond 2^20 pixels) vertex are dropped.
void DrawTriangles(const DrawState& state, const std::vector<Vertex>& vertices);

// Draws and fills queued for one render target, drawn later in one pass:
// every band of rows draws the queued items that reach into it, in order, so
// a frame costs one split over the thread pool and each band's rows stay in
// cache. A small queue is drawn on the calling thread. Triangle
// setup happens when an item is added; the state (texture bits, pixel shader
// constants copied) must stay valid until Flush, or until Finish after Start.
class DrawQueue {
 public:
  DrawQueue();
  ~DrawQueue();
  DrawQueue(const DrawQueue&) = delete;
  DrawQueue& operator=(const DrawQueue&) = delete;

  void AddTriangles(const DrawState& state, const std::vector<Vertex>& vertices);
  void AddFill(const RenderTarget& target, int left, int top, int right, int bottom, uint32_t argb);
  bool Empty() const;
  // Number of queued triangles (callers flush when it grows large).
  size_t TriangleCount() const;
  // Draws the queue and empties it.
  void Flush();
  // Flush in two halves: Start draws a queue split over the pool without
  // waiting (the pool's threads draw it while the caller goes on), Finish
  // waits for them and empties the queue. A queue drawn on the calling thread
  // is drawn and emptied by Start. Nothing is added between the two, and the
  // target and textures are neither read nor written by anyone else.
  void Start();
  void Finish();
  // The part of Start that reads the queue alone (numbering the flush,
  // cutting it into bands), done ahead, as while another queue is drawn.
  void Prepare();
  // Started and not finished.
  bool Drawing() const { return m_run.Pending(); }

 private:
  struct Item;
  // A fill (tri kFillEntry) or a triangle of the queued item, listed in a
  // band of rows it reaches into.
  struct BandEntry {
    uint32_t item, tri;
  };
  static constexpr uint32_t kFillEntry = 0xFFFFFFFFu;
  // Items come from the ones drawn before (their triangle lists keep their
  // room): a frame of many small draws allocates nothing.
  Item* NewItem();
  void FreeItem(Item* item);
  // Cuts from the fills queued lately the rectangle that the draw about
  // to be queued replaces throughout (see rasterizer.cpp).
  void TrimCoveredFill(const Item& draw);
  void SortIntoBands(int bands);
  // Frees the drawn items and empties the queue.
  void Clear();
  void DrawBand(const BandEntry* begin, const BandEntry* end, int y0, int y1) const;
  // Summed draws (DrawState::pixelSum): whether item other joins the sum
  // that item first starts, and the rows [y0, y1] of items first ..
  // first + count - 1 over their triangles tris[0 .. triCount).
  bool SumsWith(uint32_t first, uint32_t other) const;
  void DrawSums(uint32_t first, uint32_t count, const uint32_t* tris, size_t triCount, int y0, int y1) const;

  std::vector<Item*> m_items;
  std::vector<Item*> m_free;
  // Band b's entries: m_bandEntries[m_bandStart[b] .. m_bandStart[b + 1]).
  std::vector<size_t> m_bandStart, m_bandFill;
  std::vector<BandEntry> m_bandEntries;
  size_t m_triangles = 0;
  int64_t m_work = 0;    // estimated picoseconds of one core to draw the queue
  int64_t m_pixels = 0;  // of the triangles' bounding boxes and the fills
  bool m_shaded = false;  // a draw runs a pixel program
  int m_minY = 0, m_maxY = -1;
  int m_bandRows = 16;  // rows of a band in the current flush
  std::vector<int> m_bandTop;  // band b: rows [m_bandTop[b], m_bandTop[b + 1])
  bool m_prepared = false;
  int m_threads = 1;  // the threads the prepared queue is drawn on
  ParallelRun m_run;  // the bands being drawn, between Start and Finish
};

// Span kernels the rasterizer may choose from. kBest (the default) takes the
// blit and fused spans where a draw allows them, with the widest vector
// instructions the processor has; kBaseline keeps those spans to the build's
// baseline instructions (SSE2); kGeneral runs every span through the general
// pipeline. Every choice gives the same pixels; tests compare them.
enum class SpanKernels { kGeneral, kBaseline, kBest };
void SetSpanKernels(SpanKernels kernels);
SpanKernels GetSpanKernels();

// The split of a queue: it is drawn on as many threads as its estimated
// one-core time has shares of `picoseconds` (at most the worker count; a
// queue of less than two shares stays on the calling thread), and a queue
// with a pixel program on at least a thread per 32768 pixels of its draws'
// bounding boxes and fills. 0 restores the default share (3 ms), which keeps
// a frame of the usual scenes on one thread. Tests set a small share to split
// small frames; the pixels never depend on it.
void SetWorkPerThread(int64_t picoseconds);
// Threads the queue flushed last (by any thread) was drawn on.
int LastFlushThreads();

// Fills the rectangle (clipped to the target) with an A8R8G8B8 colour.
void FillRect(const RenderTarget& target, int left, int top, int right, int bottom, uint32_t argb);

}  // namespace raster
