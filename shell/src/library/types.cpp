// The functions of one family, sizes and types: size, numel, class, the is* predicates, fieldnames.
#include "library/functions.h"

namespace hxshell {

const FunctionTable kTypeFunctions{nullptr, 0};

}  // namespace hxshell
