// The functions of one family, reshaping: flip, permute, squeeze, horzcat, vertcat, num2cell, cell2mat.
#include "library/functions.h"

namespace hxshell {

const FunctionTable kReshapeFunctions{nullptr, 0};

}  // namespace hxshell
