// The shape and storage checks. Each reads only the facts it needs, in the
// order its decision takes them, and never an element.
#include <cstddef>

#include "attributes/checks.h"

namespace {

// Asked only once A is known to have exactly two dimensions.
std::size_t rowCount(const hxArray* a) { return a->get_dimensions()[0]; }

}  // namespace

// Only numeric classes can carry imaginary data that counts; its presence
// decides, not its values.
bool isReal(const hxArray* a) {
    if (!hxHasNumericClass(a)) return true;
    return hxGetImagValues(a) == nullptr;
}

// 0-by-0 counts as a vector, a row and a column; 1-by-0 and 0-by-1 as the
// ones they fit; every other empty shape as none.
bool isVector(const hxArray* a) {
    if (hxGetDimensionCount(a) != 2) return false;
    if (rowCount(a) == 1) return true;
    if (hxGetN(a) == 1) return true;
    if (rowCount(a) != 0) return false;
    if (hxGetN(a) != 0) return false;
    return true;
}

bool isRow(const hxArray* a) {
    if (hxGetDimensionCount(a) != 2) return false;
    if (rowCount(a) == 1) return true;
    if (rowCount(a) != 0) return false;
    if (hxGetN(a) != 0) return false;
    return true;
}

bool isColumn(const hxArray* a) {
    if (hxGetDimensionCount(a) != 2) return false;
    if (hxGetN(a) == 1) return true;
    if (rowCount(a) != 0) return false;
    if (hxGetN(a) != 0) return false;
    return true;
}

bool isScalar(const hxArray* a) { return hxGetNumberOfElements(a) == 1; }

bool isTwoD(const hxArray* a) { return hxGetDimensionCount(a) == 2; }

bool isNonsparse(const hxArray* a) { return !hxHasSparseStorage(a); }

bool isNonempty(const hxArray* a) { return !hxIsEmpty(a); }
