// Hooks only tests use: a controller of the test's own for the game systems
// made while it is installed.
#pragma once

class CSceneController;

// A new controller (owned by the game system), or null for the usual one.
typedef CSceneController* (*SceneControllerMaker)();
// Null removes the maker.
void SetSceneControllerMaker(SceneControllerMaker maker);
