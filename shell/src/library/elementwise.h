// What the elementwise families (elementary, special and whole-number
// functions) share: operands read as doubles and brought to one size by the
// host's implicit expansion, and results of the class the host gives.
#pragma once

#include <cstddef>
#include <vector>

#include "library/functions.h"

namespace hxshell {

struct Operands {
    hxClassID cls = hxDOUBLE_CLASS;  // of the result: single if any operand is, else double
    Dims dims;                       // of the result
    std::size_t count = 0;
    std::vector<std::vector<double>> re, im;  // each count long, or one element for a scalar
    bool complex = false;                     // any operand complex
};

// Element i of an operand, a scalar standing for every element.
inline double at(const std::vector<double>& v, std::size_t i) { return v.size() == 1 ? v[0] : v[i]; }

// call.args [first, first + count) as floating-point operands: numeric,
// logical or char, full; integer classes refused unless takeIntegers (then
// cls is that class); complex ones refused unless takeComplex. The result's
// size is counted against the budget.
Operands floatOperands(FunctionCall& call, std::size_t first, std::size_t count, bool takeComplex,
                       bool takeIntegers = false);

// A result of class cls (double or single) and size dims; with im, complex
// unless every imaginary part is zero.
Value floatResult(FunctionCall& call, hxClassID cls, const Dims& dims, const std::vector<double>& re,
                  const std::vector<double>* im = nullptr);

// args[k] as one real whole number at least low, or refused naming what.
double wholeScalar(FunctionCall& call, std::size_t k, double low, const char* what);

// round(X, N) and round(X, N, 'significant'); [F, E] = log2(X).
void fnRoundDigits(FunctionCall& call);
void fnLog2Parts(FunctionCall& call);

}  // namespace hxshell
