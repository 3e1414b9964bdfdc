// What running a program can raise besides a refusal: an error of the
// user's program (error(...), a failed argvet call, a failed assert), which
// try catches, and a halt (timeout, Ctrl-C, the driver asking to stop),
// which nothing in the program catches.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "language/refusal.h"
#include "run/interpreter.h"
#include "values/value.h"

namespace hxshell {

struct RunError {
    RunError() = default;
    RunError(std::string id, std::string text, std::vector<StackLine> lines, bool isRecorded)
        : identifier(std::move(id)), message(std::move(text)), stack(std::move(lines)), recorded(isRecorded) {}

    std::string identifier;
    std::string message;
    std::vector<StackLine> stack;  // innermost first; top level is not a frame
    bool recorded = false;          // an argvet call's: its record is already written
    std::vector<RunError> causes;   // the errors that led to this one (MException's cause)
};

struct Halt {
    enum class Why { Stop, Timeout, Interrupt };
    Why why = Why::Stop;
    std::string reason;
};

// The identifier a refusal gets when try catches it.
constexpr const char* kRefusalIdentifier = "hxhost:invalid";

// The error object catch NAME receives: class MException around a struct
// of identifier, message, stack (N-by-1, fields name and line) and cause
// (an N-by-1 cell of error objects).
ArrayPtr errorObject(const RunError& e, Pos pos, Budget& budget);
// An error object (or a struct of the same fields) back as an error.
RunError errorFromObject(const Array& object, Pos pos, Budget& budget);

}  // namespace hxshell
