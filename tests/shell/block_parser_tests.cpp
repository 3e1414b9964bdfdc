// Statement groups over several lines: where the scanner ends a group, the
// tree a group reads as (in syntax_print's form), and the line, column and
// reason of each group refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "language/parser.h"
#include "language_support.h"
#include "syntax_print.h"

namespace {

using hxshell::GroupScanner;

struct Group {
    std::string verdicts;  // a letter a line: S skipped, M more, C complete
    std::string read;      // the tree, or "line L column C: reason"
};

// Feeds the lines to a scanner, and parses the group once it completes or
// the text ends; only the first group is read.
Group readGroup(const std::string& text) {
    GroupScanner scanner;
    Group g;
    std::vector<std::string> kept;
    const std::vector<std::string> lines = syntax_print::split(text);
    for (std::size_t i = 0; i < lines.size() && (g.verdicts.empty() || g.verdicts.back() != 'C'); ++i) {
        const GroupScanner::Verdict v = scanner.feed(lines[i], i + 1);
        g.verdicts += v == GroupScanner::Verdict::Skipped ? 'S' : v == GroupScanner::Verdict::More ? 'M' : 'C';
        if (v != GroupScanner::Verdict::Skipped) kept.push_back(lines[i]);
    }
    g.read = syntax_print::read(kept, scanner.lineNumbers());
    return g;
}

TEST(BlockParser, ScannerEndsGroupsWhereTheirBlocksEnd) {
    const struct {
        const char* text;
        const char* verdicts;
    } cases[] = {
        {"x = 1", "C"},
        {"", "S"},
        {"  % a comment", "S"},
        {"# a call file's comment", "S"},
        {"x = [1, ...\n# skipped inside\n2]", "MSC"},
        {"if x\n  y = 1\nend", "MMC"},
        {"if x, y = 1, end", "C"},
        {"if x, y = 1 end", "C"},
        {"for k = 1:3\n\n  % inside\n  # skipped\nend", "MMMSC"},
        {"x(end) = 1", "C"},
        {"while true\n  x = c{end}(end);\nend", "MMC"},
        {"s.end = 1", "C"},               // a field, not a block's end
        {"if x\n  y = (end\nend", "MMC"},  // an unclosed '(' ends its line
        // '[' and '{' go on over lines, each a row.
        {"c = {\n  'a', 1  % first\n  'b', 2\n};", "MMMC"},
        {"A = [1 2\n  3 4]", "MC"},
        {"A = [1 2\n\n  # skipped\n  % a comment\n  3 4]", "MMSMC"},
        {"x = {1, f(2)\n  [3\n  4]}", "MMC"},
        {"if x\n  y = [1 2\nend", "MMC"},  // inside a block, a keyword's line still counts for it
        {"if x\n  y = [1 2\n  z = 3\nend", "MMMC"},
        {"c = {'abc, 1\n2", "C"},  // a line refused anyway ends its group
        // Block comments, nested; elsewhere "%{" is a comment.
        {"%{\nif x\n%}\nx = 1", "SSSC"},
        {"  %{  \n%{\n%}\nfor\n\t%}\nx = 1", "SSSSSC"},
        {"for k = 1:2\n%{\nend\n%}\nend", "MSSSC"},
        {"x = [1 ...\n%{\n]\n%}\n2]", "MSSSC"},
        {"%{ x\nx = 1", "SC"},
        {"%}\nx = 1", "SC"},
        {"if x\n  y = 'it''s end\nend", "MMC"},
        {"if x\n  y = 1x end\n", "MC"},   // a bad number does not hide the end
        {"if x\n'unclosed end", "MM"},  // an unclosed text, even first, runs to the line's end
        {"if x ...\n  , y = 1, end", "MC"},
        {"try\n  x\ncatch err\n  y\nend", "MMMMC"},
        {"switch x\n  case 1\n    y\n  otherwise\n    z\nend", "MMMMMC"},
        {"if a, if b, end\nend", "MC"},
        {"x = 1; if y, z\nend", "MC"},
        {"warning off end", "C"},         // a command's words are words
        {"if x\nendif", "MC"},            // closes the group; the parser refuses it
        {"end", "C"},
        {"f = @(x) x + 1", "C"},
        {"function y = f(x)\n  y = x;\nend", "MMC"},
        // Functions without end run to the end of the text.
        {"function y = f(x)\n  y = x;\nfunction g\n  if 1, end", "MMMM"},
    };
    for (const auto& c : cases) EXPECT_EQ(readGroup(c.text).verdicts, c.verdicts) << c.text;

    GroupScanner scanner;
    EXPECT_EQ(scanner.feed("function f", 1), GroupScanner::Verdict::More);
    EXPECT_TRUE(scanner.functionGroup());
    EXPECT_TRUE(scanner.open());
    EXPECT_EQ(scanner.feed("end", 2), GroupScanner::Verdict::Complete);
    EXPECT_FALSE(scanner.open());
    EXPECT_EQ(scanner.feed("x = [1 ...", 3), GroupScanner::Verdict::More);
    EXPECT_FALSE(scanner.functionGroup());
    EXPECT_TRUE(scanner.continued());
    EXPECT_EQ(scanner.lineNumbers(), (std::vector<std::size_t>{3}));

    // A bracket open at a line that can only start a statement is refused
    // there, and that line is left for the next group.
    for (const char* next : {"for k = 1:2", "end", "function f", "y = 3", "  y=[4"}) {
        GroupScanner rows;
        EXPECT_EQ(rows.feed("x = {1 [2", 1), GroupScanner::Verdict::More);
        EXPECT_TRUE(rows.open());
        EXPECT_FALSE(rows.continued());
        try {
            rows.feed(next, 2);
            ADD_FAILURE() << next;
        } catch (const hxshell::Refusal& r) {
            EXPECT_EQ(r.pos.line, 1u) << next;
            EXPECT_EQ(r.pos.column, 8u) << next;
            EXPECT_EQ(r.reason, "unclosed '['") << next;
            EXPECT_TRUE(rows.lineLeft()) << next;
        }
    }
    GroupScanner rows;
    EXPECT_EQ(rows.feed("x = [1", 1), GroupScanner::Verdict::More);
    EXPECT_EQ(rows.feed("y == 2]", 2), GroupScanner::Verdict::Complete);  // a comparison is a value
    EXPECT_FALSE(rows.lineLeft());
}

TEST(BlockParser, ReadsBlocks) {
    const struct {
        const char* text;
        const char* tree;
    } cases[] = {
        {"if x\n  y = 1;\nelseif z\n  y = 2\nelse\n  y = 3\nend",
         "(if x {y = 1;} z {y = 2} else {y = 3})"},
        {"if x, y, else z, end", "(if x {y} else {z})"},
        {"if x; y; end;", "(if x {y;})"},
        {"if x, y = 1 end", "(if x {y = 1})"},
        {"if a, if b, c, end, end", "(if a {(if b {c})})"},
        {"if x\nelse if y\nend\nend", "(if x {} else {(if y {})})"},
        {"for k = 1:n\n  s = s + k;\nend", "(for k (: 1 n) {s = (+ s k);})"},
        {"for k = (v), end", "(for k (() v) {})"},
        {"for (k = 1:3), x, end", "(for k (: 1 3) {x})"},
        {"for c = {1, 'a'}\n  disp(c)\nend", "(for c {1, 'a'} {disp(c)})"},
        {"while k < 3, k = k + 1; if k == 2, break, else continue, end, end",
         "(while (< k 3) {k = (+ k 1); | (if (== k 2) {break} else {continue})})"},
        {"switch x\n  case 1\n    a\n  case {2, 'b'}\n    b\n  otherwise\n    c\nend",
         "(switch x 1 {a} {2, 'b'} {b} otherwise {c})"},
        {"switch s, case 'on', y = 1; end", "(switch s 'on' {y = 1;})"},
        {"try\n  x\ncatch err\n  disp(err.message)\nend", "(try {x} catch err {disp((. err message))})"},
        {"try, x, catch, y, end", "(try {x} catch {y})"},
        {"try x, catch e, end", "(try {x} catch e {})"},
        {"try\n  x\nend", "(try {x} catch {})"},
        {"try, x, catch disp(1), end", "(try {x} catch {disp(1)})"},
        {"x = 1; return", "x = 1; | return"},
        // end keeps its two meanings.
        {"for k = 1:numel(x), x(end - k + 1) = k; end", "(for k (: 1 numel(x)) {x((+ (- end k) 1)) = k;})"},
        {"if x(end) > c{end}(end), end", "(if (> x(end) c{end}(end)) {})"},
    };
    for (const auto& c : cases) EXPECT_EQ(readGroup(c.text).read, c.tree) << c.text;
}

TEST(BlockParser, ReadsFunctions) {
    const struct {
        const char* text;
        const char* tree;
    } cases[] = {
        {"function f\n  x = 1;\nend", "(function [] = f() {x = 1;} end)"},
        {"function f(a, b)\nend", "(function [] = f(a b) {} end)"},
        {"function r = f(a)\n  r = a;\nend", "(function [r] = f(a) {r = a;} end)"},
        {"function [a, b] = f(varargin)\n  a = 1; b = 2;\nend", "(function [a b] = f(varargin) {a = 1; | b = 2;} end)"},
        {"function [a b] = f(~, x), a = x; b = x; end", "(function [a b] = f(~ x) {a = x; | b = x;} end)"},
        {"function f\n  g\nfunction g\n  x", "(function [] = f() {g}) | (function [] = g() {x})"},
        {"function f\nend\nfunction g\nend", "(function [] = f() {} end) | (function [] = g() {} end)"},
        {"function f\n  for k = 1:2, if k, return, end, end", "(function [] = f() {(for k (: 1 2) {(if k {return})})})"},
        {"x = 1, function f, end", "x = 1 | (function [] = f() {} end)"},
        // Brackets over lines: a line break is a row's end, except where
        // no row ends (after '[', '{', ',' or ';', before the closing
        // bracket, on blank and comment lines).
        {"c = {\n  'a', 1  % first\n  'b', 2\n};", "c = {'a', 1; 'b', 2};"},
        {"A = [1 2\n     3 4]", "A = [1, 2; 3, 4]"},
        {"A = [\n  1 2\n\n  % a comment\n  3 4 % another\n]", "A = [1, 2; 3, 4]"},
        {"A = [1,\n  2;\n  3 ...\n  4]", "A = [1, 2; 3, 4]"},
        {"A = [1 -2\n  -3 4]'", "A = (' [1, -2; -3, 4])"},
        {"f = {@(x) x + 1\n  @(y) y}", "f = {(@ \"@(x)x+1\" x (+ x 1)); (@ \"@(y)y\" y y)}"},
        {"for c = {1\n  2}\n  c\nend", "(for c {1; 2} {c})"},
        // Block comments: skipped to the line that closes them, nested.
        {"%{\nx = 1\n%}\ny = 2", "y = 2"},
        {"x = 1\n  %{\n  %{\n  y\n  %}\n  z\n  %}\nw", "x = 1 | w"},
        {"x = [1\n%{\n]\n%}\n2]", "x = [1; 2]"},
        {"%{ a comment\ny", "y"},
        {"x = 1\n%{\nz", "x = 1"},  // one left open comments out the rest
    };
    for (const auto& c : cases) EXPECT_EQ(syntax_print::read(c.text), c.tree) << c.text;
}

TEST(BlockParser, RefusesWithLineColumnAndReason) {
    const struct {
        const char* text;
        const char* refusal;
    } cases[] = {
        {"x = 1\nfor k = 1:3\n  y = k;", "line 2 column 1: the for block opened on line 2 has no end"},
        {"if x\n  while y\n  z\nend", "line 1 column 1: the if block opened on line 1 has no end"},
        {"end", "line 1 column 1: this `end` closes no block"},
        {"x = 1, end", "line 1 column 8: this `end` closes no block"},
        {"else", "line 1 column 1: `else` outside an if block"},
        {"elseif x", "line 1 column 1: `elseif` outside an if block"},
        {"case 1", "line 1 column 1: `case` outside a switch block"},
        {"otherwise", "line 1 column 1: `otherwise` outside a switch block"},
        {"catch", "line 1 column 1: `catch` outside a try block"},
        {"if x\n  else\n  else\nend", "line 3 column 3: `else` after the else (line 2) of the if block opened on line 1"},
        {"if x, else, elseif y, end", "line 1 column 13: `elseif` after the else (line 1) of the if block opened on line 1"},
        {"switch x, otherwise, case 1, end",
         "line 1 column 22: `case` after the otherwise (line 1) of the switch block opened on line 1"},
        {"switch x\n  y = 1\nend",
         "line 2 column 3: expected `case`, `otherwise` or `end` in the switch block opened on line 1, found 'y'"},
        {"try, catch, catch, end", "line 1 column 13: a second `catch` in the try block opened on line 1"},
        {"try\n  for k = 1:2\ncatch\nend", "line 3 column 1: the for block opened on line 2 has no end before this `catch`"},
        {"for k = 1:2\n  x\nendfor", "line 3 column 1: `endfor` is not part of hxhost's language: blocks close with `end`"},
        {"if x\nendif", "line 2 column 1: `endif` is not part of hxhost's language: blocks close with `end`"},
        {"break", "line 1 column 1: `break` outside a for or while loop"},
        {"if x, continue, end", "line 1 column 7: `continue` outside a for or while loop"},
        {"for k = 1:2\n  if k\n    function f\n  end\nend",
         "line 3 column 5: a function cannot be defined inside the if block opened on line 2"},
        {"function f\n  function g\n  end\nend",
         "line 3 column 3: function g ends with `end` but function f (line 1) does not: a file's functions all end "
         "with `end` or none does, and functions cannot be nested"},
        {"function f\nend\nfunction g\n  x",
         "line 3 column 1: function g has no `end` but function f (line 1) has one: a file's functions all end with "
         "`end` or none does"},
        {"function f\nend\nx = 1",
         "line 3 column 1: only functions may follow a function's definition: statements stand before them"},
        {"function f\nend\nend", "line 3 column 1: this `end` closes no block"},
        {"function [a, b = f", "line 1 column 16: expected ',' or ']', found '='"},
        {"function (a) = f", "line 1 column 10: expected the function's name, found '('"},
        {"function f(varargin, x)", "line 1 column 1: varargin must come last in function f's header"},
        {"function f(a) x", "line 1 column 15: expected ',' or a new line after the function header, found 'x'"},
        {"if\nend", "line 1 column 3: expected a condition after `if`, found the end of the line"},
        {"if x y, end", "line 1 column 6: expected ',' or a new line after the if condition, found 'y'"},
        {"for 1 = 2, end", "line 1 column 5: expected a loop variable after `for`, found '1'"},
        {"for k 1:2, end", "line 1 column 7: expected '=' after the loop variable, found '1'"},
        {"if x, end y", "line 1 column 11: unexpected 'y' after the end of the if block"},
        {"x = for", "line 1 column 5: `for` is a word of the language's blocks, not a value"},
        // The fault's own line, whatever lines the group skipped before it.
        {"if x\n# skipped\n  y = [1 2\nend", "line 3 column 7: unclosed '['"},
        {"x = [1, ...\n# skipped\n  2, @]", "line 3 column 7: expected a function's name or '(' after '@', found ']'"},
        {"for k = 1:2\n  x = 1 +\nend", "line 2 column 10: expected a value, found the end of the line"},
        // Inside brackets over lines, the fault's own line and column.
        {"c = {'a', 1\n  'b' $}", "line 2 column 7: expected ',', ';' or '}', found '$'"},
        {"A = [1 2\n  3 4", "line 1 column 5: unclosed '['"},
        {"A = [1 2\nfor k = 1:2\nend", "line 1 column 5: unclosed '['"},
        {"A = [1 +\n  2]", "line 1 column 9: expected a value, found the end of the line"},
        {"A = [1 2\n  ;3]", "line 2 column 3: expected a value before ';'"},
        {"A = f(1\n  2)", "line 1 column 6: unclosed '('"},  // parentheses still need ...
    };
    for (const auto& c : cases) EXPECT_EQ(syntax_print::read(c.text), c.refusal) << c.text;
}

TEST(BlockParser, BoundsTheNestingOfBlocks) {
    std::string nested;
    for (std::size_t k = 0; k < hxshell::kMaxBlockDepth; ++k) nested += "if x\n";
    for (std::size_t k = 0; k < hxshell::kMaxBlockDepth; ++k) nested += "end\n";
    const Group deepest = readGroup(nested);
    EXPECT_EQ(deepest.read.substr(0, 8), "(if x {(") << deepest.read.substr(0, 80);
    EXPECT_EQ(deepest.verdicts.back(), 'C');
    EXPECT_EQ(syntax_print::read("if x\n" + nested + "end"), "line 33 column 1: blocks nested deeper than 32 levels");
}

// Through the shell as a call file feeds it: each refusal names its
// group's first line and the line and column of the fault, whatever lines
// were skipped between, and the lines after a refused group still run.
TEST(BlockParser, TheShellRefusesAGroupAtItsFault) {
    const auto r = language_test::run({"for k = 1:2", "# skipped", "", "  % a comment", "  y = [1 2", "end",
                                       "x = [1, ...", "# skipped", "  2 @]", "if 1", "  z = 3", "end"});
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].kind, hxshell::Event::Kind::Refused);
    EXPECT_EQ(r[0].refusedLine, 5u);
    EXPECT_EQ(r[0].text, "column 7: unclosed '['");
    EXPECT_EQ(r[1].kind, hxshell::Event::Kind::Refused);
    EXPECT_EQ(r[1].refusedLine, 9u);
    EXPECT_EQ(r[1].text, "column 6: expected a function's name or '(' after '@', found ']'");
    EXPECT_EQ(r[2].kind, hxshell::Event::Kind::Show);
    EXPECT_EQ(r[2].text, "z = 3\n");

    // An unclosed bracket before a statement's line: that line still runs.
    const auto rows = language_test::run({"x = [1 2", "% a comment", "for k = 1:2", "  k", "end", "y = {3", "z = 4"});
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].refusedLine, 1u);
    EXPECT_EQ(rows[0].text, "column 5: unclosed '['");
    EXPECT_EQ(rows[1].text, "k = 1\n");
    EXPECT_EQ(rows[2].text, "k = 2\n");
    EXPECT_EQ(rows[3].refusedLine, 6u);
    EXPECT_EQ(rows[3].text, "column 5: unclosed '{'");
    EXPECT_EQ(rows[4].text, "z = 4\n");
}

}  // namespace
