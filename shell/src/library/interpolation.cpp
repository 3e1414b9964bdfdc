// The functions of one family, interpolation: interp1 (linear, nearest,
// previous, next, pchip, spline) over the columns of its values, and
// interp2 (linear, nearest) on a grid. Outside the points a result is NaN,
// or the extrapolation asked for; pchip and spline extrapolate by default.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "library/signal_args.h"
#include "library/reductions.h"
#include "values/classes.h"

namespace hxshell {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Previous and Next take the value at the point before or after the query. Pchip and Spline share
// one cubic formula and differ only in the slopes fed to it.
enum class Method : std::uint8_t { Linear, Nearest, Previous, Next, Pchip, Spline };

struct MethodName {
    const char* name;
    Method method;
};
// Names are in lower case because methodOf lowers the user's text before comparing. Two names may
// lead to one method, as 'cubic' and 'pchip' do.
const MethodName kMethods[] = {
    {"linear", Method::Linear}, {"nearest", Method::Nearest}, {"previous", Method::Previous},
    {"next", Method::Next},     {"pchip", Method::Pchip},     {"cubic", Method::Pchip},
    {"spline", Method::Spline},
};

// The interval of x (sorted) that holds t: i with x[i] <= t < x[i+1], kept inside.
std::size_t intervalOf(const std::vector<double>& x, double t) {
    // upper_bound finds the first point beyond t, so the interval starts one before it. For x = 1,
    // 2, 4, t = 2 gives 1; t = 0 gives 0 and t = 4 is pulled back to 1, so i + 1 is a valid index.
    // Needs at least two points, or size() - 2 would wrap around.
    const auto it = std::upper_bound(x.begin(), x.end(), t);
    const std::size_t i = it == x.begin() ? 0 : static_cast<std::size_t>(it - x.begin()) - 1;
    return std::min(i, x.size() - 2);
}

int signOf(double x) { return (x > 0) - (x < 0); }

// The slopes at the points of a piecewise cubic: pchip's shape-preserving
// ones, or the not-a-knot spline's.
std::vector<double> pchipSlopes(const std::vector<double>& x, const std::vector<double>& y) {
    const std::size_t n = x.size();
    std::vector<double> h(n - 1), del(n - 1), d(n);
    for (std::size_t k = 0; k + 1 < n; ++k) {
        h[k] = x[k + 1] - x[k];
        // The division relies on sorted, distinct points, which sortedOrder ensures, so h[k] is
        // above zero.
        del[k] = (y[k + 1] - y[k]) / h[k];
    }
    // Two points give a straight line. The end formula below needs two intervals.
    if (n == 2) return {del[0], del[0]};
    for (std::size_t k = 1; k + 1 < n; ++k) {
        // d starts out as zeros, so skipping leaves a flat slope there. This also keeps a zero del
        // out of the divisions below.
        if (del[k - 1] * del[k] <= 0) continue;  // a turn or a flat: slope 0
        const double w1 = 2 * h[k] + h[k - 1], w2 = h[k] + 2 * h[k - 1];
        // A weighted harmonic mean, which leans towards the smaller slope and so avoids overshoot.
        // With equal spacing 1 and secants 1 and 3, both weights are 3 and the slope is 6 / (3 +
        // 1) = 1.5, not 2.
        d[k] = (w1 + w2) / (w1 / del[k - 1] + w2 / del[k]);
    }
    // End slope from the two nearest intervals, nearest first, then limited to keep the shape.
    // With spacing 1 and secants 1 and -5, s is (3 + 5) / 2 = 4; the secants differ in sign, so it
    // is cut to 3.
    auto end = [](double h0, double h1, double d0, double d1) {
        double s = ((2 * h0 + h1) * d0 - h0 * d1) / (h0 + h1);
        if (signOf(s) != signOf(d0)) s = 0;
        else if (signOf(d0) != signOf(d1) && std::fabs(s) > std::fabs(3 * d0)) s = 3 * d0;
        return s;
    };
    d[0] = end(h[0], h[1], del[0], del[1]);
    // The same formula seen from the right end, hence the intervals in reverse order.
    d[n - 1] = end(h[n - 2], h[n - 3], del[n - 2], del[n - 3]);
    return d;
}

// Finds the slopes that make the second derivative continuous at the inner points. They depend on
// each other, so they come from one linear system, unlike pchip's local formula.
std::vector<double> splineSlopes(const std::vector<double>& x, const std::vector<double>& y) {
    const std::size_t n = x.size();
    std::vector<double> h(n - 1), del(n - 1);
    for (std::size_t k = 0; k + 1 < n; ++k) {
        h[k] = x[k + 1] - x[k];
        del[k] = (y[k + 1] - y[k]) / h[k];
    }
    if (n == 2) return {del[0], del[0]};
    if (n == 3) {  // not-a-knot on three points: the parabola through them
        // c is the parabola's leading coefficient. For x = 0, 1, 3 and y = 0, 1, 9 the secants are
        // 1 and 4, c is 1, and the slopes are 0, 2 and 6, those of x squared.
        const double c = (del[1] - del[0]) / (x[2] - x[0]);
        return {del[0] - c * h[0], del[0] + c * h[0], del[1] + c * h[1]};
    }
    // Tridiagonal system for the slopes, ends from the not-a-knot condition.
    std::vector<double> lower(n), diag(n), upper(n), rhs(n);
    // Not-a-knot makes the first two intervals share one cubic. The condition is already combined
    // with the row for the first inner point, so it involves only d[0] and d[1] and the system
    // stays tridiagonal.
    diag[0] = h[1];
    upper[0] = h[0] + h[1];
    rhs[0] = ((h[0] + 2 * upper[0]) * h[1] * del[0] + h[0] * h[0] * del[1]) / upper[0];
    // Continuity of the second derivative at point k. With spacing 1 the row reads d[k-1] + 4 d[k]
    // + d[k+1] = 3 (del[k-1] + del[k]).
    for (std::size_t k = 1; k + 1 < n; ++k) {
        lower[k] = h[k];
        diag[k] = 2 * (h[k - 1] + h[k]);
        upper[k] = h[k - 1];
        rhs[k] = 3 * (h[k] * del[k - 1] + h[k - 1] * del[k]);
    }
    // The last row mirrors the first one, built from the final two intervals.
    const double s = h[n - 3] + h[n - 2];
    lower[n - 1] = s;
    diag[n - 1] = h[n - 3];
    rhs[n - 1] = (h[n - 2] * h[n - 2] * del[n - 3] + (2 * s + h[n - 2]) * h[n - 3] * del[n - 2]) / s;
    // Each pass removes the entry below the diagonal, using the row above as already updated, so
    // the order must be ascending. diag and rhs are overwritten.
    for (std::size_t k = 1; k < n; ++k) {  // Thomas' elimination
        const double m = lower[k] / diag[k - 1];
        diag[k] -= m * upper[k - 1];
        rhs[k] -= m * rhs[k - 1];
    }
    std::vector<double> d(n);
    d[n - 1] = rhs[n - 1] / diag[n - 1];
    // Back substitution from n - 2 down to 0; the decrement inside the test lets the unsigned
    // index stop after 0 without wrapping.
    for (std::size_t k = n - 1; k-- > 0;) d[k] = (rhs[k] - upper[k] * d[k + 1]) / diag[k];
    return d;
}

// One column of values at the query points, the points sorted and distinct.
void interpolateColumn(Method m, const std::vector<double>& x, const std::vector<double>& y,
                       const std::vector<double>& t, bool extrapolate, double fill, double* out) {
    const std::size_t n = x.size();
    // Slopes depend on the whole column but not on the queries, so they are worked out once here.
    // The other methods leave d empty.
    std::vector<double> d;
    if (m == Method::Pchip) d = pchipSlopes(x, y);
    if (m == Method::Spline) d = splineSlopes(x, y);
    for (std::size_t q = 0; q < t.size(); ++q) {
        const double v = t[q];
        // NaN must be caught first: it compares false with everything, so the outside test would
        // let it through.
        if (std::isnan(v)) {
            out[q] = kNaN;
            continue;
        }
        const bool outside = v < x[0] || v > x[n - 1];
        if (outside && !extrapolate) {
            out[q] = fill;
            continue;
        }
        // For an extrapolated query this is the first or last interval, and s falls below 0 or
        // above 1.
        const std::size_t i = intervalOf(x, v);
        const double h = x[i + 1] - x[i], s = (v - x[i]) / h;
        switch (m) {
            // The equality test matters at the last point, where s is 1: it returns the stored
            // value without rounding. Outside, the end line goes on: points 1, 2 with values 10,
            // 20 give 30 at 3, where s is 2.
            case Method::Linear: out[q] = v == x[i + 1] ? y[i + 1] : y[i] + s * (y[i + 1] - y[i]); break;
            // Halfway goes to the later point.
            case Method::Nearest: out[q] = v < x[0] ? y[0] : v > x[n - 1] ? y[n - 1] : s < 0.5 ? y[i] : y[i + 1]; break;
            // Nothing comes before the first point or after the last, extrapolated or not.
            case Method::Previous: out[q] = v < x[0] ? kNaN : v >= x[i + 1] ? y[i + 1] : y[i]; break;
            // Below the first point i is 0 and v <= x[0], so an extrapolated query gets y[0]. A
            // query equal to a point takes that point's own value.
            case Method::Next: out[q] = v > x[n - 1] ? kNaN : v <= x[i] ? y[i] : y[i + 1]; break;
            case Method::Pchip:
            case Method::Spline: {
                // Cubic Hermite on the interval, its polynomial carried on outside.
                const double h00 = (1 + 2 * s) * (1 - s) * (1 - s), h10 = s * (1 - s) * (1 - s);
                const double h01 = s * s * (3 - 2 * s), h11 = s * s * (s - 1);
                // The slopes are multiplied by h because s runs from 0 to 1 across the interval
                // while d is per unit of x. At s = 0 only y[i] remains and at s = 1 only y[i + 1],
                // so neighbouring pieces meet at the points.
                out[q] = h00 * y[i] + h10 * h * d[i] + h01 * y[i + 1] + h11 * h * d[i + 1];
                break;
            }
        }
    }
}

Method methodOf(FunctionCall& call, std::size_t k, bool gridded) {
    const std::string text = optionText(*call.args[k].array);
    // A separate copy is normalised, so the refusal below can quote the text as it was given.
    std::string name = text;
    std::transform(name.begin(), name.end(), name.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
    // One leading star is dropped, so '*linear' means 'linear'.
    if (!name.empty() && name[0] == '*') name.erase(0, 1);
    // On a grid the other known names fall through to the refusal, just like unknown ones.
    for (const MethodName& m : kMethods)
        if (name == m.name && (!gridded || m.method == Method::Linear || m.method == Method::Nearest)) return m.method;
    refuse(call.argPos[k], call.name + "(...)'s method must be " +
                               (gridded ? "'linear' or 'nearest'" : "'linear', 'nearest', 'previous', 'next', "
                                                                    "'pchip' or 'spline'") +
                               (text.empty() ? "" : ", not '" + excerpt(text) + "'"));
}

bool isText(const FunctionCall& call, std::size_t k) { return call.args[k].array->storedClassId() == hxCHAR_CLASS; }

// The trailing method and extrapolation: 'extrap', or a scalar value.
struct Options {
    Method method = Method::Linear;
    bool extrapolate = false;
    // Used only while extrapolate is false; the default makes results outside the points NaN.
    double fill = kNaN;
    std::size_t numeric = 0;  // arguments before them
};

// Reads the arguments from the end backwards: extrapolation first, then the method, and what
// remains must be numeric. With (x, v, xq, 'linear', 0), the 0 becomes fill, 'linear' the method,
// and numeric ends as 3.
Options optionsOf(FunctionCall& call, bool gridded) {
    Options o;
    std::size_t n = call.args.size();
    bool extrapolationGiven = true;
    if (n >= 2 && isText(call, n - 1) && optionText(*call.args[n - 1].array) == "extrap") {
        if (gridded) refuse(call.argPos[n - 1], call.name + "(...) takes a scalar extrapolation value, not 'extrap'");
        o.extrapolate = true;
        --n;
    } else if (n >= 3 && !isText(call, n - 1) && isText(call, n - 2)) {
        // A trailing number counts as the extrapolation value only when text stands right before
        // it; otherwise it could not be told from a query point.
        o.fill = realScalarOf(call, n - 1, call.name + "(...)'s extrapolation value");
        --n;
    } else {
        extrapolationGiven = false;
    }
    if (n >= 2 && isText(call, n - 1)) o.method = methodOf(call, --n, gridded);
    for (std::size_t k = 0; k < n; ++k)
        if (isText(call, k)) refuse(call.argPos[k], call.name + "(...) takes a method only after its points");
    o.numeric = n;
    // Must wait until the method is known. An explicit value leaves extrapolate false even for
    // these methods, so that value is used outside the points.
    if (!extrapolationGiven && (o.method == Method::Pchip || o.method == Method::Spline)) o.extrapolate = true;
    return o;
}

// The points sorted with their order, refused when two are equal or one is NaN.
std::vector<std::size_t> sortedOrder(FunctionCall& call, std::size_t k, const std::vector<double>& x) {
    // Sorting indices instead of the points lets the caller put the values in the same order.
    std::vector<std::size_t> order(x.size());
    std::iota(order.begin(), order.end(), 0);
    // Checked before sorting, because NaN breaks the strict ordering that stable_sort requires.
    for (double v : x)
        if (std::isnan(v)) refuse(call.argPos[k], call.name + "(...)'s sample points must not be NaN");
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return x[a] < x[b]; });
    // Equal points are neighbours after the sort, so one pass finds them. They would make an
    // interval of zero width, by which the slopes and s are divided.
    for (std::size_t i = 1; i < order.size(); ++i)
        if (x[order[i]] == x[order[i - 1]])
            refuse(call.argPos[k], call.name + "(...)'s sample points must be distinct");
    return order;
}

// interp1(X, V, XQ, METHOD, EXTRAP) and interp1(V, XQ, ...): a vector V has
// the shape of XQ; a matrix V is interpolated column by column.
void fnInterp1(FunctionCall& call) {
    const Options o = optionsOf(call, false);
    if (o.numeric != 2 && o.numeric != 3)
        refuse(call.pos, "interp1(...) takes X, V and XQ (or V and XQ), then a method and an extrapolation");
    const std::size_t vArg = o.numeric == 3 ? 1 : 0;
    const Numbers v = numbersOf(call, vArg), xq = numbersOf(call, vArg + 1);
    const bool vector = v.isVector();
    // Dimensions beyond the first are folded into columns: a 4-by-3-by-2 V has 4 rows and 6
    // columns. The max avoids dividing by zero when V has no rows.
    const std::size_t rows = vector ? v.size() : v.dims[0];
    const std::size_t columns = vector ? 1 : v.size() / std::max<std::size_t>(rows, 1);
    std::vector<double> x(rows);
    // Without X the sample points are 1, 2, ..., rows.
    std::iota(x.begin(), x.end(), 1.0);
    bool single = v.single || xq.single;
    if (o.numeric == 3) {
        const Numbers given = numbersOf(call, 0);
        if (given.complex() || !given.isVector() || given.size() != rows)
            refuse(call.argPos[0], "interp1(X, V, XQ)'s X must be a real vector of " + std::to_string(rows) +
                                       " points, one per " + (vector ? "value" : "row") + " of V");
        x = given.re;
        single = single || given.single;
    }
    // intervalOf and the slope functions depend on this minimum.
    if (rows < 2) refuse(call.argPos[vArg], "interp1(...) needs at least two sample points");
    if (xq.complex()) refuse(call.argPos[vArg + 1], "interp1(...)'s query points must be real");
    const std::vector<std::size_t> order = sortedOrder(call, 0, x);
    std::vector<double> sx(rows);
    for (std::size_t i = 0; i < rows; ++i) sx[i] = x[order[i]];
    Dims dims = xq.dims;
    // For a V with 3 columns, a vector XQ of 5 gives 5-by-3, while a 2-by-5 XQ keeps its shape and
    // gains a dimension, 2-by-5-by-3.
    if (!vector) dims = xq.isVector() ? Dims{xq.size(), columns} : [&] { Dims d = xq.dims; d.push_back(columns); return d; }();
    const std::size_t total = reserveResult(call, dims);
    std::vector<double> re(total), im(v.complex() ? total : 0);
    std::vector<double> y(rows);
    // Real and imaginary parts are interpolated as separate real columns, the second pass running
    // only for a complex V.
    for (std::size_t c = 0; c < columns; ++c)
        for (int part = 0; part < (v.complex() ? 2 : 1); ++part) {
            const std::vector<double>& from = part == 0 ? v.re : v.im;
            // Applies the permutation that sorted X, so that y[i] still belongs to sx[i].
            for (std::size_t i = 0; i < rows; ++i) y[i] = from[c * rows + order[i]];
            std::vector<double>& to = part == 0 ? re : im;
            // The extrapolation value is real, so its imaginary part is 0, but a NaN fill goes
            // into both parts.
            const double fill = part == 0 ? o.fill : (std::isnan(o.fill) ? kNaN : 0.0);
            interpolateColumn(o.method, sx, y, xq.re, o.extrapolate, fill, to.data() + c * xq.size());
        }
    call.out.push_back(resultOf(call, dims, single, re, &im));
}

// interp2(X, Y, V, XQ, YQ, METHOD, EXTRAPVAL) and interp2(V, XQ, YQ, ...).
void fnInterp2(FunctionCall& call) {
    const Options o = optionsOf(call, true);
    if (o.numeric != 3 && o.numeric != 5)
        refuse(call.pos, "interp2(...) takes X, Y, V, XQ and YQ (or V, XQ and YQ), then a method and a value");
    const std::size_t vArg = o.numeric == 5 ? 2 : 0;
    const Numbers v = numbersOf(call, vArg);
    if (v.dims.size() != 2 || v.dims[0] < 2 || v.dims[1] < 2)
        refuse(call.argPos[vArg], "interp2(...)'s V must be a matrix of at least 2-by-2");
    const std::size_t rows = v.dims[0], cols = v.dims[1];
    // gx runs across V's columns and gy down its rows, so x is the second subscript and y the
    // first.
    std::vector<double> gx(cols), gy(rows);
    std::iota(gx.begin(), gx.end(), 1.0);
    std::iota(gy.begin(), gy.end(), 1.0);
    bool single = v.single;
    if (o.numeric == 5) {
        // Grid vectors, or meshgrid matrices read along their first row and column.
        for (std::size_t k = 0; k < 2; ++k) {
            const Numbers g = numbersOf(call, k);
            std::vector<double>& to = k == 0 ? gx : gy;
            const std::size_t want = to.size();
            if (g.isVector() && g.size() == want) {
                to = g.re;
            } else if (g.dims == v.dims) {
                // V's storage is column by column, so X's first row is found every rows elements,
                // while Y's first column is simply the first rows elements.
                for (std::size_t i = 0; i < want; ++i) to[i] = k == 0 ? g.re[i * rows] : g.re[i];
            } else {
                refuse(call.argPos[k], std::string("interp2(...)'s ") + (k == 0 ? "X" : "Y") + " must have " +
                                           std::to_string(want) + " points, one per " + (k == 0 ? "column" : "row") +
                                           " of V");
            }
            if (g.complex()) refuse(call.argPos[k], "interp2(...)'s grid must be real");
            single = single || g.single;
            // Unlike interp1, the grid is not sorted here, so it must already increase. The
            // negated comparison refuses NaN too; with at least two points, each one takes part in
            // a comparison.
            for (std::size_t i = 1; i < want; ++i)
                if (!(to[i] > to[i - 1])) refuse(call.argPos[k], "interp2(...)'s grid points must be increasing");
        }
    }
    Numbers xq = numbersOf(call, vArg + 1), yq = numbersOf(call, vArg + 2);
    single = single || xq.single || yq.single;
    if (xq.complex() || yq.complex()) refuse(call.pos, "interp2(...)'s query points must be real");
    Dims dims = xq.dims;
    std::vector<double> px = xq.re, py = yq.re;
    // Both vectors must hold more than one value: a single query on either side goes to the
    // equal-size check instead.
    const bool crossed = xq.isVector() && yq.isVector() && xq.dims[0] == 1 && yq.dims[1] == 1 && xq.size() > 1 &&
                         yq.size() > 1;
    if (crossed) {  // a row of x and a column of y make a grid
        dims = {yq.size(), xq.size()};
        const std::size_t total = reserveResult(call, dims);
        px.resize(total);
        py.resize(total);
        for (std::size_t i = 0; i < total; ++i) {
            // Fills the grid column by column: 3 values of x and 2 of y give x indices 0, 0, 1, 1,
            // 2, 2 against y indices 0, 1, 0, 1, 0, 1.
            px[i] = xq.re[i / yq.size()];
            py[i] = yq.re[i % yq.size()];
        }
    } else if (xq.dims != yq.dims) {
        refuse(call.pos, "interp2(...)'s XQ and YQ must be the same size, not " + dimsText(xq.dims) + " and " +
                             dimsText(yq.dims));
    }
    const std::size_t total = reserveResult(call, dims);
    std::vector<double> re(total), im(v.complex() ? total : 0);
    for (std::size_t q = 0; q < total; ++q) {
        const double a = px[q], b = py[q];
        // Both ends of the grid count as inside; intervalOf then puts a query on the last point
        // into the last interval.
        const bool inside = a >= gx[0] && a <= gx[cols - 1] && b >= gy[0] && b <= gy[rows - 1];
        if (!inside) {  // NaN queries land here too
            re[q] = o.fill;
            if (!im.empty()) im[q] = std::isnan(o.fill) ? kNaN : 0.0;
            continue;
        }
        const std::size_t j = intervalOf(gx, a), i = intervalOf(gy, b);
        const double s = (a - gx[j]) / (gx[j + 1] - gx[j]), t = (b - gy[i]) / (gy[i + 1] - gy[i]);
        for (int part = 0; part < (v.complex() ? 2 : 1); ++part) {
            const std::vector<double>& w = part == 0 ? v.re : v.im;
            auto at = [&](std::size_t r, std::size_t c) { return w[r + c * rows]; };
            double value;
            if (o.method == Method::Nearest) {
                // Each axis is rounded on its own, and halfway goes to the later row or column.
                value = at(t < 0.5 ? i : i + 1, s < 0.5 ? j : j + 1);
            } else {
                // Blends along x in the two rows, then between them by t. With rows 1, 2 and 3, 4,
                // s = 0.5 and t = 0.25 give 0.75 * 1.5 + 0.25 * 3.5 = 2.
                value = (1 - t) * ((1 - s) * at(i, j) + s * at(i, j + 1)) + t * ((1 - s) * at(i + 1, j) + s * at(i + 1, j + 1));
            }
            (part == 0 ? re : im)[q] = value;
        }
    }
    call.out.push_back(resultOf(call, dims, single, re, &im));
}

// The counts bound only the total; which numbers of numeric arguments are valid in between is
// checked by each function after optionsOf has taken the options off.
const FunctionEntry kInterpolation[] = {
    {"interp1", 2, 5, 1, "X, V and XQ (or V and XQ), a method and an extrapolation", fnInterp1,
     "one-dimensional interpolation"},
    {"interp2", 3, 7, 1, "X, Y, V, XQ and YQ (or V, XQ and YQ), a method and a value", fnInterp2,
     "two-dimensional interpolation on a grid"},
};

}  // namespace

const FunctionTable kInterpolationFunctions{kInterpolation, sizeof kInterpolation / sizeof kInterpolation[0]};

}  // namespace hxshell
