// The seventeen attribute checks behind the attribute table, and the
// screening that the value and parity checks share. Each check only reads A
// and answers true when A has the attribute; none raises or warns.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/hx_array.h"

// ---- Shape and storage -------------------------------------------------
bool isReal(const hxArray* a);
bool isVector(const hxArray* a);
bool isRow(const hxArray* a);
bool isColumn(const hxArray* a);
bool isScalar(const hxArray* a);
bool isTwoD(const hxArray* a);
bool isNonsparse(const hxArray* a);
bool isNonempty(const hxArray* a);

// ---- Element values ----------------------------------------------------
bool isInteger(const hxArray* a);
bool isFinite(const hxArray* a);
bool isNonNaN(const hxArray* a);
bool isNonnegative(const hxArray* a);
bool isPositive(const hxArray* a);
bool isNonzero(const hxArray* a);

// ---- Parity ------------------------------------------------------------
bool isEven(const hxArray* a);
bool isOdd(const hxArray* a);

// What the storage of A settles before its class is looked at: sparse
// arrays hold every value attribute unread, and numeric arrays with
// imaginary data hold none of those that run the full screening.
enum class Screening { Holds, Fails, ByClass };
Screening screenValues(const hxArray* a);

// ---- Element blocks, typed for the loop members ------------------------
template <class T>
const T* realBlock(const hxArray* a) {
    return static_cast<const T*>(hxGetRealValues(a));
}

template <class T>
const T* imagBlock(const hxArray* a) {
    return static_cast<const T*>(hxGetImagValues(a));
}

// Logical bytes are read as std::byte so they reach the logical members,
// never the uint8 ones.
inline const std::byte* logicalBlock(const hxArray* a) {
    return reinterpret_cast<const std::byte*>(hxGetLogicals(a));
}

// Hands A's element block and its count n to family, a generic callable
// over (block, n), at the element type of A's class; any class with no
// element type (char, cell, struct and the rest) fails.
template <class Family>
bool byElementType(const hxArray* a, std::size_t n, Family family) {
    switch (hxGetClassIdentifier(a)) {
        case hxDOUBLE_CLASS: return family(realBlock<double>(a), n);
        case hxSINGLE_CLASS: return family(realBlock<float>(a), n);
        case hxLOGICAL_CLASS: return family(logicalBlock(a), n);
        case hxINT8_CLASS: return family(realBlock<std::int8_t>(a), n);
        case hxUINT8_CLASS: return family(realBlock<std::uint8_t>(a), n);
        case hxINT16_CLASS: return family(realBlock<std::int16_t>(a), n);
        case hxUINT16_CLASS: return family(realBlock<std::uint16_t>(a), n);
        case hxINT32_CLASS: return family(realBlock<std::int32_t>(a), n);
        case hxUINT32_CLASS: return family(realBlock<std::uint32_t>(a), n);
        case hxINT64_CLASS: return family(realBlock<std::int64_t>(a), n);
        case hxUINT64_CLASS: return family(realBlock<std::uint64_t>(a), n);
        default: return false;
    }
}
