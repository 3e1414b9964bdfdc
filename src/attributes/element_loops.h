// The element-loop families of the value and parity checks: each family is
// one template over the element type, read in place, one forward pass that
// stops at the first element that decides. Logical elements come in as
// std::byte, so they never share a member with uint8.
//
// Each pass tests whole chunks of kChunkBytes at a time: eight 32-byte
// vectors of elements, their marks ORed with no branch between them, and one
// exit test per chunk. It stops at the end of the chunk that holds the
// deciding element, and takes the last n % chunk elements one by one, so
// nothing past the n elements is read. Every element test is exact: the
// answer is the one an element-by-element loop gives.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "host/hx_array.h"

namespace element_loops {

template <class T>
constexpr bool kIsFloating = std::is_same_v<T, double> || std::is_same_v<T, float>;
template <class T>
constexpr bool kIsLogical = std::is_same_v<T, std::byte>;
template <class T>
constexpr bool kIsInteger = std::is_integral_v<T> && !std::is_same_v<T, bool>;

constexpr std::size_t kVectorBytes = 32;
constexpr std::size_t kChunkBytes = 8 * kVectorBytes;
// How far ahead of the chunk being tested the passes that do more than one
// operation per vector (floating-point integer and parity, signed positive)
// ask for memory: doing more work per byte than a plain read, they keep
// fewer reads in flight and on their own fall behind the memory's pace.
// The others keep up with the processor's own prefetching, which the extra
// instructions only slow (about 0.9 of the read on 800 MB with them, 0.95
// to 1.0 without).
constexpr std::size_t kPrefetchBytes = 1024;
constexpr std::size_t kLineBytes = 64;
static_assert(kChunkBytes == 4 * kLineBytes);

// 32 bytes of elements of type T, and the same bytes seen as four words.
// Comparisons of vectors give all-ones or zero lanes; a mark is any lane
// that is not zero.
template <class T> struct VectorOf { typedef T type __attribute__((vector_size(kVectorBytes))); };
template <class T> using Vector = typename VectorOf<T>::type;
using Words = Vector<std::uint64_t>;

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

// Every lane c.
template <class V, class T> [[gnu::always_inline]] inline V splat(T c) {
    V v;
    for (std::size_t k = 0; k < sizeof(V) / sizeof(T); ++k) v[k] = c;
    return v;
}

// True when marks(x) is nonzero for some element. marks takes one element
// or a vector of them. With ReadAhead, each chunk asks for memory
// kPrefetchBytes on.
enum class ReadAhead { No, Yes };

template <ReadAhead Ahead = ReadAhead::No, class T, class Marks>
[[gnu::always_inline]] inline bool anyMarked(const T* block, std::size_t n, Marks marks) {
    constexpr std::size_t kLanes = kVectorBytes / sizeof(T);
    constexpr std::size_t kChunk = kChunkBytes / sizeof(T);
    constexpr std::size_t kAhead = kPrefetchBytes / sizeof(T);
    std::size_t i = 0;
    for (; n - i >= kChunk; i += kChunk) {
        // Each of the chunk's four cache lines kAhead on, while that is
        // inside the block; written out, as GCC leaves a loop of four here.
        if (Ahead == ReadAhead::Yes && n - i >= kAhead + kChunk) {
            const char* ahead = reinterpret_cast<const char*>(block + i + kAhead);
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + kLineBytes);
            __builtin_prefetch(ahead + 2 * kLineBytes);
            __builtin_prefetch(ahead + 3 * kLineBytes);
        }
        const T* c = block + i;
        // Two chains of four, so the ORs do not wait on one another.
        const Words low = (asWords(marks(load(c))) | asWords(marks(load(c + kLanes)))) |
                          (asWords(marks(load(c + 2 * kLanes))) | asWords(marks(load(c + 3 * kLanes))));
        const Words high = (asWords(marks(load(c + 4 * kLanes))) | asWords(marks(load(c + 5 * kLanes)))) |
                           (asWords(marks(load(c + 6 * kLanes))) | asWords(marks(load(c + 7 * kLanes))));
        const Words any = low | high;
        if ((any[0] | any[1] | any[2] | any[3]) != 0) return true;
    }
    for (; i < n; ++i)
        if (marks(block[i])) return true;
    return false;
}

// Logical elements are bytes: read as such, they reach the vector tests.
template <ReadAhead Ahead = ReadAhead::No, class Marks>
[[gnu::always_inline]] inline bool anyMarked(const std::byte* block, std::size_t n, Marks marks) {
    return anyMarked<Ahead>(reinterpret_cast<const std::uint8_t*>(block), n, marks);
}

// |x|, for one element or a vector of them: the sign bit cleared.
template <class T> [[gnu::always_inline]] inline T magnitude(T x) {
    if constexpr (std::is_arithmetic_v<T>) {
        return std::fabs(x);
    } else {
        using Lane = std::remove_reference_t<decltype(x[0])>;
        using U = std::conditional_t<sizeof(Lane) == 8, std::uint64_t, std::uint32_t>;
        Vector<U> b;
        std::memcpy(&b, &x, sizeof b);
        b &= splat<Vector<U>>(static_cast<U>(~(U{1} << (8 * sizeof(U) - 1))));
        T r;
        std::memcpy(&r, &b, sizeof r);
        return r;
    }
}

// x rounded toward zero, lane by lane: the compiler makes this one rounding
// instruction where the processor has one (the AVX2 members), else an exact
// inline sequence.
template <class T> [[gnu::always_inline]] inline T truncated(T x) {
    if constexpr (std::is_arithmetic_v<T>) {
        return std::trunc(x);
    } else {
        T r;
        for (std::size_t k = 0; k < sizeof(T) / sizeof(x[0]); ++k) r[k] = std::trunc(x[k]);
        return r;
    }
}

// The floating-point tests, each true for the elements it marks. They take
// one element or a vector of them and use no branch and no select.
//
// x - trunc(x) is exact and is zero exactly for finite integers: NaN and
// both infinities give NaN. Negative zero is 0 throughout.
template <class X> [[gnu::always_inline]] inline auto notIntegral(X x) { return x - truncated(x) != 0; }
template <class X> [[gnu::always_inline]] inline auto notFinite(X x) { return x - x != 0; }
// r = x - 2 trunc(x / 2) is x's remainder modulo 2, exactly: halving is
// exact for every x from 1 up, where Sterbenz makes the subtraction exact
// too, and below 1 trunc gives 0 and r is x itself. r is 0 for even
// integers (2^53 and -0 included), +-1 for odd ones, and neither for any
// other value, NaN and the infinities included.
template <class X> [[gnu::always_inline]] inline X remainderOfTwo(X x) {
    const X t = truncated(x * 0.5f);
    return x - (t + t);
}
template <class X> [[gnu::always_inline]] inline auto notEvenIntegral(X x) { return remainderOfTwo(x) != 0; }
template <class X> [[gnu::always_inline]] inline auto notOddIntegral(X x) { return magnitude(remainderOfTwo(x)) != 1; }

}  // namespace element_loops

// With GCC on x86-64 the members are built twice, for AVX2 and for the
// baseline, and the loader picks one by the processor: wider vectors, and
// the 64-bit lane operations and the rounding instruction that SSE2 lacks.
// (Clang cannot clone templates; it builds the baseline.) Coverage builds
// make one version, so each line is counted where it runs.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(ARGVET_NO_TARGET_CLONES)
#define ARGVET_ELEMENT_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define ARGVET_ELEMENT_LOOP
#endif

// ---- Families defined on floating-point elements only -------------------

// True when every element is finite and integer-valued.
template <class T>
ARGVET_ELEMENT_LOOP bool allIntegerValued(const T* block, std::size_t n) {
    static_assert(element_loops::kIsFloating<T>);
    if (block == nullptr) return true;
    using element_loops::ReadAhead;
    return !element_loops::anyMarked<ReadAhead::Yes>(block, n, [](auto x) { return element_loops::notIntegral(x); });
}

// True when no element is infinite or NaN.
template <class T>
ARGVET_ELEMENT_LOOP bool allFinite(const T* block, std::size_t n) {
    static_assert(element_loops::kIsFloating<T>);
    if (block == nullptr) return true;
    return !element_loops::anyMarked(block, n, [](auto x) { return element_loops::notFinite(x); });
}

// True when no element is NaN.
template <class T>
ARGVET_ELEMENT_LOOP bool noneNaN(const T* block, std::size_t n) {
    static_assert(element_loops::kIsFloating<T>);
    if (block == nullptr) return true;
    return !element_loops::anyMarked(block, n, [](auto x) { return x != x; });  // only NaN differs from itself
}

// ---- Families over floating-point, integer and logical elements ---------

// True when no element is below zero. A NaN is not below zero, so it passes;
// unsigned elements have no member, their class settles the answer.
template <class T>
ARGVET_ELEMENT_LOOP bool allNonnegative(const T* block, std::size_t n) {
    static_assert(element_loops::kIsFloating<T> ||
                  (element_loops::kIsInteger<T> && std::is_signed_v<T>));
    if (block == nullptr) return true;
    return !element_loops::anyMarked(block, n, [](auto x) { return x < T{0}; });
}

// True when every element is above zero (true, for logical elements). A NaN
// compares false with everything, so it passes; negative zero fails.
template <class T>
ARGVET_ELEMENT_LOOP bool allPositive(const T* block, std::size_t n) {
    static_assert(element_loops::kIsFloating<T> || element_loops::kIsInteger<T> ||
                  element_loops::kIsLogical<T>);
    if (block == nullptr) return true;
    if constexpr (element_loops::kIsLogical<T>)
        return !element_loops::anyMarked(block, n, [](auto x) { return x == 0; });
    else if constexpr (std::is_unsigned_v<T>)
        return !element_loops::anyMarked(block, n, [](auto x) { return x == T{0}; });
    else if constexpr (std::is_signed_v<T> && element_loops::kIsInteger<T>)  // a min and a compare per vector
        return !element_loops::anyMarked<element_loops::ReadAhead::Yes>(block, n, [](auto x) { return x <= T{0}; });
    else
        return !element_loops::anyMarked(block, n, [](auto x) { return x <= T{0}; });
}

// True when at least one element is nonzero: a NaN counts as nonzero, a
// negative zero as zero. No elements, or no block, is false.
template <class T>
ARGVET_ELEMENT_LOOP bool anyNonzero(const T* block, std::size_t n) {
    static_assert(element_loops::kIsFloating<T> || element_loops::kIsInteger<T> ||
                  element_loops::kIsLogical<T>);
    if (block == nullptr) return false;
    if constexpr (element_loops::kIsFloating<T>)
        return element_loops::anyMarked(block, n, [](auto x) { return x != 0; });
    else  // an integer or a byte is its own mark: nonzero exactly when it is
        return element_loops::anyMarked(block, n, [](auto x) { return x; });
}

// True when every element has parity f: 1 for odd, 0 for even, in the
// element's own type (for logical elements, std::byte{1} or std::byte{0}).
// Floating-point elements must be finite and integer-valued, and their
// remainder modulo 2 is computed exactly, so 2^53 is even and not odd.
template <class T>
ARGVET_ELEMENT_LOOP bool allOfParity(const T* block, std::size_t n, T f) {
    static_assert(element_loops::kIsFloating<T> || element_loops::kIsInteger<T> ||
                  element_loops::kIsLogical<T>);
    using element_loops::anyMarked;
    if (block == nullptr) return true;
    if constexpr (element_loops::kIsLogical<T>) {
        if (f != std::byte{0}) return !anyMarked(block, n, [](auto v) { return v == 0; });
        return !anyMarked(block, n, [](auto v) { return v; });
    } else if constexpr (element_loops::kIsFloating<T>) {
        using element_loops::ReadAhead;
        if (f != T{0})
            return !anyMarked<ReadAhead::Yes>(block, n, [](auto v) { return element_loops::notOddIntegral(v); });
        return !anyMarked<ReadAhead::Yes>(block, n, [](auto v) { return element_loops::notEvenIntegral(v); });
    } else {
        // Two's complement: the lowest bit is the parity of negatives too.
        if (f != T{0}) return !anyMarked(block, n, [](auto v) { return ~v & T{1}; });  // one operation, not two
        return !anyMarked(block, n, [](auto v) { return v & T{1}; });
    }
}

#undef ARGVET_ELEMENT_LOOP
