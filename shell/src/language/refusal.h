// Where a statement was not understood and why: the one error of the
// language. The lexer, the parser and the evaluator throw it; the
// interpreter turns it into one Refused event.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace hxshell {

// A place in the input: a physical line and a byte column, both 1-based.
struct Pos {
    std::uint32_t line = 0;
    std::uint32_t column = 0;
};

struct Refusal {
    Pos pos;
    std::string reason;  // one line, in the user's words, without the position
};

[[noreturn]] void refuse(Pos pos, std::string reason);

// At most a short piece of the input, for quoting it in a reason.
std::string excerpt(std::string_view text);

// How a character nobody expected is named in a reason.
std::string describeChar(char c);

}  // namespace hxshell
