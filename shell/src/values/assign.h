// Assignment into parts of a value, as the host does it: elements by
// subscripts (growing the array, with zeros or empty slots), deletion,
// cell entries and struct fields. The result's class follows the host's
// rules: an int8 array stays int8, and a double put into it is rounded and
// saturated. Every array made is counted against the budget first.
//
// In each call target is the value being changed, in place; a null target
// stands for a variable that does not exist yet. subs are evaluated
// subscripts, a null array standing for ':'. Refuses (Refusal) what the
// host would refuse, in the user's words.
#pragma once

#include <string>
#include <vector>

#include "values/value.h"

namespace hxshell {

// target(subs...) = rhs
void assignParen(ArrayPtr& target, const std::vector<Value>& subs, const std::vector<Pos>& subPos, const Value& rhs,
                 Pos pos, Budget& budget);
// target(subs...) = []
void deleteParen(ArrayPtr& target, const std::vector<Value>& subs, const std::vector<Pos>& subPos, Pos pos,
                 Budget& budget);
// target{subs...} = rhs
void assignBrace(ArrayPtr& target, const std::vector<Value>& subs, const std::vector<Pos>& subPos, Value rhs,
                 Pos pos, Budget& budget);

// True for a struct array, or an object-like array around one.
bool isStruct(const Array& a);
// s.field of a 1-by-1 struct (s(k).field is indexing first, then this).
Value fieldOf(const Array& s, const std::string& field, Pos pos, Budget& budget);
// target.field = rhs; a null or 0-by-0 target becomes a 1-by-1 struct.
void assignField(ArrayPtr& target, const std::string& field, Value rhs, Pos pos, Budget& budget);
// target(subs...).field = rhs, for one element: the struct array grows as
// x(i) = v grows it, and a new field is added to every element. s(k).f.g =
// v is s(k).f read (or [] when it is not there yet), given .g, put back here.
void assignElementField(ArrayPtr& target, const std::vector<Value>& subs, const std::vector<Pos>& subPos,
                        const std::string& field, Value rhs, Pos pos, Budget& budget);

}  // namespace hxshell
