// Every element loop against a plain element-by-element loop of the same
// rule: on random arrays, and on arrays whose deciding element sits at each
// position of the first chunk, the last whole chunk and the tail, for every
// tail length. Blocks are allocated to exactly their elements (at several
// offsets), so under AddressSanitizer a read past the n-th element fails.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "attributes/element_loops.h"

namespace {

// ---- The rules, one element at a time ------------------------------------

namespace plain {

template <class T> bool allIntegerValued(const T* b, std::size_t n) {
    if (b == nullptr) return true;
    for (std::size_t i = 0; i < n; ++i) {
        const double wide = b[i];
        if (!utFinite(wide)) return false;
        if (static_cast<T>(std::floor(wide)) != b[i]) return false;
    }
    return true;
}
template <class T> bool allFinite(const T* b, std::size_t n) {
    if (b == nullptr) return true;
    for (std::size_t i = 0; i < n; ++i)
        if (!utFinite(b[i])) return false;
    return true;
}
template <class T> bool noneNaN(const T* b, std::size_t n) {
    if (b == nullptr) return true;
    for (std::size_t i = 0; i < n; ++i)
        if (hxIsNaN(b[i])) return false;
    return true;
}
template <class T> bool allNonnegative(const T* b, std::size_t n) {
    if (b == nullptr) return true;
    for (std::size_t i = 0; i < n; ++i)
        if (b[i] < T{0}) return false;
    return true;
}
template <class T> bool allPositive(const T* b, std::size_t n) {
    if (b == nullptr) return true;
    for (std::size_t i = 0; i < n; ++i) {
        if constexpr (std::is_same_v<T, std::byte>) {
            if (b[i] == std::byte{0}) return false;
        } else {
            if (b[i] <= T{0}) return false;
        }
    }
    return true;
}
template <class T> bool anyNonzero(const T* b, std::size_t n) {
    if (b == nullptr) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (b[i] != T{0}) return true;
    return false;
}
template <class T> bool allOfParity(const T* b, std::size_t n, T f) {
    if (b == nullptr) return true;
    for (std::size_t i = 0; i < n; ++i) {
        const T v = b[i];
        if constexpr (std::is_same_v<T, std::byte>) {
            if ((v != std::byte{0}) != (f != std::byte{0})) return false;
        } else if constexpr (std::is_floating_point_v<T>) {
            const double wide = v;
            if (!hxIsFinite(wide) || std::floor(wide) != wide) return false;
            const double remainder = wide - 2.0 * std::floor(wide * 0.5);
            if (std::fabs(remainder) != static_cast<double>(f)) return false;
        } else {
            if (static_cast<T>(v & T{1}) != f) return false;
        }
    }
    return true;
}

}  // namespace plain

// ---- Values worth trying, by element type --------------------------------

template <class T> std::vector<T> notableValues() {
    if constexpr (std::is_same_v<T, std::byte>) {
        return {std::byte{0}, std::byte{1}, std::byte{2}, std::byte{0x80}, std::byte{0xFF}};
    } else if constexpr (std::is_floating_point_v<T>) {
        using L = std::numeric_limits<T>;
        const T p = T(std::uint64_t{1} << (L::digits - 1));  // 2^52 or 2^23
        const T q = 2 * p;                                    // 2^53 or 2^24
        return {T(0), -T(0), T(1), T(-1), T(2), T(-2), T(3), T(-3), T(0.5), T(-0.5), T(1.5), T(-2.5),
                T(4), T(5), T(6), T(7), T(8), T(9), T(10), T(100), T(101),
                p, -p, p + 1, -(p + 1), p - T(0.5), p + 2, q, -q, q - 1, -(q - 1), q + 2, -(q + 2), 2 * q, 4 * q + 4,
                std::nextafter(T(1), T(0)), std::nextafter(T(1), T(2)), std::nextafter(T(2), T(3)),
                std::nextafter(T(0.5), T(0)), std::nextafter(T(0.5), T(1)),
                // Remainders modulo 2 a rounding away from +-1, for the odd test's r * r - 1.
                std::nextafter(T(3), T(2)), std::nextafter(T(3), T(4)), -std::nextafter(T(1), T(2)),
                p - 1, -(p - 1), p - T(1.5),
                L::max(), -L::max(), L::min(), -L::min(), L::denorm_min(), -L::denorm_min(),
                L::infinity(), -L::infinity(), L::quiet_NaN(), -L::quiet_NaN(), L::signaling_NaN()};
    } else {
        using L = std::numeric_limits<T>;
        std::vector<T> v = {T(0), T(1), T(2), T(3), T(4), T(5), T(6), T(7), T(126), T(127),
                            L::max(), T(L::max() - 1), L::min(), T(L::min() + 1)};
        if constexpr (std::is_signed_v<T>) v.insert(v.end(), {T(-1), T(-2), T(-3), T(-4), T(-127), T(-128)});
        if constexpr (sizeof(T) >= 2) v.insert(v.end(), {T(0x100), T(0x101), T(0x7F00), T(0x8000 & L::max())});
        if constexpr (sizeof(T) >= 4) v.insert(v.end(), {T(0x10000), T(0x10001), T(0x80000000u & L::max())});
        if constexpr (sizeof(T) == 8) {
            v.insert(v.end(), {T(std::uint64_t{1} << 32), T((std::uint64_t{1} << 32) + 1),
                               T(std::uint64_t{1} << 62), T((std::uint64_t{1} << 62) + 1)});
            if constexpr (std::is_signed_v<T>) v.insert(v.end(), {T(-(std::int64_t{1} << 32))});
            else v.insert(v.end(), {T(std::uint64_t{1} << 63), T((std::uint64_t{1} << 63) + 1)});
        }
        return v;
    }
}

template <class T> T randomBits(std::mt19937_64& rng) {
    const std::uint64_t bits = rng();
    T v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// A block of exactly n elements starting `offset` elements into its own
// allocation, so that its end is the allocation's end.
template <class T> class Block {
public:
    Block(const std::vector<T>& values, std::size_t offset)
        : storage_(new T[offset + values.size()]), data_(storage_.get() + offset), n_(values.size()) {
        for (std::size_t i = 0; i < offset; ++i) storage_[i] = T{};
        if (n_ != 0) std::memcpy(data_, values.data(), n_ * sizeof(T));
    }
    const T* data() const { return data_; }
    T& operator[](std::size_t i) { return data_[i]; }
    std::size_t size() const { return n_; }

private:
    std::unique_ptr<T[]> storage_;
    T* data_;
    std::size_t n_;
};

// ---- The families, each as a pair of a member's loop and the plain one ----

using element_loops::Member;

template <class T> struct Family {
    const char* name;
    bool (*fast)(const T*, std::size_t);
    bool (*slow)(const T*, std::size_t);
};

template <class T> bool oddPlain(const T* b, std::size_t n) { return plain::allOfParity(b, n, T{1}); }
template <class T> bool evenPlain(const T* b, std::size_t n) { return plain::allOfParity(b, n, T{0}); }

// The families as member M runs them.
template <class T, Member M> std::vector<Family<T>> families() {
    using B = const T*;
    std::vector<Family<T>> f;
    if constexpr (std::is_floating_point_v<T>) {
        f.push_back({"allIntegerValued", [](B b, std::size_t n) { return allIntegerValued(M, b, n); },
                     plain::allIntegerValued<T>});
        f.push_back({"allFinite", [](B b, std::size_t n) { return allFinite(M, b, n); }, plain::allFinite<T>});
        f.push_back({"noneNaN", [](B b, std::size_t n) { return noneNaN(M, b, n); }, plain::noneNaN<T>});
    }
    if constexpr (std::is_floating_point_v<T> || (std::is_integral_v<T> && std::is_signed_v<T>))
        f.push_back({"allNonnegative", [](B b, std::size_t n) { return allNonnegative(M, b, n); },
                     plain::allNonnegative<T>});
    f.push_back({"allPositive", [](B b, std::size_t n) { return allPositive(M, b, n); }, plain::allPositive<T>});
    f.push_back({"anyNonzero", [](B b, std::size_t n) { return anyNonzero(M, b, n); }, plain::anyNonzero<T>});
    f.push_back({"allOfParity odd", [](B b, std::size_t n) { return allOfParity(M, b, n, T{1}); }, oddPlain<T>});
    f.push_back({"allOfParity even", [](B b, std::size_t n) { return allOfParity(M, b, n, T{0}); }, evenPlain<T>});
    return f;
}

template <class T> const char* typeName() {
    if constexpr (std::is_same_v<T, double>) return "double";
    else if constexpr (std::is_same_v<T, float>) return "single";
    else if constexpr (std::is_same_v<T, std::byte>) return "logical";
    else if constexpr (std::is_signed_v<T>) return sizeof(T) == 1 ? "int8" : sizeof(T) == 2 ? "int16" : sizeof(T) == 4 ? "int32" : "int64";
    else return sizeof(T) == 1 ? "uint8" : sizeof(T) == 2 ? "uint16" : sizeof(T) == 4 ? "uint32" : "uint64";
}

// The bytes of one chunk of member m's loops.
constexpr std::size_t chunkBytes(Member m) {
    return m == Member::X86_64_V4 ? element_loops::kChunkBytesOf<element_loops::kWideVectorBytes>
                                  : element_loops::kChunkBytesOf<element_loops::kVectorBytes>;
}

// How far ahead member m's loops ask for memory.
constexpr std::size_t prefetchBytes(Member m) {
    return m == Member::X86_64_V4 ? element_loops::kPrefetchBytesOf<element_loops::kWideVectorBytes>
                                  : element_loops::kPrefetchBytesOf<element_loops::kVectorBytes>;
}

template <class T> std::string show(T v) {
    if constexpr (std::is_floating_point_v<T>) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.17g", static_cast<double>(v));
        return buffer;
    } else if constexpr (std::is_same_v<T, std::byte>) {
        return std::to_string(static_cast<unsigned>(v));
    } else {
        return std::to_string(v);
    }
}

// Every element type in every member. A member this processor cannot run
// is skipped, and says so.
template <class T, Member M> struct InMember {
    using Type = T;
    static constexpr Member kMember = M;
};

template <class C> class LoopEquivalence : public ::testing::Test {
protected:
    void SetUp() override {
        if (!element_loops::canRun(C::kMember))
            GTEST_SKIP() << "this processor does not run the " << element_loops::memberName(C::kMember)
                         << " member";
    }
};

#define ARGVET_IN_EVERY_MEMBER(T) \
    InMember<T, Member::Baseline>, InMember<T, Member::X86_64_V3>, InMember<T, Member::X86_64_V4>
using Cases = ::testing::Types<ARGVET_IN_EVERY_MEMBER(double), ARGVET_IN_EVERY_MEMBER(float),
                               ARGVET_IN_EVERY_MEMBER(std::int8_t), ARGVET_IN_EVERY_MEMBER(std::uint8_t),
                               ARGVET_IN_EVERY_MEMBER(std::int16_t), ARGVET_IN_EVERY_MEMBER(std::uint16_t),
                               ARGVET_IN_EVERY_MEMBER(std::int32_t), ARGVET_IN_EVERY_MEMBER(std::uint32_t),
                               ARGVET_IN_EVERY_MEMBER(std::int64_t), ARGVET_IN_EVERY_MEMBER(std::uint64_t),
                               ARGVET_IN_EVERY_MEMBER(std::byte)>;
#undef ARGVET_IN_EVERY_MEMBER

struct CaseNames {
    template <class C> static std::string GetName(int) {
        std::string name = std::string(typeName<typename C::Type>()) + "_" + element_loops::memberName(C::kMember);
        for (char& c : name)
            if (c == '-') c = '_';
        return name;
    }
};
TYPED_TEST_SUITE(LoopEquivalence, Cases, CaseNames);

TYPED_TEST(LoopEquivalence, NullBlockAndNoElements) {
    using T = typename TypeParam::Type;
    const T one[1] = {T{1}};
    for (const Family<T>& f : families<T, TypeParam::kMember>()) {
        EXPECT_EQ(f.fast(nullptr, 0), f.slow(nullptr, 0)) << f.name;
        EXPECT_EQ(f.fast(nullptr, 100), f.slow(nullptr, 100)) << f.name;
        EXPECT_EQ(f.fast(one, 0), f.slow(one, 0)) << f.name;
    }
}

// Each notable value alone decides the same way.
TYPED_TEST(LoopEquivalence, SingleElements) {
    using T = typename TypeParam::Type;
    for (const Family<T>& f : families<T, TypeParam::kMember>())
        for (T v : notableValues<T>()) {
            const Block<T> b({v}, 0);
            EXPECT_EQ(f.fast(b.data(), 1), f.slow(b.data(), 1)) << f.name << " on " << show(v);
        }
}

// A background of elements that do not decide, cycling through every such
// value, and one deciding value at each position of the first chunk, the
// last whole chunk and the tail, for every tail length. The arrays reach
// past the read-ahead distance, so the first chunk is tested while the loop
// prefetches and the last ones once it has stopped.
TYPED_TEST(LoopEquivalence, DecidingElementAtEachPosition) {
    using T = typename TypeParam::Type;
    constexpr std::size_t chunk = chunkBytes(TypeParam::kMember) / sizeof(T);
    constexpr std::size_t ahead = prefetchBytes(TypeParam::kMember) / sizeof(T);
    const std::vector<T> values = notableValues<T>();
    for (const Family<T>& f : families<T, TypeParam::kMember>()) {
        // An element does not decide when a block of it alone gives the
        // answer of no elements at all.
        const bool empty = f.slow(values.data(), 0);
        std::vector<T> background, deciding;
        for (T v : values) (f.slow(&v, 1) == empty ? background : deciding).push_back(v);
        ASSERT_FALSE(background.empty()) << f.name;
        ASSERT_FALSE(deciding.empty()) << f.name;
        for (std::size_t tail = 0; tail < chunk; ++tail) {
            const std::size_t n = ahead + 3 * chunk + tail;
            std::vector<std::size_t> positions;
            for (std::size_t p = 0; p < chunk; ++p) positions.push_back(p);
            for (std::size_t p = n - tail - chunk; p < n; ++p) positions.push_back(p);
            std::vector<T> a(n);
            for (std::size_t i = 0; i < n; ++i) a[i] = background[(i + tail) % background.size()];
            {
                const Block<T> b(a, tail % 3);
                ASSERT_EQ(f.fast(b.data(), n), f.slow(b.data(), n)) << f.name << " n=" << n << " nothing deciding";
                ASSERT_EQ(f.fast(b.data(), n), empty) << f.name << " n=" << n;
            }
            // One block at each offset, its element at p set and put back.
            // With one deciding element among ones that do not decide, the
            // plain loop's answer is the one a block of it alone gives.
            std::vector<Block<T>> blocks;
            for (std::size_t offset = 0; offset < 3; ++offset) blocks.emplace_back(a, offset);
            for (std::size_t p : positions) {
                Block<T>& b = blocks[p % 3];
                for (T d : deciding) {
                    b[p] = d;
                    ASSERT_EQ(f.fast(b.data(), n), !empty)
                        << f.name << " n=" << n << " deciding " << show(d) << " at " << p;
                }
                b[p] = a[p];
            }
        }
    }
}

// Random arrays of random lengths: mostly notable values, some random bits,
// and runs of one value so that whole passes happen too.
TYPED_TEST(LoopEquivalence, RandomArrays) {
    using T = typename TypeParam::Type;
    const std::vector<T> values = notableValues<T>();
    std::mt19937_64 rng(20261222);
    for (const Family<T>& f : families<T, TypeParam::kMember>()) {
        for (int round = 0; round < 3000; ++round) {
            const std::size_t n = rng() % 300;
            const T run = values[rng() % values.size()];
            const unsigned mix = static_cast<unsigned>(rng() % 4);  // 0: one value, else mixed
            std::vector<T> a(n);
            for (std::size_t i = 0; i < n; ++i) {
                const unsigned r = static_cast<unsigned>(rng() % 100);
                if (mix == 0 || r < 100 - 10 * mix) a[i] = run;
                else if (r % 2 == 0) a[i] = values[rng() % values.size()];
                else a[i] = randomBits<T>(rng);
            }
            const Block<T> b(a, static_cast<std::size_t>(round % 4));
            ASSERT_EQ(f.fast(b.data(), n), f.slow(b.data(), n)) << f.name << " round " << round << " n=" << n;
        }
    }
}

}  // namespace

// Signed positive takes another pass on blocks beyond the caches: one such
// block, passing, then with a deciding element at each end, inside and in
// the tail, in every member this processor runs.
template <class T> class BeyondTheCaches : public ::testing::Test {};
using SignedTypes = ::testing::Types<std::int8_t, std::int16_t, std::int32_t, std::int64_t>;
TYPED_TEST_SUITE(BeyondTheCaches, SignedTypes, );

TYPED_TEST(BeyondTheCaches, Positive) {
    using T = TypeParam;
    constexpr std::size_t chunk = element_loops::kChunkBytes / sizeof(T);
    const std::size_t n = element_loops::kBeyondCachesBytes / sizeof(T) + chunk + 7;
    Block<T> b(std::vector<T>(n, T{1}), 1);
    ASSERT_TRUE(plain::allPositive(b.data(), n));
    using element_loops::FarPositive;
    for (Member m : element_loops::kMembers) {
        if (!element_loops::canRun(m)) continue;  // LoopEquivalence reports it skipped
        for (FarPositive far : {FarPositive::Compare, FarPositive::Join}) {
            const std::string in = std::string(element_loops::memberName(m)) +
                                   (far == FarPositive::Compare ? ", compare" : ", join");
            ASSERT_TRUE(allPositive(m, b.data(), n, far)) << in;
            for (std::size_t p : {std::size_t{0}, n / 2 + 3, n - chunk - 3, n - 1})
                for (T d : {T{0}, T{-1}, std::numeric_limits<T>::min()}) {
                    b[p] = d;
                    EXPECT_FALSE(allPositive(m, b.data(), n, far)) << in << ": " << show(d) << " at " << p;
                    b[p] = T{1};
                }
        }
    }
}

// The member a check is given to is one this processor runs, at any size.
TEST(MemberChoice, RunsOnThisProcessor) {
    using element_loops::Check;
    for (Check c : {Check::Integer, Check::Finite, Check::NonNaN, Check::Nonnegative, Check::Positive,
                    Check::Nonzero, Check::Even, Check::Odd})
        for (std::size_t bytes : {std::size_t{0}, std::size_t{1} << 15, std::size_t{1} << 22, std::size_t{800000000}}) {
            for (bool floating : {false, true}) {
                const Member m = element_loops::memberFor(c, floating, bytes);
                EXPECT_TRUE(element_loops::canRun(m)) << element_loops::memberName(m) << " at " << bytes;
            }
        }
}
