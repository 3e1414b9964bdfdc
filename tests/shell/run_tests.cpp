// Running programs through the interpreter: a call file with its functions,
// errors that end their group or are caught, and the bounds of a run
// (recursion, the timeout, Ctrl-C, the memory of all variables).
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include "language_support.h"
#include "run/interpreter.h"
#include "standin/host.h"

namespace {

using hxshell::Event;

struct Seen {
    Event::Kind kind;
    std::string text;  // Show, Print: the text; Refused: the reason; Error: "id: message"; Stopped: the reason
    bool caught = false;
    std::vector<hxshell::StackLine> stack;
};

struct Outcome {
    std::vector<Seen> events;
    bool finished = true;  // false: the run was stopped
};

// The lines as a call file calls.m, its functions at its end; argvet calls
// raise an error when their first argument is negative.
Outcome runFile(const std::vector<std::string>& lines, hxshell::Limits limits = {}) {
    hxshell::Interpreter interpreter(limits);
    Outcome run;
    const hxshell::EventSink sink = [&](const Event& e) {
        Seen s{e.kind, "", e.caught, e.stack};
        switch (e.kind) {
            case Event::Kind::Show:
            case Event::Kind::Print: s.text = e.text; break;
            case Event::Kind::Refused:
            case Event::Kind::Stopped: s.text = e.reason; break;
            case Event::Kind::Error:
            case Event::Kind::Warning: s.text = e.message.identifier + ": " + e.message.message; break;
            case Event::Kind::Call:
                if (!e.arguments.empty() && e.arguments[0]->real<double>()[0] < 0) {
                    e.outcome->status = standin::Outcome::Status::Error;
                    e.outcome->error = {"tarvex:f:expectedPositive", "negative"};
                }
                break;
        }
        run.events.push_back(std::move(s));
        return true;
    };
    const std::size_t statements = interpreter.beginFile("calls.m", lines, sink);
    for (std::size_t i = 0; i < statements && run.finished; ++i)
        run.finished = interpreter.feedLine(lines[i], i + 1, sink);
    if (run.finished) interpreter.finish(sink);
    return run;
}

std::string texts(const Outcome& r) {
    std::string s;
    for (const Seen& e : r.events) s += e.text + "|";
    return s;
}

TEST(Running, FunctionsAtTheEndOfTheFileHaveTheirOwnWorkspace) {
    const Outcome r = runFile({"x = 1;", "y = twice(3); disp(x + y)", "twice(x)", "function y = twice(x)", "  y = 2 * x;",
                           "  x = 100;", "end"});
    EXPECT_EQ(texts(r), "7\n|ans = 2\n|");
}

TEST(Running, ErrorsEndTheirGroupAndCarryTheStack) {
    const Outcome r = runFile({"check(1); check(-1); disp('not run')", "disp('runs')", "try, check(-2), catch e, end",
                           "e.stack(1)", "function check(v)", "  argvet(v);", "end"});
    // The error's record is the call's own: no other event tells of it.
    ASSERT_EQ(r.events.size(), 5u);
    EXPECT_EQ(r.events[0].kind, Event::Kind::Call);
    EXPECT_EQ(r.events[1].kind, Event::Kind::Call);
    EXPECT_FALSE(r.events[1].caught);
    ASSERT_EQ(r.events[1].stack.size(), 1u);
    EXPECT_EQ(r.events[1].stack[0].name, "check");
    EXPECT_EQ(r.events[1].stack[0].line, 6u);
    EXPECT_EQ(r.events[2].text, "runs\n");
    EXPECT_TRUE(r.events[3].caught);  // the try around it is known at the call
    EXPECT_TRUE(r.events[3].stack.empty());
    EXPECT_EQ(r.events[4].text, "ans = \n\n  struct with fields:\n\n    name: 'check'\n    line: 6\n\n");
}

TEST(Running, ARefusalInAFunctionNamesItsFrame) {
    const Outcome r = runFile({"try, bad(), catch e, disp(e.identifier), end", "bad()", "function bad()", "  zeros(2) + ones(3);",
                           "end"});
    ASSERT_EQ(r.events.size(), 2u);
    EXPECT_EQ(r.events[0].text, "hxhost:invalid\n");
    EXPECT_EQ(r.events[1].kind, Event::Kind::Refused);
    ASSERT_EQ(r.events[1].stack.size(), 1u);
    EXPECT_EQ(r.events[1].stack[0].line, 4u);
}

TEST(Running, RecursionStopsAtItsLimitWithAnError) {
    // Through functions and through anonymous functions alike; the error is
    // caught like any other.
    const Outcome r = runFile({"try, down(1), catch e, disp(e.identifier), end", "f = @(f, n) f(f, n + 1); f(f, 1)",
                           "function down(n)", "  down(n + 1);", "end"});
    ASSERT_EQ(r.events.size(), 2u);
    EXPECT_EQ(r.events[0].text, "hxhost:recursionLimit\n");
    EXPECT_EQ(r.events[1].kind, Event::Kind::Error);
    EXPECT_EQ(r.events[1].text.rfind("hxhost:recursionLimit: ", 0), 0u) << r.events[1].text;
}

TEST(Running, AFunctionAskedForAValueRunsBeforeItIsRefused) {
    // Its own error comes first; only one that returns without a value is refused.
    const struct {
        std::vector<std::string> lines;
        const char* texts;
    } cases[] = {
        {{"f = @(v) error('my:id', 'bad'); x = f(1)"}, "my:id: bad|"},
        {{"f = @(v) error('my:id', 'bad'); try, x = f(1); catch e, disp(e.identifier), end"}, "my:id\n|"},
        {{"f = @(v) error('my:id', 'bad %d', v); try, cellfun(f, {7}); catch e, disp(e.message), end"}, "bad 7\n|"},
        {{"try, x = argvet(-1); catch e, disp(e.identifier), end"}, "|tarvex:f:expectedPositive\n|"},
        {{"x = argvet(1)"}, "|argvet(...) gives no value; call it as a statement of its own|"},
        {{"f = @() disp(5); x = f()"}, "5\n|disp(...) gives no value; call it as a statement of its own|"},
        {{"x = shout(2)", "function shout(v)", "  disp(v);", "end"}, "2\n|shout(...) gives no value here|"},
    };
    for (const auto& c : cases) EXPECT_EQ(texts(runFile(c.lines)), c.texts) << c.lines[0];
}

TEST(Running, TheTimeoutStopsTheRun) {
    hxshell::Limits limits;
    limits.timeoutSeconds = 0.05;
    const Outcome r = runFile({"x = 0;", "while true, x = x + 1; end", "disp('not run')"}, limits);
    ASSERT_EQ(r.events.size(), 1u);
    EXPECT_EQ(r.events[0].kind, Event::Kind::Stopped);
    EXPECT_EQ(r.events[0].text, "the run went past --timeout 0.05 seconds");
    EXPECT_FALSE(r.finished);
    // At the prompt it stops each group alone, and the prompt goes on.
    limits.timeoutEachGroup = true;
    hxshell::Interpreter prompt(limits);
    std::vector<Event::Kind> seen;
    const hxshell::EventSink sink = [&](const Event& e) {
        seen.push_back(e.kind);
        return true;
    };
    EXPECT_TRUE(prompt.feedLine("while true, end", 1, sink));
    EXPECT_TRUE(prompt.feedLine("while true, end", 2, sink));
    EXPECT_TRUE(prompt.feedLine("disp(1)", 3, sink));
    EXPECT_EQ(seen, (std::vector<Event::Kind>{Event::Kind::Stopped, Event::Kind::Stopped, Event::Kind::Show}));
}

TEST(Running, AnInterruptStopsWhatRunsAndKeepsTheWorkspace) {
    volatile std::sig_atomic_t flag = 0;
    hxshell::Limits limits;
    limits.interrupt = &flag;
    hxshell::Interpreter interpreter(limits);
    std::vector<std::string> seen;
    const hxshell::EventSink sink = [&](const Event& e) {
        seen.push_back(e.kind == Event::Kind::Stopped ? e.reason : e.text);
        return true;
    };
    interpreter.feedLine("n = 0;", 1, sink);
    flag = 1;
    EXPECT_TRUE(interpreter.feedLine("while true, n = n + 1; end", 2, sink));
    flag = 0;
    interpreter.feedLine("n", 3, sink);
    EXPECT_EQ(seen, (std::vector<std::string>{"interrupted", "n = 0\n"}));
}

TEST(Running, AllVariablesTogetherAreBounded) {
    hxshell::Limits limits;
    limits.maxElements = 10;
    // Three names of one array hold it once; a write through a shared name
    // counts its copy (10 more than the 30 held and the 2 of b(1) = 5), and
    // changing an unshared one in place takes no room.
    const Outcome r = runFile({"a = zeros(1, 10); b = a; c = a; d = -a; e = -d;", "b(1) = 5",
                               "clear b c", "for k = 1:3, a(k) = 1; end, disp(a(3))"},
                              limits);
    ASSERT_EQ(r.events.size(), 2u);
    EXPECT_EQ(r.events[0].text,
              "the arrays of this statement would hold more than 40 elements in all (4 times --max-elements)");
    EXPECT_EQ(r.events[1].text, "1\n");
    // What a cell's entries hold counts, as they change one by one.
    const Outcome cells = runFile({"c = cell(1, 5); for k = 1:5, c{k} = zeros(1, 5); end", "c{1} = zeros(1, 10);",
                                   "d = zeros(1, 6);", "c{1} = []; c{2} = {};", "d = zeros(1, 6); disp(numel(d))"},
                                  limits);
    EXPECT_EQ(texts(cells),
              "the arrays of this statement would hold more than 40 elements in all (4 times --max-elements)|6\n|");
}

TEST(Running, EntriesOfCellsAreSharedNotCopied) {
    // c holds 5 elements: the cell, the struct and its three. Repeating it
    // shares the struct, so a statement counts only the new slots; a cell
    // kept in a variable counts what its entries hold, each time entered.
    hxshell::Limits limits;
    limits.maxElements = 10;
    const std::string over = "the variables would hold 45 elements in all, more than 40 (4 times --max-elements)|";
    const Outcome r = runFile({"s.a = zeros(1, 3); c = {s}; clear s", "disp(numel(repmat(c, 1, 8)))",
                               "disp(numel(fliplr(repmat(c, 1, 4))))", "d = repmat(c, 1, 8);", "disp(exist('d'))"},
                              limits);
    EXPECT_EQ(texts(r), "8\n|4\n|" + over + "0\n|");
}

TEST(Running, ALoopOverARangeTakesItsElementsAsTheyCome) {
    // Far more iterations than --max-elements, and the same elements as the
    // range built whole.
    hxshell::Limits limits;
    limits.maxElements = 100;
    const Outcome r = runFile({"for k = 1:1e12, if k == 3, break, end, end, disp(k)",
                               "x = []; for k = 0:0.1:1, x(end+1) = k; end, disp(isequal(x, 0:0.1:1))",
                               "for k = 1:Inf, end"},
                              limits);
    EXPECT_EQ(texts(r), "3\n|   1\n|the range would hold infinitely many elements|");
}

TEST(Running, ALoopOverNothingLeavesItsVariableEmpty) {
    // A 0-by-n array has n empty columns, each of which the loop takes.
    const Outcome r = runFile({"k = 5; for k = [], end, disp(size(k))", "for k = 1:0, end, disp(class(k))",
                               "n = 0; for k = zeros(0, 3), n = n + 1; end, disp([n size(k)])",
                               "for k = cell(1, 0), end, disp(class(k))"});
    EXPECT_EQ(texts(r), "     0     0\n|double\n|     3     0     1\n|double\n|");
}

TEST(Running, AHandleInAFieldOrACellIsCalled) {
    const Outcome r = runFile({"s.f = @(x) x * 2; disp(s.f(3))", "c = {@abs}; disp(c{1}(-4))",
                               "s.g = @max; [m, i] = s.g([3 9 2]); disp([m i])", "t.h = {@(v) v + 1}; disp(t.h{1}(1))",
                               "c = {@disp}; c{1}(5)", "c = {[1 2 3]}; disp(c{1}(2))"});
    EXPECT_EQ(texts(r), "6\n|4\n|     9     2\n|2\n|5\n|2\n|");
}

TEST(Running, CellEntriesSpreadInBracketsAndBraces) {
    const Outcome r = runFile({"c = {1, [2 3], 4}; disp([c{:}])", "disp([c{2:3}; 5 6 7])", "disp(size([c{[]}]))",
                               "d = {c{:}, 5; 6, 7, 8, 9}; disp([size(d) d{2, 4}])", "d = {c{1:2}; 3}"});
    EXPECT_EQ(texts(r), "     1     2     3     4\n|     2     3     4\n     5     6     7\n|     0     0\n|"
                        "     2     4     9\n|the rows of { } differ: row 2 has 1 entry, row 1 has 2|");
}

TEST(Running, ASinkThatStopsEndsEverythingRunning) {
    hxshell::Interpreter interpreter{hxshell::Limits{}};
    std::size_t shown = 0;
    const hxshell::EventSink sink = [&](const Event&) { return ++shown < 2; };
    EXPECT_FALSE(interpreter.feedLine("for k = 1:5, k, end", 1, sink));
    EXPECT_EQ(shown, 2u);
}

TEST(Running, UserWarningsGoThroughTheHostsStates) {
    standin::resetWarningStates();
    const Outcome r = runFile({"warning('my:w', 'a %d', 1)", "warning('off', 'my:w'); warning('my:w', 'b')",
                           "warning('error', 'my:w'); warning('my:w', 'c')", "[m, id] = lastwarn;", "disp(id)"});
    standin::resetWarningStates();
    EXPECT_EQ(texts(r), "my:w: a 1|my:w: c|my:w\n|");
    EXPECT_EQ(r.events[1].kind, Event::Kind::Error);
    // lastwarn counts a warning that is off, as the host does, but not one
    // raised as an error.
    const Outcome off = runFile({"warning('my:w', 'a'); warning('off', 'my:w'); warning('my:w', 'b %d', 2)",
                                 "warning('error', 'my:w'); try, warning('my:w', 'c'), catch, end",
                                 "[m, id] = lastwarn; disp([m ' ' id])"});
    standin::resetWarningStates();
    EXPECT_EQ(texts(off), "my:w: a|b 2 my:w\n|");
}

// Outputs not kept: [~] = v evaluates v once and keeps nothing, as the host
// does, rather than walking the ~ as if it named a variable.
TEST(Running, TildeAloneKeepsNothing) {
    const Outcome r = runFile({"[~] = 1; disp(exist('ans'))", "x = 5; [~] = x; [~, ~] = size(x); disp(x)",
                               "c = {7}; [~] = c{:}", "f = @() 3; [~] = f(); disp(exist('ans'))"});
    EXPECT_EQ(texts(r), "0\n|5\n|0\n|");
}

// The prompt's looks around: whos lists the workspace with the host's byte
// counts, which says where a name comes from, help shows a function file's
// leading comment block.
TEST(Running, WhosWhichAndHelpTellOfTheWorkspace) {
    const std::string dir = ::testing::TempDir() + "/hollow_help";
    ::mkdir(dir.c_str(), 0700);
    std::ofstream(dir + "/scaled.m") << "function y = scaled(x)\n% SCALED  x times ten.\n%   y = scaled(x)\n"
                                        "y = 10 * x;\nend\n";
    std::ofstream(dir + "/bare.m") << "function bare()\nend\n";
    hxshell::Limits limits;
    limits.path = {dir};
    char resolved[4096];
    const std::string scaled = std::string(::realpath((dir + "/scaled.m").c_str(), resolved));
    const Outcome r = runFile({"x = int8([1 2 3]); c = {1, 'ab'}; z = 1+2i; h = @sin; whos", "whos z x",
                               "which x", "which sum", "which nope", "which own", "which scaled", "disp(which('scaled'))",
                               "help scaled", "help bare", "help nope", "help x", "clc", "function own()", "end"},
                              limits);
    const std::string head = "  Name      Size            Bytes  Class     Attributes\n\n";
    EXPECT_EQ(texts(r), head +
                            "  c         1x2               236  cell\n"
                            "  h         1x1                32  function_handle\n"
                            "  x         1x3                 3  int8\n"
                            "  z         1x1                16  double    complex\n\n|" +
                            head +
                            "  z         1x1                16  double    complex\n"
                            "  x         1x3                 3  int8\n\n|"
                            "x is a variable.\n|sum is a built-in function.\n|'nope' not found.\n|"
                            "own is a local function in calls.m\n|" +
                            scaled + "\n|" + scaled + "\n|" + " SCALED  x times ten.\n   y = scaled(x)\n|" +
                            "No help found for bare.\n|nope not found.\n|x is a variable.\n|");
}

// What the errors and functions case tables show, each checked here too.
TEST(Running, ErrorsAndFunctionsAsTheHostRunsThem) {
    const struct {
        std::vector<std::string> lines;
        const char* texts;
    } cases[] = {
        {{"try, error('inner'), catch e, try, rethrow(e), catch outer, disp(outer.message), end, end"}, "inner\n|"},
        {{"try, assert(false, 'my:a', 'it is %s', 'false'), catch e, disp(e.identifier), disp(lasterr), end"},
         "my:a\n|it is false\n|"},
        {{"try, assert(1 > 2), catch e, disp(e.identifier), end"}, "hxhost:assertionFailed\n|"},
        {{"try, throw(MException('my:made', 'made %d', 2)), catch e, disp([e.identifier ' ' e.message]), end"},
         "my:made made 2\n|"},
        {{"try, error('my:bad', 'value %d is bad', 7), catch e, fprintf('%s|%s\\n', e.identifier, e.message), end"},
         "my:bad|value 7 is bad\n|"},
        // A return at the top ends the statement it is in; the next line runs.
        {{"for k = 1:3, if k == 2, return, end, disp(k), end", "disp('next')"}, "1\n|next\n|"},
        {{"disp(mfilename)"}, "calls\n|"},
        // func2str gives the host's text, which reads back as the same function.
        {{"f = @(v) [v -1] * 2; disp(func2str(f)); g = str2func(func2str(f)); disp(g(3))"},
         "@(v)[v,-1]*2\n|     6    -2\n|"},
        {{"v = 1; disp([exist('v'), exist('own'), exist('sum'), exist('nope')])", "function own()", "end"},
         "     1     2     5     0\n|"},
        {{"[lo, ~, hi] = three(); disp([lo hi])", "function [a, b, c] = three()", "  a = 1; b = 2; c = 3;", "end"},
         "     1     3\n|"},
        {{"disp(total(1, 2, 3))", "function t = total(varargin)", "  t = 0;",
          "  for k = 1:nargin, t = t + varargin{k}; end", "end"},
         "6\n|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines[0]);
        EXPECT_EQ(texts(runFile(c.lines)), c.texts);
    }
}

}  // namespace
