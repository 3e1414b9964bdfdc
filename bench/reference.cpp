#include "reference.h"

#include <cstring>

namespace bench {

namespace {

typedef std::uint64_t Words __attribute__((vector_size(32)));

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define READ_FORM __attribute__((noinline, target_clones("arch=x86-64-v3", "default")))
#else
#define READ_FORM __attribute__((noinline))
#endif

inline Words at(const unsigned char* p) {
    Words w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

inline std::uint64_t fold(Words w) { return w[0] | w[1] | w[2] | w[3]; }

READ_FORM std::uint64_t plainRead(const void* block, std::size_t bytes) {
    const unsigned char* p = static_cast<const unsigned char*>(block);
    Words a = {};
    for (std::size_t i = 0; i + 32 <= bytes; i += 32) a |= at(p + i);
    return fold(a);
}

template <bool Prefetch> inline std::uint64_t unrolledRead(const void* block, std::size_t bytes) {
    const unsigned char* p = static_cast<const unsigned char*>(block);
    Words a = {}, b = {};
    for (std::size_t i = 0; i + 256 <= bytes; i += 256) {
        if (Prefetch && bytes - i >= 1024 + 256)
            for (std::size_t line = 0; line < 256; line += 64) __builtin_prefetch(p + i + 1024 + line);
        a |= (at(p + i) | at(p + i + 32)) | (at(p + i + 64) | at(p + i + 96));
        b |= (at(p + i + 128) | at(p + i + 160)) | (at(p + i + 192) | at(p + i + 224));
    }
    return fold(a | b);
}

// The element loops' own shape: sixteen vectors per step in four chains.
READ_FORM std::uint64_t wideRead(const void* block, std::size_t bytes) {
    const unsigned char* p = static_cast<const unsigned char*>(block);
    Words a = {}, b = {}, c = {}, d = {};
    for (std::size_t i = 0; i + 512 <= bytes; i += 512) {
        a |= (at(p + i) | at(p + i + 32)) | (at(p + i + 64) | at(p + i + 96));
        b |= (at(p + i + 128) | at(p + i + 160)) | (at(p + i + 192) | at(p + i + 224));
        c |= (at(p + i + 256) | at(p + i + 288)) | (at(p + i + 320) | at(p + i + 352));
        d |= (at(p + i + 384) | at(p + i + 416)) | (at(p + i + 448) | at(p + i + 480));
    }
    std::size_t i = bytes - bytes % 512;
    for (; i + 32 <= bytes; i += 32) a |= at(p + i);
    return fold((a | b) | (c | d));
}

READ_FORM std::uint64_t unrolled(const void* block, std::size_t bytes) { return unrolledRead<false>(block, bytes); }
READ_FORM std::uint64_t prefetching(const void* block, std::size_t bytes) { return unrolledRead<true>(block, bytes); }

}  // namespace

const NamedReadForm kReadForms[kReadFormCount] = {
    {"plain", plainRead},
    {"unrolled", unrolled},
    {"prefetching", prefetching},
    {"wide", wideRead},
};

}  // namespace bench
