// The streaming-read reference: what a plain vectorised pass over a block
// costs, the practical limit for any check that reads every element.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bench {

// OR of every 64-bit word of the block's bytes (a multiple of 8).
std::uint64_t streamingOr(const void* block, std::size_t bytes);

}  // namespace bench
