/*
 * Runs a yes/no question as a small state machine. Open loads the pictures and starts the scale
 * and alpha interpolators, Update steps them and moves opening to open or closing to hidden, and
 * Draw reads them while either animation runs. UpdateInput hands the pointer to the buttons, so it
 * belongs before Update, which turns a pushed button into m_Result. With confirmations off, both
 * animated states are skipped.
 */
#include "scenes/game/confirm_dialog.h"

#include "d3d/d3d_device.h"
#include "d3d/direct3d8.h"
#include "foundation/matrix.h"
#include "game/game_main.h"
#include "image/texture_draw.h"

namespace {

const int kConfigConfirm = 14;
const int kKindCount = 3;

struct KindPictures {
  const char* plate;
  const char* yes;
  const char* no;
};

const KindPictures kPictures[kKindCount] = {
    {"obj\\c_010_001.bmp", "obj\\s_000_001.bmp", "obj\\s_000_003.bmp"},
    {"obj\\c_010_000.bmp", "obj\\s_000_000.bmp", "obj\\s_000_003.bmp"},
    {"obj\\c_010_002.bmp", "obj\\s_000_002.bmp", "obj\\s_000_003.bmp"},
};

// One column of five cells: normal, over, held, held-over, disabled.
const int kColumnCells[10] = {0, 0, 0, 1, 0, 2, 0, 3, 0, 4};

}  // namespace

CConfirmDialog::CConfirmDialog(CGameMain* owner) : m_pOwner(owner) {}

bool CConfirmDialog::ConfirmationsOn() const {
  // A null owner counts as confirmations on, so the question is then shown and must be answered.
  return !m_pOwner || m_pOwner->m_SystemData.ConfigData[kConfigConfirm] != 0;
}

void CConfirmDialog::Open(int kind) {
  // A call while closing is accepted: it starts a new question with its own zoom and no answer.
  if (m_State == kOpening || m_State == kOpen) return;
  if (kind < 0 || kind >= kKindCount) kind = kQuitGame;
  m_State = kOpening;
  m_Result = -1;
  m_Kind = kind;
  // The scale is held in thousandths: Draw multiplies it by 0.001, so 500 is half size.
  m_Scale.Set(500, 1000, -kAnimFrames);
  m_Alpha.Set(0, 255, kAnimFrames);

  const KindPictures& pictures = kPictures[kind];
  m_Plate.Release();
  m_Plate.LoadFromFile(pictures.plate, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false);
  const char* buttonFiles[2] = {pictures.yes, pictures.no};
  const int buttonY[2] = {kYesY, kNoY};
  for (int i = 0; i < 2; ++i) {
    m_ButtonImages[i].Release();
    m_Buttons[i].Reset();
    if (m_ButtonImages[i].LoadFromFile(buttonFiles[i], D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false))
      m_Buttons[i].Create(&m_ButtonImages[i], 1, 5, kColumnCells);
    m_Buttons[i].SetAutoRepeat(false);
    m_Buttons[i].SetEnablePushUp(false);
    m_Buttons[i].SetPos(kButtonX, buttonY[i]);
  }
  // This must follow the loop, which resets the buttons. Setting the result here also keeps Update
  // from playing the decide sound, since it acts only while m_Result is -1.
  if (!ConfirmationsOn()) {
    m_Buttons[0].PushDown();
    m_Buttons[1].Disable();
    m_State = kOpen;
    m_Result = 0;
  }
}

void CConfirmDialog::Close() {
  if (m_State == kClosing || m_State == kHidden) return;
  m_State = kClosing;
  m_Scale.Set(1000, 500, kAnimFrames);
  m_Alpha.Set(255, 0, kAnimFrames);
  if (!ConfirmationsOn()) {
    m_State = kHidden;
    for (CAnimatedButton& button : m_Buttons) button.PushUp();
  }
}

void CConfirmDialog::UpdateInput(int x, int y, bool press) {
  if (m_State != kOpen) return;
  for (CAnimatedButton& button : m_Buttons) {
    if (m_Result == -1)
      button.UpdateInput(x, y, press);
    else
      button.UpdateInput(-9999, -9999, false);
  }
}

void CConfirmDialog::Update() {
  for (int i = 0; i < 2; ++i) {
    CAnimatedButton& button = m_Buttons[i];
    button.UpdateRepeat();
    if (button.IsIntersectMouseFirst() && m_pOwner) m_pOwner->PlayCursorSound();
    // The first answer stands until the next Open. If both buttons are down in one frame, index 0
    // (yes) wins.
    if (button.IsPushDown() && m_Result == -1) {
      if (m_pOwner) m_pOwner->PlayDecideSound();
      m_Result = i;
    }
  }
  if (m_State != kOpening && m_State != kClosing) return;
  m_Scale.StepForward();
  m_Alpha.StepForward();
  if (!m_Scale.IsAtEnd() || !m_Alpha.IsAtEnd()) return;
  if (m_State == kOpening) {
    m_State = kOpen;
  } else {
    m_State = kHidden;
    for (CAnimatedButton& button : m_Buttons) button.PushUp();
  }
}

void CConfirmDialog::Draw() {
  if (!ConfirmationsOn() || m_State == kHidden) return;
  CD3DDevice* device = GetD3DDevice();
  if (!device) return;
  UINT w = 0, h = 0;
  device->GetBackBufferSize(&w, &h);
  if (m_State == kOpen) {
    DrawColouredRect(device, 0.0f, 0.0f, float(w), float(h), D3DCOLOR(kDimAlpha) << 24);
    m_Plate.DrawImage(float(kPlateX), float(kPlateY), 0xFFFFFFFFu);
    for (CAnimatedButton& button : m_Buttons) button.Draw(0xFFFFFFFFu);
    return;
  }
  const int a = m_Alpha.GetValue();
  const float s = float(m_Scale.GetValue()) * 0.001f;
  D3DMATRIX zoom;
  MatrixCentreZoom(&zoom, w, h, s);
  // The dimming follows the fade: alpha 128 gives 128 * 160 / 255 = 80, and 255 gives 160, the
  // same as in the open state, so nothing jumps when the zoom ends.
  DrawColouredRect(device, 0.0f, 0.0f, float(w), float(h), D3DCOLOR(a * kDimAlpha / 255) << 24);
  const D3DCOLOR colour = D3DCOLOR(a) << 24 | 0xFFFFFFu;
  device->SetTextureFilter(0, D3DTEXF_LINEAR, D3DTEXF_LINEAR);
  D3DMATRIX place, m;
  MatrixTranslation(&place, float(kPlateX), float(kPlateY), 0.0f);
  // Placing comes before zooming so that the offset shrinks too: on an 800-wide screen at half
  // size the plate's left edge goes from 144 to 400 - 256 / 2 = 272.
  MultiplyMatrix(&m, &place, &zoom);
  m_Plate.DrawTransformedImage(&m, 0.0f, 0.0f, colour);
  for (CAnimatedButton& button : m_Buttons) {
    const POINT at = button.GetPos();
    const RECT hit = button.GetHitRect();
    // The matrix already holds the button's position, so it is drawn from the origin to avoid
    // adding the position twice. The hit rectangle is put back last, after SetPos, so hit testing
    // stays as it was.
    button.SetPos(0, 0);
    MatrixTranslation(&place, float(at.x), float(at.y), 0.0f);
    MultiplyMatrix(&m, &place, &zoom);
    button.DrawWithMatrix(colour, &m);
    button.SetPos(at.x, at.y);
    button.SetHitRect(hit.left, hit.top, hit.right, hit.bottom);
  }
  device->SetTextureFilter(0, D3DTEXF_POINT, D3DTEXF_POINT);
}

void CConfirmDialog::Restore() {
  for (CAnimatedButton& button : m_Buttons) button.Recreate();
}
