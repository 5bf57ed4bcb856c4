// The wait mark of the message window: a small looping animation shown when a
// message is complete. Its picture holds `pattern` frames side by side; the
// frame position advances by `speed` frames each update and wraps once it
// reaches the pattern count (one subtraction, so a speed above the count can
// leave it past the last frame for one update; the draw clamps the column).
// Show restarts at frame 0.
//
// A pattern below 1 (an absent "MsgWaitMarkPattern" reads 0) is taken as 1:
// a pattern of 0 would never wrap. A picture that does not load leaves the mark
// without one: it then draws nothing. Window thread only.
#pragma once

#include <cstdint>
#include <string>

#include "app/stage_object.h"
#include "image/single_texture_image.h"
#include "image/tiled_texture_image.h"

class CWaitMark : public CStageObject {
 public:
  CWaitMark() = default;
  ~CWaitMark() override;
  CWaitMark(const CWaitMark&) = delete;
  CWaitMark& operator=(const CWaitMark&) = delete;

  void Start() override {}
  void Update() override;
  void Draw() override;
  void Restore() override {}
  // Release and rebuild the picture's textures.
  void Pause() override;
  void Resume() override;
  void End() override {}

  // False, with pattern and speed unchanged, when the picture does not load
  // (the old picture is gone either way).
  bool Load(const std::string& file, int32_t pattern, float speed);
  void SetPosition(int32_t x, int32_t y) {
    m_X = x;
    m_Y = y;
  }
  void Show() {
    m_Current = 0.0f;
    m_Visible = true;
  }
  void Hide() { m_Visible = false; }
  bool IsVisible() const { return m_Visible; }

  int32_t GetPattern() const { return m_Pattern; }
  float GetSpeed() const { return m_Speed; }
  float GetCurrent() const { return m_Current; }
  // The column drawn now (before the draw's clamp).
  int32_t GetCell() const { return int32_t(m_Current); }
  POINT GetPosition() const { return POINT{m_X, m_Y}; }
  bool HasImage() { return m_Image.IsValid(); }

 private:
  CTiledTextureImage m_Image;
  CCellImage m_Cells;
  int32_t m_X = 0, m_Y = 0;
  int32_t m_Pattern = 1;
  float m_Speed = 0.0f;
  float m_Current = 0.0f;
  bool m_Visible = false;
};
