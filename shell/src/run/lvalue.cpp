// Assignment into parts: a target chain such as s.a(2).b{3} over a
// variable, walked from the variable out. Each level reads its part (or
// none, when absent), assigns into it and writes it back; the variable
// itself is changed in place, so x(i) = v costs no copy of x.
#include <algorithm>
#include <utility>

#include "run/evaluator.h"
#include "run/input_parser.h"
#include "run/machine.h"
#include "values/assign.h"
#include "values/structs.h"

namespace hxshell {

namespace {

// What `end` counts in when the part does not exist yet.
const Array& nothing() {
    // One shared instance lives for the whole run, so the returned reference stays valid after the
    // call. It stands in for a part that is null, and must not be modified through any alias.
    static const ArrayPtr empty = standin::empty();
    return *empty;
}

// A whole number from 1 to limit, as a real double scalar subscript holds it.
bool positionIn(const Value& sub, std::size_t limit, std::size_t* out) {
    // A subscript may carry no array at all; it is declined here, before anything reads its class
    // or size.
    const Array* a = sub.array.get();
    if (a == nullptr || a->storedClassId() != hxDOUBLE_CLASS || a->numberOfElements() != 1 || a->isComplex() ||
        a->isSparse())
        return false;
    // The cast is there because real<double>() is called on a non-const Array; the data is just
    // read.
    const double x = const_cast<Array&>(*a).real<double>()[0];
    // Written as !(x >= 1) so that NaN fails too. The range tests come before the conversion to
    // size_t, which is undefined for a double too large for it. 2.5 converts to 2, differs, and is
    // declined; a limit of 0 declines everything.
    if (!(x >= 1) || x > static_cast<double>(limit) || x != static_cast<double>(static_cast<std::size_t>(x)))
        return false;
    *out = static_cast<std::size_t>(x) - 1;
    // The position handed back is 0-based: a subscript of 3 gives 2.
    return true;
}

// The one element x(i) or x(i, j) picks, when the subscripts are whole
// numbers within x.
bool onePosition(const Array& x, const std::vector<Value>& subs, std::size_t* at) {
    const Dims d = x.dims();
    if (subs.size() == 1) return positionIn(subs[0], x.numberOfElements(), at);
    if (subs.size() != 2 || d.size() != 2) return false;
    std::size_t i = 0, j = 0;
    if (!positionIn(subs[0], d[0], &i) || !positionIn(subs[1], d[1], &j)) return false;
    *at = i + j * d[0];
    return true;
}

// x(i) = v and x(i, j) = v of a real double scalar into a real double
// matrix, inside it: stored at once, as the general rule would store it.
bool storeInPlace(ArrayPtr& target, const std::vector<Value>& subs, const Value& rhs) {
    const Array& x = *std::as_const(target);
    const Array* v = rhs.array.get();
    std::size_t at = 0;
    if (v == nullptr || x.storedClassId() != hxDOUBLE_CLASS || x.isComplex() || x.isSparse() ||
        v->storedClassId() != hxDOUBLE_CLASS || v->numberOfElements() != 1 || v->isComplex() || v->isSparse() ||
        !rhs.exactReal.empty() || !onePosition(x, subs, &at))
        return false;
    target->real<double>()[at] = v->real<double>()[0];
    return true;
}

// True when the expression at node reads the variable name.
bool readsName(const Tree& tree, std::uint32_t node, const std::string& name) {
    const Node& n = tree.node(node);
    if (n.kind == NodeKind::Name) return tree.text(n) == name;
    if (n.kind == NodeKind::Number || n.kind == NodeKind::Text || n.kind == NodeKind::Handle) return false;
    for (std::size_t k = 0; k < n.count; ++k) {
        if (n.kind == NodeKind::Field && k == 1) break;  // the field's name is no variable
        if (readsName(tree, tree.kid(n, k), name)) return true;
    }
    return false;
}

// Lets a caller tell an absent field, whose part is then left null, from one that can be read with
// fieldOf.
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
    if (ArrayPtr* slot = m_.variableSlot(name)) {
        if (tree_.node(chain.back()).kind == NodeKind::Field && !m_.handleObjects().none()) {
            // p.KeepUnmatched = true (or c{1}.KeepUnmatched) changes the one
            // parser every name of it sees, and no variable.
            Value held;
            const Array* base = slot->get();
            if (chain.size() > 1) {
                try {
                    base = &peek(tree_.kid(tree_.node(chain.back()), 0), held);
                } catch (const Refusal&) {
                    base = nullptr;  // a part not there yet: an ordinary assignment makes it
                }
            }
            if (base != nullptr && m_.handleObjects().parser(*base) != nullptr) {
                setParserProperty(m_, *base, fieldName(tree_.node(chain.back())), rhs, pos);
                return name;
            }
        }
        // Storage the variable shares is copied by the write, once: that
        // copy is counted as it is made. Unshared storage changes in place.
        // A part may be lent out of its container while it is written, unless
        // a subscript below it reads the variable and would find it missing.
        lendParts_ = true;
        for (std::uint32_t node : chain) {
            const Node& op = tree_.node(node);
            if (op.kind == NodeKind::Field) continue;
            for (std::size_t k = 1; k < op.count; ++k)
                if (readsName(tree_, tree_.kid(op, k), name)) lendParts_ = false;
        }
        const std::size_t before = Machine::elementsOf(slot->get());
        ArrayPtr shared;  // alive until it is counted out, whoever else lets it go
        if (slot->isShared()) {
            budget_.spend(std::as_const(*slot)->numberOfElements(), pos);
            shared = *slot;
        }
        try {
            assignInto(*slot, chain, 0, std::move(rhs), deletes);
        } catch (...) {
            m_.changedVariable(shared.get(), before, slot->get(), pos);
            throw;
        }
        m_.changedVariable(shared.get(), before, slot->get(), pos);
        return name;
    }
    lendParts_ = false;
    ArrayPtr fresh;
    assignInto(fresh, chain, 0, std::move(rhs), deletes);
    m_.setVariable(name, std::move(fresh), pos);
    return name;
}

// ---- list targets: [s.a] = deal(...), [c{:}] = deal(...) ---------------

namespace {

Value indexValue(std::size_t k, Pos pos, Budget& budget) { return numberValue(static_cast<double>(k + 1), pos, budget); }

}  // namespace

std::vector<std::size_t> Evaluator::listTarget(std::uint32_t target) {
    const Node& n = tree_.node(target);
    std::vector<std::size_t> picked;
    const bool field = n.kind == NodeKind::Field || n.kind == NodeKind::DynField;
    if ((!field && n.kind != NodeKind::CellIndex) || tree_.node(tree_.kid(n, 0)).kind != NodeKind::Name) return picked;
    const ArrayPtr* slot = m_.variable(tree_.text(tree_.node(tree_.kid(n, 0))));
    if (slot == nullptr) return picked;
    const Array& v = **slot;
    if (field) {
        if (isStruct(v) && v.numberOfElements() != 1 && m_.handleObjects().parser(v) == nullptr)
            for (std::size_t i = 0; i < v.numberOfElements(); ++i) picked.push_back(i);
        return picked;
    }
    if (v.storedClassId() != hxCELL_CLASS) return picked;
    // Only subscripts that may pick several entries are looked at, so that
    // c{k} = f(x) in a loop costs no more than before, and runs f once.
    bool several = false;
    for (std::size_t k = 1; k < n.count && !several; ++k) {
        const Node& sub = tree_.node(tree_.kid(n, k));
        if (sub.kind == NodeKind::Colon || sub.kind == NodeKind::Range || sub.kind == NodeKind::Matrix) several = true;
        if (sub.kind == NodeKind::Name)
            if (const ArrayPtr* index = m_.variable(tree_.text(sub))) several = (*index)->numberOfElements() != 1;
    }
    if (!several) return picked;
    // The positions c{subs} picks: the same subscripts over 1..numel(c).
    Budget scratch(budget_.maxElements());
    scratch.reserve(v.numberOfElements(), n.pos, "the positions");
    ArrayPtr positions = newNumeric(hxDOUBLE_CLASS, v.dims(), false, n.pos);
    for (std::size_t i = 0; i < v.numberOfElements(); ++i) positions->real<double>()[i] = static_cast<double>(i + 1);
    Value at;
    try {
        at = indexArray(*positions, subscripts(n, v), subscriptPositions(n), n.pos, scratch);
    } catch (const Refusal&) {
        return picked;  // a position past the end: c{end + 1} = v grows c as an ordinary assignment
    }
    if (at.array->numberOfElements() == 1) return picked;  // one entry: an ordinary assignment
    for (std::size_t i = 0; i < at.array->numberOfElements(); ++i)
        picked.push_back(static_cast<std::size_t>(at.array->real<double>()[i]) - 1);
    return picked;
}

void Evaluator::assignList(std::uint32_t target, const std::vector<std::size_t>& picked, std::vector<Value>& values,
                           std::size_t first) {
    const Node& n = tree_.node(target);
    ArrayPtr& slot = *m_.variableSlot(tree_.text(tree_.node(tree_.kid(n, 0))));
    const std::size_t before = Machine::elementsOf(slot.get());
    ArrayPtr shared;  // alive until it is counted out, as in assign
    if (slot.isShared()) {
        budget_.spend(std::as_const(slot)->numberOfElements(), n.pos);
        shared = slot;
    }
    const bool field = n.kind == NodeKind::Field || n.kind == NodeKind::DynField;
    const std::string f = field ? fieldName(n) : std::string();
    try {
        for (std::size_t k = 0; k < picked.size(); ++k) {
            std::vector<Value> subs;
            subs.push_back(indexValue(picked[k], n.pos, budget_));
            if (field)
                assignElementField(slot, subs, {n.pos}, f, std::move(values[first + k]), n.pos, budget_);
            else
                assignBrace(slot, subs, {n.pos}, std::move(values[first + k]), n.pos, budget_);
        }
    } catch (...) {
        m_.changedVariable(shared.get(), before, slot.get(), n.pos);
        throw;
    }
    m_.changedVariable(shared.get(), before, slot.get(), n.pos);
}

void Evaluator::assignIntoPart(ArrayPtr& part, const std::vector<std::uint32_t>& chain, std::size_t k, Value rhs,
                               bool deletes, Pos pos) {
    // A part that another holder shares is copied by the write: counted now.
    if (part.isShared()) budget_.spend(std::as_const(part)->numberOfElements(), pos);
    assignInto(part, chain, k, std::move(rhs), deletes);
}

void Evaluator::assignInto(ArrayPtr& part, const std::vector<std::uint32_t>& chain, std::size_t k, Value rhs,
                           bool deletes) {
    const Node& op = tree_.node(chain[k]);
    const bool last = k + 1 == chain.size();
    std::vector<Value> subs;
    std::vector<Pos> subPos;
    if (op.kind == NodeKind::Index || op.kind == NodeKind::CellIndex) {
        subs = subscripts(op, part ? *part : nothing());
        subPos = subscriptPositions(op);
    }
    switch (op.kind) {
        case NodeKind::Field:
        case NodeKind::DynField: {
            const std::string f = fieldName(op);
            if (last) {
                assignField(part, f, std::move(rhs), op.pos, budget_);
                return;
            }
            const Array* s = part.get();
            if (lendParts_ && s != nullptr && !part.isShared() && isStruct(*s) && s->numberOfElements() == 1 &&
                s->fieldIndex(f) != s->fieldCount() && s->fieldEntry(0, s->fieldIndex(f)) != nullptr) {
                // An unshared struct lends its field, so s.f(i) = v writes in place.
                const std::size_t at = s->fieldIndex(f);
                ArrayPtr child = part->takeField(0, at);
                try {
                    assignIntoPart(child, chain, k + 1, std::move(rhs), deletes, op.pos);
                } catch (...) {
                    part->setField(0, at, std::move(child));
                    throw;
                }
                part->setField(0, at, std::move(child));
                return;
            }
            ArrayPtr child;
            if (s != nullptr && isStruct(*s) && s->numberOfElements() == 1 && hasField(*s, f))
                child = fieldOf(*s, f, op.pos, budget_).array;
            assignIntoPart(child, chain, k + 1, std::move(rhs), deletes, op.pos);
            assignField(part, f, valueOf(std::move(child)), op.pos, budget_);
            return;
        }
        case NodeKind::Index: {
            if (last) {
                if (deletes)
                    deleteParen(part, subs, subPos, op.pos, budget_);
                else if (!part || !storeInPlace(part, subs, rhs))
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
                    assignIntoPart(field, chain, k + 2, std::move(rhs), deletes, op.pos);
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
            assignIntoPart(child, chain, k + 1, std::move(rhs), deletes, op.pos);
            assignParen(part, subs, subPos, valueOf(std::move(child)), op.pos, budget_);
            return;
        }
        case NodeKind::CellIndex: {
            if (last) {
                assignBrace(part, subs, subPos, std::move(rhs), op.pos, budget_);
                return;
            }
            const Array* c = part.get();
            std::size_t at = 0;
            if (lendParts_ && c != nullptr && !part.isShared() && c->storedClassId() == hxCELL_CLASS && onePosition(*c, subs, &at) &&
                c->cellEntry(at) != nullptr) {
                // An unshared cell lends its entry, so c{i}(j) = v writes in place.
                ArrayPtr child = part->takeCell(at);
                try {
                    assignIntoPart(child, chain, k + 1, std::move(rhs), deletes, op.pos);
                } catch (...) {
                    part->setCell(at, std::move(child));
                    throw;
                }
                part->setCell(at, std::move(child));
                return;
            }
            ArrayPtr child;
            if (c != nullptr && c->storedClassId() == hxCELL_CLASS) {
                try {
                    const Value picked = indexArray(*c, subs, subPos, op.pos, budget_);
                    if (picked.array->numberOfElements() == 1 && picked.array->cellEntry(0) != nullptr)
                        child = picked.array->cellEntry(0)->share();
                } catch (const Refusal&) {
                    child = nullptr;
                }
            }
            assignIntoPart(child, chain, k + 1, std::move(rhs), deletes, op.pos);
            assignBrace(part, subs, subPos, valueOf(std::move(child)), op.pos, budget_);
            return;
        }
        default: refuse(op.pos, "only a variable or a part of one can be assigned to");
    }
}

}  // namespace hxshell
