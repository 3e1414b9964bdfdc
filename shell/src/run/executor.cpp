// Running statements: assignment, calls as statements, and the blocks. A
// statement's arrays are counted against a budget of its own, which starts
// with what every frame's variables already hold.
#include "run/executor.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "run/evaluator.h"
#include "run/runtime_functions.h"
#include "values/classes.h"
#include "values/display.h"

namespace hxshell {

namespace {

// The total is read at the moment of the call, so a budget goes stale once variables change. The
// loops therefore ask for a new one on each pass instead of keeping the one runStatement made.
Budget statementBudget(Machine& m, Pos pos) {
    Budget b(m.limits().maxElements);
    b.spend(m.liveElements(), pos);
    return b;
}

// [s.a] = deal(...), [c{:}] = deal(...): targets that name several
// values, with the outputs handed out in order.
bool listAssignment(Machine& m, const Tree& tree, const Statement& s, Evaluator& ev) {
    std::vector<std::vector<std::size_t>> picked;
    std::size_t total = 0;
    bool lists = false;
    for (const std::uint32_t t : s.targets) {
        picked.push_back(tree.node(t).kind == NodeKind::Tilde ? std::vector<std::size_t>{} : ev.listTarget(t));
        lists = lists || !picked.back().empty();
        total += picked.back().empty() ? 1 : picked.back().size();
    }
    if (!lists) return false;
    std::vector<Value> out = ev.evalOutputs(s.expr, total);
    if (out.size() < total)
        refuse(tree.node(s.expr).pos, "this gives " + std::to_string(out.size()) + " values, not " + std::to_string(total));
    std::size_t next = 0;
    for (std::size_t k = 0; k < s.targets.size(); ++k) {
        const std::uint32_t t = s.targets[k];
        if (tree.node(t).kind == NodeKind::Tilde) {
            ++next;
            continue;
        }
        std::string name;
        if (picked[k].empty()) {
            name = ev.assign(t, std::move(out[next++]));
        } else {
            ev.assignList(t, picked[k], out, next);
            next += picked[k].size();
            name = tree.text(tree.node(tree.kid(tree.node(t), 0)));
        }
        if (s.shown) show(m, name, **m.variable(name));
    }
    return true;
}

Flow assignment(Machine& m, const Tree& tree, const Statement& s, Evaluator& ev) {
    if (!s.deletes && listAssignment(m, tree, s, ev)) return Flow::Next;
    // [~] = f(...) keeps no output: it goes as a list does.
    if (s.targets.size() == 1 && tree.node(s.targets.front()).kind != NodeKind::Tilde) {
        const std::uint32_t target = s.targets.front();
        Value v = ev.eval(s.expr);
        const std::string& name = ev.assign(target, std::move(v), s.deletes);
        if (s.shown) show(m, name, **m.variable(name));
        return Flow::Next;
    }
    std::vector<Value> out = ev.evalOutputs(s.expr, s.targets.size());
    if (out.size() < s.targets.size())
        refuse(tree.node(s.expr).pos, "this gives " + std::to_string(out.size()) + " values, not " +
                                          std::to_string(s.targets.size()));
    for (std::size_t k = 0; k < s.targets.size(); ++k) {
        if (tree.node(s.targets[k]).kind == NodeKind::Tilde) continue;
        const std::string& name = ev.assign(s.targets[k], std::move(out[k]));
        if (s.shown) show(m, name, **m.variable(name));
    }
    return Flow::Next;
}

// Tries three cases in order: disp, a variable standing alone, and anything else, whose first
// value goes to ans. The disp case does not look at s.shown, so it reports with or without a ';'.
Flow expression(Machine& m, const Tree& tree, const Statement& s, Evaluator& ev) {
    if (ev.isCallOf(s.expr, "disp")) {
        const Node& n = tree.node(s.expr);
        // The count includes the name being called, so disp(x) has 2, and disp(x, y), with 3, is
        // refused.
        if (n.kind != NodeKind::Index || n.count != 2) refuse(n.pos, "disp(...) takes one value");
        const Value v = ev.eval(tree.kid(n, 1));
        Event e;
        e.kind = Event::Kind::Show;
        e.line = m.topLine();
        e.text = displayValue("", *v.array);
        // The event borrows the array, so v has to stay alive until report returns.
        e.value = v.array.get();
        m.report(e);
        return Flow::Next;
    }
    const Node& n = tree.node(s.expr);
    if (n.kind == NodeKind::Name) {
        // A variable alone shows under its own name.
        if (ArrayPtr* var = m.variable(tree.text(n))) {
            // Leaves before ans is set, so naming a variable does not change ans.
            if (s.shown) show(m, tree.text(n), **var);
            return Flow::Next;
        }
    }
    // Asking for zero outputs lets a call give nothing. callUser still hands back a first output
    // if one was assigned, and that becomes ans; an empty result leaves ans as it was.
    std::vector<Value> out = ev.evalOutputs(s.expr, 0);
    if (out.empty()) return Flow::Next;
    m.setVariable("ans", std::move(out.front().array), s.pos);
    if (s.shown) show(m, "ans", **m.variable("ans"));
    return Flow::Next;
}

// The k-th column of a, as for iterates over it.
ArrayPtr columnOf(const Array& a, std::size_t k, std::size_t rows, Pos pos, Budget& budget) {
    const Array& src = a;
    // A row has one element per column, so its bytes are copied directly instead of going through
    // indexArray. With 4-byte elements and k = 2 the copy starts at byte 8. Real and imaginary
    // parts lie in separate blocks, so a complex source needs a second copy.
    if (rows == 1 && isPlainArray(src) && !src.isSparse()) {
        budget.reserve(1, pos, "the loop's value");
        const hxClassID c = src.storedClassId();
        ArrayPtr out = c == hxLOGICAL_CLASS ? newLogical(Dims{1, 1}, pos)
                       : c == hxCHAR_CLASS  ? newChars(Dims{1, 1}, std::string(1, '\0'), pos)
                                            : newNumeric(c, Dims{1, 1}, src.isComplex(), pos);
        const std::size_t size = src.elementSize();
        std::memcpy(out->realData(), static_cast<const char*>(const_cast<Array&>(src).realData()) + k * size, size);
        if (src.isComplex())
            std::memcpy(out->imagData(), static_cast<const char*>(const_cast<Array&>(src).imagData()) + k * size,
                        size);
        return out;
    }
    std::vector<Value> subs(2);
    budget.reserve(1, pos, "the loop's index");
    subs[1] = valueOf(newNumeric(hxDOUBLE_CLASS, Dims{1, 1}, false, pos));
    // k counts from 0 but subscripts count from 1, so k = 0 asks for column 1.
    subs[1].array->real<double>()[0] = static_cast<double>(k + 1);
    // N-D arrays iterate over the columns of their 2-D view.
    ArrayPtr view;
    const Array* from = &a;
    if (a.dims().size() > 2 && a.storedClassId() != hxCELL_CLASS) {
        view = a.clone();
        from = view.get();
    }
    return indexArray(*from, subs, {pos, pos}, pos, budget).array;
}

// A loop that never ran leaves its variable [], as the host does.
void neverRan(Machine& m, const Statement& s) {
    m.setVariable(s.name, newNumeric(hxDOUBLE_CLASS, Dims{0, 0}, false, s.pos), s.pos);
}

// for k = a:s:b takes each element as it comes, so a loop of 10^9
// iterations needs no 10^9 elements at once.
Flow rangeLoop(Machine& m, const Tree& tree, const Statement& s, Evaluator& ev) {
    const Node& n = tree.node(s.expr);
    std::vector<Value> parts;
    // The bounds and step are evaluated once, before the first pass, so a body that changes the
    // variables they came from does not change the number of passes.
    for (std::size_t k = 0; k < n.count; ++k) parts.push_back(ev.eval(tree.kid(n, k)));
    const RangePlan r = planRange(parts, n.pos);
    if (std::isinf(r.elements)) refuse(n.pos, "the range would hold infinitely many elements");
    if (r.count == 0) neverRan(m, s);
    for (std::size_t k = 0; k < r.count; ++k) {
        m.tick();
        // Made again on each pass because the body may have stored or cleared arrays since the
        // last one.
        Budget budget = statementBudget(m, s.pos);
        // The body's statements moved the line to their own; this puts it back on the for.
        m.frame().line = s.pos.line;
        budget.reserve(1, s.pos, "the loop's value");
        ArrayPtr x = r.cls == hxCHAR_CLASS ? newChars(Dims{1, 1}, " ", s.pos) : newNumeric(r.cls, Dims{1, 1}, false, s.pos);
        if (r.cls == hxDOUBLE_CLASS)
            x->real<double>()[0] = rangeElement(r, k);
        else
            storeElement(*x, 0, false, rangeElement(r, k));
        m.setVariable(s.name, std::move(x), s.pos);
        // Next and Continue both go on to the next pass. Break is used up here, so an enclosing
        // loop carries on, while Return is handed up to end the blocks around this one too.
        const Flow flow = runBody(m, tree, s.clauses.front().body);
        if (flow == Flow::Break) break;
        if (flow == Flow::Return) return flow;
    }
    return Flow::Next;
}

Flow forLoop(Machine& m, const Tree& tree, const Statement& s, Evaluator& ev) {
    if (tree.node(s.expr).kind == NodeKind::Range) return rangeLoop(m, tree, s, ev);
    // Held until the loop ends, since a refers to the array it owns.
    const Value range = ev.eval(s.expr);
    const Array& a = *range.array;
    const Dims d = a.dims();
    const std::size_t rows = d.empty() ? 0 : d[0];
    // For an N-D array the trailing dimensions are folded into columns: 2-by-3-by-4 has 24
    // elements and so 24 / 2 = 12 columns.
    const std::size_t count = a.numberOfElements();
    // A 0-by-n array has n columns, each 0-by-1, as the host iterates them.
    std::size_t columns = rows == 0 ? 1 : count / rows;
    // Zero rows cannot be divided by, so the columns are multiplied out instead: 0-by-3 makes 1 *
    // 3 = 3 passes.
    if (rows == 0)
        for (std::size_t k = 1; k < d.size(); ++k) columns *= d[k];
    if (a.dims().size() > 2 && a.storedClassId() == hxCELL_CLASS && columns > 0)
        refuse(s.pos, "for takes the columns of a 2-D cell array; reshape an N-D one first");
    const Clause& body = s.clauses.front();
    if (columns == 0) neverRan(m, s);
    for (std::size_t k = 0; k < columns; ++k) {
        m.tick();
        Budget budget = statementBudget(m, s.pos);
        m.frame().line = s.pos.line;
        m.setVariable(s.name, columnOf(a, k, rows, s.pos, budget), s.pos);
        const Flow flow = runBody(m, tree, body.body);
        if (flow == Flow::Break) break;
        if (flow == Flow::Return) return flow;
    }
    return Flow::Next;
}

Flow whileLoop(Machine& m, const Tree& tree, const Statement& s) {
    for (;;) {
        m.tick();
        m.frame().line = s.pos.line;
        // The condition is evaluated again on each pass, against a budget that counts what the
        // last pass left in the variables.
        Budget budget = statementBudget(m, s.pos);
        Evaluator ev(tree, m, budget);
        const Value c = ev.eval(s.expr);
        if (!conditionHolds(*c.array, tree.node(s.expr).pos)) return Flow::Next;
        const Flow flow = runBody(m, tree, s.clauses.front().body);
        if (flow == Flow::Break) return Flow::Next;
        if (flow == Flow::Return) return flow;
    }
}

Flow ifBlock(Machine& m, const Tree& tree, const Statement& s, Evaluator& ev) {
    // Clauses are tried in order and the first that holds is the one that runs, so later
    // conditions are not evaluated. A clause without an expression is the else.
    for (const Clause& c : s.clauses) {
        if (c.expr != kNoNode) {
            m.frame().line = c.pos.line;
            const Value v = ev.eval(c.expr);
            if (!conditionHolds(*v.array, tree.node(c.expr).pos)) continue;
        }
        return runBody(m, tree, c.body);
    }
    return Flow::Next;
}

// A char array with several rows is not text unless it is empty; caseMatches then treats it like a
// number array.
bool isText(const Array& a) { return a.storedClassId() == hxCHAR_CLASS && (a.dims()[0] == 1 || a.numberOfElements() == 0); }

std::string charsOf(const Array& a) {
    const char* c = static_cast<const char*>(const_cast<Array&>(a).realData());
    // An empty array may have no storage, and std::string must not be built from a null pointer.
    return c == nullptr ? std::string() : std::string(c, a.numberOfElements());
}

// A switch value against one case value: texts by their characters,
// numbers as scalars.
bool caseMatches(const Array& v, const Array& c, Pos pos) {
    // Text against a number is no match rather than a refusal: 'a' does not match 97. This comes
    // before the scalar checks, so a longer text is not refused for its size.
    if (isText(v) || isText(c)) return isText(v) && isText(c) && charsOf(v) == charsOf(c);
    if (!isPlainArray(v) || v.numberOfElements() != 1)
        refuse(pos, "switch takes a scalar or a text, not a " + dimsText(v.dims()) + " " + v.className());
    if (!isPlainArray(c) || c.numberOfElements() == 0) return false;
    if (c.numberOfElements() != 1)
        refuse(pos, "a case takes a scalar, a text or a cell of them, not a " + dimsText(c.dims()) + " " + c.className());
    return toDoubles(v, false)[0] == toDoubles(c, false)[0];
}

Flow switchBlock(Machine& m, const Tree& tree, const Statement& s, Evaluator& ev) {
    const Value v = ev.eval(s.expr);
    for (const Clause& c : s.clauses) {
        // A clause without an expression matches at once, so it has to come after the cases it is
        // the fallback for.
        bool match = c.expr == kNoNode;
        if (!match) {
            m.frame().line = c.pos.line;
            const Value cv = ev.eval(c.expr);
            const Array& ca = *cv.array;
            if (ca.storedClassId() == hxCELL_CLASS) {
                // A cell lists alternatives: for {1, 2} the search stops at the first entry that
                // matches. Entries that are null are passed over.
                for (std::size_t i = 0; i < ca.numberOfElements() && !match; ++i)
                    match = ca.cellEntry(i) != nullptr && caseMatches(*v.array, *ca.cellEntry(i), c.pos);
            } else {
                match = caseMatches(*v.array, ca, c.pos);
            }
        }
        if (match) return runBody(m, tree, c.body);
    }
    return Flow::Next;
}

}  // namespace

Flow tryBlock(Machine& m, const Tree& tree, const Statement& s);

bool conditionHolds(const Array& a, Pos pos) {
    if (!isPlainArray(a))
        refuse(pos, "a condition must be numeric, logical or char, not a " + a.className());
    // Has to come before the loop, which would make no pass over an empty array and end in true.
    if (a.numberOfElements() == 0) return false;
    if (a.storedClassId() == hxDOUBLE_CLASS && a.numberOfElements() == 1)
        return const_cast<Array&>(a).real<double>()[0] != 0;
    for (const double x : toDoubles(a, false)) {
        if (std::isnan(x)) refuse(pos, "NaN's cannot be converted to logicals");
        if (x == 0) return false;
    }
    return true;
}

void show(Machine& m, const std::string& name, const Array& value) {
    Event e;
    e.kind = Event::Kind::Show;
    e.line = m.topLine();
    e.name = name;
    e.text = displayValue(name, value);
    // A borrowed pointer: the caller's array must last until report returns.
    e.value = &value;
    m.report(e);
}

Flow runStatement(Machine& m, const Tree& tree, const Statement& s) {
    m.frame().line = s.pos.line;
    switch (s.kind) {
        case Statement::Kind::Clear:
            m.clearVariables(s.names);
            if (s.clearsFunctions) m.clearPersistent("");
            return Flow::Next;
        case Statement::Kind::Persistent: m.declarePersistent(s.names, s.pos); return Flow::Next;
        case Statement::Kind::Break: return Flow::Break;
        case Statement::Kind::Continue: return Flow::Continue;
        case Statement::Kind::Return: return Flow::Return;
        case Statement::Kind::While: return whileLoop(m, tree, s);
        case Statement::Kind::Try: return tryBlock(m, tree, s);
        default: break;
    }
    Budget budget = statementBudget(m, s.pos);
    Evaluator ev(tree, m, budget);
    switch (s.kind) {
        case Statement::Kind::Assign: return assignment(m, tree, s, ev);
        case Statement::Kind::Expression: return expression(m, tree, s, ev);
        case Statement::Kind::If: return ifBlock(m, tree, s, ev);
        case Statement::Kind::For: return forLoop(m, tree, s, ev);
        case Statement::Kind::Switch: return switchBlock(m, tree, s, ev);
        default: break;
    }
    return Flow::Next;
}

// The body holds indexes into tree.statements. The first flow other than Next skips the rest and
// goes to the caller, so a break inside an if passes through ifBlock up to the loop.
Flow runBody(Machine& m, const Tree& tree, const std::vector<std::uint32_t>& body) {
    for (const std::uint32_t k : body) {
        const Flow flow = runStatement(m, tree, tree.statements[k]);
        if (flow != Flow::Next) return flow;
    }
    return Flow::Next;
}

}  // namespace hxshell
