// CEffectImagePart: one picture of an effect sequence, drawn from a source
// rectangle onto a destination rectangle (a larger destination stretches
// it) in white with the part's alpha, shifted by the shake offset. The
// sequence that owns it sets the rectangles, the alpha and the offset every
// frame; Start, Update, Restore and End do nothing.
//
// Load releases the picture, clears both rectangles and the alpha (the
// offset stays), then loads the file into the part's own tiled image
// (A8R8G8B8, managed pool, no colour key). On success the part is placed at
// (0, 0) at its size with alpha 255; on failure it stays empty and draws
// nothing. Pause releases the picture keeping its recipe; Resume rebuilds
// it. Window thread, or the creation thread while its sequence starts.
#pragma once

#include <string>

#include "app/stage_object.h"
#include "image/tiled_texture_image.h"

class CEffectImagePart : public CStageObject {
 public:
  CEffectImagePart() = default;
  ~CEffectImagePart() override;

  void Start() override {}
  void Update() override {}
  // Nothing when empty or either rectangle is empty.
  void Draw() override;
  void Restore() override {}
  void Pause() override;
  void Resume() override;
  void End() override {}

  // False (empty part) when the file does not load.
  bool Load(const std::string& path);
  // The picture released, both rectangles and the alpha cleared: an empty
  // part (the offset stays).
  void Unload();
  // Destination (x, y, x + w, y + h), source (0, 0, w, h), (w, h) the
  // picture's size ((0, 0) when empty).
  void SetPosition(int x, int y);
  void SetDestRect(int l, int t, int r, int b) { m_Dest = RECT{l, t, r, b}; }
  void SetSourceRect(int l, int t, int r, int b) { m_Source = RECT{l, t, r, b}; }
  // Clamped to 0..255.
  void SetAlpha(int a);
  void SetOffset(int x, int y) {
    m_OffsetX = x;
    m_OffsetY = y;
  }

  bool IsLoaded() { return m_Image.IsValid(); }
  RECT GetDestRect() const { return m_Dest; }
  RECT GetSourceRect() const { return m_Source; }
  int GetAlpha() const { return m_Alpha; }
  POINT GetOffset() const { return POINT{m_OffsetX, m_OffsetY}; }
  const std::string& GetFileName() const { return m_Image.GetFileName(); }

 private:
  CTiledTextureImage m_Image;
  RECT m_Dest{0, 0, 0, 0};
  RECT m_Source{0, 0, 0, 0};
  int m_Alpha = 0;
  int m_OffsetX = 0, m_OffsetY = 0;
};
