// The shell's language as the driver sees it: lines go in, and each complete
// statement comes out, in order, as an event: an argvet call with freshly
// built arguments, a value to show, or a refusal. Variables live here and
// carry from line to line; the plug-in is the driver's, never called here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "standin/array.h"

namespace hxshell {

// 16 Mi elements: 256 MiB even for a complex double array.
constexpr std::size_t kDefaultMaxElements = std::size_t{1} << 24;
// All arrays that one statement builds, intermediates included, hold at
// most this many times maxElements.
constexpr std::size_t kCallBudgetFactor = 4;

struct Limits {
    std::size_t maxElements = kDefaultMaxElements;  // per array; at least 1
    std::uint64_t seed = 0;                          // of rand, randn and randi
};

struct Event {
    enum class Kind {
        Call,     // argvet(...): arguments holds its inputs, built for this call alone
        Show,     // a value to show: a bare expression, disp(...), or NAME = EXPR without ';'
        Refused,  // a statement that was not understood; nothing of it ran
    };
    Kind kind = Kind::Call;
    std::size_t line = 0;  // the statement's first line, 1-based

    std::vector<standin::ArrayPtr> arguments;  // Call

    std::string name;        // Show: the name shown ("ans" for a bare expression; empty for disp)
    std::string text;        // Show: the value as the host displays it, each line ending in '\n'
    const standin::Array* value = nullptr;  // Show: the value itself, valid during the sink call

    std::size_t refusedLine = 0;  // Refused: where the refusal points, 1-based
    std::size_t column = 0;
    std::string reason;  // Refused: one line, in the user's words, without the position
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
    // True while a continued statement waits for more lines.
    bool continuing() const;
    // End of input: a statement still waiting is refused.
    bool finish(const EventSink& sink);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace hxshell
