// The class stage: is A's class among CLASSES, and the error when it is not.
#pragma once

#include "host/hx_array.h"

// True when an entry of the cell array classes allows A's class; "numeric"
// stands for double, single, uint8, uint16, uint32, int8, int16 and int32.
bool classMatches(const hxArray* a, const hxArray* classes);

// Raises "tarvex:<FUNCTION_NAME>:invalidType" listing the allowed classes.
[[noreturn]] void reportClassMismatch(const hxArray* a, const hxArray* classes,
                                      const hxArray* functionName, const hxArray* variableName,
                                      const hxArray* argumentPosition);
