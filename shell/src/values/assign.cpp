// Assignment into parts of a value: where the subscripts land (growing the
// array when they reach past it), which class the result takes, then the
// elements written in place, or into a new array when the target grows or
// changes class. Everything that can refuse runs before the target is
// touched, so a refused assignment leaves it as it was.
#include "values/assign.h"

#include <cmath>
#include <limits>
#include <utility>

#include "values/classes.h"
#include "values/structs.h"
#include "values/subscripts.h"

namespace hxshell {

namespace {

enum class Kind { Plain, Cell, Struct };

Kind kindOf(const Array& a) {
    if (a.classId() == hxCELL_CLASS) return Kind::Cell;
    if (a.classId() == hxSTRUCT_CLASS) return Kind::Struct;
    return Kind::Plain;
}

// [] and a variable not made yet take the class of what is put in.
bool adopts(const Array* target) { return target == nullptr || isEmptyMatrix(*target); }

// Where the subscripts of one assignment land in the target, grown.
struct Landing {
    std::vector<std::vector<std::size_t>> picks;  // per subscript; none kept for ':'
    std::vector<std::size_t> counts;              // positions each subscript picks
    std::vector<std::size_t> strides;             // of each subscript in the grown array
    Dims dims;                                    // the target's, grown
    bool grows = false;
    std::size_t total = 0;  // elements picked
};

std::size_t product(const std::vector<std::size_t>& sizes, Pos pos) {
    const std::optional<std::size_t> n = standin::elementCount(sizes);
    if (!n) refuse(pos, "the subscripts pick more elements than an array can hold");
    return *n;
}

// The sizes that are not 1, which must agree between the two sides.
Dims withoutSingletons(const Dims& d) {
    Dims out;
    for (std::size_t x : d)
        if (x != 1) out.push_back(x);
    return out;
}

Landing land(const Array* target, const std::vector<Value>& subs, const std::vector<Pos>& subPos, const Array& rhs,
             Pos pos, Budget& budget) {
    const Dims d = target != nullptr ? target->dims() : Dims{0, 0};
    const std::size_t n = target != nullptr ? target->numberOfElements() : 0;
    const std::size_t k = subs.size();
    if (k == 0) refuse(pos, "x() = v needs a subscript");
    Landing l;
    std::vector<std::size_t> extents;
    // x(:, 3) = [1; 2] on an empty array: each ':' over nothing takes the
    // next size of the right side that is not 1, or 1.
    const Dims sizes = withoutSingletons(rhs.dims());
    std::size_t taken = 0;
    for (std::size_t j = 0; j < k; ++j) {
        std::size_t extent = extentOf(d, n, j, k);
        std::size_t reach = extent;
        if (!subs[j].array) {
            if (n == 0 && k > 1 && extent == 0) reach = taken < sizes.size() ? sizes[taken++] : 1;
            l.picks.emplace_back();
            l.counts.push_back(reach);
        } else {
            l.picks.push_back(subscriptPositions(subs[j], extent, subPos[j], j, k, budget.maxElements()));
            for (std::size_t p : l.picks.back()) reach = std::max(reach, p + 1);
            l.counts.push_back(l.picks.back().size());
        }
        l.grows = l.grows || reach > extent;
        extents.push_back(reach);
    }
    l.dims = d;
    if (l.grows && k == 1) {
        const bool column = d.size() == 2 && d[1] == 1 && d[0] != 1;
        const bool row = d.size() == 2 && d[0] == 1;
        if (!column && !row && n != 0)
            refuse(pos, "x(i) = v cannot grow a " + dimsText(d) +
                            " array: a single subscript grows only a vector; give one for each dimension");
        l.dims = column ? Dims{extents[0], 1} : Dims{1, extents[0]};
    } else if (l.grows) {
        while (l.dims.size() < k) l.dims.push_back(1);
        if (d.size() > k && extents[k - 1] > extentOf(d, n, k - 1, k))
            refuse(pos, "the last subscript spans dimensions " + std::to_string(k) + " to " + std::to_string(d.size()) +
                            " of a " + dimsText(d) + " array and cannot grow them; give one for each dimension");
        for (std::size_t j = 0; j < k; ++j)
            if (j + 1 < k || d.size() <= k) l.dims[j] = extents[j];
        l.dims = normalDims(l.dims);
    }
    std::size_t stride = 1;
    for (std::size_t j = 0; j < k; ++j) {
        l.strides.push_back(stride);
        if (j + 1 < k) stride *= l.dims[j];
    }
    l.total = product(l.counts, pos);
    const std::size_t given = rhs.numberOfElements();
    if (given != 1 && given != l.total) {
        if (k == 1)
            refuse(pos, "the left side picks " + std::to_string(l.total) + (l.total == 1 ? " element" : " elements") +
                            " and the right side has " + std::to_string(given) +
                            "; they must agree, or the right side be one element");
        refuse(pos, "the left side is " + dimsText(normalDims(l.counts)) + " and the right side " +
                        dimsText(rhs.dims()) + "; they must agree, or the right side be one element");
    }
    if (k > 1 && given != 1 && withoutSingletons(normalDims(l.counts)) != withoutSingletons(rhs.dims()))
        refuse(pos, "the left side is " + dimsText(normalDims(l.counts)) + " and the right side " +
                        dimsText(rhs.dims()) + "; their sizes other than 1 must agree");
    return l;
}

// The class of x after x(i) = v, for plain arrays. As with [x v], with x
// leftmost, but for where assignment keeps the target's class:
//   the same class stays;
//   an integer target keeps its class, another integer class too: what
//     goes in is rounded and saturated ([int8 int16] is int8);
//   an integer into double or single makes the whole array that integer
//     class ([1 int8(2)] is int8);
//   single into double, and double into single, give single;
//   char or logical into double or single keep double or single (x(2) = 'a'
//     writes 97, as the host does, where [x 'a'] would be char);
//   double, single or logical into char keep char (s(2) = 65 writes 'A');
//   double or single into logical keep logical: nonzero is true, NaN refused;
//   an integer into char or logical, and char into logical: not known, refused.
hxClassID assignedClass(hxClassID target, hxClassID value, Pos pos) {
    if (target == value || isIntegerClass(target)) return target;
    const bool known = target == hxDOUBLE_CLASS || target == hxSINGLE_CLASS || !isIntegerClass(value);
    if (!known || (target == hxLOGICAL_CLASS && value == hxCHAR_CLASS))
        refuse(pos, "hxhost does not know the class of putting " + classNameOf(value) + " values into a " +
                        classNameOf(target) + " array; convert one first");
    if (isIntegerClass(value)) return value;
    if (value == hxSINGLE_CLASS && target == hxDOUBLE_CLASS) return hxSINGLE_CLASS;
    return target;
}

struct Result {
    Kind kind = Kind::Plain;
    hxClassID cls = hxDOUBLE_CLASS;
    bool complex = false;
};

[[noreturn]] void refuseMismatch(const Array& target, const Array& rhs, Pos pos) {
    const Kind tk = kindOf(target);
    if (tk == Kind::Cell)
        refuse(pos, "a cell array takes cells in x(i) = v, not a " + excerpt(rhs.className()) +
                        "; x{i} = v puts one in");
    refuse(pos, "a " + excerpt(target.className()) + " array cannot take a " + excerpt(rhs.className()) +
                    " in x(i) = v");
}

Result resultOf(const Array* target, const Array& rhs, Pos pos) {
    if (rhs.isSparse()) refuse(pos, "hxhost cannot put a sparse array into part of another; apply sparse(...) last");
    if (rhs.storedClassId() == hxOBJECT_CLASS)
        refuse(pos, "a " + excerpt(rhs.className()) + " cannot be put into part of an array in hxhost");
    if (target != nullptr && target->isSparse()) refuse(pos, "hxhost cannot assign into part of a sparse array");
    if (target != nullptr && target->storedClassId() == hxOBJECT_CLASS)
        refuse(pos, "hxhost cannot assign into part of a " + excerpt(target->className()));
    Result r;
    r.kind = kindOf(rhs);
    r.cls = rhs.classId();
    r.complex = rhs.isComplex();
    if (adopts(target)) return r;
    if (kindOf(*target) != r.kind) refuseMismatch(*target, rhs, pos);
    if (r.kind == Kind::Struct && !sameFields(*target, rhs))
        refuse(pos, "the struct put in and the struct array have different fields; they must have the same");
    if (r.kind != Kind::Plain) return r;
    r.cls = assignedClass(target->classId(), rhs.classId(), pos);
    r.complex = target->isComplex() || rhs.isComplex();
    if (r.complex && (r.cls == hxCHAR_CLASS || r.cls == hxLOGICAL_CLASS))
        refuse(pos, "complex values cannot be put into a " + classNameOf(r.cls) + " array");
    if (r.cls == hxLOGICAL_CLASS && rhs.classId() != hxLOGICAL_CLASS)
        for (double x : toDoubles(rhs, false))
            if (std::isnan(x)) refuse(pos, "NaN's cannot be converted to logicals");
    return r;
}

// What copies of the right side's entries hold, counted before any is made.
void countCopies(const Array& rhs, const Landing& l, Kind kind, Pos pos, Budget& budget) {
    if (kind == Kind::Plain || l.total == 0) return;
    const std::size_t each = heldCount(rhs) - rhs.numberOfElements();
    if (rhs.numberOfElements() != 1) return budget.spend(each, pos);
    if (each != 0 && l.total > std::numeric_limits<std::size_t>::max() / each)
        budget.spend(std::numeric_limits<std::size_t>::max(), pos);
    budget.spend(each * l.total, pos);
}

ArrayPtr copied(const Array* e) { return e != nullptr ? e->share() : nullptr; }

// Element src of rhs into element dst of out, converted to out's class;
// entries are taken from owned, when given (it is rhs's own array), else copied.
void writeElement(const Value& rhs, Array* owned, std::size_t src, Array& out, std::size_t dst, Kind kind) {
    const Array& in = *std::as_const(rhs.array);
    if (kind == Kind::Plain) return copyElement(rhs, src, out, dst);
    if (kind == Kind::Cell) return out.setCell(dst, owned != nullptr ? owned->takeCell(src) : copied(in.cellEntry(src)));
    for (std::size_t f = 0; f < out.fieldCount(); ++f) {
        const std::size_t g = in.fieldIndex(out.fieldName(f));
        out.setField(dst, f, owned != nullptr ? owned->takeField(src, g) : copied(in.fieldEntry(src, g)));
    }
}

ArrayPtr newArrayFor(const Result& r, const Dims& dims, std::vector<std::string> fields, Pos pos) {
    if (r.kind == Kind::Cell) return newCell(dims, pos);
    if (r.kind == Kind::Struct) return newStruct(dims, std::move(fields), pos);
    if (r.cls == hxLOGICAL_CLASS) return newLogical(dims, pos);
    if (r.cls == hxCHAR_CLASS) return newChars(dims, std::string(checkedCount(dims, pos), '\0'), pos);
    return newNumeric(r.cls, dims, r.complex, pos);
}

// The target's elements into a new array of the landing's size and the
// result's class, each at the same subscripts.
ArrayPtr regrown(ArrayPtr& target, const Landing& l, const Result& r, const Array& rhs, Pos pos, Budget& budget) {
    budget.reserve(checkedCount(l.dims, pos), pos, "the assigned array");
    const bool keepsFields = target && !adopts(target.get());
    ArrayPtr out = newArrayFor(r, l.dims, fieldNamesOf(keepsFields ? *target : rhs), pos);
    if (!target || adopts(target.get())) return out;
    const Dims from = target->dims();
    const bool sameClass = r.kind != Kind::Plain || (r.cls == target->classId() && r.complex == target->isComplex());
    Value old = valueOf(std::move(target));
    for (std::size_t i = 0; i < old.array->numberOfElements(); ++i) {
        std::size_t at = 0, rest = i, stride = 1;
        for (std::size_t m = 0; m < from.size(); ++m) {
            at += (rest % from[m]) * stride;
            rest /= from[m];
            stride *= sizeAt(l.dims, m);
        }
        if (sameClass)
            takeElement(*old.array, i, *out, at);
        else
            copyElement(old, i, *out, at);
    }
    return out;
}

// The target grown where it lies, when its elements keep their storage
// order (a vector or an empty array growing, or columns added), as x(end+1)
// = v needs: the host keeps room behind it, so appends take amortized time.
bool grownInPlace(ArrayPtr& target, const Landing& l, const Result& r, Pos pos, Budget& budget) {
    if (!target || adopts(target.get()) || r.kind == Kind::Struct || target->isComplex()) return false;
    if (r.kind == Kind::Plain && (r.cls != target->classId() || r.complex != target->isComplex())) return false;
    const Dims from = target->dims();
    std::size_t top = 0;  // the last dimension that has more than one element
    for (std::size_t m = 0; m < from.size(); ++m)
        if (from[m] > 1) top = m;
    if (target->numberOfElements() != 0)
        for (std::size_t m = 0; m < top; ++m)
            if (from[m] != sizeAt(l.dims, m)) return false;
    budget.reserve(checkedCount(l.dims, pos), pos, "the assigned array");
    try {
        return Array::grow(target, l.dims);
    } catch (const std::exception&) {
        refuse(pos, "not enough memory for a " + dimsText(l.dims) + " array");
    }
}

// owned: rhs's array, when its entries may be taken rather than copied.
void assignLanded(ArrayPtr& target, const Landing& l, const Result& r, const Value& rhs, Array* owned, Pos pos,
                  Budget& budget) {
    if (owned == nullptr) countCopies(*rhs.array, l, r.kind, pos, budget);
    const bool inPlace = target && !l.grows && !adopts(target.get()) &&
                         (r.kind != Kind::Plain || (r.cls == target->classId() && r.complex == target->isComplex()));
    if (!inPlace && !grownInPlace(target, l, r, pos, budget)) target = regrown(target, l, r, *rhs.array, pos, budget);
    const std::size_t k = l.counts.size();
    const bool spread = rhs.array->numberOfElements() == 1;
    std::vector<std::size_t> at(k, 0);
    for (std::size_t i = 0; i < l.total; ++i) {
        std::size_t dst = 0;
        for (std::size_t j = 0; j < k; ++j) dst += (l.picks[j].empty() ? at[j] : l.picks[j][at[j]]) * l.strides[j];
        writeElement(rhs, owned, spread ? 0 : i, *target, dst, r.kind);
        for (std::size_t j = 0; j < k; ++j) {
            if (++at[j] < l.counts[j]) break;
            at[j] = 0;
        }
    }
}

}  // namespace

void assignParen(ArrayPtr& target, const std::vector<Value>& subs, const std::vector<Pos>& subPos, const Value& rhs,
                 Pos pos, Budget& budget) {
    // The classes first: a cell put into a number array is that, whatever the sizes.
    const Result r = resultOf(target.get(), *rhs.array, pos);
    const Landing l = land(target.get(), subs, subPos, *rhs.array, pos, budget);
    assignLanded(target, l, r, rhs, nullptr, pos, budget);
}

void assignBrace(ArrayPtr& target, const std::vector<Value>& subs, const std::vector<Pos>& subPos, Value rhs,
                 Pos pos, Budget& budget) {
    if (target && !adopts(target.get()) && target->classId() != hxCELL_CLASS)
        refuse(pos, "x{i} = v needs a cell array, not a " + dimsText(target->dims()) + " " +
                        excerpt(target->className()));
    budget.reserve(1, pos, "the cell");
    Value holder = valueOf(newCell(Dims{1, 1}, pos));
    holder.array->setCell(0, std::move(rhs.array));
    const Result r = resultOf(target.get(), *holder.array, pos);
    const Landing l = land(target.get(), subs, subPos, *holder.array, pos, budget);
    if (l.total != 1)
        refuse(pos, "x{i} = v puts in one entry, and these subscripts pick " + std::to_string(l.total));
    assignLanded(target, l, r, holder, holder.array.write(), pos, budget);
}

void assignElementField(ArrayPtr& target, const std::vector<Value>& subs, const std::vector<Pos>& subPos,
                        const std::string& field, Value rhs, Pos pos, Budget& budget) {
    checkFieldName(field, pos);
    if (target && !adopts(target.get()) && target->storedClassId() != hxSTRUCT_CLASS)
        refuse(pos, "x(i)." + field + " = v needs a struct array, not a " + dimsText(target->dims()) + " " +
                        excerpt(target->className()));
    budget.reserve(1, pos, "the struct");
    Value element = valueOf(newStruct(Dims{1, 1}, target && !adopts(target.get()) ? fieldNamesOf(*target)
                                                                                    : std::vector<std::string>(),
                                      pos));
    if (!target || adopts(target.get())) target.reset();
    const Landing l = land(target.get(), subs, subPos, *element.array, pos, budget);
    if (l.total != 1)
        refuse(pos, "x(i)." + field + " = v sets one element's field, and these subscripts pick " +
                        std::to_string(l.total));
    // A grown array's new element is the one picked, so an empty one goes there.
    if (l.grows || !target)
        assignLanded(target, l, resultOf(target.get(), *element.array, pos), element, element.array.write(), pos, budget);
    std::size_t f = target->fieldIndex(field);
    if (f == target->fieldCount()) addField(target, field, pos, budget);
    std::size_t at = 0;
    for (std::size_t j = 0; j < l.counts.size(); ++j) at += (l.picks[j].empty() ? 0 : l.picks[j][0]) * l.strides[j];
    target->setField(at, f, std::move(rhs.array));
}

}  // namespace hxshell
