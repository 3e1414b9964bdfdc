// Statements and the events they report: variables from line to line,
// comments and continuations, a whole line refused for a syntax error,
// evaluation stopping at the first refusal, and values shown as the host
// shows them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "language_support.h"

namespace {

using hxshell::Event;
using language_test::Report;
using language_test::run;

// Turns a run's reports into one letter per event, in order: C for a call, S for a shown value, R
// for anything else. Comparing the string with "CSC" therefore checks how many events came, their
// kinds and their order at once. Tests that go on to index the reports use ASSERT_EQ here, so a
// wrong count stops the test before it reads past the end.
std::string kinds(const std::vector<Report>& reports) {
    std::string s;
    for (const Report& r : reports)
        s += r.kind == Event::Kind::Call ? 'C' : r.kind == Event::Kind::Show ? 'S' : 'R';
    return s;
}

TEST(Statements, VariablesCarryFromLineToLine) {
    // The two assignments ending in a semicolon report nothing, so the first event is the call on
    // the third line, and lines count from 1. There y is [2 4 6], which makes its element at index
    // 2 equal to 6. The last call sees 5, because the later assignment replaced x.
    auto r = run({"x = [1 2 3];", "y = x * 2;", "argvet(x, y, 'name')", "x = 5", "argvet(x)"});
    ASSERT_EQ(kinds(r), "CSC");
    ASSERT_EQ(r[0].arguments.size(), 3u);
    EXPECT_EQ(r[0].arguments[1]->real<double>()[2], 6.0);
    EXPECT_EQ(r[0].line, 3u);
    EXPECT_EQ(r[1].name, "x");
    EXPECT_EQ(r[1].text, "x = 5\n");
    EXPECT_EQ(r[2].arguments[0]->real<double>()[0], 5.0);
}

TEST(Statements, SeparatorsCommentsAndContinuations) {
    // A comma ends a statement and lets it show, a semicolon ends it silently, so b leaves no
    // event. Comment and blank lines report nothing but still count as lines. Text after the three
    // dots is ignored, and a percent sign starts a comment outside quotes but is plain text inside
    // them, as the disp line shows.
    auto r = run({"a = 1, b = 2; c = 3", "# a comment line", "% and another", "   ", "d = [1, ... first part",
                  "     2, ... second", "     3]; argvet(d)", "argvet(1) % argvet(2)", "disp('100% sure')"});
    ASSERT_EQ(kinds(r), "SSCCS");
    EXPECT_EQ(r[0].text, "a = 1\n");
    EXPECT_EQ(r[1].text, "c = 3\n");
    EXPECT_EQ(r[2].line, 7u);  // argvet(d) starts on the last of the continued lines
    EXPECT_EQ(r[2].arguments[0]->numberOfElements(), 3u);
    EXPECT_EQ(r[3].arguments.size(), 1u);
    EXPECT_EQ(r[4].text, "100% sure\n");
}

TEST(Statements, ASyntaxErrorRefusesTheWholeLine) {
    // The first line is parsed whole before anything on it runs. The bracket left open at column
    // 23 thus cancels x = 1 and the call too, and the second line proves it: x is still unknown
    // there.
    auto r = run({"x = 1; argvet(x); y = [1 2", "z = x"});
    ASSERT_EQ(kinds(r), "RR");
    EXPECT_EQ(r[0].text, "column 23: unclosed '['");
    EXPECT_EQ(r[1].text, "column 5: `x` is neither a variable nor a function hxhost knows");
    // On a continued line the refusal names the line it points at.
    r = run({"x = [1 ...", "  2 $]"});
    ASSERT_EQ(kinds(r), "R");
    // The report carries two line numbers: line is where the statement starts, refusedLine is
    // where the fault lies. The column counts within the refused line, not within the joined
    // statement, so the dollar sign is at column 5 of the second line.
    EXPECT_EQ(r[0].line, 1u);
    EXPECT_EQ(r[0].refusedLine, 2u);
    EXPECT_EQ(r[0].text, "column 5: expected ',', ';' or ']', found '$'");
}

TEST(Statements, ARefusalStopsTheRestOfItsLine) {
    // An unknown name is found during evaluation, not parsing, so the call before it has already
    // been reported when the line stops. The third call on that line is dropped, while the next
    // line runs as usual.
    auto r = run({"argvet(1); argvet(foo); argvet(2)", "argvet(3)"});
    ASSERT_EQ(kinds(r), "CRC");
    EXPECT_EQ(r[1].text, "column 19: `foo` is neither a variable nor a function hxhost knows");
    EXPECT_EQ(r[2].arguments[0]->real<double>()[0], 3.0);
}

TEST(Statements, ACallNeverChangesAVariable) {
    auto r = run({"x = [1 2];", "argvet(x)", "argvet(x)"});
    ASSERT_EQ(kinds(r), "CC");
    // Both reports are still held here, so differing addresses mean two separate objects. Each
    // call gets a value of its own, equal in content to the other.
    EXPECT_NE(r[0].arguments[0].get(), r[1].arguments[0].get());
    EXPECT_TRUE(r[0].arguments[0]->sameAs(*r[1].arguments[0]));
    // The refusal is looked up at index 1, since it is expected as the second event of the run.
    // Its column points at the name of the call: 5 after the equals sign, 6 inside the bracket.
    EXPECT_EQ(run({"x = argvet(1)"})[1].text, "column 5: argvet(...) gives no value; call it as a statement of its own");
    EXPECT_EQ(run({"y = [argvet(1)]"})[1].text, "column 6: argvet(...) gives no value; call it as a statement of its own");
}

TEST(Statements, ClearAnsAndDisp) {
    // With a name, clear removes that variable and leaves the others, so y still shows and x is
    // refused. The bare form, tried next, removes y as well.
    auto r = run({"x = 1; y = 2;", "clear x", "y", "x"});
    ASSERT_EQ(kinds(r), "SR");
    EXPECT_EQ(r[0].text, "y = 2\n");
    r = run({"x = 1; y = 2;", "clear", "y"});
    EXPECT_EQ(kinds(r), "R");
    // An expression that is not assigned stores its value in ans even when a semicolon hides it: 3
    // + 4 leaves 7, and the next line shows 14, itself under the name ans.
    r = run({"3 + 4;", "ans * 2"});
    ASSERT_EQ(kinds(r), "S");
    EXPECT_EQ(r[0].text, "ans = 14\n");
    r = run({"disp([1 2; 3 4])", "disp(int8([5 6]))", "disp({1, 'a'})", "disp('text')", "disp(struct())"});
    ASSERT_EQ(kinds(r), "SSSSS");
    // Output from disp arrives as a Show event with an empty name, and its text has no "x ="
    // heading and no blank lines around the value.
    EXPECT_EQ(r[0].name, "");
    EXPECT_EQ(r[0].text, "     1     2\n     3     4\n");
    EXPECT_EQ(r[1].text, "   5   6\n");
    EXPECT_EQ(r[2].text, "    {[1]}    {'a'}\n");
    EXPECT_EQ(r[3].text, "text\n");
    EXPECT_EQ(r[4].text, "  struct with no fields.\n");
}

TEST(Statements, TheSinkCanStopTheLine) {
    hxshell::Interpreter interpreter(hxshell::Limits{});
    int calls = 0;
    // The sink's return value decides whether evaluation goes on. It answers true for the first
    // call and false for the second, so feedLine returns false and the third call never reaches
    // the sink.
    const hxshell::EventSink stop = [&](const Event&) { return ++calls < 2; };
    EXPECT_FALSE(interpreter.feedLine("argvet(1); argvet(2); argvet(3)", 1, stop));
    EXPECT_EQ(calls, 2);
}

TEST(Statements, AContinuationWaitsForItsLine) {
    hxshell::Interpreter interpreter(hxshell::Limits{});
    std::vector<Event::Kind> seen;
    const hxshell::EventSink sink = [&](const Event& e) {
        seen.push_back(e.kind);
        return true;
    };
    // Nothing is evaluated or reported while a statement waits for more input. The closing line
    // then yields a single event for the joined statement.
    interpreter.feedLine("argvet(1, ...", 1, sink);
    EXPECT_TRUE(interpreter.continuing());
    EXPECT_TRUE(seen.empty());
    interpreter.feedLine("2)", 2, sink);
    EXPECT_FALSE(interpreter.continuing());
    ASSERT_EQ(seen.size(), 1u);
    // The dots between the quotes are part of the text; the ones at the end of the line make the
    // statement wait.
    interpreter.feedLine("x = 'a ... b' ...", 3, sink);
    EXPECT_TRUE(interpreter.continuing());
    // Ending the input while a statement waits reports a Refused event and clears the waiting
    // state, yet finish still returns true. The same interpreter then accepts further lines.
    EXPECT_TRUE(interpreter.finish(sink));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], Event::Kind::Refused);
    EXPECT_FALSE(interpreter.continuing());
    // So does a bracket open across lines, and at the end it is refused.
    interpreter.feedLine("A = [1 2", 4, sink);
    EXPECT_TRUE(interpreter.continuing());
    interpreter.feedLine("3 4]", 5, sink);
    EXPECT_FALSE(interpreter.continuing());
    interpreter.feedLine("B = {1", 6, sink);
    EXPECT_TRUE(interpreter.continuing());
    EXPECT_TRUE(interpreter.finish(sink));
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[2], Event::Kind::Show);
    EXPECT_EQ(seen[3], Event::Kind::Refused);
}

TEST(Statements, ValuesShowAsTheHostShowsThem) {
    // The expected texts are compared byte for byte, so spaces and blank lines matter, including
    // the space after the equals sign for a struct. \xC3\x97 is the multiplication sign in UTF-8;
    // its literal is split before the next digit because a hex escape would otherwise swallow that
    // digit. Negative zero, such as round(-0.4), is expected to show as a plain 0 in scalars,
    // arrays, complex values and cells.
    const struct {
        const char* line;
        const char* text;
    } cases[] = {
        {"x = 5", "x = 5\n"},
        {"x = -0.5", "x = -0.5000\n"},
        {"x = 1e10 + 0.5", "x = 1.0000e+10\n"},
        {"x = [1 2 3]", "x =\n\n     1     2     3\n\n"},
        {"x = [1 -20; 300 4]", "x =\n\n     1   -20\n   300     4\n\n"},
        {"x = [1.5 -2.25]", "x =\n\n    1.5000   -2.2500\n\n"},
        {"x = [0 0.5 NaN Inf]", "x =\n\n         0    0.5000       NaN       Inf\n\n"},
        {"x = []", "x =\n\n     []\n\n"},
        {"x = zeros(1, 0)", "x =\n\n  1\xC3\x97" "0 empty double row vector\n\n"},
        {"x = 3 + 4i", "x = 3.0000 + 4.0000i\n"},
        {"x = [1+2i, 3-4i]", "x =\n\n   1.0000 + 2.0000i   3.0000 - 4.0000i\n\n"},
        {"x = 1.5 - 2i", "x = 1.5000 - 2.0000i\n"},
        {"x = true", "x =\n\n  logical\n\n   1\n\n"},
        {"x = [true false]", "x =\n\n  1\xC3\x97" "2 logical array\n\n   1   0\n\n"},
        {"x = int8(-5)", "x =\n\n  int8\n\n   -5\n\n"},
        {"x = uint64(18446744073709551615)", "x =\n\n  uint64\n\n   18446744073709551615\n\n"},
        {"x = int16([1 -200])", "x =\n\n  1\xC3\x97" "2 int16 row vector\n\n      1   -200\n\n"},
        {"x = single(2.5)", "x =\n\n  single\n\n    2.5000\n\n"},
        {"x = 'hello'", "x = 'hello'\n"},
        {"x = ['ab'; 'cd']", "x =\n\n  2\xC3\x97" "2 char array\n\n    'ab'\n    'cd'\n\n"},
        {"x = {1, 'two', [3 4], {}}", "x =\n\n  1\xC3\x97" "4 cell array\n\n    {[1]}    {'two'}    {[3 4]}    {0\xC3\x97" "0 cell}\n\n"},
        {"x = {}", "x =\n\n  0\xC3\x97" "0 empty cell array\n\n"},
        {"x = struct()", "x = \n\n  struct with no fields.\n\n"},
        {"x = cat(3, 1, 2)", "x(:,:,1) =\n\n     1\n\nx(:,:,2) =\n\n     2\n\n"},
        {"x = sparse([0 2])", "x =\n\n  1\xC3\x97" "2 sparse double array with 1 nonzero\n\n"},
        {"x = round(-0.4)", "x = 0\n"},
        {"x = [-0 1.5]", "x =\n\n         0    1.5000\n\n"},
        {"x = [-0 2]", "x =\n\n     0     2\n\n"},
        {"x = complex(-0, -0)", "x = 0 + 0i\n"},
        {"x = {-0}", "x =\n\n  1\xC3\x97" "1 cell array\n\n    {[0]}\n\n"},
    };
    for (const auto& c : cases) {
        auto r = run({c.line});
        ASSERT_EQ(kinds(r), "S") << c.line << ": " << (r.empty() ? "" : r[0].text);
        EXPECT_EQ(r[0].text, c.text) << c.line;
    }
}

}  // namespace

namespace {

// Lines skipped inside a continued statement still count: a refusal names
// the line it points into, and describes the character found there.
TEST(Statements, RefusalsPointPastSkippedLines) {
    const struct {
        std::vector<std::string> lines;
        std::size_t refusedLine;
        std::string text;
    } cases[] = {
        {{"...", "#", "a^"}, 3, "column 3: expected a value, found the end of the text"},
        {{"x = 1 + ...", "#", "2 +"}, 3, "column 4: expected a value, found the end of the text"},
        {{"x = [1 ...", "  # a note", "# another", "2 ~]"}, 4, "column 4: expected a value, found ']'"},
        {{"y = 2;", "#", "x = (1 + ...", "#", "\t#", "  $)"}, 6, "column 3: expected a value, found '$'"},
        {{"argvet(1, ...", "# skipped", "  2 3)"}, 3, "column 5: expected ',' or ')', found '3'"},
        // Blank and comment lines end the statement, at their own line.
        {{"x = 1 + ...", "", "2"}, 2, "column 1: expected a value, found the end of the text"},
        {{"x = 1 + ...", "% a comment", "2"}, 2, "column 12: expected a value, found the end of the text"},
        // The input ends while the statement waits.
        {{"x = [1, ...", "#", "2, ...", "# last"}, 3, "column 7: the statement continues with ... but no line follows"},
    };
    for (const auto& c : cases) {
        const auto r = run(c.lines);
        ASSERT_FALSE(r.empty()) << c.lines.back();
        // Only the first report is checked, because lines left over after a refusal, such as the
        // lone 2, can run as statements of their own.
        ASSERT_EQ(r[0].kind, Event::Kind::Refused) << c.lines.back();
        EXPECT_EQ(r[0].refusedLine, c.refusedLine) << c.lines.back();
        EXPECT_EQ(r[0].text, c.text) << c.lines.back();
    }
}

TEST(Statements, EachStatementIsOnTheLineItStartsOn) {
    auto r = run({"a = [1, ...", "  2]; argvet(a)", "argvet(a, ...", "  a)"});
    ASSERT_EQ(kinds(r), "CC");
    EXPECT_EQ(r[0].line, 2u);
    EXPECT_EQ(r[1].line, 3u);
    // Here the unknown name b sits on the second line while its call starts on the first, so the
    // two line numbers differ for an evaluation error too.
    r = run({"a = 1; argvet(a, ...", "  b)"});
    ASSERT_EQ(kinds(r), "R");
    EXPECT_EQ(r[0].line, 1u);
    EXPECT_EQ(r[0].refusedLine, 2u);
}

}  // namespace

namespace {

// Each line of a long continued statement is read once as it comes.
TEST(Statements, ALongContinuedStatement) {
    std::vector<std::string> lines{"x = [1, ..."};
    // The quote in the trailing comment has no partner and must not open a text, or the following
    // lines would be misread. Each line adds one logical true.
    for (int i = 0; i < 20000; ++i) lines.push_back("  'a' == 'a', ... a quote in a comment: '");
    lines.push_back("  1]");
    auto r = run(lines);
    ASSERT_EQ(kinds(r), "S");
    // One element from the first line, 20000 from the loop and one from the last make 20002.
    // Logical values joined with doubles give a double array.
    EXPECT_EQ(r[0].value->numberOfElements(), 20002u);
    EXPECT_EQ(r[0].value->className(), "double");
}

// The header's last words: a 2-D numeric value names its shape, row
// vector, column vector or matrix, empty ones too; logical, char and cell
// values, N-d ones and an empty 0-by-0 are an array.
TEST(Statements, HeadersNameTheShape) {
    const struct {
        const char* line;
        const char* header;
    } cases[] = {
        {"x = int8([1 2 3])", "1\xC3\x97" "3 int8 row vector"},
        {"x = int8([1; 2; 3])", "3\xC3\x97" "1 int8 column vector"},
        {"x = int8([1 2; 3 4])", "2\xC3\x97" "2 int8 matrix"},
        {"x = uint64([1 2])", "1\xC3\x97" "2 uint64 row vector"},
        {"x = single([1; 2])", "2\xC3\x97" "1 single column vector"},
        {"x = single([1 2; 3 4])", "2\xC3\x97" "2 single matrix"},
        {"x = int32([1+2i, 3])", "1\xC3\x97" "2 int32 row vector"},
        {"x = zeros(0, 1)", "0\xC3\x97" "1 empty double column vector"},
        {"x = zeros(0, 3)", "0\xC3\x97" "3 empty double matrix"},
        {"x = int8(zeros(1, 0))", "1\xC3\x97" "0 empty int8 row vector"},
        {"x = int8([])", "0\xC3\x97" "0 empty int8 array"},
        {"x = zeros(0, 3, 2)", "0\xC3\x97" "3\xC3\x97" "2 empty double array"},
        {"x = [true; false]", "2\xC3\x97" "1 logical array"},
        {"x = true(2, 2)", "2\xC3\x97" "2 logical array"},
        {"x = true(1, 0)", "1\xC3\x97" "0 empty logical array"},
        {"x = ['a'; 'b']", "2\xC3\x97" "1 char array"},
        {"x = {1; 2}", "2\xC3\x97" "1 cell array"},
        {"x = {1, 2}", "1\xC3\x97" "2 cell array"},
        {"x = int8(ones(2, 1, 2))", "2\xC3\x97" "1\xC3\x97" "2 int8 array"},
        {"x = true(1, 1, 2)", "1\xC3\x97" "1\xC3\x97" "2 logical array"},
    };
    for (const auto& c : cases) {
        auto r = run({c.line});
        ASSERT_EQ(kinds(r), "S") << c.line;
        // rfind with position 0 can match only at the very start, so this is a prefix test: it
        // checks the header and the blank line after it and leaves the values below unchecked.
        EXPECT_EQ(r[0].text.rfind(std::string("x =\n\n  ") + c.header + "\n\n", 0), 0u) << c.line << "\n" << r[0].text;
    }
    // A double that is not empty, and a scalar of any class, have no shape words.
    EXPECT_EQ(run({"x = [1 2; 3 4]"})[0].text, "x =\n\n     1     2\n     3     4\n\n");
    // A value with more than two dimensions prints its header once, then one titled page per index
    // of the third dimension.
    EXPECT_EQ(run({"x = int8(ones(1, 1, 2))"})[0].text,
              "x =\n\n  1\xC3\x97" "1\xC3\x97" "2 int8 array\n\nx(:,:,1) =\n\n   1\n\nx(:,:,2) =\n\n   1\n\n");
}

// A cell's entries: an empty one by its size and class, a scalar of any
// class by its value, a short double row in brackets, other rows by size.
TEST(Statements, CellEntriesShowTheirSize) {
    auto r = run({"c = {[], zeros(0,3), 'ab', 1:3}"});
    ASSERT_EQ(kinds(r), "S");
    EXPECT_EQ(r[0].text, "c =\n\n  1\xC3\x97" "4 cell array\n\n"
                         "    {0\xC3\x97" "0 double}    {0\xC3\x97" "3 double}    {'ab'}    {[1 2 3]}\n\n");
    // int8(3) and true show just their value, without a class, while an int8 or single row shows
    // size and class instead of its elements. A 1-by-1 cell is not treated as a scalar: it shows
    // as a size too.
    r = run({"c = {'', zeros(1, 0), {}, cell(1, 1), int8(3), true, int8([1 2]), [true false], single([1 2])}"});
    ASSERT_EQ(kinds(r), "S");
    EXPECT_EQ(r[0].text, "c =\n\n  1\xC3\x97" "9 cell array\n\n"
                         "    {0\xC3\x97" "0 char}    {1\xC3\x97" "0 double}    {0\xC3\x97" "0 cell}    {1\xC3\x97"
                         "1 cell}    {[3]}    {[1]}    {1\xC3\x97" "2 int8}    {1\xC3\x97" "2 logical}    {1\xC3\x97"
                         "2 single}\n\n");
    // A struct's field shows a short row of any class by its values.
    r = run({"s.a = int8([1 2 3]); s.b = [true false]"});
    ASSERT_EQ(kinds(r), "S");
    EXPECT_EQ(r[0].text, "s = \n\n  struct with fields:\n\n    a: [1 2 3]\n    b: [1 0]\n\n");
    // Entries a grown cell never set are [].
    r = run({"c = cell(1, 2); c{4} = 1"});
    ASSERT_EQ(kinds(r), "S");
    EXPECT_EQ(r[0].text, "c =\n\n  1\xC3\x97" "4 cell array\n\n"
                         "    {0\xC3\x97" "0 double}    {0\xC3\x97" "0 double}    {0\xC3\x97" "0 double}    {[1]}\n\n");
}

}  // namespace
