/*
 * Layers a character picture between flames drawn behind it and a pulsing outline drawn over it.
 * Create finds both companions by the picture's file name, and the flames load only if the outline
 * did. Each Update passes on the position and frees the flames to step again at the next draw.
 */
#include "stage/aura_object.h"

#include "foundation/path_utils.h"
#include "foundation/sine_table.h"
#include "foundation/sjis_string.h"

namespace {

// The suffix brings its own dot: for a\b.bmp, "_ol." with the extension kept gives a\b_ol.bmp, and
// ".txt" without it gives a\b.txt.
std::string Companion(const std::string& file, const std::string& suffix, bool keepExtension) {
  std::string directory, name, base, extension;
  SplitPath(file, directory, name);
  SplitFileName(name, base, extension);
  return CollapseBackslashes(directory + "\\" + base + suffix + (keepExtension ? extension : std::string()));
}

}  // namespace

bool AuraOutline::Load(const std::string& path) {
  return m_Picture.LoadFromFile(path, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false);
}

void AuraOutline::Step() {
  if (!m_Picture.IsValid()) return;
  m_Phase = (m_Phase + 4) & 1023;
  const int b = FixedSin(m_Phase) >> 10;
  // b runs from -64 to 64, so phase 128 gives 256. Uncapped, Draw's product would wrap to
  // 0x01010100 and the outline would almost vanish for a frame at its peak.
  m_Alpha = 192 + b;
  if (m_Alpha >= 256) m_Alpha = 255;
}

void AuraOutline::Draw() {
  if (!m_Picture.IsValid()) return;
  m_Picture.DrawImageAdd(float(m_X), float(m_Y), D3DCOLOR(uint32_t(m_Alpha) * 0x01010101u));
}

std::string CAuraObject::OutlinePath(const std::string& file) { return Companion(file, "_ol.", true); }
std::string CAuraObject::FlamePath(const std::string& file) { return Companion(file, ".txt", false); }

CAuraObject::~CAuraObject() { Release(); }

bool CAuraObject::Create(const std::string& file, int mode) {
  Release();
  if (!CImageObject::Load(file)) return false;
  // Alpha restarts at 0, so the outline adds no light before the first Update.
  m_Outline.Reset();
  if (m_Outline.Load(OutlinePath(file))) m_Flames.Load(FlamePath(file), mode);
  return true;
}

void CAuraObject::Release() {
  m_Flames.Clear();
  m_Outline.Release();
  CImageObject::Release();
}

void CAuraObject::Restore() { m_Flames.Reload(); }

void CAuraObject::Update() {
  CImageObject::Update();
  const POINT p = GetPos();
  m_Outline.SetPosition(p.x, p.y);
  m_Outline.Step();
  m_Flames.SetPosition(p.x, p.y);
  m_Flames.ClearStepped();
}

void CAuraObject::Draw() {
  const bool effects = IsEffectsOn();
  if (effects) m_Flames.StepAndDraw();
  CImageObject::Draw();
  if (effects) m_Outline.Draw();
}

bool CAuraObject::DrawSmall() {
  m_Flames.StepAndDraw();
  CImageObject::DrawSmall();
  m_Outline.Draw();
  return true;
}
