// Between the matrices of the matrix algebra and Eigen's, for the files
// that hold Eigen's templates (only double and complex double). Included
// by those files alone, so Eigen stays out of every other one.
#pragma once

#include <complex>
#include <cstddef>

#include <Eigen/Dense>

#include "library/dense.h"

namespace hxshell {

using RealMatrix = Eigen::MatrixXd;
using ComplexMatrix = Eigen::MatrixXcd;

inline Eigen::Index eigenIndex(std::size_t n) { return static_cast<Eigen::Index>(n); }
inline std::size_t sizeOf(Eigen::Index n) { return static_cast<std::size_t>(n); }

inline RealMatrix realMatrix(const Dense& d) {
    return Eigen::Map<const RealMatrix>(d.re.data(), eigenIndex(d.rows), eigenIndex(d.cols));
}

inline ComplexMatrix complexMatrix(const Dense& d) {
    ComplexMatrix m(eigenIndex(d.rows), eigenIndex(d.cols));
    for (std::size_t i = 0; i < d.count(); ++i)
        m.data()[i] = std::complex<double>(d.re[i], d.isComplex() ? d.im[i] : 0.0);
    return m;
}

template <class Derived>
Dense denseFrom(const Eigen::MatrixBase<Derived>& m) {
    using Scalar = typename Derived::Scalar;
    Dense d;
    d.rows = sizeOf(m.rows());
    d.cols = sizeOf(m.cols());
    d.re.resize(d.count());
    constexpr bool complex = !std::is_same_v<Scalar, double>;
    if constexpr (complex) d.im.resize(d.count());
    std::size_t i = 0;
    for (Eigen::Index c = 0; c < m.cols(); ++c)
        for (Eigen::Index r = 0; r < m.rows(); ++r, ++i) {
            if constexpr (complex) {
                d.re[i] = m(r, c).real();
                d.im[i] = m(r, c).imag();
            } else {
                d.re[i] = m(r, c);
            }
        }
    return d;
}

// f(matrix) with the Eigen matrix of d: real or complex.
template <class F>
auto withMatrix(const Dense& d, F&& f) {
    if (d.isComplex()) return f(complexMatrix(d));
    return f(realMatrix(d));
}

}  // namespace hxshell
