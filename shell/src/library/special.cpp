// The functions of one family, special functions, all from Boost.Math:
// gamma, gammaln, gammainc, beta, betaln, betainc, betaincinv, erf, erfc,
// erfinv, erfcinv and legendre, in the host's argument orders
// (gammainc(X, A), betainc(X, A, B)). Boost raises nothing here: a pole or
// an overflow gives Inf and a value outside a function's domain NaN, as the
// host gives them; inputs the host refuses are refused.
#include <boost/math/special_functions/beta.hpp>
#include <boost/math/special_functions/erf.hpp>
#include <boost/math/special_functions/gamma.hpp>
#include <boost/math/special_functions/legendre.hpp>
#include <cmath>
#include <limits>

#include "library/elementwise.h"
#include "library/reductions.h"
#include "values/classes.h"

namespace hxshell {

namespace {

namespace bm = boost::math;
using Quiet = bm::policies::policy<bm::policies::domain_error<bm::policies::ignore_error>,
                                   bm::policies::pole_error<bm::policies::ignore_error>,
                                   bm::policies::overflow_error<bm::policies::ignore_error>,
                                   bm::policies::evaluation_error<bm::policies::ignore_error>,
                                   bm::policies::promote_double<false>>;
constexpr double kInf = std::numeric_limits<double>::infinity();
// The most steps one call may take where work grows faster than its result
// (about a second): a call is never interrupted.
constexpr double kMostSteps = 0x1p30;

double gammaOf(double x) {
    if (x == 0) return std::copysign(kInf, x);
    if (x < 0 && std::floor(x) == x) return kInf;  // the poles, as the host gives them
    if (std::isnan(x) || x == kInf) return x;
    if (x == -kInf) return NAN;
    return bm::tgamma(x, Quiet());
}

double gammalnOf(double x) {
    if (x == 0 || x == kInf) return kInf;
    if (std::isnan(x)) return x;
    return bm::lgamma(x, Quiet());
}

double erfinvOf(double x) {
    if (std::fabs(x) == 1) return std::copysign(kInf, x);
    if (!(std::fabs(x) < 1)) return NAN;
    return bm::erf_inv(x, Quiet());
}

double erfcinvOf(double x) {
    if (x == 0) return kInf;
    if (x == 2) return -kInf;
    if (!(x > 0 && x < 2)) return NAN;
    return bm::erfc_inv(x, Quiet());
}

// Refuses elements below low (or, when high is given, above it) of operand k.
void checkRange(FunctionCall& call, const Operands& ops, std::size_t k, double low, double high, const char* what) {
    for (double x : ops.re[k])
        if (x < low || x > high) refuse(call.argPos[k], call.name + "(...)'s " + what);
}

template <double (*F)(double)>
void callUnary(FunctionCall& call) {
    const Operands ops = floatOperands(call, 0, 1, false);
    if (F == gammalnOf) checkRange(call, ops, 0, 0, kInf, "X must be 0 or more");
    std::vector<double> out(ops.count);
    for (std::size_t i = 0; i < ops.count; ++i) out[i] = F(ops.re[0][i]);
    call.out.push_back(floatResult(call, ops.cls, ops.dims, out));
}

double erfOf(double x) { return std::erf(x); }
double erfcOf(double x) { return std::erfc(x); }

// The tail option after the operands: 'lower' (the default) or 'upper'.
bool upperTail(FunctionCall& call, std::size_t k) {
    if (call.args.size() <= k) return false;
    const std::string tail = optionText(*call.args[k].array);
    if (tail != "lower" && tail != "upper") refuse(call.argPos[k], call.name + "(...)'s tail must be 'lower' or 'upper'");
    return tail == "upper";
}

// gammainc(X, A, TAIL): the regularized incomplete gamma function.
void callGammainc(FunctionCall& call) {
    const Operands ops = floatOperands(call, 0, 2, false);
    const bool upper = upperTail(call, 2);
    checkRange(call, ops, 0, 0, kInf, "X must be 0 or more");
    checkRange(call, ops, 1, 0, kInf, "A must be 0 or more");
    std::vector<double> out(ops.count);
    for (std::size_t i = 0; i < ops.count; ++i) {
        const double x = at(ops.re[0], i), a = at(ops.re[1], i);
        if (std::isnan(x) || std::isnan(a)) {
            out[i] = NAN;
        } else if (a == 0 || x == kInf) {
            out[i] = upper ? 0 : 1;  // gammainc(X, 0) is 1, as the limit gives
        } else {
            out[i] = upper ? bm::gamma_q(a, x, Quiet()) : bm::gamma_p(a, x, Quiet());
        }
    }
    call.out.push_back(floatResult(call, ops.cls, ops.dims, out));
}

// beta(Z, W) and betaln(Z, W).
void callBeta(FunctionCall& call) {
    const bool log = call.name == "betaln";
    const Operands ops = floatOperands(call, 0, 2, false);
    checkRange(call, ops, 0, 0, kInf, "Z must be 0 or more");
    checkRange(call, ops, 1, 0, kInf, "W must be 0 or more");
    std::vector<double> out(ops.count);
    for (std::size_t i = 0; i < ops.count; ++i) {
        const double z = at(ops.re[0], i), w = at(ops.re[1], i);
        if (std::isnan(z) || std::isnan(w)) {
            out[i] = NAN;
        } else if (z == 0 || w == 0) {
            out[i] = kInf;
        } else if (log) {
            out[i] = bm::lgamma(z, Quiet()) + bm::lgamma(w, Quiet()) - bm::lgamma(z + w, Quiet());
        } else {
            out[i] = bm::beta(z, w, Quiet());
        }
    }
    call.out.push_back(floatResult(call, ops.cls, ops.dims, out));
}

// betainc(X, A, B, TAIL) and betaincinv(Y, A, B, TAIL).
void callBetainc(FunctionCall& call) {
    const bool inverse = call.name == "betaincinv";
    const Operands ops = floatOperands(call, 0, 3, false);
    const bool upper = upperTail(call, 3);
    checkRange(call, ops, 0, 0, 1, inverse ? "Y must be in [0, 1]" : "X must be in [0, 1]");
    checkRange(call, ops, 1, 0, kInf, "A must be 0 or more");
    checkRange(call, ops, 2, 0, kInf, "B must be 0 or more");
    std::vector<double> out(ops.count);
    for (std::size_t i = 0; i < ops.count; ++i) {
        const double x = at(ops.re[0], i), a = at(ops.re[1], i), b = at(ops.re[2], i);
        if (std::isnan(x) || std::isnan(a) || std::isnan(b) || (a == 0 && b == 0)) {
            out[i] = NAN;
        } else if (inverse) {
            out[i] = upper ? bm::ibetac_inv(a, b, x, Quiet()) : bm::ibeta_inv(a, b, x, Quiet());
        } else {
            out[i] = upper ? bm::ibetac(a, b, x, Quiet()) : bm::ibeta(a, b, x, Quiet());
        }
    }
    call.out.push_back(floatResult(call, ops.cls, ops.dims, out));
}

// legendre(N, X): P(m+1, ...) the associated Legendre function of degree N
// and order m at each element of X, unnormalized, with the Condon-Shortley
// phase (-1)^m. A vector X gives (N+1)-by-numel(X); an array, [N+1 size(X)].
void callLegendre(FunctionCall& call) {
    const double degree = wholeScalar(call, 0, 0, "degree N");
    if (call.args.size() == 3 && optionText(*call.args[2].array) != "unnorm")
        refuse(call.argPos[2], "legendre(N, X, NORM) takes 'unnorm' only in hxhost");
    if (degree > 1e6) refuse(call.argPos[0], "legendre(...)'s degree N is past the 10^6 hxhost computes");
    const std::size_t n = static_cast<std::size_t>(degree);
    const Array& xs = plainArgument(call, 1);
    if (isIntegerClass(xs.storedClassId()) || xs.isComplex())
        refuse(call.argPos[1], "legendre(...)'s X must be real double or single values");
    const std::vector<double> x = toDoubles(xs, false);
    for (double v : x)
        if (!(v >= -1 && v <= 1) && !std::isnan(v)) refuse(call.argPos[1], "legendre(...)'s X must be in [-1, 1]");
    const Dims d = xs.dims();
    const bool vector = d.size() == 2 && (d[0] == 1 || d[1] == 1);
    Dims dims{n + 1};
    if (vector) {
        dims.push_back(x.size());
    } else {
        dims.insert(dims.end(), d.begin(), d.end());
    }
    dims = normalDims(dims);
    const std::size_t count = checkedCount(dims, call.pos);
    call.budget.reserve(count, call.pos, "legendre(...)");
    // Each of the N+1 orders takes a recurrence of N steps at every element.
    if (static_cast<double>(n + 1) * static_cast<double>(n + 1) * static_cast<double>(x.size()) > kMostSteps)
        refuse(call.pos, "legendre(N, X) of degree " + std::to_string(n) + " at " + std::to_string(x.size()) +
                             " values is more work than hxhost does in one call");
    std::vector<double> out(count);
    for (std::size_t j = 0; j < x.size(); ++j)
        for (std::size_t m = 0; m <= n; ++m)
            out[j * (n + 1) + m] = std::isnan(x[j]) ? NAN
                                   : bm::legendre_p(static_cast<int>(n), static_cast<int>(m), x[j], Quiet());
    call.out.push_back(floatResult(call, xs.storedClassId() == hxSINGLE_CLASS ? hxSINGLE_CLASS : hxDOUBLE_CLASS,
                                   dims, out));
}

const FunctionEntry kSpecial[] = {
    {"gamma",      1, 1, 1, "one argument",                   callUnary<gammaOf>},
    {"gammaln",    1, 1, 1, "one argument",                   callUnary<gammalnOf>},
    {"erf",        1, 1, 1, "one argument",                   callUnary<erfOf>},
    {"erfc",       1, 1, 1, "one argument",                   callUnary<erfcOf>},
    {"erfinv",     1, 1, 1, "one argument",                   callUnary<erfinvOf>},
    {"erfcinv",    1, 1, 1, "one argument",                   callUnary<erfcinvOf>},
    {"gammainc",   2, 3, 1, "X, A and a tail",                callGammainc},
    {"beta",       2, 2, 1, "two arguments",                  callBeta},
    {"betaln",     2, 2, 1, "two arguments",                  callBeta},
    {"betainc",    3, 4, 1, "X, A, B and a tail",             callBetainc},
    {"betaincinv", 3, 4, 1, "Y, A, B and a tail",             callBetainc},
    {"legendre",   2, 3, 1, "a degree, values and 'unnorm'",  callLegendre},
};

}  // namespace

const FunctionTable kSpecialFunctions{kSpecial, sizeof kSpecial / sizeof kSpecial[0]};

}  // namespace hxshell
