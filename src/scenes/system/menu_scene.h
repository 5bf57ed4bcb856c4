// CMenuSceneBase: the frame shared by the layout-driven menu scenes (gallery,
// viewer, save and load, music room, scene replay, configuration). It owns
// what they have in common and runs the common order of Start, Update, Draw,
// Restore, Pause, Resume and End; a scene adds its own parts through the
// hooks below, each called at the place of the common order it names.
//
// Owned parts: the confirmation box (null when the scene has none or making
// it failed), the decorations ("#object", file order), the button table
// (kButtons slots, made empty at Start; indices below), the page-show table
// ("#page_show_object", slot category x 10 + sub page) and kTipSlots tip
// slots (slot i belongs to button i; 100..109 to parts the scene names).
// Every tip image is a reference of the game system's image cache; a tip
// picture only borrows its slot's image.
//
// Button indices: 0 save, 1 load, 2 gallery, 3 replay, 4 music room, 5
// configuration (JumpSystemScene(kind, 1, 20)), 6 title and 7 exit (through
// the box when ConfigData[14] is on), 8 return (page scenes), 9 init (tip
// slot only in the page scenes), 10..19 category pages, 20..29 sub pages,
// 30..99 the scene's own.
//
// Layout rules kept here beyond the file's own: an appear kind outside 0..5
// gives the slot no picture; a "#page_show_object" category or sub page
// outside 0..9 is ignored; a button section read again deletes the slot's
// old tip picture before its image goes back to the cache.
//
// Window width and height are the settings' "WindowWidth" and
// "WindowHeight", 800 x 600 when missing. Window thread only; no lock.
#pragma once

#include <list>
#include <string>

#include "files/system_data.h"
#include "foundation/interpolator.h"
#include "scenes/system/menu_layout.h"
#include "scripting/system_scene_factory.h"

class CAppearEffect;
class CButtonSprite;
class CDivideSprite;
class CMessageBoxDialog;
class CTiledTextureImage;
class CImageCache;
class CTextReader;

class CMenuSceneBase : public CSystemSceneBase, public ISystemDataListener {
 public:
  static constexpr int kButtons = 100;
  static constexpr int kTipSlots = 110;
  static constexpr int kPageShowSlots = 100;
  static constexpr int kPages = 10;
  static constexpr uint32_t kColourKey = 0xff00ff00u;
  static constexpr int kTipFrames = 20;
  static constexpr int kExitFadeFrames = 60;
  static constexpr int kDefaultWindowWidth = 800;
  static constexpr int kDefaultWindowHeight = 600;
  // The jumps and the return of the menus: transition 1 ("Trans_Fade") over 20 frames.
  static constexpr int kMenuTransition = 1;
  static constexpr int kMenuFrames = 20;

  enum ButtonIndex {
    kButtonGotoSave = 0,
    kButtonGotoLoad = 1,
    kButtonGotoCgView = 2,
    kButtonGotoPlayView = 3,
    kButtonGotoSoundView = 4,
    kButtonGotoConfig = 5,
    kButtonGotoTitle = 6,
    kButtonGotoExit = 7,
    kButtonReturn = 8,
    kButtonInit = 9,
    kButtonCategory = 10,
    kButtonSubPage = 20,
    kButtonOwn = 30,
  };
  // Box kinds of CMessageBoxDialog::Load.
  enum BoxKind { kBoxExit = 0, kBoxTitle = 1, kBoxMoreSave = 2 };

  struct TipSlot {
    CTiledTextureImage* image = nullptr;
    std::string name;
    CAppearEffect* picture = nullptr;
    int32_t shared = -1;
  };

  // layoutName: the class name without its "C" (the file is
  // "cfg\<layoutName>.ini"); pageScene: the scene has category and sub
  // pages, "#button_return", "#button_init" and "#page_show_object";
  // hasBox: it makes the confirmation box.
  CMenuSceneBase(const char* layoutName, bool pageScene, bool hasBox = true);
  ~CMenuSceneBase() override;
  CMenuSceneBase(const CMenuSceneBase&) = delete;
  CMenuSceneBase& operator=(const CMenuSceneBase&) = delete;

  void Start() override;
  void Update() override;
  void Draw() override;
  void Restore() override;
  void Pause() override;
  void Resume() override;
  void End() override;
  void OnSystemDataChanged(CSystemData&) override {}

  // ---- for tests and the scenes ------------------------------------------
  CButtonSprite* GetButton(int i) const { return i >= 0 && i < kButtons ? m_pButtons[i] : nullptr; }
  const TipSlot& GetTipSlot(int i) const { return m_Tips[i]; }
  CDivideSprite* GetPageShow(int i) const { return i >= 0 && i < kPageShowSlots ? m_pPageShow[i] : nullptr; }
  const std::list<CDivideSprite*>& GetDecorations() const { return m_Decorations; }
  CMessageBoxDialog* GetBox() const { return m_pBox; }
  int GetCategoryPage() const { return m_CategoryPage; }
  int GetSubPage() const { return m_SubPage; }
  bool IsExiting() const { return m_Exiting; }
  int GetExitFade() const { return m_ExitFade.GetValue(); }
  bool IsLayoutLoaded() const { return m_LayoutLoaded; }
  int GetWindowWidth() const { return m_WindowWidth; }
  int GetWindowHeight() const { return m_WindowHeight; }

  // Shows category page c (0..9) with the scene's sub-page count, then sub page 0.
  void ShowCategoryPage(int c);
  // Shows sub page s (0 or more) of the current category, then the scene
  // fills it. The ten sub-page buttons and page-show pictures stand for pages
  // 0..9: on a later page (a list stepped through past its tenth page) no
  // sub-page button is held and no page-show picture is lit, but the page
  // shows its own entries.
  void ShowSubPage(int s);

 protected:
  // ---- hooks, in the order the frame calls them ------------------------------
  // Start step 3: the scene's own parts, after the 100 empty buttons.
  virtual void CreateParts() {}
  // The scene's own section; true when it knew the name and read it. Asked
  // before the common sections, so a scene may take one of them over.
  virtual bool ReadSection(const std::string&, CMenuSectionReader&) { return false; }
  // Start step 6 (only when the layout was read): the own goto button held
  // and, in the page scenes, the first page shown.
  virtual void FinishStart() {}
  // Update, before step 1.
  virtual void UpdateFirst() {}
  // Update step 1: the box gets no mouse while this answers true (a pending
  // save, a running load fade), and neither do the buttons nor the cancel.
  virtual bool IsBusy() { return false; }
  // Update between the exit-fade step and the part updates.
  virtual void UpdateBeforeParts() {}
  // Update step 3: the scene's own parts.
  virtual void UpdateParts() {}
  // Update step 4: after the box was closed by the cancel.
  virtual void OnBoxClosed() {}
  // Update step 5: the scene's own clickable parts, before the 100 buttons.
  virtual void UpdateControls() {}
  // Update step 8: box kinds other than exit and title answered yes.
  virtual void OnBoxYes(int) {}
  // Update step 9: the page buttons; by default both rows show their page.
  virtual void UpdatePageButtons();
  // Update after step 11: the scene's own buttons.
  virtual void UpdateOwnButtons() {}
  // The number of sub pages of category page c (at least 1 is used).
  virtual int GetSubPageCount(int) { return 1; }
  // After a sub page was shown: the scene fills it.
  virtual void FillPage(int, int) {}
  // Draw: before the decorations; between the buttons and the tips; between
  // the tips and the box (drawn only when tips are on); after the exit fade.
  virtual void DrawBackground() {}
  virtual void DrawParts() {}
  virtual void DrawPartTips() {}
  virtual void DrawOverlay() {}
  // Restore, Pause, Resume and End of the scene's own parts.
  virtual void RestoreParts() {}
  virtual void PauseParts() {}
  virtual void ResumeParts() {}
  virtual void EndParts() {}

  // ---- services for the scenes ---------------------------------------------
  CImageCache* GetCache() const;
  // Reads a picture section's lines (file; x, y; columns, rows; the cell's
  // column, row), skips the rest, and makes the cell's sprite there at
  // `bright`; null when the picture does not load.
  CDivideSprite* ReadCellPicture(CMenuSectionReader& section, int bright);
  CSystemData& GetSystemData() const;
  int ConfigValue(int i) const;
  // The mouse in client pixels ((-9999, -9999) without a mouse) and the
  // press of action 0; the cancel action 1.
  POINT GetMousePos() const;
  bool IsClick() const;
  bool IsCancel() const;
  bool InTransition() const;
  // The box is open or animating.
  bool IsBoxBlocking() const;

  // Reads a button section into slot i: the button (type) and tip slot i.
  // makeButton false fills the tip slot only.
  void ReadButtonSection(int i, int type, CMenuSectionReader& section, bool makeButton = true);
  // Tip slot i from a tip block (file empty: no picture).
  void SetTip(int i, const std::string& file, int x, int y, int kind);
  // A new tip picture of kind 0..5; null for any other kind.
  static CAppearEffect* MakeTipPicture(int kind);
  // Tip slot i's picture and image given back, the slot emptied.
  void ClearTip(int i);
  // The tip pictures switched to slot i (first < count slots looked at);
  // onlyHidden: label 1 shows only a hidden picture (the viewer's rule).
  void SwitchTips(int i, int count, bool onlyHidden = false);
  // Every tip picture that is shown and not disappearing is hidden.
  void HideTips(int count);
  // The input loop of the 100 buttons; true when one counted as hovered.
  bool UpdateButtons(bool inputOn);
  void StartExit();
  // The box loaded with the kind and opened (nothing without a box).
  void OpenBox(int kind);
  // The frame's goto, title, exit and return clicks.
  void UpdateGotoButtons();
  void DrawTips(int count);
  void DrawFade(int alpha);
  // Everything of the frame deleted or given back (End and the destructor).
  void FreeCommon();

  const char* m_LayoutName;
  bool m_PageScene;
  bool m_HasBox;
  bool m_LayoutLoaded = false;
  int32_t m_WindowWidth = kDefaultWindowWidth;
  int32_t m_WindowHeight = kDefaultWindowHeight;
  CMessageBoxDialog* m_pBox = nullptr;
  int32_t m_BoxKind = 0;
  bool m_QuitSent = false;
  std::list<CDivideSprite*> m_Decorations;
  CButtonSprite* m_pButtons[kButtons] = {};
  CDivideSprite* m_pPageShow[kPageShowSlots] = {};
  TipSlot m_Tips[kTipSlots];
  int32_t m_CategoryPage = 0;
  int32_t m_SubPage = 0;
  CLinearInterpolator m_ExitFade;
  bool m_Exiting = false;
  bool m_Listening = false;

 private:
  void ReadLayout(CTextReader& reader);
  bool ReadCommonSection(const std::string& name, CMenuSectionReader& section);
  void ReadObject(CMenuSectionReader& section);
  void ReadPageShow(CMenuSectionReader& section);
  void UpdateBox();
  void UpdateCancel();
  void UpdateBoxButtons();
};
