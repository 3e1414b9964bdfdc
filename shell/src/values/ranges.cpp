// Ranges a:b and a:s:b, with the host's rule for the last element: an end
// that a step reaches within rounding is the end itself, exactly.
#include <cfloat>
#include <cmath>
#include <limits>
#include <utility>

#include "values/classes.h"
#include "values/operations.h"

namespace hxshell {

RangePlan planRange(const std::vector<Value>& parts, Pos pos) {
    std::vector<const Array*> arrays;
    bool empty = false;
    bool allChar = true;
    for (const Value& p : parts) {
        const Array& a = *std::as_const(p.array);
        if (!isPlainArray(a)) refuse(pos, "ranges need numbers on both sides, not " + a.className());
        if (a.isComplex()) refuse(pos, "ranges need real numbers, not complex ones");
        empty = empty || a.numberOfElements() == 0;
        allChar = allChar && a.storedClassId() == hxCHAR_CLASS;
        arrays.push_back(&a);
    }
    hxClassID cls = hxDOUBLE_CLASS;
    for (const Array* x : arrays) cls = arithmeticClass(*x, *newNumeric(cls, Dims{0, 0}, false, pos), pos, ":");
    if (allChar) cls = hxCHAR_CLASS;
    // Of a non-scalar the first element counts, as the host takes it.
    const double first = empty ? 0 : toDoubles(*arrays.front(), false)[0];
    const double last = empty ? 0 : toDoubles(*arrays.back(), false)[0];
    const double step = parts.size() == 3 && !empty ? toDoubles(*arrays[1], false)[0] : 1;
    double count = 0;
    if (!empty && !std::isnan(first) && !std::isnan(last) && !std::isnan(step) && step != 0 &&
        !(step > 0 && first > last) && !(step < 0 && first < last)) {
        const double q = (last - first) / step;
        // Ends within a few roundings of a step still count, so 0:0.1:1 has 11.
        count = std::floor(q + 4 * DBL_EPSILON * std::max(1.0, std::fabs(q))) + 1;
        if (!std::isfinite(first) || !std::isfinite(last)) count = std::isinf(q) ? HUGE_VAL : 1;
    }
    RangePlan r{cls, count, 0, first, step, first};
    if (std::isinf(count) || count > static_cast<double>(std::numeric_limits<std::size_t>::max() / 2)) return r;
    r.count = static_cast<std::size_t>(count);
    r.end = first + static_cast<double>(r.count - (r.count != 0)) * step;
    if (r.count != 0 && std::fabs(r.end - last) <= 4 * DBL_EPSILON * std::max(std::fabs(first), std::fabs(last)))
        r.end = last;
    return r;
}

double rangeElement(const RangePlan& r, std::size_t k) {
    // From both ends toward the middle, so the last element is exactly the end.
    return k < r.count / 2 ? r.first + static_cast<double>(k) * r.step
                           : r.end - static_cast<double>(r.count - 1 - k) * r.step;
}

Value rangeOf(const std::vector<Value>& parts, Pos pos, Budget& budget) {
    const RangePlan r = planRange(parts, pos);
    if (r.elements > static_cast<double>(budget.maxElements()))
        refuse(pos, "the range would hold " +
                        (std::isinf(r.elements) ? std::string("infinitely many") : numberText(r.elements)) +
                        " elements, more than --max-elements (" + std::to_string(budget.maxElements()) + ")");
    const std::size_t n = r.count;
    budget.reserve(n, pos, "the range");
    Value out;
    if (r.cls == hxCHAR_CLASS)
        out.array = newChars(Dims{1, n}, std::string(n, ' '), pos);
    else
        out.array = newNumeric(r.cls, Dims{1, n}, false, pos);
    for (std::size_t k = 0; k < n; ++k) storeElement(*out.array, k, false, rangeElement(r, k));
    return out;
}

}  // namespace hxshell
