// The evaluator: a statement's syntax tree to values. Variables are the
// machine's current frame's; every array a statement builds is counted
// against its Budget, intermediates included, before it is allocated.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "language/syntax.h"
#include "library/functions.h"
#include "values/value.h"

namespace hxshell {

// What a builder is handed: its evaluated arguments and the rest of the
// statement's context.
struct BuilderCall {
    const std::string& name;
    Pos pos;                    // of the name
    std::vector<Value>& args;
    const std::vector<Pos>& argPos;
    Budget& budget;
    Random& random;
};

using BuilderFunction = Value (*)(BuilderCall& call);

struct Builder {
    const char* name;
    std::size_t minArgs;
    std::size_t maxArgs;
    const char* arity;  // how a reason words the argument count
    BuilderFunction build;
};

// The builder of this name, or null.
const Builder* findBuilder(const std::string& name);
Value callBuilder(const Builder& b, BuilderCall& call);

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
    // The part of a cell or struct variable that an assignment replaces, so
    // that the elements all variables hold are counted again for it alone.
    struct Region {
        NodeKind kind = NodeKind::Name;
        std::vector<Value> subs;
        std::vector<Pos> subPos;
        std::string field;
        bool whole = false;     // the part cannot be told: count the whole variable
        std::size_t count = 0;  // before the assignment
    };
    std::size_t regionCount(const Array& v, Region& r);
    void assignInto(ArrayPtr& part, const std::vector<std::uint32_t>& chain, std::size_t k, Value rhs, bool deletes,
                    Region* region = nullptr);

    const Tree& tree_;
    Machine& m_;
    Budget& budget_;
    std::vector<EndContext> ends_;
};

// Operators (operators.cpp).
Value unaryOperator(Op op, Value v, Pos pos, Budget& budget);
Value binaryOperator(Op op, Value a, Value b, Pos pos, Budget& budget);
Value transposeOf(Value v, bool conjugate, Pos pos, Budget& budget);
Value rangeOf(const std::vector<Value>& parts, Pos pos, Budget& budget);
// What a:b or a:s:b holds, without building it: for a loop over a range.
struct RangePlan {
    hxClassID cls;
    double elements;    // how many, Inf when endless
    std::size_t count;  // the same, when finite
    double first, step, end;
};
RangePlan planRange(const std::vector<Value>& parts, Pos pos);
double rangeElement(const RangePlan& r, std::size_t k);
// A scalar taken as true or false, for && and ||.
bool truthOf(const Value& v, Pos pos, const char* op);

// Concatenation and subscripts (arrays.cpp).
// Concatenation along dimension along (0 for rows, 1 side by side).
// partPos, when given, has the position of each part, for refusals.
Value concatenate(std::vector<Value> parts, std::size_t along, Pos pos, Budget& budget,
                  const std::vector<Pos>* partPos = nullptr);
// target(subs...); a null array in subs stands for ':'.
Value indexArray(const Array& target, const std::vector<Value>& subs, const std::vector<Pos>& subPos, Pos pos,
                 Budget& budget);
// A copy of a, counted.
Value copyOf(const Array& a, Pos pos, Budget& budget);

}  // namespace hxshell
