// The stand-in host's array record, private to the host library.
#pragma once

#include <string>
#include <vector>

#include "standin/array.h"

// What an hxArray* points at: the opaque face first, so the two are
// pointer-interconvertible, then the way back to the full record.
struct hxArrayHostRecord {
    hxArray_tag face;
    const standin::Array::Record* record;
    hxArrayHostRecord() : face(), record(nullptr) {}
};

namespace standin {

struct Array::Record {
    hxArrayHostRecord handle;
    hxClassID stored = hxUNKNOWN_CLASS;
    hxClassID resolved = hxUNKNOWN_CLASS;
    std::string name;
    Dims dims;
    std::size_t count = 0;  // product of dims
    bool numericFlag = false;
    bool sparse = false;
    std::size_t elementSize = 0;
    std::size_t stored_count = 0;  // elements per block: count, or nonzeros when sparse
    bool hasReal = false;
    bool hasImag = false;
    std::vector<unsigned char> real;
    std::vector<unsigned char> imag;
    std::vector<std::size_t> rowIndex;  // sparse only
    std::vector<std::size_t> colStart;  // sparse only
    std::vector<ArrayPtr> cells;        // cell only; null is an empty slot
};

// The full record behind a handle the host gave out.
inline const Array::Record& recordOf(const hxArray* a) {
    return *reinterpret_cast<const hxArrayHostRecord*>(a)->record;
}

}  // namespace standin
