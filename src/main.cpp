// The program `game`: the game's entry point. It hands the command line to the
// platform layer (which splits it as the system does) and runs the game's
// entry sequence from the program's own folder, where "cfg\init.ini" and the
// data are looked for.
#include <cstdio>
#include <cstring>

#include "game/game_app.h"
#include "scenes/game_scene_factory.h"
#include "platform/win32/file_api.h"

namespace {

const char kUsage[] =
    "usage: game [SCRIPT_TOOL_EXECUTE [tool arguments...]]\n"
    "\n"
    "Runs the game from the folder the program is in: the settings are read\n"
    "from cfg\\init.ini there (loose or in cfg.pak), and a second copy started\n"
    "from the same folder exits at once.\n"
    "\n"
    "  SCRIPT_TOOL_EXECUTE   as the first argument: started by the scenario\n"
    "                        tool; the game links with the tool and starts with\n"
    "                        the tool scene; the arguments after it are the\n"
    "                        tool's\n"
    "  --help                this text\n"
    "\n"
    "Controls: left click or Space reads on (the wheel down too); right click,\n"
    "Enter or Esc hides the message window; hold Ctrl to skip; the buttons under\n"
    "the message window give auto mode, skip, save, load, the configuration\n"
    "(full screen is set there) and the title; the wheel up or Page Up opens the\n"
    "backlog, the voice button plays a line's voice again; closing the window or\n"
    "Alt+F4 asks before quitting.\n"
    "\n"
    "Files: saves, the configuration (save/) and log.txt (UTF-8, naming each file\n"
    "that failed to load and why) are kept in $XDG_DATA_HOME/<UserDataDirectory>\n"
    "(default ~/.local/share/ADVEngineDemo for the demo).\n";

// The instance handle the system passes to its entry point: the program's base
// address. Nothing here dereferences it; it only has to be non-null.
HINSTANCE ProgramInstance() { return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x400000)); }

const int kShowNormal = 1;

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  win32::SetCommandLineFromArgs(argc, argv);
  InstallGameScenes();
  return GameWinMain(ProgramInstance(), nullptr, GetCommandLineA(), kShowNormal);
}
