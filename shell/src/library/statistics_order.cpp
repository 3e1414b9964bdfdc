// The statistics that order elements: median, mode, quantile and prctile
// (the host's rule: the sorted values of a run of n sit at the
// probabilities (i - 0.5)/n, linear between, the ends beyond), bounds, and
// the running cummax and cummin. Each run is gathered in its own element
// type, so 64-bit integers compare exactly.
#include <algorithm>
#include <cmath>

#include "library/statistics.h"
#include "values/classes.h"

namespace hxshell {

namespace {

// Integers and single keep their class; logical and char give double.
hxClassID keptClass(const Array& a) {
    const hxClassID c = a.storedClassId();
    return c == hxLOGICAL_CLASS || c == hxCHAR_CLASS ? hxDOUBLE_CLASS : c;
}

const Array& realData(FunctionCall& call) {
    const Array& a = plainArgument(call, 0);
    if (a.isComplex()) refuse(call.argPos[0], call.name + "(...) of complex values is not supported in hxhost");
    return a;
}

template <class T>
bool hasNaN(const std::vector<T>& v) {
    if constexpr (std::is_floating_point_v<T>) {
        for (T x : v)
            if (std::isnan(x)) return true;
    }
    return false;
}

// The middle of two integers, exactly, halves away from zero.
template <class T>
T wholeMidpoint(T a, T b) {
    __extension__ typedef __int128 Exact;
    const Exact sum = static_cast<Exact>(a) + static_cast<Exact>(b);
    return static_cast<T>(sum / 2 + (sum % 2 == 0 ? 0 : sum < 0 ? -1 : 1));
}

double midpoint(double a, double b) {
    const double m = (a + b) / 2;
    return std::isinf(m) ? a / 2 + b / 2 : m;
}

// Stores a value of T's class exactly (elementAt's long double may not hold 64 bits).
template <class T>
void storeOwn(Array& out, std::size_t i, T x) {
    if (out.storedClassId() == hxDOUBLE_CLASS) {
        out.real<double>()[i] = static_cast<double>(x);
    } else {
        out.real<T>()[i] = x;
    }
}

}  // namespace

void fnMedian(FunctionCall& call) {
    const Array& a = realData(call);
    const StatOptions o = statOptions(call, 1, false);
    const StatShape s = statShape(a, o);
    Value out = newArray(keptClass(a), s.dims, false, call);
    withElementType(a.storedClassId(), [&](auto tag) {
        using T = decltype(tag);
        std::vector<T> v;
        for (std::size_t run = 0; run < s.along.runs(); ++run) {
            gatherRun(a, s.along, run, false, o.omitNaN, v);
            if (v.empty() || hasNaN(v)) {
                storeAt(*out.array, run, false, NAN);
                continue;
            }
            const std::size_t h = v.size() / 2;
            std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(h), v.end());
            const T upper = v[h];
            if (v.size() % 2 == 1) {
                storeOwn(*out.array, run, upper);
                continue;
            }
            const T lower = *std::max_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(h));
            if constexpr (std::is_integral_v<T>) {
                if (out.array->storedClassId() != hxDOUBLE_CLASS) {
                    out.array->real<T>()[run] = wholeMidpoint(lower, upper);
                    continue;
                }
            }
            storeAt(*out.array, run, false, midpoint(static_cast<double>(lower), static_cast<double>(upper)));
        }
    });
    call.out.push_back(std::move(out));
}

// [M, F] = mode(X, DIM): the most frequent value of each run (the least
// of those tied), NaN left out, and how often it occurs.
void fnMode(FunctionCall& call) {
    const Array& a = realData(call);
    const StatOptions o = statOptions(call, 1, false);
    const StatShape s = statShape(a, o);
    Value out = newArray(keptClass(a), s.dims, false, call);
    Value freq = newArray(hxDOUBLE_CLASS, s.dims, false, call);
    withElementType(a.storedClassId(), [&](auto tag) {
        using T = decltype(tag);
        std::vector<T> v;
        for (std::size_t run = 0; run < s.along.runs(); ++run) {
            gatherRun(a, s.along, run, false, true, v);
            std::sort(v.begin(), v.end());
            std::size_t best = 0, bestCount = 0;
            for (std::size_t k = 0; k < v.size();) {
                std::size_t e = k;
                while (e < v.size() && v[e] == v[k]) ++e;
                if (e - k > bestCount) best = k, bestCount = e - k;
                k = e;
            }
            if (v.empty()) {
                storeAt(*out.array, run, false, NAN);
            } else {
                storeOwn(*out.array, run, v[best]);
            }
            freq.array->real<double>()[run] = static_cast<double>(bestCount);
        }
    });
    call.out.push_back(std::move(out));
    if (call.nargout >= 2) call.out.push_back(std::move(freq));
}

// quantile(X, P, DIM) and prctile(X, P, DIM): one result per probability
// along the dimension; NaN left out; a run of nothing gives NaN.
void fnQuantile(FunctionCall& call) {
    const bool percent = call.name == "prctile";
    const Array& a = realData(call);
    const Array& ps = plainArgument(call, 1);
    if (ps.isComplex()) refuse(call.argPos[1], call.name + "(...)'s probabilities must be real");
    std::vector<double> p = toDoubles(ps, false);
    for (double& q : p) {
        if (percent) q /= 100;
        if (!(q >= 0 && q <= 1))
            refuse(call.argPos[1], call.name + (percent ? "(...)'s percentages must be in [0, 100]"
                                                        : "(...)'s probabilities must be in [0, 1]"));
    }
    const StatOptions o = statOptions(call, 2, false);
    StatShape s = statShape(a, o);
    const std::size_t dim = o.all ? 0 : o.hasDim ? o.dim : a.dims() == Dims{0, 0} ? 0 : defaultDim(a.dims());
    Dims dims = o.all ? (ps.dims().size() == 2 && ps.dims()[0] == 1 ? Dims{1, p.size()} : Dims{p.size(), 1})
                      : withLength(s.dims, dim, p.size());
    Value out = newArray(a.storedClassId() == hxSINGLE_CLASS ? hxSINGLE_CLASS : hxDOUBLE_CLASS, dims, false, call);
    const Along put = o.all ? Along{1, p.size(), 1, 1} : alongOf(dims, dim);
    withElementType(a.storedClassId(), [&](auto tag) {
        using T = decltype(tag);
        std::vector<T> v;
        for (std::size_t run = 0; run < s.along.runs(); ++run) {
            gatherRun(a, s.along, run, false, true, v);
            std::sort(v.begin(), v.end());
            const double n = static_cast<double>(v.size());
            for (std::size_t j = 0; j < p.size(); ++j) {
                double y = NAN;
                const double pos = n * p[j] + 0.5;  // 1-based, between sorted values
                if (v.empty()) {
                } else if (pos <= 1) {
                    y = static_cast<double>(v.front());
                } else if (pos >= n) {
                    y = static_cast<double>(v.back());
                } else {
                    const std::size_t lo = static_cast<std::size_t>(pos);
                    const double f = pos - static_cast<double>(lo);
                    const double x0 = static_cast<double>(v[lo - 1]), x1 = static_cast<double>(v[lo]);
                    y = f == 0 ? x0 : x0 + f * (x1 - x0);
                }
                storeAt(*out.array, put.at(run, j), false, y);
            }
        }
    });
    call.out.push_back(std::move(out));
}

// [S, L] = bounds(X, DIM): min and max, NaN left out unless 'includenan'.
void fnBounds(FunctionCall& call) {
    const Array& a = realData(call);
    StatOptions o = statOptions(call, 1, false, true);
    const StatShape s = statShape(a, o);
    const Dims dims = s.along.length == 0 && !o.all ? a.dims() : s.dims;
    Value low = newArray(keptClass(a), dims, false, call);
    Value high = newArray(keptClass(a), dims, false, call);
    withElementType(a.storedClassId(), [&](auto tag) {
        using T = decltype(tag);
        std::vector<T> v;
        for (std::size_t run = 0; run < s.along.runs() && s.along.length > 0; ++run) {
            gatherRun(a, s.along, run, false, o.omitNaN, v);
            if (v.empty() || hasNaN(v)) {
                storeAt(*low.array, run, false, NAN);
                storeAt(*high.array, run, false, NAN);
                continue;
            }
            const auto mm = std::minmax_element(v.begin(), v.end());
            storeOwn(*low.array, run, *mm.first);
            storeOwn(*high.array, run, *mm.second);
        }
    });
    call.out.push_back(std::move(low));
    if (call.nargout >= 2) call.out.push_back(std::move(high));
}

// cummax(X, DIM, DIRECTION) and cummin: the best so far along each run,
// NaN skipped (a run that starts with NaN keeps it until a number comes).
void fnCumMinMax(FunctionCall& call) {
    const bool isMax = call.name == "cummax";
    const Array& a = realData(call);
    std::size_t dim = defaultDim(a.dims());
    bool reverse = false;
    for (std::size_t k = 1; k < call.args.size(); ++k) {
        const std::string t = optionText(*call.args[k].array);
        if (call.args[k].array->storedClassId() != hxCHAR_CLASS) {
            dim = dimArgument(call, k);
        } else if (t == "forward" || t == "reverse") {
            reverse = t == "reverse";
        } else {
            refuse(call.argPos[k], call.name + "(...)'s direction must be 'forward' or 'reverse'");
        }
    }
    const Along along = alongOf(a.dims(), dim);
    Value out = newArray(keptClass(a), a.dims(), false, call);
    withElementType(a.storedClassId(), [&](auto tag) {
        using T = decltype(tag);
        const T* p = const_cast<Array&>(a).real<T>();
        for (std::size_t run = 0; run < along.runs(); ++run) {
            bool have = false;
            T best{};
            for (std::size_t k = 0; k < along.length; ++k) {
                const std::size_t i = along.at(run, reverse ? along.length - 1 - k : k);
                const T x = p[i];
                bool nan = false;
                if constexpr (std::is_floating_point_v<T>) nan = std::isnan(x);
                if (!nan && (!have || (isMax ? best < x : x < best))) best = x, have = true;
                storeOwn(*out.array, i, have ? best : x);
            }
        }
    });
    call.out.push_back(std::move(out));
}

}  // namespace hxshell
