// Building arrays from arrays: concatenation with [ ], subscripts x(...),
// and copies of variables, each counted before it is allocated.
#include "values/operations.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "values/classes.h"
#include "values/structs.h"
#include "values/subscripts.h"

namespace hxshell {

namespace {

// True for 0-by-0 alone; a 1-by-0 array has a size that takes part in the checks of concatenate.
bool isEmpty00(const Array& a) { return a.dims().size() == 2 && a.dims()[0] == 0 && a.dims()[1] == 0; }

// Linear index in result dims r of element i of part dims p, moved by
// offset along dimension along.
std::size_t placeOf(std::size_t i, const Dims& p, const Dims& r, std::size_t along, std::size_t offset) {
    // Peels i into one subscript per dimension, first dimension fastest, and rebuilds the index
    // with the result's sizes. A 2x2 part at offset 1 along dimension 1 of a 2x3 result: i = 3 has
    // subscripts (1, 1), moved to (1, 2), so the place is 1 + 2 * 2 = 5.
    std::size_t out = 0;
    std::size_t stride = 1;
    const std::size_t n = std::max(p.size(), r.size());
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t extent = sizeAt(p, k);
        // An extent of 0 would divide by zero, so it counts as subscript 0.
        std::size_t sub = extent == 0 ? 0 : i % extent;
        if (extent != 0) i /= extent;
        if (k == along) sub += offset;
        out += sub * stride;
        // The stride grows by the result's size, not the part's; using p here would make parts
        // overwrite each other.
        stride *= sizeAt(r, k);
    }
    return out;
}

// Takes v over: its array moves into the cell without being copied, so only the one new entry is
// reserved.
Value wrapInCell(Value v, Pos pos, Budget& budget) {
    budget.reserve(1, pos, "the cell array");
    ArrayPtr holder = newCell(Dims{1, 1}, pos);
    holder->setCell(0, std::move(v.array));
    return valueOf(std::move(holder));
}

// The class of [parts...] when a part is a struct: structs join structs
// of the same fields, in any order, as the host joins them.
hxClassID joinedClass(const std::vector<const Array*>& parts, Pos pos) {
    bool anyStruct = false, anyCell = false;
    for (const Array* p : parts) {
        anyStruct = anyStruct || p->storedClassId() == hxSTRUCT_CLASS;
        anyCell = anyCell || p->storedClassId() == hxCELL_CLASS;
    }
    // With a cell among the parts the result is left to concatClass, since concatenate wraps
    // non-cells in cells and their fields then need not agree.
    if (!anyStruct || anyCell) return concatClass(parts, pos);
    for (const Array* p : parts) {
        if (p->storedClassId() != hxSTRUCT_CLASS)
            refuse(pos, "a struct is concatenated with [ ] only with structs, not a " + excerpt(p->className()));
        // Comparing each part with the first is enough: if all match it, they match one another.
        if (!sameFields(*p, *parts.front())) refuse(pos, "structs concatenated with [ ] need the same fields");
    }
    return hxSTRUCT_CLASS;
}

}  // namespace

Value copyOf(const Array& a, Pos, Budget&) { return valueOf(a.share()); }

Value concatenate(std::vector<Value> parts, std::size_t along, Pos pos, Budget& budget,
                  const std::vector<Pos>* partPos) {
    std::vector<Value> kept;
    std::vector<Pos> keptPos;
    for (std::size_t k = 0; k < parts.size(); ++k)
        if (!isEmpty00(*std::as_const(parts[k].array))) {
            kept.push_back(std::move(parts[k]));
            keptPos.push_back(partPos != nullptr ? (*partPos)[k] : pos);
        }
    std::vector<const Array*> arrays;
    for (const Value& p : (kept.empty() ? parts : kept)) arrays.push_back(p.array.get());
    const hxClassID cls = joinedClass(arrays, pos);
    if (kept.empty()) {
        budget.reserve(0, pos, "the matrix");
        if (cls == hxCELL_CLASS) return valueOf(newCell(Dims{0, 0}, pos));
        if (cls == hxSTRUCT_CLASS) return valueOf(newStruct(Dims{0, 0}, fieldNamesOf(*arrays.front()), pos));
        if (cls == hxLOGICAL_CLASS) return valueOf(newLogical(Dims{0, 0}, pos));
        if (cls == hxCHAR_CLASS) return valueOf(newChars(Dims{0, 0}, "", pos));
        return valueOf(newNumeric(cls, Dims{0, 0}, false, pos));
    }
    if (cls == hxCELL_CLASS)
        for (Value& p : kept)
            if (std::as_const(p.array)->storedClassId() != hxCELL_CLASS) p = wrapInCell(std::move(p), pos, budget);
    const bool vertical = along == 0;
    const std::vector<Value>& joined = kept;  // read only: shared parts stay shared
    Dims r = joined.front().array->dims();
    while (r.size() <= along) r.push_back(1);
    bool complex = false;
    bool exact = false;
    for (std::size_t k = 0; k < kept.size(); ++k) {
        const Dims& d = joined[k].array->dims();
        complex = complex || joined[k].array->isComplex();
        exact = exact || !joined[k].exactReal.empty() || !joined[k].exactImag.empty();
        if (k == 0) continue;
        const std::size_t n = std::max(d.size(), r.size());
        for (std::size_t j = 0; j < n; ++j)
            if (j != along && sizeAt(d, j) != sizeAt(r, j))
                refuse(keptPos[k], std::string(vertical ? "the rows of [ ] need the same number of columns"
                                                 : "the parts of [ ] side by side need the same number of rows") +
                                ", and " + dimsText(joined[k - 1].array->dims()) + " and " + dimsText(d) + " differ");
        r[along] += sizeAt(d, along);
    }
    const Dims rawDims = r;
    r = normalDims(r);
    const std::size_t count = checkedCount(r, pos);
    budget.reserve(count, pos, "the matrix");
    Value out;
    if (cls == hxCELL_CLASS) {
        out.array = newCell(r, pos);
    } else if (cls == hxSTRUCT_CLASS) {
        out.array = newStruct(r, fieldNamesOf(*joined.front().array), pos);
    } else if (cls == hxLOGICAL_CLASS) {
        out.array = newLogical(r, pos);
    } else if (cls == hxCHAR_CLASS) {
        out.array = newChars(r, std::string(count, ' '), pos);
    } else {
        out.array = newNumeric(cls, r, complex, pos);
    }
    if (exact) {
        out.exactReal.resize(count);
        out.exactImag.resize(count);
    }
    std::size_t offset = 0;
    for (const Value& p : kept) {
        const Array& a = *std::as_const(p.array);
        const std::size_t n = a.numberOfElements();
        const Dims dims = a.dims();
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t at = placeOf(i, dims, rawDims, along, offset);
            if (cls == hxCELL_CLASS) {
                if (const Array* e = a.cellEntry(i)) out.array->setCell(at, e->share());
                continue;
            }
            if (cls == hxSTRUCT_CLASS) {
                for (std::size_t f = 0; f < out.array->fieldCount(); ++f)
                    if (const Array* e = a.fieldEntry(i, a.fieldIndex(out.array->fieldName(f))))
                        out.array->setField(at, f, e->share());
                continue;
            }
            copyElement(p, i, *out.array, at);
            if (exact && !p.exactReal.empty()) out.exactReal[at] = p.exactReal[i];
            if (exact && !p.exactImag.empty()) out.exactImag[at] = p.exactImag[i];
        }
        offset += sizeAt(dims, along);
    }
    return out;
}

std::size_t extentOf(const Dims& d, std::size_t elements, std::size_t j, std::size_t k) {
    // A single subscript runs over all elements, whatever the shape.
    if (k == 1) return elements;
    std::size_t extent = sizeAt(d, j);
    // The last subscript covers all remaining dimensions. For 2x3x4 with two subscripts the
    // extents are 2 and 3 * 4 = 12; with three they are 2, 3 and 4.
    if (j + 1 == k)
        for (std::size_t m = j + 1; m < d.size(); ++m) extent *= d[m];
    return extent;
}

// Moves nested arrays instead of cloning them, so the element in from is given up. Both arrays
// must have the same class, and for structs the same field order, as fields are matched by number;
// none of this is checked here.
void takeElement(Array& from, std::size_t i, Array& to, std::size_t j) {
    const hxClassID cls = from.classId();
    if (cls == hxCELL_CLASS) {
        to.setCell(j, from.takeCell(i));
    } else if (cls == hxSTRUCT_CLASS) {
        for (std::size_t f = 0; f < from.fieldCount(); ++f) to.setField(j, f, from.takeField(i, f));
    } else {
        const std::size_t size = from.elementSize();
        std::memcpy(static_cast<char*>(to.realData()) + j * size, static_cast<const char*>(from.realData()) + i * size,
                    size);
        // to needs an imaginary part whenever from has one.
        if (from.isComplex())
            std::memcpy(static_cast<char*>(to.imagData()) + j * size,
                        static_cast<const char*>(from.imagData()) + i * size, size);
    }
}

std::vector<std::size_t> subscriptPositions(const Value& sub, std::size_t extent, Pos pos, std::size_t which,
                                            std::size_t count, std::size_t growLimit) {
    std::vector<std::size_t> out;
    // Built only for a refusal: a loop subscripts once per iteration.
    const auto where = [&] { return count == 1 ? std::string() : " in subscript " + std::to_string(which + 1); };
    const std::size_t limit = std::max(extent, growLimit);
    const Array& a = *std::as_const(sub.array);
    if (!isPlainArray(a) || a.storedClassId() == hxCHAR_CLASS)
        refuse(pos, "a subscript must be numbers or a logical mask, not " + a.className());
    if (a.isComplex()) refuse(pos, "a subscript must be real");
    const std::vector<double> v = toDoubles(a, false);
    const auto beyond = [&](double x) {
        if (growLimit != 0)
            refuse(pos, "index " + numberText(x) + where() + " would grow the array past --max-elements (" +
                            std::to_string(growLimit) + ")");
        if (a.storedClassId() == hxLOGICAL_CLASS)
            refuse(pos, "the mask" + where() + " picks element " + numberText(x) + ", beyond the " +
                            std::to_string(extent) + " there are");
        refuse(pos, "index " + numberText(x) + where() + " is beyond the " + std::to_string(extent) +
                        (extent == 1 ? " element" : " elements") + " there are");
    };
    if (a.storedClassId() == hxLOGICAL_CLASS) {
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (v[i] == 0) continue;
            if (i >= limit) beyond(static_cast<double>(i + 1));
            out.push_back(i);
        }
        return out;
    }
    for (double x : v) {
        if (!(x >= 1) || std::floor(x) != x)
            refuse(pos, "a subscript must be a positive whole number, not " + numberText(x));
        if (x > static_cast<double>(limit)) beyond(x);
        out.push_back(static_cast<std::size_t>(x) - 1);
    }
    return out;
}

namespace {

// A 1x1 array is not a vector here, so indexing a scalar, or with a scalar, takes the shape of the
// subscript.
bool isVectorDims(const Dims& d) { return d.size() == 2 && (d[0] == 1 || d[1] == 1) && !(d[0] == 1 && d[1] == 1); }

}  // namespace

Value indexArray(const Array& target, const std::vector<Value>& subs, const std::vector<Pos>& subPos, Pos pos,
                 Budget& budget) {
    const hxClassID cls = target.storedClassId();
    if (target.isSparse()) refuse(pos, "hxhost cannot take subscripts of a sparse array");
    if (!isPlainArray(target) && cls != hxCELL_CLASS && cls != hxSTRUCT_CLASS)
        refuse(pos, "hxhost cannot take subscripts of a " + target.className());
    if (subs.empty()) return copyOf(target, pos, budget);
    const Dims& d = target.dims();
    const std::size_t k = subs.size();
    std::vector<std::vector<std::size_t>> picks;
    std::vector<std::size_t> counts;  // of each subscript's picks; ':' picks its whole extent
    std::vector<std::size_t> strides;
    std::size_t stride = 1;
    for (std::size_t j = 0; j < k; ++j) {
        const std::size_t extent = extentOf(d, target.numberOfElements(), j, k);
        picks.push_back(subs[j].array ? subscriptPositions(subs[j], extent, subPos[j], j, k) : std::vector<std::size_t>());
        counts.push_back(subs[j].array ? picks.back().size() : extent);
        strides.push_back(stride);
        stride *= extent;
    }
    Dims r;
    if (k == 1) {
        const std::size_t n = counts[0];
        const Array* sub = subs[0].array.get();
        if (sub == nullptr) {
            r = Dims{n, 1};
        } else if (isVectorDims(d) && (isVectorDims(sub->dims()) || sub->storedClassId() == hxLOGICAL_CLASS)) {
            r = d[0] == 1 ? Dims{1, n} : Dims{n, 1};
        } else if (sub->storedClassId() == hxLOGICAL_CLASS) {
            r = sub->dims().size() == 2 && sub->dims()[0] == 1 ? Dims{1, n} : Dims{n, 1};
        } else {
            r = sub->dims();
        }
    } else {
        r = counts;
        r = normalDims(r);
    }
    const std::size_t count = checkedCount(r, pos);
    budget.reserve(count, pos, "the subscripted array");
    Value out;
    if (cls == hxCELL_CLASS)
        out.array = newCell(r, pos);
    else if (cls == hxSTRUCT_CLASS)
        out.array = newStruct(r, fieldNamesOf(target), pos);
    else if (cls == hxLOGICAL_CLASS)
        out.array = newLogical(r, pos);
    else if (cls == hxCHAR_CLASS)
        out.array = newChars(r, std::string(count, ' '), pos);
    else
        out.array = newNumeric(cls, r, target.isComplex(), pos);
    std::vector<std::size_t> at(k, 0);
    Array& src = const_cast<Array&>(target);
    const std::size_t size = target.elementSize();
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t from = 0;
        for (std::size_t j = 0; j < k; ++j) from += (subs[j].array ? picks[j][at[j]] : at[j]) * strides[j];
        if (cls == hxCELL_CLASS) {
            if (const Array* e = target.cellEntry(from)) out.array->setCell(i, e->share());
        } else if (cls == hxSTRUCT_CLASS) {
            for (std::size_t f = 0; f < target.fieldCount(); ++f)
                if (const Array* e = target.fieldEntry(from, f)) out.array->setField(i, f, e->share());
        } else {
            std::memcpy(static_cast<char*>(out.array->realData()) + i * size,
                        static_cast<const char*>(src.realData()) + from * size, size);
            if (target.isComplex())
                std::memcpy(static_cast<char*>(out.array->imagData()) + i * size,
                            static_cast<const char*>(src.imagData()) + from * size, size);
        }
        for (std::size_t j = 0; j < k; ++j) {
            if (++at[j] < counts[j]) break;
            at[j] = 0;
        }
    }
    return out;
}

}  // namespace hxshell
