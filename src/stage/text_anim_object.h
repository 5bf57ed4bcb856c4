// CTextAnimObject (kind 2): an animation described by a text file: picture
// sheets cut into cell grids, and frames each showing one cell at an offset
// with its own alpha for a time.
//
// The file (CTextReader, default options, 10 fields a line): the first line
// must start with "#anime_text"; then "#init file columns rows" adds sheet
// 0, 1, 2 ... (a tiled A8R8G8B8 image, managed, cut into columns x rows
// cells; a picture that does not load keeps its number and draws nothing),
// "#frame sheet column row dx dy alpha duration" adds a frame; other lines
// are ignored, the two kinds may be mixed.
//
// Update: while playing, clock += speed (speed = n x 0.001 clock units an
// update); then, while playing and the current frame's duration d <= clock:
// clock -= d and the next frame, after the last back to 0 with the loop
// flag, else staying on the last frame and stopping. Advancing is bounded
// (a loop whose durations are all <= 0 would never end): after one whole
// pass over the frames in an update, a pass of positive total length takes
// the whole passes off the clock at once (they end where they began) and
// the rest advances as usual; a pass of no positive length ends the update.
// An empty frame list advances nothing; a current index past the list (a
// reload with fewer frames keeps it) counts as the end of the list. Then
// the motion.
//
// Draw, nothing unless the current index is in the list and its sheet
// number names a sheet (a frame naming no sheet shows nothing): the cell
// (clamped into the grid) through the image object's matrix (its rotation,
// scale, extra matrix and position + the frame's offset + the quake offset
// with the effects setting on), colour alpha << 24 | 0xFFFFFF, by blend mode
// 0 normal, 1 additive, 2 subtractive, other nothing; linear filtering for
// the draw, point after. Bright and blur are kept (0..255) but do not draw.
//
// No wave and no appear or disappear effects. Window thread, or the layer
// manager's creation thread while it makes the object; nothing logs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "image/single_texture_image.h"
#include "image/tiled_texture_image.h"
#include "stage/object_transform.h"
#include "stage/script_object.h"

struct TextAnimSheet {
  CTiledTextureImage image;
  CCellImage cells;
  int32_t columns = 0, rows = 0;
};

struct TextAnimFrame {
  int32_t sheet = 0, column = 0, row = 0;
  int32_t dx = 0, dy = 0;
  int32_t alpha = 0;
  int32_t duration = 0;
};

class CTextAnimObject : public CScriptObject {
 public:
  CTextAnimObject() = default;
  // Release.
  ~CTextAnimObject() override;

  void Update() override;
  void Draw() override;
  int GetKind() override { return kTextAnim; }

  void SetPos(int x, int y) override { m_Transform.SetPos(x, y); }
  void SetScale(float sx, float sy, int cx, int cy) override { m_Transform.SetScale(sx, sy, cx, cy); }
  void SetRotate(int angle, int cx, int cy) override { m_Transform.SetRotate(angle, cx, cy); }
  void SetMatrix(const D3DMATRIX& m) override { m_Transform.matrix = m; }
  void SetBright(int v) override { m_Transform.SetBright(v); }
  void SetBlur(int v) override { m_Transform.SetBlur(v); }
  void SetBlendMode(int mode) override { m_Transform.blendMode = mode; }
  POINT GetPos() override { return POINT{m_Transform.x, m_Transform.y}; }
  void GetScale(float* sx, float* sy, POINT* centre) override { m_Transform.GetScale(sx, sy, centre); }
  void GetRotate(int* angle, POINT* centre) override { m_Transform.GetRotate(angle, centre); }
  D3DMATRIX GetMatrix() override { return m_Transform.matrix; }
  int GetBright() override { return m_Transform.bright; }
  int GetBlur() override { return m_Transform.blur; }
  int GetBlendMode() override { return m_Transform.blendMode; }
  // Sheet 0's whole size when loaded, else (0, 0).
  SIZE GetSize() override;
  void SetQuakeOffset(int dx, int dy) override { m_Transform.SetQuakeOffset(dx, dy); }
  POINT GetQuakeOffset() override { return POINT{m_Transform.quakeX, m_Transform.quakeY}; }
  bool DrawSmall() override {
    Draw();
    return true;
  }

  // Release, then the file read; false when it cannot be opened or its first
  // line is not "#anime_text". Starts playing; keeps the clock and the
  // current frame.
  virtual bool Load(const std::string& file, int speed, bool loop);
  // Every sheet and frame dropped.
  virtual void Release();
  // At least one frame.
  virtual bool IsLoaded() { return !m_Frames.empty(); }
  virtual void SetSpeed(int n) { m_Speed = float(n) * 0.001f; }

  const std::vector<TextAnimFrame>& GetFrames() const { return m_Frames; }
  size_t GetSheetCount() const { return m_Sheets.size(); }
  TextAnimSheet* GetSheet(size_t i) { return m_Sheets[i].get(); }
  int GetCurrentFrame() const { return m_Current; }
  float GetClock() const { return m_Clock; }
  float GetSpeed() const { return m_Speed; }
  bool IsPlaying() const { return m_Playing; }
  bool IsLooping() const { return m_Loop; }
  const std::string& GetFileName() const { return m_FileName; }

 private:
  std::string m_FileName;
  std::vector<std::unique_ptr<TextAnimSheet>> m_Sheets;
  std::vector<TextAnimFrame> m_Frames;
  float m_Speed = 0;
  bool m_Playing = false, m_Loop = false;
  float m_Clock = 0;
  int32_t m_Current = 0;
  ObjectTransform m_Transform;
};
