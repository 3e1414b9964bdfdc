// The attribute-failure report: composes the identifier from FUNCTION_NAME
// as typed and the message from its upper-cased copy, then raises.
#include "attributes/attribute_report.h"

#include <cstdio>

#include "text/names.h"
#include "text/ordinal.h"
#include "text/raise.h"

namespace {

// Names keep 64 characters here, one more than in the class report.
constexpr std::size_t kNameCapacity = 65;
constexpr std::size_t kIdentifierCapacity = 144;
constexpr std::size_t kMessageCapacity = 256;

}  // namespace

void reportAttributeFailure(const hxArray* functionName, const hxArray* variableName,
                            const hxArray* argumentPosition, const char* idSuffix,
                            const char* description) {
    char function[kNameCapacity];
    copyName(functionName, function, sizeof function);

    char identifier[kIdentifierCapacity];
    std::snprintf(identifier, sizeof identifier, "tarvex:%s:%s", function, idSuffix);

    upperCaseInPlace(function);

    char variable[kNameCapacity];
    copyName(variableName, variable, sizeof variable);

    char message[kMessageCapacity];
    if (hxIsEmpty(argumentPosition)) {
        std::snprintf(message, sizeof message, "Function %s expected %s to be %s.", function, variable,
                      description);
    } else {
        char ordinal[kOrdinalCapacity];
        argumentOrdinal(argumentPosition, ordinal);  // raises for a position below one
        std::snprintf(message, sizeof message, "Function %s expected its %s input, %s, to be %s.",
                      function, ordinal, variable, description);
    }
    raiseError(identifier, message);
}
