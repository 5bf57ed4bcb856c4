// CNoiseObject (kind 5) and CTextureNoiseObject (kind 6): a full-screen
// film-grain overlay. The picture comes from the owner's image cache (not
// colour-keyed, key 0xff00ff00): "sys\noise2_small.bmp" for the noise, the
// script's file for the texture noise.
//
// Update, while the picture is there: counter + 1, back to 0 when it passes
// the period (3 noise, 1 texture noise); at 0 the window moves: offset y =
// Random(h / 2), then offset x = Random(w / 2), (w, h) the picture's size.
// So the window first moves at the 4th (2nd) update and every 4th (2nd)
// after. Draw, only with the effects setting on: the picture's window
// (ox, oy, ox + w / 2, oy + h / 2) into (0, 0, w / 2, h / 2) through a
// scaling by (2, 2, 0), opaque white, normal blending: it covers (0, 0, w, h)
// whatever the position. The width and height given to Create are only
// reported by GetSize; every other property is the base's do-nothing.
//
// The generator is a CRandom of the object's own, seeded from the clock at
// construction. Window thread or the layer manager's creation thread while
// it makes the object; nothing logs (the manager logs a failed creation).
#pragma once

#include <string>

#include "foundation/random.h"
#include "stage/script_object.h"

class CTextureImage;

class CNoiseObject : public CScriptObject {
 public:
  CNoiseObject() = default;
  // Release.
  ~CNoiseObject() override;

  void Update() override;
  void Draw() override;
  int GetKind() override { return kNoise; }
  SIZE GetSize() override { return SIZE{m_Width, m_Height}; }
  bool DrawSmall() override {
    Draw();
    return true;
  }

  // Gives back a picture held, then takes "sys\noise2_small.bmp"; false
  // (released) when it does not load or there is no cache.
  bool Create(int width, int height) { return CreateFrom("sys\\noise2_small.bmp", width, height); }
  // The picture given back to the cache; counter, window and size cleared.
  virtual void Release();
  virtual bool IsLoaded();

  POINT GetWindowOffset() const { return POINT{m_OffsetX, m_OffsetY}; }
  int GetCounter() const { return m_Counter; }
  CTextureImage* GetPicture() { return m_pPicture; }

 protected:
  explicit CNoiseObject(int period) : m_Period(period) {}
  bool CreateFrom(const std::string& file, int width, int height);

 private:
  int32_t m_Period = 3;
  CTextureImage* m_pPicture = nullptr;
  CRandom m_Random;
  int32_t m_Counter = 0;
  int32_t m_OffsetX = 0, m_OffsetY = 0;
  int32_t m_Width = 0, m_Height = 0;
};

class CTextureNoiseObject : public CNoiseObject {
 public:
  CTextureNoiseObject() : CNoiseObject(1) {}

  int GetKind() override { return kTextureNoise; }
  // The same from the given picture.
  bool Create(const std::string& file, int width, int height) { return CreateFrom(file, width, height); }
};
