// The element value attributes through the plug-in: every class with a
// loop and those settled by class, the deciding element values, complex,
// sparse, object-like arrays and absent blocks, and long arrays whose
// deciding element sits at the start, middle or end.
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

class ValueTest : public PluginTest {};

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr float kInfF = std::numeric_limits<float>::infinity();
constexpr float kNaNF = std::numeric_limits<float>::quiet_NaN();

// The order is fixed: position k here matches mark k in each expected string of the case table.
// Adding or moving a name means changing every string and the loop bound of 6 in the test.
const char* const kValueAttributes[] = {"integer", "finite", "nonnan", "nonnegative", "positive", "nonzero"};

ArrayPtr doubles(const std::vector<double>& v) { return standin::row(v); }
ArrayPtr singles(const std::vector<float>& v) { return standin::typedRow<float>(hxSINGLE_CLASS, v); }

// The length comes from re alone, so im must have at least as many elements. The array is created
// complex whatever im holds, which is how 1+0i can be tested as complex data with a zero imaginary
// part.
ArrayPtr complexDoubles(const std::vector<double>& re, const std::vector<double>& im) {
    ArrayPtr a = Array::numeric(hxDOUBLE_CLASS, Dims{1, re.size()}, true);
    for (std::size_t i = 0; i < re.size(); ++i) {
        a->real<double>()[i] = re[i];
        a->imag<double>()[i] = im[i];
    }
    return a;
}

// Same rule as for doubles: im must be at least as long as re. The element type float has to go
// with hxSINGLE_CLASS, since the blocks are written through typed pointers.
ArrayPtr complexSingles(const std::vector<float>& re, const std::vector<float>& im) {
    ArrayPtr a = Array::numeric(hxSINGLE_CLASS, Dims{1, re.size()}, true);
    for (std::size_t i = 0; i < re.size(); ++i) {
        a->real<float>()[i] = re[i];
        a->imag<float>()[i] = im[i];
    }
    return a;
}

// Logical bytes as stored: any byte other than 0 is true.
ArrayPtr logicals(const std::vector<std::uint8_t>& bytes) {
    ArrayPtr a = Array::logical(Dims{1, bytes.size()});
    // The bytes are written straight into the block, without turning them into 0 or 1, so a case
    // can store 2 or 255.
    for (std::size_t i = 0; i < bytes.size(); ++i) a->real<std::uint8_t>()[i] = bytes[i];
    return a;
}

// Strips the real block of the array it is given and returns that same array, so a case can build
// and strip in one expression. An imaginary block stays in place: the complex case without a real
// block still fails finite because of its infinite imaginary part.
ArrayPtr withoutReal(ArrayPtr a) {
    a->dropReal();
    return a;
}

// Takes at most three values, as the first column has only three rows. An empty list gives an
// array with nothing stored.
ArrayPtr sparseDouble(const std::vector<double>& stored, bool complex = false) {
    // A 3-by-2 array with the stored elements down the first column.
    std::vector<std::size_t> rows;
    for (std::size_t i = 0; i < stored.size(); ++i) rows.push_back(i);
    // Row indices run 0, 1, 2 down the column. With two stored values the column starts are {0, 2,
    // 2}: the first column owns both and the second is empty.
    ArrayPtr a = Array::sparse(hxDOUBLE_CLASS, 3, 2, complex, rows, {0, stored.size(), stored.size()});
    for (std::size_t i = 0; i < stored.size(); ++i) {
        a->real<double>()[i] = stored[i];
        // NaN would fail integer, finite and nonnan if the imaginary part were read, so a case
        // that passes all six shows that it was not.
        if (complex) a->imag<double>()[i] = kNaN;
    }
    return a;
}

// The array is made by a function, so it is built when the test reaches the case and not while the
// table is being initialised.
struct ValueCase {
    const char* label;
    std::function<ArrayPtr()> make;
    // One mark per attribute of kValueAttributes, in order: + holds, - fails.
    const char* expected;
};

// The sign attributes follow from plain comparisons. NaN < 0 and NaN <= 0 are both false, so NaN
// passes nonnegative and positive, and it passes nonzero because it differs from 0. Negative zero
// equals 0, so it passes nonnegative but fails positive and nonzero. Infinities fail integer as
// well as finite. For [0 0 7] the zeros fail positive, while the single 7 is enough for nonzero,
// giving "++++-+". Empty arrays hold what is asked of every element and fail nonzero, which needs
// one element to be found.
const ValueCase kValueCases[] = {
    // One double element.
    {"double 3", [] { return standin::scalar(3); }, "++++++"},
    {"double 2.5", [] { return standin::scalar(2.5); }, "-+++++"},
    {"double 0", [] { return standin::scalar(0); }, "++++--"},
    {"double -0", [] { return standin::scalar(-0.0); }, "++++--"},
    {"double -2", [] { return standin::scalar(-2); }, "+++--+"},
    {"double +Inf", [] { return standin::scalar(kInf); }, "--++++"},
    {"double -Inf", [] { return standin::scalar(-kInf); }, "--+--+"},
    {"double NaN", [] { return standin::scalar(kNaN); }, "---+++"},
    {"double 2^53", [] { return standin::scalar(9007199254740992.0); }, "++++++"},
    {"double -2^53", [] { return standin::scalar(-9007199254740992.0); }, "+++--+"},
    {"double max", [] { return standin::scalar(std::numeric_limits<double>::max()); }, "++++++"},
    {"double smallest subnormal", [] { return standin::scalar(std::numeric_limits<double>::denorm_min()); }, "-+++++"},
    // Several double elements: nonzero holds when any element is nonzero.
    {"double []", [] { return standin::empty(); }, "+++++-"},
    {"double [0 0 7]", [] { return doubles({0, 0, 7}); }, "++++-+"},
    {"double [0 NaN]", [] { return doubles({0, kNaN}); }, "---+-+"},
    {"double [0 0 0]", [] { return doubles({0, 0, 0}); }, "++++--"},
    {"double [-0 0]", [] { return doubles({-0.0, 0}); }, "++++--"},
    {"double [1 2 -3]", [] { return doubles({1, 2, -3}); }, "+++--+"},
    // Single elements, widened exactly.
    {"single 0.5", [] { return singles({0.5f}); }, "-+++++"},
    {"single 2^24", [] { return singles({16777216.0f}); }, "++++++"},
    {"single 2^24+2", [] { return singles({16777218.0f}); }, "++++++"},
    {"single max", [] { return singles({std::numeric_limits<float>::max()}); }, "++++++"},
    {"single -0", [] { return singles({-0.0f}); }, "++++--"},
    {"single -Inf", [] { return singles({-kInfF}); }, "--+--+"},
    {"single NaN", [] { return singles({kNaNF}); }, "---+++"},
    {"single [0 0]", [] { return singles({0, 0}); }, "++++--"},
    // Complex: four attributes fail unread; finite and nonnan judge both parts.
    {"double 1+2i", [] { return complexDoubles({1}, {2}); }, "-++---"},
    {"double 1+0i", [] { return complexDoubles({1}, {0}); }, "-++---"},
    {"double [1+0i 2+Inf i]", [] { return complexDoubles({1, 2}, {0, kInf}); }, "--+---"},
    {"double [1+0i 2+NaN i]", [] { return complexDoubles({1, 2}, {0, kNaN}); }, "------"},
    {"double [NaN+0i]", [] { return complexDoubles({kNaN}, {0}); }, "------"},
    {"single [1+Inf i]", [] { return complexSingles({1}, {kInfF}); }, "--+---"},
    {"single [1+NaN i]", [] { return complexSingles({1}, {kNaNF}); }, "------"},
    {"int8 complex", [] { return Array::numeric(hxINT8_CLASS, {1, 2}, true); }, "-++---"},
    {"uint64 complex", [] { return Array::numeric(hxUINT64_CLASS, {1, 1}, true); }, "-++---"},
    {"double complex 0-by-0", [] { return Array::numeric(hxDOUBLE_CLASS, {0, 0}, true); }, "-++---"},
    // Logical: only positive and nonzero read the bytes.
    {"logical [1 1]", [] { return logicals({1, 1}); }, "++++++"},
    {"logical [1 0]", [] { return logicals({1, 0}); }, "++++-+"},
    {"logical [0 1]", [] { return logicals({0, 1}); }, "++++-+"},
    {"logical [0 0]", [] { return logicals({0, 0}); }, "++++--"},
    {"logical bytes [2 255]", [] { return logicals({2, 255}); }, "++++++"},
    {"logical []", [] { return Array::logical({0, 0}); }, "+++++-"},
    // Integers, compared in their own width and signedness.
    {"uint8 [0 5]", [] { return standin::typedRow<std::uint8_t>(hxUINT8_CLASS, {0, 5}); }, "++++-+"},
    {"uint8 [255]", [] { return standin::typedRow<std::uint8_t>(hxUINT8_CLASS, {255}); }, "++++++"},
    {"int8 [-1]", [] { return standin::typedRow<std::int8_t>(hxINT8_CLASS, {-1}); }, "+++--+"},
    {"int8 [127 -128]", [] { return standin::typedRow<std::int8_t>(hxINT8_CLASS, {127, -128}); }, "+++--+"},
    {"int16 [0]", [] { return standin::typedRow<std::int16_t>(hxINT16_CLASS, {0}); }, "++++--"},
    {"uint16 [3 0]", [] { return standin::typedRow<std::uint16_t>(hxUINT16_CLASS, {3, 0}); }, "++++-+"},
    {"int32 [min]", [] { return standin::typedRow<std::int32_t>(hxINT32_CLASS, {INT32_MIN}); }, "+++--+"},
    {"uint32 [max]", [] { return standin::typedRow<std::uint32_t>(hxUINT32_CLASS, {UINT32_MAX}); }, "++++++"},
    {"int64 2^32", [] { return standin::typedRow<std::int64_t>(hxINT64_CLASS, {INT64_C(1) << 32}); }, "++++++"},
    {"int64 -2^32", [] { return standin::typedRow<std::int64_t>(hxINT64_CLASS, {-(INT64_C(1) << 32)}); }, "+++--+"},
    {"int64 [0 2^40]", [] { return standin::typedRow<std::int64_t>(hxINT64_CLASS, {0, INT64_C(1) << 40}); }, "++++-+"},
    {"uint64 2^63", [] { return standin::typedRow<std::uint64_t>(hxUINT64_CLASS, {UINT64_C(1) << 63}); }, "++++++"},
    {"uint64 2^63+1", [] { return standin::typedRow<std::uint64_t>(hxUINT64_CLASS, {(UINT64_C(1) << 63) + 1}); }, "++++++"},
    {"int32 []", [] { return Array::numeric(hxINT32_CLASS, {0, 0}); }, "+++++-"},
    // Classes without loops fail all six, empty or not.
    {"char", [] { return standin::text("abc"); }, "------"},
    {"char ''", [] { return standin::text(""); }, "------"},
    {"cell", [] { return Array::cell({1, 2}); }, "------"},
    {"cell {}", [] { return Array::cell({0, 0}); }, "------"},
    {"struct", [] { return Array::structure(); }, "------"},
    // Sparse storage holds every value attribute unread.
    {"sparse [-1 NaN]", [] { return sparseDouble({-1, kNaN}); }, "++++++"},
    {"sparse all zero", [] { return sparseDouble({}); }, "++++++"},
    {"sparse complex", [] { return sparseDouble({0.5}, true); }, "++++++"},
    {"sparse logical", [] { return Array::sparse(hxLOGICAL_CLASS, 2, 2, false, {}, {0, 0, 0}); }, "++++++"},
    // Object-like arrays are judged as the class they resolve to, with the
    // numeric-class flag clear, so imaginary data does not fail them early.
    {"object of double [-1]", [] { return Array::object("widget", standin::scalar(-1)); }, "+++--+"},
    {"object of double 2.5", [] { return Array::object("widget", standin::scalar(2.5)); }, "-+++++"},
    {"object of double 1+2i", [] { return Array::object("widget", complexDoubles({1}, {2})); }, "++++++"},
    {"object of double 1+Inf i", [] { return Array::object("widget", complexDoubles({1}, {kInf})); }, "+-++++"},
    {"object of int8 [0]", [] { return Array::object("widget", standin::typedRow<std::int8_t>(hxINT8_CLASS, {0})); }, "++++--"},
    {"object of logical [1 0]", [] { return Array::object("widget", logicals({1, 0})); }, "++++-+"},
    {"object of char", [] { return Array::object("widget", standin::text("a")); }, "------"},
    // Absent blocks: the every-element loops hold, the any-element loop fails.
    {"double, no block", [] { return withoutReal(doubles({-1, kNaN})); }, "+++++-"},
    {"single, no block", [] { return withoutReal(singles({-1})); }, "+++++-"},
    {"int32, no block", [] { return withoutReal(standin::typedRow<std::int32_t>(hxINT32_CLASS, {-1})); }, "+++++-"},
    {"logical, no block", [] { return withoutReal(logicals({0, 0})); }, "+++++-"},
    {"complex double, no real block", [] { return withoutReal(complexDoubles({0}, {kInf})); }, "--+---"},
};

TEST_F(ValueTest, AnswersForEachClassAndValue) {
    for (const ValueCase& c : kValueCases) {
        // One array serves all six questions, so an attribute check that altered it would show up
        // in the answers after it.
        const ArrayPtr a = c.make();
        // The bound must equal the number of names in kValueAttributes, and each expected string
        // needs that many marks.
        for (std::size_t k = 0; k < 6; ++k) {
            // Any mark other than + is taken as an expected failure.
            const bool expected = c.expected[k] == '+';
            EXPECT_EQ(holds(*a, kValueAttributes[k]), expected) << c.label << ": " << kValueAttributes[k];
        }
    }
}

// A long array of fill with one deciding value at index at.
template <class T>
ArrayPtr longRow(hxClassID cls, std::size_t n, T fill, std::size_t at, T value) {
    // T must be the element type stored for cls, with std::uint8_t for logical, because the block
    // is filled through a T pointer. The index at must be below n.
    ArrayPtr a = cls == hxLOGICAL_CLASS ? Array::logical(Dims{1, n}) : Array::numeric(cls, Dims{1, n});
    T* p = a->real<T>();
    for (std::size_t i = 0; i < n; ++i) p[i] = fill;
    // Written after the fill, which would otherwise overwrite it.
    p[at] = value;
    return a;
}

// Past the loops' read-ahead distance even for 1-byte elements, and no
// whole number of chunks.
constexpr std::size_t kLong = 3001;
// With 3001 elements these are indices 0, 1500 and 3000: the first element, the middle one and the
// very last. The last catches a loop that stops short of the leftover elements after its final
// full chunk.
const std::size_t kPlaces[] = {0, kLong / 2, kLong - 1};

// Checks that one element settles the answer wherever it sits. The caller picks a fill that alone
// gives the opposite of holdsWithValue; otherwise the deciding value would prove nothing.
template <class T>
void expectDecidedAnywhere(hxClassID cls, const char* attribute, T fill, T value, bool holdsWithValue) {
    for (std::size_t at : kPlaces) {
        SCOPED_TRACE(std::string(attribute) + " at " + std::to_string(at));
        EXPECT_EQ(holds(*longRow<T>(cls, kLong, fill, at, value), attribute), holdsWithValue);
    }
    // Passing fill as the value too makes a uniform row, which must give the opposite answer.
    // Without this check, an attribute that gave the same answer for every array would pass the
    // loop above.
    EXPECT_EQ(holds(*longRow<T>(cls, kLong, fill, 0, fill), attribute), !holdsWithValue);
}

// Five of the attributes ask something of every element, so their rows are filled with a passing
// value and one element makes them fail. Nonzero asks for just one element, so its rows are all
// zero and one element makes them hold.
TEST_F(ValueTest, LongArraysAreDecidedWhereverTheElementSits) {
    expectDecidedAnywhere<double>(hxDOUBLE_CLASS, "integer", 4.0, 2.5, false);
    expectDecidedAnywhere<double>(hxDOUBLE_CLASS, "finite", 4.0, -kInf, false);
    expectDecidedAnywhere<double>(hxDOUBLE_CLASS, "nonnan", 4.0, kNaN, false);
    // The value is tiny on purpose. Narrowed to single precision, -1e-300 would become negative
    // zero, which is not below 0, and the row would wrongly pass.
    expectDecidedAnywhere<double>(hxDOUBLE_CLASS, "nonnegative", 4.0, -1e-300, false);
    // Negative zero compares equal to 0, so it is not positive.
    expectDecidedAnywhere<double>(hxDOUBLE_CLASS, "positive", 4.0, -0.0, false);
    // Also below the range of single precision, where it would become 0 and the nonzero element
    // would be lost.
    expectDecidedAnywhere<double>(hxDOUBLE_CLASS, "nonzero", 0.0, 1e-300, true);
    expectDecidedAnywhere<float>(hxSINGLE_CLASS, "integer", 4.0f, 0.5f, false);
    expectDecidedAnywhere<float>(hxSINGLE_CLASS, "finite", 4.0f, kInfF, false);
    expectDecidedAnywhere<float>(hxSINGLE_CLASS, "nonnan", 4.0f, kNaNF, false);
    expectDecidedAnywhere<float>(hxSINGLE_CLASS, "nonnegative", 4.0f, -1.0f, false);
    expectDecidedAnywhere<float>(hxSINGLE_CLASS, "positive", 4.0f, 0.0f, false);
    // A negative element counts as nonzero just as a positive one does.
    expectDecidedAnywhere<float>(hxSINGLE_CLASS, "nonzero", 0.0f, -2.0f, true);
    expectDecidedAnywhere<std::uint8_t>(hxLOGICAL_CLASS, "positive", 1, 0, false);
    // The deciding byte is 2 and not 1, so a loop that compared bytes with 1 or looked only at the
    // lowest bit would miss it.
    expectDecidedAnywhere<std::uint8_t>(hxLOGICAL_CLASS, "nonzero", 0, 2, true);
}

// Runs the long-row checks for one integer class. T must match cls in width and signedness, since
// it sets both the limits used as deciding values and the size of the elements written.
template <class T>
void expectIntegerLoops(hxClassID cls) {
    SCOPED_TRACE(standin::builtinClassName(cls));
    // Zero is the largest value that fails positive, so this tests the boundary itself.
    expectDecidedAnywhere<T>(cls, "positive", T{7}, T{0}, false);
    expectDecidedAnywhere<T>(cls, "nonzero", T{0}, std::numeric_limits<T>::max(), true);
    // The choice has to be made at compile time: T{-1} is a narrowing error for unsigned types, so
    // that branch must not be instantiated for them.
    if constexpr (std::is_signed_v<T>) {
        // The minimum has only its sign bit set. For int8 it is -128, which would read as 128 if
        // compared as unsigned, and the row would then wrongly pass.
        expectDecidedAnywhere<T>(cls, "nonnegative", T{7}, std::numeric_limits<T>::min(), false);
        // Minus one has every bit set and would read as the largest value if taken as unsigned, so
        // a comparison with the wrong signedness shows here as well.
        expectDecidedAnywhere<T>(cls, "positive", T{7}, T{-1}, false);
    } else {
        // Unsigned classes hold nonnegative on their class alone.
        EXPECT_TRUE(holds(*longRow<T>(cls, kLong, T{0}, 0, T{0}), "nonnegative"));
    }
}

// Each call pairs a class with the C++ type of its elements. The class name traced inside the
// helper tells which of the eight failed.
TEST_F(ValueTest, IntegerLoopsForEveryWidth) {
    expectIntegerLoops<std::int8_t>(hxINT8_CLASS);
    expectIntegerLoops<std::uint8_t>(hxUINT8_CLASS);
    expectIntegerLoops<std::int16_t>(hxINT16_CLASS);
    expectIntegerLoops<std::uint16_t>(hxUINT16_CLASS);
    expectIntegerLoops<std::int32_t>(hxINT32_CLASS);
    expectIntegerLoops<std::uint32_t>(hxUINT32_CLASS);
    expectIntegerLoops<std::int64_t>(hxINT64_CLASS);
    expectIntegerLoops<std::uint64_t>(hxUINT64_CLASS);
}

}  // namespace
