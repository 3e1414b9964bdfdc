// Deleting parts of an array, x(i) = []: elements of a vector, or whole
// rows, columns or pages, so that what is left stays rectangular.
#include <utility>

#include "values/assign.h"
#include "values/classes.h"
#include "values/structs.h"
#include "values/subscripts.h"

namespace hxshell {

namespace {

// Gives the array that the kept elements go into. A struct gets its field names and a numeric
// array its complexness from the source, so that each element moved over finds a matching place.
ArrayPtr newLike(const Array& a, const Dims& dims, Pos pos) {
    const hxClassID cls = a.classId();
    if (cls == hxCELL_CLASS) return newCell(dims, pos);
    if (cls == hxSTRUCT_CLASS) return newStruct(dims, fieldNamesOf(a), pos);
    if (cls == hxLOGICAL_CLASS) return newLogical(dims, pos);
    if (cls == hxCHAR_CLASS) return newChars(dims, std::string(checkedCount(dims, pos), '\0'), pos);
    return newNumeric(cls, dims, a.isComplex(), pos);
}

}  // namespace

// Builds the smaller array beside the old one and swaps it in on the last line, so a refusal on
// the way leaves target as it was. A subs entry without an array stands for ':'.
void deleteParen(ArrayPtr& target, const std::vector<Value>& subs, const std::vector<Pos>& subPos, Pos pos,
                 Budget& budget) {
    if (!target) refuse(pos, "x(i) = [] needs an array to delete from");
    const Array& a = *target;
    if (a.isSparse()) refuse(pos, "hxhost cannot delete parts of a sparse array");
    if (a.storedClassId() == hxOBJECT_CLASS) refuse(pos, "hxhost cannot delete parts of a " + excerpt(a.className()));
    const std::size_t k = subs.size();
    if (k == 0) refuse(pos, "x() = [] needs a subscript");
    const Dims d = a.dims();
    const std::size_t n = a.numberOfElements();
    // The one subscript that deletes; the others must pick their whole extent.
    std::size_t along = k;
    std::vector<bool> gone;
    for (std::size_t j = 0; j < k; ++j) {
        const std::size_t extent = extentOf(d, n, j, k);
        if (!subs[j].array) continue;
        const std::vector<std::size_t> picks = subscriptPositions(subs[j], extent, subPos[j], j, k);
        // Fewer picks than the extent cannot cover it, so picked stays empty and counts as
        // partial. Enough picks may still repeat: 1, 1, 2 in an extent of 3 leaves one position
        // unmarked.
        std::vector<bool> picked(picks.size() >= extent ? extent : 0, false);
        for (std::size_t p : picks)
            if (!picked.empty()) picked[p] = true;
        bool all = !picked.empty() || extent == 0;
        for (bool b : picked) all = all && b;
        // A lone subscript goes on even when it picks everything, so x(1:3) = [] on a 1-by-3 row
        // leaves 1-by-0, while x(:) = [] leaves 0-by-0.
        if (all && k > 1) continue;
        if (along != k)
            refuse(pos, "x(i, j) = [] deletes whole rows, columns or pages: every subscript but one must pick all "
                        "(as ':' does), and subscripts " + std::to_string(along + 1) + " and " + std::to_string(j + 1) +
                        " do not");
        along = j;
        gone.assign(extent, false);
        for (std::size_t p : picks) gone[p] = true;
    }
    Dims view;  // the sizes the subscripts see, the last spanning the rest
    for (std::size_t j = 0; j < k; ++j) view.push_back(extentOf(d, n, j, k));
    if (along == k) {
        // All picked: x(:) = [] leaves 0-by-0, A(:, :) = [] no rows.
        along = 0;
        gone.assign(view[0], true);
    }
    std::size_t left = 0;
    for (bool g : gone) left += g ? 0 : 1;
    // When nothing goes, the array stays as it is and nothing is counted. x(:) is let through
    // because even an empty 1-by-0 array must become 0-by-0.
    if (left == gone.size() && !(k == 1 && !subs[0].array)) return;  // nothing to delete
    Dims r;
    if (k == 1 && !subs[0].array) {
        r = Dims{0, 0};
    } else if (k == 1) {
        // Only a true column stays a column. A 2-by-3 matrix after x(2) = [] becomes a 1-by-5 row,
        // and a scalar is treated as a row too.
        const bool column = d.size() == 2 && d[1] == 1 && d[0] != 1;
        r = column ? Dims{left, 1} : Dims{1, left};
    } else {
        r = view;
        r[along] = left;
        r = normalDims(r);
    }
    budget.reserve(checkedCount(r, pos), pos, "the array left");
    ArrayPtr out = newLike(a, r, pos);
    // stride is how far apart neighbours along the deleting subscript lie. In a 2-by-3 array
    // losing columns it is 2, so element 4 has column 4 / 2 % 3 = 2, counted from 0.
    std::size_t stride = 1;
    for (std::size_t j = 0; j < along; ++j) stride *= view[j];
    std::size_t next = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (!gone[(i / stride) % view[along]]) takeElement(*target, i, *out, next++);
    target = std::move(out);
}

}  // namespace hxshell
