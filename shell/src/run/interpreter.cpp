// The interpreter: gathers the physical lines of one statement group (a
// line with its continuations, or a block to its end), parses all of it
// before any of it runs, then runs its statements in order. What nothing
// catches ends the group: an error or a refusal is reported, and the next
// group runs.
#include "run/interpreter.h"

#include <new>
#include <stdexcept>
#include <utility>

#include "language/parser.h"
#include "run/completion.h"
#include "run/executor.h"
#include "run/machine.h"

namespace hxshell {

struct Interpreter::State {
    explicit State(const Limits& l) : limits(l), machine(l) {}
    Limits limits;
    Machine machine;
    GroupScanner scanner;
    std::vector<std::string> pending;  // lines of a statement group not yet complete

    bool runPending(const EventSink& sink);
    // Runs one top-level statement; false when the group must end (and
    // *stop when the whole run must).
    bool runTop(const Tree& tree, const Statement& s, const EventSink& sink, bool* stop);
};

namespace {

Event refusedEvent(std::size_t line, const Refusal& r) {
    Event e;
    e.kind = Event::Kind::Refused;
    e.line = line;
    e.refusedLine = r.pos.line;
    e.column = r.pos.column;
    // Reasons quote short pieces; a class name made with object(...) may
    // still be long, so no reason passes a few hundred bytes.
    constexpr std::size_t kLongest = 300;
    e.reason = r.reason.size() <= kLongest ? r.reason : r.reason.substr(0, kLongest) + "...";
    return e;
}

const char kNoMemoryToRead[] = "not enough memory to read this line";

Refusal memoryRefusal(Pos pos) { return Refusal{pos, "not enough memory for this statement's arrays"}; }

// "calls.m" of "tests/calls.m", without the extension; the folder apart.
void splitPath(const std::string& path, std::string* folder, std::string* name) {
    const std::size_t slash = path.rfind('/');
    *folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = base.rfind('.');
    if (dot != std::string::npos && dot > 0) base.erase(dot);
    *name = base;
}

}  // namespace

bool Interpreter::State::runTop(const Tree& tree, const Statement& s, const EventSink& sink, bool* stop) {
    Machine& m = machine;
    m.setTopLine(s.pos.line);
    try {
        try {
            return runStatement(m, tree, s) == Flow::Next;
        } catch (const std::bad_alloc&) {
            throw memoryRefusal(s.pos);
        } catch (const std::length_error&) {
            throw memoryRefusal(s.pos);  // a container asked for more than it can ever hold
        }
    } catch (RunError& e) {
        m.lastError = e.message;
        if (e.recorded) return false;  // an argvet call's record said it all
        Event ev;
        ev.kind = Event::Kind::Error;
        ev.line = s.pos.line;
        ev.message = standin::Message{std::move(e.identifier), std::move(e.message)};
        ev.stack = std::move(e.stack);
        *stop = !sink(ev);
    } catch (const Refusal& r) {
        Event ev = refusedEvent(s.pos.line, r);
        if (m.refusalStackTaken()) ev.stack = std::move(m.refusalStack());
        m.refusalStackTaken() = false;
        *stop = !sink(ev);
    } catch (const Halt& h) {
        if (h.why == Halt::Why::Stop) {
            *stop = true;
            return false;
        }
        Event ev;
        ev.kind = Event::Kind::Stopped;
        ev.line = s.pos.line;
        ev.reason = h.reason;
        ev.interrupted = h.why == Halt::Why::Interrupt;
        // A timeout ends the run; Ctrl-C, and the prompt's timeout, only
        // what was running.
        *stop = !sink(ev) || (h.why == Halt::Why::Timeout && !limits.timeoutEachGroup);
    }
    m.refusalStackTaken() = false;
    return false;
}

bool Interpreter::State::runPending(const EventSink& sink) {
    const std::vector<std::string> lines = std::move(pending);
    pending.clear();
    const std::vector<std::size_t> numbers = scanner.lineNumbers();
    const std::size_t line = numbers.front();
    const bool functions = scanner.functionGroup();
    scanner = GroupScanner();
    Tree tree;
    try {
        tree = parseLines(lines, numbers, limits.maxElements);
        if (functions || !tree.functions.empty())
            refuse(tree.functions.empty() ? Pos{static_cast<std::uint32_t>(line), 1} : tree.functions.front().pos,
                   "functions are defined at the end of a call file given with --file PATH (or < PATH), or in a "
                   "function file NAME.m");
    } catch (const Refusal& r) {
        return sink(refusedEvent(line, r));
    } catch (const std::bad_alloc&) {
        return sink(refusedEvent(line, Refusal{Pos{static_cast<std::uint32_t>(line), 1}, kNoMemoryToRead}));
    } catch (const std::length_error&) {
        return sink(refusedEvent(line, Refusal{Pos{static_cast<std::uint32_t>(line), 1}, kNoMemoryToRead}));
    }
    machine.setSink(&sink);
    machine.setStackBase();
    if (limits.timeoutEachGroup) machine.restartClock();
    bool stop = false;
    for (const std::uint32_t k : tree.top)
        if (!runTop(tree, tree.statements[k], sink, &stop)) break;
    machine.setSink(nullptr);
    return !stop;
}

Interpreter::Interpreter(const Limits& limits) : state_(std::make_unique<State>(limits)) {}
Interpreter::~Interpreter() = default;

std::size_t Interpreter::beginFile(const std::string& path, const std::vector<std::string>& lines,
                                   const EventSink& sink) {
    if (path.empty()) {
        state_->machine.setCallFile("", nullptr);
        return lines.size();
    }
    std::string folder = ".", name;
    if (path != "-") splitPath(path, &folder, &name);
    GroupScanner scanner;
    std::size_t start = lines.size();
    bool open = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        GroupScanner::Verdict v;
        try {
            v = scanner.feed(lines[i], i + 1);
        } catch (const Refusal&) {
            // Reported when the group runs; the line may start the next.
            const bool again = scanner.lineLeft();
            scanner = GroupScanner();
            open = false;
            if (!again) continue;
            v = scanner.feed(lines[i], i + 1);
        }
        if (v == GroupScanner::Verdict::Skipped) continue;
        if (!open && scanner.functionGroup()) {
            start = i;
            break;
        }
        open = v == GroupScanner::Verdict::More;
    }
    std::shared_ptr<FunctionFile> file;
    if (start < lines.size()) {
        // The functions' lines, without those the scanner skips ('#' lines).
        std::vector<std::string> rest;
        std::vector<std::size_t> numbers;
        GroupScanner functions;
        for (std::size_t i = start; i < lines.size(); ++i) {
            try {
                if (functions.feed(lines[i], i + 1) == GroupScanner::Verdict::Skipped) continue;
            } catch (const Refusal&) {
                // The parser gives the reason.
            }
            rest.push_back(lines[i]);
            numbers.push_back(i + 1);
        }
        try {
            Tree tree = parseLines(rest, numbers, state_->limits.maxElements);
            if (!tree.top.empty())
                refuse(tree.statements[tree.top.front()].pos,
                       "a call file's statements come before its functions, not after them");
            file = makeFunctionFile(std::move(tree), name);
        } catch (const Refusal& r) {
            sink(refusedEvent(r.pos.line, r));
        } catch (const std::bad_alloc&) {
            sink(refusedEvent(start + 1, memoryRefusal(Pos{static_cast<std::uint32_t>(start + 1), 1})));
        } catch (const std::length_error&) {
            sink(refusedEvent(start + 1, memoryRefusal(Pos{static_cast<std::uint32_t>(start + 1), 1})));
        }
    }
    if (!file) file = std::make_shared<FunctionFile>();
    file->name = name;
    file->path = path;
    state_->machine.setCallFile(folder, std::move(file));
    return start;
}

bool Interpreter::feedLine(std::string_view line, std::size_t lineNumber, const EventSink& sink) {
    GroupScanner::Verdict v;
    try {
        v = state_->scanner.feed(line, lineNumber);
    } catch (const Refusal& r) {
        // The scanner's lexer met what the parser would refuse: the group
        // ends here, refused.
        if (state_->scanner.lineLeft()) {
            // A bracket left open: the parser gives the group's first
            // fault, and this line starts the next group.
            if (!state_->runPending(sink)) return false;
            return feedLine(line, lineNumber, sink);
        }
        const std::size_t first = state_->pending.empty() ? lineNumber : state_->scanner.lineNumbers().front();
        state_->pending.clear();
        state_->scanner = GroupScanner();
        return sink(refusedEvent(first, r));
    }
    if (v == GroupScanner::Verdict::Skipped) return true;
    state_->pending.emplace_back(line);
    if (v == GroupScanner::Verdict::More) return true;
    return state_->runPending(sink);
}

bool Interpreter::continuing() const { return state_->scanner.open(); }
bool Interpreter::skips(std::string_view line) const { return state_->scanner.skips(line); }

bool Interpreter::finish(const EventSink& sink) {
    if (!state_->scanner.open()) return true;
    if (state_->scanner.continued()) {
        const std::size_t last = state_->scanner.lineNumbers().back();
        const std::size_t column = state_->pending.back().size() + 1;
        const std::size_t line = state_->scanner.lineNumbers().front();
        state_->pending.clear();
        state_->scanner = GroupScanner();
        return sink(refusedEvent(line, Refusal{Pos{static_cast<std::uint32_t>(last), static_cast<std::uint32_t>(column)},
                                               "the statement continues with ... but no line follows"}));
    }
    // A block still open: the parser says what is missing.
    return state_->runPending(sink);
}

std::vector<std::string> Interpreter::completions(const std::string& word) const {
    return completeName(state_->machine, word);
}

}  // namespace hxshell
