// The class-mismatch report: the "invalidType" error, whose message lists
// the classes CLASSES allows and names the class A has.
#include <cstdio>
#include <cstring>

#include "classes/classes.h"
#include "classes/numeric_group.h"
#include "text/names.h"
#include "text/ordinal.h"
#include "text/raise.h"

namespace {

using namespace classes_detail;

constexpr std::size_t kFunctionNameCapacity = 64;
constexpr std::size_t kIdentifierCapacity = 88;
constexpr std::size_t kVariableNameCapacity = 65;
constexpr std::size_t kClassListCapacity = 128;
constexpr std::size_t kClassNameCapacity = 65;

constexpr char kIdentifierFormat[] = "tarvex:%s:invalidType";
constexpr char kPositionFormat[] =
    "Function %s expected its %s input, %s,\nto be one of these types:\n\n  %s\n\n"
    "Instead its type was %s.";
constexpr char kNoPositionFormat[] =
    "Function %s expected its input %s\nto be one of these types:\n\n  %s\n\n"
    "Instead its type was %s.";
constexpr char kSeparator[] = ", ";

// Characters of a format that are its own, not its "%s" directives.
constexpr std::size_t ownLength(std::size_t formatSize, std::size_t directives) {
    return formatSize - 1 - 2 * directives;
}

static_assert(ownLength(sizeof kIdentifierFormat, 1) + kFunctionNameCapacity <= kIdentifierCapacity,
              "the identifier always fits");

// Every piece at its longest still fits, so no message is ever cut.
constexpr std::size_t kLongestPositionMessage =
    ownLength(sizeof kPositionFormat, 5) + (kFunctionNameCapacity - 1) + (kOrdinalCapacity - 1) +
    (kVariableNameCapacity - 1) + (kClassListCapacity - 1) + (kClassNameCapacity - 1);
constexpr std::size_t kLongestNoPositionMessage =
    ownLength(sizeof kNoPositionFormat, 4) + (kFunctionNameCapacity - 1) + (kVariableNameCapacity - 1) +
    (kClassListCapacity - 1) + (kClassNameCapacity - 1);
constexpr std::size_t kMessageCapacity =
    (kLongestPositionMessage > kLongestNoPositionMessage ? kLongestPositionMessage
                                                         : kLongestNoPositionMessage) + 1;

// Appends length characters of text and answers length, for the room count.
std::size_t append(char*& end, const char* text, std::size_t length) {
    std::memcpy(end, text, length);
    end += length;
    return length;
}

// Renders CLASSES as the message shows it: entries joined by ", ", the
// keyword "numeric" expanded, the whole cut to capacity - 1 characters. A
// separator goes in only while more than 2 characters of room remain, so a
// short entry near the end may follow its neighbour directly.
void renderClassList(const hxArray* classes, char* out, std::size_t capacity) {
    if (capacity == 0) return;
    std::memset(out, 0, capacity);
    std::size_t room = capacity - 1;
    char* end = out;
    const std::size_t count = hxGetNumberOfElements(classes);
    char name[kEntryCapacity];
    for (std::size_t i = 0; i < count; ++i) {
        // An entry that is not text, or an empty slot, renders as empty text.
        copyName(hxGetCellEntry(classes, i), name, sizeof name);
        const char* piece = std::strcmp(name, kNumericKeyword) == 0 ? kNumericExpansion : name;
        const std::size_t length = std::strlen(piece);
        if (length > room) {
            append(end, piece, room);
            return;
        }
        room -= append(end, piece, length);
        if (room > 2 && i + 1 < count)
            room -= append(end, kSeparator, sizeof kSeparator - 1);
        else if (room == 0)
            return;
    }
}

}  // namespace

void reportClassMismatch(const hxArray* a, const hxArray* classes, const hxArray* functionName,
                         const hxArray* variableName, const hxArray* argumentPosition) {
    const bool hasPosition = !hxIsEmpty(argumentPosition);

    char function[kFunctionNameCapacity];
    copyName(functionName, function, sizeof function);
    // The identifier carries the name as typed; only the message shouts it.
    char identifier[kIdentifierCapacity];
    std::snprintf(identifier, sizeof identifier, kIdentifierFormat, function);
    upperCaseInPlace(function);

    char variable[kVariableNameCapacity];
    copyName(variableName, variable, sizeof variable);

    // Read only now: a position below one raises its own error in place of
    // this one.
    char ordinal[kOrdinalCapacity];
    if (hasPosition) argumentOrdinal(argumentPosition, ordinal);

    char list[kClassListCapacity];
    renderClassList(classes, list, sizeof list);

    char className[kClassNameCapacity];
    className[kClassNameCapacity - 1] = '\0';
    std::strncpy(className, hxGetClassName(a), kClassNameCapacity - 1);

    char message[kMessageCapacity];
    if (hasPosition)
        std::snprintf(message, sizeof message, kPositionFormat, function, ordinal, variable, list,
                      className);
    else
        std::snprintf(message, sizeof message, kNoPositionFormat, function, variable, list, className);
    raiseError(identifier, message);
}
