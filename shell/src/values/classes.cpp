// Class rules and conversions. Every conversion goes through convertTo<T>:
// whole literals exactly, doubles rounded half away from zero, then
// saturated to the class's range, NaN to 0.
#include "values/classes.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

namespace hxshell {

namespace {

// One element on its way between classes: a whole number held exactly, or
// a floating-point value.
struct Element {
    // As made, an element is a floating 0, which is what copyElement stores when the source has no
    // block for a part.
    bool isInteger = false;
    bool negative = false;  // isInteger: the value is -magnitude
    // A separate sign lets one field span both 64-bit classes: up to 2^64 - 1 for uint64, and 2^63
    // for the most negative int64.
    std::uint64_t magnitude = 0;
    double value = 0;  // !isInteger
};

// T must be the type the block is stored in, as the void pointer carries none. Integers skip
// double here, so an int64 above 2^53 keeps all its digits.
template <class T>
Element readAs(const void* block, std::size_t i) {
    const T v = static_cast<const T*>(block)[i];
    Element e;
    if constexpr (std::is_floating_point_v<T>) {
        e.value = static_cast<double>(v);
    } else if constexpr (std::is_signed_v<T>) {
        e.isInteger = true;
        // For an int8 of -128 the steps below are -127, 127, 128; the last 1 is added in 64
        // unsigned bits, where 2^63 fits as well.
        e.negative = v < 0;
        // -(v + 1) cannot overflow, even for the most negative value.
        e.magnitude = e.negative ? static_cast<std::uint64_t>(-(v + 1)) + 1 : static_cast<std::uint64_t>(v);
    } else {
        e.isInteger = true;
        e.magnitude = static_cast<std::uint64_t>(v);
    }
    return e;
}

// The class is known at run time alone, so the tag's type selects readAs's T. A class
// withElementType has no case for leaves the floating 0.
Element elementOf(const Array& a, const void* block, std::size_t i) {
    Element e;
    withElementType(a.storedClassId(), [&](auto tag) { e = readAs<decltype(tag)>(block, i); });
    return e;
}

// The caller checks n.exact first; the magnitude is taken here as it stands.
Element literalElement(const NumberLiteral& n) {
    Element e;
    e.isInteger = true;
    // A zero left negative would break convertTo, which subtracts 1 from a negative magnitude: 0
    // would wrap to 2^64 - 1 and come out as the class's minimum.
    e.negative = n.negative && n.magnitude != 0;  // -0 is zero to an integer class
    e.magnitude = n.magnitude;
    return e;
}

// Whole numbers reach integer classes by comparing magnitudes, floating ones by rounding and
// clamping. Both test the range before they cast, because casting a double that does not fit an
// integer type is undefined.
template <class T>
T convertTo(const Element& e) {
    if constexpr (std::is_floating_point_v<T>) {
        double x = e.value;
        if (e.isInteger) x = e.negative ? -static_cast<double>(e.magnitude) : static_cast<double>(e.magnitude);
        if constexpr (std::is_same_v<T, float>) {
            // From here up a double rounds to infinity as a single; below it, to at most FLT_MAX.
            constexpr double kSingleOverflow = 0x1.ffffffp127;
            // The bound is halfway between FLT_MAX and 2^128. Infinity is returned by hand so that
            // no double this large reaches the cast; NaN fails the comparison and is cast as NaN.
            if (std::fabs(x) >= kSingleOverflow) return x < 0 ? -INFINITY : INFINITY;
        }
        return static_cast<T>(x);
    } else {
        constexpr T kMin = std::numeric_limits<T>::min();
        constexpr T kMax = std::numeric_limits<T>::max();
        constexpr auto kMaxMagnitude = static_cast<std::uint64_t>(kMax);
        if (e.isInteger) {
            // To int8, 127 is kept and 128 gives 127; to uint8, 300 gives 255.
            if (!e.negative) return e.magnitude > kMaxMagnitude ? kMax : static_cast<T>(e.magnitude);
            if constexpr (!std::is_signed_v<T>) {
                return 0;
            } else {
                // The most negative value of a signed class has magnitude max + 1.
                if (e.magnitude - 1 >= kMaxMagnitude) return kMin;
                // Taking 1 off first keeps the inner cast within T: for int8, magnitude 127 goes
                // 126, -126, -127, and 128 has already returned -128.
                return static_cast<T>(-static_cast<T>(e.magnitude - 1) - 1);
            }
        }
        const double x = e.value;
        if (std::isnan(x)) return 0;  // NaN is 0 to an integer class
        const double r = std::round(x);  // halves away from zero
        // digits leaves out the sign bit, so int8 gives 2^7 = 128 and int64 gives 2^63. The
        // maximum of a 64-bit class has no exact double, hence the test against the power of two
        // above it.
        const double high = std::ldexp(1.0, std::numeric_limits<T>::digits);  // one past kMax, exact
        if (r >= high) return kMax;
        // kMin is 0 or minus a power of two, so its double is exact. Infinities end in this test
        // or the one before, and what is left fits the cast.
        if (r <= static_cast<double>(kMin)) return kMin;
        return static_cast<T>(r);
    }
}

}  // namespace

// These range tests rest on the order of hxClassID: an enumerator added between the bounds would
// count as numeric, or as integer, without further change.
bool isNumericClass(hxClassID c) { return c >= hxDOUBLE_CLASS && c <= hxUINT64_CLASS; }
bool isIntegerClass(hxClassID c) { return c >= hxINT8_CLASS && c <= hxUINT64_CLASS; }
bool isFloatClass(hxClassID c) { return c == hxDOUBLE_CLASS || c == hxSINGLE_CLASS; }

// Callers test this before they index a block by element number, which needs one stored value per
// element.
bool isPlainArray(const Array& a) {
    const hxClassID c = a.storedClassId();
    return (isNumericClass(c) || c == hxLOGICAL_CLASS || c == hxCHAR_CLASS) && !a.isSparse();
}

// The whole name must match, case included. Classes without a builtin name are passed over.
hxClassID classNamed(std::string_view name) {
    for (int c = hxLOGICAL_CLASS; c <= hxUINT64_CLASS; ++c) {
        const char* n = standin::builtinClassName(static_cast<hxClassID>(c));
        if (n != nullptr && name == n) return static_cast<hxClassID>(c);
    }
    return hxUNKNOWN_CLASS;
}

std::string classNameOf(hxClassID c) {
    const char* n = standin::builtinClassName(c);
    return n != nullptr ? n : "unknown";
}

// The result has one entry per element even when the block is absent, so real and imaginary parts
// can share an index. Integers past 2^53 are rounded; copyElement is the way that keeps them.
std::vector<double> toDoubles(const Array& a, bool imaginary) {
    const std::size_t n = a.numberOfElements();
    std::vector<double> out(n, 0.0);
    Array& m = const_cast<Array&>(a);  // reading only; the store has no const accessors
    const void* block = imaginary ? m.imagData() : m.realData();
    if (block == nullptr || n == 0) return out;
    withElementType(a.storedClassId(), [&](auto tag) {
        using T = decltype(tag);
        const T* p = static_cast<const T*>(block);
        for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<double>(p[i]);
    });
    return out;
}

// i must lie within the array, and imaginary needs a complex one. Char has no branch of its own:
// it converts as uint8, so 300 is stored as 255.
void storeElement(Array& a, std::size_t i, bool imaginary, double x) {
    void* block = imaginary ? a.imagData() : a.realData();
    const hxClassID c = a.storedClassId();
    if (c == hxLOGICAL_CLASS) {
        // Tested against zero, not rounded: 0.3 gives 1, where the uint8 route would give 0.
        static_cast<hxLogical*>(block)[i] = x != 0 ? 1 : 0;
        return;
    }
    Element e;
    e.value = x;
    withElementType(c, [&](auto tag) {
        using T = decltype(tag);
        static_cast<T*>(block)[i] = convertTo<T>(e);
    });
}

// im is ignored when the array is real, so a caller may pass a block of zeros without asking
// first.
void storeBlocks(Array& a, const std::vector<double>& re, const std::vector<double>* im) {
    for (std::size_t i = 0; i < re.size(); ++i) storeElement(a, i, false, re[i]);
    if (im != nullptr && a.isComplex())
        for (std::size_t i = 0; i < im->size(); ++i) storeElement(a, i, true, (*im)[i]);
}

// Works part by part. A complex source loses its imaginary part in a real out, and a real source
// fills a complex out's imaginary part with zeros.
void copyElement(const Value& from, std::size_t src, Array& out, std::size_t dst) {
    const Array& in = *std::as_const(from.array);
    const hxClassID to = out.storedClassId();
    for (int part = 0; part < 2; ++part) {
        const bool imag = part == 1;
        if (imag && !out.isComplex()) break;
        void* dstBlock = imag ? out.imagData() : out.realData();
        const void* srcBlock = imag ? in.imagData() : in.realData();
        Element e;
        // A literal list is either empty or indexed like the array. With 9007199254740993 the
        // stored double is ...992, while the literal still gives int64 the ...993 that was
        // written.
        const std::vector<NumberLiteral>& exact = imag ? from.exactImag : from.exactReal;
        if (!exact.empty() && exact[src].exact && isIntegerClass(to))
            e = literalElement(exact[src]);
        else if (srcBlock != nullptr)
            e = elementOf(in, srcBlock, src);
        if (to == hxLOGICAL_CLASS) {
            static_cast<hxLogical*>(dstBlock)[dst] = (e.isInteger ? e.magnitude != 0 : e.value != 0) ? 1 : 0;
            continue;
        }
        withElementType(to, [&](auto tag) {
            using T = decltype(tag);
            static_cast<T*>(dstBlock)[dst] = convertTo<T>(e);
        });
    }
}

// Refusals come before the reservation, so a refused conversion counts nothing against the budget.
Value convert(const Value& v, hxClassID to, Budget& budget, Pos pos, const std::string& what) {
    const Array& a = *std::as_const(v.array);
    if (!isPlainArray(a)) {
        if (a.isSparse()) refuse(pos, what + "(...) takes a full array, not a sparse one; apply sparse(...) last");
        refuse(pos, what + "(...) takes a numeric, logical or char array, not " + excerpt(a.className()));
    }
    const std::size_t n = a.numberOfElements();
    if (to == hxLOGICAL_CLASS) {
        if (a.storedClassId() == hxCHAR_CLASS) refuse(pos, "logical(...) takes a numeric or logical array, not char");
        if (a.isComplex()) refuse(pos, "logical(...) cannot take complex values");
        // Read for the NaN check alone; copyElement fetches the values again below. A NaN let
        // through would be stored as 1, since it differs from 0.
        const std::vector<double> re = toDoubles(a, false);
        for (double x : re)
            if (std::isnan(x)) refuse(pos, "NaN's cannot be converted to logicals");
    }
    budget.reserve(n, pos, what + "(...)");
    Value out;
    // Complex input to logical has been refused by now; to char it is accepted and keeps its real
    // part.
    const bool complex = a.isComplex() && to != hxLOGICAL_CLASS && to != hxCHAR_CLASS;
    if (to == hxLOGICAL_CLASS)
        out.array = newLogical(a.dims(), pos);
    else if (to == hxCHAR_CLASS)
        out.array = newChars(a.dims(), std::string(n, '\0'), pos);
    else
        out.array = newNumeric(to, a.dims(), complex, pos);
    // v is passed whole, not just its array, so that copyElement sees the literals. The result
    // carries none of its own.
    for (std::size_t i = 0; i < n; ++i) copyElement(v, i, *out.array, i);
    return out;
}

// An integer class wins over the rest, then single: int8 with double gives int8, single with char
// gives single, and logical with logical gives double.
hxClassID arithmeticClass(const Array& a, const Array& b, Pos pos, const char* op) {
    for (const Array* x : {&a, &b}) {
        if (x->isSparse()) refuse(pos, std::string(op) + " does not take sparse arrays in hxhost");
        if (!isPlainArray(*x))
            refuse(pos, std::string(op) + " takes numeric, logical or char values, not " + excerpt(x->className()));
    }
    const hxClassID ca = a.storedClassId();
    const hxClassID cb = b.storedClassId();
    if (isIntegerClass(ca) && isIntegerClass(cb) && ca != cb)
        refuse(pos, "integers of two classes (" + classNameOf(ca) + " and " + classNameOf(cb) +
                        ") cannot be combined; convert one first");
    if (isIntegerClass(ca)) return ca;
    if (isIntegerClass(cb)) return cb;
    if (ca == hxSINGLE_CLASS || cb == hxSINGLE_CLASS) return hxSINGLE_CLASS;
    return hxDOUBLE_CLASS;
}

// All parts are looked at before a class is chosen, so a sparse part is refused even when a cell
// stands before it. An int16, an int8 and a char together give int16.
hxClassID concatClass(const std::vector<const Array*>& parts, Pos pos) {
    hxClassID integer = hxUNKNOWN_CLASS;
    bool anyChar = false, anySingle = false, allLogical = true, anyCell = false;
    for (const Array* p : parts) {
        const hxClassID c = p->storedClassId();
        if (c == hxCELL_CLASS) {
            anyCell = true;
            // A cell would fail the isPlainArray test below, so it leaves the loop body here;
            // anyCell then outranks the other flags.
            continue;
        }
        if (p->isSparse()) refuse(pos, "sparse arrays cannot be concatenated in hxhost; apply sparse(...) last");
        if (!isPlainArray(*p)) refuse(pos, "a " + excerpt(p->className()) + " cannot be concatenated with [ ]");
        if (isIntegerClass(c) && integer == hxUNKNOWN_CLASS) integer = c;  // the leftmost wins
        anyChar = anyChar || c == hxCHAR_CLASS;
        anySingle = anySingle || c == hxSINGLE_CLASS;
        allLogical = allLogical && c == hxLOGICAL_CLASS;
    }
    if (anyCell) return hxCELL_CLASS;
    if (integer != hxUNKNOWN_CLASS) return integer;
    if (anyChar) return hxCHAR_CLASS;
    if (anySingle) return hxSINGLE_CLASS;
    // With no parts allLogical is still true, so the second test is what makes an empty list
    // double.
    if (allLogical && !parts.empty()) return hxLOGICAL_CLASS;
    return hxDOUBLE_CLASS;
}

}  // namespace hxshell
