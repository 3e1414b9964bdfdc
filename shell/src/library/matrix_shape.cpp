// The matrix family's functions that move or combine elements without a
// factorization: diag, triu, tril, trace, kron, dot and cross. diag, triu
// and tril keep the class of their input; the others compute in double
// and store in the class the operators would give.
#include <cmath>
#include <complex>

#include "library/builders.h"
#include "library/dense.h"
#include "values/classes.h"

namespace hxshell {

namespace {

using Complex = std::complex<double>;

// A 2-D array that diag, triu and tril can move element by element.
const Array& matrixArgument(FunctionCall& c, std::size_t i) {
    const Array& a = *c.args[i].array;
    if (!isPlainArray(a) || a.isSparse())
        refuse(c.argPos[i], c.name + "(...) takes a full numeric, logical or char matrix, not " +
                                (a.isSparse() ? std::string("a sparse one") : a.className()));
    // callDiag and callTriangle read d[0] and d[1] with no check of their own, so an array of more
    // dimensions has to be stopped here.
    if (a.dims().size() != 2) refuse(c.argPos[i], c.name + "(...) takes a 2-D matrix, not " + dimsText(a.dims()));
    return a;
}

// The diagonal offset k: a whole number, 0 when absent.
long offsetOf(FunctionCall& c, std::size_t i) {
    if (c.args.size() <= i) return 0;
    const double k = scalarOf(c.args[i], c.argPos[i], c.name + "(...)'s K");
    // NaN fails because it differs from its own floor, and an infinity fails the size test. The
    // 1e15 bound also has to come before the cast below, since converting a double that a long
    // can't hold is undefined.
    if (k != std::floor(k) || std::fabs(k) > 1e15)
        refuse(c.argPos[i], c.name + "(...)'s K must be a whole number, not " + numberText(k));
    return static_cast<long>(k);
}

// The bound in offsetOf keeps k far from the lowest 64-bit long, so negating it can't overflow.
std::size_t magnitude(long k) { return static_cast<std::size_t>(k < 0 ? -k : k); }

// The shape alone decides the direction: a row, a column, a single element or a 0-by-0 input is
// spread onto a diagonal, and any other matrix has a diagonal read out. So diag(5, 1) builds a
// 2-by-2 matrix, while a 2-by-3 input gives a column.
void callDiag(FunctionCall& c) {
    const Array& a = matrixArgument(c, 0);
    const long k = offsetOf(c, 1);
    const Dims d = a.dims();
    const std::size_t rows = d[0];
    const std::size_t cols = d[1];
    const std::size_t shift = magnitude(k);
    if (rows == 1 || cols == 1 || (rows == 0 && cols == 0)) {
        // A vector onto the k-th diagonal of a square matrix.
        const std::size_t n = rows * cols;
        // The side grows by the offset so that the shifted diagonal still holds all n elements: 3
        // elements with K = -1 need a 4-by-4 matrix, and a 0-by-0 input with K = 2 gives a 2-by-2
        // one.
        const std::size_t m = n == 0 && rows == 0 && cols == 0 && k == 0 ? 0 : n + shift;
        reserveMatrix(m, m, c.pos, c.budget, "diag(...)");
        ArrayPtr out = sameKind(a, Dims{m, m}, c.pos);
        for (std::size_t i = 0; i < n; ++i) {
            // A positive K shifts the column and a negative one the row. With 3 elements and K =
            // 1, m is 4, and element 2 goes to row 2, column 3, which is linear index 2 + 3 * 4 =
            // 14.
            const std::size_t r = k >= 0 ? i : i + shift;
            const std::size_t col = k >= 0 ? i + shift : i;
            moveElement(a, i, *out, r + col * m);
        }
        c.out.push_back(valueOf(std::move(out)));
        return;
    }
    // The k-th diagonal of a matrix, as a column.
    const std::size_t r0 = k >= 0 ? 0 : shift;
    const std::size_t c0 = k >= 0 ? shift : 0;
    // The start is tested before the subtractions, which are unsigned and would wrap for a
    // diagonal outside the matrix. A 3-by-5 matrix with K = 3 starts at column 3 and has min(3, 2)
    // = 2 elements; with K = 7 it has none, and the result is 0-by-1.
    const std::size_t n = r0 < rows && c0 < cols ? std::min(rows - r0, cols - c0) : 0;
    reserveMatrix(n, 1, c.pos, c.budget, "diag(...)");
    ArrayPtr out = sameKind(a, Dims{n, 1}, c.pos);
    // Storage is by columns, so each step down the diagonal advances by rows + 1: the 3-by-5
    // matrix with K = 3 is read at 9 and 13.
    for (std::size_t i = 0; i < n; ++i) moveElement(a, (r0 + i) + (c0 + i) * rows, *out, i);
    c.out.push_back(valueOf(std::move(out)));
}

// triu keeps the elements on and above the k-th diagonal, tril those on and below.
void callTriangle(FunctionCall& c) {
    const Array& a = matrixArgument(c, 0);
    const long k = offsetOf(c, 1);
    // Both table rows lead here, so the called name picks the side; a name other than triu acts as
    // tril.
    const bool upper = c.name == "triu";
    const Dims d = a.dims();
    reserveMatrix(d[0], d[1], c.pos, c.budget, c.name + "(...)");
    ArrayPtr out = sameKind(a, d, c.pos);
    for (std::size_t col = 0; col < d[1]; ++col)
        for (std::size_t r = 0; r < d[0]; ++r) {
            // The difference is taken in double because col - r would wrap as an unsigned number
            // below the main diagonal. Row 2, column 0 gives -2, which tril keeps at K = 0 and
            // triu leaves out.
            const double offset = static_cast<double>(col) - static_cast<double>(r);
            if (upper ? offset >= static_cast<double>(k) : offset <= static_cast<double>(k))
                moveElement(a, r + col * d[0], *out, r + col * d[0]);
        }
    c.out.push_back(valueOf(std::move(out)));
}

// callTrace passes its one argument twice, which gives the class of a sum of two such values.
hxClassID resultClass(FunctionCall& c, const Array& a, const Array& b) {
    return arithmeticClass(a, b, c.pos, (c.name + "(...)").c_str());
}

// A complex result whose imaginary parts are all zero is stored as real. The dot product of 1i
// with itself is 1 + 0i and so comes out real; a NaN imaginary part differs from 0 and keeps the
// result complex.
Value store(const Dense& m, hxClassID cls, Pos pos) {
    bool complex = false;
    for (double x : m.im) complex = complex || x != 0;
    Value out = valueOf(newNumeric(cls, Dims{m.rows, m.cols}, complex, pos));
    storeBlocks(*out.array, m.re, complex ? &m.im : nullptr);
    return out;
}

// The imaginary part is read only when there is one, so a real operand can be combined with a
// complex one.
Complex at(const Dense& m, std::size_t i) { return Complex(m.re[i], m.isComplex() ? m.im[i] : 0.0); }

// The imaginary part is dropped when m is real, so callers must create the result as complex
// whenever an operand is.
void put(Dense& m, std::size_t i, Complex z) {
    m.re[i] = z.real();
    if (m.isComplex()) m.im[i] = z.imag();
}

void callTrace(FunctionCall& c) {
    const Array& a = *c.args[0].array;
    const Dense m = denseOf(a, c.argPos[0], "trace(...)");
    if (!m.isSquare()) refuse(c.argPos[0], "trace(...) takes a square matrix, not " + dimsText(a.dims()));
    Dense r = zeroDense(1, 1, m.isComplex(), c.pos, c.budget, "trace(...)");
    Complex s = 0;
    // Stepping by rows + 1 follows the diagonal only in a square matrix, hence the check above: a
    // 3-by-3 matrix is read at 0, 4 and 8. A 0-by-0 matrix skips the loop and gives 0.
    for (std::size_t i = 0; i < m.rows; ++i) s += at(m, i * (m.rows + 1));
    put(r, 0, s);
    c.out.push_back(store(r, resultClass(c, a, a), c.pos));
}

void callKron(FunctionCall& c) {
    const Array& aa = *c.args[0].array;
    const Array& ba = *c.args[1].array;
    const Dense a = denseOf(aa, c.argPos[0], "kron(...)");
    const Dense b = denseOf(ba, c.argPos[1], "kron(...)");
    const hxClassID cls = resultClass(c, aa, ba);
    const Dims dims{a.rows * b.rows, a.cols * b.cols};
    // An unsigned product that wrapped no longer divides back to its other factor, which is how
    // overflow is found. The zero tests keep an empty operand from causing a division by zero.
    if ((a.rows != 0 && dims[0] / a.rows != b.rows) || (a.cols != 0 && dims[1] / a.cols != b.cols))
        refuse(c.pos, "kron(...) of " + dimsText(aa.dims()) + " and " + dimsText(ba.dims()) + " is too large");
    Dense r = zeroDense(dims[0], dims[1], a.isComplex() || b.isComplex(), c.pos, c.budget, "kron(...)");
    for (std::size_t j = 0; j < a.cols; ++j)
        for (std::size_t i = 0; i < a.rows; ++i) {
            // Element (i, j) of a scales a whole copy of b, placed i * b.rows down and j * b.cols
            // across. For two 2-by-2 operands, i = 1, j = 0, p = 0, q = 1 lands at row 2, column
            // 1, linear index 6.
            const Complex x = at(a, i + j * a.rows);
            for (std::size_t q = 0; q < b.cols; ++q)
                for (std::size_t p = 0; p < b.rows; ++p)
                    put(r, (i * b.rows + p) + (j * b.cols + q) * dims[0], x * at(b, p + q * b.rows));
        }
    c.out.push_back(store(r, cls, c.pos));
}

// The dimension dot and cross work along: given, or the first that fits.
std::size_t dimensionArgument(FunctionCall& c, std::size_t i) {
    const double d = scalarOf(c.args[i], c.argPos[i], c.name + "(...)'s DIM");
    if (d != 1 && d != 2) refuse(c.argPos[i], c.name + "(...)'s DIM must be 1 or 2 for a matrix, not " + numberText(d));
    // Callers count dimensions from 0: 0 runs down the columns, 1 along the rows.
    return static_cast<std::size_t>(d) - 1;
}

struct Pair {
    Dense a, b;
    hxClassID cls;
};

// Two operands of the same size; two vectors of one length count as one size.
Pair sameSizePair(FunctionCall& c) {
    const Array& aa = *c.args[0].array;
    const Array& ba = *c.args[1].array;
    Pair p{denseOf(aa, c.argPos[0], c.name + "(...)"), denseOf(ba, c.argPos[1], c.name + "(...)"),
           resultClass(c, aa, ba)};
    const bool vectors = (p.a.rows == 1 || p.a.cols == 1) && (p.b.rows == 1 || p.b.cols == 1);
    // Only the shape of b changes, since a row and a column of one length hold their elements in
    // the same order. With DIM given, nothing is reshaped, and a row paired with a column of more
    // than one element is refused below.
    if (vectors && p.a.count() == p.b.count() && c.args.size() < 3) {
        p.b.rows = p.a.rows;
        p.b.cols = p.a.cols;
    }
    if (p.a.rows != p.b.rows || p.a.cols != p.b.cols)
        refuse(c.pos, c.name + "(...) needs A and B of the same size, not " + dimsText(aa.dims()) + " and " +
                          dimsText(ba.dims()));
    return p;
}

void callDot(FunctionCall& c) {
    const Pair p = sameSizePair(c);
    const bool vector = p.a.rows == 1 || p.a.cols == 1;
    // A row vector is summed along its length; working down its single row would give separate
    // products instead of one sum. An explicit DIM overrides this.
    std::size_t dim = vector && p.a.rows == 1 ? 1 : 0;
    if (c.args.size() > 2) dim = dimensionArgument(c, 2);
    const std::size_t along = dim == 0 ? p.a.rows : p.a.cols;
    const std::size_t across = dim == 0 ? p.a.cols : p.a.rows;
    const bool complex = p.a.isComplex() || p.b.isComplex();
    Dense r = zeroDense(dim == 0 ? 1 : p.a.rows, dim == 0 ? p.a.cols : 1, complex, c.pos, c.budget, "dot(...)");
    for (std::size_t j = 0; j < across; ++j) {
        Complex s = 0;
        for (std::size_t i = 0; i < along; ++i) {
            // With 3-by-4 operands and dim 1, row j = 2 at step i = 1 is element 2 + 1 * 3 = 5.
            const std::size_t e = dim == 0 ? i + j * p.a.rows : j + i * p.a.rows;
            // Only the first operand is conjugated, so swapping complex operands conjugates the
            // result.
            s += std::conj(at(p.a, e)) * at(p.b, e);
        }
        put(r, j, s);
    }
    c.out.push_back(store(r, p.cls, c.pos));
}

void callCross(FunctionCall& c) {
    const Pair p = sameSizePair(c);
    // Columns win when both dimensions are 3. Otherwise the second dimension is assumed, and the
    // next check refuses it unless its length is 3.
    std::size_t dim = p.a.rows == 3 ? 0 : 1;
    if (c.args.size() > 2) dim = dimensionArgument(c, 2);
    if ((dim == 0 ? p.a.rows : p.a.cols) != 3)
        refuse(c.pos, "cross(...) needs A and B of length 3 in the dimension it works along, not " +
                          dimsText(Dims{p.a.rows, p.a.cols}));
    Dense r = zeroDense(p.a.rows, p.a.cols, p.a.isComplex() || p.b.isComplex(), c.pos, c.budget, "cross(...)");
    const std::size_t across = dim == 0 ? p.a.cols : p.a.rows;
    for (std::size_t j = 0; j < across; ++j) {
        // The result has the shape of the operands, so one index function serves for reading both
        // and for writing.
        auto e = [&](std::size_t i) { return dim == 0 ? i + j * p.a.rows : j + i * p.a.rows; };
        const Complex a1 = at(p.a, e(0)), a2 = at(p.a, e(1)), a3 = at(p.a, e(2));
        const Complex b1 = at(p.b, e(0)), b2 = at(p.b, e(1)), b3 = at(p.b, e(2));
        put(r, e(0), a2 * b3 - a3 * b2);
        put(r, e(1), a3 * b1 - a1 * b3);
        put(r, e(2), a1 * b2 - a2 * b1);
    }
    c.out.push_back(store(r, p.cls, c.pos));
}

// The handlers index their required arguments without looking at the argument count, so the first
// number in a row must cover what its handler reads.
const FunctionEntry kEntries[] = {
    {"diag",  1, 2, 1, "a vector or matrix, then an optional diagonal K",      callDiag},
    {"triu",  1, 2, 1, "a matrix, then an optional diagonal K",                callTriangle},
    {"tril",  1, 2, 1, "a matrix, then an optional diagonal K",                callTriangle},
    {"trace", 1, 1, 1, "one square matrix",                                    callTrace},
    {"kron",  2, 2, 1, "two matrices",                                         callKron},
    {"dot",   2, 3, 1, "two arrays of one size, then an optional dimension",   callDot},
    {"cross", 2, 3, 1, "two arrays of one size, then an optional dimension",   callCross},
};

}  // namespace

const FunctionTable kMatrixShapeFunctions = {kEntries, sizeof kEntries / sizeof kEntries[0]};

}  // namespace hxshell
