// The layer manager's create and show operations of the text animation,
// colour rectangle, noise, scroll, text and particle kinds: each puts its
// parameters into the record fields of its kind and goes through the
// manager's common create or show.
#include "stage/adv_layer_manager.h"
#include "stage/layer_lock.h"

namespace {

CLayerRecord TextAnimParams(const std::string& file, int speed, bool loop) {
  CLayerRecord r;
  r.m_Name = file;
  r.m_AnimParam2 = speed;
  r.m_AnimFlag = loop;
  return r;
}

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

CLayerRecord ScrollParams(const std::string& file, float speed, bool vertical) {
  CLayerRecord r;
  r.m_Name = file;
  (vertical ? r.m_ScrollSpeedY : r.m_ScrollSpeedX) = speed;
  return r;
}

CLayerRecord TextParams(const std::string& text, uint32_t textColour, uint32_t decorationColour, int decorationKind,
                        int faceIndex, int fontWidth, int fontHeight) {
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
  r.m_Particle = params;
  return r;
}

}  // namespace

CScriptObject* CAdvLayerManager::CreateTextAnim(const std::string& file, int speed, bool loop) {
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
