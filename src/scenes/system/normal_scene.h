// CNormalScene: system scene kind 0, the scene a scene script runs in. It
// owns one script sandbox; Start binds the sandbox to the game system's
// devices, system data and image cache, opens the machine (the sandbox's
// natives, then the game system's 24 scene-script functions), compiles the
// script file and calls its function, which runs until it returns or
// suspends. Each Update wakes a suspended script once (the sandbox's Update).
//
// A file that cannot be read or compiled is reported only through the
// script print function; the scene then stays, draws black and updates an
// empty sandbox. The master volumes of the script's sounds follow the
// configuration (music ConfigData[8], effects [9], voices [10], each x 10)
// only once the system data reports a change.
//
// Made by the system scene factory, which sets the script right after
// construction. Window thread only; the game system outlives the scene.
#pragma once

#include <memory>
#include <string>

#include "files/system_data.h"
#include "scripting/script_sandbox.h"
#include "scripting/system_scene_factory.h"

class CNormalScene : public CSystemSceneBase, public ISystemDataListener {
 public:
  CNormalScene() = default;
  // Stops listening when the scene dies without End.
  ~CNormalScene() override;

  void SetScript(const std::string& file, const std::string& function);

  void Start() override;
  void Update() override { Sandbox().Update(); }
  // Clears to opaque black, then the sandbox's objects.
  void Draw() override;
  void Restore() override { Sandbox().Restore(); }
  // Only the script's objects: the sandbox's own Pause would give up the
  // textures of the whole shared image cache, those of the menu scene opened
  // over this one by CallFast included, which then drew nothing.
  void Pause() override { Sandbox().GetObjectList().Pause(); }
  void Resume() override { Sandbox().GetObjectList().Resume(); }
  // Closes the machine and stops listening to the system data.
  void End() override;
  void DrawDefault() override { Draw(); }

  void OnSystemDataChanged(CSystemData& systemData) override;

  const std::string& GetScriptFile() const { return m_ScriptFile; }
  const std::string& GetFunctionName() const { return m_FunctionName; }
  // Made on first use.
  CScriptSandbox& Sandbox();

 protected:
  // The scene's sandbox (a test's records its sounds).
  virtual std::unique_ptr<CScriptSandbox> CreateSandbox() { return std::make_unique<CScriptSandbox>(); }

 private:
  std::unique_ptr<CScriptSandbox> m_pSandbox;
  std::string m_ScriptFile;
  std::string m_FunctionName;
  bool m_Listening = false;
};
