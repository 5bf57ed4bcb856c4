#include "foundation/function_callback.h"

#include "foundation/logger.h"

void function_callback::inner_bind(void*) {
  LogPrintf("function_callback::inner_bind() グローバルな関数に対してbindは行えない");
}
