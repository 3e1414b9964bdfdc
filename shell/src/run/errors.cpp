// try/catch and the error object catch NAME receives. A refusal raised while
// running is caught too, as an error with identifier hxhost:invalid; a
// halt is not.
#include "run/errors.h"

#include <new>
#include <stdexcept>
#include <utility>

#include "run/evaluator.h"
#include "run/executor.h"
#include "run/machine.h"
#include "run/runtime_functions.h"
#include "values/assign.h"
#include "values/structs.h"

namespace hxshell {

namespace {

// The field of s, or null when s has none of that name.
ArrayPtr fieldOrNull(const Array& s, const std::string& name, Pos pos, Budget& budget) {
    // fieldOf refuses a name that s lacks. Turning that refusal into null lets errorFromObject
    // treat a missing field as an ordinary case.
    try {
        return fieldOf(s, name, pos, budget).array;
    } catch (const Refusal&) {
        return nullptr;
    }
}

std::string textOrEmpty(const Array* a) {
    if (a == nullptr || a->storedClassId() != hxCHAR_CLASS) return "";
    const char* c = static_cast<const char*>(const_cast<Array&>(*a).realData());
    // An empty array may have no data pointer, and std::string must not be built from a null one.
    return c == nullptr ? std::string() : std::string(c, a->numberOfElements());
}

// Keeps the count of try bodies running right however the body ends.
class TryGuard {
public:
    // The count is only referred to here and belongs to the caller. A copied guard would lower it
    // twice for one raise, so copying is deleted.
    explicit TryGuard(std::size_t& tries) : tries_(tries) { ++tries_; }
    ~TryGuard() { --tries_; }
    TryGuard(const TryGuard&) = delete;
    TryGuard& operator=(const TryGuard&) = delete;

private:
    std::size_t& tries_;
};

}  // namespace

ArrayPtr errorObject(const RunError& e, Pos pos, Budget& budget) {
    ArrayPtr s;
    assignField(s, "identifier", textValue(e.identifier, pos, budget), pos, budget);
    assignField(s, "message", textValue(e.message, pos, budget), pos, budget);
    // The stack starts 0-by-1 with both fields named, so an error without frames still carries a
    // stack that has name and line.
    ArrayPtr stack = newStruct(Dims{0, 1}, {"name", "line"}, pos);
    for (std::size_t k = 0; k < e.stack.size(); ++k) {
        ArrayPtr frame;
        assignField(frame, "name", textValue(e.stack[k].name, pos, budget), pos, budget);
        assignField(frame, "line", numberValue(static_cast<double>(e.stack[k].line), pos, budget), pos, budget);
        std::vector<Value> subs;
        // Two subscripts, (k + 1, 1), grow the column by a row at a time: the first frame goes to
        // (1, 1), the second to (2, 1).
        subs.push_back(numberValue(static_cast<double>(k + 1), pos, budget));
        subs.push_back(numberValue(1, pos, budget));
        assignParen(stack, subs, {pos, pos}, valueOf(std::move(frame)), pos, budget);
    }
    assignField(s, "stack", valueOf(std::move(stack)), pos, budget);
    budget.reserve(e.causes.size(), pos, "the error object's causes");
    ArrayPtr causes = newCell(Dims{e.causes.size(), 1}, pos);
    // A cause is built by this same method, so its own causes nest inside it.
    for (std::size_t k = 0; k < e.causes.size(); ++k) causes->setCell(k, errorObject(e.causes[k], pos, budget));
    assignField(s, "cause", valueOf(std::move(causes)), pos, budget);
    budget.reserve(1, pos, "the error object");
    return Array::object("MException", std::move(s));
}

// Only a non-struct is refused outright. A field that is missing or of the wrong class leaves its
// default: empty text, no frames, no causes. recorded stays false.
RunError errorFromObject(const Array& object, Pos pos, Budget& budget) {
    if (!isStruct(object)) refuse(pos, "an error object (MException) was expected, not a " + object.className());
    RunError e;
    const ArrayPtr id = fieldOrNull(object, "identifier", pos, budget);
    const ArrayPtr message = fieldOrNull(object, "message", pos, budget);
    e.identifier = textOrEmpty(id.get());
    e.message = textOrEmpty(message.get());
    const ArrayPtr stack = fieldOrNull(object, "stack", pos, budget);
    if (stack && isStruct(*stack)) {
        for (std::size_t k = 0; k < stack->numberOfElements(); ++k) {
            std::vector<Value> subs;
            subs.push_back(numberValue(static_cast<double>(k + 1), pos, budget));
            const Value frame = indexArray(*stack, subs, {pos}, pos, budget);
            const ArrayPtr name = fieldOrNull(*frame.array, "name", pos, budget);
            const ArrayPtr line = fieldOrNull(*frame.array, "line", pos, budget);
            // The line stays 0 unless the field holds a single double.
            StackLine entry{textOrEmpty(name.get()), 0};
            if (line && line->storedClassId() == hxDOUBLE_CLASS && line->numberOfElements() == 1)
                entry.line = static_cast<std::size_t>(line->real<double>()[0]);
            e.stack.push_back(std::move(entry));
        }
    }
    const ArrayPtr causes = fieldOrNull(object, "cause", pos, budget);
    if (causes && causes->storedClassId() == hxCELL_CLASS)
        for (std::size_t k = 0; k < causes->numberOfElements(); ++k)
            if (const Array* c = causes->cellEntry(k))
                if (isStruct(*c)) e.causes.push_back(errorFromObject(*c, pos, budget));
    return e;
}

// The error is moved to caught and dealt with after the C++ handlers have ended, so an error
// raised in the catch body leaves this method and reaches an enclosing try. There is no handler
// for Halt, which passes straight through.
Flow tryBlock(Machine& m, const Tree& tree, const Statement& s) {
    RunError caught;
    try {
        // Declared inside the C++ try, so unwinding lowers the count before a handler runs. The
        // catch body is not counted as part of this try.
        TryGuard guard(m.tries());
        return runBody(m, tree, s.clauses.front().body);
    } catch (RunError& e) {
        caught = std::move(e);
    } catch (const Refusal& r) {
        caught = RunError{kRefusalIdentifier, r.reason, m.refusalStackTaken() ? m.refusalStack() : m.stack(), false};
    } catch (const std::bad_alloc&) {
        caught = RunError{kRefusalIdentifier, "not enough memory for this statement's arrays", m.stack(), false};
    } catch (const std::length_error&) {
        caught = RunError{kRefusalIdentifier, "not enough memory for this statement's arrays", m.stack(), false};
    }
    // Cleared so that the next refusal caught does not take the stack saved for this one.
    m.refusalStackTaken() = false;
    m.lastError = caught.message;
    const Pos at = s.clauses.size() > 1 ? s.clauses[1].pos : s.pos;
    m.frame().line = at.line;
    if (!s.name.empty()) {
        Budget budget(m.limits().maxElements);
        // What is already live is spent first, so the error object has to fit in the rest of
        // maxElements.
        budget.spend(m.liveElements(), at);
        m.setVariable(s.name, errorObject(caught, at, budget), at);
    }
    // Without a catch clause the error ends here: lastError keeps its message and the next
    // statement runs.
    if (s.clauses.size() > 1) return runBody(m, tree, s.clauses[1].body);
    return Flow::Next;
}

}  // namespace hxshell
