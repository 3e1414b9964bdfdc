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

// A whole number from 1 to limit, as a real double scalar subscript holds it.
bool positionIn(const Value& sub, std::size_t limit, std::size_t* out) {
    const Array* a = sub.array.get();
    if (a == nullptr || a->storedClassId() != hxDOUBLE_CLASS || a->numberOfElements() != 1 || a->isComplex() ||
        a->isSparse())
        return false;
    const double x = const_cast<Array&>(*a).real<double>()[0];
    if (!(x >= 1) || x > static_cast<double>(limit) || x != static_cast<double>(static_cast<std::size_t>(x)))
        return false;
    *out = static_cast<std::size_t>(x) - 1;
    return true;
}

// x(i) = v and x(i, j) = v of a real double scalar into a real double
// matrix, inside it: stored at once, as the general rule would store it.
bool storeInPlace(Array& x, const std::vector<Value>& subs, const Value& rhs) {
    const Array* v = rhs.array.get();
    if (v == nullptr || x.storedClassId() != hxDOUBLE_CLASS || x.isComplex() || x.isSparse() ||
        v->storedClassId() != hxDOUBLE_CLASS || v->numberOfElements() != 1 || v->isComplex() || v->isSparse() ||
        !rhs.exactReal.empty())
        return false;
    const Dims d = x.dims();
    std::size_t at = 0;
    if (subs.size() == 1) {
        if (!positionIn(subs[0], x.numberOfElements(), &at)) return false;
    } else if (subs.size() == 2 && d.size() == 2) {
        std::size_t i = 0, j = 0;
        if (!positionIn(subs[0], d[0], &i) || !positionIn(subs[1], d[1], &j)) return false;
        at = i + j * d[0];
    } else {
        return false;
    }
    x.real<double>()[at] = const_cast<Array&>(*v).real<double>()[0];
    return true;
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
        const NodeKind k = tree_.node(at).kind;
        // Anything else (a ~ among them) has no part to walk down.
        if (k != NodeKind::Index && k != NodeKind::CellIndex && k != NodeKind::Field && k != NodeKind::DynField)
            refuse(tree_.node(at).pos, "only a variable or a part of one can be assigned to");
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
        const hxClassID c = (*slot)->classId();
        if (c != hxCELL_CLASS && c != hxSTRUCT_CLASS) {
            const std::size_t before = (*slot)->numberOfElements();
            assignInto(*slot, chain, 0, std::move(rhs), deletes);
            m_.changedVariable(before, (*slot)->numberOfElements(), pos);
            return name;
        }
        // A container is counted again only where it changed: c{i} = v in a
        // loop must not walk all of c.
        Region region;
        assignInto(*slot, chain, 0, std::move(rhs), deletes, &region);
        const std::size_t after = region.whole ? Machine::elementsOf(slot->get()) : regionCount(**slot, region);
        m_.changedVariable(region.count, after, pos);
        return name;
    }
    ArrayPtr fresh;
    assignInto(fresh, chain, 0, std::move(rhs), deletes);
    m_.setVariable(name, std::move(fresh), pos);
    return name;
}

std::size_t Evaluator::regionCount(const Array& v, Region& r) {
    std::size_t n = v.numberOfElements();
    if (r.kind == NodeKind::Field || r.kind == NodeKind::DynField) {
        if (!isStruct(v) || v.numberOfElements() != 1) {
            r.whole = true;
        } else if (hasField(v, r.field)) {
            Budget scratch(budget_.maxElements());
            n += heldCount(*fieldOf(v, r.field, Pos{}, scratch).array);
        }
        return n;
    }
    // x(end+1) = v: a position past the end, without the cost of failing to pick it.
    if (r.subs.size() == 1 && r.subs[0].array && r.subs[0].array->storedClassId() == hxDOUBLE_CLASS &&
        r.subs[0].array->numberOfElements() == 1 && !r.subs[0].array->isComplex() &&
        r.subs[0].array->real<double>()[0] > static_cast<double>(n))
        return n;
    try {
        Budget scratch(budget_.maxElements());
        const Value picked = indexArray(v, r.subs, r.subPos, Pos{}, scratch);
        return n + heldCount(*picked.array) - picked.array->numberOfElements();
    } catch (const Refusal&) {
    }
    // One position past the end holds nothing yet; anything else is counted whole.
    for (const Value& sub : r.subs)
        if (!sub.array || sub.array->numberOfElements() != 1 || sub.array->classId() == hxLOGICAL_CLASS) r.whole = true;
    return n;
}

void Evaluator::assignInto(ArrayPtr& part, const std::vector<std::uint32_t>& chain, std::size_t k, Value rhs,
                           bool deletes, Region* region) {
    const Node& op = tree_.node(chain[k]);
    const bool last = k + 1 == chain.size();
    std::vector<Value> subs;
    std::vector<Pos> subPos;
    if (op.kind == NodeKind::Index || op.kind == NodeKind::CellIndex) {
        subs = subscripts(op, part ? *part : nothing());
        subPos = subscriptPositions(op);
    }
    if (region != nullptr) {
        region->kind = op.kind;
        if (op.kind == NodeKind::Field || op.kind == NodeKind::DynField) region->field = fieldName(op);
        for (const Value& sub : subs) region->subs.push_back(sub.array ? valueOf(sub.array->clone()) : Value{});
        region->subPos = subPos;
        region->whole = deletes;
        if (!region->whole) region->count = regionCount(*part, *region);
        if (region->whole) region->count = Machine::elementsOf(part.get());
    }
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
            if (last) {
                if (deletes)
                    deleteParen(part, subs, subPos, op.pos, budget_);
                else if (!part || !storeInPlace(*part, subs, rhs))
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
