// What the text family's files share: reading texts out of arguments and
// making char results, each counted against the budget first.
#pragma once

#include <string>

#include "library/functions.h"

namespace hxshell {

// A char array of any shape holds text.
bool isChars(const Array& a);
// The bytes of a char array, in column order.
std::string charsOf(const Array& a);
// A 1-by-n char row (1-by-0 for ""), counted against the budget.
Value textValue(const std::string& s, FunctionCall& call);
// A logical scalar.
Value truthValue(bool b, FunctionCall& call);

// The functions of text_compare.cpp.
void fnStrcmp(FunctionCall& call);
void fnStrcat(FunctionCall& call);
void fnCase(FunctionCall& call);
void fnStrtrim(FunctionCall& call);
void fnIsequal(FunctionCall& call);

}  // namespace hxshell
