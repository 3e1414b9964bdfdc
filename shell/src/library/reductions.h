// What the reductions' files share: walking an array along one dimension,
// reading and writing elements of any class without a double between
// (int64 and uint64 are exact), and their arguments.
#pragma once

#include <cstddef>
#include <limits>
#include <string>

#include "library/functions.h"

namespace hxshell {

// Wide enough for every int64 and uint64.
using Wide = long double;
static_assert(std::numeric_limits<Wide>::digits >= 64, "the reductions need a 64-bit mantissa");

// An array seen along dimension dim (0-based): element k of run (inner,
// outer) is at inner + k * stride + outer * stride * length.
struct Along {
    std::size_t stride;
    std::size_t length;
    std::size_t inner;  // runs below the dimension: stride
    std::size_t outer;  // runs above it
    std::size_t at(std::size_t run, std::size_t k) const {
        return run % inner + k * stride + run / inner * stride * length;
    }
    std::size_t runs() const { return inner * outer; }
};
Along alongOf(const Dims& dims, std::size_t dim);

// The host's default dimension: the first whose size is not 1.
std::size_t defaultDim(const Dims& dims);
// args[k] as a dimension (1-based in the call), 0-based.
std::size_t dimArgument(FunctionCall& call, std::size_t k);
// dims with dimension dim made n long.
Dims withLength(Dims dims, std::size_t dim, std::size_t n);

// The text of a char argument ('descend', 'all'); "" for anything else.
std::string optionText(const Array& a);
// A full numeric, logical or char argument, or refused naming what it takes.
const Array& plainArgument(FunctionCall& call, std::size_t k);

Wide elementAt(const Array& a, std::size_t i, bool imaginary);
// Converts to a's class: integers rounded half away from zero and
// saturated, NaN to 0; logical nonzero to 1.
void storeAt(Array& a, std::size_t i, bool imaginary, Wide x);

// A new array, counted against the budget first.
Value newArray(hxClassID cls, const Dims& dims, bool complex, FunctionCall& call);
// A 1-by-1 double or logical.
Value scalarValue(double x, hxClassID cls, FunctionCall& call);

// The functions of reductions_order.cpp.
void fnMinMax(FunctionCall& call);
void fnSort(FunctionCall& call);
void fnUnique(FunctionCall& call);
void fnFind(FunctionCall& call);
// unique(A, 'rows', ...), in sets.cpp.
void fnUniqueRows(FunctionCall& call);

}  // namespace hxshell
