/*
 * Runs a script as a scene by passing each scene call on to one sandbox. Every method reaches it
 * through Sandbox(), so whichever runs first creates it. Start hands over the devices, opens the
 * machine, registers functions and only then compiles and calls the script. m_Listening pairs the
 * listener's registration with its removal, whether End or the destructor comes to it.
 */
#include "scenes/system/normal_scene.h"

#include "app/keyboard.h"
#include "app/mouse.h"
#include "d3d/renderer_facade.h"
#include "scripting/game_system.h"

namespace {

constexpr int kStackSize = 1024;
constexpr DWORD kBlack = 0xff000000;
// ConfigData indices of the three volumes (0..100), and the sandbox's scale.
constexpr int kMusicVolume = 8;
constexpr int kEffectVolume = 9;
constexpr int kVoiceVolume = 10;
// A configured volume of 75 reaches the sandbox as 750.
constexpr int kVolumeScale = 10;

}  // namespace

CNormalScene::~CNormalScene() {
  // After End the flag is false, so the game system is not touched here.
  if (m_Listening) m_pGameSystem->RemoveSystemDataListener(this);
}

CScriptSandbox& CNormalScene::Sandbox() {
  if (!m_pSandbox) m_pSandbox = CreateSandbox();
  return *m_pSandbox;
}

void CNormalScene::SetScript(const std::string& file, const std::string& function) {
  m_ScriptFile = file;
  m_FunctionName = function;
}

void CNormalScene::Start() {
  CGameSystem* system = m_pGameSystem;
  CScriptSandbox& sandbox = Sandbox();
  sandbox.SetKeyboard(system->GetKeyboard());
  sandbox.SetMouse(system->GetMouse());
  sandbox.SetActionMap(system->GetActionMap());
  sandbox.SetSystemData(&system->GetSystemData());
  sandbox.SetImageCache(&system->GetImageCache());
  sandbox.OpenVM(kStackSize);
  // Registration needs the machine that OpenVM made, and must precede the call because the script
  // starts running inside it.
  system->RegisterScriptFunctions(sandbox.GetVM());
  // The call runs whatever the compile gave: after a failed compile the
  // function is undefined and the call does nothing.
  sandbox.CompileFile(m_ScriptFile.c_str());
  sandbox.CallFunction(m_FunctionName.c_str());
  system->AddSystemDataListener(this);
  m_Listening = true;
}

void CNormalScene::Draw() {
  CScriptSandbox& sandbox = Sandbox();
  // Without a game system or renderer only the clear is skipped.
  if (CRendererFacade* renderer = m_pGameSystem ? m_pGameSystem->GetRenderer() : nullptr) renderer->Clear(kBlack);
  sandbox.Draw();
}

void CNormalScene::End() {
  CScriptSandbox& sandbox = Sandbox();
  sandbox.CloseVM();
  if (m_Listening) m_pGameSystem->RemoveSystemDataListener(this);
  m_Listening = false;
}

void CNormalScene::OnSystemDataChanged(CSystemData& systemData) {
  CScriptSandbox& sandbox = Sandbox();
  sandbox.SetBgmVolume(systemData.ConfigData[kMusicVolume] * kVolumeScale);
  sandbox.SetSeVolume(systemData.ConfigData[kEffectVolume] * kVolumeScale);
  sandbox.SetVoiceVolume(systemData.ConfigData[kVoiceVolume] * kVolumeScale);
}
