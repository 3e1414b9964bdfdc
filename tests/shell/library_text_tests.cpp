// The text and reduction functions as users call them: each result
// compared, class included, with a value the language builds; printed text;
// several outputs; and the refusals.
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

// Arguments are flattened into one list of elements and the format is reused until they run out. A
// text supplies characters one at a time to %c or %d, but %s takes all that remain: with 'abcd',
// '%c-%s' uses a, then bcd. When the arguments end partway through the format, the literal text
// before the first unfed conversion is still printed, hence 'cats and '.
TEST(LibraryText, SprintfFollowsTheHostsFormats) {
    // A value an integer conversion cannot hold switches to %e: 1e19 is below 2^64 (about 1.8e19)
    // and prints in full, 1e20 is not. The largest int64 must not pass through double, which would
    // round it to 2^63. Each '*' takes an argument before the value: 4, 1 gives '   1', then 3, 2
    // gives '2  ', then 1, pi gives '3.1'.
    expectSame({
        {"sprintf('%5.2f|', [1 2])", "' 1.00| 2.00|'"},                          // recycled over the elements
        {"sprintf('%d %s;', 1, 'ab', 2, 'cd')", "'1 ab;2 cd;'"},                 // over all the arguments
        {"sprintf('%d,', int8([1 2; 3 4]))", "'1,3,2,4,'"},                      // in column order
        {"sprintf('%d\\n', [1 2])", "['1' char(10) '2' char(10)]"},
        {"sprintf('%c%c|', 'abcd')", "'ab|cd|'"},                                // %c: one character
        {"sprintf('%c-%s', 'abcd')", "'a-bcd'"},                                 // %s: the rest of the text
        {"sprintf('%d', 'ab')", "'9798'"},                                       // char codes
        {"sprintf('%s|%c', 65, 66)", "'A|B'"},                                   // codes as characters
        {"sprintf('%s', 2.5)", "'2.500000e+00'"},
        {"sprintf('%d', 1.5)", "'1.500000e+00'"},                                // not whole: as %e
        {"sprintf('%x', -1)", "'-1.000000e+00'"},
        {"sprintf('%d', 1e19)", "'10000000000000000000'"},
        {"sprintf('%d', 1e20)", "'1.000000e+20'"},                               // past 64 bits
        {"sprintf('%d', int64(9223372036854775807))", "'9223372036854775807'"},
        {"sprintf('%u|%x|%X|%o|%i', 3, 255, 255, 8, -4)", "'3|ff|FF|10|-4'"},
        {"sprintf('%+.3e %g %G', 12345.678, 0.0001, 1e-10)", "'+1.235e+04 0.0001 1E-10'"},
        {"sprintf('%*d|%-*d|%.*f', 4, 1, 3, 2, 1, pi)", "'   1|2  |3.1'"},
        {"sprintf('%05.1f|%-4s|%4s|%.1s', 2.5, 'ab', 'cd', 'ef')", "'002.5|ab  |  cd|e'"},
        {"sprintf('%f %d %g %5.1f|', NaN, Inf, -Inf, NaN)", "'NaN Inf -Inf   NaN|'"},
        {"sprintf('%d %d', true, 1+2i)", "'1 1'"},                               // real parts
        {"sprintf('%ld|%hd', 5, 6)", "'5|6'"},
        {"sprintf('%#o|%#x|%#d', 8, 255, 3)", "'010|0xff|3'"},
        {"sprintf('a%db')", "'ab'"},                                             // no arguments: once
        {"sprintf('%d', [])", "char(zeros(1, 0))"},
        {"sprintf('%s and %s', 'cats')", "'cats and '"},                         // stops where they run out
        {"sprintf('100%% \\\\ \\t|')", "['100% \\ ' char(9) '|']"},
        {"sprintf('\\x41\\101\\q')", "'AA\\q'"},
        {"sprintf('%s', 'it''s')", "'it''s'"},
        {"fprintf('abc')", "3"},                                                 // the count of bytes printed
    });
}

TEST(LibraryText, NumbersAsText) {
    expectSame({
        {"num2str(42)", "'42'"},
        {"num2str(pi)", "'3.1416'"},
        {"num2str(-0.5)", "'-0.5'"},
        {"num2str(123.456789)", "'123.4568'"},                // four decimals past the integer part
        {"num2str(int8(-7))", "'-7'"},
        {"num2str(uint64(18446744073709551615))", "'18446744073709551615'"},
        {"num2str(true)", "'1'"},
        {"num2str(1e20)", "'1e+20'"},
        {"num2str([1 2 3])", "'1  2  3'"},
        {"num2str([10 200])", "'10  200'"},
        {"num2str([1; 22])", "[' 1'; '22']"},
        {"num2str([1.5 -2.25])", "'1.5        -2.25'"},         // %13.5g each, common blanks dropped
        {"num2str([pi exp(1)])", "'3.1416      2.7183'"},         // %12.5g each
        {"num2str([pi; 10])", "['3.14159'; '     10']"},          // six digits for 10
        {"num2str([pi 1], 3)", "'3.14         1'"},               // %10.3g each
        {"num2str([-0 1])", "'0  1'"},
        {"num2str([1 NaN -Inf])", "'1   NaN  -Inf'"},
        {"num2str(1.5-2i)", "'1.5-2i'"},
        {"num2str(pi, 8)", "'3.1415927'"},
        {"num2str([1 2; 3 4], '%d,')", "['1,2,'; '3,4,']"},
        {"num2str('abc')", "'abc'"},
        {"num2str([])", "''"},
        {"int2str(2.5)", "'3'"},
        {"int2str(-2.5)", "'-3'"},
        {"int2str([1.2 3.7])", "'1  4'"},
        {"mat2str([1 2;3 4])", "'[1 2;3 4]'"},
        {"mat2str(0.1)", "'0.1'"},
        {"mat2str(single(0.1))", "'0.1'"},
        {"mat2str(pi, 4)", "'3.142'"},
        {"mat2str([true false])", "'[true false]'"},
        {"mat2str(int8([1 -2]))", "'[1 -2]'"},
        {"mat2str([NaN -Inf])", "'[NaN -Inf]'"},
        {"mat2str([1+2i -1])", "'[1+2i -1+0i]'"},
        {"mat2str('it''s')", "'''it''''s'''"},
        {"mat2str(['ab';'cd'])", "'[''ab'';''cd'']'"},
        {"mat2str(zeros(0, 3))", "'zeros(0,3)'"},
    });
}

// strcmp and isequal differ on purpose here: strcmp('a', 97) is false because 97 is no text, while
// isequal('a', 97) compares codes and is true. A one-element cell is matched against each element
// of the other, and a non-text element gives false, not a refusal.
TEST(LibraryText, ComparesAndChangesTexts) {
    // strtrim on a char matrix removes only columns blank in all rows: ' a ' and '  b' lose the
    // first column and keep the rest. The int64 pair in isequal is 2^53 + 1 and 2^53, which become
    // equal once converted to double, so integers have to be compared as integers.
    expectSame({
        {"strcmp('ab', 'ab')", "true"},
        {"strcmp('ab', 'abc')", "false"},
        {"strcmp('a', 97)", "false"},
        {"strcmp({'a', 'b'}, 'a')", "[true false]"},
        {"strcmp({'a'; 'B'}, {'a'; 'b'})", "[true; false]"},
        {"strcmpi({'a'; 'B'}, {'a'; 'b'})", "[true; true]"},
        {"strcmp({'a', 1}, {'a'})", "[true false]"},
        {"strcat('a ', 'b ', 'c')", "'abc'"},              // trailing blanks of texts dropped
        {"strcat({'a '}, 'b')", "{'a b'}"},                 // not with a cell
        {"strcat({'a', 'b'}, {'1', '2'}, 'x')", "{'a1x', 'b2x'}"},
        {"upper('aB1')", "'AB1'"},
        {"upper(['ab'; 'cd'])", "['AB'; 'CD']"},
        {"lower({'AB', 'c'})", "{'ab', 'c'}"},
        {"strtrim(sprintf(' \\t a b \\n'))", "'a b'"},
        {"strtrim({' a', 'b '})", "{'a', 'b'}"},
        {"strtrim([' a '; '  b'])", "['a '; ' b']"},
        {"strtrim('   ')", "char(zeros(1, 0))"},
        {"isequal(1, int8(1))", "true"},                    // values, whatever the class
        {"isequal([1 2], [1 2], single([1 2]))", "true"},
        {"isequal('a', 97)", "true"},
        {"isequal(complex(1, 0), 1)", "true"},
        {"isequal([1 2], [1; 2])", "false"},                // sizes must agree
        {"isequal(NaN, NaN)", "false"},
        {"isequal(int64(9007199254740993), int64(9007199254740992))", "false"},
        {"isequal({1, 'a'}, {1, 'a'})", "true"},
        {"isequal({1}, {2})", "false"},
        {"isequal(1, {1})", "false"},
        {"isequal(struct('a', 1, 'b', 'x'), struct('b', 'x', 'a', int8(1)))", "true"},  // fields in any order
        {"isequal(struct('a', 1), struct('a', 2))", "false"},
        {"isequal(struct('a', NaN), struct('a', NaN))", "false"},
        {"isequal(struct('a', 1), struct('a', 1, 'b', 2))", "false"},
    });
}

// Integer totals are kept exact and clamped only on output. cumsum(int8([100 100 -100])) runs
// through 100, 200, 100 and gives 100, 127, 100; carrying the clamped 127 forward would end in 27.
// In the long int64 row the three maxima pass even the unsigned 64-bit range before the two minima
// bring the total back to 2^63 - 3.
TEST(LibraryReductions, FollowTheHostsClassesAndDimensions) {
    // Empty input depends on the function: sum([]) is 0 and prod([]) is 1, but max([]) stays
    // empty. Complex values order by magnitude, then angle: 1 and -1 tie at magnitude 1, and -1
    // wins with angle pi over 0. NaN sorts last ascending and first descending. max(int8([1 2]),
    // 1.6) picks 1.6 for the first element, then rounds it to 2 in int8.
    expectSame({
        {"sum([1 2; 3 4])", "[4 6]"},
        {"sum([1 2 3])", "6"},                                       // the first non-singleton dimension
        {"sum(ones(1, 1, 3))", "3"},
        {"sum([1 2; 3 4], 2)", "[3; 7]"},
        {"sum([1 2; 3 4], 3)", "[1 2; 3 4]"},
        {"sum([1 2], 1e9)", "[1 2]"},
        {"sum([1 2; 3 4], 'all')", "10"},
        {"sum(int8([100 100 -100]))", "int8(100)"},                  // exact, then saturated
        {"sum(int8([100 100]))", "int8(127)"},
        {"sum(uint64([18446744073709551615 1]))", "uint64(18446744073709551615)"},
        {"sum(int64([9223372036854775807 -1]))", "int64(9223372036854775806)"},
        // Partial sums past 64 bits still add up exactly.
        {"sum(int64([9223372036854775807 9223372036854775807 9223372036854775807 -9223372036854775808 "
         "-9223372036854775808]))",
         "int64(9223372036854775805)"},
        {"sum([true true])", "2"},
        {"sum('ab')", "195"},
        {"sum(single([1 2]))", "single(3)"},
        {"sum([1+2i 3])", "4+2i"},
        {"sum([])", "0"},
        {"sum(zeros(0, 3))", "zeros(1, 3)"},
        {"sum(zeros(3, 0))", "zeros(1, 0)"},
        {"prod([1 2 3 4])", "24"},
        {"prod(int8([100 2]))", "int8(127)"},
        {"prod([1i 1i])", "complex(-1, 0)"},
        {"prod([])", "1"},
        {"cumsum([1 2; 3 4], 2)", "[1 3; 3 7]"},
        {"cumsum(int8([100 100 -100]))", "int8([100 127 100])"},
        {"cumprod(int8([10 10 10]))", "int8([10 100 127])"},
        {"max([1 5; 7 2])", "[7 5]"},
        {"max([1 5; 7 2], [], 2)", "[5; 7]"},
        {"min([4 NaN 2])", "2"},                                     // NaN ignored
        {"max([NaN NaN])", "NaN"},                                   // unless all are
        {"max([1 5], [3 2])", "[3 5]"},
        {"max(int8([1 2]), 1.6)", "int8([2 2])"},
        {"min(int8(-5), NaN)", "int8(-5)"},
        {"max(single(1), 2)", "single(2)"},
        {"max('ab')", "98"},
        {"max([1+1i, -2])", "complex(-2, 0)"},                       // by magnitude
        {"max([complex(1, 0), -1])", "complex(-1, 0)"},              // then by angle
        {"max([])", "[]"},
        {"max(zeros(0, 3))", "zeros(0, 3)"},
        {"any([0 0; 0 1])", "[false true]"},
        {"all([1 1; 0 1], 2)", "[true; false]"},
        {"any([])", "false"},
        {"all([])", "true"},
        {"any(NaN)", "false"},
        {"all(NaN)", "true"},
        {"any(zeros(0, 3))", "false(1, 3)"},
        {"nnz([1 0 NaN])", "2"},
        {"nnz(sparse([1 0 2]))", "2"},
        {"find([0 1 0 1])", "[2 4]"},                                // a row for a row
        {"find([0 1; 1 1])", "[2; 3; 4]"},                           // else a column
        {"find([0 1 1 1], 2)", "[2 3]"},
        {"find([0 1 1 1], 1, 'last')", "4"},
        {"find([NaN 0])", "1"},
        {"find([])", "[]"},
        {"find(0)", "zeros(1, 0)"},
        {"find(zeros(2))", "zeros(0, 1)"},
        {"sort([3 NaN 1 2])", "[1 2 3 NaN]"},
        {"sort([3 NaN 1 2], 'descend')", "[NaN 3 2 1]"},
        {"sort([3 1; 2 4])", "[2 1; 3 4]"},
        {"sort([3 1; 2 4], 2, 'descend')", "[3 1; 4 2]"},
        {"sort(int8([3 -1]))", "int8([-1 3])"},
        {"sort('cab')", "'abc'"},
        {"sort([true false])", "[false true]"},
        {"sort([1+1i, -2, 0.5])", "[complex(0.5, 0) 1+1i complex(-2, 0)]"},
        {"unique([3 1 3 NaN NaN 2])", "[1 2 3 NaN NaN]"},            // NaNs are never equal
        {"unique([3 1 3 2], 'stable')", "[3 1 2]"},
        {"unique([1 2; 2 1])", "[1; 2]"},
        {"unique(int8([2 2]))", "int8(2)"},
        {"unique('abca')", "'abc'"},
        {"sort({'b', 'a', 'B'})", "{'B', 'a', 'b'}"},                 // texts by their codes
        {"sort({'b'; 'a'}, 'descend')", "{'b'; 'a'}"},
        {"unique({'b'; 'a'; 'b'}, 'stable')", "{'b'; 'a'}"},
        {"diff([1 4 9 16])", "[3 5 7]"},
        {"diff([1 4 9 16], 2)", "[2 2]"},
        {"diff([1 4 9], 0)", "[1 4 9]"},
        {"diff([1 2; 4 8])", "[3 6]"},
        {"diff([1 2; 4 8], 1, 2)", "[1; 4]"},
        {"diff(int8([-100 100]))", "int8(127)"},
        {"diff(uint8([5 3]))", "uint8(0)"},
        {"diff('ac')", "2"},
        {"diff([1 2 3], 5)", "zeros(1, 0)"},
        {"diff([1 2], 1, 3)", "zeros(1, 2, 0)"},
    });
}

TEST(LibraryReductions, GiveTheirIndexOutputs) {
    struct Outputs {
        const char* call;
        // The length of this list sets how many outputs the call is asked for, which can change
        // their meaning: find gives linear positions for one output, but rows, columns and values
        // for three.
        std::vector<std::string> expected;  // of [o1, o2, ...] = call
    };
    // For unique([3 1 3 2]) the second output holds the first position of each result value, 2, 4,
    // 1, and the third maps each input element to its place in the result, 3, 1, 3, 2. Equal
    // values keep their input order in sort, so [2 1 2 1] gives positions 2, 4, 1, 3.
    const std::vector<Outputs> cases = {
        {"max([1 5 3; 7 0 9])", {"[7 5 9]", "[2 1 2]"}},
        {"max([NaN NaN 1])", {"1", "3"}},
        {"min([4 2 2], [], 2)", {"2", "2"}},                                  // the first of equals
        {"sort([2 1 2 1])", {"[1 1 2 2]", "[2 4 1 3]"}},                      // stable
        {"sort([3 1 2], 'descend')", {"[3 2 1]", "[1 3 2]"}},
        {"unique([3 1 3 2])", {"[1 2 3]", "[2; 4; 1]", "[3; 1; 3; 2]"}},
        {"unique([3 1 3 2], 'stable')", {"[3 1 2]", "[1; 2; 4]", "[1; 2; 1; 3]"}},
        {"find([0 1; 1 1])", {"[2; 1; 2]", "[1; 2; 2]", "[1; 1; 1]"}},
        {"find(int8([0 5 7]))", {"[1 1]", "[2 3]", "int8([5 7])"}},
        {"sort({'b', 'a', 'b'})", {"{'a', 'b', 'b'}", "[2 1 3]"}},
        {"unique({'b', 'a', 'b'})", {"{'a', 'b'}", "[2; 1]", "[2; 1; 2]"}},
    };
    for (const Outputs& c : cases) {
        SCOPED_TRACE(c.call);
        std::string targets;
        // Counts from 1 so the names match output positions; three expected values give "o1, o2,
        // o3".
        for (std::size_t k = 1; k <= c.expected.size(); ++k) targets += (k == 1 ? "o" : ", o") + std::to_string(k);
        const std::string line = "[" + targets + "] = " + c.call + ";";
        // valueOf hands back one value, so the call is run again for each output and a different
        // variable is copied to x.
        for (std::size_t k = 0; k < c.expected.size(); ++k) {
            const Built got = valueOf({line, "x = o" + std::to_string(k + 1)});
            const Built want = valueOf({"x = " + c.expected[k]});
            ASSERT_TRUE(got.array) << got.reason;
            // The trace names only the call, so the expected text is added to show which output
            // differed.
            EXPECT_TRUE(got.array->sameAs(*want.array)) << c.expected[k];
        }
    }
}

// Covers a leading 1 or 2 as a destination instead of a format, and that both destinations arrive
// as Print events in the order of the calls. The recycled '%d|' still has to come as one piece,
// "1|2|", not one per element.
TEST(LibraryText, FprintfPrintsInOrder) {
    const std::vector<language_test::Report> reports =
        language_test::run({"fprintf('%d|', [1 2]); fprintf(1, 'a\\n'); fprintf(2, '%s', 'b');"});
    std::vector<std::string> printed;
    // Events of other kinds are left out, so the test fixes only the printed pieces and their
    // order.
    for (const language_test::Report& r : reports)
        if (r.kind == hxshell::Event::Kind::Print) printed.push_back(r.text);
    EXPECT_EQ(printed, (std::vector<std::string>{"1|2|", "a\n", "b"}));
}

TEST(LibraryText, RefusesWhatItCannotDo) {
    struct Refused {
        const char* line;
        const char* reason;  // a part of it
        std::size_t maxElements = hxshell::kDefaultMaxElements;
    };
    const std::vector<Refused> cases = {
        {"x = sprintf('%q', 1)", "'%q', which is not a conversion"},
        {"x = sprintf('%d %', 1)", "'%', which is not a conversion"},
        {"x = sprintf(5)", "format must be a text"},
        {"x = sprintf('%d', {1})", "not cell"},
        {"x = sprintf('%*d', 1.5, 2)", "'*' needs a whole number"},
        {"x = sprintf('%99999999999d', 1)", "--max-elements"},
        {"x = sprintf('%d', 12345)", "--max-elements (4)", 4},
        {"x = num2str(1:3)", "--max-elements (4)", 4},
        {"fprintf(3, 'x');", "opens no files"},
        {"fprintf(1);", "needs a format"},
        {"x = num2str(ones(2, 2, 2))", "takes a 2-D array"},
        {"x = num2str({1})", "not cell"},
        {"x = num2str(pi, 0)", "precision must be a whole number"},
        {"x = mat2str(1, 'class')", "'class') is not supported"},
        {"x = strcat('a', 1)", "takes texts"},
        {"x = strcat({'a', 'b'}, {'a', 'b', 'c'})", "cells of one size"},
        {"x = strcmp({'a', 'b'}, {'a', 'b', 'c'})", "cells of one size"},
        {"x = upper(5)", "takes a text or a cell of texts"},
        {"x = lower({1})", "takes a text or a cell of texts"},
        {"x = isequal(sparse(1), 1)", "sparse"},
        {"x = sum({1})", "not cell"},
        {"x = sum(1, 2, 3)", "sum(...) takes an array and a dimension or 'all', not 3"},
        {"x = sum([1 2], 0)", "dimension must be a whole number"},
        {"x = sum([1 2], 'rows')", "or 'all'"},
        {"x = cumsum([1 2], 'all')", "takes a dimension here"},
        {"x = sum(int8(1+2i))", "complex integers"},
        {"x = max([1 2], [1 2 3])", "arrays of one size"},
        {"x = max([1 2], 5, 2)", "must be [] with a dimension"},
        {"x = max(int8(1), int16(2))", "integers of two classes"},
        {"x = max([1 NaN], 'omitnan')", "'omitnan') is not supported"},
        {"x = sort([1 2], 'up')", "'ascend' or 'descend'"},
        {"x = sort({'b', 1})", "takes a cell of texts (char rows) only"},
        {"x = sort({'b', 'a'}, 2)", "takes a direction alone"},
        {"x = unique({'a', 'b'; 'c', 'd'})", "takes a row or column of texts"},
        {"x = unique([1 2], 'up')", "'sorted' or 'stable'"},
        {"x = find([1 2], 0)", "K must be a whole number"},
        {"x = find([1 2], 1, 'middle')", "'first' or 'last'"},
        {"x = diff([1 2], -1)", "N must be a whole number"},
        {"x = diff([1 2; 3 4], 3)", "give the dimension"},
        {"x = diff([1 2], 1, 40)", "past the 32"},
        {"x = nnz({1})", "not cell"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.line);
        hxshell::Limits limits;
        limits.maxElements = c.maxElements;
        EXPECT_NE(refusalOf(c.line, limits).find(c.reason), std::string::npos) << refusalOf(c.line, limits);
    }
}

}  // namespace
