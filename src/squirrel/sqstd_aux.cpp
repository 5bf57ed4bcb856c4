// Standard error handlers: compile and run-time errors printed with the call
// stack through the machine's print function.
#include "squirrel/squirrel.h"

namespace {

constexpr SQInteger kShownFrames = 10;  // frames printed at each end of a deep call stack

SQInteger PrintErrorHandler(HSQUIRRELVM v) {
  SQPRINTFUNCTION pf = sq_getprintfunc(v);
  if (pf) {
    const SQChar* err = nullptr;
    if (sq_gettop(v) >= 2 && SQ_SUCCEEDED(sq_getstring(v, 2, &err)))
      pf(v, "\nAN ERROR HAS OCCURED [%s]\n", err);
    else
      pf(v, "\nAN ERROR HAS OCCURED [unknown]\n");
    sqstd_printcallstack(v);
  }
  return 0;
}

void PrintCompilerError(HSQUIRRELVM v, const SQChar* desc, const SQChar* source, SQInteger line,
                        SQInteger column) {
  SQPRINTFUNCTION pf = sq_getprintfunc(v);
  if (pf) pf(v, "%s line = (%d) column = (%d) : error %s\n", source, line, column, desc);
}

}  // namespace

void sqstd_printcallstack(HSQUIRRELVM v) {
  SQPRINTFUNCTION pf = sq_getprintfunc(v);
  if (!pf) return;
  SQStackInfos si;
  pf(v, "\nCALLSTACK\n");
  // A deep stack (runaway recursion) prints its innermost and outermost frames
  // and how many lay between them.
  SQInteger levels = 1;
  while (SQ_SUCCEEDED(sq_stackinfos(v, levels, &si))) ++levels;
  for (SQInteger level = 1; level < levels; ++level) {
    if (levels - 1 > 2 * kShownFrames && level == kShownFrames + 1) {
      SQInteger skipped = levels - 1 - 2 * kShownFrames;
      pf(v, "*... %d frames left out\n", skipped);
      level += skipped - 1;
      continue;
    }
    sq_stackinfos(v, level, &si);
    pf(v, "*FUNCTION [%s()] %s line [%d]\n", si.funcname ? si.funcname : "unknown",
       si.source ? si.source : "unknown", si.line);
  }
  pf(v, "\nLOCALS\n");
  for (SQInteger level = 0; level < 10; ++level) {
    const SQChar* name;
    for (SQUnsignedInteger seq = 0; (name = sq_getlocal(v, SQUnsignedInteger(level), seq)) != nullptr; ++seq) {
      switch (sq_gettype(v, -1)) {
        case OT_NULL: pf(v, "[%s] NULL\n", name); break;
        case OT_INTEGER: {
          SQInteger i;
          sq_getinteger(v, -1, &i);
          pf(v, "[%s] %d\n", name, i);
          break;
        }
        case OT_FLOAT: {
          SQFloat f;
          sq_getfloat(v, -1, &f);
          pf(v, "[%s] %.14g\n", name, double(f));
          break;
        }
        case OT_USERPOINTER: pf(v, "[%s] USERPOINTER\n", name); break;
        case OT_STRING: {
          const SQChar* s;
          sq_getstring(v, -1, &s);
          pf(v, "[%s] \"%s\"\n", name, s);
          break;
        }
        case OT_TABLE: pf(v, "[%s] TABLE\n", name); break;
        case OT_ARRAY: pf(v, "[%s] ARRAY\n", name); break;
        case OT_CLOSURE: pf(v, "[%s] CLOSURE\n", name); break;
        case OT_NATIVECLOSURE: pf(v, "[%s] NATIVECLOSURE\n", name); break;
        case OT_GENERATOR: pf(v, "[%s] GENERATOR\n", name); break;
        case OT_USERDATA: pf(v, "[%s] USERDATA\n", name); break;
        case OT_THREAD: pf(v, "[%s] THREAD\n", name); break;
        case OT_CLASS: pf(v, "[%s] CLASS\n", name); break;
        case OT_INSTANCE: pf(v, "[%s] INSTANCE\n", name); break;
        case OT_WEAKREF: pf(v, "[%s] WEAKREF\n", name); break;
        case OT_BOOL: {
          SQBool b;
          sq_getbool(v, -1, &b);
          pf(v, "[%s] %s\n", name, b ? "true" : "false");
          break;
        }
        default: break;
      }
      sq_pop(v, 1);
    }
  }
}

void sqstd_seterrorhandlers(HSQUIRRELVM v) {
  sq_setcompilererrorhandler(v, PrintCompilerError);
  sq_newclosure(v, PrintErrorHandler, 0);
  sq_seterrorhandler(v);
}
