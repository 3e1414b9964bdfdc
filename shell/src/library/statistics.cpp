// The functions of one family, statistics: one constant table binding each
// name to its function, the options they share, and the moments (mean, var
// and std, weighted or not). Runs are read where they lie, in their own
// element type, and summed in double with several partial sums, so that a
// long column streams at memory speed. Ordering statistics are in
// statistics_order.cpp, moving ones in moving.cpp.
#include "library/statistics.h"

#include <complex>

#include "values/classes.h"

namespace hxshell {

// Reads the arguments from first on, in any order: a char argument is an option, any other is the
// dimension. Of several NaN flags or output classes the last one wins. A dimension and 'all'
// exclude each other whichever comes first, and takeOuttype decides whether the output class words
// are accepted at all.
StatOptions statOptions(FunctionCall& call, std::size_t first, bool takeOuttype, bool nanDefaultOmit) {
    StatOptions o;
    o.omitNaN = nanDefaultOmit;
    for (std::size_t k = first; k < call.args.size(); ++k) {
        const Array& a = *call.args[k].array;
        if (a.storedClassId() != hxCHAR_CLASS) {
            if (o.hasDim || o.all) refuse(call.argPos[k], call.name + "(...) takes one dimension");
            o.dim = dimArgument(call, k);
            o.hasDim = true;
            continue;
        }
        const std::string t = optionText(a);
        if (t == "all" && !o.hasDim) {
            o.all = true;
        } else if (t == "omitnan" || t == "omitmissing") {
            o.omitNaN = true;
        } else if (t == "includenan" || t == "includemissing") {
            o.omitNaN = false;
        } else if (takeOuttype && (t == "default" || t == "double" || t == "native")) {
            o.outtype = t;
        } else {
            refuse(call.argPos[k], "'" + excerpt(t) + "' is not an option of " + call.name + "(...)" +
                                       (t == "all" ? " after a dimension" : ""));
        }
    }
    return o;
}

// Gives the runs to walk and the dims of a result with one element per run. With 'all' the whole
// array is one contiguous run. A 0-by-0 array without a dimension is one run of no elements, so
// mean([]) is a single NaN and not an empty array.
StatShape statShape(const Array& a, const StatOptions& o) {
    const Dims d = a.dims();
    const std::size_t n = a.numberOfElements();
    if (o.all) return {Along{1, n, 1, 1}, Dims{1, 1}};
    if (!o.hasDim && d == Dims{0, 0}) return {Along{1, 0, 1, 1}, Dims{1, 1}};
    const std::size_t dim = o.hasDim ? o.dim : defaultDim(d);
    return {alongOf(d, dim), withLength(d, dim, 1)};
}

// Single stays single and integers stay themselves only under native. Everything else, logical and
// char included, gives double. The refusals apply to native alone, so without it complex integers
// pass and give double.
hxClassID statClass(const Array& a, bool native, FunctionCall& call) {
    const hxClassID c = a.storedClassId();
    if (native && (c == hxLOGICAL_CLASS || c == hxCHAR_CLASS))
        refuse(call.pos, call.name + "(..., 'native') takes numeric values, not " + classNameOf(c));
    if (native && isIntegerClass(c) && a.isComplex())
        refuse(call.pos, call.name + "(...) of complex integers is not supported in hxhost");
    return c == hxSINGLE_CLASS || (native && isIntegerClass(c)) ? c : hxDOUBLE_CLASS;
}

namespace {

// The sum and count of one run, NaN left out when omitNaN. Four partial
// sums break the chain of additions when the run is contiguous.
template <class T>
double runSum(const T* p, std::size_t i, std::size_t stride, std::size_t length, bool omitNaN, std::size_t& count) {
    // Integer, logical and char elements cannot be NaN, so for them the flag changes nothing and
    // the faster paths below are taken.
    if constexpr (std::is_floating_point_v<T>) {
        if (omitNaN) {
            double s = 0;
            count = 0;
            for (std::size_t k = 0; k < length; ++k, i += stride)
                if (!std::isnan(p[i])) s += static_cast<double>(p[i]), ++count;
            return s;
        }
    }
    count = length;
    if (stride != 1) {
        double s = 0;
        for (std::size_t k = 0; k < length; ++k, i += stride) s += static_cast<double>(p[i]);
        return s;
    }
    // Additions of double may not be reordered by the compiler, so a single sum would make each
    // one wait for the last. A run of 10 takes two rounds of four, and the remaining two elements
    // go to s0. The rounding can differ in the last digits from the strided loop above.
    double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    std::size_t k = 0;
    p += i;
    for (; k + 4 <= length; k += 4) {
        s0 += static_cast<double>(p[k]);
        s1 += static_cast<double>(p[k + 1]);
        s2 += static_cast<double>(p[k + 2]);
        s3 += static_cast<double>(p[k + 3]);
    }
    for (; k < length; ++k) s0 += static_cast<double>(p[k]);
    return (s0 + s1) + (s2 + s3);
}

// The sum of squared distances from mu over one run, NaN left out when omitNaN.
template <class T>
double runSquares(const T* p, std::size_t i, std::size_t stride, std::size_t length, bool omitNaN, double mu) {
    double s0 = 0, s1 = 0;
    std::size_t k = 0;
    if (stride == 1 && !omitNaN) {
        p += i;
        for (; k + 2 <= length; k += 2) {
            const double d0 = static_cast<double>(p[k]) - mu, d1 = static_cast<double>(p[k + 1]) - mu;
            s0 += d0 * d0;
            s1 += d1 * d1;
        }
        // The pointer has already moved to the start of the run, so the index starts again from k.
        // After the pairs of a run of 5, both are 4 and the loop below takes the last element.
        i = k;
    }
    for (; k < length; ++k, i += stride) {
        const double d = static_cast<double>(p[i]) - mu;
        if (!(omitNaN && std::isnan(d))) s0 += d * d;
    }
    return s0 + s1;
}

// One run's sum over one block (real or imaginary part) of a.
struct RunMoments {
    double sum = 0;
    std::size_t count = 0;
};

// Calls f with one block of a as a pointer to its real element type, so that runSum and runSquares
// are compiled per type and the class is looked up once per call, not per element. The imaginary
// block may be asked for only when a is complex.
template <class F>
void withBlock(const Array& a, bool imaginary, F&& f) {
    // The cast is only there to reach the block, which f receives as const and does not change.
    Array& m = const_cast<Array&>(a);
    const void* block = imaginary ? m.imagData() : m.realData();
    withElementType(a.storedClassId(), [&](auto tag) {
        using T = decltype(tag);
        f(static_cast<const T*>(block));
    });
}

// A NaN in either part of element i leaves it out of both, with omitNaN.
bool anyNaN(const Array& a, std::size_t i) {
    return std::isnan(elementAt(a, i, false)) || (a.isComplex() && std::isnan(elementAt(a, i, true)));
}

// Each run is averaged one part at a time, the real and then the imaginary, always summed in
// double whatever the class of the result.
void fnMean(FunctionCall& call) {
    const Array& a = plainArgument(call, 0);
    const StatOptions o = statOptions(call, 1, true);
    const bool native = o.outtype == "native";
    // The output class 'double' skips statClass, so single input gives double too.
    const hxClassID cls = o.outtype == "double" ? hxDOUBLE_CLASS : statClass(a, native, call);
    const StatShape s = statShape(a, o);
    Value out = newArray(cls, s.dims, a.isComplex(), call);
    for (std::size_t run = 0; run < s.along.runs(); ++run) {
        const std::size_t i = runStart(s.along, run);
        for (bool imaginary : {false, true}) {
            if (imaginary && !a.isComplex()) break;
            std::size_t count = 0;
            double sum = 0;
            // runSum sees one part at a time and would drop a NaN from that part alone. For
            // [1+NaNi, 3+4i] it would give a real mean of 2 from two elements, where leaving the
            // element out whole gives 3+4i.
            if (a.isComplex() && o.omitNaN) {
                std::size_t j = i;
                for (std::size_t k = 0; k < s.along.length; ++k, j += s.along.stride)
                    if (!anyNaN(a, j)) sum += static_cast<double>(elementAt(a, j, imaginary)), ++count;
            } else {
                withBlock(a, imaginary, [&](auto p) { sum = runSum(p, i, s.along.stride, s.along.length, o.omitNaN, count); });
            }
            // The count is 0 for an empty run and for one whose elements were all left out.
            storeAt(*out.array, run, imaginary, count == 0 ? NAN : sum / static_cast<double>(count));
        }
    }
    call.out.push_back(std::move(out));
}

// The weights of var and std: 0 (divide by N - 1), 1 (by N), or a vector
// of nonnegative weights, one per element of a run.
struct Weights {
    bool byN = false;
    std::vector<double> w;
};

// No weights when the second argument is a flag: std(X, 'omitnan').
Weights weightsOf(FunctionCall& call) {
    Weights r;
    if (call.args.size() < 2 || call.args[1].array->storedClassId() == hxCHAR_CLASS) return r;
    const Array& w = plainArgument(call, 1);
    if (w.isComplex() || w.storedClassId() == hxCHAR_CLASS)
        refuse(call.argPos[1], call.name + "(X, W)'s W must be 0, 1 or a vector of weights");
    const std::vector<double> x = toDoubles(w, false);
    if (x.empty()) return r;  // [] stands for 0
    // Only a single 0 or 1 is a flag. Any other single value, such as 2, is a vector of one weight
    // and fits only runs of length 1.
    if (x.size() == 1 && (x[0] == 0 || x[0] == 1)) {
        r.byN = x[0] == 1;
        return r;
    }
    for (double v : x)
        if (!(v >= 0)) refuse(call.argPos[1], call.name + "(X, W)'s weights must be 0 or more");
    r.w = x;
    return r;
}

// var(X, W, DIM, NANFLAG) and std; [S, M] = std(...) gives the mean too.
void fnVarStd(FunctionCall& call) {
    const bool isStd = call.name == "std";
    const Array& a = plainArgument(call, 0);
    const Weights weights = weightsOf(call);
    const bool flagSecond = call.args.size() >= 2 && call.args[1].array->storedClassId() == hxCHAR_CLASS;
    // Options start at the second argument when it is a flag, otherwise after W. This must use the
    // same char test as weightsOf, or W would be read as a dimension.
    const StatOptions o = statOptions(call, flagSecond ? 1 : 2, false);
    const hxClassID cls = statClass(a, false, call);
    const StatShape s = statShape(a, o);
    if (!weights.w.empty() && weights.w.size() != s.along.length)
        refuse(call.argPos[1], call.name + "(X, W)'s W must have one weight per element along the dimension (" +
                                   std::to_string(s.along.length) + "), not " + std::to_string(weights.w.size()));
    // The variance is real even for complex input, while the means keep both parts.
    Value out = newArray(cls, s.dims, false, call);
    Value means = newArray(cls, s.dims, a.isComplex(), call);
    std::vector<double> re, im;
    for (std::size_t run = 0; run < s.along.runs(); ++run) {
        const std::size_t start = runStart(s.along, run);
        double squares = 0, total = 0;
        std::size_t count = 0;
        // W = 1 also takes this path, since it changes only the divisor.
        if (weights.w.empty() && !a.isComplex()) {
            double sum = 0;
            withBlock(a, false, [&](auto p) { sum = runSum(p, start, s.along.stride, s.along.length, o.omitNaN, count); });
            const double mu = sum / static_cast<double>(count);
            withBlock(a, false, [&](auto p) { squares = runSquares(p, start, s.along.stride, s.along.length, o.omitNaN, mu); });
            total = static_cast<double>(count);
            storeAt(*means.array, run, false, count == 0 ? NAN : mu);
        } else {
            // Weighted or complex: the elements of the run, then two passes.
            re.clear(), im.clear();
            std::vector<double> w;
            std::size_t j = start;
            for (std::size_t k = 0; k < s.along.length; ++k, j += s.along.stride) {
                // The weight of an element left out is skipped with it, which keeps w in step with
                // re and im and out of the total.
                if (o.omitNaN && anyNaN(a, j)) continue;
                re.push_back(static_cast<double>(elementAt(a, j, false)));
                im.push_back(a.isComplex() ? static_cast<double>(elementAt(a, j, true)) : 0);
                w.push_back(weights.w.empty() ? 1 : weights.w[k]);
            }
            std::complex<double> mu = 0;
            for (std::size_t k = 0; k < re.size(); ++k) mu += w[k] * std::complex<double>(re[k], im[k]), total += w[k];
            mu /= total;
            // std::norm is the squared magnitude, so the two parts of a complex element add up to
            // one real distance.
            for (std::size_t k = 0; k < re.size(); ++k) squares += w[k] * std::norm(std::complex<double>(re[k], im[k]) - mu);
            count = re.size();
            storeAt(*means.array, run, false, count == 0 ? NAN : mu.real());
            if (a.isComplex()) storeAt(*means.array, run, true, count == 0 ? NAN : mu.imag());
        }
        // A weight vector divides by its sum; 0 by N - 1 (one element: 0), 1 by N.
        const double divisor = !weights.w.empty() || weights.byN || count == 1 ? total : total - 1;
        const double v = count == 0 ? NAN : squares / divisor;
        storeAt(*out.array, run, false, isStd ? std::sqrt(v) : v);
    }
    call.out.push_back(std::move(out));
    if (call.nargout >= 2) call.out.push_back(std::move(means));
}

// var and std share fnVarStd, which takes the square root only when call.name is "std", so the
// name here and the test there must stay the same.
const FunctionEntry kStatistics[] = {
    {"mean",     1, 4, 1, "an array, a dimension or 'all', an output class and a NaN flag",  fnMean},
    {"var",      1, 4, 2, "an array, weights, a dimension or 'all' and a NaN flag",          fnVarStd},
    {"std",      1, 4, 2, "an array, weights, a dimension or 'all' and a NaN flag",          fnVarStd},
    {"median",   1, 3, 1, "an array, a dimension or 'all' and a NaN flag",                   fnMedian},
    {"mode",     1, 2, 2, "an array and a dimension or 'all'",                               fnMode},
    {"prctile",  2, 3, 1, "an array, percentages and a dimension or 'all'",                  fnQuantile},
    {"quantile", 2, 3, 1, "an array, probabilities and a dimension or 'all'",                fnQuantile},
    {"bounds",   1, 3, 2, "an array, a dimension or 'all' and a NaN flag",                   fnBounds},
    {"cummax",   1, 3, 1, "an array, a dimension and a direction",                           fnCumMinMax},
    {"cummin",   1, 3, 1, "an array, a dimension and a direction",                           fnCumMinMax},
    {"histcounts", 1, 2, 3, "an array and edges or a bin count",                             fnHistcounts},
};

}  // namespace

// The length comes from the array itself, so a new row needs no count changed.
const FunctionTable kStatisticsFunctions{kStatistics, sizeof kStatistics / sizeof kStatistics[0]};

}  // namespace hxshell
