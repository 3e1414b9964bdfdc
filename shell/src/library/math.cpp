// The functions of one family, element math: abs, floor, mod, sqrt, exp,
// log, isnan and their kin. One loop template over the element type reads
// every class in place; integers keep their class where the host lets
// them, logical and char act as double, and a result whose imaginary parts
// are all zero is real, as the operators give it.
#include <cmath>
#include <complex>
#include <limits>
#include <type_traits>
#include <utility>

#include "library/elementwise.h"
#include "library/functions.h"
#include "values/classes.h"
#include "values/operations.h"

namespace hxshell {

namespace {

enum class Fn : std::uint8_t {
    Abs, Sign, Floor, Ceil, Round, Fix, Real, Imag, Conj,  // keep an integer class
    Sqrt, Exp, Log, Log2, Log10, Angle,                   // floating point only
    IsNaN, IsInf, IsFinite,                               // logical results
};

bool isPredicate(Fn f) { return f >= Fn::IsNaN; }
bool isFloatOnly(Fn f) { return f >= Fn::Sqrt && f <= Fn::Angle; }
bool givesReal(Fn f) { return f == Fn::Abs || f == Fn::Real || f == Fn::Imag || f == Fn::Angle || isPredicate(f); }
// Real inputs below zero give complex results.
bool complexBelowZero(Fn f) { return f == Fn::Sqrt || f == Fn::Log || f == Fn::Log2 || f == Fn::Log10; }

template <class U>
U signOf(U x) {
    if (std::isnan(x)) return x;
    return static_cast<U>((x > 0) - (x < 0));
}

template <class U>
std::complex<U> complexResult(Fn f, std::complex<U> z) {
    switch (f) {
        case Fn::Abs: return std::abs(z);
        case Fn::Sign: return z == std::complex<U>() ? z : z / std::abs(z);
        case Fn::Floor: return {std::floor(z.real()), std::floor(z.imag())};
        case Fn::Ceil: return {std::ceil(z.real()), std::ceil(z.imag())};
        case Fn::Round: return {std::round(z.real()), std::round(z.imag())};  // halves away from zero
        case Fn::Fix: return {std::trunc(z.real()), std::trunc(z.imag())};
        case Fn::Real: return z.real();
        case Fn::Imag: return z.imag();
        case Fn::Conj: return std::conj(z);
        case Fn::Sqrt: return std::sqrt(z);
        case Fn::Exp: return std::exp(z);
        case Fn::Log: return std::log(z);
        case Fn::Log2: return std::log(z) / std::log(U(2));
        case Fn::Log10: return std::log10(z);
        case Fn::Angle: return std::arg(z);
        // x != x holds only for NaN, in either part.
        case Fn::IsNaN: return static_cast<U>(z != z);
        case Fn::IsInf: return static_cast<U>(std::isinf(z.real()) || std::isinf(z.imag()));
        case Fn::IsFinite: return static_cast<U>(std::isfinite(z.real()) && std::isfinite(z.imag()));
    }
    return z;
}

template <class U>
U realResult(Fn f, U x) {
    switch (f) {
        case Fn::Abs: return std::fabs(x);
        case Fn::Sign: return signOf(x);
        case Fn::Floor: return std::floor(x);
        case Fn::Ceil: return std::ceil(x);
        case Fn::Round: return std::round(x);
        case Fn::Fix: return std::trunc(x);
        case Fn::Imag: return 0;
        case Fn::Exp: return std::exp(x);
        case Fn::Log: return std::log(x);
        case Fn::Log2: return std::log2(x);
        case Fn::Log10: return std::log10(x);
        case Fn::Sqrt: return std::sqrt(x);
        case Fn::Angle: return std::atan2(U(0), x);
        default: return complexResult(f, std::complex<U>(x)).real();
    }
}

// Integers of their own class, exactly: abs saturates (abs(int8(-128)) is 127).
template <class T>
T integerResult(Fn f, T x) {
    switch (f) {
        case Fn::Abs:
            if constexpr (std::is_signed_v<T>) {
                if (x == std::numeric_limits<T>::min()) return std::numeric_limits<T>::max();
                return x < 0 ? static_cast<T>(-x) : x;
            }
            return x;
        case Fn::Sign:
            if constexpr (std::is_signed_v<T>) return static_cast<T>((x > 0) - (x < 0));
            return x > 0 ? 1 : 0;
        case Fn::Imag: return 0;
        default: return x;  // floor, ceil, round, fix, real and conj of a whole number
    }
}

struct Computed {
    std::vector<double> re, im;
    bool complex = false;
};

// f over every element of a, read in its own type T: floating point
// computes in T, logical and char in double; integers, when they keep
// their class, go straight into out.
template <class T>
Computed mapElements(Fn f, const Array& a, Array* sameClass) {
    const std::size_t n = a.numberOfElements();
    const T* re = a.real<T>();
    const T* im = a.imag<T>();
    Computed r;
    if constexpr (std::is_integral_v<T>) {
        if (sameClass != nullptr && im == nullptr) {
            T* out = sameClass->real<T>();
            for (std::size_t i = 0; i < n; ++i) out[i] = integerResult(f, re[i]);
            return r;
        }
    }
    using U = std::conditional_t<std::is_same_v<T, float>, float, double>;
    r.complex = im != nullptr && !givesReal(f);
    for (std::size_t i = 0; i < n && !r.complex && complexBelowZero(f); ++i) r.complex = static_cast<double>(re[i]) < 0;
    r.re.resize(n);
    if (r.complex) r.im.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const U x = static_cast<U>(re[i]);
        if (im == nullptr && !r.complex) {
            r.re[i] = static_cast<double>(realResult(f, x));
            continue;
        }
        const std::complex<U> z = complexResult(f, std::complex<U>(x, im != nullptr ? static_cast<U>(im[i]) : U(0)));
        r.re[i] = static_cast<double>(z.real());
        if (r.complex) r.im[i] = static_cast<double>(z.imag());
    }
    bool anyImaginary = false;
    for (double y : r.im) anyImaginary = anyImaginary || y != 0;
    r.complex = anyImaginary;
    return r;
}

void callElementwise(Fn f, FunctionCall& c) {
    const Array& a = *std::as_const(c.args[0].array);
    if (a.isSparse()) refuse(c.argPos[0], c.name + "(...) does not take sparse arrays in hxhost");
    if (!isPlainArray(a))
        refuse(c.argPos[0], c.name + "(...) takes numeric, logical or char values, not " + excerpt(a.className()));
    const hxClassID in = a.storedClassId();
    if (isIntegerClass(in) && isFloatOnly(f))
        refuse(c.argPos[0], c.name + "(...) takes double or single values, not " + classNameOf(in) +
                                "; convert with double(...) first");
    const hxClassID cls = isPredicate(f)                               ? hxLOGICAL_CLASS
                          : in == hxLOGICAL_CLASS || in == hxCHAR_CLASS ? hxDOUBLE_CLASS
                                                                        : in;
    const std::size_t n = a.numberOfElements();
    c.budget.reserve(n, c.pos, c.name + "(...)");
    Value out;
    if (isIntegerClass(cls) && !a.isComplex()) out = valueOf(newNumeric(cls, a.dims(), false, c.pos));
    Computed r;
    withElementType(in, [&](auto tag) { r = mapElements<decltype(tag)>(f, a, out.array.write()); });
    if (!out.array) {
        out = valueOf(cls == hxLOGICAL_CLASS ? newLogical(a.dims(), c.pos)
                                             : newNumeric(cls, a.dims(), r.complex, c.pos));
        storeBlocks(*out.array, r.re, r.complex ? &r.im : nullptr);
    }
    c.out.push_back(std::move(out));
}

template <Fn F>
void callUnary(FunctionCall& c) {
    callElementwise(F, c);
}

// mod takes the divisor's sign and rem the dividend's; mod(x, 0) is x and
// rem(x, 0) is NaN (0 in an integer class, as NaN converts); an infinite
// dividend gives NaN and rem(x, Inf) is x. mod(-5, Inf) is Inf: the shift
// by the divisor that gives the divisor's sign. A zero result is +0, as
// x - n*y cancels to, not fmod's -0.
double modOf(double x, double y, bool isMod) {
    if (isMod && y == 0) return x;
    double r = std::fmod(x, y);
    if (isMod && r != 0 && (r < 0) != (y < 0)) r += y;
    if (r == 0 || (r == y && std::isfinite(y))) return 0;  // or a shift that rounds onto y
    return r;
}

template <class T>
T wholeModOf(T x, T y, bool isMod) {
    if (y == 0) return isMod ? x : 0;
    if constexpr (std::is_signed_v<T>) {
        if (y == -1) return 0;  // and the most negative x % -1 overflows
    }
    T r = static_cast<T>(x % y);
    if constexpr (std::is_signed_v<T>) {
        if (isMod && r != 0 && (r < 0) != (y < 0)) r = static_cast<T>(r + y);
    }
    return r;
}

// Element i of an operand as T: its own when it has the class, else a
// double that must be whole and in range, since no double holds every
// 64-bit integer.
template <class T>
T wholeElement(hxClassID cls, const std::vector<double>& asDouble, std::size_t i, FunctionCall& c, std::size_t arg) {
    const Array& a = *std::as_const(c.args[arg].array);
    if (a.storedClassId() == cls) return a.real<T>()[i];
    const double x = asDouble[i];
    const double low = std::is_signed_v<T> ? -0x1p63 : 0;
    const double high = std::is_signed_v<T> ? 0x1p63 : 0x1p64;
    if (!(x >= low && x < high) || std::floor(x) != x)
        refuse(c.argPos[arg], c.name + "(...) with " + classNameOf(cls) +
                                  " values takes whole numbers in its range, not " + numberText(x));
    return static_cast<T>(x);
}

void callModRem(FunctionCall& c) {
    const bool isMod = c.name == "mod";
    const Array& a = *std::as_const(c.args[0].array);
    const Array& b = *std::as_const(c.args[1].array);
    const hxClassID cls = arithmeticClass(a, b, c.pos, isMod ? "mod(...)" : "rem(...)");
    if (a.isComplex() || b.isComplex()) refuse(c.pos, c.name + "(...) takes real values, not complex ones");
    const bool scalarA = a.numberOfElements() == 1;
    const bool scalarB = b.numberOfElements() == 1;
    if (a.dims() != b.dims() && !scalarA && !scalarB)
        refuse(c.pos, c.name + "(...) needs arrays of one size or a scalar, not " + dimsText(a.dims()) + " and " +
                          dimsText(b.dims()));
    const Dims dims = scalarA ? b.dims() : a.dims();
    const std::size_t n = checkedCount(dims, c.pos);
    const std::vector<double> x = toDoubles(a, false);
    const std::vector<double> y = toDoubles(b, false);
    c.budget.reserve(n, c.pos, c.name + "(...)");
    Value out = valueOf(newNumeric(cls, dims, false, c.pos));
    if (cls == hxINT64_CLASS || cls == hxUINT64_CLASS) {
        withElementType(cls, [&](auto tag) {
            using T = decltype(tag);
            if constexpr (std::is_integral_v<T> && sizeof(T) == 8) {
                for (std::size_t i = 0; i < n; ++i) {
                    const T p = wholeElement<T>(cls, x, scalarA ? 0 : i, c, 0);
                    const T q = wholeElement<T>(cls, y, scalarB ? 0 : i, c, 1);
                    out.array->real<T>()[i] = wholeModOf(p, q, isMod);
                }
            }
        });
    } else {
        // Exact in double for every narrower integer, then rounded and saturated.
        for (std::size_t i = 0; i < n; ++i)
            storeElement(*out.array, i, false, modOf(x[scalarA ? 0 : i], y[scalarB ? 0 : i], isMod));
    }
    c.out.push_back(std::move(out));
}

// round(X, N, TYPE) and [F, E] = log2(X) are in elementary.cpp.
void callRound(FunctionCall& c) {
    if (c.args.size() == 1) return callElementwise(Fn::Round, c);
    fnRoundDigits(c);
}

void callLog2(FunctionCall& c) {
    if (c.nargout < 2) return callElementwise(Fn::Log2, c);
    fnLog2Parts(c);
}

void callPower(FunctionCall& c) {
    c.out.push_back(binaryOperator(Op::ElPower, std::move(c.args[0]), std::move(c.args[1]), c.pos, c.budget));
}

const FunctionEntry kMath[] = {
    {"abs",      1, 1, 1, "one argument",  callUnary<Fn::Abs>},
    {"sign",     1, 1, 1, "one argument",  callUnary<Fn::Sign>},
    {"floor",    1, 1, 1, "one argument",  callUnary<Fn::Floor>},
    {"ceil",     1, 1, 1, "one argument",  callUnary<Fn::Ceil>},
    {"round",    1, 3, 1, "an array, digits and 'significant' or 'decimals'", callRound},
    {"fix",      1, 1, 1, "one argument",  callUnary<Fn::Fix>},
    {"real",     1, 1, 1, "one argument",  callUnary<Fn::Real>},
    {"imag",     1, 1, 1, "one argument",  callUnary<Fn::Imag>},
    {"conj",     1, 1, 1, "one argument",  callUnary<Fn::Conj>},
    {"sqrt",     1, 1, 1, "one argument",  callUnary<Fn::Sqrt>},
    {"exp",      1, 1, 1, "one argument",  callUnary<Fn::Exp>},
    {"log",      1, 1, 1, "one argument",  callUnary<Fn::Log>},
    {"log2",     1, 1, 2, "one argument",  callLog2},
    {"log10",    1, 1, 1, "one argument",  callUnary<Fn::Log10>},
    {"angle",    1, 1, 1, "one argument",  callUnary<Fn::Angle>},
    {"isnan",    1, 1, 1, "one argument",  callUnary<Fn::IsNaN>},
    {"isinf",    1, 1, 1, "one argument",  callUnary<Fn::IsInf>},
    {"isfinite", 1, 1, 1, "one argument",  callUnary<Fn::IsFinite>},
    {"mod",      2, 2, 1, "two arguments", callModRem},
    {"rem",      2, 2, 1, "two arguments", callModRem},
    {"power",    2, 2, 1, "two arguments", callPower},
};

}  // namespace

const FunctionTable kMathFunctions{kMath, sizeof kMath / sizeof kMath[0]};

}  // namespace hxshell
