// The matrices of the matrix algebra (dense.h), and the polynomial pieces
// that rest on it: roots, the eigenvalues of the companion matrix, and
// polyfit, least squares on the Vandermonde matrix.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>

#include "library/dense.h"
#include "values/classes.h"
#include "values/structs.h"

namespace hxshell {

// A real matrix has an empty im, so the second loop does nothing for it. A matrix with no elements
// counts as finite.
bool Dense::allFinite() const {
    for (double x : re)
        if (!std::isfinite(x)) return false;
    for (double x : im)
        if (!std::isfinite(x)) return false;
    return true;
}

// Reads a full 2-D array of numeric, logical or char class into doubles, whatever its stored
// class. im is filled only for complex input and stays empty otherwise, and the arithmetic in
// callRoots and the checks here rely on that to tell real from complex. The class is lost on the
// way, so callers take it from the Array, as floatClass does.
Dense denseOf(const Array& a, Pos pos, const std::string& what) {
    if (!isPlainArray(a)) refuse(pos, what + " takes numeric, logical or char values, not " + a.className());
    if (a.isSparse()) refuse(pos, what + " takes full matrices, not sparse ones");
    const Dims d = a.dims();
    if (d.size() != 2) refuse(pos, what + " takes 2-D matrices, not " + dimsText(d));
    Dense m;
    m.rows = d[0];
    m.cols = d[1];
    m.re = toDoubles(a, false);
    if (a.isComplex()) m.im = toDoubles(a, true);
    return m;
}

// Narrower than denseOf: integer, logical and char arrays are refused here by their stored class,
// while sparse and N-D arrays are left for denseOf to refuse.
Dense floatDenseOf(const Array& a, Pos pos, const std::string& what) {
    if (!isFloatClass(a.storedClassId()))
        refuse(pos, what + " takes double or single values, not " + a.className());
    return denseOf(a, pos, what);
}

// Compares exactly, with no tolerance, and needs a square matrix because it swaps row and column
// indexes. The diagonal is included on purpose: there x equals y, so a complex matrix passes only
// if its diagonal has zero imaginary parts. A NaN anywhere gives false, since NaN differs from
// itself.
bool isHermitian(const Dense& a) {
    for (std::size_t c = 0; c < a.cols; ++c)
        for (std::size_t r = 0; r <= c; ++r) {
            const std::size_t x = r + c * a.rows;
            const std::size_t y = c + r * a.rows;
            if (a.re[x] != a.re[y]) return false;
            if (a.isComplex() && a.im[x] != -a.im[y]) return false;
        }
    return true;
}

void requireConverged(bool converged, Pos pos, const std::string& what) {
    if (!converged) refuse(pos, "the eigenvalues of the matrix did not converge in " + what);
}

void requireFinite(const Dense& a, Pos pos, const std::string& what) {
    if (!a.allFinite()) refuse(pos, "the input to " + what + " must not contain NaN or Inf");
}

// Estimates the work as rows * cols * min(rows, cols), four times that for complex values, in
// double so that the product cannot wrap. A real 2048-by-2048 matrix comes to exactly 2^33 and is
// still accepted; a complex square one is refused from 1291 rows on. The complex flag serves
// callers whose matrix has no imaginary part filled in yet.
void requireFewFlops(const Dense& a, Pos pos, const std::string& what, bool complex) {
    const double flops = static_cast<double>(a.rows) * static_cast<double>(a.cols) *
                         static_cast<double>(std::min(a.rows, a.cols)) * (complex || a.isComplex() ? 4 : 1);
    if (flops > 0x1p33)
        refuse(pos, what + " would factor a " + dimsText(Dims{a.rows, a.cols}) +
                        " matrix, more work than hxhost does in one call");
}

// Counts elements, not bytes. Call it before allocating, so that an oversized request is refused
// before memory is taken.
void reserveMatrix(std::size_t rows, std::size_t cols, Pos pos, Budget& budget, const std::string& what) {
    budget.reserve(checkedCount(Dims{rows, cols}, pos), pos, what);
}

// The reservation comes first, so rows * cols below is a product that checkedCount has already
// passed.
Dense zeroDense(std::size_t rows, std::size_t cols, bool complex, Pos pos, Budget& budget, const std::string& what) {
    reserveMatrix(rows, cols, pos, budget, what);
    Dense m;
    m.rows = rows;
    m.cols = cols;
    m.re.assign(rows * cols, 0.0);
    if (complex) m.im.assign(rows * cols, 0.0);
    return m;
}

// Imaginary parts that are all zero are dropped, so a computation done in complex can still return
// a real value. A NaN imaginary part compares unequal to 0 and keeps the result complex.
Value denseValue(const Dense& m, hxClassID cls, Pos pos) {
    bool complex = false;
    for (double x : m.im) complex = complex || x != 0;
    Value out = valueOf(newNumeric(cls, Dims{m.rows, m.cols}, complex, pos));
    storeBlocks(*out.array, m.re, complex ? &m.im : nullptr);
    return out;
}

hxClassID floatClass(const Array& a) {
    return a.storedClassId() == hxSINGLE_CLASS ? hxSINGLE_CLASS : hxDOUBLE_CLASS;
}

// Single wins over double: the result is double only when neither array is single.
hxClassID floatClass(const Array& a, const Array& b) {
    return floatClass(a) == hxSINGLE_CLASS ? hxSINGLE_CLASS : floatClass(b);
}

namespace {

// A row or column of coefficients, highest power first.
Dense coefficientsOf(const Array& a, Pos pos, const std::string& what) {
    Dense p = floatDenseOf(a, pos, what);
    // Scalars and empty arrays pass, as only a matrix with both sides above 1 is refused.
    if (p.rows > 1 && p.cols > 1) refuse(pos, what + " takes a vector, not " + dimsText(a.dims()));
    if (!p.allFinite()) refuse(pos, what + " takes finite coefficients: the input must not contain NaN or Inf");
    return p;
}

// roots(p): leading zeros dropped, trailing zeros giving zero roots, the
// rest the eigenvalues of the companion matrix.
void callRoots(FunctionCall& c) {
    const Dense p = coefficientsOf(*c.args[0].array, c.argPos[0], "roots(...)");
    const std::size_t n = p.count();
    auto isZero = [&](std::size_t i) { return p.re[i] == 0 && (!p.isComplex() || p.im[i] == 0); };
    std::size_t first = 0;
    while (first < n && isZero(first)) ++first;
    // Stopping at first keeps all-zero input from counting its zeros twice: there first and last
    // both equal n, zeros is 0 and the result is 0-by-0.
    std::size_t last = n;
    while (last > first && isZero(last - 1)) --last;
    const std::size_t zeros = n - last;
    // For [0 2 -6 4 0], first is 1 and last is 4, so degree is 2 and zeros is 1. A nonzero
    // constant has degree 0 and gives a 0-by-1 result.
    const std::size_t degree = last > first ? last - first - 1 : 0;
    Dense r = zeroDense(degree + zeros, last > first ? 1 : 0, p.isComplex(), c.pos, c.budget, "roots(...)");
    if (degree > 0) {
        Dense companion;
        companion.rows = companion.cols = degree;
        reserveMatrix(degree, degree, c.pos, c.budget, "roots(...)'s companion matrix");
        requireFewFlops(companion, c.pos, "roots(...)", p.isComplex());
        companion.re.assign(degree * degree, 0.0);
        if (p.isComplex()) companion.im.assign(degree * degree, 0.0);
        const std::complex<double> lead(p.re[first], p.isComplex() ? p.im[first] : 0.0);
        for (std::size_t k = 0; k < degree; ++k) {
            const std::complex<double> a(p.re[first + 1 + k], p.isComplex() ? p.im[first + 1 + k] : 0.0);
            // The lead is nonzero because the leading zeros were skipped. With 2, -6, 4 the first
            // row becomes 3, -2, whose companion matrix has the eigenvalues 2 and 1.
            const std::complex<double> v = -a / lead;
            companion.re[k * degree] = v.real();  // the first row
            if (p.isComplex()) companion.im[k * degree] = v.imag();
            if (k + 1 < degree) companion.re[(k + 1) + k * degree] = 1.0;  // the subdiagonal
        }
        const Dense e = eigenvalues(companion, c.pos);
        // Real coefficients can have complex roots, as [1 0 1] does, so r gains its imaginary part
        // only now. Entries from degree onwards stay zero and are the roots at zero.
        if (e.isComplex() && !r.isComplex()) r.im.assign(r.count(), 0.0);
        for (std::size_t k = 0; k < degree; ++k) {
            r.re[k] = e.re[k];
            if (e.isComplex()) r.im[k] = e.im[k];
        }
    }
    c.out.push_back(denseValue(r, floatClass(*c.args[0].array), c.pos));
}

// polyfit(x, y, n), and [p, S, mu] with x centred and scaled by mu.
void callPolyfit(FunctionCall& c) {
    const std::string what = "polyfit(...)";
    const Dense x = floatDenseOf(*c.args[0].array, c.argPos[0], what);
    const Dense y = floatDenseOf(*c.args[1].array, c.argPos[1], what);
    const Array& na = *c.args[2].array;
    if (!isPlainArray(na) || na.numberOfElements() != 1 || na.isComplex())
        refuse(c.argPos[2], "polyfit(X, Y, N) takes N a real scalar");
    const double nd = toDoubles(na, false)[0];
    // Written as !(nd >= 0) so that NaN is refused too. Infinity equals its own floor and is
    // caught by the upper bound, which also keeps the cast to size_t in range.
    if (!(nd >= 0) || nd != std::floor(nd) || nd > 1e6)
        refuse(c.argPos[2], "polyfit(X, Y, N) takes N a nonnegative whole number, not " + numberText(nd));
    if (x.count() != y.count()) refuse(c.pos, "polyfit(X, Y, N) needs X and Y vectors of the same length");
    if (x.isComplex() || y.isComplex()) refuse(c.pos, "polyfit(X, Y, N) takes real X and Y");
    const std::size_t m = x.count();
    const std::size_t n = static_cast<std::size_t>(nd);
    std::vector<double> xs = x.re;
    double mean = 0, sd = 1;
    if (c.nargout > 2) {
        for (double v : xs) mean += v;
        mean /= static_cast<double>(m);
        double ss = 0;
        for (double v : xs) ss += (v - mean) * (v - mean);
        // The sample deviation, dividing by m - 1: x of 1, 2, 3 has mean 2 and sd 1, and becomes
        // -1, 0, 1.
        sd = m > 1 ? std::sqrt(ss / static_cast<double>(m - 1)) : 0;
        for (double& v : xs) v = (v - mean) / sd;
    }
    reserveMatrix(m, n + 1, c.pos, c.budget, "the Vandermonde matrix of polyfit(...)");
    Dense v;
    v.rows = m;
    v.cols = n + 1;
    v.re.assign(m * (n + 1), 1.0);
    // The last column holds ones, and each column to its left is its right neighbour times x, so
    // the powers fall from left to right: x = 2 with n = 3 gives the row 8, 4, 2, 1.
    for (std::size_t j = n; j-- > 0;)
        for (std::size_t i = 0; i < m; ++i) v.re[i + j * m] = v.re[i + (j + 1) * m] * xs[i];
    Dense b;
    b.rows = m;
    b.cols = 1;
    b.re = y.re;
    // The least-squares solution draws no warning of its own here: the
    // host warns once, in polyfit's words.
    requireFewFlops(v, c.pos, "polyfit(...)");
    const Dense p = leftDivide(v, b, c.pos, c.runtime, false);
    // Fewer points than coefficients is enough to warn, and the condition number is then not
    // computed.
    if (m < n + 1 || conditionNumber(v) > 1e10)
        c.runtime.warn("hxhost:polyfit:RepeatedPointsOrRescale",
                       "Polynomial is badly conditioned. Add points with distinct X values, reduce the degree of "
                       "the polynomial, or try centering and scaling as described in HELP POLYFIT.",
                       c.pos);
    // The column of coefficients becomes a row by changing its sizes alone, since a vector's
    // elements lie in the same order either way.
    Dense row = p;
    row.rows = 1;
    row.cols = p.count();
    reserveMatrix(1, row.cols, c.pos, c.budget, what);
    const hxClassID cls = floatClass(*c.args[0].array, *c.args[1].array);
    c.out.push_back(denseValue(row, cls, c.pos));
    if (c.nargout > 1) {
        // S: the triangular factor's stand-in (the Vandermonde matrix's R
        // is not kept), the degrees of freedom and the residual's norm.
        const Dense fitted = multiply(v, p);
        double rr = 0;
        for (std::size_t i = 0; i < m; ++i) rr += (y.re[i] - fitted.re[i]) * (y.re[i] - fitted.re[i]);
        c.budget.reserve(3, c.pos, what);
        ArrayPtr s = newStruct(Dims{1, 1}, {"df", "normr"}, c.pos);
        ArrayPtr df = newNumeric(hxDOUBLE_CLASS, Dims{1, 1}, false, c.pos);
        // Five points and degree 2 leave 2 degrees of freedom. Comparing before subtracting keeps
        // the unsigned difference from wrapping when there are too few points.
        df->real<double>()[0] = m > n + 1 ? static_cast<double>(m - n - 1) : 0.0;
        ArrayPtr nr = newNumeric(hxDOUBLE_CLASS, Dims{1, 1}, false, c.pos);
        nr->real<double>()[0] = std::sqrt(rr);
        // Field numbers follow the order of the names given to newStruct: 0 is df and 1 is normr.
        s->setField(0, 0, std::move(df));
        s->setField(0, 1, std::move(nr));
        c.out.push_back(valueOf(std::move(s)));
    }
    if (c.nargout > 2) {
        reserveMatrix(2, 1, c.pos, c.budget, what);
        Dense mu;
        mu.rows = 2;
        mu.cols = 1;
        // With three outputs the coefficients belong to (x - mean) / sd, so a caller needs both
        // numbers to evaluate the polynomial at a plain x.
        mu.re = {mean, sd};
        c.out.push_back(denseValue(mu, cls, c.pos));
    }
}

// callRoots and callPolyfit index c.args without checking how many there are, so the argument
// counts here must agree with what the bodies read.
const FunctionEntry kEntries[] = {
    {"roots",   1, 1, 1, "one vector of coefficients",              callRoots},
    {"polyfit", 3, 3, 3, "the points X and Y, then the degree N",   callPolyfit},
};

}  // namespace

const FunctionTable kPolynomialFitFunctions = {kEntries, sizeof kEntries / sizeof kEntries[0]};

}  // namespace hxshell
