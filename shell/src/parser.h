// The call language of hxhost: a hand-written lexer and recursive-descent
// parser that turns one line such as "argvet([1 2], {'double'}, {}, 'f',
// 'x', 1)" into a syntax tree. Nothing is built here; names are resolved
// and sizes checked by the builder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hxshell {

// Nesting of brackets, braces and calls beyond this is refused, so no text
// can exhaust the stack.
constexpr std::size_t kMaxNesting = 64;

// A refusal: a one-line reason and the 1-based column it points at.
struct Refusal {
    std::size_t column = 0;
    std::string reason;
    std::string text() const;  // "column C: reason"
};

// A number as written. A whole number within 64 bits, in any notation
// ("9007199254740993", "9.007199254740993e15", "5.0"), also keeps its exact
// magnitude, so conversions to the integer classes need not go through a
// double; a number with a fraction is marked so, even when its double is
// whole.
struct NumberLiteral {
    double value = 0;
    bool exact = false;       // negative and magnitude hold the literal exactly
    bool fractional = false;  // digits remain after the point once the exponent is applied
    bool negative = false;    // the literal had a minus sign
    std::uint64_t magnitude = 0;
};

struct Node;
using NodeList = std::vector<Node>;

struct Node {
    enum class Kind {
        Number,  // number
        Matrix,  // rows of Number nodes
        Logical, // true / false
        Text,    // 'text' or "text"
        Name,    // a bare name that is not a literal word
        Call,    // name(args)
        Cell,    // rows of any nodes
    };
    Kind kind = Kind::Number;
    std::size_t column = 0;
    NumberLiteral number;            // Number
    bool truth = false;              // Logical
    std::string text;                // Text: the bytes; Name and Call: the name
    NodeList args;                   // Call
    std::vector<NodeList> rows;      // Matrix and Cell
};

// The parsed call: argvet's arguments in order.
struct CallText {
    NodeList arguments;
};

// Parses one line. Returns the call, or the refusal in *refusal.
std::optional<CallText> parseCall(const std::string& line, Refusal* refusal);

}  // namespace hxshell
