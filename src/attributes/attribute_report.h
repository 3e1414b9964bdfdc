// The error raised when a listed attribute does not hold for A.
#pragma once

#include "host/hx_array.h"

// Raises "tarvex:<FUNCTION_NAME>:<idSuffix>" with the message that names the
// function in capitals, the input and description. A position below one
// raises the position error instead. Never returns.
[[noreturn]] void reportAttributeFailure(const hxArray* functionName, const hxArray* variableName,
                                         const hxArray* argumentPosition, const char* idSuffix,
                                         const char* description);
