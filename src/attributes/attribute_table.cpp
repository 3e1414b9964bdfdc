// The attribute table, the one place that binds each attribute name to its
// check, error mnemonic and message phrase, and the walk over ATTRIBUTES
// that looks every entry up in it.
#include <cstddef>
#include <cstring>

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

// The order of the rows is the search order; "twod" and "2d" are one
// attribute under two names.
const AttributeEntry attributeTable[] = {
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

// The first row named exactly text, or null. The first letters are
// compared in place, so a whole comparison is made only with rows that
// start like text.
const AttributeEntry* findAttribute(const char* text) {
    for (std::size_t row = 0; row < attributeCount; ++row) {
        const char* name = attributeTable[row].name;
        if (name[0] == text[0] && std::strcmp(name, text) == 0) return &attributeTable[row];
    }
    return nullptr;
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
