// The reductions that order elements: min and max (along a dimension, or
// elementwise between two arrays), sort, unique and find. Complex values
// order by magnitude, then by angle, as the host orders them; NaN is
// ignored by min and max unless all are NaN, and sorts last ascending.
// Cells of texts sort by their character codes.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <type_traits>
#include <utility>

#include "library/reductions.h"
#include "values/classes.h"
#include "values/structs.h"

namespace hxshell {

namespace {

// The order of one element: the value, or magnitude and angle when complex.
struct Key {
    // The value itself for a real array, the magnitude for a complex one.
    Wide first;
    // The angle, or 0 for a real array, so that equal real values tie exactly.
    Wide second;
    // Has to be looked at before less is used, since comparisons with NaN are false both ways and
    // would make it look equal to everything.
    bool nan;
};

// In a complex array 3+4i has magnitude 5, as -5 does; the angle of -5 is pi, so it comes after
// 3+4i.
Key keyOf(const Array& a, std::size_t i) {
    const Wide re = elementAt(a, i, false);
    if (!a.isComplex()) return {re, 0, std::isnan(re)};
    const Wide im = elementAt(a, i, true);
    return {std::hypot(re, im), std::atan2(im, re), std::isnan(re) || std::isnan(im)};
}

// A strict order: equal keys are not less either way. The stable sorts and the rule that the first
// of equals wins both depend on that.
bool less(const Key& x, const Key& y) { return x.first < y.first || (x.first == y.first && x.second < y.second); }

// Element i of a put at j of out, converted to out's class; in one class
// copied as it is, since a long double need not hold 64 bits (valgrind's
// holds 53).
void copyAt(const Array& a, std::size_t i, Array& out, std::size_t j) {
    if (a.storedClassId() == out.storedClassId()) {
        Array& in = const_cast<Array&>(a);
        withElementType(a.storedClassId(), [&](auto tag) {
            using T = decltype(tag);
            out.real<T>()[j] = in.real<T>()[i];
            if (out.isComplex()) out.imag<T>()[j] = in.isComplex() ? in.imag<T>()[i] : T{};
        });
        return;
    }
    storeAt(out, j, false, elementAt(a, i, false));
    if (out.isComplex()) storeAt(out, j, true, elementAt(a, i, true));
}

// A real element in T, the type of a result's class: its own when a holds
// T, else converted as the class rules convert (NaN flagged, since an
// integer class has none: max(int8(-5), NaN) is -5).
template <class T>
T realAs(const Array& a, std::size_t i, bool& nan) {
    T x{};
    nan = false;
    withElementType(a.storedClassId(), [&](auto tag) {
        using S = decltype(tag);
        const S v = const_cast<Array&>(a).real<S>()[i];
        if constexpr (std::is_same_v<S, T>) {
            x = v;
        } else if constexpr (std::is_floating_point_v<T>) {
            x = static_cast<T>(v);
        } else {
            const double d = static_cast<double>(v);
            nan = std::isnan(d);
            const double low = static_cast<double>(std::numeric_limits<T>::min());
            const double high = static_cast<double>(std::numeric_limits<T>::max());
            const double r = std::round(d);  // halves away from zero
            x = nan ? T{} : r <= low ? std::numeric_limits<T>::min() : r >= high ? std::numeric_limits<T>::max()
                                                                               : static_cast<T>(r);
        }
    });
    if constexpr (std::is_floating_point_v<T>) nan = std::isnan(x);
    return x;
}

// The element type of a real array's class, for comparing in it.
template <class F>
void withRealType(const Array& a, F&& f) {
    withElementType(a.storedClassId(), std::forward<F>(f));
}

// min and max of logical and char give double, as their arithmetic does.
hxClassID orderedClass(const Array& a) {
    // The result class of the one-array form alone; elementwise gets its class from both
    // arguments.
    const hxClassID c = a.storedClassId();
    return c == hxLOGICAL_CLASS || c == hxCHAR_CLASS ? hxDOUBLE_CLASS : c;
}

Value indexValues(const std::vector<double>& indices, const Dims& dims, FunctionCall& call) {
    // The caller makes sure that indices has exactly as many entries as dims has elements, as the
    // copy doesn't compare the two.
    Value v = newArray(hxDOUBLE_CLASS, dims, false, call);
    std::copy(indices.begin(), indices.end(), v.array->real<double>());
    return v;
}

// max(A, B): elementwise, a scalar standing for every element.
void elementwise(FunctionCall& call, bool isMax) {
    if (call.nargout > 1) refuse(call.pos, call.name + "(A, B) gives one output; use " + call.name + "(A, [], DIM) for the index");
    const Array& a = plainArgument(call, 0);
    const Array& b = plainArgument(call, 1);
    const hxClassID cls = arithmeticClass(a, b, call.pos, (call.name + "(...)").c_str());
    const std::size_t na = a.numberOfElements(), nb = b.numberOfElements();
    if (a.dims() != b.dims() && na != 1 && nb != 1)
        refuse(call.pos, call.name + "(A, B) takes arrays of one size, or a scalar, not " + dimsText(a.dims()) + " and " +
                             dimsText(b.dims()));
    const Dims dims = na == 1 ? b.dims() : a.dims();
    Value out = newArray(cls, dims, a.isComplex() || b.isComplex(), call);
    if (!out.array->isComplex()) {
        // Compared in the result's own type: exact for 64-bit integers.
        withElementType(cls, [&](auto tag) {
            using T = decltype(tag);
            T* y = out.array->real<T>();
            for (std::size_t i = 0; i < out.array->numberOfElements(); ++i) {
                bool nanX = false, nanY = false;
                const T x = realAs<T>(a, na == 1 ? 0 : i, nanX), z = realAs<T>(b, nb == 1 ? 0 : i, nanY);
                const bool takeB = nanX || (!nanY && (isMax ? x < z : z < x));
                y[i] = takeB ? z : x;
            }
        });
        call.out.push_back(std::move(out));
        return;
    }
    for (std::size_t i = 0; i < out.array->numberOfElements(); ++i) {
        const std::size_t ia = na == 1 ? 0 : i, ib = nb == 1 ? 0 : i;
        const Key x = keyOf(a, ia), y = keyOf(b, ib);
        const bool takeB = x.nan || (!y.nan && (isMax ? less(x, y) : less(y, x)));
        copyAt(takeB ? b : a, takeB ? ib : ia, *out.array, i);
    }
    call.out.push_back(std::move(out));
}

}  // namespace

void fnMinMax(FunctionCall& call) {
    const bool isMax = call.name == "max";
    const std::string option = optionText(*std::as_const(call.args.back().array));
    if (call.args.size() > 1 && (option == "omitnan" || option == "includenan"))
        refuse(call.argPos.back(), call.name + "(..., '" + option + "') is not supported; NaN is ignored unless all are NaN");
    if (call.args.size() == 2) return elementwise(call, isMax);
    const Array& a = plainArgument(call, 0);
    if (call.args.size() == 3 && std::as_const(call.args[1].array)->numberOfElements() != 0)
        refuse(call.argPos[1], call.name + "(A, B, DIM) is not supported; the second argument must be [] with a dimension");
    const Dims d = a.dims();
    const bool whole = call.args.size() < 3 && d == Dims{0, 0};  // max([]) is []
    const std::size_t dim = call.args.size() == 3 ? dimArgument(call, 2) : defaultDim(d);
    const Along along = alongOf(d, dim);
    const Dims dims = whole || along.length == 0 ? d : withLength(d, dim, 1);
    Value m = newArray(orderedClass(a), dims, a.isComplex(), call);
    std::vector<double> where(m.array->numberOfElements());
    if (!a.isComplex()) {
        withRealType(a, [&](auto tag) {
            using T = decltype(tag);
            const T* x = const_cast<Array&>(a).real<T>();
            for (std::size_t run = 0; run < where.size(); ++run) {
                std::size_t best = 0;
                bool found = false;
                for (std::size_t k = 0, i = along.at(run, 0); k < along.length; ++k, i += along.stride) {
                    if constexpr (std::is_floating_point_v<T>) {
                        if (std::isnan(x[i])) continue;
                    }
                    const T top = x[along.at(run, best)];
                    if (!found || (isMax ? top < x[i] : x[i] < top)) best = k;
                    found = true;
                }
                copyAt(a, along.at(run, best), *m.array, run);  // all NaN: the first
                where[run] = static_cast<double>(best + 1);
            }
        });
        call.out.push_back(std::move(m));
        if (call.nargout >= 2) call.out.push_back(indexValues(where, dims, call));
        return;
    }
    for (std::size_t run = 0; run < where.size(); ++run) {
        std::size_t best = 0;
        bool found = false;
        for (std::size_t k = 0; k < along.length; ++k) {
            const Key key = keyOf(a, along.at(run, k));
            if (key.nan) continue;
            const Key top = keyOf(a, along.at(run, best));
            if (!found || (isMax ? less(top, key) : less(key, top))) best = k;
            found = true;
        }
        copyAt(a, along.at(run, best), *m.array, run);  // all NaN: the first
        where[run] = static_cast<double>(best + 1);
    }
    call.out.push_back(std::move(m));
    if (call.nargout >= 2) call.out.push_back(indexValues(where, dims, call));
}

namespace {

// The positions of one run in order, stable; NaN last ascending, first descending.
void orderRun(const Array& a, const Along& along, std::size_t run, bool descend, std::vector<std::size_t>& order) {
    order.resize(along.length);
    std::iota(order.begin(), order.end(), std::size_t{0});
    if (!a.isComplex()) {
        // In the element's own type: exact for 64-bit integers.
        withRealType(a, [&](auto tag) {
            using T = decltype(tag);
            std::vector<T> v(along.length);
            const T* x = const_cast<Array&>(a).real<T>();
            for (std::size_t k = 0; k < along.length; ++k) v[k] = x[along.at(run, k)];
            std::stable_sort(order.begin(), order.end(), [&](std::size_t p, std::size_t q) {
                if constexpr (std::is_floating_point_v<T>) {
                    const bool np = std::isnan(v[p]), nq = std::isnan(v[q]);
                    if (np || nq) return descend ? np && !nq : !np && nq;
                }
                return descend ? v[q] < v[p] : v[p] < v[q];
            });
        });
        return;
    }
    std::vector<Key> keys(along.length);
    for (std::size_t k = 0; k < along.length; ++k) keys[k] = keyOf(a, along.at(run, k));
    std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
        const Key& p = keys[x];
        const Key& q = keys[y];
        if (p.nan || q.nan) return descend ? p.nan && !q.nan : !p.nan && q.nan;
        return descend ? less(q, p) : less(p, q);
    });
}

bool descendArgument(FunctionCall& call, std::size_t k) {
    const std::string mode = optionText(*std::as_const(call.args[k].array));
    if (mode != "ascend" && mode != "descend")
        refuse(call.argPos[k], call.name + "(...)'s direction must be 'ascend' or 'descend'");
    return mode == "descend";
}

// The values alone, sorted in their own type: equal values are alike, so
// no stable order is needed. NaN goes last ascending, first descending.
void sortValues(const Array& a, const Along& along, bool descend, Array& out) {
    withRealType(a, [&](auto tag) {
        using T = decltype(tag);
        const T* x = const_cast<Array&>(a).real<T>();
        T* y = out.real<T>();
        std::vector<T> v(along.length);
        for (std::size_t run = 0; run < along.runs(); ++run) {
            const std::size_t start = along.at(run, 0);
            for (std::size_t k = 0; k < along.length; ++k) v[k] = x[start + k * along.stride];
            auto numbers = v.end();
            if constexpr (std::is_floating_point_v<T>)
                numbers = std::partition(v.begin(), v.end(), [](T e) { return !std::isnan(e); });
            std::sort(v.begin(), numbers);
            if (descend) {
                std::reverse(v.begin(), numbers);
                std::rotate(v.begin(), numbers, v.end());
            }
            for (std::size_t k = 0; k < along.length; ++k) y[start + k * along.stride] = v[k];
        }
    });
}

// sort of numbers, logicals and chars, along a dimension.
void sortNumbers(FunctionCall& call) {
    const Array& a = plainArgument(call, 0);
    const Dims d = a.dims();
    bool descend = false;
    std::size_t dim = defaultDim(d);
    if (call.args.size() >= 2) {
        if (std::as_const(call.args[1].array)->storedClassId() == hxCHAR_CLASS) {
            if (call.args.size() == 3) refuse(call.argPos[2], "sort(...) takes the dimension before the direction");
            descend = descendArgument(call, 1);
        } else {
            dim = dimArgument(call, 1);
        }
    }
    if (call.args.size() == 3) descend = descendArgument(call, 2);
    const Along along = alongOf(d, dim);
    Value sorted = newArray(a.storedClassId(), d, a.isComplex(), call);
    if (call.nargout < 2 && !a.isComplex()) {
        sortValues(a, along, descend, *sorted.array);
        call.out.push_back(std::move(sorted));
        return;
    }
    std::vector<double> where(a.numberOfElements());
    std::vector<std::size_t> order;
    for (std::size_t run = 0; run < along.runs(); ++run) {
        orderRun(a, along, run, descend, order);
        for (std::size_t k = 0; k < along.length; ++k) {
            copyAt(a, along.at(run, order[k]), *sorted.array, along.at(run, k));
            where[along.at(run, k)] = static_cast<double>(order[k] + 1);
        }
    }
    call.out.push_back(std::move(sorted));
    if (call.nargout >= 2) call.out.push_back(indexValues(where, d, call));
}

// A row or column cell of texts, as sort and unique take one; the texts.
std::vector<std::string> textsOf(FunctionCall& call) {
    const Array& c = *std::as_const(call.args[0].array);
    const Dims d = c.dims();
    if (d.size() != 2 || (d[0] != 1 && d[1] != 1 && c.numberOfElements() != 0))
        refuse(call.argPos[0], call.name + "(...) takes a row or column of texts, not a " + dimsText(d) + " cell");
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < c.numberOfElements(); ++i) {
        const Array* e = c.cellEntry(i);
        if (e == nullptr || e->storedClassId() != hxCHAR_CLASS || (e->numberOfElements() != 0 && e->dims()[0] != 1) ||
            e->dims().size() != 2)
            refuse(call.argPos[0], call.name + "(...) takes a cell of texts (char rows) only");
        texts.push_back(optionText(*e));
    }
    return texts;
}

// The positions of the texts in order of their character codes, stable.
std::vector<std::size_t> textOrder(const std::vector<std::string>& texts, bool descend) {
    // Positions are sorted, not the texts, so the caller can report them as indices. Capitals come
    // before small letters and a prefix before the longer text: b, B, a gives the positions 1, 2,
    // 0, counted from 0.
    std::vector<std::size_t> order(texts.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
        return descend ? texts[y] < texts[x] : texts[x] < texts[y];
    });
    return order;
}

// A cell of c's entries at the positions from, in that order.
Value cellOf(const Array& c, const std::vector<std::size_t>& from, const Dims& dims, FunctionCall& call) {
    call.budget.reserve(from.size(), call.pos, call.name + "(...)");
    Value out = valueOf(newCell(dims, call.pos));
    for (std::size_t k = 0; k < from.size(); ++k) out.array->setCell(k, c.cellEntry(from[k])->share());
    return out;
}

}  // namespace

void fnSort(FunctionCall& call) {
    if (std::as_const(call.args[0].array)->storedClassId() == hxCELL_CLASS) {
        const std::vector<std::string> texts = textsOf(call);
        if (call.args.size() == 3 || (call.args.size() == 2 && std::as_const(call.args[1].array)->storedClassId() != hxCHAR_CLASS))
            refuse(call.pos, "sort(...) of texts takes a direction alone");
        const std::vector<std::size_t> order = textOrder(texts, call.args.size() == 2 && descendArgument(call, 1));
        const Dims d = std::as_const(call.args[0].array)->dims();
        call.out.push_back(cellOf(*std::as_const(call.args[0].array), order, d, call));
        std::vector<double> where(order.size());
        for (std::size_t k = 0; k < order.size(); ++k) where[k] = static_cast<double>(order[k] + 1);
        if (call.nargout >= 2) call.out.push_back(indexValues(where, d, call));
        return;
    }
    sortNumbers(call);
}

// [u, i, j] = unique(A): u sorted (or, with 'stable', in order of first
// appearance), i the first position of each, j where each element went.
// NaNs are never equal, so each is kept. A cell of texts gives a cell.
void fnUnique(FunctionCall& call) {
    for (std::size_t k = 1; k < call.args.size(); ++k)
        if (optionText(*call.args[k].array) == "rows") return fnUniqueRows(call);
    if (call.args.size() > 2) refuse(call.argPos[2], "unique(...) takes one option, or 'rows' and one");
    bool stable = false;
    if (call.args.size() == 2) {
        const std::string mode = optionText(*std::as_const(call.args[1].array));
        if (mode != "sorted" && mode != "stable")
            refuse(call.argPos[1], "unique(...)'s option must be 'sorted' or 'stable'");
        stable = mode == "stable";
    }
    const Array& in = *std::as_const(call.args[0].array);
    const bool cell = in.storedClassId() == hxCELL_CLASS;
    std::vector<std::string> texts;
    std::vector<std::size_t> order;
    if (cell) {
        texts = textsOf(call);
        order = textOrder(texts, false);
    } else {
        orderRun(plainArgument(call, 0), Along{1, in.numberOfElements(), 1, 1}, 0, false, order);
    }
    const auto same = [&](std::size_t i, std::size_t j) {
        if (cell) return texts[i] == texts[j];
        if (!in.isComplex()) {
            bool equal = false;
            withRealType(in, [&](auto tag) {
                using T = decltype(tag);
                const T* x = const_cast<Array&>(in).real<T>();
                equal = x[i] == x[j];  // false for NaN, which is never equal
            });
            return equal;
        }
        return !keyOf(in, i).nan && elementAt(in, i, false) == elementAt(in, j, false) &&
               elementAt(in, i, true) == elementAt(in, j, true);
    };
    const std::size_t n = order.size();
    std::vector<std::size_t> firsts;    // first position of each group, in sorted order
    std::vector<std::size_t> group(n);  // of each element
    for (std::size_t k = 0; k < n; ++k) {
        if (k == 0 || !same(order[k], order[k - 1])) firsts.push_back(order[k]);
        group[order[k]] = firsts.size() - 1;
    }
    const std::size_t m = firsts.size();
    std::vector<std::size_t> rank(m);  // of each sorted group in the output
    std::iota(rank.begin(), rank.end(), std::size_t{0});
    if (stable) {
        std::vector<std::size_t> byFirst(rank);
        std::sort(byFirst.begin(), byFirst.end(), [&](std::size_t x, std::size_t y) { return firsts[x] < firsts[y]; });
        for (std::size_t r = 0; r < m; ++r) rank[byFirst[r]] = r;
    }
    std::vector<std::size_t> from(m);
    std::vector<double> firstAt(m), where(n);
    for (std::size_t g = 0; g < m; ++g) {
        from[rank[g]] = firsts[g];
        firstAt[rank[g]] = static_cast<double>(firsts[g] + 1);
    }
    for (std::size_t i = 0; i < n; ++i) where[i] = static_cast<double>(rank[group[i]] + 1);
    const Dims d = in.dims();
    const bool row = d.size() == 2 && d[0] == 1 && n > 0;
    const Dims shape = d == Dims{0, 0} ? d : row ? Dims{1, m} : Dims{m, 1};
    if (cell) {
        call.out.push_back(cellOf(in, from, shape, call));
    } else {
        Value u = newArray(in.storedClassId(), shape, in.isComplex(), call);
        for (std::size_t k = 0; k < m; ++k) copyAt(in, from[k], *u.array, k);
        call.out.push_back(std::move(u));
    }
    if (call.nargout >= 2) call.out.push_back(indexValues(firstAt, Dims{m, 1}, call));
    if (call.nargout >= 3) call.out.push_back(indexValues(where, Dims{n, 1}, call));
}

// find(X, K, 'first' or 'last'): positions of the nonzero elements (NaN
// counts), a row for a row vector, else a column; [r, c, v] as well.
void fnFind(FunctionCall& call) {
    const Array& a = plainArgument(call, 0);
    const std::size_t n = a.numberOfElements();
    std::size_t limit = n;
    bool last = false;
    if (call.args.size() >= 2) {
        const Array& k = *std::as_const(call.args[1].array);
        const double x = isPlainArray(k) && k.numberOfElements() == 1 && !k.isComplex()
                             ? static_cast<double>(elementAt(k, 0, false))
                             : 0;
        if (!(x >= 1) || (std::floor(x) != x && !std::isinf(x)))
            refuse(call.argPos[1], "find(X, K)'s K must be a whole number, 1 or more");
        limit = x >= static_cast<double>(n) ? n : static_cast<std::size_t>(x);
    }
    if (call.args.size() == 3) {
        const std::string dir = optionText(*std::as_const(call.args[2].array));
        if (dir != "first" && dir != "last") refuse(call.argPos[2], "find(...)'s direction must be 'first' or 'last'");
        last = dir == "last";
    }
    std::vector<std::size_t> hits;
    for (std::size_t k = 0; k < n && hits.size() < limit; ++k) {
        const std::size_t i = last ? n - 1 - k : k;
        if (elementAt(a, i, false) != 0 || (a.isComplex() && elementAt(a, i, true) != 0)) hits.push_back(i);
    }
    if (last) std::reverse(hits.begin(), hits.end());
    const Dims d = a.dims();
    const bool row = d.size() == 2 && d[0] == 1;
    const Dims shape = d == Dims{0, 0} ? d : row ? Dims{1, hits.size()} : Dims{hits.size(), 1};
    const std::size_t rows = std::max<std::size_t>(d[0], 1);
    std::vector<double> first(hits.size()), second(hits.size());
    for (std::size_t k = 0; k < hits.size(); ++k) {
        first[k] = static_cast<double>(call.nargout >= 2 ? hits[k] % rows + 1 : hits[k] + 1);
        second[k] = static_cast<double>(hits[k] / rows + 1);
    }
    call.out.push_back(indexValues(first, shape, call));
    if (call.nargout >= 2) call.out.push_back(indexValues(second, shape, call));
    if (call.nargout >= 3) {
        Value v = newArray(a.storedClassId(), shape, a.isComplex(), call);
        for (std::size_t k = 0; k < hits.size(); ++k) copyAt(a, hits[k], *v.array, k);
        call.out.push_back(std::move(v));
    }
}

}  // namespace hxshell
