// Runs the test program itself again as a second process with a role, for tests
// of objects shared between processes.
//
//   CHILD_ROLE(hold) { ...; return 0; }   // at namespace scope in a test file
//   ChildProcess child("hold", {"name"});  // in a test
//
// The child talks to the parent over two pipes (its descriptors 3 and 4), one
// line at a time; stdout stays gtest's. The role runs from a global test
// environment (gtest runs it only when some test is selected), after every static
// object is built; the child exits with the role's result before any test runs.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace child_process {

typedef std::function<int(const std::vector<std::string>& args)> Role;

inline std::map<std::string, Role>& Roles() {
  static std::map<std::string, Role> roles;
  return roles;
}

inline const char* RoleVariable() { return "ENGINE_TEST_CHILD_ROLE"; }

// Lines from and to the parent (inside a child).
inline std::string ReadFromParent() {
  std::string line;
  char c;
  while (read(3, &c, 1) == 1 && c != '\n') line += c;
  return line;
}
inline void WriteToParent(const std::string& line) {
  std::string l = line + "\n";
  ssize_t ignored = write(4, l.data(), l.size());
  (void)ignored;
}

class RoleEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    const char* role = getenv(RoleVariable());
    if (!role) return;
    std::vector<std::string> args;
    for (int i = 0;; ++i) {
      const char* a = getenv(("ENGINE_TEST_CHILD_ARG" + std::to_string(i)).c_str());
      if (!a) break;
      args.emplace_back(a);
    }
    auto it = Roles().find(role);
    _exit(it == Roles().end() ? 99 : it->second(args));
  }
};

inline bool RegisterRole(const std::string& name, Role role) {
  static bool environment = (::testing::AddGlobalTestEnvironment(new RoleEnvironment), true);
  (void)environment;
  Roles()[name] = std::move(role);
  return true;
}

}  // namespace child_process

#define CHILD_ROLE(name)                                                                   \
  static int ChildRole_##name(const std::vector<std::string>& args);                       \
  static const bool g_childRoleRegistered_##name =                                         \
      child_process::RegisterRole(#name, &ChildRole_##name);                               \
  static int ChildRole_##name([[maybe_unused]] const std::vector<std::string>& args)

class ChildProcess {
 public:
  // program: the test program to run, by default this one (a link to it elsewhere
  // gives the child another program directory).
  ChildProcess(const std::string& role, const std::vector<std::string>& args,
               const std::string& program = "/proc/self/exe") {
    int toChild[2], fromChild[2];
    if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 3);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 4);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      std::string v = *e;
      if (v.rfind("ENGINE_TEST_CHILD_", 0) != 0 && v.rfind("GTEST_", 0) != 0) env.push_back(v);
    }
    env.push_back(std::string(child_process::RoleVariable()) + "=" + role);
    for (size_t i = 0; i < args.size(); ++i) env.push_back("ENGINE_TEST_CHILD_ARG" + std::to_string(i) + "=" + args[i]);
    std::vector<char*> envp;
    for (auto& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string exe = program;
    // Every test is selected, so that the environment's SetUp runs (and exits).
    char* argv[] = {exe.data(), nullptr};
    if (posix_spawn(&m_pid, exe.c_str(), &actions, nullptr, argv, envp.data()) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(toChild[0]);
    close(fromChild[1]);
    m_to = toChild[1];
    m_from = fromChild[0];
  }
  ~ChildProcess() {
    CloseInput();
    if (m_pid > 0) Wait();
    if (m_from >= 0) close(m_from);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return m_pid > 0; }
  void Send(const std::string& line) {
    std::string l = line + "\n";
    ssize_t ignored = write(m_to, l.data(), l.size());
    (void)ignored;
  }
  // The next line of the child; empty when it ended.
  std::string ReadLine() {
    std::string line;
    char c;
    while (read(m_from, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }
  void CloseInput() {
    if (m_to >= 0) close(m_to);
    m_to = -1;
  }
  // The child's exit status (-1 when it did not exit normally).
  int Wait() {
    if (m_pid <= 0) return m_status;
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = -1;
    m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return m_status;
  }

 private:
  pid_t m_pid = -1;
  int m_to = -1;
  int m_from = -1;
  int m_status = -1;
};
