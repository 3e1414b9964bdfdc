// The same element checks written with Eigen 3, as a user of that library
// would write them, built at -O3 for the processor that runs it when bench/run asks: a peer the loops must keep
// up with on the same bytes.
#pragma once

#include <cstddef>

#include "host/hx_array.h"

namespace bench {

enum class PeerCheck { Integer, Finite, NonNaN, Nonnegative, Positive, Nonzero, Even, Odd };

// The answer for the n elements of a block of class id (logical as bytes).
bool eigenCheck(PeerCheck check, hxClassID id, const void* block, std::size_t n);

}  // namespace bench
