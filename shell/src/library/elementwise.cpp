// Operands of the elementwise families, expanded to one size the way the
// host's implicit expansion does (each size equal or 1), and their results.
#include "library/elementwise.h"

#include <cmath>

#include "library/reductions.h"
#include "values/classes.h"

namespace hxshell {

namespace {

// v (of size from) repeated along every dimension where from is 1 and to is not.
std::vector<double> expanded(const std::vector<double>& v, const Dims& from, const Dims& to, std::size_t n) {
    // A one-element v stays one element long whatever n is, because at() reads it as the value for
    // every index. An empty v comes back empty.
    if (v.size() <= 1 || from == to) return v;
    std::vector<double> out(n);
    // The subscripts of out element i, first dimension fastest, to match column-major storage.
    std::vector<std::size_t> sub(to.size(), 0);
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t src = 0, stride = 1;
        for (std::size_t d = 0; d < to.size(); ++d) {
            const std::size_t len = d < from.size() ? from[d] : 1;
            // A dimension of length 1 adds nothing to src, so its one slice is read again for each
            // sub[d]. With from 1x3 and to 2x3, subscripts (1, 2) give src = 2 and i = 5 reads
            // v[2].
            if (len != 1) src += sub[d] * stride;
            stride *= len;
        }
        out[i] = v[src];
        // Steps sub like an odometer: a dimension that reaches its end returns to 0 and carries
        // into the next.
        for (std::size_t d = 0; d < to.size() && ++sub[d] == to[d]; ++d) sub[d] = 0;
    }
    return out;
}

}  // namespace

// Three passes: classes and complexity, then the common size, then the values. Every refusal for
// class or size thus comes before an operand is converted to doubles.
Operands floatOperands(FunctionCall& call, std::size_t first, std::size_t count, bool takeComplex,
                       bool takeIntegers) {
    Operands ops;
    bool anySingle = false;
    hxClassID integer = hxUNKNOWN_CLASS;
    for (std::size_t k = first; k < first + count; ++k) {
        const Array& a = plainArgument(call, k);
        const hxClassID c = a.storedClassId();
        if (isIntegerClass(c)) {
            if (!takeIntegers)
                refuse(call.argPos[k], call.name + "(...) takes double or single values, not " + classNameOf(c));
            if (integer != hxUNKNOWN_CLASS && integer != c)
                refuse(call.pos, call.name + "(...) takes integers of one class, not " + classNameOf(integer) +
                                     " and " + classNameOf(c));
            integer = c;
        }
        if (a.isComplex() && !takeComplex)
            refuse(call.argPos[k], call.name + "(...) takes real values, not complex ones");
        anySingle = anySingle || c == hxSINGLE_CLASS;
        ops.complex = ops.complex || a.isComplex();
    }
    // An integer class wins over single, and single over double; logical and char operands leave
    // the result double.
    ops.cls = integer != hxUNKNOWN_CLASS ? integer : anySingle ? hxSINGLE_CLASS : hxDOUBLE_CLASS;
    // The result's size: each dimension the operands' common one, or the
    // one that is not 1; any operand's 0 wins over 1.
    for (std::size_t k = first; k < first + count; ++k) {
        const Dims d = call.args[k].array->dims();
        if (k == first) {
            ops.dims = d;
            continue;
        }
        // ops.dims holds the size agreed so far; the shorter size counts as padded with trailing
        // 1s. 1x3 with 2x1 gives 2x3, while 2x3 with 4x3 is refused.
        Dims r(std::max(d.size(), ops.dims.size()), 1);
        for (std::size_t i = 0; i < r.size(); ++i) {
            const std::size_t x = i < ops.dims.size() ? ops.dims[i] : 1, y = i < d.size() ? d[i] : 1;
            if (x != y && x != 1 && y != 1)
                refuse(call.pos, call.name + "(...) needs arrays of compatible sizes, not " + dimsText(ops.dims) +
                                     " and " + dimsText(d));
            r[i] = x == 1 ? y : x;
        }
        ops.dims = normalDims(r);
    }
    ops.count = checkedCount(ops.dims, call.pos);
    // Counted before the expanded copies are allocated, and for one result only: a function with a
    // second output reserves that itself, as fnLog2Parts does.
    call.budget.reserve(ops.count, call.pos, call.name + "(...)");
    for (std::size_t k = first; k < first + count; ++k) {
        const Array& a = *call.args[k].array;
        ops.re.push_back(expanded(toDoubles(a, false), a.dims(), ops.dims, ops.count));
        // A real operand gets zeros as long as its re, so callers can index im in the same way
        // without asking which operand was complex.
        ops.im.push_back(a.isComplex() ? expanded(toDoubles(a, true), a.dims(), ops.dims, ops.count)
                                       : std::vector<double>(ops.re.back().size(), 0.0));
    }
    return ops;
}

Value floatResult(FunctionCall& call, hxClassID cls, const Dims& dims, const std::vector<double>& re,
                  const std::vector<double>* im) {
    // -0 counts as zero here and NaN does not, so a NaN imaginary part keeps the result complex.
    bool complex = false;
    if (im != nullptr)
        for (double y : *im) complex = complex || y != 0;
    Value out = valueOf(newNumeric(cls, dims, complex, call.pos));
    storeBlocks(*out.array, re, complex ? im : nullptr);
    return out;
}

double wholeScalar(FunctionCall& call, std::size_t k, double low, const char* what) {
    const Array& a = *call.args[k].array;
    // Whatever is not one real, non-char element becomes NaN, so a single refusal below covers it.
    const double x = isPlainArray(a) && a.numberOfElements() == 1 && !a.isComplex() && a.storedClassId() != hxCHAR_CLASS
                         ? toDoubles(a, false)[0]
                         : NAN;
    // Written as !(x >= low) because NaN fails every comparison; x < low would let it by. Inf
    // equals its own floor and is accepted.
    if (!(x >= low) || std::floor(x) != x)
        refuse(call.argPos[k], call.name + "(...)'s " + what + " must be a whole number, " + numberText(low) +
                                   " or more");
    return x;
}

}  // namespace hxshell
