// Struct fields: reading s.f, setting s.f = v, and the field names the
// host takes. An empty slot reads as [].
#include "values/structs.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <stdexcept>

#include "values/assign.h"
#include "values/subscripts.h"

namespace hxshell {

namespace {

// Edit distance, for naming the field a user probably meant.
std::size_t distance(const std::string& a, const std::string& b) {
    // One row of the edit table is kept: after pass i, row[j] is the distance from the first i
    // characters of a to the first j of b. For "ab" against "b" the row goes {0, 1}, {1, 1}, {2,
    // 1}, so the distance is 1.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // The old row[j] is saved before it is overwritten, because the next column needs it
            // as its diagonal.
            const std::size_t above = row[j];
            // Letters that differ only in case cost nothing, so "Name" and "name" are at distance
            // 0. The casts keep tolower defined for bytes that are negative as char.
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                              std::tolower(static_cast<unsigned char>(b[j - 1]));
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

[[noreturn]] void refuseNotStruct(const Array& a, Pos pos, const std::string& what) {
    refuse(pos, what + " needs a struct, not a " + dimsText(a.dims()) + " " + excerpt(a.className()));
}

}  // namespace

void checkFieldName(const std::string& name, Pos pos) {
    // The first character must be a letter, so "x_1" passes and "_x" is refused.
    bool ok = !name.empty() && name.size() <= kMaxFieldName && std::isalpha(static_cast<unsigned char>(name[0]));
    for (char c : name) ok = ok && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
    if (!ok)
        refuse(pos, "'" + excerpt(name) + "' is not a field name: a letter, then letters, digits or underscores, at most " +
                        std::to_string(kMaxFieldName));
}

std::vector<std::string> fieldNamesOf(const Array& s) {
    std::vector<std::string> names;
    for (std::size_t f = 0; f < s.fieldCount(); ++f) names.push_back(s.fieldName(f));
    return names;
}

bool sameFields(const Array& a, const Array& b) {
    if (a.fieldCount() != b.fieldCount()) return false;
    // fieldIndex answers fieldCount() for a name it does not find. With equal counts and no
    // repeated names, finding each name of a in b is enough; the other direction need not be
    // tried.
    for (std::size_t f = 0; f < a.fieldCount(); ++f)
        if (b.fieldIndex(a.fieldName(f)) == b.fieldCount()) return false;
    return true;
}

std::string nearestField(const Array& s, const std::string& name) {
    std::string best;
    std::size_t bestDistance = 0;
    for (std::size_t f = 0; f < s.fieldCount(); ++f) {
        const std::size_t d = distance(name, s.fieldName(f));
        // The first field is taken whatever its distance, and the strict comparison keeps the
        // earlier field on a tie.
        if (best.empty() || d < bestDistance) {
            best = s.fieldName(f);
            bestDistance = d;
        }
    }
    return best;
}

std::size_t heldCount(const Array& a) { return a.heldElements(); }

ArrayPtr newStruct(const Dims& dims, std::vector<std::string> fields, Pos pos) {
    // Both handlers are empty on purpose of flow: control falls to the refusal below, which does
    // not return. Other exceptions pass through to the caller.
    try {
        return Array::structArray(dims, std::move(fields));
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    refuse(pos, "not enough memory for a " + dimsText(dims) + " struct array");
}

void addField(ArrayPtr& s, const std::string& name, Pos pos, Budget& budget) {
    std::vector<std::string> names = fieldNamesOf(*s);
    // The new name goes last, so the old fields keep their indexes and the new one gets the old
    // field count as its index; assignField relies on this.
    names.push_back(name);
    // Counting and allocating come before the first takeField, so a refusal from either leaves s
    // whole.
    budget.reserve(s->numberOfElements(), pos, "the struct array");
    ArrayPtr grown = newStruct(s->dims(), std::move(names), pos);
    const std::size_t fields = s->fieldCount();
    // Entries are moved, not copied, which empties s as the loop goes. The last field of grown is
    // not touched and stays an empty slot.
    for (std::size_t i = 0; i < s->numberOfElements(); ++i)
        for (std::size_t f = 0; f < fields; ++f) grown->setField(i, f, s->takeField(i, f));
    // The class name has to be read here, while s still refers to the old object.
    if (s->storedClassId() == hxOBJECT_CLASS) grown = Array::object(s->className(), std::move(grown));
    s = std::move(grown);
}

bool isStruct(const Array& a) { return a.classId() == hxSTRUCT_CLASS; }

Value fieldOf(const Array& s, const std::string& field, Pos pos, Budget& budget) {
    if (!isStruct(s)) refuseNotStruct(s, pos, "." + field);
    if (s.numberOfElements() != 1)
        refuse(pos, "." + field + " of a " + dimsText(s.dims()) +
                        " struct array would be several values; pick one element first, as s(k)." + field);
    const std::size_t f = s.fieldIndex(field);
    if (f == s.fieldCount()) {
        const std::string nearest = nearestField(s, field);
        refuse(pos, "there is no field '" + excerpt(field) + "'" +
                        (nearest.empty() ? "; the struct has no fields" : "; the nearest is '" + nearest + "'"));
    }
    const Array* e = s.fieldEntry(0, f);
    if (e == nullptr) {
        budget.reserve(0, pos, "the field");
        return valueOf(newNumeric(hxDOUBLE_CLASS, Dims{0, 0}, false, pos));
    }
    budget.reserve(e->numberOfElements(), pos, "the field");
    return valueOf(e->share());
}

void assignField(ArrayPtr& target, const std::string& field, Value rhs, Pos pos, Budget& budget) {
    // The name is checked before target is touched, so a bad name does not turn [] into a struct.
    checkFieldName(field, pos);
    // A null target or [] becomes a single struct without fields, which then gets its first field
    // below. Other empty arrays, such as a 0-by-3 double, are not replaced and are refused as
    // non-structs.
    if (!target || isEmptyMatrix(*target)) {
        budget.reserve(1, pos, "the struct");
        target = newStruct(Dims{1, 1}, {}, pos);
    }
    if (!isStruct(*target)) refuseNotStruct(*target, pos, "." + field + " = ...");
    if (target->numberOfElements() != 1)
        refuse(pos, "." + field + " = ... sets a field of one struct, and this is a " + dimsText(target->dims()) +
                        " struct array; set one element's, as s(k)." + field + " = ...");
    // For a missing field f is the old field count, which is the index addField gives the new one,
    // so no second lookup is needed.
    std::size_t f = target->fieldIndex(field);
    if (f == target->fieldCount()) addField(target, field, pos, budget);
    // Only the array is stored; any literals in exactReal and exactImag are dropped with rhs.
    target->setField(0, f, std::move(rhs.array));
}

}  // namespace hxshell
