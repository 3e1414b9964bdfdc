// A first interpreter over the one-call parser: each line is one argvet
// call, with no variables and no continuation.
#include "interpreter.h"

#include <optional>
#include <utility>

#include "build.h"
#include "parser.h"

namespace hxshell {

// Takes each line alone: feedLine parses it, builds its arguments and hands the sink one event, a
// call or a refusal, returning the sink's answer. Blank lines and lines starting with '#' after
// blanks make no event and return true. State keeps only the limits, so continuing and finish have
// nothing pending.
struct Interpreter::State {
    Limits limits;
};

Interpreter::Interpreter(const Limits& limits) : state_(std::make_unique<State>(State{limits})) {}
Interpreter::~Interpreter() = default;

bool Interpreter::feedLine(std::string_view line, std::size_t lineNumber, const EventSink& sink) {
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] == '#') return true;
    Event e;
    e.line = lineNumber;
    Refusal refusal;
    std::optional<CallText> call = parseCall(std::string(line), &refusal);
    std::optional<std::vector<standin::ArrayPtr>> arrays;
    // A failed parse skips this step, so arrays stays empty and refusal is left as parseCall set
    // it.
    if (call) arrays = buildArguments(*call, BuildLimits{state_->limits.maxElements}, &refusal);
    if (arrays) {
        e.kind = Event::Kind::Call;
        e.arguments = std::move(*arrays);
    } else {
        e.kind = Event::Kind::Refused;
        e.refusedLine = lineNumber;
        e.column = refusal.column;
        e.reason = refusal.reason;
    }
    return sink(e);
}

bool Interpreter::continuing() const { return false; }

bool Interpreter::finish(const EventSink&) { return true; }

}  // namespace hxshell
