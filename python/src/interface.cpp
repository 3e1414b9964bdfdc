// The host's array queries, answered from the Python host's records. None
// of them touches a Python object, so they run with the GIL released too.
#include <cstring>

#include "record.h"

using pyhost::recordOf;

const std::size_t* hxArray_tag::get_dimensions() const { return recordOf(this).dims(); }

hxClassID hxArray_tag::_get_class_id_non_trivial() const { return recordOf(this).resolved; }

hxClassID hxGetStoredClassIdentifier(const hxArray* a) { return recordOf(a).stored; }

// The stored class stands unless it is above 16. A double gives 6 directly; an object-like record
// stores 17 and gives its resolved class, which the conversion sets to hxUNKNOWN_CLASS.
hxClassID hxGetClassIdentifier(const hxArray* a) {
    const hxClassID stored = recordOf(a).stored;
    return stored <= hxFUNCTION_CLASS ? stored : a->_get_class_id_non_trivial();
}

const char* hxGetClassName(const hxArray* a) { return recordOf(a).name; }
// For sparse storage this is rows times columns, not the number of stored values.
std::size_t hxGetNumberOfElements(const hxArray* a) { return recordOf(a).count; }
std::size_t hxGetDimensionCount(const hxArray* a) { return recordOf(a).dimsCount; }

std::size_t hxGetN(const hxArray* a) {
    const auto& r = recordOf(a);
    const std::size_t* dims = r.dims();
    std::size_t n = 1;
    for (std::size_t i = 1; i < r.dimsCount; ++i) n *= dims[i];
    return n;
}

bool hxIsEmpty(const hxArray* a) { return recordOf(a).count == 0; }
bool hxHasSparseStorage(const hxArray* a) { return recordOf(a).sparse; }
bool hxHasNumericClass(const hxArray* a) { return recordOf(a).numeric; }

const void* hxGetRealValues(const hxArray* a) {
    const auto& r = recordOf(a);
    // aboutToScan may release the GIL when the block reaches gilThreshold, so it runs before the
    // caller gets the block. laidOut calls it itself when it first makes the copy.
    return r.needsLayout ? pyhost::laidOut(r, 0) : (pyhost::aboutToScan(r.realBytes), r.real);
}

const void* hxGetImagValues(const hxArray* a) {
    const auto& r = recordOf(a);
    if (!r.hasImag) return nullptr;
    // Without needsLayout only scalars have an imaginary part, held in the record itself, so no
    // scan is announced.
    return r.needsLayout ? pyhost::laidOut(r, 1) : r.imag;
}

const hxLogical* hxGetLogicals(const hxArray* a) {
    const auto& r = recordOf(a);
    if (r.resolved != hxLOGICAL_CLASS) return nullptr;
    return static_cast<const hxLogical*>(hxGetRealValues(a));
}

const hxArray* hxGetCellEntry(const hxArray* c, std::size_t i) {
    const auto& r = recordOf(c);
    // Null means that c is not a cell or i is out of range; a None entry has a record of its own,
    // an empty double array.
    if (r.stored != hxCELL_CLASS || i >= r.count || r.arena == nullptr) return nullptr;
    return pyhost::faceOf(r.arena->at(r.cellFirst + i));
}

namespace {

// Copies the bytes instead of casting the pointer, which asks no alignment of the block. 64-bit
// integers beyond 2^53 may round in the conversion.
template <class T>
double first(const void* block) {
    T v;
    std::memcpy(&v, block, sizeof v);
    return static_cast<double>(v);
}

}  // namespace

double hxGetScalar(const hxArray* a) {
    const auto& r = recordOf(a);
    // With no stored value there is nothing to read: the block may then be a bare allocation from
    // laidOut that was never filled.
    if (r.count == 0 || (r.sparse && r.nonzeros == 0)) return 0.0;
    const void* p = r.needsLayout ? pyhost::laidOut(r, 0) : r.real;
    if (p == nullptr) return 0.0;
    switch (r.resolved) {
        case hxDOUBLE_CLASS: return first<double>(p);
        case hxSINGLE_CLASS: return first<float>(p);
        case hxINT8_CLASS: return first<std::int8_t>(p);
        case hxUINT8_CLASS: return first<std::uint8_t>(p);
        case hxINT16_CLASS: return first<std::int16_t>(p);
        case hxUINT16_CLASS: return first<std::uint16_t>(p);
        case hxINT32_CLASS: return first<std::int32_t>(p);
        case hxUINT32_CLASS: return first<std::uint32_t>(p);
        case hxINT64_CLASS: return first<std::int64_t>(p);
        case hxUINT64_CLASS: return first<std::uint64_t>(p);
        case hxLOGICAL_CLASS:
        case hxCHAR_CLASS: return first<std::uint8_t>(p);
        default: return 0.0;
    }
}

int hxGetString_730(const hxArray* a, char* buffer, std::size_t capacity) {
    if (buffer == nullptr || capacity == 0) return 1;
    if (a == nullptr || recordOf(a).stored != hxCHAR_CLASS) {
        buffer[0] = '\0';
        return 1;
    }
    const auto& r = recordOf(a);
    // One place is kept for the terminator: "hello" with capacity 4 copies "hel" and returns 1,
    // with capacity 6 it copies all five and returns 0. The test for capacity 0 above keeps the
    // subtraction from wrapping.
    const std::size_t n = r.count < capacity - 1 ? r.count : capacity - 1;
    if (n != 0) std::memcpy(buffer, r.real, n);
    buffer[n] = '\0';
    return n == r.count ? 0 : 1;
}
