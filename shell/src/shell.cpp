// The shell's driver. Options come from a plain argument loop; each call is
// parsed, built and run with fresh arrays, and only a call whose text was
// understood reaches the plug-in.
#include "shell.h"

#include <unistd.h>

#include <exception>
#include <fstream>
#include <istream>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <utility>

#include "build.h"
#include "interpreter.h"
#include "json.h"

#ifndef HXHOST_VERSION
// Must be a string literal, because --version joins it to its neighbours by literal concatenation.
#define HXHOST_VERSION "unknown"
#endif

namespace hxshell {

namespace {

// Plain text that follows nothing in the code: a new option, another default or another exit
// status has to be written here as well as in parseOptions and shell.h.
const char kUsage[] =
    "Usage: hxhost [OPTIONS] 'argvet(ARG, ...)'\n"
    "       hxhost [OPTIONS] --file PATH      (one call per line; - reads standard input)\n"
    "\n"
    "Runs argvet calls written as the host's users write them, through the argvet\n"
    "plug-in, and shows the warnings and the error the host would show.\n"
    "\n"
    "Options:\n"
    "  --json               one JSON object per call on standard output\n"
    "  --plugin PATH        the plug-in library (default: argvet.so beside hxhost,\n"
    "                       then ../lib/argvet/argvet.so)\n"
    "  --warning STATE:ID   STATE on, off or error for warning ID, or for all;\n"
    "                       repeatable, applied in order\n"
    "  --max-elements N     the largest array one literal may build (default 16777216);\n"
    "                       all arrays a call builds, intermediate ones included,\n"
    "                       may hold four times that\n"
    "  --help, --version\n"
    "\n"
    "Exit status: 0 the call returned, 1 it raised an error, 2 the options or the\n"
    "call text could not be understood. With --file: 2 if any line could not be\n"
    "understood, else 1 if any call raised an error, else 0. Also 2 when the call\n"
    "file cannot be read or the output cannot be written.\n";

// After parseOptions returns without a status, exactly one of call and file is set; runShell
// depends on that when it dereferences file. An unset plugin means the search beside the
// executable.
struct Options {
    bool json = false;
    std::optional<std::string> plugin;
    std::optional<std::string> file;
    std::optional<std::string> call;
    // Kept in the order given and applied in that order, so "off:all" followed by "on:a:b" leaves
    // a:b on.
    std::vector<std::pair<std::string, standin::WarningState>> warnings;
    BuildLimits limits;
};

// Thrown by the option parser and caught in runShell, which prints the message and exits with
// kExitInvalid.
struct UsageError {
    std::string message;
};

bool parseWarning(const std::string& value, std::pair<std::string, standin::WarningState>* out) {
    // Identifiers hold colons themselves, so only the first one splits.
    const std::size_t colon = value.find(':');
    // "off" and "off:" are refused for want of an identifier. ":x" gets past this line but fails
    // below, since its state is empty.
    if (colon == std::string::npos || colon + 1 == value.size()) return false;
    // "off:argvet:size" gives state "off" and identifier "argvet:size".
    const std::string state = value.substr(0, colon);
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

// Takes decimal digits alone: a sign, a blank or a suffix such as "16M" is refused rather than
// read in part.
bool parseCount(const std::string& value, std::size_t* out) {
    if (value.empty()) return false;
    std::size_t n = 0;
    for (char c : value) {
        if (c < '0' || c > '9') return false;
        const auto d = static_cast<std::size_t>(c - '0');
        // Tests before multiplying, since unsigned overflow would wrap silently. With a 64-bit
        // size_t the maximum ends in ...1615: at n = 1844674407370955161 a digit 5 still fits
        // exactly, while 6 makes the bound 1844674407370955160 and is refused.
        if (n > (std::numeric_limits<std::size_t>::max() - d) / 10) return false;
        n = n * 10 + d;
    }
    *out = n;
    // Zero is refused here although *out already holds it, so a caller must not use *out after
    // false.
    return n > 0;
}

// Returns the options, or a status to exit with at once (help, version).
std::optional<int> parseOptions(const std::vector<std::string>& args, Options* o, std::ostream& out) {
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An empty argument and a lone "-" count as the call text, not as options. Standard input
        // is asked for with "--file -", whose "-" is consumed further down as a value and never
        // arrives here.
        if (optionsEnded || a.empty() || a[0] != '-' || a == "-") {
            // A call typed without quotes is split at its blanks by the command shell; its second
            // piece ends up here.
            if (o->call) throw UsageError{"give the call as one argument (quote it), or use --file"};
            o->call = a;
            continue;
        }
        if (a == "--") {
            optionsEnded = true;
            continue;
        }
        // Help and version return at once: arguments after them are not examined, but a mistake
        // before them has already been thrown.
        if (a == "--help" || a == "-h") {
            out << kUsage;
            return kExitReturned;
        }
        if (a == "--version") {
            out << "hxhost " HXHOST_VERSION "\n";
            return kExitReturned;
        }
        if (a == "--json") {
            o->json = true;
            continue;
        }
        // Options with a value: "--name VALUE" or "--name=VALUE".
        std::string name = a;
        std::optional<std::string> value;
        // The first '=' splits, so "--plugin=/a=b" has the value "/a=b". "--file=" has an empty
        // value, which is still a value and does not take the next argument.
        if (const std::size_t eq = a.find('='); eq != std::string::npos) {
            name = a.substr(0, eq);
            value = a.substr(eq + 1);
        }
        // The bare forms were handled above, so these names arrive here only with an '=' attached.
        if (name == "--json" || name == "--help" || name == "--version")
            throw UsageError{name + " takes no value"};
        // Checked before a value is fetched, so that a misspelt last option is reported as unknown
        // instead of as lacking its value.
        if (name != "--plugin" && name != "--file" && name != "--warning" && name != "--max-elements")
            throw UsageError{"unknown option " + name + " (see --help)"};
        if (!value) {
            if (i + 1 >= args.size()) throw UsageError{name + " needs a value"};
            // The next argument is taken whatever it looks like, even with a leading '-'; that is
            // what lets "--file -" work. The increment keeps the loop from reading it again.
            value = args[++i];
        }
        if (name == "--plugin") {
            // A repeated --plugin replaces the earlier one, while a repeated --file is refused.
            o->plugin = *value;
        } else if (name == "--file") {
            if (o->file) throw UsageError{"give --file once"};
            o->file = *value;
        } else if (name == "--warning") {
            std::pair<std::string, standin::WarningState> w;
            if (!parseWarning(*value, &w))
                throw UsageError{"--warning takes STATE:ID, STATE on, off or error and ID an identifier or all, not '" +
                                 *value + "'"};
            o->warnings.push_back(std::move(w));
        } else {
            if (!parseCount(*value, &o->limits.maxElements))
                throw UsageError{"--max-elements takes a whole number of at least 1, not '" + *value + "'"};
        }
    }
    // These two checks wait for the end of the loop because the call and --file may come in either
    // order.
    if (o->call && o->file) throw UsageError{"give either a call or --file, not both"};
    if (!o->call && !o->file) throw UsageError{"give a call, or --file PATH (see --help)"};
    return std::nullopt;
}

std::string executableDirectory() {
    std::string buf(4096, '\0');
    // readlink writes no terminating zero; its result is the length, to which the buffer is cut
    // below.
    const ssize_t n = readlink("/proc/self/exe", &buf[0], buf.size());
    // A result that fills the buffer may have been cut short, so it is treated like a failure and
    // the current directory is used.
    if (n <= 0 || static_cast<std::size_t>(n) >= buf.size()) return ".";
    buf.resize(static_cast<std::size_t>(n));
    const std::size_t slash = buf.rfind('/');
    // "/opt/bin/hxhost" gives "/opt/bin". For "/hxhost" the slash is at 0 and one character is
    // kept, giving "/" instead of an empty text.
    return slash == std::string::npos ? "." : buf.substr(0, slash == 0 ? 1 : slash);
}

// Returns null only after writing the reason to err, so the caller just has to exit.
std::unique_ptr<standin::Plugin> openPlugin(const Options& o, std::ostream& err) {
    std::string why;
    // A path given by the user is the only one tried; falling back to another library would hide
    // the mistake.
    if (o.plugin) {
        auto p = standin::Plugin::open(*o.plugin, &why);
        if (!p) err << "hxhost: " << why << "\n";
        return p;
    }
    const std::string dir = executableDirectory();
    // The second path fits an installed tree where bin and lib are neighbours: from /usr/bin it is
    // /usr/bin/../lib/argvet/argvet.so.
    const std::string candidates[] = {dir + "/argvet.so", dir + "/../lib/argvet/argvet.so"};
    // The first file that exists decides. If it cannot be opened, its error is reported and the
    // second path is not tried.
    for (const std::string& path : candidates)
        if (access(path.c_str(), F_OK) == 0) {
            auto p = standin::Plugin::open(path, &why);
            if (!p) err << "hxhost: " << why << "\n";
            return p;
        }
    err << "hxhost: cannot find the argvet plug-in; looked for " << candidates[0] << " and " << candidates[1]
        << "; give --plugin PATH\n";
    return nullptr;
}

// From mildest to worst; a text with several statements reports the worst of them.
enum class CallStatus { Returned, Error, Invalid };

// Feeds text to one interpreter and turns its events into plug-in calls and output. The
// interpreter is kept for the whole run, so a statement may go on over several lines of a file.
class Runner {
public:
    // Options, plug-in and streams are held by reference and must outlive the runner.
    Runner(const Options& o, const standin::Plugin& plugin, std::ostream& out, std::ostream& err)
        : o_(o), plugin_(plugin), out_(out), err_(err), interpreter_(Limits{o.limits.maxElements, 0}) {}

    // where: "" for a lone call, "line N, " in a file. Runs every statement
    // of text that is complete; the worst outcome counts.
    CallStatus run(const std::string& text, std::size_t lineNumber, const std::string& where, bool last) {
        // The sink writes through a pointer to this local, so it must not be used once run has
        // returned.
        CallStatus worst = CallStatus::Returned;
        const EventSink sink = sinkInto(&worst, where);
        interpreter_.feedLine(text, lineNumber, sink);
        // A lone call has no further line to wait for, so an unfinished statement has to be
        // settled now.
        if (last) interpreter_.finish(sink);
        return worst;
    }

    // End of the file: a statement still waiting for its next line is refused.
    CallStatus finish(const std::string& where) {
        CallStatus worst = CallStatus::Returned;
        interpreter_.finish(sinkInto(&worst, where));
        return worst;
    }

    EventSink sinkInto(CallStatus* worst, const std::string& where) {
        // where is captured by value, but worst by pointer: several events of one text add up in
        // the same status.
        return [this, worst, where](const Event& e) {
            auto note = [worst](CallStatus s) {
                // The status only ever rises: Invalid overrides everything, Error replaces
                // Returned alone, and Returned changes nothing. Error followed by Returned
                // therefore stays Error.
                if (s == CallStatus::Invalid || (s == CallStatus::Error && *worst == CallStatus::Returned)) *worst = s;
            };
            if (e.kind == Event::Kind::Refused) {
                // where serves only as a flag for file mode. The number comes from the event,
                // since the refused statement may belong to another line than the one just fed.
                const std::string at = where.empty() ? "" : "line " + std::to_string(e.refusedLine) + ", ";
                note(invalid(at + "column " + std::to_string(e.column) + ": " + e.reason));
                return true;
            }
            // Shown text goes to the error stream, which keeps standard output to one JSON object
            // per line under --json.
            if (e.kind == Event::Kind::Show) {
                err_ << e.text;
                return true;
            }
            note(call(e.arguments));
            return true;
        };
    }

    // Reports a text that never reached the plug-in and returns the status, so callers can use it
    // as an expression.
    CallStatus invalid(const std::string& reason) {
        if (o_.json)
            out_ << invalidJson(reason) << '\n';
        else
            err_ << "hxhost: " << reason << '\n';
        return CallStatus::Invalid;
    }

private:
    CallStatus call(const std::vector<standin::ArrayPtr>& arrays) {
        // Bare pointers into arrays that the event still owns; they are good for the length of
        // this call.
        std::vector<const standin::Array*> inputs;
        for (const auto& a : arrays) inputs.push_back(a.get());
        const standin::Outcome outcome = plugin_.call(inputs);
        if (o_.json)
            out_ << outcomeJson(outcome) << '\n';
        else
            err_ << outcomeText(outcome);
        // These two notices concern the plug-in's conduct, not the call's outcome: they go to the
        // error stream even with --json and leave the status alone.
        if (outcome.outputsSet) err_ << "hxhost: the plug-in set an output slot\n";
        if (outcome.inputsChanged) err_ << "hxhost: the plug-in changed one of its inputs\n";
        return outcome.status == standin::Outcome::Status::Error ? CallStatus::Error : CallStatus::Returned;
    }

    const Options& o_;
    const standin::Plugin& plugin_;
    std::ostream& out_;
    std::ostream& err_;
    Interpreter interpreter_;
};

struct ReadFailure {
    std::string why;
};

// Reads one line into *line without its '\n' (and a '\r' before it). Stops
// storing past kMaxLineBytes and says so in *tooLong. False at the end;
// throws ReadFailure when the stream cannot be read (a directory, say).
bool readLine(std::istream& in, std::string* line, bool* tooLong) {
    line->clear();
    *tooLong = false;
    // Reads from the buffer directly because the stream's own functions catch a buffer's exception
    // and turn it into a state bit, which would lose the reason passed on in ReadFailure.
    std::streambuf* buf = in.rdbuf();
    bool any = false;
    for (;;) {
        int c;
        try {
            c = buf->sbumpc();
        } catch (const std::exception& e) {
            throw ReadFailure{e.what()};
        }
        if (c == std::char_traits<char>::eof()) break;
        // Tells an empty line from the end of input: "\n" returns true with an empty line, and the
        // next call returns false. A last line without '\n' is still delivered.
        any = true;
        if (c == '\n') break;
        // Past the limit the characters are still consumed up to the line break, so the next call
        // begins at a new line and line numbers stay right.
        if (line->size() < kMaxLineBytes)
            line->push_back(static_cast<char>(c));
        else
            *tooLong = true;
    }
    if (!line->empty() && line->back() == '\r') line->pop_back();
    return any;
}

// Blank lines and lines whose first character after blanks or tabs is '#' are skipped.
bool isSkipped(const std::string& line) {
    const std::size_t first = line.find_first_not_of(" \t");
    return first == std::string::npos || line[first] == '#';
}

int runFile(Runner& runner, std::istream& in, const Options& o, std::ostream& err) {
    bool anyInvalid = false;
    bool anyError = false;
    std::string line;
    bool tooLong = false;
    // Counts skipped lines too, so the numbers in messages match those of the file.
    for (std::size_t number = 1;; ++number) {
        try {
            if (!readLine(in, &line, &tooLong)) break;
        } catch (const ReadFailure& f) {
            err << "hxhost: reading the call file failed: " << f.why << "\n";
            // Leaves without finishing the runner; what earlier lines have written stays written,
            // but the status says the run is incomplete.
            return kExitInvalid;
        }
        // A too long line is refused even if it starts with '#', so the limit holds for comments
        // as well. Skipped lines are never fed to the interpreter.
        if (!tooLong && isSkipped(line)) continue;
        const std::string where = "line " + std::to_string(number) + ", ";
        // The echo shows which line the messages after it belong to; a too long line is cut to its
        // first 80 bytes. JSON mode has no echo.
        if (!o.json) err << ">> " << (tooLong ? line.substr(0, 80) + "..." : line) << '\n';
        CallStatus s = tooLong ? runner.invalid(where + "the line is longer than " + std::to_string(kMaxLineBytes) +
                                                " bytes")
                               : runner.run(line, number, where, false);
        anyInvalid = anyInvalid || s == CallStatus::Invalid;
        anyError = anyError || s == CallStatus::Error;
    }
    // The argument only has to be non-empty, so that the refusal names its line; the text itself
    // is not printed.
    const CallStatus s = runner.finish("line");
    anyInvalid = anyInvalid || s == CallStatus::Invalid;
    if (in.bad()) {
        err << "hxhost: reading the call file failed\n";
        return kExitInvalid;
    }
    // One line that was not understood outranks any number of raised errors.
    return anyInvalid ? kExitInvalid : anyError ? kExitError : kExitReturned;
}

// Writes a whole object, so the caller must have just written a key or be inside an array.
void writeMessage(JsonWriter& w, const standin::Message& m) {
    w.beginObject();
    w.key("identifier");
    w.string(m.identifier);
    w.key("message");
    w.string(m.message);
    w.endObject();
}

}  // namespace

// "error" is there only when the status is "error", while "warnings" is always present, as an
// empty array if there were none. Readers of the output can rely on both.
std::string outcomeJson(const standin::Outcome& outcome) {
    JsonWriter w;
    w.beginObject();
    w.key("status");
    if (outcome.status == standin::Outcome::Status::Error) {
        w.string("error");
        w.key("error");
        writeMessage(w, outcome.error);
    } else {
        w.string("returned");
    }
    w.key("warnings");
    w.beginArray();
    for (const standin::Message& m : outcome.warnings) writeMessage(w, m);
    w.endArray();
    w.endObject();
    return w.text();
}

std::string invalidJson(const std::string& reason) {
    JsonWriter w;
    w.beginObject();
    w.key("status");
    w.string("invalid");
    w.key("reason");
    w.string(reason);
    w.endObject();
    return w.text();
}

std::string outcomeText(const standin::Outcome& outcome) {
    std::string s;
    // An identifier that is empty still gets its line, as "  []", so each block has the same
    // shape.
    for (const standin::Message& m : outcome.warnings) s += "Warning: " + m.message + "\n  [" + m.identifier + "]\n";
    if (outcome.status == standin::Outcome::Status::Error)
        s += "Error: " + outcome.error.message + "\n  [" + outcome.error.identifier + "]\n";
    return s;
}

int runShell(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
    // Warning states live outside the runner, so a run in the same process must not inherit those
    // of an earlier one.
    standin::resetWarningStates();
    Options o;
    try {
        // A status here means help or version was printed, and the plug-in is never looked for.
        if (std::optional<int> done = parseOptions(args, &o, out)) return *done;
    } catch (const UsageError& e) {
        err << "hxhost: " << e.message << "\n";
        return kExitInvalid;
    }
    std::unique_ptr<standin::Plugin> plugin = openPlugin(o, err);
    if (!plugin) return kExitInvalid;
    // All states are in place before the first call runs.
    for (const auto& w : o.warnings) standin::setWarningState(w.first, w.second);

    // Declared after the plug-in and the options, hence destroyed before them, as its references
    // need.
    Runner runner(o, *plugin, out, err);
    int status;
    if (o.call) {
        std::string text = *o.call;
        const CallStatus s = text.size() > kMaxLineBytes
                                 ? runner.invalid("the call is longer than " + std::to_string(kMaxLineBytes) + " bytes")
                                 : runner.run(text, 1, "", true);
        status = s == CallStatus::Invalid ? kExitInvalid : s == CallStatus::Error ? kExitError : kExitReturned;
    } else if (*o.file == "-") {
        status = runFile(runner, in, o, err);
    } else {
        // Binary mode leaves the line ends as they are; readLine drops the '\r' itself.
        std::ifstream file(*o.file, std::ios::binary);
        if (!file) {
            err << "hxhost: cannot open the call file " << *o.file << "\n";
            status = kExitInvalid;
        } else {
            status = runFile(runner, file, o, err);
        }
    }
    // Both the file and the single-call paths come through here. The earlier returns happen before
    // any state was set, so they have nothing to undo.
    standin::resetWarningStates();
    // Output that never arrived must not pass for success.
    out.flush();
    // Checked after the flush because a buffered write to a full disk or closed pipe may fail only
    // then. The failure overrides even status 0.
    if (!out) {
        err << "hxhost: cannot write the output\n";
        status = kExitInvalid;
    }
    return status;
}

}  // namespace hxshell
