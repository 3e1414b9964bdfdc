// What reading and assigning share about subscripts.
#pragma once

#include <cstddef>
#include <vector>

#include "values/value.h"

namespace hxshell {

// [], the 0-by-0 double that an assignment turns into what is put in.
inline bool isEmptyMatrix(const Array& a) {
    return a.storedClassId() == hxDOUBLE_CLASS && !a.isSparse() && a.dims() == Dims{0, 0};
}

// Size k of d, 1 past its end.
inline std::size_t sizeAt(const Dims& d, std::size_t k) { return k < d.size() ? d[k] : 1; }

// The extent that subscript j of k spans in an array of dims d: all its
// elements for one subscript, and the last of several spans the
// dimensions after it too.
std::size_t extentOf(const Dims& d, std::size_t elements, std::size_t j, std::size_t k);

// Moves element i of from into element j of to, an array of the same class
// (and fields): a cell's entry or a struct's fields without a copy.
void takeElement(Array& from, std::size_t i, Array& to, std::size_t j);

// The positions, 0-based, that subscript number which (of count) picks
// along an extent: whole numbers from 1, or a logical mask. Not for ':',
// which picks all of an extent that may be far larger than any array
// (zeros(0, 1e12)). Past the extent is refused, unless growLimit is not 0:
// an assignment may then grow the array up to that many elements.
std::vector<std::size_t> subscriptPositions(const Value& sub, std::size_t extent, Pos pos, std::size_t which,
                                            std::size_t count, std::size_t growLimit = 0);

}  // namespace hxshell
