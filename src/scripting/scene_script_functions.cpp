// The 24 functions scene scripts steer their game system with: the scene
// stack by name, the transition query and the persistent data. Arguments are
// read with fixed types (another type reads as 0, false or ""); transition
// names not in the table mean transition 0.
//
// Indices come from scripts: each accessor checks its array's bounds; a
// write outside them is ignored, a read gives 0 or "".
#include <string>
#include <vector>

#include "scripting/game_system.h"
#include "scripting/squirrel_vm.h"
#include "scripting/system_scene_factory.h"
#include "transition/transition_factory.h"

namespace {

typedef CGameSystem G;

// The function name handed to every script scene started from here; system, user and talk scenes
// do not take one.
const char* const kSceneFunction = "scene";

// The id of the first table record whose name equals name (same length,
// case matters); 0 (Trans_None) for none. A script's string may hold a zero
// byte, which no name of the table has.
int TransitionId(const std::string& name) {
  // c_str() ends at the first zero byte, so without this test "abc", a zero byte and more text
  // would match a record called "abc".
  return name.find('\0') == std::string::npos ? FindTransitionId(name.c_str()) : 0;
}

template <class T>
bool InBounds(const std::vector<T>& array, int index) {
  // The sign is tested before the cast, since -1 as size_t would be a huge number. An empty array
  // has no valid index.
  return index >= 0 && size_t(index) < array.size();
}

template <class T>
void Write(std::vector<T>& array, int index, const T& value) {
  // Only replaces an existing element; a script can never make the array grow.
  if (InBounds(array, index)) array[size_t(index)] = value;
}

// The script cannot tell a stored 0 from an index outside the array.
int ReadInt(const std::vector<int32_t>& array, int index) { return InBounds(array, index) ? array[size_t(index)] : 0; }

std::string ReadString(const std::vector<std::string>& array, int index) {
  // Returns a copy, so the result stays valid if the array is changed later.
  return InBounds(array, index) ? array[size_t(index)] : std::string();
}

}  // namespace

const CGameSystem::ScriptFunctionRow* CGameSystem::GetScriptFunctionTable() {
  // The array has a fixed size: a row too many does not compile, but a missing row leaves a null
  // name and method that RegisterScriptFunctions would still register. Change kScriptFunctionCount
  // together with the rows.
  static const ScriptFunctionRow kTable[kScriptFunctionCount] = {
      {"JumpScene", &G::NativeJumpScene},
      {"JumpUserScene", &G::NativeJumpUserScene},
      {"CallScene", &G::NativeCallScene},
      {"CallUserScene", &G::NativeCallUserScene},
      {"CallTalkScene", &G::NativeCallTalkScene},
      {"CallFastScene", &G::NativeCallFastScene},
      {"CallFastUserScene", &G::NativeCallFastUserScene},
      {"CallFastTalkScene", &G::NativeCallFastTalkScene},
      {"ReturnScene", &G::NativeReturnScene},
      {"IsTransition", &G::NativeIsTransition},
      {"SetGlobalData", &G::NativeSetGlobalData},
      {"GetGlobalData", &G::NativeGetGlobalData},
      {"SetGlobalString", &G::NativeSetGlobalString},
      {"GetGlobalString", &G::NativeGetGlobalString},
      {"SetConfigData", &G::NativeSetConfigData},
      {"GetConfigData", &G::NativeGetConfigData},
      {"SetLocalSystemData", &G::NativeSetLocalSystemData},
      {"GetLocalSystemData", &G::NativeGetLocalSystemData},
      {"SetLocalSenarioData", &G::NativeSetLocalSenarioData},
      {"GetLocalSenarioData", &G::NativeGetLocalSenarioData},
      {"SetLocalSystemString", &G::NativeSetLocalSystemString},
      {"GetLocalSystemString", &G::NativeGetLocalSystemString},
      {"SetLocalSenarioString", &G::NativeSetLocalSenarioString},
      {"GetLocalSenarioString", &G::NativeGetLocalSenarioString},
  };
  return kTable;
}

void CGameSystem::RegisterScriptFunctions(CSquirrelVM& vm) {
  const ScriptFunctionRow* table = GetScriptFunctionTable();
  // Each native is a member function and runs on this object, so the game system must outlive any
  // script call made through the VM.
  for (int i = 0; i < kScriptFunctionCount; ++i) vm.RegisterNativeFunction(table[i].name, table[i].native, this);
}

// ---- the scene stack ------------------------------------------------------------

int CGameSystem::NativeJumpScene(CSquirrelVM& vm) {
  const std::string name = vm.GetString(0);
  const int t = TransitionId(vm.GetString(1));
  const int kind = FindSystemSceneKind(name);
  // System scenes are looked up first, so a name that belongs to one can't reach a script scene of
  // the same name. A negative kind means the name is not a system scene.
  if (kind >= 0)
    JumpSystemScene(kind, t, vm.GetInt(2));
  else
    JumpScriptScene(name, kSceneFunction, t, vm.GetInt(2));
  return 0;
}

int CGameSystem::NativeJumpUserScene(CSquirrelVM& vm) {
  // User scenes are chosen by number, so there is no name to look up.
  JumpUserScene(vm.GetInt(0), TransitionId(vm.GetString(1)), vm.GetInt(2));
  return 0;
}

int CGameSystem::NativeCallScene(CSquirrelVM& vm) {
  const std::string name = vm.GetString(0);
  const int t = TransitionId(vm.GetString(1));
  const int kind = FindSystemSceneKind(name);
  // The same choice between system and script scene as in NativeJumpScene, but through the Call
  // functions.
  if (kind >= 0)
    CallSystemScene(kind, t, vm.GetInt(2));
  else
    CallScriptScene(name, kSceneFunction, t, vm.GetInt(2));
  return 0;
}

int CGameSystem::NativeCallUserScene(CSquirrelVM& vm) {
  CallUserScene(vm.GetInt(0), TransitionId(vm.GetString(1)), vm.GetInt(2));
  return 0;
}

int CGameSystem::NativeCallTalkScene(CSquirrelVM& vm) {
  // The extra bool moves the later arguments up by one: the transition name is argument 2 and the
  // last integer argument 3.
  CallTalkScene(vm.GetString(0), vm.GetBool(1), TransitionId(vm.GetString(2)), vm.GetInt(3));
  return 0;
}

int CGameSystem::NativeCallFastScene(CSquirrelVM& vm) {
  const std::string name = vm.GetString(0);
  const int t = TransitionId(vm.GetString(1));
  const int kind = FindSystemSceneKind(name);
  // Same choice again, through the CallFast functions; a change to the lookup rule has to be made
  // in all three natives.
  if (kind >= 0)
    CallFastSystemScene(kind, t, vm.GetInt(2));
  else
    CallFastScriptScene(name, kSceneFunction, t, vm.GetInt(2));
  return 0;
}

int CGameSystem::NativeCallFastUserScene(CSquirrelVM& vm) {
  CallFastUserScene(vm.GetInt(0), TransitionId(vm.GetString(1)), vm.GetInt(2));
  return 0;
}

int CGameSystem::NativeCallFastTalkScene(CSquirrelVM& vm) {
  CallFastTalkScene(vm.GetString(0), vm.GetBool(1), TransitionId(vm.GetString(2)), vm.GetInt(3));
  return 0;
}

int CGameSystem::NativeReturnScene(CSquirrelVM& vm) {
  // There is no target to name, so the transition is argument 0.
  ReturnScene(TransitionId(vm.GetString(0)), vm.GetInt(1));
  return 0;
}

int CGameSystem::NativeIsTransition(CSquirrelVM& vm) {
  vm.ReturnBool(IsInTransition());
  return 1;
}

// ---- persistent data --------------------------------------------------------------

int CGameSystem::NativeSetGlobalData(CSquirrelVM& vm) {
  // The cast gives the value the array's element type, since Write deduces T from both arguments
  // and they must agree.
  Write(m_SystemData.GlobalData, vm.GetInt(0), int32_t(vm.GetInt(1)));
  return 0;
}

int CGameSystem::NativeGetGlobalData(CSquirrelVM& vm) {
  // Global and config data sit in m_SystemData, while the Local natives below use m_PlayRecord.
  vm.ReturnInt(ReadInt(m_SystemData.GlobalData, vm.GetInt(0)));
  return 1;
}

int CGameSystem::NativeSetGlobalString(CSquirrelVM& vm) {
  // Index first, then the value; a string for an index outside the array is dropped without
  // telling the script.
  Write(m_SystemData.GlobalString, vm.GetInt(0), vm.GetString(1));
  return 0;
}

int CGameSystem::NativeGetGlobalString(CSquirrelVM& vm) {
  vm.ReturnString(ReadString(m_SystemData.GlobalString, vm.GetInt(0)));
  return 1;
}

int CGameSystem::NativeSetConfigData(CSquirrelVM& vm) {
  // Changes the array in memory only; nothing here saves it or tells other code about the new
  // setting.
  Write(m_SystemData.ConfigData, vm.GetInt(0), int32_t(vm.GetInt(1)));
  return 0;
}

int CGameSystem::NativeGetConfigData(CSquirrelVM& vm) {
  vm.ReturnInt(ReadInt(m_SystemData.ConfigData, vm.GetInt(0)));
  return 1;
}

int CGameSystem::NativeSetLocalSystemData(CSquirrelVM& vm) {
  // From here on the arrays belong to the play record, so these values are replaced whenever that
  // record is.
  Write(m_PlayRecord.LocalSystemData, vm.GetInt(0), int32_t(vm.GetInt(1)));
  return 0;
}

int CGameSystem::NativeGetLocalSystemData(CSquirrelVM& vm) {
  vm.ReturnInt(ReadInt(m_PlayRecord.LocalSystemData, vm.GetInt(0)));
  return 1;
}

int CGameSystem::NativeSetLocalSenarioData(CSquirrelVM& vm) {
  // A separate array from LocalSystemData: index 5 here and index 5 there are different values.
  Write(m_PlayRecord.LocalSenarioData, vm.GetInt(0), int32_t(vm.GetInt(1)));
  return 0;
}

int CGameSystem::NativeGetLocalSenarioData(CSquirrelVM& vm) {
  vm.ReturnInt(ReadInt(m_PlayRecord.LocalSenarioData, vm.GetInt(0)));
  return 1;
}

int CGameSystem::NativeSetLocalSystemString(CSquirrelVM& vm) {
  Write(m_PlayRecord.LocalSystemString, vm.GetInt(0), vm.GetString(1));
  return 0;
}

int CGameSystem::NativeGetLocalSystemString(CSquirrelVM& vm) {
  // An empty result may be a stored empty string or an index outside the array.
  vm.ReturnString(ReadString(m_PlayRecord.LocalSystemString, vm.GetInt(0)));
  return 1;
}

int CGameSystem::NativeSetLocalSenarioString(CSquirrelVM& vm) {
  // The string and integer arrays are independent, each checked against its own size, so an index
  // valid for one may be out of range for the other.
  Write(m_PlayRecord.LocalSenarioString, vm.GetInt(0), vm.GetString(1));
  return 0;
}

int CGameSystem::NativeGetLocalSenarioString(CSquirrelVM& vm) {
  vm.ReturnString(ReadString(m_PlayRecord.LocalSenarioString, vm.GetInt(0)));
  return 1;
}
