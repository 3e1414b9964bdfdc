// Class matching: does an entry of CLASSES allow A's class? Every
// comparison is exact, byte for byte, with entries cut to 64 characters.
#include "classes/classes.h"
#include "classes/numeric_group.h"
#include "text/names.h"

namespace {

using namespace classes_detail;

bool isInNumericGroup(const char* className) {
    for (const char* member : numericGroup)
        if (sameText(className, member)) return true;
    return false;
}

bool entryAllows(const char* entry, const char* className) {
    if (sameText(entry, kNumericKeyword)) return isInNumericGroup(className);
    return sameText(entry, className);
}

}  // namespace

bool classMatches(const hxArray* a, const hxArray* classes) {
    const char* className = hxGetClassName(a);
    const std::size_t count = hxGetNumberOfElements(classes);
    char entry[kEntryCapacity];
    for (std::size_t i = 0; i < count; ++i) {
        // An entry that is not text, or an empty slot, allows nothing.
        if (!copyName(hxGetCellEntry(classes, i), entry, sizeof entry)) continue;
        if (entryAllows(entry, className)) return true;
    }
    return false;
}
