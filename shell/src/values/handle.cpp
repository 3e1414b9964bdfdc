// Function handles over the store's object-like arrays.
#include "values/handle.h"

namespace hxshell {

namespace {

constexpr const char* kHandleClass = "function_handle";

// The object is its cell: the store keeps an object's inner array in place.
const Array& handleCell(const Array& handle) { return handle; }

// The length comes from the element count, not from a closing zero. An array without data reads as
// an empty string.
std::string charsOf(const Array& a) {
    const char* c = static_cast<const char*>(const_cast<Array&>(a).realData());
    return c == nullptr ? std::string() : std::string(c, a.numberOfElements());
}

}  // namespace

// Takes over the captured arrays rather than copying them. Without captures the inner cell is
// 2-by-0.
ArrayPtr makeHandle(const std::string& text, std::vector<std::pair<std::string, ArrayPtr>> captures, Pos pos) {
    ArrayPtr vars = newCell(Dims{2, captures.size()}, pos);
    for (std::size_t k = 0; k < captures.size(); ++k) {
        // Columns are stored one after another, so each name sits just before its value: x and y
        // fill 0 to 3 as x, its value, y, its value.
        vars->setCell(2 * k, standin::text(captures[k].first));
        vars->setCell(2 * k + 1, std::move(captures[k].second));
    }
    ArrayPtr inner = newCell(Dims{1, 2}, pos);
    inner->setCell(0, standin::text(text));
    inner->setCell(1, std::move(vars));
    return Array::object(kHandleClass, std::move(inner));
}

bool isHandle(const Array& a) {
    // Both tests count, since objects of other classes are stored the same way.
    return a.storedClassId() == hxOBJECT_CLASS && a.className() == kHandleClass;
}

std::string handleText(const Array& handle) { return charsOf(*handleCell(handle).cellEntry(0)); }

// Tells the two kinds apart by the text alone, so a named handle must be stored without its '@'.
bool isAnonymous(const Array& handle) {
    const std::string t = handleText(handle);
    return !t.empty() && t[0] == '@';
}

// The pointers lead into the handle and hold only while it lives unchanged.
std::vector<std::pair<std::string, const Array*>> handleCaptures(const Array& handle) {
    const Array& vars = *handleCell(handle).cellEntry(1);
    std::vector<std::pair<std::string, const Array*>> out;
    for (std::size_t k = 0; 2 * k + 1 < vars.numberOfElements(); ++k)
        out.emplace_back(charsOf(*vars.cellEntry(2 * k)), vars.cellEntry(2 * k + 1));
    return out;
}

}  // namespace hxshell
