// The shell's language as the driver sees it: lines go in, each complete
// group runs, and what it does comes out, in order, as events: an argvet
// call with freshly built arguments (which the driver runs and answers),
// a value to show, printed text, a warning, an error nothing caught, a
// refusal. Variables live here and carry from group to group; the plug-in
// is the driver's, never called here.
#pragma once

#include <cstddef>
#include <csignal>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "standin/array.h"
#include "standin/host.h"
#include "values/value.h"

namespace hxshell {


struct Limits {
    std::size_t maxElements = kDefaultMaxElements;  // per array; at least 1
    std::uint64_t seed = 0;                          // of rand, randn and randi
    std::vector<std::string> path = {};              // folders of function files, after the call file's and "."
    double timeoutSeconds = 0;                       // 0: none
    // Set (by a signal handler) to stop what runs; checked at loop
    // iterations and calls, never left set by the interpreter.
    volatile std::sig_atomic_t* interrupt = nullptr;
    // The prompt's way: the timeout counts from each group's start, and
    // stops that group alone.
    bool timeoutEachGroup = false;
    std::string pluginFile = {};  // the plug-in loaded, as `which argvet` names it
};

// A frame of an error's stack, innermost first: a function and its line.
struct StackLine {
    std::string name;
    std::size_t line = 0;
};

struct Event {
    enum class Kind {
        Call,     // argvet(...): arguments holds its inputs, built for this call alone
        Show,     // a value to show: a bare expression, disp(...), or NAME = EXPR without ';'
        Refused,  // a statement that was not understood; nothing of it ran
        Error,    // an error of the program that nothing caught: it ended its statement
        Print,    // text for standard output (fprintf, disp of a function)
        Warning,  // a warning the program issued
        Stopped,  // the run went past its timeout, or was interrupted
    };
    Kind kind = Kind::Call;
    std::size_t line = 0;  // the statement's first line, 1-based

    std::vector<standin::ArrayPtr> arguments;  // Call
    // Call: the sink runs the plug-in and puts what it did here; a sink
    // that leaves it has the call return.
    standin::Outcome* outcome = nullptr;
    // Call: an error of this call will be caught by a try around it.
    bool caught = false;
    // Call, Error and Refused that nothing caught: the functions running.
    std::vector<StackLine> stack;
    standin::Message message;  // Error, Warning
    bool interrupted = false;  // Stopped: by Ctrl-C rather than the timeout

    std::string name;        // Show: the name shown ("ans" for a bare expression; empty for disp)
    std::string text;        // Show: the value as the host displays it, each line ending in '\n'; Print: the text
    const standin::Array* value = nullptr;  // Show: the value itself, valid during the sink call

    std::size_t refusedLine = 0;  // Refused: where the refusal points, 1-based
    std::size_t column = 0;
    std::string reason;  // Refused, Stopped: one line, in the user's words, without the position
};

// Receives each event as it happens; returns false to stop running the rest
// of what was fed (the output failed, or the driver stops after an error).
using EventSink = std::function<bool(const Event&)>;

class Interpreter {
public:
    explicit Interpreter(const Limits& limits);
    ~Interpreter();
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    // One physical line, without its line break. Blank lines, comments and
    // lines whose first non-blank is '#' produce nothing. A statement
    // continued with "..." waits for the next line; every complete statement
    // runs at once and reports to sink. False when sink asked to stop.
    bool feedLine(std::string_view line, std::size_t lineNumber, const EventSink& sink);
    // A call file read whole, before any of it is fed: from its first
    // statement group that starts with `function`, the rest of the file is
    // functions, known to every statement of the file. Returns how many of
    // lines come before them, the lines to feed; a refusal of the functions
    // goes to sink. path "" ends the last file's functions (a call given as
    // an argument, the prompt).
    std::size_t beginFile(const std::string& path, const std::vector<std::string>& lines, const EventSink& sink);
    // True while a continued statement, or a block, waits for more lines.
    bool continuing() const;
    // The line holds nothing to run: a comment, or within a block comment.
    bool skips(std::string_view line) const;
    // The names Tab offers for the word being typed (run/completion.h).
    std::vector<std::string> completions(const std::string& word) const;
    // End of input: a statement still waiting is refused.
    bool finish(const EventSink& sink);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace hxshell
