// The call language's parser: which texts it accepts, what it reads them
// as, and the one-line reason, with its column, for each text it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "language_support.h"
#include "syntax_print.h"
#include "language/lexer.h"
#include "language/parser.h"

namespace {

using language_test::buildArgument;
using language_test::refusalOf;

// Drives the call language's lexer and parser with tables of short texts and compares what comes
// back with exact expectations. Accepted texts are checked by their argument count, by the array
// they build, or by their syntax tree printed as one line; refused ones by the whole reason,
// column included. refusalOf answers "accepted" when nothing was refused, so one comparison serves
// both outcomes. The last tests go below these helpers and walk the nodes of a parsed tree
// directly.
TEST(Parser, AcceptsTheLanguage) {
    const struct {
        const char* text;
        std::size_t arguments;
    } cases[] = {
        {"argvet()", 0},
        {"  argvet ( ) ;  ", 0},
        {"argvet(3, -2.5, .5, 1e-3, 1E+3, 1., Inf, -Inf, NaN, -0, inf, nan)", 12},
        {"argvet([1 2 3], [1, 2; 3, 4], [-0 Inf NaN], [], [ ], [1 -2])", 6},
        {"argvet(true, false)", 2},
        {"argvet('text', \"text\", '', \"\", 'it''s', \"a\"\"b\", '\"', \"'\")", 8},
        {"argvet({1, 'a'; zeros(2) {}}, {}, { })", 3},
        {"argvet(int8([1 2]), zeros (2, 3), reshape([1 2], 2, 1))", 3},
        {"argvet(struct(), object('myclass', 1), cell(2))", 3},
        {"argvet(\t1\t)", 1},
    };
    for (const auto& c : cases) {
        auto reports = language_test::run({c.text});
        // Asserting the size first keeps reports[0] valid. Separators inside brackets belong to
        // the bracket, so {1, 'a'; zeros(2) {}}, {}, { } makes 3 arguments, not more.
        ASSERT_EQ(reports.size(), 1u) << c.text;
        ASSERT_EQ(reports[0].kind, hxshell::Event::Kind::Call) << c.text << " -> " << reports[0].text;
        EXPECT_EQ(reports[0].arguments.size(), c.arguments) << c.text;
    }
}

// Texts the one-call parser refused that the language now reads.
TEST(Parser, ReadsWhatTheOneCallParserRefused) {
    // Being accepted is all that is asked here; the trees are compared in later tests. The two
    // comment texts show that what follows a % is not parsed, since the parenthesis opened in one
    // of them is not reported as unclosed.
    for (const char* text : {"", "argvet", "argvet(1);;", "argvet([1-2])", "argvet([1 - 2])", "argvet(- 2)",
                             "argvet(+2)", "argvet([true])", "argvet(['a'])", "argvet([[1]])", "argvet({zeros (2)})",
                             "x = 1, argvet(x)", "argvet(1); argvet(2)", "%{ argvet(", "  %}"})
        EXPECT_EQ(refusalOf(text), "accepted") << text;
}

TEST(Parser, RefusesWithReasonAndColumn) {
    // Columns count bytes from 1. An unclosed bracket is reported where it opens, so "argvet(1"
    // gives column 7, while a missing separator is reported at the token found instead, so
    // "argvet(1 2)" gives column 10. When the text simply ends, the column is one past its last
    // byte: "x = " has 4 bytes and gives 5.
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"foo(1)", "column 1: `foo` is neither a variable nor a function hxhost knows"},
        {"argvet(1", "column 7: unclosed '('"},
        // A bracket's rows may go on below, but not past the input's end.
        {"argvet({1, [2 % a comment", "column 12: unclosed '['"},
        {"argvet(1 2)", "column 10: expected ',' or ')', found '2'"},
        // Outside brackets a quote after a value transposes it.
        {"argvet(1 'a')", "column 11: expected ',' or ')', found 'a'"},
        {"argvet(1,)", "column 10: expected a value, found ')'"},
        {"argvet(1) x", "column 11: unexpected 'x' after the statement"},
        {"argvet([1 2", "column 8: unclosed '['"},
        {"argvet({1", "column 8: unclosed '{'"},
        {"argvet('abc)", "column 8: unclosed text: no closing '"},
        {"argvet(\"abc)", "column 8: unclosed text: no closing \""},
        {"argvet([1 2; 3])", "column 14: the rows of [ ] need the same number of columns, and 1-by-2 and 1-by-1 differ"},
        {"argvet({1; 2 3})", "column 12: the rows of { } differ: row 2 has 2 entries, row 1 has 1"},
        {"argvet([1,,2])", "column 11: expected a value before ','"},
        {"argvet([;1])", "column 9: expected a value before ';'"},
        {"argvet([;1])", "column 9: expected a value before ';'"},
        {"argvet(-x)", "column 9: `x` is neither a variable nor a function hxhost knows"},
        {"argvet(1x)", "column 8: bad number '1x'"},
        {"argvet(1e)", "column 8: bad number '1e': the exponent has no digits"},
        {"argvet(1.2.3)", "column 8: bad number '1.2.3'"},
        {"argvet(0x1F)", "column 8: bad number '0x1F'"},
        {"argvet(.)", "column 8: bad number: no digits"},
        {"argvet(1e999)", "column 8: number 1e999 is too large for a double"},
        {"argvet(1 @)", "column 10: expected ',' or ')', found '@'"},
        {"argvet(\xC3\xA9)", "column 8: expected a value, found byte 0xC3"},
        {"argvet(\n)", "column 8: expected a value, found byte 0x0A"},
        {"x = ", "column 5: expected a value, found the end of the text"},
        {"1 = 2", "column 3: only a variable or a part of one (x, x(i), c{i}, s.f) can be assigned to"},
        {"[a, 1] = f(x)", "column 5: only a variable or a part of one (x, x(i), c{i}, s.f) can be assigned to"},
        {"(x).a", "column 4: only a variable has fields, not a value in parentheses"},
        {"x(1)(2) = 3", "column 5: only a variable can be indexed, not a value in parentheses"},
        {"s. = 1", "column 4: expected a field's name after '.', found '='"},
        {"s.(1", "column 3: unclosed '('"},
        {"[a, ~] + 1", "column 5: ~ stands only for an output not kept, as in [a, ~] = f(x)"},
        {"x = [a, ~]", "column 10: expected a value, found ']'"},
        {"[a, [~]] = f", "column 7: expected a value, found ']'"},
        {"f = @", "column 6: expected a function's name or '(' after '@', found the end of the text"},
        {"f = @(x, 1) x", "column 10: expected a parameter's name, found '1'"},
        {"f = @(x y", "column 9: expected ',' or ')', found 'y'"},
        {"1 + end", "column 5: `end` stands for the last index only inside x(...) or x{...}"},
        {"(1)(2)", "column 4: only a variable can be indexed, not a value in parentheses"},
        {"[1 2] ]", "column 7: unexpected ']' after the statement"},
        {"x = [1 2 ...", "column 13: the statement continues with ... but no line follows"},
    };
    // The whole reason is compared, so rewording a message or moving its column means changing the
    // table as well.
    for (const auto& c : cases) EXPECT_EQ(refusalOf(c.text), c.reason) << c.text;
}

// A refusal quotes at most a short piece of what it did not understand.
TEST(Parser, RefusalsQuoteAShortPiece) {
    // A million digits make a reason that quoted its input in full impossible to miss against the
    // limit below.
    const std::string digits(1000000, '7');
    const std::string reasons[] = {
        refusalOf("argvet(" + digits + "e999)"),
        refusalOf("argvet(" + digits + "x)"),
        refusalOf("zeros(1, " + std::string(400000, '9') + ")"),
        refusalOf(std::string(100000, 'n') + "(1)"),
        refusalOf("argvet(double(object('" + std::string(100000, 'c') + "', 1)))"),
    };
    for (const std::string& r : reasons) {
        // The limit covers the entire reason, and the "..." shows that the quoted piece was cut
        // rather than left out. The failure output is cut to 200 characters too, or a broken case
        // would print the whole input.
        EXPECT_LT(r.size(), 330u) << r.substr(0, 200);
        EXPECT_NE(r.find("..."), std::string::npos) << r.substr(0, 200);
    }
}

TEST(Parser, BoundsNesting) {
    // The call's own parenthesis is the first level, so both loops start at 1 and add levels - 1
    // pairs of braces: nested(1) is "argvet()" and nested(3) is "argvet({{}})".
    auto nested = [](std::size_t levels) {
        std::string s = "argvet(";
        for (std::size_t i = 1; i < levels; ++i) s += "{";
        for (std::size_t i = 1; i < levels; ++i) s += "}";
        return s + ")";
    };
    EXPECT_EQ(refusalOf(nested(hxshell::kMaxNesting)), "accepted");
    // The parenthesis stands in column 7 and the braces follow from column 8, so the 64th brace,
    // which opens level 65, stands in column 71.
    EXPECT_EQ(refusalOf(nested(hxshell::kMaxNesting + 1)), "column 71: nesting deeper than 64 levels");
    // Far deeper than any stack would survive unguarded.
    EXPECT_EQ(refusalOf("argvet(" + std::string(100000, '{')), "column 71: nesting deeper than 64 levels");
    // Grouping parentheses share the bound with braces, so the refusal falls in the same column.
    EXPECT_EQ(refusalOf("argvet(" + std::string(100000, '(')), "column 71: nesting deeper than 64 levels");
    // Signs count as levels as well. Nothing encloses them here, so the first 64, in columns 5 to
    // 68, are allowed and the 65th is refused in column 69.
    EXPECT_EQ(refusalOf("x = " + std::string(100000, '-') + "1"), "column 69: nesting deeper than 64 levels");
    // A long chain nests one level per operator, and the evaluator walks it.
    std::string sum = "x = 1";
    // The first 1 is a level by itself, so kMaxDepth - 1 additions reach the limit exactly without
    // passing it.
    for (std::size_t i = 1; i < hxshell::kMaxDepth; ++i) sum += "+1";
    EXPECT_EQ(refusalOf(sum + ";"), "accepted");
    // One more addition is refused at its own plus sign, the first byte after sum, hence size() +
    // 1.
    EXPECT_EQ(refusalOf(sum + "+1;"), "column " + std::to_string(sum.size() + 1) + ": an expression nested deeper than 512 levels");
}

TEST(Parser, TextsKeepTheirBytes) {
    // The left side is source text with its quotes, the right side the bytes it stands for. A
    // doubled quote becomes one, and % and ... lose their meaning as comment and continuation
    // inside quotes.
    const struct {
        const char* text;
        std::string bytes;
    } cases[] = {
        {"'it''s'", "it's"},
        {"\"say \"\"hi\"\"\"", "say \"hi\""},
        {"'\xC3\xA9\t%s'", "\xC3\xA9\t%s"},
        {"'a % b'", "a % b"},
        {"'...'", "..."},
    };
    for (const auto& c : cases) {
        auto b = buildArgument(c.text);
        ASSERT_TRUE(b.array) << c.text << ": " << b.reason;
        // The length is taken from the array, so the comparison does not depend on a terminator
        // after the characters.
        EXPECT_EQ(std::string(b.array->real<char>(), b.array->numberOfElements()), c.bytes) << c.text;
    }
    // Empty text must still build an array, of class char with 0 elements; a null array would mean
    // a refusal.
    auto empty = buildArgument("''");
    ASSERT_TRUE(empty.array) << empty.reason;
    EXPECT_EQ(empty.array->className(), "char");
    EXPECT_EQ(empty.array->numberOfElements(), 0u);
}

TEST(Parser, MatrixRowsAndSpecialNumbers) {
    // The blank before -Inf, with none after the minus, starts a new element instead of a
    // subtraction, which is why each row has 2 columns.
    auto b = buildArgument("[1, -0; Inf -Inf; NaN .5]");
    ASSERT_TRUE(b.array) << b.reason;
    ASSERT_EQ(b.array->dims(), (standin::Dims{3, 2}));
    // With 3 rows, v[0] to v[2] are the first column (1, Inf, NaN) and v[3] to v[5] the second
    // (-0, -Inf, 0.5).
    const double* v = b.array->real<double>();  // column-major
    EXPECT_EQ(v[0], 1.0);
    EXPECT_EQ(v[1], INFINITY);
    EXPECT_TRUE(std::isnan(v[2]));
    EXPECT_EQ(v[3], 0.0);
    // -0 compares equal to 0, so only the sign bit tells whether the minus was kept.
    EXPECT_TRUE(std::signbit(v[3]));
    EXPECT_EQ(v[4], -INFINITY);
    EXPECT_EQ(v[5], 0.5);
}

// Whole numbers within 64 bits keep their exact magnitude in any notation;
// a fraction is marked even when the double rounds it away.
TEST(Parser, WholeLiteralsAreExact) {
    // A literal is exact (whole and within 64 bits), fractional, or neither, which means whole but
    // too large. This is judged from the digits, not from the double: 900719925474099300e-2 loses
    // its two zeros and is exactly 9007199254740993, while 1e-400 is fractional although its
    // double is 0.
    const struct {
        const char* literal;
        bool exact;
        bool fractional;
        bool negative;
        // Compared only for exact literals; the other rows hold 0 as a filler.
        std::uint64_t magnitude;
    } cases[] = {
        {"18446744073709551615", true, false, false, 18446744073709551615u},
        {"-9223372036854775808", true, false, true, 9223372036854775808u},
        {"9007199254740993", true, false, false, 9007199254740993u},  // 2^53 + 1, not a double
        {"-0", true, false, true, 0},
        {"007", true, false, false, 7},
        {"1e3", true, false, false, 1000},
        {"5.0", true, false, false, 5},
        {"9007199254740993.0", true, false, false, 9007199254740993u},
        {"9.007199254740993e15", true, false, false, 9007199254740993u},
        {"900719925474099300e-2", true, false, false, 9007199254740993u},
        {"18446744073709551615.000", true, false, false, 18446744073709551615u},
        {"0.000e999999999999", true, false, false, 0},
        {".5", false, true, false, 0},
        {"9007199254740993.5", false, true, false, 0},  // its double is whole
        {"1e-400", false, true, false, 0},
        {"18446744073709551616", false, false, false, 0},  // past 64 bits
        {"1.8446744073709551616e19", false, false, false, 0},
        {"1e20", false, false, false, 0},
    };
    for (const auto& c : cases) {
        // The lexer reads the literal; a minus sign before it is the parser's.
        const bool minus = c.literal[0] == '-';
        // Stepping one character past the minus gives the lexer the bare digits, so its first
        // token is the number itself.
        const std::vector<std::string_view> lines{c.literal + (minus ? 1 : 0)};
        const std::vector<std::size_t> numbers{1};
        hxshell::Lexer lex(lines, numbers);
        ASSERT_EQ(lex.current().kind, hxshell::Tok::Number) << c.literal;
        const hxshell::NumberLiteral& n = lex.current().number;
        EXPECT_EQ(n.exact, c.exact) << c.literal;
        EXPECT_EQ(n.fractional, c.fractional) << c.literal;
        if (c.exact) {
            EXPECT_EQ(n.magnitude, c.magnitude) << c.literal;
        }

        // The parser reads the sign into the number, and keeps the literal
        // beside its value only when a double cannot hold it.
        const hxshell::Tree tree = hxshell::parseLines({c.literal}, 1, 100);
        ASSERT_EQ(tree.statements.size(), 1u) << c.literal;
        const hxshell::Node& node = tree.node(tree.statements[0].expr);
        ASSERT_EQ(node.kind, hxshell::NodeKind::Number) << c.literal;
        // Equality alone would pass for "-0" with either sign, so the next check compares the sign
        // bit too.
        EXPECT_EQ(tree.value(node), minus ? -n.value : n.value) << c.literal;
        EXPECT_EQ(std::signbit(tree.value(node)), c.negative) << c.literal;
        const hxshell::NumberLiteral* kept = tree.literal(node);
        // The literal must be present exactly when needsLiteral asks for it, neither missing nor
        // kept without need. For example, 9007199254740993 lies between two neighbouring doubles,
        // so its value alone would lose the last digit.
        ASSERT_EQ(kept != nullptr, hxshell::needsLiteral(n)) << c.literal;
        if (kept != nullptr) {
            EXPECT_EQ(kept->negative, c.negative) << c.literal;
            EXPECT_EQ(kept->magnitude, c.magnitude) << c.literal;
        }
    }
}

TEST(Parser, ReadsAssignmentsIntoParts) {
    // Operators print in prefix form, so x(end+1) shows its index as (+ end 1). An assignment
    // prints delete= only for a bare [] assigned to a part indexed with parentheses: x = [] and
    // c{2} = [] store an empty value, and the parentheses in x(2) = ([]) make it an ordinary value
    // again.
    const struct {
        const char* text;
        const char* tree;
    } cases[] = {
        {"x(i) = v", "x(i) = v"},
        {"A(i, j) = v;", "A(i, j) = v;"},
        {"x(x > 2) = 0", "x((> x 2)) = 0"},
        {"x(end+1) = 6", "x((+ end 1)) = 6"},
        {"A(:, end) = []", "A(:, end) delete= []"},
        {"x(2) = [ ]", "x(2) delete= []"},
        {"s.f(1) = []", "(. s f)(1) delete= []"},
        {"x = []", "x = []"},      // an empty value, not a deletion
        {"c{2} = []", "c{2} = []"},
        {"x(2) = ([])", "x(2) = (() [])"},
        {"c{i} = v", "c{i} = v"},
        {"s.f = v", "(. s f) = v"},
        {"s.f.g = v", "(. (. s f) g) = v"},
        {"s(2).f = v", "(. s(2) f) = v"},
        {"s.(name) = v", "(.() s name) = v"},
        {"c{2}.f(3) = v", "(. c{2} f)(3) = v"},
        {"[a, ~, c] = f(x)", "[a, ~, c] = f(x)"},
        {"[a b] = size(x);", "[a, b] = size(x);"},
        {"[s.a, c{1}] = deal(1, 2)", "[(. s a), c{1}] = deal(1, 2)"},
        {"[~] = f", "~ = f"},
        {"x == 1", "(== x 1)"},
    };
    for (const auto& c : cases) EXPECT_EQ(syntax_print::read(c.text), c.tree) << c.text;
}

TEST(Parser, ReadsFieldsHandlesAndCommands) {
    // An anonymous function prints as its source in quotes, then its parameters, then its body; a
    // bar separates statements. The source is rewritten, not copied: blanks go and commas separate
    // row elements, so @(x) [x 1] becomes @(x)[x,1]. Words after a command name become text
    // arguments, but "warning = 3" and "format + 1" remain ordinary statements. Inside braces a
    // blank can end a body, so @sin in {@(x) [x 1] @sin} is a second entry.
    const struct {
        const char* text;
        const char* tree;
    } cases[] = {
        {"y = s.f", "y = (. s f)"},
        {"y = s(k).f'", "y = (' (. s(k) f))"},
        {"y = s.(n).g", "y = (. (.() s n) g)"},
        {"y = c{2}.f(3)", "y = (. c{2} f)(3)"},
        {"y = s.end", "y = (. s end)"},
        {"y = x.'", "y = (.' x)"},
        {"[s.a s.b]", "[(. s a), (. s b)]"},
        {"f = @sin", "f = @sin"},
        {"f = @(x) x + 1", "f = (@ \"@(x)x+1\" x (+ x 1))"},
        {"f = @() disp('hi');", "f = (@ \"@()disp('hi')\" disp('hi'));"},
        {"f = @() 'a'", "f = (@ \"@()'a'\" 'a')"},
        {"f = @(x)  x +  1;", "f = (@ \"@(x)x+1\" x (+ x 1));"},  // as the host writes it
        {"f = @(x) x + ... more\n  1", "f = (@ \"@(x)x+1\" x (+ x 1))"},
        {"g = @(a, b) a(end) * b", "g = (@ \"@(a,b)a(end)*b\" a b (* a(end) b))"},
        {"c = {@(x) x + 1, @cos}", "c = {(@ \"@(x)x+1\" x (+ x 1)), @cos}"},
        {"c = {@(x) [x 1] @sin}", "c = {(@ \"@(x)[x,1]\" x [x, 1]), @sin}"},
        {"h = @(x) @(y) x + y", "h = (@ \"@(x)@(y)x+y\" x (@ \"@(y)x+y\" y (+ x y)))"},
        {"cellfun(@(s) numel(s), c, 'UniformOutput', false)",
         "cellfun((@ \"@(s)numel(s)\" s numel(s)), c, 'UniformOutput', false)"},
        {"warning off argvet:removal", "command warning('off', 'argvet:removal')"},
        {"warning on my:id;", "command warning('on', 'my:id');"},
        {"warning error ID, x = 1", "command warning('error', 'ID') | x = 1"},
        {"warning off all % quiet", "command warning('off', 'all')"},
        {"warning('off', 'ID')", "warning('off', 'ID')"},
        {"format long", "command format('long')"},
        {"close all; more off", "command close('all'); | command more('off')"},
        {"clc", "clc"},
        {"format", "format"},
        {"warning = 3", "warning = 3"},
        {"format + 1", "(+ format 1)"},
        {"clear x y", "clear x y"},
        {"x = ~y, z = !y", "x = (! y) | z = (! y)"},
    };
    for (const auto& c : cases) EXPECT_EQ(syntax_print::read(c.text), c.tree) << c.text;
}

// The runtime calls an anonymous function by parsing its source alone,
// which must read back as the same lambda, however it was written.
TEST(Parser, ALambdaSourceReadsBackAlone) {
    // Each group is the lines of one program, so bodies may run over several lines. Where a
    // comment sits inside the brackets, a source that kept it on a single line would lose
    // everything after the %.
    const std::vector<std::string> groups[] = {
        {"f = @(x) x + 1"},
        {"f = @(x)x.^2'"},
        {"f = @(x)   x +\t1 "},
        {"c = {@(x) x -1}"},  // two elements in braces: the lambda ends at x
        {"f = @(a) a(end, :) % a comment"},
        {"f = @(s) [s.a, ...", "   s.b]"},
        {"f = @(s) [s.a % rows over lines", "   s.b", "]"},
        {"c = {@(x) {x", "  }, @(y) [y 1", "  2 y]}"},
        {"f = @() {'it''s', \"q\"}"},
        {"f = @(x) @(y) x(y)"},
    };
    for (const auto& lines : groups) {
        const hxshell::Tree tree = hxshell::parseLines(lines, 1, 1000);
        // Walking all nodes, rather than the statements, also reaches lambdas within lambdas: @(x)
        // @(y) x(y) is checked once for the outer one and once for the inner.
        for (std::uint32_t i = 0; i < tree.nodes.size(); ++i) {
            const hxshell::Node& n = tree.node(i);
            if (n.kind != hxshell::NodeKind::Lambda) continue;
            const std::string source = tree.text(tree.node(tree.kid(n, 0)));
            // The printed form includes the source, so this also demands that rewriting a source
            // already rewritten changes nothing.
            EXPECT_EQ(syntax_print::read(source), syntax_print::node(tree, i)) << lines[0];
        }
    }
}

}  // namespace
