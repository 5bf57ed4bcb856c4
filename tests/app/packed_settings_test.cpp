// init.ini is read through the file front from the start, so a game that ships its
// settings in a pack archive starts with them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/app_environment.h"
#include "pack/pack_writer.h"
#include "support/child_process.h"
#include "support/game_folder.h"

namespace {

namespace fs = std::filesystem;

// Builds the environment in a program directory that holds only "cfg.pak".
CHILD_ROLE(packed_settings) {
  if (fs::exists(fs::read_symlink("/proc/self/exe").parent_path() / "cfg")) return 2;
  CAppEnvironment env(nullptr, nullptr, "", 1);
  if (GetSettings().GetString("AppName") != "Packed") return 3;
  if (GetSettings().GetInt("FPS") != 24) return 4;
  return 0;
}

TEST(AppEnvironment, ReadsAPackedInitIni) {
  // A program directory of its own (a link to this test program), so that no
  // loose cfg\init.ini of another test is found first.
  const fs::path exe = fs::read_symlink("/proc/self/exe");
  std::string pattern = (exe.parent_path() / "packed_XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  std::error_code linked;
  fs::create_hard_link(exe, dir / exe.filename(), linked);
  if (linked) fs::copy_file(exe, dir / exe.filename());
  pack::Entry init = GameFolder::Entry("init.ini", "AppName Packed\r\nFPS 24\r\n");
  ASSERT_TRUE(pack::WriteFile((dir / "cfg.pak").string(), pack::BuildDirectoryArchive({init})));
  {
    ChildProcess child("packed_settings", {}, (dir / exe.filename()).string());
    ASSERT_TRUE(child.Started());
    EXPECT_EQ(child.Wait(), 0);
  }
  fs::remove_all(dir);
}

}  // namespace
