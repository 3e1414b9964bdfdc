// What struct arrays share across the values and the library: field names
// as the host allows them, and struct arrays rebuilt with other fields.
#pragma once

#include <string>
#include <vector>

#include "values/value.h"

namespace hxshell {

// The longest field name the host takes.
constexpr std::size_t kMaxFieldName = 63;

// Refuses a name the host would not take as a field: a letter, then
// letters, digits or underscores, at most kMaxFieldName in all.
void checkFieldName(const std::string& name, Pos pos);
std::vector<std::string> fieldNamesOf(const Array& s);
// True when a and b have the same fields, in any order.
bool sameFields(const Array& a, const Array& b);
// The field of s closest in spelling to name ("" when s has none).
std::string nearestField(const Array& s, const std::string& name);
// Elements of a and of everything its cells and fields hold.
std::size_t heldCount(const Array& a);
// A struct array of these dims and fields, every slot empty, as newCell
// makes cells: counted by the caller.
ArrayPtr newStruct(const Dims& dims, std::vector<std::string> fields, Pos pos);
// s with the field name added to every element (empty); an object around
// a struct stays one.
void addField(ArrayPtr& s, const std::string& name, Pos pos, Budget& budget);

}  // namespace hxshell
