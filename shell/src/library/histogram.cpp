// histcounts: counts of an array's elements in bins. Given edges, bin k
// holds edges(k) <= x < edges(k+1), the last one its right edge too; given a
// count, that many bins of one width from the least value to the greatest;
// given neither, the host's automatic rule: whole numbers spanning at most
// 50 get a bin each, centred on them; others Scott's width, 3.5 std /
// n^(1/3), made a 1, 2, 3 or 5 times a power of ten, from a multiple of it.
// NaN and values outside the edges are counted nowhere.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "library/elementwise.h"
#include "library/statistics.h"
#include "values/classes.h"

namespace hxshell {

namespace {

double eps(double x) {
    x = std::fabs(x);
    return std::nextafter(x, HUGE_VAL) - x;
}

// Edges from a raw bin width: a nice width at or near it, edges on its multiples.
std::vector<double> pickEdges(double low, double high, double rawWidth) {
    if (!(high - low <= DBL_MAX / 4) || !(rawWidth <= DBL_MAX / 4)) {
        // A nice width or the last edge would pass DBL_MAX: the edges of the
        // quarters, made four times as large.
        std::vector<double> edges = pickEdges(low / 4, high / 4, std::min(high / 4 - low / 4, rawWidth / 4));
        for (double& e : edges) e = std::max(-DBL_MAX, std::min(DBL_MAX, 4 * e));
        return edges;
    }
    const double scale = std::max(std::fabs(low), std::fabs(high));
    const double range = high - low;
    std::vector<double> edges;
    if (range > std::max(std::sqrt(eps(scale)), std::numeric_limits<double>::min())) {
        rawWidth = std::max(rawWidth, eps(scale));
        const double power = std::pow(10.0, std::floor(std::log10(rawWidth)));
        const double rel = rawWidth / power;
        const double width = power * (rel < 1.5 ? 1 : rel < 2.5 ? 2 : rel < 4 ? 3 : rel < 7.5 ? 5 : 10);
        const double left = std::max(std::min(width * std::floor(low / width), low), -DBL_MAX);
        const double bins = std::max(1.0, std::ceil((high - left) / width));
        const double right = std::min(std::max(left + bins * width, high), DBL_MAX);
        edges.push_back(left);
        for (double k = 1; k < bins; ++k) edges.push_back(left + k * width);
        edges.push_back(right);
        return edges;
    }
    // Nearly constant data: one bin around it, on half-integers.
    const double binRange = std::max(1.0, std::ceil(eps(scale)));
    edges.push_back(std::floor(2 * (low - binRange / 4)) / 2);
    edges.push_back(std::ceil(2 * (high + binRange / 4)) / 2);
    return edges;
}

std::vector<double> autoEdges(const std::vector<double>& x, double low, double high) {
    bool whole = true;
    for (double v : x) whole = whole && std::floor(v) == v;
    if (whole && high - low <= 50 && high <= 0x1p52 && low >= -0x1p52) {
        std::vector<double> edges;
        for (double e = low - 0.5; e <= high + 0.5; ++e) edges.push_back(e);
        return edges;
    }
    double mean = 0, squares = 0;
    for (double v : x) mean += v;
    mean /= static_cast<double>(x.size());
    for (double v : x) squares += (v - mean) * (v - mean);
    const double n = static_cast<double>(x.size());
    const double sd = n > 1 ? std::sqrt(squares / (n - 1)) : 0;
    return pickEdges(low, high, 3.5 * sd / std::cbrt(n));
}

}  // namespace

// [N, EDGES, BIN] = histcounts(X, EDGES or NBINS).
void fnHistcounts(FunctionCall& call) {
    const Array& a = plainArgument(call, 0);
    if (a.isComplex()) refuse(call.argPos[0], "histcounts(...) takes real values, not complex ones");
    const std::vector<double> all = toDoubles(a, false);
    std::vector<double> x;
    for (double v : all)
        if (std::isfinite(v)) x.push_back(v);
    const double low = x.empty() ? 0 : *std::min_element(x.begin(), x.end());
    const double high = x.empty() ? 0 : *std::max_element(x.begin(), x.end());
    std::vector<double> edges;
    if (call.args.size() == 2) {
        const Array& e = plainArgument(call, 1);
        if (e.isComplex()) refuse(call.argPos[1], "histcounts(X, EDGES)'s EDGES must be real");
        std::vector<double> given = toDoubles(e, false);
        if (given.size() == 1) {
            const double bins = wholeScalar(call, 1, 1, "bin count");
            if (bins > static_cast<double>(call.budget.maxElements()))
                refuse(call.argPos[1], "histcounts(...) would hold " + numberText(bins) +
                                           " elements, more than --max-elements (" +
                                           std::to_string(call.budget.maxElements()) + ")");
            const std::size_t nbins = static_cast<std::size_t>(bins);
            if (x.empty()) {
                for (std::size_t k = 0; k <= nbins; ++k) edges.push_back(static_cast<double>(k) / static_cast<double>(nbins));
            } else if (high - low > 0) {
                for (std::size_t k = 0; k <= nbins; ++k) {
                    const double t = static_cast<double>(k) / static_cast<double>(nbins);
                    // A range past DBL_MAX is spanned from both ends.
                    const double edge = std::isfinite(high - low) ? low + (high - low) * t : low * (1 - t) + high * t;
                    edges.push_back(k == nbins ? high : edge);
                }
            } else {
                const std::vector<double> around = pickEdges(low, high, 0);
                for (std::size_t k = 0; k <= nbins; ++k)
                    edges.push_back(around[0] + (around[1] - around[0]) * static_cast<double>(k) / static_cast<double>(nbins));
            }
        } else {
            if (given.size() < 2) refuse(call.argPos[1], "histcounts(X, EDGES)'s EDGES must hold at least two values");
            for (std::size_t k = 1; k < given.size(); ++k)
                if (!(given[k] >= given[k - 1]))
                    refuse(call.argPos[1], "histcounts(X, EDGES)'s EDGES must be nondecreasing, without NaN");
            edges = given;
        }
    } else {
        edges = x.empty() ? std::vector<double>{0, 1} : autoEdges(x, low, high);
    }
    const std::size_t bins = edges.size() - 1;
    Value counts = newArray(hxDOUBLE_CLASS, Dims{1, bins}, false, call);
    Value where = newArray(hxDOUBLE_CLASS, call.nargout >= 3 ? a.dims() : Dims{0, 0}, false, call);
    double* n = counts.array->real<double>();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const double v = all[i];
        std::size_t bin = 0;  // none
        if (v >= edges.front() && v <= edges.back()) {
            const auto up = std::upper_bound(edges.begin(), edges.end(), v);
            bin = up == edges.end() ? bins : static_cast<std::size_t>(up - edges.begin());
            while (bin > 1 && edges[bin - 1] == edges[bin]) --bin;  // an empty bin of zero width gets nothing
            ++n[bin - 1];
        }
        if (call.nargout >= 3) where.array->real<double>()[i] = static_cast<double>(bin);
    }
    call.out.push_back(std::move(counts));
    if (call.nargout >= 2) {
        Value e = newArray(hxDOUBLE_CLASS, Dims{1, edges.size()}, false, call);
        std::copy(edges.begin(), edges.end(), e.array->real<double>());
        call.out.push_back(std::move(e));
    }
    if (call.nargout >= 3) call.out.push_back(std::move(where));
}

}  // namespace hxshell
