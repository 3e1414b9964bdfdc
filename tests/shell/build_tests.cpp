// The builders: the class, dimensions, storage and element blocks of what
// each makes, exactness of 64-bit literals, and every refusal, which comes
// before anything is allocated.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "language_support.h"

namespace {

using standin::Array;
using standin::ArrayPtr;
using standin::Dims;

using language_test::Built;

// Only maxElements reaches the helper, so other limits have no effect here. The expected columns
// put the first character of the text at 8, as after argvet( with its seven characters; the 2.5 in
// zeros(2, 2.5) is the tenth character and so column 17.
Built buildArgument(const std::string& text, hxshell::Limits limits = {}) {
    return language_test::buildArgument(text, limits.maxElements);
}

using language_test::blockValues;

// Values are listed column by column: [1 2; 3 4] gives 1, 3, 2, 4, and char('a', 'bcd') pads its
// first row with blanks. Trailing dimensions of 1 are dropped down to two, so zeros(2, 1, 1, 1) is
// 2-by-1. Sparse cases list just the stored entries: 3 and 2 for [0 2; 3 0].
TEST(Builders, MakeTheirClassDimsAndBlocks) {
    const struct {
        const char* text;
        hxClassID stored;
        const char* className;
        Dims dims;
        // Belongs to the array, not to its values: complex([1 2], [0 0]) stays complex, and in
        // this table complex([], []) differs from [] by this flag alone.
        bool complex;
        bool sparse;
        // Elements widened to double. 64-bit integers past 2^53 would not survive that, so they
        // have a test of their own. Cells and structs give an empty list, an object the numbers it
        // wraps.
        std::vector<double> real;
        // Empty for a real array. A complex sparse array stores an entry when either part is
        // nonzero: complex([0 1 0], [2 0 0]) keeps 0+2i and 1+0i, so real is 0, 1 and imag is 2,
        // 0.
        std::vector<double> imag;
    } cases[] = {
        {"3", hxDOUBLE_CLASS, "double", {1, 1}, false, false, {3}, {}},
        {"[1 2; 3 4]", hxDOUBLE_CLASS, "double", {2, 2}, false, false, {1, 3, 2, 4}, {}},
        {"[1, -2.5, .5, 1e-3]", hxDOUBLE_CLASS, "double", {1, 4}, false, false, {1, -2.5, .5, 1e-3}, {}},
        {"[]", hxDOUBLE_CLASS, "double", {0, 0}, false, false, {}, {}},
        {"true", hxLOGICAL_CLASS, "logical", {1, 1}, false, false, {1}, {}},
        {"false", hxLOGICAL_CLASS, "logical", {1, 1}, false, false, {0}, {}},
        {"'ab'", hxCHAR_CLASS, "char", {1, 2}, false, false, {'a', 'b'}, {}},
        {"\"a\"\"b\"", hxCHAR_CLASS, "char", {1, 3}, false, false, {'a', '"', 'b'}, {}},
        {"''", hxCHAR_CLASS, "char", {0, 0}, false, false, {}, {}},
        {"\"\"", hxCHAR_CLASS, "char", {0, 0}, false, false, {}, {}},
        {"int8([-128 127])", hxINT8_CLASS, "int8", {1, 2}, false, false, {-128, 127}, {}},
        {"uint8([0; 255])", hxUINT8_CLASS, "uint8", {2, 1}, false, false, {0, 255}, {}},
        {"int16(-32768)", hxINT16_CLASS, "int16", {1, 1}, false, false, {-32768}, {}},
        {"uint16(65535)", hxUINT16_CLASS, "uint16", {1, 1}, false, false, {65535}, {}},
        {"int32(-2147483648)", hxINT32_CLASS, "int32", {1, 1}, false, false, {-2147483648.0}, {}},
        {"uint32(4294967295)", hxUINT32_CLASS, "uint32", {1, 1}, false, false, {4294967295.0}, {}},
        {"uint8(true)", hxUINT8_CLASS, "uint8", {1, 1}, false, false, {1}, {}},
        {"double('A')", hxDOUBLE_CLASS, "double", {1, 1}, false, false, {65}, {}},
        {"single([0.5 Inf])", hxSINGLE_CLASS, "single", {1, 2}, false, false, {0.5, INFINITY}, {}},
        // The largest single as usually written, and values that round down to it.
        {"single([3.40282347e38 -3.4028235e38 3.4028235677973362e38])", hxSINGLE_CLASS, "single", {1, 3}, false,
         false, {FLT_MAX, -FLT_MAX, FLT_MAX}, {}},
        {"zeros(2.0, 1e0)", hxDOUBLE_CLASS, "double", {2, 1}, false, false, {0, 0}, {}},
        {"double(int8(-7))", hxDOUBLE_CLASS, "double", {1, 1}, false, false, {-7}, {}},
        {"logical([0 2 -0.5 -0])", hxLOGICAL_CLASS, "logical", {1, 4}, false, false, {0, 1, 1, 0}, {}},
        {"logical(int8([0 -1]))", hxLOGICAL_CLASS, "logical", {1, 2}, false, false, {0, 1}, {}},
        {"zeros(2)", hxDOUBLE_CLASS, "double", {2, 2}, false, false, {0, 0, 0, 0}, {}},
        {"zeros(2, 1, 1, 1)", hxDOUBLE_CLASS, "double", {2, 1}, false, false, {0, 0}, {}},
        {"zeros(1, 2, 2)", hxDOUBLE_CLASS, "double", {1, 2, 2}, false, false, {0, 0, 0, 0}, {}},
        {"zeros(0, 1000000000000)", hxDOUBLE_CLASS, "double", {0, 1000000000000}, false, false, {}, {}},
        {"zeros(1e1, 0)", hxDOUBLE_CLASS, "double", {10, 0}, false, false, {}, {}},
        {"ones(1, 3)", hxDOUBLE_CLASS, "double", {1, 3}, false, false, {1, 1, 1}, {}},
        {"reshape([1 2 3 4 5 6], 3, 2)", hxDOUBLE_CLASS, "double", {3, 2}, false, false, {1, 2, 3, 4, 5, 6}, {}},
        {"reshape(int8([1 2]), 1, 1, 2)", hxINT8_CLASS, "int8", {1, 1, 2}, false, false, {1, 2}, {}},
        {"reshape('abcd', 2, 2)", hxCHAR_CLASS, "char", {2, 2}, false, false, {'a', 'b', 'c', 'd'}, {}},
        {"reshape(logical([1 0]), 2, 1)", hxLOGICAL_CLASS, "logical", {2, 1}, false, false, {1, 0}, {}},
        {"reshape(complex([1 2], [3 4]), 2, 1)", hxDOUBLE_CLASS, "double", {2, 1}, true, false, {1, 2}, {3, 4}},
        {"complex(1, 2)", hxDOUBLE_CLASS, "double", {1, 1}, true, false, {1}, {2}},
        {"complex([1 2], [0 0])", hxDOUBLE_CLASS, "double", {1, 2}, true, false, {1, 2}, {0, 0}},
        {"complex([], [])", hxDOUBLE_CLASS, "double", {0, 0}, true, false, {}, {}},
        {"complex(int8(1), int8(-2))", hxINT8_CLASS, "int8", {1, 1}, true, false, {1}, {-2}},
        {"int8(complex(1, 2))", hxINT8_CLASS, "int8", {1, 1}, true, false, {1}, {2}},
        {"single(complex(1, 0))", hxSINGLE_CLASS, "single", {1, 1}, true, false, {1}, {0}},
        {"sparse([0 2; 3 0])", hxDOUBLE_CLASS, "double", {2, 2}, false, true, {3, 2}, {}},
        {"sparse(zeros(2))", hxDOUBLE_CLASS, "double", {2, 2}, false, true, {}, {}},
        {"sparse(complex([0 1 0], [2 0 0]))", hxDOUBLE_CLASS, "double", {1, 3}, true, true, {0, 1}, {2, 0}},
        {"sparse(logical([1 0 1]))", hxLOGICAL_CLASS, "logical", {1, 3}, false, true, {1, 1}, {}},
        {"sparse(sparse([1 0]))", hxDOUBLE_CLASS, "double", {1, 2}, false, true, {1}, {}},
        {"char('a', 'bcd')", hxCHAR_CLASS, "char", {2, 3}, false, false, {'a', 'b', ' ', 'c', ' ', 'd'}, {}},
        {"char('ab', '')", hxCHAR_CLASS, "char", {2, 2}, false, false, {'a', ' ', 'b', ' '}, {}},
        {"char(char('a', 'b'), 'c')", hxCHAR_CLASS, "char", {3, 1}, false, false, {'a', 'b', 'c'}, {}},
        {"{}", hxCELL_CLASS, "cell", {0, 0}, false, false, {}, {}},
        {"{1, 'a'; 2, {}}", hxCELL_CLASS, "cell", {2, 2}, false, false, {}, {}},
        {"cell(2, 3)", hxCELL_CLASS, "cell", {2, 3}, false, false, {}, {}},
        {"struct()", hxSTRUCT_CLASS, "struct", {1, 1}, false, false, {}, {}},
        {"object('myclass', [1 2])", hxOBJECT_CLASS, "myclass", {1, 2}, false, false, {1, 2}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Built b = buildArgument(c.text);
        // The array is dereferenced next, so a refusal has to stop here. ASSERT leaves the whole
        // test, and the rows after a refused one go unchecked.
        ASSERT_TRUE(b.array) << b.reason;
        Array& a = *b.array;
        EXPECT_EQ(a.storedClassId(), c.stored);
        EXPECT_EQ(a.className(), c.className);
        EXPECT_EQ(a.dims(), c.dims);
        EXPECT_EQ(a.isComplex(), c.complex);
        EXPECT_EQ(a.isSparse(), c.sparse);
        // Compared with ==, so infinities match, but a NaN in the table would differ from itself
        // and -0 passes for 0; NegativeZeroKeepsItsSign looks at the sign.
        EXPECT_EQ(blockValues(a, false), c.real);
        EXPECT_EQ(blockValues(a, true), c.imag);
    }
}

// Entries are written row by row but stored column by column, so int8(2), in row 2 of column 1,
// has index 1 and 'a' has index 2.
TEST(Builders, CellsHoldTheirEntriesInStorageOrder) {
    Built b = buildArgument("{1, 'a'; int8(2), {}}");
    ASSERT_TRUE(b.array) << b.reason;
    const Array& c = *b.array;
    ASSERT_NE(c.cellEntry(0), nullptr);
    EXPECT_EQ(c.cellEntry(0)->className(), "double");
    EXPECT_EQ(c.cellEntry(1)->className(), "int8");
    EXPECT_EQ(c.cellEntry(2)->className(), "char");
    EXPECT_EQ(c.cellEntry(3)->className(), "cell");

    // A single size makes a square, 2 * 2 = 4 entries. They start as null pointers, not as empty
    // arrays, and a reader of entries has to allow for that.
    Built slots = buildArgument("cell(2)");
    ASSERT_TRUE(slots.array) << slots.reason;
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(slots.array->cellEntry(i), nullptr);

    Built moved = buildArgument("reshape({1, 'a'}, 2, 1)");
    ASSERT_TRUE(moved.array) << moved.reason;
    EXPECT_EQ(moved.array->dims(), (Dims{2, 1}));
    ASSERT_NE(moved.array->cellEntry(1), nullptr);
    EXPECT_EQ(moved.array->cellEntry(1)->className(), "char");
}

// An object has two classes: storedClassId says that it is an object, while classId and
// hxGetClassIdentifier look through to the wrapped array, here a cell.
TEST(Builders, ObjectsResolveToTheirInnerClass) {
    Built b = buildArgument("object('myclass', {1})");
    ASSERT_TRUE(b.array) << b.reason;
    EXPECT_EQ(b.array->storedClassId(), hxOBJECT_CLASS);
    EXPECT_EQ(b.array->classId(), hxCELL_CLASS);
    EXPECT_EQ(hxGetClassIdentifier(b.array->get()), hxCELL_CLASS);
    EXPECT_FALSE(hxHasNumericClass(b.array->get()));
}

// The minus has to survive the literal, the matrix and both conversions. Reading -0 as an integer,
// or computing 0 - 0, would give plain +0.
TEST(Builders, NegativeZeroKeepsItsSign) {
    for (const char* text : {"-0", "[-0]", "double(-0)", "single(-0)"}) {
        Built b = buildArgument(text);
        ASSERT_TRUE(b.array) << text << ": " << b.reason;
        const double v = blockValues(*b.array, false).at(0);
        EXPECT_EQ(v, 0.0) << text;
        // In IEEE arithmetic -0.0 == 0.0 holds, so the comparison above accepts either zero; the
        // sign bit tells them apart.
        EXPECT_TRUE(std::signbit(v)) << text;
    }
    Built i = buildArgument("int8(-0)");
    ASSERT_TRUE(i.array) << i.reason;
    EXPECT_EQ(i.array->real<std::int8_t>()[0], 0);
}

// A double holds every integer only up to 2^53, so these literals must reach the 64-bit class
// without passing through one. 9007199254740993 is 2^53 + 1, halfway between two doubles; an
// explicit double(...) rounds it to the even neighbour 2^53, and that row expects the loss.
TEST(Builders, SixtyFourBitLiteralsAreExact) {
    // This is -2^63, whose magnitude is one more than the largest int64. Reading the digits as
    // int64 and negating afterwards would overflow.
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t kTwo53 = std::int64_t{1} << 53;
    const struct {
        const char* text;
        // Each row fills one of the two lists, and the filled one selects the class expected
        // below. One type would not do: 2^64 - 1 does not fit int64, nor -2^63 uint64.
        std::vector<std::int64_t> signedValues;
        std::vector<std::uint64_t> unsignedValues;
    } cases[] = {
        {"int64(-9223372036854775808)", {kMin}, {}},
        {"int64(9223372036854775807)", {std::numeric_limits<std::int64_t>::max()}, {}},
        {"int64([9007199254740993 -9007199254740993])", {kTwo53 + 1, -(kTwo53 + 1)}, {}},
        {"int64(reshape([9007199254740993 1], 2, 1))", {kTwo53 + 1, 1}, {}},
        {"int64(double(9007199254740993))", {kTwo53}, {}},  // a double between rounds
        {"int64(uint64(9223372036854775807))", {std::numeric_limits<std::int64_t>::max()}, {}},
        {"uint64(18446744073709551615)", {}, {std::numeric_limits<std::uint64_t>::max()}},
        {"uint64(9223372036854775808)", {}, {std::uint64_t{1} << 63}},
        {"uint64(1e19)", {}, {10000000000000000000u}},
        {"int64([9.007199254740993e15 9007199254740993.0])", {kTwo53 + 1, kTwo53 + 1}, {}},
        {"uint64(18446744073709551615.0)", {}, {std::numeric_limits<std::uint64_t>::max()}},
        {"uint64(int64(9223372036854775807))", {}, {9223372036854775807u}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Built b = buildArgument(c.text);
        ASSERT_TRUE(b.array) << b.reason;
        const std::size_t n = b.array->numberOfElements();
        if (!c.signedValues.empty()) {
            ASSERT_EQ(b.array->classId(), hxINT64_CLASS);
            const std::int64_t* v = b.array->real<std::int64_t>();
            EXPECT_EQ(std::vector<std::int64_t>(v, v + n), c.signedValues);
        } else {
            ASSERT_EQ(b.array->classId(), hxUINT64_CLASS);
            const std::uint64_t* v = b.array->real<std::uint64_t>();
            EXPECT_EQ(std::vector<std::uint64_t>(v, v + n), c.unsignedValues);
        }
    }
    Built z = buildArgument("int64(complex(9007199254740993, -9223372036854775808))");
    ASSERT_TRUE(z.array) << z.reason;
    EXPECT_EQ(z.array->real<std::int64_t>()[0], kTwo53 + 1);
    EXPECT_EQ(z.array->imag<std::int64_t>()[0], kMin);
}

TEST(Builders, RefuseWithReasonAndColumn) {
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"logical([1 NaN])", "column 8: NaN's cannot be converted to logicals"},
        {"logical(complex(1, 0))", "column 8: logical(...) cannot take complex values"},
        {"logical('a')", "column 8: logical(...) takes a numeric or logical array, not char"},
        {"int8({})", "column 8: int8(...) takes a numeric, logical or char array, not cell"},
        {"double(struct())", "column 8: double(...) takes a numeric, logical or char array, not struct"},
        {"double(object('c', 1))", "column 8: double(...) takes a numeric, logical or char array, not c"},
        {"int8(sparse(1))", "column 8: int8(...) takes a full array, not a sparse one; apply sparse(...) last"},
        {"int8(1, 2)", "column 8: int8(...) takes one argument, not 2"},
        {"zeros(2, 2.5)", "column 17: a dimension must be a whole number, not 2.5"},
        {"zeros(NaN)", "column 14: a dimension must be a whole number, not NaN"},
        {"ones(Inf)", "column 13: a dimension must be finite"},
        {"cell('a')", "column 13: a dimension must be a real number"},
        {"zeros(1e30)", "column 14: the dimension 1e+30 is too large"},
        {"zeros(4097, 4096)", "column 8: zeros(...) would hold 16781312 elements, more than --max-elements (16777216)"},
        {"cell(100000, 100000)",
         "column 8: cell(...) would hold 10000000000 elements, more than --max-elements (16777216)"},
        {"zeros(4294967296, 4294967296, 0)",
         "column 8: the dimensions 4294967296-by-4294967296-by-0 overflow the element count"},
        {"zeros(0, 4294967296, 4294967296)",
         "column 8: the dimensions 0-by-4294967296-by-4294967296 overflow the element count"},
        {"reshape([1 2 3], 2, 2)",
         "column 8: reshape(...) needs dimensions whose product is 3, the element count of its array, not 4"},
        {"reshape([1 2], 2)", "column 23: reshape(...) needs two or more dimensions, as a vector or one by one"},
        {"reshape(struct(), 1, 1)", "column 8: reshape(...) takes a numeric, logical, char or cell array, not struct"},
        {"reshape(sparse(1), 1, 1)", "column 8: reshape(...) takes a full array, not a sparse one"},
        {"complex(1)", "column 8: complex(...) takes two arguments, RE and IM, not 1"},
        {"complex(1, int8(1))", "column 8: complex(...) needs RE and IM of one class, not double and int8"},
        {"complex([1 2], 1)", "column 8: complex(...) needs RE and IM of one size, not 1-by-2 and 1-by-1"},
        {"complex(true, 1)", "column 8: complex(...) takes numeric RE and IM, not logical"},
        {"complex(complex(1, 1), 1)", "column 8: complex(...) takes real RE and IM"},
        {"complex(sparse(1), 1)", "column 8: complex(...) takes full arrays, not sparse ones"},
        {"sparse(int8(1))", "column 8: sparse(...) takes a double or logical array, not int8"},
        {"sparse('a')", "column 8: sparse(...) takes a double or logical array, not char"},
        {"sparse(zeros(0, 1000000000000))",
         "column 8: the column starts of sparse(...) would hold 1000000000001 elements, more than --max-elements "
         "(16777216)"},
        {"sparse(zeros(0, 18446744073709551615))",
         "column 8: the column starts of sparse(...) would hold 18446744073709551615 elements, more than "
         "--max-elements (16777216)"},
        {"sparse(zeros(2, 2, 2))", "column 8: sparse(...) takes a two-dimensional array, not 2-by-2-by-2"},
        {"char('a', {1})", "column 18: char(...) takes texts, not double"},
        {"char()", "column 8: char(...) takes one or more texts, not 0"},
        {"object(1, 2)", "column 15: object(...) needs a class name as its first argument, such as 'myclass'"},
        {"object('', 2)", "column 15: object(...) needs a class name as its first argument, such as 'myclass'"},
        {"object(char('a', 'b'), 2)",
         "column 15: object(...) needs a class name as its first argument, such as 'myclass'"},
        {"struct(1)", "column 8: struct(...) takes field names and values in pairs"},
        {"foo(1)", "column 8: `foo` is neither a variable nor a function hxhost knows"},
        {"x", "column 8: `x` is neither a variable nor a function hxhost knows"},
    };
    for (const auto& c : cases) {
        Built b = buildArgument(c.text);
        EXPECT_EQ(b.array, nullptr) << c.text;
        EXPECT_EQ(b.reason, c.reason) << c.text;
    }
}

TEST(Builders, LimitsCountEveryArrayOfTheStatement) {
    const hxshell::Limits small{10};
    EXPECT_EQ(buildArgument("zeros(2, 5)", small).reason, "");
    EXPECT_EQ(buildArgument("zeros(11, 1)", small).reason,
              "column 8: zeros(...) would hold 11 elements, more than --max-elements (10)");
    // Literals are counted as they are read, before anything is built.
    EXPECT_EQ(buildArgument("[1 2 3 4 5 6 7 8 9 10 11]", small).reason,
              "column 8: the matrix would hold 11 or more elements, more than --max-elements (10)");
    EXPECT_EQ(buildArgument("'abcdefghijk'", small).reason,
              "column 8: the text would hold 11 elements, more than --max-elements (10)");
    // Every value counts, the sizes given to a builder too: the cell and
    // what it holds come to 39 of the statement's 40; one entry more is
    // refused.
    EXPECT_EQ(buildArgument("{zeros(2, 5), ones(5, 2), cell(10, 1)}", small).reason, "");
    EXPECT_EQ(buildArgument("{zeros(2, 5), ones(5, 2), cell(10, 1), 1}", small).reason,
              "column 8: the arrays of this statement would hold more than 40 elements in all (4 times "
              "--max-elements)");
    // Intermediates count: each conversion copies.
    EXPECT_EQ(buildArgument("int8(int8(int8(int8(zeros(2, 5)))))", small).reason,
              "column 13: the arrays of this statement would hold more than 40 elements in all (4 times "
              "--max-elements)");
    // A cell's entries are shared, not copied: reshaping it counts its slots.
    EXPECT_EQ(buildArgument("reshape(reshape(reshape({zeros(2, 5)}, 1, 1), 1, 1), 1, 1)", small).reason, "");
    // A variable handed on is shared, not copied, and every variable counts
    // beside the statement's arrays.
    hxshell::Limits limits;
    limits.maxElements = 10;
    auto reports = language_test::run({"x = zeros(10, 1); argvet(x, x, x, x, x, zeros(2, 4), zeros(2, 4), zeros(2, 4))"}, limits);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].kind, hxshell::Event::Kind::Call);
    reports = language_test::run({"x = zeros(10, 1); argvet(x, x, x, zeros(2, 4), zeros(2, 4), zeros(2, 4), 1)"}, limits);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].text,
              "column 74: the arrays of this statement would hold more than 40 elements in all (4 times "
              "--max-elements)");
}

}  // namespace

namespace {

// Random edits of well-formed calls: whatever the parser and builders make
// of them, they answer with an array or a refusal, never a crash (the
// sanitizer build runs this too).
TEST(Builders, MutatedTextsNeverCrash) {
    const std::string seeds[] = {
        "argvet([1 -2; 3 4], {'double'}, {'real', 'nonnegative'}, 'myfilter', 'H', 2)",
        "argvet(int64(-9223372036854775808), uint64([18446744073709551615 0]), int8(complex(1, 2)))",
        "argvet(reshape({1, 'a'; zeros(2, 3) {}}, 1, 4), sparse(logical([1 0; 0 1])), char('ab', ''))",
        "argvet(object('myclass', cell(2, 1)), struct(), ones(2, 1, 3), logical([0 2]), single(.5))",
        "argvet(\"it\"\"s\", 'x''y', -Inf, NaN, -0, 1e-3, true, false, [], {}, '', \"\")",
    };
    // Brackets, quotes and separators change the structure, digits and letters the values and
    // names. 0xC3 starts a two-byte UTF-8 sequence and 0xFF occurs in none, so texts also become
    // malformed UTF-8.
    const char alphabet[] = "()[]{},;'\" -.0123456789eEaxzInfNaN\t\xC3\xFF";
    // A fixed start makes each run edit the same texts in the same way, so a failure can be
    // repeated.
    std::uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        // The low bits of a linear congruential generator modulo 2^32 have short periods, here two
        // steps for the lowest, and small moduli such as % 4 would show it. The shift leaves 24
        // bits.
        return state >> 8;
    };
    std::size_t accepted = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string text = seeds[next() % (sizeof seeds / sizeof seeds[0])];
        const std::uint32_t edits = 1 + next() % 4;
        // An empty text would make the modulus below zero. Four edits cannot empty the present
        // seeds, so this matters for a very short one added later.
        for (std::uint32_t e = 0; e < edits && !text.empty(); ++e) {
            const std::size_t at = next() % text.size();
            const char c = alphabet[next() % (sizeof alphabet - 1)];
            switch (next() % 3) {
                case 0: text.erase(at, 1); break;
                case 1: text.insert(at, 1, c); break;
                default: text[at] = c; break;
            }
        }
        hxshell::Limits limits;
        // An edit can turn a small size into a long number; the low bound has such calls refused
        // instead of filling memory over 20000 rounds.
        limits.maxElements = 1000;
        for (const auto& r : language_test::run({text}, limits)) {
            if (r.kind == hxshell::Event::Kind::Call) {
                ++accepted;
                continue;
            }
            if (r.kind != hxshell::Event::Kind::Refused) continue;
            EXPECT_GE(r.refusedLine, 1u) << text;
            EXPECT_GT(r.text.size(), std::string("column 1: ").size()) << text;
            // substr(7) skips the word column and its space, and stoul stops at the colon, so
            // column 35: gives 35. Text of another form would make stoul throw and fail the test.
            const std::size_t column = std::stoul(r.text.substr(7));
            EXPECT_GE(column, 1u) << text;
            // One past the end is allowed, for a refusal at the point where more text was
            // expected, as after an unclosed bracket.
            EXPECT_LE(column, text.size() + 1) << text << ": " << r.text;
        }
    }
    // Without this the test would also pass if each text were refused and no call ever got through
    // the builders.
    EXPECT_GT(accepted, 0u);
}

}  // namespace
