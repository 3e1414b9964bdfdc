// hxhost as a whole: options, exit statuses, both output forms, warning
// states, call files, and what is refused before the plug-in is called.
#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "shell.h"

namespace {

const std::string kValid = "argvet(1, {'double'}, {}, 'f', 'x', 1)";
const std::string kNotice =
    "{\"identifier\":\"tarvex:removing:function\",\"message\":\"ARGVET will be removed in a future release. Use "
    "PARAMAUDIT instead.\"}";

struct ShellRun {
    int status;
    std::string out;
    std::string err;
};

ShellRun shell(std::vector<std::string> args, const std::string& input = "", bool withPlugin = true) {
    if (withPlugin) args.insert(args.begin(), {"--plugin", ARGVET_PLUGIN_PATH});
    std::istringstream in(input);
    std::ostringstream out, err;
    const int status = hxshell::runShell(args, in, out, err);
    return {status, out.str(), err.str()};
}

TEST(Shell, ExitStatusOfOneCall) {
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
        {{"--", "argvet()"}, 1},
    };
    for (const auto& c : cases) {
        ShellRun r = shell(c.args);
        EXPECT_EQ(r.status, c.status) << c.args.back() << "\n" << r.err;
    }
}

TEST(Shell, UsageErrorsExitTwo) {
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{}, "hxhost: give a call, or --file PATH (see --help)\n"},
        {{"--bogus", kValid}, "hxhost: unknown option --bogus (see --help)\n"},
        {{kValid, kValid}, "hxhost: give the call as one argument (quote it), or use --file\n"},
        {{"--file", "-", kValid}, "hxhost: give either a call or --file, not both\n"},
        {{"--max-elements", "0", kValid}, "hxhost: --max-elements takes a whole number of at least 1, not '0'\n"},
        {{"--max-elements", "99999999999999999999", kValid},
         "hxhost: --max-elements takes a whole number of at least 1, not '99999999999999999999'\n"},
        {{"--warning", "maybe:all", kValid},
         "hxhost: --warning takes STATE:ID, STATE on, off or error and ID an identifier or all, not 'maybe:all'\n"},
        {{"--warning", "off", kValid},
         "hxhost: --warning takes STATE:ID, STATE on, off or error and ID an identifier or all, not 'off'\n"},
        {{"--warning"}, "hxhost: --warning needs a value\n"},
        {{"--json=1", kValid}, "hxhost: --json takes no value\n"},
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
    EXPECT_EQ(r.err.rfind("hxhost: cannot open plug-in /nonexistent/argvet.so: ", 0), 0u) << r.err;
    ShellRun json = shell({"--json", "--plugin", "/nonexistent/argvet.so", kValid}, "", false);
    EXPECT_EQ(json.status, 2);
    EXPECT_EQ(json.out, "");
}

// The tests run from the build's bin/, where the plug-in lies too.
TEST(Shell, FindsThePluginBesideItself) {
    ShellRun r = shell({"--json", kValid}, "", false);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "{\"status\":\"returned\",\"warnings\":[" + kNotice + "]}\n");
}

TEST(Shell, HelpAndVersion) {
    ShellRun help = shell({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: hxhost", 0), 0u);
    ShellRun version = shell({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "hxhost " HXHOST_VERSION "\n");
}

TEST(Shell, HumanFormGoesToStandardError) {
    ShellRun r = shell({"argvet()"});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "Warning: ARGVET will be removed in a future release. Use PARAMAUDIT instead.\n"
              "  [tarvex:removing:function]\n"
              "Error: ARGVET requires six input arguments.\n"
              "  [tarvex:argvet:numInputs]\n");
    ShellRun refused = shell({"argvet(1, 2"});
    EXPECT_EQ(refused.err, "hxhost: column 7: unclosed '('\n");
}

TEST(Shell, WarningStatesApplyInOrder) {
    const struct {
        std::vector<std::string> args;
        const char* out;
    } cases[] = {
        {{"--warning", "off:tarvex:removing:function"}, "{\"status\":\"returned\",\"warnings\":[]}\n"},
        {{"--warning", "off:all"}, "{\"status\":\"returned\",\"warnings\":[]}\n"},
        {{"--warning", "off:all", "--warning", "on:tarvex:removing:function"}, nullptr},
        {{"--warning", "off:tarvex:removing:function", "--warning", "on:all"}, nullptr},
        {{"--warning", "error:tarvex:removing:function"},
         "{\"status\":\"error\",\"error\":{\"identifier\":\"tarvex:removing:function\",\"message\":\"ARGVET will be "
         "removed in a future release. Use PARAMAUDIT instead.\"},\"warnings\":[]}\n"},
    };
    const std::string withNotice = "{\"status\":\"returned\",\"warnings\":[" + kNotice + "]}\n";
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back("--json");
        args.push_back(kValid);
        ShellRun r = shell(args);
        EXPECT_EQ(r.out, c.out != nullptr ? c.out : withNotice) << args[1];
    }
}

TEST(Shell, CallFileFromStandardInput) {
    const std::string file =
        "# a comment\n"
        "\n"
        "   \t\n" +
        kValid + "\r\n" +
        "argvet()\n"
        "  # an indented comment\n"
        "argvet(zeros(2.5))\n" +
        kValid;  // no final line break
    ShellRun r = shell({"--json", "--file", "-"}, file);
    EXPECT_EQ(r.status, 2) << r.err;
    const std::string returned = "{\"status\":\"returned\",\"warnings\":[" + kNotice + "]}\n";
    EXPECT_EQ(r.out, returned +
                         "{\"status\":\"error\",\"error\":{\"identifier\":\"tarvex:argvet:numInputs\",\"message\":"
                         "\"ARGVET requires six input arguments.\"},\"warnings\":[" +
                         kNotice + "]}\n" +
                         "{\"status\":\"invalid\",\"reason\":\"line 7, column 14: a dimension must be a whole number, not 2.5\"}\n" +
                         returned);

    EXPECT_EQ(shell({"--file", "-"}, kValid + "\nargvet()\n").status, 1);
    EXPECT_EQ(shell({"--file", "-"}, kValid + "\n" + kValid + "\n").status, 0);
    EXPECT_EQ(shell({"--file", "-"}, "# nothing to run\n").status, 0);

    ShellRun human = shell({"--file", "-"}, "argvet(x)\n");
    EXPECT_EQ(human.err, ">> argvet(x)\nhxhost: line 1, column 8: `x` is neither a variable nor a function hxhost knows\n");
}

TEST(Shell, OverlongLinesAndMissingFiles) {
    const std::string longLine = "argvet('" + std::string(hxshell::kMaxLineBytes, 'a') + "')\n";
    ShellRun r = shell({"--json", "--file", "-"}, longLine + kValid + "\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
              "{\"status\":\"invalid\",\"reason\":\"line 1, the line is longer than 1048576 bytes\"}");
    EXPECT_NE(r.out.find("\"status\":\"returned\""), std::string::npos);

    ShellRun missing = shell({"--file", "/nonexistent/calls.txt"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "hxhost: cannot open the call file /nonexistent/calls.txt\n");

    ShellRun directory = shell({"--file", "/"});
    EXPECT_EQ(directory.status, 2);
    EXPECT_EQ(directory.err.rfind("hxhost: reading the call file failed: ", 0), 0u) << directory.err;
}

TEST(Shell, OutputThatCannotBeWrittenExitsTwo) {
    struct Full : std::streambuf {
        int_type overflow(int_type) override { return traits_type::eof(); }
    } full;
    std::ostream out(&full);
    std::ostringstream err;
    std::istringstream in;
    const int status =
        hxshell::runShell({"--plugin", ARGVET_PLUGIN_PATH, "--json", kValid}, in, out, err);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(err.str(), "hxhost: cannot write the output\n");
}

}  // namespace
