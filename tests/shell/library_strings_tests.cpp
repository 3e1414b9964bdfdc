// The string and regular-expression functions as users call them: each
// result compared, class and size included, with a value the language
// builds, worked by hand from the host's rules; several outputs in the
// host's order; a pattern that backtracks without end; and the refusals.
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

TEST(LibraryStrings, ReadNumbersFromText) {
    expectSame({
        {"str2double('  -1.5e3 ')", "-1500"},
        {"str2double('1,200.5')", "1200.5"},                   // commas between thousands
        {"str2double('.5')", "0.5"},
        {"str2double('-Inf')", "-Inf"},
        {"str2double('2-3i')", "complex(2, -3)"},
        {"str2double('i')", "1i"},
        {"str2double('1 2')", "NaN"},
        {"str2double('abc')", "NaN"},
        {"str2double(12)", "NaN"},                             // not text
        {"str2double({'2', 'x'; '1e1', ''})", "[2 NaN; 10 NaN]"},
        {"str2num('[1 2; 3 4]')", "[1 2; 3 4]"},
        {"str2num('1, -2.5e1')", "[1 -25]"},
        {"str2num('-pi')", "-pi"},
        {"str2num(['1 2'; '3 4'])", "[1 2; 3 4]"},             // rows of a char matrix
        {"str2num('3+4i')", "3+4i"},
        {"str2num('')", "[]"},
    });
}

TEST(LibraryStrings, SplitJoinFindAndReplace) {
    expectSame({
        {"strsplit('a  b c')", "{'a', 'b', 'c'}"},                 // runs of blanks are one
        {"strsplit('a,b,,c', ',')", "{'a', 'b', 'c'}"},
        {"strsplit('a,b,,c', ',', 'CollapseDelimiters', false)", "{'a', 'b', char(zeros(1, 0)), 'c'}"},
        {"strsplit(',a', ',')", "{char(zeros(1, 0)), 'a'}"},
        {"strsplit('a--b-c', {'--', '-'})", "{'a', 'b', 'c'}"},     // the longest delimiter first
        {"strsplit('xaaabyaabz', 'aab')", "{'xa', 'y', 'z'}"},
        {"contains({'aaab', 'abab', ''}, 'aab')", "[true false false]"},
        {"strsplit('a\\tb', '\\t')", "{'a\\tb'}"},                  // the language keeps \\t as two characters
        {"strjoin({'a', 'b', 'c'}, '-')", "'a-b-c'"},
        {"strjoin({'a', 'b'})", "'a b'"},
        {"strjoin({'a', 'b'}, '\\n')", "['a' char(10) 'b']"},
        {"strrep('abc 2 def 22 ghi 222 jkl 2222', '22', '*')", "'abc 2 def * ghi ** jkl ***'"},   // overlaps
        {"strrep({'aa', 'ba'}, 'a', 'xy')", "{'xyxy', 'bxy'}"},
        {"strrep('abc', '', 'x')", "'abc'"},
        {"strfind('abcab', 'ab')", "[1 4]"},
        {"strfind('aaa', 'aa')", "[1 2]"},
        {"strfind('abc', 'z')", "[]"},
        {"strfind('aabaabaaab', 'aab')", "[1 4 8]"},  // a failed match falls back within the pattern
        {"strfind('abababa', 'aba')", "[1 3 5]"},
        {"numel(strfind(repmat('a', 1, 1000), repmat('a', 1, 500)))", "501"},
        {"strfind({'ab', 'b'}, 'b')", "{2, 1}"},
        {"contains({'abc', 'xyz'}, 'b')", "[true false]"},
        {"contains('abc', {'z', 'c'})", "true"},
        {"contains('ABC', 'b', 'IgnoreCase', true)", "true"},
        {"startsWith('Hello', 'He')", "true"},
        {"startsWith('Hello', 'he')", "false"},
        {"endsWith({'f.m'; 'f.c'}, '.m')", "[true; false]"},
        {"deblank(['ab  ' 0])", "'ab'"},
        {"deblank({' a ', 'b'})", "{' a', 'b'}"},
        {"blanks(3)", "'   '"},
        {"size(blanks(0))", "[1 0]"},
        {"isspace(['a b'; 'c' char(9) 'd'])", "[false true false; false true false]"},
        {"isspace(32)", "false"},                                  // not text
        {"isletter('a1B_')", "[true false true false]"},
        {"isstrprop('a1 Z', 'digit')", "[false true false false]"},
        {"isstrprop('a1 Z', 'upper')", "[false false false true]"},
        {"isstrprop({'a1', 'b'}, 'alpha')", "{[true false], true}"},
        {"cellstr(['ab '; 'c  '])", "{'ab'; 'c'}"},
        {"cellstr('')", "{''}"},
        {"cellstr({'a', 'b'})", "{'a', 'b'}"},
        {"iscellstr({'a', 1})", "false"},
        {"iscellstr({'a', 'b'})", "true"},
        {"iscellstr({})", "true"},
        {"iscellstr('a')", "false"},
        {"char({'a', 'bcd'})", "['a  '; 'bcd']"},
        {"char({'a'; ''}, 'xy')", "['a '; '  '; 'xy']"},
        {"upper({'ab', 'c'})", "{'AB', 'C'}"},
        {"strtrim(sprintf(' a\\t'))", "'a'"},
        {"num2str(-0)", "'0'"},
        {"mat2str(-0)", "'0'"},
        {"mat2str([-0 1])", "'[0 1]'"},
        {"sprintf('%d|%g|%f|%.1e', -0, -0, -0, -0)", "'0|-0|-0.000000|-0.0e+00'"},
        {"int2str(-0.4)", "'0'"},
    });
}

TEST(LibraryStrings, RegexpGivesTheHostsOutputs) {
    expectSame({
        {"regexp('ab12cd345', '\\d+')", "[3 7]"},                                // start, by default first
        {"regexp('ab12cd345', '\\d+', 'match')", "{'12', '345'}"},
        {"regexp('ab12cd345', '\\d+', 'end')", "[4 9]"},
        {"regexp('a,b;c', '[,;]', 'split')", "{'a', 'b', 'c'}"},
        {"regexp('a1b2', '\\d', 'match', 'once')", "'1'"},
        {"regexp('abc', 'z', 'match', 'once')", "''"},
        {"regexp('abc', 'z', 'match')", "cell(1, 0)"},
        {"regexp('abc', 'z')", "zeros(1, 0)"},
        {"regexp('x=1, y=22', '(\\w)=(\\d+)', 'tokens')", "{{'x', '1'}, {'y', '22'}}"},
        {"regexp('x=1', '(\\w)=(\\d+)', 'tokens', 'once')", "{'x', '1'}"},
        {"regexp('ab', 'a', 'tokens')", "{{'a'}}"},                                // no groups: the match
        {"regexp('ab12', '(\\d)(\\d)', 'tokenExtents')", "{[3 3; 4 4]}"},
        {"regexp('key=val', '(?<k>\\w+)=(?<v>\\w+)', 'names')", "struct('k', 'key', 'v', 'val')"},
        {"regexp('a=1 b=2', '(?<k>\\w)=(?<v>\\d)', 'names')", "struct('k', {'a', 'b'}, 'v', {'1', '2'})"},
        {"regexp({'a1', 'b22'}, '\\d+', 'match')", "{{'1'}, {'22'}}"},
        {"regexp('b', '(?J)(?<x>a)|(?<x>b)', 'names')", "struct('x', 'b')"},       // one field of two groups
        {"regexp('aXb', 'x', 'match', 'ignorecase')", "{'X'}"},
        {"regexpi('ABC', 'b', 'match')", "{'B'}"},
        {"regexp(['a' char(10) 'b'], 'a.b', 'match')", "{['a' char(10) 'b']}"},   // '.' takes a line break
        {"regexp('ab12cd345', '\\d*', 'match')", "{'12', '345'}"},                 // empty matches skipped
        {"regexprep('hello world', '(\\w+) (\\w+)', '$2 $1')", "'world hello'"},
        {"regexprep('abc', 'b', '[$0]')", "'a[b]c'"},
        {"regexprep('aaa', 'a', 'b', 'once')", "'baa'"},
        {"regexprep('ABC', 'b', 'x', 'ignorecase')", "'AxC'"},
        {"regexprep({'a1', 'b2'}, '\\d', '#')", "{'a#', 'b#'}"},
        {"regexprep('a b', ' ', '\\n')", "['a' char(10) 'b']"},
    });
    // Several outputs, in the default order and in the selectors' order.
    const Built start = valueOf({"[s, e, te, m, t, nm, sp] = regexp('a1b', '\\d');", "x = sp"});
    ASSERT_TRUE(start.array) << start.reason;
    EXPECT_TRUE(start.array->sameAs(*valueOf({"x = {'a', 'b'}"}).array));
    const Built order = valueOf({"[m, s] = regexp('a1b22', '\\d+', 'match', 'start');", "x = {m, s}"});
    ASSERT_TRUE(order.array) << order.reason;
    EXPECT_TRUE(order.array->sameAs(*valueOf({"x = {{'1', '22'}, [2 4]}"}).array));
}

TEST(LibraryStrings, RefuseWhatTheyCannotDo) {
    const struct {
        const char* line;
        const char* reason;  // a part of it
    } cases[] = {
        {"x = str2num('exit')", "does not run text as code"},
        {"x = str2num('disp(1)')", "does not run text as code"},
        {"x = str2num('[1 2; 3]')", "does not run text as code"},
        {"[x, ok] = str2num('exit'); assert(~ok && isempty(x))", "accepted"},
        {"x = strsplit(1)", "must be a text"},
        {"x = strsplit('a', '')", "must not be empty"},
        {"x = strsplit('a', ',', 'Collapse', true)", "'CollapseDelimiters', TF alone"},
        {"x = strjoin('ab')", "takes a cell of texts"},
        {"x = strrep('a', 1, 'b')", "must be a text"},
        {"x = contains('a', 'b', 'IgnoreCase')", "'IgnoreCase', TF alone"},
        {"x = blanks(-1)", "whole number, 0 or more"},
        {"x = blanks(1e12)", "--max-elements"},
        {"x = isstrprop('a', 'vowel')", "category must be"},
        {"x = cellstr(1)", "takes a char matrix or a cell of texts"},
        {"x = char({1})", "takes texts"},
        {"x = regexp('a', '(')", "not valid at character 2"},
        {"x = regexp('a', 'a', 'everything')", "does not know the option 'everything'"},
        {"x = regexp(1, 'a')", "must be a text"},
        {"x = regexp('a', '(?<_x>a)', 'names')", "'_x' is not a field name"},
        {"[a, b] = regexp('a', 'a', 'match')", "gives 1 outputs here, not 2"},
        {"x = regexprep('a', 'a', 'b', 'all')", "does not know the option 'all'"},
        {"x = regexp([repmat('a', 1, 40) 'b'], '^(a+)+$')", "backtracks too much"},   // 10^7 steps: one such case
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_NE(refusalOf(c.line).find(c.reason), std::string::npos) << refusalOf(c.line);
    }
}

}  // namespace
