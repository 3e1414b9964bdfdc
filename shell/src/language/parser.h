// The parser of the call language: one line, with its continuations, into a
// syntax tree of statements. Expressions are read by precedence climbing
// over one table of operator priorities; nothing is evaluated here.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "language/syntax.h"

namespace hxshell {

// Nesting of brackets, parentheses and operators beyond this is refused, so
// no text can exhaust the stack of the parser or of the evaluator.
constexpr std::size_t kMaxNesting = 64;
// The deepest tree an expression may make: long chains such as 1+1+...+1
// nest one level per operator without any parentheses.
constexpr std::size_t kMaxDepth = 512;

// Parses the lines of one statement group (lines[i] is line numbers[i]).
// Bracketed literals holding more than maxElements elements are refused as
// they are read. Throws Refusal.
Tree parseLines(const std::vector<std::string>& lines, const std::vector<std::size_t>& numbers,
                std::size_t maxElements);

// True when line ends in "...", outside any text or comment; *state holds
// what the line before left (empty for a statement's first line) and,
// when the line continues, what this one leaves for the next. Each line is
// read once, however many a statement spans.
bool continuesAfter(const std::string& line, std::size_t lineNumber, LineState* state);

}  // namespace hxshell
