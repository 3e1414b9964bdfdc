// The functions of one family, polynomials as coefficient vectors, highest
// power first: conv (which is also the product), deconv, polyval, polyint
// and polyder. Results take the host's orientation: conv's full product
// that of its longer input, polyint's and polyder's always a row.
#include <algorithm>
#include <cmath>

#include "library/fourier.h"
#include "library/signal_args.h"
#include "library/reductions.h"
#include "values/classes.h"

namespace hxshell {

namespace {

using Poly = std::vector<Complex>;

struct Coefficients {
    Poly c;
    bool single = false;
    bool complex = false;
    bool row = true;  // a scalar counts as a row
};

Coefficients vectorOf(FunctionCall& call, std::size_t k) {
    const Numbers n = numbersOf(call, k);
    if (!n.isVector() && n.size() != 0)
        refuse(call.argPos[k], call.name + "(...) takes vectors, not a " + dimsText(n.dims) + " array");
    Coefficients v;
    for (std::size_t i = 0; i < n.size(); ++i) v.c.push_back(n.at(i));
    v.single = n.single;
    v.complex = n.complex();
    v.row = n.dims[0] == 1 || n.size() == 0;
    return v;
}

// Past this many products, and a shorter factor past this length, a direct
// convolution gives way to transforms.
constexpr double kDirectProducts = 1 << 22;
constexpr std::size_t kDirectShorter = 64;

// a * b, counted before it is made, with the transforms' room when they run.
Poly product(FunctionCall& call, const Poly& a, const Poly& b) {
    if (a.empty() || b.empty()) return {};
    const std::size_t n = a.size() + b.size() - 1;
    call.budget.reserve(n, call.pos, call.name + "(...)");
    Poly out(n);
    if (std::min(a.size(), b.size()) <= kDirectShorter ||
        static_cast<double>(a.size()) * static_cast<double>(b.size()) <= kDirectProducts) {
        for (std::size_t i = 0; i < a.size(); ++i)
            for (std::size_t j = 0; j < b.size(); ++j) out[i + j] += a[i] * b[j];
        return out;
    }
    std::size_t m = 1;
    while (m < n) m *= 2;
    call.budget.spend(2 * m + FourierPlan::workingSize(m), call.pos);
    Poly fa(a), fb(b);
    fa.resize(m);
    fb.resize(m);
    FourierPlan forward(m, false), back(m, true);
    forward.transform(fa);
    forward.transform(fb);
    for (std::size_t k = 0; k < m; ++k) fa[k] *= fb[k];
    back.transform(fa);
    for (std::size_t k = 0; k < n; ++k) out[k] = fa[k] / static_cast<double>(m);
    return out;
}

Value vectorValue(FunctionCall& call, const Poly& p, bool row, bool single, bool complex) {
    const Dims dims = row ? Dims{1, p.size()} : Dims{p.size(), 1};
    reserveResult(call, dims);
    std::vector<double> re(p.size()), im(p.size());
    for (std::size_t i = 0; i < p.size(); ++i) {
        re[i] = p[i].real();
        im[i] = complex ? p[i].imag() : 0.0;
    }
    return resultOf(call, dims, single, re, &im);
}

// Leading zeros dropped, as polyder gives its results; at least [0].
Poly trimmed(Poly p) {
    std::size_t first = 0;
    while (first < p.size() && p[first] == Complex()) ++first;
    p.erase(p.begin(), p.begin() + static_cast<std::ptrdiff_t>(first));
    if (p.empty()) p.push_back(0.0);
    return p;
}

// conv(U, V) and conv(U, V, SHAPE), SHAPE 'full', 'same' or 'valid'.
void fnConv(FunctionCall& call) {
    const Coefficients u = vectorOf(call, 0), v = vectorOf(call, 1);
    const std::string shape = call.args.size() == 3 ? optionText(*call.args[2].array) : "full";
    if (shape != "full" && shape != "same" && shape != "valid")
        refuse(call.argPos[2], "conv(...)'s shape must be 'full', 'same' or 'valid'");
    const Poly full = product(call, u.c, v.c);
    Poly out;
    const std::size_t lu = u.c.size(), lv = v.c.size();
    if (shape == "full") {
        out = full;
    } else if (shape == "same") {
        // The central part: the full product from floor(lv / 2) on.
        out.assign(lu, 0.0);
        for (std::size_t k = 0; k < lu && !full.empty(); ++k) out[k] = full[k + lv / 2];
    } else if (lv > 0 && lu >= lv) {
        out.assign(full.begin() + static_cast<std::ptrdiff_t>(lv - 1), full.begin() + static_cast<std::ptrdiff_t>(lu));
    }
    const bool row = shape == "full" ? (lu > lv ? u.row : v.row) : u.row;
    call.out.push_back(vectorValue(call, out, row, u.single || v.single, u.complex || v.complex));
}

// [Q, R] = deconv(U, V): U = conv(V, Q) + R, R as long as U and shaped as it.
void fnDeconv(FunctionCall& call) {
    const Coefficients u = vectorOf(call, 0), v = vectorOf(call, 1);
    if (v.c.empty() || v.c[0] == Complex())
        refuse(call.argPos[1], "deconv(U, V)'s first coefficient of V must be nonzero");
    const bool single = u.single || v.single, complex = u.complex || v.complex;
    Poly q, r = u.c;
    if (u.c.size() >= v.c.size()) {
        const std::size_t lq = u.c.size() - v.c.size() + 1;
        requireFewSteps(call, static_cast<double>(lq) * static_cast<double>(v.c.size()),
                        "deconv(U, V) of " + std::to_string(u.c.size()) + " by " + std::to_string(v.c.size()) +
                            " coefficients");
        q.assign(lq, 0.0);
        for (std::size_t k = 0; k < q.size(); ++k) {
            q[k] = r[k] / v.c[0];
            for (std::size_t j = 0; j < v.c.size(); ++j) r[k + j] -= q[k] * v.c[j];
            r[k] = 0.0;  // exactly: this term is what q[k] removed
        }
    } else {
        q.assign(1, 0.0);
    }
    call.out.push_back(vectorValue(call, q, u.row, single, complex));
    if (call.nargout >= 2) {
        Value rest = vectorValue(call, r, u.row, single, complex);
        call.out.push_back(std::move(rest));
    }
}

// polyval(P, X), or polyval(P, X, [], MU) at (X - MU(1)) / MU(2); the shape of X.
void fnPolyval(FunctionCall& call) {
    const Coefficients p = vectorOf(call, 0);
    const Numbers x = numbersOf(call, 1);
    if (call.args.size() >= 3 && !isEmptyArgument(call, 2))
        refuse(call.argPos[2], "polyval(P, X, S)'s error estimate is not supported in hxhost; give []");
    Complex centre = 0.0, scale = 1.0;
    if (call.args.size() == 4) {
        const Numbers mu = numbersOf(call, 3);
        if (mu.size() != 2) refuse(call.argPos[3], "polyval(P, X, [], MU)'s MU must hold two values");
        centre = mu.at(0);
        scale = mu.at(1);
    }
    requireFewSteps(call, static_cast<double>(p.c.size()) * static_cast<double>(x.size()),
                    "polyval(P, X) of " + std::to_string(p.c.size()) + " coefficients at " +
                        std::to_string(x.size()) + " points");
    const std::size_t n = reserveResult(call, x.dims);
    std::vector<double> re(n), im(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Complex t = (x.at(i) - centre) / scale;
        Complex y = 0.0;
        for (const Complex& c : p.c) y = y * t + c;  // Horner
        re[i] = y.real();
        im[i] = y.imag();
    }
    call.out.push_back(resultOf(call, x.dims, p.single || x.single, re, &im));
}

// polyint(P, K): the integral with constant K (0 by default), a row.
void fnPolyint(FunctionCall& call) {
    const Coefficients p = vectorOf(call, 0);
    Complex k = 0.0;
    bool single = p.single, complex = p.complex;
    if (call.args.size() == 2) {
        const Numbers c = numbersOf(call, 1);
        if (c.size() != 1) refuse(call.argPos[1], "polyint(P, K)'s K must be a scalar");
        k = c.at(0);
        single = single || c.single;
        complex = complex || c.complex();
    }
    Poly out;
    const std::size_t n = p.c.size();
    for (std::size_t i = 0; i < n; ++i) out.push_back(p.c[i] / static_cast<double>(n - i));
    out.push_back(k);
    call.out.push_back(vectorValue(call, out, true, single, complex));
}

Poly derivative(const Poly& p) {
    Poly d;
    for (std::size_t i = 0; i + 1 < p.size(); ++i) d.push_back(p[i] * static_cast<double>(p.size() - 1 - i));
    return d;
}

Poly added(Poly a, Poly b, double sign) {
    if (a.size() < b.size()) a.insert(a.begin(), b.size() - a.size(), 0.0);
    if (b.size() < a.size()) b.insert(b.begin(), a.size() - b.size(), 0.0);
    for (std::size_t i = 0; i < a.size(); ++i) a[i] += sign * b[i];
    return a;
}

// polyder(P); polyder(A, B), the product's; [Q, D] = polyder(B, A), the quotient B/A's as Q/D.
void fnPolyder(FunctionCall& call) {
    const Coefficients a = vectorOf(call, 0);
    if (call.args.size() == 1) {
        call.out.push_back(vectorValue(call, trimmed(derivative(a.c)), true, a.single, a.complex));
        return;
    }
    const Coefficients b = vectorOf(call, 1);
    const bool single = a.single || b.single, complex = a.complex || b.complex;
    if (call.nargout < 2) {
        const Poly d = added(product(call, a.c, derivative(b.c)), product(call, derivative(a.c), b.c), 1);
        call.out.push_back(vectorValue(call, trimmed(d), true, single, complex));
        return;
    }
    // (B/A)' = (B'A - BA') / A^2, with B the first argument.
    const Poly q = added(product(call, derivative(a.c), b.c), product(call, a.c, derivative(b.c)), -1);
    call.out.push_back(vectorValue(call, trimmed(q), true, single, complex));
    call.out.push_back(vectorValue(call, trimmed(product(call, b.c, b.c)), true, single, complex));
}

const FunctionEntry kPolynomials[] = {
    {"conv",    2, 3, 1, "two vectors and a shape",           fnConv,    "convolution, the product of polynomials"},
    {"deconv",  2, 2, 2, "two vectors",                       fnDeconv,  "polynomial division: quotient and remainder"},
    {"polyval", 2, 4, 1, "coefficients, points, [] and MU",   fnPolyval, "a polynomial's values"},
    {"polyint", 1, 2, 1, "coefficients and a constant",       fnPolyint, "a polynomial's integral"},
    {"polyder", 1, 2, 2, "coefficients, or two polynomials",  fnPolyder, "derivative of a polynomial, product or quotient"},
};

}  // namespace

const FunctionTable kPolynomialFunctions{kPolynomials, sizeof kPolynomials / sizeof kPolynomials[0]};

}  // namespace hxshell
