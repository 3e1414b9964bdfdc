// The library's sizes and types, element math, limits, reshaping and
// calling functions, as users call them: each row an expression beside the
// value the language builds for it, with the class it must have; then the
// refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "library_support.h"

namespace {

using language_test::blockValues;
using language_test::Built;
using language_test::refusalOf;
using language_test::valueOf;
using library_test::Case;
using library_test::expectCases;
using library_test::expectLines;
using library_test::sameValue;
using standin::Array;

TEST(LibraryMath, SizesAndTypes) {
    // The class stands in a column of its own because a size check alone would not show it. A
    // sparse array reports the class of its elements, 'double', and only issparse tells it apart.
    // length is 0 as soon as one size is 0, so zeros(3, 0) gives 0 and not 3. A 1-by-0 array still
    // counts as a vector and a row of cells as a scalar when it has one entry. true is not
    // numeric, and char counts as real although it is not numeric either.
    expectCases({
        {"size(ones(2, 3, 4))",            "[2 3 4]",  "double"},
        {"size(ones(2, 3), 1)",            "2",        "double"},
        {"size(ones(2, 3), 3)",            "1",        "double"},  // past the last size
        {"numel({1, 'a', 3})",             "3",        "double"},
        {"length(zeros(3, 5))",            "5",        "double"},
        {"length(zeros(3, 0))",            "0",        "double"},  // empty
        {"ndims(ones(2, 3, 4))",           "3",        "double"},
        {"isempty(zeros(0, 3))",           "true",     "logical"},
        {"isrow(1:3)",                     "true",     "logical"},
        {"iscolumn(1:3)",                  "false",    "logical"},
        {"isvector(zeros(1, 0))",          "true",     "logical"},
        {"isvector(ones(2))",              "false",    "logical"},
        {"isscalar({1})",                  "true",     "logical"},
        {"ismatrix(ones(2, 3, 4))",        "false",    "logical"},
        {"class(int8(1))",                 "'int8'",   "char"},
        {"class(sparse(1))",               "'double'", "char"},
        {"class(object('widget', 1))",     "'widget'", "char"},
        {"isa(int8(1), 'integer')",        "true",     "logical"},
        {"isa(single(1), 'float')",        "true",     "logical"},
        {"isa(true, 'numeric')",           "false",    "logical"},
        {"isa(1, 'double')",               "true",     "logical"},
        {"isa(object('widget', 1), 'widget')",  "true",  "logical"},
        {"isa(object('widget', 1), 'numeric')", "false", "logical"},  // an object is no category
        {"isnumeric('a')",                 "false",    "logical"},
        {"isnumeric(sparse(1))",           "true",     "logical"},
        {"isreal(complex(1, 0))",          "false",    "logical"},  // complex storage, zero or not
        {"isreal('a')",                    "true",     "logical"},
        {"isreal({1})",                    "false",    "logical"},
        {"islogical(true)",                "true",     "logical"},
        {"ischar('a')",                    "true",     "logical"},
        {"iscell({})",                     "true",     "logical"},
        {"isstruct(struct())",             "true",     "logical"},
        {"isfloat(int8(1))",               "false",    "logical"},
        {"isinteger(uint64(1))",           "true",     "logical"},
        {"issparse(sparse(1))",            "true",     "logical"},
    });
}

TEST(LibraryMath, Limits) {
    // Without an argument the integer limits are those of int32 and the others those of double.
    // The 64-bit limits are written as whole literals, which the language reads exactly. flintmax
    // is 2^53 for double and 2^24 for single, the point up to which every whole number has an
    // exact value. realmin is the smallest normal number, not the smallest above zero.
    expectCases({
        {"intmax",             "int32(2147483647)",              "int32"},
        {"intmin('int8')",     "int8(-128)",                     "int8"},
        {"intmax('uint64')",   "uint64(18446744073709551615)",   "uint64"},
        {"intmin('int64')",    "int64(-9223372036854775808)",    "int64"},
        {"realmax",            "1.7976931348623157e308",         "double"},
        {"realmin('single')",  "single(1.1754943508222875e-38)", "single"},
        {"flintmax",           "9007199254740992",               "double"},
        {"flintmax('single')", "single(16777216)",               "single"},
    });
}

TEST(LibraryMath, ClassKeepingFunctions) {
    // Integer and single inputs keep their class, while char and logical act as double: abs('a')
    // is 97 and floor(true) a double 1. The size of int8(-128) is 128, which does not fit and is
    // held at 127. For complex input sign divides by the absolute value, so 3i gives 1i, and round
    // treats the two parts separately, turning 1.5 + 2.5i into 2 + 3i.
    expectCases({
        {"abs(-2.5)",              "2.5",          "double"},
        {"abs(int8(-128))",        "int8(127)",    "int8"},  // saturates
        {"abs(3 + 4i)",            "5",            "double"},
        {"abs('a')",               "97",           "double"},  // char acts as double
        {"sign([-2 0 3])",         "[-1 0 1]",     "double"},
        {"sign(int8(-5))",         "int8(-1)",     "int8"},
        {"sign(3i)",               "1i",           "double"},
        {"floor(-2.5)",            "-3",           "double"},
        {"ceil(-2.5)",             "-2",           "double"},
        {"round([-2.5 2.5 0.4])",  "[-3 3 0]",     "double"},  // halves away from zero
        {"round(single(2.5))",     "single(3)",    "single"},
        {"fix(-2.7)",              "-2",           "double"},
        {"floor(int16(7))",        "int16(7)",     "int16"},
        {"round(1.5 + 2.5i)",      "2 + 3i",       "double"},
        {"floor(true)",            "1",            "double"},
        {"real(1 + 2i)",           "1",            "double"},
        {"imag(1 + 2i)",           "2",            "double"},
        {"imag(int8(5))",          "int8(0)",      "int8"},
        {"conj(1 + 2i)",           "1 - 2i",       "double"},
    });
}

TEST(LibraryMath, FloatingPointFunctions) {
    // One negative element makes the whole result of sqrt complex: [4 -9] gives 2 with an
    // imaginary part of 0 beside 3i. Going the other way, complex(4, 0) gives a plain real 2.
    // log(-1) is 0 + pi * i, the logarithm of size 1 with the angle pi. power accepts int8, where
    // 2 ^ 7 = 128 saturates to 127. isnan is true when either part is NaN.
    expectCases({
        {"sqrt(4)",                "2",                  "double"},
        {"sqrt([4 -9])",           "[2 3i]",             "double"},  // complex for negatives
        {"sqrt(single(-1))",       "single(1i)",         "single"},
        {"sqrt(complex(4, 0))",    "2",                  "double"},  // zero imaginary parts drop
        {"exp(0)",                 "1",                  "double"},
        {"log(-1)",                "complex(0, pi)",     "double"},
        {"log(0)",                 "-Inf",               "double"},
        {"log2(8)",                "3",                  "double"},
        {"log10(1000)",            "3",                  "double"},
        {"angle(-1)",              "pi",                 "double"},
        {"angle(1i)",              "pi / 2",             "double"},
        {"power(2, [1 2 3])",      "[2 4 8]",            "double"},
        {"power(int8(2), 7)",      "int8(127)",          "int8"},
        {"isnan([1 NaN])",         "[false true]",       "logical"},
        {"isnan(complex(1, NaN))", "true",               "logical"},
        {"isinf([-Inf 1])",        "[true false]",       "logical"},
        {"isfinite([NaN 1 Inf])",  "[false true false]", "logical"},
        {"isfinite(int8(1))",      "true",               "logical"},
    });
}

TEST(LibraryMath, ModAndRem) {
    // mod rounds the quotient down and rem cuts it toward zero: for -7 and 3 that is -7 + 3 * 3 =
    // 2 against -7 + 2 * 3 = -1. A divisor of 0 gives back the dividend in mod but NaN in rem. The
    // 300 beside int8(-5) is not clamped first: -5 + 300 = 295 is worked out and then held at 127.
    // The 64-bit rows need true integer arithmetic, since 9007199254740993 as a double is even and
    // would leave 0. For intmin and -1 the quotient 2^63 does not fit int64, yet the remainder
    // must be 0.
    expectCases({
        {"mod(-7, 3)",                "2",            "double"},  // the divisor's sign
        {"rem(-7, 3)",                "-1",           "double"},  // the dividend's sign
        {"mod(7, -3)",                "-2",           "double"},
        {"rem(7, -3)",                "1",            "double"},
        {"mod(5, 0)",                 "5",            "double"},
        {"rem(5, 0)",                 "NaN",          "double"},
        {"mod(Inf, 3)",               "NaN",          "double"},
        {"rem(5, Inf)",               "5",            "double"},
        {"mod(-5, Inf)",              "Inf",          "double"},
        {"mod([5 6 7], 3)",           "[2 0 1]",      "double"},
        {"mod(single(5.5), 2)",       "single(1.5)",  "single"},
        {"mod('a', 10)",              "7",            "double"},
        {"mod(int8(-7), int8(3))",    "int8(2)",      "int8"},
        {"rem(int8(5), int8(0))",     "int8(0)",      "int8"},  // NaN converts to 0
        {"mod(int8(5), 0)",           "int8(5)",      "int8"},
        {"mod(int8(-5), 300)",        "int8(127)",    "int8"},  // 295, saturated
        {"mod(int64(9007199254740993), 2)",       "int64(1)",  "int64"},  // exact past 2^53
        {"rem(intmin('int64'), -1)",              "int64(0)",  "int64"},
        {"mod(uint64(18446744073709551615), 10)", "uint64(5)", "uint64"},
    });
}

TEST(LibraryMath, Reshaping) {
    // Element (1, j, k) of reshape(1:6, 1, 2, 3) is j + 2 * (k - 1), so the order [3 2 1] gives
    // rows k and columns j: 1 2, then 3 4, then 5 6. squeeze leaves a 2-D array alone, even a row.
    // An order longer than the array has dimensions is allowed, the extra ones having size 1.
    // num2cell wraps each entry of a cell once more instead of leaving it. In cell2mat an empty
    // entry adds nothing and does not change the int8 class.
    expectCases({
        {"flip(1:3)",                         "[3 2 1]",            "double"},
        {"flip([1 2; 3 4])",                  "[3 4; 1 2]",         "double"},  // the first size not 1
        {"flip([1 2; 3 4], 2)",               "[2 1; 4 3]",         "double"},
        {"flip(1:3, 3)",                      "1:3",                "double"},
        {"fliplr({1, 'a'})",                  "{'a', 1}",           "cell"},
        {"flipud(int8([1; 2]))",              "int8([2; 1])",       "int8"},
        {"permute([1 2; 3 4], [2 1])",        "[1 3; 2 4]",         "double"},
        {"permute(reshape(1:6, 1, 2, 3), [3 2 1])", "[1 2; 3 4; 5 6]", "double"},
        {"permute(1:3, [2 1 3])",             "[1; 2; 3]",          "double"},
        {"squeeze(ones(1, 1, 3))",            "ones(3, 1)",         "double"},
        {"squeeze(reshape(1:6, 1, 2, 3))",    "[1 3 5; 2 4 6]",     "double"},
        {"squeeze([1 2])",                    "[1 2]",              "double"},
        {"horzcat([1 2], int8(3))",           "int8([1 2 3])",      "int8"},
        {"vertcat('ab', 'cd')",               "['ab'; 'cd']",       "char"},
        {"vertcat({1}, {2})",                 "{1; 2}",             "cell"},
        {"horzcat()",                         "[]",                 "double"},
        {"num2cell(int8([1; 2]))",            "{int8(1); int8(2)}", "cell"},
        {"num2cell({1, 'x'})",                "{{1}, {'x'}}",       "cell"},
        {"cell2mat({[1 2], 3; [4 5], 6})",    "[1 2 3; 4 5 6]",     "double"},
        {"cell2mat({int8(1), [], int8(2)})",  "int8([1 2])",        "int8"},
        {"cell2mat({})",                      "[]",                 "double"},
    });
}

TEST(LibraryMath, Refusals) {
    // The rows pair with the accepted ones in the tests around them. int8 values take any real
    // double as divisor, but int64 and uint64 refuse 2.5 or -1, which their exact integer
    // arithmetic could not represent. permute refuses an order shorter than the array's
    // dimensions, as [2 1] for three of them. For cellfun, 'Uniform' is turned down as an option
    // name although the short 'uni' is taken elsewhere.
    const struct {
        const char* line;
        // Only a part of the refusal: it is searched for within the full text, so the column in
        // front and any words around it stay free.
        const char* reason;
    } cases[] = {
        {"x = size()",                    "size(...) takes an array and dimensions, not 0"},
        {"x = size(1, 0)",                "size(A, DIM)'s DIM must be a positive whole number"},
        {"x = numel(1, 2)",               "numel(...) takes one argument, not 2"},
        {"x = isa(1, 2)",                 "isa(X, CLASS)'s CLASS must be a text"},
        {"x = intmax('double')",          "intmax(...) takes the name of an integer class, not 'double'"},
        {"x = realmax('int8')",           "realmax(...) takes the name of a floating-point class, not 'int8'"},
        {"x = sqrt(int8(4))",             "sqrt(...) takes double or single values, not int8"},
        {"x = exp(uint16(1))",            "exp(...) takes double or single values, not uint16"},
        {"x = abs({1})",                  "abs(...) takes numeric, logical or char values, not cell"},
        {"x = floor(sparse(1))",          "floor(...) does not take sparse arrays"},
        {"x = mod(1i, 2)",                "mod(...) takes real values, not complex ones"},
        {"x = mod(int8(1), int16(1))",    "integers of two classes (int8 and int16)"},
        {"x = rem([1 2 3], [1 2])",       "rem(...) needs arrays of one size or a scalar, not 1-by-3 and 1-by-2"},
        {"x = mod(int64(5), 2.5)",        "mod(...) with int64 values takes whole numbers in its range, not 2.5"},
        {"x = rem(uint64(5), -1)",        "rem(...) with uint64 values takes whole numbers in its range, not -1"},
        {"x = mod({1}, 2)",               "mod(...) takes numeric, logical or char values, not cell"},
        {"x = power(1)",                  "power(...) takes two arguments, not 1"},
        {"x = flip(1:3, 0)",              "flip(A, DIM)'s DIM must be a positive whole number"},
        {"x = fliplr(ones(2, 2, 2))",     "fliplr(...) takes a 2-D array, not 2-by-2-by-2"},
        {"x = permute(ones(2, 3, 4), [2 1])", "ORDER to hold each of 1 to N once, N at least ndims(A) (3)"},
        {"x = permute(1, [1 1])",         "ORDER to hold each of 1 to N once"},
        {"x = squeeze(struct())",         "squeeze(...) takes a numeric, logical, char or cell array, not struct"},
        {"x = num2cell(1, 2)",            "num2cell(...) takes one argument, not 2"},
        {"x = cell2mat([1 2])",           "cell2mat(...) takes a cell array, not double"},
        {"x = cell2mat({1, 'a'})",        "entries 1 and 2 are double and char"},
        {"x = cell2mat({{1}})",           "entry 1 is cell"},
        {"x = horzcat([1 2], [1; 2])",    "need the same number of rows"},
        {"x = feval(3)",                  "feval(...) needs a function handle or a function's name first, not double"},
        {"x = cellfun('isempty')",        "cellfun(...) takes a function, then cell arrays and options, not 1"},
        {"x = cellfun('isempty', [1 2])", "cellfun(...) takes cell arrays after the function, not double"},
        {"x = cellfun('isempty', {1}, 'Uniform')", "'Uniform' is not an option of cellfun(...)"},
        {"x = cellfun('isempty', {1}, 'ErrorHandler', 'f')", "'ErrorHandler', H) is not supported"},
        {"x = cellfun('isempty', {1}, 'UniformOutput', 'no')", "'UniformOutput', TF) needs TF to be true or false"},
        {"x = arrayfun('abs', [1 2], [1 2 3])", "arrayfun(...) needs its arrays to be of one size, not 1-by-2 and 1-by-3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // A line that runs gives the text "accepted", which contains none of the reasons, so an
        // unexpected success fails here and is printed as such.
        const std::string got = refusalOf(c.line);
        EXPECT_NE(got.find(c.reason), std::string::npos) << got;
    }
}

TEST(LibraryMath, SeveralOutputsAndHandles) {
    // Each row is a whole line that leaves its result in x, because several outputs need an
    // assignment of their own. With fewer outputs than dimensions the last one is the product of
    // those remaining, 3 * 4 = 12 for two outputs; with more, the extra ones are 1. A function
    // handle measures 1-by-1 whatever its body or captured values, and it is neither numeric nor
    // real.
    expectLines({
        {"[a, b] = size(ones(2, 3, 4)); x = [a b]",             "[2 12]",  "double"},  // the last takes the rest
        {"[a, b, c] = size(ones(2, 3, 4)); x = [a b c]",        "[2 3 4]", "double"},
        {"[a, b, c, d] = size(ones(2, 3, 4)); x = [a b c d]",   "[2 3 4 1]", "double"},
        {"x = size(@abs)",                       "[1 1]",             "double"},  // one value, whatever it holds
        {"x = numel(@(v) v + 1)",                "1",                 "double"},
        {"x = class(@abs)",                      "'function_handle'", "char"},
        {"x = isa(@abs, 'function_handle')",     "true",              "logical"},
        {"x = isnumeric(@abs)",                  "false",             "logical"},
        {"x = isreal(@abs)",                     "false",             "logical"},
        {"x = isscalar(@abs)",                   "true",              "logical"},
    });
}

TEST(LibraryMath, CallingFunctions) {
    // With two outputs, cellfun gathers each across the elements: sizes 2-by-3 and 1-by-1 give a =
    // [2 1] and b = [3 1], not one pair per element. The results must be scalars of one class
    // unless uniform output is turned off, when they go into a cell as they are. arrayfun over a
    // cell hands on 1-by-1 cells and not their contents, so isempty is false even for the entry
    // []. An empty input gives a 0-by-0 double. The last row shows that a handle can use the
    // variable k from outside its own arguments.
    expectLines({
        {"x = feval(@abs, -3)",                                   "3",               "double"},
        {"x = feval('mod', -7, 3)",                               "2",               "double"},
        {"x = cellfun(@numel, {[1 2], 'abc', {}})",               "[2 3 0]",         "double"},
        {"x = cellfun('isempty', {[], 1})",                       "[true false]",    "logical"},
        {"x = cellfun(@abs, {})",                                 "zeros(0, 0)",     "double"},
        {"x = cellfun(@size, {ones(2, 3), 1}, 'UniformOutput', false)", "{[2 3], [1 1]}", "cell"},
        {"[a, b] = cellfun(@size, {ones(2, 3), 1}); x = {a, b}",  "{[2 1], [3 1]}",  "cell"},
        {"x = arrayfun(@abs, int8([-1 -128]))",                   "int8([1 127])",   "int8"},
        {"x = arrayfun(@sqrt, [4 -1])",                           "[2 1i]",          "double"},  // complex once any is
        {"x = arrayfun(@num2cell, [1 2], 'uni', 0)",              "{{1}, {2}}",      "cell"},
        {"x = arrayfun(@isempty, {1, []})",                       "[false false]",   "logical"},  // each a 1-by-1 cell
        {"x = arrayfun(@(a, b) a * b, [1 2], [3 4])",             "[3 8]",           "double"},
        {"k = 10; x = cellfun(@(v) v + k, {1, 2})",               "[11 12]",         "double"},
    });
    // These are refusals that depend on what the called function returns. abs gives a double for
    // -1 and an int8 for int8(-2), so the mismatch appears at element 2, counting from 1. size
    // gives two numbers for one element, which uniform output cannot store as a scalar. A refusal
    // from the called function comes through with its own words, as the sqrt row shows.
    const struct {
        const char* line;
        const char* reason;
    } refusals[] = {
        {"x = cellfun(@abs, {-1, int8(-2)})",
         "cellfun(...) with uniform output needs one class from every element, and element 2 gave int8 after double"},
        {"x = cellfun(@size, {ones(2, 3)})",
         "cellfun(...) with uniform output needs a numeric, logical or char scalar from each element, and element 1 "
         "gave a 1-by-2 double"},
        {"x = cellfun(@sqrt, {int8(4)})",   "sqrt(...) takes double or single values, not int8"},
        {"[a, b] = size(1, 1)",             "size(A, DIM...) gives one output or one per dimension asked for (1), not 2"},
    };
    // Each line is run by itself, and the reason is again matched as a part of the text, so a
    // column number in front does not matter.
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.line);
        const std::string got = refusalOf(c.line);
        EXPECT_NE(got.find(c.reason), std::string::npos) << got;
    }
}

}  // namespace
