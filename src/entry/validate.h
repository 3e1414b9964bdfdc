// The form of argvet's six inputs, checked before any stage runs.
#pragma once

#include "host/hx_array.h"

// Returns only when there are exactly six inputs and CLASSES and ATTRIBUTES
// are cell arrays, FUNCTION_NAME and VARIABLE_NAME character arrays and
// ARGUMENT_POSITION numeric with at most one element; otherwise raises the
// error of the first test that fails.
void validateArguments(int inputCount, const hxArray* const inputs[]);
