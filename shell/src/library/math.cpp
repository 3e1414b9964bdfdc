// The functions of one family, element math: abs, floor, mod, sqrt, exp, log, isnan and their kin.
#include "library/functions.h"

namespace hxshell {

const FunctionTable kMathFunctions{nullptr, 0};

}  // namespace hxshell
