// The functions that reach into the running program rather than compute on
// values: errors and warnings (error, warning, assert, rethrow, lasterr,
// lastwarn, MException), what a function knows of its call (nargin,
// nargout, mfilename) and calls of handles (feval). One constant table, as
// the library's families have, in the same rows.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "library/functions.h"
#include "values/value.h"

namespace hxshell {

// The function of this name, or null; its rows run through
// callFunction of library/functions.h, with the machine as their Runtime.
const FunctionEntry* findRuntimeFunction(const std::string& name);
// Every runtime table, in the order names are looked up: this file's, the
// argument checks, inputParser's, and whos, help and clc
// (prompt_functions.cpp); for the function list and Tab at the prompt.
std::vector<FunctionTable> runtimeTables();

extern const FunctionTable kPromptFunctions;  // prompt_functions.cpp

}  // namespace hxshell
