// The evaluator's calls: arguments (with c{...} spread into several),
// several outputs, and anonymous functions made with the variables they use.
#include <set>
#include <utility>

#include "run/evaluator.h"
#include "run/machine.h"
#include "values/handle.h"

namespace hxshell {

// Evaluates the arguments from left to right. When argPos is given, it grows in step with the
// result, so entry k of one belongs to entry k of the other.
std::vector<Value> Evaluator::arguments(const Node& n, std::vector<Pos>* argPos) {
    std::vector<Value> args;
    // A bare name has no argument list, so f and f() both pass nothing.
    if (n.kind != NodeKind::Index) return args;
    // Kid 0 is the thing being called or indexed; the arguments start at 1.
    for (std::size_t k = 1; k < n.count; ++k) {
        const std::uint32_t a = tree_.kid(n, k);
        const Node& arg = tree_.node(a);
        if (arg.kind == NodeKind::Colon) refuse(arg.pos, "':' alone is a subscript, not a value");
        if (arg.kind == NodeKind::CellIndex || arg.kind == NodeKind::Field || arg.kind == NodeKind::DynField) {
            // f(c{:}) and f(s.a) pass each value of the list as an argument of its own.
            for (Value& v : listOf(a)) {
                args.push_back(std::move(v));
                // Every value from one spread gets the position of the whole argument. A list of
                // three adds three equal positions, and an empty list adds neither values nor
                // positions.
                if (argPos != nullptr) argPos->push_back(arg.pos);
            }
            continue;
        }
        args.push_back(eval(a));
        if (argPos != nullptr) argPos->push_back(arg.pos);
    }
    return args;
}

std::vector<Value> Evaluator::call(const Node& n, const std::string& id, std::size_t nargout) {
    std::vector<Pos> argPos;
    std::vector<Value> args = arguments(n, &argPos);
    // Errors point at the called name, not at the index expression around it.
    const Pos at = n.kind == NodeKind::Index ? tree_.node(tree_.kid(n, 0)).pos : n.pos;
    std::vector<Value> out = m_.callNamed(id, std::move(args), nargout, at, argPos, budget_);
    // An empty result is fine when no output was asked for. Otherwise callers need at least one
    // value, though a list shorter than nargout still passes here.
    if (nargout >= 1 && out.empty()) refuse(at, excerpt(id) + "(...) gives no value here");
    return out;
}

// Picks the route by what stands at the front. A variable hides a function of the same name, so
// the workspace is asked first and callNamed is reached only when no variable is found.
std::vector<Value> Evaluator::evalOutputs(std::uint32_t node, std::size_t nargout) {
    const Node& n = tree_.node(node);
    const Node& target = n.kind == NodeKind::Index ? tree_.node(tree_.kid(n, 0)) : n;
    if ((n.kind == NodeKind::Index || n.kind == NodeKind::Name) && target.kind == NodeKind::Name) {
        const std::string& id = tree_.text(target);
        const ArrayPtr* var = m_.variable(id);
        if (var == nullptr) return call(n, id, nargout);
        // A handle is called only when parentheses follow: with f a handle, f() runs it while
        // plain f falls through and yields the handle itself. Other variables fall through to
        // ordinary indexing.
        if (isHandle(**var) && n.kind == NodeKind::Index) {
            std::vector<Value> args = arguments(n, nullptr);
            return m_.callValue(**var, std::move(args), nargout, target.pos, budget_);
        }
    }
    if (n.kind == NodeKind::Index && target.kind != NodeKind::Name) return indexPart(n, nargout);
    if (n.kind == NodeKind::CellIndex && nargout > 1) return entries(n);
    // What remains yields a single value through eval, so a request for several must be refused
    // before this point.
    if (nargout > 1) refuse(n.pos, "only a function call gives several outputs");
    std::vector<Value> out;
    out.push_back(eval(node));
    return out;
}

namespace {

// The names an anonymous function's body reads, nested functions' included.
void namesUsed(const Tree& tree, std::uint32_t node, std::set<std::string>* names) {
    const Node& n = tree.node(node);
    if (n.kind == NodeKind::Name) {
        names->insert(tree.text(n));
        return;
    }
    // These kinds read no variable. The name in a handle such as @sin refers to a function, so it
    // must not be captured.
    if (n.kind == NodeKind::Number || n.kind == NodeKind::Text || n.kind == NodeKind::Handle) return;
    for (std::size_t k = 0; k < n.count; ++k) {
        if (n.kind == NodeKind::Field && k == 1) break;  // the field's name is no variable
        namesUsed(tree, tree.kid(n, k), names);
    }
}

}  // namespace

// For @(x) a*x + sin(x) the names found are a, sin and x. The parameter x is removed, sin is
// skipped unless a variable has that name, and a is captured.
Value Evaluator::lambda(const Node& n) {
    // Kids: the text as written, a Name per parameter, the body.
    std::set<std::string> used;
    namesUsed(tree_, tree_.kid(n, n.count - 1), &used);
    // Leaves out kid 0, the text, and the last kid, the body, so only parameters are erased.
    for (std::size_t k = 1; k + 1 < n.count; ++k) used.erase(tree_.text(tree_.node(tree_.kid(n, k))));
    std::vector<std::pair<std::string, ArrayPtr>> captures;
    std::size_t count = 3;
    for (const std::string& name : used)
        if (m_.variable(name) != nullptr) {
            count += 2;
            // The first pass only records names and adds up the cost. The arrays are attached
            // after the budget has been charged, and each name was just found, so the second
            // lookup has a variable to read.
            captures.emplace_back(name, nullptr);
        }
    budget_.reserve(count, n.pos, "the anonymous function");
    for (auto& c : captures) c.second = *m_.variable(c.first);
    return valueOf(makeHandle(tree_.text(tree_.node(tree_.kid(n, 0))), std::move(captures), n.pos));
}

}  // namespace hxshell
