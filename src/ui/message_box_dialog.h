// CMessageBoxDialog: the question box of the menu scenes: a plate picture
// and up to ten buttons per question kind, laid out by "cfg\MessageBox.ini",
// drawn over a darkened screen. Load (kind) acquires the pictures, Open
// slides the plate in from 100 pixels above while everything fades in (15
// frames), Close slides it 100 pixels down while fading out and then
// releases the pictures; only an open box passes the mouse to its buttons.
//
// The layout file, two fields a line: a section line "#msgbox_exit" (kind
// 0), "#msgbox_gototitle" (1) or "#msgbox_moresave" (2); then the plate's
// file name, x y, columns rows, the shown cell's column row; then per
// button (at most ten) its file name, x y, columns rows and five column row
// pairs (normal, over, held, held-over, disabled). "##" ends a section
// wherever it stands; lines past the tenth button up to it are skipped,
// lines outside sections are ignored, a later section of a kind replaces
// the earlier, entries not given stay empty or 0. Numbers are decimal.
//
// States: 0 hidden, 1 opening, 2 open, 3 closing. Pictures come from the
// image cache (colour-keyed, key 0xFF00FF00); a button whose picture does
// not load is left out, the others keep their index. A missing layout file
// leaves every kind empty, so Load fails. Window thread only.
#pragma once

#include <string>

#include "app/stage_object.h"
#include "foundation/interpolator.h"
#include "image/single_texture_image.h"
#include "image/tiled_texture_image.h"
#include "ui/button.h"

class CImageCache;
class CTextReader;

class CMessageBoxDialog : public CStageObject {
 public:
  static constexpr int kKinds = 3;
  static constexpr int kButtons = 10;

  struct ButtonLayout {
    std::string fileName;
    int32_t x = 0, y = 0;
    int32_t cols = 0, rows = 0;
    int32_t cells[10] = {};
  };
  struct Layout {
    std::string plateFile;
    int32_t plateX = 0, plateY = 0;
    int32_t plateCols = 0, plateRows = 0;
    int32_t plateCol = 0, plateRow = 0;
    ButtonLayout buttons[kButtons];
  };

  // Reads "cfg\MessageBox.ini"; when it was read, makes the dim texture.
  CMessageBoxDialog(CImageCache* cache, int screenWidth, int screenHeight);
  ~CMessageBoxDialog() override;
  CMessageBoxDialog(const CMessageBoxDialog&) = delete;
  CMessageBoxDialog& operator=(const CMessageBoxDialog&) = delete;

  // Releases, then acquires the kind's pictures; false (released) when the
  // plate does not load or the kind is not 0-2.
  bool Load(int kind);
  // Gives every picture back; hidden.
  void Release();
  void Open();
  void Close();
  // Opening or open.
  bool IsOpen() const { return m_State == 1 || m_State == 2; }
  bool IsAnimating() const { return m_State == 1 || m_State == 3; }
  bool IsLoaded() const { return m_Loaded; }
  int GetState() const { return m_State; }
  void UpdateInput(int x, int y, bool press);
  // False for an index without a button.
  bool IsIntersectMouseFirstButton(int i);
  bool IsPushDownButton(int i);

  void Start() override {}
  void Update() override;
  void Draw() override;
  void Restore() override;
  void Pause() override {}
  void Resume() override {}
  void End() override {}

  const Layout& GetLayout(int kind) const { return m_Layouts[kind]; }
  CButton* GetButton(int i) { return i >= 0 && i < kButtons ? m_pButtons[i] : nullptr; }
  // The current slide (x shift, y offset) and alpha.
  int GetYOffset() const { return m_YOffset.GetValue(); }
  int GetAlpha() const { return m_Alpha.GetValue(); }

 private:
  bool ReadLayout(const std::string& path);
  void ReadSection(CTextReader& reader, Layout* layout);
  void MakeDim();

  CImageCache* m_pCache;
  int32_t m_ScreenWidth, m_ScreenHeight;
  bool m_Loaded = false;
  int32_t m_Kind = 0;
  CTiledTextureImage m_Dim;
  CQuadraticInterpolator m_XShift, m_YOffset;
  CLinearInterpolator m_Alpha;
  Layout m_Layouts[kKinds];
  CTiledTextureImage* m_pPlate = nullptr;
  CCellImage m_PlateCells;
  CButton* m_pButtons[kButtons] = {};
  CTiledTextureImage* m_pButtonImages[kButtons] = {};
  int32_t m_State = 0;
};
