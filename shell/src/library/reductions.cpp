// The functions of one family, reductions: sum, prod, cumsum, min, max, any, all, find, sort, unique, diff.
#include "library/functions.h"

namespace hxshell {

const FunctionTable kReductionFunctions{nullptr, 0};

}  // namespace hxshell
