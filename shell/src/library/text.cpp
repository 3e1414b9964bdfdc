// The functions of one family, text: num2str, sprintf, fprintf, strcmp, upper, strtrim, isequal and their kin.
#include "library/functions.h"

namespace hxshell {

const FunctionTable kTextFunctions{nullptr, 0};

}  // namespace hxshell
