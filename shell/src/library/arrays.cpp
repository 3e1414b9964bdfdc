// The functions of one family, arrays: circshift, rot90, sortrows, issorted,
// full and idivide. Elements move in their own class; sorting orders as sort
// does (complex by magnitude, then angle; NaN last ascending, first
// descending), stable, so equal rows keep their order.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <type_traits>

#include "library/builders.h"
#include "library/reductions.h"
#include "values/classes.h"
#include "values/structs.h"

namespace hxshell {

namespace {

// A new array like a of these dims, element i taken from element source(i) of a.
template <class Source>
Value rearranged(FunctionCall& c, const Array& a, const Dims& dims, Source source) {
    // The order matters here: a is checked, its new size counted and the budget charged before
    // sameKind allocates anything. The source function runs only for i below n, so a result with a
    // zero dimension never calls it; the callers below divide by dimensions inside it and rely on
    // that.
    requireShapeable(a, c.argPos[0], c.name);
    const std::size_t n = checkedCount(dims, c.pos);
    c.budget.reserve(n, c.pos, c.name + "(...)");
    ArrayPtr out = sameKind(a, dims, c.pos);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t from = source(i);
        // The reservation above covers the n slots alone. A cell slot with an entry also brings
        // that entry's contents along, so these are charged one by one, before the element is
        // placed; an empty slot costs nothing more.
        if (a.storedClassId() == hxCELL_CLASS && a.cellEntry(from) != nullptr)
            c.budget.spend(heldCount(*a.cellEntry(from)), c.pos);
        moveElement(a, from, *out, i);
    }
    return valueOf(std::move(out));
}

// A whole real number argument, any sign.
double wholeArgument(FunctionCall& c, std::size_t k, const char* what) {
    const Array& a = *c.args[k].array;
    // An argument of the wrong kind (not plain, not one element, complex or char) becomes NaN, so
    // the one test below refuses it together with infinities and fractions. Beyond 2^53 a double
    // no longer holds every whole number.
    const double x = isPlainArray(a) && a.numberOfElements() == 1 && !a.isComplex() && a.storedClassId() != hxCHAR_CLASS
                         ? static_cast<double>(elementAt(a, 0, false))
                         : NAN;
    if (!std::isfinite(x) || std::floor(x) != x || std::fabs(x) > 0x1p53)
        refuse(c.argPos[k], c.name + "(...)'s " + what + " must be a whole number");
    return x;
}

// circshift(A, K), circshift(A, K, DIM), circshift(A, [K1 K2 ...]).
void fnCircshift(FunctionCall& c) {
    const Array& a = *c.args[0].array;
    const Dims d = a.dims();
    const Array& k = *c.args[1].array;
    // With a dimension given the shift must be exactly one number. This also refuses an empty
    // shift there, which is what makes given[0] valid further down.
    if (!isPlainArray(k) || k.isComplex() || k.storedClassId() == hxCHAR_CLASS ||
        (k.numberOfElements() != 1 && c.args.size() == 3))
        refuse(c.argPos[1], "circshift(...)'s shift must be whole numbers, one with a dimension");
    // There is always at least one slot more than a has dimensions, all starting at zero. Only the
    // first d.size() slots are read later, so a shift written to the spare one has no effect.
    std::vector<double> shifts(std::max(d.size(), std::size_t{1}) + 1, 0.0);
    const std::vector<double> given = toDoubles(k, false);
    for (double x : given)
        if (!std::isfinite(x) || std::floor(x) != x) refuse(c.argPos[1], "circshift(...)'s shift must be whole numbers");
    if (c.args.size() == 3) {
        const std::size_t dim = dimArgument(c, 2);
        // A dimension past the last one has length 1, where a shift changes nothing, so it is
        // accepted and dropped.
        if (dim < d.size()) shifts[dim] = given[0];
    } else if (given.size() == 1) {
        shifts[defaultDim(d)] = given[0];
    } else {
        // A vector gives one shift per dimension from the first on. Dimensions without a shift
        // keep 0, and shifts beyond the last dimension are ignored.
        for (std::size_t j = 0; j < given.size() && j < d.size(); ++j) shifts[j] = given[j];
    }
    std::vector<std::size_t> by(d.size());
    for (std::size_t j = 0; j < d.size(); ++j) {
        // Each shift is brought into 0 to n-1. With n = 5, a shift of -1 gives -1, then 4, then 4;
        // a shift of 7 gives 2, then 7, then 2, which is why the second fmod is needed. A zero
        // length is handled apart, since fmod by zero is NaN and cannot be converted to an index.
        const double n = static_cast<double>(d[j]);
        by[j] = d[j] == 0 ? 0 : static_cast<std::size_t>(std::fmod(std::fmod(shifts[j], n) + n, n));
    }
    // Splits output position i into its subscripts, first dimension fastest, and steps each one
    // back by its shift to find the source. With five rows and a shift of 2, output row 0 reads
    // row (0 + 5 - 2) % 5 = 3. Adding d[j] before subtracting keeps the unsigned value from
    // wrapping.
    c.out.push_back(rearranged(c, a, d, [&](std::size_t i) {
        std::size_t from = 0, step = 1, rest = i;
        for (std::size_t j = 0; j < d.size(); ++j) {
            const std::size_t s = rest % d[j];
            rest /= d[j];
            from += (s + d[j] - by[j]) % d[j] * step;
            step *= d[j];
        }
        return from;
    }));
}

// rot90(A, K): K quarter turns counterclockwise of a 2-D array.
void fnRot90(FunctionCall& c) {
    const Array& a = *c.args[0].array;
    const Dims d = a.dims();
    if (d.size() != 2) refuse(c.argPos[0], "rot90(...) takes a 2-D array, not " + dimsText(d));
    const double k = c.args.size() == 2 ? wholeArgument(c, 1, "turn count") : 1;
    // Reduces the count to 0 to 3 for either sign: -1 becomes 3, a clockwise quarter turn, and 6
    // becomes 2.
    const int turns = static_cast<int>(std::fmod(std::fmod(k, 4) + 4, 4));
    const std::size_t m = d[0], n = d[1];
    const Dims out = turns % 2 == 0 ? d : Dims{n, m};
    // Here r and col are the row and column in the result, while m and n are the sizes of a. For a
    // 2-by-3 array and one turn, i = 0 gives 0 + (3 - 1 - 0) * 2 = 4, the top of the last column,
    // which a counterclockwise turn brings to the top left.
    c.out.push_back(rearranged(c, a, out, [&](std::size_t i) {
        const std::size_t r = i % out[0], col = i / out[0];
        switch (turns) {
            case 1: return col + (n - 1 - r) * m;
            case 2: return (m - 1 - r) + (n - 1 - col) * m;
            case 3: return (m - 1 - col) + r * m;
            default: return i;
        }
    }));
}

// 128 bits hold every signed and unsigned 64-bit value, and leave room for a quotient outside the
// class's range until storeInteger clamps it. The __extension__ keeps pedantic compilers from
// warning about a type that is not in the standard.
__extension__ typedef __int128 Exact;

// Element i of an integer array, exactly: long double may hold only 53
// bits (under valgrind).
Exact integerAt(const Array& a, std::size_t i) {
    Exact x = 0;
    // The tag is used for its type only, to choose the element type to read; a class whose
    // elements are not integral leaves x at 0. The const_cast serves reading alone, nothing is
    // written through it.
    withElementType(a.storedClassId(), [&](auto tag) {
        using T = decltype(tag);
        if constexpr (std::is_integral_v<T>) x = const_cast<Array&>(a).real<T>()[i];
    });
    return x;
}

// -1, 0 or 1: element i of a against element j, in sort's order ascending.
int compareForSort(const Array& a, std::size_t i, std::size_t j) {
    // Integers are compared without floating point. In 53 bits the int64 values 9007199254740992
    // and 9007199254740993 would count as a tie and stay in the wrong order.
    if (isIntegerClass(a.storedClassId()) && !a.isComplex()) {
        const Exact x = integerAt(a, i), y = integerAt(a, j);
        return x < y ? -1 : y < x ? 1 : 0;
    }
    const Wide xr = elementAt(a, i, false), xi = elementAt(a, i, true);
    const Wide yr = elementAt(a, j, false), yi = elementAt(a, j, true);
    const bool xn = std::isnan(xr) || std::isnan(xi), yn = std::isnan(yr) || std::isnan(yi);
    // A NaN in either part makes the whole element NaN. Two such elements tie, and a single one is
    // the larger, so it comes last ascending and first once a caller flips the sign. This must
    // precede the comparisons below, which are false for NaN.
    if (xn || yn) return xn == yn ? 0 : xn ? 1 : -1;
    // Equality is settled here, so everything below only has to choose between -1 and 1.
    if (xr == yr && xi == yi) return 0;
    if (!a.isComplex()) return xr < yr ? -1 : 1;
    // 3+4i and 5 both have magnitude 5, so the angles decide: 0 is below about 0.93, and 5 comes
    // first.
    const Wide xm = std::hypot(xr, xi), ym = std::hypot(yr, yi);
    if (xm != ym) return xm < ym ? -1 : 1;
    return std::atan2(xi, xr) < std::atan2(yi, yr) ? -1 : 1;
}

// The texts of an n-by-1 (or 1-by-1) cell of char rows.
std::vector<std::string> cellTexts(FunctionCall& c) {
    // Reads argument 0 whatever the caller, as both sortrows and issorted have their cell there.
    // Entry i becomes texts[i], so positions in the vector can be used as positions in the cell.
    // An empty 2-D char entry passes, a slot with no entry is refused.
    const Array& a = *c.args[0].array;
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < a.numberOfElements(); ++i) {
        const Array* e = a.cellEntry(i);
        if (e == nullptr || e->storedClassId() != hxCHAR_CLASS || e->dims().size() != 2 ||
            (e->dims()[0] != 1 && e->numberOfElements() != 0))
            refuse(c.argPos[0], c.name + "(...) takes a cell of texts (char rows) only");
        texts.push_back(optionText(*e));
    }
    return texts;
}

// [B, I] = sortrows(A, COLUMNS or 'descend'): a stable sort of the rows by
// the columns in turn, each descending when negative.
void fnSortrows(FunctionCall& c) {
    const Array& a = *c.args[0].array;
    const Dims d = a.dims();
    if (d.size() != 2) refuse(c.argPos[0], "sortrows(...) takes a 2-D array, not " + dimsText(d));
    const bool cell = a.storedClassId() == hxCELL_CLASS;
    if (!cell) plainArgument(c, 0);
    // An empty cell passes whatever its width, since it has no texts to compare.
    if (cell && d[1] != 1 && a.numberOfElements() != 0)
        refuse(c.argPos[0], "sortrows(...) of a cell takes one column of texts");
    std::vector<long long> keys;  // 1-based columns, negative descending
    bool descendAll = false;
    if (c.args.size() == 2) {
        const Array& k = *c.args[1].array;
        if (k.storedClassId() == hxCHAR_CLASS) {
            const std::string mode = optionText(k);
            if (mode != "ascend" && mode != "descend")
                refuse(c.argPos[1], "sortrows(...)'s direction must be 'ascend' or 'descend'");
            descendAll = mode == "descend";
        } else {
            if (!isPlainArray(k) || k.isComplex()) refuse(c.argPos[1], "sortrows(A, COLUMNS) takes whole column numbers");
            for (double x : toDoubles(k, false)) {
                // NaN is refused by the first test, as it differs from its own floor, and infinity
                // by the last. Zero names no column and has no sign to give a direction.
                if (std::floor(x) != x || x == 0 || std::fabs(x) > static_cast<double>(d[1]))
                    refuse(c.argPos[1], "sortrows(A, COLUMNS)'s columns must be whole numbers from 1 to " +
                                            std::to_string(d[1]) + ", negative for descending");
                keys.push_back(static_cast<long long>(x));
            }
            // A cell has a single column of texts, so the sign of the first key is all that
            // matters for it.
            if (cell && !keys.empty() && keys[0] < 0) descendAll = true;
        }
    }
    if (!cell && c.args.size() < 2)
        for (std::size_t j = 0; j < d[1]; ++j) keys.push_back(static_cast<long long>(j + 1));
    // Descending without columns means every column in turn, negated: three columns give the keys
    // -1, -2, -3.
    if (!cell && descendAll)
        for (std::size_t j = 0; j < d[1]; ++j) keys.push_back(-static_cast<long long>(j + 1));
    const std::size_t m = d[0];
    std::vector<std::size_t> order(m);
    // Row numbers are sorted, not the rows themselves. Afterwards order[r] is the zero-based row
    // of a that ends up in row r, and this one permutation serves both outputs.
    std::iota(order.begin(), order.end(), std::size_t{0});
    if (cell) {
        const std::vector<std::string> texts = cellTexts(c);
        std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
            // Descending swaps the operands instead of negating the result. Equal texts then still
            // compare false both ways, as stable_sort requires, and keep their order.
            return descendAll ? texts[y] < texts[x] : texts[x] < texts[y];
        });
    } else {
        std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
            for (long long key : keys) {
                // Key -2 stands for column index 1, whose elements start at position m. The first
                // key that tells the two rows apart decides; rows equal under all keys reach the
                // final false and stay as they were.
                const std::size_t col = static_cast<std::size_t>(key < 0 ? -key : key) - 1;
                const int r = compareForSort(a, x + col * m, y + col * m);
                if (r != 0) return key < 0 ? r > 0 : r < 0;
            }
            return false;
        });
    }
    // The row within the column is looked up in order, the column start i / m * m is kept. With m
    // = 3, i = 4 reads row order[1] of the second column, so whole rows move together.
    c.out.push_back(rearranged(c, a, d, [&](std::size_t i) { return order[i % m] + i / m * m; }));
    // The permutation is returned only when a second output is asked for, with 1 added because the
    // language counts rows from 1.
    if (c.nargout >= 2) {
        Value v = newArray(hxDOUBLE_CLASS, Dims{m, 1}, false, c);
        for (std::size_t r = 0; r < m; ++r) v.array->real<double>()[r] = static_cast<double>(order[r] + 1);
        c.out.push_back(std::move(v));
    }
}

// issorted(A, DIM, MODE): every run along the dimension in order; ties
// pass unless the mode is strict.
void fnIssorted(FunctionCall& c) {
    const Array& a = *c.args[0].array;
    std::string mode = "ascend";
    std::size_t dim = defaultDim(a.dims());
    for (std::size_t k = 1; k < c.args.size(); ++k) {
        if (c.args[k].array->storedClassId() == hxCHAR_CLASS) {
            mode = optionText(*c.args[k].array);
            if (mode != "ascend" && mode != "descend" && mode != "monotonic" && mode != "strictascend" &&
                mode != "strictdescend" && mode != "strictmonotonic")
                refuse(c.argPos[k], "issorted(...)'s mode must be 'ascend', 'descend', 'monotonic', 'strictascend', "
                                    "'strictdescend' or 'strictmonotonic'");
        } else if (k == 1) {
            dim = dimArgument(c, 1);
        } else {
            refuse(c.argPos[k], "issorted(...) takes the dimension before the mode");
        }
    }
    const bool strict = mode.compare(0, 6, "strict") == 0;
    const std::string direction = strict ? mode.substr(6) : mode;
    // One pass tracks both directions by comparing neighbours. For 1 2 2 the results are -1 and 0:
    // down fails at the first, up holds, but under a strict mode the tie fails both. A run of no
    // or one element is in order in every mode.
    const auto inOrder = [&](const auto& compare, std::size_t n) {
        bool up = true, down = true;
        for (std::size_t k = 1; k < n; ++k) {
            const int r = compare(k - 1, k);
            if (r > 0 || (strict && r == 0)) up = false;
            if (r < 0 || (strict && r == 0)) down = false;
        }
        // Monotonic is decided for each run alone, so one column may rise while another falls.
        return direction == "ascend" ? up : direction == "descend" ? down : up || down;
    };
    bool sorted = true;
    if (a.storedClassId() == hxCELL_CLASS) {
        const Dims d = a.dims();
        // A cell is compared as a single run of texts, so it must be a vector or empty; dim plays
        // no part in this branch.
        if (d.size() != 2 || (d[0] != 1 && d[1] != 1 && a.numberOfElements() != 0))
            refuse(c.argPos[0], "issorted(...) of a cell takes a row or column of texts");
        const std::vector<std::string> t = cellTexts(c);
        sorted = inOrder([&](std::size_t x, std::size_t y) { return t[x].compare(t[y]) < 0 ? -1 : t[x] == t[y] ? 0 : 1; },
                         t.size());
    } else {
        plainArgument(c, 0);
        const Along along = alongOf(a.dims(), dim);
        // The loop stops at the first run out of order. An array without runs leaves the answer
        // true.
        for (std::size_t run = 0; run < along.runs() && sorted; ++run)
            sorted = inOrder([&](std::size_t x, std::size_t y) { return compareForSort(a, along.at(run, x), along.at(run, y)); },
                             along.length);
    }
    Value v = newArray(hxLOGICAL_CLASS, Dims{1, 1}, false, c);
    v.array->real<hxLogical>()[0] = sorted ? 1 : 0;
    c.out.push_back(std::move(v));
}

// full(A): a sparse array stored full; a full one as it is.
void fnFull(FunctionCall& c) {
    const Array& a = *c.args[0].array;
    if (!a.isSparse()) {
        if (!isPlainArray(a) && a.storedClassId() != hxCELL_CLASS && a.storedClassId() != hxSTRUCT_CLASS)
            refuse(c.argPos[0], "full(...) takes an array, not " + excerpt(a.className()));
        c.budget.spend(heldCount(a), c.pos);
        c.out.push_back(valueOf(a.clone()));
        return;
    }
    // The sparse storage keeps column by column, the entries of col lying from its start up to the
    // start of the next column. Only those entries are written, so the result depends on newArray
    // starting out as zeros.
    const Dims d = a.dims();
    Value out = newArray(a.classId(), d, a.isComplex(), c);
    for (std::size_t col = 0; col < d[1]; ++col)
        for (std::size_t k = a.sparseColumnStart(col); k < a.sparseColumnStart(col + 1); ++k) {
            // Two indices are in use: k counts stored entries and is what elementAt takes for a
            // sparse array, while at is the place in the full array, row plus column times the
            // number of rows.
            const std::size_t at = a.sparseRow(k) + col * d[0];
            storeAt(*out.array, at, false, elementAt(a, k, false));
            if (a.isComplex()) storeAt(*out.array, at, true, elementAt(a, k, true));
        }
    c.out.push_back(std::move(out));
}

void storeInteger(Array& a, std::size_t i, Exact x) {
    withElementType(a.storedClassId(), [&](auto tag) {
        using T = decltype(tag);
        if constexpr (std::is_integral_v<T>) {
            // Both limits are widened to 128 bits before comparing, so the clamp is exact: 200
            // stored into int8 becomes 127, and -5 into uint8 becomes 0.
            const Exact low = std::numeric_limits<T>::min(), high = std::numeric_limits<T>::max();
            a.real<T>()[i] = static_cast<T>(x < low ? low : x > high ? high : x);
        }
    });
}

// One quotient of idivide, rounded as asked ('f'ix, 'r'ound, f'l'oor,
// 'c'eil); by zero, the class's end of the dividend's sign, 0/0 is 0.
Exact quotient(Exact a, Exact b, char mode) {
    // 2^64 lies outside every 64-bit class, so storeInteger turns it into the class's largest
    // value, and its negative into the smallest.
    if (b == 0) return a > 0 ? Exact{1} << 64 : a < 0 ? -(Exact{1} << 64) : 0;
    // C++ division truncates toward zero, so 'f' needs no correction below. For -7 / 2, q is -3
    // and r is -1; 'r' and 'l' give -4, 'c' keeps -3.
    Exact q = a / b;
    const Exact r = a % b;
    // The sign is taken from the operands because q may be 0 and have lost it: -1 / 3 truncates to
    // 0, yet floor must give -1.
    const bool negative = (a < 0) != (b < 0);
    if (r != 0) {
        // Compares twice the remainder with the divisor, so a half is recognised exactly, and it
        // is rounded away from zero.
        const Exact twice = 2 * (r < 0 ? -r : r), by = b < 0 ? -b : b;
        if (mode == 'r' && twice >= by) q += negative ? -1 : 1;
        if (mode == 'l' && negative) q -= 1;
        if (mode == 'c' && !negative) q += 1;
    }
    return q;
}

// idivide(A, B, MODE): integer division, rounded by MODE ('fix' by default),
// in the integer class of the arguments.
void fnIdivide(FunctionCall& c) {
    const Array& a = plainArgument(c, 0);
    const Array& b = plainArgument(c, 1);
    const hxClassID ca = a.storedClassId(), cb = b.storedClassId();
    const bool okA = isIntegerClass(ca) || ca == hxDOUBLE_CLASS, okB = isIntegerClass(cb) || cb == hxDOUBLE_CLASS;
    // At least one argument must be of an integer class, and two integer arguments must share it;
    // that class, cls below, is also the class of the result.
    if (!okA || !okB || (!isIntegerClass(ca) && !isIntegerClass(cb)) ||
        (isIntegerClass(ca) && isIntegerClass(cb) && ca != cb) || a.isComplex() || b.isComplex())
        refuse(c.pos, "idivide(A, B) takes real integers of one class, or an integer and a double");
    char mode = 'f';
    if (c.args.size() == 3) {
        const std::string m = optionText(*c.args[2].array);
        if (m != "fix" && m != "round" && m != "floor" && m != "ceil")
            refuse(c.argPos[2], "idivide(...)'s rounding must be 'fix', 'round', 'floor' or 'ceil'");
        mode = m == "round" ? 'r' : m == "floor" ? 'l' : m == "ceil" ? 'c' : 'f';
    }
    const std::size_t na = a.numberOfElements(), nb = b.numberOfElements();
    if (a.dims() != b.dims() && na != 1 && nb != 1)
        refuse(c.pos, "idivide(A, B) takes arrays of one size, or a scalar, not " + dimsText(a.dims()) + " and " +
                          dimsText(b.dims()));
    // A double is taken in the integer class first, rounded and saturated.
    const hxClassID cls = isIntegerClass(ca) ? ca : cb;
    // The result takes its size from the argument that is not a scalar. A scalar with an empty
    // array gives an empty result, and the loop below does not run.
    Value out = newArray(cls, na == 1 ? b.dims() : a.dims(), false, c);
    Value one = newArray(cls, Dims{1, 1}, false, c);
    // Integers are read directly, and a double passes through the 1-by-1 scratch array one to be
    // converted by storeAt. Each call returns its number by value, so both operands may share the
    // scratch.
    const auto operand = [&](const Array& x, std::size_t i) {
        if (isIntegerClass(x.storedClassId())) return integerAt(x, i);
        storeAt(*one.array, 0, false, elementAt(x, i, false));
        return integerAt(*one.array, 0);
    };
    for (std::size_t i = 0; i < out.array->numberOfElements(); ++i)
        storeInteger(*out.array, i, quotient(operand(a, na == 1 ? 0 : i), operand(b, nb == 1 ? 0 : i), mode));
    c.out.push_back(std::move(out));
}

// The functions read their required arguments without counting them, as fnCircshift does with its
// second, so the argument counts in a row must agree with what its function reads.
const FunctionEntry kArrays[] = {
    {"circshift", 2, 3, 1, "an array, a shift and a dimension",       fnCircshift},
    {"rot90",     1, 2, 1, "an array and a count of turns",           fnRot90},
    {"sortrows",  1, 2, 2, "an array and columns or a direction",     fnSortrows},
    {"issorted",  1, 3, 1, "an array, a dimension and a mode",        fnIssorted},
    {"full",      1, 1, 1, "one argument",                            fnFull},
    {"idivide",   2, 3, 1, "two arrays and a rounding",               fnIdivide},
};

}  // namespace

const FunctionTable kArrayFunctions{kArrays, sizeof kArrays / sizeof kArrays[0]};

}  // namespace hxshell
