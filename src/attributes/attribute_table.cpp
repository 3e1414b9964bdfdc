// The attribute table, the one place that binds each attribute name to its
// check, error mnemonic and message phrase, and the walk over ATTRIBUTES
// that looks every entry up in it.
#include <cstddef>
#include <string>

#include "attributes/attribute_report.h"
#include "attributes/attributes.h"
#include "attributes/checks.h"
#include "text/names.h"
#include "text/raise.h"

namespace {

using AttributeCheck = bool (*)(const hxArray* a);

struct AttributeEntry {
    const char* name;
    AttributeCheck check;
    const char* idSuffix;
    const char* description;
};

// "twod" and "2d" are one attribute under two names.
constexpr AttributeEntry attributeTable[] = {
    {"real",        isReal,        "expectedReal",        "real"},
    {"vector",      isVector,      "expectedVector",      "a vector"},
    {"row",         isRow,         "expectedRow",         "a row vector"},
    {"column",      isColumn,      "expectedColumn",      "a column vector"},
    {"scalar",      isScalar,      "expectedScalar",      "a scalar"},
    {"twod",        isTwoD,        "expected2D",          "two-dimensional"},
    {"2d",          isTwoD,        "expected2D",          "two-dimensional"},
    {"nonsparse",   isNonsparse,   "expectedNonsparse",   "nonsparse"},
    {"nonempty",    isNonempty,    "expectedNonempty",    "nonempty"},
    {"integer",     isInteger,     "expectedInteger",     "integer-valued"},
    {"nonnegative", isNonnegative, "expectedNonnegative", "nonnegative"},
    {"positive",    isPositive,    "expectedPositive",    "positive"},
    {"nonnan",      isNonNaN,      "expectedNonNaN",      "non-NaN"},
    {"finite",      isFinite,      "expectedFinite",      "finite"},
    {"nonzero",     isNonzero,     "expectedNonZero",     "nonzero"},
    {"even",        isEven,        "expectedEven",        "even"},
    {"odd",         isOdd,         "expectedOdd",         "odd"},
};

constexpr std::size_t attributeCount = sizeof attributeTable / sizeof attributeTable[0];
static_assert(attributeCount == 17, "the attribute table has seventeen rows");

// Room for 63 characters: longer entries are cut and so match no row.
constexpr std::size_t kAttributeNameCapacity = 64;

// Each name's slot in a small index: a hash of its length and its first
// and last letters, under which no two names of the table collide (checked
// below when the index is built). A lookup then compares one row only.
constexpr std::size_t kIndexSize = 64;

constexpr std::size_t slotOf(const char* text, std::size_t length) {
    return (length + 3 * static_cast<unsigned char>(text[0]) + 2 * static_cast<unsigned char>(text[length - 1])) %
           kIndexSize;
}

struct AttributeIndex {
    int row[kIndexSize];  // -1: no name has this slot
    bool collisionFree;
};

constexpr AttributeIndex buildIndex() {
    AttributeIndex index{};
    index.collisionFree = true;
    for (std::size_t slot = 0; slot < kIndexSize; ++slot) index.row[slot] = -1;
    for (std::size_t row = 0; row < attributeCount; ++row) {
        const char* name = attributeTable[row].name;
        const std::size_t slot = slotOf(name, std::char_traits<char>::length(name));
        if (index.row[slot] != -1) index.collisionFree = false;
        index.row[slot] = static_cast<int>(row);
    }
    return index;
}

constexpr AttributeIndex attributeIndex = buildIndex();
static_assert(attributeIndex.collisionFree, "two attribute names share a slot of the index: change slotOf");

// The row named exactly text, or null.
const AttributeEntry* findAttribute(const char* text) {
    const std::size_t length = textLength(text);
    if (length == 0) return nullptr;
    const int row = attributeIndex.row[slotOf(text, length)];
    if (row < 0) return nullptr;
    const AttributeEntry& entry = attributeTable[row];
    return sameText(entry.name, text) ? &entry : nullptr;
}

}  // namespace

void checkAttributes(const hxArray* a, const hxArray* attributes, const hxArray* functionName,
                     const hxArray* variableName, const hxArray* argumentPosition) {
    const std::size_t count = hxGetNumberOfElements(attributes);
    char name[kAttributeNameCapacity];
    for (std::size_t i = 0; i < count; ++i) {
        // An entry that is no character array, or an empty slot, reads as
        // empty text and so draws the warning like any unknown name.
        copyName(hxGetCellEntry(attributes, i), name, sizeof name);
        const AttributeEntry* entry = findAttribute(name);
        if (entry == nullptr) {
            issueWarning("tarvex:argvet:attributeNotFound", "Failed to find attribute in list.");
            continue;
        }
        if (!entry->check(a))
            reportAttributeFailure(functionName, variableName, argumentPosition, entry->idSuffix,
                                   entry->description);
    }
}
