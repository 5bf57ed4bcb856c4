// The message text sprite: its layout table (wraps, line feeds, the line
// limit, dash runs, character styles), the places of its pieces against a
// plain model, pieces without an image, the line limit lowered before an
// append, the reveal and hide frame by frame, and a revealed message drawn on
// the software device (written as PNG where UI_FRAME_PNG says).
#include "ui/text_sprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "image/text_image.h"
#include "foundation/sjis_string.h"
#include "support/log_capture.h"
#include "ui_fixture.h"

namespace {

// Makes the factory's effects and keeps count of the live ones and the kinds
// and durations asked.
class CountingFactory : public IAppearEffectFactory {
 public:
  CAppearEffect* Create(int kind) override {
    CAppearEffect* e = m_Inner.Create(kind);
    live.insert(e);
    kinds.push_back(kind);
    return e;
  }
  void Destroy(CAppearEffect* e) override {
    if (!e) return;
    EXPECT_EQ(live.erase(e), 1u) << "an effect this factory did not make";
    m_Inner.Destroy(e);
  }
  std::set<CAppearEffect*> live;
  std::vector<int> kinds;

 private:
  CAppearEffectFactory m_Inner;
};

class TextSprites : public UiOnDevice {
 protected:
  void SetUp() override {
    UiOnDevice::SetUp();
    CTextImageCache::GetInstance()->Clear();
  }
  void TearDown() override {
    CTextImageCache::GetInstance()->Clear();
    UiOnDevice::TearDown();
  }
  // Pieces per line, lines 0 .. count - 1.
  static std::vector<int> PiecesPerLine(CTextSprite& s) {
    std::vector<int> out;
    for (int line = 0; line < s.GetLineCount(); ++line) out.push_back(s.GetPieceCount(line));
    return out;
  }
  // The states of every piece in text order, as digits.
  static std::string States(CTextSprite& s) {
    std::string out;
    for (int line = 0; line < s.GetLineCount(); ++line)
      for (int i = 0; i < s.GetPieceCount(line); ++i) out += char('0' + s.GetPiece(line, i)->state);
    return out;
  }
};

std::string Repeat(const std::string& unit, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += unit;
  return s;
}

TEST_F(TextSprites, LaysTextOutIntoLinesByBytes) {
  struct Case {
    const char* name;
    std::string text;
    int maxLines;
    std::vector<int> pieces;  // per line
    std::vector<int> bytes;   // per line
  };
  const Case cases[] = {
      {"41 one-byte characters", Repeat("a", 41), 3, {40, 1}, {40, 1}},
      {"21 two-byte characters", Repeat("あ", 21), 3, {20, 1}, {40, 2}},
      {"a two-byte character in the last column stays", Repeat("a", 39) + "あb", 3, {40, 1}, {41, 1}},
      {"a line feed right after a wrap", Repeat("a", 40) + "\nb", 3, {40, 1}, {40, 1}},
      {"two line feeds make an empty line", "a\n\nb", 3, {1, 0, 1}, {1, 0, 1}},
      {"carriage returns are removed", "a\r\nb\rc", 3, {1, 2}, {1, 2}},
      {"text past the last line is dropped", "a\nb\nc\nd\ne", 3, {1, 1, 1}, {1, 1, 1}},
      {"an empty line counts against the limit", "a\n\nb\nc", 3, {1, 0, 1}, {1, 0, 1}},
      {"a wrap past the last line drops the rest", Repeat("a", 130), 3, {40, 40, 40}, {40, 40, 40}},
      {"a lead byte as the last byte stops", "ab\x82", 3, {2}, {2}},
      {"a 0x0A trail byte is no line feed", "a\x81\x0A" "b", 3, {3}, {4}},
      {"no lines", "abc", 0, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTextSprite s;
    s.SetMaxLines(c.maxLines);
    s.SetText(c.text);
    EXPECT_EQ(PiecesPerLine(s), c.pieces);
    std::vector<int> bytes;
    for (int line = 0; line < s.GetLineCount(); ++line) bytes.push_back(s.GetLineByteCount(line));
    EXPECT_EQ(bytes, c.bytes);
  }
  // The last piece of a cut text is the last character of the last line.
  CTextSprite s;
  s.SetText("ab\ncd\nef\ngh");
  std::string last;
  EXPECT_TRUE(s.GetPieceText(2, 1, &last));
  EXPECT_EQ(last, "f");
  EXPECT_FALSE(s.GetPieceText(2, 2, &last));
  EXPECT_EQ(last, "");
}

// Places against a plain model: a line is as high as its tallest
// (height - margin y), images share the line's bottom edge, lines are the
// interval apart, an empty line takes no room, and each piece advances the
// next by (width - margin x).
TEST_F(TextSprites, PlacesPiecesOnTheirLines) {
  CTextSprite s;
  s.SetPosition(30, 20);
  s.SetLineInterval(6);
  s.GetFont().SetSize(20, 0);
  CFontDesc big;
  big.SetSize(32, 0);
  s.SetCharFont(0, 1, big);
  s.SetText("Aあiう\n\nWgい");
  ASSERT_EQ(PiecesPerLine(s), (std::vector<int>{4, 0, 3}));

  int top = 0;
  for (int line : {0, 2}) {
    int height = 0;
    for (int i = 0; i < s.GetPieceCount(line); ++i) {
      const CTextPiece* p = s.GetPiece(line, i);
      ASSERT_NE(p->image, nullptr);
      height = std::max(height, int(p->size.cy - p->margin.cy));
    }
    int x = 0;
    for (int i = 0; i < s.GetPieceCount(line); ++i) {
      const CTextPiece* p = s.GetPiece(line, i);
      SCOPED_TRACE(testing::Message() << "line " << line << " piece " << i);
      EXPECT_EQ(p->x, x);
      EXPECT_EQ(p->y + p->size.cy, top + height);
      POINT at;
      EXPECT_TRUE(s.GetPiecePosition(line, i, &at));
      EXPECT_EQ(at.x, 30 + x);
      EXPECT_EQ(at.y, 20 + p->y);
      EXPECT_EQ(p->appearEffect->GetPosition().x, at.x);
      EXPECT_EQ(p->disappearEffect->GetPosition().y, at.y);
      x += p->size.cx - p->margin.cx;
    }
    top += height + 6;  // the empty line 1 adds nothing
  }
  // The big character makes line 0 taller than line 2's own glyphs.
  EXPECT_GT(s.GetPiece(0, 1)->size.cy, s.GetPiece(2, 0)->size.cy);

  // Moving the sprite moves every effect.
  s.SetPosition(100, 200);
  const CTextPiece* p = s.GetPiece(2, 2);
  EXPECT_EQ(p->appearEffect->GetPosition().x, 100 + p->x);
  EXPECT_EQ(p->disappearEffect->GetPosition().y, 200 + p->y);
  const SIZE extent = s.GetExtent();
  EXPECT_EQ(extent.cy, p->y + p->size.cy);
  EXPECT_GT(extent.cx, 0);

  // Text that starts with line feeds moves down by one interval only.
  s.SetText("\n\nA");
  EXPECT_EQ(s.GetPiece(2, 0)->y, 6 - s.GetPiece(2, 0)->margin.cy);
}

TEST_F(TextSprites, EmptySpriteMeasuresNothingWhereverItIs) {
  CTextSprite s;
  s.SetPosition(120, 80);
  SIZE extent = s.GetExtent();
  EXPECT_EQ(extent.cx, 0);
  EXPECT_EQ(extent.cy, 0);
  s.SetText("\n\n");
  extent = s.GetExtent();
  EXPECT_EQ(extent.cx, 0);
  EXPECT_EQ(extent.cy, 0);
}

TEST_F(TextSprites, JoinsDashRunsOnOneLine) {
  const std::string bar = "\x81\x5C", line = "\x84\x9F";
  struct Case {
    const char* name;
    std::string text;
    int kind;
    int lineBytes;
    std::vector<int> kinds;   // the image kind of each piece, line 0 then 1
    std::vector<int> adjust;  // advance adjust of each piece
  };
  const Case cases[] = {
      {"two bars", bar + bar, 2, 40, {4, 3}, {1, 0}},
      {"three bars", "a" + bar + bar + bar + "b", 2, 40, {2, 4, 7, 3, 2}, {0, 1, 0, 0, 0}},
      {"box lines join too", line + line, 2, 40, {4, 3}, {1, 0}},
      {"a bar alone", "a" + bar + "b", 2, 40, {2, 2, 2}, {0, 0, 0}},
      {"kind 0 changes nothing", bar + bar, 0, 40, {0, 0}, {0, 0}},
      {"not across lines", "aa" + bar + bar, 2, 4, {2, 2, 2, 2}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTextSprite s;
    s.SetDecorationKind(c.kind);
    s.SetMaxLineBytes(c.lineBytes);
    s.SetText(c.text);
    std::vector<int> kinds, adjust;
    for (int l = 0; l < s.GetLineCount(); ++l)
      for (int i = 0; i < s.GetPieceCount(l); ++i) {
        const CTextPiece* p = s.GetPiece(l, i);
        ASSERT_NE(p->image, nullptr);
        kinds.push_back(p->image->GetKind());
        adjust.push_back(p->advanceAdjust);
        EXPECT_EQ(p->size.cx, p->image->GetSize().cx);
        EXPECT_EQ(p->appearEffect->GetSource(), p->image);
        EXPECT_EQ(p->disappearEffect->GetSource(), p->image);
      }
    EXPECT_EQ(kinds, c.kinds);
    EXPECT_EQ(adjust, c.adjust);
  }

  // The first dash is one pixel narrower and makes up for it in its advance.
  CTextSprite s;
  s.SetText(bar + bar + "a");
  const CTextPiece *first = s.GetPiece(0, 0), *second = s.GetPiece(0, 1);
  EXPECT_EQ(second->x, first->size.cx - first->margin.cx + 1);

  // A run that AppendText extends is joined again: the old last piece becomes
  // a middle one.
  CTextSprite a;
  a.SetText(bar + bar);
  a.AppendText(bar);
  ASSERT_EQ(a.GetPieceCount(0), 3);
  EXPECT_EQ(a.GetPiece(0, 0)->image->GetKind(), 4);
  EXPECT_EQ(a.GetPiece(0, 1)->image->GetKind(), 7);
  EXPECT_EQ(a.GetPiece(0, 2)->image->GetKind(), 3);

  // On shown text the dashes fetched again stay shown; the new one waits for
  // the next reveal.
  CTextSprite b;
  b.SetText("a" + bar + bar);
  b.ShowAll();
  b.AppendText(bar);
  EXPECT_EQ(b.GetPiece(0, 2)->image->GetKind(), 7);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(b.GetPiece(0, i)->appearEffect->GetState(), CAppearEffect::kShown) << i;
  EXPECT_EQ(b.GetPiece(0, 3)->appearEffect->GetState(), CAppearEffect::kHidden);
  EXPECT_EQ(b.GetPiece(0, 1)->disappearEffect->GetState(), CAppearEffect::kHidden);
  b.StartAppear();
  b.Update();
  EXPECT_EQ(b.GetState(), CTextSprite::kShown);
  EXPECT_EQ(b.GetActiveEffectCount(), 4u);
}

TEST_F(TextSprites, StylesAndWaitsActOnTheNextLayoutOnly) {
  CountingFactory factory;
  CTextSprite s;
  s.SetEffectFactory(&factory);
  s.SetAppearEffect(5);
  s.SetAppearDuration(8);
  s.SetCharAppearEffect(1, 0, 9, 3);
  s.SetCharEdgeOpacity(1, 0, 100);
  s.SetCharAppearWait(1, 0, 7);
  s.SetCharQuality(0, 1, 0);
  s.SetText("ab\ncd");
  // Kinds asked in layout order: appear then disappear per piece.
  EXPECT_EQ(factory.kinds, (std::vector<int>{5, 0, 5, 0, 9, 0, 5, 0}));
  const CTextPiece* c = s.GetPiece(1, 0);
  EXPECT_EQ(c->appearWait, 7);
  EXPECT_EQ(c->image->GetEdgeOpacity(), 100);
  EXPECT_EQ(c->appearEffect->GetDuration(), 3);
  EXPECT_EQ(s.GetPiece(1, 1)->appearEffect->GetDuration(), 8);
  EXPECT_EQ(s.GetPiece(1, 1)->image->GetEdgeOpacity(), 255);
  EXPECT_EQ(s.GetPiece(0, 1)->image->GetQuality(), 0);
  EXPECT_EQ(s.GetPiece(0, 0)->image->GetQuality(), 2);

  // The wait set after the layout is not the pieces' wait; the next layout
  // takes it, and the styles are gone.
  s.SetAppearWait(4);
  EXPECT_EQ(s.GetPiece(0, 0)->appearWait, 1);
  s.SetText("ab\ncd");
  EXPECT_EQ(s.GetPiece(0, 0)->appearWait, 4);
  EXPECT_EQ(s.GetPiece(1, 0)->appearWait, 4);
  EXPECT_EQ(s.GetPiece(1, 0)->image->GetEdgeOpacity(), 255);
  EXPECT_EQ(s.GetPiece(1, 0)->appearEffect->GetDuration(), 8);

  // Every effect goes back to the factory that made it; every image to the
  // cache.
  s.Clear();
  EXPECT_TRUE(factory.live.empty());
  s.SetText("xy");
  CTextImage* image = s.GetPiece(0, 0)->image;
  EXPECT_EQ(CTextImageCache::GetInstance()->GetReferenceCount(image), 1);
  s.SetText("");
  EXPECT_LE(CTextImageCache::GetInstance()->GetReferenceCount(image), 0);
  s.SetEffectFactory(nullptr);
  EXPECT_NE(s.GetEffectFactory(), nullptr);
}

// A character the cache cannot render (here: a quality outside 0-2) is a
// piece of size 0 without image or effects; the text around it keeps its
// lines and indices, the reveal still runs to the end, and one line is
// logged for the layout.
TEST_F(TextSprites, APieceWithoutImageTakesNoRoomAndDrawsNothing) {
  CountingFactory factory;
  LogCapture log;
  CTextSprite s;
  s.SetEffectFactory(&factory);
  s.SetCharQuality(0, 1, 9);
  s.SetCharQuality(0, 3, 9);
  s.SetText("ab" "\x81\x5C\x81\x5C" "c");
  ASSERT_EQ(s.GetPieceCount(0), 5);
  const CTextPiece* missing = s.GetPiece(0, 1);
  EXPECT_EQ(missing->image, nullptr);
  EXPECT_EQ(missing->appearEffect, nullptr);
  EXPECT_EQ(missing->disappearEffect, nullptr);
  SIZE size;
  EXPECT_TRUE(s.GetPieceSize(0, 1, &size));
  EXPECT_EQ(size.cx, 0);
  EXPECT_EQ(size.cy, 0);
  EXPECT_EQ(s.GetPiece(0, 2)->x, s.GetPiece(0, 1)->x);  // closes up behind "a"
  // The dash beside a missing dash is still joined as a first piece.
  EXPECT_EQ(s.GetPiece(0, 2)->image->GetKind(), 4);
  EXPECT_EQ(s.GetPiece(0, 3)->image, nullptr);
  EXPECT_EQ(log.CountOf("CTextSprite::SetText() 文字画像を作成できません[Count:2]"), 1u);
  EXPECT_EQ(log.Count(), 1u);
  EXPECT_EQ(factory.live.size(), 6u);

  s.StartAppear();
  for (int i = 0; i < 10 && s.IsAppearing(); ++i) s.Update();
  EXPECT_EQ(s.GetState(), CTextSprite::kShown);
  EXPECT_EQ(States(s), "22222");
  EXPECT_EQ(s.GetActiveEffectCount(), 3u);
  ASSERT_TRUE(m_pDevice->BeginScene());
  s.Draw();
  m_pDevice->EndScene();
  s.StartDisappear();
  for (int i = 0; i < 10 && s.IsDisappearing(); ++i) s.Update();
  EXPECT_FALSE(s.IsVisible());
}

// Lowering the line limit after a layout, then appending: the table still
// holds the existing lines, the new text starting past the limit is dropped,
// and nothing reads past the table (the sanitizer build checks).
TEST_F(TextSprites, AppendAfterTheLineLimitWasLowered) {
  CTextSprite s;
  s.SetText("a\nb\nc");
  ASSERT_EQ(PiecesPerLine(s), (std::vector<int>{1, 1, 1}));
  const int yBefore = s.GetPiece(2, 0)->y;
  s.SetMaxLines(1);
  s.AppendText("dd\nee");
  EXPECT_EQ(PiecesPerLine(s), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(s.GetPiece(2, 0)->y, yBefore);
  s.SetMaxLines(0);
  s.AppendText("f");
  EXPECT_EQ(PiecesPerLine(s), (std::vector<int>{1, 1, 1}));

  // A huge limit allocates only the lines the text reaches.
  s.SetMaxLines(0x7FFFFFFF);
  s.SetText("a\nb");
  EXPECT_EQ(PiecesPerLine(s), (std::vector<int>{1, 1}));

  // Appending continues the last line, or starts after its line feeds.
  CTextSprite t;
  t.SetText("ab");
  t.AppendText("cd");
  EXPECT_EQ(PiecesPerLine(t), (std::vector<int>{4}));
  EXPECT_EQ(t.GetPiece(0, 2)->x, t.GetPiece(0, 1)->x + t.GetPiece(0, 1)->size.cx - t.GetPiece(0, 1)->margin.cx);
  t.AppendText("e\n");
  t.AppendText("f");
  EXPECT_EQ(PiecesPerLine(t), (std::vector<int>{5, 1}));
  t.SetMaxLineBytes(5);
  t.AppendText("gggggh");
  EXPECT_EQ(PiecesPerLine(t), (std::vector<int>{5, 5, 2}));
}

TEST_F(TextSprites, RevealsAndHidesFrameByFrame) {
  CTextSprite s;
  s.SetText("abcd");
  EXPECT_EQ(States(s), "0000");
  // Wait 1: one character a frame, the first at once; shown once all are.
  s.StartAppear();
  EXPECT_TRUE(s.IsAppearing());
  std::vector<std::string> frames{States(s)};
  for (int i = 0; i < 5; ++i) {
    s.Update();
    frames.push_back(States(s));
  }
  EXPECT_EQ(frames, (std::vector<std::string>{"1000", "1100", "1110", "1111", "2222", "2222"}));
  EXPECT_EQ(s.GetState(), CTextSprite::kShown);
  EXPECT_EQ(s.GetActiveEffectCount(), 4u);

  // Wait 3: one character every third frame.
  s.SetAppearWait(3);
  s.SetText("abc");
  s.StartAppear();
  frames = {States(s)};
  for (int i = 0; i < 8; ++i) {
    s.Update();
    frames.push_back(States(s));
  }
  EXPECT_EQ(frames, (std::vector<std::string>{"100", "100", "100", "110", "110", "110", "111", "222", "222"}));

  // A wait below 1 counts as one frame instead of stalling the reveal.
  s.SetAppearWait(-5);
  s.SetText("abc");
  s.StartAppear();
  for (int i = 0; i < 4; ++i) s.Update();
  EXPECT_EQ(s.GetState(), CTextSprite::kShown);

  // Waits 0 with an animated kind: everything starts at once, the sprite is
  // shown as soon as the effects finish.
  s.SetAppearWait(0);
  s.SetAppearEffect(1);
  s.SetAppearDuration(4);
  s.SetText("abc");
  s.StartAppear();
  EXPECT_EQ(States(s), "111");
  int updates = 0;
  while (s.IsAppearing() && updates < 20) {
    s.Update();
    ++updates;
  }
  EXPECT_EQ(s.GetState(), CTextSprite::kShown);
  EXPECT_GE(updates, 4);
  EXPECT_LE(updates, 6);

  // A character style's wait holds the reveal after it.
  s.SetAppearEffect(0);
  s.SetAppearWait(1);
  s.SetCharAppearWait(0, 0, 3);
  s.SetText("abc");
  s.StartAppear();
  frames = {States(s)};
  for (int i = 0; i < 5; ++i) {
    s.Update();
    frames.push_back(States(s));
  }
  EXPECT_EQ(frames, (std::vector<std::string>{"100", "100", "100", "110", "111", "222"}));

  // Disappear with wait 2 hides every other frame; the disappear effects
  // take over the drawing.
  s.SetDisappearWait(2);
  s.SetText("abc");
  s.ShowAll();
  EXPECT_EQ(States(s), "222");
  s.StartDisappear();
  frames = {States(s)};
  for (int i = 0; i < 6; ++i) {
    s.Update();
    frames.push_back(States(s));
  }
  EXPECT_EQ(frames, (std::vector<std::string>{"322", "322", "332", "332", "333", "000", "000"}));
  EXPECT_FALSE(s.IsVisible());
  EXPECT_EQ(s.GetActiveEffectCount(), 0u);

  // StartDisappear while appearing completes the text first; StartAppear
  // while disappearing starts from hidden.
  s.SetDisappearWait(0);
  s.SetText("abcd");
  s.StartAppear();
  s.StartDisappear();
  EXPECT_TRUE(s.IsDisappearing());
  EXPECT_EQ(States(s), "3333");
  EXPECT_EQ(s.GetActiveEffectCount(), 4u);
  s.StartAppear();
  EXPECT_EQ(States(s), "1000");
  s.HideAll();
  EXPECT_FALSE(s.IsVisible());
  EXPECT_EQ(States(s), "0000");
}

TEST_F(TextSprites, AlphaReachesEveryEffect) {
  CTextSprite s;
  EXPECT_EQ(s.GetAlpha(), 255);
  s.SetText("ab");
  s.SetAlpha(300);
  EXPECT_EQ(s.GetAlpha(), 255);
  s.SetAlpha(-4);
  EXPECT_EQ(s.GetAlpha(), 0);
  s.SetAlpha(90);
  EXPECT_EQ(s.GetPiece(0, 1)->appearEffect->GetAlpha(), 90);
  EXPECT_EQ(s.GetPiece(0, 1)->disappearEffect->GetAlpha(), 90);
  s.SetText("cd");
  EXPECT_EQ(s.GetPiece(0, 0)->appearEffect->GetAlpha(), 90);
}

// A three-line Japanese message, half revealed, on a dark frame: the
// revealed characters are there in white with their black edges, the rest of
// the frame is untouched.
TEST_F(TextSprites, DrawsARevealedMessage) {
  CTextSprite s;
  s.GetFont().SetSize(24, 0);
  s.SetMaxLineBytes(32);
  s.SetLineInterval(8);
  s.SetPosition(40, 400);
  s.SetText("「おはよう。今日はいい天気だね」\n少女はそう言って、窓の外を見た。――静かな朝だった。");
  ASSERT_EQ(s.GetLineCount(), 3);
  s.SetAppearWait(1);
  s.StartAppear();
  const int shown = 35;
  for (int i = 1; i < shown; ++i) s.Update();

  ASSERT_TRUE(m_pDevice->BeginScene());
  m_pDevice->ClearTarget(0xFF203040);
  s.Draw();
  m_pDevice->EndScene();
  UINT w = 0, h = 0;
  std::vector<uint32_t> px = Frame(&w, &h);
  SaveFrame("text_sprite");
  ASSERT_EQ(w, 800u);

  // Count white and near-black pixels inside each revealed piece and outside
  // every piece.
  int revealed = 0, whiteInRevealed = 0, stray = 0;
  std::vector<RECT> boxes;
  int index = 0;
  for (int line = 0; line < s.GetLineCount(); ++line)
    for (int i = 0; i < s.GetPieceCount(line); ++i, ++index) {
      POINT at;
      SIZE size;
      s.GetPiecePosition(line, i, &at);
      s.GetPieceSize(line, i, &size);
      boxes.push_back(RECT{at.x, at.y, at.x + size.cx, at.y + size.cy});
      if (index >= shown) continue;
      ++revealed;
      int white = 0;
      for (int y = at.y; y < at.y + size.cy; ++y)
        for (int x = at.x; x < at.x + size.cx; ++x) {
          const uint32_t c = px[size_t(y) * w + size_t(x)];
          white += Channel(c, 16) > 200 && Channel(c, 8) > 200 && Channel(c, 0) > 200;
        }
      whiteInRevealed += white > 0;
    }
  for (int y = 0; y < int(h); ++y)
    for (int x = 0; x < int(w); ++x) {
      if ((px[size_t(y) * w + size_t(x)] & 0xFFFFFF) == 0x203040) continue;
      bool inside = false;
      for (size_t b = 0; b < size_t(shown) && b < boxes.size() && !inside; ++b)
        inside = PointInRect(boxes[b], POINT{x, y});
      stray += !inside;
    }
  EXPECT_EQ(revealed, shown);
  // Every revealed character shows white strokes.
  EXPECT_EQ(whiteInRevealed, shown);
  EXPECT_EQ(stray, 0);
  // Nothing drawn below the revealed part of the last line.
  const RECT last = boxes.back();
  for (int x = last.left; x < last.right; ++x)
    EXPECT_EQ(px[size_t(last.top + last.bottom) / 2 * w + size_t(x)] & 0xFFFFFF, 0x203040u);
}

}  // namespace
