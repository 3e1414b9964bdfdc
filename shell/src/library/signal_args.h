// What the signal, polynomial and interpolation functions share: an
// argument read as double (single, logical and char too; integers refused,
// as these functions compute in floating point), and results of double or
// single, real or complex, counted against the budget before they are made.
#pragma once

#include <complex>
#include <cstddef>
#include <string>
#include <vector>

#include "library/functions.h"

namespace hxshell {

struct Numbers {
    Dims dims;
    std::vector<double> re, im;  // im empty when real
    bool single = false;
    std::size_t size() const { return re.size(); }
    bool complex() const { return !im.empty(); }
    bool isVector() const { return dims.size() == 2 && (dims[0] == 1 || dims[1] == 1); }
    std::complex<double> at(std::size_t i) const { return {re[i], im.empty() ? 0.0 : im[i]}; }
};

// args[k] as numbers, or refused naming what the function takes.
Numbers numbersOf(FunctionCall& call, std::size_t k);
// args[k] as a real scalar; as a count, a whole number from 0 to --max-elements.
double realScalarOf(FunctionCall& call, std::size_t k, const std::string& what);
std::size_t countOf(FunctionCall& call, std::size_t k, const std::string& what);
// args[k] is [] (or another empty numeric array), which stands for a default.
bool isEmptyArgument(const FunctionCall& call, std::size_t k);

// Refuses a call of more than about a second's steps (multiply-adds), as
// --timeout cannot stop a call; what words the work ("polyval(P, X) of 5
// coefficients at 9 points").
void requireFewSteps(FunctionCall& call, double steps, const std::string& what);

// Counts a result of these dims against both limits; its element count.
std::size_t reserveResult(FunctionCall& call, const Dims& dims);
// A result made from computed blocks, already reserved; im null or empty
// for a real result, kept complex when forceComplex.
Value resultOf(FunctionCall& call, const Dims& dims, bool single, const std::vector<double>& re,
               const std::vector<double>* im, bool forceComplex = false);

}  // namespace hxshell
