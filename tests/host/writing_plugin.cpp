// A plug-in that breaks the host's rule and writes into its first input;
// the second input names what it writes: real, imag (their first byte),
// last (the last byte of a one-byte class), dims, entry (the real block of
// the first cell entry) or nothing.
#include <cstring>

#include "host/hx_entry.h"

namespace {

void flipByte(const void* block, std::size_t at = 0) {
    if (block != nullptr) static_cast<unsigned char*>(const_cast<void*>(block))[at] ^= 1;
}

}  // namespace

extern "C" void hxeFunction(int, hxArray*[], int nrhs, const hxArray* prhs[]) {
    if (nrhs < 2) return;
    char what[16];
    hxGetString_730(prhs[1], what, sizeof what);
    const hxArray* a = prhs[0];
    if (std::strcmp(what, "real") == 0) flipByte(hxGetRealValues(a));
    if (std::strcmp(what, "imag") == 0) flipByte(hxGetImagValues(a));
    if (std::strcmp(what, "last") == 0 && !hxIsEmpty(a)) flipByte(hxGetRealValues(a), hxGetNumberOfElements(a) - 1);
    if (std::strcmp(what, "dims") == 0) ++const_cast<std::size_t*>(a->get_dimensions())[1];
    if (std::strcmp(what, "entry") == 0 && hxGetCellEntry(a, 0) != nullptr)
        flipByte(hxGetRealValues(hxGetCellEntry(a, 0)));
}
