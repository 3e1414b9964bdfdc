// Ranges a:b and a:s:b, with the host's rule for the last element: an end
// that a step reaches within rounding is the end itself, exactly.
#include <cfloat>
#include <cmath>

#include "values/classes.h"
#include "run/evaluator.h"

namespace hxshell {

Value rangeOf(const std::vector<Value>& parts, Pos pos, Budget& budget) {
    std::vector<const Array*> arrays;
    bool empty = false;
    bool allChar = true;
    for (const Value& p : parts) {
        const Array& a = *p.array;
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
    if (count > static_cast<double>(budget.maxElements()))
        refuse(pos, "the range would hold " + (std::isinf(count) ? std::string("infinitely many") : numberText(count)) +
                        " elements, more than --max-elements (" + std::to_string(budget.maxElements()) + ")");
    const auto n = static_cast<std::size_t>(count);
    budget.reserve(n, pos, "the range");
    Value out;
    if (cls == hxCHAR_CLASS)
        out.array = newChars(Dims{1, n}, std::string(n, ' '), pos);
    else
        out.array = newNumeric(cls, Dims{1, n}, false, pos);
    double end = first + static_cast<double>(n - (n != 0)) * step;
    if (n != 0 && std::fabs(end - last) <= 4 * DBL_EPSILON * std::max(std::fabs(first), std::fabs(last))) end = last;
    // From both ends toward the middle, so the last element is exactly the end.
    for (std::size_t k = 0; k < n; ++k) {
        const double x = k < n / 2 ? first + static_cast<double>(k) * step : end - static_cast<double>(n - 1 - k) * step;
        storeElement(*out.array, k, false, x);
    }
    return out;
}

}  // namespace hxshell
