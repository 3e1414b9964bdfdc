// The matrix operators: the product through the BLAS (OpenBLAS picks its
// kernel for the processor at run time; small products stay in Eigen,
// where a call to the BLAS costs more than it saves), the division of a system by
// Eigen's LU with partial pivoting or, when it is not square, by QR with
// column pivoting for the host's basic solution, and powers of a square
// matrix. Inputs are read as double (single values are computed in double
// and rounded to single when stored); integer matrices are refused as the
// host refuses them.
#include <cblas.h>
#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>

#include <Eigen/Eigenvalues>

#include "library/eigen_bridge.h"
#include "values/classes.h"

namespace hxshell {

namespace {

using Complex = std::complex<double>;

bool isScalar(const Array& a) { return a.numberOfElements() == 1; }

// The BLAS's two products, or null when it cannot be loaded.
struct Blas {
    // The types are taken from the header's declarations, so a call through the pointer is checked
    // like a direct one. decltype does not evaluate its operand and so needs no link to the
    // library.
    decltype(&cblas_dgemm) dgemm = nullptr;
    decltype(&cblas_zgemm) zgemm = nullptr;
};

// OpenBLAS starts its worker threads as it is loaded. Loaded at the first
// large product, with every signal blocked, those threads are born with
// signals blocked, so Ctrl-C still reaches the thread that reads the
// prompt; and a run that multiplies no large matrix never starts them.
const Blas& blas() {
    // A static local is initialized once, on the first call, even if threads race to it, so a
    // failed load is not tried again.
    static const Blas loaded = [] {
        Blas b;
        sigset_t all, before;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &before);
        // RTLD_NOW resolves the library's symbols at this point, so a broken one fails here and
        // not in the middle of a product. The handle is never closed, which keeps the function
        // pointers valid. The old signal mask is put back before the result is looked at, so a
        // failed load restores it too.
        void* library = dlopen("libopenblas.so.0", RTLD_NOW | RTLD_LOCAL);
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        if (library == nullptr) return b;
        // POSIX lets dlsym's object pointer stand for a function's.
        b.dgemm = reinterpret_cast<decltype(&cblas_dgemm)>(dlsym(library, "cblas_dgemm"));
        b.zgemm = reinterpret_cast<decltype(&cblas_zgemm)>(dlsym(library, "cblas_zgemm"));
        // Both functions or neither: worthBlas tests dgemm alone, and multiply then calls zgemm on
        // the strength of that test.
        if (b.dgemm == nullptr || b.zgemm == nullptr) b = Blas{};
        return b;
    }();
    return loaded;
}

// Below about 32^3 multiply-adds Eigen's own product is the faster.
bool worthBlas(const Dense& a, const Dense& b) {
    // The work is counted in double because the product of three sizes could overflow size_t. The
    // limits on the sizes are there because the BLAS is called with int, and blas() comes last so
    // that a small product does not load the library.
    const double work = static_cast<double>(a.rows) * static_cast<double>(a.cols) * static_cast<double>(b.cols);
    return work >= 32768.0 && a.rows <= INT_MAX && a.cols <= INT_MAX && b.cols <= INT_MAX &&
           blas().dgemm != nullptr;
}

// zgemm wants each real part next to its imaginary part, whereas Dense keeps them in two blocks.
std::vector<Complex> interleaved(const Dense& d) {
    std::vector<Complex> z(d.count());
    for (std::size_t i = 0; i < z.size(); ++i) z[i] = Complex(d.re[i], d.isComplex() ? d.im[i] : 0.0);
    return z;
}

Dense identity(std::size_t n) {
    Dense d;
    d.rows = d.cols = n;
    d.re.assign(n * n, 0.0);
    for (std::size_t i = 0; i < n; ++i) d.re[i * (n + 1)] = 1.0;
    return d;
}

// The plain transpose: imaginary parts keep their sign. Right division depends on that, as it
// transposes both operands and then the solution.
Dense transposed(const Dense& d) {
    Dense t;
    t.rows = d.cols;
    t.cols = d.rows;
    t.re.resize(d.count());
    if (d.isComplex()) t.im.resize(d.count());
    for (std::size_t r = 0; r < d.rows; ++r)
        for (std::size_t c = 0; c < d.cols; ++c) {
            t.re[c + r * d.cols] = d.re[r + c * d.rows];
            if (d.isComplex()) t.im[c + r * d.cols] = d.im[r + c * d.rows];
        }
    return t;
}

// A reciprocal condition of exactly 0, or NaN, gets the plain message; otherwise the number is
// shown. Either way this is a warning, and the solution is still returned.
void warnSingular(Runtime& runtime, Pos pos, double rcond) {
    if (rcond == 0 || std::isnan(rcond)) {
        runtime.warn("hxhost:singularMatrix", "Matrix is singular to working precision.", pos);
        return;
    }
    char text[160];
    std::snprintf(text, sizeof text,
                  "Matrix is close to singular or badly scaled. Results may be inaccurate. RCOND = %e.", rcond);
    runtime.warn("hxhost:nearlySingularMatrix", text, pos);
}

template <class M>
Dense solveSquare(const M& a, const M& b, Pos pos, Runtime& runtime, bool warn) {
    const Eigen::PartialPivLU<M> lu(a);
    // The diagonal of U. An exact zero there means that A is singular, and the condition estimate
    // is then skipped and taken as 0.
    const auto u = lu.matrixLU().diagonal();
    bool singular = false;
    for (Eigen::Index i = 0; i < u.size(); ++i) singular = singular || u(i) == typename M::Scalar(0);
    const double rcond = singular ? 0.0 : lu.rcond();
    if (warn && (singular || rcond < DBL_EPSILON)) warnSingular(runtime, pos, rcond);
    // The solve goes ahead for a singular matrix as well. callInv and callCond look for entries
    // that are not finite in what comes back, so it must not be replaced by something else here.
    return denseFrom(M(lu.solve(b)));
}

template <class M>
Dense solveLeastSquares(const M& a, const M& b, Pos pos, Runtime& runtime, bool warn) {
    Eigen::ColPivHouseholderQR<M> qr(a);
    // The threshold is relative to the largest pivot and has to be set before rank() is called,
    // since rank() counts the pivots above it. For a 5-by-3 system it is 5 * 2.2e-16, about
    // 1.1e-15.
    const double tol = static_cast<double>(std::max(a.rows(), a.cols())) * DBL_EPSILON;
    qr.setThreshold(tol);
    const Eigen::Index rank = qr.rank();
    if (warn && rank < std::min(a.rows(), a.cols())) {
        // Column pivoting takes the largest column first, so the top left element of R has the
        // size of the largest pivot. Multiplying by it turns the relative threshold into the
        // absolute one that the message shows.
        const double top = qr.matrixQR().rows() > 0 ? std::abs(qr.matrixQR()(0, 0)) : 0.0;
        char text[120];
        std::snprintf(text, sizeof text, "Rank deficient, rank = %ld, tol = %e.", static_cast<long>(rank),
                      tol * top);
        runtime.warn("hxhost:rankDeficientMatrix", text, pos);
    }
    return denseFrom(M(qr.solve(b)));
}

// Powers through the eigenvalues: V * f(D) / V, and V * f(D) * V' for a
// Hermitian matrix, whose solver is the stable one. A result from a real
// matrix whose imaginary parts are rounding noise alone is real.
template <class F>
Dense throughEigenvalues(const Dense& a, F&& f, Pos pos) {
    const std::size_t n = a.rows;
    if (n == 0) return a;
    // The eigenvalue solvers cannot work with NaN or Inf, so the answer is NaN throughout without
    // calling them.
    if (!a.allFinite()) {
        Dense d;
        d.rows = d.cols = n;
        d.re.assign(n * n, NAN);
        return d;
    }
    ComplexMatrix fd = ComplexMatrix::Zero(eigenIndex(n), eigenIndex(n));
    ComplexMatrix r;
    if (isHermitian(a)) {
        const Eigen::SelfAdjointEigenSolver<ComplexMatrix> es(complexMatrix(a));
        requireConverged(es.info() == Eigen::Success, pos, "the matrix power ^");
        // The eigenvalues of a Hermitian matrix are real but are handed over as complex numbers,
        // so that the square root of -4 comes out as 2i and not as NaN.
        for (Eigen::Index i = 0; i < eigenIndex(n); ++i) fd(i, i) = f(Complex(es.eigenvalues()(i), 0.0));
        // The eigenvectors of a Hermitian matrix are orthonormal, so their adjoint is their
        // inverse and none has to be computed.
        r = (es.eigenvectors() * fd * es.eigenvectors().adjoint()).eval();
    } else {
        const Eigen::ComplexEigenSolver<ComplexMatrix> es(complexMatrix(a));
        requireConverged(es.info() == Eigen::Success, pos, "the matrix power ^");
        for (Eigen::Index i = 0; i < eigenIndex(n); ++i) fd(i, i) = f(es.eigenvalues()(i));
        const ComplexMatrix v = es.eigenvectors();
        r = (v * fd * v.inverse()).eval();
    }
    Dense d = denseFrom(r);
    double scale = 0, worst = 0;
    for (std::size_t i = 0; i < d.count(); ++i) {
        scale = std::max(scale, std::abs(Complex(d.re[i], d.im[i])));
        worst = std::max(worst, std::fabs(d.im[i]));
    }
    // The test is relative to the largest element: with a scale of 10 imaginary parts up to about
    // 2.2e-12 count as noise. A real matrix with a truly complex power, such as [1 0; 0 -4] ^ 0.5
    // with its 2i, stays complex.
    if (!a.isComplex() && worst <= 1e3 * DBL_EPSILON * scale) d.im.clear();
    return d;
}

Dense integerPower(const Dense& a, double p, Pos pos, Runtime& runtime) {
    Dense base = a;
    // A negative power inverts once, at the start, and then multiplies as for a positive one.
    if (p < 0) {
        base = leftDivide(a, identity(a.rows), pos, runtime);
        p = -p;
    }
    Dense result = identity(a.rows);
    // Spares a multiplication by the identity at the first set bit. When p is 0 the loop does not
    // run and the identity is the answer, whatever a holds.
    bool first = true;
    // Repeated squaring: the bits of p from the lowest.
    while (p > 0) {
        // p stays a double, so a whole power too large for an integer type still works, and
        // halving it is exact. For p = 13 the set bits take the factors A, A^4 and A^8, and result
        // goes from A to A^5 to A^13.
        const double half = std::floor(p / 2);
        if (p - 2 * half != 0) {
            result = first ? base : multiply(result, base);
            first = false;
        }
        p = half;
        // The check saves a last squaring that nothing would use.
        if (p > 0) base = multiply(base, base);
    }
    return result;
}

const char* functionName(Op op) {
    switch (op) {
        case Op::Times: return "MTIMES (*)";
        case Op::Divide: return "MRDIVIDE (/)";
        case Op::LeftDivide: return "MLDIVIDE (\\)";
        default: return "MPOWER (^)";
    }
}

const char* opText(Op op) {
    switch (op) {
        case Op::Times: return "*";
        case Op::Divide: return "/";
        case Op::LeftDivide: return "\\";
        default: return "^";
    }
}

// Being noreturn, it lets the size checks in matrixOperator and powerOf go straight on, knowing
// that the shapes fit. The texts passed in are the requirement, an optional reason and the
// elementwise operator to use instead.
[[noreturn]] void refuseSizes(Op op, const Dense& a, const Dense& b, Pos pos, const char* need, const char* why,
                              const char* hint) {
    refuse(pos, std::string(opText(op)) + " needs " + need + ", not " + dimsText(Dims{a.rows, a.cols}) + " and " +
                    dimsText(Dims{b.rows, b.cols}) + why + "; use " + hint);
}

Value powerOf(const Array& aa, const Array& ba, const Dense& a, const Dense& b, Pos pos, Budget& budget,
              Runtime& runtime, hxClassID cls) {
    const bool scalarBase = isScalar(aa);
    // The matrix side, whichever operand it is; its size is also the size of the result.
    const Dense& m = scalarBase ? b : a;
    if (!(scalarBase || isScalar(ba)) || !m.isSquare())
        refuseSizes(Op::Power, a, b, pos, "a square matrix and a scalar", "", ".^ for elementwise powers");
    reserveMatrix(m.rows, m.cols, pos, budget, "the result of ^");
    // A whole power multiplies; any other goes through the eigenvectors.
    const bool whole = !scalarBase && (!b.isComplex() || b.im[0] == 0) && std::isfinite(b.re[0]) &&
                       b.re[0] == std::floor(b.re[0]);
    // Repeated squaring passes by this check, which guards the eigenvalue route alone.
    if (!whole) requireFewFlops(m, pos, "the matrix power ^", true);
    // A scalar to a matrix power raises the scalar to each eigenvalue: 2 ^ [1 0; 0 3] is [2 0; 0
    // 8].
    if (scalarBase) {
        const Complex s(a.re[0], a.isComplex() ? a.im[0] : 0.0);
        return denseValue(throughEigenvalues(m, [&](Complex d) { return std::pow(s, d); }, pos), cls, pos);
    }
    const Complex p(b.re[0], b.isComplex() ? b.im[0] : 0.0);
    // An exponent stored as complex with a zero imaginary part, such as 2 + 0i, still counts as
    // whole and takes the exact route through multiplications.
    if (p.imag() == 0 && std::isfinite(p.real()) && p.real() == std::floor(p.real()))
        return denseValue(integerPower(a, p.real(), pos, runtime), cls, pos);
    return denseValue(throughEigenvalues(a, [&](Complex d) { return std::pow(d, p); }, pos), cls, pos);
}

// out = a * b for real double blocks, m-by-k times k-by-n, in place.
void multiplyReal(const double* a, const double* b, std::size_t m, std::size_t k, std::size_t n, double* out) {
    const double work = static_cast<double>(m) * static_cast<double>(k) * static_cast<double>(n);
    if (m == 0 || n == 0) return;
    // With no inner dimension each element is an empty sum. The zeros must be written here,
    // because the caller's block need not have been cleared.
    if (k == 0) {
        std::fill(out, out + m * n, 0.0);
        return;
    }
    if (work >= 32768.0 && m <= INT_MAX && k <= INT_MAX && n <= INT_MAX && blas().dgemm != nullptr) {
        const int mi = static_cast<int>(m), ki = static_cast<int>(k), ni = static_cast<int>(n);
        // Blocks are stored by column, so the leading dimensions are the row counts m, k and m.
        // The 0.0 tells dgemm to overwrite out and not add to it.
        blas().dgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, mi, ni, ki, 1.0, a, mi, b, ki, 0.0, out, mi);
        return;
    }
    using Map = Eigen::Map<const RealMatrix>;
    // The maps use the callers' memory directly, and noalias writes the product there without a
    // temporary. That is correct only while out does not overlap a or b.
    Eigen::Map<RealMatrix>(out, eigenIndex(m), eigenIndex(n)).noalias() =
        Map(a, eigenIndex(m), eigenIndex(k)) * Map(b, eigenIndex(k), eigenIndex(n));
}

bool isRealDouble(const Array& a) {
    return a.storedClassId() == hxDOUBLE_CLASS && !a.isComplex() && !a.isSparse() && a.dims().size() == 2;
}

}  // namespace

// The caller must see to it that a.cols equals b.rows; it is not checked here. An inner dimension
// of 0 returns the zeros set up at the start.
Dense multiply(const Dense& a, const Dense& b) {
    Dense r;
    r.rows = a.rows;
    r.cols = b.cols;
    const bool complex = a.isComplex() || b.isComplex();
    r.re.assign(r.count(), 0.0);
    if (complex) r.im.assign(r.count(), 0.0);
    if (r.count() == 0 || a.cols == 0) return r;
    // When either operand is complex both are converted, since the two Eigen types do not mix in
    // one product.
    if (!worthBlas(a, b)) return complex ? denseFrom(ComplexMatrix(complexMatrix(a) * complexMatrix(b)))
                                        : denseFrom(RealMatrix(realMatrix(a) * realMatrix(b)));
    const int m = static_cast<int>(a.rows);
    const int n = static_cast<int>(b.cols);
    const int k = static_cast<int>(a.cols);
    if (!complex) {
        multiplyReal(a.re.data(), b.re.data(), a.rows, a.cols, b.cols, r.re.data());
        return r;
    }
    const std::vector<Complex> za = interleaved(a);
    const std::vector<Complex> zb = interleaved(b);
    std::vector<Complex> zc(r.count());
    const Complex one(1.0, 0.0), zero(0.0, 0.0);
    blas().zgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, m, n, k, &one, za.data(), m, zb.data(), k, &zero,
                zc.data(), m);
    for (std::size_t i = 0; i < zc.size(); ++i) {
        r.re[i] = zc[i].real();
        r.im[i] = zc[i].imag();
    }
    return r;
}

// Solves a * X = b, where both must have the same number of rows. A square a goes to LU and any
// other shape to QR. With an empty operand the answer is zeros of a.cols by b.cols: a 0-by-3 a and
// a 0-by-2 b give a 3-by-2 zero matrix.
Dense leftDivide(const Dense& a, const Dense& b, Pos pos, Runtime& runtime, bool warn) {
    if (a.count() == 0 || b.count() == 0) {
        Dense r;
        r.rows = a.cols;
        r.cols = b.cols;
        r.re.assign(r.count(), 0.0);
        return r;
    }
    const bool complex = a.isComplex() || b.isComplex();
    if (a.isSquare()) {
        if (complex) return solveSquare(complexMatrix(a), complexMatrix(b), pos, runtime, warn);
        return solveSquare(realMatrix(a), realMatrix(b), pos, runtime, warn);
    }
    if (complex) return solveLeastSquares(complexMatrix(a), complexMatrix(b), pos, runtime, warn);
    return solveLeastSquares(realMatrix(a), realMatrix(b), pos, runtime, warn);
}

bool isMatrixOperation(Op op, const Array& a, const Array& b) {
    switch (op) {
        case Op::Times: return !isScalar(a) && !isScalar(b);
        case Op::Divide: return !isScalar(b);
        case Op::LeftDivide: return !isScalar(a);
        case Op::Power: return !isScalar(a) || !isScalar(b);
        default: return false;
    }
}

Value matrixOperator(Op op, const Array& aa, const Array& ba, Pos pos, Budget& budget, Runtime& runtime) {
    // isRealDouble makes sure of two dimensions before they are indexed. A mismatch in size skips
    // this shortcut and is refused with its message in the Times case below.
    if (op == Op::Times && isRealDouble(aa) && isRealDouble(ba) && aa.dims()[1] == ba.dims()[0]) {
        // The common case straight between the arrays' blocks, copying nothing.
        const std::size_t m = aa.dims()[0], k = aa.dims()[1], n = ba.dims()[1];
        reserveMatrix(m, n, pos, budget, "the result of *");
        Value out = valueOf(newNumeric(hxDOUBLE_CLASS, Dims{m, n}, false, pos));
        // The casts only get at the blocks; multiplyReal takes both operands as pointers to const
        // and does not write to them.
        multiplyReal(const_cast<Array&>(aa).real<double>(), const_cast<Array&>(ba).real<double>(), m, k, n,
                     out.array->real<double>());
        return out;
    }
    const std::string what = std::string("the operands of ") + opText(op);
    const Dense a = denseOf(aa, pos, what);
    const Dense b = denseOf(ba, pos, what);
    if (isIntegerClass(aa.storedClassId()) || isIntegerClass(ba.storedClassId()))
        refuse(pos, std::string(functionName(op)) +
                        " is not fully supported for integer data types. At least one operand must be a scalar.");
    const hxClassID cls = floatClass(aa, ba);
    const std::string result = std::string("the result of ") + opText(op);
    switch (op) {
        case Op::Times:
            if (a.cols != b.rows)
                refuseSizes(op, a, b, pos, "as many columns on the left as rows on the right",
                            " (inner matrix dimensions must agree)", ".* for elementwise products");
            reserveMatrix(a.rows, b.cols, pos, budget, result);
            return denseValue(multiply(a, b), cls, pos);
        case Op::LeftDivide:
            if (a.rows != b.rows)
                refuseSizes(op, a, b, pos, "as many rows on each side", " (matrix dimensions must agree)",
                            ".\\ for elementwise quotients");
            reserveMatrix(a.cols, b.cols, pos, budget, result);
            return denseValue(leftDivide(a, b, pos, runtime), cls, pos);
        case Op::Divide:
            if (a.cols != b.cols)
                refuseSizes(op, a, b, pos, "as many columns on each side", " (matrix dimensions must agree)",
                            "./ for elementwise quotients");
            reserveMatrix(a.rows, b.rows, pos, budget, result);
            // X * B = A is the same as B.' * X.' = A.', so the solver for the left division serves
            // here too. The equal column counts checked above become the equal row counts that
            // leftDivide needs. [2 4] / [2 0; 0 4] gives [1 1].
            return denseValue(transposed(leftDivide(transposed(b), transposed(a), pos, runtime)), cls, pos);
        default: return powerOf(aa, ba, a, b, pos, budget, runtime, cls);
    }
}

}  // namespace hxshell
