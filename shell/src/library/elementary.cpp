// The functions of one family, elementary math: trigonometry (in radians and
// in degrees), hyperbolic functions, their inverses, hypot, atan2, expm1,
// log1p, nthroot and cbrt. Each computes in double and gives double, or
// single when an operand is single; integers are refused, logical and char
// act as double. A real input outside a function's real domain (asin(2),
// acosh(0), atanh(2), log1p(-2)) gives the complex result, as the host does.
#include <cmath>
#include <complex>
#include <limits>

#include "library/elementwise.h"
#include "library/reductions.h"
#include "values/classes.h"

namespace hxshell {

namespace {

using Complex = std::complex<double>;

enum class Fn : std::uint8_t {
    Sin, Cos, Tan, Sec, Csc, Cot, Asin, Acos, Atan, Sinh, Cosh, Tanh, Asinh, Acosh, Atanh, Expm1, Log1p, Cbrt,
    Sind, Cosd, Tand, Asind, Acosd, Atand,
};

constexpr double kDegree = M_PI / 180;

bool inDegrees(Fn f) { return f >= Fn::Sind; }

// Whether real x needs the complex form of f.
bool outsideDomain(Fn f, double x) {
    switch (f) {
        case Fn::Asin: case Fn::Acos: case Fn::Atanh: case Fn::Asind: case Fn::Acosd: return std::fabs(x) > 1;
        case Fn::Acosh: return x < 1;
        case Fn::Log1p: return x < -1;
        default: return false;
    }
}

// sin and cos of x degrees, exact at multiples of 90: x is brought into
// [-45, 45] around its nearest multiple of 90 first.
void degreeSinCos(double x, double& s, double& c) {
    if (!std::isfinite(x)) {
        s = c = NAN;
        return;
    }
    x = std::fmod(x, 360.0);
    const double quarter = std::round(x / 90);
    const double r = (x - quarter * 90) * kDegree;
    const double sr = r == 0 ? 0 : std::sin(r), cr = std::cos(r);
    switch (static_cast<int>(quarter) & 3) {
        case 0: s = sr, c = cr; break;
        case 1: s = cr, c = -sr; break;
        case 2: s = -sr, c = -cr; break;
        default: s = -cr, c = sr; break;
    }
    if (s == 0) s = std::copysign(0.0, x) * (quarter == 0 ? 1 : 0);  // sind(180) is +0, sind(-0) is -0
    if (c == 0) c = 0;
}

double realValue(Fn f, double x) {
    double s = 0, c = 0;
    switch (f) {
        case Fn::Sin: return std::sin(x);
        case Fn::Cos: return std::cos(x);
        case Fn::Tan: return std::tan(x);
        case Fn::Sec: return 1 / std::cos(x);
        case Fn::Csc: return 1 / std::sin(x);
        case Fn::Cot: return 1 / std::tan(x);
        case Fn::Asin: return std::asin(x);
        case Fn::Acos: return std::acos(x);
        case Fn::Atan: return std::atan(x);
        case Fn::Sinh: return std::sinh(x);
        case Fn::Cosh: return std::cosh(x);
        case Fn::Tanh: return std::tanh(x);
        case Fn::Asinh: return std::asinh(x);
        case Fn::Acosh: return std::acosh(x);
        case Fn::Atanh: return std::atanh(x);
        case Fn::Expm1: return std::expm1(x);
        case Fn::Log1p: return std::log1p(x);
        case Fn::Cbrt: return std::cbrt(x);
        case Fn::Sind: degreeSinCos(x, s, c); return s;
        case Fn::Cosd: degreeSinCos(x, s, c); return c;
        case Fn::Tand: {
            // Odd multiples of 45 give 1 or -1 exactly, as sine and cosine there round apart.
            const double half = std::fmod(x, 180.0);
            if (half == 45 || half == -135) return 1;
            if (half == -45 || half == 135) return -1;
            degreeSinCos(x, s, c);
            return s / c;
        }
        case Fn::Asind: return std::asin(x) / kDegree;
        case Fn::Acosd: return std::acos(x) / kDegree;
        case Fn::Atand: return std::atan(x) / kDegree;
    }
    return x;
}

Complex complexValue(Fn f, Complex z) {
    switch (f) {
        case Fn::Sin: return std::sin(z);
        case Fn::Cos: return std::cos(z);
        case Fn::Tan: return std::tan(z);
        case Fn::Sec: return 1.0 / std::cos(z);
        case Fn::Csc: return 1.0 / std::sin(z);
        case Fn::Cot: return 1.0 / std::tan(z);
        case Fn::Asin: return std::asin(z);
        case Fn::Acos: return std::acos(z);
        case Fn::Atan: return std::atan(z);
        case Fn::Sinh: return std::sinh(z);
        case Fn::Cosh: return std::cosh(z);
        case Fn::Tanh: return std::tanh(z);
        case Fn::Asinh: return std::asinh(z);
        case Fn::Acosh: return std::acosh(z);
        case Fn::Atanh: return std::atanh(z);
        case Fn::Expm1: return std::exp(z) - 1.0;
        case Fn::Log1p: return std::log(1.0 + z);
        case Fn::Asind: return std::asin(z) / kDegree;
        case Fn::Acosd: return std::acos(z) / kDegree;
        case Fn::Atand: return std::atan(z) / kDegree;
        default: return realValue(f, z.real());  // the rest take real values only
    }
}

// A real input above 1 gives an imaginary part of the sign the host's
// branch cut gives (asin(2) is 1.5708 - 1.3170i, acos(2) is +1.3170i):
// std::asin and std::acos of (2, +0) give the other signs, so their cut is
// approached from below.
Complex fromReal(Fn f, double x) {
    const bool below = f == Fn::Asin || f == Fn::Asind || f == Fn::Acos || f == Fn::Acosd;
    return complexValue(f, Complex(x, x > 1 && below ? -0.0 : 0.0));
}

template <Fn F>
void callUnary(FunctionCall& call) {
    const bool real = inDegrees(F) && F != Fn::Asind && F != Fn::Acosd && F != Fn::Atand;
    const Operands ops = floatOperands(call, 0, 1, !real && F != Fn::Cbrt);
    const std::vector<double>& x = ops.re[0];
    bool complex = ops.complex;
    for (std::size_t i = 0; i < x.size() && !complex; ++i) complex = outsideDomain(F, x[i]);
    std::vector<double> re(ops.count), im;
    if (!complex) {
        for (std::size_t i = 0; i < ops.count; ++i) re[i] = realValue(F, x[i]);
        call.out.push_back(floatResult(call, ops.cls, ops.dims, re));
        return;
    }
    im.resize(ops.count);
    for (std::size_t i = 0; i < ops.count; ++i) {
        const Complex z = ops.complex ? complexValue(F, Complex(x[i], ops.im[0][i])) : fromReal(F, x[i]);
        re[i] = z.real();
        im[i] = z.imag();
    }
    call.out.push_back(floatResult(call, ops.cls, ops.dims, re, &im));
}

// atan2(Y, X), hypot(A, B) and nthroot(X, N), elementwise with expansion.
void callBinary(FunctionCall& call) {
    const bool hypot = call.name == "hypot";
    const Operands ops = floatOperands(call, 0, 2, hypot);
    std::vector<double> out(ops.count);
    for (std::size_t i = 0; i < ops.count; ++i) {
        const double a = at(ops.re[0], i), b = at(ops.re[1], i);
        if (call.name == "atan2") {
            out[i] = std::atan2(a, b);
        } else if (hypot) {
            out[i] = std::hypot(std::hypot(a, at(ops.im[0], i)), std::hypot(b, at(ops.im[1], i)));
        } else {
            // nthroot: the real root; a negative x needs an odd n.
            const bool odd = std::fmod(std::fabs(b), 2.0) == 1;
            if (a < 0 && !odd)
                refuse(call.pos, "nthroot(X, N) with X negative needs N to be an odd whole number");
            double r = a < 0 ? -std::pow(-a, 1 / b) : std::pow(a, 1 / b);
            // One Newton step makes exact roots exact (nthroot(27, 3) is 3).
            if (std::isfinite(r) && r != 0 && std::isfinite(b) && b != 0) {
                const double p = std::pow(r, b);
                if (std::isfinite(p) && p != 0) r -= (p - a) / (b * p / r);
            }
            out[i] = r;
        }
    }
    call.out.push_back(floatResult(call, ops.cls, ops.dims, out));
}

// x rounded to n decimals (n < 0: to tens, hundreds...), halves away from zero.
double roundTo(double x, double n) {
    if (!std::isfinite(x) || x == 0) return x;
    if (n >= 0) {
        const double scale = std::pow(10.0, n);
        const double y = x * scale;
        if (!std::isfinite(y) || std::fabs(y) >= 0x1p52) return x;  // no digits there to round
        return std::round(y) / scale;
    }
    const double scale = std::pow(10.0, -n);
    if (!std::isfinite(scale)) return std::copysign(0.0, x);  // rounded to a power past every double
    return std::round(x / scale) * scale;
}

__extension__ typedef __int128 Exact;

// An integer rounded to 10^k, halves away from zero, saturated by the caller.
Exact roundWhole(Exact x, double k) {
    if (k <= 0) return x;
    if (k > 38) return 0;
    Exact q = 1;
    for (int i = 0; i < static_cast<int>(k); ++i) q *= 10;
    const Exact r = x % q;
    Exact base = x - r;
    if (2 * (r < 0 ? -r : r) >= q) base += r < 0 ? -q : q;
    return base;
}

}  // namespace

void fnRoundDigits(FunctionCall& call) {
    const Array& a = *call.args[0].array;
    const Array& nArg = *call.args[1].array;
    const double n = isPlainArray(nArg) && nArg.numberOfElements() == 1 && !nArg.isComplex() &&
                             nArg.storedClassId() != hxCHAR_CLASS
                         ? toDoubles(nArg, false)[0]
                         : NAN;
    if (!(std::fabs(n) <= 1e4) || std::floor(n) != n) refuse(call.argPos[1], "round(X, N)'s N must be a whole number");
    bool significant = false;
    if (call.args.size() == 3) {
        const std::string type = optionText(*call.args[2].array);
        if (type != "significant" && type != "decimals")
            refuse(call.argPos[2], "round(X, N, TYPE)'s TYPE must be 'significant' or 'decimals'");
        significant = type == "significant";
        if (significant && n < 1) refuse(call.argPos[1], "round(X, N, 'significant')'s N must be 1 or more");
    }
    const hxClassID in = a.storedClassId();
    if (isIntegerClass(in) && !a.isComplex()) {
        Value out = valueOf(newNumeric(in, a.dims(), false, call.pos));
        call.budget.reserve(a.numberOfElements(), call.pos, "round(...)");
        withElementType(in, [&](auto tag) {
            using T = decltype(tag);
            if constexpr (std::is_integral_v<T>) {
                const T* x = const_cast<Array&>(a).real<T>();
                T* y = out.array->real<T>();
                for (std::size_t i = 0; i < a.numberOfElements(); ++i) {
                    double k = -n;
                    if (significant)
                        k = x[i] == 0 ? 0 : std::floor(std::log10(std::fabs(static_cast<double>(x[i])))) + 1 - n;
                    const Exact r = roundWhole(x[i], k);
                    const Exact low = std::numeric_limits<T>::min(), high = std::numeric_limits<T>::max();
                    y[i] = static_cast<T>(r < low ? low : r > high ? high : r);
                }
            }
        });
        call.out.push_back(std::move(out));
        return;
    }
    const Operands ops = floatOperands(call, 0, 1, true);
    std::vector<double> re(ops.count), im(ops.count);
    for (std::size_t i = 0; i < ops.count; ++i)
        for (int part = 0; part < 2; ++part) {
            const double x = part == 0 ? ops.re[0][i] : ops.im[0][i];
            const double digits = significant && x != 0 && std::isfinite(x)
                                      ? n - std::floor(std::log10(std::fabs(x))) - 1
                                      : n;
            (part == 0 ? re : im)[i] = roundTo(x, digits);
        }
    call.out.push_back(floatResult(call, ops.cls, ops.dims, re, ops.complex ? &im : nullptr));
}

// [F, E] = log2(X): X = F .* 2.^E with 0.5 <= abs(F) < 1; 0, Inf and NaN
// give F = X and E = 0.
void fnLog2Parts(FunctionCall& call) {
    const Operands ops = floatOperands(call, 0, 1, false);
    call.budget.reserve(ops.count, call.pos, "log2(...)");  // for E; F was counted
    std::vector<double> f(ops.count), e(ops.count);
    for (std::size_t i = 0; i < ops.count; ++i) {
        const double x = ops.re[0][i];
        int exponent = 0;
        f[i] = std::isfinite(x) ? std::frexp(x, &exponent) : x;
        e[i] = exponent;
    }
    call.out.push_back(floatResult(call, ops.cls, ops.dims, f));
    call.out.push_back(floatResult(call, ops.cls, ops.dims, e));
}

namespace {

const FunctionEntry kElementary[] = {
    {"sin",     1, 1, 1, "one argument",  callUnary<Fn::Sin>},
    {"cos",     1, 1, 1, "one argument",  callUnary<Fn::Cos>},
    {"tan",     1, 1, 1, "one argument",  callUnary<Fn::Tan>},
    {"sec",     1, 1, 1, "one argument",  callUnary<Fn::Sec>},
    {"csc",     1, 1, 1, "one argument",  callUnary<Fn::Csc>},
    {"cot",     1, 1, 1, "one argument",  callUnary<Fn::Cot>},
    {"asin",    1, 1, 1, "one argument",  callUnary<Fn::Asin>},
    {"acos",    1, 1, 1, "one argument",  callUnary<Fn::Acos>},
    {"atan",    1, 1, 1, "one argument",  callUnary<Fn::Atan>},
    {"sinh",    1, 1, 1, "one argument",  callUnary<Fn::Sinh>},
    {"cosh",    1, 1, 1, "one argument",  callUnary<Fn::Cosh>},
    {"tanh",    1, 1, 1, "one argument",  callUnary<Fn::Tanh>},
    {"asinh",   1, 1, 1, "one argument",  callUnary<Fn::Asinh>},
    {"acosh",   1, 1, 1, "one argument",  callUnary<Fn::Acosh>},
    {"atanh",   1, 1, 1, "one argument",  callUnary<Fn::Atanh>},
    {"expm1",   1, 1, 1, "one argument",  callUnary<Fn::Expm1>},
    {"log1p",   1, 1, 1, "one argument",  callUnary<Fn::Log1p>},
    {"cbrt",    1, 1, 1, "one argument",  callUnary<Fn::Cbrt>},
    {"sind",    1, 1, 1, "one argument",  callUnary<Fn::Sind>},
    {"cosd",    1, 1, 1, "one argument",  callUnary<Fn::Cosd>},
    {"tand",    1, 1, 1, "one argument",  callUnary<Fn::Tand>},
    {"asind",   1, 1, 1, "one argument",  callUnary<Fn::Asind>},
    {"acosd",   1, 1, 1, "one argument",  callUnary<Fn::Acosd>},
    {"atand",   1, 1, 1, "one argument",  callUnary<Fn::Atand>},
    {"atan2",   2, 2, 1, "two arguments", callBinary},
    {"hypot",   2, 2, 1, "two arguments", callBinary},
    {"nthroot", 2, 2, 1, "two arguments", callBinary},
};

}  // namespace

const FunctionTable kElementaryFunctions{kElementary, sizeof kElementary / sizeof kElementary[0]};

}  // namespace hxshell
