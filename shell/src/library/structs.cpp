// The functions of one family, struct fields: isfield, fieldnames and
// rmfield. (isstruct is with the other class tests.)
#include <algorithm>
#include <utility>

#include "library/functions.h"
#include "values/assign.h"
#include "values/structs.h"

namespace hxshell {

namespace {

// A 1-by-n char passes, and so does a 2-D char with no elements, so '' counts as a text whether it
// is 0-by-0 or 1-by-0. A char of several rows, 2-by-3 say, does not.
bool isTextRow(const Array& a) {
    return a.storedClassId() == hxCHAR_CLASS && a.dims().size() == 2 && (a.dims()[0] == 1 || a.numberOfElements() == 0);
}

// The empty array is answered before its data is touched. The length comes from the element count,
// so a zero byte inside a name does not cut it short.
std::string textIn(const Array& a) {
    return a.numberOfElements() == 0 ? "" : std::string(const_cast<Array&>(a).real<char>(), a.numberOfElements());
}

void requireStruct(const FunctionCall& c) {
    const Array& s = *std::as_const(c.args[0].array);
    if (!isStruct(s))
        refuse(c.argPos[0], c.name + "(...) takes a struct, not a " + dimsText(s.dims()) + " " + excerpt(s.className()));
}

// isfield(S, NAME) or isfield(S, {NAMES}): true where S has the field; a
// name that is not a text is no field, and anything but a struct has none.
void callIsfield(FunctionCall& c) {
    const Array& s = *std::as_const(c.args[0].array);
    const Array& n = *std::as_const(c.args[1].array);
    const bool list = n.storedClassId() == hxCELL_CLASS;
    // The answer takes the shape of the cell, so a 2-by-3 cell of names gives a 2-by-3 logical and
    // an empty cell an empty one.
    const Dims dims = list ? n.dims() : Dims{1, 1};
    const std::size_t count = list ? n.numberOfElements() : 1;
    c.budget.reserve(count, c.pos, "isfield(...)");
    Value out = valueOf(newLogical(dims, c.pos));
    for (std::size_t i = 0; i < count; ++i) {
        const Array* e = list ? n.cellEntry(i) : &n;
        // The order of the tests matters: e may be null, and isTextRow dereferences it. fieldIndex
        // answers fieldCount() for a name it does not find.
        const bool has = isStruct(s) && e != nullptr && isTextRow(*e) && s.fieldIndex(textIn(*e)) != s.fieldCount();
        out.array->real<hxLogical>()[i] = has ? 1 : 0;
    }
    c.out.push_back(std::move(out));
}

// fieldnames(S): the names, in their order, as a column cell.
void callFieldnames(FunctionCall& c) {
    requireStruct(c);
    const Array& s = *std::as_const(c.args[0].array);
    const std::size_t n = s.fieldCount();
    c.budget.reserve(n, c.pos, "fieldnames(...)");
    // The characters of the names are counted besides the n cells, before anything is built: for
    // the fields a and bc, 2 cells and then 3 characters.
    for (std::size_t f = 0; f < n; ++f) c.budget.spend(s.fieldName(f).size(), c.pos);
    Value out = valueOf(newCell(Dims{n, 1}, c.pos));
    for (std::size_t f = 0; f < n; ++f) out.array->setCell(f, standin::text(s.fieldName(f)));
    c.out.push_back(std::move(out));
}

// rmfield(S, NAME) or rmfield(S, {NAMES}): S without those fields; each
// must be there.
void callRmfield(FunctionCall& c) {
    requireStruct(c);
    Array& s = *c.editArgs[0].array;
    const Array& n = *std::as_const(c.args[1].array);
    std::vector<std::string> gone;
    const bool list = n.storedClassId() == hxCELL_CLASS;
    // All names are checked here before the first takeField below, so a refusal leaves every field
    // of s in place. A name given twice passes, since the lookup is in s, which has not changed
    // yet.
    for (std::size_t i = 0; i < (list ? n.numberOfElements() : 1); ++i) {
        const Array* e = list ? n.cellEntry(i) : &n;
        if (e == nullptr || !isTextRow(*e))
            refuse(c.argPos[1], "rmfield(...) takes a field name or a cell array of them");
        gone.push_back(textIn(*e));
        if (s.fieldIndex(gone.back()) == s.fieldCount()) {
            const std::string nearest = nearestField(s, gone.back());
            refuse(c.argPos[1], "rmfield(...): there is no field '" + excerpt(gone.back()) + "'" +
                                    (nearest.empty() ? "" : "; the nearest is '" + nearest + "'"));
        }
    }
    // kept and from run in parallel: without b, the fields a, b, c give kept {a, c} and from {0,
    // 2}, so field 1 of the result comes from field 2 of s. The copying loop counts by from
    // because kept has been moved away by then.
    std::vector<std::string> kept;
    std::vector<std::size_t> from;
    for (std::size_t f = 0; f < s.fieldCount(); ++f)
        if (std::find(gone.begin(), gone.end(), s.fieldName(f)) == gone.end()) {
            kept.push_back(s.fieldName(f));
            from.push_back(f);
        }
    c.budget.reserve(s.numberOfElements(), c.pos, "rmfield(...)");
    ArrayPtr out = newStruct(s.dims(), std::move(kept), c.pos);
    for (std::size_t i = 0; i < s.numberOfElements(); ++i)
        for (std::size_t f = 0; f < from.size(); ++f) out->setField(i, f, s.takeField(i, from[f]));
    // newStruct is given no class name, so for an object the result is wrapped again under the
    // class name of s.
    if (s.storedClassId() == hxOBJECT_CLASS) out = Array::object(s.className(), std::move(out));
    c.out.push_back(valueOf(std::move(out)));
}

// The functions index args without looking at its size, so they rely on the least counts given
// here: callRmfield and callIsfield both read args[1].
const FunctionEntry kStructs[] = {
    {"isfield",    2, 2, 1, "a struct and a field name or a cell of them", callIsfield},
    {"fieldnames", 1, 1, 1, "one struct",                                  callFieldnames},
    {"rmfield",    2, 2, 1, "a struct and a field name or a cell of them", callRmfield},
};

}  // namespace

const FunctionTable kStructFunctions{kStructs, sizeof kStructs / sizeof kStructs[0]};

}  // namespace hxshell
