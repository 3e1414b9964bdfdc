// Assignment into parts: a target chain such as s.a(2).b{3} over a
// variable, walked from the variable out. Each level reads its part (or
// none, when absent), assigns into it and writes it back; the variable
// itself is changed in place, so x(i) = v costs no copy of x.
#include <algorithm>
#include <utility>

#include "run/evaluator.h"
#include "run/machine.h"
#include "values/assign.h"
#include "values/structs.h"

namespace hxshell {

namespace {

// What `end` counts in when the part does not exist yet.
const Array& nothing() {
    static const ArrayPtr empty = standin::empty();
    return *empty;
}

bool hasField(const Array& s, const std::string& name) {
    const std::vector<std::string> fields = fieldNamesOf(s);
    return std::find(fields.begin(), fields.end(), name) != fields.end();
}

}  // namespace

const std::string& Evaluator::assign(std::uint32_t target, Value rhs, bool deletes) {
    std::vector<std::uint32_t> chain;
    std::uint32_t at = target;
    while (tree_.node(at).kind != NodeKind::Name) {
        chain.push_back(at);
        at = tree_.kid(tree_.node(at), 0);
    }
    std::reverse(chain.begin(), chain.end());
    const std::string& name = tree_.text(tree_.node(at));
    const Pos pos = tree_.node(target).pos;
    if (chain.empty()) {
        m_.setVariable(name, std::move(rhs.array), pos);
        return name;
    }
    if (ArrayPtr* slot = m_.variable(name)) {
        const std::size_t before = Machine::elementsOf(slot->get());
        assignInto(*slot, chain, 0, std::move(rhs), deletes);
        m_.changedVariable(name, before, pos);
        return name;
    }
    ArrayPtr fresh;
    assignInto(fresh, chain, 0, std::move(rhs), deletes);
    m_.setVariable(name, std::move(fresh), pos);
    return name;
}

void Evaluator::assignInto(ArrayPtr& part, const std::vector<std::uint32_t>& chain, std::size_t k, Value rhs,
                           bool deletes) {
    const Node& op = tree_.node(chain[k]);
    const bool last = k + 1 == chain.size();
    switch (op.kind) {
        case NodeKind::Field:
        case NodeKind::DynField: {
            const std::string f = fieldName(op);
            if (last) {
                assignField(part, f, std::move(rhs), op.pos, budget_);
                return;
            }
            ArrayPtr child;
            if (part && isStruct(*part) && part->numberOfElements() == 1 && hasField(*part, f))
                child = fieldOf(*part, f, op.pos, budget_).array;
            assignInto(child, chain, k + 1, std::move(rhs), deletes);
            assignField(part, f, valueOf(std::move(child)), op.pos, budget_);
            return;
        }
        case NodeKind::Index: {
            const std::vector<Value> subs = subscripts(op, part ? *part : nothing());
            const std::vector<Pos> subPos = subscriptPositions(op);
            if (last) {
                if (deletes)
                    deleteParen(part, subs, subPos, op.pos, budget_);
                else
                    assignParen(part, subs, subPos, rhs, op.pos, budget_);
                return;
            }
            const Node& next = tree_.node(chain[k + 1]);
            if ((next.kind == NodeKind::Field || next.kind == NodeKind::DynField) && (!part || isStruct(*part))) {
                // s(k).f = v: one element's field, growing s as needed.
                const std::string f = fieldName(next);
                ArrayPtr field;
                if (k + 2 < chain.size()) {
                    if (part) {
                        try {
                            const Value element = indexArray(*part, subs, subPos, op.pos, budget_);
                            if (element.array->numberOfElements() == 1 && hasField(*element.array, f))
                                field = fieldOf(*element.array, f, next.pos, budget_).array;
                        } catch (const Refusal&) {
                            field = nullptr;
                        }
                    }
                    assignInto(field, chain, k + 2, std::move(rhs), deletes);
                } else {
                    field = std::move(rhs.array);
                }
                assignElementField(part, subs, subPos, f, valueOf(std::move(field)), next.pos, budget_);
                return;
            }
            ArrayPtr child;
            if (part) {
                // A part past the end does not exist yet: it is made.
                try {
                    child = indexArray(*part, subs, subPos, op.pos, budget_).array;
                } catch (const Refusal&) {
                    child = nullptr;
                }
            }
            assignInto(child, chain, k + 1, std::move(rhs), deletes);
            assignParen(part, subs, subPos, valueOf(std::move(child)), op.pos, budget_);
            return;
        }
        case NodeKind::CellIndex: {
            const std::vector<Value> subs = subscripts(op, part ? *part : nothing());
            const std::vector<Pos> subPos = subscriptPositions(op);
            if (last) {
                assignBrace(part, subs, subPos, std::move(rhs), op.pos, budget_);
                return;
            }
            ArrayPtr child;
            if (part && part->storedClassId() == hxCELL_CLASS) {
                try {
                    Value picked = indexArray(*part, subs, subPos, op.pos, budget_);
                    if (picked.array->numberOfElements() == 1 && picked.array->cellEntry(0) != nullptr)
                        child = picked.array->cellEntry(0)->clone();
                } catch (const Refusal&) {
                    child = nullptr;
                }
            }
            assignInto(child, chain, k + 1, std::move(rhs), deletes);
            assignBrace(part, subs, subPos, valueOf(std::move(child)), op.pos, budget_);
            return;
        }
        default: refuse(op.pos, "only a variable or a part of one can be assigned to");
    }
}

}  // namespace hxshell
