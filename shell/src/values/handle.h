// Function handles as values: an object-like array of class
// "function_handle" around a 1-by-2 cell, so that a handle lives in
// variables and cells, is copied and passed like any other array. The cell
// holds the handle's text ("sin" for @sin, "@(x) x + 1" for an anonymous
// function, as written) and a 2-by-n cell of the variables it captured: the
// names in row 1, their values in row 2.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "values/value.h"

namespace hxshell {

// captures: the names and values an anonymous function took when made.
ArrayPtr makeHandle(const std::string& text, std::vector<std::pair<std::string, ArrayPtr>> captures, Pos pos);
bool isHandle(const Array& a);
// "sin", or "@(x) x + 1".
std::string handleText(const Array& handle);
bool isAnonymous(const Array& handle);
// The captured variables, in the order they were taken.
std::vector<std::pair<std::string, const Array*>> handleCaptures(const Array& handle);

}  // namespace hxshell
