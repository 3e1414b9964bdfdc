// narginchk, nargoutchk and which: a table of the runtime's.
#pragma once

#include "library/functions.h"

namespace hxshell {

extern const FunctionTable kArgumentCheckFunctions;  // argument_checks.cpp

}  // namespace hxshell
