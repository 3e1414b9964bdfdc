// The element-loop families of the value and parity checks: each family is
// one template over the element type, read in place, one forward pass that
// stops at the first element that decides. Logical elements come in as
// std::byte, so they never share a member with uint8.
//
// Each pass tests whole chunks of kChunkBytes at a time: sixteen 32-byte
// vectors of elements in four independent chains with no branch between
// them, and one exit test per chunk. A chain either ORs each vector's marks
// (anyMarked, anyPairMarked) or joins the elements themselves with one OR,
// AND or minimum per vector and tests only the join (anyJoinMarked), which
// is what the integer tests reduce to. A pass stops at the end of the chunk
// that holds the deciding element, and takes what is left one vector, then
// one element at a time, so nothing past the n elements is read. Every
// element test is exact: the answer is the one an element-by-element loop
// gives.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

#include "host/hx_array.h"

// Every lambda of the loops is inlined into its loop member, as are the
// helpers: built apart, outside the member's target, a call would pass
// 32-byte vectors in another way than the member does.
#define ARGVET_INLINED __attribute__((always_inline))

namespace element_loops {

template <class T>
constexpr bool kIsFloating = std::is_same_v<T, double> || std::is_same_v<T, float>;
template <class T>
constexpr bool kIsLogical = std::is_same_v<T, std::byte>;
template <class T>
constexpr bool kIsInteger = std::is_integral_v<T> && !std::is_same_v<T, bool>;

constexpr std::size_t kVectorBytes = 32;
constexpr std::size_t kChunkVectors = 16;
constexpr std::size_t kChunkBytes = kChunkVectors * kVectorBytes;
// How far ahead of the chunk being tested the floating-point integer and
// parity passes ask for memory: doing several operations per vector, they
// keep fewer reads in flight than the processor's own prefetching needs on
// a block far beyond the caches (0.93 to 0.95 of the read with it at 1 KiB
// on 800 MB, 0.8 to 0.9 at 2 to 8 KiB, 0.9 at 512 bytes). The other passes
// keep up without it.
constexpr std::size_t kPrefetchBytes = 1024;
constexpr std::size_t kLineBytes = 64;
// A block past this is read from memory, not from a cache, on current
// processors (their last-level caches hold up to 32 MiB).
constexpr std::size_t kBeyondCachesBytes = std::size_t{64} << 20;

// 32 bytes of elements of type T, and the same bytes seen as four words.
// Comparisons of vectors give all-ones or zero lanes; a mark is any bit
// that is not zero.
template <class T> struct VectorOf { typedef T type __attribute__((vector_size(kVectorBytes))); };
template <class T> using Vector = typename VectorOf<T>::type;
using Words = Vector<std::uint64_t>;
typedef std::uint64_t HalfWords __attribute__((vector_size(kVectorBytes / 2)));

template <class V> [[gnu::always_inline]] inline Words asWords(V v) {
    static_assert(sizeof(V) == sizeof(Words));
    Words w;
    std::memcpy(&w, &v, sizeof w);
    return w;
}

template <class T> [[gnu::always_inline]] inline Vector<T> load(const T* at) {
    Vector<T> v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

// True when any bit of w is set: the two halves ORed first, which costs
// far less than taking out the four words one by one.
[[gnu::always_inline]] inline bool anyBit(Words w) {
    HalfWords low, high;
    std::memcpy(&low, &w, sizeof low);
    std::memcpy(&high, reinterpret_cast<const char*>(&w) + sizeof low, sizeof high);
    low |= high;
    return (low[0] | low[1]) != 0;
}

// Chunks go through kChains independent chains, so that no operation
// waits on the one before it.
constexpr std::size_t kChains = 4;
static_assert(kChains == 4 && kChunkVectors % kChains == 0);  // the chains are written out below

// The pass every family shares: whole chunks, one exit test each, asking
// for memory ahead with ReadAhead; then whole vectors, then single
// elements, so that nothing past the n elements is read. chunkMarks(c),
// vectorMarks(v) and oneMarks(x) mark the deciding elements of the chunk at
// c, of one vector, of one element.
enum class ReadAhead { No, Yes };

template <ReadAhead Ahead, class T, class ChunkMarks, class VectorMarks, class OneMarks>
[[gnu::always_inline]] inline bool anyChunkMarked(const T* block, std::size_t n, ChunkMarks chunkMarks,
                                                  VectorMarks vectorMarks, OneMarks oneMarks) {
    constexpr std::size_t kLanes = kVectorBytes / sizeof(T);
    constexpr std::size_t kChunk = kChunkBytes / sizeof(T);
    constexpr std::size_t kAhead = kPrefetchBytes / sizeof(T);
    std::size_t i = 0;
    for (; n - i >= kChunk; i += kChunk) {
        // Each of the chunk's cache lines kAhead on, while that is inside
        // the block.
        if (Ahead == ReadAhead::Yes && n - i >= kAhead + kChunk) {
            const char* ahead = reinterpret_cast<const char*>(block + i + kAhead);
            for (std::size_t line = 0; line < kChunkBytes; line += kLineBytes) __builtin_prefetch(ahead + line);
        }
        if (anyBit(chunkMarks(block + i))) return true;
    }
    for (; n - i >= kLanes; i += kLanes)
        if (anyBit(asWords(vectorMarks(load(block + i))))) return true;
    for (; i < n; ++i) {
        T x;
        std::memcpy(&x, block + i, sizeof x);
        if (oneMarks(x) != 0) return true;  // the floating-point marks are +0 or not zero
    }
    return false;
}

template <class T, class Marks, std::size_t... K>
[[gnu::always_inline]] inline Words orOfMarks(const T* c, Marks marks, std::index_sequence<K...>) {
    constexpr std::size_t kLanes = kVectorBytes / sizeof(T);
    Words chain[kChains] = {};
    ((chain[K % kChains] |= asWords(marks(load(c + K * kLanes)))), ...);
    return (chain[0] | chain[1]) | (chain[2] | chain[3]);
}

// True when marks(x) is nonzero for some element: marks takes one element
// or a vector of them, and the marks of a chunk's vectors are ORed.
template <ReadAhead Ahead = ReadAhead::No, class T, class Marks>
[[gnu::always_inline]] inline bool anyMarked(const T* block, std::size_t n, Marks marks) {
    return anyChunkMarked<Ahead>(
        block, n,
        [marks](const T* c) ARGVET_INLINED {
            return orOfMarks(c, marks, std::make_index_sequence<kChunkVectors>{});
        },
        marks, marks);
}

template <class T, class Marks, std::size_t... K>
[[gnu::always_inline]] inline Words orOfPairMarks(const T* c, Marks marks, std::index_sequence<K...>) {
    constexpr std::size_t kLanes = kVectorBytes / sizeof(T);
    Words chain[kChains] = {};
    ((chain[K % kChains] |= asWords(marks(load(c + 2 * K * kLanes), load(c + (2 * K + 1) * kLanes)))), ...);
    return (chain[0] | chain[1]) | (chain[2] | chain[3]);
}

// The same, where marks(x, y) marks the lanes where x or y decides: a
// chunk's vectors are taken two at a time, an element alone as (x, x).
template <ReadAhead Ahead = ReadAhead::No, class T, class Marks>
[[gnu::always_inline]] inline bool anyPairMarked(const T* block, std::size_t n, Marks marks) {
    return anyChunkMarked<Ahead>(
        block, n,
        [marks](const T* c) ARGVET_INLINED {
            return orOfPairMarks(c, marks, std::make_index_sequence<kChunkVectors / 2>{});
        },
        [marks](Vector<T> v) ARGVET_INLINED { return marks(v, v); },
        [marks](T x) ARGVET_INLINED { return marks(x, x); });
}

template <class T, class Lift, class Join, std::size_t... K>
[[gnu::always_inline]] inline auto joinedChains(const T* c, Lift lift, Join join, std::index_sequence<K...>) {
    constexpr std::size_t kLanes = kVectorBytes / sizeof(T);
    using Chain = decltype(lift(load(c)));
    std::array<Chain, kChains> chain = {lift(load(c)), lift(load(c + kLanes)), lift(load(c + 2 * kLanes)),
                                        lift(load(c + 3 * kLanes))};
    ((chain[K % kChains] = join(lift(load(c + (K + kChains) * kLanes)), chain[K % kChains])), ...);
    return chain;
}

// True when decide marks some element, where decide is judged on joins of
// lifted elements, not on each: join(y, a) joins lift(x) = y into a, and
// decide(join(y, a)) marks a lane exactly when decide(y) or decide(a) does.
// Each chain joins a chunk's vectors one by one; only the chains' joins
// are decided. Where lift and join are one instruction together (an OR, an
// AND, a minimum), that is one operation per vector against a test and an
// OR for anyMarked.
template <ReadAhead Ahead = ReadAhead::No, class T, class Lift, class Join, class Decide>
[[gnu::always_inline]] inline bool anyJoinMarked(const T* block, std::size_t n, Lift lift, Join join,
                                                 Decide decide) {
    auto chunkMarks = [&](const T* c) ARGVET_INLINED {
        const auto chain = joinedChains(c, lift, join, std::make_index_sequence<kChunkVectors - kChains>{});
        return (asWords(decide(chain[0])) | asWords(decide(chain[1]))) |
               (asWords(decide(chain[2])) | asWords(decide(chain[3])));
    };
    auto marks = [&](auto x) ARGVET_INLINED { return decide(lift(x)); };
    return anyChunkMarked<Ahead>(block, n, chunkMarks, marks, marks);
}

// Logical elements are bytes: read as such, they reach the vector tests.
template <ReadAhead Ahead = ReadAhead::No, class Marks>
[[gnu::always_inline]] inline bool anyMarked(const std::byte* block, std::size_t n, Marks marks) {
    return anyMarked<Ahead>(reinterpret_cast<const std::uint8_t*>(block), n, marks);
}
template <ReadAhead Ahead = ReadAhead::No, class Lift, class Join, class Decide>
[[gnu::always_inline]] inline bool anyJoinMarked(const std::byte* block, std::size_t n, Lift lift, Join join,
                                                 Decide decide) {
    return anyJoinMarked<Ahead>(reinterpret_cast<const std::uint8_t*>(block), n, lift, join, decide);
}

// x rounded toward zero, lane by lane: the compiler makes this one rounding
// instruction where the processor has one (the x86-64-v3 members), else an
// exact inline sequence.
template <class T> [[gnu::always_inline]] inline T truncated(T x) {
    if constexpr (std::is_arithmetic_v<T>) {
        return std::trunc(x);
    } else {
        T r;
        for (std::size_t k = 0; k < sizeof(T) / sizeof(x[0]); ++k) r[k] = std::trunc(x[k]);
        return r;
    }
}

// The floating-point tests. Each gives, for one element or a vector of
// them, a value that is +0 exactly where the element passes: the bits of
// any other value, NaN included, mark it. Using the result itself as the
// mark saves a compare per vector. They use no branch and no select.
//
// x - trunc(x) is exact, and +0 exactly for finite integers (x - x is +0,
// for x = -0 too, under rounding to nearest): NaN and both infinities give
// NaN.
template <class X> [[gnu::always_inline]] inline X notIntegral(X x) { return x - truncated(x); }
// x * 0 is +-0 for finite x and y - y is +0 for finite y; the sum is +0
// exactly when both are finite.
template <class X> [[gnu::always_inline]] inline X notFinite(X x, X y) { return x * 0.0f + (y - y); }
// r = x - 2 trunc(x / 2) is x's remainder modulo 2, exactly: halving is
// exact for every x from 1 up, where Sterbenz makes the subtraction exact
// too, and below 1 trunc gives 0 and r is x itself. r is +0 for even
// integers (2^53 and -0 included), +-1 for odd ones, and neither for any
// other value, NaN and the infinities included. Being exact, it is the same
// computed as one fused multiply-add (the members built with FMA) or as a
// multiply and a subtraction.
template <class X> [[gnu::always_inline]] inline X remainderOfTwo(X x) {
    const X t = truncated(x * 0.5f);
    return x - t * 2.0f;
}
template <class X> [[gnu::always_inline]] inline X notEvenIntegral(X x) { return remainderOfTwo(x); }
// r * r - 1 is +0 exactly when r is +-1: |r| < 2 for every finite x, and no
// other r of the type squares to within rounding of 1, fused or not.
template <class X> [[gnu::always_inline]] inline X notOddIntegral(X x) {
    const X r = remainderOfTwo(x);
    return r * r - 1.0f;
}

}  // namespace element_loops

// With GCC on x86-64 the members are built twice, for x86-64-v3 (AVX2 and
// FMA: most x86-64 processors since 2013-2015) and for the baseline, and
// the loader picks one by the processor: wider vectors, the 64-bit lane
// operations and the rounding instruction that SSE2 lacks, and the fused
// multiply-add that makes the remainder modulo 2 one operation.
// (Clang cannot clone templates; it builds the baseline.) Coverage builds
// make one version, so each line is counted where it runs.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(ARGVET_NO_TARGET_CLONES)
#define ARGVET_ELEMENT_LOOP __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define ARGVET_ELEMENT_LOOP
#endif

// ---- Families defined on floating-point elements only -------------------

// True when every element is finite and integer-valued.
template <class T>
ARGVET_ELEMENT_LOOP bool allIntegerValued(const T* block, std::size_t n) {
    static_assert(element_loops::kIsFloating<T>);
    if (block == nullptr) return true;
    using namespace element_loops;
    return !anyMarked<ReadAhead::Yes>(block, n, [](auto x) ARGVET_INLINED { return notIntegral(x); });
}

// True when no element is infinite or NaN.
template <class T>
ARGVET_ELEMENT_LOOP bool allFinite(const T* block, std::size_t n) {
    static_assert(element_loops::kIsFloating<T>);
    if (block == nullptr) return true;
    using namespace element_loops;
    return !anyPairMarked(block, n, [](auto x, auto y) ARGVET_INLINED { return notFinite(x, y); });
}

// True when no element is NaN.
template <class T>
ARGVET_ELEMENT_LOOP bool noneNaN(const T* block, std::size_t n) {
    static_assert(element_loops::kIsFloating<T>);
    if (block == nullptr) return true;
    // Neither below, at nor above y: x or y is NaN (one unordered compare).
    return !element_loops::anyPairMarked(block, n,
                                         [](auto x, auto y) ARGVET_INLINED { return !((x <= y) | (x > y)); });
}

// ---- Families over floating-point, integer and logical elements ---------

namespace element_loops {

// The lifts and joins, for one element or a vector of them.
inline constexpr auto itself = [](auto x) ARGVET_INLINED { return x; };
inline constexpr auto orJoin = [](auto y, auto a) ARGVET_INLINED { return y | a; };
inline constexpr auto andJoin = [](auto y, auto a) ARGVET_INLINED { return y & a; };
inline constexpr auto minJoin = [](auto y, auto a) ARGVET_INLINED { return y < a ? y : a; };

}  // namespace element_loops

// True when no element is below zero. A NaN is not below zero, so it passes;
// unsigned elements have no member, their class settles the answer.
template <class T>
ARGVET_ELEMENT_LOOP bool allNonnegative(const T* block, std::size_t n) {
    static_assert(element_loops::kIsFloating<T> ||
                  (element_loops::kIsInteger<T> && std::is_signed_v<T>));
    using namespace element_loops;
    if (block == nullptr) return true;
    return !anyMarked(block, n, [](auto x) ARGVET_INLINED { return x < T{0}; });
}

// True when every element is above zero (true, for logical elements). A NaN
// compares false with everything, so it passes; negative zero fails.
template <class T>
ARGVET_ELEMENT_LOOP bool allPositive(const T* block, std::size_t n) {
    static_assert(element_loops::kIsFloating<T> || element_loops::kIsInteger<T> ||
                  element_loops::kIsLogical<T>);
    using namespace element_loops;
    if (block == nullptr) return true;
    if constexpr (kIsLogical<T> || std::is_unsigned_v<T>) {
        return !anyMarked(block, n, [](auto x) ARGVET_INLINED { return x == 0; });
    } else if constexpr (kIsInteger<T>) {
        // Far beyond the caches the compare, which takes a minimum and an
        // equality test per vector here, keeps up better asking for memory
        // ahead (0.94 of the read on 800 MB, against 0.88); within them
        // the join is faster (0.82 of the read in the first-level cache,
        // against 0.5, and 0.98 on 4 MiB, against 0.93 to 0.96).
        if (n > kBeyondCachesBytes / sizeof(T))
            return !anyMarked<ReadAhead::Yes>(block, n, [](auto x) ARGVET_INLINED { return x <= T{0}; });
        if constexpr (sizeof(T) < 8)  // the least element, one minimum per vector
            return !anyJoinMarked(block, n, itself, minJoin, [](auto a) ARGVET_INLINED { return a <= T{0}; });
        else  // no 64-bit minimum: the AND of the lanes' x > 0
            return !anyJoinMarked(
                block, n, [](auto x) ARGVET_INLINED { return x > T{0}; }, andJoin,
                [](auto a) ARGVET_INLINED { return a == 0; });
    } else {
        return !anyMarked(block, n, [](auto x) ARGVET_INLINED { return x <= T{0}; });
    }
}

// True when at least one element is nonzero: a NaN counts as nonzero, a
// negative zero as zero. No elements, or no block, is false.
template <class T>
ARGVET_ELEMENT_LOOP bool anyNonzero(const T* block, std::size_t n) {
    static_assert(element_loops::kIsFloating<T> || element_loops::kIsInteger<T> ||
                  element_loops::kIsLogical<T>);
    using namespace element_loops;
    if (block == nullptr) return false;
    if constexpr (kIsFloating<T>) {
        // Read as integers of the same width, the OR of the elements has a
        // bit besides the sign set exactly when one of them is nonzero.
        using Bits = std::conditional_t<sizeof(T) == 8, std::uint64_t, std::uint32_t>;
        constexpr Bits kSignBit = Bits{1} << (8 * sizeof(Bits) - 1);
        return anyJoinMarked(reinterpret_cast<const Bits*>(block), n, itself, orJoin,
                             [](auto a) ARGVET_INLINED { return a & ~kSignBit; });
    } else  // the OR of integers or bytes is nonzero exactly when one is
        return anyJoinMarked(block, n, itself, orJoin, itself);
}

// True when every element has parity f: 1 for odd, 0 for even, in the
// element's own type (for logical elements, std::byte{1} or std::byte{0}).
// Floating-point elements must be finite and integer-valued, and their
// remainder modulo 2 is computed exactly, so 2^53 is even and not odd.
template <class T>
ARGVET_ELEMENT_LOOP bool allOfParity(const T* block, std::size_t n, T f) {
    static_assert(element_loops::kIsFloating<T> || element_loops::kIsInteger<T> ||
                  element_loops::kIsLogical<T>);
    using namespace element_loops;
    if (block == nullptr) return true;
    if constexpr (kIsLogical<T>) {
        if (f != std::byte{0}) return !anyMarked(block, n, [](auto v) ARGVET_INLINED { return v == 0; });
        return !anyJoinMarked(block, n, itself, orJoin, itself);
    } else if constexpr (kIsFloating<T>) {
        if (f != T{0})
            return !anyMarked<ReadAhead::Yes>(block, n, [](auto v) ARGVET_INLINED { return notOddIntegral(v); });
        return !anyMarked<ReadAhead::Yes>(block, n, [](auto v) ARGVET_INLINED { return notEvenIntegral(v); });
    } else {
        // Two's complement: the lowest bit is the parity of negatives too.
        // All odd: the AND of the elements has it set; all even: their OR
        // has it clear.
        if (f != T{0})
            return !anyJoinMarked(block, n, itself, andJoin, [](auto a) ARGVET_INLINED { return ~a & T{1}; });
        return !anyJoinMarked(block, n, itself, orJoin, [](auto a) ARGVET_INLINED { return a & T{1}; });
    }
}

#undef ARGVET_ELEMENT_LOOP
#undef ARGVET_INLINED
