// The operators, computed in double (or complex double) and stored in the
// class the class rules give: integers rounded and saturated, as the host
// does. Sizes agree, or one side is a scalar, or they expand as the host
// expands a row against a column.
#include <cfloat>
#include <cmath>
#include <complex>
#include <utility>

#include "values/classes.h"
#include "values/operations.h"
#include "values/structs.h"

namespace hxshell {

namespace {

using Complex = std::complex<double>;

// Spells an operator for messages; one without a case shows as "?".
const char* opText(Op op) {
    switch (op) {
        case Op::Plus: return "+";
        case Op::Minus: return "-";
        case Op::Times: return "*";
        case Op::Divide: return "/";
        case Op::LeftDivide: return "\\";
        case Op::Power: return "^";
        case Op::ElTimes: return ".*";
        case Op::ElDivide: return "./";
        case Op::ElLeftDivide: return ".\\";
        case Op::ElPower: return ".^";
        case Op::Eq: return "==";
        case Op::Ne: return "~=";
        case Op::Lt: return "<";
        case Op::Le: return "<=";
        case Op::Gt: return ">";
        case Op::Ge: return ">=";
        case Op::And: return "&";
        case Op::Or: return "|";
        case Op::Not: return "~";
        default: return "?";
    }
}

// Holds as long as the comparisons stand together in Op, with Eq first and Ge last.
bool isComparison(Op op) { return op >= Op::Eq && op <= Op::Ge; }
bool isLogicalOp(Op op) { return op == Op::And || op == Op::Or; }
bool isScalar(const Array& a) { return a.numberOfElements() == 1; }

// The size of a op b, expanding singleton dimensions.
Dims expandedDims(const Array& a, const Array& b, Pos pos, Op op) {
    const Dims& da = a.dims();
    const Dims& db = b.dims();
    if (da == db) return da;
    // A scalar takes the other side's size whatever it is, empty included: 1-by-1 with 0-by-3
    // gives 0-by-3.
    if (isScalar(a)) return db;
    if (isScalar(b)) return da;
    Dims r(std::max(da.size(), db.size()));
    for (std::size_t k = 0; k < r.size(); ++k) {
        // Dimensions past the end count as 1, so 2-by-3 with 2-by-1-by-5 gives 2-by-3-by-5.
        const std::size_t x = k < da.size() ? da[k] : 1;
        const std::size_t y = k < db.size() ? db[k] : 1;
        if (x != y && x != 1 && y != 1)
            refuse(pos, std::string("the sizes ") + dimsText(da) + " and " + dimsText(db) + " do not agree for " +
                            opText(op));
        // Not the larger of the two: 1 against 0 must give 0, so that a row expanded against an
        // empty column stays empty.
        r[k] = x == 1 ? y : x;
    }
    return r;
}

// Index into a of element i of an array of dims r that a expands to.
std::size_t sourceIndex(std::size_t i, const Dims& from, const Dims& r) {
    // Otherwise i is split into subscripts, first dimension fastest, and those along an extent of
    // 1 are dropped. For a 1-by-3 source in a 2-by-3 result, i = 5 has subscripts 1 and 2; the
    // first is dropped and the index is 2. No extent of r may be 0 here, which holds as callers
    // loop over the result's elements.
    if (from == r) return i;
    std::size_t out = 0;
    std::size_t stride = 1;
    for (std::size_t k = 0; k < r.size(); ++k) {
        const std::size_t sub = i % r[k];
        i /= r[k];
        const std::size_t extent = k < from.size() ? from[k] : 1;
        if (extent != 1) out += sub * stride;
        stride *= extent;
    }
    return out;
}

// Comparisons and logical operators give 1 or 0 as a double, which storeElement turns into a
// logical. Integer classes are computed here unrounded: 7 / 2 is 3.5, and becomes 4 when stored.
double realResult(Op op, double x, double y) {
    switch (op) {
        case Op::Plus: return x + y;
        case Op::Minus: return x - y;
        case Op::Times:
        case Op::ElTimes: return x * y;
        case Op::Divide:
        case Op::ElDivide: return x / y;
        case Op::LeftDivide:
        case Op::ElLeftDivide: return y / x;
        case Op::Power:
        case Op::ElPower: return std::pow(x, y);
        case Op::Eq: return x == y;
        case Op::Ne: return x != y;
        case Op::Lt: return x < y;
        case Op::Le: return x <= y;
        case Op::Gt: return x > y;
        case Op::Ge: return x >= y;
        case Op::And: return x != 0 && y != 0;
        case Op::Or: return x != 0 || y != 0;
        default: return 0;
    }
}

// And and Or have no case because binaryOperator refuses complex operands for them before it
// computes.
Complex complexResult(Op op, Complex x, Complex y) {
    switch (op) {
        case Op::Plus: return x + y;
        case Op::Minus: return x - y;
        case Op::Times:
        case Op::ElTimes: return x * y;
        case Op::Divide:
        case Op::ElDivide: return x / y;
        case Op::LeftDivide:
        case Op::ElLeftDivide: return y / x;
        case Op::Power:
        case Op::ElPower:
            // The bound on the exponent also bounds the loop, and keeps infinite exponents, which
            // equal their own floor, out of it.
            if (y.imag() == 0 && y.real() == std::floor(y.real()) && std::fabs(y.real()) <= 64) {
                // Whole powers by multiplication, so (1i)^2 is exactly -1.
                Complex r = 1;
                for (int k = 0; k < std::fabs(y.real()); ++k) r *= x;
                // The loop runs on the exponent's absolute value, so a negative power is the
                // reciprocal; power 0 runs no step and gives 1.
                return y.real() < 0 ? 1.0 / r : r;
            }
            return std::pow(x, y);
        case Op::Eq: return x == y;
        case Op::Ne: return x != y;
        // The host orders complex values by their real parts here.
        case Op::Lt: return x.real() < y.real();
        case Op::Le: return x.real() <= y.real();
        case Op::Gt: return x.real() > y.real();
        case Op::Ge: return x.real() >= y.real();
        default: return 0;
    }
}

// Called before values are tested against 0, a test NaN would pass as true.
void refuseNaN(const std::vector<double>& v, Pos pos) {
    for (double x : v)
        if (std::isnan(x)) refuse(pos, "NaN's cannot be converted to logicals");
}

// The count is checked and reserved before the array is made, so a result over the budget is
// refused without being allocated. complex is ignored for logical results.
Value makeResult(hxClassID cls, const Dims& dims, bool complex, Pos pos, Budget& budget, const char* what) {
    budget.reserve(checkedCount(dims, pos), pos, std::string("the result of ") + what);
    if (cls == hxLOGICAL_CLASS) return valueOf(newLogical(dims, pos));
    return valueOf(newNumeric(cls, dims, complex, pos));
}

// NaN differs from 0 and counts as nonzero, so a NaN imaginary part keeps a result complex; -0
// counts as zero.
bool anyNonzero(const std::vector<double>& v) {
    for (double x : v)
        if (x != 0) return true;
    return false;
}

}  // namespace

// An empty array is refused too, as it does not have exactly one element. A complex scalar is true
// when either part is nonzero, so 2i is true.
bool truthOf(const Value& v, Pos pos, const char* op) {
    const Array& a = *std::as_const(v.array);
    if (!isPlainArray(a) || a.numberOfElements() != 1)
        refuse(pos, std::string("the operands of ") + op + " must be scalars that are true or false, not " +
                        dimsText(a.dims()) + " " + a.className());
    const double x = toDoubles(a, false)[0];
    if (std::isnan(x)) refuse(pos, "NaN's cannot be converted to logicals");
    return x != 0 || (a.isComplex() && toDoubles(a, true)[0] != 0);
}

Value unaryOperator(Op op, Value v, Pos pos, Budget& budget) {
    const Array& a = *std::as_const(v.array);
    if (!isPlainArray(a))
        refuse(pos, std::string(opText(op)) + " takes numeric, logical or char values, not " + a.className());
    std::vector<double> re = toDoubles(a, false);
    if (op == Op::Not) {
        if (a.isComplex()) refuse(pos, "~ takes real values, not complex ones");
        refuseNaN(re, pos);
        Value out = makeResult(hxLOGICAL_CLASS, a.dims(), false, pos, budget, "~");
        for (std::size_t i = 0; i < re.size(); ++i) out.array->real<hxLogical>()[i] = re[i] == 0 ? 1 : 0;
        return out;
    }
    const hxClassID c = a.storedClassId();
    // Signs need a class that can hold them: minus true is -1 as a double, but would be stored as
    // 1 in a logical array. Likewise +'a' gives the number 97.
    const hxClassID cls = (c == hxLOGICAL_CLASS || c == hxCHAR_CLASS) ? hxDOUBLE_CLASS : c;
    Value out = makeResult(cls, a.dims(), a.isComplex(), pos, budget, opText(op));
    std::vector<double> im = toDoubles(a, true);
    // Operators other than Not and Minus store the values unchanged, which is what unary plus
    // needs. Negation saturates on storing: int8 -128 becomes 128, then 127, and a uint8 5 becomes
    // 0.
    if (op == Op::Minus) {
        for (double& x : re) x = -x;
        for (double& x : im) x = -x;
    }
    // im is all zeros for a real operand, and storeBlocks then leaves it out.
    storeBlocks(*out.array, re, &im);
    return out;
}

// Class, scalar rule and sizes are settled first, so most refusals come before an element is read.
// The result is then computed in double vectors, and its array is made last, once it is known
// whether it has to be complex.
Value binaryOperator(Op op, Value va, Value vb, Pos pos, Budget& budget) {
    const Array& a = *std::as_const(va.array);
    const Array& b = *std::as_const(vb.array);
    const char* text = opText(op);
    // Comparisons and logical operators give logical for all operand classes. They skip
    // arithmeticClass, so an int8 can be compared with an int16 though the two cannot be added.
    hxClassID cls = hxLOGICAL_CLASS;
    if (isComparison(op) || isLogicalOp(op)) {
        for (const Array* x : {&a, &b})
            if (!isPlainArray(*x))
                refuse(pos, std::string(text) + " takes numeric, logical or char values, not " + x->className());
    } else {
        cls = arithmeticClass(a, b, pos, text);
    }
    if ((op == Op::Times || op == Op::Divide || op == Op::LeftDivide || op == Op::Power)) {
        const bool ok = op == Op::Times   ? isScalar(a) || isScalar(b)
                        : op == Op::Divide ? isScalar(b)
                        : op == Op::LeftDivide ? isScalar(a)
                                               : isScalar(a) && isScalar(b);
        if (!ok) {
            const char* hint = op == Op::Times ? "; use .* for elementwise products"
                               : op == Op::Power ? "; use .^ for elementwise powers"
                                                 : "; use ./ or .\\ for elementwise quotients";
            refuse(pos, std::string(text) + " needs " + (op == Op::Power ? "both sides" : "one side") +
                            " to be a scalar here, not " + dimsText(a.dims()) + " and " + dimsText(b.dims()) +
                            " (hxhost does matrix algebra on full numeric matrices alone)" + hint);
        }
    }
    const Dims dims = expandedDims(a, b, pos, op);
    const std::vector<double> ar = toDoubles(a, false);
    const std::vector<double> br = toDoubles(b, false);
    // A real operand reads as zeros here, so a complex one can be combined with it without a
    // special case.
    const std::vector<double> ai = toDoubles(a, true);
    const std::vector<double> bi = toDoubles(b, true);
    if (isLogicalOp(op)) {
        if (a.isComplex() || b.isComplex()) refuse(pos, std::string(text) + " takes real values, not complex ones");
        refuseNaN(ar, pos);
        refuseNaN(br, pos);
    }
    const std::size_t n = checkedCount(dims, pos);
    const Dims da = a.dims();
    const Dims db = b.dims();
    // One complex operand makes the whole computation complex. For powers, real operands can call
    // for it too, as std::pow on doubles gives NaN for a negative base with a fractional exponent.
    bool complex = a.isComplex() || b.isComplex();
    if (!complex && (op == Op::Power || op == Op::ElPower)) {
        // A negative base to a fractional power has a complex value.
        for (std::size_t i = 0; i < n && !complex; ++i) {
            const double x = ar[sourceIndex(i, da, dims)];
            const double y = br[sourceIndex(i, db, dims)];
            // -8 to the power 0.5 turns the whole result complex, -8 to the power 2 does not.
            // isfinite matters for NaN, which differs from its own floor and would otherwise pass
            // as fractional.
            complex = x < 0 && std::floor(y) != y && std::isfinite(y);
        }
    }
    // im stays empty for a real computation and must not be indexed then.
    std::vector<double> re(n), im(complex ? n : 0);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t ia = sourceIndex(i, da, dims);
        const std::size_t ib = sourceIndex(i, db, dims);
        if (complex) {
            const Complex z = complexResult(op, Complex(ar[ia], ai[ia]), Complex(br[ib], bi[ib]));
            re[i] = z.real();
            im[i] = z.imag();
        } else {
            re[i] = realResult(op, ar[ia], br[ib]);
        }
    }
    // As the host does, a result whose imaginary parts are all zero is real.
    if (complex && (cls == hxLOGICAL_CLASS || !anyNonzero(im))) complex = false;
    // complex may have been cleared just above, so the array's kind follows the values: 1i * 1i
    // gives a real -1.
    Value out = makeResult(cls, dims, complex, pos, budget, text);
    storeBlocks(*out.array, re, complex ? &im : nullptr);
    return out;
}

// Cells move their entries, plain arrays their elements; both swap rows and columns in
// column-major order.
Value transposeOf(Value v, bool conjugate, Pos pos, Budget& budget) {
    const Array& a = *std::as_const(v.array);
    const Dims& d = a.dims();
    if (d.size() != 2) refuse(pos, "a transpose needs a 2-D array, not " + dimsText(d));
    if (a.isSparse()) refuse(pos, "hxhost cannot transpose a sparse array");
    if (!isPlainArray(a) && a.storedClassId() != hxCELL_CLASS)
        refuse(pos, "hxhost cannot transpose a " + a.className());
    const std::size_t rows = d[0];
    const std::size_t cols = d[1];
    budget.reserve(a.numberOfElements(), pos, "the transpose");
    if (a.storedClassId() == hxCELL_CLASS) {
        ArrayPtr out = newCell(Dims{cols, rows}, pos);
        // Entries are passed on through share(), and one never set stays unset. conjugate does not
        // reach into a cell: complex entries keep their sign.
        for (std::size_t r = 0; r < rows; ++r)
            for (std::size_t c = 0; c < cols; ++c)
                if (const Array* e = a.cellEntry(r + c * rows)) out->setCell(c + r * cols, e->share());
        return valueOf(std::move(out));
    }
    Value out;
    const hxClassID c = a.storedClassId();
    if (c == hxLOGICAL_CLASS)
        out.array = newLogical(Dims{cols, rows}, pos);
    else if (c == hxCHAR_CLASS)
        out.array = newChars(Dims{cols, rows}, std::string(a.numberOfElements(), ' '), pos);
    else
        out.array = newNumeric(c, Dims{cols, rows}, a.isComplex(), pos);
    // Literals have to travel with their elements, as copyElement looks them up by element index
    // when the transposed value is later converted to an integer class.
    const bool exact = !v.exactReal.empty() || !v.exactImag.empty();
    if (exact) {
        out.exactReal.resize(a.numberOfElements());
        out.exactImag.resize(a.numberOfElements());
    }
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t k = 0; k < cols; ++k) {
            // In a 2-by-3 array the element in row 0, column 1 moves from index 2 to index 1 of
            // the 3-by-2 result.
            const std::size_t from = r + k * rows;
            const std::size_t to = k + r * cols;
            // Source and result have the same class, so 64-bit integers pass through unrounded.
            copyElement(v, from, *out.array, to);
            if (exact && !v.exactReal.empty()) out.exactReal[to] = v.exactReal[from];
            if (exact && !v.exactImag.empty()) out.exactImag[to] = v.exactImag[from];
        }
    // Runs after the copy, on the result's own imaginary block. The imaginary literals are dropped
    // because they still have the sign from before; kept, they would override the negated values
    // in a later conversion to an integer class.
    if (conjugate && a.isComplex()) {
        std::vector<double> im = toDoubles(*out.array, true);
        for (std::size_t i = 0; i < im.size(); ++i) storeElement(*out.array, i, true, -im[i]);
        out.exactImag.clear();
    }
    return out;
}

}  // namespace hxshell
