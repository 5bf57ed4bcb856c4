// Hooks only tests use: a controller of the test's own for the game systems
// made while it is installed, and stand-in scenes for system scene kinds
// whose scenes are not built into this library.
#pragma once

class CSceneController;
class CSystemSceneBase;
class CGameSystem;

// A new controller (owned by the game system), or null for the usual one.
typedef CSceneController* (*SceneControllerMaker)();
// Null removes the maker.
void SetSceneControllerMaker(SceneControllerMaker maker);

// A new scene for kind 0..12, or null to let the factory's table decide. The
// factory gives it its game system and lists it like its own scenes.
typedef CSystemSceneBase* (*SystemSceneMaker)(CGameSystem* system, int kind);
// Null removes the maker.
void SetSystemSceneMaker(SystemSceneMaker maker);
