// The limits, the generator and the store's allocations, refused in the
// user's words.
#include "values/value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>
#include <optional>
#include <stdexcept>

namespace hxshell {

namespace {

// The state moves on by a fixed odd step and only the copy z is mixed, so repeated calls on one x
// walk through distinct states.
std::uint64_t splitmix64(std::uint64_t* x) {
    std::uint64_t z = (*x += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

// k must lie in 1 to 63: at 0 the right shift would be by 64, which is undefined.
std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// The seed of a call file that names none: the same arrays everywhere.
constexpr std::uint64_t kDefaultSeed = 5489;

[[noreturn]] void outOfMemory(hxClassID cls, const Dims& dims, Pos pos) {
    // The lookup may give null for a class, and a null pointer must not reach the string
    // concatenation.
    const char* name = standin::builtinClassName(cls);
    refuse(pos, "not enough memory for a " + dimsText(dims) + " " + (name != nullptr ? name : "") + " array");
}

}  // namespace

Random::Random(std::uint64_t seed) {
    // Seed 0 stands for the default, so Random(0) and Random(5489) give the same sequence.
    std::uint64_t x = seed == 0 ? kDefaultSeed : seed;
    // An all-zero state would make next() return 0 forever. Four successive splitmix64 outputs are
    // distinct, so at most one word can be zero.
    for (std::uint64_t& s : s_) s = splitmix64(&x);
}

std::uint64_t Random::next() {
    // The result and t both come from s_[1] before it changes. The updates below must keep their
    // order, as later ones read words that earlier ones have already changed.
    const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

double Random::uniform() {
    // 53 random bits, shifted off zero by half a step: never 0, never 1.
    return (static_cast<double>(next() >> 11) + 0.5) * 0x1p-53;
}

double Random::normal() {
    // Marsaglia's polar method, one of the pair kept; only sqrt and log, so
    // every machine gives the same numbers.
    for (;;) {
        // Points are drawn from a square and kept only inside the unit circle, about 1.27 tries on
        // average. Each try takes two draws, so the number of next() calls varies.
        const double u = 2 * uniform() - 1;
        const double v = 2 * uniform() - 1;
        const double s = u * u + v * v;
        // s > 0 keeps out log(0) and a division by zero; s < 1 makes the logarithm negative, so
        // the root is of a positive number.
        if (s > 0 && s < 1) return u * std::sqrt(-2 * std::log(s) / s);
    }
}

std::uint64_t Random::below(std::uint64_t n) {
    // limit is a multiple of n, and draws from it upward are repeated, since they would favour
    // small remainders. If the largest draw were 15 and n were 6, limit would be 12 and 12 to 15
    // would be redrawn. n = 0 would divide by zero.
    const std::uint64_t limit = std::numeric_limits<std::uint64_t>::max() - std::numeric_limits<std::uint64_t>::max() % n;
    for (;;) {
        const std::uint64_t x = next();
        if (x < limit) return x % n;
    }
}

// A limit of 0 is raised to 1. The total is worked out from max_, so max_ must stay declared
// before total_; where the product would overflow, the largest size_t is used instead.
Budget::Budget(std::size_t maxElements)
    : max_(maxElements == 0 ? 1 : maxElements),
      total_(max_ > std::numeric_limits<std::size_t>::max() / kCallBudgetFactor ? std::numeric_limits<std::size_t>::max()
                                                                              : max_ * kCallBudgetFactor) {}

void Budget::reserve(std::size_t elements, Pos pos, const std::string& what) {
    // An array of exactly max_ elements is allowed. With a limit of 100, four arrays of 100 fit
    // the total of 400, and one further element is refused by spend.
    if (elements > max_)
        refuse(pos, what + " would hold " + std::to_string(elements) + " elements, more than --max-elements (" +
                        std::to_string(max_) + ")");
    spend(elements, pos);
}

void Budget::spend(std::size_t elements, Pos pos) {
    // Comparing with what is left avoids the sum spent_ + elements, which could wrap. As this test
    // guards the addition, spent_ stays at or below total_, and a refused request is not counted.
    if (elements > total_ - spent_)
        refuse(pos, "the arrays of this statement would hold more than " + std::to_string(total_) +
                        " elements in all (" + std::to_string(kCallBudgetFactor) + " times --max-elements)");
    spent_ += elements;
}

std::string numberText(double x) {
    // NaN never equals itself, so the read-back test below could not recognise it.
    if (std::isnan(x)) return "NaN";
    if (std::isinf(x)) return x < 0 ? "-Inf" : "Inf";
    char buf[40];
    // Whole numbers below 1e15 in size are written out in digits: 100000 gives "100000", where the
    // loop below would give "1e+05".
    if (std::floor(x) == x && std::fabs(x) < 1e15) {
        std::snprintf(buf, sizeof buf, "%.0f", x);
        return buf;
    }
    // Digits are added until the text reads back as x: 2.5 gives "2" at one digit, then "2.5".
    // Seventeen digits suffice for a double, so buf holds a faithful text even at the last round.
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, x);
        if (std::strtod(buf, nullptr) == x) break;
    }
    return buf;
}

std::string dimsText(const Dims& d) {
    constexpr std::size_t kShown = 6;  // a reason names a long size list by its start
    std::string s;
    for (std::size_t i = 0; i < d.size() && i < kShown; ++i) s += (i == 0 ? "" : "-by-") + std::to_string(d[i]);
    if (d.size() > kShown) s += "-by-... (" + std::to_string(d.size()) + " sizes)";
    return s;
}

std::size_t checkedCount(const Dims& dims, Pos pos) {
    const std::optional<std::size_t> count = standin::elementCount(dims);
    if (!count) refuse(pos, "the dimensions " + dimsText(dims) + " overflow the element count");
    return *count;
}

Dims normalDims(Dims d) {
    while (d.size() > 2 && d.back() == 1) d.pop_back();
    while (d.size() < 2) d.push_back(d.empty() ? 0 : 1);
    return d;
}

namespace {

// make() from the store, or a refusal in the user's words when it cannot
// find the memory (or the byte count overflows).
template <class Make>
ArrayPtr allocate(Make make, hxClassID cls, const Dims& dims, Pos pos) {
    // make() runs inside the try, so both ways an allocation can fail end in outOfMemory, which
    // does not return.
    try {
        return make();
    } catch (const std::bad_alloc&) {
        outOfMemory(cls, dims, pos);
    } catch (const std::length_error&) {
        outOfMemory(cls, dims, pos);
    }
}

}  // namespace

ArrayPtr newNumeric(hxClassID cls, const Dims& dims, bool complex, Pos pos) {
    // The lambda may capture by reference because allocate calls it before returning.
    return allocate([&] { return Array::numeric(cls, dims, complex); }, cls, dims, pos);
}

ArrayPtr newLogical(const Dims& dims, Pos pos) {
    return allocate([&] { return Array::logical(dims); }, hxLOGICAL_CLASS, dims, pos);
}

ArrayPtr newChars(const Dims& dims, const std::string& columnMajor, Pos pos) {
    return allocate([&] { return Array::chars(dims, columnMajor); }, hxCHAR_CLASS, dims, pos);
}

ArrayPtr newCell(const Dims& dims, Pos pos) {
    return allocate([&] { return Array::cell(dims); }, hxCELL_CLASS, dims, pos);
}

Value valueOf(ArrayPtr a) {
    Value v;
    // The literal lists stay empty, so the result carries its array's values alone.
    v.array = std::move(a);
    return v;
}

Value textValue(const std::string& s, Pos pos, Budget& budget, const char* what) {
    // The size is counted before the array is built, so an oversized text is refused without
    // allocating.
    budget.reserve(s.size(), pos, what);
    return valueOf(s.empty() ? newChars(Dims{0, 0}, "", pos) : newChars(Dims{1, s.size()}, s, pos));
}

Value numberValue(double x, Pos pos, Budget& budget, const char* what) {
    budget.reserve(1, pos, what);
    Value v = valueOf(newNumeric(hxDOUBLE_CLASS, Dims{1, 1}, false, pos));
    // real<double>() fits because the array was just made as a real double, and index 0 is its one
    // element.
    v.array->real<double>()[0] = x;
    return v;
}

}  // namespace hxshell
