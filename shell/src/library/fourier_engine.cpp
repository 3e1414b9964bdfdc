// KissFFT behind FourierPlan: radix 2, 3, 4 and 5 butterflies straight,
// a length whose largest prime factor is large by Bluestein's chirp over a
// power of two; real input of even length through the half-length complex
// transform, which is what keeps a real fft near twice as fast. The last
// few plans are kept, as a transform's twiddle factors cost as much to make
// as the transform itself.
#include <algorithm>
#include <cmath>
#include <memory>

#include <kissfft/kissfft.hh>

#include "library/fourier.h"

namespace hxshell {

namespace {

using Kiss = kissfft<double>;

// KissFFT's generic butterfly is quadratic in the factor: past this one the
// chirp is cheaper.
constexpr std::size_t kLargestDirectFactor = 61;
constexpr std::size_t kKeptPlans = 4;
// The kept plans hold at most this many complex values together (128 MiB):
// a larger plan is made afresh each time.
constexpr std::size_t kKeptRoom = std::size_t{1} << 23;

std::size_t largestPrimeFactor(std::size_t n) {
    std::size_t largest = 1;
    for (std::size_t p = 2; p * p <= n; ++p)
        while (n % p == 0) {
            largest = p;
            n /= p;
        }
    return n > 1 ? n : largest;
}

std::size_t chirpLength(std::size_t n) {
    std::size_t m = 1;
    while (m < 2 * n - 1) m *= 2;
    return m;
}

}  // namespace

struct FourierPlan::Engine {
    const std::size_t n;
    const bool inverse;
    const bool chirp;
    // Made when first needed: a real forward transform needs only half.
    std::unique_ptr<Kiss> direct;  // of n, or forward of the chirp's power of two
    std::unique_ptr<Kiss> back;    // the chirp's inverse
    std::unique_ptr<Kiss> half;    // of n / 2, for real input of even length
    std::vector<Complex> w, chirpSpectrum, scratch, line;

    Engine(std::size_t length, bool inv)
        : n(length), inverse(inv), chirp(length > 1 && largestPrimeFactor(length) > kLargestDirectFactor) {
        if (!chirp) return;
        // w_k = exp(-+ i pi k^2 / n), k^2 taken mod 2n so the angle stays exact.
        const std::size_t m = chirpLength(n);
        direct = std::make_unique<Kiss>(m, false);
        back = std::make_unique<Kiss>(m, true);
        w.resize(n);
        const double sign = inverse ? 1 : -1;
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t k2 = (k * k) % (2 * n);
            w[k] = std::polar(1.0, sign * M_PI * static_cast<double>(k2) / static_cast<double>(n));
        }
        std::vector<Complex> b(m);
        b[0] = std::conj(w[0]);
        for (std::size_t k = 1; k < n; ++k) b[k] = b[m - k] = std::conj(w[k]);
        chirpSpectrum.resize(m);
        direct->transform(b.data(), chirpSpectrum.data());
    }

    void run(Complex* data) {
        if (n <= 1) return;
        if (!chirp) {
            if (!direct) direct = std::make_unique<Kiss>(n, inverse);
            scratch.resize(n);
            direct->transform(data, scratch.data());
            std::copy(scratch.begin(), scratch.end(), data);
            return;
        }
        const std::size_t m = chirpSpectrum.size();
        std::vector<Complex> a(m);
        scratch.resize(m);
        for (std::size_t k = 0; k < n; ++k) a[k] = data[k] * w[k];
        direct->transform(a.data(), scratch.data());
        for (std::size_t k = 0; k < m; ++k) scratch[k] *= chirpSpectrum[k];
        back->transform(scratch.data(), a.data());
        const double scale = 1.0 / static_cast<double>(m);
        for (std::size_t k = 0; k < n; ++k) data[k] = a[k] * w[k] * scale;
    }

    void runReal(const double* in, Complex* out) {
        if (n < 2 || n % 2 != 0 || chirp || inverse) {
            for (std::size_t k = 0; k < n; ++k) out[k] = in[k];
            run(out);
            // Exactly conjugate symmetric, as the spectrum of real values is.
            if (inverse) return;
            if (n > 0) out[0] = out[0].real();
            for (std::size_t k = 1; 2 * k < n; ++k) out[n - k] = std::conj(out[k]);
            if (n % 2 == 0 && n > 0) out[n / 2] = out[n / 2].real();
            return;
        }
        // The half-length transform packs bin 0 and bin n/2 into out[0].
        if (!half) half = std::make_unique<Kiss>(n / 2, false);
        const std::size_t h = n / 2;
        half->transform_real(in, out);
        const Complex packed = out[0];
        out[0] = packed.real();
        out[h] = packed.imag();
        for (std::size_t k = 1; k < h; ++k) out[n - k] = std::conj(out[k]);
    }
};

FourierPlan::FourierPlan(std::size_t n, bool inverse) {
    // The shell runs one statement at a time: one cache, most recent first.
    static std::vector<std::shared_ptr<Engine>> kept;
    const auto found = std::find_if(kept.begin(), kept.end(), [&](const std::shared_ptr<Engine>& e) {
        return e->n == n && e->inverse == inverse;
    });
    if (found != kept.end()) {
        engine_ = *found;
        kept.erase(found);
    } else {
        engine_ = std::make_shared<Engine>(n, inverse);
    }
    kept.insert(kept.begin(), engine_);
    std::size_t room = 0, keep = 0;
    while (keep < kept.size() && keep < kKeptPlans && (room += workingSize(kept[keep]->n)) <= kKeptRoom) ++keep;
    kept.resize(keep);
}

FourierPlan::~FourierPlan() = default;

std::size_t FourierPlan::workingSize(std::size_t n) {
    if (n <= 1) return n;
    // Twiddles, a line and scratch; the chirp's three blocks of its power of two besides.
    if (largestPrimeFactor(n) <= kLargestDirectFactor) return 3 * n;
    return 3 * n + 3 * chirpLength(n);
}

Complex* FourierPlan::line() {
    engine_->line.resize(engine_->n);
    return engine_->line.data();
}

void FourierPlan::transform(Complex* data) { engine_->run(data); }

void FourierPlan::transformReal(const double* in, Complex* out) { engine_->runReal(in, out); }

}  // namespace hxshell
