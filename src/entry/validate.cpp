/*
 * Runs the tests in a fixed order with the count first, because the later ones index up to
 * inputs[5] and a shorter list must not be read. raiseError does not return, so a test is reached
 * only when those above it have held, and the stages after it can read all six inputs. What the
 * cells contain and what the position's value is are not looked at here.
 */
#include "entry/validate.h"

#include "text/raise.h"

namespace {

constexpr int kInputCount = 6;

// Cells and texts are recognised by the identifier as stored: an object-like
// array never passes for one, whatever it wraps.
bool hasStoredClass(const hxArray* a, hxClassID cls) {
    return hxGetStoredClassIdentifier(a) == cls;
}

// An empty position passes as well: it asks for a report without an ordinal.
bool isPositionForm(const hxArray* a) {
    return hxHasNumericClass(a) && hxGetNumberOfElements(a) <= 1;
}

}  // namespace

void validateArguments(int inputCount, const hxArray* const inputs[]) {
    if (inputCount != kInputCount)
        raiseError("tarvex:argvet:numInputs", "ARGVET requires six input arguments.");
    if (!hasStoredClass(inputs[1], hxCELL_CLASS))
        raiseError("tarvex:argvet:badClassList", "CLASSES must be a cell array.");
    if (!hasStoredClass(inputs[2], hxCELL_CLASS))
        raiseError("tarvex:argvet:badAttributeList", "ATTRIBUTES must be a cell array.");
    if (!hasStoredClass(inputs[3], hxCHAR_CLASS))
        raiseError("tarvex:argvet:badFunctionName", "FUNCTION_NAME must be a string.");
    if (!hasStoredClass(inputs[4], hxCHAR_CLASS))
        raiseError("tarvex:argvet:badVariableName", "VARIABLE_NAME must be a string.");
    if (!isPositionForm(inputs[5]))
        raiseError("tarvex:argvet:badArgPosition",
                   "ARGUMENT_POSITION must be a numeric scalar or empty.");
}
