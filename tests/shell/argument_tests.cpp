// The checks functions begin with, through the language: narginchk and
// nargoutchk, inputParser (a handle object), persistent variables; and the
// language real vetting code needs: lists from struct arrays and cells,
// deal, separators before a closing bracket, refusals that name a construct.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "language_support.h"
#include "run/interpreter.h"
#include "standin/host.h"

namespace {

using hxshell::Event;

// The lines as a call file, its functions at its end; what it printed,
// showed and raised, one "|" after each. argvet raises
// tarvex:f:expectedPositive when its first argument is negative.
std::string runProgram(const std::vector<std::string>& lines) {
    // A new interpreter serves each run, so variables, parsers and persistent values left by one
    // program can't reach the next and cases may be reordered freely.
    hxshell::Interpreter interpreter(hxshell::Limits{});
    std::string out;
    // Events of the kinds below are logged in the order they arrive, so an expected string checks
    // sequence as well as text. The bar comes after the event's own newline: fprintf('%d in\n', 1)
    // is logged as "1 in\n|".
    const hxshell::EventSink sink = [&](const Event& e) {
        switch (e.kind) {
            case Event::Kind::Show:
            case Event::Kind::Print: out += e.text + "|"; break;
            // Refusals and errors get different prefixes, so a test can tell a construct the
            // interpreter won't run from an error the program raised. An error the program catches
            // shows only through what its catch block prints.
            case Event::Kind::Refused: out += "refused: " + e.reason + "|"; break;
            case Event::Kind::Error: out += "error " + e.message.identifier + ": " + e.message.message + "|"; break;
            case Event::Kind::Call:
                // The order of these checks matters: the argument list must be non-empty before
                // [0], and the class must be double and the value non-empty before its first
                // element is read. The called function's name isn't looked at, and only the first
                // element counts, so [1 -2] passes.
                if (!e.arguments.empty() && e.arguments[0]->storedClassId() == hxDOUBLE_CLASS &&
                    e.arguments[0]->numberOfElements() > 0 && e.arguments[0]->real<double>()[0] < 0) {
                    // Filling in the outcome is how the sink makes the call fail. The parser tests
                    // rely on this exact identifier and message coming back, in the validation
                    // message and in e.cause{1}.
                    e.outcome->status = standin::Outcome::Status::Error;
                    e.outcome->error = {"tarvex:f:expectedPositive", "Function F expected its first input, X, to be positive."};
                }
                // For other arguments the outcome stays as it came, which is enough for the
                // validator @(v) argvet(v) to accept 3 in vet(3).
                break;
            default: break;
        }
        return true;
    };
    // beginFile gets the whole program, so functions written below the statements are known before
    // the first statement calls them. Its result is used as the number of leading lines to feed.
    const std::size_t statements = interpreter.beginFile("calls.m", lines, sink);
    // Only the leading statements are fed, numbered from 1. For {"h(1)", "function h(x)", ...}
    // that is the first line alone, so statements must come before functions in every program
    // here.
    for (std::size_t i = 0; i < statements; ++i) interpreter.feedLine(lines[i], i + 1, sink);
    // finish reports to the same sink, so the log must not be returned before it has run.
    interpreter.finish(sink);
    return out;
}

// One line of the language and the complete log it must give. Most tests pass the line through
// expectEach, which adds the try; the refusal table runs it bare.
struct Case {
    std::string call;
    std::string expected;
};

// Each call runs in a try that prints the caught error's identifier and
// message, after the functions given.
void expectEach(const std::vector<Case>& cases, const std::vector<std::string>& functions) {
    for (const Case& c : cases) {
        // Names the failing call in the test report, since all cases share the one assertion
        // below.
        SCOPED_TRACE(c.call);
        // The call stands between commas on a single line, so it counts as one statement. One
        // ending in ";" stays quiet, while a bare f(1) also logs its "ans = 1". The doubled
        // backslash leaves \n for the language's own fprintf to turn into a newline.
        std::vector<std::string> lines{"try, " + c.call + ", catch e, fprintf('%s: %s\\n', e.identifier, e.message), end"};
        lines.insert(lines.end(), functions.begin(), functions.end());
        // The whole log is compared, so a stray extra display, refusal or error fails the case
        // just as a missing one does.
        EXPECT_EQ(runProgram(lines), c.expected);
    }
}

TEST(ArgumentChecks, NarginchkAndNargoutchkRaiseTheHostsErrors) {
    // varargin and varargout let any number of inputs and outputs get past the signature, so the
    // two checks in the body decide. Both come before the fprintf, which is why the failing cases
    // log no "in" line. g declares an input yet accepts a call with none, as its bounds run from 0
    // to Inf.
    const std::vector<std::string> functions{"function varargout = f(varargin)", "  narginchk(1, 2);",
                                             "  nargoutchk(0, 1);", "  fprintf('%d in\\n', nargin);",
                                             "  varargout = {nargin};", "end",
                                             "function g(a)", "  narginchk(0, Inf);", "  disp('any');", "end"};
    // f(1) logs twice: the fprintf gives "1 in" and the unsuppressed result gives "ans = 1". [a,
    // b] = f(1) passes narginchk with one input, then fails nargoutchk because two outputs exceed
    // the upper bound of 1.
    expectEach({{"f(1)", "1 in\n|ans = 1\n|"},
                {"f(1, 2)", "2 in\n|ans = 2\n|"},
                {"f()", "hxhost:narginchk:notEnoughInputs: Not enough input arguments.\n|"},
                {"f(1, 2, 3)", "hxhost:narginchk:tooManyInputs: Too many input arguments.\n|"},
                {"[a, b] = f(1)", "hxhost:nargoutchk:tooManyOutputs: Too many output arguments.\n|"},
                {"g()", "any\n|"}},
               functions);
    EXPECT_EQ(runProgram({"narginchk(0, 1)"}), "refused: narginchk(...) holds only inside a function|");
    // The call passes one input, below the lower bound of 2, yet the log shows the refusal of the
    // bounds and not a notEnoughInputs error: badly ordered bounds win over the count.
    EXPECT_EQ(runProgram({"h(1)", "function h(x)", "  narginchk(2, 1);", "end"}),
              "refused: narginchk(...) takes a lower bound no greater than the upper|");
}

// A function vetting its inputs through a parser, as users write it.
const std::vector<std::string> kParsed{
    "function r = vet(varargin)",
    "  p = inputParser;",
    "  p.FunctionName = 'vet';",
    "  p.addRequired('x', @(v) argvet(v));",
    "  addOptional(p, 'n', 2, @(v) isnumeric(v) && isscalar(v));",
    "  p.addParameter('Scale', 1, @(v) v > 0);",
    "  addParamValue(p, 'Mode', 'sum', @ischar);",
    "  p.parse(varargin{:});",
    "  r = p.Results;",
    "  d = sprintf('%s,', p.UsingDefaults{:});",
    "  fprintf('%g %g %g %s [%s]\\n', r.x, r.n, r.Scale, r.Mode, d);",
    "end",
};

TEST(InputParser, ParsesRequiredOptionalAndParameters) {
    // vet prints x, n, Scale and Mode, then the names left at their defaults in the order they
    // were added, each followed by a comma. In vet(3, 'Sc', 5, 'Mode', 'max'), 'Sc' leaves n at 2
    // and sets Scale to 5, so only n is listed. A struct in n's place is likewise read as names
    // and values, giving Scale 7.
    expectEach({{"vet(3);", "3 2 1 sum [n,Scale,Mode,]\n|"},
                {"vet(3, 4);", "3 4 1 sum [Scale,Mode,]\n|"},
                {"vet(3, 4, 'scale', 5);", "3 4 5 sum [Mode,]\n|"},
                // A text naming a parameter ends the optional inputs; names match in part.
                {"vet(3, 'Sc', 5, 'Mode', 'max');", "3 2 5 max [n,]\n|"},
                {"vet(3, struct('Scale', 7));", "3 2 7 sum [n,Mode,]\n|"},
                // A name given twice: the last value stands.
                {"vet(3, 'Scale', 2, 'Scale', 9);", "3 2 9 sum [n,Mode,]\n|"}},
               kParsed);
}

TEST(InputParser, ErrorsNameTheArgumentAndKeepTheValidatorsCause) {
    // The message has two endings. A validator that raises has its own message appended, as for x;
    // one that returns false has its text quoted without spaces, as @(v)v>0. In vet(1, 2, 3) x and
    // n are already filled, so input 3 stands where a name is due. In vet(1, [1 2]) the pair is
    // numeric but not scalar, so n's validator turns it down.
    expectEach(
        {{"vet()", "hxhost:inputParser:notEnoughInputs: Not enough input arguments: the required input 'x' is missing.\n|"},
         {"vet(-1)",
          "hxhost:inputParser:ArgumentFailedValidation: The value of 'x' is invalid. Function F expected its first "
          "input, X, to be positive.\n|"},
         {"vet(1, 2, 'Scale', -1)",
          "hxhost:inputParser:ArgumentFailedValidation: The value of 'Scale' is invalid. It must satisfy the "
          "function: @(v)v>0.\n|"},
         {"vet(1, [1 2])",
          "hxhost:inputParser:ArgumentFailedValidation: The value of 'n' is invalid. It must satisfy the function: "
          "@(v)isnumeric(v)&&isscalar(v).\n|"},
         {"vet(1, 2, 'Bogus', 1)",
          "hxhost:inputParser:unknownParameter: 'Bogus' is not a recognized parameter. For a list of valid "
          "name-value pair arguments, see the documentation for vet.\n|"},
         {"vet(1, 2, 'Scale')", "hxhost:inputParser:missingValue: The parameter 'Scale' has no value.\n|"},
         {"vet(1, 2, 3)", "hxhost:inputParser:parameterName: Expected a parameter name, a text, as input 3, not a double.\n|"},
         {"vet(1, 'Mode', 3)",
          "hxhost:inputParser:ArgumentFailedValidation: The value of 'Mode' is invalid. It must satisfy the function: "
          "ischar.\n|"}},
        kParsed);
    // The validator's own error is the cause; it was caught, so nothing else shows.
    EXPECT_EQ(runProgram({"try, vet(-1), catch e, c = e.cause{1}; fprintf('%s|%s|%d\\n', c.identifier, c.message, "
                          "numel(e.cause)), end",
                          "function vet(x)", "  p = inputParser; p.addRequired('x', @(v) argvet(v)); p.parse(x);",
                          "end"}),
              "tarvex:f:expectedPositive|Function F expected its first input, X, to be positive.|1\n|");
    // rethrow keeps the cause.
    EXPECT_EQ(runProgram({"try, try, vet(-1), catch e, rethrow(e), end, catch f, disp(f.cause{1}.identifier), end",
                          "function vet(x)", "  p = inputParser; p.addRequired('x', @(v) argvet(v)); p.parse(x);",
                          "end"}),
              "tarvex:f:expectedPositive\n|");
}

TEST(InputParser, SchemaErrorsAndMatchingRules) {
    // Names are compared without case by default, so 'X' collides with 'x' and the message quotes
    // the name added first. 'al' begins both 'alpha' and 'alps', so neither is picked. With no
    // parameters declared, a surplus input is reported as too many inputs and not as a bad name.
    // No FunctionName is set, hence "this function".
    const std::vector<Case> cases{
        {"p = inputParser; p.addRequired('x'); p.addRequired('X')",
         "hxhost:inputParser:duplicateName: The parser already has an argument named 'x'.\n|"},
        {"p = inputParser; p.addOptional('a', 1); p.addRequired('x')",
         "hxhost:inputParser:requiredAfterOptional: The required argument 'x' must be added before the optional "
         "arguments and parameters.\n|"},
        {"p = inputParser; p.addParameter('a', 1); p.addOptional('b', 1)",
         "hxhost:inputParser:optionalAfterParameter: The optional argument 'b' must be added before the "
         "parameters.\n|"},
        {"p = inputParser; p.addParameter('alpha', 1); p.addParameter('alps', 2); p.parse('al', 3)",
         "hxhost:inputParser:ambiguousParameter: 'al' matches more than one parameter: 'alpha', 'alps'.\n|"},
        {"p = inputParser; p.PartialMatching = false; p.addParameter('alpha', 1); p.parse('alp', 3)",
         "hxhost:inputParser:unknownParameter: 'alp' is not a recognized parameter. For a list of valid name-value "
         "pair arguments, see the documentation for this function.\n|"},
        {"p = inputParser; p.CaseSensitive = true; p.addParameter('Alpha', 1); p.parse('alpha', 3)",
         "hxhost:inputParser:unknownParameter: 'alpha' is not a recognized parameter. For a list of valid "
         "name-value pair arguments, see the documentation for this function.\n|"},
        {"p = inputParser; p.addRequired('x'); p.parse(1, 2)",
         "hxhost:inputParser:tooManyInputs: Too many input arguments.\n|"},
        {"p = inputParser; p.StructExpand = false; p.addParameter('a', 1); p.parse(struct('a', 2))",
         "hxhost:inputParser:parameterName: Expected a parameter name, a text, as input 1, not a struct.\n|"},
    };
    expectEach(cases, {});
    // Misusing the parser itself, by writing Results or passing a validator that isn't a function
    // handle, gives a refusal where the schema mistakes above raise errors with identifiers.
    EXPECT_EQ(runProgram({"p = inputParser; p.Results = 1"}), "refused: the inputParser's Results is set by parse alone|");
    EXPECT_EQ(runProgram({"p = inputParser; p.addRequired('x', 3)"}),
              "refused: addRequired(...) takes a function handle as the validator, not a double|");
}

TEST(InputParser, IsAHandleObjectEveryNameOfItSees) {
    // p, q, c{1} and the input of fill all reach one parser. KeepUnmatched, set through the cell,
    // must come before the parse through q: it is what sends 'zz' to Unmatched instead of raising
    // unknownParameter. The second parse, inside fill, replaces the 5 in Results with 7, seen
    // through q.
    EXPECT_EQ(runProgram({"p = inputParser; q = p; c = {p}; addParameter(q, 'a', 1);",
                          "c{1}.KeepUnmatched = true;",
                          "q.parse('a', 5, 'zz', 6); disp(p.Results.a), disp(p.Unmatched.zz), disp(p.Parameters)",
                          "fill(p); disp(q.Results.a)",
                          "function fill(parser)", "  parser.parse('a', 7);", "end"}),
              "5\n|6\n|    {'a'}\n|7\n|");
    // A parser made in a call lives on where the call hands it out: as an
    // output, in a captured variable, in a persistent variable or in an
    // older parser; the rest go as the call returns.
    EXPECT_EQ(runProgram({"p = inputParser; p.addRequired('q');",
                          "for k = 1:3000, throwaway(k); end",
                          "a = made(); b = wrapped(); b = b(); keep(); p.parse(made());",
                          "c = keep(); r = p.Results.q;",
                          "disp([numel(a.Parameters), numel(b.Parameters), numel(c.Parameters), numel(r.Parameters)])",
                          "function throwaway(k)", "  t = inputParser; t.addRequired('x'); t.parse(k);", "end",
                          "function q = made()", "  q = inputParser; q.addParameter('z', 1);", "end",
                          "function h = wrapped()", "  q = made(); h = @() q;", "end",
                          "function q = keep()", "  persistent kept", "  if isempty(kept), kept = made(); end",
                          "  q = kept;", "end"}),
              "     1     1     1     1\n|");
    // A value made to look like one names no parser.
    EXPECT_EQ(runProgram({"p = inputParser; f = object('inputParser', 'a'); f.Results"}),
              "refused: .Results takes a field of a struct, not of a inputParser|");
    // The class name alone doesn't make a parser, even while a real one exists in p. The message
    // quotes the value's class name, so the same name appears twice in it.
    EXPECT_EQ(runProgram({"p = inputParser; f = object('inputParser', uint64(99)); parse(f, 1)"}),
              "refused: parse(...) takes an inputParser first, not a inputParser|");
    // A parser that hasn't parsed yet already has a Results, a struct with no fields, and
    // StructExpand starts out true.
    EXPECT_EQ(runProgram({"p = inputParser; disp(class(p)), disp(p.StructExpand), disp(p.Results)"}),
              "inputParser\n|   1\n|  struct with no fields.\n|");
}

TEST(Persistent, KeptBetweenCallsAndClearedByClear) {
    // A persistent variable starts empty, so the isempty test runs its setup on the first call and
    // again after a clear.
    const std::vector<std::string> counter{"function c = count()", "  persistent n", "  if isempty(n), n = 0; end",
                                           "  n = n + 1; c = n;", "end"};
    // The counter reaches 3, and `clear count` brings the next call back to 1; without the reset
    // it would print 4. Before each later clear an extra count() raises it to 2, so the 1 that
    // follows can only come from that clear.
    std::vector<std::string> lines{"count(); count(); disp(count())", "clear count", "disp(count())",
                                   "count(); clear functions", "disp(count())", "count(); clear all", "disp(count())"};
    // The function goes after every statement, as the loop in runProgram feeds only the lines
    // ahead of it.
    lines.insert(lines.end(), counter.begin(), counter.end());
    EXPECT_EQ(runProgram(lines), "3\n|1\n|1\n|1\n|");
    // A recursive function shares the one variable with its inner calls.
    EXPECT_EQ(runProgram({"disp(fib(30))", "function f = fib(n)", "  persistent memo",
                          "  if isempty(memo), memo = zeros(1, 100); end",
                          "  if n <= 2, f = 1; return; end", "  if memo(n) > 0, f = memo(n); return; end",
                          "  f = fib(n - 1) + fib(n - 2); memo(n) = f;", "end"}),
              "832040\n|");
    // Each function has its own.
    EXPECT_EQ(runProgram({"a(); a(); b(); disp([a(), b()])", "function r = a()", "  persistent k",
                          "  k = [k 1]; r = numel(k);", "end", "function r = b()", "  persistent k",
                          "  k = [k 1]; r = numel(k);", "end"}),
              "     3     2\n|");
    EXPECT_EQ(runProgram({"persistent x"}), "refused: persistent variables hold only inside a function|");
    // The declaration clashes with x as an input, whose value comes from the caller on each call
    // and so can't also be the kept one.
    EXPECT_EQ(runProgram({"f(1)", "function f(x)", "  persistent x", "end"}),
              "refused: `x` is an input or output of f, so it cannot be persistent|");
    // Here the order is at fault: y = 1 has already made an ordinary variable by the time the
    // declaration is reached.
    EXPECT_EQ(runProgram({"f()", "function f()", "  y = 1;", "  persistent y", "end"}),
              "refused: `y` already has a value here: declare it persistent before its first use|");
}

TEST(Lists, StructArraysAndCellsSpreadWhereTheHostSpreadsThem) {
    // A field of a struct array or a c{:} stands for several separate values, so max(s.a) becomes
    // max(3, 8) and gives 8. On the left each element is its own target, filled in order: deal(7,
    // 8) puts 7 in s(1).a and 8 in s(2).a, which the reversed display confirms. In [c{2:3}, z]
    // there are three targets, and c{1} stays empty.
    const std::vector<Case> cases{
        {"s(1).a = 1; s(2).a = 5; disp([s.a])", "     1     5\n|"},
        {"s(1).n = 'ab'; s(2).n = 'c'; c = {s.n}; disp(size(c)), disp(c{2})", "     1     2\n|c\n|"},
        {"s(1).a = 3; s(2).a = 8; disp(max(s.a))", "8\n|"},
        {"c = {4, 9}; disp(max(c{:}))", "9\n|"},
        {"s(1).a = 1; s(2).a = 2; [s.a] = deal(0); disp([s.a])", "     0     0\n|"},
        {"s(1).a = 1; s(2).a = 2; [s.a] = deal(7, 8); disp([s(2).a, s(1).a])", "     8     7\n|"},
        {"c = cell(1, 3); [c{:}] = deal('x'); disp([c{:}])", "xxx\n|"},
        {"c = cell(1, 3); [c{2:3}, z] = deal(1, 2, 3); disp(isempty(c{1})), disp([c{2:3} z])",
         "   1\n|     1     2     3\n|"},
        {"[a, b] = deal(1, 2); disp([a b])", "     1     2\n|"},
        {"[~] = 9; [~] = deal(1); disp(2)", "2\n|"},  // a lone ~ keeps nothing
        {"c = cell(1, 2); [c{:}] = deal(1, 2, 3)",
         "hxhost:invalid: deal(...) takes one input, or one for each of its 2 outputs, not 3\n|"},
        {"disp([isstring('a'), isStringScalar('a')])", "   0   0\n|"},
        {"disp([1; 2;]'), disp([1, 2,]), disp(numel({1, 2,})), disp([1, 2,; 3, 4,])",
         "     1     2\n|     1     2\n|2\n|     1     2\n     3     4\n|"},
        {"disp([exist('argvet'), exist('argvet', 'file'), exist('argvet', 'builtin')])", "     3     3     0\n|"},
        {"x = 1; which x, which sum, which nosuch", "x is a variable.\n|sum is a built-in function.\n|'nosuch' not found.\n|"},
    };
    expectEach(cases, {});
}

TEST(Refusals, NameTheConstructHxhostDoesNotRun) {
    // `spmd` and `arguments` open blocks that are never closed here, yet one refusal is the whole
    // log: nothing about an unfinished block may follow it.
    const std::vector<Case> cases{
        {"global x", "refused: `global` variables are not part of hxhost's language|"},
        {"classdef point", "refused: `classdef` class definitions are not part of hxhost's language|"},
        {"import pkg.fn", "refused: `import` package imports are not part of hxhost's language|"},
        {"parfor k = 1:3, end", "refused: `parfor` loops are not part of hxhost's language|"},
        {"spmd", "refused: `spmd` blocks are not part of hxhost's language|"},
        {"arguments", "refused: `arguments` blocks are not part of hxhost's language|"},
        {"t = table(1)", "refused: `table` is a class hxhost does not have: it has no table, datetime or string values|"},
        {"d = datetime('now')",
         "refused: `datetime` is a class hxhost does not have: it has no table, datetime or string values|"},
        {"s = string('a')",
         "refused: `string` is a class hxhost does not have: it has no table, datetime or string values|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // Run without expectEach's try, so the word being refused is the first thing on its line,
        // as it would be in a user's file.
        EXPECT_EQ(runProgram({c.call}), c.expected);
    }
    // In a function, an arguments block refuses the file it stands in.
    EXPECT_EQ(runProgram({"f(1)", "function f(x)", "  arguments", "    x double", "  end", "end"}),
              "refused: `arguments` blocks are not part of hxhost's language|"
              "refused: `f` is neither a variable nor a function hxhost knows|");
    // The words stay names elsewhere.
    EXPECT_EQ(runProgram({"import = 2; spmd = 3; disp(import + spmd)"}), "5\n|");
}

}  // namespace
