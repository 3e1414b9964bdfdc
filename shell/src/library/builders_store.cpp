// The builders of the kinds of array operators never make: complex,
// sparse, char rows, cells, structs and objects.
#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "library/builders.h"
#include "values/classes.h"
#include "values/structs.h"

namespace hxshell {

Value buildComplex(BuilderCall& c) {
    Value& re = c.args[0];
    Value& im = c.args[1];
    const Array& r = *std::as_const(re.array);
    const Array& i = *std::as_const(im.array);
    for (const Array* part : {&r, &i}) {
        if (!isNumericClass(part->storedClassId()))
            refuse(c.pos, "complex(...) takes numeric RE and IM, not " + part->className());
        if (part->isSparse()) refuse(c.pos, "complex(...) takes full arrays, not sparse ones");
        if (part->isComplex()) refuse(c.pos, "complex(...) takes real RE and IM");
    }
    if (r.storedClassId() != i.storedClassId())
        refuse(c.pos, "complex(...) needs RE and IM of one class, not " + r.className() + " and " + i.className());
    if (r.dims() != i.dims())
        refuse(c.pos, "complex(...) needs RE and IM of one size, not " + dimsText(r.dims()) + " and " +
                          dimsText(i.dims()));
    const std::size_t count = r.numberOfElements();
    c.budget.reserve(count, c.pos, "complex(...)");
    Value v;
    v.array = newNumeric(r.storedClassId(), r.dims(), true, c.pos);
    if (count != 0) {
        std::memcpy(v.array->realData(), re.array->realData(), count * r.elementSize());
        std::memcpy(v.array->imagData(), im.array->realData(), count * r.elementSize());
    }
    v.exactReal = std::move(re.exactReal);
    v.exactImag = std::move(im.exactReal);
    if (!v.exactReal.empty() || !v.exactImag.empty()) {
        v.exactReal.resize(count);
        v.exactImag.resize(count);
    }
    return v;
}

Value buildSparse(BuilderCall& c) {
    Value& src = c.args[0];
    const Array& a = *std::as_const(src.array);
    if (a.isSparse()) return std::move(src);  // already stored sparse
    const hxClassID cls = a.storedClassId();
    if (cls != hxDOUBLE_CLASS && cls != hxLOGICAL_CLASS)
        refuse(c.pos, "sparse(...) takes a double or logical array, not " + a.className());
    if (a.dims().size() != 2) refuse(c.pos, "sparse(...) takes a two-dimensional array, not " + dimsText(a.dims()));
    const std::size_t rows = a.dims()[0];
    const std::size_t cols = a.dims()[1];
    const bool complex = a.isComplex();
    Array& in = *src.array;
    // NaN counts as nonzero, as it compares unequal to zero.
    auto nonzero = [&](std::size_t k) {
        if (cls == hxLOGICAL_CLASS) return in.real<hxLogical>()[k] != 0;
        return in.real<double>()[k] != 0 || (complex && in.imag<double>()[k] != 0);
    };
    // An empty array may still have a huge column count; its column starts
    // are stored all the same.
    constexpr std::size_t kAny = std::numeric_limits<std::size_t>::max();
    c.budget.reserve(cols < kAny ? cols + 1 : kAny, c.pos, "the column starts of sparse(...)");
    if (cols >= standin::largestAllocation() / sizeof(std::size_t))
        refuse(c.pos, "not enough memory for a " + dimsText(a.dims()) + " sparse " + a.className() + " array");
    std::vector<std::size_t> rowIndex;
    std::vector<std::size_t> colStart(1, 0);
    colStart.reserve(cols + 1);
    for (std::size_t j = 0; j < cols; ++j) {
        for (std::size_t r = 0; r < rows; ++r)
            if (nonzero(r + j * rows)) rowIndex.push_back(r);
        colStart.push_back(rowIndex.size());
    }
    c.budget.reserve(rowIndex.size(), c.pos, "sparse(...)");
    Value v;
    v.array = Array::sparse(cls, rows, cols, complex, rowIndex, colStart);
    std::size_t k = 0;
    for (std::size_t j = 0; j < cols; ++j)
        for (std::size_t p = colStart[j]; p < colStart[j + 1]; ++p, ++k) {
            const std::size_t from = rowIndex[p] + j * rows;
            if (cls == hxLOGICAL_CLASS) {
                v.array->real<hxLogical>()[k] = 1;
            } else {
                v.array->real<double>()[k] = in.real<double>()[from];
                if (complex) v.array->imag<double>()[k] = in.imag<double>()[from];
            }
        }
    return v;
}

Value buildChar(BuilderCall& c) {
    // char(65) converts; char('a', 'bcd') stacks texts as rows.
    if (c.args.size() == 1 && std::as_const(c.args[0].array)->storedClassId() != hxCHAR_CLASS &&
        std::as_const(c.args[0].array)->storedClassId() != hxCELL_CLASS)
        return convert(c.args[0], hxCHAR_CLASS, c.budget, c.pos, "char");
    // A cell's entries are texts in turn, in column order.
    std::vector<const Array*> texts;
    std::vector<Pos> where;
    for (std::size_t k = 0; k < c.args.size(); ++k) {
        const Array& a = *std::as_const(c.args[k].array);
        if (a.storedClassId() != hxCELL_CLASS) {
            texts.push_back(&a);
            where.push_back(c.argPos[k]);
            continue;
        }
        for (std::size_t i = 0; i < a.numberOfElements(); ++i) {
            if (a.cellEntry(i) == nullptr) refuse(c.argPos[k], "char(...) takes cells of texts only");
            texts.push_back(a.cellEntry(i));
            where.push_back(c.argPos[k]);
        }
    }
    std::vector<std::string> rows;
    for (std::size_t k = 0; k < texts.size(); ++k) {
        Array& a = const_cast<Array&>(*texts[k]);
        if (a.storedClassId() != hxCHAR_CLASS) refuse(where[k], "char(...) takes texts, not " + a.className());
        if (a.dims().size() != 2) refuse(where[k], "char(...) takes two-dimensional texts");
        if (a.numberOfElements() == 0) {
            rows.emplace_back();  // an empty text gives a blank row
            continue;
        }
        const std::size_t r = a.dims()[0];
        const std::size_t w = a.dims()[1];
        const char* data = a.real<char>();
        for (std::size_t i = 0; i < r; ++i) {
            std::string row(w, ' ');
            for (std::size_t j = 0; j < w; ++j) row[j] = data[i + j * r];
            rows.push_back(std::move(row));
        }
    }
    std::size_t width = 0;
    for (const std::string& r : rows) width = std::max(width, r.size());
    c.budget.reserve(checkedCount(Dims{rows.size(), width}, c.pos), c.pos, "char(...)");
    return valueOf(Array::charRows(rows));
}

Value buildCell(BuilderCall& c) {
    // Without arguments dimensionsOf would give 1-by-1, so the 0-by-0 default is chosen here.
    const Dims dims = c.args.empty() ? Dims{0, 0} : dimensionsOf(c, 0);
    c.budget.reserve(checkedCount(dims, c.pos), c.pos, "cell(...)");
    return valueOf(newCell(dims, c.pos));
}

// struct('a', 1, 'b', 'x'): a cell value makes a struct array of its size,
// one entry to each element; a 1-by-1 cell puts its one entry in each.
Value buildStruct(BuilderCall& c) {
    if (c.args.size() % 2 != 0) refuse(c.pos, "struct(...) takes field names and values in pairs");
    std::vector<std::string> names;
    Dims dims{1, 1};
    const Array* sized = nullptr;  // the first cell value of more than one entry
    for (std::size_t k = 0; k < c.args.size(); k += 2) {
        const Array& n = *std::as_const(c.args[k].array);
        if (n.storedClassId() != hxCHAR_CLASS || n.dims().size() != 2 || n.dims()[0] != 1)
            refuse(c.argPos[k], "struct(...) needs a field name here, not a " + dimsText(n.dims()) + " " +
                                    excerpt(n.className()));
        names.push_back(n.numberOfElements() == 0 ? std::string() : std::string(n.real<char>(), n.numberOfElements()));
        checkFieldName(names.back(), c.argPos[k]);
        if (std::find(names.begin(), names.end() - 1, names.back()) != names.end() - 1)
            refuse(c.argPos[k], "struct(...) names the field '" + names.back() + "' twice");
        const Array& v = *std::as_const(c.args[k + 1].array);
        if (v.storedClassId() != hxCELL_CLASS || v.numberOfElements() == 1) continue;
        if (sized != nullptr && v.dims() != sized->dims())
            refuse(c.argPos[k + 1], "struct(...) needs its cell values of one size, not " + dimsText(sized->dims()) +
                                        " and " + dimsText(v.dims()));
        sized = &v;
        dims = v.dims();
    }
    const std::size_t count = checkedCount(dims, c.pos);
    c.budget.reserve(count, c.pos, "struct(...)");
    ArrayPtr s = newStruct(dims, names, c.pos);
    for (std::size_t f = 0; f < names.size(); ++f) {
        const Array& v = *std::as_const(c.args[2 * f + 1].array);
        if (v.storedClassId() != hxCELL_CLASS) {
            // One value shared by every element.
            for (std::size_t i = 0; i < count; ++i) s->setField(i, f, v.share());
            continue;
        }
        const bool spread = v.numberOfElements() == 1;
        for (std::size_t i = 0; i < count; ++i)
            if (const Array* e = v.cellEntry(spread ? 0 : i)) s->setField(i, f, e->share());
    }
    return valueOf(std::move(s));
}

Value buildObject(BuilderCall& c) {
    const Array& n = *std::as_const(c.args[0].array);
    if (n.storedClassId() != hxCHAR_CLASS || n.dims().size() != 2 || n.dims()[0] != 1 || n.dims()[1] == 0)
        refuse(c.argPos[0], "object(...) needs a class name as its first argument, such as 'myclass'");
    const std::string className(std::as_const(c.args[0].array)->real<char>(), n.numberOfElements());
    return valueOf(Array::object(className, std::move(c.args[1].array)));
}

}  // namespace hxshell
