// The shape of a plug-in's entry point, as the host calls it.
#pragma once

#include "host/hx_array.h"

extern "C" {
// Output count, output slots (null on entry), input count, borrowed inputs.
// A host error leaves it as the host's C++ exception (see hx_messages.h).
typedef void hxEntryFunction(int nlhs, hxArray* plhs[], int nrhs, const hxArray* prhs[]);
typedef hxEntryFunction* hxEntryFunctionPointer;
void hxeFunction(int nlhs, hxArray* plhs[], int nrhs, const hxArray* prhs[]);
}
