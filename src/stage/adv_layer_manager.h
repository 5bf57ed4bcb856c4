// CAdvLayerManager: the picture side of a script player. It owns a CStage of
// display objects, the object of layer L at stage id 2 x L (lower layers
// behind), creates the objects by request kind (not the GetKind numbers):
// 0 image (file), 1 frame animation (file, frame count, speed, cross-fade),
// 2 text animation (file, speed, loop), 3 colour rectangle (width, height,
// colour), 4 noise (width, height), 5 texture noise (file, width, height),
// 6 and 7 horizontal and vertical scroll (file, speed), 14 text (text, text
// colour, decoration colour, decoration kind, face, font width and height),
// 8 parts (speed, rotation, maximum), 9 rain (speed, rotation, maximum), 10
// rain with an emitter point (speed, second value, maximum, x, y), 11 aura
// (file, colour mode), 12 effect host (sequence, a, b), 15 particles
// (pattern, CParticleParams), 13 movie (file; shown by restore through Show);
// an unknown kind makes nothing and logs one line. A show puts the object on
// the stage at once (now) or with the next transition, replacing the layer's
// object, and keeps a CLayerRecord of every shown layer.
//
// Prefetch queues a request (an equal one is queued once, found through a
// hash of the compared parameters beside the list); the creation
// thread, started only when the device reports more than 40 MiB of video
// memory, makes one object a pass. A show takes the first equal request and
// its object, or creates the object itself (removing the request). The
// thread marks the request it works on and loads without the manager's
// lock, so the window thread is not held up by a load; a request shown or
// cleared meanwhile is gone when the load ends, and its object is deleted.
//
// Layers whose stage id 2 x L does not fit 32 bits are refused (logged):
// show answers false, find null, remove nothing.
//
// Threads: the window thread for everything public; the creation thread only
// touches the request list (under the recursive lock) and the objects it
// makes. Update and Draw run without the lock.
#pragma once

#include <list>
#include <string>
#include <unordered_map>

#include "app/stage.h"
#include "files/script_player_save_state.h"
#include "foundation/critical_section.h"
#include "foundation/event.h"
#include "foundation/random.h"
#include "foundation/thread.h"
#include "files/system_data.h"
#include "stage/script_object.h"

class CSystemData;
class CImageCache;

class CAdvLayerManager : public CStageObject, public IScriptObjectOwner, public ISystemDataListener {
 public:
  // The request kinds (also the saved record's kind field).
  enum RequestKind {
    kRequestImage = 0,
    kRequestFrameAnim = 1,
    kRequestTextAnim = 2,
    kRequestColorRect = 3,
    kRequestNoise = 4,
    kRequestTextureNoise = 5,
    kRequestHScroll = 6,
    kRequestVScroll = 7,
    kRequestParts = 8,
    kRequestRain = 9,
    kRequestRainEx = 10,
    kRequestAura = 11,
    kRequestEffect = 12,
    kRequestMovie = 13,
    kRequestText = 14,
    kRequestParticles = 15,
  };
  // The creation thread runs above this much video memory.
  static constexpr uint32_t kThreadVideoMemory = 40u * 1024u * 1024u;

  // Measures the video memory of the calling thread's device and starts the
  // creation thread above kThreadVideoMemory.
  CAdvLayerManager(CSystemData* systemData, CImageCache* imageCache);
  // Stops the thread, Reset.
  ~CAdvLayerManager() override;

  void Start() override {}
  void Update() override;
  void Draw() override;
  void Restore() override;
  void Pause() override;
  void Resume() override;
  void End() override {}

  CImageCache* GetImageCache() override { return m_pImageCache; }

  // Null when the object cannot be made.
  CScriptObject* CreateImage(const std::string& file);
  CScriptObject* CreateFrameAnim(const std::string& file, int frameCount, int speed, bool crossFade);
  CScriptObject* CreateTextAnim(const std::string& file, int speed, bool loop);
  CScriptObject* CreateColorRect(int width, int height, uint32_t colour);
  CScriptObject* CreateNoise(int width, int height);
  CScriptObject* CreateTextureNoise(const std::string& file, int width, int height);
  CScriptObject* CreateHScroll(const std::string& file, float speed);
  CScriptObject* CreateVScroll(const std::string& file, float speed);
  CScriptObject* CreateText(const std::string& text, uint32_t textColour, uint32_t decorationColour,
                            int decorationKind, int faceIndex, int fontWidth, int fontHeight);
  CScriptObject* CreateParticles(int pattern, const CParticleParams& params);

  // False when the object cannot be made (the layer is then empty) or the
  // layer is refused.
  bool ShowImage(int layer, bool now, const std::string& file);
  bool ShowFrameAnim(int layer, bool now, const std::string& file, int frameCount, int speed, bool crossFade);
  bool ShowTextAnim(int layer, bool now, const std::string& file, int speed, bool loop);
  bool ShowColorRect(int layer, bool now, int width, int height, uint32_t colour);
  bool ShowNoise(int layer, bool now, int width, int height);
  bool ShowTextureNoise(int layer, bool now, const std::string& file, int width, int height);
  bool ShowHScroll(int layer, bool now, const std::string& file, float speed);
  bool ShowVScroll(int layer, bool now, const std::string& file, float speed);
  bool ShowText(int layer, bool now, const std::string& text, uint32_t textColour, uint32_t decorationColour,
                int decorationKind, int faceIndex, int fontWidth, int fontHeight);
  bool ShowParticles(int layer, bool now, int pattern, const CParticleParams& params);
  // The show of any request kind, its creation parameters in the record's
  // fields of that kind (restore shows the saved records through it).
  bool Show(int layer, bool now, int kind, const CLayerRecord& params);

  // Always true. The layer and show mode are not used; kinds not built yet
  // queue a request the thread drops with a log line.
  bool PrefetchImage(int layer, int showMode, const std::string& file);
  bool PrefetchFrameAnim(int layer, int showMode, const std::string& file, int frameCount, int speed,
                         bool crossFade);
  bool PrefetchNoise(int layer, int showMode, int width, int height);
  bool PrefetchParts(int layer, int showMode, int speed, int rotation, int maximum, bool flag);
  bool PrefetchRain(int layer, int showMode, int speed, int rotation, int maximum, bool flag);
  bool PrefetchRainEx(int layer, int showMode, int speed, int second, int maximum, int x, int y, bool flag);
  bool PrefetchAura(int layer, int showMode, const std::string& file, int colourMode);
  bool PrefetchEffect(int layer, int showMode, int sequence, int a, int b);

  // The weather, aura and effect objects, made as their shows make them;
  // null when the object cannot be made.
  CScriptObject* CreateParts(int speed, int rotation, int maximum);
  CScriptObject* CreateRain(int speed, int rotation, int maximum);
  CScriptObject* CreateRainEx(int speed, int second, int maximum, int x, int y);
  CScriptObject* CreateAura(const std::string& file, int colourMode);
  CScriptObject* CreateEffect(int sequence, int a, int b);
  // Shows of the weather, aura and effect kinds; false as the shows above.
  // The parts emitter and the two rain kinds are created with the flag 1.
  bool ShowParts(int layer, bool now, int speed, int rotation, int maximum);
  bool ShowRain(int layer, bool now, int speed, int rotation, int maximum);
  bool ShowRainEx(int layer, bool now, int speed, int second, int maximum, int x, int y);
  // The aura picture with its flames in colour mode 0 yellow, 1 blue, 2 cyan.
  bool ShowAura(int layer, bool now, const std::string& file, int colourMode);
  // The effect host (layer 100001) running sequence 0..4 started with (a, b).
  bool ShowEffect(int layer, bool now, int sequence, int a, int b);

  void RemoveLayer(int layer, bool now);
  void RemoveAllLayers(bool now);
  // Deletes every queued request and its object.
  void ClearRequests();
  // Transition ended, every layer removed at once, requests cleared.
  void Reset();
  // The object of the layer (one waiting to be added included), or null.
  CScriptObject* FindObject(int layer);
  // Every layer's DrawSmall, ascending.
  void DrawSmallAll();

  // ---- per-layer operations (adv_layer_properties.cpp) ----
  // Each calls the layer's object when there is one and writes the value
  // into the layer's first record when there is one. The direct setters
  // then finish the object's motion (which may apply its end values over
  // the value just set) before the record is written; bright and blur are
  // clamped to 0..255 first. Getters of an empty layer answer 0, false,
  // (0, 0) or the identity; GetScale / GetRotate leave their outputs.
  void SetPos(int layer, int x, int y);
  void SetScale(int layer, float sx, float sy, int cx, int cy);
  void SetRotate(int layer, int angle, int cx, int cy);
  void SetMatrix(int layer, const D3DMATRIX& m);
  void SetBright(int layer, int v);
  void SetBlur(int layer, int v);
  void SetBlendMode(int layer, int mode);
  POINT GetPos(int layer);
  void GetScale(int layer, float* sx, float* sy, POINT* centre);
  void GetRotate(int layer, int* angle, POINT* centre);
  D3DMATRIX GetMatrix(int layer);
  int GetBright(int layer);
  int GetBlur(int layer);
  int GetBlendMode(int layer);
  SIZE GetSize(int layer);
  void SetWave(int layer, bool on);
  void SetWaveSpeed(int layer, int v);
  void SetWavePitch(int layer, int v);
  void SetWaveAmplitude(int layer, int v);
  bool IsWave(int layer);
  int GetWaveSpeed(int layer);
  int GetWavePitch(int layer);
  int GetWaveAmplitude(int layer);
  void SetAppearEffect(int layer, int kind, int frames);
  void SetDisappearEffect(int layer, int kind, int frames);
  void StartAppear(int layer);
  void ShowNow(int layer);
  void StartDisappear(int layer);
  void HideNow(int layer);
  void ClearMotions(int layer);
  void SetMotion(int layer, const std::string& text, MotionResult* out);
  void SetMotionText(int layer, const std::string& text) { SetMotion(layer, text, nullptr); }
  void StartMotion(int layer, bool loop);
  void FinishMotion(int layer);
  bool IsMotionPlaying(int layer);
  void SetMotionTime(int layer, int t);
  int GetMotionTime(int layer);

  // ---- the whole stage ----
  // With the effects setting off: transition 0 over no frames.
  bool StartTransition(int id, int frames);
  void EndTransition();
  bool IsInTransition() { return m_Stage.IsInTransition(); }
  // Recorded; started only with the effects setting on (true otherwise).
  bool StartMotionBlur(int strength);
  // Recorded off; the stage fades it over frames (at once for <= 0).
  void StopMotionBlur(int frames);
  void StopMotionBlurNow();
  bool IsMotionBlur() { return m_Stage.IsMotionBlurActive(); }
  // Modes 0..8; true.
  bool StartQuake(int mode);
  // Gradual: ends at the next frame whose counter is 0.
  void StopQuake(bool gradual);
  bool IsQuaking() { return m_QuakeRunning; }
  // One frame of the screen shake, given to every object.
  void Quake();
  void ApplyQuakeOffset(int dx, int dy);
  // The records (motion times brought up to date) and the four values.
  CLayerSaveState CaptureState();
  // Reset, then every record in use shown again at once with its properties.
  void RestoreState(const CLayerSaveState& state);
  void OnSystemDataChanged(CSystemData& systemData) override;

  CStage& GetStage() { return m_Stage; }
  CLayerSaveState& GetLayerState() { return m_LayerState; }
  bool HasCreationThread() const { return m_ThreadStarted; }
  // For tests: the queued requests and how many carry an object.
  size_t GetRequestCount();
  size_t GetCreatedRequestCount();

 private:
  // The creation thread; its stop request sets the wake-up event.
  class CCreationThread : public CThread {
   public:
    explicit CCreationThread(CAdvLayerManager* owner) : m_pOwner(owner) {}
    ~CCreationThread() override { Stop(); }
    void ThreadProc() override { m_pOwner->CreationLoop(); }
    void OnStopRequested() override { m_pOwner->m_WakeUp.Set(); }

   private:
    CAdvLayerManager* m_pOwner;
  };

  void CreationLoop();

  struct Request {
    CScriptObject* object = nullptr;
    int32_t kind = 0;
    CLayerRecord params;
    bool creating = false;  // the thread is loading it without the lock
    bool listed = true;     // false once taken out of m_Requests
    size_t hash = 0;        // ParamsHash (kind, params)
  };

  // The object of a request kind from its parameters; null on failure or
  // for a kind not built.
  CScriptObject* CreateByKind(int kind, const CLayerRecord& params);
  // The object linked to the manager and made by create, or deleted (null)
  // when create answers false.
  template <class T, class F>
  CScriptObject* Made(T* object, F create) {
    object->SetConfig(m_pSystemData);
    object->SetOwner(this);
    if (create(object)) return object;
    delete object;
    return nullptr;
  }
  static bool SameParams(int kind, const CLayerRecord& a, const CLayerRecord& b);
  // Equal for requests SameParams finds equal.
  static size_t ParamsHash(int kind, const CLayerRecord& params);
  // The listed request equal to (kind, params), or m_Requests.end().
  std::list<Request*>::iterator FindRequest(int kind, const CLayerRecord& params);
  // Takes the request out of the list and the index (not deleting it).
  void Unlist(std::list<Request*>::iterator it);
  bool Prefetch(int kind, const CLayerRecord& params);
  void DropRecord(int layer);
  // The first record of the layer, or null.
  CLayerRecord* FindRecord(int layer);
  bool IsEffectsOn();
  void BeginQuake(int mode);
  void EndQuake(bool gradual);
  // False (logged) when 2 x layer does not fit.
  static bool StageId(int layer, int* id, const char* caller);

  CStage m_Stage;
  CSystemData* m_pSystemData;
  CImageCache* m_pImageCache;
  CLayerSaveState m_LayerState;
  // In the order queued: those with an object first, then from
  // m_NextToCreate (end() when none) those the thread has not made yet.
  std::list<Request*> m_Requests;
  std::list<Request*>::iterator m_NextToCreate = m_Requests.end();
  // Listed requests by ParamsHash.
  std::unordered_multimap<size_t, std::list<Request*>::iterator> m_RequestIndex;
  CCriticalSection m_Lock;
  CManualResetEvent m_WakeUp;
  uint32_t m_OwnerThreadId;
  bool m_ThreadStarted = false;
  bool m_QuakeRunning = false;
  bool m_QuakeStopping = false;
  int32_t m_QuakeMode = 0;
  int32_t m_QuakeCounter = 0;
  CRandom m_Random;
  CCreationThread m_Thread{this};  // last: stops before the rest goes
};
