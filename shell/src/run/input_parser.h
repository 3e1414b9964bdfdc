// inputParser as the evaluator reaches it: p.METHOD(...) calls the method
// with p first, p.PROPERTY reads a property, p.PROPERTY = v sets one. The
// functions themselves (inputParser, addRequired, parse...) are a table of
// the runtime's.
#pragma once

#include <string>

#include "library/functions.h"
#include "values/value.h"

namespace hxshell {

class Machine;

extern const FunctionTable kInputParserFunctions;  // input_parser.cpp

// True for addRequired, addOptional, addParameter, addParamValue, parse.
bool isParserMethod(const std::string& name);
// object is a value that names a parser (HandleObjects::parser is not null).
Value parserProperty(Machine& m, const Array& object, const std::string& name, Pos pos, Budget& budget);
void setParserProperty(Machine& m, const Array& object, const std::string& name, const Value& v, Pos pos);

}  // namespace hxshell
