// Matrices for the matrix algebra: a 2-D array read as doubles, column
// after column, with its imaginary block when complex. Single values are
// computed in double and rounded to single when stored. Every result is
// counted against the statement's budget before it is made.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "language/syntax.h"
#include "library/functions.h"
#include "values/value.h"

namespace hxshell {

struct Dense {
    std::size_t rows = 0;
    std::size_t cols = 0;
    std::vector<double> re;
    std::vector<double> im;  // empty for a real matrix

    bool isComplex() const { return !im.empty(); }
    std::size_t count() const { return rows * cols; }
    bool isSquare() const { return rows == cols; }
    bool allFinite() const;
};

// a as a matrix; refuses what is not numeric, logical or char, sparse or
// past two dimensions. what names the argument ("inv(...)").
Dense denseOf(const Array& a, Pos pos, const std::string& what);
// The same, taking double and single alone, as the decompositions do.
Dense floatDenseOf(const Array& a, Pos pos, const std::string& what);
// A zero rows-by-cols matrix, counted against the budget first.
Dense zeroDense(std::size_t rows, std::size_t cols, bool complex, Pos pos, Budget& budget, const std::string& what);
// Counts a rows-by-cols result against the budget before it is computed.
void reserveMatrix(std::size_t rows, std::size_t cols, Pos pos, Budget& budget, const std::string& what);
// m stored as class cls (double or single); a complex m whose imaginary
// parts are all zero is real. Counted already, by reserveMatrix.
Value denseValue(const Dense& m, hxClassID cls, Pos pos);
// Single when any input is single, else double.
hxClassID floatClass(const Array& a);
hxClassID floatClass(const Array& a, const Array& b);

// The matrix operators (matrix_products.cpp): a*b, a/b, a\b and a^b for
// operands that are not the scalar cases the element operators compute.
bool isMatrixOperation(Op op, const Array& a, const Array& b);
Value matrixOperator(Op op, const Array& a, const Array& b, Pos pos, Budget& budget, Runtime& runtime);
// The pieces that other families reuse, computed in double.
Dense multiply(const Dense& a, const Dense& b);
// a\b, with the host's warnings for a singular or badly conditioned
// square a unless warn is false.
Dense leftDivide(const Dense& a, const Dense& b, Pos pos, Runtime& runtime, bool warn = true);
// From the decompositions (decompositions.cpp), for matrices with finite
// elements: the eigenvalues of a square matrix, as a column; the singular
// values, a column in descending order; the SVD a = u*diag(s)*v', u and v
// square; the 2-norm condition number.
Dense eigenvalues(const Dense& a, Pos pos);
std::vector<double> singularValues(const Dense& a);
void singularFactors(const Dense& a, Dense* u, std::vector<double>* s, Dense* v);
double conditionNumber(const Dense& a);
// A square a equal to its conjugate transpose.
bool isHermitian(const Dense& a);
// Refuses the results of an eigenvalue solver that did not converge, which
// it leaves unset.
void requireConverged(bool converged, Pos pos, const std::string& what);
// Refuses a matrix with NaN or Inf, as the host's factorizations do.
void requireFinite(const Dense& a, Pos pos, const std::string& what);
// Refuses a factorization of a past about a minute's work, as --timeout
// cannot stop a call: rows * cols * min(rows, cols) multiply-adds, four
// times that in complex arithmetic (complex, or a complex a).
void requireFewFlops(const Dense& a, Pos pos, const std::string& what, bool complex = false);

}  // namespace hxshell
