// Compiler of Squirrel source text to a function prototype (the top-level chunk,
// named "main", taking `this` only).
#pragma once

#include <string>

#include "squirrel/sq_object.h"

struct SQCompileError {
  std::string message;
  int32_t line = 0;
  int32_t column = 0;
};

bool sq_compile_source(SQSharedState* ss, const char* src, size_t size, const char* sourcename,
                       SQObjectPtr& proto, SQCompileError& error);
