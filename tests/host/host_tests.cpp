// The stand-in host's behaviour that the plug-in relies on: the array
// queries, the string copy, sparse records, errors, warnings and the loader.
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "host/hx_messages.h"
#include "support/plugin_call.h"

namespace {

using standin::Array;
using standin::ArrayPtr;
using standin::Dims;
using standin::Message;
using standin::WarningState;

// Any dimension product with a factor of two or more wraps on this value: kMax * 2 leaves kMax -
// 1. It also serves as an index that lies outside every cell built here.
constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();

// Copies the dimensions as the host's own accessors report them, so they can be compared with
// Array::dims(). The pointer belongs to the array, so the copy has to be made while the array is
// alive, and callers may pass a temporary.
Dims dimsOf(const hxArray* a) {
    const std::size_t* d = a->get_dimensions();
    return Dims(d, d + hxGetDimensionCount(a));
}

// Adds nothing to PluginTest but a suite name of its own, under which these tests are reported and
// can be filtered.
class HostTest : public argvet_test::PluginTest {};

// ---- Dimensions ----

TEST_F(HostTest, DimensionsAreNormalisedAsTheHostKeepsThem) {
    // A lone n becomes n-by-n, no dimensions become 0-by-0, and trailing ones are dropped down to
    // two dimensions; a one in the middle stays. The column count is the product of everything
    // after the first dimension: {2, 3, 4, 1} is kept as {2, 3, 4}, with 24 elements and 3 * 4 =
    // 12 columns.
    const struct {
        Dims given;
        Dims kept;
        std::size_t elements;
        std::size_t columns;  // hxGetN
    } cases[] = {
        {{}, {0, 0}, 0, 0},
        {{0}, {0, 0}, 0, 0},
        {{1}, {1, 1}, 1, 1},
        {{4}, {4, 4}, 16, 4},  // as zeros(4)
        {{2, 3}, {2, 3}, 6, 3},
        {{3, 1}, {3, 1}, 3, 1},
        {{1, 1}, {1, 1}, 1, 1},
        {{2, 3, 1}, {2, 3}, 6, 3},
        {{2, 3, 1, 1}, {2, 3}, 6, 3},
        {{1, 1, 1}, {1, 1}, 1, 1},
        {{2, 1, 4}, {2, 1, 4}, 8, 4},
        {{2, 3, 4, 1}, {2, 3, 4}, 24, 12},
        {{2, 1, 1, 5}, {2, 1, 1, 5}, 10, 5},
        {{0, 3, 1}, {0, 3}, 0, 3},
        {{3, 0, 2}, {3, 0, 2}, 0, 0},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(::testing::PrintToString(tc.given));
        // An eight-byte and a one-byte class, because the kept dimensions must not depend on the
        // element width.
        for (hxClassID cls : {hxDOUBLE_CLASS, hxINT8_CLASS}) {
            ArrayPtr a = Array::numeric(cls, tc.given);
            EXPECT_EQ(dimsOf(a->get()), tc.kept);
            EXPECT_EQ(a->dims(), tc.kept);
            EXPECT_EQ(hxGetNumberOfElements(a->get()), tc.elements);
            EXPECT_EQ(hxGetN(a->get()), tc.columns);
            // Emptiness follows the element count, not the column count: {0, 3, 1} is empty and
            // still has three columns.
            EXPECT_EQ(hxIsEmpty(a->get()), tc.elements == 0);
        }
        EXPECT_EQ(dimsOf(Array::logical(tc.given)->get()), tc.kept);
        EXPECT_EQ(dimsOf(Array::cell(tc.given)->get()), tc.kept);
    }
}

// Byte counts that fit a size_t but no allocator can give (AddressSanitizer
// would abort on them) are refused before the allocator is asked.
TEST_F(HostTest, ArraysLargerThanTheMachineThrowBadAlloc) {
    const std::size_t largest = standin::largestAllocation();
    // The sizes below are fractions and multiples of this limit, so they mean something only if
    // the limit itself is sizeable.
    ASSERT_GT(largest, std::size_t{1} << 20);
    // 2^60 slots can still be counted in 64 bits, so the expected refusal is bad_alloc and not the
    // length_error kept for arithmetic that wraps.
    EXPECT_THROW(Array::cell(Dims{std::size_t{1} << 40, std::size_t{1} << 20}), std::bad_alloc);
    // One-byte elements make the data exactly as large as the limit, and that is refused too.
    EXPECT_THROW(Array::numeric(hxUINT8_CLASS, Dims{1, largest}), std::bad_alloc);
    // Each block alone takes 8 * (largest / 16), about half the limit. The real and imaginary
    // blocks have to be added together for this to be refused.
    EXPECT_THROW(Array::numeric(hxDOUBLE_CLASS, Dims{1, largest / 16}, true), std::bad_alloc);
    EXPECT_THROW(Array::logical(Dims{largest, 2}), std::bad_alloc);
}

// length_error means that a count or byte size cannot be held in a size_t, bad_alloc that it can
// be held but not provided. Keeping the two apart shows that the multiplication is checked before
// its result is used.
TEST_F(HostTest, DimensionsThatOverflowThrowLengthError) {
    // A check made on the wrapped product would miss some of these: 2^33 * 2^33 is 2^66, which
    // leaves 0 in 64 bits and would pass for an empty array. In the byte case, kMax / 4 doubles
    // need about twice kMax bytes.
    const Dims cases[] = {
        {kMax, 2},
        {std::size_t{1} << 33, std::size_t{1} << 33},
        {kMax / 4, 1},          // elements fit, bytes do not
        {0, kMax, kMax},        // empty, but the columns would wrap
        {2, 2, kMax},
    };
    for (const Dims& d : cases) {
        SCOPED_TRACE(::testing::PrintToString(d));
        EXPECT_THROW(Array::numeric(hxDOUBLE_CLASS, d), std::length_error);
    }
    // Three column starts are the right number for two columns, so the record is well formed and
    // the element count, kMax * 2, is what fails.
    EXPECT_THROW(Array::sparse(hxDOUBLE_CLASS, kMax, 2, false, {}, {0, 0, 0}), std::length_error);
    // kMax columns need kMax + 1 starts, which wraps to 0 and would agree with the empty list
    // given here. The overflow must therefore be found before the list's length is compared.
    EXPECT_THROW(Array::sparse(hxDOUBLE_CLASS, 1, kMax, false, {}, {}), std::length_error);
    // Fine when nothing overflows, however large the empty side.
    EXPECT_EQ(hxGetN(Array::numeric(hxDOUBLE_CLASS, Dims{0, kMax})->get()), kMax);
    // A count past 32 bits, with room stored for none of it.
    const std::size_t cols = std::size_t{1} << 13;
    // 2^20 rows by 2^13 columns give 2^33 elements. The 8193 zero starts, one more than the
    // columns, describe a matrix in which no column stores anything.
    ArrayPtr huge = Array::sparse(hxDOUBLE_CLASS, std::size_t{1} << 20, cols, false, {}, std::vector<std::size_t>(cols + 1, 0));
    // Cut to 32 bits, 2^33 would read as 0, so a narrow count anywhere on the way shows here.
    EXPECT_EQ(hxGetNumberOfElements(huge->get()), std::size_t{1} << 33);
    EXPECT_EQ(huge->numberOfElements(), std::size_t{1} << 33);
    // Copying and comparing have to work from the stored record: 2^33 doubles written out would
    // take 64 GiB.
    EXPECT_TRUE(huge->clone()->sameAs(*huge));
}

// ---- Classes ----

TEST_F(HostTest, ClassIdentifiersNamesAndNumericFlag) {
    // The stored and the resolved class differ for objects alone: the stored one says object, the
    // resolved one is that of the wrapped array. The numeric flag goes by the stored class, so
    // "mynumber" is not numeric although it wraps a double. Sparse storage changes none of the
    // answers.
    const struct {
        const char* name;
        std::function<ArrayPtr()> make;
        hxClassID stored;
        hxClassID resolved;
        bool numeric;
    } cases[] = {
        {"double", [] { return Array::numeric(hxDOUBLE_CLASS, {1, 1}); }, hxDOUBLE_CLASS, hxDOUBLE_CLASS, true},
        {"single", [] { return Array::numeric(hxSINGLE_CLASS, {1, 1}); }, hxSINGLE_CLASS, hxSINGLE_CLASS, true},
        {"int8", [] { return Array::numeric(hxINT8_CLASS, {1, 1}); }, hxINT8_CLASS, hxINT8_CLASS, true},
        {"uint8", [] { return Array::numeric(hxUINT8_CLASS, {1, 1}); }, hxUINT8_CLASS, hxUINT8_CLASS, true},
        {"int16", [] { return Array::numeric(hxINT16_CLASS, {1, 1}); }, hxINT16_CLASS, hxINT16_CLASS, true},
        {"uint16", [] { return Array::numeric(hxUINT16_CLASS, {1, 1}); }, hxUINT16_CLASS, hxUINT16_CLASS, true},
        {"int32", [] { return Array::numeric(hxINT32_CLASS, {1, 1}); }, hxINT32_CLASS, hxINT32_CLASS, true},
        {"uint32", [] { return Array::numeric(hxUINT32_CLASS, {1, 1}); }, hxUINT32_CLASS, hxUINT32_CLASS, true},
        {"int64", [] { return Array::numeric(hxINT64_CLASS, {1, 1}); }, hxINT64_CLASS, hxINT64_CLASS, true},
        {"uint64", [] { return Array::numeric(hxUINT64_CLASS, {0, 0}, true); }, hxUINT64_CLASS, hxUINT64_CLASS, true},
        {"logical", [] { return standin::boolean(true); }, hxLOGICAL_CLASS, hxLOGICAL_CLASS, false},
        {"char", [] { return standin::text("ab"); }, hxCHAR_CLASS, hxCHAR_CLASS, false},
        {"cell", [] { return Array::cell({1, 2}); }, hxCELL_CLASS, hxCELL_CLASS, false},
        {"struct", [] { return Array::structure(); }, hxSTRUCT_CLASS, hxSTRUCT_CLASS, false},
        {"double", [] { return Array::sparse(hxDOUBLE_CLASS, 2, 2, false, {}, {0, 0, 0}); }, hxDOUBLE_CLASS,
         hxDOUBLE_CLASS, true},
        {"logical", [] { return Array::sparse(hxLOGICAL_CLASS, 2, 2, false, {}, {0, 0, 0}); }, hxLOGICAL_CLASS,
         hxLOGICAL_CLASS, false},
        {"mynumber", [] { return Array::object("mynumber", standin::scalar(3)); }, hxOBJECT_CLASS, hxDOUBLE_CLASS,
         false},
        {"mytext", [] { return Array::object("mytext", standin::text("abc")); }, hxOBJECT_CLASS, hxCHAR_CLASS, false},
        {"mylist", [] { return Array::object("mylist", Array::cell({0, 0})); }, hxOBJECT_CLASS, hxCELL_CLASS, false},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        ArrayPtr a = tc.make();
        EXPECT_STREQ(hxGetClassName(a->get()), tc.name);
        EXPECT_EQ(hxGetStoredClassIdentifier(a->get()), tc.stored);
        EXPECT_EQ(hxGetClassIdentifier(a->get()), tc.resolved);
        EXPECT_EQ(hxHasNumericClass(a->get()), tc.numeric);
        // The C++ methods must agree with the host functions above, since tests use both views of
        // the same array.
        EXPECT_EQ(a->storedClassId(), tc.stored);
        EXPECT_EQ(a->classId(), tc.resolved);
    }
    // The numeric factory refuses classes that hold no numbers, and an object must have something
    // to wrap.
    EXPECT_THROW(Array::numeric(hxCHAR_CLASS, {1, 1}), std::invalid_argument);
    EXPECT_THROW(Array::numeric(hxCELL_CLASS, {1, 1}), std::invalid_argument);
    EXPECT_THROW(Array::object("nothing", nullptr), std::invalid_argument);
}

// An object changes the stored class and the name, while element count, values and cell entries
// are reached through it as if the wrapped array had been passed.
TEST_F(HostTest, ObjectKeepsWhatItWraps) {
    ArrayPtr inner = standin::doubles({2, 2}, {1, 2, 3, 4});
    ArrayPtr o = Array::object("mymatrix", std::move(inner));
    // Identifiers above hxFUNCTION_CLASS mark a stored class that is not built in; the next call
    // then gives the class of what is wrapped.
    EXPECT_GT(hxGetStoredClassIdentifier(o->get()), hxFUNCTION_CLASS);
    EXPECT_EQ(o->get()->_get_class_id_non_trivial(), hxDOUBLE_CLASS);
    EXPECT_EQ(hxGetNumberOfElements(o->get()), 4u);
    // The scalar of a larger array is its first element, here 1 out of four.
    EXPECT_EQ(hxGetScalar(o->get()), 1.0);
    ASSERT_NE(hxGetRealValues(o->get()), nullptr);
    EXPECT_EQ(static_cast<const double*>(hxGetRealValues(o->get()))[3], 4.0);
    // A wrapped cell still hands out its entries.
    ArrayPtr list = Array::object("mylist", standin::textCell({"a", "b"}));
    EXPECT_NE(hxGetCellEntry(list->get(), 1), nullptr);
}

// ---- String copy ----

std::string copied(const Array& a, std::size_t capacity, int* status) {
    std::vector<char> buffer(capacity + 1, 'x');  // one guard byte past the capacity
    *status = hxGetString_730(a.get(), buffer.data(), capacity);
    EXPECT_EQ(buffer[capacity], 'x') << "wrote past the capacity";
    // The scan is bounded by the capacity. A copy that left out the terminator comes back capacity
    // characters long and fails the comparison, and the guard byte is never taken for text.
    return std::string(buffer.data(), ::strnlen(buffer.data(), capacity));
}

TEST_F(HostTest, StringCopyOfCharArrays) {
    // The capacity counts the terminator: six characters fit into 7 with status 0, seven are cut
    // to six with status 1. Rows are read column by column after padding with blanks, so "abc"
    // over "d" gives a, d, b, blank, c, blank. The cut applies to that order: "abc" over "def"
    // reads "adbecf" and is cut to "adb" at capacity 4.
    const struct {
        const char* name;
        std::function<ArrayPtr()> make;
        std::size_t capacity;
        std::string text;
        int status;
    } cases[] = {
        {"row", [] { return standin::text("abc"); }, 64, "abc", 0},
        {"exact fit", [] { return standin::text("abcdef"); }, 7, "abcdef", 0},
        {"one over", [] { return standin::text("abcdefg"); }, 7, "abcdef", 1},
        {"cut", [] { return standin::text("abcdef"); }, 4, "abc", 1},
        {"room for the terminator only", [] { return standin::text("abc"); }, 1, "", 1},
        {"empty", [] { return standin::text(""); }, 64, "", 0},
        {"1x0", [] { return Array::chars(Dims{1, 0}, ""); }, 64, "", 0},
        {"column-major rows", [] { return Array::charRows({"ab", "cd"}); }, 64, "acbd", 0},
        {"rows padded", [] { return Array::charRows({"abc", "d"}); }, 64, "adb c ", 0},
        {"rows cut", [] { return Array::charRows({"abc", "def"}); }, 4, "adb", 1},
        {"3-D", [] { return Array::chars(Dims{1, 2, 2}, "wxyz"); }, 64, "wxyz", 0},
        {"long", [] { return standin::text(std::string(100, 'q')); }, 65, std::string(64, 'q'), 1},
        // Each length the copy handles its own way: short texts in words.
        {"eight", [] { return standin::text("abcdefgh"); }, 64, "abcdefgh", 0},
        {"sixteen", [] { return standin::text("abcdefghijklmnop"); }, 64, "abcdefghijklmnop", 0},
        {"seventeen", [] { return standin::text("abcdefghijklmnopq"); }, 64, "abcdefghijklmnopq", 0},
        {"cut to eleven", [] { return standin::text("nonnegativeness"); }, 12, "nonnegative", 1},
        {"percent kept", [] { return standin::text("a%sb"); }, 64, "a%sb", 0},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        ArrayPtr a = tc.make();
        // Filled in by the call below, so it is compared in a statement of its own; -1 is neither
        // of the two expected results.
        int status = -1;
        EXPECT_EQ(copied(*a, tc.capacity, &status), tc.text);
        EXPECT_EQ(status, tc.status);
    }
}

TEST_F(HostTest, StringCopyOfOtherArraysFollowsTheCopyMode) {
    // None of these is stored as a character array, though some come close: uint8 elements holding
    // character codes, a cell with text in it and an object wrapping text.
    std::vector<ArrayPtr> others;
    others.push_back(standin::scalar(65));
    others.push_back(standin::typedRow<std::uint8_t>(hxUINT8_CLASS, {'a', 'b'}));
    others.push_back(standin::textCell({"abc"}));
    others.push_back(Array::structure());
    others.push_back(Array::object("mytext", standin::text("abc")));  // stored id is not char
    for (const ArrayPtr& a : others) {
        SCOPED_TRACE(a->className());
        char buffer[8];
        // Filled with a byte that neither mode writes, so what is found afterwards must come from
        // the copy.
        std::memset(buffer, 'x', sizeof buffer);
        standin::setStringCopyMode(standin::StringCopyMode::Standard);
        EXPECT_EQ(hxGetString_730(a->get(), buffer, sizeof buffer), 1);
        EXPECT_EQ(buffer[0], '\0');
        standin::setStringCopyMode(standin::StringCopyMode::Poison);
        // In this mode the whole buffer is filled with 0xA5 and gets no terminator, so reading it
        // as text would run past its end. This is the behaviour copyName guards against by writing
        // its own terminator for anything that is not text.
        EXPECT_EQ(hxGetString_730(a->get(), buffer, sizeof buffer), 1);
        for (char ch : buffer) EXPECT_EQ(static_cast<unsigned char>(ch), 0xA5u);
    }
    // A missing cell slot reads as no char array, not as a crash.
    char buffer[4] = {'x', 'x', 'x', 'x'};
    // The loop above ends in poison mode, so the mode has to be set back before an empty text can
    // be expected.
    standin::setStringCopyMode(standin::StringCopyMode::Standard);
    EXPECT_EQ(hxGetString_730(nullptr, buffer, sizeof buffer), 1);
    EXPECT_EQ(buffer[0], '\0');
    // No room at all: nothing is written.
    EXPECT_EQ(hxGetString_730(standin::text("a")->get(), buffer, 0), 1);
}

// ---- Cells ----

TEST_F(HostTest, CellEntriesAndEmptySlots) {
    // Slots are numbered from zero in one linear order whatever the shape, so a 2-by-2 cell has
    // slots 0 to 3. Slots 0 and 2 stay unset.
    ArrayPtr c = Array::cell({2, 2});
    c->setCell(1, standin::text("b"));
    c->setCell(3, standin::scalar(4));
    const hxArray* h = c->get();
    EXPECT_EQ(hxGetCellEntry(h, 0), nullptr);
    ASSERT_NE(hxGetCellEntry(h, 1), nullptr);
    EXPECT_EQ(hxGetClassIdentifier(hxGetCellEntry(h, 1)), hxCHAR_CLASS);
    EXPECT_EQ(hxGetCellEntry(h, 2), nullptr);
    EXPECT_EQ(hxGetScalar(hxGetCellEntry(h, 3)), 4.0);
    // Reading one past the last slot, far past it, or from an array that is not a cell gives null,
    // the same answer as an unset slot. A caller cannot tell these cases apart by the result.
    EXPECT_EQ(hxGetCellEntry(h, 4), nullptr);
    EXPECT_EQ(hxGetCellEntry(h, kMax), nullptr);
    EXPECT_EQ(hxGetCellEntry(standin::scalar(1)->get(), 0), nullptr);
    EXPECT_EQ(c->cellEntry(0), nullptr);
    // Writing is stricter than reading: the same index that read as null throws here.
    EXPECT_THROW(c->setCell(4, standin::scalar(1)), std::out_of_range);
    // A row built from no entries is 0-by-0, not 1-by-0.
    ArrayPtr none = standin::cellRow({});
    EXPECT_EQ(dimsOf(none->get()), (Dims{0, 0}));
    EXPECT_EQ(hxGetCellEntry(none->get(), 0), nullptr);
}

// ---- Element data ----

TEST_F(HostTest, ScalarOfEveryClass) {
    // The integer values sit where a wrong width or sign would show: 4000000000 read as signed
    // 32-bit would be negative, and so would 2^63 read as signed 64-bit. Both 64-bit values are
    // powers of two in size, so a double holds them exactly. With several elements the first one
    // counts, and with none the answer is 0.
    const struct {
        const char* name;
        std::function<ArrayPtr()> make;
        double value;
    } cases[] = {
        {"double", [] { return standin::scalar(-2.5); }, -2.5},
        {"single", [] { return standin::typedRow<float>(hxSINGLE_CLASS, {0.5f, 9}); }, 0.5},
        {"int8", [] { return standin::typedRow<std::int8_t>(hxINT8_CLASS, {-128}); }, -128},
        {"uint8", [] { return standin::typedRow<std::uint8_t>(hxUINT8_CLASS, {255}); }, 255},
        {"int16", [] { return standin::typedRow<std::int16_t>(hxINT16_CLASS, {-32768}); }, -32768},
        {"uint16", [] { return standin::typedRow<std::uint16_t>(hxUINT16_CLASS, {65535}); }, 65535},
        {"int32", [] { return standin::typedRow<std::int32_t>(hxINT32_CLASS, {-7}); }, -7},
        {"uint32", [] { return standin::typedRow<std::uint32_t>(hxUINT32_CLASS, {4000000000u}); }, 4e9},
        {"int64", [] { return standin::typedRow<std::int64_t>(hxINT64_CLASS, {-(std::int64_t{1} << 62)}); },
         -4611686018427387904.0},
        {"uint64", [] { return standin::typedRow<std::uint64_t>(hxUINT64_CLASS, {std::uint64_t{1} << 63}); },
         9223372036854775808.0},
        {"logical", [] { return standin::boolean(true); }, 1},
        {"char", [] { return standin::text("A"); }, 65},
        {"empty", [] { return standin::empty(); }, 0},
        {"no real block", [] {
             ArrayPtr a = standin::scalar(5);
             // With its block gone the array has no stored value to give, so 0 is expected and not
             // the 5 it was made with.
             a->dropReal();
             return a;
         }, 0},
        {"complex takes the real part", [] {
             ArrayPtr a = Array::numeric(hxDOUBLE_CLASS, {1, 1}, true);
             // Parts of 3 and 4 tell the possible answers apart: the real part is 3, the imaginary
             // part 4 and the magnitude 5.
             a->real<double>()[0] = 3;
             a->imag<double>()[0] = 4;
             return a;
         }, 3},
        {"object", [] { return Array::object("mynumber", standin::scalar(6)); }, 6},
        {"sparse 1x1", [] {
             // The factory takes the structure alone: one entry in row 0, with column starts 0 and
             // 1. Its value is written afterwards. The case that follows stores no entry, and its
             // single element reads as 0.
             ArrayPtr a = Array::sparse(hxDOUBLE_CLASS, 1, 1, false, {0}, {0, 1});
             a->real<double>()[0] = 8;
             return a;
         }, 8},
        {"sparse 1x1 zero", [] { return Array::sparse(hxDOUBLE_CLASS, 1, 1, false, {}, {0, 0}); }, 0},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        EXPECT_EQ(hxGetScalar(tc.make()->get()), tc.value);
    }
}

// A null block carries meaning for the plug-in: no imaginary block means a real array, and no
// logical block means that the class is not logical or that there is nothing stored.
TEST_F(HostTest, BlocksPresentOrNull) {
    ArrayPtr real = standin::row({1, 2});
    EXPECT_NE(hxGetRealValues(real->get()), nullptr);
    EXPECT_EQ(hxGetImagValues(real->get()), nullptr);
    EXPECT_EQ(hxGetLogicals(real->get()), nullptr);
    // Being complex cannot be told from the data of a 0-by-3 array, so the imaginary pointer has
    // to be non-null even with no elements behind it.
    ArrayPtr complexEmpty = Array::numeric(hxSINGLE_CLASS, {0, 3}, true);
    EXPECT_NE(hxGetImagValues(complexEmpty->get()), nullptr) << "an empty complex array is still complex";
    EXPECT_NE(hxGetImagValues(complexEmpty->clone()->get()), nullptr) << "and so is its copy";
    ArrayPtr flags = Array::logical({1, 3});
    ASSERT_NE(hxGetLogicals(flags->get()), nullptr);
    // Logical data is the real block under another type, so both accessors give the same address.
    EXPECT_EQ(static_cast<const void*>(hxGetLogicals(flags->get())), hxGetRealValues(flags->get()));
    ArrayPtr dropped = standin::row({1, 2});
    dropped->dropReal();
    EXPECT_EQ(hxGetRealValues(dropped->get()), nullptr);
    // Unlike the imaginary block of an empty complex array, the logical block of an empty array is
    // null.
    EXPECT_EQ(hxGetLogicals(Array::logical({0, 0})->get()), nullptr);
}

// ---- Sparse ----

TEST_F(HostTest, SparseHoldsOnlyTheStoredNonzeros) {
    // 3x4:  [0 0 5 0; 0 0 0 0; 7 0 0 0] with a second one in column 2.
    ArrayPtr a = Array::sparse(hxDOUBLE_CLASS, 3, 4, true, {0, 2, 1}, {0, 2, 2, 3, 3});
    EXPECT_TRUE(hxHasSparseStorage(a->get()));
    EXPECT_EQ(hxGetNumberOfElements(a->get()), 12u);
    EXPECT_EQ(hxGetN(a->get()), 4u);
    EXPECT_EQ(dimsOf(a->get()), (Dims{3, 4}));
    // The starts {0, 2, 2, 3, 3} give column j the entries from start j up to start j + 1: rows 0
    // and 2 in column 0, nothing in column 1, row 1 in column 2, nothing in column 3. The last
    // start equals the stored count.
    EXPECT_EQ(a->storedCount(), 3u);
    EXPECT_NE(hxGetRealValues(a->get()), nullptr);
    EXPECT_NE(hxGetImagValues(a->get()), nullptr);
    EXPECT_TRUE(hxHasNumericClass(a->get()));

    // Five columns need six starts, even when all of them are zero.
    ArrayPtr none = Array::sparse(hxLOGICAL_CLASS, 5, 5, false, {}, {0, 0, 0, 0, 0, 0});
    EXPECT_EQ(hxGetNumberOfElements(none->get()), 25u);
    EXPECT_EQ(none->storedCount(), 0u);
    // All 25 elements are zero and none is stored, so there is no block to point to. Code that
    // walks sparse data must go by the stored count and not by the element count.
    EXPECT_EQ(hxGetLogicals(none->get()), nullptr);
    // Emptiness depends on the dimensions, not on how many entries are stored.
    EXPECT_FALSE(hxIsEmpty(none->get()));
    EXPECT_FALSE(hxHasSparseStorage(standin::scalar(0)->get()));
}

TEST_F(HostTest, MalformedSparseRecordsThrowInvalidArgument) {
    using Index = std::vector<std::size_t>;
    // The rules these records break: the class is double or logical, and a logical one is not
    // complex; there is one start more than there are columns; starts begin at 0, do not fall and
    // end at the entry count; within a column, row indices rise strictly and stay below the row
    // count. With starts {0, 5, 2} and two entries, walking column 0 would read entries 2 to 4, so
    // the starts must be checked before they are followed.
    const struct {
        const char* name;
        hxClassID cls;
        bool complex;
        std::size_t rows, cols;
        Index rowIndex, colStart;
    } cases[] = {
        {"not double or logical", hxINT8_CLASS, false, 2, 2, {}, {0, 0, 0}},
        {"complex logical", hxLOGICAL_CLASS, true, 2, 2, {}, {0, 0, 0}},
        {"too few column starts", hxDOUBLE_CLASS, false, 2, 2, {}, {0, 0}},
        {"too many column starts", hxDOUBLE_CLASS, false, 2, 2, {}, {0, 0, 0, 0}},
        {"no column starts", hxDOUBLE_CLASS, false, 0, 0, {}, {}},
        {"first start not zero", hxDOUBLE_CLASS, false, 2, 2, {0}, {1, 1, 1}},
        {"last start not the count", hxDOUBLE_CLASS, false, 2, 2, {0, 1}, {0, 1, 1}},
        {"starts decrease", hxDOUBLE_CLASS, false, 2, 3, {0, 1}, {0, 2, 1, 2}},
        {"a middle start past the end", hxDOUBLE_CLASS, false, 9, 2, {0, 1}, {0, 5, 2}},
        {"row index at the row count", hxDOUBLE_CLASS, false, 2, 1, {2}, {0, 1}},
        {"row index repeated", hxDOUBLE_CLASS, false, 3, 1, {1, 1}, {0, 2}},
        {"row index falling", hxDOUBLE_CLASS, false, 3, 1, {2, 0}, {0, 2}},
        {"row index in an empty matrix", hxDOUBLE_CLASS, false, 0, 1, {0}, {0, 1}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        EXPECT_THROW(Array::sparse(tc.cls, tc.rows, tc.cols, tc.complex, tc.rowIndex, tc.colStart),
                     std::invalid_argument);
    }
}

// ---- Copies and comparison ----

TEST_F(HostTest, CloneIsSameAndChangesShow) {
    // Slot 1 stays unset, so copying and comparing also meet a null entry.
    ArrayPtr c = Array::cell({1, 3});
    c->setCell(0, standin::doubles({2, 1}, {1, 2}));
    c->setCell(2, Array::object("mytext", standin::text("ab")));
    ArrayPtr copy = c->clone();
    EXPECT_TRUE(copy->sameAs(*c));
    // The cell itself is a new array, even though its entries are shared.
    EXPECT_NE(copy->get(), c->get());
    EXPECT_EQ(copy->cellEntry(0), c->cellEntry(0)) << "a copy shares the entries until one is written";

    const struct {
        const char* name;
        std::function<void(Array&)> change;
    } changes[] = {
        {"element", [](Array& a) {
             // The entry is still shared with the original cell, so writing through this handle
             // gives it a copy first. Written in place, the change would appear in both cells and
             // they would compare equal.
             ArrayPtr e = a.takeCell(0);
             e->real<double>()[1] = 3;
             a.setCell(0, std::move(e));
         }},
        {"slot filled", [](Array& a) { a.setCell(1, standin::empty()); }},
        {"slot emptied", [](Array& a) { a.setCell(0, nullptr); }},
        {"entry replaced by its inner", [](Array& a) { a.setCell(2, standin::text("ab")); }},
    };
    for (const auto& tc : changes) {
        SCOPED_TRACE(tc.name);
        // A fresh copy for each case, so that one change cannot hide or cause the difference
        // expected of the next.
        ArrayPtr changed = c->clone();
        tc.change(*changed);
        // Compared both ways round, because a difference must not depend on which side is asked.
        EXPECT_FALSE(changed->sameAs(*c));
        EXPECT_FALSE(c->sameAs(*changed));
    }

    // Equal values are not enough: the class, the shape and whether the array is complex count as
    // well.
    EXPECT_FALSE(standin::scalar(1)->sameAs(*standin::typedRow<std::int64_t>(hxINT64_CLASS, {1})));
    EXPECT_FALSE(standin::row({1, 2})->sameAs(*standin::doubles({2, 1}, {1, 2})));
    EXPECT_FALSE(standin::scalar(0)->sameAs(*Array::numeric(hxDOUBLE_CLASS, {1, 1}, true)));
    ArrayPtr s = Array::sparse(hxDOUBLE_CLASS, 2, 2, false, {1}, {0, 1, 1});
    EXPECT_TRUE(s->clone()->sameAs(*s));
    // The same number of entries in the same column, but in row 0 instead of row 1.
    EXPECT_FALSE(s->sameAs(*Array::sparse(hxDOUBLE_CLASS, 2, 2, false, {0}, {0, 1, 1})));
}

// ---- Shared storage ----

TEST_F(HostTest, SharedStorageIsCopiedOnceWhenWritten) {
    ArrayPtr x = standin::row({1, 2, 3});
    // The counter runs on across the whole process, so copies are measured against its value here.
    const std::size_t before = Array::detachCount();
    // Copying a handle shares the array. The copy is put off until a shared handle is used for
    // writing, and since access through a non-const handle may count as a write, reads in this
    // test go through std::as_const.
    ArrayPtr y = x;
    EXPECT_EQ(y.get(), x.get());
    EXPECT_TRUE(x.isShared());
    EXPECT_EQ(std::as_const(y)->numberOfElements(), 3u) << "const access reads where it lies";
    EXPECT_EQ(Array::detachCount(), before);
    y->real<double>()[0] = 9;
    EXPECT_NE(y.get(), x.get());
    EXPECT_EQ(Array::detachCount(), before + 1);
    EXPECT_EQ(std::as_const(x)->real<double>()[0], 1) << "the write does not show through the other name";
    EXPECT_FALSE(x.isShared());
    EXPECT_FALSE(y.isShared());
    y->real<double>()[1] = 8;
    EXPECT_EQ(Array::detachCount(), before + 1) << "an unshared value is written where it lies";

    // Growth after sharing copies once, then grows in place.
    ArrayPtr z = x;
    // Growing takes the handle and not the array, because a shared one has to be replaced: z ends
    // up with a new array of four elements while x keeps its three.
    ASSERT_TRUE(Array::grow(z, {1, 4}));
    EXPECT_EQ(Array::detachCount(), before + 2);
    EXPECT_EQ(x->numberOfElements(), 3u);
    EXPECT_EQ(z->numberOfElements(), 4u);
    ASSERT_TRUE(Array::grow(z, {1, 5}));
    EXPECT_EQ(Array::detachCount(), before + 2);

    // An entry shared by two cells is copied when one of them changes it.
    ArrayPtr c = standin::cellRow({x});
    EXPECT_EQ(c->cellEntry(0), x.get());
    // The new cell shares its entry with c, and x names the same array, so three holders depend on
    // the write below making a copy.
    ArrayPtr d = std::as_const(c)->clone();
    ArrayPtr e = d->takeCell(0);
    e->real<double>()[2] = 7;
    // Taking an entry out leaves its slot empty, so the changed one has to be put back.
    d->setCell(0, std::move(e));
    EXPECT_EQ(std::as_const(x)->real<double>()[2], 3);
    EXPECT_EQ(std::as_const(c)->cellEntry(0)->real<double>()[2], 3);
    EXPECT_EQ(std::as_const(d)->cellEntry(0)->real<double>()[2], 7);
}

// The count is an array's own elements plus those of its entries, all the way down. An entry is
// counted once for every slot that holds it, even if the slots share one array.
TEST_F(HostTest, HeldElementsFollowTheEntries) {
    ArrayPtr x = standin::row({1, 2, 3});
    ArrayPtr c = standin::cellRow({x, x, nullptr});
    // Three slots of its own and three elements for each of the two uses of x: 3 + 3 + 3 = 9. The
    // null slot adds nothing beyond itself.
    EXPECT_EQ(c->heldElements(), 9u);
    ArrayPtr s = Array::structArray({1, 1}, {"a"});
    s->setField(0, 0, c);
    // One slot of its own and the nine of the cell inside it.
    EXPECT_EQ(s->heldElements(), 10u);
    (void)s->takeField(0, 0);
    EXPECT_EQ(s->heldElements(), 1u);
    c->setCell(1, nullptr);
    // The emptied slot still counts while its entry's three elements are gone: 3 + 3 = 6.
    EXPECT_EQ(c->heldElements(), 6u);
    EXPECT_EQ(c->clone()->heldElements(), 6u);
}

TEST_F(HostTest, DeepChainsOfEntriesAreFreedAndComparedWithoutRecursion) {
    // Deeper than the C++ stack takes with a frame per level, under the sanitizers too.
    constexpr std::size_t kDepth = 200000;
    // Each round moves the cell built so far into a new one-slot cell, so no level is shared. The
    // innermost is 0-by-0 and counts nothing, which makes the held elements equal the depth.
    const auto chain = [] {
        ArrayPtr c = Array::cell({0, 0});
        for (std::size_t i = 0; i < kDepth; ++i) c = standin::cellRow({std::move(c)});
        return c;
    };
    ArrayPtr c = chain();
    EXPECT_EQ(c->heldElements(), kDepth);
    // The second chain is a temporary built separately, so the comparison cannot stop early at a
    // shared entry, and freeing it covers the same depth again.
    EXPECT_TRUE(c->sameAs(*chain()));
    c.reset();
}

// ---- Struct arrays ----

TEST_F(HostTest, StructArraysHoldASlotPerElementAndField) {
    // Six elements with two fields each make twelve slots. They are addressed by element and then
    // by field, both from zero.
    ArrayPtr s = Array::structArray({1, 2, 3}, {"a", "bc"});
    EXPECT_STREQ(hxGetClassName(s->get()), "struct");
    EXPECT_EQ(hxGetClassIdentifier(s->get()), hxSTRUCT_CLASS);
    EXPECT_EQ(dimsOf(s->get()), (Dims{1, 2, 3}));
    EXPECT_EQ(hxGetNumberOfElements(s->get()), 6u);
    EXPECT_FALSE(hxHasNumericClass(s->get()));
    EXPECT_EQ(hxGetCellEntry(s->get(), 0), nullptr);  // fields are not cell entries
    ASSERT_EQ(s->fieldCount(), 2u);
    EXPECT_EQ(s->fieldName(1), "bc");
    EXPECT_EQ(s->fieldIndex("bc"), 1u);
    // An unknown name gives the field count, one past the last index. "b" is a prefix of "bc" and
    // must not be taken for it.
    EXPECT_EQ(s->fieldIndex("b"), 2u);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(s->fieldEntry(i, 1), nullptr);
    s->setField(5, 1, standin::text("x"));
    s->setField(0, 0, standin::scalar(1));
    ASSERT_NE(s->fieldEntry(5, 1), nullptr);
    EXPECT_EQ(s->fieldEntry(5, 0), nullptr);
    // Taking a field hands over its entry and leaves the slot empty, as takeCell does for cells.
    ArrayPtr taken = s->takeField(5, 1);
    EXPECT_EQ(taken->className(), "char");
    EXPECT_EQ(s->fieldEntry(5, 1), nullptr);
    // Six elements have indices 0 to 5. An index out of range throws for fields on reading as well
    // as on writing, where reading a cell gives null. A cell has no fields at all, so even field 0
    // is out of range there.
    EXPECT_THROW(s->setField(6, 0, nullptr), std::out_of_range);
    EXPECT_THROW(s->fieldEntry(0, 2), std::out_of_range);
    EXPECT_THROW(Array::cell({1, 1})->setField(0, 0, nullptr), std::out_of_range);
    // Field names must be unique and not empty, since fields are looked up by name.
    EXPECT_THROW(Array::structArray({1, 1}, {"a", "a"}), std::invalid_argument);
    EXPECT_THROW(Array::structArray({1, 1}, {""}), std::invalid_argument);
    EXPECT_THROW(Array::structArray({kMax / 2, 4}, {"a"}), std::length_error);
    EXPECT_EQ(Array::structure()->fieldCount(), 0u);
    EXPECT_EQ(Array::structArray({0, 3}, {"a"})->numberOfElements(), 0u);
    // An object around a struct keeps its fields and the name it is given.
    ArrayPtr o = Array::object("myrecord", Array::structArray({1, 1}, {"a"}));
    EXPECT_EQ(o->className(), "myrecord");
    EXPECT_EQ(o->fieldName(0), "a");

    ArrayPtr c = Array::cell({1, 1});
    c->setCell(0, standin::scalar(2));
    EXPECT_EQ(c->takeCell(0)->numberOfElements(), 1u);
    EXPECT_EQ(c->cellEntry(0), nullptr);
}

TEST_F(HostTest, StructCloneAndComparisonCoverFields) {
    ArrayPtr s = Array::structArray({1, 2}, {"a", "b"});
    s->setField(0, 0, standin::row({1, 2}));
    s->setField(1, 1, standin::textCell({"x"}));
    ArrayPtr copy = s->clone();
    EXPECT_TRUE(copy->sameAs(*s));
    // The copy shares its entries with the original, as cells do.
    EXPECT_EQ(copy->fieldEntry(0, 0), s->fieldEntry(0, 0));
    // Each maker is called while the original is alive, as the first three clone it through a
    // captured reference. An unset slot differs from one holding an empty array, and both the
    // names and the order of the fields count.
    const struct {
        const char* name;
        std::function<ArrayPtr()> make;
    } changes[] = {
        {"a field's element", [&] {
             ArrayPtr c = s->clone();
             ArrayPtr e = c->takeField(0, 0);
             // The entry is shared with the original, so this write copies it and leaves the
             // original as the value to compare against.
             e->real<double>()[1] = 3;
             c->setField(0, 0, std::move(e));
             return c;
         }},
        {"a slot emptied", [&] {
             ArrayPtr c = s->clone();
             c->setField(1, 1, nullptr);
             return c;
         }},
        {"a slot filled", [&] {
             ArrayPtr c = s->clone();
             c->setField(1, 0, standin::empty());
             return c;
         }},
        {"the fields in another order", [] { return Array::structArray({1, 2}, {"b", "a"}); }},
        {"a field renamed", [] { return Array::structArray({1, 2}, {"a", "c"}); }},
        {"no fields", [] { return Array::structArray({1, 2}, {}); }},
    };
    for (const auto& tc : changes) {
        SCOPED_TRACE(tc.name);
        ArrayPtr changed = tc.make();
        EXPECT_FALSE(changed->sameAs(*s));
        EXPECT_FALSE(s->sameAs(*changed));
    }
}

// ---- Errors and warnings ----

TEST_F(HostTest, RunGuardedCatchesWhatTheHostRaises) {
    // The "%d" inside the argument must survive: formatting is applied once, to the format itself,
    // and not again to what was put in.
    auto error = standin::runGuarded([] { hxErrMsgIdAndTxt("a:b:c", "%s has %d", "x%d", 3); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->identifier, "a:b:c");
    EXPECT_EQ(error->message, "x%d has 3");

    // An ordinary C++ exception that escapes a plug-in is reported under one general identifier,
    // with its own text kept in the message.
    error = standin::runGuarded([] { throw std::runtime_error("boom"); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->identifier, "hxhost:plugin:exception");
    EXPECT_NE(error->message.find("boom"), std::string::npos);

    // A thrown int has no text to quote, but it must still be caught and reported under the same
    // identifier.
    error = standin::runGuarded([] { throw 42; });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->identifier, "hxhost:plugin:exception");

    EXPECT_FALSE(standin::runGuarded([] {}).has_value());
}

TEST_F(HostTest, IdentifiersAreTakenAsPassed) {
    // A percent sequence, a control byte and a byte that is not valid UTF-8. An identifier is
    // neither a format nor checked text, so all of it has to come back unchanged.
    const std::string odd = "tarvex:%s:\x01 \xff";
    auto error = standin::runGuarded([&] { hxErrMsgIdAndTxt(odd.c_str(), "%s", "t"); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->identifier, odd);
    standin::takeWarnings();
    hxWarningMsgIdAndTxt(odd.c_str(), "%s", "w");
    const std::vector<Message> w = standin::takeWarnings();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].identifier, odd);
}

TEST_F(HostTest, WarningsAreRecordedInOrderAndFollowTheirState) {
    // Drains what was issued earlier, so that the count below covers this test alone.
    standin::takeWarnings();
    hxWarningMsgIdAndTxt("t:one", "%s", "first");
    hxWarningMsgIdAndTxt("t:two", "second %d", 2);
    // Removed name first, successor second, in the order the entry point passes them; the message
    // has to show them in that order too.
    const tarvex::removing::function notice("ARGVET", "PARAMAUDIT");
    hxWarningMsgId(notice);
    std::vector<Message> w = standin::takeWarnings();
    ASSERT_EQ(w.size(), 3u);
    EXPECT_EQ(w[0].identifier, "t:one");
    EXPECT_EQ(w[0].message, "first");
    EXPECT_EQ(w[1].message, "second 2");
    EXPECT_EQ(w[2].identifier, standin::kRemovalNoticeId);
    EXPECT_NE(w[2].message.find("ARGVET"), std::string::npos);
    EXPECT_NE(w[2].message.find("PARAMAUDIT"), std::string::npos);
    EXPECT_LT(w[2].message.find("ARGVET"), w[2].message.find("PARAMAUDIT"));
    // Taking the warnings also clears the record, so a second call finds nothing.
    EXPECT_TRUE(standin::takeWarnings().empty());

    // Each state, for each way to set it.
    enum class Fate { Recorded, Dropped, Raised };
    // The latest setting that applies wins. "all" overrides what was set before it for single
    // identifiers, and a single setting after it overrides "all" for that identifier. In the last
    // case the closing "all" on would let the warning through, but "t:one" is set to error after
    // that, so it is raised.
    const struct {
        const char* name;
        std::vector<std::pair<std::string, WarningState>> states;
        Fate fate;  // of a warning "t:one"
    } cases[] = {
        {"default", {}, Fate::Recorded},
        {"off", {{"t:one", WarningState::Off}}, Fate::Dropped},
        {"error", {{"t:one", WarningState::Error}}, Fate::Raised},
        {"other off", {{"t:two", WarningState::Off}}, Fate::Recorded},
        {"all off", {{"all", WarningState::Off}}, Fate::Dropped},
        {"all error", {{"all", WarningState::Error}}, Fate::Raised},
        {"all off then on", {{"all", WarningState::Off}, {"t:one", WarningState::On}}, Fate::Recorded},
        {"off then all on", {{"t:one", WarningState::Off}, {"all", WarningState::On}}, Fate::Recorded},
        {"all error then off", {{"all", WarningState::Error}, {"t:one", WarningState::Off}}, Fate::Dropped},
        {"the last of several",
         {{"t:one", WarningState::Error}, {"t:two", WarningState::Off}, {"t:one", WarningState::On},
          {"t:three", WarningState::Error}, {"t:one", WarningState::Off}},
         Fate::Dropped},
        {"set, all, set again",
         {{"t:one", WarningState::Off}, {"all", WarningState::Error}, {"t:two", WarningState::Off},
          {"all", WarningState::On}, {"t:one", WarningState::Error}},
         Fate::Raised},
    };
    for (const auto& tc : cases) {
        // Passing the whole list at once must end in the same state as setting its items one after
        // another.
        for (const bool together : {false, true}) {
            SCOPED_TRACE(std::string(tc.name) + (together ? ", all at once" : ", one by one"));
            // The states belong to the host and outlive a case, so without this the previous case
            // would decide the default.
            standin::resetWarningStates();
            if (together)
                standin::setWarningStates(tc.states);
            else
                for (const auto& s : tc.states) standin::setWarningState(s.first, s.second);
            standin::takeWarnings();
            // Guarded because a warning turned into an error throws, which would otherwise end the
            // test.
            auto error = standin::runGuarded([] { hxWarningMsgIdAndTxt("t:one", "%s", "text"); });
            w = standin::takeWarnings();
            // Exactly one thing may happen to the warning: it is recorded without an error,
            // dropped without a trace, or raised without being recorded.
            switch (tc.fate) {
                case Fate::Recorded:
                    EXPECT_FALSE(error.has_value());
                    ASSERT_EQ(w.size(), 1u);
                    EXPECT_EQ(w[0].identifier, "t:one");
                    EXPECT_EQ(standin::warningState("t:one"), WarningState::On);
                    break;
                case Fate::Dropped:
                    EXPECT_FALSE(error.has_value());
                    EXPECT_TRUE(w.empty());
                    EXPECT_EQ(standin::warningState("t:one"), WarningState::Off);
                    break;
                case Fate::Raised:
                    ASSERT_TRUE(error.has_value());
                    EXPECT_EQ(error->identifier, "t:one");
                    EXPECT_EQ(error->message, "text");
                    EXPECT_TRUE(w.empty());
                    EXPECT_EQ(standin::warningState("t:one"), WarningState::Error);
                    break;
            }
        }
    }
    standin::resetWarningStates();
    EXPECT_EQ(standin::warningState("t:one"), WarningState::On);

    // The catalog message honours the state of its own identifier.
    standin::setWarningState(standin::kRemovalNoticeId, WarningState::Error);
    auto error = standin::runGuarded([&] { hxWarningMsgId(notice); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->identifier, standin::kRemovalNoticeId);
    // Raised as an error, the notice keeps the wording it has as a warning.
    EXPECT_EQ(error->message, standin::catalogText(standin::kRemovalNoticeId, {"ARGVET", "PARAMAUDIT"}));

    // It follows "all" like any warning, and a notice with other arguments
    // is worded for them, not as the last one issued was.
    standin::setWarningState("all", WarningState::Off);
    standin::takeWarnings();
    hxWarningMsgId(notice);
    EXPECT_TRUE(standin::takeWarnings().empty());
    standin::resetWarningStates();
    const tarvex::removing::function other("OLDNAME", "NEWNAME");
    hxWarningMsgId(notice);
    hxWarningMsgId(other);
    hxWarningMsgId(notice);
    w = standin::takeWarnings();
    ASSERT_EQ(w.size(), 3u);
    EXPECT_EQ(w[1].identifier, standin::kRemovalNoticeId);
    EXPECT_EQ(w[1].message, standin::catalogText(standin::kRemovalNoticeId, {"OLDNAME", "NEWNAME"}));
    // The first and third are the same object, so the one issued in between must have left no
    // trace in its text.
    EXPECT_EQ(w[2].message, w[0].message);
    EXPECT_EQ(w[2].message, standin::catalogText(standin::kRemovalNoticeId, {"ARGVET", "PARAMAUDIT"}));
}

// ---- The loader ----

TEST_F(HostTest, LoaderRejectsWhatItCannotCall) {
    // The last column is a fragment the loader's message must contain, so each case fails for its
    // own reason and not just in some way.
    const struct {
        const char* name;
        std::string path;
        const char* says;
    } cases[] = {
        {"missing file", "/nonexistent/argvet-missing.so", "cannot open"},
        {"not a library", HOST_TESTS_SOURCE, "cannot open"},
        {"no entry point", HXHOST_LIBRARY, "hxeFunction"},
        // The host function it lacks, in the words of include/host/.
        {"a host function this host lacks", BAD_LINKAGE_PLUGIN,
         "it needs _Z18hxNotAHostFunctionPK11hxArray_tag (hxNotAHostFunction(hxArray_tag const*)), "
         "which this host does not provide"},
        // A bare name is a file in the working directory, never a library
        // found on the search path; an empty path never opens the program.
        {"bare name of a system library", "libc.so.6", "cannot open"},
        {"empty path", "", "the path is empty"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        std::string error;
        EXPECT_TRUE(standin::Plugin::open(tc.path, &error) == nullptr);
        // The message names the path as well as the reason, so a user with several plug-ins can
        // tell which one failed.
        EXPECT_NE(error.find(tc.path), std::string::npos) << error;
        EXPECT_NE(error.find(tc.says), std::string::npos) << error;
        // A caller that does not want the message may pass null, and the failure still has to be
        // reported through the result.
        EXPECT_TRUE(standin::Plugin::open(tc.path, nullptr) == nullptr);
    }
}

TEST_F(HostTest, LoaderOpensABareNameInTheWorkingDirectory) {
    const std::string library = ARGVET_LIBRARY;
    const std::size_t slash = library.rfind('/');
    // Without a slash there would be no directory to change into and no bare name to cut off.
    ASSERT_NE(slash, std::string::npos);
    char previous[4096];
    ASSERT_TRUE(getcwd(previous, sizeof previous) != nullptr);
    ASSERT_EQ(chdir(library.substr(0, slash).c_str()), 0);
    std::string error;
    auto plugin = standin::Plugin::open(library.substr(slash + 1), &error);
    // The working directory belongs to the whole process. It is put back before the result is
    // judged, so a failed load does not leave later tests in the wrong place.
    ASSERT_EQ(chdir(previous), 0);
    EXPECT_TRUE(plugin != nullptr) << error;
}

TEST_F(HostTest, LoaderCallsThePlugin) {
    std::string error;
    auto plugin = standin::Plugin::open(ARGVET_LIBRARY, &error);
    ASSERT_TRUE(plugin != nullptr) << error;
    // No inputs at all: the entry point issues its removal notice first and then validates the
    // arguments, so one call shows both a recorded warning and an error.
    standin::Outcome o = plugin->call({});
    EXPECT_EQ(o.status, standin::Outcome::Status::Error);
    EXPECT_EQ(o.error.identifier, "tarvex:argvet:numInputs");
    ASSERT_FALSE(o.warnings.empty());
    EXPECT_EQ(o.warnings.front().identifier, standin::kRemovalNoticeId);
    EXPECT_FALSE(o.outputsSet);
    EXPECT_FALSE(o.inputsChanged);
    // Warnings issued outside the call are not the call's.
    hxWarningMsgIdAndTxt("t:before", "%s", "x");
    o = plugin->call({}, standin::CallOptions{2, false});
    for (const Message& m : o.warnings) EXPECT_NE(m.identifier, "t:before");
}

// The plug-in loaded here writes to the part of its first input that its second input names, and
// the loader has to notice by comparing the inputs around the call.
TEST_F(HostTest, LoaderNoticesAPluginThatWritesAnInput) {
    std::string error;
    auto plugin = standin::Plugin::open(WRITING_PLUGIN, &error);
    ASSERT_TRUE(plugin != nullptr) << error;
    auto complexRow = Array::numeric(hxDOUBLE_CLASS, {1, 3}, true);
    // 1000 * 1001 is 1001000 bytes, a whole number of eight-byte words, whereas the 35 bytes of
    // the next array leave three over. Together they cover both ways a block can end when it is
    // compared a word at a time.
    auto big = Array::numeric(hxUINT8_CLASS, {1000, 1001});
    auto odd = Array::numeric(hxUINT8_CLASS, {5, 7});  // ends within a word
    auto cell = Array::cell({1, 2});
    cell->setCell(0, standin::typedRow<std::int16_t>(hxINT16_CLASS, {5, 6}));
    auto inner = Array::cell({1, 1});
    inner->setCell(0, standin::scalar(2));
    // Two levels deep, an object around a cell around a number, so the comparison has to follow
    // entries and not just the outer block.
    auto object = Array::object("mycell", std::move(inner));
    auto sparse = Array::sparse(hxDOUBLE_CLASS, 3, 2, true, {0, 2}, {0, 1, 2});
    auto nd = Array::numeric(hxINT8_CLASS, {2, 1, 3});
    auto record = Array::structArray({1, 2}, {"a"});
    record->setField(1, 0, standin::scalar(4));
    // The table holds references, so the arrays above must outlive it. Each kind of array also has
    // to be reported as unchanged when nothing is written, or a loader that answers true every
    // time would pass.
    const struct {
        const char* name;
        const Array& input;
        const char* what;
        bool changed;
    } cases[] = {
        {"read only", *complexRow, "none", false},
        {"read only, nested", *object, "none", false},
        {"real element", *complexRow, "real", true},
        {"imaginary element", *complexRow, "imag", true},
        {"a size", *complexRow, "dims", true},
        {"a size of more than two", *nd, "dims", true},
        {"a size of a cell", *cell, "dims", true},
        {"read only, a struct", *record, "none", false},
        {"a size of a struct", *record, "dims", true},
        {"one byte of a large block", *big, "real", true},
        {"the last byte, within a word", *odd, "last", true},
        {"the last byte of a large block", *big, "last", true},
        {"an element inside a cell", *cell, "entry", true},
        {"an element inside an object", *object, "entry", true},
        {"a sparse nonzero", *sparse, "imag", true},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        ArrayPtr what = standin::text(tc.what);
        const standin::Outcome o = plugin->call({&tc.input, what.get()});
        EXPECT_EQ(o.status, standin::Outcome::Status::Returned);
        EXPECT_EQ(o.inputsChanged, tc.changed);
        // The second option turns the comparison of the inputs off. The flag then stays false even
        // for the cases that write, so false means unchanged only when the check was on.
        const standin::Outcome unchecked = plugin->call({&tc.input, what.get()}, standin::CallOptions{0, false});
        EXPECT_FALSE(unchecked.inputsChanged);
    }
}

}  // namespace
