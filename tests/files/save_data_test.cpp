#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "files/archive.h"
#include "files/game_state_record.h"
#include "files/read_range_table.h"
#include "files/save_file.h"
#include "files/script_player_save_state.h"
#include "files/system_data.h"
#include "foundation/debug_log_window.h"
#include "foundation/path_utils.h"
#include "platform/win32/file_api_test_hooks.h"
#include "support/byte_writer.h"
#include "support/game_folder.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "support/save_fixtures.h"

namespace fs = std::filesystem;

namespace {

// The user data directory of these tests: $XDG_DATA_HOME/<game>/user, with the
// "UserDataDirectory" setting "user".
class UserData {
 public:
  // dataHome: a folder below the game folder standing for $XDG_DATA_HOME.
  explicit UserData(const std::string& dataHome = std::string()) {
    m_DataHome = dataHome.empty() ? m_Game.Root() : m_Game.Host(dataHome);
    setenv("XDG_DATA_HOME", m_DataHome.c_str(), 1);
    SetSettingStringReader([](const char* key) { return std::string(key == std::string("UserDataDirectory") ? "user" : ""); });
  }
  ~UserData() {
    SetSettingStringReader(nullptr);
    unsetenv("XDG_DATA_HOME");
  }
  std::string Host(const std::string& relative) const { return m_DataHome + "/user/" + relative; }
  const GameFolder& Game() const { return m_Game; }

 private:
  GameFolder m_Game;
  std::string m_DataHome;
};

std::vector<uint8_t> Bytes(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

bool StopBeforeRename(const std::string&) {
  return false;
}

}  // namespace

TEST(SaveFile, ArchiveRoundTripsThroughAPackedFileAndMakesItsFolders) {
  GameFolder game;
  CMemoryArchive out(true);
  std::string s = "セーブ";
  int32_t v = -7;
  out.Transfer(s).Transfer(v);
  ASSERT_TRUE(out.SaveToFile("a\\b\\c.sav"));
  std::vector<uint8_t> plain;
  ASSERT_TRUE(ReadPackedSaveFile(game.Host("a/b/c.sav"), plain));
  EXPECT_EQ(plain, out.GetBuffer());
  EXPECT_FALSE(fs::exists(game.Host("a/b/c.sav.tmp")));
  CMemoryArchive in(false);
  ASSERT_TRUE(in.LoadFromFile("a\\b\\c.sav"));
  EXPECT_TRUE(in.IsLoading());
  std::string s2;
  int32_t v2 = 0;
  in.Transfer(s2).Transfer(v2);
  EXPECT_EQ(s2, s);
  EXPECT_EQ(v2, -7);

  // A missing or damaged file leaves an empty archive in storing mode.
  CMemoryArchive missing(false);
  EXPECT_FALSE(missing.LoadFromFile("a\\none.sav"));
  EXPECT_TRUE(missing.IsStoring());
  EXPECT_TRUE(missing.GetBuffer().empty());
  ASSERT_TRUE(WriteRawFile(game.Host("bad.sav"), Bytes("not a packed file at all")));
  CMemoryArchive bad(false);
  EXPECT_FALSE(bad.LoadFromFile("bad.sav"));
  EXPECT_TRUE(bad.GetBuffer().empty());
}

TEST(SaveFile, AFailedSaveNeverLosesThePreviousFile) {
  GameFolder game;
  CMemoryArchive first(true);
  std::string text = "old save";
  first.Transfer(text);
  ASSERT_TRUE(first.SaveToFile("slot.sav"));
  const std::vector<uint8_t> old = ReadRawFile(game.Host("slot.sav"));
  ASSERT_FALSE(old.empty());

  // Interrupted between the write and the rename: the old file is whole and the
  // new bytes wait in the temporary file.
  const std::vector<uint8_t> fresh = Bytes("new bytes");
  EXPECT_FALSE(WriteDiskFileReplacing("slot.sav", fresh.data(), static_cast<uint32_t>(fresh.size()), &StopBeforeRename));
  EXPECT_EQ(ReadRawFile(game.Host("slot.sav")), old);
  EXPECT_EQ(ReadRawFile(game.Host("slot.sav.tmp")), fresh);
  // A stale temporary file does not disturb the next save, which syncs the
  // folder after its rename.
  CMemoryArchive second(true);
  std::string text2 = "second save";
  second.Transfer(text2);
  const uint64_t syncs = win32::test::DirectorySyncCount();
  ASSERT_TRUE(second.SaveToFile("slot.sav"));
  EXPECT_EQ(win32::test::DirectorySyncCount() - syncs, 1u);
  CMemoryArchive in(false);
  ASSERT_TRUE(in.LoadFromFile("slot.sav"));
  std::string back;
  in.Transfer(back);
  EXPECT_EQ(back, "second save");
  const std::vector<uint8_t> current = ReadRawFile(game.Host("slot.sav"));

  LogCapture log;
  // A full disk: the write fails, the save reports it and the file stays.
  fs::create_symlink("/dev/full", game.Host("slot.sav.tmp"));
  CMemoryArchive third(true);
  std::string text3(100000, 'z');
  third.Transfer(text3);
  EXPECT_FALSE(third.SaveToFile("slot.sav"));
  EXPECT_EQ(ReadRawFile(game.Host("slot.sav")), current);
  fs::remove(game.Host("slot.sav.tmp"));
  // The temporary file cannot be made.
  fs::create_directory(game.Host("slot.sav.tmp"));
  EXPECT_FALSE(third.SaveToFile("slot.sav"));
  EXPECT_EQ(ReadRawFile(game.Host("slot.sav")), current);
  fs::remove(game.Host("slot.sav.tmp"));
  // Nothing to pack.
  CMemoryArchive empty(true);
  EXPECT_FALSE(empty.SaveToFile("slot.sav"));
  EXPECT_EQ(ReadRawFile(game.Host("slot.sav")), current);
  EXPECT_GT(log.Count(), 0u);
}

// Temporaries that a killed save left in the save folder are deleted when the
// system data opens the folder at start-up; other files and folders stay.
TEST(SystemData, StaleTemporariesAreRemovedAtLoad) {
  UserData user;
  {
    CSystemData data;
    data.ResetAll();
    ASSERT_TRUE(data.Save());
  }
  const std::vector<uint8_t> junk = Bytes("half a save");
  for (const char* name : {"save/cfg.sav.tmp", "save/save001.sav.tmp", "save/SAVE002S.SAV.TMP"}) {
    ASSERT_TRUE(WriteRawFile(user.Host(name), junk));
  }
  ASSERT_TRUE(WriteRawFile(user.Host("save/note.txt"), junk));
  fs::create_directories(user.Host("save/folder.tmp"));
  LogCapture log;
  CSystemData data;
  EXPECT_TRUE(data.Load());
  for (const char* name : {"save/cfg.sav.tmp", "save/save001.sav.tmp", "save/SAVE002S.SAV.TMP"}) {
    EXPECT_FALSE(fs::exists(user.Host(name))) << name;
  }
  EXPECT_TRUE(fs::exists(user.Host("save/note.txt")));
  EXPECT_TRUE(fs::is_directory(user.Host("save/folder.tmp")));
  EXPECT_TRUE(fs::exists(user.Host("save/cfg.sav")));
  ASSERT_EQ(log.Count(), 3u);
  for (const std::string& l : log.Lines()) EXPECT_EQ(l.rfind("RemoveStaleSaveFiles()", 0), 0u) << l;
}

TEST(SystemData, ResetAllAndTheConfigDefaults) {
  GameFolder game;
  CSystemData data;
  data.ResetAll();
  for (int i = 0; i < CSystemData::kSoundFlags; ++i) {
    const bool off = i == 2 || i == 4 || i == 5 || i == 10;
    EXPECT_EQ(data.m_SoundFlags[i], off ? 0 : 1) << i;
  }
  for (int i = 0; i < CSystemData::kCgFlags; ++i) ASSERT_EQ(data.m_CgFlags[i], 1);
  const std::vector<std::pair<int, int>> defaults = {{0, 0}, {1, 1},   {2, 1},  {3, 0},   {4, 50},   {5, 50},
                                                     {6, 100}, {7, 0}, {8, 80}, {9, 100}, {10, 80},  {11, 0},
                                                     {12, 100}, {13, 1}, {14, 1}, {15, 2}, {16, 0}, {99, 0},
                                                     {100, 100}, {199, 100}, {200, 0}, {999, 0}};
  for (const auto& d : defaults) EXPECT_EQ(data.ConfigData[d.first], d.second) << d.first;
}

TEST(SystemData, ConfigFileHoldsTheSixArraysInOrder) {
  UserData user;
  CSystemData data;
  data.ResetAll();
  ASSERT_TRUE(data.Save());
  std::vector<uint8_t> plain;
  ASSERT_TRUE(ReadPackedSaveFile(user.Host("save/cfg.sav"), plain));
  EXPECT_EQ(plain.size(), 96000u);
  data.ConfigData[3] = 33;
  data.GlobalData[9999] = -9;
  data.GlobalString[999] = "グローバル";
  data.m_CgFlags[0] = 0;
  data.m_SpareFlags[999] = 5;
  data.m_SoundFlags[999] = 7;
  ASSERT_TRUE(data.Save());
  ASSERT_TRUE(ReadPackedSaveFile(user.Host("save/cfg.sav"), plain));
  ByteWriter w;
  for (int i = 0; i < 1000; ++i) w.I32(data.ConfigData[i]);
  for (int i = 0; i < 10000; ++i) w.I32(data.GlobalData[i]);
  for (int i = 0; i < 1000; ++i) w.Str(data.GlobalString[i]);
  for (int i = 0; i < 10000; ++i) w.I32(data.m_CgFlags[i]);
  for (int i = 0; i < 1000; ++i) w.I32(data.m_SpareFlags[i]);
  for (int i = 0; i < 1000; ++i) w.I32(data.m_SoundFlags[i]);
  EXPECT_EQ(plain, w.Bytes());
  CSystemData back;
  ASSERT_TRUE(back.Load());
  EXPECT_EQ(back.ConfigData[3], 33);
  EXPECT_EQ(back.GlobalData[9999], -9);
  EXPECT_EQ(back.GlobalString[999], "グローバル");
  EXPECT_EQ(back.m_SoundFlags[999], 7);
}

TEST(SystemData, ReadRecordLoadsWhateverHappenedToTheConfigFile) {
  UserData user;
  {
    CSystemData data;
    data.ResetAll();
    data.GetReadRangeTable().SetRead("scr\\a.txt", 5, true);
    ASSERT_TRUE(data.Save());
  }
  // cfg.sav missing: the record resets, read.sav still loads.
  fs::remove(user.Host("save/cfg.sav"));
  {
    CSystemData data;
    EXPECT_FALSE(data.Load());
    EXPECT_EQ(data.ConfigData[4], 50);
    EXPECT_TRUE(data.GetReadRangeTable().IsRead("scr\\a.txt", 5));
  }
  // cfg.sav damaged: kept as cfg.sav.bad, read.sav still loads, and the exit save
  // writes both files again without losing the read record.
  const std::vector<uint8_t> damaged = Bytes("damaged configuration");
  ASSERT_TRUE(WriteRawFile(user.Host("save/cfg.sav"), damaged));
  LogCapture log;
  {
    CSystemData data;
    EXPECT_FALSE(data.Load());
    EXPECT_TRUE(data.GetReadRangeTable().IsRead("scr\\a.txt", 5));
    EXPECT_EQ(ReadRawFile(user.Host("save/cfg.sav.bad")), damaged);
    EXPECT_FALSE(fs::exists(user.Host("save/cfg.sav")));
    ASSERT_TRUE(data.Save());
  }
  EXPECT_GE(log.Count(), 1u);
  CSystemData data;
  EXPECT_TRUE(data.Load());
  EXPECT_TRUE(data.GetReadRangeTable().IsRead("scr\\a.txt", 5));
  EXPECT_EQ(ReadRawFile(user.Host("save/cfg.sav.bad")), damaged);
}

// A damaged read.sav is kept aside like cfg.sav, so the exit save does not
// overwrite the only copy of the player's record.
TEST(SystemData, DamagedReadRecordIsKeptAside) {
  UserData user;
  {
    CSystemData data;
    data.ResetAll();
    data.ConfigData[4] = 7;
    ASSERT_TRUE(data.Save());
  }
  const std::vector<uint8_t> damaged = Bytes("damaged read record");
  ASSERT_TRUE(WriteRawFile(user.Host("save/read.sav"), damaged));
  LogCapture log;
  CSystemData data;
  EXPECT_TRUE(data.Load());  // cfg.sav is whole
  EXPECT_EQ(data.ConfigData[4], 7);
  EXPECT_TRUE(data.GetReadRangeTable().GetEntries().empty());
  EXPECT_EQ(ReadRawFile(user.Host("save/read.sav.bad")), damaged);
  EXPECT_FALSE(fs::exists(user.Host("save/read.sav")));
  ASSERT_EQ(log.Count(), 2u);  // the unpacker's line, then the one that names the kept file
  EXPECT_EQ(log.Lines()[1].rfind("CSystemData::Load()", 0), 0u) << log.Lines()[1];
  EXPECT_NE(log.Lines()[1].find("read.sav.bad"), std::string::npos) << log.Lines()[1];
  data.GetReadRangeTable().SetRead("scr\\b.txt", 1, true);
  ASSERT_TRUE(data.Save());
  EXPECT_EQ(ReadRawFile(user.Host("save/read.sav.bad")), damaged);
  // A missing read.sav is no damage: nothing is moved or logged.
  fs::remove(user.Host("save/read.sav"));
  fs::remove(user.Host("save/read.sav.bad"));
  LogCapture quiet;
  CSystemData fresh;
  EXPECT_TRUE(fresh.Load());
  EXPECT_FALSE(fs::exists(user.Host("save/read.sav.bad")));
  EXPECT_EQ(quiet.Count(), 0u);
}

// Without a user data directory (the application-data folder too long to be had)
// nothing is written, not even under the drive's root, and the failure is logged.
TEST(SystemData, NoUserDataDirectoryMeansNoSave) {
  GameFolder game;
  const std::string part = "/" + std::string(100, 'd');
  const std::string tooLong = game.Root() + part + part + part;
  fs::create_directories(tooLong);
  setenv("XDG_DATA_HOME", tooLong.c_str(), 1);
  const bool rootSaveBefore = fs::exists("/save");
  const bool rootLogBefore = fs::exists("/log.txt");
  LogCapture log;
  EXPECT_EQ(GetUserDataDirectory(), "");
  EXPECT_EQ(CSystemData::GetConfigPath(), "");
  CSystemData data;
  data.ConfigData[4] = 9;
  EXPECT_FALSE(data.Save());
  EXPECT_FALSE(data.Load());
  EXPECT_EQ(data.ConfigData[4], 50);  // defaults
  CDebugLogWindow logFile;
  logFile.EnableFile();
  EXPECT_FALSE(logFile.IsFileOn());
  logFile.Write("goes nowhere");
  EXPECT_EQ(fs::exists("/save"), rootSaveBefore);
  EXPECT_EQ(fs::exists("/log.txt"), rootLogBefore);
  EXPECT_TRUE(fs::is_empty(tooLong));
  bool refused = false, saveFailed = false;
  for (const std::string& l : log.Lines()) {
    refused |= l.rfind("GetUserDataDirectory()", 0) == 0;
    saveFailed |= l.rfind("CSystemData::Save()", 0) == 0;
  }
  EXPECT_TRUE(refused);
  EXPECT_TRUE(saveFailed);
  unsetenv("XDG_DATA_HOME");
}

// A home folder whose name Shift-JIS cannot hold still receives the saves and
// the log, and they load back.
TEST(SystemData, SavesAndLogUnderAFolderOutsideShiftJis) {
  for (const std::string& home : std::vector<std::string>{U8(u8"jos\u00e9/share"), U8(u8"\u00a5\u2014\U0001F600/share"), std::string("a\\b")}) {
    SCOPED_TRACE(home);
    UserData user(home);
    {
      CSystemData data;
      data.ResetAll();
      data.ConfigData[4] = 33;
      data.GetReadRangeTable().SetRead("scr\\a.txt", 3, true);
      ASSERT_TRUE(data.Save());
    }
    EXPECT_TRUE(fs::exists(user.Host("save/cfg.sav")));
    EXPECT_TRUE(fs::exists(user.Host("save/read.sav")));
    CSystemData data;
    EXPECT_TRUE(data.Load());
    EXPECT_EQ(data.ConfigData[4], 33);
    EXPECT_TRUE(data.GetReadRangeTable().IsRead("scr\\a.txt", 3));
    CGameStateRecord slot;
    slot.LocalSenarioData[1] = 12;
    ASSERT_TRUE(slot.SaveToFile(CSystemData::GetSaveFolder() + "\\save001.sav"));
    EXPECT_TRUE(fs::exists(user.Host("save/save001.sav")));
    CGameStateRecord back;
    ASSERT_TRUE(back.LoadFromFile(CSystemData::GetSaveFolder() + "\\save001.sav"));
    EXPECT_EQ(back.LocalSenarioData[1], 12);
    {
      CDebugLogWindow logFile;
      logFile.EnableFile();
      EXPECT_TRUE(logFile.IsFileOn());
      logFile.Write("a line");
    }
    EXPECT_NE(ReadWholeFile(user.Host("log.txt")).find("a line\r\n"), std::string::npos);
  }
}

TEST(SystemData, HostileConfigAndReadFilesLoadWithoutCrashing) {
  UserData user;
  fs::create_directories(user.Host("save"));
  // A config file cut short fills the rest with zeros and empty strings.
  ASSERT_TRUE(WritePackedSaveFile(user.Host("save/cfg.sav"), ByteWriter().I32(77).U32(0xFFFFFFFFu).Bytes()));
  ASSERT_TRUE(WritePackedSaveFile(user.Host("save/read.sav"),
                                  ByteWriter().U32(0xFFFFFFFFu).Str("s").U32(0xFFFFFFFFu).U32(1).U32(2).Bytes()));
  CSystemData data;
  EXPECT_TRUE(data.Load());
  EXPECT_EQ(data.ConfigData[0], 77);
  EXPECT_EQ(data.ConfigData[1], -1);
  EXPECT_EQ(data.ConfigData[2], 0);
  EXPECT_EQ(data.GlobalString[0], "");
  EXPECT_TRUE(data.GetReadRangeTable().IsRead("s", 2));
  EXPECT_EQ(data.GetReadRangeTable().GetEntries().size(), 1u);
}

TEST(SystemData, TablesAndTheirQueries) {
  GameFolder game;
  ASSERT_TRUE(game.WriteFile("cfg/cg_view.ini",
                             "#p,0,title,comment\n"
                             "0,ev01,\n"
                             "1,ev02a,ev02\n"
                             "10000,evbad,\n"
                             "-1,evneg,\n"
                             "##\n"
                             "stray,line\n"
                             "#p,2,t2,c2\n"
                             "5,ev01,\n"));
  ASSERT_TRUE(game.WriteFile("cfg/play_view.ini",
                             "#p,1,name,text\n3\n4\n1,2,3\n"
                             "#p,1,n2,t2\n##\n"
                             "#p,0,n3,t3\n"));
  std::string sound;
  for (int i = 0; i < 1002; ++i) sound += "bgm" + std::to_string(i) + ",a,b,1,2,3,4,5,6,7,8,9,10,11,12\n";
  ASSERT_TRUE(game.WriteFile("cfg/sound_view.ini", sound));
  ASSERT_TRUE(game.WriteFile("cfg/voice_type.ini",
                             "#type,3\nhk_\nsy_\n##\n"
                             "#type,7\nvoice\\x\n##\n"));
  LogCapture log;
  CSystemData data;
  ASSERT_EQ(data.GetCgViewTable().size(), 2u);
  EXPECT_EQ(data.GetCgViewTable()[0].items.size(), 4u);
  EXPECT_EQ(data.GetCgViewCount(), 3);
  EXPECT_EQ(data.CountCgViewEntries(0), 1);
  EXPECT_EQ(data.CountCgViewEntries(1), 0);
  ASSERT_EQ(data.GetPlayViewTable().size(), 3u);
  EXPECT_EQ(data.GetPlayViewTable()[0].valueA, 3);
  EXPECT_EQ(data.GetPlayViewTable()[0].valueB, 4);
  EXPECT_EQ(data.GetPlayViewTable()[0].values, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(data.CountPlayViewEntries(1), 2);
  ASSERT_EQ(data.GetSoundViewTable().size(), 1002u);
  EXPECT_EQ(data.GetSoundViewTable()[0].pairs[4][1], 12);

  std::fill(data.m_CgFlags.begin(), data.m_CgFlags.end(), 0);
  data.SetCgSeen("ev01");
  EXPECT_EQ(data.m_CgFlags[0], 1);
  EXPECT_EQ(data.m_CgFlags[5], 1);
  // An item with a second name is matched by that name only.
  data.SetCgSeen("ev02a");
  EXPECT_EQ(data.m_CgFlags[1], 0);
  data.SetCgSeen("ev02");
  EXPECT_EQ(data.m_CgFlags[1], 1);
  data.SetCgSeen("ev0");
  // Flag numbers outside the array are ignored with a log line.
  log.Clear();
  data.SetCgSeen("evbad");
  data.SetCgSeen("evneg");
  EXPECT_EQ(log.Count(), 2u);

  std::fill(data.m_SoundFlags.begin(), data.m_SoundFlags.end(), 0);
  EXPECT_TRUE(data.IsSoundViewEmpty());
  data.SetSoundHeard("bgm999");
  EXPECT_EQ(data.m_SoundFlags[999], 1);
  EXPECT_FALSE(data.IsSoundViewEmpty());
  log.Clear();
  data.SetSoundHeard("bgm1001");
  EXPECT_EQ(log.Count(), 1u);

  struct VoiceCase {
    const char* path;
    int32_t type;
  } voices[] = {{"hk_0001", 3}, {"voice\\hk_0001", 3}, {"sy_2", 3}, {"Voice\\hk_0001", 0},
                {"xx", 0},      {"voice\\x", 0},       {"voice\\voice\\x1", 7}, {"", 0}};
  for (const VoiceCase& v : voices) EXPECT_EQ(data.GetVoiceType(v.path), v.type) << v.path;
}

TEST(SystemData, EmptyVoicePrefixMatchesEveryNameAndListenersAreKeptOnce) {
  GameFolder game;
  ASSERT_TRUE(game.WriteFile("cfg/voice_type.ini", "#type,4\n,\n##\n"));
  CSystemData data;
  EXPECT_EQ(data.GetVoiceType("anything"), 4);
  struct Listener : ISystemDataListener {
    int calls = 0;
    void OnSystemDataChanged(CSystemData&) override { ++calls; }
  } a, b;
  data.AddListener(&a);
  data.AddListener(&a);
  data.AddListener(&b);
  data.NotifyChanged();
  EXPECT_EQ(a.calls, 1);
  EXPECT_EQ(b.calls, 1);
  data.RemoveListener(&a);
  data.NotifyChanged();
  EXPECT_EQ(a.calls, 1);
  EXPECT_EQ(b.calls, 2);
}

// Listeners that leave (and are deleted) while a change is told: each listener
// present when the notice began and not removed before its turn is told once.
TEST(SystemData, ListenersMayLeaveDuringANotification) {
  GameFolder game;
  CSystemData data;
  std::vector<std::string> journal;
  struct Listener : ISystemDataListener {
    Listener(std::string n, std::vector<std::string>* j) : name(std::move(n)), journal(j) {}
    std::string name;
    std::vector<std::string>* journal;
    std::function<void(CSystemData&)> action;
    void OnSystemDataChanged(CSystemData& d) override {
      journal->push_back(name);
      if (action) action(d);
    }
  };
  auto* a = new Listener("a", &journal);
  auto* b = new Listener("b", &journal);
  auto* c = new Listener("c", &journal);
  auto* d = new Listener("d", &journal);
  for (Listener* l : {a, b, c, d}) data.AddListener(l);
  // a removes and deletes c (a later one); b removes and deletes itself, and adds a
  // new listener e, which is told from the next notice on.
  auto* e = new Listener("e", &journal);
  a->action = [&](CSystemData& s) {
    s.RemoveListener(c);
    delete c;
    c = nullptr;
  };
  b->action = [&](CSystemData& s) {
    // The handler runs inside b: nothing of it is touched after the delete.
    Listener* self = b;
    b = nullptr;
    s.RemoveListener(self);
    s.AddListener(e);
    delete self;
  };
  data.NotifyChanged();
  EXPECT_EQ(journal, (std::vector<std::string>{"a", "b", "d"}));
  journal.clear();
  a->action = nullptr;
  data.NotifyChanged();
  EXPECT_EQ(journal, (std::vector<std::string>{"a", "d", "e"}));
  for (Listener* l : {a, d, e}) {
    data.RemoveListener(l);
    delete l;
  }
  journal.clear();
  data.NotifyChanged();
  EXPECT_TRUE(journal.empty());
}

TEST(SystemData, CopyTakesTheSavedArraysOnly) {
  GameFolder game;
  ASSERT_TRUE(game.WriteFile("cfg/voice_type.ini", "#type,4\n,\n##\n"));
  CSystemData from;
  from.ResetAll();
  from.ConfigData[7] = 1;
  from.GlobalData[100] = 5;
  from.GlobalString[3] = "文字";
  from.m_CgFlags[9999] = 0;
  from.m_SpareFlags[1] = 8;
  from.m_SoundFlags[2] = 1;
  from.m_WindowWidth = 800;
  from.m_WindowHeight = 600;
  from.m_FrameRate = 60;
  from.GetReadRangeTable().SetRead("scr\\a.txt", 1, true);
  std::remove(game.Host("cfg/voice_type.ini").c_str());
  struct Listener : ISystemDataListener {
    int calls = 0;
    void OnSystemDataChanged(CSystemData&) override { ++calls; }
  } listener;
  auto check = [&](CSystemData& to) {
    EXPECT_EQ(to.ConfigData, from.ConfigData);
    EXPECT_EQ(to.GlobalData, from.GlobalData);
    EXPECT_EQ(to.GlobalString, from.GlobalString);
    EXPECT_EQ(to.m_CgFlags, from.m_CgFlags);
    EXPECT_EQ(to.m_SpareFlags, from.m_SpareFlags);
    EXPECT_EQ(to.m_SoundFlags, from.m_SoundFlags);
    // Settings, tables, listeners and the read record are not part of the copy.
    EXPECT_EQ(to.m_WindowWidth, 0);
    EXPECT_EQ(to.m_WindowHeight, 0);
    EXPECT_EQ(to.m_FrameRate, 0);
    EXPECT_TRUE(to.GetVoiceTypeTable().empty());
    EXPECT_FALSE(to.GetReadRangeTable().IsRead("scr\\a.txt", 1));
    to.NotifyChanged();
  };
  CSystemData copied;
  copied.AddListener(&listener);
  copied.CopyFrom(from);
  check(copied);
  CSystemData assigned;
  assigned.AddListener(&listener);
  assigned = from;
  check(assigned);
  EXPECT_EQ(listener.calls, 2);
}

TEST(SystemData, TablesAreReadOutOfArchivesToo) {
  GameFolder game;
  pack::Entry e = GameFolder::Entry("sound_view.ini", "bgm01,a,b,1,2,3,4,5,6,7,8,9,10,11,12\n");
  ASSERT_TRUE(game.WriteBytes("cfg.pak", pack::BuildDirectoryArchive({e})));
  CSystemData data;
  EXPECT_EQ(data.GetSoundViewTable().size(), 1u);
}

TEST(GameStateRecord, SlotFileNumbering) {
  EXPECT_EQ(CGameStateRecord::GetSlotPath("d", 0, 0), "d\\save001.sav");
  EXPECT_EQ(CGameStateRecord::GetSlotPath("d", 1, 0), "d\\save021.sav");
  EXPECT_EQ(CGameStateRecord::GetSlotSubPath("d", 1, 19), "d\\save040s.sav");
  EXPECT_EQ(CGameStateRecord::GetSlotThumbnailPath("d", 4, 9), "d\\save090.bmp");
}

TEST(GameStateRecord, SlotFileHoldsTheFieldsInOrder) {
  GameFolder game;
  CGameStateRecord record;
  record.m_Label = "ラベル";
  record.LocalSenarioString[999] = "senario";
  record.LocalSystemString[0] = "system";
  record.LocalSenarioData[0] = 11;
  record.LocalSystemData[9999] = 22;
  record.GetScriptPlayerState().m_ScriptName = "scr\\a.txt";
  record.PushHistory({1, "first", "second"});
  record.PushHistory({2, "", "x"});
  ASSERT_TRUE(record.SaveToFile("save\\save001.sav"));
  EXPECT_TRUE(record.m_Used);
  std::vector<uint8_t> plain;
  ASSERT_TRUE(ReadPackedSaveFile(game.Host("save/save001.sav"), plain));
  ByteWriter w;
  w.Bool(true).Str("ラベル");
  for (int i = 0; i < 1000; ++i) w.Str(i == 999 ? "senario" : "");
  for (int i = 0; i < 10000; ++i) w.Str(i == 0 ? "system" : "");
  for (int i = 0; i < 10000; ++i) w.I32(record.LocalSystemData[i]);
  for (int i = 0; i < 10000; ++i) w.I32(i == 0 ? 11 : 0);
  CMemoryArchive state(true);
  record.GetScriptPlayerState().Serialize(state);
  w.Raw(state.GetBuffer().data(), state.GetBuffer().size());
  w.I32(2).I32(1).Str("first").Str("second").I32(2).Str("").Str("x");
  EXPECT_EQ(plain, w.Bytes());
  // The save stamp: year, month 1-12, day, hour, minute, second.
  EXPECT_GE(record.LocalSystemData[0], 2000);
  EXPECT_GE(record.LocalSystemData[1], 1);
  EXPECT_LE(record.LocalSystemData[1], 12);
  EXPECT_EQ(record.LocalSystemData[9999], 22);

  CGameStateRecord back;
  ASSERT_TRUE(back.LoadFromFile("save\\save001.sav"));
  EXPECT_EQ(back.m_Label, "ラベル");
  EXPECT_EQ(back.LocalSenarioData[0], 11);
  EXPECT_EQ(back.GetScriptPlayerState().m_ScriptName, "scr\\a.txt");
  ASSERT_EQ(back.GetHistory().size(), 2u);
  EXPECT_EQ(back.GetLastHistory()->second, "x");
  EXPECT_FALSE(back.LoadFromFile("save\\missing.sav"));
  EXPECT_FALSE(back.m_Used);
  EXPECT_EQ(back.m_Label, "");
  EXPECT_TRUE(back.GetHistory().empty());
}

TEST(GameStateRecord, ShortOrHostileSlotFilesReadAsZerosAndEmptyStrings) {
  GameFolder game;
  struct Case {
    const char* what;
    std::vector<uint8_t> plain;
  } cases[] = {
      {"just the used byte", ByteWriter().Bool(true).Bytes()},
      {"huge label length", ByteWriter().Bool(true).U32(0xFFFFFFF0u).Raw("abc", 3).Bytes()},
      {"label cut short", ByteWriter().Bool(true).U32(10).Raw("abc", 3).Bytes()},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(WritePackedSaveFile(game.Host("s.sav"), c.plain));
    CGameStateRecord r;
    r.LocalSystemData[3] = 9;
    r.PushHistory({1, "a", "b"});
    ASSERT_TRUE(r.LoadFromFile("s.sav")) << c.what;
    EXPECT_TRUE(r.m_Used) << c.what;
    EXPECT_EQ(r.m_Label, "") << c.what;
    EXPECT_EQ(r.LocalSystemData[3], 0) << c.what;
    EXPECT_TRUE(r.GetHistory().empty()) << c.what;
    EXPECT_EQ(r.GetScriptPlayerState().m_MessageWindow.m_BacklogLimit, 0) << c.what;
  }
  // A history count that promises more than the data holds, or a negative one.
  CGameStateRecord full;
  CMemoryArchive ar(true);
  full.Serialize(ar);
  std::vector<uint8_t> bytes = ar.GetBuffer();
  bytes.resize(bytes.size() - 4);
  for (int32_t count : {0x7FFFFFFF, -3}) {
    ByteWriter w;
    w.Raw(bytes.data(), bytes.size()).I32(count).I32(5).Str("a").Str("b");
    ASSERT_TRUE(WritePackedSaveFile(game.Host("h.sav"), w.Bytes()));
    CGameStateRecord r;
    ASSERT_TRUE(r.LoadFromFile("h.sav"));
    EXPECT_EQ(r.GetHistory().size(), count < 0 ? 0u : 1u);
  }
}

TEST(GameStateRecord, HistoryAndCopies) {
  CGameStateRecord r;
  r.ReplaceLastHistory({1, "a", ""});
  ASSERT_EQ(r.GetHistory().size(), 1u);
  r.PushHistory({2, "b", ""});
  r.ReplaceLastHistory({3, "c", ""});
  ASSERT_EQ(r.GetHistory().size(), 2u);
  EXPECT_EQ(r.GetLastHistory()->kind, 3);
  r.PopHistory();
  r.PopHistory();
  r.PopHistory();
  EXPECT_EQ(r.GetLastHistory(), nullptr);
  r.PushHistory({4, "d", "e"});
  r.CopyFrom(r);
  EXPECT_EQ(r.GetHistory().size(), 1u);
  CGameStateRecord other;
  other.m_Label = "other";
  other.LocalSystemString[5] = "s";
  other.GetScriptPlayerState().m_CommandId = 9;
  other.PushHistory({5, "f", "g"});
  other.PushHistory({6, "h", "i"});
  r.CopyFrom(other);
  EXPECT_EQ(r.m_Label, "other");
  EXPECT_EQ(r.LocalSystemString[5], "s");
  EXPECT_EQ(r.GetScriptPlayerState().m_CommandId, 9u);
  ASSERT_EQ(r.GetHistory().size(), 2u);
  EXPECT_EQ(r.GetHistory().front().kind, 5);
  r.Reset();
  EXPECT_TRUE(r.GetHistory().empty());
  EXPECT_EQ(r.GetScriptPlayerState().m_CommandId, 0u);
  EXPECT_EQ(r.GetScriptPlayerState().m_MessageWindow.m_BacklogLimit, 60);
}

TEST(GameStateRecord, SavingTwiceInOneSecondStampsTheSameTime) {
  GameFolder game;
  CGameStateRecord r;
  for (int attempt = 0; attempt < 5; ++attempt) {
    ASSERT_TRUE(r.SaveToFile("a.sav"));
    const std::vector<int32_t> first(r.LocalSystemData.begin(), r.LocalSystemData.begin() + 6);
    ASSERT_TRUE(r.SaveToFile("b.sav"));
    const std::vector<int32_t> second(r.LocalSystemData.begin(), r.LocalSystemData.begin() + 6);
    if (first != second) continue;  // the clock's second changed in between: try again
    EXPECT_GE(first[0], 2000);
    EXPECT_EQ(ReadRawFile(game.Host("a.sav")), ReadRawFile(game.Host("b.sav")));
    return;
  }
  FAIL() << "no two saves fell within one second in five attempts";
}

// A slot's data and thumbnail are saved as one: never the picture of one game
// beside the data of another, never a half-written thumbnail in place.
TEST(SaveFile, ASlotKeepsItsDataAndThumbnailTogether) {
  struct Case {
    const char* name;
    bool dataWrites, thumbnailWrites;
    bool saved;
    const char* data;       // contents after the save
    const char* thumbnail;  // "" for none
  } const cases[] = {
      {"both written", true, true, true, "new data", "new picture"},
      {"the data refused", false, true, false, "old data", "old picture"},
      {"the thumbnail refused", true, false, true, "new data", ""},
      {"both refused", false, false, false, "old data", "old picture"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameFolder game;
    ASSERT_TRUE(WriteRawFile(game.Host("slot.sav"), Bytes("old data")));
    ASSERT_TRUE(WriteRawFile(game.Host("slot.bmp"), Bytes("old picture")));
    auto writer = [](bool writes, const char* text) {
      return [writes, text](const std::string& path) {
        if (!writes) return false;
        const std::vector<uint8_t> bytes = Bytes(text);
        return WriteDiskFileReplacing(path, bytes.data(), uint32_t(bytes.size()));
      };
    };
    LogCapture log;
    EXPECT_EQ(SaveSlotFiles("slot.sav", writer(c.dataWrites, "new data"), "slot.bmp",
                            writer(c.thumbnailWrites, "new picture")),
              c.saved);
    EXPECT_EQ(ReadRawFile(game.Host("slot.sav")), Bytes(c.data));
    EXPECT_EQ(fs::exists(game.Host("slot.bmp")), *c.thumbnail != 0);
    if (*c.thumbnail) {
      EXPECT_EQ(ReadRawFile(game.Host("slot.bmp")), Bytes(c.thumbnail));
    }
    EXPECT_FALSE(fs::exists(game.Host("slot.bmp.tmp")));
    EXPECT_EQ(log.Count() != 0, !(c.dataWrites && c.thumbnailWrites));
  }
}
