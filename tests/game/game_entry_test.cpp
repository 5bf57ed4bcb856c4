// The program's entry sequence in a folder of its own: a child process (a link
// to this test program there) runs it on the settings written beside it, the
// start scene posts WM_CLOSE, and the close question is answered by the
// message box policy.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "foundation/thread_registry.h"
#include "game_fixture.h"
#include "platform/win32/file_api.h"
#include "platform/win32/message_box.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/window.h"
#include "platform/dshow/dshow_internal.h"
#include "sound/direct_sound.h"
#include "sound/movie_audio_sink.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

std::vector<int>& Answers() {
  static std::vector<int> answers;
  return answers;
}

int AnswerInTurn(HWND, const char* text, const char* caption, UINT type) {
  // One line to the parent: the text's line break is sent as "\n".
  std::string shown;
  for (const char* p = text; *p; ++p) shown += *p == '\n' ? std::string("\\n") : std::string(1, *p);
  child_process::WriteToParent("question " + shown + "|" + caption + "|" + std::to_string(type));
  int answer = Answers().empty() ? IDYES : Answers().front();
  if (!Answers().empty()) Answers().erase(Answers().begin());
  return answer;
}

// The names of the process's threads, each once, sorted.
std::string ThreadNames() {
  std::set<std::string> names;
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    names.insert(name);
  }
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ",") + n;
  return out;
}

// args: the answers to give in turn ("yes" / "no"). The start scene posts a
// close at its 3rd update and, after a No, again at its 6th.
CHILD_ROLE(entry_run) {
  // "quit": the start scene jumps to the scene that fades the music and quits.
  static bool quitScene = false;
  for (const std::string& a : args) {
    if (a == "quit")
      quitScene = true;
    else
      Answers().push_back(a == "no" ? IDNO : IDYES);
  }
  win32::SetMessageBoxPolicy(&AnswerInTurn);
  SetGameSceneMaker(&game_test::MakeRecordingScene);
  game_test::Script().onUpdate = [](CGameMain* game, int n) {
    if (n == 1) {
      RECT client = {};
      GetClientRect(game->GetHWnd(), &client);
      char title[64] = {};
      GetWindowTextA(game->GetHWnd(), title, sizeof title);
      child_process::WriteToParent("window " + std::to_string(client.right) + "x" + std::to_string(client.bottom) +
                                   " " + title);
      // The entry's hooks had the loop base bring up the window's sound device.
      if (CDirectSoundManager::GetInstance()->Find(game->GetHWnd()))
        child_process::WriteToParent("sound device " + ThreadNames());
      // Movies get the sink that plays their sound.
      if (dynamic_cast<CMovieAudioSink*>(dshow::CreateAudioSink().get()))
        child_process::WriteToParent("movie sound sink");
    }
    if (quitScene) {
      if (n == 2) game->Jump(20, 0, 0);
      return;
    }
    if (n == 3 || n == 6) {
      child_process::WriteToParent("close at " + std::to_string(n));
      PostMessageA(game->GetHWnd(), WM_CLOSE, 0, 0);
    }
  };
  const char* argv[] = {"game"};
  win32::SetCommandLineFromArgs(1, argv);
  int r = GameWinMain(reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x400000)), nullptr, GetCommandLineA(), 1);
  child_process::WriteToParent("threads after " + ThreadNames());
  child_process::WriteToParent("exit");
  return r;
}

// A program folder holding a link to this test program and cfg/init.ini, with
// its own user data folder.
class GameFolderRun {
 public:
  explicit GameFolderRun(const std::string& initIni) {
    const fs::path exe = fs::read_symlink("/proc/self/exe");
    std::string pattern = (exe.parent_path() / "entry_XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    m_Dir = pattern;
    std::error_code linked;
    fs::create_hard_link(exe, m_Dir / exe.filename(), linked);
    if (linked) fs::copy_file(exe, m_Dir / exe.filename());
    m_Program = (m_Dir / exe.filename()).string();
    fs::create_directories(m_Dir / "cfg");
    // An application name of its own: runs of other tests at the same time
    // must not meet as a second instance.
    std::ofstream(m_Dir / "cfg" / "init.ini", std::ios::binary)
        << "AppName " << m_Dir.filename().string() << "\r\n" << initIni;
    fs::create_directories(m_Dir / "data");
    setenv("XDG_DATA_HOME", (m_Dir / "data").c_str(), 1);
  }
  ~GameFolderRun() {
    unsetenv("XDG_DATA_HOME");
    std::error_code ec;
    if (!m_Dir.empty() && !getenv("GAME_TEST_KEEP")) fs::remove_all(m_Dir, ec);
  }
  Lines Run(const std::vector<std::string>& answers, int* status) {
    ChildProcess child("entry_run", answers, m_Program);
    Lines lines;
    if (!child.Started()) return lines;
    lines = game_test::ReadAll(child);
    *status = child.Wait();
    return lines;
  }
  fs::path Data(const std::string& relative) const { return m_Dir / "data" / relative; }
  void RemoveSettings() { fs::remove(m_Dir / "cfg" / "init.ini"); }

 private:
  fs::path m_Dir;
  std::string m_Program;
};

const char kInit[] =
    "WindowTitle Entry\r\nWindowWidth 640\r\nWindowHeight 480\r\nFPS 60\r\n"
    "UserDataDirectory EntryTest\r\n";

Lines Only(const Lines& all, const std::string& prefix) {
  Lines out;
  for (const std::string& l : all)
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  return out;
}

TEST(GameEntry, APostedCloseAnsweredYesEndsTheRunWithStatusZeroAndSavesTheSystemData) {
  GameFolderRun folder(kInit);
  int status = -1;
  Lines lines = folder.Run({"yes"}, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Only(lines, "window "), Lines{"window 640x480 Entry"});
  EXPECT_EQ(Only(lines, "close at "), Lines{"close at 3"});
  // MB_YESNO | MB_ICONINFORMATION = 0x44.
  EXPECT_EQ(Only(lines, "question "),
            Lines{"question ゲームを終了します。\\nよろしいですか？|終了確認|68"});
  EXPECT_EQ(lines.back(), "exit");
  EXPECT_TRUE(fs::exists(folder.Data("EntryTest/save/cfg.sav")));
  EXPECT_TRUE(fs::exists(folder.Data("EntryTest/save/read.sav")));
  // The sound device ran its mixing thread while the game ran; the thread is
  // gone once the entry has returned.
  Lines device = Only(lines, "sound device ");
  ASSERT_EQ(device.size(), 1u);
  EXPECT_NE(device[0].find("SDLAudio"), std::string::npos) << device[0];
  EXPECT_EQ(Only(lines, "movie sound sink").size(), 1u);
  Lines after = Only(lines, "threads after ");
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].find("SDLAudio"), std::string::npos) << after[0];
  // The missing system sounds were logged, the device was neither refused nor
  // left behind.
  std::ifstream log(folder.Data("EntryTest/log.txt"), std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("CGameMain::Main() システムサウンドを開けません<sys\\001.ogg>"), std::string::npos);
  EXPECT_EQ(text.find("DirectSound作成に失敗しました"), std::string::npos);
  EXPECT_EQ(text.find("DirectSoundが解放されずにいるものがあります"), std::string::npos);
}

TEST(GameEntry, AnsweringNoKeepsTheGameRunningUntilTheNextCloseIsAnsweredYes) {
  GameFolderRun folder(kInit);
  int status = -1;
  Lines lines = folder.Run({"no", "yes"}, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Only(lines, "close at "), (Lines{"close at 3", "close at 6"}));
  EXPECT_EQ(Only(lines, "question ").size(), 2u);
  EXPECT_TRUE(fs::exists(folder.Data("EntryTest/save/cfg.sav")));
}

TEST(GameEntry, TheQuitSceneEndsTheRunWithoutTheQuestionAndStillSaves) {
  GameFolderRun folder(kInit);
  int status = -1;
  Lines lines = folder.Run({"quit"}, &status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(Only(lines, "question ").empty());
  EXPECT_EQ(lines.back(), "exit");
  EXPECT_TRUE(fs::exists(folder.Data("EntryTest/save/cfg.sav")));
}

// Settings that cannot run the game are refused before any window: the run
// ends with 1, a message box says why, and the log says so too, where there
// is a user folder for it. Without "cfg\init.ini" nothing is written at all
// (its files would land loose in the data folder).
TEST(GameEntry, SettingsThatCannotRunTheGameEndWithOneAndSayWhy) {
  struct Case {
    const char* name;
    const char* ini;  // null: no settings file
    const char* reason;
  };
  const Case cases[] = {
      {"no settings file", nullptr, "cfg\\init.ini を読めません。"},
      {"no size", "UserDataDirectory EntryTest\r\n", "cfg\\init.ini に WindowWidth と WindowHeight がありません。"},
      {"zero width", "WindowWidth 0\r\nWindowHeight 480\r\nUserDataDirectory EntryTest\r\n",
       "cfg\\init.ini に WindowWidth と WindowHeight がありません。"},
      {"negative height", "WindowWidth 640\r\nWindowHeight -5\r\nUserDataDirectory EntryTest\r\n",
       "cfg\\init.ini に WindowWidth と WindowHeight がありません。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameFolderRun folder(c.ini ? c.ini : "");
    if (!c.ini) folder.RemoveSettings();
    int status = -1;
    Lines lines = folder.Run({}, &status);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(Only(lines, "window ").empty());  // no scene ever ran
    // MB_OK | MB_ICONERROR = 0x10.
    EXPECT_EQ(Only(lines, "question "),
              Lines{std::string("question ゲームを起動できません。\\n") + c.reason + "|起動エラー|16"});
    if (!c.ini) {
      EXPECT_TRUE(fs::is_empty(folder.Data(""))) << "nothing written loose";
      continue;
    }
    std::ifstream log(folder.Data("EntryTest/log.txt"), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(std::string("GameWinMain() ゲームを起動できません。") + c.reason), std::string::npos);
    EXPECT_EQ(text.find("Direct3D"), std::string::npos) << "the cause, not what it led to";
  }
}

}  // namespace
