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
    // A warning, through the same states as warning(...) of the program.
    virtual void warn(const std::string& identifier, const std::string& message, Pos pos) = 0;
};

struct FunctionCall {
    const std::string& name;
    Pos pos;  // of the name
    // Read through args, so that reading an argument another name shares
    // never copies it; editArgs is the same list, for the functions that
    // take options off it or replace an argument.
    const std::vector<Value>& args;
    std::vector<Value>& editArgs;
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
    const char* summary = nullptr;  // what it does, for the function list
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
extern const FunctionTable kElementaryFunctions;  // elementary.cpp
extern const FunctionTable kSpecialFunctions;     // special.cpp
extern const FunctionTable kNumberFunctions;      // numbers.cpp
extern const FunctionTable kStatisticsFunctions;  // statistics.cpp
extern const FunctionTable kMovingFunctions;      // moving.cpp
extern const FunctionTable kSetFunctions;        // sets.cpp
extern const FunctionTable kArrayFunctions;      // arrays.cpp
extern const FunctionTable kArrayApplyFunctions; // arrays_apply.cpp
extern const FunctionTable kStringFunctions;     // strings.cpp
extern const FunctionTable kStringNumberFunctions;  // strings_numbers.cpp
extern const FunctionTable kRegexFunctions;      // regex.cpp
extern const FunctionTable kValueListFunctions;  // value_lists.cpp
extern const FunctionTable kFourierFunctions;    // fourier.cpp
extern const FunctionTable kPolynomialFunctions; // polynomials.cpp
extern const FunctionTable kSignalFunctions;     // signals.cpp
extern const FunctionTable kInterpolationFunctions;  // interpolation.cpp
extern const FunctionTable kGridFunctions;       // grids.cpp
extern const FunctionTable kMatrixShapeFunctions;     // matrix_shape.cpp
extern const FunctionTable kDecompositionFunctions;   // decompositions.cpp
extern const FunctionTable kMatrixFunctions;          // matrix_functions.cpp
extern const FunctionTable kPolynomialFitFunctions;   // linear_algebra.cpp

// Every family table, in the order names are looked up.
std::vector<const FunctionTable*> libraryFamilies();
// The function of this name, or null.
const FunctionEntry* findFunction(const std::string& name);
// Checks the counts of arguments and outputs against f's, then runs it.
void callFunction(const FunctionEntry& f, FunctionCall& call);

}  // namespace hxshell
