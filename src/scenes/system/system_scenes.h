// The menu scenes of this folder as kinds of the game system's scene
// factory. The scripting library cannot include this folder, so its factory
// asks a maker installed at run time for the kinds it does not build itself;
// InstallSystemScenes installs this folder's maker (the program does it once
// before its first game system runs; a test may do it in its fixture).
#pragma once

class CGameSystem;
class CSystemSceneBase;

// A new scene of the kind (gallery 4, save 7, load 8, viewer 9 and the
// other menu and script kinds built here), or null for a kind this folder
// does not build.
CSystemSceneBase* CreateSystemMenuScene(CGameSystem* system, int kind);
// CreateSystemMenuScene becomes the factory's maker.
void InstallSystemScenes();
