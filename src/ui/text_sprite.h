// CTextSprite: one message on the screen. A Shift-JIS text is laid out into
// at most GetMaxLines lines of GetMaxLineBytes bytes, one piece per character;
// each piece shows a text image of the process's CTextImageCache (A8R8G8B8,
// managed) through its own appear and disappear effect, made by the sprite's
// effect factory. The text is revealed piece by piece with a wait after each,
// completed at once (ShowAll), and hidden the same way.
//
// Layout (SetText, and AppendText behind the existing pieces):
// - Carriage returns are removed. A character starts at a byte; a lead byte
//   makes it two bytes. When the byte column has reached the line length
//   the character wraps to the next line; a line feed moves to the next line
//   unless that very character wrapped. Reaching line GetMaxLines stops the
//   layout: the rest is dropped without notice. A lead byte as the text's
//   last byte also stops it. Only the byte count decides a wrap: a two-byte
//   character starting in the last column stays on its line.
// - A piece's image is asked with the piece's font (its text colour in the
//   key), decoration kind, quality, shadow offset, edge colour and opacity.
//   A piece the cache cannot render keeps its line and index but has size 0,
//   no image and no effects: it draws nothing, the pieces after it close up;
//   one log line per layout counts such pieces.
// - A line is as high as its tallest (image height - margin y); the images of
//   a line share its bottom edge. Lines are GetLineInterval apart; a line
//   without pieces takes no room. Each piece advances the next by
//   (image width - margin x), plus one after the first piece of a dash run.
// - Dash runs: adjacent "―" or "─" pieces on one line of decoration kind 2
//   take kinds 4 (first), 7 (middle) and 3 (last), so their edges read as
//   one stroke. A piece keeps the kind it was laid out with, so a run that
//   AppendText extends is joined again; a dash that was showing goes on
//   showing with its new image.
// - Character styles (SetChar*) address (line, index within the line) and act
//   on the next SetText or AppendText only.
// The line-height table holds every line of the existing pieces and the lines
// the new text can reach below GetMaxLines, so lowering the limit after a
// layout is safe and a huge limit allocates nothing extra.
//
// Reveal (state 0 hidden, 1 appearing, 2 shown, 3 disappearing): StartAppear
// shows the pieces with wait 0 at once and then one piece per wait of the
// piece before; the sprite is shown once the last has been revealed and no
// effect animates. StartDisappear does the same with the disappear settings.
// A wait below 1 after a revealed piece counts as one frame. Update and Draw
// run the effects of the current direction in the order they started.
//
// Window thread only; no lock. Images go back to the cache and effects to the
// factory that is set when the pieces are deleted (SetText, Clear, the
// destructor): change the factory only while there are no pieces.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/stage_object.h"
#include "image/font.h"
#include "ui/appear_effect.h"
#include "ui/appear_effect_kinds.h"

class CTextImage;
struct CTextImageKey;

// One laid-out character.
struct CTextPiece {
  std::string text;
  int32_t line = 0;
  int32_t x = 0, y = 0;
  int32_t advanceAdjust = 0;
  int32_t appearWait = 0, disappearWait = 0;
  CTextImage* image = nullptr;
  CFontDesc font;
  int32_t quality = 2, decorationKind = 2;
  uint32_t edgeColour = 0;
  POINT shadowOffset{0, 0};
  int32_t edgeOpacity = 0;
  SIZE size{0, 0};
  SIZE margin{0, 0};
  CAppearEffect* appearEffect = nullptr;
  CAppearEffect* disappearEffect = nullptr;
  int32_t state = 0;
};

// Overrides of one character for the next layout.
struct CTextCharStyle {
  enum Flag {
    kFont = 0x1,
    kAppearEffect = 0x2,
    kDisappearEffect = 0x4,
    kQuality = 0x10,
    kShadowOffset = 0x20,
    kEdgeColour = 0x40,
    kEdgeOpacity = 0x80,
    kAppearWait = 0x100,
    kDisappearWait = 0x200,
    kDecorationKind = 0x400,
  };
  int32_t line = 0, index = 0;
  int32_t flags = 0;
  CFontDesc font;
  int32_t appearEffectKind = 0, appearDuration = 0;
  int32_t disappearEffectKind = 0, disappearDuration = 0;
  int32_t appearWait = 0, disappearWait = 0;
  int32_t quality = 2, decorationKind = 2;
  POINT shadowOffset{0, 0};
  uint32_t edgeColour = 0;
  int32_t edgeOpacity = 0;
};

class CTextSprite : public CStageObject {
 public:
  enum State { kHidden = 0, kAppearing = 1, kShown = 2, kDisappearing = 3 };

  // No text, hidden; white text in the font's defaults, quality 2, kind 2,
  // edge 0xFF000000 at 255, shadow (2, 2), line interval 4, 40 bytes a line,
  // 3 lines, plain effects of duration 0, appear wait 1, disappear wait 0.
  CTextSprite();
  // Clears: every image back to the cache, every effect to the factory.
  ~CTextSprite() override;
  CTextSprite(const CTextSprite&) = delete;
  CTextSprite& operator=(const CTextSprite&) = delete;

  void Start() override {}
  void Update() override;
  // The running effects in the order they started; nothing while hidden.
  void Draw() override;
  void Restore() override {}
  void Pause() override {}
  void Resume() override {}
  void End() override {}

  virtual void SetQuality(int quality) { m_Quality = quality; }
  virtual void SetDecorationKind(int kind) { m_DecorationKind = kind; }
  virtual void SetTextColour(uint32_t colour) { m_Font.SetTextColour(colour); }
  virtual void SetShadowOffset(int dx, int dy) { m_ShadowOffset = POINT{dx, dy}; }
  virtual void SetEdgeColour(uint32_t colour) { m_EdgeColour = colour; }
  virtual void SetEdgeOpacity(int opacity) { m_EdgeOpacity = opacity; }
  // Stored and reported only.
  virtual void SetCharInterval(int pixels) { m_CharInterval = pixels; }
  virtual void SetLineInterval(int pixels) { m_LineInterval = pixels; }
  virtual void SetMaxLineBytes(int bytes) { m_MaxLineBytes = bytes; }
  // 0 or less: SetText lays out nothing.
  virtual void SetMaxLines(int lines) { m_MaxLines = lines; }
  virtual void SetAppearEffect(int kind) { m_AppearEffectKind = kind; }
  virtual void SetDisappearEffect(int kind) { m_DisappearEffectKind = kind; }
  virtual void SetAppearDuration(int frames) { m_AppearDuration = frames; }
  virtual void SetDisappearDuration(int frames) { m_DisappearDuration = frames; }
  // Taken by the pieces of the next layout.
  virtual void SetAppearWait(int frames) { m_AppearWait = frames; }
  virtual void SetDisappearWait(int frames) { m_DisappearWait = frames; }

  virtual int GetQuality() { return m_Quality; }
  virtual int GetDecorationKind() { return m_DecorationKind; }
  virtual uint32_t GetTextColour() { return m_Font.GetTextColour(); }
  virtual POINT GetShadowOffset() { return m_ShadowOffset; }
  virtual uint32_t GetEdgeColour() { return m_EdgeColour; }
  virtual int GetEdgeOpacity() { return m_EdgeOpacity; }
  virtual int GetCharInterval() { return m_CharInterval; }
  virtual int GetLineInterval() { return m_LineInterval; }
  virtual int GetMaxLineBytes() { return m_MaxLineBytes; }
  virtual int GetMaxLines() { return m_MaxLines; }
  // The pieces' font (set its size and face here); its text colour is the
  // sprite's.
  virtual CFontDesc& GetFont() { return m_Font; }

  virtual void ClearStyles();
  virtual void SetCharFont(int line, int index, const CFontDesc& font);
  virtual void SetCharQuality(int line, int index, int quality);
  virtual void SetCharDecorationKind(int line, int index, int kind);
  virtual void SetCharShadowOffset(int line, int index, int dx, int dy);
  virtual void SetCharEdgeColour(int line, int index, uint32_t colour);
  virtual void SetCharEdgeOpacity(int line, int index, int opacity);
  virtual void SetCharAppearEffect(int line, int index, int kind, int duration);
  virtual void SetCharDisappearEffect(int line, int index, int kind, int duration);
  virtual void SetCharAppearWait(int line, int index, int frames);
  virtual void SetCharDisappearWait(int line, int index, int frames);

  // Moves every piece's effects along.
  virtual void SetPosition(int x, int y);
  // Clamped to 0..255 and given to every effect.
  virtual void SetAlpha(int alpha);
  virtual POINT GetPosition() { return m_Position; }
  virtual int GetAlpha() { return m_Alpha; }
  // Width and height of the laid-out text from the position; (0, 0) without
  // pieces that draw.
  virtual SIZE GetExtent();

  // HideAll, then every piece and style is deleted.
  virtual void Clear();
  // Replaces the text: HideAll, the old pieces deleted, the new text laid out
  // hidden, the styles deleted.
  virtual void SetText(const std::string& text);
  // Lays out more text behind the existing pieces (continuing their last
  // line unless the text ended in line feeds); nothing is hidden.
  virtual void AppendText(const std::string& text);

  virtual void StartAppear();
  virtual void StartDisappear();
  virtual void ShowAll();
  virtual void HideAll();

  virtual bool IsVisible() { return m_State != kHidden; }
  virtual bool IsAnimating() { return m_State == kAppearing || m_State == kDisappearing; }
  virtual bool IsAppearing() { return m_State == kAppearing; }
  virtual bool IsDisappearing() { return m_State == kDisappearing; }

  // By (line, index within the line); false with (0, 0) or "" when there is
  // no such piece. The position is on the screen.
  virtual bool GetPiecePosition(int line, int index, POINT* position);
  virtual bool GetPieceSize(int line, int index, SIZE* size);
  virtual bool GetPieceMargin(int line, int index, SIZE* margin);
  virtual bool GetPieceText(int line, int index, std::string* text);
  // Largest line of any piece + 1; 0 without pieces.
  virtual int GetLineCount();
  virtual int GetPieceCount(int line);
  // The bytes of the line's pieces.
  virtual int GetLineByteCount(int line);

  // Null sets the embedded factory back.
  virtual void SetEffectFactory(IAppearEffectFactory* factory);
  virtual IAppearEffectFactory* GetEffectFactory() { return m_pEffectFactory; }

  int GetState() const { return m_State; }
  // The piece at (line, index), or null; for tests and tools.
  const CTextPiece* GetPiece(int line, int index) const;
  size_t GetActiveEffectCount() const { return m_ActiveEffects.size(); }

 private:
  CTextCharStyle* StyleFor(int line, int index, int flag);
  const CTextCharStyle* FindStyle(int line, int index) const;
  CTextPiece* FindPiece(int line, int index);
  void DeletePieces();
  void DeleteStyles();
  // Lays the text out from (line, column, index) into new pieces, growing the
  // line-height table as lines are reached.
  void Layout(const std::string& text, int line, int column, int index, std::vector<int>* heights);
  void BuildPiece(CTextPiece* piece, const CTextCharStyle* style);
  CTextImageKey KeyOf(const CTextPiece& piece, int kind) const;
  // Gives the piece the image of its key at this kind; sizes and effects
  // follow, and a piece without an image loses its effects.
  void FetchImage(CTextPiece* piece, int kind);
  void DropEffects(CTextPiece* piece);
  // One log line for the pieces of a layout that got no image.
  void ReportMissingImages(const char* operation);
  void JoinDashes();
  void Place(const std::vector<int>& heights);
  void Activate(CAppearEffect* effect);
  // The next piece to reveal or hide after the wait; appear selects the
  // direction.
  void Step(bool appear);
  bool AnyAnimating(bool appear);

  IAppearEffectFactory* m_pEffectFactory;
  CAppearEffectFactory m_EmbeddedFactory;
  std::vector<CAppearEffect*> m_ActiveEffects;
  std::vector<CTextPiece*> m_Pieces;
  std::vector<CTextCharStyle*> m_Styles;
  int32_t m_PendingBreaks = 0;
  POINT m_Position{0, 0};
  int32_t m_Alpha = 255;
  CFontDesc m_Font;
  int32_t m_Quality = 2;
  int32_t m_DecorationKind = 2;
  uint32_t m_EdgeColour = 0xFF000000u;
  POINT m_ShadowOffset{2, 2};
  int32_t m_EdgeOpacity = 255;
  int32_t m_CharInterval = 0;
  int32_t m_LineInterval = 4;
  int32_t m_MaxLineBytes = 40;
  int32_t m_MaxLines = 3;
  int32_t m_AppearEffectKind = 0;
  int32_t m_DisappearEffectKind = 0;
  int32_t m_AppearDuration = 0;
  int32_t m_DisappearDuration = 0;
  int32_t m_AppearWait = 1;
  int32_t m_DisappearWait = 0;
  int32_t m_State = kHidden;
  int32_t m_NextPiece = 0;
  int32_t m_WaitCounter = 0;
  int32_t m_WaitLength = 0;
  int32_t m_MissingImages = 0;
};
