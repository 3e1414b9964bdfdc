// The eigenvalue and singular value decompositions, from Eigen: eig (a
// Hermitian matrix by the self-adjoint solver, real and ascending; any
// other by the general one, complex where it must be) and svd (full or
// economy), and the pieces other functions take from them. Their inputs
// must be finite, as the host's are.
#include <cfloat>
#include <cmath>

#include <Eigen/Eigenvalues>
#include <Eigen/SVD>

#include "library/builders.h"
#include "library/eigen_bridge.h"
#include "values/classes.h"

namespace hxshell {

namespace {

Dense diagonalOf(const Dense& values, std::size_t rows, std::size_t cols) {
    Dense d;
    d.rows = rows;
    d.cols = cols;
    d.re.assign(rows * cols, 0.0);
    if (values.isComplex()) d.im.assign(rows * cols, 0.0);
    for (std::size_t i = 0; i < values.count() && i < rows && i < cols; ++i) {
        d.re[i * (rows + 1)] = values.re[i];
        if (values.isComplex()) d.im[i * (rows + 1)] = values.im[i];
    }
    return d;
}

Dense identityDense(std::size_t n) {
    Dense v;
    v.rows = v.cols = n;
    v.re.assign(n * n, 0.0);
    for (std::size_t i = 0; i < n; ++i) v.re[i * (n + 1)] = 1.0;
    return v;
}

// Values and vectors, values as a column.
void eigenDecomposition(const Dense& a, Dense* values, Dense* vectors, Pos pos) {
    const bool want = vectors != nullptr;
    if (a.count() == 0) {
        *values = Dense{};
        values->cols = 1;
        if (want) *vectors = Dense{};
        return;
    }
    if (isHermitian(a)) {
        auto run = [&](const auto& m) {
            using M = std::decay_t<decltype(m)>;
            const Eigen::SelfAdjointEigenSolver<M> es(m, want ? Eigen::ComputeEigenvectors : Eigen::EigenvaluesOnly);
            requireConverged(es.info() == Eigen::Success, pos, "eig(...)");
            *values = denseFrom(RealMatrix(es.eigenvalues()));
            if (want) *vectors = denseFrom(M(es.eigenvectors()));
        };
        if (a.isComplex()) run(complexMatrix(a));
        else run(realMatrix(a));
        return;
    }
    if (!a.isComplex()) {
        const Eigen::EigenSolver<RealMatrix> es(realMatrix(a), want);
        requireConverged(es.info() == Eigen::Success, pos, "eig(...)");
        *values = denseFrom(ComplexMatrix(es.eigenvalues()));
        if (want) *vectors = denseFrom(ComplexMatrix(es.eigenvectors()));
        return;
    }
    const Eigen::ComplexEigenSolver<ComplexMatrix> es(complexMatrix(a), want);
    requireConverged(es.info() == Eigen::Success, pos, "eig(...)");
    *values = denseFrom(ComplexMatrix(es.eigenvalues()));
    if (want) *vectors = denseFrom(ComplexMatrix(es.eigenvectors()));
}

// eig(A, B) of a real symmetric A and a positive definite B, by the
// generalized self-adjoint solver; false, nothing given, for any other pair.
bool generalizedSymmetric(FunctionCall& c, const Dense& a, const Dense& b, hxClassID cls) {
    const std::size_t n = a.rows;
    if (a.isComplex() || b.isComplex() || !isHermitian(a) || !isHermitian(b)) return false;
    if (Eigen::LLT<RealMatrix>(realMatrix(b)).info() != Eigen::Success) return false;
    reserveMatrix(n, c.nargout > 1 ? 2 * n + 1 : 1, c.pos, c.budget, "eig(...)");
    const Eigen::GeneralizedSelfAdjointEigenSolver<RealMatrix> es(
        realMatrix(a), realMatrix(b), c.nargout > 1 ? Eigen::ComputeEigenvectors : Eigen::EigenvaluesOnly);
    requireConverged(es.info() == Eigen::Success, c.pos, "eig(...)");
    const Dense values = denseFrom(RealMatrix(es.eigenvalues()));
    if (c.nargout < 2) {
        c.out.push_back(denseValue(values, cls, c.pos));
        return true;
    }
    c.out.push_back(denseValue(denseFrom(RealMatrix(es.eigenvectors())), cls, c.pos));
    c.out.push_back(denseValue(diagonalOf(values, n, n), cls, c.pos));
    return true;
}

// eig(A), [V, D] = eig(A); eig(A, B) for B\A's eigenvalues, the
// generalized problem of a symmetric A and a positive definite B by the
// self-adjoint solver.
void callEig(FunctionCall& c) {
    const std::string what = "eig(...)";
    Dense a = floatDenseOf(*c.args[0].array, c.argPos[0], what);
    if (!a.isSquare()) refuse(c.argPos[0], "eig(...) takes a square matrix, not " + dimsText(c.args[0].array->dims()));
    requireFinite(a, c.argPos[0], what);
    requireFewFlops(a, c.pos, what);
    hxClassID cls = floatClass(*c.args[0].array);
    const std::size_t n = a.rows;
    if (c.args.size() > 1) {
        const Dense b = floatDenseOf(*c.args[1].array, c.argPos[1], what);
        if (b.rows != n || b.cols != n) refuse(c.argPos[1], "eig(A, B) needs B of the same size as A");
        requireFinite(b, c.argPos[1], what);
        cls = floatClass(*c.args[0].array, *c.args[1].array);
        if (n > 0 && generalizedSymmetric(c, a, b, cls)) return;
        if (n > 0) a = leftDivide(b, a, c.pos, c.runtime);
        requireFinite(a, c.argPos[1], what);
    }
    reserveMatrix(n, c.nargout > 1 ? 2 * n : 1, c.pos, c.budget, what);
    Dense values, vectors;
    eigenDecomposition(a, &values, c.nargout > 1 ? &vectors : nullptr, c.pos);
    if (c.nargout < 2) {
        c.out.push_back(denseValue(values, cls, c.pos));
        return;
    }
    c.out.push_back(denseValue(vectors, cls, c.pos));
    c.out.push_back(denseValue(diagonalOf(values, n, n), cls, c.pos));
}

// s = svd(A), [U, S, V] = svd(A), and the economy forms svd(A, 'econ')
// (k = min(m, n) columns) and svd(A, 0) (economy only when m > n).
void callSvd(FunctionCall& c) {
    const std::string what = "svd(...)";
    const Array& arg = *c.args[0].array;
    const Dense a = floatDenseOf(arg, c.argPos[0], what);
    requireFinite(a, c.argPos[0], what);
    requireFewFlops(a, c.pos, what);
    const hxClassID cls = floatClass(arg);
    const std::size_t m = a.rows, n = a.cols, k = std::min(m, n);
    bool econ = false;
    if (c.args.size() > 1) {
        const Array& flag = *c.args[1].array;
        const bool zero = isPlainArray(flag) && flag.numberOfElements() == 1 && toDoubles(flag, false)[0] == 0 &&
                          flag.storedClassId() != hxCHAR_CLASS;
        const bool word = flag.storedClassId() == hxCHAR_CLASS && textOf(c.args[1], c.argPos[1], what) == "econ";
        if (!zero && !word) refuse(c.argPos[1], "svd(A, ...) takes 'econ' or 0 as its second argument");
        econ = word || m > n;
    }
    if (c.nargout < 2) {
        reserveMatrix(k, 1, c.pos, c.budget, what);
        Dense s;
        s.rows = k;
        s.cols = 1;
        s.re = singularValues(a);
        c.out.push_back(denseValue(s, cls, c.pos));
        return;
    }
    const std::size_t ucols = econ ? k : m, vcols = econ ? k : n;
    reserveMatrix(m, ucols, c.pos, c.budget, what);
    reserveMatrix(ucols, vcols, c.pos, c.budget, what);
    reserveMatrix(n, vcols, c.pos, c.budget, what);
    Dense u, v;
    std::vector<double> s;
    singularFactors(a, &u, &s, &v);
    auto firstColumns = [](Dense d, std::size_t cols) {
        d.cols = cols;
        d.re.resize(d.rows * cols);
        if (d.isComplex()) d.im.resize(d.rows * cols);
        return d;
    };
    Dense sv;
    sv.rows = s.size();
    sv.cols = 1;
    sv.re = s;
    c.out.push_back(denseValue(firstColumns(u, ucols), cls, c.pos));
    c.out.push_back(denseValue(diagonalOf(sv, ucols, vcols), cls, c.pos));
    c.out.push_back(denseValue(firstColumns(v, vcols), cls, c.pos));
}

const FunctionEntry kEntries[] = {
    {"eig", 1, 2, 2, "a square matrix, then optionally a second one",   callEig},
    {"svd", 1, 2, 3, "a matrix, then optionally 'econ' or 0",           callSvd},
};

}  // namespace

const FunctionTable kDecompositionFunctions = {kEntries, sizeof kEntries / sizeof kEntries[0]};

Dense eigenvalues(const Dense& a, Pos pos) {
    Dense values;
    eigenDecomposition(a, &values, nullptr, pos);
    return values;
}

std::vector<double> singularValues(const Dense& a) {
    if (a.count() == 0) return {};
    RealMatrix s = a.isComplex() ? RealMatrix(Eigen::JacobiSVD<ComplexMatrix>(complexMatrix(a)).singularValues())
                                 : RealMatrix(Eigen::JacobiSVD<RealMatrix>(realMatrix(a)).singularValues());
    return std::vector<double>(s.data(), s.data() + s.size());
}

void singularFactors(const Dense& a, Dense* u, std::vector<double>* s, Dense* v) {
    if (a.count() == 0) {
        *u = identityDense(a.rows);
        *v = identityDense(a.cols);
        s->clear();
        return;
    }
    auto run = [&](const auto& m) {
        using M = std::decay_t<decltype(m)>;
        const Eigen::JacobiSVD<M> svd(m, Eigen::ComputeFullU | Eigen::ComputeFullV);
        *u = denseFrom(M(svd.matrixU()));
        *v = denseFrom(M(svd.matrixV()));
        const RealMatrix values = svd.singularValues();
        s->assign(values.data(), values.data() + values.size());
    };
    if (a.isComplex()) run(complexMatrix(a));
    else run(realMatrix(a));
}

double conditionNumber(const Dense& a) {
    if (a.count() == 0) return 0;
    if (!a.allFinite()) return NAN;
    const std::vector<double> s = singularValues(a);
    return s.back() == 0 ? INFINITY : s.front() / s.back();
}

}  // namespace hxshell
