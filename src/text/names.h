// Copying names out of host arrays into fixed buffers.
#pragma once

#include <cstddef>

#include "host/hx_array.h"

// Copies the character array a into buffer (capacity bytes, terminator
// included), cut to capacity - 1 characters. Anything that is not a
// character array, a missing cell slot included, reads as empty text, so the
// buffer never holds bytes the host's copy may not have written. Answers
// whether a was a character array.
bool copyName(const hxArray* a, char* buffer, std::size_t capacity);

// Whether two terminated texts are equal, byte for byte. Read a byte at a
// time, unlike strcmp: the wide loads of the library's string functions on
// a buffer the host has only just written wait for its stores to land,
// which costs more than comparing a short name.
inline bool sameText(const char* a, const char* b) {
    for (std::size_t i = 0;; ++i) {
        if (a[i] != b[i]) return false;
        if (a[i] == '\0') return true;
    }
}

// The length of a terminated text, read as sameText reads it.
inline std::size_t textLength(const char* text) {
    std::size_t length = 0;
    while (text[length] != '\0') ++length;
    return length;
}
