// The parity attributes through the plug-in: every class with a loop and
// those without, the values that decide (large floats among them, which
// are all even), complex, sparse, object-like arrays and absent blocks.
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "attributes/attribute_cases.h"

namespace {

using namespace argvet_test;
using standin::Array;
using standin::ArrayPtr;
using standin::Dims;

class ParityTest : public PluginTest {};

// Infinity and NaN are neither even nor odd, so both attributes must refuse them.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// From 2^53 on, neighbouring doubles lie at least 2 apart, so 2^53 - 1 is the largest odd one.
// 2^24 plays the same part for single. The values on both sides of these limits are the ones that
// catch a parity test working through too narrow an integer.
constexpr double kTwo53 = 9007199254740992.0;
constexpr float kTwo24 = 16777216.0f;

ArrayPtr doubles(const std::vector<double>& v) { return standin::row(v); }
ArrayPtr singles(const std::vector<float>& v) { return standin::typedRow<float>(hxSINGLE_CLASS, v); }

// T must be the element type of cls, because the values are stored as T in the array's block; the
// class is passed separately and nothing here ties the two together.
template <class T>
ArrayPtr ints(hxClassID cls, const std::vector<T>& v) {
    return standin::typedRow<T>(cls, v);
}

// Writes the bytes as given instead of turning them into 0 and 1, so that a logical can hold a
// true value such as 2 or 254.
ArrayPtr logicals(const std::vector<std::uint8_t>& bytes) {
    ArrayPtr a = Array::logical(Dims{1, bytes.size()});
    for (std::size_t i = 0; i < bytes.size(); ++i) a->real<std::uint8_t>()[i] = bytes[i];
    return a;
}

struct ParityCase {
    const char* label;
    std::function<ArrayPtr()> make;
    // Two separate answers, not opposites: an empty array holds both, while [1 2], 2.5 and NaN
    // hold neither.
    bool even, odd;
};

// Negative odd values appear in both floating and signed classes because in C++ the remainder
// keeps the sign: -3 % 2 is -1, which a comparison with 1 would miss. The 64-bit rows rule out a
// detour through double: 2^53+1 would round to 2^53 and turn even. The logical bytes 2 and 254
// have a clear lowest bit yet count as odd, so logicals cannot share the loop for uint8. The order
// of the rows does not matter, as the cases are independent.
const ParityCase kParityCases[] = {
    // double
    {"double [-3 5 7]", [] { return doubles({-3, 5, 7}); }, false, true},
    {"double [-4 0 2]", [] { return doubles({-4, 0, 2}); }, true, false},
    {"double -0", [] { return standin::scalar(-0.0); }, true, false},
    {"double -1", [] { return standin::scalar(-1); }, false, true},
    {"double [1 2]", [] { return doubles({1, 2}); }, false, false},
    {"double 2.5", [] { return standin::scalar(2.5); }, false, false},
    {"double 0.5", [] { return standin::scalar(0.5); }, false, false},
    {"double -0.5", [] { return standin::scalar(-0.5); }, false, false},
    {"double NaN", [] { return standin::scalar(kNaN); }, false, false},
    {"double +Inf", [] { return standin::scalar(kInf); }, false, false},
    {"double -Inf", [] { return standin::scalar(-kInf); }, false, false},
    {"double 2^53-1", [] { return standin::scalar(kTwo53 - 1); }, false, true},
    {"double 2^53", [] { return standin::scalar(kTwo53); }, true, false},
    {"double -2^53", [] { return standin::scalar(-kTwo53); }, true, false},
    {"double 2^53+2", [] { return standin::scalar(kTwo53 + 2); }, true, false},
    {"double -(2^53-1)", [] { return standin::scalar(-(kTwo53 - 1)); }, false, true},
    {"double max", [] { return standin::scalar(std::numeric_limits<double>::max()); }, true, false},
    {"double []", [] { return standin::empty(); }, true, true},
    // single
    {"single [-3 1 9]", [] { return singles({-3, 1, 9}); }, false, true},
    {"single [-2 0 4]", [] { return singles({-2, 0, 4}); }, true, false},
    {"single 2^24-1", [] { return singles({kTwo24 - 1}); }, false, true},
    {"single 2^24", [] { return singles({kTwo24}); }, true, false},
    {"single -2^24", [] { return singles({-kTwo24}); }, true, false},
    {"single max", [] { return singles({std::numeric_limits<float>::max()}); }, true, false},
    {"single 1.5", [] { return singles({1.5f}); }, false, false},
    {"single NaN", [] { return singles({std::numeric_limits<float>::quiet_NaN()}); }, false, false},
    {"single -Inf", [] { return singles({-std::numeric_limits<float>::infinity()}); }, false, false},
    {"single []", [] { return Array::numeric(hxSINGLE_CLASS, {0, 0}); }, true, true},
    // logical: any nonzero byte is true, so odd
    {"logical [1 1]", [] { return logicals({1, 1}); }, false, true},
    {"logical [0 0]", [] { return logicals({0, 0}); }, true, false},
    {"logical [1 0]", [] { return logicals({1, 0}); }, false, false},
    {"logical bytes [2 254]", [] { return logicals({2, 254}); }, false, true},
    {"logical []", [] { return Array::logical({0, 0}); }, true, true},
    // integers: the lowest bit, in two's complement for signed ones
    {"int8 [1 -127 127]", [] { return ints<std::int8_t>(hxINT8_CLASS, {1, -127, 127}); }, false, true},
    {"int8 [-128 -2]", [] { return ints<std::int8_t>(hxINT8_CLASS, {-128, -2}); }, true, false},
    {"uint8 [0 2 254]", [] { return ints<std::uint8_t>(hxUINT8_CLASS, {0, 2, 254}); }, true, false},
    {"uint8 [255]", [] { return ints<std::uint8_t>(hxUINT8_CLASS, {255}); }, false, true},
    {"int16 [-1 3]", [] { return ints<std::int16_t>(hxINT16_CLASS, {-1, 3}); }, false, true},
    {"uint16 [65534]", [] { return ints<std::uint16_t>(hxUINT16_CLASS, {65534}); }, true, false},
    {"int32 [1 3 -5]", [] { return ints<std::int32_t>(hxINT32_CLASS, {1, 3, -5}); }, false, true},
    {"int32 [min]", [] { return ints<std::int32_t>(hxINT32_CLASS, {INT32_MIN}); }, true, false},
    {"uint32 [max]", [] { return ints<std::uint32_t>(hxUINT32_CLASS, {UINT32_MAX}); }, false, true},
    {"int64 [-3]", [] { return ints<std::int64_t>(hxINT64_CLASS, {-3}); }, false, true},
    {"int64 [2^32 -2^32]", [] { return ints<std::int64_t>(hxINT64_CLASS, {INT64_C(1) << 32, -(INT64_C(1) << 32)}); }, true, false},
    {"int64 [2^53+1]", [] { return ints<std::int64_t>(hxINT64_CLASS, {(INT64_C(1) << 53) + 1}); }, false, true},
    {"uint64 [2^63]", [] { return ints<std::uint64_t>(hxUINT64_CLASS, {UINT64_C(1) << 63}); }, true, false},
    {"uint64 [2^63+1]", [] { return ints<std::uint64_t>(hxUINT64_CLASS, {(UINT64_C(1) << 63) + 1}); }, false, true},
    {"uint64 [1 2]", [] { return ints<std::uint64_t>(hxUINT64_CLASS, {1, 2}); }, false, false},
    {"int16 []", [] { return Array::numeric(hxINT16_CLASS, {1, 0}); }, true, true},
    // complex numeric arrays fail both unread
    {"double 2+0i", [] { return Array::numeric(hxDOUBLE_CLASS, {1, 1}, true); }, false, false},
    {"int32 complex", [] { return Array::numeric(hxINT32_CLASS, {1, 2}, true); }, false, false},
    {"double complex 0-by-0", [] { return Array::numeric(hxDOUBLE_CLASS, {0, 0}, true); }, false, false},
    // no loop: fail both, empty or not
    {"char", [] { return standin::text("b"); }, false, false},
    {"char ''", [] { return standin::text(""); }, false, false},
    {"cell", [] { return Array::cell({1, 1}); }, false, false},
    {"cell {}", [] { return Array::cell({0, 0}); }, false, false},
    {"struct", [] { return Array::structure(); }, false, false},
    // sparse passes both unread
    {"sparse double 0.5", [] {
         ArrayPtr a = Array::sparse(hxDOUBLE_CLASS, 2, 1, false, {1}, {0, 1});
         // The one stored element is neither even nor odd. Read by either loop it would fail, so
         // holding both shows that the sparse values were not looked at.
         a->real<double>()[0] = 0.5;
         return a;
     }, true, true},
    {"sparse complex", [] { return Array::sparse(hxDOUBLE_CLASS, 2, 1, true, {0}, {0, 1}); }, true, true},
    {"sparse logical", [] { return Array::sparse(hxLOGICAL_CLASS, 2, 1, false, {0}, {0, 1}); }, true, true},
    // object-like arrays: judged as their resolved class, numeric flag clear
    {"object of double [3]", [] { return Array::object("widget", standin::scalar(3)); }, false, true},
    {"object of int8 [2]", [] { return Array::object("widget", ints<std::int8_t>(hxINT8_CLASS, {2})); }, true, false},
    {"object of complex double 4+1i", [] {
         // The plain complex double further up fails both attributes, but the same kind of array
         // inside an object gets past the complex test, as the numeric flag is clear. The real
         // part then decides: 4 is even, and the imaginary 1 has no say.
         ArrayPtr inner = Array::numeric(hxDOUBLE_CLASS, {1, 1}, true);
         inner->real<double>()[0] = 4;
         inner->imag<double>()[0] = 1;
         return Array::object("widget", std::move(inner));
     }, true, false},
    {"object of cell", [] { return Array::object("widget", Array::cell({1, 1})); }, false, false},
    // absent blocks hold both
    {"double, no block", [] {
         // The array keeps its class and its two elements but loses the block that holds them. [1
         // 2] would fail both attributes if read, and reading through the missing block must not
         // happen.
         ArrayPtr a = doubles({1, 2});
         a->dropReal();
         return a;
     }, true, true},
    {"logical, no block", [] {
         // The same for logicals, again with a mix that would fail both if it were read.
         ArrayPtr a = logicals({1, 0});
         a->dropReal();
         return a;
     }, true, true},
    {"uint16, no block", [] {
         // The same for an integer class, which has a loop of its own type.
         ArrayPtr a = ints<std::uint16_t>(hxUINT16_CLASS, {1, 2});
         a->dropReal();
         return a;
     }, true, true},
};

TEST_F(ParityTest, AnswersForEachClassAndValue) {
    for (const ParityCase& c : kParityCases) {
        // One array serves both questions, since holds vets a copy and leaves this one unchanged.
        const ArrayPtr a = c.make();
        EXPECT_EQ(holds(*a, "even"), c.even) << c.label;
        EXPECT_EQ(holds(*a, "odd"), c.odd) << c.label;
    }
}

// One element of the wrong parity among many, at the start, middle or end.
template <class T>
void expectParityDecidedAnywhere(hxClassID cls, T even, T odd) {
    // Names the class in a failure, as the positions reported below are the same for all classes.
    SCOPED_TRACE(cls == hxLOGICAL_CLASS ? "logical" : standin::builtinClassName(cls));
    // An odd length, so it does not divide into blocks of 2, 4, 8 or more elements and the last
    // one falls into whatever remainder a blocked loop leaves. The misfit sits at 0, 1500 and 3000
    // in turn.
    constexpr std::size_t n = 3001;  // past the read-ahead for 1-byte elements too
    for (std::size_t at : {std::size_t{0}, n / 2, n - 1}) {
        ArrayPtr a = cls == hxLOGICAL_CLASS ? Array::logical(Dims{n, 1}) : Array::numeric(cls, Dims{n, 1});
        // The pointer stays valid through both questions because the calls work on copies, so the
        // block can be refilled in place.
        T* p = a->real<T>();
        for (std::size_t i = 0; i < n; ++i) p[i] = even;
        p[at] = odd;
        EXPECT_FALSE(holds(*a, "even")) << at;
        // The whole block is written again with the roles exchanged, which also removes the misfit
        // of the first half.
        for (std::size_t i = 0; i < n; ++i) p[i] = odd;
        p[at] = even;
        EXPECT_FALSE(holds(*a, "odd")) << at;
    }
}

// The pairs lean on the ends of the ranges. INT64_MAX and UINT64_MAX are odd but would round up to
// the even 2^63 and 2^64 as doubles, -128 and INT64_MIN have no positive counterpart in their
// type, and the logical 3 stands for true without being 1. The type arguments are written out
// because the literals are mostly int and would otherwise deduce the wrong T.
TEST_F(ParityTest, LongArraysAreDecidedWhereverTheElementSits) {
    expectParityDecidedAnywhere<double>(hxDOUBLE_CLASS, -kTwo53, kTwo53 - 1);
    expectParityDecidedAnywhere<float>(hxSINGLE_CLASS, kTwo24, -3.0f);
    expectParityDecidedAnywhere<std::uint8_t>(hxLOGICAL_CLASS, 0, 3);
    expectParityDecidedAnywhere<std::int8_t>(hxINT8_CLASS, -128, -1);
    expectParityDecidedAnywhere<std::uint8_t>(hxUINT8_CLASS, 254, 255);
    expectParityDecidedAnywhere<std::int16_t>(hxINT16_CLASS, -32768, 32767);
    expectParityDecidedAnywhere<std::uint16_t>(hxUINT16_CLASS, 0, 65535);
    expectParityDecidedAnywhere<std::int32_t>(hxINT32_CLASS, 2, -7);
    expectParityDecidedAnywhere<std::uint32_t>(hxUINT32_CLASS, 4, 1);
    expectParityDecidedAnywhere<std::int64_t>(hxINT64_CLASS, INT64_MIN, INT64_MAX);
    expectParityDecidedAnywhere<std::uint64_t>(hxUINT64_CLASS, UINT64_C(1) << 63, UINT64_MAX);
}

}  // namespace
