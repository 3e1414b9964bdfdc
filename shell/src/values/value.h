// What the evaluator computes with: an array of the stand-in host and, for
// arrays straight from number literals, the literals a double cannot hold;
// and the limits every array of one statement is counted against.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "language/lexer.h"
#include "language/refusal.h"
#include "standin/array.h"

namespace hxshell {

// 16 Mi elements: 256 MiB even for a complex double array.
constexpr std::size_t kDefaultMaxElements = std::size_t{1} << 24;
// All arrays that one statement builds, intermediates included, hold at
// most this many times maxElements.
constexpr std::size_t kCallBudgetFactor = 4;

using standin::Array;
using standin::ArrayPtr;
using standin::Dims;

struct Value {
    ArrayPtr array;
    // Empty, or one per element: the literals each element was read from,
    // so that int64(...) and uint64(...) need no double between.
    std::vector<NumberLiteral> exactReal;
    std::vector<NumberLiteral> exactImag;
};

// The generator of rand, randn and randi: xoshiro256**, seeded through
// splitmix64.
class Random {
public:
    explicit Random(std::uint64_t seed);
    std::uint64_t next();
    double uniform();  // in (0, 1)
    double normal();
    std::uint64_t below(std::uint64_t n);  // in [0, n), n > 0, without bias

private:
    std::uint64_t s_[4];
};

// The limits of one statement and the count of what it built so far.
class Budget {
public:
    explicit Budget(std::size_t maxElements);
    void restart() { spent_ = 0; }
    std::size_t maxElements() const { return max_; }
    // Counts an array about to be built against both limits; what names it
    // in a refusal ("zeros(...)", "the matrix").
    void reserve(std::size_t elements, Pos pos, const std::string& what);
    // Counts copies against the statement's total alone.
    void spend(std::size_t elements, Pos pos);

private:
    std::size_t max_;
    std::size_t total_;
    std::size_t spent_ = 0;
};

// The shortest text that reads back as x ("2.5", "1e+30", "NaN", "-Inf").
std::string numberText(double x);
// "2-by-3", as reasons name sizes.
std::string dimsText(const Dims& d);
// The element count of dims, refused when it overflows.
std::size_t checkedCount(const Dims& dims, Pos pos);
// Dims as the host keeps them: at least two, trailing singletons dropped.
Dims normalDims(Dims d);

// The store's arrays, with a refusal in the user's words when memory runs out.
ArrayPtr newNumeric(hxClassID cls, const Dims& dims, bool complex, Pos pos);
ArrayPtr newLogical(const Dims& dims, Pos pos);
ArrayPtr newChars(const Dims& dims, const std::string& columnMajor, Pos pos);
ArrayPtr newCell(const Dims& dims, Pos pos);

Value valueOf(ArrayPtr a);
// A 1-by-n char row ("" gives 0-by-0) and a real double scalar, each counted
// against the budget as what.
Value textValue(const std::string& s, Pos pos, Budget& budget, const char* what = "the text");
Value numberValue(double x, Pos pos, Budget& budget, const char* what = "the number");

}  // namespace hxshell
