/*
 * Holds four independent test scenes: a script player that dumps frames to bitmaps, a movie
 * switcher, a viewer for text-defined animations and a star field. The last three change their
 * state in Update, mostly from the owner's keyboard, and only paint in Draw. The frame dumper does
 * both in Update, because it has to read back the picture it has just drawn. The movie and star
 * scenes switch the texture filter to linear for drawing and return it to point afterwards.
 */
#include "scenes/game/developer_scenes.h"

#include <cstdio>
#include <cstdlib>

#include "adv/script_player.h"
#include "d3d/d3d_device.h"
#include "d3d/direct3d8.h"
#include "foundation/logger.h"
#include "foundation/matrix.h"
#include "foundation/path_utils.h"
#include "foundation/random.h"
#include "foundation/sine_table.h"
#include "foundation/text_reader.h"
#include "foundation/thread_registry.h"
#include "game/game_main.h"
#include "image/d3d_surface.h"
#include "image/d3d_texture.h"
#include "image/single_texture_image.h"

namespace {

const int kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28, kF1 = 0x70;
const int kFrameWidth = 800, kFrameHeight = 600;

void SetFilter(DWORD filter) {
  if (CD3DDevice* device = GetD3DDevice()) device->SetTextureFilter(0, filter, filter);
}

CRandom& StarRandom() {
  static CRandom* random = new CRandom;  // one for the process, made at first use
  return *random;
}

}  // namespace

// ---- frame dumper ----

void CScriptTestScene::Start() {
  m_pOwner->m_pScriptPlayer[0]->PlayScript("script.txt");
  // The folder is made before the first Update, which writes into it.
  MakeDirectories("BMP");
}

void CScriptTestScene::Restore() { m_pOwner->m_pScriptPlayer[0]->Restore(); }

void CScriptTestScene::DrawPlayer() {
  m_pOwner->m_Renderer.Clear(0xFF000000u);
  m_pOwner->m_pScriptPlayer[0]->Draw();
}

void CScriptTestScene::Update() {
  CD3DDevice* device = GetD3DDevice();
  CScriptPlayer* player = m_pOwner->m_pScriptPlayer[0];
  // A scene is begun only if none is in progress, and began remembers that, so the EndScene below
  // closes only a scene begun here.
  const bool began = device && !device->IsInScene() && device->BeginScene();
  DrawPlayer();
  // The target and a texture of the back buffer's size, through which a frame
  // of any back-buffer size is drawn onto the 800 x 600 that is written.
  CD3DSurface target;
  UINT width = 0, height = 0;
  ID3DTexture* lent = nullptr;
  if (device) {
    IDirect3DSurface8* rt = device->GetRenderTargetSurface();
    if (!rt) rt = device->GetBackBuffer();
    target.Attach(rt);
    device->GetBackBufferSize(&width, &height);
    lent = device->CreatePoolTexture(width, height, D3DFORMAT(103), false);
  }
  player->HandleInput(-9999, -9999, false, false);
  player->Update();
  // This second drawing, after the player's update, is the picture that gets written.
  DrawPlayer();
  if (player->IsScriptEnded()) m_pOwner->Quit();
  if (device && target.IsValid()) {
    // A null or differently typed texture skips the scaling, and the target's top left 800 x 600
    // is then copied as it stands.
    if (CD3DTexture* texture = dynamic_cast<CD3DTexture*>(lent)) {
      texture->UploadFromSurface(&target, 0, 0, 0, 0, int(width), int(height));
      device->SetTextureFilter(0, D3DTEXF_POINT, D3DTEXF_POINT);
      // Draws the whole frame back into the target's top left corner at the output size: a 1024 x
      // 768 frame is shrunk to 800 x 600 there, which is the part CopyRects takes below.
      texture->DrawRect(CFloatRect{0.0f, 0.0f, float(kFrameWidth), float(kFrameHeight)},
                        CFloatRect{0.0f, 0.0f, float(width), float(height)}, 0xFFFFFFFFu);
    }
    CD3DSurface frame;
    if (frame.Create(kFrameWidth, kFrameHeight, D3DFORMAT(103)) &&
        frame.CopyRects(&target, 0, 0, 0, 0, kFrameWidth, kFrameHeight)) {
      // The name needs 4 + 10 + 4 characters and a terminator, 19 bytes in all.
      char name[32];
      std::snprintf(name, sizeof name, "BMP\\%010d.bmp", m_FrameCount);
      frame.SaveBitmapFile(name);
    }
  }
  // The texture is only borrowed from the device's pool and must go back every frame, but not
  // before the drawing above has used it.
  if (lent) device->ReleasePoolTexture(lent);
  if (began) device->EndScene();
  // Counts even when nothing could be written, so a file's number is its frame number and a failed
  // write leaves a gap.
  ++m_FrameCount;
}

// ---- movie samples ----

namespace {

struct MovieSample {
  const char* caption;
  const char* file;
  float scale, x, y;
};

// The enlarged entries fill 800 x 600 (640 * 1.25 = 800, 320 * 2.5 = 800). The others are 640 x
// 480, centred by the offsets (800 - 640) / 2 = 80 and (600 - 480) / 2 = 60.
const MovieSample kSamples[CMovieSampleScene::kSampleCount] = {
    {"サンプル１：ソース[640×480 WMV9 VBR-97 VBR-90] 拡大", "high.wmv", 1.25f, 0.0f, 0.0f},
    {"サンプル２：ソース[640×480 WMV9 VBR-97 VBR-90] 通常", "high.wmv", 1.0f, 80.0f, 60.0f},
    {"サンプル３：ソース[320×240 WMV9 VBR-97 VBR-90] 拡大", "low.wmv", 2.5f, 0.0f, 0.0f},
    {"サンプル４：ソース[320×240 WMV9 VBR-97 VBR-90] 通常", "low.wmv", 2.0f, 80.0f, 60.0f},
};

void RenderText(CTextImage& image, const char* text) {
  image.Render(text, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
}

}  // namespace

// The mask wraps any index into the table (5 gives 1, -1 gives 3). It works because the table has
// four entries, so another count needs another wrap.
const char* CMovieSampleScene::SampleFile(int i) { return kSamples[i & 3].file; }

void CMovieSampleScene::Start() {
  m_Texts[0].GetFontDesc().SetSize(16, 0);
  m_Texts[1].GetFontDesc().SetSize(16, 0);
  RenderText(m_Texts[0], kSamples[0].caption);
  RenderText(m_Texts[1], "[←]：前のサンプル　[→]：次のサンプル");
  m_Player.Open(kSamples[0].file);
  m_Player.Play();
}

void CMovieSampleScene::ShowSample() {
  RenderText(m_Texts[0], kSamples[m_Sample].caption);
  m_Player.Open(kSamples[m_Sample].file);
  m_Player.Play();
}

void CMovieSampleScene::Update() {
  CKeyboard& keys = m_pOwner->m_Keyboard;
  const bool left = keys.IsPushed(kLeft), right = keys.IsPushed(kRight);
  if (!left && !right) return;
  // Both ends wrap. With both keys pushed in one frame the steps cancel out (0 goes to 3, then
  // back to 0) and the same sample is opened again.
  if (left && --m_Sample < 0) m_Sample = kSampleCount - 1;
  if (right && ++m_Sample >= kSampleCount) m_Sample = 0;
  ShowSample();
}

void CMovieSampleScene::Draw() {
  m_pOwner->m_Renderer.Clear(0xFF000000u);
  SetFilter(D3DTEXF_LINEAR);
  if (m_Player.IsOpen()) {
    // The lock lives to the end of this block, so the movie texture stays held while it is drawn.
    CMovieTextureLock lock(&m_Player);
    if (CD3DTexture* texture = lock.Get()) {
      const MovieSample& sample = kSamples[m_Sample];
      D3DMATRIX scale, move, m;
      MatrixScaling(&scale, sample.scale, sample.scale, 1.0f);
      MatrixTranslation(&move, sample.x, sample.y, 0.0f);
      // Scaling first keeps the offset in screen pixels. The other way round, the fourth sample's
      // x of 80 would be doubled to 160.
      MultiplyMatrix(&m, &scale, &move);
      texture->DrawTransformedImage(&m, 0.0f, 0.0f, 0xFFFFFFFFu);
    }
  }
  for (int i = 0; i < 3; ++i) m_Texts[i].DrawImage(10.0f, float(10 + 20 * i), 0xFFFFFFFFu);
  SetFilter(D3DTEXF_POINT);
}

// ---- animation viewer ----

void CAnimeViewerScene::Start() { m_Background.LoadFromFile("bg.bmp", D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false); }

// Pictures and frames go together because frames refer to pictures by index. The play position is
// reset so that it cannot point past a shorter list loaded next.
void CAnimeViewerScene::ClearAnime() {
  m_Pictures.clear();
  m_Frames.clear();
  m_Index = 0;
  m_Counter = 0;
  m_Playing = false;
}

// Reads one line at a time: "#init" adds a picture, "#frame" adds a frame, and other lines are
// ignored. Frames name pictures by the order of the "#init" lines, counted from 0. Nothing starts
// playing, so Draw shows the first frame until S or D is pushed.
bool CAnimeViewerScene::LoadAnime(const std::string& path) {
  ClearAnime();
  CTextReader reader;
  if (!reader.Load(path)) return false;
  std::string f[10];
  if (!reader.ReadFields(10, f) || f[0] != "#anime_text") return false;
  while (reader.ReadFields(10, f)) {
    if (f[0] == "#init") {
      Picture picture;
      picture.image.reset(new CTiledTextureImage);
      // A picture that fails to load still takes its place in the list, so the picture numbers in
      // later frames keep their meaning.
      picture.image->LoadFromFile(f[1], D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false);
      picture.cols = std::atoi(f[2].c_str());
      picture.rows = std::atoi(f[3].c_str());
      m_Pictures.push_back(std::move(picture));
    } else if (f[0] == "#frame") {
      Frame frame;
      // The order here is the column order of a "#frame" line, fields 1 to 7. Text that is not a
      // number becomes 0.
      int32_t* fields[7] = {&frame.picture, &frame.col, &frame.row, &frame.x, &frame.y, &frame.alpha, &frame.duration};
      for (int i = 0; i < 7; ++i) *fields[i] = std::atoi(f[1 + i].c_str());
      m_Frames.push_back(frame);
    }
  }
  return true;
}

void CAnimeViewerScene::StartPlaying(bool loop) {
  m_Index = 0;
  m_Counter = 0;
  m_Loop = loop;
  // With no frame there is nothing to step through.
  m_Playing = !m_Frames.empty();
}

void CAnimeViewerScene::StepPlayback() {
  if (!m_Playing || m_Frames.empty()) return;
  // A duration of 3 keeps the frame for three steps. Zero or less still takes one step, so such a
  // frame cannot stall playback.
  if (++m_Counter < m_Frames[size_t(m_Index)].duration) return;
  m_Counter = 0;
  if (++m_Index < int(m_Frames.size())) return;
  if (m_Loop) {
    m_Index = 0;
  } else {
    // Draw uses m_Index even when nothing plays, so stopping on the last index keeps the last
    // frame on screen.
    m_Index = int(m_Frames.size()) - 1;
    m_Playing = false;
  }
}

void CAnimeViewerScene::Update() {
  // Stepping comes before the keys so that playback started in this update still shows its first
  // frame. After them, a first frame of duration 1 would be passed before being drawn.
  StepPlayback();
  CKeyboard& keys = m_pOwner->m_Keyboard;
  if (keys.IsPushed('L')) {
    const std::string path =
        ShowOpenFileDialog(GetCurrentThreadHWnd(), "全て(*.*)", "", "", "", "ファイルを開く");
    if (!path.empty()) LoadAnime(path);
  }
  if (keys.IsPushed('S')) StartPlaying(false);
  if (keys.IsPushed('D')) StartPlaying(true);
  if (keys.IsPushed('A')) m_Additive = !m_Additive;
  if (keys.IsPushed(kUp)) m_OffsetY -= 10;
  if (keys.IsPushed(kDown)) m_OffsetY += 10;
  if (keys.IsPushed(kLeft)) m_OffsetX -= 10;
  if (keys.IsPushed(kRight)) m_OffsetX += 10;
}

void CAnimeViewerScene::Draw() {
  m_Background.DrawImage(0.0f, 0.0f, 0xFFFFFFFFu);
  // Also covers the empty list, where index 0 is already out of range.
  if (m_Index < 0 || m_Index >= int(m_Frames.size())) return;
  const Frame& frame = m_Frames[size_t(m_Index)];
  // The picture index comes from the file.
  if (frame.picture < 0 || frame.picture >= int(m_Pictures.size())) return;
  const Picture& picture = m_Pictures[size_t(frame.picture)];
  CCellImage cells;
  cells.Set(picture.image.get(), picture.cols, picture.rows);
  // Only the low eight bits of the file's alpha count: 255 is opaque, but 256 becomes 0 and draws
  // nothing visible.
  const D3DCOLOR colour = D3DCOLOR(frame.alpha & 255) << 24 | 0xFFFFFFu;
  const float x = float(frame.x + m_OffsetX), y = float(frame.y + m_OffsetY);
  if (m_Additive)
    cells.DrawCellAdd(frame.col, frame.row, x, y, colour);
  else
    cells.DrawCell(frame.col, frame.row, x, y, colour);
}

// ---- star emitter and the image test ----

bool CStarEmitter::LoadPicture(const char* file) {
  m_Picture.Release();
  return m_Picture.LoadFromFile(file, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false);
}

// Adding 128, a quarter of the 512-step turn, makes the sine a cosine. A star at angle 0 starts at
// (512, 0) moving by (-8, 0) and needs 64 moves to reach the centre. Its brightness is 255 - 4 *
// 63 = 3 after 63 moves and -1 after 64, so it ends just as it arrives. Radius, speed and step
// must be changed together to keep that.
void CStarEmitter::SpawnAt(int angle) {
  const float c = float(FixedSin(angle + 128)) / 65536.0f;
  const float s = float(FixedSin(angle)) / 65536.0f;
  m_Stars.push_back(Star{512.0f * c, 512.0f * s, -8.0f * c, -8.0f * s, 255, -4});
}

void CStarEmitter::Move() {
  std::vector<Star> kept;
  kept.reserve(m_Stars.size());
  // Each star is a copy: the changed copy goes into the new list, which keeps the order, and a
  // star at zero brightness or below is left out.
  for (Star star : m_Stars) {
    star.x += star.vx;
    star.y += star.vy;
    star.bright += star.step;
    if (star.bright > 0) kept.push_back(star);
  }
  m_Stars.swap(kept);
}

void CStarEmitter::Step() {
  CRandom& random = StarRandom();
  const int n = int(random.Random(6));
  for (int i = 0; i < n; ++i) SpawnAt(int(random.Random(512)));
  // New stars move in the step that makes them, so they are first drawn at radius 504 with
  // brightness 251.
  Move();
}

void CStarEmitter::Draw() {
  const SIZE size = m_Picture.GetSize();
  for (const Star& star : m_Stars) {
    const D3DCOLOR b = D3DCOLOR(star.bright > 255 ? 255 : star.bright);
    // The brightness goes into red, green and blue with alpha left opaque, so stars darken rather
    // than turn transparent: 127 gives 0xFF7F7F7F. The limit of 255 above keeps a larger value
    // from spilling into the next channel.
    const D3DCOLOR colour = 0xFF000000u | b << 16 | b << 8 | b;
    m_Picture.DrawImage(m_CentreX + star.x - float(size.cx) / 2.0f, m_CentreY + star.y - float(size.cy) / 2.0f,
                        colour);
  }
}

void CImageTestScene::Load(const char* file) {
  // Stars already in flight are dropped, so a new picture starts with an empty field.
  m_Emitter.Clear();
  m_Emitter.ReleasePicture();
  m_Emitter.LoadPicture(file);
  m_Emitter.SetCentre(400.0f, 300.0f);
}

void CImageTestScene::Start() { Load("sys\\star.bmp"); }

void CImageTestScene::Update() {
  if (m_pOwner->m_Keyboard.IsPushed(kF1)) Load("sample.bmp");
  m_Emitter.Step();
}

void CImageTestScene::Draw() {
  m_pOwner->m_Renderer.Clear(0xFF000000u);
  SetFilter(D3DTEXF_LINEAR);
  m_Emitter.Draw();
  SetFilter(D3DTEXF_POINT);
}
