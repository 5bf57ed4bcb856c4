/*
 * Builds a throwaway game folder, runs the test program in it as a child process and compares the
 * pictures the run leaves behind. RunGame points the environment at the folder before it starts
 * the child, so SendShot in the child writes its PNG files there and the parent reads them back
 * with ReadFrame. The lines the child reports collect in a GameRun. A DemoFolder must outlive its
 * runs and the reading of their frames, because its destructor removes the folder.
 */
#include "play_fixture.h"

#include <dirent.h>
#include <execinfo.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>

#include <cmath>
#include <cstdio>

#include "platform/raster/png_writer.h"

namespace e2e {

namespace {

const char kFrameDirVariable[] = "E2E_FRAME_DIR";

// A hard link shares its contents with the source file, so a test that wants to change a linked
// file must replace it: writing in place would change the built game folder too.
void LinkTree(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  for (const fs::directory_entry& e : fs::directory_iterator(from)) {
    const fs::path target = to / e.path().filename();
    if (e.is_directory()) {
      LinkTree(e.path(), target);
      continue;
    }
    std::error_code linked;
    // Hard links cannot cross file systems; the error code keeps that from throwing, and the file
    // is copied instead.
    fs::create_hard_link(e.path(), target, linked);
    if (linked) fs::copy_file(e.path(), target);
  }
}

// Runs on the thread a DumpThreadStacks signal reached.
void WriteStack(int) {
  void* frames[48];
  const int n = backtrace(frames, 48);
  char head[48];
  const int len = std::snprintf(head, sizeof head, "thread %ld:\n", long(syscall(SYS_gettid)));
  if (len > 0) (void)!write(2, head, size_t(len));
  // Writes straight to the descriptor without malloc, so a thread interrupted while it holds the
  // heap's lock can still print its stack.
  backtrace_symbols_fd(frames, n, 2);
}

}  // namespace

void DumpThreadStacks() {
  struct sigaction action {};
  action.sa_handler = WriteStack;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGUSR2, &action, nullptr);
  void* warm[1];
  backtrace(warm, 1);  // loads the unwinder before a handler needs it
  const long self = syscall(SYS_gettid);
  if (DIR* dir = opendir("/proc/self/task")) {
    while (const dirent* e = readdir(dir)) {
      const long tid = std::atol(e->d_name);
      // The entries "." and ".." come out of atol as 0 and drop out here, as does the calling
      // thread.
      if (tid <= 0 || tid == self) continue;
      syscall(SYS_tgkill, long(getpid()), tid, SIGUSR2);
      usleep(200000);  // one thread's lines at a time
    }
    closedir(dir);
  }
}

void Play::SendShot(const std::string& name, const Frame& f) {
  const char* dir = std::getenv(kFrameDirVariable);
  if (!dir || f.px.empty()) return;
  raster::WritePng(std::string(dir) + "/" + name + ".png", f.px.data(), f.w, f.h, f.w * 4, false);
  // Reported only after the write has returned, so a parent reacting in onLine does not open a
  // file still being written.
  Report("frame " + name);
}

DemoFolder::DemoFolder() {
  const fs::path exe = fs::read_symlink("/proc/self/exe");
  std::string pattern = (exe.parent_path() / "play_XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place. If it fails, m_Dir stays empty, which tells the
  // destructor there is nothing to remove.
  if (!mkdtemp(pattern.data())) return;
  m_Dir = pattern;
  // The game folder without its program: the test program stands in for it.
  for (const fs::directory_entry& e : fs::directory_iterator(GAME_FOLDER)) {
    if (e.path().filename() == "game") continue;
    if (e.is_directory())
      LinkTree(e.path(), m_Dir / e.path().filename());
    else
      fs::create_hard_link(e.path(), m_Dir / e.path().filename());
  }
  m_Program = m_Dir / exe.filename();
  std::error_code linked;
  fs::create_hard_link(exe, m_Program, linked);
  if (linked) fs::copy_file(exe, m_Program);
  fs::create_directories(m_Dir / "data");
  fs::create_directories(m_Dir / "run");
  // The XDG runtime folder has to be accessible to its owner alone, whatever the umask gave it.
  chmod((m_Dir / "run").c_str(), 0700);
  fs::create_directories(m_Dir / "frames");
}

DemoFolder::~DemoFolder() {
  // E2E_KEEP set to any value, even 0, keeps the folder for inspection.
  if (m_Dir.empty() || std::getenv("E2E_KEEP")) return;
  std::error_code ec;
  fs::remove_all(m_Dir, ec);
}

bool GameRun::Has(const std::string& line) const {
  for (const std::string& l : lines)
    if (l == line) return true;
  return false;
}

std::string GameRun::Journal() const {
  std::string journal;
  for (const std::string& line : lines) journal += line + "\n";
  return journal;
}

std::string GameRun::Value(const std::string& key) const {
  // rfind from position 0 tests only the start of the line: for the key "exit", the line "exit 0"
  // gives "0".
  for (const std::string& l : lines)
    if (l.rfind(key + " ", 0) == 0) return l.substr(key.size() + 1);
  return "";
}

// RunGame sets the variable in the parent as well, so after a run this is the folder of the latest
// one.
fs::path FramesDir() { return fs::path(std::getenv(kFrameDirVariable) ? std::getenv(kFrameDirVariable) : "."); }

GameRun RunGame(DemoFolder& folder, const std::string& role, const std::vector<std::string>& args,
                const std::function<void(const std::string&)>& onLine) {
  // The child inherits these; the user data, the lock and the frames stay in
  // the test's folder.
  setenv("XDG_DATA_HOME", (folder.Dir() / "data").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (folder.Dir() / "run").c_str(), 1);
  setenv(kFrameDirVariable, (folder.Dir() / "frames").c_str(), 1);
  GameRun run;
  {
    ChildProcess child(role, args, folder.Program().string());
    // A child that did not start leaves no lines and the status -1.
    if (!child.Started()) return run;
    // Each line also goes to stderr as it comes, with the seconds since the
    // start: a run killed by the test's timeout still shows how far it got.
    auto seconds = [] {
      timespec t{};
      clock_gettime(CLOCK_MONOTONIC, &t);
      return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    };
    const double start = seconds();
    // An empty string ends the reading, so a script must not report an empty line.
    for (std::string l = child.ReadLine(); !l.empty(); l = child.ReadLine()) {
      const double s = seconds() - start;
      std::fprintf(stderr, "[%s %.1f s] %s\n", role.c_str(), s, l.c_str());
      run.lines.push_back(l);
      if (onLine) onLine(l);
    }
    run.status = child.Wait();
  }
  return run;
}

Frame ReadFrame(const fs::path& png) {
  Frame f;
  raster::ReadPng(png.string(), &f.px, &f.w, &f.h);
  return f;
}

std::string DiffersOutsideWaitMark(const Frame& a, const Frame& b) {
  // The wait mark's place from the demo's settings, its picture's cells 24 x 24.
  constexpr int kMarkX = 748, kMarkY = 548, kMarkSize = 24;
  // Two empty frames have equal sizes and compare as the same, so callers check first that both
  // show something.
  if (a.w != b.w || a.h != b.h) return "sizes differ";
  int differ = 0, firstX = -1, firstY = -1;
  for (int y = 0; y < a.h; ++y)
    for (int x = 0; x < a.w; ++x) {
      const bool mark = x >= kMarkX && x < kMarkX + kMarkSize && y >= kMarkY && y < kMarkY + kMarkSize;
      if (mark || a.At(x, y) == b.At(x, y)) continue;
      if (differ++ == 0) firstX = x, firstY = y;
    }
  if (differ == 0) return "";
  return std::to_string(differ) + " pixels differ, the first at (" + std::to_string(firstX) + ", " +
         std::to_string(firstY) + ")";
}

std::string CompareGolden(const std::string& name, const Frame& f, double farShare) {
  const fs::path stored = fs::path(E2E_GOLDEN) / (name + ".png");
  const char* update = std::getenv("E2E_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    fs::create_directories(stored.parent_path());
    return raster::WritePng(stored.string(), f.px.data(), f.w, f.h, f.w * 4, false) ? "" : "cannot write " + stored.string();
  }
  Frame ref = ReadFrame(stored);
  if (ref.px.empty()) return "no reference " + stored.string() + " (E2E_UPDATE_GOLDEN=1 writes it)";
  if (ref.w != f.w || ref.h != f.h) return "size differs";
  // Up to 6 covers the rounding of blends and fades; the far share covers
  // what moves (an animated mark, the title's random sparkles).
  size_t far = 0;
  int worst = 0;
  for (size_t i = 0; i < f.px.size(); ++i) {
    int d = 0;
    // The largest difference among the three colour channels, alpha left out: 0x102030 against
    // 0x10202A gives 6, which still passes.
    for (int s = 0; s < 24; s += 8) d = std::max(d, std::abs(int((f.px[i] >> s) & 0xFF) - int((ref.px[i] >> s) & 0xFF)));
    worst = std::max(worst, d);
    if (d > 6) ++far;
  }
  // With the default share of 0.005, an 800 x 600 frame may have 2400 far pixels; 2401 fail.
  if (double(far) > farShare * double(f.px.size()))
    return std::to_string(far) + " pixels differ by more than 6 (worst " + std::to_string(worst) + ")";
  return "";
}

}  // namespace e2e
