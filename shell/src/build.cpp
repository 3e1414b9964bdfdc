// The builders of the call language. Each checks its arguments and the size
// of what it is about to make before the stand-in host allocates anything;
// every refusal names the column of the construct that caused it.
#include "build.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace hxshell {

namespace {

using standin::Array;
using standin::ArrayPtr;
using standin::Dims;

// dimension() casts a literal's 64-bit magnitude straight to std::size_t, and its upper check is
// 2^64. A narrower std::size_t would drop the high bits without a refusal.
static_assert(sizeof(std::size_t) == sizeof(std::uint64_t), "dimensions are read as 64-bit values");

// The exception that carries a refusal out of any depth of nested builders. It does not derive
// from std::exception, so buildArguments catches it apart from failures raised by the array store
// or the library.
struct Refused {
    Refusal refusal;
};

// Callers rely on [[noreturn]]: the code after a failed check runs as if the check had held, as
// where checkedCount dereferences its optional, and fromName ends without a return.
[[noreturn]] void refuse(std::size_t column, std::string reason) { throw Refused{Refusal{column, std::move(reason)}}; }

// A built argument. Arrays made from number literals also keep the literals,
// so that int64(...) and uint64(...) can read them without a double between.
struct Value {
    // The literal vectors below are indexed like this array's elements, in column-major order. A
    // builder that passes them on must keep that order, and one that changes the values must leave
    // them empty.
    ArrayPtr array;
    std::vector<NumberLiteral> exactReal;  // empty, or one per element
    std::vector<NumberLiteral> exactImag;
};

// ---- Elements read in their own type, written with checks -------------

// One element on its way between classes: a whole number held exactly, or
// a floating-point value.
struct Element {
    // Sign and magnitude are kept apart so that one form covers both int64 and uint64: the
    // magnitude reaches 2^63 for the lowest int64 and 2^64 - 1 for the highest uint64.
    bool isInteger = false;
    bool negative = false;    // isInteger: the value is -magnitude
    std::uint64_t magnitude = 0;
    double value = 0;         // !isInteger
    bool fractional = false;  // !isInteger: written with a fraction, whatever the double
};

// Finds the shortest text that reads back as the same double, by trying one more digit at a time;
// 17 digits are enough for any finite double. One digit already reads back for 300, so that comes
// out as 3e+02, while 255 needs three and stays 255.
std::string formatDouble(double x) {
    if (std::isnan(x)) return "NaN";
    if (std::isinf(x)) return x < 0 ? "-Inf" : "Inf";
    char buf[40];
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, x);
        if (std::strtod(buf, nullptr) == x) break;
    }
    return buf;
}

std::string formatElement(const Element& e) {
    if (!e.isInteger) return formatDouble(e.value);
    return (e.negative ? "-" : "") + std::to_string(e.magnitude);
}

// Widens one stored element without losing anything: a float fits in a double, and an integer of
// up to 64 bits fits in sign and magnitude. For the int8 value -128, -(v + 1) is 127 and adding 1
// gives the magnitude 128.
template <class T>
Element readAs(const void* block, std::size_t i) {
    const T v = static_cast<const T*>(block)[i];
    Element e;
    if constexpr (std::is_floating_point_v<T>) {
        e.value = static_cast<double>(v);
    } else if constexpr (std::is_signed_v<T>) {
        e.isInteger = true;
        e.negative = v < 0;
        // -(v + 1) cannot overflow, even for the most negative value.
        e.magnitude = e.negative ? static_cast<std::uint64_t>(-(v + 1)) + 1 : static_cast<std::uint64_t>(v);
    } else {
        e.isInteger = true;
        e.magnitude = static_cast<std::uint64_t>(v);
    }
    return e;
}

// Reads element i of one block of a dense numeric, logical or char array.
struct ElementSource {
    hxClassID cls;
    const void* block;
    const std::vector<NumberLiteral>* exact;  // null or empty when there are none

    Element at(std::size_t i) const {
        // An exact literal wins over the stored double, which may have been rounded.
        // 9007199254740993 is stored as 9007199254740992, yet int64(...) gets the number as
        // written. A non-empty vector must have an entry for every i that is asked for.
        if (exact != nullptr && !exact->empty() && (*exact)[i].exact) {
            const NumberLiteral& n = (*exact)[i];
            Element e;
            e.isInteger = true;
            e.negative = n.negative && n.magnitude != 0;  // -0 is zero to an integer class
            e.magnitude = n.magnitude;
            return e;
        }
        // The block is read as double whatever cls says, because literals are attached to double
        // arrays alone: fromNumbers makes them so, and reshape and complexOf keep the class. The
        // mark lets convertElement refuse a fraction that the double no longer shows.
        if (exact != nullptr && !exact->empty() && (*exact)[i].fractional) {
            Element e = readAs<double>(block, i);
            e.fractional = true;
            return e;
        }
        switch (cls) {
            case hxDOUBLE_CLASS: return readAs<double>(block, i);
            case hxSINGLE_CLASS: return readAs<float>(block, i);
            case hxINT8_CLASS: return readAs<std::int8_t>(block, i);
            case hxUINT8_CLASS: return readAs<std::uint8_t>(block, i);
            case hxINT16_CLASS: return readAs<std::int16_t>(block, i);
            case hxUINT16_CLASS: return readAs<std::uint16_t>(block, i);
            case hxINT32_CLASS: return readAs<std::int32_t>(block, i);
            case hxUINT32_CLASS: return readAs<std::uint32_t>(block, i);
            case hxINT64_CLASS: return readAs<std::int64_t>(block, i);
            case hxUINT64_CLASS: return readAs<std::uint64_t>(block, i);
            // Logical and char bytes are read as unsigned, so 'A' becomes 65 and a byte above 127
            // becomes a positive number, not a negative one.
            case hxLOGICAL_CLASS:
            case hxCHAR_CLASS: return readAs<std::uint8_t>(block, i);
            // The builders check the class before they read, so this zero is only a fallback for a
            // class with no element type here.
            default: return Element{};
        }
    }
};

// Returns false in every case, so that convertElement can fill in the reason and fail in one
// statement. The integer 200 for int8 gives "200 is outside the range -128 to 127".
template <class T>
bool rangeRefusal(const Element& e, std::string* why) {
    const auto lo = static_cast<long long>(std::numeric_limits<T>::min());
    const auto hi = static_cast<unsigned long long>(std::numeric_limits<T>::max());
    *why = formatElement(e) + " is outside the range " + std::to_string(lo) + " to " + std::to_string(hi);
    return false;
}

// Converts e to T, or gives the reason it cannot be held.
template <class T>
bool convertElement(const Element& e, T* out, std::string* why) {
    // Floating targets take NaN and the infinities as they are, and round integers to the nearest
    // value they can hold. The one refusal is a finite value that would turn into infinity as a
    // single.
    if constexpr (std::is_floating_point_v<T>) {
        double x = e.value;
        if (e.isInteger) {
            x = static_cast<double>(e.magnitude);
            if (e.negative) x = -x;
        }
        if constexpr (std::is_same_v<T, float>) {
            // Values from here up round to infinity; those below it, to at most FLT_MAX.
            constexpr double kSingleOverflow = 0x1.ffffffp127;
            // The limit is halfway between FLT_MAX and 2^128, and a tie there rounds up to
            // infinity. The test is on finite values only, so an infinity that was given as such
            // still converts.
            if (std::isfinite(x) && std::fabs(x) >= kSingleOverflow) {
                *why = formatDouble(x) + " is beyond the range of single";
                return false;
            }
        }
        *out = static_cast<T>(x);
        return true;
    } else {
        // For int8 this is 7 and for uint8 it is 8, so 2^bits is one past the largest value of T
        // in both cases. The floating-point path below builds its bounds from it.
        constexpr int bits = std::numeric_limits<T>::digits;  // value bits, sign excluded
        constexpr std::uint64_t maxMagnitude = static_cast<std::uint64_t>(std::numeric_limits<T>::max());
        if (e.isInteger) {
            // Works with magnitude - 1 so that no step overflows. For int8, -128 has magnitude
            // 128: 127 passes the check, and -127 - 1 gives -128. For -129, 128 is more than 127
            // and is refused. Unsigned classes refuse each negative value. The magnitude must not
            // be zero here, or the subtraction would wrap; ElementSource::at clears the sign of a
            // zero literal.
            if (e.negative) {
                // The most negative value of a signed class has magnitude max + 1.
                if (!std::is_signed_v<T> || e.magnitude - 1 > maxMagnitude) return rangeRefusal<T>(e, why);
                *out = static_cast<T>(-static_cast<T>(e.magnitude - 1) - 1);
            } else {
                if (e.magnitude > maxMagnitude) return rangeRefusal<T>(e, why);
                *out = static_cast<T>(e.magnitude);
            }
            return true;
        }
        const double x = e.value;
        // NaN is tested first to get its own reason; it compares false with everything and would
        // otherwise end as a range refusal.
        if (std::isnan(x)) {
            *why = "NaN has no integer value";
            return false;
        }
        // Infinities are let past this test and are refused by the range check below, so the
        // reason speaks of the range and not of a missing whole number.
        if (std::isfinite(x) && std::floor(x) != x) {
            *why = formatDouble(x) + " is not a whole number";
            return false;
        }
        // A literal such as 2.00000000000000000001 has the double 2, which looks whole. The mark
        // set while reading keeps it from passing as 2.
        if (e.fractional) {  // a fraction the double rounded away
            *why = "the number written is not whole, though its double " + formatDouble(x) + " is";
            return false;
        }
        // The bound is the power of two and not the class's maximum, since 2^63 - 1 as a double
        // rounds up to 2^63 and a <= test would then admit 2^63 itself. For int8 the accepted
        // range is -128 <= x < 128; x is whole by now, so 127 is the largest.
        const double high = std::ldexp(1.0, bits);  // one past the largest value, exact as a double
        const double low = std::is_signed_v<T> ? -high : 0.0;
        // This has to come before the cast, because converting an out-of-range double to an
        // integer type is undefined behaviour.
        if (!(x >= low && x < high)) return rangeRefusal<T>(e, why);
        *out = static_cast<T>(x);
        return true;
    }
}

// Stops at the first element that does not fit and names it counting from 1 in column-major order.
// The part of dst already written is dropped with its array as the exception unwinds. src's block
// and dst must both hold count elements.
template <class T>
void convertBlock(const ElementSource& src, void* dst, std::size_t count, const char* className, std::size_t column) {
    T* out = static_cast<T*>(dst);
    std::string why;
    for (std::size_t i = 0; i < count; ++i)
        if (!convertElement<T>(src.at(i), &out[i], &why))
            refuse(column, std::string(className) + "(...) cannot hold element " + std::to_string(i + 1) + ": " + why);
}

// Turns the run-time target class into the template argument. A class outside the ten numeric ones
// leaves dst as it was, so callers must pass a numeric class.
void convertBlockTo(hxClassID to, const ElementSource& src, void* dst, std::size_t count, const char* className,
                    std::size_t column) {
    switch (to) {
        case hxDOUBLE_CLASS: return convertBlock<double>(src, dst, count, className, column);
        case hxSINGLE_CLASS: return convertBlock<float>(src, dst, count, className, column);
        case hxINT8_CLASS: return convertBlock<std::int8_t>(src, dst, count, className, column);
        case hxUINT8_CLASS: return convertBlock<std::uint8_t>(src, dst, count, className, column);
        case hxINT16_CLASS: return convertBlock<std::int16_t>(src, dst, count, className, column);
        case hxUINT16_CLASS: return convertBlock<std::uint16_t>(src, dst, count, className, column);
        case hxINT32_CLASS: return convertBlock<std::int32_t>(src, dst, count, className, column);
        case hxUINT32_CLASS: return convertBlock<std::uint32_t>(src, dst, count, className, column);
        case hxINT64_CLASS: return convertBlock<std::int64_t>(src, dst, count, className, column);
        case hxUINT64_CLASS: return convertBlock<std::uint64_t>(src, dst, count, className, column);
        default: return;
    }
}

// Relies on hxClassID numbering the numeric classes in one unbroken run from double to uint64. A
// class placed between them would be taken as numeric without having a case in the switches above.
bool isNumericClass(hxClassID c) { return c >= hxDOUBLE_CLASS && c <= hxUINT64_CLASS; }

// ---- The builders --------------------------------------------------------

class Builder;
using BuildFunction = Value (Builder::*)(const Node&);

// One row of the table that Builder::build dispatches on. The counts are checked before build is
// called, so a builder may index the first minArgs arguments without a test of its own. The arity
// text must be kept in step with the two counts.
struct BuilderEntry {
    const char* name;
    std::size_t minArgs;
    std::size_t maxArgs;
    const char* arity;  // how the reason words the argument count
    BuildFunction build;
};

// Stands for "no upper limit" on arguments, and also serves as the largest count when a sum or
// product of element counts would overflow.
constexpr std::size_t kAny = std::numeric_limits<std::size_t>::max();

// Builds the arguments of one call by walking their nodes recursively. One instance serves the
// whole call, because the element budget is shared by all its arguments and by the arrays made on
// the way to them.
class Builder {
public:
    explicit Builder(const BuildLimits& limits)
        : maxElements_(limits.maxElements),
          budget_(limits.maxElements > kAny / kCallBudgetFactor ? kAny : limits.maxElements * kCallBudgetFactor) {}

    Value build(const Node& node);

    Value conversion(const Node& node);
    Value logicalOf(const Node& node);
    Value filled(const Node& node);
    Value reshape(const Node& node);
    Value complexOf(const Node& node);
    Value sparseOf(const Node& node);
    Value charOf(const Node& node);
    Value cellOf(const Node& node);
    Value structOf(const Node& node);
    Value objectOf(const Node& node);

private:
    std::size_t maxElements_;
    // Capped at the largest std::size_t when the multiplication would overflow, so a very large
    // limit does not wrap round to a small budget.
    std::size_t budget_;
    // Elements counted so far. It only grows: arrays that are dropped again still count, so
    // int8([1 2 3]) spends 6, three for the matrix and three for the result.
    std::size_t built_ = 0;

    // Counts an array about to be built against both limits.
    void reserve(std::size_t elements, std::size_t column, const std::string& what) {
        // The single array is checked before the budget, so an array too large in itself is
        // reported against --max-elements. Call this before allocating; afterwards the memory
        // would already be taken.
        if (elements > maxElements_)
            refuse(column, what + " would hold " + std::to_string(elements) + " elements, more than --max-elements (" +
                               std::to_string(maxElements_) + ")");
        spend(elements, column);
    }

    // Counts elements against the call's budget alone (copies of what a cell holds).
    void spend(std::size_t elements, std::size_t column) {
        // Written as a subtraction because built_ stays at or below budget_, so it cannot wrap,
        // whereas built_ + elements could overflow and pass.
        if (elements > budget_ - built_)
            refuse(column, "the arrays of this call would hold more than " + std::to_string(budget_) +
                               " elements in all (" + std::to_string(kCallBudgetFactor) + " times --max-elements)");
        built_ += elements;
    }

    std::size_t dimension(const Node& node);
    Dims dimensions(const NodeList& args, std::size_t first);
    std::size_t checkedCount(const Dims& dims, std::size_t column);
    Value fromNumbers(const Node& node);
    Value fromCell(const Node& node);
    Value fromName(const Node& node);
};

// Names are matched exactly, upper and lower case included. A name bound to conversion must also
// be in kNumericClasses, since conversion looks its target class up by the same name.
const BuilderEntry kBuilders[] = {
    {"double",  1, 1,    "one argument",                        &Builder::conversion},
    {"single",  1, 1,    "one argument",                        &Builder::conversion},
    {"int8",    1, 1,    "one argument",                        &Builder::conversion},
    {"uint8",   1, 1,    "one argument",                        &Builder::conversion},
    {"int16",   1, 1,    "one argument",                        &Builder::conversion},
    {"uint16",  1, 1,    "one argument",                        &Builder::conversion},
    {"int32",   1, 1,    "one argument",                        &Builder::conversion},
    {"uint32",  1, 1,    "one argument",                        &Builder::conversion},
    {"int64",   1, 1,    "one argument",                        &Builder::conversion},
    {"uint64",  1, 1,    "one argument",                        &Builder::conversion},
    {"logical", 1, 1,    "one argument",                        &Builder::logicalOf},
    {"zeros",   1, kAny, "one or more dimensions",              &Builder::filled},
    {"ones",    1, kAny, "one or more dimensions",              &Builder::filled},
    {"reshape", 3, kAny, "an array and two or more dimensions", &Builder::reshape},
    {"complex", 2, 2,    "two arguments, RE and IM",            &Builder::complexOf},
    {"sparse",  1, 1,    "one argument",                        &Builder::sparseOf},
    {"char",    1, kAny, "one or more texts",                   &Builder::charOf},
    {"cell",    1, kAny, "one or more dimensions",              &Builder::cellOf},
    {"struct",  0, 0,    "no arguments",                        &Builder::structOf},
    {"object",  2, 2,    "a class name and an array",           &Builder::objectOf},
};

const BuilderEntry* findBuilder(const std::string& name) {
    for (const BuilderEntry& b : kBuilders)
        if (name == b.name) return &b;
    return nullptr;
}

struct NumericClass {
    const char* name;
    hxClassID cls;
};
const NumericClass kNumericClasses[] = {
    {"double", hxDOUBLE_CLASS}, {"single", hxSINGLE_CLASS}, {"int8", hxINT8_CLASS},   {"uint8", hxUINT8_CLASS},
    {"int16", hxINT16_CLASS},   {"uint16", hxUINT16_CLASS}, {"int32", hxINT32_CLASS}, {"uint32", hxUINT32_CLASS},
    {"int64", hxINT64_CLASS},   {"uint64", hxUINT64_CLASS},
};

// A miss gives hxUNKNOWN_CLASS and not a refusal. conversion does not test for it, as it is
// reached only through the table names that are listed here too.
hxClassID numericClassNamed(const std::string& name) {
    for (const NumericClass& c : kNumericClasses)
        if (name == c.name) return c.cls;
    return hxUNKNOWN_CLASS;
}

// Elements of an array and of every array inside it, for the call's budget
// when a cell is copied.
std::size_t deepCount(const Array& a) {
    // The array's own elements come first, then those of each filled entry. A cell holding a
    // number and an inner cell of two numbers gives 2 + 1 + (2 + 1 + 1) = 7. Entries that were not
    // set add nothing beyond their own place.
    std::size_t n = a.numberOfElements();
    if (a.storedClassId() == hxCELL_CLASS)
        for (std::size_t i = 0; i < a.numberOfElements(); ++i)
            if (const Array* e = a.cellEntry(i)) n += deepCount(*e);
    return n;
}

std::string dimsText(const Dims& d) {
    std::string s;
    for (std::size_t i = 0; i < d.size(); ++i) s += (i == 0 ? "" : "-by-") + std::to_string(d[i]);
    return s;
}

// Literals are built here, and a call goes through the table to its builder, which calls back into
// build for its own arguments. Nested calls are therefore built from the inside out, and the first
// refusal ends the whole walk.
Value Builder::build(const Node& node) {
    switch (node.kind) {
        case Node::Kind::Number:
        case Node::Kind::Matrix: return fromNumbers(node);
        case Node::Kind::Logical: {
            reserve(1, node.column, "true/false");
            return Value{standin::boolean(node.truth), {}, {}};
        }
        case Node::Kind::Text: {
            reserve(node.text.size(), node.column, "the text");
            return Value{standin::text(node.text), {}, {}};
        }
        case Node::Kind::Cell: return fromCell(node);
        case Node::Kind::Name: return fromName(node);
        case Node::Kind::Call: break;
    }
    // Only Call nodes get here. The name is looked up before the argument count, so an unknown
    // function is reported as such however many arguments it has.
    const BuilderEntry* b = findBuilder(node.text);
    if (b == nullptr) refuse(node.column, "unknown function '" + node.text + "'");
    if (node.args.size() < b->minArgs || node.args.size() > b->maxArgs)
        refuse(node.column, node.text + "(...) takes " + b->arity + ", not " + std::to_string(node.args.size()));
    return (this->*(b->build))(node);
}

// A name without parentheses has no value in this language, so both paths refuse. The first tells
// someone who wrote zeros for zeros(...) what is lacking.
Value Builder::fromName(const Node& node) {
    if (findBuilder(node.text) != nullptr)
        refuse(node.column, node.text + " needs its arguments in parentheses: " + node.text + "(...)");
    refuse(node.column, "unknown name '" + node.text + "'");
}

Value Builder::fromNumbers(const Node& node) {
    Value v;
    if (node.kind == Node::Kind::Number) {
        reserve(1, node.column, "the number");
        v.array = standin::scalar(node.number.value);
        v.exactReal.push_back(node.number);
        return v;
    }
    // The literal vectors stay empty here, which fits an array with no elements.
    if (node.rows.empty()) {
        reserve(0, node.column, "the matrix");
        v.array = standin::empty();
        return v;
    }
    // The column count is taken from the first row, so the node must have rows of equal length,
    // each entry a number. A shorter row would be read past its end.
    const std::size_t rows = node.rows.size();
    const std::size_t cols = node.rows.front().size();
    reserve(checkedCount(Dims{rows, cols}, node.column), node.column, "the matrix");
    std::vector<double> values(rows * cols);
    v.exactReal.resize(rows * cols);
    // Nodes are stored row by row but arrays column by column, so the element at row r and column
    // c goes to r + c * rows. In a 2-by-3 matrix, row 1 and column 2 (from 0) land at 1 + 2 * 2 =
    // 5. The values and their literals must use the same index.
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t c = 0; c < cols; ++c) {
            values[r + c * rows] = node.rows[r][c].number.value;
            v.exactReal[r + c * rows] = node.rows[r][c].number;
        }
    v.array = standin::doubles(Dims{rows, cols}, values);
    return v;
}

Value Builder::fromCell(const Node& node) {
    Value v;
    if (node.rows.empty()) {
        reserve(0, node.column, "the cell array");
        v.array = Array::cell(Dims{0, 0});
        return v;
    }
    const std::size_t rows = node.rows.size();
    const std::size_t cols = node.rows.front().size();
    // The cell's own places are counted before its entries are built; each entry then counts
    // itself through build.
    reserve(checkedCount(Dims{rows, cols}, node.column), node.column, "the cell array");
    v.array = Array::cell(Dims{rows, cols});
    // Only the array of each entry is kept. Its literals are dropped, as a cell has no place for
    // them.
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t c = 0; c < cols; ++c) v.array->setCell(r + c * rows, build(node.rows[r][c]).array);
    return v;
}

std::size_t Builder::checkedCount(const Dims& dims, std::size_t column) {
    const std::optional<std::size_t> count = standin::elementCount(dims);
    if (!count) refuse(column, "the dimensions " + dimsText(dims) + " overflow the element count");
    return *count;
}

// Reads a size from a number literal alone; a nested call is refused even if it would give a
// number. Zero is accepted, and so is -0, which does not compare below zero.
std::size_t Builder::dimension(const Node& node) {
    if (node.kind != Node::Kind::Number) refuse(node.column, "a dimension must be a number");
    const NumberLiteral& n = node.number;
    const double x = n.value;
    if (std::isnan(x)) refuse(node.column, "a dimension must be a whole number, not NaN");
    // Must come before the exact literal is used, because the magnitude carries no sign and -3
    // would be read as 3.
    if (x < 0) refuse(node.column, "a dimension must not be negative");
    // Taken ahead of the tests on the double, which may be rounded: 18446744073709551615 has the
    // double 2^64, which the last check would refuse as too large.
    if (n.exact) return static_cast<std::size_t>(n.magnitude);
    if (std::isinf(x)) refuse(node.column, "a dimension must be finite");
    if (std::floor(x) != x) refuse(node.column, "a dimension must be a whole number, not " + formatDouble(x));
    if (n.fractional) refuse(node.column, "a dimension must be a whole number, and the number written is not");
    // Keeps the cast below defined, since a double of 2^64 or more does not fit in 64 bits.
    if (x >= std::ldexp(1.0, 64)) refuse(node.column, "the dimension " + formatDouble(x) + " is too large");
    return static_cast<std::size_t>(x);
}

Dims Builder::dimensions(const NodeList& args, std::size_t first) {
    Dims dims;
    for (std::size_t i = first; i < args.size(); ++i) dims.push_back(dimension(args[i]));
    if (dims.size() == 1) dims.push_back(dims.front());  // zeros(n) is n-by-n
    return dims;
}

Value Builder::filled(const Node& node) {
    // Serves both zeros and ones. Only ones writes values, so zeros depends on Array::numeric
    // handing out storage that is already zero.
    const Dims dims = dimensions(node.args, 0);
    reserve(checkedCount(dims, node.column), node.column, node.text + "(...)");
    Value v;
    v.array = Array::numeric(hxDOUBLE_CLASS, dims);
    if (node.text == "ones") {
        double* out = v.array->real<double>();
        for (std::size_t i = 0; i < v.array->numberOfElements(); ++i) out[i] = 1.0;
    }
    return v;
}

Value Builder::cellOf(const Node& node) {
    const Dims dims = dimensions(node.args, 0);
    reserve(checkedCount(dims, node.column), node.column, "cell(...)");
    return Value{Array::cell(dims), {}, {}};
}

Value Builder::structOf(const Node& node) {
    reserve(1, node.column, "struct()");
    return Value{Array::structure(), {}, {}};
}

// A dense numeric, logical or char array, as the conversions take.
void requireConvertible(const Array& a, const std::string& what, std::size_t column) {
    // Sparse arrays are refused because the conversions walk numberOfElements() consecutive
    // values, which suits full storage only.
    const hxClassID c = a.storedClassId();
    if (!isNumericClass(c) && c != hxLOGICAL_CLASS && c != hxCHAR_CLASS)
        refuse(column, what + "(...) takes a numeric, logical or char array, not " + a.className());
    if (a.isSparse()) refuse(column, what + "(...) takes a full array, not a sparse one; apply sparse(...) last");
}

Value Builder::conversion(const Node& node) {
    // The argument is built and counted first, then the result is counted as an array of its own.
    // Shape and complexity carry over; the literals do not, so int64(double(...)) sees the double
    // and not the number as written.
    Value src = build(node.args[0]);
    const Array& a = *src.array;
    requireConvertible(a, node.text, node.column);
    const hxClassID to = numericClassNamed(node.text);
    const std::size_t count = a.numberOfElements();
    reserve(count, node.column, node.text + "(...)");
    Value v;
    v.array = Array::numeric(to, a.dims(), a.isComplex());
    Array& out = *v.array;
    // Integer classes read integer literals exactly; the floating classes
    // take the literal's double, which keeps the sign of -0.
    const bool exact = to != hxDOUBLE_CLASS && to != hxSINGLE_CLASS;
    // With no elements there is nothing to convert, and the data pointers are left untouched.
    if (count != 0) {
        Array& in = *src.array;
        convertBlockTo(to, ElementSource{a.storedClassId(), in.realData(), exact ? &src.exactReal : nullptr},
                       out.realData(), count, node.text.c_str(), node.column);
        if (a.isComplex())
            convertBlockTo(to, ElementSource{a.storedClassId(), in.imagData(), exact ? &src.exactImag : nullptr},
                           out.imagData(), count, node.text.c_str(), node.column);
    }
    return v;
}

Value Builder::logicalOf(const Node& node) {
    Value src = build(node.args[0]);
    const Array& a = *src.array;
    requireConvertible(a, "logical", node.column);
    if (a.storedClassId() == hxCHAR_CLASS) refuse(node.column, "logical(...) takes a numeric or logical array, not char");
    if (a.isComplex()) refuse(node.column, "logical(...) cannot take complex values");
    const std::size_t count = a.numberOfElements();
    reserve(count, node.column, "logical(...)");
    Value v;
    v.array = Array::logical(a.dims());
    if (count == 0) return v;
    const ElementSource in{a.storedClassId(), src.array->realData(), nullptr};
    auto* out = v.array->real<hxLogical>();
    for (std::size_t i = 0; i < count; ++i) {
        const Element e = in.at(i);
        // Without this test NaN would become true, because it compares unequal to zero.
        if (!e.isInteger && std::isnan(e.value))
            refuse(node.column, "logical(...) cannot hold element " + std::to_string(i + 1) + ": NaN is neither true nor false");
        out[i] = (e.isInteger ? e.magnitude != 0 : e.value != 0) ? 1 : 0;
    }
    return v;
}

Value Builder::reshape(const Node& node) {
    Value src = build(node.args[0]);
    const Array& a = *src.array;
    const hxClassID c = a.storedClassId();
    if (!isNumericClass(c) && c != hxLOGICAL_CLASS && c != hxCHAR_CLASS && c != hxCELL_CLASS)
        refuse(node.column, "reshape(...) takes a numeric, logical, char or cell array, not " + a.className());
    if (a.isSparse()) refuse(node.column, "reshape(...) takes a full array, not a sparse one");
    // The dimensions start at the second argument. The table asks for three arguments, so at least
    // two sizes are given and the n-by-n shorthand does not apply.
    const Dims dims = dimensions(node.args, 1);
    const std::size_t count = checkedCount(dims, node.column);
    if (count != a.numberOfElements())
        refuse(node.column, "reshape(...) needs dimensions whose product is " + std::to_string(a.numberOfElements()) +
                                ", the element count of its array, not " + std::to_string(count));
    reserve(count, node.column, "reshape(...)");
    // reserve has already counted the outer places, so they are taken off. A cell whose deepCount
    // is 7 with 2 outer places spends 5 more for the clones made below.
    if (c == hxCELL_CLASS) spend(deepCount(a) - count, node.column);
    Value v;
    Array& in = *src.array;
    if (c == hxCELL_CLASS) {
        v.array = Array::cell(dims);
        // Entries are cloned because the source cell still owns its own. Places that were not set
        // stay unset in the result.
        for (std::size_t i = 0; i < count; ++i)
            if (const Array* e = in.cellEntry(i)) v.array->setCell(i, e->clone());
        return v;
    }
    if (c == hxCHAR_CLASS) {
        // An empty array's data is not read. The explicit count keeps any zero bytes in the text,
        // which a plain C string would be cut at.
        const char* data = count != 0 ? in.real<char>() : "";
        v.array = Array::chars(dims, std::string(data, count));
        return v;
    }
    v.array = c == hxLOGICAL_CLASS ? Array::logical(dims) : Array::numeric(c, dims, a.isComplex());
    if (count != 0) {
        // A plain copy is enough, since reshaping keeps the column-major order and changes only
        // the dimensions.
        std::memcpy(v.array->realData(), in.realData(), count * a.elementSize());
        if (a.isComplex()) std::memcpy(v.array->imagData(), in.imagData(), count * a.elementSize());
    }
    // The order is unchanged, so each literal still matches its element, and int64(reshape(...))
    // stays exact.
    v.exactReal = std::move(src.exactReal);
    v.exactImag = std::move(src.exactImag);
    return v;
}

Value Builder::complexOf(const Node& node) {
    Value re = build(node.args[0]);
    Value im = build(node.args[1]);
    const Array& r = *re.array;
    const Array& i = *im.array;
    // Both parts are checked for kind before they are compared with each other. The copies below
    // rely on equal class and size, because r's element size and count are used for both.
    for (const Array* part : {&r, &i}) {
        if (!isNumericClass(part->storedClassId()))
            refuse(node.column, "complex(...) takes numeric RE and IM, not " + part->className());
        if (part->isSparse()) refuse(node.column, "complex(...) takes full arrays, not sparse ones");
        if (part->isComplex()) refuse(node.column, "complex(...) takes real RE and IM");
    }
    if (r.storedClassId() != i.storedClassId())
        refuse(node.column, "complex(...) needs RE and IM of one class, not " + r.className() + " and " + i.className());
    if (r.dims() != i.dims())
        refuse(node.column, "complex(...) needs RE and IM of one size, not " + dimsText(r.dims()) + " and " +
                                dimsText(i.dims()));
    const std::size_t count = r.numberOfElements();
    reserve(count, node.column, "complex(...)");
    Value v;
    v.array = Array::numeric(r.storedClassId(), r.dims(), true);
    if (count != 0) {
        std::memcpy(v.array->realData(), re.array->realData(), count * r.elementSize());
        std::memcpy(v.array->imagData(), im.array->realData(), count * r.elementSize());
    }
    // The imaginary literals come from im.exactReal, as im is itself a real array. Either vector
    // may be empty by itself, when one part was a literal and the other came from a call.
    v.exactReal = std::move(re.exactReal);
    v.exactImag = std::move(im.exactReal);
    return v;
}

Value Builder::sparseOf(const Node& node) {
    Value src = build(node.args[0]);
    const Array& a = *src.array;
    // A sparse argument is handed back as it is, so applying sparse twice costs nothing more from
    // the budget.
    if (a.isSparse()) return src;  // already stored sparse
    const hxClassID c = a.storedClassId();
    if (c != hxDOUBLE_CLASS && c != hxLOGICAL_CLASS)
        refuse(node.column, "sparse(...) takes a double or logical array, not " + a.className());
    if (a.dims().size() != 2)
        refuse(node.column, "sparse(...) takes a two-dimensional array, not " + dimsText(a.dims()));
    const std::size_t rows = a.dims()[0];
    const std::size_t cols = a.dims()[1];
    const bool complex = a.isComplex();
    Array& in = *src.array;
    // NaN counts as nonzero, as it compares unequal to zero.
    auto nonzero = [&](std::size_t k) {
        if (c == hxLOGICAL_CLASS) return in.real<hxLogical>()[k] != 0;
        return in.real<double>()[k] != 0 || (complex && in.imag<double>()[k] != 0);
    };
    // An empty array may still have a huge column count; its column starts
    // are stored all the same.
    reserve(cols < kAny ? cols + 1 : kAny, node.column, "the column starts of sparse(...)");
    // The first pass records where the nonzeros are. Column j owns the entries from colStart[j] up
    // to colStart[j + 1]. The matrix [0 5; 7 0] gives rowIndex 1, 0 and colStart 0, 1, 2.
    std::vector<std::size_t> rowIndex;
    std::vector<std::size_t> colStart(1, 0);
    colStart.reserve(cols + 1);
    for (std::size_t j = 0; j < cols; ++j) {
        for (std::size_t r = 0; r < rows; ++r)
            if (nonzero(r + j * rows)) rowIndex.push_back(r);
        colStart.push_back(rowIndex.size());
    }
    // The number of nonzeros is known only after the first pass, so it is counted here, still
    // before the sparse array is made.
    reserve(rowIndex.size(), node.column, "sparse(...)");
    Value v;
    v.array = Array::sparse(c, rows, cols, complex, rowIndex, colStart);
    // The second pass copies the values in the order the first one found them, so value k belongs
    // to rowIndex[k]. In the example above, 7 is read from place 1 and 5 from place 2.
    std::size_t k = 0;
    for (std::size_t j = 0; j < cols; ++j)
        for (std::size_t p = colStart[j]; p < colStart[j + 1]; ++p, ++k) {
            const std::size_t from = rowIndex[p] + j * rows;
            if (c == hxLOGICAL_CLASS) {
                v.array->real<hxLogical>()[k] = 1;
            } else {
                v.array->real<double>()[k] = in.real<double>()[from];
                if (complex) v.array->imag<double>()[k] = in.imag<double>()[from];
            }
        }
    return v;
}

Value Builder::charOf(const Node& node) {
    // Each argument may bring several rows, as char(...) can be nested. They are gathered first
    // because the common width is known only after the last one.
    std::vector<std::string> rows;
    for (const Node& arg : node.args) {
        Value s = build(arg);
        Array& a = *s.array;
        if (a.storedClassId() != hxCHAR_CLASS) refuse(arg.column, "char(...) takes texts, not " + a.className());
        if (a.dims().size() != 2) refuse(arg.column, "char(...) takes two-dimensional texts");
        if (a.numberOfElements() == 0) {
            rows.emplace_back();  // an empty text gives a blank row
            continue;
        }
        const std::size_t r = a.dims()[0];
        const std::size_t w = a.dims()[1];
        const char* data = a.real<char>();
        // Text is stored column by column, so the characters of row i are r places apart.
        for (std::size_t i = 0; i < r; ++i) {
            std::string row(w, ' ');
            for (std::size_t j = 0; j < w; ++j) row[j] = data[i + j * r];
            rows.push_back(std::move(row));
        }
    }
    // The result is counted at the width of its longest row: the texts 'ab' and 'c' make two rows
    // of width 2, counted as 4 elements.
    std::size_t width = 0;
    for (const std::string& r : rows) width = std::max(width, r.size());
    reserve(checkedCount(Dims{rows.size(), width}, node.column), node.column, "char(...)");
    return Value{Array::charRows(rows), {}, {}};
}

Value Builder::objectOf(const Node& node) {
    Value name = build(node.args[0]);
    const Array& n = *name.array;
    // The number of dimensions is tested before they are indexed. The name must be a single row
    // with at least one character.
    if (n.storedClassId() != hxCHAR_CLASS || n.dims().size() != 2 || n.dims()[0] != 1 || n.dims()[1] == 0)
        refuse(node.args[0].column, "object(...) needs a class name as its first argument, such as 'myclass'");
    const std::string className(name.array->real<char>(), n.numberOfElements());
    // The object takes over the inner array without a copy, so nothing is counted beyond what
    // building the name and the array has spent.
    Value inner = build(node.args[1]);
    return Value{Array::object(className, std::move(inner.array)), {}, {}};
}

}  // namespace

// Builds the arguments from left to right with one Builder, so they share one budget. Gives either
// all the arrays or none: on a refusal those already built are released, and the reason goes to
// refusal unless that is null.
std::optional<std::vector<ArrayPtr>> buildArguments(const CallText& call, const BuildLimits& limits,
                                                    Refusal* refusal) {
    // Follows the argument in progress, so that a failure without a column of its own, such as
    // std::bad_alloc, can still be placed. It is 1 until the first argument starts.
    std::size_t column = 1;
    try {
        // A limit of zero is raised to one, so a single number or a struct() can still be built.
        Builder b(limits.maxElements == 0 ? BuildLimits{1} : limits);
        std::vector<ArrayPtr> arrays;
        for (const Node& arg : call.arguments) {
            column = arg.column;
            arrays.push_back(b.build(arg).array);
        }
        return arrays;
    } catch (Refused& r) {
        if (refusal != nullptr) *refusal = std::move(r.refusal);
    } catch (const std::exception& e) {
        // The checks above should leave nothing for the array store to refuse.
        if (refusal != nullptr) *refusal = Refusal{column, std::string("the array store refused: ") + e.what()};
    }
    return std::nullopt;
}

}  // namespace hxshell
