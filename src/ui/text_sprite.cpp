#include "ui/text_sprite.h"

#include <algorithm>

#include "foundation/logger.h"
#include "foundation/sjis_string.h"
#include "image/text_image.h"

namespace {

// "―" and "─" in Shift-JIS.
const char kDashBar[] = "\x81\x5C";
const char kDashLine[] = "\x84\x9F";

// Decoration kinds of the joined dash pieces (text_canvas.h).
constexpr int kJoinableKind = 2;
constexpr int kDashFirstKind = 4;
constexpr int kDashMiddleKind = 7;
constexpr int kDashLastKind = 3;

bool IsDash(const CTextPiece* piece) { return piece->text == kDashBar || piece->text == kDashLine; }

bool IsRevealed(const CTextPiece* piece) {
  return piece->state == CTextSprite::kAppearing || piece->state == CTextSprite::kShown;
}

bool IsHiding(const CTextPiece* piece) {
  return piece->state == CTextSprite::kDisappearing || piece->state == CTextSprite::kHidden;
}

}  // namespace

CTextSprite::CTextSprite() : m_pEffectFactory(&m_EmbeddedFactory) {
  m_Font.SetTextColour(0xFFFFFFFFu);
  SetAlpha(256);
}

CTextSprite::~CTextSprite() { Clear(); }

// --- Styles ---

CTextCharStyle* CTextSprite::StyleFor(int line, int index, int flag) {
  for (CTextCharStyle* style : m_Styles)
    if (style->line == line && style->index == index) {
      style->flags |= flag;
      return style;
    }
  CTextCharStyle* style = new CTextCharStyle;
  style->line = line;
  style->index = index;
  style->flags = flag;
  m_Styles.push_back(style);
  return style;
}

const CTextCharStyle* CTextSprite::FindStyle(int line, int index) const {
  for (const CTextCharStyle* style : m_Styles)
    if (style->line == line && style->index == index) return style;
  return nullptr;
}

void CTextSprite::ClearStyles() { DeleteStyles(); }

void CTextSprite::DeleteStyles() {
  for (CTextCharStyle* style : m_Styles) delete style;
  m_Styles.clear();
}

void CTextSprite::SetCharFont(int line, int index, const CFontDesc& font) {
  StyleFor(line, index, CTextCharStyle::kFont)->font = font;
}
void CTextSprite::SetCharQuality(int line, int index, int quality) {
  StyleFor(line, index, CTextCharStyle::kQuality)->quality = quality;
}
void CTextSprite::SetCharDecorationKind(int line, int index, int kind) {
  StyleFor(line, index, CTextCharStyle::kDecorationKind)->decorationKind = kind;
}
void CTextSprite::SetCharShadowOffset(int line, int index, int dx, int dy) {
  StyleFor(line, index, CTextCharStyle::kShadowOffset)->shadowOffset = POINT{dx, dy};
}
void CTextSprite::SetCharEdgeColour(int line, int index, uint32_t colour) {
  StyleFor(line, index, CTextCharStyle::kEdgeColour)->edgeColour = colour;
}
void CTextSprite::SetCharEdgeOpacity(int line, int index, int opacity) {
  StyleFor(line, index, CTextCharStyle::kEdgeOpacity)->edgeOpacity = opacity;
}
void CTextSprite::SetCharAppearEffect(int line, int index, int kind, int duration) {
  CTextCharStyle* style = StyleFor(line, index, CTextCharStyle::kAppearEffect);
  style->appearEffectKind = kind;
  style->appearDuration = duration;
}
void CTextSprite::SetCharDisappearEffect(int line, int index, int kind, int duration) {
  CTextCharStyle* style = StyleFor(line, index, CTextCharStyle::kDisappearEffect);
  style->disappearEffectKind = kind;
  style->disappearDuration = duration;
}
void CTextSprite::SetCharAppearWait(int line, int index, int frames) {
  StyleFor(line, index, CTextCharStyle::kAppearWait)->appearWait = frames;
}
void CTextSprite::SetCharDisappearWait(int line, int index, int frames) {
  StyleFor(line, index, CTextCharStyle::kDisappearWait)->disappearWait = frames;
}

// --- Position and opacity ---

void CTextSprite::SetPosition(int x, int y) {
  m_Position = POINT{x, y};
  for (CTextPiece* piece : m_Pieces) {
    if (piece->appearEffect) piece->appearEffect->SetPosition(x + piece->x, y + piece->y);
    if (piece->disappearEffect) piece->disappearEffect->SetPosition(x + piece->x, y + piece->y);
  }
}

void CTextSprite::SetAlpha(int alpha) {
  m_Alpha = std::clamp(alpha, 0, 255);
  for (CTextPiece* piece : m_Pieces) {
    if (piece->appearEffect) piece->appearEffect->SetAlpha(m_Alpha);
    if (piece->disappearEffect) piece->disappearEffect->SetAlpha(m_Alpha);
  }
}

SIZE CTextSprite::GetExtent() {
  // From the position, so text without pieces measures (0, 0).
  int right = m_Position.x, bottom = m_Position.y;
  for (CTextPiece* piece : m_Pieces) {
    if (!piece->appearEffect) continue;
    const POINT at = piece->appearEffect->GetPosition();
    right = std::max(right, at.x + piece->size.cx);
    bottom = std::max(bottom, at.y + piece->size.cy);
  }
  return SIZE{right - m_Position.x, bottom - m_Position.y};
}

// --- Pieces ---

void CTextSprite::DeletePieces() {
  CTextImageCache* cache = CTextImageCache::GetInstance();
  for (CTextPiece* piece : m_Pieces) {
    m_pEffectFactory->Destroy(piece->appearEffect);
    m_pEffectFactory->Destroy(piece->disappearEffect);
    if (piece->image) cache->Release(piece->image);
    delete piece;
  }
  m_Pieces.clear();
  m_ActiveEffects.clear();
}

void CTextSprite::Clear() {
  HideAll();
  DeletePieces();
  DeleteStyles();
  m_PendingBreaks = 0;
}

void CTextSprite::SetText(const std::string& text) {
  HideAll();
  DeletePieces();
  m_PendingBreaks = 0;
  if (m_MaxLines <= 0) return;
  std::vector<int> heights;
  Layout(text, 0, 0, 0, &heights);
  JoinDashes();
  Place(heights);
  DeleteStyles();
  ReportMissingImages("SetText");
}

void CTextSprite::AppendText(const std::string& text) {
  // The table covers every line of the existing pieces, also those a lowered
  // line limit now leaves out.
  std::vector<int> heights(size_t(GetLineCount()), 0);
  for (const CTextPiece* piece : m_Pieces)
    heights[size_t(piece->line)] = std::max(heights[size_t(piece->line)], piece->size.cy - piece->margin.cy);
  const int line = std::max(0, GetLineCount() + m_PendingBreaks - 1);
  const bool continues = m_PendingBreaks == 0;
  Layout(text, line, continues ? GetLineByteCount(line) : 0, continues ? GetPieceCount(line) : 0, &heights);
  JoinDashes();
  Place(heights);
  DeleteStyles();
  ReportMissingImages("AppendText");
}

void CTextSprite::ReportMissingImages(const char* operation) {
  if (m_MissingImages == 0) return;
  LogPrintf("CTextSprite::%s() 文字画像を作成できません[Count:%d]", operation, m_MissingImages);
  m_MissingImages = 0;
}

void CTextSprite::Layout(const std::string& text, int line, int column, int index, std::vector<int>* heights) {
  const std::string s = RemoveCarriageReturns(text);
  m_PendingBreaks = 0;
  // A start at or past the limit (AppendText after SetMaxLines lowered it)
  // lays out nothing.
  if (line >= m_MaxLines) return;
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    bool wrapped = false;
    if (column >= m_MaxLineBytes) {
      ++line;
      column = 0;
      index = 0;
      wrapped = true;
      if (line >= m_MaxLines) return;
    }
    if (b == '\n') {
      if (!wrapped && ++line >= m_MaxLines) return;
      ++m_PendingBreaks;
      column = 0;
      index = 0;
      ++i;
      continue;
    }
    m_PendingBreaks = 0;
    const size_t length = IsSjisLeadByte(b) ? 2 : 1;
    if (i + length > s.size()) return;

    CTextPiece* piece = new CTextPiece;
    piece->text = s.substr(i, length);
    piece->line = line;
    BuildPiece(piece, FindStyle(line, index));
    m_Pieces.push_back(piece);
    if (size_t(line) >= heights->size()) heights->resize(size_t(line) + 1, 0);
    int& height = (*heights)[size_t(line)];
    height = std::max(height, piece->size.cy - piece->margin.cy);

    column += int(length);
    ++index;
    i += length;
  }
}

void CTextSprite::BuildPiece(CTextPiece* piece, const CTextCharStyle* style) {
  const int flags = style ? style->flags : 0;
  auto has = [flags](int bit) { return (flags & bit) != 0; };
  piece->font = has(CTextCharStyle::kFont) ? style->font : m_Font;
  piece->shadowOffset = has(CTextCharStyle::kShadowOffset) ? style->shadowOffset : m_ShadowOffset;
  piece->edgeColour = has(CTextCharStyle::kEdgeColour) ? style->edgeColour : m_EdgeColour;
  piece->edgeOpacity = has(CTextCharStyle::kEdgeOpacity) ? style->edgeOpacity : m_EdgeOpacity;
  piece->quality = has(CTextCharStyle::kQuality) ? style->quality : m_Quality;
  piece->decorationKind = has(CTextCharStyle::kDecorationKind) ? style->decorationKind : m_DecorationKind;
  piece->appearWait = has(CTextCharStyle::kAppearWait) ? style->appearWait : m_AppearWait;
  piece->disappearWait = has(CTextCharStyle::kDisappearWait) ? style->disappearWait : m_DisappearWait;

  piece->image = CTextImageCache::GetInstance()->Get(KeyOf(*piece, piece->decorationKind));
  if (!piece->image) {
    ++m_MissingImages;
    return;
  }
  piece->size = piece->image->GetSize();
  piece->margin = piece->image->GetMargin();

  const bool ownAppear = has(CTextCharStyle::kAppearEffect), ownDisappear = has(CTextCharStyle::kDisappearEffect);
  piece->appearEffect = m_pEffectFactory->Create(ownAppear ? style->appearEffectKind : m_AppearEffectKind);
  if (piece->appearEffect) {
    piece->appearEffect->SetSource(piece->image);
    piece->appearEffect->SetDuration(ownAppear ? style->appearDuration : m_AppearDuration);
    piece->appearEffect->SetAlpha(m_Alpha);
  }
  piece->disappearEffect = m_pEffectFactory->Create(ownDisappear ? style->disappearEffectKind : m_DisappearEffectKind);
  if (piece->disappearEffect) {
    piece->disappearEffect->SetSource(piece->image);
    piece->disappearEffect->SetDuration(ownDisappear ? style->disappearDuration : m_DisappearDuration);
    piece->disappearEffect->SetAlpha(m_Alpha);
  }
}

CTextImageKey CTextSprite::KeyOf(const CTextPiece& piece, int kind) const {
  CTextImageKey key;
  key.text = piece.text;
  key.font = piece.font;
  key.kind = kind;
  key.quality = piece.quality;
  key.format = D3DFMT_A8R8G8B8;
  key.pool = D3DPOOL_MANAGED;
  key.textColour = piece.font.GetTextColour();
  key.shadowX = piece.shadowOffset.x;
  key.shadowY = piece.shadowOffset.y;
  key.edgeColour = piece.edgeColour;
  key.edgeOpacity = piece.edgeOpacity;
  return key;
}

void CTextSprite::FetchImage(CTextPiece* piece, int kind) {
  CTextImageCache* cache = CTextImageCache::GetInstance();
  if (piece->image) cache->Release(piece->image);
  piece->image = cache->Get(KeyOf(*piece, kind));
  if (!piece->image) {
    ++m_MissingImages;
    piece->size = SIZE{0, 0};
    piece->margin = SIZE{0, 0};
    DropEffects(piece);
    return;
  }
  piece->size = piece->image->GetSize();
  piece->margin = piece->image->GetMargin();
  // A new source hides an effect; one that showed its piece (a dash run that
  // AppendText extends on shown text) goes on showing it.
  for (CAppearEffect* effect : {piece->appearEffect, piece->disappearEffect}) {
    if (!effect) continue;
    const bool visible = effect->IsVisible();
    effect->SetSource(piece->image);
    if (visible) effect->SetShown();
  }
}

void CTextSprite::DropEffects(CTextPiece* piece) {
  for (CAppearEffect** effect : {&piece->appearEffect, &piece->disappearEffect}) {
    if (!*effect) continue;
    m_ActiveEffects.erase(std::remove(m_ActiveEffects.begin(), m_ActiveEffects.end(), *effect),
                          m_ActiveEffects.end());
    m_pEffectFactory->Destroy(*effect);
    *effect = nullptr;
  }
}

void CTextSprite::JoinDashes() {
  const size_t n = m_Pieces.size();
  for (size_t i = 0; i < n; ++i) {
    CTextPiece* piece = m_Pieces[i];
    if (!IsDash(piece)) continue;
    const bool before = i > 0 && IsDash(m_Pieces[i - 1]) && m_Pieces[i - 1]->line == piece->line;
    const bool after = i + 1 < n && IsDash(m_Pieces[i + 1]) && m_Pieces[i + 1]->line == piece->line;
    if ((!before && !after) || !piece->image) continue;
    int kind = piece->decorationKind;
    if (kind == kJoinableKind) {
      kind = before && after ? kDashMiddleKind : after ? kDashFirstKind : kDashLastKind;
      // The first piece is drawn one pixel narrower (kind 4).
      if (kind == kDashFirstKind) piece->advanceAdjust = 1;
    }
    FetchImage(piece, kind);
  }
}

void CTextSprite::Place(const std::vector<int>& heights) {
  auto heightOf = [&heights](int line) { return size_t(line) < heights.size() ? heights[size_t(line)] : 0; };
  int x = 0, top = 0, current = 0;
  for (CTextPiece* piece : m_Pieces) {
    if (piece->line != current) {
      top += heightOf(current) + m_LineInterval;
      x = 0;
      current = piece->line;
    }
    piece->x = x;
    piece->y = top + (heightOf(piece->line) - piece->size.cy);
    if (piece->appearEffect) piece->appearEffect->SetPosition(m_Position.x + piece->x, m_Position.y + piece->y);
    if (piece->disappearEffect)
      piece->disappearEffect->SetPosition(m_Position.x + piece->x, m_Position.y + piece->y);
    x += piece->advanceAdjust + piece->size.cx - piece->margin.cx;
  }
}

// --- Reveal and hide ---

void CTextSprite::Activate(CAppearEffect* effect) {
  if (effect && std::find(m_ActiveEffects.begin(), m_ActiveEffects.end(), effect) == m_ActiveEffects.end())
    m_ActiveEffects.push_back(effect);
}

void CTextSprite::StartAppear() {
  if (m_State == kAppearing) return;
  if (m_State == kDisappearing) HideAll();
  m_State = kAppearing;
  m_NextPiece = m_WaitCounter = m_WaitLength = 0;
  for (size_t i = 0; i < m_Pieces.size(); ++i)
    if (!IsRevealed(m_Pieces[i])) {
      m_NextPiece = int(i);
      break;
    }
  int waiting = -1;
  for (size_t i = 0; i < m_Pieces.size(); ++i) {
    CTextPiece* piece = m_Pieces[i];
    if (IsRevealed(piece)) continue;
    if (piece->appearEffect) {
      piece->appearEffect->SetHidden();
      piece->appearEffect->SetAlpha(m_Alpha);
    }
    if (piece->appearWait == 0) {
      Activate(piece->appearEffect);
      if (piece->appearEffect) piece->appearEffect->Show();
      piece->state = kAppearing;
    } else if (waiting < 0) {
      waiting = int(i);
    }
  }
  if (m_NextPiece == 0 && waiting >= 0) m_NextPiece = waiting;
  Update();
}

void CTextSprite::StartDisappear() {
  if (m_State == kDisappearing || m_State == kHidden) return;
  if (m_State == kAppearing) ShowAll();
  m_State = kDisappearing;
  m_NextPiece = m_WaitCounter = m_WaitLength = 0;
  m_ActiveEffects.clear();
  for (size_t i = 0; i < m_Pieces.size(); ++i)
    if (!IsHiding(m_Pieces[i])) {
      m_NextPiece = int(i);
      break;
    }
  int waiting = -1;
  for (size_t i = 0; i < m_Pieces.size(); ++i) {
    CTextPiece* piece = m_Pieces[i];
    if (piece->disappearEffect) {
      piece->disappearEffect->SetShown();
      piece->disappearEffect->SetAlpha(m_Alpha);
      Activate(piece->disappearEffect);
    }
    if (piece->disappearWait == 0) {
      if (piece->disappearEffect) piece->disappearEffect->Hide();
      piece->state = kDisappearing;
    } else if (waiting < 0) {
      waiting = int(i);
    }
  }
  if (m_NextPiece == 0 && waiting >= 0) m_NextPiece = waiting;
  Update();
}

void CTextSprite::ShowAll() {
  if (m_State == kShown) return;
  m_State = kShown;
  m_NextPiece = m_WaitCounter = m_WaitLength = 0;
  m_ActiveEffects.clear();
  for (CTextPiece* piece : m_Pieces) {
    if (piece->appearEffect) {
      piece->appearEffect->SetAlpha(m_Alpha);
      piece->appearEffect->SetShown();
      Activate(piece->appearEffect);
    }
    piece->state = kShown;
  }
}

void CTextSprite::HideAll() {
  if (m_State == kHidden) return;
  m_State = kHidden;
  m_NextPiece = m_WaitCounter = m_WaitLength = 0;
  m_ActiveEffects.clear();
  for (CTextPiece* piece : m_Pieces) piece->state = kHidden;
}

bool CTextSprite::AnyAnimating(bool appear) {
  for (CTextPiece* piece : m_Pieces) {
    CAppearEffect* effect = appear ? piece->appearEffect : piece->disappearEffect;
    if (effect && effect->IsAnimating()) return true;
  }
  return false;
}

void CTextSprite::Step(bool appear) {
  m_WaitLength = 0;
  const int count = int(m_Pieces.size());
  while (m_NextPiece >= 0 && m_NextPiece < count) {
    CTextPiece* piece = m_Pieces[size_t(m_NextPiece)];
    m_WaitLength = appear ? piece->appearWait : piece->disappearWait;
    ++m_NextPiece;
    if (m_WaitLength == 0 || (appear ? IsRevealed(piece) : IsHiding(piece))) continue;
    CAppearEffect* effect = appear ? piece->appearEffect : piece->disappearEffect;
    if (appear) {
      Activate(effect);
      if (effect) effect->Show();
      piece->state = kAppearing;
    } else {
      if (effect) effect->Hide();
      piece->state = kDisappearing;
    }
    break;
  }
  if (m_NextPiece >= count) {
    m_WaitCounter = -1;
    return;
  }
  // A negative wait counts as one frame instead of stalling the reveal.
  if (++m_WaitCounter >= m_WaitLength) m_WaitCounter = 0;
}

void CTextSprite::Update() {
  if (m_State == kAppearing || m_State == kDisappearing) {
    const bool appear = m_State == kAppearing;
    if (m_WaitCounter == -1) {
      if (!AnyAnimating(appear)) appear ? ShowAll() : HideAll();
    } else if (m_WaitCounter == 0) {
      Step(appear);
    } else if (++m_WaitCounter >= m_WaitLength) {
      m_WaitCounter = 0;
    }
  }
  for (size_t i = 0; i < m_ActiveEffects.size(); ++i) m_ActiveEffects[i]->Update();
}

void CTextSprite::Draw() {
  if (m_State == kHidden) return;
  for (size_t i = 0; i < m_ActiveEffects.size(); ++i) m_ActiveEffects[i]->Draw();
}

// --- Queries ---

CTextPiece* CTextSprite::FindPiece(int line, int index) {
  int at = 0;
  for (CTextPiece* piece : m_Pieces)
    if (piece->line == line && at++ == index) return piece;
  return nullptr;
}

const CTextPiece* CTextSprite::GetPiece(int line, int index) const {
  return const_cast<CTextSprite*>(this)->FindPiece(line, index);
}

bool CTextSprite::GetPiecePosition(int line, int index, POINT* position) {
  const CTextPiece* piece = FindPiece(line, index);
  *position = piece ? POINT{m_Position.x + piece->x, m_Position.y + piece->y} : POINT{0, 0};
  return piece != nullptr;
}

bool CTextSprite::GetPieceSize(int line, int index, SIZE* size) {
  const CTextPiece* piece = FindPiece(line, index);
  *size = piece ? piece->size : SIZE{0, 0};
  return piece != nullptr;
}

bool CTextSprite::GetPieceMargin(int line, int index, SIZE* margin) {
  const CTextPiece* piece = FindPiece(line, index);
  *margin = piece ? piece->margin : SIZE{0, 0};
  return piece != nullptr;
}

bool CTextSprite::GetPieceText(int line, int index, std::string* text) {
  text->clear();
  const CTextPiece* piece = FindPiece(line, index);
  if (piece) *text = piece->text;
  return piece != nullptr;
}

int CTextSprite::GetLineCount() {
  int count = 0;
  for (const CTextPiece* piece : m_Pieces) count = std::max(count, piece->line + 1);
  return count;
}

int CTextSprite::GetPieceCount(int line) {
  int count = 0;
  for (const CTextPiece* piece : m_Pieces) count += piece->line == line;
  return count;
}

int CTextSprite::GetLineByteCount(int line) {
  int bytes = 0;
  for (const CTextPiece* piece : m_Pieces)
    if (piece->line == line) bytes += int(piece->text.size());
  return bytes;
}

void CTextSprite::SetEffectFactory(IAppearEffectFactory* factory) {
  m_pEffectFactory = factory ? factory : &m_EmbeddedFactory;
}
