// The streaming-read reference: the fastest single-thread read of a block
// this machine does, the practical limit for any check that reads every
// element. It is built as the element loops are (32-byte forms for
// x86-64-v3 and the baseline, 64-byte ones for x86-64-v4) and comes in
// several forms; the benchmark times each this processor runs and keeps
// the best.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bench {

// OR of every 64-bit word of the block's bytes (a multiple of 64).
using ReadForm = std::uint64_t (*)(const void* block, std::size_t bytes);

struct NamedReadForm {
    const char* name;
    ReadForm read;
    bool avx512;  // built for x86-64-v4 only
};

// plain: one vector per step; unrolled: eight per step, in two chains;
// prefetching: unrolled, asking for memory 1 KiB ahead; wide: sixteen per
// step in four chains, as the element loops read. Each with 32-byte
// vectors, and with 64-byte ones ("-512").
constexpr std::size_t kReadFormCount = 8;
extern const NamedReadForm kReadForms[kReadFormCount];

// True when this processor runs the form.
bool runs(const NamedReadForm& form);

}  // namespace bench
