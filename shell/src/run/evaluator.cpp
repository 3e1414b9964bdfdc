// Walking the tree of one statement. Names resolve here: a variable when
// one exists, else a builder; subscripts get their meaning of 'end' here.
#include "run/evaluator.h"

#include <cmath>
#include <utility>

#include "values/classes.h"

namespace hxshell {

std::size_t deepCount(const Array& a) {
    std::size_t n = a.numberOfElements();
    if (a.storedClassId() == hxCELL_CLASS)
        for (std::size_t i = 0; i < a.numberOfElements(); ++i)
            if (const Array* e = a.cellEntry(i)) n += deepCount(*e);
    return n;
}

bool Evaluator::isCallOf(std::uint32_t node, const char* fn) const {
    const Node& n = tree_.node(node);
    const Node* target = &n;
    if (n.kind == NodeKind::Index) target = &tree_.node(tree_.kid(n, 0));
    if (target->kind != NodeKind::Name || tree_.text(*target) != fn) return false;
    return variables_.count(fn) == 0;
}

std::vector<ArrayPtr> Evaluator::argvetArguments(std::uint32_t node) {
    const Node& n = tree_.node(node);
    std::vector<ArrayPtr> arrays;
    if (n.kind != NodeKind::Index) return arrays;
    for (std::size_t k = 1; k < n.count; ++k) {
        const std::uint32_t arg = tree_.kid(n, k);
        if (tree_.node(arg).kind == NodeKind::Colon) refuse(tree_.node(arg).pos, "':' alone is a subscript, not a value");
        arrays.push_back(eval(arg).array);
    }
    return arrays;
}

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
            if (lit != nullptr && needsLiteral(*lit)) {
                (imaginary ? v.exactImag : v.exactReal).push_back(*lit);
                if (imaginary) v.exactReal.push_back(NumberLiteral{0, true});
            }
            return v;
        }
        case NodeKind::Text: {
            const std::string& s = tree_.text(n);
            budget_.reserve(s.size(), n.pos, "the text");
            return valueOf(s.empty() ? newChars(Dims{0, 0}, "", n.pos) : newChars(Dims{1, s.size()}, s, n.pos));
        }
        case NodeKind::Name: return name(n);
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
                const bool left = truthOf(eval(tree_.kid(n, 0)), n.pos, op);
                // Short-circuit: the right side runs only when it decides.
                const bool result = (n.op == Op::AndAnd) == left ? truthOf(eval(tree_.kid(n, 1)), n.pos, op) : left;
                budget_.reserve(1, n.pos, std::string(op));
                Value v = valueOf(newLogical(Dims{1, 1}, n.pos));
                v.array->real<hxLogical>()[0] = result ? 1 : 0;
                return v;
            }
            Value a = eval(tree_.kid(n, 0));
            Value b = eval(tree_.kid(n, 1));
            return binaryOperator(n.op, std::move(a), std::move(b), n.pos, budget_);
        }
        case NodeKind::Range: {
            std::vector<Value> parts;
            for (std::size_t k = 0; k < n.count; ++k) parts.push_back(eval(tree_.kid(n, k)));
            return rangeOf(parts, n.pos, budget_);
        }
        case NodeKind::Postfix: return transposeOf(eval(tree_.kid(n, 0)), n.op == Op::CTranspose, n.pos, budget_);
        case NodeKind::Paren: {
            Value v = eval(tree_.kid(n, 0));
            return v;
        }
        case NodeKind::Field:
        case NodeKind::DynField:
        case NodeKind::Handle:
        case NodeKind::Lambda:
        case NodeKind::Tilde: break;
    }
    refuse(n.pos, "this is not a value");
}

Value Evaluator::name(const Node& n) {
    const std::string& id = tree_.text(n);
    const auto var = variables_.find(id);
    if (var != variables_.end()) return copyOf(*var->second, n.pos, budget_);
    return call(n, id);
}

Value Evaluator::call(const Node& n, const std::string& id) {
    if (id == "argvet") refuse(n.pos, "argvet(...) gives no value; call it as a statement of its own");
    if (id == "disp") refuse(n.pos, "disp(...) gives no value; call it as a statement of its own");
    const Builder* b = findBuilder(id);
    const FunctionEntry* f = b == nullptr ? findFunction(id) : nullptr;
    if (b == nullptr && f == nullptr)
        refuse(n.pos, "`" + excerpt(id) + "` is neither a variable nor a function hxhost knows");
    std::vector<Value> args;
    std::vector<Pos> argPos;
    if (n.kind == NodeKind::Index) {
        for (std::size_t k = 1; k < n.count; ++k) {
            const Node& arg = tree_.node(tree_.kid(n, k));
            if (arg.kind == NodeKind::Colon) refuse(arg.pos, "':' alone is a subscript, not a value");
            args.push_back(eval(tree_.kid(n, k)));
            argPos.push_back(arg.pos);
        }
    }
    const Pos at = n.kind == NodeKind::Index ? tree_.node(tree_.kid(n, 0)).pos : n.pos;
    if (f != nullptr) {
        FunctionCall c{id, at, args, argPos, 1, budget_, random_, runtime_, {}};
        callFunction(*f, c);
        return std::move(c.out.front());
    }
    BuilderCall c{id, at, args, argPos, budget_, random_};
    return callBuilder(*b, c);
}

Value Evaluator::index(const Node& n) {
    const Node& target = tree_.node(tree_.kid(n, 0));
    if (target.kind == NodeKind::Name) {
        const std::string& id = tree_.text(target);
        const auto var = variables_.find(id);
        if (var == variables_.end()) return call(n, id);
        std::vector<Pos> subPos;
        for (std::size_t k = 1; k < n.count; ++k) subPos.push_back(tree_.node(tree_.kid(n, k)).pos);
        const std::vector<Value> subs = subscripts(n, *var->second);
        return indexArray(*var->second, subs, subPos, target.pos, budget_);
    }
    // c{i}(j): the entry, then its subscripts.
    Value inner = eval(tree_.kid(n, 0));
    std::vector<Pos> subPos;
    for (std::size_t k = 1; k < n.count; ++k) subPos.push_back(tree_.node(tree_.kid(n, k)).pos);
    const std::vector<Value> subs = subscripts(n, *inner.array);
    return indexArray(*inner.array, subs, subPos, target.pos, budget_);
}

Value Evaluator::cellIndex(const Node& n) {
    const Node& target = tree_.node(tree_.kid(n, 0));
    Value holder;
    const Array* cellArray = nullptr;
    if (target.kind == NodeKind::Name && variables_.count(tree_.text(target)) != 0) {
        cellArray = variables_.at(tree_.text(target)).get();
    } else if (target.kind == NodeKind::Name) {
        refuse(target.pos, "`" + excerpt(tree_.text(target)) + "` is not a variable, so it has no entries to take with { }");
    } else {
        holder = eval(tree_.kid(n, 0));
        cellArray = holder.array.get();
    }
    if (cellArray->storedClassId() != hxCELL_CLASS)
        refuse(target.pos, "{ } takes an entry of a cell array, not of a " + cellArray->className());
    std::vector<Pos> subPos;
    for (std::size_t k = 1; k < n.count; ++k) subPos.push_back(tree_.node(tree_.kid(n, k)).pos);
    const std::vector<Value> subs = subscripts(n, *cellArray);
    Budget scratch(budget_.maxElements());
    Value picked = indexArray(*cellArray, subs, subPos, target.pos, scratch);
    if (picked.array->numberOfElements() != 1)
        refuse(target.pos, "{ } here must pick exactly one entry, not " +
                               std::to_string(picked.array->numberOfElements()));
    const Array* entry = picked.array->cellEntry(0);
    if (entry == nullptr) {
        budget_.reserve(0, target.pos, "the entry");
        return valueOf(newNumeric(hxDOUBLE_CLASS, Dims{0, 0}, false, target.pos));
    }
    return copyOf(*entry, target.pos, budget_);
}

std::vector<Value> Evaluator::subscripts(const Node& n, const Array& target) {
    std::vector<Value> subs;
    const std::size_t count = n.count - 1;
    for (std::size_t k = 1; k < n.count; ++k) {
        const std::uint32_t sub = tree_.kid(n, k);
        if (tree_.node(sub).kind == NodeKind::Colon) {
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
        literals = row.count == cols;
        for (std::size_t c = 0; c < row.count && literals; ++c) {
            const Node& e = tree_.node(tree_.kid(row, c));
            literals = e.kind == NodeKind::Number && !tree_.imaginary(e);
        }
    }
    if (literals) {
        const std::size_t rows = n.count;
        const Dims dims{rows, cols};
        budget_.reserve(checkedCount(dims, n.pos), n.pos, "the matrix");
        Value v = valueOf(newNumeric(hxDOUBLE_CLASS, dims, false, n.pos));
        double* out = v.array->real<double>();
        bool keep = false;
        for (std::size_t r = 0; r < rows; ++r) {
            const Node& row = tree_.node(tree_.kid(n, r));
            for (std::size_t c = 0; c < cols; ++c) {
                const Node& e = tree_.node(tree_.kid(row, c));
                out[r + c * rows] = tree_.value(e);
                keep = keep || tree_.literal(e) != nullptr;
            }
        }
        if (keep) {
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
    std::vector<Value> rows;
    std::vector<Pos> rowPos;
    for (std::size_t r = 0; r < n.count; ++r) {
        const Node& row = tree_.node(tree_.kid(n, r));
        std::vector<Value> parts;
        std::vector<Pos> partPos;
        for (std::size_t c = 0; c < row.count; ++c) {
            parts.push_back(eval(tree_.kid(row, c)));
            partPos.push_back(tree_.node(tree_.kid(row, c)).pos);
        }
        rows.push_back(concatenate(std::move(parts), 1, row.pos, budget_, &partPos));
        rowPos.push_back(row.pos);
    }
    if (rows.empty()) {
        budget_.reserve(0, n.pos, "the matrix");
        return valueOf(newNumeric(hxDOUBLE_CLASS, Dims{0, 0}, false, n.pos));
    }
    if (rows.size() == 1) return std::move(rows.front());
    return concatenate(std::move(rows), 0, n.pos, budget_, &rowPos);
}

Value Evaluator::cell(const Node& n) {
    // Entries nest, cells among them too: { } never concatenates. They go
    // straight into their slots; rows that differ are refused where the
    // first such row is read, so the cell is made only when they agree.
    const std::size_t cols = n.count == 0 ? 0 : tree_.node(tree_.kid(n, 0)).count;
    bool even = true;
    for (std::size_t r = 0; r < n.count; ++r) even = even && tree_.node(tree_.kid(n, r)).count == cols;
    const Dims dims{n.count, cols};
    ArrayPtr out = even ? newCell(dims, n.pos) : nullptr;
    for (std::size_t r = 0; r < n.count; ++r) {
        const Node& row = tree_.node(tree_.kid(n, r));
        if (row.count != cols)
            refuse(row.pos, "the rows of { } differ: row " + std::to_string(r + 1) + " has " +
                                std::to_string(row.count) + (row.count == 1 ? " entry" : " entries") + ", row 1 has " +
                                std::to_string(cols));
        for (std::size_t c = 0; c < row.count; ++c) {
            ArrayPtr entry = eval(tree_.kid(row, c)).array;
            if (out) out->setCell(r + c * n.count, std::move(entry));
        }
    }
    budget_.reserve(checkedCount(dims, n.pos), n.pos, "the cell array");
    return valueOf(std::move(out));
}

}  // namespace hxshell
