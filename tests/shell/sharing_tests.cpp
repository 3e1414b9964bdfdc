// Values shared until written, through the language: a write through one
// name never shows through another, and reading, passing, returning and
// storing a value copy nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/interpreter.h"
#include "standin/array.h"

namespace {

using hxshell::Event;

// The lines as a call file, its functions at its end: what it printed,
// with each refusal and error as "!reason".
std::string runFile(const std::vector<std::string>& lines) {
    hxshell::Interpreter interpreter{hxshell::Limits{}};
    std::string out;
    const hxshell::EventSink sink = [&](const Event& e) {
        if (e.kind == Event::Kind::Print) out += e.text;
        if (e.kind == Event::Kind::Refused) out += "!" + e.reason;
        if (e.kind == Event::Kind::Error) out += "!" + e.message.message;
        return true;
    };
    const std::size_t statements = interpreter.beginFile("calls.m", lines, sink);
    for (std::size_t i = 0; i < statements; ++i) interpreter.feedLine(lines[i], i + 1, sink);
    interpreter.finish(sink);
    return out;
}

const std::vector<std::string> kFunctions = {
    "function y = zeroFirst(v)", "v(1) = 0;", "y = v;", "end",
    "function y = ident(v)", "y = v;", "end",
    "function varargout = twice(v)", "varargout = {v, v};", "end",
};

std::vector<std::string> withFunctions(std::vector<std::string> lines) {
    lines.insert(lines.end(), kFunctions.begin(), kFunctions.end());
    return lines;
}

TEST(Sharing, AWriteThroughOneNameNeverShowsThroughAnother) {
    const struct {
        const char* name;
        const char* line;
        const char* printed;
    } cases[] = {
        {"a copy written", "x = [1 2 3]; y = x; y(2) = 5; fprintf('%g ', x, y)", "1 2 3 1 5 3 "},
        {"the first name written", "x = [1 2 3]; y = x; x(1) = 9; fprintf('%g ', x, y)", "9 2 3 1 2 3 "},
        {"a name assigned to itself", "x = [1 2]; x = x; y = x; x(1) = 3; fprintf('%g ', x, y)", "3 2 1 2 "},
        {"growth after sharing", "x = 1; y = x; for k = 2:4, x(end+1) = k; end, fprintf('%g ', x, y)", "1 2 3 4 1 "},
        {"deletion after sharing", "x = [1 2 3]; y = x; x(2) = []; fprintf('%g ', x, y)", "1 3 1 2 3 "},
        {"a cell's entries", "x = [1 2]; c = {x, x}; c{1}(2) = 7; fprintf('%g ', x, c{1}, c{2})", "1 2 1 7 1 2 "},
        {"a cell copied",
         "c = {[1 2], 'a'}; d = c; d{1}(1) = 5; d{2} = 'b'; fprintf('%g ', c{1}, d{1}); fprintf('%s', c{2}, d{2})",
         "1 2 5 2 ab"},
        {"a cell grown after sharing", "c = {1}; d = c; c{end+1} = 2; fprintf('%d %d', numel(c), numel(d))", "2 1"},
        {"an entry deleted after sharing", "c = {1, 2, 3}; d = c; c(2) = []; fprintf('%d %d', numel(c), numel(d))",
         "2 3"},
        {"a shared entry of a shared cell", "x = [1 2 3]; c = {x}; d = c; c{1}(2) = 5; fprintf('%g ', x, c{1}, d{1})",
         "1 2 3 1 5 3 1 2 3 "},
        {"nested cells", "c = {{1, [1 2 3]}}; d = c; d{1}{2}(2) = 5; fprintf('%g ', c{1}{2}, d{1}{2})",
         "1 2 3 1 5 3 "},
        {"a cell put into itself", "c = {[1 2]}; c{2} = c; c{2}{1}(1) = 7; fprintf('%g ', c{1}, c{2}{1})", "1 2 7 2 "},
        {"fields", "x = [1 2]; s.a = x; t = s; t.a(1) = 9; s.b = 1; fprintf('%g ', x, s.a, t.a, isfield(t, 'b'))",
         "1 2 1 2 9 2 0 "},
        {"nested fields", "s.a.b = [1 2]; t = s; t.a.b(2) = 0; fprintf('%g ', s.a.b, t.a.b)", "1 2 1 0 "},
        {"struct arrays", "s(1).a = 1; s(2).a = [1 2]; t = s; t(2).a(1) = 5; fprintf('%g ', s(2).a, t(2).a)",
         "1 2 5 2 "},
        {"a function's input", "x = [1 2 3]; y = zeroFirst(x); fprintf('%g ', x, y)", "1 2 3 0 2 3 "},
        {"a function's output", "x = [1 2]; y = ident(x); y(1) = 3; fprintf('%g ', x, y)", "1 2 3 2 "},
        {"outputs from one cell", "x = [1 2]; [a, b] = twice(x); a(1) = 5; fprintf('%g ', x, a, b)",
         "1 2 5 2 1 2 "},
        {"an anonymous function's capture",
         "x = [1 2 3]; f = @() x; x(1) = 9; y = f(); y(2) = 0; fprintf('%g ', x, f(), y)", "9 2 3 1 2 3 1 0 3 "},
        {"a capture changed inside", "x = [1 2]; f = @() zeroFirst(x); f(); fprintf('%g ', x, f())", "1 2 0 2 "},
        {"a loop over a cell", "c = {[1 2], [3 4]}; for e = c, v = e{1}; v(1) = 0; end, fprintf('%g ', c{:})",
         "1 2 3 4 "},
        {"a loop over columns", "m = [1 2; 3 4]; for col = m, col(1) = 0; end, fprintf('%g ', m)", "1 3 2 4 "},
        {"an entry read out", "c = {[1 2]}; v = c{1}; v(1) = 0; fprintf('%g ', c{1}, v)", "1 2 0 2 "},
        // A part written in place is still there for the subscripts that read it.
        {"a field grown by its own count", "s.a = [1 2]; s.a(numel(s.a) + 1) = 3; fprintf('%g ', s.a)", "1 2 3 "},
        {"an entry grown by its own count", "c = {[1 2]}; c{1}(numel(c{1}) + 1) = 3; fprintf('%g ', c{1})",
         "1 2 3 "},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        EXPECT_EQ(runFile(withFunctions({tc.line})), tc.printed);
    }
}

TEST(Sharing, AFailedWriteIntoAPartLeavesItWhole) {
    EXPECT_EQ(runFile({"c = {[1 2], 3}; s.a = [4 5];", "c{1}(1) = {5};", "s.a(1) = {5};", "fprintf('%g ', c{:}, s.a)"}),
              "!a double array cannot take a cell in x(i) = v"
              "!a double array cannot take a cell in x(i) = v"
              "1 2 3 4 5 ");
}

TEST(Sharing, DeeplyNestedCellsAreComparedAndFreedWithoutRecursion) {
    // Each level shares the one below: building is linear, and comparing
    // and freeing a chain far deeper than the C++ stack takes no frame per level.
    EXPECT_EQ(runFile({"c = {}; for k = 1:100000, c = {c}; end", "d = c; d{1}{1} = 1;",
                       "fprintf('%d %d ', isequal(c, c), isequal(c, d))", "clear c", "c = d; clear d c"}),
              "1 0 ");
}

TEST(Sharing, ReadingPassingAndStoringCopyNothing) {
    // The copies a line makes, counted by the store.
    const auto copies = [](const std::string& line) {
        const std::size_t before = standin::Array::detachCount();
        const std::string printed = runFile(withFunctions({"x = zeros(1, 1000); c = {x}; s.a = x; g = @() x;", line}));
        EXPECT_EQ(printed.find('!'), std::string::npos) << printed;
        return standin::Array::detachCount() - before;
    };
    for (const char* line : {"n = numel(x);", "y = x; z = y;", "d = {x, x}; e = [c, c];", "t.a = x; t.b = s;",
                             "r = ident(x); [a, b] = twice(x);", "argvet(x, {'double'}, {}, 'f', 'x', 1)",
                             "y = c{1}; z = s.a; w = g();", "for k = 1:3, y = x; end", "y = zeros(1, 5); y(5) = 1; y(end+1) = 2;",
                             "t.a = zeros(1, 5); for k = 1:6, t.a(k) = k; end",
                             "d = {zeros(1, 5)}; for k = 1:6, d{1}(k) = k; end"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(copies(line), 0u);
    }
    // Library functions read their arguments where they lie.
    for (const char* line : {"m = mean(x); v = std(x); s2 = sum(x); q = sort(x);", "y = sin(x); z = abs(x);",
                             "f = fft(x); p = polyval([1 2], x);", "u = unique(x); t = ismember(1, x);",
                             "n2 = norm(x); d2 = diag(x(1:3));", "k = find(x); a2 = any(x);"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(copies(line), 0u);
    }
    // A write after sharing copies once; writes after it are in place.
    EXPECT_EQ(copies("y = x; y(1) = 1; y(2) = 2; y(end+1) = 3;"), 1u);
    EXPECT_EQ(copies("y = zeroFirst(x);"), 1u);
    EXPECT_EQ(copies("d = c; d{1}(2) = 5;"), 2u) << "the cell's slots, then the entry it shares with x";
}

}  // namespace
