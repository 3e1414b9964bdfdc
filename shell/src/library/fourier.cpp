// The functions of one family, Fourier transforms: fft, ifft, fft2, ifft2
// along a dimension with padding or truncation, the shifts that centre a
// spectrum (fftshift, ifftshift) and nextpow2. The transform itself is in
// fourier_engine.cpp.
#include "library/fourier.h"

#include <cmath>
#include <type_traits>

#include "library/builders.h"
#include "library/signal_args.h"
#include "library/reductions.h"
#include "values/classes.h"

namespace hxshell {

namespace {

// Lines of complex values along dimensions; real until a transform runs.
struct Spectrum {
    Dims dims;
    std::vector<double> re, im;
    bool single = false;
};

Spectrum spectrumOf(FunctionCall& call, std::size_t k) {
    Numbers n = numbersOf(call, k);
    return {n.dims, std::move(n.re), std::move(n.im), n.single};
}

// Where a transform writes: the blocks of the result, or of a middle stage.
struct Target {
    double* re;
    double* im;
};

// The transform of every line of in along dim, padded with zeros or cut
// to n, into out's blocks of outDims.
void transformAlong(const Spectrum& in, std::size_t dim, std::size_t n, bool inverse, const Dims& outDims,
                    Target out) {
    if (checkedCount(outDims, Pos{}) == 0) return;
    const Along from = alongOf(in.dims, dim), to = alongOf(outDims, dim);
    const std::size_t kept = std::min(from.length, n);
    const bool real = in.im.empty() && !inverse;
    FourierPlan plan(n, inverse);
    Complex* const line = plan.line();
    std::vector<double> realLine(real && (from.stride != 1 || kept != n) ? n : 0);
    const double scale = inverse ? 1.0 / static_cast<double>(n) : 1.0;
    for (std::size_t run = 0; run < to.runs(); ++run) {
        const std::size_t source = from.at(run, 0), target = to.at(run, 0);
        if (real && from.stride == 1 && kept == n) {
            plan.transformReal(in.re.data() + source, line);  // read where it lies
        } else if (real) {
            std::fill(realLine.begin(), realLine.end(), 0.0);
            for (std::size_t k = 0; k < kept; ++k) realLine[k] = in.re[source + k * from.stride];
            plan.transformReal(realLine.data(), line);
        } else {
            std::fill(line, line + n, Complex());
            for (std::size_t k = 0; k < kept; ++k) {
                const std::size_t i = source + k * from.stride;
                line[k] = {in.re[i], in.im.empty() ? 0.0 : in.im[i]};
            }
            plan.transform(line);
        }
        for (std::size_t k = 0; k < n; ++k) {
            out.re[target + k * to.stride] = line[k].real() * scale;
            out.im[target + k * to.stride] = line[k].imag() * scale;
        }
    }
}

// The transforms along dims[i] to lengths[i] in turn, counted before each
// stage is made; the last stage writes into the result's own blocks.
Value transformed(FunctionCall& call, Spectrum s, const std::vector<std::size_t>& dims,
                  const std::vector<std::size_t>& lengths, bool inverse, bool real) {
    for (std::size_t stage = 0; stage < dims.size(); ++stage) {
        const Dims outDims = withLength(s.dims, dims[stage], lengths[stage]);
        const std::size_t count = reserveResult(call, outDims);
        if (count > 0) call.budget.spend(FourierPlan::workingSize(lengths[stage]), call.pos);
        const bool last = stage + 1 == dims.size();
        if (last && !s.single && !real && count > 0) {
            Value v = valueOf(newNumeric(hxDOUBLE_CLASS, outDims, true, call.pos));
            transformAlong(s, dims[stage], lengths[stage], inverse, outDims,
                           {v.array->real<double>(), v.array->imag<double>()});
            return v;
        }
        Spectrum next{outDims, std::vector<double>(count), std::vector<double>(count), s.single};
        transformAlong(s, dims[stage], lengths[stage], inverse, outDims, {next.re.data(), next.im.data()});
        s = std::move(next);
    }
    if (real) s.im.clear();
    return resultOf(call, s.dims, s.single, s.re, real ? nullptr : &s.im, !real);
}

// Every line along dim reads the same backwards, conjugated: its inverse is real.
bool isConjugateSymmetric(const Spectrum& s, std::size_t dim) {
    const Along a = alongOf(s.dims, dim);
    if (s.im.empty()) {
        for (std::size_t run = 0; run < a.runs(); ++run)
            for (std::size_t k = 1; k < a.length; ++k)
                if (s.re[a.at(run, k)] != s.re[a.at(run, a.length - k)]) return false;
        return true;
    }
    for (std::size_t run = 0; run < a.runs(); ++run)
        for (std::size_t k = 0; k < a.length; ++k) {
            const std::size_t i = a.at(run, k), j = a.at(run, (a.length - k) % a.length);
            if (s.re[i] != s.re[j] || s.im[i] != -s.im[j]) return false;
        }
    return true;
}

// Each page reads the same with both indices reversed (mod their sizes), conjugated.
bool isConjugateSymmetric2(const Spectrum& s) {
    const std::size_t rows = s.dims[0], cols = s.dims[1], page = rows * cols;
    if (page == 0) return true;
    for (std::size_t i = 0; i < s.re.size(); ++i) {
        const std::size_t p = i / page * page, r = i % page % rows, c = i % page / rows;
        const std::size_t j = p + (rows - r) % rows + (cols - c) % cols * rows;
        if (s.re[i] != s.re[j] || (!s.im.empty() && s.im[i] != -s.im[j])) return false;
    }
    return true;
}

// ifft's last argument: 'symmetric' makes the result real, 'nonsymmetric'
// keeps it complex; with neither, a conjugate symmetric input gives a real one.
enum class Symmetry : std::uint8_t { Detect, Symmetric, Nonsymmetric };

Symmetry symmetryOf(FunctionCall& call, bool inverse) {
    if (call.args.size() < 2) return Symmetry::Detect;
    const Array& last = *call.args.back().array;
    if (last.storedClassId() != hxCHAR_CLASS) return Symmetry::Detect;
    const std::string flag = optionText(last);
    if (!inverse || (flag != "symmetric" && flag != "nonsymmetric"))
        refuse(call.argPos.back(), call.name + "(...) takes " +
                                       (inverse ? "'symmetric' or 'nonsymmetric' here" : "no text option"));
    call.editArgs.pop_back();
    return flag == "symmetric" ? Symmetry::Symmetric : Symmetry::Nonsymmetric;
}

// The spectrum of a real page made exactly conjugate symmetric, as the
// transform of each column is: the rows' complex transforms round apart.
void symmetrize2(Array& a) {
    const Dims d = a.dims();
    const std::size_t rows = d[0], page = rows * d[1], n = a.numberOfElements();
    if (page == 0 || !a.isComplex()) return;
    withElementType(a.storedClassId(), [&](auto tag) {
        using T = decltype(tag);
        if constexpr (std::is_floating_point_v<T>) {
            T* re = a.real<T>();
            T* im = a.imag<T>();
            for (std::size_t i = 0; i < n; ++i) {
                const std::size_t p = i / page * page, r = i % page % rows, c = i % page / rows;
                const std::size_t j = p + (rows - r) % rows + (d[1] - c) % d[1] * rows;
                if (j == i) im[i] = 0;
                if (j > i) {
                    re[j] = re[i];
                    im[j] = -im[i];
                }
            }
        }
    });
}

// fft(X), fft(X, N), fft(X, N, DIM), fft(X, [], DIM); ifft the same, with 'symmetric'.
void fnFft(FunctionCall& call) {
    const bool inverse = call.name == "ifft";
    const Symmetry symmetry = symmetryOf(call, inverse);
    Spectrum in = spectrumOf(call, 0);
    const std::size_t dim = call.args.size() >= 3 ? dimArgument(call, 2) : defaultDim(in.dims);
    const std::size_t length = dim < in.dims.size() ? in.dims[dim] : 1;
    const std::size_t n =
        call.args.size() >= 2 && !isEmptyArgument(call, 1) ? countOf(call, 1, call.name + "(X, N)'s N") : length;
    const bool real = inverse && (symmetry == Symmetry::Symmetric ||
                                  (symmetry == Symmetry::Detect && n == length && isConjugateSymmetric(in, dim)));
    call.out.push_back(transformed(call, std::move(in), {dim}, {n}, inverse, real));
}

// fft2(X), fft2(X, M, N): along the columns, then the rows.
void fnFft2(FunctionCall& call) {
    const bool inverse = call.name == "ifft2";
    const Symmetry symmetry = symmetryOf(call, inverse);
    if (call.args.size() == 2) refuse(call.pos, call.name + "(...) takes X, or X, M and N");
    Spectrum in = spectrumOf(call, 0);
    const std::size_t m = call.args.size() == 3 ? countOf(call, 1, call.name + "(X, M, N)'s M") : in.dims[0];
    const std::size_t n = call.args.size() == 3 ? countOf(call, 2, call.name + "(X, M, N)'s N") : in.dims[1];
    const bool real = inverse && (symmetry == Symmetry::Symmetric ||
                                  (symmetry == Symmetry::Detect && m == in.dims[0] && n == in.dims[1] &&
                                   isConjugateSymmetric2(in)));
    const bool realInput = in.im.empty();
    Value out = transformed(call, std::move(in), {0, 1}, {m, n}, inverse, real);
    if (!inverse && realInput) symmetrize2(*out.array);
    call.out.push_back(std::move(out));
}

// fftshift moves element k of each line to (k + floor(n/2)) mod n; ifftshift undoes it.
void fnShift(FunctionCall& call) {
    const Array& a = *call.args[0].array;
    requireShapeable(a, call.argPos[0], call.name);
    const Dims dims = a.dims();
    std::vector<bool> shifted(dims.size(), call.args.size() == 1);
    if (call.args.size() == 2) {
        const std::size_t dim = dimArgument(call, 1);
        if (dim < dims.size()) shifted[dim] = true;
    }
    const std::size_t count = reserveResult(call, dims);
    ArrayPtr out = sameKind(a, dims, call.pos);
    const bool forward = call.name == "fftshift";
    std::vector<std::size_t> sub(dims.size(), 0);
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t to = 0, stride = 1;
        for (std::size_t d = 0; d < dims.size(); ++d) {
            const std::size_t n = dims[d], half = n / 2;
            std::size_t s = sub[d];
            if (shifted[d]) s = forward ? (s + half) % n : (s + n - half) % n;
            to += s * stride;
            stride *= n;
        }
        moveElement(a, i, *out, to);
        for (std::size_t d = 0; d < dims.size() && ++sub[d] == dims[d]; ++d) sub[d] = 0;
    }
    call.out.push_back(valueOf(std::move(out)));
}

// The least p with 2^p >= |x|; nextpow2(0) is 0. Integers keep their class.
void fnNextpow2(FunctionCall& call) {
    const Array& a = plainArgument(call, 0);
    if (a.isComplex()) refuse(call.argPos[0], "nextpow2(...) takes real values");
    const hxClassID in = a.storedClassId();
    const hxClassID cls = in == hxLOGICAL_CLASS || in == hxCHAR_CLASS ? hxDOUBLE_CLASS : in;
    reserveResult(call, a.dims());
    Value out = valueOf(newNumeric(cls, a.dims(), false, call.pos));
    const std::vector<double> x = toDoubles(a, false);
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double m = std::fabs(x[i]);
        double p = m;  // Inf and NaN stay
        if (m == 0) {
            p = 0;
        } else if (std::isfinite(m)) {
            int e = 0;
            const double f = std::frexp(m, &e);
            p = f == 0.5 ? e - 1 : e;
        }
        storeElement(*out.array, i, false, p);
    }
    call.out.push_back(std::move(out));
}

const FunctionEntry kFourier[] = {
    {"fft",       1, 3, 1, "X, then a length N and a dimension",      fnFft,      "discrete Fourier transform along a dimension"},
    {"ifft",      1, 4, 1, "X, a length N, a dimension, 'symmetric'", fnFft,      "inverse discrete Fourier transform"},
    {"fft2",      1, 3, 1, "X, or X and sizes M and N",               fnFft2,     "two-dimensional discrete Fourier transform"},
    {"ifft2",     1, 4, 1, "X, sizes M and N, 'symmetric'",           fnFft2,     "inverse two-dimensional Fourier transform"},
    {"fftshift",  1, 2, 1, "an array and a dimension",                fnShift,    "moves the zero frequency to the centre"},
    {"ifftshift", 1, 2, 1, "an array and a dimension",                fnShift,    "undoes fftshift"},
    {"nextpow2",  1, 1, 1, "one argument",                            fnNextpow2, "exponent of the next power of two"},
};

}  // namespace

const FunctionTable kFourierFunctions{kFourier, sizeof kFourier / sizeof kFourier[0]};

}  // namespace hxshell
