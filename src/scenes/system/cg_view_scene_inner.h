// CCgViewSceneInner: the single-picture viewer (system scene kind 9), opened
// by the gallery over itself. It shows one unlocked picture of the gallery
// entries (its two image files, whole screen) under a control plate with
// five buttons (0 auto, 1 next picture, 2 next entry, 3 window, 4 exit) and
// the number "picture of count" in two-digit glyphs. It starts at the
// gallery cursor's entry and writes the cursor back, with its returned flag,
// when it leaves. Layout: "cfg\CgViewSceneInner.ini" ("#plate", "#number",
// "#button_auto", "#button_nextsub", "#button_nextcg", "#button_win",
// "#button_exit"); no box, no goto buttons, no decorations.
//
// Selection runs on through the following entries and category pages and
// always ends: when nothing from a page on is unlocked the viewer stays on
// its current page, and when nothing at all is unlocked it shows no
// picture. Window thread only.
#pragma once

#include "foundation/interpolator.h"
#include "image/tiled_texture_image.h"
#include "scenes/system/menu_scene.h"

class CNumberDisplay;

class CCgViewSceneInner : public CMenuSceneBase {
 public:
  static constexpr int kViewerButtons = 10;
  static constexpr int kPlateSteps = 10;
  static constexpr int kAutoFrames = 300;

  CCgViewSceneInner() : CMenuSceneBase("CgViewSceneInner", false, false) {}
  ~CCgViewSceneInner() override;

  void Start() override;
  void Update() override;
  void Draw() override;
  void Restore() override;
  void Pause() override;
  void Resume() override;
  void End() override;

  // The picture selection (over the gallery entries in file order).
  bool SetPage(int n);
  bool SetEntry(int k);
  bool SetPicture(int a);
  void NextPicture(int a);
  void LoadPicture();

  // For tests.
  int GetPage() const { return m_Page; }
  int GetEntry() const { return m_Entry; }
  int GetPicture() const { return m_Picture; }
  int GetPictureCount() const { return m_PictureCount; }
  bool HasPicture() const { return m_HasPicture; }
  bool IsAuto() const { return m_Auto; }
  int GetPlateStep() const { return m_PlateStep; }
  int GetPlateMode() const { return m_PlateMode; }
  CDivideSprite* GetPlate() const { return m_pPlate; }
  CTiledTextureImage& GetFirstPicture() { return m_First; }
  CTiledTextureImage& GetSecondPicture() { return m_Second; }
  // The glyph of number place p (0..4) for the current picture.
  int GetNumberGlyph(int p) const;

 protected:
  bool ReadSection(const std::string& name, CMenuSectionReader& section) override;

 private:
  bool PageHasUnlocked(int page) const;
  // How many steps a selection may take before it gives up.
  int SearchLimit() const;
  void ReturnToGallery();
  void FreeViewer();

  int32_t m_Page = 0, m_Entry = 0, m_Picture = 0, m_PictureCount = 0;
  bool m_HasPicture = false;
  int32_t m_AutoCount = 0;
  bool m_Auto = false;
  CTiledTextureImage m_First, m_Second;
  CDivideSprite* m_pPlate = nullptr;
  CNumberDisplay* m_pNumber = nullptr;
  POINT m_Places[5] = {};
  CQuadraticInterpolator m_PlateX, m_PlateY;
  CLinearInterpolator m_PlateAlpha;
  int32_t m_PlateStep = 0;
  int32_t m_PlateMode = 0;
};
