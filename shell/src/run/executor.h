// Statements and blocks: what runs a statement list in the machine's
// current frame, and how a block ends it early.
#pragma once

#include <cstdint>
#include <vector>

#include "language/syntax.h"
#include "run/machine.h"

namespace hxshell {

enum class Flow { Next, Break, Continue, Return };

Flow runBody(Machine& m, const Tree& tree, const std::vector<std::uint32_t>& body);
Flow runStatement(Machine& m, const Tree& tree, const Statement& s);

// An if's or while's condition: true when not empty and every element is
// nonzero (the real part of complex ones).
bool conditionHolds(const Array& a, Pos pos);

// A value as the host shows it after NAME = ... without ';'.
void show(Machine& m, const std::string& name, const Array& value);

}  // namespace hxshell
