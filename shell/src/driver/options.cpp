// A plain loop over the arguments: "--name VALUE" or "--name=VALUE" for the
// options that take one.
#include "driver/options.h"

#include <cstdlib>
#include <limits>

namespace hxshell {

// Turns the argument list into an Options value in one left-to-right pass, and holds the help
// text. parseOptions separates each option's name from its value and hands the harder values to
// small parsers, which return false on bad text and leave the wording of the UsageError to it. A
// bad value is thrown at the argument that holds it, while conflicts between options wait until
// the loop has ended, so those checks do not depend on the order of the arguments.
const char kHelpText[] =
    "Usage: hxhost [OPTIONS] 'STATEMENTS'\n"
    "  or:  hxhost [OPTIONS] --file PATH [--file PATH ...]\n"
    "  or:  hxhost [OPTIONS]          (a prompt on a terminal, else standard input)\n"
    "  or:  hxhost --list attributes|classes|functions\n"
    "\n"
    "Runs argvet calls, and the scripts and functions around them, written as the\n"
    "host's users write them, through the argvet plug-in, and shows the warnings,\n"
    "the errors and the values the host would show. Function files NAME.m are\n"
    "found in the call file's folder, the working directory and each --path DIR.\n"
    "\n"
    "Options:\n"
    "  --file PATH          run a call file, one statement or more per line; - reads\n"
    "                       standard input; give it again to run several files in order\n"
    "  --json               one JSON record per call, value or refusal on standard\n"
    "                       output (see docs/json.md)\n"
    "  --quiet              show only errors, refusals and what the program\n"
    "                       prints (disp, fprintf)\n"
    "  --warning STATE:ID   STATE on, off or error for warning ID, or for all;\n"
    "                       repeatable, applied in order\n"
    "                       (--warning off:tarvex:removing:function silences the\n"
    "                       removal notice)\n"
    "  --max-elements N     the largest array one value may hold (default 16777216);\n"
    "                       all variables and the arrays the running statement\n"
    "                       builds may hold four times that together\n"
    "  --path DIR           look for function files NAME.m in DIR too, after the\n"
    "                       call file's folder and the working directory;\n"
    "                       repeatable, searched in order\n"
    "  --timeout SECONDS    stop a run that goes on longer (exit status 2); at the\n"
    "                       prompt, each statement typed\n"
    "  --stop-on-error      stop the run at the first error nothing catches, or\n"
    "                       the first statement not understood\n"
    "  --seed N             the seed of rand, randn and randi (default: a fixed one)\n"
    "  --plugin PATH        the plug-in library (default: argvet.so beside hxhost,\n"
    "                       then " HXHOST_PLUGIN_DIR "/argvet.so)\n"
    "  --list attributes    the attribute names, the phrase each error uses, and\n"
    "                       when each holds\n"
    "  --list classes       the class names, and which ones 'numeric' covers\n"
    "  --list functions     every function the shell runs, with what each takes\n"
    "  -h, --help           this text\n"
    "  --version            the version\n"
    "\n"
    "Without a call or --file, hxhost opens a prompt (>> ) when standard input is a\n"
    "terminal, and reads standard input as a call file otherwise. exit, quit or\n"
    "end of input leave the prompt.\n"
    "\n"
    "In the human form, warnings and errors go to standard error, shown values to\n"
    "standard output. In a call file the removal notice is shown once and then\n"
    "counted, and a summary line ends the run.\n"
    "\n"
    "Exit status:\n"
    "  0  every call returned, or raised an error that a try caught\n"
    "  1  an error was raised that nothing caught, and everything was understood\n"
    "  2  a statement or the options could not be understood, a call file could\n"
    "     not be read, the run went past --timeout, or the output could not be\n"
    "     written\n"
    "\n"
    "Examples:\n"
    "  hxhost \"argvet([1 -2; 3 4], {'double'}, {'real', 'nonnegative'}, 'myfilter', 'H', 2)\"\n"
    "  hxhost --json --warning off:tarvex:removing:function --file calls.m\n"
    "  hxhost --quiet < calls.m\n"
    "  hxhost --list attributes\n";

namespace {

// The text has the state first, the pair has the identifier first: "off:tarvex:removing:function"
// becomes {"tarvex:removing:function", Off}. *out is written only on success.
bool parseWarning(const std::string& value, std::pair<std::string, standin::WarningState>* out) {
    // Identifiers hold colons themselves, so only the first one splits.
    const std::size_t colon = value.find(':');
    // Refuses a text without a colon and one with nothing after it, such as "off:". An empty
    // state, as in ":x", passes here and is refused by the comparisons below.
    if (colon == std::string::npos || colon + 1 == value.size()) return false;
    const std::string state = value.substr(0, colon);
    // Has no value until a branch sets it; the last branch returns, so it is not read unset.
    standin::WarningState s;
    if (state == "on")
        s = standin::WarningState::On;
    else if (state == "off")
        s = standin::WarningState::Off;
    else if (state == "error")
        s = standin::WarningState::Error;
    else
        return false;
    *out = {value.substr(colon + 1), s};
    return true;
}

// Accepts decimal digits only: no sign, space, point or exponent. T must be unsigned, as it is for
// the seed and the element limit. *out keeps its old value on failure.
template <class T>
bool parseWhole(const std::string& value, T* out) {
    // Without this, the loop would not run and an empty text would count as 0.
    if (value.empty()) return false;
    T n = 0;
    for (char c : value) {
        if (c < '0' || c > '9') return false;
        const auto d = static_cast<T>(c - '0');
        // Tests for overflow before multiplying, since an unsigned product would wrap unnoticed.
        // With a 64-bit T and n = 1844674407370955161, the digit 5 gives a bound equal to n and is
        // accepted, reaching exactly the maximum; the digit 6 lowers the bound by one and is
        // refused.
        if (n > (std::numeric_limits<T>::max() - d) / 10) return false;
        n = static_cast<T>(n * 10 + d);
    }
    *out = n;
    return true;
}

// A plain decimal number of seconds, above 0 and at most a year.
bool parseSeconds(const std::string& value, double* out) {
    constexpr double kYear = 365.0 * 24 * 3600;
    // strtod alone would also take "1e3", "0x10", "inf", "nan", signs and leading spaces; limiting
    // the characters first leaves only plain decimals.
    if (value.empty() || value.find_first_not_of("0123456789.") != std::string::npos) return false;
    char* end = nullptr;
    const double s = std::strtod(value.c_str(), &end);
    // The end pointer catches what the character test lets through: "1.2.3" stops at its second
    // point, and "." converts nothing. A number too small for a double may become 0 and is refused
    // with it; one too large becomes infinity and exceeds the year.
    if (end != value.c_str() + value.size() || !(s > 0) || s > kYear) return false;
    *out = s;
    return true;
}

}  // namespace

// Repeating --file, --path or --warning appends in order; repeating another option that takes a
// value keeps the last one. --help does not end the parsing, so a bad argument after it still
// throws.
Options parseOptions(const std::vector<std::string>& args) {
    Options o;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The empty test comes before a[0] is read, and makes an empty argument a call. A lone "-"
        // is a call here too; it means standard input only as the value of --file.
        if (optionsEnded || a.empty() || a[0] != '-' || a == "-") {
            // Tests whether a call was given, not whether it holds text, so a second argument is
            // refused even after an empty first one.
            if (o.call) throw UsageError{"give the call as one argument (quote it), or use --file"};
            o.call = a;
            continue;
        }
        if (a == "--") {
            // Everything later is taken as the call, even if it starts with '-'. A second "--" is
            // then a call as well, because the test above catches it first.
            optionsEnded = true;
            continue;
        }
        if (a == "--help" || a == "-h") {
            o.help = true;
            continue;
        }
        // These must match whole, so they never take the next argument. The conditional chain
        // picks the member to set, and its last arm stands for --stop-on-error.
        if (a == "--version" || a == "--json" || a == "--quiet" || a == "--stop-on-error") {
            (a == "--version" ? o.version : a == "--json" ? o.json : a == "--quiet" ? o.quiet : o.stopOnError) = true;
            continue;
        }
        std::string name = a;
        std::optional<std::string> value;
        // Only the first '=' splits, so a value may hold more: "--path=a=b" gives "a=b". "--path="
        // gives an empty value, which differs from no value and does not use up the next argument.
        if (const std::size_t eq = a.find('='); eq != std::string::npos) {
            name = a.substr(0, eq);
            value = a.substr(eq + 1);
        }
        // The bare forms were handled above, so a flag that gets this far came with '='.
        if (name == "--json" || name == "--help" || name == "--version" || name == "--quiet" ||
            name == "--stop-on-error")
            throw UsageError{name + " takes no value"};
        // Runs before a value is fetched, so an unknown option in last place is reported as
        // unknown, not as lacking a value. The branches below rely on this list: a name added here
        // without its own branch would be parsed as --max-elements.
        if (name != "--plugin" && name != "--file" && name != "--warning" && name != "--max-elements" &&
            name != "--seed" && name != "--list" && name != "--path" && name != "--timeout")
            throw UsageError{"unknown option " + name + " (see --help)"};
        if (!value) {
            if (i + 1 >= args.size()) throw UsageError{name + " needs a value"};
            // Takes the next argument whatever it looks like, which lets "--file -" work; it also
            // makes "--file --json" name a file "--json". Advancing i keeps the loop from reading
            // the value again as an argument.
            value = args[++i];
        }
        if (name == "--plugin") {
            o.plugin = *value;
        } else if (name == "--file") {
            o.files.push_back(*value);
        } else if (name == "--path") {
            if (value->empty()) throw UsageError{"--path takes a folder, not an empty text"};
            o.path.push_back(*value);
        } else if (name == "--timeout") {
            // 0 is refused because a timeout of 0 in Options already means no limit.
            if (!parseSeconds(*value, &o.timeout))
                throw UsageError{"--timeout takes a number of seconds greater than 0, not '" + *value + "'"};
        } else if (name == "--list") {
            if (*value == "attributes")
                o.list = ListKind::Attributes;
            else if (*value == "classes")
                o.list = ListKind::Classes;
            else if (*value == "functions")
                o.list = ListKind::Functions;
            else
                throw UsageError{"--list takes attributes, classes or functions, not '" + *value + "'"};
        } else if (name == "--warning") {
            std::pair<std::string, standin::WarningState> w;
            if (!parseWarning(*value, &w))
                throw UsageError{"--warning takes STATE:ID, STATE on, off or error and ID an identifier or all, not '" +
                                 *value + "'"};
            o.warnings.push_back(std::move(w));
        } else if (name == "--seed") {
            if (!parseWhole(*value, &o.seed))
                throw UsageError{"--seed takes a whole number from 0 to 18446744073709551615, not '" + *value + "'"};
        } else if (!parseWhole(*value, &o.maxElements) || o.maxElements == 0) {
            // Only --max-elements gets here. 0 is a whole number to parseWhole, so it needs the
            // separate test.
            throw UsageError{"--max-elements takes a whole number of at least 1, not '" + *value + "'"};
        }
    }
    // Leaves before the conflict checks, so --help beside both a call and --file is accepted.
    if (o.help || o.version) return o;
    if (o.list != ListKind::None && (o.call || !o.files.empty()))
        throw UsageError{"--list runs no calls; give it alone"};
    // Giving neither is valid: both stay empty, and the help describes what runs then.
    if (o.call && !o.files.empty()) throw UsageError{"give either a call or --file, not both"};
    return o;
}

}  // namespace hxshell
