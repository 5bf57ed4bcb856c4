// CColorRectObject (kind 3): a solid rectangle of one ARGB colour at (x, y),
// alpha-blended (DrawColouredRect). It draws whether or not it was created;
// it keeps no display state and plays no motion; every property it does not
// list is the base's do-nothing. Window thread (or the creation thread while
// the layer manager makes it); nothing logs.
#pragma once

#include "stage/script_object.h"

class CColorRectObject : public CScriptObject {
 public:
  CColorRectObject() = default;

  void Update() override {}
  // The rectangle (x, y, x + width, y + height) in the colour.
  void Draw() override;
  int GetKind() override { return kColorRect; }
  void SetPos(int x, int y) override {
    m_X = x;
    m_Y = y;
  }
  POINT GetPos() override { return POINT{m_X, m_Y}; }
  SIZE GetSize() override { return SIZE{m_Width, m_Height}; }
  bool DrawSmall() override {
    Draw();
    return true;
  }

  // Position (0, 0); always true.
  virtual bool Create(int width, int height, uint32_t colour);
  virtual void Release() { m_Created = false; }
  virtual bool IsLoaded() { return m_Created; }

  uint32_t GetColour() const { return m_Colour; }

 private:
  uint32_t m_Colour = 0;
  bool m_Created = false;
  int32_t m_X = 0, m_Y = 0;
  int32_t m_Width = 0, m_Height = 0;
};
