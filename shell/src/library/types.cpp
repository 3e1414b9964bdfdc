// The functions of one family, sizes and types: size, numel, class and the
// is* predicates. They read only an array's header, so any value is taken:
// cells, structs, object-like arrays and function handles as well.
#include <cmath>
#include <utility>

#include "library/builders.h"
#include "library/functions.h"
#include "values/classes.h"
#include "values/handle.h"

namespace hxshell {

namespace {

// A handle is one value to its users, whatever the store keeps inside it.
Dims dimsOf(const Array& a) { return isHandle(a) ? Dims{1, 1} : a.dims(); }

// Multiplies the sizes, so 2x3x4 gives 24 and one zero anywhere gives 0. The emptiness tests below
// rest on that zero, and an empty list of sizes would give 1.
std::size_t countOf(const Dims& d) {
    std::size_t n = 1;
    for (std::size_t x : d) n *= x;  // a value that exists has a count that fits
    return n;
}

// Charges the budget for one element, under the called function's name, before the array is made.
// Keep that order when adding a result.
Value number(double x, FunctionCall& c) {
    c.budget.reserve(1, c.pos, c.name + "(...)");
    return valueOf(standin::scalar(x));
}

// The logical counterpart of number. The shape, class and isa predicates all answer through it, so
// they are charged alike.
Value truth(bool b, FunctionCall& c) {
    c.budget.reserve(1, c.pos, c.name + "(...)");
    return valueOf(standin::boolean(b));
}

// Three words stand for groups of classes and are judged by the stored class id. Any other word
// must equal the class name exactly, letter case included, so an unknown name answers false and is
// not refused.
bool isCategory(const Array& a, const std::string& category) {
    const hxClassID c = a.storedClassId();
    if (category == "numeric") return isNumericClass(c);
    if (category == "float") return isFloatClass(c);
    if (category == "integer") return isIntegerClass(c);
    return a.className() == category;
}

// A whole positive scalar, as size(A, DIM) takes its dimension.
std::size_t positiveDimension(const Value& v, Pos pos, const std::string& what) {
    const Array& a = *std::as_const(v.array);
    double x = 0;
    if (isPlainArray(a) && a.storedClassId() != hxCHAR_CLASS && a.numberOfElements() == 1 && !a.isComplex())
        x = toDoubles(a, false)[0];
    // Written as !(x >= 1) because NaN fails every comparison and would slip past x < 1. The upper
    // bound refuses Inf and keeps the cast to size_t exact. So 1 and 2 pass, while 0, 1.5, NaN and
    // Inf do not.
    if (!(x >= 1) || std::floor(x) != x || x > 0x1p53)
        refuse(pos, what + " must be a positive whole number, such as 1 or 2");
    return static_cast<std::size_t>(x);
}

// The dimensions size(A, DIM) and size(A, [D1 D2]) or size(A, D1, D2) ask for.
std::vector<std::size_t> askedDimensions(FunctionCall& c) {
    std::vector<std::size_t> dims;
    const Array& first = *c.args[1].array;
    // Only a lone non-scalar argument is read as a list. A scalar goes to the loop at the end, and
    // so does a char or complex array, which positiveDimension then refuses. size(A, []) counts as
    // a list with nothing in it.
    if (c.args.size() == 2 && isPlainArray(first) && first.storedClassId() != hxCHAR_CLASS && !first.isComplex() &&
        first.numberOfElements() != 1) {
        for (double x : toDoubles(first, false)) {
            // The same rule as in positiveDimension, applied to each entry, so [1 0] is refused
            // for its second number.
            if (!(x >= 1) || std::floor(x) != x || x > 0x1p53)
                refuse(c.argPos[1], "size(A, DIMS)'s DIMS must hold positive whole numbers, such as [1 2]");
            dims.push_back(static_cast<std::size_t>(x));
        }
        return dims;
    }
    // Starts at 1 to pass over A itself. Each argument must be a scalar here, so size(A, [1 2], 3)
    // is refused at its second argument, at that argument's own position.
    for (std::size_t k = 1; k < c.args.size(); ++k)
        dims.push_back(positiveDimension(c.args[k], c.argPos[k], "size(A, DIM)'s DIM"));
    return dims;
}

// Answers three forms: chosen dimensions, the whole row of sizes, and one size per output. All of
// them start from dimsOf, so a handle reports 1x1.
void callSize(FunctionCall& c) {
    const Dims d = dimsOf(*std::as_const(c.args[0].array));
    if (c.args.size() >= 2) {
        const std::vector<std::size_t> asked = askedDimensions(c);
        // With no output or one, any number of dimensions is accepted and packed into a single
        // row. With more, the counts must match: size(A, [1 2]) cannot fill three outputs.
        if (c.nargout > 1 && c.nargout != asked.size())
            refuse(c.pos, "size(A, DIM...) gives one output or one per dimension asked for (" +
                              std::to_string(asked.size()) + "), not " + std::to_string(c.nargout));
        std::vector<double> sizes;
        // Dimensions count from 1, and one past the end has size 1: asking a 2x3 array for
        // dimension 3 gives 1. askedDimensions lets no 0 through, so k - 1 cannot wrap around.
        for (std::size_t k : asked) sizes.push_back(static_cast<double>(k <= d.size() ? d[k - 1] : 1));
        if (c.nargout > 1) {
            for (double x : sizes) c.out.push_back(number(x, c));
        } else if (sizes.size() == 1) {
            c.out.push_back(number(sizes[0], c));
        } else {
            // Two or more sizes go into one row, charged per element. An empty list of dimensions
            // also ends here and gives an empty row.
            c.budget.reserve(sizes.size(), c.pos, "size(...)");
            c.out.push_back(valueOf(standin::row(sizes)));
        }
        return;
    }
    // A call with no output asked for still produces one value, the full row of sizes.
    if (c.nargout <= 1) {
        c.budget.reserve(d.size(), c.pos, "size(...)");
        std::vector<double> sizes(d.begin(), d.end());
        c.out.push_back(valueOf(standin::row(sizes)));
        return;
    }
    // [m, n] = size(A): the last output takes the product of the sizes left over.
    for (std::size_t k = 0; k < c.nargout; ++k) {
        // Outputs beyond the stored sizes are 1. For a 2x3x4 array, four outputs give 2, 3, 4 and
        // 1.
        double x = k < d.size() ? static_cast<double>(d[k]) : 1;
        // Only the last output folds in what is left: [m, n] of a 2x3x4 array gives 2 and 3 * 4 =
        // 12, so the product of the outputs is still the element count. With enough outputs the
        // inner loop does not run.
        if (k + 1 == c.nargout)
            for (std::size_t m = k + 1; m < d.size(); ++m) x *= static_cast<double>(d[m]);
        c.out.push_back(number(x, c));
    }
}

void callNumel(FunctionCall& c) {
    c.out.push_back(number(static_cast<double>(countOf(dimsOf(*std::as_const(c.args[0].array)))), c));
}

// The longest size, or 0 when the array is empty.
void callLength(FunctionCall& c) {
    const Dims d = dimsOf(*std::as_const(c.args[0].array));
    std::size_t longest = 0;
    for (std::size_t x : d) longest = std::max(longest, x);
    // The count decides emptiness, since the longest size alone would mislead: a 0x5 array has a
    // longest size of 5 but length 0.
    c.out.push_back(number(countOf(d) == 0 ? 0 : static_cast<double>(longest), c));
}

void callNdims(FunctionCall& c) { c.out.push_back(number(static_cast<double>(dimsOf(*std::as_const(c.args[0].array)).size()), c)); }

// The shape predicates, each of an array's sizes alone.
template <bool (*Holds)(const Dims&)>
void callShape(FunctionCall& c) {
    // The test is a template argument, so each table row gets a plain function of its own with the
    // signature the table needs.
    c.out.push_back(truth(Holds(dimsOf(*std::as_const(c.args[0].array))), c));
}

bool isEmptyDims(const Dims& d) { return countOf(d) == 0; }
// The number of sizes is tested first, which guards the reads of d[0] here and d[1] below. The
// other size is free, so 1x0 is a row too.
bool isRowDims(const Dims& d) { return d.size() == 2 && d[0] == 1; }
bool isColumnDims(const Dims& d) { return d.size() == 2 && d[1] == 1; }
// A 1x1 array passes both tests and so counts as a vector, as do 1x0 and 0x1.
bool isVectorDims(const Dims& d) { return isRowDims(d) || isColumnDims(d); }
// Goes by the count and not by the number of sizes, unlike the row, column and matrix tests.
bool isScalarDims(const Dims& d) { return countOf(d) == 1; }
bool isMatrixDims(const Dims& d) { return d.size() == 2; }

void callClass(FunctionCall& c) {
    const std::string name = std::as_const(c.args[0].array)->className();
    // Charged by the character, so the name has to be fetched first.
    c.budget.reserve(name.size(), c.pos, "class(...)");
    c.out.push_back(valueOf(standin::text(name)));
}

void callIsa(FunctionCall& c) {
    // The class name is read before the value is looked at, so a bad CLASS is reported whatever X
    // is.
    const std::string name = textOf(c.args[1], c.argPos[1], "isa(X, CLASS)'s CLASS");
    c.out.push_back(truth(isCategory(*std::as_const(c.args[0].array), name), c));
}

// The class predicates, each of the stored class alone.
template <bool (*Holds)(const Array&)>
void callClassTest(FunctionCall& c) {
    c.out.push_back(truth(Holds(*std::as_const(c.args[0].array)), c));
}

bool isNumericArray(const Array& a) { return isNumericClass(a.storedClassId()); }
// Cells, structs and objects hold no numbers, so none of them is real.
bool isRealArray(const Array& a) {
    // Logical and char arrays count as real beside the numeric ones. The last term then rules out
    // complex arrays.
    return (isNumericClass(a.storedClassId()) || a.storedClassId() == hxLOGICAL_CLASS ||
            a.storedClassId() == hxCHAR_CLASS) &&
           !a.isComplex();
}
bool isLogicalArray(const Array& a) { return a.storedClassId() == hxLOGICAL_CLASS; }
bool isCharArray(const Array& a) { return a.storedClassId() == hxCHAR_CLASS; }
bool isCellArray(const Array& a) { return a.storedClassId() == hxCELL_CLASS; }
bool isStructArray(const Array& a) { return a.storedClassId() == hxSTRUCT_CLASS; }
bool isFloatArray(const Array& a) { return isFloatClass(a.storedClassId()); }
bool isIntegerArray(const Array& a) { return isIntegerClass(a.storedClassId()); }
bool isSparseArray(const Array& a) { return a.isSparse(); }

// The numbers are the fewest and most arguments, then the most outputs. The handlers read
// c.args[0], and callIsa c.args[1], with no check of their own, so a row's minimum must cover what
// its handler reads.
const FunctionEntry kTypes[] = {
    {"size",      1, kAnyCount, kAnyCount, "an array and dimensions", callSize},
    {"numel",     1, 1, 1,         "one argument",             callNumel},
    {"length",    1, 1, 1,         "one argument",             callLength},
    {"ndims",     1, 1, 1,         "one argument",             callNdims},
    {"isempty",   1, 1, 1,         "one argument",             callShape<isEmptyDims>},
    {"isrow",     1, 1, 1,         "one argument",             callShape<isRowDims>},
    {"iscolumn",  1, 1, 1,         "one argument",             callShape<isColumnDims>},
    {"isvector",  1, 1, 1,         "one argument",             callShape<isVectorDims>},
    {"isscalar",  1, 1, 1,         "one argument",             callShape<isScalarDims>},
    {"ismatrix",  1, 1, 1,         "one argument",             callShape<isMatrixDims>},
    {"class",     1, 1, 1,         "one argument",             callClass},
    {"isa",       2, 2, 1,         "a value and a class name", callIsa},
    {"isnumeric", 1, 1, 1,         "one argument",             callClassTest<isNumericArray>},
    {"isreal",    1, 1, 1,         "one argument",             callClassTest<isRealArray>},
    {"islogical", 1, 1, 1,         "one argument",             callClassTest<isLogicalArray>},
    {"ischar",    1, 1, 1,         "one argument",             callClassTest<isCharArray>},
    {"iscell",    1, 1, 1,         "one argument",             callClassTest<isCellArray>},
    {"isstruct",  1, 1, 1,         "one argument",             callClassTest<isStructArray>},
    {"isfloat",   1, 1, 1,         "one argument",             callClassTest<isFloatArray>},
    {"isinteger", 1, 1, 1,         "one argument",             callClassTest<isIntegerArray>},
    {"issparse",  1, 1, 1,         "one argument",             callClassTest<isSparseArray>},
};

}  // namespace

const FunctionTable kTypeFunctions{kTypes, sizeof kTypes / sizeof kTypes[0]};

}  // namespace hxshell
