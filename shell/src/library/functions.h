// The functions users reach for beyond the builders: one constant table per
// family (sizes and types, element math, reductions, reshaping, text,
// limits, calling functions, struct fields), each row binding a name to its
// function. Functions may give several outputs and may call back into the
// running program through Runtime (a function handle, printed text).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "language/refusal.h"
#include "values/value.h"

namespace hxshell {

// What a function may ask of the program that runs it.
class Runtime {
public:
    virtual ~Runtime() = default;
    // Text for standard output (fprintf, disp), in order with everything else.
    virtual void print(const std::string& text) = 0;
    // function(args...) asking nargout outputs; function is a function handle
    // or a char row naming a function. Errors it raises go through unchanged.
    virtual std::vector<Value> callFunction(const Array& function, std::vector<Value> args, std::size_t nargout,
                                            Pos pos) = 0;
};

struct FunctionCall {
    const std::string& name;
    Pos pos;  // of the name
    std::vector<Value>& args;
    const std::vector<Pos>& argPos;
    // Outputs the caller takes: 0 for a statement of its own (which still
    // shows one value as ans when the function gives one), 1 inside an
    // expression, more for [a, b] = f(...).
    std::size_t nargout;
    Budget& budget;
    Random& random;
    Runtime& runtime;
    // Filled by the function, in order: at least one value when nargout is 1
    // or more; none only for a function that gives nothing (fprintf).
    std::vector<Value> out;
};

using LibraryFunction = void (*)(FunctionCall& call);

struct FunctionEntry {
    const char* name;
    std::size_t minArgs;
    std::size_t maxArgs;  // kAnyCount: no limit
    std::size_t maxOut;   // outputs it can give
    const char* arity;    // how a reason words the argument count
    LibraryFunction call;
};

constexpr std::size_t kAnyCount = static_cast<std::size_t>(-1);

struct FunctionTable {
    const FunctionEntry* entries;
    std::size_t count;
};

// The family tables, each in the file of its family.
extern const FunctionTable kTypeFunctions;       // types.cpp
extern const FunctionTable kMathFunctions;       // math.cpp
extern const FunctionTable kReductionFunctions;  // reductions.cpp
extern const FunctionTable kReshapeFunctions;    // reshaping.cpp
extern const FunctionTable kTextFunctions;       // text.cpp
extern const FunctionTable kLimitFunctions;      // limits.cpp
extern const FunctionTable kApplyFunctions;      // apply.cpp
extern const FunctionTable kStructFunctions;     // structs.cpp

// The function of this name, or null.
const FunctionEntry* findFunction(const std::string& name);
// Every function's name, for Tab at the prompt.
std::vector<std::string> functionNames();
// Checks the counts of arguments and outputs against f's, then runs it.
void callFunction(const FunctionEntry& f, FunctionCall& call);

}  // namespace hxshell
