// The limits the driver passes on, under their old names.
#pragma once

#include <cstddef>

#include "value.h"

namespace hxshell {

struct BuildLimits {
    std::size_t maxElements = kDefaultMaxElements;  // per array; at least 1
};

}  // namespace hxshell
