// The functions of one family, reshaping: flip, permute, squeeze, horzcat,
// vertcat, num2cell, cell2mat. Elements move as they are, in their own
// class; concatenation goes through the class rules of [ ].
#include <cmath>
#include <utility>

#include "library/builders.h"
#include "library/functions.h"
#include "values/classes.h"
#include "values/operations.h"
#include "values/structs.h"

namespace hxshell {

namespace {

std::size_t sizeAt(const Dims& d, std::size_t k) { return k < d.size() ? d[k] : 1; }

const Array& movable(FunctionCall& c) {
    requireShapeable(*std::as_const(c.args[0].array), c.argPos[0], c.name);
    return *std::as_const(c.args[0].array);
}

// Element from of a into element to of out; cell entries are shared.
void moveCounted(const Array& a, std::size_t from, Array& out, std::size_t to, FunctionCall&) {
    moveElement(a, from, out, to);
}

// A new array like a of these dims, element i taken from element source(i) of a.
template <class Source>
Value rearranged(FunctionCall& c, const Array& a, const Dims& dims, Source source) {
    const std::size_t n = checkedCount(dims, c.pos);
    c.budget.reserve(n, c.pos, c.name + "(...)");
    ArrayPtr out = sameKind(a, dims, c.pos);
    for (std::size_t i = 0; i < n; ++i) moveCounted(a, source(i), *out, i, c);
    return valueOf(std::move(out));
}

// The dimension, 0-based, a flip takes: the one given, else the first that is not 1.
std::size_t flipDimension(FunctionCall& c, const Dims& d) {
    if (c.name == "fliplr") return 1;
    if (c.name == "flipud") return 0;
    if (c.args.size() == 2) {
        const std::size_t k = dimensionOf(c.args[1], c.argPos[1]);
        if (k == 0) refuse(c.argPos[1], "flip(A, DIM)'s DIM must be a positive whole number");
        return k - 1;
    }
    for (std::size_t k = 0; k < d.size(); ++k)
        if (d[k] != 1) return k;
    return 0;
}

void callFlip(FunctionCall& c) {
    const Array& a = movable(c);
    const Dims d = a.dims();
    if ((c.name == "fliplr" || c.name == "flipud") && d.size() != 2)
        refuse(c.argPos[0], c.name + "(...) takes a 2-D array, not " + dimsText(d) + "; use flip(A, DIM)");
    const std::size_t k = flipDimension(c, d);
    const std::size_t extent = sizeAt(d, k);
    std::size_t stride = 1;
    for (std::size_t m = 0; m < k && m < d.size(); ++m) stride *= d[m];
    c.out.push_back(rearranged(c, a, d, [&](std::size_t i) {
        const std::size_t sub = (i / stride) % extent;
        return i + (extent - 1 - sub) * stride - sub * stride;
    }));
}

// ORDER as 0-based dimensions: a rearrangement of 1 to N with N at least ndims(A).
std::vector<std::size_t> permutationOf(FunctionCall& c, std::size_t ndims) {
    const Array& p = *std::as_const(c.args[1].array);
    const std::string rule = "permute(A, ORDER) needs ORDER to hold each of 1 to N once, N at least ndims(A) (" +
                             std::to_string(ndims) + ")";
    if (!isPlainArray(p) || p.storedClassId() == hxCHAR_CLASS || p.isComplex() || p.dims().size() != 2 ||
        (p.dims()[0] != 1 && p.dims()[1] != 1))
        refuse(c.argPos[1], rule);
    const std::vector<double> v = toDoubles(p, false);
    if (v.size() < ndims) refuse(c.argPos[1], rule);
    std::vector<bool> seen(v.size(), false);
    std::vector<std::size_t> order;
    for (double x : v) {
        if (!(x >= 1 && x <= static_cast<double>(v.size())) || std::floor(x) != x) refuse(c.argPos[1], rule);
        const auto k = static_cast<std::size_t>(x) - 1;
        if (seen[k]) refuse(c.argPos[1], rule);
        seen[k] = true;
        order.push_back(k);
    }
    return order;
}

void callPermute(FunctionCall& c) {
    const Array& a = movable(c);
    const Dims d = a.dims();
    const std::vector<std::size_t> order = permutationOf(c, d.size());
    const std::size_t k = order.size();
    Dims raw(k);
    std::vector<std::size_t> strideIn(k);  // of each output dimension, in the input
    std::size_t stride = 1;
    for (std::size_t m = 0; m < k; ++m) {
        for (std::size_t j = 0; j < k; ++j)
            if (order[j] == m) strideIn[j] = stride;
        stride *= sizeAt(d, m);
    }
    for (std::size_t j = 0; j < k; ++j) raw[j] = sizeAt(d, order[j]);
    c.out.push_back(rearranged(c, a, normalDims(raw), [&](std::size_t i) {
        std::size_t from = 0;
        for (std::size_t j = 0; j < k; ++j) {
            from += (i % raw[j]) * strideIn[j];
            i /= raw[j];
        }
        return from;
    }));
}

// Singleton dimensions dropped; a 2-D array stays as it is.
void callSqueeze(FunctionCall& c) {
    const Array& a = movable(c);
    Dims d = a.dims();
    if (d.size() > 2) {
        Dims kept;
        for (std::size_t x : d)
            if (x != 1) kept.push_back(x);
        d = normalDims(kept);  // a lone size stands as a column
    }
    c.out.push_back(rearranged(c, a, d, [](std::size_t i) { return i; }));
}

void callConcatenation(FunctionCall& c) {
    c.out.push_back(concatenate(std::move(c.args), c.name == "vertcat" ? 0 : 1, c.pos, c.budget, &c.argPos));
}

// Each element alone in a slot: a 1-by-1 of its class, or of a cell.
void callNum2cell(FunctionCall& c) {
    const Array& a = movable(c);
    const std::size_t n = a.numberOfElements();
    c.budget.reserve(n, c.pos, "num2cell(...)");
    ArrayPtr out = newCell(a.dims(), c.pos);
    for (std::size_t i = 0; i < n; ++i) {
        c.budget.spend(1, c.pos);
        ArrayPtr one = sameKind(a, Dims{1, 1}, c.pos);
        moveCounted(a, i, *one, 0, c);
        out->setCell(i, std::move(one));
    }
    c.out.push_back(valueOf(std::move(out)));
}

// The entries of a 2-D cell, each row side by side, then the rows stacked;
// every entry of one class, as the host asks.
void callCell2mat(FunctionCall& c) {
    const Array& a = *std::as_const(c.args[0].array);
    if (a.storedClassId() != hxCELL_CLASS) refuse(c.argPos[0], "cell2mat(...) takes a cell array, not " + excerpt(a.className()));
    if (a.dims().size() != 2) refuse(c.argPos[0], "cell2mat(...) takes a 2-D cell array, not " + dimsText(a.dims()));
    const std::size_t rows = a.dims()[0];
    const std::size_t cols = a.dims()[1];
    const Array* first = nullptr;
    std::size_t firstAt = 0;
    for (std::size_t i = 0; i < a.numberOfElements(); ++i) {
        const Array* e = a.cellEntry(i);
        if (e == nullptr) continue;
        if (!isPlainArray(*e))
            refuse(c.argPos[0], "cell2mat(...) takes cells of numeric, logical or char arrays; entry " +
                                    std::to_string(i + 1) + " is " + excerpt(e->className()));
        if (e->numberOfElements() == 0) continue;
        if (first == nullptr) {
            first = e;
            firstAt = i;
        } else if (e->storedClassId() != first->storedClassId()) {
            refuse(c.argPos[0], "cell2mat(...) needs entries of one class, and entries " + std::to_string(firstAt + 1) +
                                    " and " + std::to_string(i + 1) + " are " + first->className() + " and " +
                                    e->className());
        }
    }
    std::vector<Value> stacked;
    for (std::size_t r = 0; r < rows; ++r) {
        std::vector<Value> side;
        for (std::size_t k = 0; k < cols; ++k) {
            const Array* e = a.cellEntry(r + k * rows);
            side.push_back(e != nullptr ? copyOf(*e, c.pos, c.budget) : valueOf(newNumeric(hxDOUBLE_CLASS, Dims{0, 0}, false, c.pos)));
        }
        stacked.push_back(concatenate(std::move(side), 1, c.pos, c.budget));
    }
    c.out.push_back(concatenate(std::move(stacked), 0, c.pos, c.budget));
}

const FunctionEntry kReshape[] = {
    {"flip",     1, 2,         1, "an array and a dimension",  callFlip},
    {"fliplr",   1, 1,         1, "one argument",              callFlip},
    {"flipud",   1, 1,         1, "one argument",              callFlip},
    {"permute",  2, 2,         1, "an array and an order",     callPermute},
    {"squeeze",  1, 1,         1, "one argument",              callSqueeze},
    {"horzcat",  0, kAnyCount, 1, "any number of arrays",      callConcatenation},
    {"vertcat",  0, kAnyCount, 1, "any number of arrays",      callConcatenation},
    {"num2cell", 1, 1,         1, "one argument",              callNum2cell},
    {"cell2mat", 1, 1,         1, "one argument",              callCell2mat},
};

}  // namespace

const FunctionTable kReshapeFunctions{kReshape, sizeof kReshape / sizeof kReshape[0]};

}  // namespace hxshell
