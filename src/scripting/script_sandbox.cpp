/*
 * Runs a script's machine and its objects frame by frame. The handle maps own the objects while
 * the object list refers to them by plain pointer, so an object has to leave the list before its
 * map destroys it. Update therefore feeds the buttons, wakes the script, updates the list and
 * flushes the maps last.
 */
#include "scripting/script_sandbox.h"

#include <cstdint>

#include "app/input_action_map.h"
#include "app/mouse.h"
#include "foundation/sjis_string.h"
#include "image/image_cache.h"

// Id 5 becomes 100005, and 2147483647 wraps to -2147383649.
int CScriptSandbox::SoundKey(int id) {
  // Scripts choose any id: the sum wraps in 32 bits instead of overflowing.
  return int32_t(uint32_t(id) + uint32_t(kSoundKeyOffset));
}

CScriptSandbox::CScriptSandbox() {
  m_Maps = {&m_SpriteMap, &m_DivideSpriteMap, &m_ButtonSpriteMap, &m_ParticleSpriteMap, &m_SoundMap};
}

CScriptSandbox::~CScriptSandbox() {
  // The natives are registered with this sandbox, so the machine goes first, while the objects
  // they reach still exist.
  m_VM.Close();
  m_ObjectList.Clear();
  for (CSandboxHandleMapBase* map : m_Maps) map->ReleaseAll();
  m_Counters.clear();
  // The maps, declared after the object list, delete their objects first.
}

std::unique_ptr<CSoundObject> CScriptSandbox::CreateSoundObject() {
  return std::make_unique<CSoundObject>();
}

bool CScriptSandbox::OpenVM(int stackSize) {
  m_VM.Close();
  if (!m_VM.Open(stackSize)) return false;
  RegisterNatives();
  return true;
}

void CScriptSandbox::RegisterNatives() {
  const NativeRow* table = GetNativeTable();
  // Rows without a native are skipped.
  for (int i = 0; i < kNativeRowCount; ++i)
    if (table[i].native) m_VM.RegisterNativeFunction(table[i].name, table[i].native, this);
}

void CScriptSandbox::Pause() {
  if (m_pImageCache) m_pImageCache->ReleaseAll();
  m_ObjectList.PauseAll();
}

void CScriptSandbox::Resume() {
  // Pictures are loaded again before the objects that draw them resume.
  if (m_pImageCache) m_pImageCache->ReloadAll();
  m_ObjectList.ResumeAll();
}

void CScriptSandbox::UpdateButtonHover() {
  constexpr int kFar = -9999;
  bool hit = false;
  m_ButtonSpriteMap.ForEach([&](CSandboxHandleMap<CButtonSprite>::Entry& e) {
    // A released button is gone for the script; it must not take the hover.
    if (e.removed) return;
    CButtonSprite* button = e.object.get();
    POINT mouse{kFar, kFar};
    if (!m_pMouse || hit) {
      button->UpdateInput(kFar, kFar, false);
    } else {
      m_pMouse->GetPosition(&mouse);
      button->UpdateInput(mouse.x, mouse.y, m_pActionMap && m_pActionMap->IsPushed(0));
      // Position and hit rectangle are both taken after UpdateInput, so the test below sees the
      // state the button has now.
      m_pMouse->GetPosition(&mouse);
    }
    if (m_pMouse && !hit && PointInRect(button->GetHitRect(), mouse)) hit = true;
  });
}

void CScriptSandbox::Update() {
  // Buttons come before the wake-up, so the script reads this frame's hover and press.
  UpdateButtonHover();
  if (m_VM.IsSuspended()) m_VM.WakeUp();
  m_ObjectList.Update();
  for (CSandboxHandleMapBase* map : m_Maps) map->Flush();
}

void CScriptSandbox::SetMasterVolume(int type, int master) {
  m_SoundMap.ForEach([&](CSandboxHandleMap<CSandboxSound>::Entry& e) {
    if (e.object->GetType() == type) e.object->SetMasterVolume(master);
  });
}

void CScriptSandbox::ReleaseKey(int key) {
  // Place also comes through here before adding, which keeps at most one live object per key.
  m_ObjectList.Remove(key);
  for (CSandboxHandleMapBase* map : m_Maps) map->Release(key);
}

// ---- shared natives ----------------------------------------------------------------

int CScriptSandbox::NativeSuspend(CSquirrelVM& vm) {
  // The language's suspend flag stops the script once this native returns.
  return vm.Suspend();
}

int CScriptSandbox::NativeRelease(CSquirrelVM& vm) {
  // The id is used as the key unchanged: 5 means picture 5, while sound 5 is stored under 100005.
  ReleaseKey(vm.GetInt(0));
  return 0;
}
