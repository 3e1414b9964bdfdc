// The functions of one family, arrays that call functions: bsxfun and
// accumarray, each calling back into the running program
// (Runtime::callFunction) so that a handle, an anonymous function or a
// function's name all work. Results are counted against the budget before
// they are made: accumarray's size comes from its arguments.
#include <cmath>
#include <limits>
#include <type_traits>

#include "library/builders.h"
#include "library/reductions.h"
#include "values/classes.h"
#include "values/handle.h"

namespace hxshell {

namespace {

// Dimensions beyond those stored count as 1, so arrays of different rank can be compared dimension
// by dimension: 3-by-4 has size 1 at index 2.
std::size_t sizeAt(const Dims& d, std::size_t k) { return k < d.size() ? d[k] : 1; }

// Accepts a handle or a non-empty char row. The reference returned points into c.args[k], so that
// argument must stay in place while it is used; fnBsxfun moves only its arguments 1 and 2.
const Array& functionArgument(FunctionCall& c, std::size_t k) {
    const Array& f = *c.args[k].array;
    const bool name = f.storedClassId() == hxCHAR_CLASS && f.dims().size() == 2 && f.dims()[0] == 1 &&
                      f.numberOfElements() != 0;
    if (!isHandle(f) && !name)
        refuse(c.argPos[k], c.name + "(...) needs a function handle or a function's name, not " + excerpt(f.className()));
    return f;
}

// a repeated along its singleton dimensions to dims.
Value expanded(FunctionCall& c, std::size_t k, const Dims& dims) {
    const Array& a = *c.args[k].array;
    // An argument already of the right size is handed over without a copy, which leaves c.args[k]
    // moved from. The caller must therefore have read all it needs from that argument before.
    if (a.dims() == dims) return std::move(c.args[k]);
    requireShapeable(a, c.argPos[k], c.name);
    const std::size_t n = checkedCount(dims, c.pos);
    c.budget.reserve(n, c.pos, c.name + "(...)");
    ArrayPtr out = sameKind(a, dims, c.pos);
    const Dims d = a.dims();
    // Output position i is split into subscripts over dims, while step grows by the sizes of a
    // itself. A singleton dimension adds nothing, so its element repeats. Expanding 1-by-3 to
    // 2-by-3, i = 3 is row 1, column 1, and reads element 1. No dimension is zero inside the loop,
    // as n would be 0.
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t from = 0, step = 1, rest = i;
        for (std::size_t j = 0; j < dims.size(); ++j) {
            const std::size_t s = rest % dims[j];
            rest /= dims[j];
            from += (sizeAt(d, j) == 1 ? 0 : s) * step;
            step *= sizeAt(d, j);
        }
        moveElement(a, from, *out, i);
    }
    return valueOf(std::move(out));
}

// bsxfun(F, A, B): F of A and B, each expanded along its singleton
// dimensions to their common size.
void fnBsxfun(FunctionCall& c) {
    const Array& f = functionArgument(c, 0);
    // The sizes are copied, not referenced, because expanded may move both arrays out of c.args
    // before the messages below use them.
    const Dims da = c.args[1].array->dims(), db = c.args[2].array->dims();
    Dims dims(std::max(da.size(), db.size()));
    for (std::size_t j = 0; j < dims.size(); ++j) {
        const std::size_t x = sizeAt(da, j), y = sizeAt(db, j);
        if (x != y && x != 1 && y != 1)
            refuse(c.pos, "bsxfun(F, A, B) needs each dimension of A and B to agree or be 1, not " + dimsText(da) +
                              " and " + dimsText(db));
        // A singleton yields to the other size, also when that is 0: 3-by-1 with 1-by-4 gives
        // 3-by-4, and 1 against 0 gives an empty dimension.
        dims[j] = x == 1 ? y : x;
    }
    std::vector<Value> args;
    args.push_back(expanded(c, 1, dims));
    args.push_back(expanded(c, 2, dims));
    // The function is called once, with both whole arrays, and not once per element. It must
    // therefore work element by element itself, and the size check below is what refuses one that
    // reduces its input.
    std::vector<Value> r = c.runtime.callFunction(f, std::move(args), 1, c.pos);
    if (r.empty() || !r[0].array) refuse(c.pos, "bsxfun(F, A, B)'s function gave no value");
    if (r[0].array->dims() != dims)
        refuse(c.pos, "bsxfun(F, A, B)'s function must give a result of the expanded size " + dimsText(dims) + ", not " +
                          dimsText(r[0].array->dims()));
    c.out.push_back(std::move(r[0]));
}

// Sums are kept in this width so that no intermediate total has to be clamped to the class.
__extension__ typedef __int128 Exact;

// Element i of an integer array, exactly, whatever long double holds.
Exact integerAt(const Array& a, std::size_t i) {
    Exact x = 0;
    withElementType(a.storedClassId(), [&](auto tag) {
        using T = decltype(tag);
        if constexpr (std::is_integral_v<T>) x = const_cast<Array&>(a).real<T>()[i];
    });
    return x;
}

// The subscripts of accumarray: each row of subs one position of the result.
struct Subscripts {
    std::size_t count = 0;    // rows
    std::size_t columns = 0;  // dimensions
    // One zero-based position in the result per subscript row, first dimension fastest.
    // subscriptsOf makes sure each lies inside dims, so fnAccumarray can index with it directly.
    std::vector<std::size_t> linear;
    Dims dims;
};

Subscripts subscriptsOf(FunctionCall& c) {
    const Array& s = plainArgument(c, 0);
    const Dims d = s.dims();
    if (d.size() != 2 || s.isComplex() || s.storedClassId() == hxCHAR_CLASS)
        refuse(c.argPos[0], "accumarray(SUBS, ...) takes a column, or a matrix of columns, of positive whole numbers");
    Subscripts r;
    // A 1-by-n SUBS is ambiguous, and the number of values decides. [1 2 2] with three values is
    // three subscripts of a column; with one value it is the single position (1, 2, 2).
    const bool row = d[0] == 1 && c.args[1].array->numberOfElements() == d[1] && d[1] != 1;
    r.count = row ? d[1] : d[0];  // a row of subscripts reads as a column
    r.columns = row ? 1 : d[1];
    const std::vector<double> x = toDoubles(s, false);
    std::vector<std::size_t> highest(std::max<std::size_t>(r.columns, 1), 0);
    for (double v : x) {
        // Written as !(v >= 1) so that NaN, for which every comparison is false, is refused too;
        // infinity fails the upper limit.
        if (!(v >= 1) || std::floor(v) != v || v > 0x1p53)
            refuse(c.argPos[0], "accumarray(SUBS, ...)'s subscripts must be positive whole numbers");
    }
    // The values lie column by column, so row i of column j is at i + j * count. This also fits a
    // row read as a column, where count is its length and j stays 0.
    for (std::size_t i = 0; i < r.count; ++i)
        for (std::size_t j = 0; j < r.columns; ++j)
            highest[j] = std::max(highest[j], static_cast<std::size_t>(x[i + j * r.count]));
    if (c.args.size() >= 3 && c.args[2].array->numberOfElements() != 0) {
        const Array& sz = plainArgument(c, 2);
        const std::vector<double> want = toDoubles(sz, false);
        // A single column of subscripts still needs two sizes, as the result is then N-by-1.
        const std::size_t n = std::max<std::size_t>(r.columns, 2);
        if (want.size() != n || (r.columns == 1 && want[1] != 1))
            refuse(c.argPos[2], r.columns == 1 ? "accumarray(SUBS, VALS, SZ) with a column of subscripts takes SZ as [N 1]"
                                               : "accumarray(SUBS, VALS, SZ)'s SZ must have one size per column of SUBS");
        for (std::size_t j = 0; j < n; ++j) {
            // No size may be below the largest subscript of its column; this keeps every linear
            // position within the result.
            if (!(want[j] >= 0) || std::floor(want[j]) != want[j] || want[j] > 0x1p53 ||
                (j < r.columns && want[j] < static_cast<double>(highest[j])))
                refuse(c.argPos[2], "accumarray(SUBS, VALS, SZ)'s SZ must be whole numbers, none below the largest subscript");
            r.dims.push_back(static_cast<std::size_t>(want[j]));
        }
    } else {
        // Without SZ each dimension is as long as its largest subscript. A single column gives
        // N-by-1, and no subscripts at all give 0-by-1 or 0-by-0.
        r.dims = highest;
        if (r.columns == 1) r.dims.push_back(1);
        if (r.count == 0) r.dims = Dims{0, r.columns > 1 ? std::size_t{0} : std::size_t{1}};
    }
    r.dims = normalDims(r.dims);
    // Called for its check alone, before positions are computed from these sizes; the count itself
    // is taken again in fnAccumarray.
    checkedCount(r.dims, c.pos);
    r.linear.resize(r.count);
    for (std::size_t i = 0; i < r.count; ++i) {
        std::size_t at = 0, step = 1;
        for (std::size_t j = 0; j < r.columns; ++j) {
            // Subscripts count from 1, positions from 0: (2, 3) in a 4-by-5 result gives 1 + 2 * 4
            // = 9. sizeAt covers dims that hold fewer entries than there are columns.
            at += (static_cast<std::size_t>(x[i + j * r.count]) - 1) * step;
            step *= sizeAt(r.dims, j);
        }
        r.linear[i] = at;
    }
    return r;
}

// accumarray(SUBS, VALS, SZ, FUN, FILLVAL): FUN (sum when absent or [])
// of the values of each subscript, in their order; FILLVAL (0) where none.
void fnAccumarray(FunctionCall& c) {
    const Subscripts s = subscriptsOf(c);
    const Array& vals = plainArgument(c, 1);
    const std::size_t nv = vals.numberOfElements();
    if (nv != 1 && nv != s.count)
        refuse(c.argPos[1], "accumarray(SUBS, VALS)'s VALS must be a scalar or have one value per subscript");
    if (vals.storedClassId() == hxCHAR_CLASS) refuse(c.argPos[1], "accumarray(...) takes numeric or logical values");
    // An empty fourth argument counts as absent, so a fill value can be given while the sum is
    // kept.
    const bool fun = c.args.size() >= 4 && c.args[3].array->numberOfElements() != 0;
    const Array* f = fun ? &functionArgument(c, 3) : nullptr;
    double fill = 0;
    if (c.args.size() == 5) {
        const Array& v = plainArgument(c, 4);
        if (v.numberOfElements() != 1 || v.isComplex()) refuse(c.argPos[4], "accumarray(...)'s FILLVAL must be a real scalar");
        fill = static_cast<double>(elementAt(v, 0, false));
    }
    const std::size_t n = checkedCount(s.dims, c.pos);
    c.budget.reserve(n, c.pos, "accumarray(...)");  // before anything of that size is made
    // Maps each output position to its index in groups, the largest size_t meaning that no value
    // has landed there yet. groups and where grow together: positions 2, 0, 2 give the groups {0,
    // 2} and {1}, with where holding 2 and 0.
    std::vector<std::size_t> groupOf(n, std::numeric_limits<std::size_t>::max());
    std::vector<std::vector<std::size_t>> groups;  // the values' positions, per output element in use
    std::vector<std::size_t> where;
    for (std::size_t i = 0; i < s.count; ++i) {
        // Taken by reference, so that assigning g below records the new group for later values of
        // the same position.
        std::size_t& g = groupOf[s.linear[i]];
        if (g == std::numeric_limits<std::size_t>::max()) {
            g = groups.size();
            groups.emplace_back();
            where.push_back(s.linear[i]);
        }
        // A scalar VALS is used again for every subscript, so accumarray([1; 1; 2], 1) counts them
        // and gives 2 and 1.
        groups[g].push_back(nv == 1 ? 0 : i);
    }
    Value out;
    if (!fun) {
        const hxClassID vc = vals.storedClassId();
        // Logical values are summed as doubles, because a total can exceed 1.
        const hxClassID cls = vc == hxLOGICAL_CLASS ? hxDOUBLE_CLASS : vc;
        out = newArray(cls, s.dims, vals.isComplex(), c);
        // Every element gets the fill value first, and the positions in use are overwritten
        // afterwards.
        for (std::size_t i = 0; i < n; ++i) storeAt(*out.array, i, false, fill);
        for (std::size_t g = 0; g < groups.size(); ++g) {
            if (isIntegerClass(cls)) {
                // Clamping at each step would change the answer: int8 values 100, 100, -100 sum to
                // 100 here, but would give 127 and then 27.
                Exact sum = 0;  // exact, then saturated once
                for (std::size_t k : groups[g]) sum += integerAt(vals, k);
                // Saturated once, at the end; 128 bits hold any sum of --max-elements int64s.
                withElementType(cls, [&](auto tag) {
                    using T = decltype(tag);
                    if constexpr (std::is_integral_v<T>) {
                        const Exact low = std::numeric_limits<T>::min(), high = std::numeric_limits<T>::max();
                        out.array->real<T>()[where[g]] = static_cast<T>(sum < low ? low : sum > high ? high : sum);
                    }
                });
                continue;
            }
            // Floating-point totals are kept in double and go to the class of the result only when
            // stored.
            double re = 0, im = 0;
            for (std::size_t k : groups[g]) {
                re += static_cast<double>(elementAt(vals, k, false));
                im += static_cast<double>(elementAt(vals, k, true));
            }
            storeAt(*out.array, where[g], false, re);
            if (vals.isComplex()) storeAt(*out.array, where[g], true, im);
        }
        c.out.push_back(std::move(out));
        return;
    }
    // The function runs once per group, in the order in which positions first appear in SUBS, and
    // not in the order of the result. This is visible when the function has side effects.
    for (std::size_t g = 0; g < groups.size(); ++g) {
        Value column = newArray(vals.storedClassId(), Dims{groups[g].size(), 1}, vals.isComplex(), c);
        for (std::size_t k = 0; k < groups[g].size(); ++k) {
            storeAt(*column.array, k, false, elementAt(vals, groups[g][k], false));
            if (vals.isComplex()) storeAt(*column.array, k, true, elementAt(vals, groups[g][k], true));
        }
        std::vector<Value> args;
        args.push_back(std::move(column));
        std::vector<Value> r = c.runtime.callFunction(*f, std::move(args), 1, c.pos);
        // This points into r, so it is good only until the end of the current round.
        const Array* a = r.empty() ? nullptr : r[0].array.get();
        if (a == nullptr || !isPlainArray(*a) || a->numberOfElements() != 1)
            refuse(c.pos, "accumarray(...)'s function must give a numeric, logical or char scalar for each subscript");
        // The class of the result is unknown until the first call returns, so the array is made
        // then. Later results must have the same class; a real one may follow a complex first
        // result, but not the reverse.
        if (!out.array) {
            out = newArray(a->storedClassId(), s.dims, a->isComplex(), c);
            for (std::size_t i = 0; i < n; ++i) storeAt(*out.array, i, false, fill);
        } else if (a->storedClassId() != out.array->storedClassId() || (a->isComplex() && !out.array->isComplex())) {
            refuse(c.pos, "accumarray(...)'s function must give one class, real or complex as its first result, "
                          "for every subscript");
        }
        storeAt(*out.array, where[g], false, elementAt(*a, 0, false));
        if (out.array->isComplex()) storeAt(*out.array, where[g], true, elementAt(*a, 0, true));
    }
    // Reached without an array only when there were no subscripts. The function was then never
    // called and gave no class, so the result is double and holds nothing but the fill value.
    if (!out.array) {
        out = newArray(hxDOUBLE_CLASS, s.dims, false, c);
        for (std::size_t i = 0; i < n; ++i) storeAt(*out.array, i, false, fill);
    }
    c.out.push_back(std::move(out));
}

// The optional arguments of accumarray are recognised by position and by count, which is why
// FILLVAL is looked for only when all five are given.
const FunctionEntry kArraysApplying[] = {
    {"bsxfun",     3, 3, 1, "a function and two arrays",                            fnBsxfun},
    {"accumarray", 2, 5, 1, "subscripts, values, a size, a function and a fill value", fnAccumarray},
};

}  // namespace

const FunctionTable kArrayApplyFunctions{kArraysApplying, sizeof kArraysApplying / sizeof kArraysApplying[0]};

}  // namespace hxshell
