#include "text/names.h"

bool copyName(const hxArray* a, char* buffer, std::size_t capacity) {
    const bool isText = a != nullptr && hxGetStoredClassIdentifier(a) == hxCHAR_CLASS;
    if (capacity == 0) return isText;
    // The host's copy is trusted only for character arrays: for anything
    // else what it leaves in the buffer is unspecified.
    if (!isText) {
        buffer[0] = '\0';
        return false;
    }
    hxGetString_730(a, buffer, capacity);
    return true;
}
