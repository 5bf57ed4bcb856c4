#include "scripting/script_sandbox.h"

#include <cstdint>

int CScriptSandbox::SoundKey(int id) {
  // Scripts choose any id: the sum wraps in 32 bits instead of overflowing.
  return int32_t(uint32_t(id) + uint32_t(kSoundKeyOffset));
}

CScriptSandbox::CScriptSandbox() {
  m_Maps.push_back(&m_SoundMap);
}

CScriptSandbox::~CScriptSandbox() {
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
  for (int i = 0; i < kNativeRowCount; ++i)
    if (table[i].native) m_VM.RegisterNativeFunction(table[i].name, table[i].native, this);
}

void CScriptSandbox::Update() {
  // The button sprites' hover pass goes here, before the script runs.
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
  m_ObjectList.Remove(key);
  for (CSandboxHandleMapBase* map : m_Maps) map->Release(key);
}

// ---- shared natives ----------------------------------------------------------------

int CScriptSandbox::NativeSuspend(CSquirrelVM& vm) {
  // The language's suspend flag stops the script once this native returns.
  return vm.Suspend();
}

int CScriptSandbox::NativeRelease(CSquirrelVM& vm) {
  ReleaseKey(vm.GetInt(0));
  return 0;
}
