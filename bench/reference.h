// The streaming-read reference: the fastest single-thread read of a block
// this machine does, the practical limit for any check that reads every
// element. It is built as the element loops are (the same x86-64-v3 clones) and
// comes in several forms; the benchmark times each and keeps the best.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bench {

// OR of every 64-bit word of the block's bytes (a multiple of 256).
using ReadForm = std::uint64_t (*)(const void* block, std::size_t bytes);

struct NamedReadForm {
    const char* name;
    ReadForm read;
};

// plain: one 32-byte vector per step; unrolled: eight per step, in two
// chains; prefetching: unrolled, asking for memory 1 KiB ahead; wide:
// sixteen per step in four chains, as the element loops read.
constexpr std::size_t kReadFormCount = 4;
extern const NamedReadForm kReadForms[kReadFormCount];

}  // namespace bench
