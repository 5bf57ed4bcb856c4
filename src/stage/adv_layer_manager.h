// CAdvLayerManager: the picture side of a script player. It owns a CStage of
// display objects, the object of layer L at stage id 2 x L (lower layers
// behind), creates the objects by request kind (not the GetKind numbers):
// 0 image (file), 1 frame animation (file, frame count, speed, cross-fade),
// the other kinds not built yet (a request for one makes nothing and logs
// one line). A show puts the object on the stage at once (now) or with the
// next transition, replacing the layer's object, and keeps a CLayerRecord of
// every shown layer.
//
// Prefetch queues a request (an equal one is queued once); the creation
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

#include "app/stage.h"
#include "files/script_player_save_state.h"
#include "foundation/critical_section.h"
#include "foundation/event.h"
#include "foundation/thread.h"
#include "stage/script_object.h"

class CSystemData;
class CImageCache;

class CAdvLayerManager : public CStageObject, public IScriptObjectOwner {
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

  // False when the object cannot be made (the layer is then empty) or the
  // layer is refused.
  bool ShowImage(int layer, bool now, const std::string& file);
  bool ShowFrameAnim(int layer, bool now, const std::string& file, int frameCount, int speed, bool crossFade);

  // Always true. The layer and show mode are not used; kinds other than 0
  // and 1 queue a request the thread drops with a log line.
  bool PrefetchImage(int layer, int showMode, const std::string& file);
  bool PrefetchFrameAnim(int layer, int showMode, const std::string& file, int frameCount, int speed,
                         bool crossFade);
  bool PrefetchNoise(int layer, int showMode, int width, int height);
  bool PrefetchParts(int layer, int showMode, int speed, int rotation, int maximum, bool flag);
  bool PrefetchRain(int layer, int showMode, int speed, int rotation, int maximum, bool flag);
  bool PrefetchRainEx(int layer, int showMode, int speed, int second, int maximum, int x, int y, bool flag);
  bool PrefetchAura(int layer, int showMode, const std::string& file, int colourMode);
  bool PrefetchEffect(int layer, int showMode, int sequence, int a, int b);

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
  };

  // The object of a request kind from its parameters; null on failure or
  // for a kind not built.
  CScriptObject* CreateByKind(int kind, const CLayerRecord& params);
  static bool SameParams(int kind, const CLayerRecord& a, const CLayerRecord& b);
  bool Prefetch(int kind, const CLayerRecord& params);
  bool Show(int layer, bool now, int kind, const CLayerRecord& params);
  void DropRecord(int layer);
  // False (logged) when 2 x layer does not fit.
  static bool StageId(int layer, int* id, const char* caller);

  CStage m_Stage;
  CSystemData* m_pSystemData;
  CImageCache* m_pImageCache;
  CLayerSaveState m_LayerState;
  std::list<Request*> m_Requests;
  CCriticalSection m_Lock;
  CManualResetEvent m_WakeUp;
  uint32_t m_OwnerThreadId;
  bool m_ThreadStarted = false;
  CCreationThread m_Thread{this};  // last: stops before the rest goes
};
