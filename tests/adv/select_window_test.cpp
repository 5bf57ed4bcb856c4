// The select window on a device: restored from a saved state it darkens the
// frame, draws its plate and its choice buttons at the configured places and
// takes the mouse over them; hidden it draws and takes nothing.
#include "adv/select_window.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/app_environment.h"
#include "files/system_data.h"
#include "foundation/failure_once.h"
#include "support/log_capture.h"
#include "ui/ui_fixture.h"

namespace {

constexpr uint32_t kBackground = 0xFF808080u;
constexpr uint32_t kPlate = 0x3050A0u;
// The three rows of a choice picture: normal, over, held.
constexpr uint32_t kRows[3] = {0xC03020u, 0x20C040u, 0xE0E020u};

class SelectWindowTest : public UiOnDevice {
 protected:
  void SetUp() override {
    UiOnDevice::SetUp();
    UINT w = 0, h = 0;
    Frame(&w, &h);
    m_Width = int(w);
    m_SystemData.m_WindowWidth = int(w);
    m_SystemData.m_WindowHeight = int(h);
    WritePicture("plate", 300, 200, [](int, int) { return kPlate; }, [](int, int) { return 255; });
    // 100 x 90: three rows of 30 pixels.
    for (const char* name : {"c1", "c2", "c3"})
      WritePicture(name, 100, 90, [](int, int y) { return kRows[y / 30]; }, [](int, int) { return 255; });
  }
  // Writes cfg\init.ini with the lines and reads it as the window's settings.
  void Settings(const std::string& lines) {
    std::filesystem::create_directories("cfg");
    std::ofstream("cfg/init.ini") << lines;
    m_Settings = std::make_unique<CSettingMap>("cfg\\init.ini");
  }
  static CSelectWindowSaveState Saved(bool shown, int32_t count, std::vector<std::string> names) {
    CSelectWindowSaveState s;
    s.m_Shown = shown;
    s.m_ChoiceCount = count;
    for (size_t i = 0; i < names.size(); ++i) s.m_Choices[i] = names[i];
    return s;
  }
  std::vector<uint32_t> Draw(CSelectWindow& w) {
    m_pDevice->ClearTarget(kBackground);
    m_pDevice->BeginScene();
    w.Draw();
    m_pDevice->EndScene();
    UINT fw = 0, fh = 0;
    return Frame(&fw, &fh);
  }
  uint32_t At(const std::vector<uint32_t>& px, int x, int y) const { return px[size_t(y * m_Width + x)] & 0xFFFFFFu; }

  CSystemData m_SystemData;
  std::unique_ptr<CSettingMap> m_Settings;
  int m_Width = 0;
};

const char* const kLayout =
    "SelectPlateFilename plate.bmp\r\nSelectPlatePosX 100\r\nSelectPlatePosY 50\r\n"
    "SelectButton1PosX 150\r\nSelectButton1PosY 80\r\nSelectButton2PosX 150\r\nSelectButton2PosY 130\r\n"
    "SelectButton3PosX 150\r\nSelectButton3PosY 180\r\n";

// The background under black at alpha 160.
uint32_t Shaded(uint32_t rgb) {
  uint32_t out = 0;
  for (int shift : {0, 8, 16}) {
    const uint32_t c = (rgb >> shift) & 0xFF;
    out |= ((c * (255 - 160) + 127) / 255) << shift;
  }
  return out;
}

bool Near(uint32_t a, uint32_t b) {
  for (int shift : {0, 8, 16}) {
    const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
    if (d < -2 || d > 2) return false;
  }
  return true;
}

TEST_F(SelectWindowTest, ARestoredShownStateDrawsShadePlateAndButtonsAndTakesTheMouse) {
  Settings(kLayout);
  CSelectWindow w(&m_SystemData, m_Settings.get());
  w.RestoreState(Saved(true, 3, {"c1.bmp", "c2.bmp", "c3.bmp"}));
  ASSERT_TRUE(w.IsShown());
  EXPECT_TRUE(w.CaptureState().m_Shown);
  // The mouse over the second choice: it shows its "over" row.
  EXPECT_TRUE(w.HandleInput(160, 140, false));
  std::vector<uint32_t> px = Draw(w);
  SaveFrame("select_window");
  EXPECT_TRUE(Near(At(px, 10, 10), Shaded(kBackground & 0xFFFFFF))) << std::hex << At(px, 10, 10);
  EXPECT_EQ(At(px, 110, 60), kPlate);
  EXPECT_EQ(At(px, 160, 90), kRows[0]);   // choice 1, normal
  EXPECT_EQ(At(px, 160, 140), kRows[1]);  // choice 2, over
  EXPECT_EQ(At(px, 160, 190), kRows[0]);  // choice 3, normal
  EXPECT_EQ(At(px, 260, 90), kPlate);     // right of the 100-pixel buttons
  // Outside every button the window does not take the mouse; a click on a
  // choice pushes it down (held row) and is taken.
  EXPECT_FALSE(w.HandleInput(600, 500, true));
  EXPECT_TRUE(w.HandleInput(160, 190, true));
  EXPECT_TRUE(w.GetButton(2).IsPushDown());
  px = Draw(w);
  EXPECT_EQ(At(px, 160, 190), kRows[2]);
}

TEST_F(SelectWindowTest, AHiddenStateLeavesTheWindowHiddenAndItsChoicesAsTheyWere) {
  Settings(kLayout);
  CSelectWindow w(&m_SystemData, m_Settings.get());
  const std::string names[2] = {"c1.bmp", "c2.bmp"};
  w.SetChoices(2, names);
  w.RestoreState(Saved(false, 3, {"c3.bmp", "c3.bmp", "c3.bmp"}));
  EXPECT_FALSE(w.IsShown());
  EXPECT_EQ(w.GetChoiceCount(), 2);
  EXPECT_EQ(w.GetChoice(0), "c1.bmp");
  // Hidden: nothing is drawn and no input is taken (no button is built).
  EXPECT_FALSE(w.HandleInput(160, 90, true));
  std::vector<uint32_t> px = Draw(w);
  EXPECT_EQ(At(px, 10, 10), kBackground & 0xFFFFFF);
  EXPECT_EQ(At(px, 160, 90), kBackground & 0xFFFFFF);
  // A shown window goes back to hidden with Reset.
  w.RestoreState(Saved(true, 1, {"c1.bmp"}));
  ASSERT_TRUE(w.IsShown());
  w.Reset();
  EXPECT_FALSE(w.IsShown());
  EXPECT_FALSE(w.CaptureState().m_Shown);
  EXPECT_FALSE(w.HandleInput(160, 90, true));
}

TEST_F(SelectWindowTest, ChoicePicturesAreCutIntoTheConfiguredRowsThreeByDefault) {
  WritePicture("tall", 80, 300, [](int, int y) { return kRows[y / 100]; }, [](int, int) { return 255; });
  struct Case {
    const char* divide;
    int height;
  } const cases[] = {{"", 100}, {"SelectPlateDivideNum 0\r\n", 100}, {"SelectPlateDivideNum 6\r\n", 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.divide);
    Settings(std::string(kLayout) + c.divide);
    CSelectWindow w(&m_SystemData, m_Settings.get());
    w.RestoreState(Saved(true, 1, {"tall.bmp"}));
    EXPECT_EQ(w.GetButton(0).GetSize().cx, 80);
    EXPECT_EQ(w.GetButton(0).GetSize().cy, c.height);
  }
  // Three rows: normal is row 0, over row 1, held row 2.
  Settings(kLayout);
  CSelectWindow w(&m_SystemData, m_Settings.get());
  w.RestoreState(Saved(true, 1, {"tall.bmp"}));
  EXPECT_EQ(At(Draw(w), 160, 90), kRows[0]);
  w.HandleInput(160, 90, false);
  EXPECT_EQ(At(Draw(w), 160, 90), kRows[1]);
  w.HandleInput(160, 90, true);
  EXPECT_EQ(At(Draw(w), 160, 90), kRows[2]);
}

TEST_F(SelectWindowTest, CountsFromADamagedSaveAreClampedAndOnlyTheNinePlacesGetButtons) {
  Settings(kLayout);
  struct Case {
    int32_t count;
    int32_t kept;
    bool logged;
  } const cases[] = {{-5, 0, true}, {0, 0, false}, {20, 20, false}, {21, 20, true}, {1000000, 20, true}};
  std::vector<std::string> names(20, "c1.bmp");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    CSelectWindow w(&m_SystemData, m_Settings.get());
    LogCapture log;
    w.RestoreState(Saved(true, c.count, names));
    EXPECT_EQ(w.GetChoiceCount(), c.kept);
    EXPECT_EQ(w.CaptureState().m_ChoiceCount, c.kept);
    const std::vector<std::string> lines = log.Lines();
    const bool clampLogged =
        !lines.empty() && lines[0] == "CSelectWindow::SetChoices() 選択肢の数が範囲外です。[count:" +
                                          std::to_string(c.count) + "]";
    EXPECT_EQ(clampLogged, c.logged);
    for (int32_t i = 0; i < CSelectWindow::kChoices; ++i)
      EXPECT_EQ(w.GetButton(i).IsValid(), i < std::min(c.kept, CSelectWindow::kPositions)) << i;
  }
}

TEST_F(SelectWindowTest, MissingPicturesAreLoggedAndLeaveTheirButtonsOut) {
  ResetFailureLog();
  Settings("SelectPlateFilename nothing\r\nSelectButton2PosX 150\r\nSelectButton2PosY 130\r\n");
  CSelectWindow w(&m_SystemData, m_Settings.get());
  LogCapture log;
  w.RestoreState(Saved(true, 2, {"absent.bmp", "c2.bmp"}));
  // The picture file's own line (its cause, once a run), then the window's.
  EXPECT_EQ(log.Lines(),
            (std::vector<std::string>{"CImageFile::Open() 画像として読めない種類のファイルです[file:nothing]",
                                      "CSelectWindow::Build() 画像を読み込めません。[nothing]",
                                      "CImageFile::Open() 画像を開けません[file:absent.bmp][cause:ファイルがありません]",
                                      "CSelectWindow::Build() 画像を読み込めません。[absent.bmp]"}));
  EXPECT_FALSE(w.GetButton(0).IsValid());
  EXPECT_TRUE(w.GetButton(1).IsValid());
  std::vector<uint32_t> px = Draw(w);
  EXPECT_TRUE(Near(At(px, 10, 10), Shaded(kBackground & 0xFFFFFF)));
  EXPECT_EQ(At(px, 160, 140), kRows[0]);
}

}  // namespace
