// The matrix functions built on factorizations: chol, lu and qr with their
// host forms, inv, det, rank, norm, cond, pinv, null and expm. Cholesky
// and LU are short loops of their own, since the host's partial results
// ([R, p] = chol(A), lu of a rectangular matrix) are not Eigen's; QR and
// the exponential are Eigen's.
#include <cfloat>
#include <cmath>
#include <complex>

#include <unsupported/Eigen/MatrixFunctions>

#include "library/builders.h"
#include "library/eigen_bridge.h"
#include "values/classes.h"

namespace hxshell {

namespace {

using Complex = std::complex<double>;

// The loops behind chol, lu, det and norm are written once, for complex numbers, so real input
// gets zero imaginary parts here. d.im is read only when isComplex() says so, since a real Dense
// made in this file leaves that block empty.
std::vector<Complex> complexOf(const Dense& d) {
    std::vector<Complex> z(d.count());
    for (std::size_t i = 0; i < z.size(); ++i) z[i] = Complex(d.re[i], d.isComplex() ? d.im[i] : 0.0);
    return z;
}

// The way back from complexOf. The flag comes from the input's own complexity, not from the values
// in z: when it is false the imaginary parts are dropped and d.im stays empty. z must hold no more
// than rows * cols elements, column by column.
Dense denseOf(const std::vector<Complex>& z, std::size_t rows, std::size_t cols, bool complex) {
    Dense d;
    d.rows = rows;
    d.cols = cols;
    d.re.resize(rows * cols);
    if (complex) d.im.resize(rows * cols);
    for (std::size_t i = 0; i < z.size(); ++i) {
        d.re[i] = z[i].real();
        if (complex) d.im[i] = z[i].imag();
    }
    return d;
}

// The matrix may be rectangular, and the ones stop at the shorter side. Elements lie column by
// column, so the diagonal advances by rows + 1: with 3 rows it sits at 0, 4 and 8. Several callers
// want the shape alone and overwrite the ones.
Dense identity(std::size_t rows, std::size_t cols) {
    Dense d;
    d.rows = rows;
    d.cols = cols;
    d.re.assign(rows * cols, 0.0);
    for (std::size_t i = 0; i < rows && i < cols; ++i) d.re[i * (rows + 1)] = 1.0;
    return d;
}

// Refuses a matrix that is not square, so chol, inv, det and expm can take a.rows as their one
// size n.
Dense squareArgument(FunctionCall& c, std::size_t i) {
    Dense a = floatDenseOf(*c.args[i].array, c.argPos[i], c.name + "(...)");
    if (!a.isSquare())
        refuse(c.argPos[i], c.name + "(...) takes a square matrix, not " + dimsText(c.args[i].array->dims()));
    return a;
}

// The class of a result follows the first argument alone; a tolerance or P in second place has no
// say in it.
hxClassID classOf(FunctionCall& c) { return floatClass(*c.args[0].array); }

// Reserves the room before the value is built. Functions that have already reserved for a result
// append it to c.out themselves instead of coming through here.
void push(FunctionCall& c, const Dense& d, const std::string& what) {
    reserveMatrix(d.rows, d.cols, c.pos, c.budget, what);
    c.out.push_back(denseValue(d, classOf(c), c.pos));
}

// ---- Cholesky and LU ------------------------------------------------------

// The upper factor R of a, from its upper triangle, in place: 0, or the
// 1-based column where a stops being positive definite.
std::size_t choleskyUpper(std::vector<Complex>& a, std::size_t n) {
    auto at = [&](std::size_t r, std::size_t c) -> Complex& { return a[r + c * n]; };
    // Row j of R is finished before row j + 1 starts, and each step reads just the finished rows
    // above it. For [4 2; 2 5], the first pass gives 2 and 2 / 2 = 1, the second sqrt(5 - 1 * 1) =
    // 2, so R is [2 1; 0 2].
    for (std::size_t j = 0; j < n; ++j) {
        double s = at(j, j).real();
        // std::norm is the squared magnitude, so s is the diagonal element less the squares of the
        // factor's entries above it.
        for (std::size_t k = 0; k < j; ++k) s -= std::norm(at(k, j));
        // !(s > 0) holds for NaN too.
        if (at(j, j).imag() != 0 || !(s > 0)) return j + 1;
        const double d = std::sqrt(s);
        at(j, j) = d;
        // The rest of row j, to the right of the diagonal. The conjugate is what makes R' * R, not
        // R.' * R, give back a complex matrix.
        for (std::size_t i = j + 1; i < n; ++i) {
            Complex t = at(j, i);
            for (std::size_t k = 0; k < j; ++k) t -= std::conj(at(k, j)) * at(k, i);
            at(j, i) = t / d;
        }
    }
    return 0;
}

void callChol(FunctionCall& c) {
    const Dense a = squareArgument(c, 0);
    const std::size_t n = a.rows;
    reserveMatrix(n, n, c.pos, c.budget, "chol(...)");
    std::vector<Complex> z = complexOf(a);
    // z now holds R on and above its diagonal and still the input's own elements below it.
    const std::size_t fail = choleskyUpper(z, n);
    // A caller who asks for the second output gets the failing column as a number there; without
    // it, failure has to be an error.
    if (fail != 0 && c.nargout < 2)
        refuse(c.pos, "chol(...) needs a positive definite matrix: Matrix must be positive definite.");
    // When column fail breaks down, the fail - 1 rows above it are complete, so the leading block
    // of that size is a valid factor of the same block of A. For [1 2; 2 1] the second pass finds
    // 1 - 4 = -3, fail is 2, and the result is the 1-by-1 factor [1] with p = 2.
    const std::size_t m = fail == 0 ? n : fail - 1;
    std::vector<Complex> r(m * m);
    // Copies the upper triangle alone; r starts as zeros, which keeps the input's leftover lower
    // elements out of the result. The row stride changes from n in z to m in r.
    for (std::size_t col = 0; col < m; ++col)
        for (std::size_t row = 0; row <= col; ++row) r[row + col * m] = z[row + col * n];
    c.out.push_back(denseValue(denseOf(r, m, m, a.isComplex()), classOf(c), c.pos));
    if (c.nargout > 1) c.out.push_back(numberValue(static_cast<double>(fail), c.pos, c.budget, "chol(...)"));
}

// Gaussian elimination with partial pivoting of an m-by-n matrix, in
// place: L below the diagonal (unit diagonal implied), U on and above;
// perm[i] the row of a that row i of the result came from. The pivot is
// the largest |re| + |im|, as LAPACK picks it.
void luInPlace(std::vector<Complex>& a, std::size_t m, std::size_t n, std::vector<std::size_t>& perm) {
    auto at = [&](std::size_t r, std::size_t c) -> Complex& { return a[r + c * m]; };
    perm.resize(m);
    for (std::size_t i = 0; i < m; ++i) perm[i] = i;
    // For [1 2; 3 4] the pivot is 3, the rows swap and perm becomes {1, 0}; the multiplier is 1/3
    // and the last element 2 - 4/3 = 2/3. A matrix with more columns than rows runs out of pivots
    // at row m, and one with more rows at column n.
    for (std::size_t k = 0; k < std::min(m, n); ++k) {
        std::size_t p = k;
        // Starting below zero lets a column of zeros still choose its first row. The comparison is
        // strict, so the first of equal candidates wins, and a NaN never does; a column of NaN
        // alone leaves p at k.
        double best = -1;
        for (std::size_t i = k; i < m; ++i) {
            const double v = std::fabs(at(i, k).real()) + std::fabs(at(i, k).imag());
            if (v > best) best = v, p = i;
        }
        if (p != k) {
            // Whole rows change places, including the multipliers already stored left of column k,
            // so L stays in step with perm.
            for (std::size_t col = 0; col < n; ++col) std::swap(at(k, col), at(p, col));
            std::swap(perm[k], perm[p]);
        }
        const Complex pivot = at(k, k);
        // The pivot is the largest left in its column, so without NaN a zero here means that the
        // rest of the column is zero too. There is nothing to eliminate, and dividing would give 0
        // / 0. U keeps the zero on its diagonal, which makes callDet's product zero.
        if (pivot == Complex(0)) continue;
        for (std::size_t i = k + 1; i < m; ++i) at(i, k) /= pivot;
        for (std::size_t col = k + 1; col < n; ++col) {
            const Complex u = at(k, col);
            // A zero in the pivot row would subtract nothing from the rows below it in this
            // column.
            if (u == Complex(0)) continue;
            for (std::size_t i = k + 1; i < m; ++i) at(i, col) -= at(i, k) * u;
        }
    }
}

// Y = lu(A) (both factors in one matrix), [L, U] = lu(A) with L permuted,
// [L, U, P] = lu(A) with P*A = L*U.
void callLu(FunctionCall& c) {
    const Dense a = floatDenseOf(*c.args[0].array, c.argPos[0], "lu(...)");
    const std::size_t m = a.rows, n = a.cols, k = std::min(m, n);
    std::vector<Complex> z = complexOf(a);
    std::vector<std::size_t> perm;
    luInPlace(z, m, n, perm);
    const bool complex = a.isComplex();
    // One output, or none asked for, returns the packed matrix as luInPlace left it, with L's unit
    // diagonal still implied.
    if (c.nargout < 2) {
        push(c, denseOf(z, m, n, complex), "lu(...)");
        return;
    }
    // Both factors are counted against the budget before their working copies are allocated. L is
    // m-by-k and U is k-by-n, where k is the shorter side.
    reserveMatrix(m, k, c.pos, c.budget, "lu(...)");
    reserveMatrix(k, n, c.pos, c.budget, "lu(...)");
    std::vector<Complex> l(m * k), u(k * n);
    // With two outputs there is no P to return, so each row of L goes back to the row of A it came
    // from, and L * U then equals A itself. L is in that case a lower triangle with its rows
    // shuffled.
    const bool permuted = c.nargout == 2;
    for (std::size_t col = 0; col < k; ++col)
        for (std::size_t row = 0; row < m; ++row) {
            // Writes out the diagonal of ones that the packed form leaves implied, and zeros where
            // the packed form holds U.
            const Complex v = row == col ? Complex(1) : row > col ? z[row + col * m] : Complex(0);
            l[(permuted ? perm[row] : row) + col * m] = v;
        }
    // U has k rows; the second condition stops at the diagonal, below which z holds multipliers.
    for (std::size_t col = 0; col < n; ++col)
        for (std::size_t row = 0; row < k && row <= col; ++row) u[row + col * k] = z[row + col * m];
    c.out.push_back(denseValue(denseOf(l, m, k, complex), classOf(c), c.pos));
    c.out.push_back(denseValue(denseOf(u, k, n, complex), classOf(c), c.pos));
    if (c.nargout > 2) {
        // identity supplies the shape, and its ones are cleared before the permutation's own are
        // set.
        Dense p = identity(m, m);
        p.re.assign(m * m, 0.0);
        // Row number row of P * A must be row perm[row] of A, so its one goes in that column. With
        // perm {1, 0} P is [0 1; 1 0].
        for (std::size_t row = 0; row < m; ++row) p.re[row + perm[row] * m] = 1.0;
        push(c, p, "lu(...)");
    }
}

// ---- QR -------------------------------------------------------------------

// qr(A) gives R; [Q, R] = qr(A); [Q, R, E] = qr(A) with A*E = Q*R; qr(A, 0)
// and qr(A, 'econ') the economy forms (E then a permutation row).
void callQr(FunctionCall& c) {
    const std::string what = "qr(...)";
    const Dense a = floatDenseOf(*c.args[0].array, c.argPos[0], what);
    requireFinite(a, c.argPos[0], what);
    const std::size_t m = a.rows, n = a.cols, k = std::min(m, n);
    bool econ = false;
    if (c.args.size() > 1) {
        // The element count is tested before the value is read, so an empty or longer array is
        // refused without looking at its elements. Text takes the other branch, so a character is
        // not mistaken for the number 0.
        const Array& flag = *c.args[1].array;
        const bool zero = flag.storedClassId() != hxCHAR_CLASS && isPlainArray(flag) &&
                          flag.numberOfElements() == 1 && toDoubles(flag, false)[0] == 0;
        if (!zero && !(flag.storedClassId() == hxCHAR_CLASS && textOf(c.args[1], c.argPos[1], what) == "econ"))
            refuse(c.argPos[1], "qr(A, ...) takes 'econ' or 0 as its second argument");
        econ = true;
    }
    // A 5-by-2 matrix gives a 5-by-5 Q and a 5-by-2 R in full, but a 5-by-2 Q and a 2-by-2 R in
    // the economy form. A matrix with no more rows than columns has k equal to m, so the sizes are
    // the same either way.
    const std::size_t qcols = econ ? k : m;
    reserveMatrix(m, qcols, c.pos, c.budget, what);
    reserveMatrix(qcols, n, c.pos, c.budget, what);
    // Columns are reordered only when E is asked for; with fewer outputs R belongs to the columns
    // of A in their own order.
    const bool pivoting = c.nargout > 2;
    Dense q, r;
    std::vector<std::size_t> columns(n);
    for (std::size_t j = 0; j < n; ++j) columns[j] = j;
    // One body for real and complex matrices: M is whichever Eigen type comes in. It returns
    // nothing and leaves its results in q, r and columns, captured by reference.
    auto run = [&](const auto& x) {
        using M = std::decay_t<decltype(x)>;
        M packed, qm;
        if (pivoting) {
            const Eigen::ColPivHouseholderQR<M> f(x);
            packed = f.matrixQR();
            // Multiplying the stored reflections into the first qcols columns of an identity forms
            // just the part of Q that is returned.
            qm = f.householderQ() * M::Identity(x.rows(), eigenIndex(qcols));
            // indices()(j) is the column of A that ends up as column j of A * E.
            for (std::size_t j = 0; j < n; ++j)
                columns[j] = static_cast<std::size_t>(f.colsPermutation().indices()(eigenIndex(j)));
        } else {
            const Eigen::HouseholderQR<M> f(x);
            packed = f.matrixQR();
            qm = f.householderQ() * M::Identity(x.rows(), eigenIndex(qcols));
        }
        // In the full form of a tall matrix the rows of R below the first k must be zero, so R
        // starts as zeros. The packed matrix keeps the Householder vectors under its diagonal, and
        // the triangular view leaves them out.
        M rm = M::Zero(eigenIndex(qcols), x.cols());
        rm.topRows(eigenIndex(k)) = packed.topRows(eigenIndex(k)).template triangularView<Eigen::Upper>();
        q = denseFrom(qm);
        r = denseFrom(rm);
    };
    // With no rows or no columns Eigen is not called at all. A 3-by-0 matrix gives the 3-by-3
    // identity as Q and a 3-by-0 R, and a 3-by-0 Q with a 0-by-0 R in the economy form.
    if (m == 0 || n == 0) {
        q = identity(m, qcols);
        r = identity(qcols, n);
        r.re.assign(r.count(), 0.0);
    } else if (a.isComplex()) {
        run(complexMatrix(a));
    } else {
        run(realMatrix(a));
    }
    if (c.nargout < 2) {
        c.out.push_back(denseValue(r, classOf(c), c.pos));
        return;
    }
    c.out.push_back(denseValue(q, classOf(c), c.pos));
    c.out.push_back(denseValue(r, classOf(c), c.pos));
    if (c.nargout > 2) {
        Dense e = econ ? identity(1, n) : identity(n, n);
        e.re.assign(e.count(), 0.0);
        // columns counts from 0, while the economy row counts from 1. With columns {2, 0, 1} that
        // row is [3 1 2], and the full matrix has its ones at rows 3, 1 and 2 of columns 1, 2 and
        // 3.
        for (std::size_t j = 0; j < n; ++j) {
            if (econ) e.re[j] = static_cast<double>(columns[j] + 1);
            else e.re[columns[j] + j * n] = 1.0;
        }
        push(c, e, what);
    }
}

// ---- inv, det, rank, norm, cond, pinv, null, expm --------------------------

void callInv(FunctionCall& c) {
    const Dense a = squareArgument(c, 0);
    const std::size_t n = a.rows;
    reserveMatrix(n, n, c.pos, c.budget, "inv(...)");
    // The inverse is the solution X of A * X = I.
    Dense r = leftDivide(a, identity(n, n), c.pos, c.runtime);
    // A singular matrix has no inverse: the host gives Inf throughout.
    bool finite = a.allFinite() && !r.allFinite();
    // Despite its name, the flag means that A was finite and the solution was not. The imaginary
    // block is cleared as well, so a singular complex matrix gives a real Inf matrix. Input that
    // already held NaN or Inf keeps whatever the solve produced.
    if (finite) {
        r.re.assign(r.count(), INFINITY);
        r.im.clear();
    }
    c.out.push_back(denseValue(r, classOf(c), c.pos));
}

void callDet(FunctionCall& c) {
    const Dense a = squareArgument(c, 0);
    const std::size_t n = a.rows;
    std::vector<Complex> z = complexOf(a);
    std::vector<std::size_t> perm;
    luInPlace(z, n, n, perm);
    Complex d = 1;
    // The determinant of U, whose diagonal sits at steps of n + 1; L's diagonal is all ones and
    // adds no factor. An empty matrix leaves the product at 1.
    for (std::size_t i = 0; i < n; ++i) d *= z[i * (n + 1)];
    // The sign of the permutation, by its cycles.
    std::vector<bool> seen(n, false);
    // A cycle of a given length takes one swap fewer than its length, so a cycle of even length
    // turns the sign. For [1 2; 3 4] U's diagonal gives 3 * 2/3 = 2, perm {1, 0} is one cycle of
    // length 2, and the determinant is -2.
    for (std::size_t i = 0; i < n; ++i) {
        if (seen[i]) continue;
        std::size_t length = 0;
        for (std::size_t j = i; !seen[j]; j = perm[j]) seen[j] = true, ++length;
        if (length % 2 == 0) d = -d;
    }
    Dense r = zeroDense(1, 1, a.isComplex(), c.pos, c.budget, "det(...)");
    r.re[0] = d.real();
    if (a.isComplex()) r.im[0] = d.imag();
    c.out.push_back(denseValue(r, classOf(c), c.pos));
}

// The host's default tolerance: max(m, n) * eps(the largest singular value).
double defaultTolerance(const Dense& a, const std::vector<double>& s) {
    // A matrix with no rows or no columns has no singular values, and front() needs one. The
    // values must come largest first.
    if (s.empty()) return 0;
    const double top = s.front();
    // The difference is the gap from top to the next double. For a 3-by-2 matrix whose largest
    // singular value is 1 the tolerance is 3 * 2^-52, about 6.7e-16.
    return static_cast<double>(std::max(a.rows, a.cols)) * (std::nextafter(top, INFINITY) - top);
}

double toleranceOf(FunctionCall& c, const Dense& a, const std::vector<double>& s) {
    if (c.args.size() < 2) return defaultTolerance(a, s);
    return scalarOf(c.args[1], c.argPos[1], c.name + "(...)'s TOL");
}

// The comparison is strict, so a zero matrix has rank 0 under the default tolerance. As the values
// run from largest to smallest, those counted are the first r, which callPinv and callNull rely on
// when they split the columns of V.
std::size_t rankOf(const std::vector<double>& s, double tol) {
    std::size_t r = 0;
    for (double x : s) r += x > tol ? 1 : 0;
    return r;
}

void callRank(FunctionCall& c) {
    const Dense a = floatDenseOf(*c.args[0].array, c.argPos[0], "rank(...)");
    requireFinite(a, c.argPos[0], "rank(...)");
    requireFewFlops(a, c.pos, "rank(...)");
    const std::vector<double> s = singularValues(a);
    c.out.push_back(numberValue(static_cast<double>(rankOf(s, toleranceOf(c, a, s))), c.pos, c.budget, "rank(...)"));
}

// P stands for a general exponent, whose value normKind passes back beside the kind. MinusInf and
// P are defined here for vectors alone.
enum class NormKind { One, Two, Inf, MinusInf, Fro, P };

// p is written only when the argument is a number, so callers set it to 2 beforehand. A number
// equal to 1, 2, Inf or -Inf gets its own kind and never reaches the general power sum.
NormKind normKind(FunctionCall& c, std::size_t i, double* p) {
    if (c.args.size() <= i) return NormKind::Two;
    const Array& arg = *c.args[i].array;
    if (arg.storedClassId() == hxCHAR_CLASS) {
        const std::string word = textOf(c.args[i], c.argPos[i], c.name + "(...)'s P");
        if (word == "fro") return NormKind::Fro;
        if (word == "inf" || word == "Inf") return NormKind::Inf;
        refuse(c.argPos[i], c.name + "(...)'s P must be a number, 'fro' or 'inf', not '" + excerpt(word) + "'");
    }
    *p = scalarOf(c.args[i], c.argPos[i], c.name + "(...)'s P");
    if (*p == 1) return NormKind::One;
    if (*p == 2) return NormKind::Two;
    if (*p == INFINITY) return NormKind::Inf;
    if (*p == -INFINITY) return NormKind::MinusInf;
    if (std::isnan(*p)) refuse(c.argPos[i], c.name + "(...)'s P must not be NaN");
    return NormKind::P;
}

bool hasNaN(const Dense& a) {
    for (std::size_t i = 0; i < a.count(); ++i)
        if (std::isnan(a.re[i]) || (a.isComplex() && std::isnan(a.im[i]))) return true;
    return false;
}

double normOf(const Dense& a, NormKind kind, double p, Pos pos, const std::string& what) {
    if (a.count() == 0) return 0;
    const std::vector<Complex> z = complexOf(a);
    const bool vector = a.rows == 1 || a.cols == 1;
    // This has to come before the searches for a maximum: std::max(best, NaN) returns best, so the
    // NaN in [1 NaN] would be lost and the answer would be 1.
    if (hasNaN(a)) return NAN;
    if (vector) {
        double best = kind == NormKind::MinusInf ? INFINITY : 0, sum = 0, scale = 0;
        // Dividing by the largest magnitude keeps the squares in range. For [3e200 4e200] the sum
        // is 0.5625 + 1, its root 1.25 and the norm 5e200, where the plain squares would overflow.
        // A scale of 0 or Inf cannot be divided by and is itself the answer.
        for (const Complex& x : z) scale = std::max(scale, std::abs(x));
        for (const Complex& x : z) {
            const double v = std::abs(x);
            if (kind == NormKind::Inf) best = std::max(best, v);
            else if (kind == NormKind::MinusInf) best = std::min(best, v);
            else if (kind == NormKind::One) sum += v;
            else if (kind == NormKind::Two || kind == NormKind::Fro) sum += scale > 0 && std::isfinite(scale) ? (v / scale) * (v / scale) : v;
            else sum += std::pow(v, p);
        }
        if (kind == NormKind::Inf || kind == NormKind::MinusInf) return best;
        if (kind == NormKind::One) return sum;
        if (kind == NormKind::Two || kind == NormKind::Fro)
            return scale > 0 && std::isfinite(scale) ? scale * std::sqrt(sum) : scale;
        return std::pow(sum, 1 / p);
    }
    switch (kind) {
        case NormKind::One:
        case NormKind::Inf: {
            // One loop serves both norms: i picks a column for P 1 and a row for Inf, and j runs
            // along it. For [1 -2; 3 4] the column sums are 4 and 6, giving 6, and the row sums 3
            // and 7, giving 7.
            const bool byColumn = kind == NormKind::One;
            double best = 0;
            for (std::size_t i = 0; i < (byColumn ? a.cols : a.rows); ++i) {
                double s = 0;
                for (std::size_t j = 0; j < (byColumn ? a.rows : a.cols); ++j)
                    s += std::abs(z[byColumn ? j + i * a.rows : i + j * a.rows]);
                best = std::max(best, s);
            }
            return best;
        }
        case NormKind::Fro: {
            double s = 0;
            for (const Complex& x : z) s += std::norm(x);
            return std::sqrt(s);
        }
        case NormKind::Two:
            // NaN has returned already, so what is not finite here is an Inf, and the norm is
            // known without factoring. The matrix is not empty either, so front() below has a
            // value.
            if (!a.allFinite()) return INFINITY;
            requireFewFlops(a, pos, what);
            return singularValues(a).front();
        default: refuse(pos, what + " of a matrix takes P 1, 2, Inf or 'fro'");
    }
}

void callNorm(FunctionCall& c) {
    const Dense a = floatDenseOf(*c.args[0].array, c.argPos[0], "norm(...)");
    double p = 2;
    const NormKind kind = normKind(c, 1, &p);
    // A norm is real even when the matrix is complex, so the result has no imaginary part.
    Dense r = zeroDense(1, 1, false, c.pos, c.budget, "norm(...)");
    r.re[0] = normOf(a, kind, p, c.pos, "norm(...)");
    c.out.push_back(denseValue(r, classOf(c), c.pos));
}

void callCond(FunctionCall& c) {
    const Dense a = floatDenseOf(*c.args[0].array, c.argPos[0], "cond(...)");
    double p = 2;
    const NormKind kind = normKind(c, 1, &p);
    Dense r = zeroDense(1, 1, false, c.pos, c.budget, "cond(...)");
    // P 2 takes a matrix of any shape; the other norms multiply by the norm of an inverse and so
    // need a square one.
    if (kind == NormKind::Two) {
        requireFewFlops(a, c.pos, "cond(...)");
        r.re[0] = conditionNumber(a);
    } else {
        if (!a.isSquare()) refuse(c.argPos[0], "cond(A, P) takes a square A for P other than 2");
        if (kind != NormKind::One && kind != NormKind::Inf && kind != NormKind::Fro)
            refuse(c.argPos[1], "cond(A, P) takes P 1, 2, Inf or 'fro'");
        if (a.count() > 0) {
            reserveMatrix(a.rows, a.cols, c.pos, c.budget, "cond(...)");
            // The final false keeps the solver from warning about a singular matrix, because the
            // answer Inf already says it. For [1 2; 3 4] and P 1 the inverse is [-2 1; 1.5 -0.5],
            // and the result is 6 * 3.5 = 21.
            Dense inverse = leftDivide(a, identity(a.rows, a.rows), c.pos, c.runtime, false);
            const double ni = inverse.allFinite() ? normOf(inverse, kind, p, c.pos, "cond(...)") : INFINITY;
            r.re[0] = normOf(a, kind, p, c.pos, "cond(...)") * ni;
        }
    }
    c.out.push_back(denseValue(r, classOf(c), c.pos));
}

// The conjugate transpose of the first cols columns of d, each scaled.
Dense scaledAdjoint(const Dense& d, std::size_t cols, const std::vector<double>& scale) {
    Dense t;
    t.rows = cols;
    t.cols = d.rows;
    t.re.resize(t.rows * t.cols);
    if (d.isComplex()) t.im.resize(t.rows * t.cols);
    // Row j of the result is column j of d, conjugated and multiplied by scale[j], so no diagonal
    // matrix has to be formed. scale needs at least cols entries.
    for (std::size_t j = 0; j < cols; ++j)
        for (std::size_t i = 0; i < d.rows; ++i) {
            t.re[j + i * cols] = d.re[i + j * d.rows] * scale[j];
            if (d.isComplex()) t.im[j + i * cols] = -d.im[i + j * d.rows] * scale[j];
        }
    return t;
}

void callPinv(FunctionCall& c) {
    const Dense a = floatDenseOf(*c.args[0].array, c.argPos[0], "pinv(...)");
    requireFinite(a, c.argPos[0], "pinv(...)");
    requireFewFlops(a, c.pos, "pinv(...)");
    // The full square factors U and V are counted before they are computed; push counts the result
    // itself later.
    reserveMatrix(a.rows, a.rows, c.pos, c.budget, "pinv(...)");
    reserveMatrix(a.cols, a.cols, c.pos, c.budget, "pinv(...)");
    Dense u, v;
    std::vector<double> s;
    singularFactors(a, &u, &s, &v);
    const std::size_t r = rankOf(s, toleranceOf(c, a, s));
    std::vector<double> inverse(r);
    // Only singular values above the tolerance are inverted; the reciprocal of a tiny one would
    // swamp the result. For A = [2 0; 0 0] r is 1, inverse is {0.5}, and pinv(A) is [0.5 0; 0 0].
    for (std::size_t k = 0; k < r; ++k) inverse[k] = 1 / s[k];
    // pinv(A) = V_r * diag(1 / s_r) * U_r'.
    Dense vr = v;
    // Elements lie column by column, so cutting the blocks short keeps exactly the first r columns
    // of V.
    vr.cols = r;
    vr.re.resize(v.rows * r);
    if (vr.isComplex()) vr.im.resize(v.rows * r);
    // With rank 0 there are no columns to multiply, and the answer is a zero matrix of the
    // transposed shape.
    Dense result = r == 0 ? identity(a.cols, a.rows) : multiply(vr, scaledAdjoint(u, r, inverse));
    if (r == 0) result.re.assign(result.count(), 0.0);
    push(c, result, "pinv(...)");
}

void callNull(FunctionCall& c) {
    const Dense a = floatDenseOf(*c.args[0].array, c.argPos[0], "null(...)");
    requireFinite(a, c.argPos[0], "null(...)");
    requireFewFlops(a, c.pos, "null(...)");
    reserveMatrix(a.rows, a.rows, c.pos, c.budget, "null(...)");
    reserveMatrix(a.cols, a.cols, c.pos, c.budget, "null(...)");
    Dense u, v;
    std::vector<double> s;
    singularFactors(a, &u, &s, &v);
    // The table lets null take one argument only, so this is always the default tolerance.
    const std::size_t r = rankOf(s, toleranceOf(c, a, s));
    Dense basis;
    basis.rows = a.cols;
    // The columns of V after the first r span the null space, and skipping r * a.cols elements
    // skips those r columns. For A = [1 1] r is 1 and the basis is one column of two elements.
    // Full column rank gives a matrix with no columns.
    basis.cols = a.cols - r;
    basis.re.assign(v.re.begin() + static_cast<std::ptrdiff_t>(r * a.cols), v.re.end());
    if (v.isComplex()) basis.im.assign(v.im.begin() + static_cast<std::ptrdiff_t>(r * a.cols), v.im.end());
    push(c, basis, "null(...)");
}

void callExpm(FunctionCall& c) {
    const Dense a = squareArgument(c, 0);
    const std::size_t n = a.rows;
    reserveMatrix(n, n, c.pos, c.budget, "expm(...)");
    Dense r;
    if (n == 0) {
        r = identity(0, 0);
    } else if (!a.allFinite()) {
        // Scaling and squaring would take its count of squarings from NaN.
        r = identity(n, n);
        r.re.assign(n * n, NAN);
    } else if (a.isComplex()) {
        // This exp() is the matrix exponential, not the elementwise one: [0 1; 0 0] gives [1 1; 0
        // 1]. Wrapping it in a matrix type computes Eigen's deferred result before denseFrom reads
        // it.
        r = denseFrom(ComplexMatrix(complexMatrix(a).exp()));
    } else {
        r = denseFrom(RealMatrix(realMatrix(a).exp()));
    }
    c.out.push_back(denseValue(r, classOf(c), c.pos));
}

// The numbers match what the functions read: fewest and most arguments, then most outputs. The
// functions use c.args[0] without checking that it is there, so a new row must ask for at least
// one argument if its function does the same.
const FunctionEntry kEntries[] = {
    {"chol",  1, 1, 2, "one square matrix",                              callChol},
    {"lu",    1, 1, 3, "one matrix",                                     callLu},
    {"qr",    1, 2, 3, "a matrix, then optionally 'econ' or 0",          callQr},
    {"inv",   1, 1, 1, "one square matrix",                              callInv},
    {"det",   1, 1, 1, "one square matrix",                              callDet},
    {"rank",  1, 2, 1, "a matrix, then an optional tolerance",           callRank},
    {"norm",  1, 2, 1, "a vector or matrix, then an optional P",         callNorm},
    {"cond",  1, 2, 1, "a matrix, then an optional P",                   callCond},
    {"pinv",  1, 2, 1, "a matrix, then an optional tolerance",           callPinv},
    {"null",  1, 1, 1, "one matrix",                                     callNull},
    {"expm",  1, 1, 1, "one square matrix",                              callExpm},
};

}  // namespace

const FunctionTable kMatrixFunctions = {kEntries, sizeof kEntries / sizeof kEntries[0]};

}  // namespace hxshell
