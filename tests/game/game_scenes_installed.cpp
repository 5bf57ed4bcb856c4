// Every main loop these tests run makes the game's scenes, as the program's
// does (its entry installs the same factory).
#include "scenes/game_scene_factory.h"

namespace {

const bool kGameScenesInstalled = (InstallGameScenes(), true);

}  // namespace
