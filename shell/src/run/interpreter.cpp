// The interpreter: gathers the physical lines of one statement group,
// parses all of it before any of it runs, then runs its statements in
// order, reporting each as an event. Variables carry from line to line.
#include "run/interpreter.h"

#include <new>
#include <utility>

#include "values/display.h"
#include "run/evaluator.h"
#include "language/parser.h"

namespace hxshell {

struct Interpreter::State {
    explicit State(const Limits& l) : limits(l), budget(l.maxElements), random(l.seed) {}
    Limits limits;
    Budget budget;
    Random random;
    Variables variables;
    std::vector<std::string> pending;  // lines of a statement group not yet complete
    std::size_t firstLine = 0;
    LineState carried;  // what the last pending line's "..." left

    // Runs one statement; false when sink asked to stop.
    bool run(const Tree& tree, const Statement& s, std::size_t line, const EventSink& sink);
    bool runPending(const EventSink& sink);
};

namespace {

// What library functions may ask while a statement runs: printed text goes
// out as a shown value without a name.
class StatementRuntime : public Runtime {
public:
    StatementRuntime(const EventSink& sink, std::size_t line) : sink_(sink), line_(line) {}
    void print(const std::string& text) override {
        Event e;
        e.kind = Event::Kind::Show;
        e.line = line_;
        e.text = text;
        sink_(e);
    }
    std::vector<Value> callFunction(const Array&, std::vector<Value>, std::size_t, Pos pos) override {
        refuse(pos, "function handles are not supported yet");
    }

private:
    const EventSink& sink_;
    std::size_t line_;
};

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

Event showEvent(std::size_t line, const std::string& name, const Array& a) {
    Event e;
    e.kind = Event::Kind::Show;
    e.line = line;
    e.name = name;
    e.text = displayValue(name, a);
    e.value = &a;
    return e;
}

}  // namespace

bool Interpreter::State::run(const Tree& tree, const Statement& s, std::size_t line, const EventSink& sink) {
    budget.restart();
    StatementRuntime runtime(sink, line);
    Evaluator ev(tree, variables, budget, random, runtime);
    switch (s.kind) {
        case Statement::Kind::Clear:
            if (s.names.empty()) variables.clear();
            for (const std::string& name : s.names) variables.erase(name);
            return true;
        case Statement::Kind::Assign: {
            if (s.targets.size() != 1 || tree.node(s.targets.front()).kind != NodeKind::Name)
                refuse(s.pos, "assignment into parts is not supported yet");
            const std::string& name = tree.text(tree.node(s.targets.front()));
            for (const char* fn : {"argvet", "disp"})
                if (ev.isCallOf(s.expr, fn))
                    refuse(tree.node(s.expr).pos, std::string(fn) + "(...) gives no value, so `" + excerpt(name) +
                                                      " = ...` has nothing to assign");
            Value v = ev.eval(s.expr);
            ArrayPtr& slot = variables[name];
            slot = std::move(v.array);
            return !s.shown || sink(showEvent(line, name, *slot));
        }
        case Statement::Kind::Expression: break;
        default: refuse(s.pos, "blocks are not supported yet");
    }
    if (ev.isCallOf(s.expr, "argvet")) {
        Event e;
        e.kind = Event::Kind::Call;
        e.line = line;
        e.arguments = ev.argvetArguments(s.expr);
        return sink(e);
    }
    if (ev.isCallOf(s.expr, "disp")) {
        const Node& n = tree.node(s.expr);
        if (n.kind != NodeKind::Index || n.count != 2) refuse(n.pos, "disp(...) takes one value");
        const Value v = ev.eval(tree.kid(n, 1));
        return sink(showEvent(line, "", *v.array));
    }
    Value v = ev.eval(s.expr);
    ArrayPtr& slot = variables["ans"];
    slot = std::move(v.array);
    return !s.shown || sink(showEvent(line, "ans", *slot));
}

bool Interpreter::State::runPending(const EventSink& sink) {
    const std::vector<std::string> lines = std::move(pending);
    pending.clear();
    const std::size_t line = firstLine;
    Tree tree;
    try {
        tree = parseLines(lines, line, budget.maxElements());
    } catch (const Refusal& r) {
        return sink(refusedEvent(line, r));
    } catch (const std::bad_alloc&) {
        return sink(refusedEvent(line, Refusal{Pos{static_cast<std::uint32_t>(line), 1}, "not enough memory to read this line"}));
    }
    for (const std::uint32_t k : tree.top) {
        const Statement& s = tree.statements[k];
        try {
            // A statement's line is the one it starts on.
            if (!run(tree, s, s.pos.line, sink)) return false;
        } catch (const Refusal& r) {
            return sink(refusedEvent(s.pos.line, r));
        } catch (const std::bad_alloc&) {
            return sink(refusedEvent(s.pos.line, Refusal{s.pos, "not enough memory for this statement's arrays"}));
        }
    }
    return true;
}

Interpreter::Interpreter(const Limits& limits) : state_(std::make_unique<State>(limits)) {}
Interpreter::~Interpreter() = default;

bool Interpreter::feedLine(std::string_view line, std::size_t lineNumber, const EventSink& sink) {
    const std::size_t first = line.find_first_not_of(" \t");
    if (first != std::string_view::npos && line[first] == '#') return true;
    if (first == std::string_view::npos && state_->pending.empty()) return true;
    if (state_->pending.empty()) {
        state_->firstLine = lineNumber;
        state_->carried = LineState{};
    }
    state_->pending.emplace_back(line);
    if (continuesAfter(state_->pending.back(), lineNumber, &state_->carried)) return true;
    return state_->runPending(sink);
}

bool Interpreter::continuing() const { return !state_->pending.empty(); }

bool Interpreter::finish(const EventSink& sink) {
    if (state_->pending.empty()) return true;
    const std::size_t last = state_->firstLine + state_->pending.size() - 1;
    const std::size_t column = state_->pending.back().size() + 1;
    const std::size_t line = state_->firstLine;
    state_->pending.clear();
    return sink(refusedEvent(line, Refusal{Pos{static_cast<std::uint32_t>(last), static_cast<std::uint32_t>(column)},
                                           "the statement continues with ... but no line follows"}));
}

}  // namespace hxshell
