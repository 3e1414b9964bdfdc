// Values shown as the host shows them in its short format.
#pragma once

#include <string>

#include "standin/array.h"

namespace hxshell {

// "x = 5\n", "x =\n\n     1     2\n\n" and the like; an empty name gives
// the form of disp(...), the value without its name.
std::string displayValue(const std::string& name, const standin::Array& a);

}  // namespace hxshell
