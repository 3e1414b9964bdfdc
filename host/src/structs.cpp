// The stand-in host's struct fields: one slot per element and field, held
// like a cell's entries.
#include <stdexcept>

#include "record.h"

namespace standin {

namespace {

using Record = Array::Record;

Array** fieldSlot(const Record& r, std::size_t i, std::size_t f) {
    Array** slots = r.resolved == hxSTRUCT_CLASS ? r.slots() : nullptr;
    // Each index is checked on its own: with 3 fields, i = 0 and f = 3 would otherwise reach slot
    // 3, which is element 1's field 0.
    if (slots == nullptr || i >= r.count() || f >= r.fieldCount())
        throw std::out_of_range("field beyond the struct array");
    return slots + i * r.fieldCount() + f;
}

}  // namespace

std::size_t Array::fieldCount() const { return Record::of(*this).fieldCount(); }

const std::string& Array::fieldName(std::size_t f) const {
    const Record& r = Record::of(*this);
    if (f >= r.fieldCount()) throw std::out_of_range("field beyond the struct array");
    return r.extra->fieldNames[f];
}

std::size_t Array::fieldIndex(const std::string& name) const {
    const Record& r = Record::of(*this);
    for (std::size_t f = 0; f < r.fieldCount(); ++f)
        if (r.extra->fieldNames[f] == name) return f;
    // No match gives the field count, one past the last index, which fieldName and fieldSlot
    // reject with out_of_range.
    return r.fieldCount();
}

const Array* Array::fieldEntry(std::size_t i, std::size_t f) const { return *fieldSlot(Record::of(*this), i, f); }

void Array::setField(std::size_t i, std::size_t f, ArrayPtr entry) {
    Record& r = Record::of(*this);
    Array** slot = fieldSlot(r, i, f);
    dropHeld(r, *slot);
    // Holds the former entry until return, so it is let go only after the slot has its
    // replacement.
    ArrayPtr old = adopt(*slot);
    addHeld(r, entry.get());
    *slot = entry.p_;
    // The slot has taken over this hold; left set, the pointer would release it on return.
    entry.p_ = nullptr;
}

ArrayPtr Array::takeField(std::size_t i, std::size_t f) {
    Record& r = Record::of(*this);
    Array** slot = fieldSlot(r, i, f);
    dropHeld(r, *slot);
    ArrayPtr entry = adopt(*slot);
    *slot = nullptr;
    // The slot's hold passes to the caller, and fieldEntry answers null here until setField fills
    // it again.
    return entry;
}

}  // namespace standin
