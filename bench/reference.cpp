#include "reference.h"

namespace bench {

namespace {
// The host's blocks are raw bytes; reading them as words must not let the
// optimiser assume they hold no other type.
typedef std::uint64_t __attribute__((may_alias)) Word;
}  // namespace

// Eight independent accumulators over one 64-byte chunk per step: GCC packs
// them into four 128-bit ORs at -O2 already, with no loop-carried chain.
__attribute__((noinline)) std::uint64_t streamingOr(const void* block, std::size_t bytes) {
    const Word* w = static_cast<const Word*>(block);
    const std::size_t words = bytes / sizeof(Word);
    Word a0 = 0, a1 = 0, a2 = 0, a3 = 0, a4 = 0, a5 = 0, a6 = 0, a7 = 0;
    std::size_t i = 0;
    for (; i + 8 <= words; i += 8) {
        a0 |= w[i];
        a1 |= w[i + 1];
        a2 |= w[i + 2];
        a3 |= w[i + 3];
        a4 |= w[i + 4];
        a5 |= w[i + 5];
        a6 |= w[i + 6];
        a7 |= w[i + 7];
    }
    Word r = a0 | a1 | a2 | a3 | a4 | a5 | a6 | a7;
    for (; i < words; ++i) r |= w[i];
    return r;
}

}  // namespace bench
