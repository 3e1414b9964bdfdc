// The element-loop families of the value and parity checks: each family is
// one template over the element type, read in place, one forward pass that
// stops at the first element that decides. Logical elements come in as
// std::byte, so they never share a member with uint8.
//
// Each pass tests whole chunks at a time: sixteen vectors of elements (32
// or 64 bytes each, by member) in four independent chains with no branch between
// them, and one exit test per chunk. A chain either ORs each vector's marks
// (anyMarked, anyPairMarked) or joins the elements themselves with one OR,
// AND or minimum per vector and tests only the join (anyJoinMarked), which
// is what the integer tests reduce to. A pass stops at the end of the chunk
// that holds the deciding element, and takes what is left one vector at a
// time, then as the vector that ends the block (element by element in a
// block shorter than a vector), so nothing past the n elements is read. Every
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
// helpers, so that no vector crosses a call (the sanitizer build's -O1
// inlines none of them on its own).
#define ARGVET_INLINED __attribute__((always_inline))

namespace element_loops {

template <class T>
constexpr bool kIsFloating = std::is_same_v<T, double> || std::is_same_v<T, float>;
template <class T>
constexpr bool kIsLogical = std::is_same_v<T, std::byte>;
template <class T>
constexpr bool kIsInteger = std::is_integral_v<T> && !std::is_same_v<T, bool>;

// The members read 32-byte vectors (x86-64-v3 and the baseline) or 64-byte
// ones (x86-64-v4); every helper below takes the width W as a parameter.
constexpr std::size_t kVectorBytes = 32;
constexpr std::size_t kWideVectorBytes = 64;
constexpr std::size_t kChunkVectors = 16;
template <std::size_t W> constexpr std::size_t kChunkBytesOf = kChunkVectors * W;
// The largest chunk any member reads.
constexpr std::size_t kChunkBytes = kChunkBytesOf<kWideVectorBytes>;
// How far ahead of the chunk being tested the floating-point integer and
// parity passes ask for memory: doing several operations per vector, they
// keep fewer reads in flight than the processor's own prefetching needs on
// a block far beyond the caches. With 32-byte vectors 1 KiB (on Zen 3, 0.93
// to 0.95 of the read on 800 MB, 0.8 to 0.9 at 2 to 8 KiB, 0.9 at 512
// bytes); with 64-byte ones 4 KiB (on Zen 5, 0.89 to 0.94 at 2 to 8 KiB,
// 0.77 to 0.88 at 1 KiB). The other passes keep up without it.
template <std::size_t W> constexpr std::size_t kPrefetchBytesOf = W == kWideVectorBytes ? 4096 : 1024;
constexpr std::size_t kLineBytes = 64;
// A block past this is read from memory, not from a cache, on current
// processors (their last-level caches hold up to 32 MiB).
constexpr std::size_t kBeyondCachesBytes = std::size_t{64} << 20;

// W bytes of elements of type T, and the same bytes seen as words.
// Comparisons of vectors give all-ones or zero lanes; a mark is any bit
// that is not zero.
template <class T, std::size_t W> struct VectorOf { typedef T type __attribute__((vector_size(W))); };
template <class T, std::size_t W> using Vector = typename VectorOf<T, W>::type;
template <std::size_t W> using Words = Vector<std::uint64_t, W>;

// Chunks go through kChains independent chains, so that no operation
// waits on the one before it.
constexpr std::size_t kChains = 4;
static_assert(kChains == 4 && kChunkVectors % kChains == 0);  // the chains are written out below

// The passes each member has (element_passes.inc).
enum class Pass { IntegerValued, Finite, NonNaN, Nonnegative, Positive, Nonzero, Parity };

// How signed positive reads a block far beyond the caches: by the compare,
// asking for memory ahead, or by the minimum join it takes within them.
// On 800 MB the compare measured 0.94 of the read on Zen 3 against the
// join's 0.88, and on Zen 5 0.76 to 0.79 against 0.92 to 0.97.
enum class FarPositive { Compare, Join };

}  // namespace element_loops

// With GCC on x86-64 the passes are built three times: for x86-64-v4
// (AVX-512F/BW/DQ/VL) over 64-byte vectors, for x86-64-v3 (AVX2 and FMA:
// most x86-64 processors since 2013-2015) and for the baseline over 32-byte
// ones. The processor is asked once, at load; the widest member it runs is
// then taken where it measured faster. (Clang's processor query lacks some
// of x86-64-v3's features; it builds the baseline.) Coverage builds make
// every member plain code, so each line is counted where it runs.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(ARGVET_NO_TARGET_CLONES)
#define ARGVET_MEMBERS_BUILT 1
#define ARGVET_MEMBER_TARGET(arch) _Pragma("GCC push_options") _Pragma(arch)
#define ARGVET_MEMBER_END _Pragma("GCC pop_options")
#else
#define ARGVET_MEMBERS_BUILT 0
#define ARGVET_MEMBER_TARGET(arch)
#define ARGVET_MEMBER_END
#endif

ARGVET_MEMBER_TARGET("GCC target(\"arch=x86-64-v4\")")
namespace element_loops::x86_64_v4 {
constexpr std::size_t kWidth = kWideVectorBytes;
constexpr bool kBuiltForTarget = ARGVET_MEMBERS_BUILT;
#include "attributes/element_passes.inc"
}  // namespace element_loops::x86_64_v4
ARGVET_MEMBER_END

ARGVET_MEMBER_TARGET("GCC target(\"arch=x86-64-v3\")")
namespace element_loops::x86_64_v3 {
constexpr std::size_t kWidth = kVectorBytes;
constexpr bool kBuiltForTarget = ARGVET_MEMBERS_BUILT;
#include "attributes/element_passes.inc"
}  // namespace element_loops::x86_64_v3
ARGVET_MEMBER_END

namespace element_loops::baseline {
constexpr std::size_t kWidth = kVectorBytes;
constexpr bool kBuiltForTarget = false;
#include "attributes/element_passes.inc"
}  // namespace element_loops::baseline

namespace element_loops {
// ---- The members and the choice between them -----------------------------

enum class Member { Baseline, X86_64_V3, X86_64_V4 };
constexpr Member kMembers[] = {Member::Baseline, Member::X86_64_V3, Member::X86_64_V4};

inline const char* memberName(Member m) {
    switch (m) {
        case Member::X86_64_V4: return "x86-64-v4";
        case Member::X86_64_V3: return "x86-64-v3";
        default: return "baseline";
    }
}

// True when this processor runs m (every member does where none is built
// for a target).
inline bool canRun(Member m) {
#if ARGVET_MEMBERS_BUILT
    __builtin_cpu_init();  // may run before libgcc's own constructor has
    if (m == Member::X86_64_V4) return __builtin_cpu_supports("x86-64-v4") != 0;
    if (m == Member::X86_64_V3) return __builtin_cpu_supports("x86-64-v3") != 0;
#else
    static_cast<void>(m);
#endif
    return true;
}

// The widest member built for this processor, found once as the plug-in
// loads.
inline Member widestMember() {
    if (!ARGVET_MEMBERS_BUILT) return Member::Baseline;
    if (canRun(Member::X86_64_V4)) return Member::X86_64_V4;
    return canRun(Member::X86_64_V3) ? Member::X86_64_V3 : Member::Baseline;
}
inline const Member kWidestMember = widestMember();

// The processors with AVX-512 measured (Zen 5) read a signed block far
// beyond the caches faster by the join, the others (Zen 3) by the compare.
inline const FarPositive kFarPositive =
    kWidestMember == Member::X86_64_V4 ? FarPositive::Join : FarPositive::Compare;

enum class Check { Integer, Finite, NonNaN, Nonnegative, Positive, Nonzero, Even, Odd };

// The member a check runs on a block of the given bytes, of floating-point
// elements or not. On Zen 5 (bench/README.md has the figures) x86-64-v4
// is faster in the caches for every check, and as fast up to 4 MiB at
// least; far beyond them its joins are slower (0.70 to 0.78 of the read on
// 800 MB, against 0.95 to 0.99), but the floating-point integer and parity
// tests, which ask for memory ahead, gain from the wider arithmetic there
// too.
inline Member memberFor(Check check, bool floating, std::size_t bytes) {
    if (kWidestMember != Member::X86_64_V4) return kWidestMember;
    const bool arithmetic = floating && (check == Check::Integer || check == Check::Even || check == Check::Odd);
    return arithmetic || bytes <= kBeyondCachesBytes ? Member::X86_64_V4 : Member::X86_64_V3;
}

// Runs Pass in member m, which the processor must run.
template <Pass P, class T, class... Flag> bool runIn(Member m, const T* block, std::size_t n, Flag... f) {
    switch (m) {
        case Member::X86_64_V4: return x86_64_v4::run<P>(block, n, f...);
        case Member::X86_64_V3: return x86_64_v3::run<P>(block, n, f...);
        default: return baseline::run<P>(block, n, f...);
    }
}

}  // namespace element_loops

// ---- The families ---------------------------------------------------------
//
// Each takes an optional member to run in (the tests and the benchmark run
// every one the processor has); by default the one chosen for the check and
// the block's size.

// True when every element is finite and integer-valued.
template <class T> bool allIntegerValued(element_loops::Member m, const T* block, std::size_t n) {
    static_assert(element_loops::kIsFloating<T>);
    if (block == nullptr) return true;
    return element_loops::runIn<element_loops::Pass::IntegerValued>(m, block, n);
}

// True when no element is infinite or NaN.
template <class T> bool allFinite(element_loops::Member m, const T* block, std::size_t n) {
    static_assert(element_loops::kIsFloating<T>);
    if (block == nullptr) return true;
    return element_loops::runIn<element_loops::Pass::Finite>(m, block, n);
}

// True when no element is NaN.
template <class T> bool noneNaN(element_loops::Member m, const T* block, std::size_t n) {
    static_assert(element_loops::kIsFloating<T>);
    if (block == nullptr) return true;
    return element_loops::runIn<element_loops::Pass::NonNaN>(m, block, n);
}

// True when no element is below zero; unsigned elements have no member,
// their class settles the answer.
template <class T> bool allNonnegative(element_loops::Member m, const T* block, std::size_t n) {
    static_assert(element_loops::kIsFloating<T> ||
                  (element_loops::kIsInteger<T> && std::is_signed_v<T>));
    if (block == nullptr) return true;
    return element_loops::runIn<element_loops::Pass::Nonnegative>(m, block, n);
}

// True when every element is above zero (true, for logical elements).
// far: how a signed block far beyond the caches is read (by default, as
// measured faster on processors like this one).
template <class T>
bool allPositive(element_loops::Member m, const T* block, std::size_t n,
                 element_loops::FarPositive far = element_loops::kFarPositive) {
    static_assert(element_loops::kIsFloating<T> || element_loops::kIsInteger<T> ||
                  element_loops::kIsLogical<T>);
    if (block == nullptr) return true;
    return element_loops::runIn<element_loops::Pass::Positive>(m, block, n, far);
}

// True when at least one element is nonzero. No elements, or no block, is
// false.
template <class T> bool anyNonzero(element_loops::Member m, const T* block, std::size_t n) {
    static_assert(element_loops::kIsFloating<T> || element_loops::kIsInteger<T> ||
                  element_loops::kIsLogical<T>);
    if (block == nullptr) return false;
    return element_loops::runIn<element_loops::Pass::Nonzero>(m, block, n);
}

// True when every element has parity f: 1 for odd, 0 for even, in the
// element's own type (for logical elements, std::byte{1} or std::byte{0}).
// Floating-point elements must be finite and integer-valued, and their
// remainder modulo 2 is computed exactly, so 2^53 is even and not odd.
template <class T> bool allOfParity(element_loops::Member m, const T* block, std::size_t n, T f) {
    static_assert(element_loops::kIsFloating<T> || element_loops::kIsInteger<T> ||
                  element_loops::kIsLogical<T>);
    if (block == nullptr) return true;
    return element_loops::runIn<element_loops::Pass::Parity>(m, block, n, f);
}

namespace element_loops {
template <class T> Member memberFor(Check check, std::size_t n) {
    return memberFor(check, kIsFloating<T>, n * sizeof(T));
}
}  // namespace element_loops

template <class T> bool allIntegerValued(const T* block, std::size_t n) {
    return allIntegerValued(element_loops::memberFor<T>(element_loops::Check::Integer, n), block, n);
}
template <class T> bool allFinite(const T* block, std::size_t n) {
    return allFinite(element_loops::memberFor<T>(element_loops::Check::Finite, n), block, n);
}
template <class T> bool noneNaN(const T* block, std::size_t n) {
    return noneNaN(element_loops::memberFor<T>(element_loops::Check::NonNaN, n), block, n);
}
template <class T> bool allNonnegative(const T* block, std::size_t n) {
    return allNonnegative(element_loops::memberFor<T>(element_loops::Check::Nonnegative, n), block, n);
}
template <class T> bool allPositive(const T* block, std::size_t n) {
    return allPositive(element_loops::memberFor<T>(element_loops::Check::Positive, n), block, n);
}
template <class T> bool anyNonzero(const T* block, std::size_t n) {
    return anyNonzero(element_loops::memberFor<T>(element_loops::Check::Nonzero, n), block, n);
}
template <class T> bool allOfParity(const T* block, std::size_t n, T f) {
    const element_loops::Check check = f != T{0} ? element_loops::Check::Odd : element_loops::Check::Even;
    return allOfParity(element_loops::memberFor<T>(check, n), block, n, f);
}

#undef ARGVET_MEMBER_TARGET
#undef ARGVET_MEMBER_END
#undef ARGVET_INLINED
