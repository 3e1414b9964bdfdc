// The host's class rules in one place: which class an operator or a
// concatenation gives, and how a value becomes another class (rounding
// halves away from zero and saturating, as the host converts).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "values/value.h"

namespace hxshell {

// Calls f with a value of the element type that stores class c.
template <class F>
void withElementType(hxClassID c, F&& f) {
    switch (c) {
        case hxDOUBLE_CLASS: return f(double{});
        case hxSINGLE_CLASS: return f(float{});
        case hxINT8_CLASS: return f(std::int8_t{});
        case hxUINT8_CLASS: return f(std::uint8_t{});
        case hxINT16_CLASS: return f(std::int16_t{});
        case hxUINT16_CLASS: return f(std::uint16_t{});
        case hxINT32_CLASS: return f(std::int32_t{});
        case hxUINT32_CLASS: return f(std::uint32_t{});
        case hxINT64_CLASS: return f(std::int64_t{});
        case hxUINT64_CLASS: return f(std::uint64_t{});
        case hxLOGICAL_CLASS:
        case hxCHAR_CLASS: return f(std::uint8_t{});
        default: return;
    }
}

bool isNumericClass(hxClassID c);  // the ten numeric classes
bool isIntegerClass(hxClassID c);
bool isFloatClass(hxClassID c);  // double and single
// Numeric, logical or char, stored full: what operators compute with.
bool isPlainArray(const Array& a);
// A class named in a call such as zeros(2, 'int8'), or hxUNKNOWN_CLASS.
hxClassID classNamed(std::string_view name);
std::string classNameOf(hxClassID c);

// The elements of one block as doubles; an absent imaginary block reads as zeros.
std::vector<double> toDoubles(const Array& a, bool imaginary);
// Writes element i of one block, converted to the array's class.
void storeElement(Array& a, std::size_t i, bool imaginary, double x);
// Writes whole blocks; imag may be null for a real array.
void storeBlocks(Array& a, const std::vector<double>& re, const std::vector<double>* im);

// v as class to (numeric, logical or char), counted as a new array named what.
Value convert(const Value& v, hxClassID to, Budget& budget, Pos pos, const std::string& what);
// Copies element src of a into element dst of out, converting to out's class.
void copyElement(const Value& from, std::size_t src, Array& out, std::size_t dst);

// The class of a op b for arithmetic and comparisons' operands; refuses
// integers of two classes and what no operator takes.
hxClassID arithmeticClass(const Array& a, const Array& b, Pos pos, const char* op);
// The class of [parts...] as the host concatenates.
hxClassID concatClass(const std::vector<const Array*>& parts, Pos pos);

}  // namespace hxshell
