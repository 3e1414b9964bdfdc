// The transform behind fft against the definition of the discrete Fourier
// transform, for every length up to past the chirp's threshold: the radix
// butterflies, the half-length real transform of even lengths, and
// Bluestein's chirp for a large prime factor, forward and back.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "library/fourier.h"

namespace {

using hxshell::Complex;
using hxshell::FourierPlan;

std::vector<Complex> definition(const std::vector<Complex>& x, bool inverse) {
    const std::size_t n = x.size();
    std::vector<Complex> out(n);
    const double sign = inverse ? 1 : -1;
    for (std::size_t k = 0; k < n; ++k)
        for (std::size_t j = 0; j < n; ++j)
            out[k] += x[j] * std::polar(1.0, sign * 2 * M_PI * static_cast<double>(j * k % n) / static_cast<double>(n));
    return out;
}

double largestError(const std::vector<Complex>& a, const std::vector<Complex>& b) {
    double e = 0;
    for (std::size_t i = 0; i < a.size(); ++i) e = std::max(e, std::abs(a[i] - b[i]));
    return e;
}

TEST(Fourier, EveryLengthMatchesTheDefinition) {
    for (std::size_t n : std::vector<std::size_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 15, 16, 30, 61, 62, 67, 97, 122, 128, 134, 139, 201, 256}) {
        SCOPED_TRACE(n);
        std::vector<Complex> x(n);
        std::vector<double> real(n);
        for (std::size_t i = 0; i < n; ++i) {
            real[i] = std::sin(static_cast<double>(i * i + 1));
            x[i] = {real[i], std::cos(static_cast<double>(3 * i))};
        }
        const double tolerance = 1e-11 * static_cast<double>(n);
        for (bool inverse : {false, true}) {
            std::vector<Complex> y = x;
            FourierPlan(n, inverse).transform(y);
            EXPECT_LT(largestError(y, definition(x, inverse)), tolerance);
        }
        std::vector<Complex> y(n);
        FourierPlan(n, false).transformReal(real.data(), y.data());
        const std::vector<Complex> want = definition(std::vector<Complex>(real.begin(), real.end()), false);
        EXPECT_LT(largestError(y, want), tolerance);
        for (std::size_t k = 1; k < n; ++k) EXPECT_EQ(y[n - k], std::conj(y[k]));  // exactly
    }
}

}  // namespace
