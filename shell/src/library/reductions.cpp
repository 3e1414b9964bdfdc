// The functions of one family, reductions: one constant table binding each
// name to its function, the shared walking along a dimension, and the
// reductions that add, multiply, test and difference (sum, prod, cumsum,
// cumprod, any, all, nnz, diff). Ordering ones are in reductions_order.cpp.
#include "library/reductions.h"

#include <cmath>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "values/classes.h"

namespace hxshell {

namespace {

// Nothing here checks the type, so T has to be the block's own element type; elementAt makes sure
// of that by taking T from withElementType.
template <class T>
Wide read(const void* block, std::size_t i) {
    return static_cast<Wide>(static_cast<const T*>(block)[i]);
}

template <class T>
void write(void* block, std::size_t i, Wide x) {
    if constexpr (std::is_floating_point_v<T>) {
        static_cast<T*>(block)[i] = static_cast<T>(x);
    } else {
        constexpr Wide kLow = static_cast<Wide>(std::numeric_limits<T>::min());
        constexpr Wide kHigh = static_cast<Wide>(std::numeric_limits<T>::max());
        // NaN has to go first: it fails both range tests below and would reach the integer cast,
        // which is undefined for it.
        const Wide r = std::isnan(x) ? 0 : std::round(x);  // halves away from zero
        // The tests include the limits, so the cast sees only values strictly inside the range.
        // For int8, 127.5 rounds to 128 and gives 127. Where long double has 53 bits, int64's
        // kHigh itself rounds up to 2^63, and >= still keeps that value from the cast.
        static_cast<T*>(block)[i] = r <= kLow ? std::numeric_limits<T>::min()
                                    : r >= kHigh ? std::numeric_limits<T>::max()
                                                 : static_cast<T>(r);
    }
}

// Integers add up and multiply exactly in 128 bits, whatever long double
// holds (under valgrind's emulation it holds only a double's 53 bits).
__extension__ typedef __int128 Exact;
// Past every class's range, and far from where 128 bits overflow: a result
// this large only saturates.
constexpr Exact kBeyond = Exact{1} << 100;

// Keeps a running total within 2^100 either way, so adding one more 64-bit element cannot
// overflow. A clamped sum stays right after saturation, since it would take about 2^37 int64
// elements of the other sign to bring it back into range.
Exact clampBeyond(Exact x) { return x > kBeyond ? kBeyond : x < -kBeyond ? -kBeyond : x; }

Exact integerAt(const Array& a, std::size_t i) {
    Exact x = 0;
    const void* block = const_cast<Array&>(a).realData();
    if (block != nullptr)
        withElementType(a.storedClassId(), [&](auto tag) {
            using T = decltype(tag);
            // The lambda is compiled for every element type, so floating-point ones need this
            // test; they leave x at 0. fnSumProd calls this for integer classes alone.
            if constexpr (std::is_integral_v<T>) x = static_cast<const T*>(block)[i];
        });
    return x;
}

Exact accumulate(Exact acc, Exact x, bool product) {
    if (!product) return clampBeyond(acc + x);
    Exact p = 0;
    // A clamped 2^100 times a 64-bit element can pass 128 bits. Overflow means neither factor is
    // zero, so their signs alone decide which bound stands in. A later zero still brings the
    // product to exactly 0, and a later negative still flips its sign.
    if (__builtin_mul_overflow(acc, x, &p)) return (acc < 0) != (x < 0) ? -kBeyond : kBeyond;
    return clampBeyond(p);
}

// Saturates just the stored copy, and the caller's total stays exact. So cumsum of int8 [100 100
// -100] runs through 100, 200, 100 and stores 100, 127, 100.
void storeExact(Array& a, std::size_t i, Exact x) {
    withElementType(a.storedClassId(), [&](auto tag) {
        using T = decltype(tag);
        if constexpr (std::is_integral_v<T>) {
            const Exact low = std::numeric_limits<T>::min(), high = std::numeric_limits<T>::max();
            static_cast<T*>(a.realData())[i] = static_cast<T>(x < low ? low : x > high ? high : x);
        }
    });
}

// The class of sum, prod and diff: integers and single keep theirs;
// logical and char give double.
hxClassID arithmeticResult(const Array& a, FunctionCall& call) {
    const hxClassID c = a.storedClassId();
    // The exact path keeps one integer total and has no imaginary one, so complex integers must be
    // turned away before any work starts.
    if (isIntegerClass(c) && a.isComplex())
        refuse(call.pos, call.name + "(...) of complex integers is not supported in hxhost");
    return isIntegerClass(c) || c == hxSINGLE_CLASS ? c : hxDOUBLE_CLASS;
}

// An array made with its difference along a dimension past this would
// carry that many sizes.
constexpr std::size_t kMostDims = 32;

// Where a reduction runs: along the dimension asked for, the default one,
// or (with 'all') every element at once; dims is the result's.
struct Reduction {
    Along along;
    Dims dims;
};

// Settles both the walk over the input and the size of the result. For a reduction, the run number
// is also the linear index of its result element, which the callers rely on when they store at
// run. A 2-by-3 array along dimension 0 has three runs of length 2 and a 1-by-3 result.
Reduction reductionOf(FunctionCall& call, const Array& a, bool running) {
    const Dims d = a.dims();
    const std::size_t n = a.numberOfElements();
    // Text is handled before dimArgument, which accepts no char. With 'all' the whole array
    // becomes a single run of n elements at stride 1.
    if (call.args.size() >= 2 && std::as_const(call.args[1].array)->storedClassId() == hxCHAR_CLASS) {
        if (running || optionText(*std::as_const(call.args[1].array)) != "all")
            refuse(call.argPos[1], call.name + "(...) takes a dimension here" + (running ? "" : ", or 'all'"));
        return {Along{1, n, 1, 1}, running ? d : Dims{1, 1}};
    }
    // One run of length 0 makes the caller store its starting value: 0 for sum, 1 for prod, false
    // for any, true for all. Without this case a 0-by-0 array would have no runs and a 1-by-0
    // result.
    if (call.args.size() < 2 && d == Dims{0, 0} && !running)
        return {Along{1, 0, 1, 1}, Dims{1, 1}};  // sum([]) is 0, as the host gives it
    const std::size_t dim = call.args.size() >= 2 ? dimArgument(call, 1) : defaultDim(d);
    return {alongOf(d, dim), running ? d : withLength(d, dim, 1)};
}

// sum, prod, cumsum and cumprod. Integers add up exactly and saturate once,
// at the end of each run (or at each running result); floating point adds in
// double, in the host's order, single rounded to single at the end.
void fnSumProd(FunctionCall& call) {
    const bool product = call.name == "prod" || call.name == "cumprod";
    // Only the first letter tells running from reducing, so a name bound to this function in the
    // table must begin with c exactly when it is cumulative.
    const bool running = call.name[0] == 'c';
    const Array& a = plainArgument(call, 0);
    const hxClassID cls = arithmeticResult(a, call);
    const Reduction r = reductionOf(call, a, running);
    Value out = newArray(cls, r.dims, a.isComplex(), call);
    const bool integer = isIntegerClass(cls);
    for (std::size_t run = 0; run < r.along.runs(); ++run) {
        Exact exact = product ? 1 : 0;
        double re = product ? 1 : 0, im = 0;
        for (std::size_t k = 0; k < r.along.length; ++k) {
            const std::size_t i = r.along.at(run, k);
            const double x = static_cast<double>(elementAt(a, i, false));
            const double y = a.isComplex() ? static_cast<double>(elementAt(a, i, true)) : 0;
            if (integer) {
                // The element is read again as an integer, because x went through a double and
                // would lose the last digit of an int64 such as 2^53 + 1.
                exact = accumulate(exact, integerAt(a, i), product);
            } else if (product) {
                const double p = re * x - im * y;
                im = re * y + im * x;
                re = p;
            } else {
                re += x;
                im += y;
            }
            if (running && integer) {
                storeExact(*out.array, i, exact);
            } else if (running) {
                // A running result has the input's size, so i serves both arrays. For single,
                // rounding happens in the stored copy while re and im go on in double, so it does
                // not build up along the run.
                storeAt(*out.array, i, false, re);
                if (a.isComplex()) storeAt(*out.array, i, true, im);
            }
        }
        // Reached even when the run is empty, so sum of a 0-by-3 array gives three zeros and prod
        // three ones.
        if (!running && integer) {
            storeExact(*out.array, run, exact);
        } else if (!running) {
            storeAt(*out.array, run, false, re);
            if (a.isComplex()) storeAt(*out.array, run, true, im);
        }
    }
    call.out.push_back(std::move(out));
}

// NaN differs from 0 and so counts as nonzero here; fnAnyAll filters it out for any itself.
bool isNonzero(const Array& a, std::size_t i) {
    return elementAt(a, i, false) != 0 || (a.isComplex() && elementAt(a, i, true) != 0);
}

// any ignores NaN; all counts it as nonzero, as the host does.
void fnAnyAll(FunctionCall& call) {
    const bool any = call.name == "any";
    const Array& a = plainArgument(call, 0);
    const Reduction r = reductionOf(call, a, false);
    Value out = newArray(hxLOGICAL_CLASS, r.dims, false, call);
    for (std::size_t run = 0; run < r.along.runs(); ++run) {
        // The result starts at the answer for an empty run, false for any and true for all, and
        // the loop stops at the first element that flips it.
        bool result = !any;
        for (std::size_t k = 0; k < r.along.length && result == !any; ++k) {
            const std::size_t i = r.along.at(run, k);
            // A NaN in either part marks the whole element, so any skips NaN + 1i although its
            // imaginary part is nonzero.
            const bool nan = std::isnan(elementAt(a, i, false)) || (a.isComplex() && std::isnan(elementAt(a, i, true)));
            if (any ? isNonzero(a, i) && !nan : !isNonzero(a, i)) result = any;
        }
        out.array->real<hxLogical>()[run] = result ? 1 : 0;
    }
    call.out.push_back(std::move(out));
}

void fnNnz(FunctionCall& call) {
    const Array& a = *std::as_const(call.args[0].array);
    if (!isPlainArray(a) && !(a.isSparse() && a.classId() != hxCHAR_CLASS))
        refuse(call.argPos[0], "nnz(...) takes a numeric, logical or char array, not " + excerpt(a.className()));
    std::size_t count = 0;
    // Walks the stored elements, which lets sparse input through the same loop. Each one is still
    // tested, so a stored zero is not counted.
    for (std::size_t i = 0; i < a.storedCount(); ++i) count += isNonzero(a, i) ? 1u : 0u;
    call.out.push_back(scalarValue(static_cast<double>(count), hxDOUBLE_CLASS, call));
}

// diff(X, N, DIM): N differences in turn along DIM, each saturating in an
// integer class as its subtraction does.
void fnDiff(FunctionCall& call) {
    const Array& a = plainArgument(call, 0);
    const hxClassID cls = arithmeticResult(a, call);
    std::size_t times = 1;
    if (call.args.size() >= 2) {
        const Array& n = *std::as_const(call.args[1].array);
        // Anything but a single plain element becomes -1, which the next test refuses. Writing
        // that test as !(x >= 0) catches NaN too, and the 1e15 bound keeps the cast to size_t in
        // range.
        const double x = isPlainArray(n) && n.numberOfElements() == 1 ? static_cast<double>(elementAt(n, 0, false)) : -1;
        if (!(x >= 0) || std::floor(x) != x || x > 1e15)
            refuse(call.argPos[1], "diff(X, N)'s N must be a whole number, 0 or more");
        times = static_cast<std::size_t>(x);
    }
    Dims dims = a.dims();
    const std::size_t dim = call.args.size() == 3 ? dimArgument(call, 2) : defaultDim(dims);
    if (dim >= kMostDims) refuse(call.argPos[2], "diff(...)'s dimension is past the " + std::to_string(kMostDims) + " hxhost makes");
    const std::size_t length = dim < dims.size() ? dims[dim] : 1;
    // Applies when no dimension was given and the array is not a vector, such as a 2-by-3 array
    // with N = 2. In a vector the element count equals the length, so it passes and may shrink to
    // empty.
    if (call.args.size() < 3 && times >= length && length > 1 && checkedCount(dims, call.pos) != length)
        refuse(call.pos, "diff(X, N) with N past the length of a matrix's first dimension is not supported in "
                         "hxhost; give the dimension, diff(X, N, DIM)");
    // The input is first copied into the result's class, so logical and char are subtracted as
    // doubles. With N = 0 this copy is the answer.
    Value current = newArray(cls, dims, a.isComplex(), call);
    for (std::size_t i = 0; i < a.numberOfElements(); ++i) {
        storeAt(*current.array, i, false, elementAt(a, i, false));
        if (a.isComplex()) storeAt(*current.array, i, true, elementAt(a, i, true));
    }
    // Each step shortens the dimension by one and the loop stops once it is empty, so a huge N
    // costs no more steps than the length. For [1 4 9 16], one step gives 3 5 7 and two give 2 2.
    for (std::size_t step = 0; step < times && dims.size() > dim && dims[dim] > 0; ++step) {
        const Along in = alongOf(dims, dim);
        dims = withLength(dims, dim, in.length - 1);
        Value next = newArray(cls, dims, a.isComplex(), call);
        // Input and output need separate walks because their lengths differ. In a 2-by-3 array
        // along dimension 0, run 2 starts at element 4 of the input but at element 2 of the
        // output.
        const Along out = alongOf(dims, dim);
        for (std::size_t run = 0; run < in.runs(); ++run)
            for (std::size_t k = 0; k + 1 < in.length; ++k)
                for (bool imaginary : {false, true}) {
                    if (imaginary && !a.isComplex()) continue;
                    // Later steps read the saturated values, not exact ones: uint8 [5 3 4] gives 0
                    // 1, and the second difference is then 1, not 3.
                    const Wide d = elementAt(*current.array, in.at(run, k + 1), imaginary) -
                                   elementAt(*current.array, in.at(run, k), imaginary);
                    storeAt(*next.array, out.at(run, k), imaginary, d);
                }
        current = std::move(next);
    }
    if (times > 0 && dims.size() <= dim) current = newArray(cls, withLength(dims, dim, 0), a.isComplex(), call);
    call.out.push_back(std::move(current));
}

// The functions read call.args[0] without checking that it exists, so the argument counts here
// must match what each one handles. Those shared by several names compare call.name with these
// spellings, so renaming a row means changing its function as well.
const FunctionEntry kReductions[] = {
    {"sum",     1, 2, 1, "an array and a dimension or 'all'",             fnSumProd},
    {"prod",    1, 2, 1, "an array and a dimension or 'all'",             fnSumProd},
    {"cumsum",  1, 2, 1, "an array and a dimension",                      fnSumProd},
    {"cumprod", 1, 2, 1, "an array and a dimension",                      fnSumProd},
    {"min",     1, 3, 2, "an array, or two, or an array, [] and a dimension", fnMinMax},
    {"max",     1, 3, 2, "an array, or two, or an array, [] and a dimension", fnMinMax},
    {"any",     1, 2, 1, "an array and a dimension or 'all'",             fnAnyAll},
    {"all",     1, 2, 1, "an array and a dimension or 'all'",             fnAnyAll},
    {"nnz",     1, 1, 1, "one argument",                                  fnNnz},
    {"find",    1, 3, 3, "an array, a count and 'first' or 'last'",       fnFind},
    {"sort",    1, 3, 2, "an array, a dimension and 'ascend' or 'descend'", fnSort},
    {"unique",  1, 3, 3, "an array, 'rows' and 'sorted' or 'stable'",     fnUnique},
    {"diff",    1, 3, 1, "an array, an order and a dimension",            fnDiff},
};

}  // namespace

const FunctionTable kReductionFunctions{kReductions, sizeof kReductions / sizeof kReductions[0]};

// Sizes below dim multiply into the stride, sizes above it into outer. For 2-by-3-by-4 along
// dimension 1, that is stride 2, length 3 and 8 runs, and element 1 of run 3 is at 1 + 2 + 6 = 9.
// A dim past the last has length 1. A zero size below dim makes inner 0, so at() must not be
// called unless runs() is above 0.
Along alongOf(const Dims& dims, std::size_t dim) {
    Along a{1, dim < dims.size() ? dims[dim] : 1, 1, 1};
    for (std::size_t k = 0; k < dims.size(); ++k) {
        if (k < dim) a.stride *= dims[k];
        if (k > dim) a.outer *= dims[k];
    }
    a.inner = a.stride;
    return a;
}

// A 1-by-5 array gives 1 and a 0-by-0 array gives 0, since an empty dimension also differs from 1.
// A scalar falls through to 0.
std::size_t defaultDim(const Dims& dims) {
    for (std::size_t k = 0; k < dims.size(); ++k)
        if (dims[k] != 1) return k;
    return 0;
}

std::size_t dimArgument(FunctionCall& call, std::size_t k) {
    const Array& a = *std::as_const(call.args[k].array);
    // Unsuitable arguments become 0, so the single test below refuses them together with
    // fractions, negatives and NaN.
    const double x = isPlainArray(a) && a.numberOfElements() == 1 && !a.isComplex() && a.storedClassId() != hxCHAR_CLASS
                         ? static_cast<double>(elementAt(a, 0, false))
                         : 0;
    if (!(x >= 1) || std::floor(x) != x || x > 1e9)
        refuse(call.argPos[k], call.name + "(...)'s dimension must be a whole number, 1 or more");
    return static_cast<std::size_t>(x) - 1;
}

Dims withLength(Dims dims, std::size_t dim, std::size_t n) {
    // Returning early avoids padding the list with ones. Any other length needs the padding:
    // 2-by-3 with dimension 2 made 0 long becomes 2-by-3-by-0.
    if (dim >= dims.size() && n == 1) return dims;  // already singleton there
    while (dims.size() <= dim) dims.push_back(1);
    dims[dim] = n;
    return normalDims(dims);
}

std::string optionText(const Array& a) {
    // An empty text and a non-char argument look the same to callers. The shape is not checked
    // either, so a column of characters reads as the same word as a row.
    if (a.storedClassId() != hxCHAR_CLASS || a.numberOfElements() == 0) return "";
    return std::string(const_cast<Array&>(a).real<char>(), a.numberOfElements());
}

const Array& plainArgument(FunctionCall& call, std::size_t k) {
    const Array& a = *std::as_const(call.args[k].array);
    // Sparse is tested first to get its own message. The reference returned is to the array held
    // by call.args, so it must not outlive that argument.
    if (a.isSparse()) refuse(call.argPos[k], call.name + "(...) does not take sparse arrays in hxhost");
    if (!isPlainArray(a))
        refuse(call.argPos[k], call.name + "(...) takes a numeric, logical or char array, not " + excerpt(a.className()));
    return a;
}

Wide elementAt(const Array& a, std::size_t i, bool imaginary) {
    Array& m = const_cast<Array&>(a);
    const void* block = imaginary ? m.imagData() : m.realData();
    Wide x = 0;
    // A null block reads as 0, so the imaginary part of an array without one can be asked for
    // freely. The index is not checked against the size.
    if (block != nullptr) withElementType(a.storedClassId(), [&](auto tag) { x = read<decltype(tag)>(block, i); });
    return x;
}

void storeAt(Array& a, std::size_t i, bool imaginary, Wide x) {
    // Unlike elementAt, this does not test for a null block, so callers check isComplex() before
    // storing an imaginary part.
    void* block = imaginary ? a.imagData() : a.realData();
    // Logical is kept away from the rounding in write, which would turn 0.4 into 0 and NaN into 0;
    // here both store 1.
    if (a.storedClassId() == hxLOGICAL_CLASS) {
        static_cast<hxLogical*>(block)[i] = x != 0 ? 1 : 0;
        return;
    }
    // From here up a value rounds to infinity as a single, as conversions do.
    constexpr Wide kSingleOverflow = 0x1.ffffffp127L;
    // The threshold lies halfway between the largest single and 2^128. Infinity is set explicitly
    // because casting a value beyond the float range is undefined in C++.
    if (a.storedClassId() == hxSINGLE_CLASS && std::fabs(x) >= kSingleOverflow) x = x < 0 ? -HUGE_VALL : HUGE_VALL;
    withElementType(a.storedClassId(), [&](auto tag) { write<decltype(tag)>(block, i, x); });
}

Value newArray(hxClassID cls, const Dims& dims, bool complex, FunctionCall& call) {
    // The count is checked and reserved before any storage is made. The complex flag matters for
    // numeric classes alone; the logical and char branches ignore it.
    const std::size_t n = checkedCount(dims, call.pos);
    call.budget.reserve(n, call.pos, call.name + "(...)");
    if (cls == hxLOGICAL_CLASS) return valueOf(newLogical(dims, call.pos));
    if (cls == hxCHAR_CLASS) return valueOf(newChars(dims, std::string(n, '\0'), call.pos));
    return valueOf(newNumeric(cls, dims, complex, call.pos));
}

Value scalarValue(double x, hxClassID cls, FunctionCall& call) {
    Value v = newArray(cls, Dims{1, 1}, false, call);
    storeAt(*v.array, 0, false, x);
    return v;
}

}  // namespace hxshell
