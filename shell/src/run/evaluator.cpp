// Walking the tree of one statement. Names resolve here: a variable when
// one exists, else a builder; subscripts get their meaning of 'end' here.
#include "run/evaluator.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "library/dense.h"
#include "run/input_parser.h"
#include "run/machine.h"
#include "values/assign.h"
#include "values/classes.h"
#include "values/handle.h"
#include "values/structs.h"

namespace hxshell {

namespace {

// scalarOperator reads element 0 of the real data directly, so a complex value, which has a second
// part, and a sparse one, which is stored differently, are both turned away.
bool isRealDoubleScalar(const Array& a) {
    return a.storedClassId() == hxDOUBLE_CLASS && a.numberOfElements() == 1 && !a.isComplex() && !a.isSparse();
}

// Two real double scalars, as a loop's counters and sums mostly are:
// computed at once, with no element vectors between.
bool scalarOperator(Op op, const Array& a, const Array& b, Pos pos, Budget& budget, Value* out) {
    // False means that nothing was computed or reserved and out is untouched, so the caller can go
    // on to the general operators with the same operands.
    if (!isRealDoubleScalar(a) || !isRealDoubleScalar(b)) return false;
    const double x = const_cast<Array&>(a).real<double>()[0];
    const double y = const_cast<Array&>(b).real<double>()[0];
    double r = 0;
    // truth stays -1 for arithmetic and becomes 0 or 1 for a comparison, which picks the class of
    // the result: 3 < 5 sets truth to 1 and gives a logical, 3 + 5 leaves it at -1 and gives the
    // double 8.
    int truth = -1;
    switch (op) {
        case Op::Plus: r = x + y; break;
        case Op::Minus: r = x - y; break;
        case Op::Times:
        case Op::ElTimes: r = x * y; break;
        case Op::Divide:
        case Op::ElDivide: r = x / y; break;
        case Op::Lt: truth = x < y; break;
        case Op::Le: truth = x <= y; break;
        case Op::Gt: truth = x > y; break;
        case Op::Ge: truth = x >= y; break;
        case Op::Eq: truth = x == y; break;
        case Op::Ne: truth = x != y; break;
        // Operators without a case here are left to the general path. The reservation comes after
        // the switch, so such an operator is not counted twice.
        default: return false;
    }
    budget.reserve(1, pos, "the result");
    if (truth >= 0) {
        *out = valueOf(newLogical(Dims{1, 1}, pos));
        out->array->real<hxLogical>()[0] = static_cast<hxLogical>(truth);
    } else {
        *out = valueOf(newNumeric(hxDOUBLE_CLASS, Dims{1, 1}, false, pos));
        out->array->real<double>()[0] = r;
    }
    return true;
}

}  // namespace

// Accepts both the bare name and name(...), and a variable of the same name hides the function. In
// fn(1)(2) the target of the outer Index is itself an Index, so the answer is false.
bool Evaluator::isCallOf(std::uint32_t node, const char* fn) {
    const Node& n = tree_.node(node);
    const Node* target = &n;
    if (n.kind == NodeKind::Index) target = &tree_.node(tree_.kid(n, 0));
    if (target->kind != NodeKind::Name || tree_.text(*target) != fn) return false;
    return m_.variable(fn) == nullptr;
}

// A bare name has no Index node and so gives an empty list. The arrays are moved out of their
// Values, which drops the exact digits kept beside them.
std::vector<ArrayPtr> Evaluator::argvetArguments(std::uint32_t node) {
    const Node& n = tree_.node(node);
    std::vector<ArrayPtr> arrays;
    if (n.kind != NodeKind::Index) return arrays;
    for (Value& v : arguments(n, nullptr)) arrays.push_back(std::move(v.array));
    return arrays;
}

// Gives exactly one value for a node or refuses. Kinds that may stand for several values, such as
// c{...}, go through listOf where a list is allowed; reached from here, they must come down to
// one.
Value Evaluator::eval(std::uint32_t node) {
    const Node& n = tree_.node(node);
    switch (n.kind) {
        case NodeKind::Number: {
            const NumberLiteral* lit = tree_.literal(n);
            const bool imaginary = lit != nullptr && lit->imaginary;
            budget_.reserve(1, n.pos, "the number");
            Value v;
            v.array = newNumeric(hxDOUBLE_CLASS, Dims{1, 1}, imaginary, n.pos);
            (imaginary ? v.array->imag<double>() : v.array->real<double>())[0] = tree_.value(n);
            // A literal that needs it travels beside its double, so a later conversion can read
            // the exact number and not the rounded one.
            if (lit != nullptr && needsLiteral(*lit)) {
                (imaginary ? v.exactImag : v.exactReal).push_back(*lit);
                // The real part of an imaginary literal is zero but gets an entry too. Both lists
                // then match the one element, and a test of exactReal alone is enough to find
                // exact digits of either kind.
                if (imaginary) v.exactReal.push_back(NumberLiteral{0, true});
            }
            return v;
        }
        case NodeKind::Text: {
            const std::string& s = tree_.text(n);
            budget_.reserve(s.size(), n.pos, "the text");
            // Empty text is 0-by-0, not 1-by-0; a text of three characters is 1-by-3.
            return valueOf(s.empty() ? newChars(Dims{0, 0}, "", n.pos) : newChars(Dims{1, s.size()}, s, n.pos));
        }
        case NodeKind::Name: return name(n);
        // subscripts() handles a ':' itself without calling eval, so one that arrives here stands
        // where a value is needed.
        case NodeKind::Colon: refuse(n.pos, "':' alone is a subscript, not a value");
        case NodeKind::End: return endValue(n);
        case NodeKind::Matrix: return matrix(n);
        case NodeKind::Cell: return cell(n);
        case NodeKind::Row: break;
        case NodeKind::Index: return index(n);
        case NodeKind::CellIndex: return cellIndex(n);
        case NodeKind::Unary: return unaryOperator(n.op, eval(tree_.kid(n, 0)), n.pos, budget_);
        case NodeKind::Binary: {
            if (n.op == Op::AndAnd || n.op == Op::OrOr) {
                const char* op = n.op == Op::AndAnd ? "&&" : "||";
                // The test below compares the operator with the left truth. For && it is true ==
                // left, so the right side runs when left is true; for || it is false == left, so
                // it runs when left is false. Otherwise left is already the result.
                const bool left = truthOf(eval(tree_.kid(n, 0)), n.pos, op);
                // Short-circuit: the right side runs only when it decides.
                const bool result = (n.op == Op::AndAnd) == left ? truthOf(eval(tree_.kid(n, 1)), n.pos, op) : left;
                budget_.reserve(1, n.pos, std::string(op));
                Value v = valueOf(newLogical(Dims{1, 1}, n.pos));
                v.array->real<hxLogical>()[0] = result ? 1 : 0;
                return v;
            }
            // After peek, a held value with a null array means that the operand is a variable read
            // in place; otherwise held owns a temporary. The lines below rely on this to know what
            // may be moved.
            Value heldA, heldB;
            const Array& a = peek(tree_.kid(n, 0), heldA);
            const Array& b = peek(tree_.kid(n, 1), heldB);
            // The fast path works on doubles alone and would lose exact digits, so it is taken
            // only when neither operand carries them.
            Value fast;
            if (heldA.exactReal.empty() && heldB.exactReal.empty() && scalarOperator(n.op, a, b, n.pos, budget_, &fast))
                return fast;
            // Matrix operations on plain arrays read both operands by reference, which spares the
            // copies of variables made below.
            if (isMatrixOperation(n.op, a, b) && isPlainArray(a) && isPlainArray(b))
                return matrixOperator(n.op, a, b, n.pos, budget_, m_);
            // binaryOperator takes its operands over. A temporary is moved in, while a variable
            // has to be copied, and the copy counted, or the operation could change it.
            Value va = heldA.array ? std::move(heldA) : copyOf(a, n.pos, budget_);
            Value vb = heldB.array ? std::move(heldB) : copyOf(b, n.pos, budget_);
            return binaryOperator(n.op, std::move(va), std::move(vb), n.pos, budget_);
        }
        case NodeKind::Range: {
            std::vector<Value> parts;
            for (std::size_t k = 0; k < n.count; ++k) parts.push_back(eval(tree_.kid(n, k)));
            return rangeOf(parts, n.pos, budget_);
        }
        case NodeKind::Postfix: return transposeOf(eval(tree_.kid(n, 0)), n.op == Op::CTranspose, n.pos, budget_);
        case NodeKind::Paren: {
            // The value passes through whole, exact digits included. listOf sees the Paren and not
            // what is inside it, so [(c{:})] needs c{:} to pick exactly one entry, unlike [c{:}].
            Value v = eval(tree_.kid(n, 0));
            return v;
        }
        case NodeKind::Field:
        case NodeKind::DynField: return field(n);
        case NodeKind::Handle: {
            budget_.reserve(3, n.pos, "the function handle");
            return valueOf(makeHandle(tree_.text(n), {}, n.pos));
        }
        case NodeKind::Lambda: return lambda(n);
        case NodeKind::Tilde: break;
    }
    // Row and Tilde end here. A Row has meaning only to matrix() and cell(), which walk the rows
    // themselves.
    refuse(n.pos, "this is not a value");
}

// A variable wins over a function of the same name. Without one, the bare name is a call with no
// arguments that is asked for one output.
Value Evaluator::name(const Node& n) {
    const std::string& id = tree_.text(n);
    if (const ArrayPtr* var = m_.variable(id)) return copyOf(**var, n.pos, budget_);
    std::vector<Value> out = call(n, id, 1);
    return std::move(out.front());
}

// held is filled only when the node is not a variable's name. The reference is good for as long as
// held, or the variable, lives and is not reassigned, so callers keep held in the same scope.
const Array& Evaluator::peek(std::uint32_t node, Value& held) {
    const Node& n = tree_.node(node);
    if (n.kind == NodeKind::Name)
        if (const ArrayPtr* var = m_.variable(tree_.text(n))) return **var;
    held = eval(node);
    return *std::as_const(held.array);
}

// Kid 0 is the thing being indexed, so the subscripts start at 1. The positions come in the same
// order as the values from subscripts().
std::vector<Pos> Evaluator::subscriptPositions(const Node& n) const {
    std::vector<Pos> subPos;
    for (std::size_t k = 1; k < n.count; ++k) subPos.push_back(tree_.node(tree_.kid(n, k)).pos);
    return subPos;
}

// x(...) has three meanings, tried in this order: a call when x is no variable, a call through the
// handle that x holds, and indexing. A target that is not a plain name goes to indexPart.
Value Evaluator::index(const Node& n) {
    const Node& target = tree_.node(tree_.kid(n, 0));
    if (target.kind == NodeKind::Name) {
        const std::string& id = tree_.text(target);
        const ArrayPtr* var = m_.variable(id);
        if (var == nullptr) {
            std::vector<Value> out = call(n, id, 1);
            return std::move(out.front());
        }
        if (isHandle(**var)) {
            // A handle in a variable: h(args...) calls it.
            std::vector<Pos> argPos;
            std::vector<Value> args = arguments(n, &argPos);
            std::vector<Value> out = m_.callValue(**var, std::move(args), 1, target.pos, budget_);
            if (out.empty()) refuse(target.pos, "`" + excerpt(id) + "(...)` gives no value here");
            return std::move(out.front());
        }
        // The variable is passed along so that 'end' can be measured against it: with five
        // elements in x, x(end) becomes x(5).
        const std::vector<Value> subs = subscripts(n, **var);
        return indexArray(**var, subs, subscriptPositions(n), target.pos, budget_);
    }
    std::vector<Value> out = indexPart(n, 1);
    if (out.empty()) refuse(target.pos, "this function gives no value here");
    return std::move(out.front());
}

std::vector<Value> Evaluator::indexPart(const Node& n, std::size_t nargout) {
    const Pos at = tree_.node(tree_.kid(n, 0)).pos;
    const Node& part = tree_.node(tree_.kid(n, 0));
    // The test for handle objects comes first, so a program that has none goes straight on to
    // ordinary indexing.
    if (part.kind == NodeKind::Field && !m_.handleObjects().none() &&
        isParserMethod(tree_.text(tree_.node(tree_.kid(part, 1))))) {
        // p.parse(args...) is parse(p, args...) for a handle object.
        Value heldObject;
        const Array& object = peek(tree_.kid(part, 0), heldObject);
        if (m_.handleObjects().parser(object) != nullptr) {
            // The object becomes the first argument, and its position is put in first to match.
            // For p.parse(1, 2) the arguments are p, 1 and 2, with three positions.
            std::vector<Pos> argPos{at};
            std::vector<Value> args;
            args.push_back(copyOf(object, at, budget_));
            for (Value& v : arguments(n, &argPos)) args.push_back(std::move(v));
            return m_.callNamed(tree_.text(tree_.node(tree_.kid(part, 1))), std::move(args), nargout, at, argPos,
                                budget_);
        }
    }
    Value held;
    const Array& inner = peek(tree_.kid(n, 0), held);
    if (isHandle(inner)) return m_.callValue(inner, arguments(n, nullptr), nargout, at, budget_);
    // Past this point the part is an array being indexed, which gives one value whether nargout is
    // 0 or 1.
    if (nargout > 1) refuse(n.pos, "only a function call gives several outputs");
    const std::vector<Value> subs = subscripts(n, inner);
    std::vector<Value> out;
    out.push_back(indexArray(inner, subs, subscriptPositions(n), at, budget_));
    return out;
}

// All the picked entries are fetched before they are counted, so c{:} on three entries is refused
// with "not 3" and on an empty cell with "not 0".
Value Evaluator::cellIndex(const Node& n) {
    std::vector<Value> picked = entries(n);
    if (picked.size() != 1)
        refuse(tree_.node(tree_.kid(n, 0)).pos,
               "{ } here must pick exactly one entry, not " + std::to_string(picked.size()));
    return std::move(picked.front());
}

std::vector<Value> Evaluator::entries(const Node& n) {
    const Node& target = tree_.node(tree_.kid(n, 0));
    // Checked before peek, which would otherwise run the name as a function call.
    if (target.kind == NodeKind::Name && m_.variable(tree_.text(target)) == nullptr)
        refuse(target.pos, "`" + excerpt(tree_.text(target)) + "` is not a variable, so it has no entries to take with { }");
    Value held;
    const Array& cellArray = peek(tree_.kid(n, 0), held);
    if (cellArray.storedClassId() != hxCELL_CLASS)
        refuse(target.pos, "{ } takes an entry of a cell array, not of a " + cellArray.className());
    const std::vector<Value> subs = subscripts(n, cellArray);
    // The picked cell is only a stepping stone, so it is counted against a budget of its own. The
    // statement pays just for the entries copied out below.
    Budget scratch(budget_.maxElements());
    Value picked = indexArray(cellArray, subs, subscriptPositions(n), target.pos, scratch);
    std::vector<Value> out;
    for (std::size_t i = 0; i < picked.array->numberOfElements(); ++i) {
        const Array* entry = picked.array->cellEntry(i);
        // A null entry is one that was never filled and reads as [], a 0-by-0 double with no
        // elements to count.
        if (entry == nullptr) {
            budget_.reserve(0, target.pos, "the entry");
            out.push_back(valueOf(newNumeric(hxDOUBLE_CLASS, Dims{0, 0}, false, target.pos)));
        } else {
            out.push_back(copyOf(*entry, target.pos, budget_));
        }
    }
    return out;
}

// For s.name the text comes from the tree and nothing is evaluated. For s.(expr) the expression is
// evaluated and its characters are the name.
std::string Evaluator::fieldName(const Node& n) {
    const Node& name = tree_.node(tree_.kid(n, 1));
    if (n.kind == NodeKind::Field) return tree_.text(name);
    Value held;
    const Array& a = peek(tree_.kid(n, 1), held);
    // Any empty char array passes and gives an empty name, whatever its shape. A non-empty one
    // must be a single row: 'ab' passes, a 2-by-2 char array does not.
    if (a.storedClassId() != hxCHAR_CLASS || (a.numberOfElements() > 0 && a.dims()[0] != 1))
        refuse(name.pos, "s.(NAME) takes a text as the field's name, not a " + a.className());
    const char* c = static_cast<const char*>(const_cast<Array&>(a).realData());
    return c == nullptr ? std::string() : std::string(c, a.numberOfElements());
}

Value Evaluator::field(const Node& n) {
    Value held;
    const Array& s = peek(tree_.kid(n, 0), held);
    const std::string f = fieldName(n);
    // The parser is asked for before the struct test, so its properties come from parserProperty
    // whatever isStruct says of it.
    if (m_.handleObjects().parser(s) != nullptr) return parserProperty(m_, s, f, n.pos, budget_);
    if (!isStruct(s)) refuse(n.pos, "." + excerpt(f) + " takes a field of a struct, not of a " + s.className());
    return fieldOf(s, f, n.pos, budget_);
}

std::vector<Value> Evaluator::fieldList(const Node& n) {
    Value held;
    const Array& s = peek(tree_.kid(n, 0), held);
    std::vector<Value> out;
    // A struct array of no elements does not come this way: it goes on to the loop below and gives
    // an empty list, so it adds nothing to [s.f].
    if (!isStruct(s) || s.numberOfElements() == 1 || m_.handleObjects().parser(s) != nullptr) {
        // One value: the base is read once, as field() would read it.
        const std::string f = fieldName(n);
        if (m_.handleObjects().parser(s) != nullptr) {
            out.push_back(parserProperty(m_, s, f, n.pos, budget_));
            return out;
        }
        if (!isStruct(s)) refuse(n.pos, "." + excerpt(f) + " takes a field of a struct, not of a " + s.className());
        out.push_back(fieldOf(s, f, n.pos, budget_));
        return out;
    }
    // s.f of a struct array: each element's field, in order.
    const std::string f = fieldName(n);
    // The name is looked up once and its index k serves each element, since the elements of a
    // struct array share their field names. A missing field is refused even when there are no
    // elements.
    const std::vector<std::string> names = fieldNamesOf(s);
    const auto at = std::find(names.begin(), names.end(), f);
    if (at == names.end()) refuse(n.pos, "the struct array has no field " + excerpt(f));
    const std::size_t k = static_cast<std::size_t>(at - names.begin());
    for (std::size_t i = 0; i < s.numberOfElements(); ++i) {
        const Array* e = s.fieldEntry(i, k);
        if (e == nullptr) {
            budget_.reserve(0, n.pos, "the field");
            out.push_back(valueOf(newNumeric(hxDOUBLE_CLASS, Dims{0, 0}, false, n.pos)));
        } else {
            out.push_back(copyOf(*e, n.pos, budget_));
        }
    }
    return out;
}

// Only the outermost node decides. An expression that merely contains c{...}, such as c{1} + 1, is
// evaluated to one value.
std::vector<Value> Evaluator::listOf(std::uint32_t node) {
    const Node& n = tree_.node(node);
    if (n.kind == NodeKind::CellIndex) return entries(n);
    if (n.kind == NodeKind::Field || n.kind == NodeKind::DynField) return fieldList(n);
    std::vector<Value> out;
    out.push_back(eval(node));
    return out;
}

// ends_ is a stack because subscripts nest: in A(end, B(end)) the inner end sees B, and once B's
// entry is popped a later end means A again.
std::vector<Value> Evaluator::subscripts(const Node& n, const Array& target) {
    std::vector<Value> subs;
    const std::size_t count = n.count - 1;
    for (std::size_t k = 1; k < n.count; ++k) {
        const std::uint32_t sub = tree_.kid(n, k);
        if (tree_.node(sub).kind == NodeKind::Colon) {
            // An empty Value, with a null array, marks ':'. It keeps its place in the list, so the
            // subscripts still line up with their positions.
            subs.emplace_back();  // ':'
            continue;
        }
        ends_.push_back(EndContext{&target, k - 1, count});
        Value v = eval(sub);
        ends_.pop_back();
        subs.push_back(std::move(v));
    }
    return subs;
}

// The size depends on how many subscripts there are. For a 3-by-4-by-2 array, x(end) is 24, x(end,
// 1) is 3, x(1, end) is 4 * 2 = 8 and x(1, 1, end) is 2.
Value Evaluator::endValue(const Node& n) {
    if (ends_.empty()) refuse(n.pos, "`end` stands for the last index only inside x(...) or x{...}");
    const EndContext& e = ends_.back();
    const Dims& d = e.target->dims();
    std::size_t size = 1;
    if (e.count == 1) {
        size = e.target->numberOfElements();
    } else if (e.position + 1 == e.count) {
        for (std::size_t k = e.position; k < d.size(); ++k) size *= d[k];  // the last subscript spans the rest
    } else {
        // A dimension beyond those stored has size 1: in x(1, 1, end, 1) on a matrix, end is 1.
        size = e.position < d.size() ? d[e.position] : 1;
    }
    budget_.reserve(1, n.pos, "end");
    Value v = valueOf(newNumeric(hxDOUBLE_CLASS, Dims{1, 1}, false, n.pos));
    v.array->real<double>()[0] = static_cast<double>(size);
    return v;
}

Value Evaluator::matrix(const Node& n) {
    // [1 2; 3 4] of real literals is read straight into one array, so a long
    // line of numbers costs 8 bytes for each.
    bool literals = n.count != 0;
    std::size_t cols = 0;
    for (std::size_t r = 0; r < n.count && literals; ++r) {
        const Node& row = tree_.node(tree_.kid(n, r));
        if (r == 0) cols = row.count;
        // Rows of unequal length leave this path, so concatenate below is the one to judge them.
        literals = row.count == cols;
        for (std::size_t c = 0; c < row.count && literals; ++c) {
            const Node& e = tree_.node(tree_.kid(row, c));
            literals = e.kind == NodeKind::Number && !tree_.imaginary(e);
        }
    }
    if (literals) {
        const std::size_t rows = n.count;
        const Dims dims{rows, cols};
        // The count is checked and reserved before the array is allocated, so a matrix too large
        // for the budget is refused first.
        budget_.reserve(checkedCount(dims, n.pos), n.pos, "the matrix");
        Value v = valueOf(newNumeric(hxDOUBLE_CLASS, dims, false, n.pos));
        double* out = v.array->real<double>();
        bool keep = false;
        for (std::size_t r = 0; r < rows; ++r) {
            const Node& row = tree_.node(tree_.kid(n, r));
            for (std::size_t c = 0; c < cols; ++c) {
                const Node& e = tree_.node(tree_.kid(row, c));
                // Storage runs down the columns. For [1 2; 3 4], the 3 at r = 1, c = 0 goes to
                // out[1] and the 2 at r = 0, c = 1 to out[2], giving 1, 3, 2, 4.
                out[r + c * rows] = tree_.value(e);
                keep = keep || tree_.literal(e) != nullptr;
            }
        }
        if (keep) {
            // One literal with a record is enough to fill the whole list, because exactReal must
            // have an entry for each element, in the same column order as out.
            v.exactReal.resize(rows * cols);
            for (std::size_t r = 0; r < rows; ++r) {
                const Node& row = tree_.node(tree_.kid(n, r));
                for (std::size_t c = 0; c < cols; ++c) {
                    const Node& e = tree_.node(tree_.kid(row, c));
                    const NumberLiteral* lit = tree_.literal(e);
                    // Not exact: a double holds it, and conversions read the double.
                    v.exactReal[r + c * rows] = lit != nullptr ? *lit : NumberLiteral{tree_.value(e)};
                }
            }
        }
        return v;
    }
    // The general path joins twice: the values of a row side by side along dimension 1, then the
    // finished rows on top of each other along dimension 0.
    std::vector<Value> rows;
    std::vector<Pos> rowPos;
    for (std::size_t r = 0; r < n.count; ++r) {
        const Node& row = tree_.node(tree_.kid(n, r));
        std::vector<Value> parts;
        std::vector<Pos> partPos;
        for (std::size_t c = 0; c < row.count; ++c) {
            const std::uint32_t e = tree_.kid(row, c);
            const Pos at = tree_.node(e).pos;
            // [c{:}] and [s.a] put each value of the list side by side.
            for (Value& v : listOf(e)) {
                parts.push_back(std::move(v));
                // Each value of a list gets the position of the expression it came from, so
                // partPos stays as long as parts: a c{:} of three entries adds the same position
                // three times.
                partPos.push_back(at);
            }
        }
        rows.push_back(concatenate(std::move(parts), 1, row.pos, budget_, &partPos));
        rowPos.push_back(row.pos);
    }
    // [] has no rows and arrives here, as the literal path needs at least one.
    if (rows.empty()) {
        budget_.reserve(0, n.pos, "the matrix");
        return valueOf(newNumeric(hxDOUBLE_CLASS, Dims{0, 0}, false, n.pos));
    }
    if (rows.size() == 1) return std::move(rows.front());
    return concatenate(std::move(rows), 0, n.pos, budget_, &rowPos);
}

Value Evaluator::cell(const Node& n) {
    // Entries nest, cells among them too: { } never concatenates, but c{...}
    // in it gives each entry it picks, as {c{:}, 3} does.
    std::vector<std::vector<ArrayPtr>> rows(n.count);
    for (std::size_t r = 0; r < n.count; ++r) {
        const Node& row = tree_.node(tree_.kid(n, r));
        for (std::size_t c = 0; c < row.count; ++c) {
            const std::uint32_t e = tree_.kid(row, c);
            for (Value& v : listOf(e)) rows[r].push_back(std::move(v.array));
        }
        // Rows are compared after their lists are expanded: {c{:}; 1, 2} fits when c has two
        // entries and is refused when it has three.
        if (rows[r].size() != rows[0].size())
            refuse(row.pos, "the rows of { } differ: row " + std::to_string(r + 1) + " has " +
                                std::to_string(rows[r].size()) + (rows[r].size() == 1 ? " entry" : " entries") +
                                ", row 1 has " + std::to_string(rows[0].size()));
    }
    // {} has no rows[0] to measure, so it is made 0-by-0 without looking.
    const Dims dims{n.count, n.count == 0 ? 0 : rows[0].size()};
    // This pays for the slots of the cell only. The entries were counted when they were evaluated,
    // and are moved in below, not copied.
    budget_.reserve(checkedCount(dims, n.pos), n.pos, "the cell array");
    ArrayPtr out = newCell(dims, n.pos);
    // The slots run down the columns as in matrix(): in a cell of two rows, the second entry of
    // row 1 goes to slot 0 + 1 * 2 = 2.
    for (std::size_t r = 0; r < n.count; ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c) out->setCell(r + c * n.count, std::move(rows[r][c]));
    return valueOf(std::move(out));
}

}  // namespace hxshell
