#include "stage/adv_layer_manager.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "d3d/direct3d8.h"
#include "foundation/logger.h"
#include "foundation/thread_registry.h"
#include "platform/win32/clock.h"
#include "platform/win32/thread.h"
#include "stage/frame_anim_object.h"
#include "stage/image_object.h"
#include "stage/aura_object.h"
#include "stage/effect_object.h"
#include "stage/layer_lock.h"
#include "stage/parts_object.h"
#include "stage/rain_object.h"
#include "stage/movie_object.h"
#include "stage/color_rect_object.h"
#include "stage/noise_object.h"
#include "stage/particle_object.h"
#include "stage/scroll_object.h"
#include "stage/text_anim_object.h"
#include "stage/text_object.h"

namespace {

constexpr int32_t kLowestPriority = -2;
constexpr DWORD kPassPause = 5;

}  // namespace

CAdvLayerManager::CAdvLayerManager(CSystemData* systemData, CImageCache* imageCache)
    : m_pSystemData(systemData), m_pImageCache(imageCache), m_OwnerThreadId(GetCurrentThreadId()) {
  m_WakeUp.Create();
  DWORD total = 0, free = 0;
  if (GetAvailableVideoMemory(&total, &free) && total > kThreadVideoMemory)
    m_ThreadStarted = m_Thread.Start(kLowestPriority);
  if (m_pSystemData) m_pSystemData->AddListener(this);
}

CAdvLayerManager::~CAdvLayerManager() {
  if (m_pSystemData) m_pSystemData->RemoveListener(this);
  m_Lock.Enter();
  m_Thread.RequestStop();
  m_WakeUp.Set();
  m_Lock.Leave();
  Reset();
  m_Thread.Stop();
  ClearRequests();
}

bool CAdvLayerManager::StageId(int layer, int* id, const char* caller) {
  const int64_t wide = int64_t(layer) * 2;
  if (wide > INT32_MAX || wide < INT32_MIN) {
    LogPrintf("CAdvLayerManager::%s() layer out of range[layer:%d]", caller, layer);
    return false;
  }
  *id = int(wide);
  return true;
}

CScriptObject* CAdvLayerManager::CreateByKind(int kind, const CLayerRecord& p) {
  switch (kind) {
    case kRequestImage:
      return Made(new CImageObject, [&](auto* o) { return o->Load(p.m_Name); });
    case kRequestFrameAnim:
      return Made(new CFrameAnimObject, [&](auto* o) {
        if (!o->Load(p.m_Name, p.m_AnimParam1, p.m_AnimFlag)) return false;
        o->SetSpeed(p.m_AnimParam2);
        return true;
      });
    case kRequestParts:
      return Made(new CPartsObject, [&](auto* o) {
        o->Create(p.m_PartsParams[0], p.m_PartsParams[1], p.m_PartsParams[2], true);
        return true;
      });
    case kRequestRain:
      return Made(new CRainObject, [&](auto* o) {
        o->Create(p.m_RainParams[0], p.m_RainParams[1], p.m_RainParams[2], true);
        return true;
      });
    case kRequestRainEx:
      return Made(new CRainExObject, [&](auto* o) {
        o->Create(p.m_RainExParams[0], p.m_RainExParams[1], p.m_RainExParams[2], p.m_RainExPair.x, p.m_RainExPair.y,
                  true);
        return true;
      });
    case kRequestAura:
      return Made(new CAuraObject, [&](auto* o) { return o->Create(p.m_Name, p.m_AuraParam); });
    case kRequestEffect:
      return Made(new CEffectObject, [&](auto* o) {
        return o->StartSequence(p.m_EffectParams[0], p.m_EffectParams[1], p.m_EffectParams[2]);
      });
    case kRequestMovie:
      return Made(new CMovieObject, [&](auto* o) { return o->Create(p.m_Name.c_str()); });
    case kRequestTextAnim:
      return Made(new CTextAnimObject, [&](auto* o) { return o->Load(p.m_Name, p.m_AnimParam2, p.m_AnimFlag); });
    case kRequestColorRect:
      return Made(new CColorRectObject, [&](auto* o) { return o->Create(p.m_Size.x, p.m_Size.y, p.m_Color); });
    case kRequestNoise:
      return Made(new CNoiseObject, [&](auto* o) { return o->Create(p.m_Size.x, p.m_Size.y); });
    case kRequestTextureNoise:
      return Made(new CTextureNoiseObject, [&](auto* o) { return o->Create(p.m_Name, p.m_Size.x, p.m_Size.y); });
    case kRequestHScroll:
      return Made(new CHScrollObject, [&](auto* o) { return o->Create(p.m_Name, p.m_ScrollSpeedX); });
    case kRequestVScroll:
      return Made(new CVScrollObject, [&](auto* o) { return o->Create(p.m_Name, p.m_ScrollSpeedY); });
    case kRequestText:
      return Made(new CTextObject, [&](auto* o) {
        return o->Create(p.m_Name, p.m_Color, p.m_Color2, p.m_TextParam1, p.m_TextParam2, p.m_Size.x, p.m_Size.y);
      });
    case kRequestParticles:
      return Made(new CParticleObject, [&](auto* o) { return o->Create(p.m_ParticlePattern, p.m_Particle); });
    default:
      LogPrintf("CAdvLayerManager::Create() kind not built[kind:%d]", kind);
      return nullptr;
  }
}

bool CAdvLayerManager::SameParams(int kind, const CLayerRecord& a, const CLayerRecord& b) {
  switch (kind) {
    case kRequestImage:
    case kRequestMovie:
      return a.m_Name == b.m_Name;
    case kRequestFrameAnim:
      return a.m_Name == b.m_Name && a.m_AnimParam1 == b.m_AnimParam1 && a.m_AnimParam2 == b.m_AnimParam2 &&
             a.m_AnimFlag == b.m_AnimFlag;
    case kRequestNoise:
      return a.m_Size.x == b.m_Size.x && a.m_Size.y == b.m_Size.y;
    case kRequestTextAnim:
      return a.m_Name == b.m_Name && a.m_AnimParam2 == b.m_AnimParam2 && a.m_AnimFlag == b.m_AnimFlag;
    case kRequestColorRect:
      return a.m_Size.x == b.m_Size.x && a.m_Size.y == b.m_Size.y && a.m_Color == b.m_Color;
    case kRequestTextureNoise:
      return a.m_Name == b.m_Name && a.m_Size.x == b.m_Size.x && a.m_Size.y == b.m_Size.y;
    case kRequestHScroll:
      return a.m_Name == b.m_Name && a.m_ScrollSpeedX == b.m_ScrollSpeedX;
    case kRequestVScroll:
      return a.m_Name == b.m_Name && a.m_ScrollSpeedY == b.m_ScrollSpeedY;
    case kRequestText:
      return a.m_Name == b.m_Name && a.m_Color == b.m_Color && a.m_Color2 == b.m_Color2 &&
             a.m_TextParam1 == b.m_TextParam1 && a.m_TextParam2 == b.m_TextParam2 && a.m_Size.x == b.m_Size.x &&
             a.m_Size.y == b.m_Size.y;
    case kRequestParticles:
      return a.m_ParticlePattern == b.m_ParticlePattern && SameParticleParams(a.m_Particle, b.m_Particle);
    case kRequestParts:
      return std::equal(a.m_PartsParams, a.m_PartsParams + 3, b.m_PartsParams);
    case kRequestRain:
      return std::equal(a.m_RainParams, a.m_RainParams + 3, b.m_RainParams);
    case kRequestRainEx:
      return std::equal(a.m_RainExParams, a.m_RainExParams + 3, b.m_RainExParams) &&
             a.m_RainExPair.x == b.m_RainExPair.x && a.m_RainExPair.y == b.m_RainExPair.y;
    case kRequestAura:
      return a.m_Name == b.m_Name && a.m_AuraParam == b.m_AuraParam;
    case kRequestEffect:
      return std::equal(a.m_EffectParams, a.m_EffectParams + 3, b.m_EffectParams);
    default:
      return false;
  }
}

size_t CAdvLayerManager::ParamsHash(int kind, const CLayerRecord& p) {
  size_t h = std::hash<int>()(kind);
  auto mix = [&h](size_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
  auto ints = [&](const int32_t* v, int n) {
    for (int i = 0; i < n; ++i) mix(std::hash<int32_t>()(v[i]));
  };
  switch (kind) {
    case kRequestImage:
    case kRequestMovie:
    case kRequestFrameAnim:
    case kRequestTextAnim:
    case kRequestHScroll:
    case kRequestVScroll:
    case kRequestAura:
      mix(std::hash<std::string>()(p.m_Name));
      break;
    case kRequestTextureNoise:
    case kRequestText:
      mix(std::hash<std::string>()(p.m_Name));
      [[fallthrough]];
    case kRequestNoise:
    case kRequestColorRect:
      mix(std::hash<long>()(p.m_Size.x));
      mix(std::hash<long>()(p.m_Size.y));
      break;
    case kRequestParticles:
      mix(std::hash<int32_t>()(p.m_ParticlePattern));
      break;
    case kRequestParts:
      ints(p.m_PartsParams, 3);
      break;
    case kRequestRain:
      ints(p.m_RainParams, 3);
      break;
    case kRequestRainEx:
      ints(p.m_RainExParams, 3);
      break;
    case kRequestEffect:
      ints(p.m_EffectParams, 3);
      break;
    default:
      break;
  }
  return h;
}

std::list<CAdvLayerManager::Request*>::iterator CAdvLayerManager::FindRequest(int kind,
                                                                               const CLayerRecord& params) {
  const auto range = m_RequestIndex.equal_range(ParamsHash(kind, params));
  for (auto e = range.first; e != range.second; ++e) {
    const Request* r = *e->second;
    if (r->kind == kind && SameParams(kind, r->params, params)) return e->second;
  }
  return m_Requests.end();
}

void CAdvLayerManager::Unlist(std::list<Request*>::iterator it) {
  Request* r = *it;
  const auto range = m_RequestIndex.equal_range(r->hash);
  for (auto e = range.first; e != range.second; ++e) {
    if (e->second != it) continue;
    m_RequestIndex.erase(e);
    break;
  }
  if (it == m_NextToCreate) ++m_NextToCreate;
  r->listed = false;
  m_Requests.erase(it);
}

bool CAdvLayerManager::Prefetch(int kind, const CLayerRecord& params) {
  CLockScope lock(m_Lock);
  if (FindRequest(kind, params) != m_Requests.end()) return true;
  auto* r = new Request;
  r->kind = kind;
  r->params = params;
  r->hash = ParamsHash(kind, params);
  m_Requests.push_back(r);
  const auto added = std::prev(m_Requests.end());
  if (m_NextToCreate == m_Requests.end()) m_NextToCreate = added;
  m_RequestIndex.emplace(r->hash, added);
  m_WakeUp.Set();
  return true;
}

bool CAdvLayerManager::Show(int layer, bool now, int kind, const CLayerRecord& params) {
  int id = 0;
  if (!StageId(layer, &id, "Show")) return false;
  CLockScope lock(m_Lock);
  if (!now && m_Stage.IsInTransition()) m_Stage.EndTransition();
  RemoveLayer(layer, now);
  CScriptObject* object = nullptr;
  const auto found = FindRequest(kind, params);
  if (found != m_Requests.end()) {
    Request* r = *found;
    object = r->object;
    Unlist(found);
    // A request the thread is loading is deleted by the thread.
    if (!r->creating) delete r;
  }
  if (!object) object = CreateByKind(kind, params);
  if (!object) return false;
  CLayerRecord record = params;
  record.m_InUse = true;
  record.m_Kind = kind;
  record.m_Layer = layer;
  DropRecord(layer);
  m_LayerState.m_Records.push_back(record);
  return now ? m_Stage.AddNow(object, id, true) : m_Stage.Add(object, id, true);
}

void CAdvLayerManager::DropRecord(int layer) {
  auto& records = m_LayerState.m_Records;
  for (auto it = records.begin(); it != records.end(); ++it)
    if (it->m_Layer == layer) {
      records.erase(it);
      return;
    }
}

void CAdvLayerManager::RemoveLayer(int layer, bool now) {
  int id = 0;
  if (!StageId(layer, &id, "RemoveLayer")) return;
  CLockScope lock(m_Lock);
  if (!now) {
    if (m_Stage.IsInTransition()) m_Stage.EndTransition();
    m_Stage.Remove(id);
  } else {
    m_Stage.RemoveNow(id);
  }
  DropRecord(layer);
}

void CAdvLayerManager::RemoveAllLayers(bool now) {
  CLockScope lock(m_Lock);
  if (!now && m_Stage.IsInTransition()) m_Stage.EndTransition();
  // The stage counts only its current entries; a layer shown with the next
  // transition is still waiting to be added and is found through its record.
  std::vector<int> ids;
  for (int i = 0; i < m_Stage.Count(); ++i) ids.push_back(m_Stage.IdAt(i));
  for (const CLayerRecord& r : m_LayerState.m_Records) ids.push_back(2 * r.m_Layer);
  for (int id : ids) {
    if (id % 2 != 0) continue;
    // A replaced layer can hold a current entry and a waiting one.
    while (m_Stage.Contains(id)) {
      if (now)
        m_Stage.RemoveNow(id);
      else
        m_Stage.Remove(id);
    }
  }
  m_LayerState.m_Records.clear();
}

void CAdvLayerManager::ClearRequests() {
  CLockScope lock(m_Lock);
  for (Request* r : m_Requests) {
    if (r->creating) {  // the thread deletes it when its load ends
      r->listed = false;
      continue;
    }
    delete r->object;
    delete r;
  }
  m_Requests.clear();
  m_RequestIndex.clear();
  m_NextToCreate = m_Requests.end();
}

void CAdvLayerManager::Reset() {
  CLockScope lock(m_Lock);
  m_Stage.EndTransition();
  StopMotionBlur(0);
  StopQuake(false);
  RemoveAllLayers(true);
  ClearRequests();
}

CScriptObject* CAdvLayerManager::FindObject(int layer) {
  int id = 0;
  if (!StageId(layer, &id, "FindObject")) return nullptr;
  CLockScope lock(m_Lock);
  return dynamic_cast<CScriptObject*>(m_Stage.Find(id));
}

void CAdvLayerManager::DrawSmallAll() {
  CLockScope lock(m_Lock);
  // As RemoveAllLayers: a layer shown with the next transition, or replaced
  // that way, is found through its record, not among the current entries.
  std::vector<int> ids;
  for (int i = 0; i < m_Stage.Count(); ++i) ids.push_back(m_Stage.IdAt(i));
  for (const CLayerRecord& r : m_LayerState.m_Records) ids.push_back(2 * r.m_Layer);
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  for (int id : ids)
    if (id % 2 == 0)
      if (auto* o = dynamic_cast<CScriptObject*>(m_Stage.Find(id))) o->DrawSmall();
}

size_t CAdvLayerManager::GetRequestCount() {
  CLockScope lock(m_Lock);
  return m_Requests.size();
}

size_t CAdvLayerManager::GetCreatedRequestCount() {
  CLockScope lock(m_Lock);
  size_t n = 0;
  for (Request* r : m_Requests) n += r->object != nullptr;
  return n;
}

void CAdvLayerManager::Update() {
  Quake();
  m_Stage.Update();
}
void CAdvLayerManager::Draw() { m_Stage.Draw(); }

void CAdvLayerManager::Restore() {
  CLockScope lock(m_Lock);
  m_Stage.Restore();
  for (Request* r : m_Requests)
    if (r->object) r->object->Restore();
}

void CAdvLayerManager::Pause() {
  CLockScope lock(m_Lock);
  m_Stage.Pause();
}

void CAdvLayerManager::Resume() {
  CLockScope lock(m_Lock);
  m_Stage.Resume();
}

void CAdvLayerManager::CreationLoop() {
  AttachWorkerThread(m_OwnerThreadId);
  while (m_Thread.IsRunning()) {
    m_Lock.Enter();
    bool created = false;
    while (!created && m_Thread.IsRunning() && m_NextToCreate != m_Requests.end()) {
      Request* r = *m_NextToCreate;
      // The load runs without the lock: the request stays listed, marked,
      // and whoever takes it out meanwhile leaves it to this thread.
      r->creating = true;
      const int kind = r->kind;
      const CLayerRecord params = r->params;
      m_Lock.Leave();
      CScriptObject* object = CreateByKind(kind, params);
      m_Lock.Enter();
      r->creating = false;
      if (!r->listed) {
        delete object;
        delete r;
        continue;
      }
      // Still listed, so still the next to create.
      if (object) {
        r->object = object;
        ++m_NextToCreate;
        created = true;
      } else {
        Unlist(m_NextToCreate);
        delete r;
      }
    }
    if (m_Thread.IsRunning() && m_NextToCreate == m_Requests.end()) m_WakeUp.Reset();
    m_Lock.Leave();
    m_WakeUp.Wait(INFINITE);
    Sleep(kPassPause);
  }
}
