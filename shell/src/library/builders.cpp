// The builders: one constant table binding each name to its function, and
// the builders that fill, convert or draw numbers. Each checks its
// arguments and counts what it is about to make before anything is
// allocated.
#include "library/builders.h"

#include <cfloat>
#include <cmath>
#include <limits>

#include "values/classes.h"

namespace hxshell {

namespace {

// As an upper limit this never refuses, since no argument count can be greater than the largest
// size_t.
constexpr std::size_t kAny = std::numeric_limits<std::size_t>::max();

// The name under which the builder was called is itself the target class, so one function serves
// all the conversion rows. Each name bound to it in the table must be one that classNamed knows.
Value buildConversion(BuilderCall& c) {
    return convert(c.args[0], classNamed(c.name), c.budget, c.pos, c.name);
}

Value buildCast(BuilderCall& c) {
    const std::string name = textOf(c.args[1], c.argPos[1], "cast(V, CLASS)'s CLASS");
    const hxClassID to = classNamed(name);
    // An unknown name is refused here, where the message can point at the second argument and
    // quote it.
    if (to == hxUNKNOWN_CLASS) refuse(c.argPos[1], "cast(...) cannot make class '" + excerpt(name) + "'");
    return convert(c.args[0], to, c.budget, c.pos, "cast");
}

// zeros, ones, NaN, Inf, true and false: one value everywhere.
Value buildFilled(BuilderCall& c) {
    const bool logical = c.name == "true" || c.name == "false";
    const bool special = c.name == "NaN" || c.name == "nan" || c.name == "Inf" || c.name == "inf";
    // This must run before dimensionsOf: trailingClass removes the class name from c.args, and
    // left there it would be taken for a dimension and refused. true and false accept no class
    // name, so they skip the step. NaN and Inf pass false for integers, as no integer class can
    // hold them.
    const hxClassID cls = logical ? hxLOGICAL_CLASS : trailingClass(c, hxDOUBLE_CLASS, !special);
    const double fill = c.name == "ones" || c.name == "true" ? 1.0
                        : c.name == "NaN" || c.name == "nan" ? std::numeric_limits<double>::quiet_NaN()
                        : c.name == "Inf" || c.name == "inf" ? std::numeric_limits<double>::infinity()
                                                             : 0.0;
    const Dims dims = dimensionsOf(c, 0);
    const std::size_t n = checkedCount(dims, c.pos);
    c.budget.reserve(n, c.pos, c.name + "(...)");
    Value v = valueOf(cls == hxLOGICAL_CLASS ? newLogical(dims, c.pos) : newNumeric(cls, dims, false, c.pos));
    // Zeros are not written, so this relies on new arrays starting out as zeros.
    if (fill != 0)
        for (std::size_t i = 0; i < n; ++i) storeElement(*v.array, i, false, fill);
    return v;
}

// pi, eps, i and j.
Value buildConstant(BuilderCall& c) {
    const bool imaginary = c.name == "i" || c.name == "j";
    c.budget.reserve(1, c.pos, c.name);
    Value v = valueOf(newNumeric(hxDOUBLE_CLASS, Dims{1, 1}, imaginary, c.pos));
    // Only one part is set. For i and j that is the imaginary one, the real part staying as
    // newNumeric made it.
    if (imaginary)
        v.array->imag<double>()[0] = 1;
    else
        v.array->real<double>()[0] = c.name == "pi" ? M_PI : DBL_EPSILON;
    return v;
}

// rand, randn and randi, all from the one generator.
Value buildRandom(BuilderCall& c) {
    // A single IMAX leaves low at 1, so randi(6) draws from 1 to 6.
    double low = 1, high = 1;
    std::size_t first = 0;
    if (c.name == "randi") {
        const Value& range = c.args[0];
        if (!range.array || (range.array->numberOfElements() != 1 && range.array->numberOfElements() != 2))
            refuse(c.argPos[0], "randi(...) needs IMAX or [IMIN IMAX] first");
        if (range.array->numberOfElements() == 2) {
            const std::vector<double> v = toDoubles(*range.array, false);
            low = v[0];
            high = v[1];
        } else {
            high = scalarOf(range, c.argPos[0], "randi(...)'s IMAX");
        }
        // The limit of 2^53 keeps both ends among the doubles that hold every whole number, and
        // keeps the span plus one well within 64 bits. An empty range, with IMIN above IMAX, is
        // refused as well.
        if (!std::isfinite(low) || !std::isfinite(high) || std::floor(low) != low || std::floor(high) != high ||
            low > high || std::fabs(low) > 0x1p53 || std::fabs(high) > 0x1p53)
            refuse(c.argPos[0], "randi(...) needs whole numbers IMIN <= IMAX");
        // The range is argument 0, so the dimensions start one later.
        first = 1;
    }
    // Only randi may make an integer class. As in buildFilled, the class name must be taken off
    // before the dimensions are read.
    const hxClassID cls = trailingClass(c, hxDOUBLE_CLASS, c.name == "randi");
    const Dims dims = dimensionsOf(c, first);
    const std::size_t n = checkedCount(dims, c.pos);
    c.budget.reserve(n, c.pos, c.name + "(...)");
    Value v = valueOf(newNumeric(cls, dims, false, c.pos));
    // One draw per element in storage order, so the sequence of the generator fixes which element
    // gets which number. For randi([3 5]) the draw is below(3), and its 0, 1 or 2 is added to 3.
    for (std::size_t i = 0; i < n; ++i) {
        double x;
        if (c.name == "rand")
            x = c.random.uniform();
        else if (c.name == "randn")
            x = c.random.normal();
        else
            x = low + static_cast<double>(c.random.below(static_cast<std::uint64_t>(high - low) + 1));
        storeElement(*v.array, i, false, x);
    }
    return v;
}

// Names are matched exactly, so each spelling, such as NaN and nan, needs its own row. The text in
// a row completes the message of callBuilder, "takes ..., not N", and should agree with the two
// counts beside it.
const Builder kBuilders[] = {
    {"double",   1, 1,    "one argument",                         buildConversion},
    {"single",   1, 1,    "one argument",                         buildConversion},
    {"int8",     1, 1,    "one argument",                         buildConversion},
    {"uint8",    1, 1,    "one argument",                         buildConversion},
    {"int16",    1, 1,    "one argument",                         buildConversion},
    {"uint16",   1, 1,    "one argument",                         buildConversion},
    {"int32",    1, 1,    "one argument",                         buildConversion},
    {"uint32",   1, 1,    "one argument",                         buildConversion},
    {"int64",    1, 1,    "one argument",                         buildConversion},
    {"uint64",   1, 1,    "one argument",                         buildConversion},
    {"logical",  1, 1,    "one argument",                         buildConversion},
    {"cast",     2, 2,    "a value and a class name",             buildCast},
    {"zeros",    0, kAny, "dimensions and a class name",          buildFilled},
    {"ones",     0, kAny, "dimensions and a class name",          buildFilled},
    {"NaN",      0, kAny, "dimensions and a class name",          buildFilled},
    {"nan",      0, kAny, "dimensions and a class name",          buildFilled},
    {"Inf",      0, kAny, "dimensions and a class name",          buildFilled},
    {"inf",      0, kAny, "dimensions and a class name",          buildFilled},
    {"true",     0, kAny, "dimensions",                           buildFilled},
    {"false",    0, kAny, "dimensions",                           buildFilled},
    {"eye",      0, kAny, "dimensions and a class name",          buildEye},
    {"pi",       0, 0,    "no arguments",                         buildConstant},
    {"eps",      0, 0,    "no arguments",                         buildConstant},
    {"i",        0, 0,    "no arguments",                         buildConstant},
    {"j",        0, 0,    "no arguments",                         buildConstant},
    {"rand",     0, kAny, "dimensions and a class name",          buildRandom},
    {"randn",    0, kAny, "dimensions and a class name",          buildRandom},
    {"randi",    1, kAny, "IMAX or [IMIN IMAX], then dimensions", buildRandom},
    {"linspace", 2, 3,    "two ends and a count",                 buildLinspace},
    {"repmat",   2, kAny, "an array and the counts of copies",    buildRepmat},
    {"cat",      1, kAny, "a dimension, then arrays",             buildCat},
    {"reshape",  2, kAny, "an array and its new dimensions",      buildReshape},
    {"magic",    1, 1,    "one argument",                         buildMagic},
    {"complex",  2, 2,    "two arguments, RE and IM",             buildComplex},
    {"sparse",   1, 1,    "one argument",                         buildSparse},
    {"char",     1, kAny, "one or more texts",                    buildChar},
    {"cell",     0, kAny, "dimensions",                           buildCell},
    {"struct",   0, kAny, "field names and values in pairs",      buildStruct},
    {"object",   2, 2,    "a class name and an array",            buildObject},
};

}  // namespace

// Returns null for a name that is not in the table. Otherwise the pointer leads into the constant
// table and stays valid for the whole run.
const Builder* findBuilder(const std::string& name) {
    for (const Builder& b : kBuilders)
        if (name == b.name) return &b;
    return nullptr;
}

std::vector<std::string> builderNames() {
    std::vector<std::string> names;
    for (const Builder& b : kBuilders) names.emplace_back(b.name);
    return names;
}

Value callBuilder(const Builder& b, BuilderCall& c) {
    // The builders index their required arguments without counting them, as buildCast does with
    // c.args[1]. They depend on this check, so they should be reached through here.
    if (c.args.size() < b.minArgs || c.args.size() > b.maxArgs)
        refuse(c.pos, c.name + "(...) takes " + b.arity + ", not " + std::to_string(c.args.size()));
    return b.build(c);
}

std::size_t dimensionOf(const Value& v, Pos pos) {
    const Array& a = *v.array;
    if (!isPlainArray(a) || a.storedClassId() == hxCHAR_CLASS || a.numberOfElements() != 1 || a.isComplex())
        refuse(pos, "a dimension must be a real number");
    // A literal known exactly is taken from its magnitude and not from the double, where
    // 9007199254740993 would already have been rounded to 9007199254740992. Negative ones count as
    // 0, as on the path below.
    if (!v.exactReal.empty() && v.exactReal[0].exact) {
        const NumberLiteral& n = v.exactReal[0];
        return n.negative ? 0 : static_cast<std::size_t>(n.magnitude);
    }
    const double x = toDoubles(a, false)[0];
    // NaN and infinity are told apart first to give each its own message; infinity equals its own
    // floor and would pass the test for whole numbers.
    if (std::isnan(x)) refuse(pos, "a dimension must be a whole number, not NaN");
    if (std::isinf(x)) refuse(pos, "a dimension must be finite");
    // This precedes the test for negative sizes, so -2 becomes 0 but -2.5 is refused.
    if (std::floor(x) != x) refuse(pos, "a dimension must be a whole number, not " + numberText(x));
    if (x < 0) return 0;  // as the host counts negative sizes
    // Converting a double of 2^64 or more to a 64-bit size is undefined, so it has to be stopped
    // before the cast.
    if (x >= std::ldexp(1.0, 64)) refuse(pos, "the dimension " + numberText(x) + " is too large");
    return static_cast<std::size_t>(x);
}

Dims dimensionsOf(BuilderCall& c, std::size_t first) {
    Dims dims;
    // The subtraction is unsigned, so there must be at least first arguments left after
    // trailingClass has removed a class name.
    const std::size_t given = c.args.size() - first;
    // Only a sole argument with several elements is a vector of sizes. An empty one goes on to the
    // loop below, where dimensionOf refuses it for not being a single number.
    if (given == 1 && c.args[first].array->numberOfElements() > 1) {
        // zeros([2 3]): the sizes as one vector.
        const Array& a = *c.args[first].array;
        if (!isPlainArray(a) || a.storedClassId() == hxCHAR_CLASS || a.dims().size() != 2 || a.dims()[0] != 1)
            refuse(c.argPos[first], "the sizes must be a row of numbers");
        const std::vector<double> v = toDoubles(a, false);
        // Each size is wrapped as a scalar value so that it passes through dimensionOf and follows
        // the same rules as a separate argument.
        for (double x : v) {
            Value one = valueOf(standin::scalar(x));
            dims.push_back(dimensionOf(one, c.argPos[first]));
        }
        return normalDims(dims);
    }
    for (std::size_t k = first; k < c.args.size(); ++k) dims.push_back(dimensionOf(c.args[k], c.argPos[k]));
    // No dimensions at all mean a single element, as in a plain zeros.
    if (dims.empty()) return Dims{1, 1};
    if (dims.size() == 1) dims.push_back(dims.front());  // zeros(n) is n-by-n
    return normalDims(dims);
}

hxClassID trailingClass(BuilderCall& c, hxClassID fallback, bool integers) {
    // 'like' is followed by its example array and so is not the last argument, hence the search
    // through all of them. The size test comes first, so textOf sees only rows of four chars and
    // cannot refuse another argument here.
    for (std::size_t k = 0; k < c.args.size(); ++k) {
        const Array& a = *c.args[k].array;
        if (a.storedClassId() == hxCHAR_CLASS && a.dims() == Dims{1, 4} && textOf(c.args[k], c.argPos[k], "") == "like")
            refuse(c.argPos[k], c.name + "(..., 'like', X) is not supported; name the class instead");
    }
    if (c.args.empty()) return fallback;
    const Array& last = *c.args.back().array;
    // A last argument that is not text means no class was named. It stays in c.args and is read as
    // a dimension.
    if (last.storedClassId() != hxCHAR_CLASS) return fallback;
    const std::string name = textOf(c.args.back(), c.argPos.back(), "a class name");
    const hxClassID cls = classNamed(name);
    if (cls == hxUNKNOWN_CLASS || cls == hxLOGICAL_CLASS || cls == hxCHAR_CLASS ||
        (!integers && isIntegerClass(cls)))
        refuse(c.argPos.back(), c.name + "(...) cannot make class '" + excerpt(name) + "'");
    // Only c.args is shortened. The entries of c.argPos for the remaining arguments still line up,
    // but its last one no longer belongs to the last argument, so this must not run twice on one
    // call.
    c.args.pop_back();
    return cls;
}

std::string textOf(const Value& v, Pos pos, const std::string& what) {
    const Array& a = *v.array;
    if (a.storedClassId() != hxCHAR_CLASS || a.dims().size() != 2 || (a.dims()[0] != 1 && a.numberOfElements() != 0))
        refuse(pos, what + " must be a text such as 'double'");
    if (a.numberOfElements() == 0) return "";
    // The length is passed along because char data in an array need not end in a null character.
    return std::string(const_cast<Array&>(a).real<char>(), a.numberOfElements());
}

// Unlike dimensionOf, this lets fractions, NaN and infinity through; buildRandom tests for them
// itself afterwards.
double scalarOf(const Value& v, Pos pos, const std::string& what) {
    const Array& a = *v.array;
    if (!isPlainArray(a) || a.numberOfElements() != 1 || a.isComplex()) refuse(pos, what + " must be a real number");
    return toDoubles(a, false)[0];
}

}  // namespace hxshell
