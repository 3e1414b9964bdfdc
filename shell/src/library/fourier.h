// The discrete Fourier transform the signal functions share, on KissFFT
// (BSD-3-Clause, header-only in double precision): any length, lengths
// with a large prime factor through Bluestein's chirp so none is quadratic.
#pragma once

#include <complex>
#include <cstddef>
#include <memory>
#include <vector>

namespace hxshell {

using Complex = std::complex<double>;

// The transform of one length and direction, planned once for many lines.
class FourierPlan {
public:
    FourierPlan(std::size_t n, bool inverse);
    ~FourierPlan();
    FourierPlan(const FourierPlan&) = delete;
    FourierPlan& operator=(const FourierPlan&) = delete;
    // data (n values) transformed in place, unscaled.
    void transform(Complex* data);
    void transform(std::vector<Complex>& data) { transform(data.data()); }
    // The transform of n real values, unscaled, into out (n values).
    void transformReal(const double* in, Complex* out);
    // The complex values a plan of length n holds while it runs, counted
    // against a statement's budget before it is made.
    static std::size_t workingSize(std::size_t n);
    // Room for one line of n values, kept with the plan.
    Complex* line();

private:
    struct Engine;
    std::shared_ptr<Engine> engine_;
};

}  // namespace hxshell
