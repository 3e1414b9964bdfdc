// hxhost as a whole: options, exit statuses, both output forms, warning
// states, call files, and the streams it reads and writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "driver/io.h"
#include "driver/shell.h"

namespace {

// Runs the shell inside the test process through hxshell::runShell, handing it arguments and an
// input and checking the exit status and the text of both output streams. Most tests go through
// shell(), which adds the plug-in option and wraps strings as streams. The strings here are the
// building blocks of the expected output: a call that returns, and the removal notice it draws in
// both output forms. Tests about failing or endless streams call runShell directly, with their own
// byte sources and a stream buffer that refuses writes.
const std::string kValid = "argvet(1, {'double'}, {}, 'f', 'x', 1)";
const std::string kNoticeText = "ARGVET will be removed in a future release. Use PARAMAUDIT instead.";
// A complete JSON object, so it fits both in a record's warnings array and, when the notice is
// made an error, as the value of its error field.
const std::string kNotice =
    "{\"identifier\":\"tarvex:removing:function\",\"message\":\"" + kNoticeText + "\"}";
const std::string kHumanNotice = "Warning: " + kNoticeText + "\n  [tarvex:removing:function]\n";

// The record of a call that returned with the removal notice as its sole warning. It holds just
// while that notice is on, so tests that switch the notice off compare with an empty warnings
// array instead.
std::string returnedRecord(int line) {
    return "{\"status\":\"returned\",\"version\":1,\"line\":" + std::to_string(line) + ",\"warnings\":[" + kNotice +
           "]}\n";
}

struct ShellRun {
    int status;
    std::string out;
    std::string err;
};

ShellRun shell(std::vector<std::string> args, const std::string& input = "", bool withPlugin = true) {
    // Goes in front, since the arguments under test may end with "--", a call or an option whose
    // value is missing: after a lone "--warning", an appended "--plugin" would stand where its
    // value belongs. Tests that name their own plug-in or rely on the lookup pass false.
    if (withPlugin) args.insert(args.begin(), {"--plugin", ARGVET_PLUGIN_PATH});
    std::istringstream in(input);
    std::ostringstream out, err;
    const int status = hxshell::runShell(args, in, out, err);
    return {status, out.str(), err.str()};
}

TEST(Shell, ExitStatusOfOneCall) {
    // 0 is a call that returned, 1 a call that raised an error, 2 a call refused before it could
    // run. With error:all the removal notice itself becomes the error, so the valid call ends with
    // 1. The element limit is inclusive: seven elements are refused under a limit of 6 and
    // accepted under 7. The two limit cases also cover both spellings, "--option value" and
    // "--option=value".
    const struct {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{kValid}, 0},
        {{"argvet()"}, 1},
        {{"argvet(1, 2, 3, 4, 5, 6)"}, 1},
        {{"argvet(foo)"}, 2},
        {{"--json", kValid}, 0},
        {{"--json", "argvet()"}, 1},
        {{"--json", "argvet([1 2; 3])"}, 2},
        {{"--warning", "error:all", kValid}, 1},
        {{"--max-elements", "6", "argvet([1 2 3 4 5 6 7], {'double'}, {}, 'f', 'x', 1)"}, 2},
        {{"--max-elements=7", "argvet([1 2 3 4 5 6 7], {'double'}, {}, 'f', 'x', 1)"}, 0},
        {{"--seed", "42", kValid}, 0},
        {{"--", "argvet()"}, 1},
    };
    for (const auto& c : cases) {
        ShellRun r = shell(c.args);
        EXPECT_EQ(r.status, c.status) << c.args.back() << "\n" << r.err;
    }
}

TEST(Shell, WhichNamesThePluginItLoaded) {
    char* full = realpath(ARGVET_PLUGIN_PATH, nullptr);
    ASSERT_NE(full, nullptr);
    const std::string path(full);
    std::free(full);
    const ShellRun r = shell({"which argvet, disp(exist('argvet'))"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, path + "\n3\n");
}

// --seed reaches the generator: one seed gives the same draws every run,
// another seed other draws, and no --seed the fixed default's.
TEST(Shell, SeedOptionSetsTheDraws) {
    const std::string draws = "disp([rand(1, 3), randn(1, 2), randi(1000, 1, 2)])";
    const auto drawn = [&](std::vector<std::string> args) {
        args.push_back(draws);
        ShellRun r = shell(args);
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    };
    const std::string seven = drawn({"--seed", "7"});
    EXPECT_EQ(drawn({"--seed", "7"}), seven);
    EXPECT_NE(drawn({"--seed", "8"}), seven);
    EXPECT_NE(drawn({"--seed=8"}), seven);
    EXPECT_EQ(drawn({"--seed=8"}), drawn({"--seed", "8"}));
    EXPECT_EQ(drawn({}), drawn({}));
    EXPECT_NE(drawn({}), seven);
}

// The plug-in's notice reaches lastwarn when it is off, as any warning does.
TEST(Shell, LastwarnCountsTheNoticeWhenItIsOff) {
    ShellRun r = shell({"--warning", "off:tarvex:removing:function", kValid + "; [m, id] = lastwarn; disp(id), disp(m)"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "tarvex:removing:function\n" + kNoticeText + "\n");
    EXPECT_EQ(r.err, "");
}

// --quiet drops the shell's own output (the notice, values shown by name,
// the summary) and keeps the program's: disp and fprintf.
TEST(Shell, QuietKeepsWhatTheProgramPrints) {
    const std::string program = kValid + "; disp(1); fprintf('%d|', [2 3]); y = 4, 5";
    ShellRun r = shell({"--quiet", program});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1\n2|3|");
    EXPECT_EQ(r.err, "");
    ShellRun file = shell({"--quiet", "--file", "-"}, program + "\n");
    EXPECT_EQ(file.out, "1\n2|3|");
    EXPECT_EQ(file.err, "");
    ShellRun json = shell({"--quiet", "--json", program});
    EXPECT_EQ(json.out, "{\"status\":\"shown\",\"version\":1,\"line\":1,\"name\":\"\",\"class\":\"double\","
                        "\"size\":[1,1],\"text\":\"1\\n\"}\n"
                        "{\"status\":\"printed\",\"version\":1,\"line\":1,\"text\":\"2|3|\"}\n");
}

// A call given as an argument may hold several lines, as a call file does;
// a refusal then names its line.
TEST(Shell, ACallOfSeveralLines) {
    ShellRun block = shell({"if 1\n disp(1)\nend"});
    EXPECT_EQ(block.status, 0) << block.err;
    EXPECT_EQ(block.out, "1\n");
    ShellRun crlf = shell({"x = [1 ...\r\n 2];\r\ny = x * 2"});
    EXPECT_EQ(crlf.status, 0) << crlf.err;
    EXPECT_EQ(crlf.out, "y =\n\n     2     4\n\n");
    ShellRun bad = shell({"x = 1;\nfoo(x)"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err, "hxhost: line 2, column 1: `foo` is neither a variable nor a function hxhost knows\n");
    // Functions may follow its statements, as at the end of a call file.
    ShellRun functions = shell({"f(4)\nwhich f\nfunction f(x)\n  disp(x * 2)\nend"});
    EXPECT_EQ(functions.status, 0) << functions.err;
    EXPECT_EQ(functions.out, "8\nf is a local function of the calls running\n");
    ShellRun json = shell({"--json", "x = 1;\nfoo(x)"});
    EXPECT_EQ(json.out, "{\"status\":\"invalid\",\"version\":1,\"line\":2,\"column\":1,"
                        "\"reason\":\"`foo` is neither a variable nor a function hxhost knows\"}\n");
}

// Runaway recursion: the human form shows the run of identical frames once
// with its count; JSON keeps every frame.
TEST(Shell, RepeatedFramesShowOnceWithTheirCount) {
    const std::string path = ::testing::TempDir() + "/hxhost_recursion.calls";
    std::ofstream(path) << "r(1)\nfunction r(n)\n  x = n;\n  r(x + 1);\nend\n";
    ShellRun human = shell({"--quiet", "--file", path});
    EXPECT_EQ(human.status, 1);
    EXPECT_EQ(human.err, "Error: the calls nest deeper than 256, the recursion limit\n  [hxhost:recursionLimit]\n"
                         "Error in r (line 4)\n  [the line above repeated 255 more times]\n");
    ShellRun json = shell({"--json", "--file", path});
    std::size_t frames = 0;
    for (std::size_t at = json.out.find("{\"name\":\"r\",\"line\":4}"); at != std::string::npos;
         at = json.out.find("{\"name\":\"r\",\"line\":4}", at + 1))
        ++frames;
    EXPECT_EQ(frames, 256u) << json.out.substr(0, 300);
    // A run of two says "time"; frames that differ each keep their line.
    std::ofstream(path) << "a(1)\nfunction a(n)\n  if n < 3, a(n + 1), else, b(), end\nend\n"
                           "function b()\n  error('my:deep', 'deep');\nend\n";
    EXPECT_EQ(shell({"--quiet", "--file", path}).err,
              "Error: deep\n  [my:deep]\nError in b (line 6)\nError in a (line 3)\n"
              "  [the line above repeated 2 more times]\n");
    std::ofstream(path) << "a(1)\nfunction a(n)\n  if n < 2, a(n + 1), else, error('my:deep', 'deep'), end\nend\n";
    EXPECT_EQ(shell({"--quiet", "--file", path}).err,
              "Error: deep\n  [my:deep]\nError in a (line 3)\n  [the line above repeated 1 more time]\n");
}

TEST(Shell, UsageErrorsExitTwo) {
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--bogus", kValid}, "hxhost: unknown option --bogus (see --help)\n"},
        {{kValid, kValid}, "hxhost: give the call as one argument (quote it), or use --file\n"},
        {{"--file", "-", kValid}, "hxhost: give either a call or --file, not both\n"},
        {{"--max-elements", "0", kValid}, "hxhost: --max-elements takes a whole number of at least 1, not '0'\n"},
        {{"--max-elements", "99999999999999999999", kValid},
         "hxhost: --max-elements takes a whole number of at least 1, not '99999999999999999999'\n"},
        {{"--seed", "-1", kValid}, "hxhost: --seed takes a whole number from 0 to 18446744073709551615, not '-1'\n"},
        {{"--seed", "18446744073709551616", kValid},
         "hxhost: --seed takes a whole number from 0 to 18446744073709551615, not '18446744073709551616'\n"},
        {{"--warning", "maybe:all", kValid},
         "hxhost: --warning takes STATE:ID, STATE on, off or error and ID an identifier or all, not 'maybe:all'\n"},
        {{"--warning", "off", kValid},
         "hxhost: --warning takes STATE:ID, STATE on, off or error and ID an identifier or all, not 'off'\n"},
        {{"--warning"}, "hxhost: --warning needs a value\n"},
        {{"--json=1", kValid}, "hxhost: --json takes no value\n"},
        {{"--quiet=yes", kValid}, "hxhost: --quiet takes no value\n"},
        {{"--list", "options"}, "hxhost: --list takes attributes, classes or functions, not 'options'\n"},
        {{"--list", "classes", kValid}, "hxhost: --list runs no calls; give it alone\n"},
    };
    for (const auto& c : cases) {
        ShellRun r = shell(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, c.message);
        EXPECT_EQ(r.out, "");
    }
}

TEST(Shell, PluginThatCannotBeOpened) {
    ShellRun r = shell({"--plugin", "/nonexistent/argvet.so", kValid}, "", false);
    EXPECT_EQ(r.status, 2);
    // rfind with position 0 tests for a prefix. The reason after the colon is left open, as its
    // wording belongs to the system's loader.
    EXPECT_EQ(r.err.rfind("hxhost: cannot open plug-in /nonexistent/argvet.so: ", 0), 0u) << r.err;
    ShellRun json = shell({"--json", "--plugin", "/nonexistent/argvet.so", kValid}, "", false);
    EXPECT_EQ(json.status, 2);
    // Even with --json this failure gives no record; standard output stays empty.
    EXPECT_EQ(json.out, "");
}

// The tests run from the build's bin/, where the plug-in lies too.
TEST(Shell, FindsThePluginBesideItself) {
    // The last argument leaves out --plugin, so the shell has to find the plug-in by itself.
    ShellRun r = shell({"--json", kValid}, "", false);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, returnedRecord(1));
}

TEST(Shell, HelpVersionAndLists) {
    ShellRun help = shell({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: hxhost", 0), 0u);
    // Every option the shell takes is in the help.
    for (const char* option : {"--file", "--json", "--quiet", "--warning", "--max-elements", "--seed", "--plugin",
                               "--list attributes", "--list classes", "-h, --help", "--version", "Exit status"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    // The short option has to give the same text, so the checks above cover both.
    EXPECT_EQ(shell({"-h"}).out, help.out);
    ShellRun version = shell({"--version"});
    EXPECT_EQ(version.status, 0);
    // HXHOST_VERSION must be a string literal, as it is joined to its neighbours at compile time.
    EXPECT_EQ(version.out, "hxhost " HXHOST_VERSION "\n");

    ShellRun attributes = shell({"--list", "attributes"}, "", false);
    EXPECT_EQ(attributes.status, 0);
    EXPECT_NE(attributes.out.find("nonnegative  nonnegative        expectedNonnegative  -1\n"), std::string::npos)
        << attributes.out;
    ShellRun classes = shell({"--list=classes"}, "", false);
    EXPECT_NE(classes.out.find("int64      no         int64(1)\n"), std::string::npos) << classes.out;
    ShellRun json = shell({"--list", "classes", "--json"}, "", false);
    // The list has one JSON object to a line, and the text up to the first line break is the first
    // of them.
    EXPECT_EQ(json.out.substr(0, json.out.find('\n')),
              "{\"version\":1,\"class\":\"double\",\"numeric\":true,\"example\":\"1\"}");
}

// A call given as an argument is reported without an echo, a line number or a summary, unlike the
// calls of a file. In "argvet(1, 2" the unclosed bracket is the seventh character, hence column 7.
TEST(Shell, HumanFormGoesToStandardError) {
    ShellRun r = shell({"argvet()"});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, kHumanNotice + "Error: ARGVET requires six input arguments.\n  [tarvex:argvet:numInputs]\n");
    ShellRun refused = shell({"argvet(1, 2"});
    EXPECT_EQ(refused.err, "hxhost: column 7: unclosed '('\n");
}

TEST(Shell, HintsNameTheEntryMeant) {
    // Entries 1, 3 and 4 match no attribute, each for its own reason: wrong case with a near name,
    // not text at all, and text with no near name. Entries 2 and 5 are valid and draw nothing. The
    // removal notice is switched off to keep it out of the comparison.
    const std::string call = "argvet(1, {'double'}, {'Real', 'real', 7, 'squarish', 'nonzero'}, 'f', 'x', 1)";
    ShellRun r = shell({"--warning", "off:tarvex:removing:function", call});
    const std::string notFound = "Warning: Failed to find attribute in list.\n  [tarvex:argvet:attributeNotFound]\n";
    // In the human form each hint follows its own warning, so the pair is repeated three times.
    EXPECT_EQ(r.err, notFound + "hxhost: 'Real' is not an attribute name; did you mean 'real'?\n" + notFound +
                         "hxhost: entry 3 of ATTRIBUTES is not text; see hxhost --list attributes\n" + notFound +
                         "hxhost: 'squarish' is not an attribute name; see hxhost --list attributes\n");
    ShellRun json = shell({"--json", "--warning", "off:tarvex:removing:function", call});
    // The JSON form gathers the hints in one array at the end of the record. Indexes count from 1
    // over the whole list, valid entries included, and an entry that is not text is given as null.
    EXPECT_NE(json.out.find(",\"hints\":[{\"index\":1,\"entry\":\"Real\",\"nearest\":\"real\"},{\"index\":3,"
                            "\"entry\":null,\"nearest\":null},{\"index\":4,\"entry\":\"squarish\",\"nearest\":null}]}"),
              std::string::npos)
        << json.out;
    // The walk stops at the first failing check: no hint for what it never read.
    ShellRun stopped = shell({"--warning", "off:tarvex:removing:function",
                              "argvet(1, {'double'}, {'Even', 'even', 'Odd'}, 'f', 'x', 1)"});
    // The value is 1, so 'even' raises the error right after the hint for 'Even', and 'Odd' is
    // never reached.
    EXPECT_EQ(stopped.err, notFound + "hxhost: 'Even' is not an attribute name; did you mean 'even'?\n" +
                               "Error: Function F expected its first input, x, to be even.\n  [tarvex:f:expectedEven]\n");
}

TEST(Shell, WarningStatesApplyInOrder) {
    const std::string none = "{\"status\":\"returned\",\"version\":1,\"line\":1,\"warnings\":[]}\n";
    // A later option wins over an earlier one whether it names one identifier or all: off:all then
    // on:ID brings the notice back, and so does off:ID then on:all. Under error the notice moves
    // from the warnings array, now empty, to the error field.
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"--warning", "off:tarvex:removing:function"}, none},
        {{"--warning", "off:all"}, none},
        {{"--warning", "off:all", "--warning", "on:tarvex:removing:function"}, returnedRecord(1)},
        {{"--warning", "off:tarvex:removing:function", "--warning", "on:all"}, returnedRecord(1)},
        {{"--warning", "error:tarvex:removing:function"},
         "{\"status\":\"error\",\"version\":1,\"line\":1,\"error\":" + kNotice + ",\"warnings\":[],\"stack\":[]}\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back("--json");
        args.push_back(kValid);
        ShellRun r = shell(args);
        // args[1] is the first state given, as args[0] is the option's name.
        EXPECT_EQ(r.out, c.out) << args[1];
        EXPECT_EQ(r.err, "");
    }
}

TEST(Shell, UnknownWarningIdentifiersAreNotedOnce) {
    // Only the plug-in's namespace: my:own may be the program's own warning.
    ShellRun r = shell({"--json", "--warning", "off:tarvex:removing:functon", "--warning", "on:tarvex:removing:functon",
                        "--warning", "off:my:own", "--warning", "off:tarvex:nothing", "--warning", "off:all", kValid});
    EXPECT_EQ(r.status, 0);
    // The misspelt identifier is given twice, off and then on, but noted once. It is close to a
    // known one, so that one is suggested; tarvex:nothing is close to none, so the known ones are
    // listed. The notes change neither the run nor its status.
    EXPECT_EQ(r.err,
              "hxhost: no warning tarvex:removing:functon is known; did you mean tarvex:removing:function?\n"
              "hxhost: no warning tarvex:nothing is known; the plug-in issues tarvex:removing:function and "
              "tarvex:argvet:attributeNotFound\n");
}

// The element limit lifted: what no allocator can give is still refused in
// the user's words, never by a library's own message or an abort.
TEST(Shell, SizesThatCannotBeAllocatedAreRefusedInWords) {
    // The first asks for 2^60 cells and the last for 2^50 bytes. The second has no elements at
    // all, yet its 2^62 columns are too many for the sparse form: column 5 is where sparse starts,
    // so zeros(0, ...) itself was accepted.
    const struct {
        std::string statement;
        std::string err;
    } cases[] = {
        {"c = cell(1099511627776, 1048576);", "column 5: not enough memory for a 1099511627776-by-1048576 cell array"},
        {"s = sparse(zeros(0, 4611686018427387904));",
         "column 5: not enough memory for a 0-by-4611686018427387904 sparse double array"},
        {"d = ones(1125899906842624, 1, 'int8');", "column 5: not enough memory for a 1125899906842624-by-1 int8 array"},
    };
    for (const auto& c : cases) {
        // The limit is the largest unsigned 64-bit value, above the element counts asked for, so
        // the refusal comes from the allocation and not from the limit.
        ShellRun r = shell({"--max-elements", "18446744073709551615", "--warning", "off:all", c.statement});
        EXPECT_EQ(r.status, 2) << c.statement;
        EXPECT_EQ(r.err, "hxhost: " + c.err + "\n");
    }
}

// A long command line of states: each unknown one noted once, the last
// state of each identifier the one that holds.
TEST(Shell, ManyWarningOptions) {
    std::vector<std::string> args{"--json"};
    // 3000 options name 1000 identifiers, three times each. 1000 is even, so i and i + 1000 have
    // the same parity and an identifier gets the same state each time. The removal notice is
    // switched off again and again in between.
    for (int i = 0; i < 3000; ++i) {
        args.push_back("--warning");
        args.push_back((i % 2 ? "on:tarvex:my:id" : "off:tarvex:my:id") + std::to_string(i % 1000));
        if (i % 3 == 0) args.push_back("--warning=off:tarvex:removing:function");
    }
    // Comes after all the "off" states for this identifier, so the notice must appear in the
    // record below.
    args.push_back("--warning=on:tarvex:removing:function");
    args.push_back(kValid);
    ShellRun r = shell(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, returnedRecord(1));
    // One line for each distinct identifier, not for each of the 3000 options; id0 was given first
    // and is noted first.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1000);
    EXPECT_EQ(r.err.find("hxhost: no warning tarvex:my:id0 is known;"), 0u);
}

TEST(Shell, CallFileFromStandardInput) {
    const std::string file =
        "\xEF\xBB\xBF# a comment after a byte-order mark\n"
        "\n"
        "   \t\n" +
        kValid + "\r\n" +
        "argvet()\n"
        "  # an indented comment\n"
        "argvet(zeros(2.5))\n" +
        kValid;  // no final line break
    ShellRun r = shell({"--json", "--file", "-"}, file);
    EXPECT_EQ(r.status, 2) << r.err;
    // The failing call keeps the notice it drew before its error. In "argvet(zeros(2.5))" the
    // number starts at the fourteenth character, which gives column 14.
    EXPECT_EQ(r.out, returnedRecord(4) +
                         "{\"status\":\"error\",\"version\":1,\"line\":5,\"error\":{\"identifier\":"
                         "\"tarvex:argvet:numInputs\",\"message\":\"ARGVET requires six input arguments.\"},"
                         "\"warnings\":[" + kNotice + "],\"stack\":[]}\n" +
                         "{\"status\":\"invalid\",\"version\":1,\"line\":7,\"column\":14,\"reason\":"
                         "\"a dimension must be a whole number, not 2.5\"}\n" +
                         returnedRecord(8));
    EXPECT_EQ(r.err, "");

    // Without a call or --file, standard input is the call file.
    EXPECT_EQ(shell({"--json"}, file).out, r.out);
    EXPECT_EQ(shell({"--file", "-"}, kValid + "\nargvet()\n").status, 1);
    EXPECT_EQ(shell({"--file", "-"}, kValid + "\n" + kValid + "\n").status, 0);
    // A file without calls is a success, not a usage error.
    EXPECT_EQ(shell({"--file", "-"}, "# nothing to run\n").status, 0);
}

TEST(Shell, HumanFormOfACallFile) {
    // Three of the four calls reach the plug-in and draw the notice; `argvet(x)` is refused first,
    // as x is unknown.
    const std::string file = kValid + "\nargvet(x)\n\nargvet()\n" + kValid + "\n";
    ShellRun r = shell({}, file);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    // A call is echoed after ">> " before its outcome, and the empty line is not echoed. The
    // notice is printed in full once, then counted: three issued, so "2 more times". The summary
    // splits the four calls as 2 + 1 + 1.
    EXPECT_EQ(r.err, ">> " + kValid + "\n" + kHumanNotice +
                         ">> argvet(x)\nhxhost: line 2, column 8: `x` is neither a variable nor a function hxhost knows\n"
                         ">> argvet()\nError: ARGVET requires six input arguments.\n  [tarvex:argvet:numInputs]\n"
                         ">> " + kValid + "\n" +
                         "hxhost: the removal notice was issued 2 more times (--warning "
                         "off:tarvex:removing:function silences it)\n"
                         "4 calls: 2 returned, 1 raised an error, 1 not understood\n");

    // Off or made an error, the notice is not counted.
    ShellRun off = shell({"--warning", "off:tarvex:removing:function"}, file);
    EXPECT_EQ(off.err.find("removal notice"), std::string::npos) << off.err;
    ShellRun error = shell({"--warning", "error:tarvex:removing:function"}, file);
    EXPECT_EQ(error.err.find("removal notice was"), std::string::npos) << error.err;
    // With the notice made an error, the three calls that reach the plug-in all fail, including
    // the two that would return.
    EXPECT_NE(error.err.find("4 calls: 0 returned, 3 raised an error, 1 not understood\n"), std::string::npos);

    // Quiet: errors and refusals, no echo, no summary.
    ShellRun quiet = shell({"--quiet"}, file);
    EXPECT_EQ(quiet.err,
              "hxhost: line 2, column 8: `x` is neither a variable nor a function hxhost knows\n"
              "Error: ARGVET requires six input arguments.\n  [tarvex:argvet:numInputs]\n");
    ShellRun quietJson = shell({"--quiet", "--json"}, file);
    // One record for the refusal and one for the error; the two calls that return leave none.
    EXPECT_EQ(std::count(quietJson.out.begin(), quietJson.out.end(), '\n'), 2) << quietJson.out;
}

TEST(Shell, SeveralFilesRunInOrder) {
    const std::string dir = ::testing::TempDir();
    const std::string first = dir + "/hxhost_first.calls", second = dir + "/hxhost_second.calls";
    {
        // Each stream is a temporary that is destroyed at the end of its statement, so the file is
        // flushed and closed before the shell opens it.
        std::ofstream(first) << kValid << "\n";
        std::ofstream(second) << "# second\nargvet()\n";
    }
    ShellRun r = shell({"--json", "--file", first, "--file", "/nonexistent/calls", "--file", second});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, returnedRecord(1) +
                         "{\"status\":\"error\",\"version\":1,\"line\":2,\"error\":{\"identifier\":"
                         "\"tarvex:argvet:numInputs\",\"message\":\"ARGVET requires six input arguments.\"},"
                         "\"warnings\":[" + kNotice + "],\"stack\":[]}\n");
    EXPECT_EQ(r.err, "hxhost: cannot open the call file /nonexistent/calls: No such file or directory\n");
    ShellRun human = shell({"--file", first, "--file", second});
    EXPECT_EQ(human.status, 1);
    // One summary covers both files. The leading line break in the pattern ties the count to the
    // start of a line, so that "12 calls" would not match.
    EXPECT_NE(human.err.find("\n2 calls: 1 returned, 1 raised an error, 0 not understood\n"), std::string::npos);

    // A directory can be opened but not read, so the failure comes from the first read and has a
    // message of its own. The summary still follows, with no calls.
    ShellRun directory = shell({"--file", "/"});
    EXPECT_EQ(directory.status, 2);
    EXPECT_EQ(directory.err, "hxhost: cannot read the call file /: Is a directory\n0 calls: 0 returned, 0 raised an "
                             "error, 0 not understood\n");
}

// Serves a call file one line per read, so the reads show how far it got.
struct LineSource : hxshell::ByteSource {
    std::vector<std::string> lines;
    // Both the index of the next line and the count of lines handed out; the read that finds the
    // end is not counted.
    std::size_t reads = 0;
    bool failAtEnd = false;
    // A return of 0 means the end of the input. A failure is thrown instead, so that the two
    // cannot be mistaken for each other.
    std::size_t read(char* buf, std::size_t n) override {
        if (reads == lines.size()) {
            if (failAtEnd) throw hxshell::ReadFailure{"Bad file descriptor"};
            return 0;
        }
        const std::string& l = lines[reads++];
        // The whole line is handed over in one read, so it has to fit in the caller's buffer.
        EXPECT_LE(l.size(), n);
        l.copy(buf, l.size());
        return l.size();
    }
};

// Fails every write, as a closed pipe or a full disk does.
struct Full : std::streambuf {
    // No put area is set, so the first character written already comes here, and the eof makes the
    // stream over this buffer set its badbit.
    int_type overflow(int_type) override { return traits_type::eof(); }
};

TEST(Shell, OutputThatCannotBeWrittenStopsTheRun) {
    const std::vector<std::string> threeCalls = {kValid + "\n", kValid + "\n", kValid + "\n"};
    {
        Full full;
        std::ostream out(&full);
        std::ostringstream err;
        LineSource in;
        in.lines = threeCalls;
        EXPECT_EQ(hxshell::runShell({"--plugin", ARGVET_PLUGIN_PATH, "--json"}, in, out, err), 2);
        EXPECT_EQ(err.str(), "hxhost: cannot write the output\n");
        // The first call's record could not be written, so the second line is never asked for.
        EXPECT_EQ(in.reads, 1u);
    }
    {
        // The human form's output is standard error.
        std::ostringstream out;
        Full full;
        std::ostream err(&full);
        LineSource in;
        in.lines = threeCalls;
        // The message about the failure has no stream left to go to, so the status and the number
        // of reads have to show that the run stopped.
        EXPECT_EQ(hxshell::runShell({"--plugin", ARGVET_PLUGIN_PATH}, in, out, err), 2);
        EXPECT_EQ(in.reads, 1u);
        EXPECT_EQ(out.str(), "");
    }
    // These options write to standard output without running a call, and a failed write must still
    // turn their usual 0 into 2.
    for (const char* option : {"--help", "--version"}) {
        Full full;
        std::ostream out(&full);
        std::ostringstream err;
        LineSource in;
        EXPECT_EQ(hxshell::runShell({option}, in, out, err), 2) << option;
        EXPECT_EQ(err.str(), "hxhost: cannot write the output\n");
    }
}

TEST(Shell, InputThatCannotBeReadExitsTwo) {
    std::ostringstream out, err;
    LineSource in;
    in.lines = {kValid + "\n"};
    in.failAtEnd = true;
    EXPECT_EQ(hxshell::runShell({"--plugin", ARGVET_PLUGIN_PATH, "--json"}, in, out, err), 2);
    // The call read before the failure has run, and its record stands; the failure then decides
    // the status.
    EXPECT_EQ(out.str(), returnedRecord(1));
    EXPECT_EQ(err.str(), "hxhost: cannot read standard input: Bad file descriptor\n");
}

// A line of any length, produced as it is read.
struct LongLine : hxshell::ByteSource {
    std::string head, tail;
    std::size_t fill = 0;  // bytes of 'a' between them; SIZE_MAX for no end
    // Position in the whole text, counted through head, filling and tail in turn.
    std::size_t at = 0;
    std::size_t read(char* buf, std::size_t n) override {
        std::size_t done = 0;
        while (done < n) {
            if (at < head.size()) {
                buf[done++] = head[at++];
            } else if (at - head.size() < fill) {
                // Bounded by the room left in the buffer and by the filling left to give. The
                // head's size is taken from at, never added to fill, because fill may be SIZE_MAX
                // and the sum would wrap round.
                const std::size_t run = std::min(n - done, fill - (at - head.size()));
                std::memset(buf + done, 'a', run);
                done += run;
                at += run;
            } else if (at - head.size() - fill < tail.size()) {
                // Reached once head and filling are used up, so the subtraction cannot go below
                // zero.
                buf[done++] = tail[at++ - head.size() - fill];
            } else {
                break;
            }
        }
        // Less than n when the text runs out, and 0 from then on, which the reader takes as the
        // end.
        return done;
    }
};

TEST(Shell, OneLineHasACap) {
    const std::size_t cap = hxshell::kMaxLineBytes;
    // The head "#" counts as one byte, so a filling of cap - 1 makes a line of exactly the cap,
    // and a filling of cap is one byte too many. One "\r" before the line break is not counted,
    // but in "\r\r\n" the first one is, which again goes one over.
    const struct {
        std::size_t fill;
        const char* end;
        int status;
    } cases[] = {
        {cap - 1, "\r\n", 0},  // exactly the cap, CRLF: runs like LF
        {cap - 1, "\n", 0},
        {cap, "\n", 2},
        {cap - 1, "\r\r\n", 2},
        {SIZE_MAX, "", 2},  // no end at all, as /dev/zero
    };
    for (const auto& c : cases) {
        LongLine in;
        in.head = "#";
        in.fill = c.fill;
        in.tail = c.end + kValid + "\n";
        std::ostringstream out, err;
        EXPECT_EQ(hxshell::runShell({"--plugin", ARGVET_PLUGIN_PATH, "--json"}, in, out, err), c.status) << c.fill;
        if (c.status == 0) {
            EXPECT_EQ(out.str(), returnedRecord(2));
        } else {
            // After a line over the cap the rest of the file is dropped, so the valid call leaves
            // no record.
            EXPECT_EQ(out.str(), "");
            EXPECT_EQ(err.str(), "hxhost: line 1 of standard input is longer than 67108864 bytes; the rest of the "
                                 "file is not run\n");
        }
    }
}

}  // namespace

TEST(Shell, ScriptsEndAsTheirErrorsSay) {
    const std::string check = "function check(x)\n  argvet(x, {'double'}, {'positive'}, 'check', 'x', 1);\nend\n";
    const struct {
        std::vector<std::string> args;
        std::string file;
        int status;
        std::string err;  // the human form's standard error, from the first line on
    } cases[] = {
        // Every error caught: 0, and the caught error is not shown.
        {{"--quiet"}, "try, check(-1), catch, end\n" + check, 0, ""},
        // Uncaught in a function: 1, with the frames it ended.
        {{"--quiet"}, "check(-1)\n" + check, 1,
         "Error: Function CHECK expected its first input, x, to be positive.\n"
         "  [tarvex:check:expectedPositive]\nError in check (line 3)\n"},
        {{"--quiet"}, "error('my:id', 'stop %d', 1)\n", 1, "Error: stop 1\n  [my:id]\n"},
        // --stop-on-error runs nothing after the first uncaught error.
        {{"--quiet", "--stop-on-error"}, "error('first')\nerror('second')\n", 1, "Error: first\n"},
        {{"--quiet", "--timeout", "0.05"}, "while true, end\ndisp(1)\n", 2,
         "hxhost: the run went past --timeout 0.05 seconds\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        // The options go after the case's own, and "-" makes the script the standard input. With
        // warnings off, just errors and refusals are left on standard error.
        args.insert(args.end(), {"--warning", "off:all", "--file", "-"});
        const ShellRun r = shell(args, c.file);
        EXPECT_EQ(r.status, c.status) << c.file;
        EXPECT_EQ(r.err, c.err) << c.file;
    }
    // The limit must be above zero; 0 does not mean "no limit".
    EXPECT_EQ(shell({"--timeout", "0"}).err, "hxhost: --timeout takes a number of seconds greater than 0, not '0'\n");
}
