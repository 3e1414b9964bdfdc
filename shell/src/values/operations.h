// The operations on values that expressions are made of: operators,
// ranges, concatenation, subscripts and copies, each counting what it makes
// against the budget before it is allocated.
#pragma once

#include <cstddef>
#include <vector>

#include "language/syntax.h"
#include "values/value.h"

namespace hxshell {

// Operators (operators.cpp).
Value unaryOperator(Op op, Value v, Pos pos, Budget& budget);
Value binaryOperator(Op op, Value a, Value b, Pos pos, Budget& budget);
Value transposeOf(Value v, bool conjugate, Pos pos, Budget& budget);
Value rangeOf(const std::vector<Value>& parts, Pos pos, Budget& budget);
// What a:b or a:s:b holds, without building it: for a loop over a range.
struct RangePlan {
    hxClassID cls;
    double elements;    // how many, Inf when endless
    std::size_t count;  // the same, when finite
    double first, step, end;
};
RangePlan planRange(const std::vector<Value>& parts, Pos pos);
double rangeElement(const RangePlan& r, std::size_t k);
// A scalar taken as true or false, for && and ||.
bool truthOf(const Value& v, Pos pos, const char* op);

// Concatenation and subscripts (arrays.cpp).
// Concatenation along dimension along (0 for rows, 1 side by side).
// partPos, when given, has the position of each part, for refusals.
Value concatenate(std::vector<Value> parts, std::size_t along, Pos pos, Budget& budget,
                  const std::vector<Pos>* partPos = nullptr);
// target(subs...); a null array in subs stands for ':'.
Value indexArray(const Array& target, const std::vector<Value>& subs, const std::vector<Pos>& subPos, Pos pos,
                 Budget& budget);
// A copy of a, counted.
Value copyOf(const Array& a, Pos pos, Budget& budget);

}  // namespace hxshell
