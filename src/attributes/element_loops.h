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
// a block far beyond the caches (0.93 to 0.95 of the read with it at 1 KiB
// on 800 MB, 0.8 to 0.9 at 2 to 8 KiB, 0.9 at 512 bytes). The other passes
// keep up without it.
template <std::size_t W> constexpr std::size_t kPrefetchBytesOf = 1024;
// The farthest any member asks.
constexpr std::size_t kPrefetchBytes = 1024;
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

template <class V> [[gnu::always_inline]] inline Words<sizeof(V)> asWords(V v) {
    Words<sizeof(V)> w;
    std::memcpy(&w, &v, sizeof w);
    return w;
}

template <std::size_t W, class T> [[gnu::always_inline]] inline Vector<T, W> load(const T* at) {
    Vector<T, W> v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

// True when any bit of w is set: the halves ORed down to 16 bytes first,
// which costs far less than taking out the words one by one.
template <class V> [[gnu::always_inline]] inline bool anyBit(V w) {
    static_assert(std::is_same_v<V, Words<sizeof(V)>>);
    if constexpr (sizeof(V) == 16) {
        return (w[0] | w[1]) != 0;
    } else {
        Words<sizeof(V) / 2> low, high;
        std::memcpy(&low, &w, sizeof low);
        std::memcpy(&high, reinterpret_cast<const char*>(&w) + sizeof low, sizeof high);
        return anyBit(low | high);
    }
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

template <std::size_t W, ReadAhead Ahead, class T, class ChunkMarks, class VectorMarks, class OneMarks>
[[gnu::always_inline]] inline bool anyChunkMarked(const T* block, std::size_t n, ChunkMarks chunkMarks,
                                                  VectorMarks vectorMarks, OneMarks oneMarks) {
    constexpr std::size_t kLanes = W / sizeof(T);
    constexpr std::size_t kChunk = kChunkBytesOf<W> / sizeof(T);
    constexpr std::size_t kAhead = kPrefetchBytesOf<W> / sizeof(T);
    std::size_t i = 0;
    for (; n - i >= kChunk; i += kChunk) {
        // Each of the chunk's cache lines kAhead on, while that is inside
        // the block.
        if (Ahead == ReadAhead::Yes && n - i >= kAhead + kChunk) {
            const char* ahead = reinterpret_cast<const char*>(block + i + kAhead);
            for (std::size_t line = 0; line < kChunkBytesOf<W>; line += kLineBytes)
                __builtin_prefetch(ahead + line);
        }
        if (anyBit(chunkMarks(block + i))) return true;
    }
    for (; n - i >= kLanes; i += kLanes)
        if (anyBit(asWords(vectorMarks(load<W>(block + i))))) return true;
    for (; i < n; ++i) {
        T x;
        std::memcpy(&x, block + i, sizeof x);
        if (oneMarks(x) != 0) return true;  // the floating-point marks are +0 or not zero
    }
    return false;
}

template <std::size_t W, class T, class Marks, std::size_t... K>
[[gnu::always_inline]] inline Words<W> orOfMarks(const T* c, Marks marks, std::index_sequence<K...>) {
    constexpr std::size_t kLanes = W / sizeof(T);
    Words<W> chain[kChains] = {};
    ((chain[K % kChains] |= asWords(marks(load<W>(c + K * kLanes)))), ...);
    return (chain[0] | chain[1]) | (chain[2] | chain[3]);
}

// True when marks(x) is nonzero for some element: marks takes one element
// or a vector of them, and the marks of a chunk's vectors are ORed.
template <std::size_t W, ReadAhead Ahead = ReadAhead::No, class T, class Marks>
[[gnu::always_inline]] inline bool anyMarked(const T* block, std::size_t n, Marks marks) {
    return anyChunkMarked<W, Ahead>(
        block, n,
        [marks](const T* c) ARGVET_INLINED {
            return orOfMarks<W>(c, marks, std::make_index_sequence<kChunkVectors>{});
        },
        marks, marks);
}

template <std::size_t W, class T, class Marks, std::size_t... K>
[[gnu::always_inline]] inline Words<W> orOfPairMarks(const T* c, Marks marks, std::index_sequence<K...>) {
    constexpr std::size_t kLanes = W / sizeof(T);
    Words<W> chain[kChains] = {};
    ((chain[K % kChains] |= asWords(marks(load<W>(c + 2 * K * kLanes), load<W>(c + (2 * K + 1) * kLanes)))),
     ...);
    return (chain[0] | chain[1]) | (chain[2] | chain[3]);
}

// The same, where marks(x, y) marks the lanes where x or y decides: a
// chunk's vectors are taken two at a time, an element alone as (x, x).
template <std::size_t W, ReadAhead Ahead = ReadAhead::No, class T, class Marks>
[[gnu::always_inline]] inline bool anyPairMarked(const T* block, std::size_t n, Marks marks) {
    return anyChunkMarked<W, Ahead>(
        block, n,
        [marks](const T* c) ARGVET_INLINED {
            return orOfPairMarks<W>(c, marks, std::make_index_sequence<kChunkVectors / 2>{});
        },
        [marks](Vector<T, W> v) ARGVET_INLINED { return marks(v, v); },
        [marks](T x) ARGVET_INLINED { return marks(x, x); });
}

template <std::size_t W, class T, class Lift, class Join, std::size_t... K>
[[gnu::always_inline]] inline auto joinedChains(const T* c, Lift lift, Join join, std::index_sequence<K...>) {
    constexpr std::size_t kLanes = W / sizeof(T);
    using Chain = decltype(lift(load<W>(c)));
    std::array<Chain, kChains> chain = {lift(load<W>(c)), lift(load<W>(c + kLanes)),
                                        lift(load<W>(c + 2 * kLanes)), lift(load<W>(c + 3 * kLanes))};
    ((chain[K % kChains] = join(lift(load<W>(c + (K + kChains) * kLanes)), chain[K % kChains])), ...);
    return chain;
}

// True when decide marks some element, where decide is judged on joins of
// lifted elements, not on each: join(y, a) joins lift(x) = y into a, and
// decide(join(y, a)) marks a lane exactly when decide(y) or decide(a) does.
// Each chain joins a chunk's vectors one by one; only the chains' joins
// are decided. Where lift and join are one instruction together (an OR, an
// AND, a minimum), that is one operation per vector against a test and an
// OR for anyMarked.
template <std::size_t W, ReadAhead Ahead = ReadAhead::No, class T, class Lift, class Join, class Decide>
[[gnu::always_inline]] inline bool anyJoinMarked(const T* block, std::size_t n, Lift lift, Join join,
                                                 Decide decide) {
    auto chunkMarks = [&](const T* c) ARGVET_INLINED {
        const auto chain =
            joinedChains<W>(c, lift, join, std::make_index_sequence<kChunkVectors - kChains>{});
        return (asWords(decide(chain[0])) | asWords(decide(chain[1]))) |
               (asWords(decide(chain[2])) | asWords(decide(chain[3])));
    };
    auto marks = [&](auto x) ARGVET_INLINED { return decide(lift(x)); };
    return anyChunkMarked<W, Ahead>(block, n, chunkMarks, marks, marks);
}

// Logical elements are bytes: read as such, they reach the vector tests.
template <std::size_t W, ReadAhead Ahead = ReadAhead::No, class Marks>
[[gnu::always_inline]] inline bool anyMarked(const std::byte* block, std::size_t n, Marks marks) {
    return anyMarked<W, Ahead>(reinterpret_cast<const std::uint8_t*>(block), n, marks);
}
template <std::size_t W, ReadAhead Ahead = ReadAhead::No, class Lift, class Join, class Decide>
[[gnu::always_inline]] inline bool anyJoinMarked(const std::byte* block, std::size_t n, Lift lift, Join join,
                                                 Decide decide) {
    return anyJoinMarked<W, Ahead>(reinterpret_cast<const std::uint8_t*>(block), n, lift, join, decide);
}

// x rounded toward zero, lane by lane: the compiler makes this one rounding
// instruction where the processor has one (the x86-64-v3 and v4 members), else an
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

// The lifts and joins, for one element or a vector of them.
inline constexpr auto itself = [](auto x) ARGVET_INLINED { return x; };
inline constexpr auto orJoin = [](auto y, auto a) ARGVET_INLINED { return y | a; };
inline constexpr auto andJoin = [](auto y, auto a) ARGVET_INLINED { return y & a; };
inline constexpr auto minJoin = [](auto y, auto a) ARGVET_INLINED { return y < a ? y : a; };

// ---- The passes: one per family, over vectors of W bytes ----------------

// Every element finite and integer-valued.
struct IntegerValuedPass {
    template <std::size_t W, class T> [[gnu::always_inline]] static bool run(const T* block, std::size_t n) {
        return !anyMarked<W, ReadAhead::Yes>(block, n, [](auto x) ARGVET_INLINED { return notIntegral(x); });
    }
};

// No element infinite or NaN.
struct FinitePass {
    template <std::size_t W, class T> [[gnu::always_inline]] static bool run(const T* block, std::size_t n) {
        return !anyPairMarked<W>(block, n, [](auto x, auto y) ARGVET_INLINED { return notFinite(x, y); });
    }
};

// No element NaN: neither below, at nor above y means x or y is NaN (one
// unordered compare).
struct NonNaNPass {
    template <std::size_t W, class T> [[gnu::always_inline]] static bool run(const T* block, std::size_t n) {
        return !anyPairMarked<W>(block, n,
                                 [](auto x, auto y) ARGVET_INLINED { return !((x <= y) | (x > y)); });
    }
};

// No element below zero. A NaN is not below zero, so it passes.
struct NonnegativePass {
    template <std::size_t W, class T> [[gnu::always_inline]] static bool run(const T* block, std::size_t n) {
        return !anyMarked<W>(block, n, [](auto x) ARGVET_INLINED { return x < T{0}; });
    }
};

// Every element above zero (nonzero, for logical elements). A NaN compares
// false with everything, so it passes; negative zero fails.
struct PositivePass {
    template <std::size_t W, class T> [[gnu::always_inline]] static bool run(const T* block, std::size_t n) {
        if constexpr (kIsLogical<T> || std::is_unsigned_v<T>) {
            return !anyMarked<W>(block, n, [](auto x) ARGVET_INLINED { return x == 0; });
        } else if constexpr (kIsInteger<T>) {
            // Far beyond the caches the compare, which takes a minimum and an
            // equality test per vector here, keeps up better asking for memory
            // ahead (0.94 of the read on 800 MB, against 0.88); within them
            // the join is faster (0.82 of the read in the first-level cache,
            // against 0.5, and 0.98 on 4 MiB, against 0.93 to 0.96).
            if (n > kBeyondCachesBytes / sizeof(T))
                return !anyMarked<W, ReadAhead::Yes>(block, n, [](auto x) ARGVET_INLINED { return x <= T{0}; });
            // The least element, one minimum per vector; 32-byte vectors
            // have no 64-bit minimum, so there the AND of the lanes' x > 0.
            if constexpr (sizeof(T) < 8 || W == kWideVectorBytes)
                return !anyJoinMarked<W>(block, n, itself, minJoin,
                                         [](auto a) ARGVET_INLINED { return a <= T{0}; });
            else
                return !anyJoinMarked<W>(
                    block, n, [](auto x) ARGVET_INLINED { return x > T{0}; }, andJoin,
                    [](auto a) ARGVET_INLINED { return a == 0; });
        } else {
            return !anyMarked<W>(block, n, [](auto x) ARGVET_INLINED { return x <= T{0}; });
        }
    }
};

// Some element nonzero: a NaN counts as nonzero, a negative zero as zero.
struct NonzeroPass {
    template <std::size_t W, class T> [[gnu::always_inline]] static bool run(const T* block, std::size_t n) {
        if constexpr (kIsFloating<T>) {
            // Read as integers of the same width, the OR of the elements has a
            // bit besides the sign set exactly when one of them is nonzero.
            using Bits = std::conditional_t<sizeof(T) == 8, std::uint64_t, std::uint32_t>;
            constexpr Bits kSignBit = Bits{1} << (8 * sizeof(Bits) - 1);
            return anyJoinMarked<W>(reinterpret_cast<const Bits*>(block), n, itself, orJoin,
                                    [](auto a) ARGVET_INLINED { return a & ~kSignBit; });
        } else {  // the OR of integers or bytes is nonzero exactly when one is
            return anyJoinMarked<W>(block, n, itself, orJoin, itself);
        }
    }
};

// Every element of parity f (1 odd, 0 even, in the element's own type).
struct ParityPass {
    template <std::size_t W, class T>
    [[gnu::always_inline]] static bool run(const T* block, std::size_t n, T f) {
        if constexpr (kIsLogical<T>) {
            if (f != std::byte{0}) return !anyMarked<W>(block, n, [](auto v) ARGVET_INLINED { return v == 0; });
            return !anyJoinMarked<W>(block, n, itself, orJoin, itself);
        } else if constexpr (kIsFloating<T>) {
            if (f != T{0})
                return !anyMarked<W, ReadAhead::Yes>(block, n,
                                                     [](auto v) ARGVET_INLINED { return notOddIntegral(v); });
            return !anyMarked<W, ReadAhead::Yes>(block, n,
                                                 [](auto v) ARGVET_INLINED { return notEvenIntegral(v); });
        } else {
            // Two's complement: the lowest bit is the parity of negatives too.
            // All odd: the AND of the elements has it set; all even: their OR
            // has it clear.
            if (f != T{0})
                return !anyJoinMarked<W>(block, n, itself, andJoin,
                                         [](auto a) ARGVET_INLINED { return ~a & T{1}; });
            return !anyJoinMarked<W>(block, n, itself, orJoin, [](auto a) ARGVET_INLINED { return a & T{1}; });
        }
    }
};

}  // namespace element_loops

// ---- The members and the choice between them -----------------------------

// With GCC on x86-64 the passes are built three times: for x86-64-v4
// (AVX-512F/BW/DQ/VL) over 64-byte vectors, for x86-64-v3 (AVX2 and FMA:
// most x86-64 processors since 2013-2015) and for the baseline over 32-byte
// ones. The processor is asked once, at load; the widest member it runs is
// then taken where it measured faster. (Clang's processor query lacks some
// of x86-64-v3's features; it builds the baseline.) Coverage builds make
// every member plain code, so each line is counted where it runs.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(ARGVET_NO_TARGET_CLONES)
#define ARGVET_MEMBERS_BUILT 1
#define ARGVET_X86_64_V4 __attribute__((target("arch=x86-64-v4")))
#define ARGVET_X86_64_V3 __attribute__((target("arch=x86-64-v3")))
#else
#define ARGVET_MEMBERS_BUILT 0
#define ARGVET_X86_64_V4
#define ARGVET_X86_64_V3
#endif

namespace element_loops {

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

enum class Check { Integer, Finite, NonNaN, Nonnegative, Positive, Nonzero, Even, Odd };

// The member a check runs on a block of the given bytes: x86-64-v4 up to
// the size where it measured faster than x86-64-v3 for that check.
inline Member memberFor(Check check, std::size_t bytes) {
    if (kWidestMember != Member::X86_64_V4) return kWidestMember;
    constexpr std::size_t kAll = ~std::size_t{0};
    constexpr std::size_t kWideUpTo[] = {kAll, kAll, kAll, kAll, kAll, kAll, kAll, kAll};
    return bytes <= kWideUpTo[static_cast<int>(check)] ? Member::X86_64_V4 : Member::X86_64_V3;
}

template <class Pass, class T, class... Flag>
bool baselineMember(const T* block, std::size_t n, Flag... f) {
    return Pass::template run<kVectorBytes>(block, n, f...);
}
template <class Pass, class T, class... Flag>
ARGVET_X86_64_V3 bool x86_64_v3Member(const T* block, std::size_t n, Flag... f) {
    return Pass::template run<kVectorBytes>(block, n, f...);
}
template <class Pass, class T, class... Flag>
ARGVET_X86_64_V4 bool x86_64_v4Member(const T* block, std::size_t n, Flag... f) {
    return Pass::template run<kWideVectorBytes>(block, n, f...);
}

// Runs Pass in member m, which the processor must run.
template <class Pass, class T, class... Flag>
bool runIn(Member m, const T* block, std::size_t n, Flag... f) {
    switch (m) {
        case Member::X86_64_V4: return x86_64_v4Member<Pass>(block, n, f...);
        case Member::X86_64_V3: return x86_64_v3Member<Pass>(block, n, f...);
        default: return baselineMember<Pass>(block, n, f...);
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
    return element_loops::runIn<element_loops::IntegerValuedPass>(m, block, n);
}

// True when no element is infinite or NaN.
template <class T> bool allFinite(element_loops::Member m, const T* block, std::size_t n) {
    static_assert(element_loops::kIsFloating<T>);
    if (block == nullptr) return true;
    return element_loops::runIn<element_loops::FinitePass>(m, block, n);
}

// True when no element is NaN.
template <class T> bool noneNaN(element_loops::Member m, const T* block, std::size_t n) {
    static_assert(element_loops::kIsFloating<T>);
    if (block == nullptr) return true;
    return element_loops::runIn<element_loops::NonNaNPass>(m, block, n);
}

// True when no element is below zero; unsigned elements have no member,
// their class settles the answer.
template <class T> bool allNonnegative(element_loops::Member m, const T* block, std::size_t n) {
    static_assert(element_loops::kIsFloating<T> ||
                  (element_loops::kIsInteger<T> && std::is_signed_v<T>));
    if (block == nullptr) return true;
    return element_loops::runIn<element_loops::NonnegativePass>(m, block, n);
}

// True when every element is above zero (true, for logical elements).
template <class T> bool allPositive(element_loops::Member m, const T* block, std::size_t n) {
    static_assert(element_loops::kIsFloating<T> || element_loops::kIsInteger<T> ||
                  element_loops::kIsLogical<T>);
    if (block == nullptr) return true;
    return element_loops::runIn<element_loops::PositivePass>(m, block, n);
}

// True when at least one element is nonzero. No elements, or no block, is
// false.
template <class T> bool anyNonzero(element_loops::Member m, const T* block, std::size_t n) {
    static_assert(element_loops::kIsFloating<T> || element_loops::kIsInteger<T> ||
                  element_loops::kIsLogical<T>);
    if (block == nullptr) return false;
    return element_loops::runIn<element_loops::NonzeroPass>(m, block, n);
}

// True when every element has parity f: 1 for odd, 0 for even, in the
// element's own type (for logical elements, std::byte{1} or std::byte{0}).
// Floating-point elements must be finite and integer-valued, and their
// remainder modulo 2 is computed exactly, so 2^53 is even and not odd.
template <class T> bool allOfParity(element_loops::Member m, const T* block, std::size_t n, T f) {
    static_assert(element_loops::kIsFloating<T> || element_loops::kIsInteger<T> ||
                  element_loops::kIsLogical<T>);
    if (block == nullptr) return true;
    return element_loops::runIn<element_loops::ParityPass>(m, block, n, f);
}

namespace element_loops {
template <class T> Member memberFor(Check check, std::size_t n) { return memberFor(check, n * sizeof(T)); }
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

#undef ARGVET_X86_64_V4
#undef ARGVET_X86_64_V3
#undef ARGVET_INLINED
