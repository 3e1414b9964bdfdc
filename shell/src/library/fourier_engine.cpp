// KissFFT behind FourierPlan: radix 2, 3, 4 and 5 butterflies straight,
// a length whose largest prime factor is large by Bluestein's chirp over a
// power of two; real input of even length through the half-length complex
// transform, which is what keeps a real fft near twice as fast.
#include <cmath>

#include <kissfft/kissfft.hh>

#include "library/fourier.h"

namespace hxshell {

namespace {

using Kiss = kissfft<double>;

// KissFFT's generic butterfly is quadratic in the factor: past this one the
// chirp is cheaper.
constexpr std::size_t kLargestDirectFactor = 61;

std::size_t largestPrimeFactor(std::size_t n) {
    std::size_t largest = 1;
    for (std::size_t p = 2; p * p <= n; ++p)
        while (n % p == 0) {
            largest = p;
            n /= p;
        }
    return n > 1 ? n : largest;
}

}  // namespace

struct FourierPlan::Engine {
    std::size_t n;
    bool inverse;
    bool chirp;
    Kiss direct;  // of n, or of the chirp's power of two
    Kiss inverseOfDirect;
    Kiss half;    // of n / 2, for real input of even length
    std::vector<Complex> w, chirpSpectrum, scratch;

    Engine(std::size_t length, bool inv)
        : n(length),
          inverse(inv),
          chirp(length > 1 && largestPrimeFactor(length) > kLargestDirectFactor),
          direct(chirp ? chirpLength(length) : length, chirp ? false : inv),
          inverseOfDirect(chirp ? chirpLength(length) : 1, true),
          half(length % 2 == 0 && !chirp && length > 0 ? length / 2 : 1, inv) {
        if (!chirp) return;
        // w_k = exp(-+ i pi k^2 / n), k^2 taken mod 2n so the angle stays exact.
        const std::size_t m = chirpLength(n);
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
        direct.transform(b.data(), chirpSpectrum.data());
        scratch.resize(m);
    }

    static std::size_t chirpLength(std::size_t n) {
        std::size_t m = 1;
        while (m < 2 * n - 1) m *= 2;
        return m;
    }

    void run(std::vector<Complex>& data) {
        if (n <= 1) return;
        if (!chirp) {
            scratch.resize(n);
            direct.transform(data.data(), scratch.data());
            data.swap(scratch);
            return;
        }
        const std::size_t m = chirpSpectrum.size();
        std::vector<Complex> a(m);
        for (std::size_t k = 0; k < n; ++k) a[k] = data[k] * w[k];
        direct.transform(a.data(), scratch.data());
        for (std::size_t k = 0; k < m; ++k) scratch[k] *= chirpSpectrum[k];
        inverseOfDirect.transform(scratch.data(), a.data());
        const double scale = 1.0 / static_cast<double>(m);
        for (std::size_t k = 0; k < n; ++k) data[k] = a[k] * w[k] * scale;
    }
};

FourierPlan::FourierPlan(std::size_t n, bool inverse) : engine_(new Engine(n, inverse)) {}

FourierPlan::~FourierPlan() { delete engine_; }

void FourierPlan::transform(std::vector<Complex>& data) { engine_->run(data); }

void FourierPlan::transformReal(const std::vector<double>& in, std::vector<Complex>& out) {
    Engine& e = *engine_;
    out.resize(e.n);
    if (e.n < 2 || e.n % 2 != 0 || e.chirp) {
        for (std::size_t k = 0; k < e.n; ++k) out[k] = in[k];
        e.run(out);
        // Exactly conjugate symmetric, as the spectrum of real values is.
        if (e.n > 0) out[0] = out[0].real();
        for (std::size_t k = 1; 2 * k < e.n; ++k) out[e.n - k] = std::conj(out[k]);
        if (e.n % 2 == 0 && e.n > 0) out[e.n / 2] = out[e.n / 2].real();
        return;
    }
    // The half-length transform packs bin 0 and bin n/2 into out[0].
    const std::size_t h = e.n / 2;
    e.half.transform_real(in.data(), out.data());
    const Complex packed = out[0];
    out[0] = packed.real();
    out[h] = packed.imag();
    for (std::size_t k = 1; k < h; ++k) out[e.n - k] = std::conj(out[k]);
}

}  // namespace hxshell
