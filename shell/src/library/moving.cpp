// The functions of one family, moving statistics: movsum, movmean,
// movmedian, movmax, movmin, movstd and movvar over a window along a
// dimension. A window of k elements (odd: centred; even: one more before
// than after) or of [kb kf] before and after; at the ends it shrinks to what
// there is, as the host does by default ('Endpoints', 'shrink'), or is
// filled ('fill' or a value) or left out ('discard').
#include <algorithm>
#include <cmath>

#include "library/statistics.h"
#include "values/classes.h"

namespace hxshell {

namespace {

enum class Kind : std::uint8_t { Sum, Mean, Median, Max, Min, Std, Var };

// Neither count includes the centre element, so a window spans before + after + 1 elements.
struct Window {
    std::size_t before = 0, after = 0;
};

// The negated comparison also catches NaN. The 1e15 limit refuses infinity, keeps the cast in
// range and leaves room for later sums such as before + after. Zero passes here, because it is
// valid within a pair.
std::size_t windowCount(FunctionCall& call, double x) {
    if (!(x >= 0) || std::floor(x) != x || x > 1e15)
        refuse(call.argPos[1], call.name + "(A, K)'s K must be a whole number, or two of them, 0 or more");
    return static_cast<std::size_t>(x);
}

Window windowOf(FunctionCall& call) {
    const Array& k = plainArgument(call, 1);
    // A complex K becomes an empty list, so the length check below refuses it.
    const std::vector<double> v = k.isComplex() ? std::vector<double>{} : toDoubles(k, false);
    if (v.size() == 1) {
        const std::size_t n = windowCount(call, v[0]);
        if (n == 0) refuse(call.argPos[1], call.name + "(A, K)'s K must be 1 or more");
        // K = 5 gives 2 before and 2 after, K = 4 gives 2 and 1, and K = 1 gives the element
        // alone. Zero had to be refused first, as 0 / 2 - 1 would wrap.
        return {n / 2, n % 2 == 1 ? n / 2 : n / 2 - 1};
    }
    if (v.size() != 2) refuse(call.argPos[1], call.name + "(A, K)'s K must be a length or [before after]");
    return {windowCount(call, v[0]), windowCount(call, v[1])};
}

// One window's statistic over v (already without NaN when omitted).
double statisticOf(Kind kind, std::vector<double>& v, bool byN) {
    if (v.empty()) return NAN;
    // A NaN decides the result before anything is compared, because std::nth_element and the min
    // and max searches need a consistent order, which NaN breaks.
    for (double x : v)
        if (std::isnan(x)) return NAN;
    double sum = 0;
    for (double x : v) sum += x;
    const double n = static_cast<double>(v.size());
    switch (kind) {
        case Kind::Sum: return sum;
        case Kind::Mean: return sum / n;
        case Kind::Max: return *std::max_element(v.begin(), v.end());
        case Kind::Min: return *std::min_element(v.begin(), v.end());
        // std::nth_element puts the upper middle value at h with nothing larger before it, so the
        // lower middle is the largest of the front part. For {4, 1, 3, 2} these are 3 and 2, and
        // the median is 2.5. This reorders v, which callers must allow.
        case Kind::Median: {
            const auto h = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
            std::nth_element(v.begin(), h, v.end());
            if (v.size() % 2 == 1) return *h;
            return (*std::max_element(v.begin(), h) + *h) / 2;
        }
        case Kind::Std:
        case Kind::Var: {
            double squares = 0;
            for (double x : v) squares += (x - sum / n) * (x - sum / n);
            // A single element has variance 0, which also avoids 0 / 0 under n - 1. For {1, 3} the
            // squares sum to 2, giving 2 with n - 1 or 1 with byN.
            const double var = v.size() == 1 ? 0 : squares / (byN ? n : n - 1);
            return kind == Kind::Std ? std::sqrt(var) : var;
        }
    }
    return NAN;
}

template <Kind K>
void fnMoving(FunctionCall& call) {
    const Array& a = plainArgument(call, 0);
    if (a.isComplex()) refuse(call.argPos[0], call.name + "(...) of complex values is not supported in hxhost");
    const Window w = windowOf(call);
    std::size_t k = 2;
    bool byN = false;
    // For movstd and movvar a third argument that isn't text is always the weight, so a dimension
    // can only follow it: movstd(A, 3, [], 2) works along dimension 2 with the default weight. For
    // the other kinds that place already belongs to the loop below.
    if ((K == Kind::Std || K == Kind::Var) && call.args.size() > 2 &&
        call.args[2].array->storedClassId() != hxCHAR_CLASS) {
        const std::vector<double> x = toDoubles(plainArgument(call, 2), false);
        if (!x.empty() && (x.size() != 1 || (x[0] != 0 && x[0] != 1)))
            refuse(call.argPos[2], call.name + "(A, K, W)'s W must be 0 or 1");
        byN = !x.empty() && x[0] == 1;
        k = 3;
    }
    std::size_t dim = defaultDim(a.dims());
    bool omitNaN = false, discard = false, fill = false;
    // NaN is what 'fill' writes when no number has been given.
    double fillValue = NAN;
    for (; k < call.args.size(); ++k) {
        const Array& o = *call.args[k].array;
        const std::string t = optionText(o);
        if (o.storedClassId() != hxCHAR_CLASS) {
            dim = dimArgument(call, k);
        } else if (t == "omitnan" || t == "includenan") {
            omitNaN = t == "omitnan";
        } else if (t == "Endpoints" && k + 1 < call.args.size()) {
            // Advancing k here consumes the value, so the loop doesn't read it again as a
            // dimension or option. An 'Endpoints' with nothing after it fails the condition above
            // and is refused as an unknown option.
            const Array& e = *call.args[++k].array;
            const std::string how = optionText(e);
            if (e.storedClassId() != hxCHAR_CLASS && isPlainArray(e) && e.numberOfElements() == 1 && !e.isComplex()) {
                fill = true;
                fillValue = toDoubles(e, false)[0];
            } else if (how == "shrink" || how == "discard" || how == "fill") {
                discard = how == "discard";
                fill = how == "fill";
            } else {
                refuse(call.argPos[k], call.name + "(..., 'Endpoints', E)'s E must be 'shrink', 'discard', 'fill' or a number");
            }
        } else {
            refuse(call.argPos[k], "'" + excerpt(t) + "' is not an option of " + call.name + "(...) in hxhost");
        }
    }
    const Along along = alongOf(a.dims(), dim);
    const std::size_t n = along.length;
    // With 'discard', only the windows that fit whole: n - kb - kf of them.
    const std::size_t span = w.before + w.after;
    // The comparison guards an unsigned subtraction. With n = 10 and a window of [2 1], 7 windows
    // fit whole and the first is centred on element 2; with n = 3 none fits and the result is
    // empty along this dimension.
    const std::size_t kept = discard ? (n > span ? n - span : 0) : n;
    const std::size_t first = discard ? w.before : 0;
    const hxClassID in = a.storedClassId();
    // A maximum or minimum is one of the input's own elements, so the input's class can hold it.
    // The other statistics give double, or single for single input.
    const bool keep = (K == Kind::Max || K == Kind::Min) && in != hxLOGICAL_CLASS && in != hxCHAR_CLASS;
    const hxClassID cls = keep || in == hxSINGLE_CLASS ? in : hxDOUBLE_CLASS;
    const Dims dims = withLength(a.dims(), dim, kept);
    Value out = newArray(cls, dims, false, call);
    // With 'discard' the output is shorter than the input along dim, so it needs its own index
    // mapping; along would address the wrong places.
    const Along put = alongOf(dims, dim);
    // Each result reads its whole window: bounded, since a call is never interrupted.
    const double width = std::min(static_cast<double>(n), static_cast<double>(w.before) + static_cast<double>(w.after) + 1);
    // The estimate is multiplied in double so that it can't wrap as an integer would. The limit is
    // 2^30 reads: a million elements in one run pass with a window of 1000 and are refused with
    // 2000.
    if (width * static_cast<double>(kept) * static_cast<double>(along.runs()) > 0x1p30)
        refuse(call.pos, call.name + "(...) over windows of " + numberText(width) + " elements at " +
                             std::to_string(kept * along.runs()) + " places is more work than hxhost does in one call");
    const std::vector<double> x = toDoubles(a, false);
    // The buffer is shared by all windows and refilled for each, so statisticOf is free to reorder
    // it.
    std::vector<double> v;
    for (std::size_t run = 0; run < along.runs(); ++run)
        for (std::size_t j = 0; j < kept; ++j) {
            const std::size_t centre = first + j;
            // A window that reaches past either end gets the fill value without being computed.
            // With n = 5 and one element on each side, these are centres 0 and 4.
            if (fill && (centre < w.before || centre + w.after >= n)) {
                storeAt(*out.array, put.at(run, j), false, fillValue);
                continue;
            }
            v.clear();
            // The window is cut to the elements that exist, with the comparison made before the
            // unsigned subtraction. For n = 5 and [2 2], centre 0 reads elements 0 to 2. n - 1
            // can't wrap, since an empty dimension gives no windows to visit.
            const std::size_t lo = centre < w.before ? 0 : centre - w.before;
            const std::size_t hi = std::min(n - 1, centre + w.after);
            for (std::size_t q = lo; q <= hi; ++q) {
                const double y = x[along.at(run, q)];
                if (!(omitNaN && std::isnan(y))) v.push_back(y);
            }
            storeAt(*out.array, put.at(run, j), false, statisticOf(K, v, byN));
        }
    call.out.push_back(std::move(out));
}

// Each row names its own instance of the template, so the statistic is fixed by the table and not
// by the called name. The count is open-ended because options may follow in any number.
const FunctionEntry kMoving[] = {
    {"movsum",    2, kAnyCount, 1, "an array, a window, a dimension and options",     fnMoving<Kind::Sum>},
    {"movmean",   2, kAnyCount, 1, "an array, a window, a dimension and options",     fnMoving<Kind::Mean>},
    {"movmedian", 2, kAnyCount, 1, "an array, a window, a dimension and options",     fnMoving<Kind::Median>},
    {"movmax",    2, kAnyCount, 1, "an array, a window, a dimension and options",     fnMoving<Kind::Max>},
    {"movmin",    2, kAnyCount, 1, "an array, a window, a dimension and options",     fnMoving<Kind::Min>},
    {"movstd",    2, kAnyCount, 1, "an array, a window, weights, a dimension and options", fnMoving<Kind::Std>},
    {"movvar",    2, kAnyCount, 1, "an array, a window, weights, a dimension and options", fnMoving<Kind::Var>},
};

}  // namespace

const FunctionTable kMovingFunctions{kMoving, sizeof kMoving / sizeof kMoving[0]};

}  // namespace hxshell
