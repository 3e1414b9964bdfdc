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
