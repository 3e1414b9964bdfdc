#include "text/names.h"

void copyName(const hxArray* a, char* buffer, std::size_t capacity) {
    if (capacity == 0) return;
    // The host's copy is trusted only for character arrays: for anything
    // else what it leaves in the buffer is unspecified.
    if (a == nullptr || hxGetStoredClassIdentifier(a) != hxCHAR_CLASS) {
        buffer[0] = '\0';
        return;
    }
    hxGetString_730(a, buffer, capacity);
}
