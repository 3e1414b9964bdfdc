// The language as a user writes it: each expression's class, dimensions
// and values, the host's rules for ranges, conversions, concatenation and
// operators, and the refusals of what does not fit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "language_support.h"

namespace {

using language_test::Built;
using language_test::valueOf;
using standin::Array;
using standin::Dims;

using language_test::blockValues;

// One row of a test table. Its lines run in order in one fresh interpreter, so a variable set by
// an earlier line is there for the last one, and the value compared is the one the final report
// carries.
struct Case {
    std::vector<std::string> lines;  // the last one is shown
    const char* className;
    Dims dims;
    // Held as doubles whatever the class, because blockValues widens each element. Whole numbers
    // beyond 2^53 could not be told apart here, so the 64-bit limits are tested through typed
    // access instead. A NaN cannot be listed either, since it never equals itself.
    std::vector<double> real;  // column-major
    // Left out, it demands that no imaginary values are stored: blockValues gives an empty list
    // when the block is absent. A result that kept an imaginary part of 0 would give {0} and fail.
    std::vector<double> imag = {};
};

// Builds each row's value and compares class, dimensions and both blocks. The ASSERT returns from
// this helper only, so a row that builds nothing ends its table while the statements after the
// call in the test still run.
void expectCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        // Failures are reported at lines of this helper, which all rows share, so the trace names
        // the expression at fault.
        SCOPED_TRACE(c.lines.back());
        Built b = valueOf(c.lines);
        // The checks below dereference the array, which is null when a line was refused or the
        // last report has no value; the reason says which.
        ASSERT_TRUE(b.array) << b.reason;
        EXPECT_EQ(b.array->className(), c.className);
        EXPECT_EQ(b.array->dims(), c.dims);
        // The comparison is exact, with no tolerance, so expected values must be the very doubles
        // the language should produce, such as std::ldexp(1.0, -52) for eps.
        EXPECT_EQ(blockValues(*b.array, false), c.real);
        EXPECT_EQ(blockValues(*b.array, true), c.imag);
    }
}

TEST(Language, RunsTheLinesUsersWrite) {
    // The rand row can pin only a range, as the drawn value is not written down: both comparisons
    // bind tighter than &, so 0 < x(3, 3) < 1 gives logical 1. It also assigns to size, which is a
    // function's name elsewhere. In the continuation row, two fed lines make a single statement.
    expectCases({
        {{"1:10"}, "double", {1, 10}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {{"[1 2 3]'"}, "double", {3, 1}, {1, 2, 3}},
        {{"eye(3)"}, "double", {3, 3}, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
        {{"true(2,2)"}, "logical", {2, 2}, {1, 1, 1, 1}},
        {{"[true false]"}, "logical", {1, 2}, {1, 0}},
        {{"pi"}, "double", {1, 1}, {M_PI}},
        {{"3+4i"}, "double", {1, 1}, {3}, {4}},
        {{"2*ones(3)"}, "double", {3, 3}, {2, 2, 2, 2, 2, 2, 2, 2, 2}},
        {{"x = 5 % a comment"}, "double", {1, 1}, {5}},
        {{"x = [1 2 ... the rest is a comment", "     3]"}, "double", {1, 3}, {1, 2, 3}},
        {{"int8(1.5)"}, "int8", {1, 1}, {2}},
        {{"uint8(300)"}, "uint8", {1, 1}, {255}},
        {{"x = rand(3);", "size = x(3, 3) > 0 & x(3, 3) < 1"}, "logical", {1, 1}, {1}},
        {{"2.5j"}, "double", {1, 1}, {0}, {2.5}},
        {{"1+2i"}, "double", {1, 1}, {1}, {2}},
        {{"i"}, "double", {1, 1}, {0}, {1}},
        {{"i = 3;", "i"}, "double", {1, 1}, {3}},  // a variable shadows the name
        {{"[eps Inf -Inf]"}, "double", {1, 3}, {std::ldexp(1.0, -52), INFINITY, -INFINITY}},
    });
    // Kept out of the table because NaN differs from itself, so comparing the lists would fail
    // even for a correct result.
    Built nan = valueOf({"NaN(2)"});
    ASSERT_TRUE(nan.array) << nan.reason;
    EXPECT_EQ(nan.array->dims(), (Dims{2, 2}));
    for (double x : blockValues(*nan.array, false)) EXPECT_TRUE(std::isnan(x));
}

TEST(Language, RangesAtTheirEdges) {
    // An empty range is 1-by-0, not 0-by-0, and the dimensions check tells them apart. A range
    // stops before passing its end: 1:2:6 gives 1, 3, 5 because 7 is too far. One integer operand
    // sets the class, as in int8(1):3. With x = 2:4, x(end):-1:x(1) is 4:-1:2.
    expectCases({
        {{"1:0"}, "double", {1, 0}, {}},
        {{"1:1"}, "double", {1, 1}, {1}},
        {{"1:0:5"}, "double", {1, 0}, {}},  // a step of 0 gives nothing
        {{"5:-2:1"}, "double", {1, 3}, {5, 3, 1}},
        {{"1:-1:2"}, "double", {1, 0}, {}},
        {{"1:2:6"}, "double", {1, 3}, {1, 3, 5}},
        {{"-1.5:1"}, "double", {1, 3}, {-1.5, -0.5, 0.5}},
        {{"1:NaN"}, "double", {1, 0}, {}},
        {{"[]:3"}, "double", {1, 0}, {}},
        {{"int8(1):3"}, "int8", {1, 3}, {1, 2, 3}},
        {{"'a':'d'"}, "char", {1, 4}, {'a', 'b', 'c', 'd'}},
        {{"x = 2:4;", "x(end):-1:x(1)"}, "double", {1, 3}, {4, 3, 2}},
    });
    // The last element is the end itself when a step reaches it within rounding.
    for (const char* text : {"0:0.1:1", "0:0.1:0.3", "1:0.2:2", "-1:0.1:0"}) {
        // In doubles 3 * 0.1 is 0.30000000000000004 and 0.3 / 0.1 is just under 3, so simple
        // stepping or truncation would lose the last element of 0:0.1:0.3 or leave it slightly
        // off.
        SCOPED_TRACE(text);
        Built b = valueOf({text});
        ASSERT_TRUE(b.array) << b.reason;
        const std::vector<double> v = blockValues(*b.array, false);
        // The count is (end - start) / step + 1, rounded: 1 / 0.1 + 1 = 11, 0.3 / 0.1 + 1 = 4 and
        // 1 / 0.2 + 1 = 6. The last branch serves -1:0.1:0, and a text added to the loop would
        // fall into it too.
        const std::size_t expected = std::string(text) == "0:0.1:1"     ? 11
                                     : std::string(text) == "0:0.1:0.3" ? 4
                                     : std::string(text) == "1:0.2:2"   ? 6
                                                                        : 11;
        // Must hold before v.back() is read, which is undefined on an empty vector.
        ASSERT_EQ(v.size(), expected);
        // The final 1 belongs to 0:0.1:1. The comparison after it is exact, so an end of
        // 0.30000000000000004 would fail.
        const double end = std::string(text) == "0:0.1:0.3" ? 0.3 : std::string(text) == "-1:0.1:0" ? 0 : std::string(text) == "1:0.2:2" ? 2 : 1;
        EXPECT_EQ(v.back(), end);
    }
}

TEST(Language, ConversionsRoundHalvesAwayAndSaturate) {
    // Rounding comes before clamping: 127.5 rounds to 128 and is held at 127, while 65535.4 rounds
    // down and stays in range. NaN becomes 0 in an integer class. The long single literal lies
    // halfway between the largest finite single and 2^128, and that tie goes to infinity. For
    // logical, anything that is not zero counts as true, so -0.5 gives 1. Both parts of a complex
    // value convert separately.
    expectCases({
        {{"int8([1.5 -2.5 2.5 -0.5 0.49])"}, "int8", {1, 5}, {2, -3, 3, -1, 0}},
        {{"int8([300 -300 127.5 -128.5])"}, "int8", {1, 4}, {127, -128, 127, -128}},
        {{"uint8([-5 255.5 300 0.5])"}, "uint8", {1, 4}, {0, 255, 255, 1}},
        {{"int32([NaN Inf -Inf])"}, "int32", {1, 3}, {0, 2147483647.0, -2147483648.0}},
        {{"int8(Inf)"}, "int8", {1, 1}, {127}},
        {{"uint16(65535.4)"}, "uint16", {1, 1}, {65535}},
        {{"int16(2.5)"}, "int16", {1, 1}, {3}},
        {{"uint32(-Inf)"}, "uint32", {1, 1}, {0}},
        {{"int8(uint8(200))"}, "int8", {1, 1}, {127}},
        {{"uint64(int8(-1))"}, "uint64", {1, 1}, {0}},
        {{"int8(complex(1.5, -2.5))"}, "int8", {1, 1}, {2}, {-3}},
        {{"single(1e300)"}, "single", {1, 1}, {INFINITY}},
        {{"single(-3.4028235677973366e38)"}, "single", {1, 1}, {-INFINITY}},
        {{"logical([2 0 -0.5])"}, "logical", {1, 3}, {1, 0, 1}},
        {{"cast(3.7, 'uint8')"}, "uint8", {1, 1}, {4}},
        {{"cast(int8(-3), 'double')"}, "double", {1, 1}, {-3}},
        {{"char(72)"}, "char", {1, 1}, {'H'}},
        {{"double('AB')"}, "double", {1, 2}, {65, 66}},
    });
    // 64-bit classes: whole literals exactly, beyond them saturated.
    struct {
        const char* text;
        // Kept as an integer because a double cannot hold these values: 9007199254740993 is 2^53 +
        // 1 and would turn into 9007199254740992. With the fraction .5 the literal is read as a
        // double, and as doubles are 2 apart there, the nearest is 9007199254740994.
        std::int64_t value;
    } signedCases[] = {
        {"int64(9223372036854775808)", std::numeric_limits<std::int64_t>::max()},
        {"int64(9.3e18)", std::numeric_limits<std::int64_t>::max()},
        {"int64(-1e30)", std::numeric_limits<std::int64_t>::min()},
        {"int64(-9223372036854775808)", std::numeric_limits<std::int64_t>::min()},
        {"int64(9.007199254740993e15)", 9007199254740993},
        {"int64(9007199254740993.5)", 9007199254740994},  // as its double, which is whole
        {"int64(-2.5)", -3},
    };
    for (const auto& c : signedCases) {
        Built b = valueOf({c.text});
        ASSERT_TRUE(b.array) << c.text << ": " << b.reason;
        // Reads the stored 64-bit integer directly; going through blockValues would round it to a
        // double and hide an error of one.
        EXPECT_EQ(b.array->real<std::int64_t>()[0], c.value) << c.text;
    }
    // The first text is 2^64, one past the largest value, and the second is far beyond it. Both
    // saturate to the same 2^64 - 1 that the third writes out.
    for (const char* text : {"uint64(18446744073709551616)", "uint64(1e30)", "uint64(18446744073709551615)"}) {
        Built b = valueOf({text});
        ASSERT_TRUE(b.array) << text << ": " << b.reason;
        EXPECT_EQ(b.array->real<std::uint64_t>()[0], std::numeric_limits<std::uint64_t>::max()) << text;
    }
    EXPECT_EQ(valueOf({"uint64(-1)"}).array->real<std::uint64_t>()[0], 0u);
    // Not a whole number of a class, but no number at all: refused, as the host refuses it.
    EXPECT_EQ(valueOf({"logical(NaN)"}).reason, "column 1: NaN's cannot be converted to logicals");
    // A single NaN among good elements refuses the whole conversion, and the column is that of the
    // call, not of the element.
    EXPECT_EQ(valueOf({"logical([1 NaN])"}).reason, "column 1: NaN's cannot be converted to logicals");
    // The column points at the argument at fault: the quoted class name starts at the ninth
    // character of the line.
    EXPECT_EQ(valueOf({"cast(1, 'cell')"}).reason, "column 9: cast(...) cannot make class 'cell'");
}

TEST(Language, ConcatenationFollowsTheClassRules) {
    // An integer class wins over double, single and logical wherever it stands, and the other
    // parts are converted to it with rounding and saturation: 2.7 becomes 3, 1000 becomes 127 in
    // int8, and -5 becomes 0 in uint8. Spaces matter inside brackets: [1 -2] has two elements but
    // [1 - 2] is one subtraction. A quote straight after a name transposes, so [x' x'] holds two
    // columns and no text. An empty [] adds no element and leaves int8 as it is.
    expectCases({
        {{"[int8(1) 2.7]"}, "int8", {1, 2}, {1, 3}},
        {{"[2.7 int8(1)]"}, "int8", {1, 2}, {3, 1}},
        {{"[int8(100) int16(1000)]"}, "int8", {1, 2}, {100, 127}},  // the leftmost integer class
        {{"[uint8(1) -5]"}, "uint8", {1, 2}, {1, 0}},
        {{"['a' 66]"}, "char", {1, 2}, {'a', 'B'}},
        {{"['ab' 'cd'; 'ef' 'gh']"}, "char", {2, 4}, {'a', 'e', 'b', 'f', 'c', 'g', 'd', 'h'}},
        {{"[true false]"}, "logical", {1, 2}, {1, 0}},
        {{"[true 2]"}, "double", {1, 2}, {1, 2}},
        {{"[single(1) 2]"}, "single", {1, 2}, {1, 2}},
        {{"[int8(1) single(2.5)]"}, "int8", {1, 2}, {1, 3}},
        {{"[1 2i]"}, "double", {1, 2}, {1, 0}, {0, 2}},
        {{"[[] 1 []]"}, "double", {1, 1}, {1}},
        {{"[int8(1) []]"}, "int8", {1, 1}, {1}},
        {{"x = [1 2];", "[x; x + 2]"}, "double", {2, 2}, {1, 3, 2, 4}},
        {{"A = [1 2; 3 4];", "[A A; A A]"}, "double", {4, 4}, {1, 3, 1, 3, 2, 4, 2, 4, 1, 3, 1, 3, 2, 4, 2, 4}},
        {{"x = 3;", "[x, 1]"}, "double", {1, 2}, {3, 1}},
        {{"[1 -2]"}, "double", {1, 2}, {1, -2}},
        {{"[1 - 2]"}, "double", {1, 1}, {-1}},
        {{"[1 , -2]"}, "double", {1, 2}, {1, -2}},
        {{"x = [1 2];", "[x' x']"}, "double", {2, 2}, {1, 2, 1, 2}},
        {{"cat(3, [1 2], [3 4])"}, "double", {1, 2, 2}, {1, 2, 3, 4}},
        {{"cat(1, 1, 2)"}, "double", {2, 1}, {1, 2}},
        {{"[]"}, "double", {0, 0}, {}},
        {{"['' '']"}, "char", {0, 0}, {}},
    });
    // The columns point at the part that does not fit. In the first text that is the 3 at
    // character 7, the start of the row whose width differs, and in the second the inner bracket
    // at character 9.
    const struct {
        const char* text;
        const char* reason;
    } refused[] = {
        {"[1 2; 3]", "column 7: the rows of [ ] need the same number of columns, and 1-by-2 and 1-by-1 differ"},
        {"[[1; 2] [1; 2; 3]]", "column 9: the parts of [ ] side by side need the same number of rows, and 2-by-1 and "
                               "3-by-1 differ"},
        {"[struct() 1]", "column 2: a struct is concatenated with [ ] only with structs, not a double"},
        {"[sparse(1) 1]", "column 2: sparse arrays cannot be concatenated in hxhost; apply sparse(...) last"},
    };
    // Compares the whole text, so both wording and column are fixed here. A line that is accepted
    // gives an empty reason and fails as well.
    for (const auto& r : refused) EXPECT_EQ(valueOf({r.text}).reason, r.reason) << r.text;
    // Within brackets the space before {2} starts a new element. Read as the index c{2}, the line
    // would give the text 'a' instead of a cell with three entries.
    Built cells = valueOf({"c = {1, 'a'};", "[c {2}]"});
    ASSERT_TRUE(cells.array) << cells.reason;
    // Cells are checked by class and dimensions only, because blockValues has no case for them and
    // returns an empty list.
    EXPECT_EQ(cells.array->className(), "cell");
    EXPECT_EQ(cells.array->dims(), (Dims{1, 3}));
}

TEST(Language, OperatorsWithScalarsAndSizes) {
    // Several rows pin precedence: -2 ^ 2 negates after the power, 2 ^ 3 ^ 2 is 8 ^ 2 = 64, and 1
    // < 2 == 1 compares the logical result of 1 < 2 with 1. Integer results round and saturate, so
    // int8(7) / 2 is 3.5 and becomes 4, and -int8(-128) becomes 127. The product (1 + 2i) * (3 -
    // 1i) is 3 - 1i + 6i + 2 = 5 + 5i. A plain quote conjugates while .' does not, as the pair of
    // transposes of [1+2i 3] shows.
    expectCases({
        {{"[1 2 3] + 1"}, "double", {1, 3}, {2, 3, 4}},
        {{"2 - [1 2]"}, "double", {1, 2}, {1, 0}},
        {{"[1 2; 3 4] .* [2 3; 4 5]"}, "double", {2, 2}, {2, 12, 6, 20}},
        {{"[2 4] ./ 2"}, "double", {1, 2}, {1, 2}},
        {{"2 .\\ [2 4]"}, "double", {1, 2}, {1, 2}},
        {{"[1 2] / 2"}, "double", {1, 2}, {0.5, 1}},
        {{"[1 2 3] .^ 2"}, "double", {1, 3}, {1, 4, 9}},
        {{"2 ^ 10"}, "double", {1, 1}, {1024}},
        {{"-2 ^ 2"}, "double", {1, 1}, {-4}},
        {{"2 ^ -1"}, "double", {1, 1}, {0.5}},
        {{"2 ^ 3 ^ 2"}, "double", {1, 1}, {64}},  // left to right, as the host reads it
        {{"1 + 2 * 3"}, "double", {1, 1}, {7}},
        {{"(1 + 2) * 3"}, "double", {1, 1}, {9}},
        {{"[1 2] + [10; 20]"}, "double", {2, 2}, {11, 21, 12, 22}},  // a row against a column expands
        {{"int8(100) + 100"}, "int8", {1, 1}, {127}},
        {{"int8(7) / 2"}, "int8", {1, 1}, {4}},
        {{"-int8(-128)"}, "int8", {1, 1}, {127}},
        {{"uint8(3) - 5"}, "uint8", {1, 1}, {0}},
        {{"single(1) + 1"}, "single", {1, 1}, {2}},
        {{"true + true"}, "double", {1, 1}, {2}},
        {{"'a' + 1"}, "double", {1, 1}, {98}},
        {{"-'a'"}, "double", {1, 1}, {-97}},
        {{"(1 + 2i) * (3 - 1i)"}, "double", {1, 1}, {5}, {5}},
        {{"(1i) ^ 2"}, "double", {1, 1}, {-1}},  // an imaginary part of 0 leaves a real result
        {{"[1+2i 3]'"}, "double", {2, 1}, {1, 3}, {-2, 0}},
        {{"[1+2i 3].'"}, "double", {2, 1}, {1, 3}, {2, 0}},
        {{"[1 2 3] == 2"}, "logical", {1, 3}, {0, 1, 0}},
        {{"[1 2 3] ~= 2"}, "logical", {1, 3}, {1, 0, 1}},
        {{"[1 2 3] != 2"}, "logical", {1, 3}, {1, 0, 1}},
        {{"[1 2 3] < 2"}, "logical", {1, 3}, {1, 0, 0}},
        {{"[1 2 3] <= 2"}, "logical", {1, 3}, {1, 1, 0}},
        {{"[1 2 3] > 2"}, "logical", {1, 3}, {0, 0, 1}},
        {{"[1 2 3] >= 2"}, "logical", {1, 3}, {0, 1, 1}},
        {{"'abc' == 'abd'"}, "logical", {1, 3}, {1, 1, 0}},
        {{"int8(1) == uint8(1)"}, "logical", {1, 1}, {1}},
        {{"~[1 0 2]"}, "logical", {1, 3}, {0, 1, 0}},
        {{"![1 0]"}, "logical", {1, 2}, {0, 1}},
        {{"[1 0 1] & [1 1 0]"}, "logical", {1, 3}, {1, 0, 0}},
        {{"[1 0 0] | [0 0 1]"}, "logical", {1, 3}, {1, 0, 1}},
        {{"1 < 2 == 1"}, "logical", {1, 1}, {1}},
        {{"1 || x"}, "logical", {1, 1}, {1}},  // x is never looked at
        {{"0 && x"}, "logical", {1, 1}, {0}},
        {{"1:3 + 1"}, "double", {1, 4}, {1, 2, 3, 4}},  // + binds tighter than :
    });
    // For operators the column is that of the operator itself, such as character 7 in [1 2] + [1 2
    // 3]. In the last row the two quotes after a closing parenthesis are two transposes, not an
    // empty text, so reading goes on to the unknown x at character 11.
    const struct {
        const char* text;
        const char* reason;
    } refused[] = {
        {"[1 2] + [1 2 3]", "column 7: the sizes 1-by-2 and 1-by-3 do not agree for +"},
        {"[1 2; 3 4] .* [1 2 3]", "column 12: the sizes 2-by-2 and 1-by-3 do not agree for .*"},
        {"[1 2] * [3 4]", "column 7: * needs as many columns on the left as rows on the right, not 1-by-2 and 1-by-2 "
                          "(inner matrix dimensions must agree); use .* for elementwise products"},
        {"[1 2] ^ 2", "column 7: ^ needs a square matrix and a scalar, not 1-by-2 and 1-by-1; use .^ for elementwise "
                      "powers"},
        {"int8(1) + uint8(1)", "column 9: integers of two classes (int8 and uint8) cannot be combined; convert one first"},
        {"{1} + 1", "column 5: + takes numeric, logical or char values, not cell"},
        {"~NaN", "column 1: NaN's cannot be converted to logicals"},
        {"[1 2] && 1", "column 7: the operands of && must be scalars that are true or false, not 1-by-2 double"},
        {"(1:3)'' + x", "column 11: `x` is neither a variable nor a function hxhost knows"},
    };
    for (const auto& r : refused) EXPECT_EQ(valueOf({r.text}).reason, r.reason) << r.text;
    // A negative base to a fractional power is complex.
    Built root = valueOf({"(-8) ^ (1/3)"});
    ASSERT_TRUE(root.array) << root.reason;
    // Has to be known before imag<double>() is read below, as a real result has no imaginary block
    // to read.
    ASSERT_TRUE(root.array->isComplex());
    // The principal root is expected, not the real root -2: -8 has size 8 and angle pi, so its
    // cube root has size 2 and angle pi / 3, which is 1 + sqrt(3)i. The tolerance allows for
    // rounding in the power.
    EXPECT_NEAR(root.array->real<double>()[0], 1.0, 1e-12);
    EXPECT_NEAR(root.array->imag<double>()[0], std::sqrt(3.0), 1e-12);
}

TEST(Language, Subscripts) {
    // Elements are counted down the columns, so x(5) is 2, the top of the second column, and not
    // the 5 that starts the second row.
    const std::string m = "x = magic(4);";  // [16 2 3 13; 5 11 10 8; 9 7 6 12; 4 14 15 1]
    // The shape of a result depends on both sides. A vector indexed by a vector keeps its own
    // direction, so a column indexed by [1 3] stays a column, while a matrix index gives its own
    // shape. A mask over a matrix gives a column in storage order, hence 16, 14, 15 for x > 13.
    // Inside a subscript, end takes the size that subscript covers: for a 2-by-2-by-2 array, x(2,
    // end) is x(2, 4), element 2 + 3 * 2 = 8.
    expectCases({
        {{m, "x(2, 3)"}, "double", {1, 1}, {10}},
        {{m, "x(end)"}, "double", {1, 1}, {1}},
        {{m, "x(end, 1)"}, "double", {1, 1}, {4}},
        {{m, "x(5)"}, "double", {1, 1}, {2}},
        {{m, "x(:, 1)"}, "double", {4, 1}, {16, 5, 9, 4}},
        {{m, "x(1, :)"}, "double", {1, 4}, {16, 2, 3, 13}},
        {{m, "x(1:2, [1 end])"}, "double", {2, 2}, {16, 5, 13, 8}},
        {{m, "x(x > 13)"}, "double", {3, 1}, {16, 14, 15}},
        {{m, "x([1 2; 3 4])"}, "double", {2, 2}, {16, 9, 5, 4}},
        {{m, "x(:)'"}, "double", {1, 16}, {16, 5, 9, 4, 2, 11, 7, 14, 3, 10, 6, 15, 13, 8, 12, 1}},
        {{m, "x(end - 1:end)"}, "double", {1, 2}, {12, 1}},
        {{"v = 10:10:50;", "v([1 3])"}, "double", {1, 2}, {10, 30}},
        {{"v = (10:10:30)';", "v([1 3])"}, "double", {2, 1}, {10, 30}},
        {{"v = 10:10:50;", "v(logical([1 0 1]))"}, "double", {1, 2}, {10, 30}},
        {{"v = 10:10:50;", "v([])"}, "double", {0, 0}, {}},
        {{"v = 'hello';", "v([1 end])"}, "char", {1, 2}, {'h', 'o'}},
        {{"v = int8([1 2 3]);", "v(2)"}, "int8", {1, 1}, {2}},
        {{"x = reshape(1:8, 2, 2, 2);", "x(2, 1, 2)"}, "double", {1, 1}, {6}},
        {{"x = reshape(1:8, 2, 2, 2);", "x(:, :, 2)"}, "double", {2, 2}, {5, 6, 7, 8}},
        {{"x = reshape(1:8, 2, 2, 2);", "x(2, end)"}, "double", {1, 1}, {8}},  // the last subscript spans the rest
        {{"x = zeros(0, 1e12);", "x(:, :)"}, "double", {0, 1000000000000}, {}},  // ':' is never listed out
        {{"x = zeros(0, 1e12);", "x(:, [])"}, "double", {0, 0}, {}},
        {{"c = {1, 'two', [3 4]};", "c{3}"}, "double", {1, 2}, {3, 4}},
        {{"c = {1, 'two', [3 4]};", "c{end}(2)"}, "double", {1, 1}, {4}},
        {{"c = {1, 'two', [3 4]};", "c{2}"}, "char", {1, 3}, {'t', 'w', 'o'}},
    });
    // Parentheses pick entries and keep them in a cell, whereas braces, as in the rows above, give
    // an entry's content.
    Built sub = valueOf({"c = {1, 'two', [3 4]};", "c(2:3)"});
    ASSERT_TRUE(sub.array) << sub.reason;
    EXPECT_EQ(sub.array->className(), "cell");
    EXPECT_EQ(sub.array->dims(), (Dims{1, 2}));
    const struct {
        // These refusals mostly need a variable first, so a row holds several lines; the column in
        // the reason counts within the last one.
        std::vector<std::string> lines;
        const char* reason;
    } refused[] = {
        {{"x = [1 2 3];", "x(4)"}, "column 3: index 4 is beyond the 3 elements there are"},
        {{"x = [1 2 3];", "x(0)"}, "column 3: a subscript must be a positive whole number, not 0"},
        {{"x = [1 2 3];", "x(1.5)"}, "column 3: a subscript must be a positive whole number, not 1.5"},
        {{"x = [1 2 3];", "x(2, 2)"}, "column 3: index 2 in subscript 1 is beyond the 1 element there are"},
        {{"x = magic(4);", "x(2, :)(1)"}, "column 8: only a variable can be indexed, not a value in parentheses"},
        {{"x = [1 2 3];", "x(logical([0 0 0 1]))"}, "column 3: the mask picks element 4, beyond the 3 there are"},
        {{"x = [1 2 3];", "x{1}"}, "column 1: { } takes an entry of a cell array, not of a double"},
        {{"c = {1, 2};", "c{:}"}, "column 1: { } here must pick exactly one entry, not 2"},
        {{"x = [1 2 3];", "x('a')"}, "column 3: a subscript must be numbers or a logical mask, not char"},
    };
    // Each set of lines gets an interpreter of its own, so the different x and c of the rows never
    // meet.
    for (const auto& r : refused) EXPECT_EQ(valueOf(r.lines).reason, r.reason) << r.lines.back();
}

TEST(Language, Builders) {
    // Expected values run down the columns: eye(2, 3) has its ones at the first and fourth places.
    // A single [] in reshape is worked out from the rest, 6 / 2 = 3 rows for reshape(1:6, [], 2).
    // linspace with one point gives the end, not the start. In the overflow row, 1.5e308 -
    // (-1.5e308) would be 3e308, beyond the largest double, yet the middle must come out as 0.
    expectCases({
        {{"zeros(2, 3, 'int8')"}, "int8", {2, 3}, {0, 0, 0, 0, 0, 0}},
        {{"ones(2, 'uint16')"}, "uint16", {2, 2}, {1, 1, 1, 1}},
        {{"ones([2 1])"}, "double", {2, 1}, {1, 1}},
        {{"zeros(-1)"}, "double", {0, 0}, {}},  // negative sizes count as 0
        {{"zeros(2, -3)"}, "double", {2, 0}, {}},
        {{"zeros"}, "double", {1, 1}, {0}},
        {{"eye(2, 3)"}, "double", {2, 3}, {1, 0, 0, 1, 0, 0}},
        {{"eye(2, 'int8')"}, "int8", {2, 2}, {1, 0, 0, 1}},
        {{"Inf(1, 2)"}, "double", {1, 2}, {INFINITY, INFINITY}},
        {{"Inf(1, 'single')"}, "single", {1, 1}, {INFINITY}},
        {{"false(1, 2)"}, "logical", {1, 2}, {0, 0}},
        {{"true"}, "logical", {1, 1}, {1}},
        {{"linspace(0, 1, 5)"}, "double", {1, 5}, {0, 0.25, 0.5, 0.75, 1}},
        {{"linspace(1, 2, 1)"}, "double", {1, 1}, {2}},
        {{"linspace(1, 2, 0)"}, "double", {1, 0}, {}},
        {{"linspace(-1.5e308, 1.5e308, 3)"}, "double", {1, 3}, {-1.5e308, 0, 1.5e308}},  // b - a overflows
        {{"repmat([1 2], 2, 2)"}, "double", {2, 4}, {1, 1, 2, 2, 1, 1, 2, 2}},
        {{"repmat(int8(7), [1 3])"}, "int8", {1, 3}, {7, 7, 7}},
        {{"repmat('ab', 1, 2)"}, "char", {1, 4}, {'a', 'b', 'a', 'b'}},
        {{"reshape(1:6, [], 2)"}, "double", {3, 2}, {1, 2, 3, 4, 5, 6}},
        {{"reshape(1:6, 3, [])"}, "double", {3, 2}, {1, 2, 3, 4, 5, 6}},
        {{"reshape(1:6, [2 3])"}, "double", {2, 3}, {1, 2, 3, 4, 5, 6}},
        {{"magic(3)"}, "double", {3, 3}, {8, 3, 4, 1, 5, 9, 6, 7, 2}},
        {{"magic(4)"}, "double", {4, 4}, {16, 5, 9, 4, 2, 11, 7, 14, 3, 10, 6, 15, 13, 8, 12, 1}},
        {{"magic(6)"}, "double", {6, 6}, {35, 3, 31, 8, 30, 4, 1, 32, 9, 28, 5, 36, 6, 7, 2, 33, 34, 29,
                                          26, 21, 22, 17, 12, 13, 19, 23, 27, 10, 14, 18, 24, 25, 20, 15, 16, 11}},
        {{"magic(2)"}, "double", {2, 2}, {1, 4, 3, 2}},
        {{"magic(0)"}, "double", {0, 0}, {}},
        {{"x = 2;", "zeros(x, x + 1)"}, "double", {2, 3}, {0, 0, 0, 0, 0, 0}},
    });
    // Every magic square's rows, columns and diagonals have one sum.
    for (int n = 3; n <= 12; ++n) {
        // Sizes start at 3 because magic(2) is [1 3; 4 2], whose rows add up to 4 and 6. The range
        // up to 12 takes in odd sizes, multiples of 4, and the even sizes 6 and 10 in between.
        Built b = valueOf({"magic(" + std::to_string(n) + ")"});
        ASSERT_TRUE(b.array) << b.reason;
        const double* v = b.array->real<double>();
        // The numbers 1 to n * n add up to n * n * (n * n + 1) / 2, shared among n rows: 15 for n
        // = 3 and 34 for n = 4. All the sums are small whole numbers, so exact comparison is fine.
        const double sum = n * (n * n + 1) / 2.0;
        for (int k = 0; k < n; ++k) {
            double row = 0, col = 0;
            // Storage is by column, so row k is read in steps of n and column k as one run. For n
            // = 4 and k = 1 the row takes places 1, 5, 9 and 13: 5 + 11 + 10 + 8 = 34.
            for (int m = 0; m < n; ++m) row += v[k + m * n], col += v[m + k * n];
            EXPECT_EQ(row, sum) << "magic(" << n << ") row " << k;
            EXPECT_EQ(col, sum) << "magic(" << n << ") column " << k;
        }
    }
    EXPECT_EQ(valueOf({"zeros(2, 'like', 1)"}).reason,
              "column 10: zeros(..., 'like', X) is not supported; name the class instead");
    // An integer class has no NaN to fill the array with, so the class name is refused rather than
    // giving zeros.
    EXPECT_EQ(valueOf({"NaN(2, 'int8')"}).reason, "column 8: NaN(...) cannot make class 'int8'");
    // The column marks the second [], since one alone would be allowed.
    EXPECT_EQ(valueOf({"reshape(1:6, [], [])"}).reason, "column 18: reshape(...) takes at most one [] size");
    EXPECT_EQ(valueOf({"reshape(1:7, [], 2)"}).reason, "column 1: reshape(...) cannot divide 7 elements into the sizes given");
}

// rand, randn and randi draw from one generator with a fixed default seed,
// so a call file gives the same arrays on every machine.
TEST(Language, RandomNumbersAreReproducible) {
    // Every call makes a fresh interpreter, so its generator starts from the given seed and
    // nothing drawn earlier affects the result.
    auto draw = [](std::uint64_t seed, const char* text) {
        hxshell::Limits limits;
        limits.seed = seed;
        return valueOf({text}, limits);
    };
    for (const char* text : {"rand(3)", "randn(2, 3)", "randi(10, 1, 20)", "randi([-3 3], 4)", "rand(2, 'single')"}) {
        SCOPED_TRACE(text);
        // Two runs with one seed must agree and a third with another seed must not; without the
        // third, a generator that ignores its seed would pass.
        Built a = draw(0, text), b = draw(0, text), c = draw(7, text);
        ASSERT_TRUE(a.array && b.array && c.array) << a.reason;
        EXPECT_TRUE(a.array->sameAs(*b.array));
        EXPECT_FALSE(a.array->sameAs(*c.array));
    }
    Built u = draw(0, "rand(1, 1000)");
    ASSERT_TRUE(u.array);
    // Both ends are excluded: neither 0 nor 1 may be drawn.
    for (double x : blockValues(*u.array, false)) EXPECT_TRUE(x > 0 && x < 1) << x;
    Built r = draw(0, "randi([-3 3], 1, 1000)");
    ASSERT_TRUE(r.array);
    // One counter for each whole number from -3 to 3.
    std::vector<int> seen(7, 0);
    for (double x : blockValues(*r.array, false)) {
        // Fatal, because the value becomes an index next: x + 3 maps -3 to 0 and 3 to 6, and
        // anything outside would write past the counters.
        ASSERT_TRUE(x >= -3 && x <= 3 && std::floor(x) == x) << x;
        ++seen[static_cast<std::size_t>(x + 3)];
    }
    // Every value in the range must turn up, both limits included. With 1000 draws over 7 values a
    // missing one would be next to impossible, and the fixed seed makes each run the same.
    for (int count : seen) EXPECT_GT(count, 0);
    EXPECT_EQ(draw(0, "randi(int8(3), 2, 'int8')").array->className(), "int8");
    // Two draws in one session differ; the generator goes on from line to line.
    auto reports = language_test::run({"a = rand;", "b = rand;", "a == b"});
    ASSERT_FALSE(reports.empty());
    // The last report is that of a == b, and 0 means the draws differ. A generator seeded again
    // for each line would give 1.
    EXPECT_EQ(blockValues(*reports.back().value, false), std::vector<double>{0});
}

}  // namespace
