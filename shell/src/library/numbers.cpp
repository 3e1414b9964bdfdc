// The functions of one family, whole numbers: factorial, nchoosek, primes,
// isprime, gcd and lcm. Integer classes are read in their own type, so
// 64-bit values past 2^53 stay exact, and results keep the integer class
// (saturating) as the host's do; double and single must hold whole numbers.
// Results the size of which depends on a value (primes, nchoosek's
// combinations) are counted against the budget before they are made.
#include <boost/math/special_functions/binomial.hpp>
#include <boost/math/special_functions/factorials.hpp>
#include <cmath>
#include <cstdint>
#include <limits>

#include "library/elementwise.h"
#include "library/reductions.h"
#include "values/classes.h"

namespace hxshell {

namespace {

__extension__ typedef __int128 Exact;
__extension__ typedef unsigned __int128 Product;

namespace bp = boost::math::policies;
// Past a double's range a coefficient is Inf, not an exception.
const bp::policy<bp::overflow_error<bp::ignore_error>, bp::evaluation_error<bp::ignore_error>> kQuiet;

// Element i of a whole-number array, exactly; refused when not whole.
Exact wholeAt(FunctionCall& call, std::size_t k, std::size_t i) {
    const Array& a = *call.args[k].array;
    Exact x = 0;
    bool whole = true;
    withElementType(a.storedClassId(), [&](auto tag) {
        using T = decltype(tag);
        const T v = const_cast<Array&>(a).real<T>()[i];
        if constexpr (std::is_integral_v<T>) {
            x = v;
        } else {
            whole = std::isfinite(static_cast<double>(v)) && std::floor(v) == v && std::fabs(v) < 0x1p100;
            if (whole) x = static_cast<Exact>(v);
        }
    });
    if (!whole) refuse(call.argPos[k], call.name + "(...) takes whole numbers (of a class or double)");
    return x;
}

// x in a's class, integers saturated.
void storeWhole(Array& a, std::size_t i, Exact x) {
    withElementType(a.storedClassId(), [&](auto tag) {
        using T = decltype(tag);
        T* out = a.real<T>();
        if constexpr (std::is_integral_v<T>) {
            const Exact low = std::numeric_limits<T>::min(), high = std::numeric_limits<T>::max();
            out[i] = static_cast<T>(x < low ? low : x > high ? high : x);
        } else {
            out[i] = static_cast<T>(x);
        }
    });
}

// Element i of a at j of out: as it is when out has a's class (a long
// double need not hold 64 bits), else converted.
void copyElementAt(const Array& a, std::size_t i, Array& out, std::size_t j) {
    if (a.storedClassId() != out.storedClassId()) return storeAt(out, j, false, elementAt(a, i, false));
    withElementType(a.storedClassId(), [&](auto tag) {
        using T = decltype(tag);
        out.real<T>()[j] = const_cast<Array&>(a).real<T>()[i];
    });
}

hxClassID resultClass(hxClassID c) { return c == hxLOGICAL_CLASS || c == hxCHAR_CLASS ? hxDOUBLE_CLASS : c; }

const Array& realArgument(FunctionCall& call, std::size_t k) {
    const Array& a = plainArgument(call, k);
    if (a.isComplex()) refuse(call.argPos[k], call.name + "(...) takes real values, not complex ones");
    return a;
}

// factorial(N): N's class; past the class's range Inf, or the saturated integer.
void fnFactorial(FunctionCall& call) {
    const Array& a = realArgument(call, 0);
    Value out = newArray(resultClass(a.storedClassId()), a.dims(), false, call);
    const std::vector<double> x = toDoubles(a, false);
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (!(x[i] >= 0) || std::floor(x[i]) != x[i])
            refuse(call.argPos[0], "factorial(N)'s N must hold whole numbers, 0 or more");
        const double f = x[i] > 170 ? HUGE_VAL : boost::math::factorial<double>(static_cast<unsigned>(x[i]));
        storeAt(*out.array, i, false, f);
    }
    call.out.push_back(std::move(out));
}

std::uint64_t mulMod(std::uint64_t a, std::uint64_t b, std::uint64_t m) {
    return static_cast<std::uint64_t>(static_cast<Product>(a) * b % m);
}

std::uint64_t powMod(std::uint64_t a, std::uint64_t e, std::uint64_t m) {
    std::uint64_t r = 1;
    for (a %= m; e > 0; e >>= 1, a = mulMod(a, a, m))
        if (e & 1) r = mulMod(r, a, m);
    return r;
}

// Miller-Rabin with the first twelve primes as bases: exact below 2^64.
bool isPrime(std::uint64_t n) {
    static const std::uint64_t kBases[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37};
    if (n < 2) return false;
    for (std::uint64_t p : kBases)
        if (n % p == 0) return n == p;
    std::uint64_t d = n - 1;
    int s = 0;
    for (; (d & 1) == 0; d >>= 1) ++s;
    for (std::uint64_t base : kBases) {
        std::uint64_t x = powMod(base, d, n);
        if (x == 1 || x == n - 1) continue;
        bool composite = true;
        for (int r = 1; r < s && composite; ++r) {
            x = mulMod(x, x, n);
            composite = x != n - 1;
        }
        if (composite) return false;
    }
    return true;
}

void fnIsprime(FunctionCall& call) {
    const Array& a = realArgument(call, 0);
    Value out = newArray(hxLOGICAL_CLASS, a.dims(), false, call);
    for (std::size_t i = 0; i < a.numberOfElements(); ++i) {
        const Exact x = wholeAt(call, 0, i);
        if (x < 0 || x > Exact{std::numeric_limits<std::uint64_t>::max()})
            refuse(call.argPos[0], "isprime(X)'s X must hold whole numbers, 0 or more");
        out.array->real<hxLogical>()[i] = isPrime(static_cast<std::uint64_t>(x)) ? 1 : 0;
    }
    call.out.push_back(std::move(out));
}

// primes(N): the primes up to N, a row of N's class.
void fnPrimes(FunctionCall& call) {
    const Array& a = realArgument(call, 0);
    if (a.numberOfElements() != 1) refuse(call.argPos[0], "primes(N)'s N must be a scalar");
    const double n = std::floor(toDoubles(a, false)[0]);
    if (std::isnan(n)) refuse(call.argPos[0], "primes(N)'s N must be a real number, not NaN");
    // At most 1.26 N / log(N) primes up to N: counted before the sieve is made.
    const double bound = n < 100 ? 25 : 1.26 * n / std::log(n);
    if (bound > static_cast<double>(call.budget.maxElements()))
        refuse(call.pos, "primes(...) would hold about " + numberText(std::round(bound)) +
                             " elements, more than --max-elements (" + std::to_string(call.budget.maxElements()) + ")");
    call.budget.reserve(static_cast<std::size_t>(bound), call.pos, "primes(...)");
    const std::size_t top = n < 2 ? 0 : static_cast<std::size_t>(n);
    std::vector<bool> composite(top + 1, false);
    std::vector<double> found;
    for (std::size_t p = 2; p <= top; ++p) {
        if (composite[p]) continue;
        found.push_back(static_cast<double>(p));
        for (std::size_t q = p * p; p <= top / p && q <= top; q += p) composite[q] = true;
    }
    Value out = valueOf(newNumeric(resultClass(a.storedClassId()), Dims{1, found.size()}, false, call.pos));
    storeBlocks(*out.array, found, nullptr);
    call.out.push_back(std::move(out));
}

Exact gcdOf(Exact a, Exact b) {
    if (a < 0) a = -a;
    if (b < 0) b = -b;
    while (b != 0) {
        const Exact r = a % b;
        a = b;
        b = r;
    }
    return a;
}

// gcd(A, B) and lcm(A, B): elementwise, a scalar standing for every
// element; nonnegative, in the class arithmetic gives.
void fnGcdLcm(FunctionCall& call) {
    const bool lcm = call.name == "lcm";
    const Array& a = realArgument(call, 0);
    const Array& b = realArgument(call, 1);
    const hxClassID cls = arithmeticClass(a, b, call.pos, lcm ? "lcm(...)" : "gcd(...)");
    const std::size_t na = a.numberOfElements(), nb = b.numberOfElements();
    if (a.dims() != b.dims() && na != 1 && nb != 1)
        refuse(call.pos, call.name + "(...) needs arrays of one size or a scalar, not " + dimsText(a.dims()) + " and " +
                             dimsText(b.dims()));
    Value out = newArray(cls, na == 1 ? b.dims() : a.dims(), false, call);
    for (std::size_t i = 0; i < out.array->numberOfElements(); ++i) {
        const Exact x = wholeAt(call, 0, na == 1 ? 0 : i), y = wholeAt(call, 1, nb == 1 ? 0 : i);
        const Exact g = gcdOf(x, y);
        Exact r = g;
        if (lcm) {
            r = g == 0 ? 0 : (x < 0 ? -x : x) / g;
            const Exact m = y < 0 ? -y : y;
            // Past 2^100 every class saturates (or a double holds no exact value).
            r = r != 0 && m > (Exact{1} << 100) / r ? Exact{1} << 100 : r * m;
        }
        storeWhole(*out.array, i, r);
    }
    call.out.push_back(std::move(out));
}

// nchoosek(N, K) of a scalar N: the binomial coefficient in N's class;
// of a vector V: every combination of K of its elements, one a row, in
// order of their positions.
void fnNchoosek(FunctionCall& call) {
    const Array& v = realArgument(call, 0);
    const double k = wholeScalar(call, 1, 0, "K");
    const std::size_t m = v.numberOfElements();
    const hxClassID cls = resultClass(v.storedClassId());
    if (m == 1) {
        const double n = toDoubles(v, false)[0];
        if (!(n >= 0) || std::floor(n) != n) refuse(call.argPos[0], "nchoosek(N, K)'s N must be a whole number, 0 or more");
        if (k > n) refuse(call.argPos[1], "nchoosek(N, K)'s K must be a whole number from 0 to N");
        double c = 1;
        const double kk = std::min(k, n - k);
        if (n <= 1e9) {
            c = boost::math::binomial_coefficient<double>(static_cast<unsigned>(n), static_cast<unsigned>(kk), kQuiet);
        } else {
            for (double j = 1; j <= kk && std::isfinite(c); ++j) c = c * (n - kk + j) / j;
        }
        call.out.push_back(scalarValue(0, cls, call));
        storeAt(*call.out.back().array, 0, false, std::round(c));
        return;
    }
    const Dims d = v.dims();
    if (d.size() != 2 || (d[0] != 1 && d[1] != 1 && m != 0))
        refuse(call.argPos[0], "nchoosek(V, K)'s V must be a scalar or a vector");
    if (!std::isfinite(k)) refuse(call.argPos[1], "nchoosek(V, K)'s K must be a finite whole number");
    const double rows = k > static_cast<double>(m) ? 0
                        : std::round(boost::math::binomial_coefficient<double>(
                              static_cast<unsigned>(m), static_cast<unsigned>(k), kQuiet));
    if (rows * k > static_cast<double>(call.budget.maxElements()))
        refuse(call.pos, "nchoosek(...) would hold " + numberText(rows * k) + " elements (" + numberText(rows) +
                             " combinations), more than --max-elements (" +
                             std::to_string(call.budget.maxElements()) + ")");
    const std::size_t r = static_cast<std::size_t>(rows), width = static_cast<std::size_t>(k);
    Value out = newArray(cls, Dims{r, width}, false, call);
    // More picks than elements: no combination, and K may be far past what a pick list holds.
    if (r == 0) {
        call.out.push_back(std::move(out));
        return;
    }
    std::vector<std::size_t> pick(width);
    for (std::size_t j = 0; j < width; ++j) pick[j] = j;
    for (std::size_t row = 0; row < r; ++row) {
        for (std::size_t j = 0; j < width; ++j) copyElementAt(v, pick[j], *out.array, row + j * r);
        // The next combination: the last position that can move, then the rest after it.
        std::size_t j = width;
        while (j > 0 && pick[j - 1] == m - width + j - 1) --j;
        if (j == 0) break;
        ++pick[j - 1];
        for (std::size_t q = j; q < width; ++q) pick[q] = pick[q - 1] + 1;
    }
    call.out.push_back(std::move(out));
}

const FunctionEntry kNumbers[] = {
    {"factorial", 1, 1, 1, "one argument",  fnFactorial},
    {"isprime",   1, 1, 1, "one argument",  fnIsprime},
    {"primes",    1, 1, 1, "one argument",  fnPrimes},
    {"gcd",       2, 2, 1, "two arguments", fnGcdLcm},
    {"lcm",       2, 2, 1, "two arguments", fnGcdLcm},
    {"nchoosek",  2, 2, 1, "two arguments", fnNchoosek},
};

}  // namespace

const FunctionTable kNumberFunctions{kNumbers, sizeof kNumbers / sizeof kNumbers[0]};

}  // namespace hxshell
