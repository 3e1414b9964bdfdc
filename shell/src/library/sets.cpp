// The functions of one family, sets: ismember, union, intersect, setdiff,
// setxor, and unique(..., 'rows'). Each compares items: the elements of
// numeric, logical or char arrays, their rows with 'rows', or the texts of a
// cell (a char row beside a cell is one text). Items are sorted once, all of
// both arguments together, into groups of equal ones; each function then
// keeps the groups it wants, in sorted order or, with 'stable', in order of
// first appearance. NaNs are never equal, so each is a group of its own, and
// sorts last. Index outputs are columns, the first position of each item.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <type_traits>

#include "library/reductions.h"
#include "values/classes.h"
#include "values/structs.h"

namespace hxshell {

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// The items of one argument.
struct Items {
    const Array* array = nullptr;
    bool texts = false;
    std::vector<std::string> text;
    std::size_t count = 0;
    std::size_t width = 1;   // elements of each item: its columns, with 'rows'
    std::size_t stride = 0;  // between an item's elements
    std::size_t at(std::size_t item, std::size_t k) const { return item + k * stride; }
};

struct Options {
    bool rows = false;
    bool stable = false;
};

// The trailing options, from args[first] on, each one of allowed.
Options optionsOf(FunctionCall& call, std::size_t first, bool ordering) {
    Options o;
    for (std::size_t k = first; k < call.args.size(); ++k) {
        const std::string s = optionText(*call.args[k].array);
        if (s == "rows") {
            o.rows = true;
        } else if (ordering && (s == "stable" || s == "sorted")) {
            o.stable = s == "stable";
        } else {
            refuse(call.argPos[k], call.name + "(...)'s options are " +
                                       (ordering ? "'rows', 'stable' and 'sorted'" : "'rows' alone") +
                                       (s.empty() ? std::string() : ", not '" + excerpt(s) + "'"));
        }
    }
    return o;
}

bool isCharRow(const Array& a) {
    const Dims d = a.dims();
    return a.storedClassId() == hxCHAR_CLASS && d.size() == 2 && (d[0] == 1 || a.numberOfElements() == 0);
}

Items textItems(FunctionCall& call, std::size_t k) {
    const Array& a = *call.args[k].array;
    Items items;
    items.array = &a;
    items.texts = true;
    if (a.storedClassId() != hxCELL_CLASS) {
        if (!isCharRow(a))
            refuse(call.argPos[k], call.name + "(...) takes a cell of texts, or one char row, beside a cell, not " +
                                       excerpt(a.className()));
        items.text.push_back(optionText(a));
    } else {
        for (std::size_t i = 0; i < a.numberOfElements(); ++i) {
            const Array* e = a.cellEntry(i);
            if (e == nullptr || !isCharRow(*e))
                refuse(call.argPos[k], call.name + "(...) takes cells of texts (char rows) only");
            items.text.push_back(optionText(*e));
        }
    }
    items.count = items.text.size();
    return items;
}

Items itemsOf(FunctionCall& call, std::size_t k, bool texts, bool rows) {
    if (texts) {
        if (rows) refuse(call.argPos[k], call.name + "(..., 'rows') does not take cells");
        return textItems(call, k);
    }
    const Array& a = plainArgument(call, k);
    const Dims d = a.dims();
    Items items;
    items.array = &a;
    if (!rows) {
        items.count = a.numberOfElements();
        return items;
    }
    if (d.size() != 2) refuse(call.argPos[k], call.name + "(..., 'rows') takes 2-D matrices, not " + dimsText(d));
    items.count = d[0];
    items.width = d[1];
    items.stride = d[0];
    return items;
}

__extension__ typedef __int128 Exact;

bool isWholeClass(const Array& a) { return isIntegerClass(a.storedClassId()) && !a.isComplex(); }

// Integers compare exactly, whatever long double holds.
Exact exactAt(const Array& a, std::size_t i) {
    Exact x = 0;
    withElementType(a.storedClassId(), [&](auto tag) {
        using T = decltype(tag);
        if constexpr (std::is_integral_v<T>) x = const_cast<Array&>(a).real<T>()[i];
    });
    return x;
}

// Element i of a into element j of out, both of one integer class.
void copyInteger(const Array& a, std::size_t i, Array& out, std::size_t j) {
    withElementType(a.storedClassId(), [&](auto tag) {
        using T = decltype(tag);
        if constexpr (std::is_integral_v<T>) out.real<T>()[j] = const_cast<Array&>(a).real<T>()[i];
    });
}

// -1, 0 or 1: element i of a against element j of b. Complex values order
// by magnitude, then angle; NaN after everything, and never equal (nan set).
int compareElements(const Array& a, std::size_t i, const Array& b, std::size_t j, bool& nan) {
    if (isWholeClass(a) && isWholeClass(b)) {
        const Exact x = exactAt(a, i), y = exactAt(b, j);
        return x < y ? -1 : y < x ? 1 : 0;
    }
    const Wide xr = elementAt(a, i, false), xi = elementAt(a, i, true);
    const Wide yr = elementAt(b, j, false), yi = elementAt(b, j, true);
    const bool xn = std::isnan(xr) || std::isnan(xi), yn = std::isnan(yr) || std::isnan(yi);
    if (xn || yn) {
        nan = true;
        return xn == yn ? 0 : xn ? 1 : -1;
    }
    if (xr == yr && xi == yi) return 0;
    if (!a.isComplex() && !b.isComplex()) return xr < yr ? -1 : 1;
    const Wide xm = std::hypot(xr, xi), ym = std::hypot(yr, yi);
    if (xm != ym) return xm < ym ? -1 : 1;
    return std::atan2(xi, xr) < std::atan2(yi, yr) ? -1 : 1;
}

// Item p of x against item q of y: its elements in turn.
int compareItems(const Items& x, std::size_t p, const Items& y, std::size_t q, bool& nan) {
    if (x.texts) return x.text[p].compare(y.text[q]) < 0 ? -1 : x.text[p] == y.text[q] ? 0 : 1;
    for (std::size_t k = 0; k < x.width; ++k) {
        const int c = compareElements(*x.array, x.at(p, k), *y.array, y.at(q, k), nan);
        if (c != 0) return c;
    }
    return 0;
}

// The items of both arguments in groups of equal ones, in sorted order:
// for each group its first item of a and of b (kNone when it has none).
struct Group {
    std::size_t firstA;
    std::size_t firstB;
};

struct Grouping {
    std::vector<Group> groups;
    std::vector<std::size_t> groupOfA;  // of each item of a
};

Grouping groupsOf(const Items& a, const Items& b) {
    const std::size_t n = a.count + b.count;
    const auto side = [&](std::size_t r) -> const Items& { return r < a.count ? a : b; };
    const auto index = [&](std::size_t r) { return r < a.count ? r : r - a.count; };
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t r, std::size_t s) {
        bool nan = false;
        return compareItems(side(r), index(r), side(s), index(s), nan) < 0;
    });
    Grouping g;
    g.groupOfA.resize(a.count);
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t r = order[k];
        bool nan = false;
        const bool fresh = k == 0 || compareItems(side(order[k - 1]), index(order[k - 1]), side(r), index(r), nan) != 0 || nan;
        if (fresh) g.groups.push_back({kNone, kNone});
        Group& last = g.groups.back();
        if (r < a.count) {
            if (last.firstA == kNone) last.firstA = r;
            g.groupOfA[r] = g.groups.size() - 1;
        } else if (last.firstB == kNone) {
            last.firstB = r - a.count;
        }
    }
    return g;
}

// The chosen groups, put in order of first appearance when stable (a's
// items before b's).
void orderStable(std::vector<std::size_t>& chosen, const Grouping& g, std::size_t countA) {
    const auto place = [&](std::size_t k) {
        const Group& x = g.groups[k];
        return x.firstA != kNone ? x.firstA : countA + x.firstB;
    };
    std::stable_sort(chosen.begin(), chosen.end(), [&](std::size_t x, std::size_t y) { return place(x) < place(y); });
}

Value indexColumn(const std::vector<double>& indices, FunctionCall& call) {
    Value v = newArray(hxDOUBLE_CLASS, Dims{indices.size(), 1}, false, call);
    std::copy(indices.begin(), indices.end(), v.array->real<double>());
    return v;
}

// Where one output item comes from: an item of a (side 0) or b (side 1).
struct Source {
    int side;
    std::size_t item;
};

// A cell of the texts, each copied from the cell it came from.
Value textsResult(const Items* sides[2], const std::vector<Source>& from, const Dims& dims, FunctionCall& call) {
    call.budget.reserve(from.size(), call.pos, call.name + "(...)");
    Value out = valueOf(newCell(dims, call.pos));
    for (std::size_t k = 0; k < from.size(); ++k) {
        const Items& s = *sides[from[k].side];
        const std::string& t = s.text[from[k].item];
        call.budget.spend(t.size(), call.pos);
        const bool cell = s.array->storedClassId() == hxCELL_CLASS;
        out.array->setCell(k, cell ? s.array->cellEntry(from[k].item)->clone()
                                   : newChars(t.empty() ? Dims{0, 0} : Dims{1, t.size()}, t, call.pos));
    }
    return out;
}

Value itemsResult(const Items* sides[2], hxClassID cls, const std::vector<Source>& from, const Dims& dims,
                  FunctionCall& call) {
    if (sides[0]->texts) return textsResult(sides, from, dims, call);
    const bool complex = sides[0]->array->isComplex() || (sides[1] != nullptr && sides[1]->array->isComplex());
    Value out = newArray(cls, dims, complex, call);
    const std::size_t m = from.size();
    for (std::size_t k = 0; k < m; ++k) {
        const Items& s = *sides[from[k].side];
        for (std::size_t c = 0; c < s.width; ++c) {
            const std::size_t i = s.at(from[k].item, c);
            if (isWholeClass(*s.array) && s.array->storedClassId() == cls) {
                copyInteger(*s.array, i, *out.array, k + c * m);
                continue;
            }
            storeAt(*out.array, k + c * m, false, elementAt(*s.array, i, false));
            if (complex) storeAt(*out.array, k + c * m, true, elementAt(*s.array, i, true));
        }
    }
    return out;
}

bool isRowLike(const Dims& d) {
    return d.size() == 2 && (d[0] == 1 || (d[0] == 0 && d[1] == 0));
}

// The shape of m items of width w: rows with 'rows', else a row or a column.
Dims resultDims(std::size_t m, std::size_t w, bool rows, bool row) {
    if (rows) return Dims{m, w};
    return row ? Dims{1, m} : Dims{m, 1};
}

bool isCellArgument(const Array& a) { return a.storedClassId() == hxCELL_CLASS; }

}  // namespace

// [tf, loc] = ismember(A, S): tf of A's shape (a column of A's rows with
// 'rows'), loc the first position in S of each, 0 where none.
void fnIsmember(FunctionCall& call) {
    const Options o = optionsOf(call, 2, false);
    const bool texts = isCellArgument(*call.args[0].array) || isCellArgument(*call.args[1].array);
    const Items a = itemsOf(call, 0, texts, o.rows), s = itemsOf(call, 1, texts, o.rows);
    if (o.rows && a.width != s.width)
        refuse(call.pos, "ismember(A, S, 'rows') takes matrices with the same number of columns");
    const Grouping g = groupsOf(a, s);
    const Dims dims = o.rows ? Dims{a.count, 1} : texts && !isCellArgument(*a.array) ? Dims{1, 1} : a.array->dims();
    Value tf = newArray(hxLOGICAL_CLASS, dims, false, call);
    std::vector<double> loc(a.count);
    for (std::size_t i = 0; i < a.count; ++i) {
        const std::size_t at = g.groups[g.groupOfA[i]].firstB;
        tf.array->real<hxLogical>()[i] = at != kNone ? 1 : 0;
        loc[i] = at != kNone ? static_cast<double>(at + 1) : 0;
    }
    call.out.push_back(std::move(tf));
    if (call.nargout >= 2) {
        Value v = newArray(hxDOUBLE_CLASS, dims, false, call);
        std::copy(loc.begin(), loc.end(), v.array->real<double>());
        call.out.push_back(std::move(v));
    }
}

// union, intersect, setdiff and setxor: [C, ia, ib] = f(A, B, options).
void fnSetOperation(FunctionCall& call) {
    const Options o = optionsOf(call, 2, true);
    const Dims da = call.args[0].array->dims(), db = call.args[1].array->dims();
    const bool texts = isCellArgument(*call.args[0].array) || isCellArgument(*call.args[1].array);
    const hxClassID cls = texts ? hxCELL_CLASS : concatClass({&plainArgument(call, 0), &plainArgument(call, 1)}, call.pos);
    // Compared in the class of the result, as [A B] would hold them.
    for (std::size_t k = 0; k < 2 && !texts; ++k)
        if (call.args[k].array->storedClassId() != cls)
            call.editArgs[k] = convert(call.args[k], cls, call.budget, call.argPos[k], call.name + "(...)");
    const Items a = itemsOf(call, 0, texts, o.rows), b = itemsOf(call, 1, texts, o.rows);
    if (o.rows && a.width != b.width && a.count + b.count > 0)
        refuse(call.pos, call.name + "(A, B, 'rows') takes matrices with the same number of columns");
    const Grouping g = groupsOf(a, b);
    const char kind = call.name[0] == 'u' ? 'u' : call.name[0] == 'i' ? 'i' : call.name[3] == 'd' ? 'd' : 'x';
    std::vector<std::size_t> chosen;
    for (std::size_t k = 0; k < g.groups.size(); ++k) {
        const bool inA = g.groups[k].firstA != kNone, inB = g.groups[k].firstB != kNone;
        const bool keep = kind == 'u' ? true : kind == 'i' ? inA && inB : kind == 'd' ? inA && !inB : inA != inB;
        if (keep) chosen.push_back(k);
    }
    if (o.stable) orderStable(chosen, g, a.count);
    std::vector<Source> from;
    std::vector<double> ia, ib;
    for (std::size_t k : chosen) {
        const Group& x = g.groups[k];
        from.push_back(x.firstA != kNone ? Source{0, x.firstA} : Source{1, x.firstB});
        if (x.firstA != kNone) ia.push_back(static_cast<double>(x.firstA + 1));
        // union and setxor index into B only for what A lacks.
        if (x.firstB != kNone && (kind == 'i' || x.firstA == kNone)) ib.push_back(static_cast<double>(x.firstB + 1));
    }
    // A row when A is (setdiff), or when both are; [] counts as a row.
    const bool row = kind == 'd' ? isRowLike(da) : isRowLike(da) && isRowLike(db);
    const bool bothEmpty = da == Dims{0, 0} && (kind == 'd' || db == Dims{0, 0});
    const Dims dims = bothEmpty && from.empty() && !o.rows ? Dims{0, 0} : resultDims(from.size(), a.width, o.rows, row);
    const Items* sides[2] = {&a, &b};
    call.out.push_back(itemsResult(sides, cls, from, dims, call));
    if (call.nargout >= 2) call.out.push_back(indexColumn(ia, call));
    if (call.nargout >= 3) call.out.push_back(indexColumn(ib, call));
}

// [C, ia, ic] = unique(A, 'rows', ...): the distinct rows.
void fnUniqueRows(FunctionCall& call) {
    const Options o = optionsOf(call, 1, true);
    const Items a = itemsOf(call, 0, isCellArgument(*call.args[0].array), true);
    const Items none{a.array, false, {}, 0, a.width, 0};
    const Grouping g = groupsOf(a, none);
    std::vector<std::size_t> chosen(g.groups.size());
    std::iota(chosen.begin(), chosen.end(), std::size_t{0});
    if (o.stable) orderStable(chosen, g, a.count);
    std::vector<std::size_t> rank(chosen.size());
    std::vector<Source> from;
    std::vector<double> ia, ic(a.count);
    for (std::size_t r = 0; r < chosen.size(); ++r) {
        rank[chosen[r]] = r;
        from.push_back({0, g.groups[chosen[r]].firstA});
        ia.push_back(static_cast<double>(g.groups[chosen[r]].firstA + 1));
    }
    for (std::size_t i = 0; i < a.count; ++i) ic[i] = static_cast<double>(rank[g.groupOfA[i]] + 1);
    const Items* sides[2] = {&a, nullptr};
    call.out.push_back(itemsResult(sides, a.array->storedClassId(), from, Dims{from.size(), a.width}, call));
    if (call.nargout >= 2) call.out.push_back(indexColumn(ia, call));
    if (call.nargout >= 3) call.out.push_back(indexColumn(ic, call));
}

namespace {

const FunctionEntry kSets[] = {
    {"ismember",  2, 3, 2, "an array, a set and 'rows'",               fnIsmember},
    {"union",     2, 4, 3, "two arrays and 'rows', 'stable' or 'sorted'", fnSetOperation},
    {"intersect", 2, 4, 3, "two arrays and 'rows', 'stable' or 'sorted'", fnSetOperation},
    {"setdiff",   2, 4, 3, "two arrays and 'rows', 'stable' or 'sorted'", fnSetOperation},
    {"setxor",    2, 4, 3, "two arrays and 'rows', 'stable' or 'sorted'", fnSetOperation},
};

}  // namespace

const FunctionTable kSetFunctions{kSets, sizeof kSets / sizeof kSets[0]};

}  // namespace hxshell
