// The set and array functions as users call them: each result compared,
// class and size included, with a value the language builds, worked by hand
// from the host's rules; several outputs; shapes; and the refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library_support.h"

namespace {

using language_test::Built;
using library_test::expectSame;
using library_test::Same;
using language_test::refusalOf;
using language_test::valueOf;

// One call with the expressions its outputs must equal. The list's length sets how many outputs
// are asked for: two entries request [o1, o2], three request [o1, o2, o3].
struct Outputs {
    const char* call;
    std::vector<std::string> expected;  // of [o1, o2, ...] = call
};

// Runs the whole call again for each expected value and copies a different output into x each
// time. Two entries give '[o1, o2] = ismember(...);' with 'x = o1', then the same line with 'x =
// o2'. A failed ASSERT returns from this helper and skips the remaining cases; a failed EXPECT
// lets the loop go on.
void expectOutputs(const std::vector<Outputs>& cases) {
    for (const Outputs& c : cases) {
        SCOPED_TRACE(c.call);
        std::string targets;
        for (std::size_t k = 1; k <= c.expected.size(); ++k) targets += (k == 1 ? "o" : ", o") + std::to_string(k);
        // The full list of outputs is requested even though one is compared per round, so the
        // function sees the same output count whichever k is under test.
        const std::string line = "[" + targets + "] = " + c.call + ";";
        for (std::size_t k = 0; k < c.expected.size(); ++k) {
            const Built got = valueOf({line, "x = o" + std::to_string(k + 1)});
            const Built want = valueOf({"x = " + c.expected[k]});
            // Both arrays are dereferenced below, so a line that yielded none must stop here and
            // show its reason.
            ASSERT_TRUE(got.array) << got.reason;
            ASSERT_TRUE(want.array) << want.reason;
            EXPECT_EQ(got.array->className(), want.array->className()) << c.expected[k];
            EXPECT_TRUE(got.array->sameAs(*want.array)) << c.expected[k];
        }
    }
}

// Shape matters as much as values: zeros(1, 0) and zeros(0, 1) are both empty, yet rows must leave
// the first and columns the second. NaN equals nothing, itself included, so union keeps both,
// intersect drops them, setdiff leaves one in and ismember(NaN, NaN) is false. With 'stable',
// values keep the order of first appearance: [4 2 1 2] gives [4 2 1], the later 2 being a repeat.
TEST(LibrarySets, GiveTheHostsValuesAndShapes) {
    // In the int8 row 2.4 becomes 2, a repeat, so three values remain. The int64 row uses 2^53 and
    // 2^53 + 1, which are the same number as doubles; comparing through double would leave one
    // element where two are expected.
    expectSame({
        {"union([3 1 2], [2 5])", "[1 2 3 5]"},
        {"union([3; 1], [2; 1])", "[1; 2; 3]"},                      // columns give a column
        {"union([3 1], [2; 1])", "[1; 2; 3]"},                        // mixed: a column
        {"union([], [2 1])", "[1 2]"},                                // [] counts as a row
        {"union([1 2; 3 4], 5)", "[1; 2; 3; 4; 5]"},                  // a matrix: a column
        {"union(int8([1 2]), [2.4 7])", "int8([1 2 7])"},             // the class of [A B]
        {"union('ab', 'ca')", "'abc'"},
        {"union([2 1], [3 1], 'stable')", "[2 1 3]"},
        {"union([1 NaN], [NaN 1])", "[1 NaN NaN]"},                   // NaNs are distinct
        {"intersect([5 1 3 3], [3 5 7])", "[3 5]"},
        {"intersect([1 2], [3 4])", "zeros(1, 0)"},
        {"intersect([1; 2], [3; 4])", "zeros(0, 1)"},
        {"intersect([3 1 2], [2 3], 'stable')", "[3 2]"},
        {"intersect([NaN 1], [NaN 1])", "1"},
        {"setdiff([5 1 3 NaN], 1)", "[3 5 NaN]"},
        {"setdiff([5; 1; 3], [1 3])", "5"},
        {"setdiff([4 2 1 2], [], 'stable')", "[4 2 1]"},
        {"setdiff([1 2], [1 2])", "zeros(1, 0)"},
        {"setdiff([], [1 2])", "[]"},
        {"setxor([1 2 3], [3 4])", "[1 2 4]"},
        {"setxor([1 2], [1 2])", "zeros(1, 0)"},
        {"union([1+1i 1], 1)", "[1 1+1i]"},                           // by magnitude
        {"union(int64(9007199254740993), int64(9007199254740992))",
         "[int64(9007199254740992) int64(9007199254740993)]"},        // exact past 2^53
        {"unique([1 NaN NaN 2])", "[1 2 NaN NaN]"},
        {"intersect([1 2; 3 4; 1 2], [3 4; 1 2], 'rows')", "[1 2; 3 4]"},
        {"union([1 2; 3 4], [0 1], 'rows')", "[0 1; 1 2; 3 4]"},
        {"setdiff([1 2; 3 4], [3 4], 'rows')", "[1 2]"},
        {"setxor([1 2; 3 4], [3 4; 5 6], 'rows')", "[1 2; 5 6]"},
        {"unique([2 1; 1 0; 2 1], 'rows')", "[1 0; 2 1]"},
        {"unique([2 1; 1 0; 2 1], 'rows', 'stable')", "[2 1; 1 0]"},
        {"unique([NaN 1; NaN 1], 'rows')", "[NaN 1; NaN 1]"},
        {"ismember([1 5 2], [2 1 1])", "[true false true]"},
        {"ismember([1 2; 3 4], [4 1])", "[true false; false true]"},
        {"ismember(NaN, NaN)", "false"},
        {"ismember([1 2; 3 4; 1 2], [1 2], 'rows')", "[true; false; true]"},
        {"ismember({'a', 'z'}, {'z', 'a', 'q'})", "[true true]"},
        {"ismember('a', {'a', 'b'})", "true"},                        // a text beside a cell
        {"ismember({'a'; 'c'}, 'a')", "[true; false]"},
        {"union({'b', 'a'}, {'c', 'a'})", "{'a', 'b', 'c'}"},
        {"union({'b', 'a'}, {'c'}, 'stable')", "{'b', 'a', 'c'}"},
        {"intersect({'x'; 'y'}, {'y'; 'z'})", "{'y'}"},
        {"setdiff({'x', 'y'}, 'y')", "{'x'}"},
        {"setxor({'a'}, {'b'})", "{'a', 'b'}"},
    });
}

// Positions count from 1. ismember gives one for each element (or row) of its first argument, with
// 0 for not found. Where a value repeats, the first position is expected: 3 sits at 3 and 4 in [5
// 1 3 3], and intersect reports 3.
TEST(LibrarySets, GiveTheirIndexOutputs) {
    // union([3 1], [1 2]) gives [1 2 3]: 1 and 3 come from A at positions 2 and 1, so ia is [2;
    // 1], and 2 comes from B at position 2. The third output of unique maps the input back: rows
    // [1 2; 1 2; 0 1] sort to [0 1; 1 2], so the map is [2; 2; 1].
    expectOutputs({
        {"ismember([1 5 2 1], [2 1 1])", {"[true false true true]", "[2 0 1 2]"}},   // the first position
        {"ismember({'b'; 'q'}, {'a', 'b'})", {"[true; false]", "[2; 0]"}},
        {"ismember([3 4; 9 9], [1 2; 3 4], 'rows')", {"[true; false]", "[2; 0]"}},
        {"intersect([5 1 3 3], [3 5 7])", {"[3 5]", "[3; 1]", "[1; 2]"}},
        {"union([3 1], [1 2])", {"[1 2 3]", "[2; 1]", "2"}},                          // ib: what A lacks
        {"setdiff([5 1 3], [1])", {"[3 5]", "[3; 1]"}},
        {"setxor([1 2 3], [3 4 1])", {"[2 4]", "2", "2"}},
        {"union([2 1], [3 1], 'stable')", {"[2 1 3]", "[1; 2]", "1"}},
        {"setdiff([4 2 1 2], 1, 'stable')", {"[4 2]", "[1; 2]"}},
        {"unique([1 2; 1 2; 0 1], 'rows')", {"[0 1; 1 2]", "[3; 1]", "[2; 2; 1]"}},
        {"unique([2 1; 1 0; 2 1], 'stable', 'rows')", {"[2 1; 1 0]", "[1; 2]", "[1; 2; 1]"}},
        {"intersect([1 2; 3 4], [3 4; 1 2], 'rows')", {"[1 2; 3 4]", "[1; 2]", "[2; 1]"}},
        {"intersect({'b', 'a'}, {'a', 'b'})", {"{'a', 'b'}", "[2; 1]", "[1; 2]"}},
    });
}

// A shift wraps at the length: -5 over four elements acts as -1. For idivide, 3.5 and -3.5 become
// 4 and -4 by 'round', 3 and -4 by 'floor', 4 and -3 by 'ceil'.
TEST(LibraryArrays, MoveSortAndDivideAsTheHostDoes) {
    // The largest int64 halved is 4611686018427387903.5, cut to end in 903; through a double the
    // input would round up to 2^63 and the result would be one too many. intmin over -1 is 2^63,
    // one past the top, so it saturates. In accumarray a subscript without values takes the fill:
    // 1 and 3 used out of four, with fill -1, give [1; -1; 2; -1].
    expectSame({
        {"circshift([1 2 3 4], 1)", "[4 1 2 3]"},
        {"circshift([1 2 3 4], -5)", "[2 3 4 1]"},
        {"circshift([1 2; 3 4; 5 6], 1)", "[5 6; 1 2; 3 4]"},           // along the first dimension
        {"circshift([1 2 3; 4 5 6], 1, 2)", "[3 1 2; 6 4 5]"},
        {"circshift([1 2 3; 4 5 6], [1 1])", "[6 4 5; 3 1 2]"},
        {"circshift({1, 'a'}, 1)", "{'a', 1}"},
        {"circshift(int8([1 2]), 1, 3)", "int8([1 2])"},
        {"rot90([1 2; 3 4])", "[2 4; 1 3]"},
        {"rot90([1 2; 3 4], -1)", "[3 1; 4 2]"},
        {"rot90([1 2 3], 2)", "[3 2 1]"},
        {"rot90([1 2 3], 3)", "[1; 2; 3]"},
        {"rot90('ab')", "['b'; 'a']"},
        {"flip([1 2; 3 4], 2)", "[2 1; 4 3]"},
        {"sortrows([3 1; 1 2; 3 0])", "[1 2; 3 0; 3 1]"},
        {"sortrows([3 1; 1 2; 3 0], -1)", "[3 1; 3 0; 1 2]"},             // stable among equals
        {"sortrows([3 1; 1 2; 3 0], [1 -2])", "[1 2; 3 1; 3 0]"},
        {"sortrows([1 2; 1 1], 'descend')", "[1 2; 1 1]"},
        {"sortrows([NaN; 1])", "[1; NaN]"},
        {"sortrows(['bc'; 'ab'])", "['ab'; 'bc']"},
        {"sortrows(int64([9007199254740993; 9007199254740992]))", "int64([9007199254740992; 9007199254740993])"},
        {"sortrows({'b'; 'a'; 'c'})", "{'a'; 'b'; 'c'}"},
        {"sortrows({'b'; 'a'}, -1)", "{'b'; 'a'}"},
        {"issorted([1 2 2 3])", "true"},
        {"issorted([3 1])", "false"},
        {"issorted([1 1], 'strictascend')", "false"},
        {"issorted([3 2 1], 'descend')", "true"},
        {"issorted([3 2 1], 'monotonic')", "true"},
        {"issorted([1 NaN])", "true"},
        {"issorted([NaN 1], 'descend')", "true"},
        {"issorted([1 3; 2 0])", "false"},                               // each column
        {"issorted([1 3; 2 0], 2)", "false"},
        {"issorted({'a', 'b'})", "true"},
        {"full(sparse([0 2; 3 0]))", "[0 2; 3 0]"},
        {"full(sparse([true false]))", "[true false]"},
        {"full(int8(3))", "int8(3)"},
        {"idivide(int32(7), int32(2))", "int32(3)"},                     // 'fix' by default
        {"idivide(int32([7 -7]), int32(2), 'round')", "int32([4 -4])"},
        {"idivide(int32([7 -7]), int32(2), 'floor')", "int32([3 -4])"},
        {"idivide(int32([7 -7]), int32(2), 'ceil')", "int32([4 -3])"},
        {"idivide(int8([100 -100 0]), int8(0))", "int8([127 -128 0])"},  // saturates, 0/0 is 0
        {"idivide(int16(7), 2)", "int16(3)"},
        {"idivide(10, uint8([3 4]))", "uint8([3 2])"},
        {"idivide(int64(9223372036854775807), int64(2))", "int64(4611686018427387903)"},
        {"idivide(intmin('int64'), int64(-1))", "intmax('int64')"},
        {"bsxfun(@(a, b) a - b, [1 2; 3 4], [1 2])", "[0 0; 2 2]"},
        {"bsxfun(@(a, b) a + b, [1; 2], [10 20])", "[11 21; 12 22]"},
        {"bsxfun(@max, [1 5], [3; 4])", "[3 5; 4 5]"},
        {"accumarray([1; 2; 1], [10; 20; 30])", "[40; 20]"},
        {"accumarray([1 1; 2 2; 1 1], 5)", "[10 0; 0 5]"},
        {"accumarray([1; 3], [1; 2], [4 1], @max, -1)", "[1; -1; 2; -1]"},
        {"accumarray([2; 2], int8([100 100]))", "int8([0; 127])"},
        {"accumarray([1; 2], [true; true])", "[1; 1]"},
        {"accumarray([3; 1; 3], [1; 2; 3], [], @(v) v(1))", "[2; 0; 1]"},   // the values in their order
        {"accumarray(zeros(0, 1), zeros(0, 1))", "zeros(0, 1)"},
        {"any([0 1; 0 0], 2)", "[true; false]"},
        {"all([1 1; 0 1], 'all')", "false"},
        {"nnz([1 0 NaN])", "2"},
        {"find([0 1 1 1], 2, 'last')", "[3 4]"},
        {"floor(int8(-3))", "int8(-3)"},
        {"floor('a')", "97"},
        {"floor(true)", "1"},
        {"floor(single(-2.5))", "single(-3)"},
    });
    // find goes down the columns: in [0 2; 3 0] it meets 3 at row 2, column 1, then 2 at row 1,
    // column 2. The second output of sortrows tells which input row landed in each place.
    expectOutputs({
        {"sortrows([3 1; 1 2; 3 0])", {"[1 2; 3 0; 3 1]", "[2; 3; 1]"}},
        {"sortrows({'b'; 'a'})", {"{'a'; 'b'}", "[2; 1]"}},
        {"find([0 2; 3 0])", {"[2; 1]", "[1; 2]", "[3; 2]"}},
    });
}

TEST(LibraryArrays, CallFunctionsOverFieldsAndGroups) {
    // Uniform results are stacked into a column in field order, one scalar per field. [v v] is no
    // scalar, so it needs 'UniformOutput' false, which gives a struct with the same field names.
    expectSame({
        {"structfun(@(v) v * 2, struct('a', 1, 'b', 2))", "[2; 4]"},
        {"structfun(@(v) numel(v), struct('a', 'xyz'))", "3"},
        {"structfun(@(v) [v v], struct('a', 1, 'b', 2), 'UniformOutput', false)", "struct('a', [1 1], 'b', [2 2])"},
    });
}

TEST(LibrarySets, RefuseWhatTheyCannotDo) {
    struct Refused {
        const char* line;
        const char* reason;  // a part of it
        // A row that leaves this out gets the default limit from the initializer; a third value
        // would set the limit for that row alone.
        std::size_t maxElements = hxshell::kDefaultMaxElements;
    };
    // accumarray(1e9, 1) has a single subscript but needs 1e9 elements, so the element limit must
    // stop it. [1e15 1e15] asks for 1e30 elements, more than a 64-bit count can hold, so the size
    // product itself has to be checked. The bsxfun function returning 1 fails because 1-by-2 and
    // 2-by-1 expand to 2-by-2.
    const std::vector<Refused> cases = {
        {"x = union([1 2], [3 4], 'legacy')", "options are 'rows', 'stable' and 'sorted', not 'legacy'"},
        {"x = ismember(1, [1 2], 'stable')", "'rows' alone"},
        {"x = union([1 2; 3 4], [1 2 3], 'rows')", "same number of columns"},
        {"x = ismember([1 2], [1 2 3], 'rows')", "same number of columns"},
        {"x = union({'a'}, 1)", "one char row, beside a cell"},
        {"x = union({'a', 1}, {'b'})", "cells of texts (char rows) only"},
        {"x = union({'a'}, {'b'}, 'rows')", "does not take cells"},
        {"x = intersect(struct('a', 1), 1)", "not struct"},
        {"x = unique([1 2], 'rows', 'up')", "options are"},
        {"x = circshift([1 2], 1.5)", "whole numbers"},
        {"x = circshift([1 2], [1 2], 2)", "one with a dimension"},
        {"x = rot90(ones(2, 2, 2))", "takes a 2-D array"},
        {"x = sortrows([1 2], 3)", "from 1 to 2"},
        {"x = sortrows({'a', 'b'})", "one column of texts"},
        {"x = issorted([1 2], 'up')", "mode must be"},
        {"x = idivide(1, 2)", "real integers of one class"},
        {"x = idivide(int8(1), int16(2))", "real integers of one class"},
        {"x = idivide(int8([1 2]), int8([1 2 3]))", "arrays of one size"},
        {"x = idivide(int8(1), int8(2), 'up')", "'fix', 'round', 'floor' or 'ceil'"},
        {"x = bsxfun(@(a, b) a + b, [1 2], [1 2 3])", "agree or be 1"},
        {"x = bsxfun(@(a, b) 1, [1 2], [1; 2])", "of the expanded size 2-by-2"},
        {"x = bsxfun(3, 1, 2)", "function handle"},
        {"x = accumarray([0; 1], 1)", "positive whole numbers"},
        {"x = accumarray([1; 2], [1 2 3])", "one value per subscript"},
        {"x = accumarray([1; 5], 1, [3 1])", "none below the largest subscript"},
        {"x = accumarray(1e9, 1)", "--max-elements"},
        {"x = accumarray([1e15 1e15], 1)", "overflow"},
        {"x = accumarray([1; 2], [1; 2], [], @(v) {v})", "scalar for each subscript"},
        {"x = structfun(@(v) v, 1)", "takes a 1-by-1 struct"},
        {"x = structfun(@(v) [v v], struct('a', 1))", "uniform output"},
        {"x = full({sparse(1)})", "accepted"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.line);
        hxshell::Limits limits;
        limits.maxElements = c.maxElements;
        // The second refusalOf call runs when the check fails and not otherwise, as it only feeds
        // the failure message.
        EXPECT_NE(refusalOf(c.line, limits).find(c.reason), std::string::npos) << refusalOf(c.line, limits);
    }
}

}  // namespace
