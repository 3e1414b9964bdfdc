// The shape of a plug-in's entry point, as the host calls it.
#pragma once

#include "host/hx_array.h"

extern "C" {
// Output count, output slots (null on entry), input count, borrowed inputs.
typedef void hxEntryFunction(int nlhs, hxArray* plhs[], int nrhs, const hxArray* prhs[]);
typedef hxEntryFunction* hxEntryFunctionPointer;
void hxeFunction(int nlhs, hxArray* plhs[], int nrhs, const hxArray* prhs[]);
}
