// The picture natives on the software device: members of the plain, divided
// and button families by id, loads replacing across families and failed
// loads keeping the old object, the hover pass in load order (a released
// button no longer takes the mouse), particle streams from the seeded shared
// generator, the image cache released and reloaded on pause and resume, and a
// fixture scene script drawn in id order and read back (written as PNG where
// UI_FRAME_PNG says).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "app/input_action_map.h"
#include "app/mouse.h"
#include "files/system_data.h"
#include "image/image_cache.h"
#include "sandbox_fixtures.h"
#include "support/game_folder.h"
#include "support/log_capture.h"
#include "ui/ui_fixture.h"

namespace {

// A mouse at a point the test sets; button 1 pushed when the test says so.
class FakeMouse : public IMouse {
 public:
  POINT at{-1, -1};
  bool pushed = false;
  bool Update() override { return true; }
  bool IsDown(int b) override { return b == 1 && pushed; }
  bool IsPushed(int b) override { return b == 1 && pushed; }
  bool IsReleased(int) override { return false; }
  bool SetPosition(const POINT& p) override {
    at = p;
    return true;
  }
  bool SetPosition(int x, int y) override { return SetPosition(POINT{x, y}); }
  bool GetPosition(POINT* p) override {
    *p = at;
    return true;
  }
  bool GetPosition(int* x, int* y) override {
    *x = at.x;
    *y = at.y;
    return true;
  }
  bool IsLeftDown() override { return pushed; }
  bool IsRightDown() override { return false; }
  bool IsMiddleDown() override { return false; }
  bool IsLeftPushed() override { return pushed; }
  bool IsRightPushed() override { return false; }
  bool IsMiddlePushed() override { return false; }
  bool IsLeftReleased() override { return false; }
  bool IsRightReleased() override { return false; }
  bool IsMiddleReleased() override { return false; }
  int GetWheel() override { return 0; }
  void LockForTime(uint32_t) override {}
  void LockForFrames(uint32_t) override {}
  bool IsLocked() override { return false; }
  bool IsAvailable() override { return true; }
  void SetGuard(int) override {}
  bool IsGuard() override { return false; }
};

constexpr uint32_t kBack = 0x202020u;

class SpriteNatives : public UiOnDevice {
 protected:
  void SetUp() override {
    UiOnDevice::SetUp();
    m_Data.m_WindowWidth = 800;
    m_Data.m_WindowHeight = 600;
    m_Map.Bind(0, &m_Mouse, 1);
    m_pCache = std::make_unique<CImageCache>();
    m_pSandbox = std::make_unique<CRecordingSandbox>();
    m_pSandbox->SetMouse(&m_Mouse);
    m_pSandbox->SetActionMap(&m_Map);
    m_pSandbox->SetSystemData(&m_Data);
    m_pSandbox->SetImageCache(m_pCache.get());
    ASSERT_TRUE(m_pSandbox->OpenVM(1024));
    WritePictures();
  }
  void TearDown() override {
    m_pSandbox.reset();
    m_pCache.reset();
    UiOnDevice::TearDown();
  }
  // The pictures, in the current folder.
  void WritePictures() {
    // A 64 x 32 picture: red left half, blue right half, a pure green square
    // in the middle (transparent when keyed); no alpha plane.
    BmpFixture pic;
    pic.width = 64;
    pic.height = 32;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 64; ++x)
        pic.pixels.push_back(x >= 24 && x < 40 && y >= 8 && y < 24 ? 0x00FF00u : x < 32 ? 0xE04040u : 0x4040E0u);
    WriteFileBytes("pic.bmp", pic.Bytes());
    // A 3 x 1 grid of 40 x 20 button cells: normal grey, over gold, held blue.
    WritePicture("button", 120, 20, [](int x, int) { return x < 40 ? 0x909090u : x < 80 ? 0xF0C040u : 0x4070E0u; },
                 [](int, int) { return 255; });
    // A small white spark for the particles.
    WritePicture("spark", 4, 4, [](int, int) { return 0xFFFFFFu; }, [](int, int) { return 255; });
  }
  std::string E(const std::string& expression) { return Eval(*m_pSandbox, expression); }
  uint32_t At(const std::vector<uint32_t>& px, UINT w, int x, int y) { return px[size_t(y) * w + size_t(x)] & 0xFFFFFF; }
  std::vector<uint32_t> DrawFrame(UINT* w, UINT* h) {
    EXPECT_TRUE(m_pDevice->BeginScene());
    m_pDevice->ClearTarget(0xFF000000u | kBack);
    m_pSandbox->Draw();
    m_pDevice->EndScene();
    return Frame(w, h);
  }
  static std::string Button(int id, int type, int x, int y) {
    return "LoadButtonSprite(" + std::to_string(id) + ", " + std::to_string(type) +
           ", \"button.bmp\", false, 3, 1, 0, 0, 1, 0, 2, 0, 2, 0, 0, 0) && SetButtonSpritePos(" +
           std::to_string(id) + ", " + std::to_string(x) + ", " + std::to_string(y) + ") == null";
  }

  FakeMouse m_Mouse;
  CInputActionMap m_Map;
  CSystemData m_Data;
  std::unique_ptr<CImageCache> m_pCache;
  std::unique_ptr<CRecordingSandbox> m_pSandbox;
};

TEST_F(SpriteNatives, MembersOfThePlainDividedAndButtonFamilies) {
  ASSERT_EQ(E("LoadSprite(5, \"pic.bmp\", false)"), "bool:true");
  const std::pair<std::string, const char*> rows[] = {
      {"IsEnableSprite(5)", "bool:true"},
      {"GetSpriteWidth(5)", "int:64"},
      {"GetSpriteHeight(5)", "int:32"},
      {"GetSpriteScaleCenterX(5)", "int:32"},
      {"GetSpriteRotateCenterY(5)", "int:16"},
      {"GetSpriteScaleX(5)", "float:1"},
      {"GetSpriteBright(5)", "int:255"},
      {"IsSpriteLinear(5)", "bool:true"},
      {"SetSpriteBright(5, 300)", "null"},
      {"GetSpriteBright(5)", "int:255"},
      {"SetSpriteBright(5, -5)", "null"},
      {"GetSpriteBright(5)", "int:0"},
      {"SetSpritePos(5, 12, -7)", "null"},
      {"GetSpritePosX(5) * 100 + GetSpritePosY(5)", "int:1193"},
      {"SetSpriteScale(5, 2.5, 0.5, 3, 4)", "null"},
      {"GetSpriteScaleX(5)", "float:2.5"},
      {"GetSpriteScaleY(5)", "float:0.5"},
      {"GetSpriteScaleCenterX(5) * 10 + GetSpriteScaleCenterY(5)", "int:34"},
      {"SetSpriteRotate(5, 1, 2, 256, 8, 9)", "null"},
      {"GetSpriteRotateX(5) + GetSpriteRotateY(5) * 10", "int:21"},
      {"GetSpriteRotateZ(5)", "int:256"},
      {"GetSpriteRotateCenterX(5) * 10 + GetSpriteRotateCenterY(5)", "int:89"},
      {"SetSpriteLinear(5, false)", "null"},
      {"IsSpriteLinear(5)", "bool:false"},
      // Other families do not answer for a plain sprite's id.
      {"IsEnableDivideSprite(5)", "bool:false"},
      {"GetButtonSpriteWidth(5)", "int:0"},
      // Divided sprites: the cell size; cell numbers stored unchanged.
      {"LoadDivideSprite(6, \"pic.bmp\", false, 4, 2)", "bool:true"},
      {"GetDivideSpriteWidth(6) * 100 + GetDivideSpriteHeight(6)", "int:1616"},
      {"GetDivideSpriteScaleCenterX(6)", "int:8"},
      {"IsDivideSpriteLinear(6)", "bool:true"},
      {"SetDivideSpriteNum(6, 9, -2)", "null"},
      {"GetDivideSpriteNumX(6) * 10 + GetDivideSpriteNumY(6)", "int:88"},
      {"SetDivideSpriteBright(6, 999)", "null"},
      {"GetDivideSpriteBright(6)", "int:255"},
      {"SetDivideSpriteRotate(6, 0, 0, 512, 1, 2)", "null"},
      {"GetDivideSpriteRotateZ(6)", "int:512"},
      // Button sprites: the cell size; both names of the intersect switch.
      {Button(7, 0, 100, 50), "bool:true"},
      {"GetButtonSpriteWidth(7) * 100 + GetButtonSpriteHeight(7)", "int:4020"},
      {"GetButtonSpritePosX(7) * 1000 + GetButtonSpritePosY(7)", "int:100050"},
      {"GetButtonSpriteEnableIntersect(7)", "bool:true"},
      {"SetButtonSpriteEnableIntersectModeAlpha(7, false)", "null"},
      {"GetButtonSpriteEnableIntersect(7)", "bool:false"},
      {"SetButtonSpriteEnableIntersect(7, true)", "null"},
      {"GetButtonSpriteEnableIntersect(7)", "bool:true"},
      {"IsIntersectButtonSprite(7, 100, 50)", "bool:true"},
      {"IsIntersectButtonSprite(7, 140, 50)", "bool:false"},
      {"PushDownButtonSprite(7)", "null"},
      {"IsPushButtonSprite(7)", "bool:true"},
      {"IsPushDownButtonSprite(7)", "bool:false"},
      {"DisableButtonSprite(7)", "null"},
      {"IsDisableButtonSprite(7)", "bool:true"},
      {"PushUpButtonSprite(7)", "null"},
      {"IsDisableButtonSprite(7) || IsPushButtonSprite(7)", "bool:false"},
      {"SetButtonSpriteScale(7, 1.5, 1.5, 20, 10)", "null"},
      {"GetButtonSpriteScaleY(7)", "float:1.5"},
  };
  for (const auto& [expression, want] : rows) EXPECT_EQ(E(expression), want) << expression;
}

TEST_F(SpriteNatives, LoadsReplaceAcrossFamiliesAndFailedLoadsKeepTheOld) {
  CSandboxObjectList& list = m_pSandbox->GetObjectList();
  ASSERT_EQ(E(Button(5, 3, 0, 0)), "bool:true");
  CButtonSprite* button = m_pSandbox->FindButtonSprite(5);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(list.GetObject(5), button);
  // A plain sprite under the same id: the button leaves the list at once and
  // is no longer found.
  EXPECT_EQ(E("LoadSprite(5, \"pic.bmp\", false)"), "bool:true");
  EXPECT_EQ(E("IsEnableButtonSprite(5)"), "bool:false");
  EXPECT_EQ(list.GetObject(5), m_pSandbox->FindSprite(5));
  // A file that does not load answers false and the sprite stays.
  CSandboxSprite* sprite = m_pSandbox->FindSprite(5);
  EXPECT_EQ(E("LoadSprite(5, \"missing.bmp\", false)"), "bool:false");
  EXPECT_EQ(m_pSandbox->FindSprite(5), sprite);
  EXPECT_EQ(E("LoadDivideSprite(5, \"missing.bmp\", false, 2, 2)"), "bool:false");
  EXPECT_EQ(E("LoadButtonSprite(5, 0, \"missing.bmp\", false, 3, 1, 0, 0, 1, 0, 2, 0, 2, 0, 0, 0)"), "bool:false");
  EXPECT_EQ(m_pSandbox->FindSprite(5), sprite);
  // One release name releases the id in every family.
  EXPECT_EQ(E("LoadParticleSprite(7, \"spark.bmp\", \"\", \"\", \"\", \"\", 0, 4, 1)"), "bool:true");
  EXPECT_EQ(E("ReleaseDivideSprite(7)"), "null");
  EXPECT_EQ(E("IsEnableParticleSprite(7)"), "bool:false");
  EXPECT_FALSE(list.Exists(7));
  // An unknown button type answers null with one log line and keeps the id's
  // object.
  for (int type : {6, -1}) {
    LogCapture log;
    EXPECT_EQ(E("LoadButtonSprite(5, " + std::to_string(type) +
                ", \"button.bmp\", false, 3, 1, 0, 0, 1, 0, 2, 0, 2, 0, 0, 0)"),
              "null");
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"CScriptSandbox::LoadButtonSprite() タイプが不正です。[type:" +
                                                     std::to_string(type) + "]"}));
    EXPECT_EQ(m_pSandbox->FindSprite(5), sprite);
  }
  // Without an image cache every picture load fails.
  m_pSandbox->SetImageCache(nullptr);
  EXPECT_EQ(E("LoadSprite(8, \"pic.bmp\", false)"), "bool:false");
}

// The first button under the mouse in load order takes the hover and the
// click; the later one sees the far point. Once the first is released, the
// second takes the mouse in the very next Update (a released entry stays in
// the map until the end of that Update and must be skipped).
TEST_F(SpriteNatives, TheHoverGoesToTheFirstLiveButtonInLoadOrder) {
  ASSERT_EQ(E(Button(9, 0, 100, 100)), "bool:true");
  ASSERT_EQ(E(Button(3, 0, 110, 105)), "bool:true");
  m_Mouse.at = POINT{120, 110};
  m_pSandbox->Update();
  EXPECT_EQ(E("IsIntersectMouseButtonSprite(9)"), "bool:true");
  EXPECT_EQ(E("IsIntersectMouseButtonSpriteFirst(9)"), "bool:true");
  EXPECT_EQ(E("IsIntersectMouseButtonSprite(3)"), "bool:false");
  m_Mouse.pushed = true;
  m_pSandbox->Update();
  EXPECT_EQ(E("IsPushDownButtonSprite(9)"), "bool:true");
  EXPECT_EQ(E("IsPushDownButtonSprite(3)"), "bool:false");
  m_Mouse.pushed = false;

  EXPECT_EQ(E("ReleaseButtonSprite(9)"), "null");
  m_pSandbox->Update();
  EXPECT_EQ(E("IsIntersectMouseButtonSprite(3)"), "bool:true");
  EXPECT_EQ(E("IsIntersectMouseButtonSpriteFirst(3)"), "bool:true");

  // With its intersection off a button sees the far point but still covers
  // the one below it.
  ASSERT_EQ(E(Button(4, 0, 0, 0)), "bool:true");
  ASSERT_EQ(E(Button(2, 0, 10, 0)), "bool:true");
  E("SetButtonSpriteEnableIntersect(4, false)");
  m_Mouse.at = POINT{20, 5};
  m_pSandbox->Update();
  EXPECT_EQ(E("IsIntersectMouseButtonSprite(4)"), "bool:false");
  EXPECT_EQ(E("IsIntersectMouseButtonSprite(2)"), "bool:false");

  // Without a mouse no button sees it.
  m_pSandbox->SetMouse(nullptr);
  m_pSandbox->Update();
  EXPECT_EQ(E("IsIntersectMouseButtonSprite(3)"), "bool:false");
}

TEST_F(SpriteNatives, ParticlesStreamFromTheEdgeTheAngleComesFrom) {
  const float kFactor[5] = {1.2f, 1.1f, 1.0f, 0.9f, 0.8f};
  struct Case {
    int angle;
    // The way a particle flies: away from the edge it came from.
    bool (*flies)(const CSandboxParticleSprite::Particle&);
  };
  const Case cases[] = {
      {0, [](const CSandboxParticleSprite::Particle& p) { return p.vx > 0; }},
      {90, [](const CSandboxParticleSprite::Particle& p) { return p.vy < 0; }},
      {180, [](const CSandboxParticleSprite::Particle& p) { return p.vx < 0; }},
      {270, [](const CSandboxParticleSprite::Particle& p) { return p.vy > 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    GetParticleRandom().Seed(4357u + uint32_t(c.angle));
    ASSERT_EQ(E("LoadParticleSprite(1, \"spark.bmp\", \"spark.bmp\", \"spark.bmp\", \"spark.bmp\", \"spark.bmp\", " +
                std::to_string(c.angle) + ", 4, 400)"),
              "bool:true");
    CSandboxParticleSprite* s = m_pSandbox->FindParticleSprite(1);
    ASSERT_NE(s, nullptr);
    // 400 attempts at 1/1000 spawn 0.4 particles an update, each living for
    // 150 to 200 updates at speed 4: about 60 to 80 under way.
    const auto& particles = s->GetParticles();
    EXPECT_GT(particles.size(), 30u);
    EXPECT_LE(particles.size(), 8000u);
    std::set<int> images;
    for (const auto& p : particles) {
      EXPECT_TRUE(c.flies(p));
      // Speed 4 varies between 4 - 0.4 / 3 and 4 + 0.2 - 0.4 / 3, times the
      // image's factor.
      const float v = std::sqrt(p.vx * p.vx + p.vy * p.vy) / kFactor[p.image];
      EXPECT_GE(v, 3.866f);
      EXPECT_LE(v, 4.167f);
      // Every live particle is still inside the area or on its way in.
      EXPECT_GT(p.x, -410.0f);
      EXPECT_LT(p.x, 1210.0f);
      images.insert(p.image);
    }
    EXPECT_GT(images.size(), 3u);
    // Flying on: no particle stays outside the area once it left.
    for (int i = 0; i < 200; ++i) s->Update();
    for (const auto& p : s->GetParticles()) {
      if (c.angle == 90) {
        EXPECT_GE(p.y, -4.0f);
      }
      if (c.angle == 0) {
        EXPECT_LE(p.x, 800.0f);
      }
    }
  }

  // Count 0 spawns nothing; a bright outside 0..255 is clamped.
  ASSERT_EQ(E("LoadParticleSprite(2, \"spark.bmp\", \"\", \"\", \"\", \"\", 270, 5, 0)"), "bool:true");
  EXPECT_TRUE(m_pSandbox->FindParticleSprite(2)->GetParticles().empty());
  E("SetParticleSpriteBright(2, 400)");
  EXPECT_EQ(m_pSandbox->FindParticleSprite(2)->GetBright(), 255);

  // Only the fourth picture loads: every particle uses it.
  ASSERT_EQ(E("LoadParticleSprite(3, \"missing1.bmp\", \"\", \"missing3.bmp\", \"spark.bmp\", \"\", 180, 6, 60)"),
            "bool:true");
  const CSandboxParticleSprite* only = m_pSandbox->FindParticleSprite(3);
  EXPECT_FALSE(only->GetParticles().empty());
  for (const auto& p : only->GetParticles()) EXPECT_EQ(p.image, 3);

  // No picture loads: the sprite is live, spawns nothing and draws nothing.
  ASSERT_EQ(E("LoadParticleSprite(4, \"\", \"missing.bmp\", \"\", \"\", \"\", 0, 6, 200)"), "bool:true");
  CSandboxParticleSprite* none = m_pSandbox->FindParticleSprite(4);
  EXPECT_TRUE(none->IsActive());
  EXPECT_TRUE(none->GetParticles().empty());
  EXPECT_EQ(E("IsEnableParticleSprite(4)"), "bool:true");
  UINT w = 0, h = 0;
  E("ReleaseParticleSprite(1)");
  E("ReleaseParticleSprite(3)");
  m_pSandbox->Update();
  const std::vector<uint32_t> px = DrawFrame(&w, &h);
  for (uint32_t p : px) ASSERT_EQ(p & 0xFFFFFF, kBack);
}

TEST_F(SpriteNatives, AParticleCountBeyondTheBoundIsCutWithOneLogLine) {
  // A million spawn attempts in each of the 1000 warm-up updates would stall
  // the frame for seconds; the count kept bounds that work.
  struct Case {
    int count, kept;
    bool logged;
  } const cases[] = {
      {1000000, 1000, true}, {INT32_MAX, 1000, true}, {1001, 1000, true}, {1000, 1000, false},
      {7, 7, false},         {-5, 0, true},           {-INT32_MAX, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    GetParticleRandom().Seed(5489u);
    LogCapture log;
    ASSERT_EQ(E("LoadParticleSprite(5, \"spark.bmp\", \"\", \"\", \"\", \"\", 0, 1, " + std::to_string(c.count) + ")"),
              "bool:true");
    const CSandboxParticleSprite* s = m_pSandbox->FindParticleSprite(5);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetCount(), c.kept);
    EXPECT_LE(s->GetParticles().size(), size_t(c.kept) * 20);
    const std::vector<std::string> expected =
        c.logged ? std::vector<std::string>{"CSandboxParticleSprite::Create() 数が範囲外のため" + std::to_string(c.kept) +
                                            "とします。[count:" + std::to_string(c.count) + "]"}
                 : std::vector<std::string>{};
    EXPECT_EQ(log.Lines(), expected);
    E("ReleaseParticleSprite(5)");
    m_pSandbox->Update();
  }
}

TEST_F(SpriteNatives, PauseAndResumeReleaseAndReloadThePictures) {
  ASSERT_EQ(E("LoadSprite(1, \"pic.bmp\", false)"), "bool:true");
  CTiledTextureImage* image = m_pCache->Acquire("pic.bmp", false, 0xFF00FF00u);
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(image->IsValid());
  m_pSandbox->Pause();
  EXPECT_FALSE(image->IsValid());
  EXPECT_TRUE(m_pSandbox->GetObjectList().IsPaused(1));
  m_pSandbox->Resume();
  EXPECT_TRUE(image->IsValid());
  EXPECT_FALSE(m_pSandbox->GetObjectList().IsPaused(1));
  m_pCache->Release(image);
}

// A scene script loads a keyed sprite turned a quarter turn, a divided
// sprite's second cell, a button and a particle stream, suspends, and moves
// the button on the next frame; the frame is drawn in id order.
TEST_F(SpriteNatives, AFixtureSceneDrawsItsPicturesInIdOrder) {
  GameFolder game;
  // The pictures again, in the game folder that is now current.
  WritePictures();
  ASSERT_TRUE(game.WriteFile("pg/main.txt",
                             "function scene() {\n"
                             "  LoadSprite(10, \"pic.bmp\", true);\n"
                             "  SetSpritePos(10, 100, 100);\n"
                             "  LoadSprite(11, \"pic.bmp\", false);\n"
                             "  SetSpritePos(11, 300, 100);\n"
                             "  SetSpriteRotate(11, 0, 0, 256, 32, 16);\n"
                             "  LoadDivideSprite(5, \"pic.bmp\", false, 2, 1);\n"
                             "  SetDivideSpriteNum(5, 1, 0);\n"
                             "  SetDivideSpritePos(5, 124, 108);\n"
                             "  LoadButtonSprite(20, 0, \"button.bmp\", false, 3, 1, 0, 0, 1, 0, 2, 0, 2, 0, 0, 0);\n"
                             "  SetButtonSpritePos(20, 500, 100);\n"
                             "  LoadParticleSprite(30, \"spark.bmp\", \"\", \"\", \"\", \"\", 90, 8, 100);\n"
                             "  Suspend();\n"
                             "  SetButtonSpritePos(20, 500, 300);\n"
                             "  Suspend();\n"
                             "}\n"));
  GetParticleRandom().Seed(5489u);
  ASSERT_TRUE(m_pSandbox->CompileFile("pg\\main.txt"));
  ASSERT_TRUE(m_pSandbox->CallFunction("scene"));
  ASSERT_TRUE(m_pSandbox->GetVM().IsSuspended());
  m_Mouse.at = POINT{510, 310};
  m_pSandbox->Update();  // the script moves the button under the mouse
  m_pSandbox->Update();  // the hover pass sees it there
  EXPECT_EQ(E("IsIntersectMouseButtonSprite(20)"), "bool:true");

  UINT w = 0, h = 0;
  const std::vector<uint32_t> px = DrawFrame(&w, &h);
  SaveFrame("sandbox_sprites");
  // Sprite 10: red and blue halves, the green square keyed out.
  EXPECT_EQ(At(px, w, 105, 105), 0xE04040u);
  EXPECT_EQ(At(px, w, 160, 105), 0x4040E0u);
  // Through that hole shows the divided sprite below it (id 5): its cell
  // (1, 0), the picture's right half, at (124, 108): blue, with the unkeyed
  // green square's right part at its left.
  EXPECT_EQ(At(px, w, 130, 112), 0x4040E0u);
  EXPECT_EQ(At(px, w, 128, 120), 0x00FF00u);
  EXPECT_EQ(At(px, w, 137, 120), 0x4040E0u);
  // Sprite 11 turned a quarter turn about its centre (332, 116): 32 wide and
  // 64 high, red on top (the left half turned clockwise lands above).
  const uint32_t top = At(px, w, 332, 116 - 24), bottom = At(px, w, 332, 116 + 24);
  EXPECT_NE(top, bottom);
  EXPECT_TRUE((top == 0xE04040u && bottom == 0x4040E0u) || (top == 0x4040E0u && bottom == 0xE04040u));
  EXPECT_EQ(At(px, w, 332 - 26, 116), kBack);  // no longer 64 wide
  // The button moved to (500, 300) and shows its over look.
  EXPECT_EQ(At(px, w, 505, 305), 0xF0C040u);
  EXPECT_EQ(At(px, w, 505, 105), kBack);
  // Some particles on screen, drawn additively.
  int sparks = 0;
  for (uint32_t p : px) sparks += (p & 0xFFFFFF) == 0xFFFFFFu;
  EXPECT_GT(sparks, 0);
}

// A linear sprite filters only its own draw: a sprite with linear off drawn
// after it, three times its size, shows only the picture's own colours, with
// no blend across its edges.
TEST_F(SpriteNatives, ALinearSpriteLeavesPointSamplingForTheDrawsAfterIt) {
  EXPECT_EQ(E("LoadSprite(10, \"pic.bmp\", true) && SetSpritePos(10, 100, 100) == null"), "bool:true");
  EXPECT_EQ(E("LoadSprite(11, \"pic.bmp\", false) && SetSpritePos(11, 300, 200) == null"), "bool:true");
  EXPECT_EQ(E("SetSpriteLinear(11, false) == null && SetSpriteScale(11, 3.0, 3.0, 0, 0) == null"), "bool:true");
  UINT w = 0, h = 0;
  const std::vector<uint32_t> px = DrawFrame(&w, &h);
  int others = 0;
  for (int y = 202; y < 294; ++y)
    for (int x = 302; x < 490; ++x) {
      const uint32_t c = At(px, w, x, y);
      others += c != 0xE04040u && c != 0x4040E0u && c != 0x00FF00u;
    }
  EXPECT_EQ(others, 0) << "blended pixels in the point-sampled sprite";
  // The linear sprite itself is drawn.
  EXPECT_EQ(At(px, w, 105, 105), 0xE04040u);
}

}  // namespace
