// The transiter under a real stage: which inner transiter a device gets,
// what each kind captures and what the target holds when the effect runs,
// a whole fade frame by frame, and a device lost in the middle.
#include "app/stage.h"
#include "transition/motion_blur.h"
#include "transition/stage_effect_provider.h"
#include "transition/transiter.h"
#include "transition/transition_factory.h"
#include "transition_fixture.h"

namespace {

// A stage object that fills the current target with one colour.
class Flood : public CStageObject {
 public:
  explicit Flood(uint32_t c) : colour(c) {}
  void Start() override {}
  void Update() override {}
  void Draw() override { GetD3DDevice()->ClearTarget(colour); }
  void Restore() override {}
  void Pause() override {}
  void Resume() override {}
  void End() override {}
  uint32_t colour;
};

uint32_t PixelOf(IDirect3DSurface8* s, int x, int y) {
  UINT w = 0, h = 0;
  std::vector<uint32_t> px = d3d8::ReadSurfaceArgb(s, &w, &h);
  return px.empty() ? 0 : px[size_t(y) * w + size_t(x)] & 0xFFFFFF;
}
uint32_t PicturePixel(CTextureImage* p, int x, int y) {
  CD3DTexture* tile = p ? p->GetTile(0, 0) : nullptr;
  if (!tile || !tile->AcquireSurface()) return 0xDEAD;
  uint32_t c = PixelOf(tile->GetAcquiredSurface()->GetD3DSurface(), x, y);
  tile->ReleaseSurface();
  return c;
}

// An effect of a given kind that writes what it receives into a journal:
// the pictures' colour and the target's, and whether the target is the
// back buffer with the full viewport.
class RecordingEffect : public CTransitionEffect {
 public:
  RecordingEffect(int kind, std::vector<std::string>* journal) : m_Kind(kind), m_J(journal) {}
  int GetKind() override { return m_Kind; }
  bool Run(CD3DDevice* d, int p) override { return Note(d, nullptr, nullptr, p); }
  bool RunOutgoing(CD3DDevice* d, CTextureImage* o, int p) override { return Note(d, o, nullptr, p); }
  bool RunIncoming(CD3DDevice* d, CTextureImage* i, int p) override { return Note(d, nullptr, i, p); }
  bool RunBoth(CD3DDevice* d, CTextureImage* o, CTextureImage* i, int p) override { return Note(d, o, i, p); }

 private:
  static std::string Hex(uint32_t c) {
    char b[16];
    snprintf(b, sizeof b, "%06x", c);
    return b;
  }
  bool Note(CD3DDevice* d, CTextureImage* o, CTextureImage* i, int p) {
    std::string line = "run " + std::to_string(p);
    if (o) line += " out " + Hex(PicturePixel(o, 10, 10));
    if (i) line += " in " + Hex(PicturePixel(i, 10, 10));
    IDirect3DSurface8* target = d->GetRenderTargetSurface();
    IDirect3DSurface8* back = d->GetBackBuffer();
    line += target == back ? " back" : " other";
    if (m_Kind != 3) line += " target " + Hex(PixelOf(target, 10, 10));
    if (target) target->Release();
    if (back) back->Release();
    line += " viewport " + std::to_string(d->GetViewport().m_Viewport.Width);
    m_J->push_back(line);
    return true;
  }
  int m_Kind;
  std::vector<std::string>* m_J;
};

class RecordingFactory : public ITransitionFactory {
 public:
  CTransitionEffect* Create(int id) override {
    journal.push_back("create " + std::to_string(id));
    if (fail) return nullptr;
    return new RecordingEffect(id, &journal);
  }
  void Destroy(CTransitionEffect* e) override {
    journal.push_back("destroy");
    delete e;
  }
  std::vector<std::string> journal;
  bool fail = false;
};

// The provider, keeping the last transiter it made.
class KeepingProvider : public CTransitionEffectProvider {
 public:
  ITransiter3D* CreateTransiter() override { return last = CTransitionEffectProvider::CreateTransiter(); }
  ITransiter3D* last = nullptr;
};

enum class Inner { kTiles, kRenderTextures };

class Transiter : public TransitionTest, public ::testing::WithParamInterface<Inner> {
 protected:
  void SetUp() override {
    TransitionTest::SetUp();
    if (HasFailure()) return;
    if (GetParam() == Inner::kTiles) {
      CDirect3D8Manager::Destroy(Hwnd());
      d3d8::SetMaxTextureSize(1024, 512);
      m_Device = MakeDevice();
      ASSERT_NE(m_Device, nullptr);
    }
    SetStageEffectProvider(&m_Provider);
    NewStage();
  }
  // A fresh stage showing the old object.
  void NewStage() {
    m_Stage.reset();
    m_Stage = std::make_unique<CStage>();
    m_Stage->AddNow(&m_Old, 1, false);
    m_Stage->Update();
  }
  void TearDown() override {
    m_Stage.reset();
    SetStageEffectProvider(nullptr);
    TransitionTest::TearDown();
  }
  // Replaces the old object by the new one through a transition.
  bool Start(ITransitionFactory* factory, int id, int frames) {
    m_Stage->SetTransitionFactory(factory);
    m_Stage->Remove(&m_Old);
    m_Stage->Add(&m_New, 2, false);
    return m_Stage->StartTransition(id, frames);
  }
  CTransiter3D* Front() { return static_cast<CTransiter3D*>(m_Provider.last); }
  void Restart() {
    d3d8::ProvokeDeviceLoss(m_Device->GetD3DDevice8());
    EXPECT_FALSE(m_Device->Restore());
    d3d8::RegainDeviceFocus(m_Device->GetD3DDevice8());
  }

  KeepingProvider m_Provider;
  // Factories outlive the stage that holds them.
  CTransitionFactory m_Factory;
  RecordingFactory m_Failing;
  std::unique_ptr<CStage> m_Stage;
  Flood m_Old{kRed}, m_New{kBlue};
};

TEST_P(Transiter, TheDeviceTextureLimitChoosesTheInnerTransiter) {
  ITransiter3D* inner = Front()->GetInner();
  if (GetParam() == Inner::kTiles)
    EXPECT_NE(dynamic_cast<CTransiter3DInner1*>(inner), nullptr);
  else
    EXPECT_NE(dynamic_cast<CTransiter3DInner2*>(inner), nullptr);
  // Idle: no effect, Run draws nothing and answers true.
  EXPECT_FALSE(Front()->IsCreated());
  m_Device->ClearTarget(kGreen);
  EXPECT_TRUE(Front()->Run(512));
  EXPECT_EQ(At(Frame(), 5, 5), kGreen & 0xFFFFFF);
  // Without a factory nothing can be made.
  EXPECT_FALSE(Front()->Create(1));
}

TEST_P(Transiter, EachKindCapturesItsSetsAndRunsOnTheBackBuffer) {
  const bool tiles = GetParam() == Inner::kTiles;
  struct Case {
    int kind;
    std::string run;  // the journal line of the first frame
  } cases[] = {
      {0, "run 0 back target 0000ff viewport 800"},
      {1, "run 0 out ff0000 back target 0000ff viewport 800"},
      {2, "run 0 in 0000ff back target ff0000 viewport 800"},
      {3, "run 0 out ff0000 in 0000ff back viewport 800"},
  };
  for (const Case& c : cases) {
    RecordingFactory factory;
    ASSERT_TRUE(Start(&factory, c.kind, 2)) << c.kind;
    m_Stage->Draw();
    m_Stage->Update();
    m_Stage->Draw();
    m_Stage->Update();  // the end
    EXPECT_FALSE(m_Stage->IsInTransition());
    std::vector<std::string> want = {"create " + std::to_string(c.kind), c.run, c.run, "destroy"};
    want[2].replace(4, 1, "512");
    EXPECT_EQ(factory.journal, want) << "kind " << c.kind << (tiles ? " tiles" : " textures");
    NewStage();
  }
  // Render textures come from the pool and stay there for the next transition.
  if (!tiles) {
    EXPECT_GE(m_Device->GetTexturePool()->GetCount(), 2u);
  }
}

TEST_P(Transiter, AFailedEffectEndsTheTransitionAtOnce) {
  RecordingFactory& factory = m_Failing;
  factory.fail = true;
  EXPECT_FALSE(Start(&factory, 1, 4));
  EXPECT_FALSE(m_Stage->IsInTransition());
  m_Stage->Draw();
  EXPECT_EQ(At(Frame(), 5, 5), kBlue & 0xFFFFFF);
}

// The frame of a fade from red to blue at a progress.
uint32_t FadeFrame(int progress) {
  if (progress < 1) return kRed & 0xFFFFFF;
  if (progress >= 1023) return kBlue & 0xFFFFFF;
  return Mix(kRed, kBlue, uint32_t(255 - (progress >> 2)));
}

TEST_P(Transiter, AFadeRunsFrameByFrameAndEndsOnTheIncomingSet) {
  CTransitionFactory& factory = m_Factory;
  ASSERT_TRUE(Start(&factory, 1, 4));
  std::vector<std::vector<uint32_t>> strip;
  for (int step = 0; step <= 4; ++step) {
    m_Stage->Draw();
    std::vector<uint32_t> f = Frame();
    strip.push_back(f);
    const int progress = 1024 * step / 4;
    for (auto [x, y] : {std::pair{0, 0}, {W / 2, H / 2}, {W - 1, H - 1}})
      EXPECT_TRUE(Near(At(f, x, y), FadeFrame(progress), 1)) << "step " << step << std::hex << " " << At(f, x, y);
    m_Stage->Update();
  }
  EXPECT_FALSE(m_Stage->IsInTransition());
  EXPECT_FALSE(Front()->IsCreated());
}

TEST_P(Transiter, ADeviceLostMidTransitionResumesAtTheSameProgressAfterTheReset) {
  CTransitionFactory& factory = m_Factory;
  ASSERT_TRUE(Start(&factory, 1, 8));
  for (int step = 0; step < 3; ++step) {
    m_Stage->Draw();
    m_Stage->Update();
  }
  d3d8::ProvokeDeviceLoss(m_Device->GetD3DDevice8());
  EXPECT_FALSE(m_Device->Restore());
  EXPECT_FALSE(Front()->IsCreated());  // everything given back on the loss
  d3d8::RegainDeviceFocus(m_Device->GetD3DDevice8());
  ASSERT_TRUE(m_Device->Restore());
  EXPECT_TRUE(Front()->IsCreated());
  EXPECT_TRUE(m_Stage->IsInTransition());
  // Step 3 of 8: progress 384.
  m_Stage->Draw();
  EXPECT_TRUE(Near(At(Frame(), W / 2, H / 2), FadeFrame(384), 1)) << std::hex << At(Frame(), W / 2, H / 2);
  m_Stage->Update();
  m_Stage->Draw();
  EXPECT_TRUE(Near(At(Frame(), W / 2, H / 2), FadeFrame(512), 1));
}

TEST_P(Transiter, PicturesThatCannotBeMadeAgainAfterTheResetTurnTheTransitionIntoACut) {
  CTransitionFactory& factory = m_Factory;
  LogCapture log;
  // Kind 3 (a mosaic) and kind 1 (the fade).
  for (int id : {6, 1}) {
    ASSERT_TRUE(Start(&factory, id, 8));
    m_Stage->Draw();
    m_Stage->Update();
    d3d8::ProvokeDeviceLoss(m_Device->GetD3DDevice8());
    EXPECT_FALSE(m_Device->Restore());
    d3d8::RegainDeviceFocus(m_Device->GetD3DDevice8());
    d3d8::RefusePool(D3DPOOL_DEFAULT);
    d3d8::RefusePool(D3DPOOL_MANAGED);
    m_Device->Restore();
    for (int step = 1; step < 8; ++step) {
      m_Stage->Draw();  // no crash, the incoming set shows
      EXPECT_EQ(At(Frame(), W / 2, H / 2), kBlue & 0xFFFFFF) << "id " << id << " step " << step;
      EXPECT_FALSE(Front()->IsCreated());
      m_Stage->Update();
    }
    EXPECT_FALSE(m_Stage->IsInTransition());
    d3d8::ResetTestHooks();
    if (GetParam() == Inner::kTiles) d3d8::SetMaxTextureSize(1024, 512);
    NewStage();
  }
  const char* line = GetParam() == Inner::kTiles ? "CTransiter3DInner1::Create() レンダリングテクスチャ作成失敗"
                                                 : "CTransiter3DInner2::BeginOutgoing() レンダリングテクスチャ作成失敗";
  EXPECT_EQ(log.CountOf(line), 2u);
}

INSTANTIATE_TEST_SUITE_P(Inners, Transiter, ::testing::Values(Inner::kTiles, Inner::kRenderTextures),
                         [](const auto& info) { return info.param == Inner::kTiles ? "Tiles" : "RenderTextures"; });

}  // namespace
