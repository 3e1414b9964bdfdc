// The format engine of sprintf and fprintf, for error() and warning() too:
// a format applied, as the host applies it, to the elements of all the
// arguments taken in column order, the format recycled while elements remain.
//
// - Escapes in the format: \n \t \r \a \b \f \v \\ \xHH and octal \NNN; a
//   backslash before anything else stands for itself. Arguments' texts are
//   never unescaped.
// - Conversions %d %i %u %f %F %e %E %g %G %x %X %o %c %s and %%, with the
//   flags - + space 0 #, a width and a precision, either of which may be *
//   (taken from the next element).
// - A char argument met by %s gives its remaining characters at once; met by
//   any other conversion, one character's code. A number met by %s or %c
//   gives the character of that code when it is a whole number from 0 to
//   255, else it is shown as %e would.
// - %d %i %u %x %o with a value that is not a whole number that 64 bits
//   hold (or a negative one, for %u %x %o) show it as %e would, with the same flags, width and
//   precision. NaN and Inf are shown as "NaN", "Inf" and "-Inf" by every
//   numeric conversion, padded to the width.
// - Complex arguments give their real parts. Logical ones are 0 and 1.
// - With no elements at all, the format runs once and its conversions show
//   nothing; else output stops at the first conversion with no element left.
//
// Refuses (Refusal, at pos, naming what, as "sprintf(...)") cells, structs,
// objects and sparse arrays among the arguments, a conversion it does not
// know, and text longer than the budget's --max-elements.
#pragma once

#include <string>
#include <vector>

#include "values/value.h"

namespace hxshell {

// format applied to args[first] on; the text is at most --max-elements long.
std::string formatText(const std::string& format, const std::vector<Value>& args, std::size_t first, Budget& budget,
                       Pos pos, const std::string& what);

// The format argument of sprintf-like functions: a char row, or '' (any
// empty char array); else refused naming what.
std::string formatArgument(const Value& v, Pos pos, const std::string& what);

}  // namespace hxshell
