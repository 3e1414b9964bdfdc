// The evaluator: a statement's syntax tree to values. Variables are the
// machine's current frame's; every array a statement builds is counted
// against its Budget, intermediates included, before it is allocated.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "language/syntax.h"
#include "library/builders.h"
#include "library/functions.h"
#include "values/operations.h"
#include "values/value.h"

namespace hxshell {

class Machine;

class Evaluator {
public:
    Evaluator(const Tree& tree, Machine& machine, Budget& budget) : tree_(tree), m_(machine), budget_(budget) {}

    Value eval(std::uint32_t node);
    // The values of an expression that may give several: a call asked for
    // nargout outputs (0: a statement of its own, which gives at most one),
    // or c{...} of several entries.
    std::vector<Value> evalOutputs(std::uint32_t node, std::size_t nargout);
    // argvet(...) as a statement: its arguments, each built afresh.
    std::vector<ArrayPtr> argvetArguments(std::uint32_t node);
    // True when node is a call of argvet or of disp (as name says).
    bool isCallOf(std::uint32_t node, const char* name);
    // target = rhs, target a Name or a chain of parts over one (lvalue.cpp);
    // deletes: target(...) = [] deletes. Returns the variable's name.
    const std::string& assign(std::uint32_t target, Value rhs, bool deletes = false);
    Budget& budget() { return budget_; }
    // For [s.a] = ... and [c{:}] = ...: the elements of s, or the entries
    // of c, that the target names as a list; none when it names one value.
    std::vector<std::size_t> listTarget(std::uint32_t target);
    // values[first...] into those elements (lvalue.cpp).
    void assignList(std::uint32_t target, const std::vector<std::size_t>& picked, std::vector<Value>& values,
                    std::size_t first);

private:
    // What 'end' stands for inside the innermost subscript.
    struct EndContext {
        const Array* target;
        std::size_t position;  // of the subscript, 0-based
        std::size_t count;     // of subscripts
    };

    Value name(const Node& n);
    Value index(const Node& n);
    // c{i}(j), s.f(j): the part's subscripts, or a call when it is a handle.
    std::vector<Value> indexPart(const Node& n, std::size_t nargout);
    Value cellIndex(const Node& n);
    Value field(const Node& n);
    // s.f as a list: one value, or each element's of a struct array.
    std::vector<Value> fieldList(const Node& n);
    // The values an element of [ ], { } or an argument list stands for:
    // c{...} and s.f of a struct array give several, anything else one.
    std::vector<Value> listOf(std::uint32_t node);
    Value lambda(const Node& n);
    // The array node stands for, without a copy when it is a variable:
    // held keeps it alive otherwise.
    const Array& peek(std::uint32_t node, Value& held);
    std::string fieldName(const Node& n);
    // Calls (calls.cpp): name(args...) for a name that is no variable.
    std::vector<Value> call(const Node& n, const std::string& name, std::size_t nargout);
    // Arguments of a call; c{...} among them gives each entry it picks.
    std::vector<Value> arguments(const Node& n, std::vector<Pos>* argPos);
    // The entries c{subs...} picks, copied.
    std::vector<Value> entries(const Node& n);
    Value matrix(const Node& n);
    Value cell(const Node& n);
    Value endValue(const Node& n);
    std::vector<Value> subscripts(const Node& n, const Array& target);
    std::vector<Pos> subscriptPositions(const Node& n) const;
    void assignInto(ArrayPtr& part, const std::vector<std::uint32_t>& chain, std::size_t k, Value rhs, bool deletes);
    // assignInto for a part below the variable, its copy counted when shared.
    void assignIntoPart(ArrayPtr& part, const std::vector<std::uint32_t>& chain, std::size_t k, Value rhs,
                        bool deletes, Pos pos);

    const Tree& tree_;
    Machine& m_;
    Budget& budget_;
    std::vector<EndContext> ends_;
    bool lendParts_ = false;  // the assignment running may take parts out of their containers
};

}  // namespace hxshell
