// CAuraObject (kind 4): a character picture in a burning aura. It is an
// image object (image_object.h: properties, display states, effects,
// motions) with two companions beside its picture, same folder and base
// name: the flame file "<base>.txt" ("#aura_pos", aura_flame.h) and the
// outline picture "<base>_ol.<ext>", glowing over the picture.
//
// Create(file, mode): Release; the picture loads through the owner's cache
// (false when it does not); the outline loads (A8R8G8B8, managed, no key),
// and only when it did the flame table reads its file in the colour mode
// (0 yellow, 1 blue, 2 cyan). True once the picture loaded.
//
// Update: the image object's, then the outline pulses (phase += 4 & 1023,
// alpha = 192 + (FixedSin(phase) >> 10), 256 taken as 255: between 128 and
// 255 every 128 frames) and both companions take the object's position.
// Draw: with the effects setting on, the flames (stepped by the first draw
// of the frame); the picture; with the effects on, the outline drawn
// additively in alpha x 0x01010101. The companions use the plain position:
// no quake offset, scale, rotation or matrix. DrawSmall draws all three
// whatever the setting. Restore rebuilds the flame textures from the file.
//
// Window thread, or the layer manager's creation thread while created.
#pragma once

#include "image/tiled_texture_image.h"
#include "stage/aura_flame.h"
#include "stage/image_object.h"

class AuraOutline {
 public:
  bool Load(const std::string& path);
  void Release() { m_Picture.Release(); }
  void Reset() { m_Phase = m_Alpha = 0; }
  void SetPosition(int x, int y) {
    m_X = x;
    m_Y = y;
  }
  // Nothing until the picture is created.
  void Step();
  void Draw();

  bool IsCreated() { return m_Picture.IsValid(); }
  int GetAlpha() const { return m_Alpha; }
  int GetPhase() const { return m_Phase; }
  CTiledTextureImage& GetPicture() { return m_Picture; }

 private:
  CTiledTextureImage m_Picture;
  int m_X = 0, m_Y = 0;
  int m_Phase = 0;
  int m_Alpha = 0;
};

class CAuraObject : public CImageObject {
 public:
  CAuraObject() = default;
  ~CAuraObject() override;

  bool Create(const std::string& file, int mode);
  void Release() override;
  void Restore() override;
  void Update() override;
  void Draw() override;
  bool DrawSmall() override;
  int GetKind() override { return kAura; }

  AuraFlameTable& GetFlames() { return m_Flames; }
  AuraOutline& GetOutline() { return m_Outline; }
  // The companions' paths of a picture.
  static std::string OutlinePath(const std::string& file);
  static std::string FlamePath(const std::string& file);

 private:
  AuraFlameTable m_Flames;
  AuraOutline m_Outline;
};
