/*
 * Spins and scales one picture about its centre. RotateZoomMatrix builds the pose for a position p
 * and DrawRotateZoomed draws it with the states it needs. The incoming effect passes progress as p
 * and the outgoing one passes 1024 - progress, so the latter plays the same movement backwards.
 */
#include "transition/rotate_zoom_transitions.h"

#include "foundation/matrix.h"
#include "foundation/sine_table.h"
#include "transition/zoom_transitions.h"

D3DMATRIX RotateZoomMatrix(SIZE size, int p, bool tumble) {
  const float k = float(p) * 0.0009765625f;
  const int a = int((int64_t(FixedSin(p / 8)) * 1024) >> 16);
  const float halfW = float(size.cx) * 0.5f, halfH = float(size.cy) * 0.5f;
  D3DMATRIX m, step;
  // Moves the centre to the origin first, so that the following turns and the scale act about it;
  // the last step moves it back. At p = 512, a 640 x 480 picture's corner (0, 0) would land at
  // (160, 120) without any turning.
  MatrixSet(&m, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -halfW, -halfH, 0, 1);
  if (tumble) {
    // Both tumble angles run down to 0 as p nears 1024, so the picture ends flat. At p = 512 this
    // is 128 steps, a quarter turn, and the Y angle below is 85 steps.
    const int x = (1024 - p) / 4;
    const float s = SinTable512(x), c = CosTable512(x);
    MatrixSet(&step, 1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1);
    MultiplyMatrix(&m, &m, &step);
  }
  {
    const float s = SinTable512(a), c = CosTable512(a);
    MatrixSet(&step, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    MultiplyMatrix(&m, &m, &step);
  }
  if (tumble) {
    const int y = (1024 - p) / 6;
    const float s = SinTable512(y), c = CosTable512(y);
    MatrixSet(&step, c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1);
    MultiplyMatrix(&m, &m, &step);
  }
  // Only x and y are scaled; the depth produced by the tumble keeps its size.
  MatrixSet(&step, k, 0, 0, 0, 0, k, 0, 0, 0, 0, 1, 0, halfW, halfH, 0, 1);
  MultiplyMatrix(&m, &m, &step);
  return m;
}

namespace {

void DrawRotateZoomed(CD3DDevice* device, CTextureImage* picture, int p, bool tumble, D3DCOLOR colour) {
  const D3DMATRIX m = RotateZoomMatrix(picture->GetSize(), p, tumble);
  if (tumble) {
    // The X tumble starts almost half a turn away, so the back of the picture can face the viewer
    // and culling would drop it.
    device->SetRenderState(D3DCULL_NONE);
    device->EnableZBuffer(false, false);
  }
  device->SetTextureFilter(0, D3DTEXF_LINEAR, D3DTEXF_LINEAR);
  picture->DrawTransformedImage(&m, 0.0f, 0.0f, colour);
  device->SetTextureFilter(0, D3DTEXF_POINT, D3DTEXF_POINT);
  if (tumble) {
    device->SetRenderState(D3DCULL_CCW);
    device->EnableZBuffer(false, false);
  }
}

}  // namespace

template <bool Tumble, bool Fade>
bool CTransitionRotateZoomInT<Tumble, Fade>::RunIncoming(CD3DDevice* device, CTextureImage* incoming, int progress) {
  if (!device || !incoming) return false;
  if (progress <= 0) return true;
  if (progress >= 1023) return DrawWholePicture(incoming);
  DrawRotateZoomed(device, incoming, progress, Tumble, Fade ? FadeInColour(progress) : 0xFFFFFFFFu);
  return true;
}

template <bool Tumble, bool Fade>
bool CTransitionRotateZoomOutT<Tumble, Fade>::RunOutgoing(CD3DDevice* device, CTextureImage* outgoing, int progress) {
  if (!device || !outgoing) return false;
  if (progress <= 0) return DrawWholePicture(outgoing);
  if (progress >= 1023) return true;
  // At progress 300 this is the pose for p = 724, with alpha 255 - 75 = 180 in the fading variant.
  DrawRotateZoomed(device, outgoing, 1024 - progress, Tumble, Fade ? FadeOutColour(progress) : 0xFFFFFFFFu);
  return true;
}

template class CTransitionRotateZoomInT<false, false>;
template class CTransitionRotateZoomInT<false, true>;
template class CTransitionRotateZoomInT<true, false>;
template class CTransitionRotateZoomInT<true, true>;
template class CTransitionRotateZoomOutT<false, false>;
template class CTransitionRotateZoomOutT<false, true>;
template class CTransitionRotateZoomOutT<true, false>;
template class CTransitionRotateZoomOutT<true, true>;
