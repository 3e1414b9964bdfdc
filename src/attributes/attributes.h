// The attribute stage: every attribute ATTRIBUTES names must hold for A.
#pragma once

#include "host/hx_array.h"

// Walks the cell array attributes in order; warns once for each name it
// does not know, and raises the first failing attribute's error.
void checkAttributes(const hxArray* a, const hxArray* attributes, const hxArray* functionName,
                     const hxArray* variableName, const hxArray* argumentPosition);
