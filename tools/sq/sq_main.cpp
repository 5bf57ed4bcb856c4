// sq: runs a script file and writes what the script prints to stdout; errors
// (compile and run-time, with the call stack) go to stdout as well.
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "squirrel/squirrel.h"

static void PrintToStdout(HSQUIRRELVM, const SQChar* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::vprintf(fmt, ap);
  va_end(ap);
}

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: sq script.nut\n");
    return 2;
  }
  // A folder opens as a stream and reads as empty: refuse anything that is
  // not a file, and a file that cannot be read to its end.
  std::error_code ec;
  std::ifstream in;
  if (std::filesystem::is_regular_file(argv[1], ec)) in.open(argv[1], std::ios::binary);
  if (!in.is_open()) {
    std::fprintf(stderr, "sq: cannot open %s (not a file)\n", argv[1]);
    return 2;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  if (in.bad()) {
    std::fprintf(stderr, "sq: cannot read %s\n", argv[1]);
    return 2;
  }
  std::string src = ss.str();
  HSQUIRRELVM v = sq_open(1024);
  sqstd_seterrorhandlers(v);
  sq_setprintfunc(v, PrintToStdout);
  int rc = 0;
  if (SQ_FAILED(sq_compilebuffer(v, src.data(), SQInteger(src.size()), argv[1], SQTrue))) {
    rc = 1;
  } else {
    sq_pushroottable(v);
    if (SQ_FAILED(sq_call(v, 1, SQFalse, SQTrue))) rc = 1;
    sq_pop(v, 1);
  }
  sq_close(v);
  std::fflush(stdout);
  return rc;
}
