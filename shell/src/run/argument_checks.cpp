// The checks functions begin with: narginchk and nargoutchk, which raise
// the host's errors (in hxhost's namespace) when the calling function's
// count is outside the range.
#include "run/argument_checks.h"

#include <cmath>

#include "library/builders.h"
#include "library/format.h"
#include "run/machine.h"
#include "run/runtime_functions.h"
#include "values/classes.h"

namespace hxshell {

namespace {

// An unchecked downcast: it holds only while these functions are called with a Machine as their
// runtime.
Machine& machineOf(FunctionCall& c) { return static_cast<Machine&>(c.runtime); }

// A bound of narginchk: a whole number, at least 0; Inf only for the upper.
double boundOf(FunctionCall& c, std::size_t k, bool upper) {
    const Array& a = *c.args[k].array;
    if (!isPlainArray(a) || a.numberOfElements() != 1 || a.isComplex())
        refuse(c.argPos[k], c.name + "(...) takes real scalar bounds, not a " + dimsText(a.dims()) + " " + a.className());
    const double x = toDoubles(a, false)[0];
    // NaN fails x >= 0. Inf equals its own floor, so it needs the finite test, which only the
    // upper bound may skip.
    const bool whole = x >= 0 && std::floor(x) == x && (std::isfinite(x) || upper);
    if (!whole) refuse(c.argPos[k], c.name + "(...) takes bounds that are whole numbers, at least 0, not " + numberText(x));
    return x;
}

void countCheck(FunctionCall& c, bool inputs) {
    Machine& m = machineOf(c);
    // The counts compared are those of the function that is running, taken from its frame, not
    // those of the narginchk call itself.
    const Frame& f = m.frame();
    if (!f.isFunction) refuse(c.pos, c.name + "(...) holds only inside a function");
    const double lo = boundOf(c, 0, false);
    const double hi = boundOf(c, 1, true);
    if (lo > hi) refuse(c.argPos[0], c.name + "(...) takes a lower bound no greater than the upper");
    const double n = static_cast<double>(inputs ? f.nargin : f.nargout);
    const char* what = inputs ? "Input" : "Output";
    const char* words = inputs ? "input" : "output";
    // Both ends are included. With narginchk(1, 2), one or two arguments return silently, none
    // raises notEnoughInputs and three raise tooManyInputs.
    if (n >= lo && n <= hi) return;
    const bool few = n < lo;
    // The identifier carries the check's own name, as in hxhost:narginchk:notEnoughInputs, and the
    // machine's stack is taken at the moment of the throw.
    throw RunError{std::string("hxhost:") + c.name + ":" + (few ? "notEnough" : "tooMany") + what + "s",
                   std::string(few ? "Not enough " : "Too many ") + words + " arguments.", m.stack(), false};
}

void callNarginchk(FunctionCall& c) { countCheck(c, true); }
void callNargoutchk(FunctionCall& c) { countCheck(c, false); }

const FunctionEntry kChecks[] = {
    {"narginchk",  2, 2, 0, "a lower and an upper bound", callNarginchk},
    {"nargoutchk", 2, 2, 0, "a lower and an upper bound", callNargoutchk},
};

}  // namespace

const FunctionTable kArgumentCheckFunctions = {kChecks, sizeof kChecks / sizeof kChecks[0]};

}  // namespace hxshell
