// The layer manager's create, prefetch and show operations of every kind:
// each puts its parameters into the record fields of its kind and goes
// through the manager's common create, prefetch or show
// (adv_layer_manager.cpp).
#include "stage/adv_layer_manager.h"
#include "stage/layer_lock.h"

namespace {

// Each helper fills the fields of one kind and leaves the others as CLayerRecord's construction
// gives them. The kind itself is not set here; the caller passes it alongside, so helper and
// kRequest constant have to match. RestoreState hands saved records to the same Show, which means
// a parameter kept outside these fields could not be restored.
CLayerRecord ImageParams(const std::string& file) {
  CLayerRecord r;
  r.m_Name = file;
  return r;
}

// m_AnimParam1 holds the frame count, m_AnimParam2 the speed and m_AnimFlag the cross-fade.
// TextAnimParams reuses the last two, with the flag meaning loop, so these fields can be read only
// together with the kind.
CLayerRecord FrameAnimParams(const std::string& file, int frameCount, int speed, bool crossFade) {
  CLayerRecord r;
  r.m_Name = file;
  r.m_AnimParam1 = frameCount;
  r.m_AnimParam2 = speed;
  r.m_AnimFlag = crossFade;
  return r;
}

CLayerRecord PartsParams(int speed, int rotation, int maximum) {
  CLayerRecord r;
  r.m_PartsParams[0] = speed;
  r.m_PartsParams[1] = rotation;
  r.m_PartsParams[2] = maximum;
  return r;
}

// Same three values in the same order as PartsParams, but in an array of its own. A rain layer
// filled through PartsParams would leave m_RainParams without its values.
CLayerRecord RainParams(int speed, int rotation, int maximum) {
  CLayerRecord r;
  r.m_RainParams[0] = speed;
  r.m_RainParams[1] = rotation;
  r.m_RainParams[2] = maximum;
  return r;
}

// Slot 1 holds second here, where RainParams has the rotation, and x and y travel as one POINT
// apart from the three slots.
CLayerRecord RainExParams(int speed, int second, int maximum, int x, int y) {
  CLayerRecord r;
  r.m_RainExParams[0] = speed;
  r.m_RainExParams[1] = second;
  r.m_RainExParams[2] = maximum;
  r.m_RainExPair = POINT{x, y};
  return r;
}

CLayerRecord AuraParams(const std::string& file, int colourMode) {
  CLayerRecord r;
  r.m_Name = file;
  r.m_AuraParam = colourMode;
  return r;
}

CLayerRecord EffectParams(int sequence, int a, int b) {
  CLayerRecord r;
  r.m_EffectParams[0] = sequence;
  r.m_EffectParams[1] = a;
  r.m_EffectParams[2] = b;
  return r;
}

CLayerRecord TextAnimParams(const std::string& file, int speed, bool loop) {
  CLayerRecord r;
  r.m_Name = file;
  r.m_AnimParam2 = speed;
  r.m_AnimFlag = loop;
  return r;
}

// m_Size is a POINT, so the width sits in x and the height in y. Colour rectangles, noise, texture
// noise and text build on this; text puts its font size there.
CLayerRecord SizeParams(const std::string& file, int width, int height) {
  CLayerRecord r;
  r.m_Name = file;
  r.m_Size = POINT{width, height};
  return r;
}

CLayerRecord ColorRectParams(int width, int height, uint32_t colour) {
  CLayerRecord r = SizeParams("", width, height);
  r.m_Color = colour;
  return r;
}

// The conditional picks the field that is assigned: ScrollParams(file, 2.5f, true) writes 2.5 to
// m_ScrollSpeedY and leaves m_ScrollSpeedX alone, and false does the reverse.
CLayerRecord ScrollParams(const std::string& file, float speed, bool vertical) {
  CLayerRecord r;
  r.m_Name = file;
  (vertical ? r.m_ScrollSpeedY : r.m_ScrollSpeedX) = speed;
  return r;
}

CLayerRecord TextParams(const std::string& text, uint32_t textColour, uint32_t decorationColour, int decorationKind,
                        int faceIndex, int fontWidth, int fontHeight) {
  // For text, m_Name carries the string to draw rather than a file name, and m_Size the font's
  // width and height. Code that takes m_Name for a path has to look at the kind first.
  CLayerRecord r = SizeParams(text, fontWidth, fontHeight);
  r.m_Color = textColour;
  r.m_Color2 = decorationColour;
  r.m_TextParam1 = decorationKind;
  r.m_TextParam2 = faceIndex;
  return r;
}

CLayerRecord ParticleParams(int pattern, const CParticleParams& params) {
  CLayerRecord r;
  r.m_ParticlePattern = pattern;
  // The parameter block is copied by value, so the record does not refer to the caller's structure
  // after the call.
  r.m_Particle = params;
  return r;
}

}  // namespace

CScriptObject* CAdvLayerManager::CreateTextAnim(const std::string& file, int speed, bool loop) {
  // The Create methods take m_Lock here and hold it until CreateByKind has returned. The caller
  // gets a plain object pointer; no layer number is given, so none of them writes a layer record
  // at this point.
  CLockScope lock(m_Lock);
  return CreateByKind(kRequestTextAnim, TextAnimParams(file, speed, loop));
}

CScriptObject* CAdvLayerManager::CreateColorRect(int width, int height, uint32_t colour) {
  CLockScope lock(m_Lock);
  return CreateByKind(kRequestColorRect, ColorRectParams(width, height, colour));
}

CScriptObject* CAdvLayerManager::CreateNoise(int width, int height) {
  CLockScope lock(m_Lock);
  return CreateByKind(kRequestNoise, SizeParams("", width, height));
}

CScriptObject* CAdvLayerManager::CreateTextureNoise(const std::string& file, int width, int height) {
  CLockScope lock(m_Lock);
  return CreateByKind(kRequestTextureNoise, SizeParams(file, width, height));
}

CScriptObject* CAdvLayerManager::CreateHScroll(const std::string& file, float speed) {
  CLockScope lock(m_Lock);
  // The last argument is vertical: false here, true in CreateVScroll. It must agree with the
  // request kind, or the speed lands in the field for the other direction.
  return CreateByKind(kRequestHScroll, ScrollParams(file, speed, false));
}

CScriptObject* CAdvLayerManager::CreateVScroll(const std::string& file, float speed) {
  CLockScope lock(m_Lock);
  return CreateByKind(kRequestVScroll, ScrollParams(file, speed, true));
}

CScriptObject* CAdvLayerManager::CreateText(const std::string& text, uint32_t textColour, uint32_t decorationColour,
                                            int decorationKind, int faceIndex, int fontWidth, int fontHeight) {
  CLockScope lock(m_Lock);
  return CreateByKind(kRequestText,
                      TextParams(text, textColour, decorationColour, decorationKind, faceIndex, fontWidth, fontHeight));
}

CScriptObject* CAdvLayerManager::CreateParticles(int pattern, const CParticleParams& params) {
  CLockScope lock(m_Lock);
  return CreateByKind(kRequestParticles, ParticleParams(pattern, params));
}

bool CAdvLayerManager::ShowTextAnim(int layer, bool now, const std::string& file, int speed, bool loop) {
  // The Show methods only turn their arguments into a local record and touch no manager state, so
  // they take no lock themselves before calling Show. now is passed on as given; RestoreState
  // passes true for it.
  return Show(layer, now, kRequestTextAnim, TextAnimParams(file, speed, loop));
}

bool CAdvLayerManager::ShowColorRect(int layer, bool now, int width, int height, uint32_t colour) {
  return Show(layer, now, kRequestColorRect, ColorRectParams(width, height, colour));
}

bool CAdvLayerManager::ShowNoise(int layer, bool now, int width, int height) {
  return Show(layer, now, kRequestNoise, SizeParams("", width, height));
}

bool CAdvLayerManager::ShowTextureNoise(int layer, bool now, const std::string& file, int width, int height) {
  return Show(layer, now, kRequestTextureNoise, SizeParams(file, width, height));
}

bool CAdvLayerManager::ShowHScroll(int layer, bool now, const std::string& file, float speed) {
  return Show(layer, now, kRequestHScroll, ScrollParams(file, speed, false));
}

bool CAdvLayerManager::ShowVScroll(int layer, bool now, const std::string& file, float speed) {
  return Show(layer, now, kRequestVScroll, ScrollParams(file, speed, true));
}

bool CAdvLayerManager::ShowText(int layer, bool now, const std::string& text, uint32_t textColour,
                                uint32_t decorationColour, int decorationKind, int faceIndex, int fontWidth,
                                int fontHeight) {
  return Show(layer, now, kRequestText,
              TextParams(text, textColour, decorationColour, decorationKind, faceIndex, fontWidth, fontHeight));
}

bool CAdvLayerManager::ShowParticles(int layer, bool now, int pattern, const CParticleParams& params) {
  return Show(layer, now, kRequestParticles, ParticleParams(pattern, params));
}

CScriptObject* CAdvLayerManager::CreateImage(const std::string& file) {
  CLockScope lock(m_Lock);
  return CreateByKind(kRequestImage, ImageParams(file));
}

CScriptObject* CAdvLayerManager::CreateFrameAnim(const std::string& file, int frameCount, int speed,
                                                 bool crossFade) {
  CLockScope lock(m_Lock);
  return CreateByKind(kRequestFrameAnim, FrameAnimParams(file, frameCount, speed, crossFade));
}

bool CAdvLayerManager::PrefetchImage(int, int, const std::string& file) {
  // The two unnamed ints are accepted and ignored in the Prefetch methods. Using the same helper
  // as CreateImage and ShowImage makes the prefetched record describe the image just as a later
  // show does.
  return Prefetch(kRequestImage, ImageParams(file));
}

bool CAdvLayerManager::PrefetchFrameAnim(int, int, const std::string& file, int frameCount, int speed,
                                         bool crossFade) {
  return Prefetch(kRequestFrameAnim, FrameAnimParams(file, frameCount, speed, crossFade));
}

bool CAdvLayerManager::PrefetchNoise(int, int, int width, int height) {
  // Sets m_Size directly, the field SizeParams fills for CreateNoise and ShowNoise. A change to
  // how noise carries its size has to be made in both places.
  CLayerRecord r;
  r.m_Size = POINT{width, height};
  return Prefetch(kRequestNoise, r);
}

bool CAdvLayerManager::PrefetchParts(int, int, int speed, int rotation, int maximum, bool) {
  // The trailing bool is ignored too, here and in the rain prefetches, so both of its values ask
  // for the same thing.
  return Prefetch(kRequestParts, PartsParams(speed, rotation, maximum));
}

bool CAdvLayerManager::PrefetchRain(int, int, int speed, int rotation, int maximum, bool) {
  return Prefetch(kRequestRain, RainParams(speed, rotation, maximum));
}

bool CAdvLayerManager::PrefetchRainEx(int, int, int speed, int second, int maximum, int x, int y, bool) {
  return Prefetch(kRequestRainEx, RainExParams(speed, second, maximum, x, y));
}

bool CAdvLayerManager::PrefetchAura(int, int, const std::string& file, int colourMode) {
  return Prefetch(kRequestAura, AuraParams(file, colourMode));
}

bool CAdvLayerManager::PrefetchEffect(int, int, int sequence, int a, int b) {
  return Prefetch(kRequestEffect, EffectParams(sequence, a, b));
}

bool CAdvLayerManager::ShowImage(int layer, bool now, const std::string& file) {
  // The result is that of the common Show. RestoreState takes false to mean the layer was not made
  // and skips the rest of its settings.
  return Show(layer, now, kRequestImage, ImageParams(file));
}

CScriptObject* CAdvLayerManager::CreateParts(int speed, int rotation, int maximum) {
  CLockScope lock(m_Lock);
  return CreateByKind(kRequestParts, PartsParams(speed, rotation, maximum));
}

CScriptObject* CAdvLayerManager::CreateRain(int speed, int rotation, int maximum) {
  CLockScope lock(m_Lock);
  return CreateByKind(kRequestRain, RainParams(speed, rotation, maximum));
}

CScriptObject* CAdvLayerManager::CreateRainEx(int speed, int second, int maximum, int x, int y) {
  CLockScope lock(m_Lock);
  return CreateByKind(kRequestRainEx, RainExParams(speed, second, maximum, x, y));
}

CScriptObject* CAdvLayerManager::CreateAura(const std::string& file, int colourMode) {
  CLockScope lock(m_Lock);
  return CreateByKind(kRequestAura, AuraParams(file, colourMode));
}

CScriptObject* CAdvLayerManager::CreateEffect(int sequence, int a, int b) {
  CLockScope lock(m_Lock);
  return CreateByKind(kRequestEffect, EffectParams(sequence, a, b));
}

bool CAdvLayerManager::ShowParts(int layer, bool now, int speed, int rotation, int maximum) {
  return Show(layer, now, kRequestParts, PartsParams(speed, rotation, maximum));
}

bool CAdvLayerManager::ShowRain(int layer, bool now, int speed, int rotation, int maximum) {
  return Show(layer, now, kRequestRain, RainParams(speed, rotation, maximum));
}

bool CAdvLayerManager::ShowRainEx(int layer, bool now, int speed, int second, int maximum, int x, int y) {
  return Show(layer, now, kRequestRainEx, RainExParams(speed, second, maximum, x, y));
}

bool CAdvLayerManager::ShowAura(int layer, bool now, const std::string& file, int colourMode) {
  return Show(layer, now, kRequestAura, AuraParams(file, colourMode));
}

bool CAdvLayerManager::ShowEffect(int layer, bool now, int sequence, int a, int b) {
  return Show(layer, now, kRequestEffect, EffectParams(sequence, a, b));
}

bool CAdvLayerManager::ShowFrameAnim(int layer, bool now, const std::string& file, int frameCount, int speed,
                                     bool crossFade) {
  // The frame count and the speed are both ints in neighbouring fields: a count of 8 at speed 4
  // must arrive as m_AnimParam1 8 and m_AnimParam2 4.
  return Show(layer, now, kRequestFrameAnim, FrameAnimParams(file, frameCount, speed, crossFade));
}
