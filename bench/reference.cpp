/*
 * Reads a block as fast as the processor allows, to give the benchmarks a memory speed to compare
 * with. Each form ORs every vector it loads into accumulators and folds them into one returned
 * word, so the loads cannot be dropped as unused. The templates hold the loops, and the small
 * functions below them fix the vector width and target and fill the table kReadForms. Callers must
 * ask runs before they call a form from that table.
 */
#include "reference.h"

#include <cstring>

namespace bench {

namespace {

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
// GCC builds two versions of each such function and picks one for the processor at load time. The
// templates are always inlined, so their loops are compiled for the target of the function that
// uses them.
#define READ_FORM __attribute__((noinline, target_clones("arch=x86-64-v3", "default")))
#define WIDE_READ_FORM __attribute__((noinline, target("arch=x86-64-v4")))
#define WIDE_FORMS_BUILT 1
#else
#define READ_FORM __attribute__((noinline))
#define WIDE_READ_FORM __attribute__((noinline))
#define WIDE_FORMS_BUILT 0
#endif

// The forms, over vectors of V (32 or 64 bytes).
template <class V> [[gnu::always_inline]] inline V at(const unsigned char* p) {
    // memcpy makes the load valid at any address, which the first and last vectors of an unaligned
    // block need.
    V w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

template <class V> [[gnu::always_inline]] inline std::uint64_t fold(V w) {
    std::uint64_t r = 0;
    for (std::size_t k = 0; k < sizeof(V) / 8; ++k) r |= w[k];
    return r;
}

// As the element loops do, the steps start on a vector boundary: the
// first and last vectors are read where they lie, the rest aligned, so that
// no vector spans two cache lines.
template <class V>
[[gnu::always_inline]] inline const unsigned char* alignedStart(const void* block, std::size_t& bytes, V& a) {
    // With 32-byte vectors, a block at offset 8 and 100 bytes long has bytes 0-31 and 68-99 read
    // here. Then skip is 24, bytes becomes 64, and the caller's loop covers 24-87. The overlaps do
    // no harm, since OR gives the same result when a byte is read twice.
    const unsigned char* p = static_cast<const unsigned char*>(block);
    const std::size_t offset = reinterpret_cast<std::uintptr_t>(p) % sizeof(V);
    // Below two vectors the block is left to the caller's loop as it stands, aligned or not.
    if (offset == 0 || bytes < 2 * sizeof(V)) return p;
    a |= at<V>(p) | at<V>(p + bytes - sizeof(V));
    const std::size_t skip = sizeof(V) - offset;
    bytes = (bytes - skip) / sizeof(V) * sizeof(V);
    return p + skip;
}

template <class V> [[gnu::always_inline]] inline std::uint64_t plainRead(const void* block, std::size_t bytes) {
    V a = {};
    const unsigned char* p = alignedStart(block, bytes, a);
    for (std::size_t i = 0; i + sizeof(V) <= bytes; i += sizeof(V)) a |= at<V>(p + i);
    return fold(a);
}

template <class V, bool Prefetch>
[[gnu::always_inline]] inline std::uint64_t unrolledRead(const void* block, std::size_t bytes) {
    constexpr std::size_t s = sizeof(V), step = 8 * s;
    V a = {}, b = {};
    const unsigned char* p = alignedStart(block, bytes, a);
    for (std::size_t i = 0; i + step <= bytes; i += step) {
        // Prefetches stay inside the block: the whole step that starts 1024 bytes ahead must still
        // fit.
        if (Prefetch && bytes - i >= 1024 + step)
            for (std::size_t line = 0; line < step; line += 64) __builtin_prefetch(p + i + 1024 + line);
        a |= (at<V>(p + i) | at<V>(p + i + s)) | (at<V>(p + i + 2 * s) | at<V>(p + i + 3 * s));
        b |= (at<V>(p + i + 4 * s) | at<V>(p + i + 5 * s)) | (at<V>(p + i + 6 * s) | at<V>(p + i + 7 * s));
    }
    // Takes the whole vectors left after the last full step. With 32-byte vectors and 800 bytes,
    // steps of 256 end at 768 and one vector remains.
    for (std::size_t i = bytes - bytes % step; i + s <= bytes; i += s) a |= at<V>(p + i);
    return fold(a | b);
}

// The element loops' own shape: sixteen vectors per step in four chains.
template <class V> [[gnu::always_inline]] inline std::uint64_t wideRead(const void* block, std::size_t bytes) {
    constexpr std::size_t s = sizeof(V), step = 16 * s;
    // Four separate accumulators let the ORs of one chain go ahead without waiting for those of
    // another.
    V a = {}, b = {}, c = {}, d = {};
    const unsigned char* p = alignedStart(block, bytes, a);
    for (std::size_t i = 0; i + step <= bytes; i += step) {
        a |= (at<V>(p + i) | at<V>(p + i + s)) | (at<V>(p + i + 2 * s) | at<V>(p + i + 3 * s));
        b |= (at<V>(p + i + 4 * s) | at<V>(p + i + 5 * s)) | (at<V>(p + i + 6 * s) | at<V>(p + i + 7 * s));
        c |= (at<V>(p + i + 8 * s) | at<V>(p + i + 9 * s)) | (at<V>(p + i + 10 * s) | at<V>(p + i + 11 * s));
        d |= (at<V>(p + i + 12 * s) | at<V>(p + i + 13 * s)) | (at<V>(p + i + 14 * s) | at<V>(p + i + 15 * s));
    }
    std::size_t i = bytes - bytes % step;
    for (; i + s <= bytes; i += s) a |= at<V>(p + i);
    return fold((a | b) | (c | d));
}

typedef std::uint64_t Words __attribute__((vector_size(32)));
typedef std::uint64_t WideWords __attribute__((vector_size(64)));

READ_FORM std::uint64_t plain(const void* block, std::size_t bytes) { return plainRead<Words>(block, bytes); }
READ_FORM std::uint64_t unrolled(const void* block, std::size_t bytes) {
    return unrolledRead<Words, false>(block, bytes);
}
READ_FORM std::uint64_t prefetching(const void* block, std::size_t bytes) {
    return unrolledRead<Words, true>(block, bytes);
}
READ_FORM std::uint64_t wide(const void* block, std::size_t bytes) { return wideRead<Words>(block, bytes); }

// The 512-bit forms use instructions that many x86-64 processors lack, so calling one where runs
// answers false can stop the program with an illegal instruction.
WIDE_READ_FORM std::uint64_t plain512(const void* block, std::size_t bytes) {
    return plainRead<WideWords>(block, bytes);
}
WIDE_READ_FORM std::uint64_t unrolled512(const void* block, std::size_t bytes) {
    return unrolledRead<WideWords, false>(block, bytes);
}
WIDE_READ_FORM std::uint64_t prefetching512(const void* block, std::size_t bytes) {
    return unrolledRead<WideWords, true>(block, bytes);
}
WIDE_READ_FORM std::uint64_t wide512(const void* block, std::size_t bytes) {
    return wideRead<WideWords>(block, bytes);
}

}  // namespace

// The plain form stays first because fastestRead starts from entry 0 before it has timed anything,
// so that entry must run everywhere. The last field marks the forms that runs has to test the
// processor for.
const NamedReadForm kReadForms[kReadFormCount] = {
    {"plain", plain, false},          {"unrolled", unrolled, false},
    {"prefetching", prefetching, false}, {"wide", wide, false},
    {"plain-512", plain512, true},    {"unrolled-512", unrolled512, true},
    {"prefetching-512", prefetching512, true}, {"wide-512", wide512, true},
};

bool runs(const NamedReadForm& form) {
    if (!form.avx512) return true;
#if WIDE_FORMS_BUILT
    // Fills in the processor data that the next call reads, which matters if this runs before
    // static constructors have.
    __builtin_cpu_init();
    return __builtin_cpu_supports("x86-64-v4") != 0;
#else
    return false;  // built for the baseline, a 64-byte form is no reference
#endif
}

}  // namespace bench
