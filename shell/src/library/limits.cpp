// The functions of one family, limits: intmax, intmin, realmax, realmin, flintmax.
#include "library/functions.h"

namespace hxshell {

const FunctionTable kLimitFunctions{nullptr, 0};

}  // namespace hxshell
