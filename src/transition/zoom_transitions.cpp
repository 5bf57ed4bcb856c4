/*
 * Scales pictures about a centre point for the zoom transitions, and supplies the sine and cosine
 * helpers that the triangle transitions use too. Each run turns progress into a table angle, the
 * angle into a scale, and ZoomAboutCentre turns that into the matrix for the draw. The
 * single-picture runs go through DrawZoomed, while CTransitionZoom3 sets its own filter and draws
 * both pictures itself.
 */
#include "transition/zoom_transitions.h"

#include "foundation/matrix.h"
#include "foundation/sine_table.h"

float SinTable512(int angle) { return float(FixedSin(angle)) / 65536.0f; }
float CosTable512(int angle) { return SinTable512(angle + 128); }

// The centre stays put and the rest moves in proportion: at width 640 and s = 0.5, x = 0 lands on
// 160.
D3DMATRIX ZoomAboutCentre(SIZE size, float s) {
  const float cx = float(size.cx) / 2.0f, cy = float(size.cy) / 2.0f;
  D3DMATRIX toOrigin, scale, back, m;
  MatrixSet(&toOrigin, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -cx, -cy, 0, 1);
  MatrixSet(&scale, s, 0, 0, 0, 0, s, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  MatrixSet(&back, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, cx, cy, 0, 1);
  MultiplyMatrix(&m, &toOrigin, &scale);
  MultiplyMatrix(&m, &m, &back);
  return m;
}

namespace {

void DrawZoomed(CD3DDevice* device, CTextureImage* picture, float s, D3DCOLOR colour) {
  D3DMATRIX m = ZoomAboutCentre(picture->GetSize(), s);
  device->SetTextureFilter(0, D3DTEXF_POINT, D3DTEXF_POINT);
  picture->DrawTransformedImage(&m, 0.0f, 0.0f, colour);
  device->SetTextureFilter(0, D3DTEXF_POINT, D3DTEXF_POINT);
}

}  // namespace

template <bool Fade>
bool CTransitionZoomInT<Fade>::RunIncoming(CD3DDevice* device, CTextureImage* incoming, int progress) {
  if (!device || !incoming) return false;
  if (progress <= 0) return true;
  if (progress > 1022) return DrawWholePicture(incoming);
  // The angle covers 0 to 127, the rising quarter of the sine, so growth is quick at first and
  // eases out near full size. For progress 1 to 7 the division gives 0, and the picture has no
  // extent yet.
  DrawZoomed(device, incoming, SinTable512(progress / 8), Fade ? FadeInColour(progress) : 0xFFFFFFFFu);
  return true;
}

template <bool Fade>
bool CTransitionZoomOutT<Fade>::RunOutgoing(CD3DDevice* device, CTextureImage* outgoing, int progress) {
  if (!device || !outgoing) return false;
  if (progress < 1) return DrawWholePicture(outgoing);
  if (progress >= 1023) return true;
  DrawZoomed(device, outgoing, SinTable512((1024 - progress) / 8), Fade ? FadeOutColour(progress) : 0xFFFFFFFFu);
  return true;
}

bool CTransitionZoom3::RunBoth(CD3DDevice* device, CTextureImage* outgoing, CTextureImage* incoming, int progress) {
  if (!device || !outgoing || !incoming) return false;
  if (progress < 1) return DrawWholePicture(outgoing);
  if (progress > 1022) return DrawWholePicture(incoming);
  const float sOut = 1.0f + 0.5f * SinTable512(progress / 8);
  // Adding 128 turns the sine into a cosine: the scale falls from about 1.49 at progress 1 to 1.0
  // at 1022, where the whole picture follows without a jump. Meanwhile sOut grows from 1.0 to
  // nearly 1.5.
  const float sIn = 1.5f - 0.5f * SinTable512((1024 - progress) / 8 + 128);
  // Both pictures scale about the incoming picture's centre.
  SIZE size = incoming->GetSize();
  D3DMATRIX mOut = ZoomAboutCentre(size, sOut), mIn = ZoomAboutCentre(size, sIn);
  device->SetTextureFilter(0, D3DTEXF_LINEAR, D3DTEXF_LINEAR);
  outgoing->DrawTransformedImage(&mOut, 0.0f, 0.0f, 0xFFFFFFFFu);
  incoming->DrawTransformedImage(&mIn, 0.0f, 0.0f, FadeInColour(progress));
  // Puts point sampling back, so the linear filter does not carry over to later draws.
  device->SetTextureFilter(0, D3DTEXF_POINT, D3DTEXF_POINT);
  return true;
}

template class CTransitionZoomInT<false>;
template class CTransitionZoomInT<true>;
template class CTransitionZoomOutT<false>;
template class CTransitionZoomOutT<true>;
