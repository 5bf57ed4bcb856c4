// Runs every script of the corpus (corpus/NAME.nut) and compares what it prints,
// errors included, with corpus/NAME.out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "squirrel/squirrel.h"

namespace {

std::string g_output;

void CapturePrint(HSQUIRRELVM, const SQChar* fmt, ...) {
  char buf[4096];
  va_list ap;
  va_start(ap, fmt);
  int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  if (n > 0) g_output.append(buf, size_t(std::min(n, int(sizeof buf) - 1)));
}

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Compiles and runs one script the way the host does; returns everything printed.
std::string RunScript(const std::string& src, const std::string& name) {
  g_output.clear();
  HSQUIRRELVM v = sq_open(1024);
  sqstd_seterrorhandlers(v);
  sq_setprintfunc(v, CapturePrint);
  if (SQ_SUCCEEDED(sq_compilebuffer(v, src.data(), SQInteger(src.size()), name.c_str(), SQTrue))) {
    sq_pushroottable(v);
    sq_call(v, 1, SQFalse, SQTrue);
    sq_pop(v, 1);
  }
  sq_close(v);
  return g_output;
}

std::vector<std::string> CorpusCases() {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(SQ_CORPUS_DIR))
    if (e.path().extension() == ".nut") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

class SquirrelCorpus : public ::testing::TestWithParam<std::string> {};

TEST_P(SquirrelCorpus, PrintsExpectedOutput) {
  std::filesystem::path dir(SQ_CORPUS_DIR);
  std::string src = ReadFile(dir / (GetParam() + ".nut"));
  std::string expected = ReadFile(dir / (GetParam() + ".out"));
  EXPECT_EQ(RunScript(src, GetParam() + ".nut"), expected);
}

INSTANTIATE_TEST_SUITE_P(Corpus, SquirrelCorpus, ::testing::ValuesIn(CorpusCases()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
