// What the builders share: reading sizes and class names from their
// arguments, and moving elements of any kind. The table binding each name
// to its builder is in builders.cpp.
#pragma once

#include <cstddef>
#include <string>

#include "values/value.h"

namespace hxshell {

// What a builder is handed: its evaluated arguments and the rest of the
// statement's context.
struct BuilderCall {
    const std::string& name;
    Pos pos;                    // of the name
    std::vector<Value>& args;
    const std::vector<Pos>& argPos;
    Budget& budget;
    Random& random;
};

using BuilderFunction = Value (*)(BuilderCall& call);

struct Builder {
    const char* name;
    std::size_t minArgs;
    std::size_t maxArgs;
    const char* arity;  // how a reason words the argument count
    BuilderFunction build;
};

// The builder of this name, or null.
const Builder* findBuilder(const std::string& name);
// Every builder's name, for Tab at the prompt.
std::vector<std::string> builderNames();
Value callBuilder(const Builder& b, BuilderCall& call);

// A whole, finite, real scalar; negative sizes count as 0, as the host
// takes them.
std::size_t dimensionOf(const Value& v, Pos pos);
// Sizes from args[first] on: none is 1-by-1, one n is n-by-n, one vector
// lists them.
Dims dimensionsOf(BuilderCall& c, std::size_t first);
// When the last argument is a class name ('int8'), removes it and gives the
// class; else fallback. Refuses a name the builder cannot make.
hxClassID trailingClass(BuilderCall& c, hxClassID fallback, bool integers);
// A 1-by-n char argument as a string, or refused naming what it must be.
std::string textOf(const Value& v, Pos pos, const std::string& what);
// A real scalar argument as a double.
double scalarOf(const Value& v, Pos pos, const std::string& what);
// Refuses what reshaping cannot move element by element: sparse arrays,
// structs, objects.
void requireShapeable(const Array& a, Pos pos, const std::string& name);
// An array of a's kind (class, complexity; cell) with these dims, zeros or empty slots.
ArrayPtr sameKind(const Array& a, const Dims& dims, Pos pos);
// Element from of a into element to of out, of the same kind; a cell entry is cloned.
void moveElement(const Array& a, std::size_t from, Array& out, std::size_t to);

// The builders of the other files.
Value buildReshape(BuilderCall& c);
Value buildRepmat(BuilderCall& c);
Value buildCat(BuilderCall& c);
Value buildLinspace(BuilderCall& c);
Value buildMagic(BuilderCall& c);
Value buildEye(BuilderCall& c);
Value buildComplex(BuilderCall& c);
Value buildSparse(BuilderCall& c);
Value buildChar(BuilderCall& c);
Value buildCell(BuilderCall& c);
Value buildStruct(BuilderCall& c);
Value buildObject(BuilderCall& c);

}  // namespace hxshell
