// Hooks only tests use: scenes of the test's own, made by the main loop's
// scene factory before its own table is asked.
#pragma once

class CGameMain;
class CStageObject;

// Answers a new scene for the id, or null to let the factory's table decide.
typedef CStageObject* (*GameSceneMaker)(CGameMain* owner, int id);
// Null removes the maker. The game's scene factory asks GetGameSceneMaker first.
void SetGameSceneMaker(GameSceneMaker maker);
GameSceneMaker GetGameSceneMaker();

// Called on the window thread at the top of every turn of the main loop, after
// the previous frame's Present and before input is sampled: a test reads the
// presented frame and injects input there. Null removes the hook.
typedef void (*GameFrameHook)(CGameMain* game);
void SetGameFrameHook(GameFrameHook hook);
