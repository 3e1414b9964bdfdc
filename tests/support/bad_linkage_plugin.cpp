// A plug-in that no host can load: it calls a function that include/host/
// does not declare.
#include "host/hx_entry.h"

void hxNotAHostFunction(const hxArray* a);

extern "C" void hxeFunction(int, hxArray*[], int nrhs, const hxArray* prhs[]) {
    // A host function too, so the link keeps the host library it names.
    if (nrhs > 0 && hxGetClassName(prhs[0]) != nullptr) hxNotAHostFunction(prhs[0]);
}
