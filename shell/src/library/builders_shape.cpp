// The builders that shape arrays: reshape, repmat, cat, linspace, magic and
// eye.
#include <cmath>
#include <cstring>
#include <utility>

#include "library/builders.h"
#include "values/classes.h"
#include "values/operations.h"
#include "values/structs.h"

namespace hxshell {

namespace {

// Makes arrays by rearranging, repeating or joining the elements of an argument, or by computing
// number patterns. Sizes are read and checked first, then the element count is reserved in the
// budget, and only then is the array allocated; keep that order so that an oversized request is
// refused before it takes memory. reshape and repmat share requireShapeable, sameKind and
// moveElement, so one loop serves numeric, logical, char and cell arrays. Elements are addressed
// by column-major index, row + column * rows. cat leaves the joining itself to concatenate.
bool isEmpty00(const Array& a) { return a.dims().size() == 2 && a.dims()[0] == 0 && a.dims()[1] == 0; }

}  // namespace

// The gate before sameKind and moveElement, which address elements as a full column-major grid;
// sparse storage has no such grid. Cells are tested apart from isPlainArray because moveElement
// has its own branch for them.
void requireShapeable(const Array& a, Pos pos, const std::string& name) {
    if (a.isSparse()) refuse(pos, name + "(...) takes a full array, not a sparse one");
    if (!isPlainArray(a) && a.storedClassId() != hxCELL_CLASS)
        refuse(pos, name + "(...) takes a numeric, logical, char or cell array, not " + a.className());
}

// Only the numeric branch passes on complexity, so a numeric result has an imaginary part exactly
// when a has one; moveElement relies on that.
ArrayPtr sameKind(const Array& a, const Dims& dims, Pos pos) {
    const hxClassID c = a.storedClassId();
    if (c == hxCELL_CLASS) return newCell(dims, pos);
    if (c == hxLOGICAL_CLASS) return newLogical(dims, pos);
    if (c == hxCHAR_CLASS) return newChars(dims, std::string(checkedCount(dims, pos), ' '), pos);
    return newNumeric(c, dims, a.isComplex(), pos);
}

void moveElement(const Array& a, std::size_t from, Array& out, std::size_t to) {
    Array& in = const_cast<Array&>(a);
    if (a.storedClassId() == hxCELL_CLASS) {
        if (const Array* e = a.cellEntry(from)) out.setCell(to, e->share());
        return;
    }
    const std::size_t size = a.elementSize();
    std::memcpy(static_cast<char*>(out.realData()) + to * size, static_cast<const char*>(in.realData()) + from * size,
                size);
    if (a.isComplex())
        std::memcpy(static_cast<char*>(out.imagData()) + to * size,
                    static_cast<const char*>(in.imagData()) + from * size, size);
}

Value buildReshape(BuilderCall& c) {
    Value& src = c.args[0];
    const Array& a = *std::as_const(src.array);
    requireShapeable(a, c.pos, "reshape");
    Dims dims;
    std::size_t unknown = 0, known = 1, open = c.args.size();
    if (c.args.size() == 2) {
        BuilderCall sizes{c.name, c.pos, c.args, c.argPos, c.budget, c.random};
        if (std::as_const(c.args[1].array)->numberOfElements() < 2)
            refuse(c.argPos[1], "reshape(...) needs two or more dimensions, as a vector or one by one");
        dims = dimensionsOf(sizes, 1);
    } else {
        for (std::size_t k = 1; k < c.args.size(); ++k) {
            if (isEmpty00(*std::as_const(c.args[k].array))) {
                if (++unknown > 1) refuse(c.argPos[k], "reshape(...) takes at most one [] size");
                open = dims.size();
                dims.push_back(1);
                continue;
            }
            dims.push_back(dimensionOf(c.args[k], c.argPos[k]));
            known *= dims.back();
        }
    }
    const std::size_t n = a.numberOfElements();
    if (unknown == 1) {
        if (known == 0 || n % known != 0)
            refuse(c.pos, "reshape(...) cannot divide " + std::to_string(n) + " elements into the sizes given");
        dims[open] = n / known;
    }
    dims = normalDims(dims);
    const std::size_t count = checkedCount(dims, c.pos);
    if (count != n)
        refuse(c.pos, "reshape(...) needs dimensions whose product is " + std::to_string(n) +
                          ", the element count of its array, not " + std::to_string(count));
    c.budget.reserve(count, c.pos, "reshape(...)");
    Value v;
    v.array = sameKind(a, dims, c.pos);
    for (std::size_t i = 0; i < count; ++i) moveElement(a, i, *v.array, i);
    v.exactReal = std::move(src.exactReal);
    v.exactImag = std::move(src.exactImag);
    return v;
}

Value buildRepmat(BuilderCall& c) {
    const Array& a = *std::as_const(c.args[0].array);
    requireShapeable(a, c.pos, "repmat");
    Dims copies = dimensionsOf(c, 1);
    const Dims& d = a.dims();
    Dims r(std::max(d.size(), copies.size()));
    for (std::size_t k = 0; k < r.size(); ++k) {
        const std::size_t extent = k < d.size() ? d[k] : 1;
        const std::size_t times = k < copies.size() ? copies[k] : 1;
        if (times != 0 && extent > std::numeric_limits<std::size_t>::max() / times)
            refuse(c.pos, "repmat(...) would make too many elements");
        r[k] = extent * times;
    }
    const std::size_t count = checkedCount(r, c.pos);
    c.budget.reserve(count, c.pos, "repmat(...)");
    Value v;
    v.array = sameKind(a, normalDims(r), c.pos);
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t rest = i, from = 0, stride = 1;
        for (std::size_t k = 0; k < r.size(); ++k) {
            const std::size_t extent = k < d.size() ? d[k] : 1;
            from += (rest % r[k]) % extent * stride;
            rest /= r[k];
            stride *= extent;
        }
        moveElement(a, from, *v.array, i);
    }
    return v;
}

Value buildCat(BuilderCall& c) {
    const std::size_t dim = dimensionOf(c.args[0], c.argPos[0]);
    if (dim == 0) refuse(c.argPos[0], "cat(...) needs a dimension of 1 or more");
    if (dim > 32) refuse(c.argPos[0], "cat(...) takes dimensions up to 32");
    std::vector<Value> parts;
    // The arguments are moved out, so c.args holds emptied values from here on. concatenate takes
    // a dimension counted from 0, hence dim - 1 below.
    for (std::size_t k = 1; k < c.args.size(); ++k) parts.push_back(std::move(c.args[k]));
    if (parts.empty()) {
        c.budget.reserve(0, c.pos, "cat(...)");
        return valueOf(newNumeric(hxDOUBLE_CLASS, Dims{0, 0}, false, c.pos));
    }
    return concatenate(std::move(parts), dim - 1, c.pos, c.budget);
}

Value buildLinspace(BuilderCall& c) {
    const double a = scalarOf(c.args[0], c.argPos[0], "linspace(...)'s start");
    const double b = scalarOf(c.args[1], c.argPos[1], "linspace(...)'s end");
    double count = 100;
    if (c.args.size() == 3) {
        count = std::floor(scalarOf(c.args[2], c.argPos[2], "linspace(...)'s count"));
        if (std::isnan(count)) refuse(c.argPos[2], "linspace(...)'s count must be a number, not NaN");
    }
    if (count < 1) count = 0;
    if (count > static_cast<double>(c.budget.maxElements()))
        refuse(c.pos, "linspace(...) would hold " + numberText(count) + " elements, more than --max-elements (" +
                          std::to_string(c.budget.maxElements()) + ")");
    const auto n = static_cast<std::size_t>(count);
    c.budget.reserve(n, c.pos, "linspace(...)");
    // Single ends give a single row, computed in double and rounded once.
    const bool single = c.args[0].array->storedClassId() == hxSINGLE_CLASS ||
                        c.args[1].array->storedClassId() == hxSINGLE_CLASS;
    Value v = valueOf(newNumeric(single ? hxSINGLE_CLASS : hxDOUBLE_CLASS, Dims{1, n}, false, c.pos));
    // Ends whose difference passes DBL_MAX are stepped by their parts apart;
    // past single's range a single element is Inf, as conversion gives it.
    const bool far = !std::isfinite(b - a) && std::isfinite(a) && std::isfinite(b);
    for (std::size_t k = 0; k < n; ++k) {
        const double t = static_cast<double>(k) / static_cast<double>(n - 1);
        const double x = n == 1 || k + 1 == n ? b
                         : far                ? a - a * t + b * t
                                              : a + (b - a) * static_cast<double>(k) / static_cast<double>(n - 1);
        storeElement(*v.array, k, false, x);
    }
    return v;
}

Value buildMagic(BuilderCall& c) {
    const std::size_t n = dimensionOf(c.args[0], c.argPos[0]);
    const Dims dims{n, n};
    c.budget.reserve(checkedCount(dims, c.pos), c.pos, "magic(...)");
    Value v = valueOf(newNumeric(hxDOUBLE_CLASS, dims, false, c.pos));
    double* m = v.array->real<double>();
    auto at = [&](std::size_t i, std::size_t j) -> double& { return m[i + j * n]; };
    // Odd n: the siamese method, from the middle of the top row, up and right.
    auto odd = [&](std::size_t size, std::size_t r0, std::size_t c0, double base) {
        // A 0 marks a place not yet filled, so the square must start as zeros; the values written
        // are base + 1 or more. When the place up and right is taken, the step goes down instead.
        // Size 3 with base 0 gives the rows 8 1 6, 3 5 7 and 4 9 2.
        std::size_t i = 0, j = size / 2;
        for (std::size_t k = 1; k <= size * size; ++k) {
            at(r0 + i, c0 + j) = base + static_cast<double>(k);
            const std::size_t ni = (i + size - 1) % size, nj = (j + 1) % size;
            if (at(r0 + ni, c0 + nj) != 0) {
                i = (i + 1) % size;
            } else {
                i = ni;
                j = nj;
            }
        }
    };
    if (n == 0) return v;
    if (n % 2 == 1) {
        odd(n, 0, 0, 0);
    } else if (n % 4 == 0) {
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j) {
                const double k = static_cast<double>(i * n + j + 1);
                // Numbers the places row by row and mirrors those on the diagonals of each 4-by-4
                // block. For n = 4 the first row 1 2 3 4 becomes 16 2 3 13.
                const bool diagonal = i % 4 == j % 4 || (i % 4) + (j % 4) == 3;
                at(i, j) = diagonal ? static_cast<double>(n * n) + 1 - k : k;
            }
    } else {
        // Singly even: four odd squares, then columns swapped between the halves.
        const std::size_t h = n / 2;
        const double q = static_cast<double>(h * h);
        odd(h, 0, 0, 0);
        odd(h, h, h, q);
        odd(h, 0, h, 2 * q);
        odd(h, h, 0, 3 * q);
        // For n = 6, h is 3 and k is 1: column 0 is swapped between the halves, except in the
        // middle row, where column 1 is swapped instead, and no right column takes part. The top
        // left 8 thus changes places with 35. For n = 2, k is 0 and nothing is swapped.
        const std::size_t k = (n - 2) / 4;
        for (std::size_t i = 0; i < h; ++i) {
            for (std::size_t j = 0; j < n; ++j) {
                const bool middle = i == h / 2;
                const bool left = middle ? (j >= 1 && j <= k) : j < k;
                const bool right = j >= n - k + 1;  // the rightmost k - 1 columns
                if (left || right) std::swap(at(i, j), at(i + h, j));
            }
        }
    }
    return v;
}

Value buildEye(BuilderCall& c) {
    // Must run before dimensionsOf, because it removes the class name that would otherwise be read
    // as a size.
    const hxClassID cls = trailingClass(c, hxDOUBLE_CLASS, true);
    const Dims dims = dimensionsOf(c, 0);
    if (dims.size() > 2) refuse(c.pos, "eye(...) makes 2-D arrays only, not " + dimsText(dims));
    const std::size_t n = checkedCount(dims, c.pos);
    c.budget.reserve(n, c.pos, "eye(...)");
    Value v = valueOf(newNumeric(cls, dims, false, c.pos));
    // The diagonal ends at the shorter side, so a 2-by-3 result gets ones at indexes 0 and 3.
    for (std::size_t i = 0; i < std::min(dims[0], dims[1]); ++i) storeElement(*v.array, i + i * dims[0], false, 1);
    return v;
}

}  // namespace hxshell
