// A plug-in that breaks the host's rule and writes into its first input;
// the second input names what it writes: real, imag, dims, entry (the real
// block of the first cell entry) or nothing.
#include <cstring>

#include "host/hx_entry.h"

namespace {

void flipFirstByte(const void* block) {
    if (block != nullptr) *static_cast<unsigned char*>(const_cast<void*>(block)) ^= 1;
}

}  // namespace

extern "C" void hxeFunction(int, hxArray*[], int nrhs, const hxArray* prhs[]) {
    if (nrhs < 2) return;
    char what[16];
    hxGetString_730(prhs[1], what, sizeof what);
    const hxArray* a = prhs[0];
    if (std::strcmp(what, "real") == 0) flipFirstByte(hxGetRealValues(a));
    if (std::strcmp(what, "imag") == 0) flipFirstByte(hxGetImagValues(a));
    if (std::strcmp(what, "dims") == 0) ++const_cast<std::size_t*>(a->get_dimensions())[1];
    if (std::strcmp(what, "entry") == 0 && hxGetCellEntry(a, 0) != nullptr)
        flipFirstByte(hxGetRealValues(hxGetCellEntry(a, 0)));
}
