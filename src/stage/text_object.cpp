/*
 * Renders a string into a picture held by the inner image object, and can do so again after a
 * device reset. Create draws the text through a temporary CTextImage, copies the pixels over and
 * then stores its arguments in the members. Restore reads the inner image's placement, feeds the
 * stored arguments back to Create and puts the placement back.
 */
#include "stage/text_object.h"

#include "image/text_image.h"

namespace {
constexpr int kTextQuality = 2;
}  // namespace

CTextObject::~CTextObject() { m_Inner.Release(); }

bool CTextObject::Create(const std::string& text, uint32_t textColour, uint32_t decorationColour, int decorationKind,
                         int faceIndex, int fontWidth, int fontHeight) {
  m_Inner.Release();
  m_Inner.SetConfig(GetConfig());
  m_Inner.SetOwner(GetOwner());
  CTextImage rendered;
  rendered.SetRegisterFlag(false);  // a temporary: the inner picture is what stays
  rendered.SetTextColour(textColour);
  rendered.SetEdgeColour(decorationColour);
  rendered.GetFontDesc().SetFaceByIndex(faceIndex);
  rendered.GetFontDesc().SetSize(fontHeight, fontWidth);
  // The old picture is already released here, so a failed render does not leave the previous text
  // showing.
  if (!rendered.Render(text, decorationKind, kTextQuality, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED)) return false;
  const SIZE size = rendered.GetSize();
  if (!m_Inner.CreateEmpty(size.cx, size.cy, 0xFF000000u)) return false;
  m_Inner.GetPicture()->CopyFromTextureImage(&rendered, 0, 0, 0, 0, size.cx, size.cy);
  // Stored only once the picture exists: after a failed call the members still describe the last
  // text that was made.
  m_Text = text;
  m_TextColour = textColour;
  m_DecorationColour = decorationColour;
  m_DecorationKind = decorationKind;
  m_FaceIndex = faceIndex;
  m_FontWidth = fontWidth;
  m_FontHeight = fontHeight;
  return true;
}

void CTextObject::Restore() {
  if (!m_Inner.IsLoaded()) return;
  // Create puts the inner image's properties back to their defaults; the
  // layer keeps the ones it had before the reset.
  const POINT pos = m_Inner.GetPos();
  float sx = 1.0f, sy = 1.0f;
  POINT scaleCentre{0, 0}, rotateCentre{0, 0};
  int angle = 0;
  m_Inner.GetScale(&sx, &sy, &scaleCentre);
  m_Inner.GetRotate(&angle, &rotateCentre);
  const D3DMATRIX matrix = m_Inner.GetMatrix();
  const int bright = m_Inner.GetBright(), blur = m_Inner.GetBlur();
  // Create assigns m_Text from its argument, so it gets a copy and not the member itself.
  const std::string text = m_Text;
  if (!Create(text, m_TextColour, m_DecorationColour, m_DecorationKind, m_FaceIndex, m_FontWidth, m_FontHeight)) return;
  m_Inner.SetPos(pos.x, pos.y);
  m_Inner.SetScale(sx, sy, scaleCentre.x, scaleCentre.y);
  m_Inner.SetRotate(angle, rotateCentre.x, rotateCentre.y);
  m_Inner.SetMatrix(matrix);
  m_Inner.SetBright(bright);
  m_Inner.SetBlur(blur);
}
