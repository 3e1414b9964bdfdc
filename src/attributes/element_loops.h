// The element-loop families of the value and parity checks: each family is
// one template over the element type, read in place, one forward pass that
// stops at the first element that decides. Logical elements come in as
// std::byte, so they never share a member with uint8.
//
// Each pass tests whole chunks of kChunkBytes at a time, ORing the
// elements' verdicts with no branch inside, so the compiler can turn a chunk
// into a few vector instructions; it stops at the end of the chunk that
// holds the deciding element, and takes the last n % chunk elements one by
// one, so nothing past the n elements is read. Every element test is exact:
// the answer is the one an element-by-element loop gives.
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

constexpr std::size_t kChunkBytes = 64;
// How far ahead of the chunk being tested to ask for memory: a pass that
// does more arithmetic per byte than a plain read keeps fewer reads in
// flight, and on its own falls behind the memory's pace.
constexpr std::size_t kPrefetchBytes = 1024;

// An element's verdict is an unsigned integer of the element's own width, so
// a chunk's verdicts fill vector registers lane for lane.
template <std::size_t Size> struct VerdictOfSize;
template <> struct VerdictOfSize<1> { using type = std::uint8_t; };
template <> struct VerdictOfSize<2> { using type = std::uint16_t; };
template <> struct VerdictOfSize<4> { using type = std::uint32_t; };
template <> struct VerdictOfSize<8> { using type = std::uint64_t; };
template <class T> using Verdict = typename VerdictOfSize<sizeof(T)>::type;

// True when marks(x) is nonzero for some element: a chunk's marks are
// combined whole, then tested once. A mark m is taken as 0 - m, which for a
// comparison's 0 or 1 is the all-ones lane a vector comparison yields, so
// the compiler needs no masking step. Integer and logical marks are stored
// and ORed as eight 64-bit words, which GCC reduces in fewer steps than
// narrow lanes; the longer floating-point tests vectorise better when ORed
// lane by lane. Only addresses inside the block are prefetched.
template <class T, class Marks>
[[gnu::always_inline]] inline bool anyMarked(const T* block, std::size_t n, Marks marks) {
    constexpr std::size_t kChunk = kChunkBytes / sizeof(T);
    constexpr std::size_t kAhead = kPrefetchBytes / sizeof(T);
    std::size_t i = 0;
    for (; n - i >= kChunk; i += kChunk) {
        if (n - i > kAhead) __builtin_prefetch(block + i + kAhead);
        if constexpr (kIsFloating<T>) {
            Verdict<T> marked = 0;
            for (std::size_t j = 0; j < kChunk; ++j)
                marked |= Verdict<T>(Verdict<T>{0} - static_cast<Verdict<T>>(marks(block[i + j])));
            if (marked != 0) return true;
        } else {
            Verdict<T> lanes[kChunk];
            for (std::size_t j = 0; j < kChunk; ++j)
                lanes[j] = Verdict<T>(Verdict<T>{0} - static_cast<Verdict<T>>(marks(block[i + j])));
            std::uint64_t words[kChunkBytes / 8];
            std::memcpy(words, lanes, kChunkBytes);
            std::uint64_t marked = 0;
            for (std::uint64_t w : words) marked |= w;
            if (marked != 0) return true;
        }
    }
    for (; i < n; ++i)
        if (marks(block[i]) != 0) return true;
    return false;
}

// 2^52 and 2^53 (2^23 and 2^24 for single): from the first up every value
// is an integer, from the second up every value is even.
template <class T> constexpr T kAllIntegers = T(std::uint64_t{1} << (std::numeric_limits<T>::digits - 1));
template <class T> constexpr T kAllEven = 2 * kAllIntegers<T>;

// The element tests below use no floor (a library call per element) and
// no select, only arithmetic and comparisons, so that they vectorise.
//
// Below a power of two k at which the spacing of values is s, adding and
// taking away k rounds |x| to a multiple of s, which equals |x| exactly when
// |x| was one, in every rounding mode; from k up every finite value is such
// a multiple. With k = 2^52 (2^23) that tests for an integer, with k = 2^53
// (2^24) for an even integer. Negative zero is 0 throughout.
template <class T> [[gnu::always_inline]] inline bool isFiniteMultipleOfSpacing(T x, T k) {
    const T a = std::fabs(x);
    return (a <= std::numeric_limits<T>::max()) & ((a >= k) | ((a + k) - k == a));
}
template <class T> [[gnu::always_inline]] inline bool isFiniteValue(T x) {
    return std::fabs(x) <= std::numeric_limits<T>::max();  // false for both infinities and for NaN
}
template <class T> [[gnu::always_inline]] inline bool isIntegral(T x) {
    return isFiniteMultipleOfSpacing(x, kAllIntegers<T>);
}
template <class T> [[gnu::always_inline]] inline bool isEvenIntegral(T x) {
    return isFiniteMultipleOfSpacing(x, kAllEven<T>);
}
// An odd v has |v| - 1 even and below 2^53 (2^24), and for |v| from 1 up to
// there that subtraction is exact.
template <class T> [[gnu::always_inline]] inline bool isOddIntegral(T x) {
    constexpr T k = kAllEven<T>;
    const T u = std::fabs(x) - T(1);
    return (u >= T(0)) & (u < k) & ((u + k) - k == u);  // false for NaN, which compares false
}

}  // namespace element_loops

// With GCC on x86-64 the members are built twice, for AVX2 and for the
// baseline, and the loader picks one by the processor: wider vectors, and
// the 64-bit lane operations that SSE2 lacks, which leave 8-byte elements
// to scalar code. (Clang cannot clone templates; it builds the baseline.)
// Coverage builds make one version, so each line is counted where it runs.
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
    return !element_loops::anyMarked(block, n, [](T x) { return !element_loops::isIntegral(x); });
}

// True when no element is infinite or NaN.
template <class T>
ARGVET_ELEMENT_LOOP bool allFinite(const T* block, std::size_t n) {
    static_assert(element_loops::kIsFloating<T>);
    if (block == nullptr) return true;
    return !element_loops::anyMarked(block, n, [](T x) { return !element_loops::isFiniteValue(x); });
}

// True when no element is NaN.
template <class T>
ARGVET_ELEMENT_LOOP bool noneNaN(const T* block, std::size_t n) {
    static_assert(element_loops::kIsFloating<T>);
    if (block == nullptr) return true;
    return !element_loops::anyMarked(block, n, [](T x) { return x != x; });  // only NaN differs from itself
}

// ---- Families over floating-point, integer and logical elements ---------

// True when no element is below zero. A NaN is not below zero, so it passes;
// unsigned elements have no member, their class settles the answer.
template <class T>
ARGVET_ELEMENT_LOOP bool allNonnegative(const T* block, std::size_t n) {
    static_assert(element_loops::kIsFloating<T> ||
                  (element_loops::kIsInteger<T> && std::is_signed_v<T>));
    if (block == nullptr) return true;
    return !element_loops::anyMarked(block, n, [](T x) { return x < T{0}; });
}

// True when every element is above zero (true, for logical elements). A NaN
// compares false with everything, so it passes; negative zero fails.
template <class T>
ARGVET_ELEMENT_LOOP bool allPositive(const T* block, std::size_t n) {
    static_assert(element_loops::kIsFloating<T> || element_loops::kIsInteger<T> ||
                  element_loops::kIsLogical<T>);
    if (block == nullptr) return true;
    if constexpr (element_loops::kIsLogical<T>)
        return !element_loops::anyMarked(block, n, [](T x) { return x == std::byte{0}; });
    else
        return !element_loops::anyMarked(block, n, [](T x) { return x <= T{0}; });
}

// True when at least one element is nonzero: a NaN counts as nonzero, a
// negative zero as zero. No elements, or no block, is false.
template <class T>
ARGVET_ELEMENT_LOOP bool anyNonzero(const T* block, std::size_t n) {
    static_assert(element_loops::kIsFloating<T> || element_loops::kIsInteger<T> ||
                  element_loops::kIsLogical<T>);
    if (block == nullptr) return false;
    if constexpr (element_loops::kIsFloating<T>)
        return element_loops::anyMarked(block, n, [](T x) { return x != T{0}; });
    else  // an integer or a byte is its own mark: nonzero exactly when it is
        return element_loops::anyMarked(block, n, [](T x) { return static_cast<element_loops::Verdict<T>>(x); });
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
        if (f != std::byte{0}) return !anyMarked(block, n, [](T v) { return v == std::byte{0}; });
        return !anyMarked(block, n, [](T v) { return v != std::byte{0}; });
    } else if constexpr (element_loops::kIsFloating<T>) {
        using element_loops::isEvenIntegral;
        using element_loops::isOddIntegral;
        if (f != T{0}) return !anyMarked(block, n, [](T v) { return !isOddIntegral(v); });
        return !anyMarked(block, n, [](T v) { return !isEvenIntegral(v); });
    } else {
        // Two's complement: the lowest bit is the parity of negatives too.
        return !anyMarked(block, n, [f](T v) { return static_cast<T>((v ^ f) & T{1}); });
    }
}

#undef ARGVET_ELEMENT_LOOP
