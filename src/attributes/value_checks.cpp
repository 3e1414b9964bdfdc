// The element value checks: the storage screening, then A's class either
// settles the answer or picks the loop member for its element type.
#include <cstddef>
#include <cstdint>

#include "attributes/checks.h"
#include "attributes/element_loops.h"

namespace {

// Their elements are whole and finite by type, so no element is read.
bool isLogicalOrIntegerClass(hxClassID cls) {
    return cls == hxLOGICAL_CLASS || (cls >= hxINT8_CLASS && cls <= hxUINT64_CLASS);
}

}  // namespace

Screening screenValues(const hxArray* a) {
    if (hxHasSparseStorage(a)) return Screening::Holds;
    if (hxHasNumericClass(a) && hxGetImagValues(a) != nullptr) return Screening::Fails;
    return Screening::ByClass;
}

bool isInteger(const hxArray* a) {
    const Screening screening = screenValues(a);
    if (screening != Screening::ByClass) return screening == Screening::Holds;
    const hxClassID cls = hxGetClassIdentifier(a);
    switch (cls) {
        case hxDOUBLE_CLASS: return allIntegerValued(realBlock<double>(a), hxGetNumberOfElements(a));
        case hxSINGLE_CLASS: return allIntegerValued(realBlock<float>(a), hxGetNumberOfElements(a));
        default: return isLogicalOrIntegerClass(cls);
    }
}

// Finite and non-NaN judge both parts of complex data, so they skip the
// imaginary-data step of the screening; the imaginary block is read only
// once the real one has passed. family is the loop family as a generic
// callable over (block, n).
namespace {

template <class Family>
bool holdsForBothParts(const hxArray* a, Family family) {
    if (hxHasSparseStorage(a)) return true;
    const hxClassID cls = hxGetClassIdentifier(a);
    switch (cls) {
        case hxDOUBLE_CLASS: {
            const std::size_t n = hxGetNumberOfElements(a);
            return family(realBlock<double>(a), n) && family(imagBlock<double>(a), n);
        }
        case hxSINGLE_CLASS: {
            const std::size_t n = hxGetNumberOfElements(a);
            return family(realBlock<float>(a), n) && family(imagBlock<float>(a), n);
        }
        default: return isLogicalOrIntegerClass(cls);
    }
}

}  // namespace

bool isFinite(const hxArray* a) {
    return holdsForBothParts(a, [](const auto* block, std::size_t n) { return allFinite(block, n); });
}

bool isNonNaN(const hxArray* a) {
    return holdsForBothParts(a, [](const auto* block, std::size_t n) { return noneNaN(block, n); });
}

bool isNonnegative(const hxArray* a) {
    const Screening screening = screenValues(a);
    if (screening != Screening::ByClass) return screening == Screening::Holds;
    switch (hxGetClassIdentifier(a)) {
        case hxDOUBLE_CLASS: return allNonnegative(realBlock<double>(a), hxGetNumberOfElements(a));
        case hxSINGLE_CLASS: return allNonnegative(realBlock<float>(a), hxGetNumberOfElements(a));
        case hxINT8_CLASS: return allNonnegative(realBlock<std::int8_t>(a), hxGetNumberOfElements(a));
        case hxINT16_CLASS: return allNonnegative(realBlock<std::int16_t>(a), hxGetNumberOfElements(a));
        case hxINT32_CLASS: return allNonnegative(realBlock<std::int32_t>(a), hxGetNumberOfElements(a));
        case hxINT64_CLASS: return allNonnegative(realBlock<std::int64_t>(a), hxGetNumberOfElements(a));
        case hxLOGICAL_CLASS:
        case hxUINT8_CLASS: case hxUINT16_CLASS:
        case hxUINT32_CLASS: case hxUINT64_CLASS:
            return true;
        default: return false;
    }
}

bool isPositive(const hxArray* a) {
    const Screening screening = screenValues(a);
    if (screening != Screening::ByClass) return screening == Screening::Holds;
    return byElementType(a, hxGetNumberOfElements(a),
                         [](const auto* block, std::size_t n) { return allPositive(block, n); });
}

// Holds when any element is nonzero, not every one.
bool isNonzero(const hxArray* a) {
    const Screening screening = screenValues(a);
    if (screening != Screening::ByClass) return screening == Screening::Holds;
    return byElementType(a, hxGetNumberOfElements(a),
                         [](const auto* block, std::size_t n) { return anyNonzero(block, n); });
}
