// The stand-in host's array record, private to the host library.
#pragma once

#include <cstdint>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "standin/array.h"

// What an hxArray* points at: the opaque face, first in the record, so the
// two are pointer-interconvertible.
struct hxArrayHostRecord {
    hxArray_tag face;
    hxArrayHostRecord() : face() {}
};

namespace standin {

// What few arrays need, behind one pointer: more than two sizes, a count
// past 32 bits, compressed-column indices, an object's class name, a
// struct's field names.
struct ArrayExtra {
    Dims dims;              // more than two sizes
    std::size_t count = 0;  // the element count, when LongCount
    std::vector<std::size_t> rowIndex;  // sparse only
    std::vector<std::size_t> colStart;  // sparse only
    std::string className;              // objects only
    std::vector<std::string> fieldNames;  // structs only, in their order
    // Bytes of blocks (or slots) allocated behind the record when growth
    // left spare room there; 0 when they are just what the elements need.
    std::size_t room = 0;
};

// Lives at the start of its Array; the element blocks (real, then
// imaginary) or a cell's slots follow the Array in the same allocation.
struct Array::Record {
    enum : std::uint8_t { Numeric = 1, Sparse = 2, HasReal = 4, HasImag = 8, Complex = 16, Wide = 32, LongCount = 64 };

    hxArrayHostRecord handle;
    std::uint8_t stored = hxUNKNOWN_CLASS;
    std::uint8_t resolved = hxUNKNOWN_CLASS;
    std::uint8_t flags = 0;
    // The element count, apart from the sizes a plug-in is handed, so that
    // what the blocks span never depends on them; in extra when LongCount.
    std::uint32_t shortCount = 0;
    std::size_t dims2[2] = {0, 0};  // the sizes unless Wide
    ArrayExtra* extra = nullptr;
    std::uint32_t refs = 1;   // holders of this storage
    std::uint32_t names = 0;  // Array::names
    // What the entries hold in all (Array::heldElements), saturating.
    std::size_t entriesHeld = 0;

    bool is(std::uint8_t flag) const { return (flags & flag) != 0; }
    hxClassID storedClass() const { return static_cast<hxClassID>(stored); }
    hxClassID resolvedClass() const { return static_cast<hxClassID>(resolved); }
    const std::size_t* dimsData() const { return is(Wide) ? extra->dims.data() : dims2; }
    std::size_t dimsCount() const { return is(Wide) ? extra->dims.size() : 2; }
    std::size_t count() const { return is(LongCount) ? extra->count : shortCount; }
    std::size_t elementSize() const { return builtinElementSize(resolvedClass()); }
    // Elements in each block: the nonzeros when sparse.
    std::size_t storedCount() const { return is(Sparse) ? extra->rowIndex.size() : count(); }
    const char* name() const {
        if (extra != nullptr && stored == hxOBJECT_CLASS) return extra->className.c_str();
        const char* builtin = builtinClassName(storedClass());
        return builtin != nullptr ? builtin : "unknown";
    }
    std::size_t realBytes() const { return storedCount() * elementSize(); }
    // An imaginary block has room for one element even when there are none,
    // so that a complex empty array still hands out an address.
    std::size_t imagBytes() const {
        if (!is(Complex)) return 0;
        const std::size_t n = storedCount();
        return (n != 0 ? n : 1) * elementSize();
    }
    unsigned char* blocks() const {
        return const_cast<unsigned char*>(reinterpret_cast<const unsigned char*>(this)) + sizeof(Array);
    }
    unsigned char* realBlock() const { return is(HasReal) ? blocks() : nullptr; }
    unsigned char* imagBlock() const { return is(HasImag) ? blocks() + realBytes() : nullptr; }
    Array** cells() const { return resolved == hxCELL_CLASS ? reinterpret_cast<Array**>(blocks()) : nullptr; }
    std::size_t fieldCount() const {
        return resolved == hxSTRUCT_CLASS && extra != nullptr ? extra->fieldNames.size() : 0;
    }
    // The entries an array owns: a cell's one per element, a struct's one
    // per element and field (element i's fields side by side).
    Array** slots() const {
        return resolved == hxCELL_CLASS || resolved == hxSTRUCT_CLASS ? reinterpret_cast<Array**>(blocks()) : nullptr;
    }
    std::size_t slotCount() const { return resolved == hxCELL_CLASS ? count() : count() * fieldCount(); }

    static Record& of(Array& a) { return *std::launder(reinterpret_cast<Record*>(a.record_)); }
    static const Record& of(const Array& a) { return *std::launder(reinterpret_cast<const Record*>(a.record_)); }
    // A zero-filled array with this many bytes of blocks (or slots) after it.
    static ArrayPtr allocate(std::size_t blockBytes);
};

static_assert(std::is_standard_layout<Array::Record>::value, "the face must convert to its record");
static_assert(sizeof(Array::Record) <= sizeof(Array), "the record fits its array");

// Sizes and byte counts of a new array, each throwing std::length_error on
// overflow. normalised: at least two dimensions, trailing singletons after
// the second dropped, one size n meaning n-by-n, as zeros(n) does.
std::size_t checkedProduct(const Dims& dims);
Dims normalised(Dims dims);
std::size_t checkedBytes(std::size_t elements, std::size_t elementSize);
std::size_t checkedSum(std::size_t a, std::size_t b);
// A container's count of what its entries hold, as one comes or goes.
void addHeld(Array::Record& r, const Array* entry);
// One holder more of the array a record heads; std::length_error past the count's room.
void addHolder(const Array::Record& r);
void dropHeld(Array::Record& r, const Array* entry);

// The handle a plug-in is given for a: what Array::get answers, inline for
// the host's own hot paths.
inline const hxArray* faceOf(const Array& a) { return &Array::Record::of(a).handle.face; }

// The full record behind a handle the host gave out.
inline const Array::Record& recordOf(const hxArray* a) {
    return *reinterpret_cast<const Array::Record*>(reinterpret_cast<const hxArrayHostRecord*>(a));
}

// A 128-bit hash of everything sameAs compares: equal for equal arrays, and
// different when anything differs, but for a hash collision.
struct Fingerprint {
    std::uint64_t low;
    std::uint64_t high;
    bool operator==(const Fingerprint& o) const { return low == o.low && high == o.high; }
    bool operator!=(const Fingerprint& o) const { return !(*this == o); }
};
Fingerprint fingerprintOf(const Array& a);

}  // namespace standin
