// The functions of one family, limits: intmax, intmin, realmax, realmin,
// flintmax. Each gives a scalar of the class it is asked about (int32 or
// double when none is named).
#include <cfloat>
#include <limits>

#include "library/builders.h"
#include "library/functions.h"
#include "values/classes.h"

namespace hxshell {

namespace {

// The class named by the one optional argument, refused unless allowed.
hxClassID classAsked(FunctionCall& c, hxClassID fallback, bool (*allowed)(hxClassID), const char* kinds) {
    if (c.args.empty()) return fallback;
    const std::string name = textOf(c.args[0], c.argPos[0], c.name + "(CLASS)'s CLASS");
    const hxClassID cls = classNamed(name);
    if (cls == hxUNKNOWN_CLASS || !allowed(cls))
        refuse(c.argPos[0], c.name + "(...) takes the name of " + kinds + ", not '" + excerpt(name) + "'");
    return cls;
}

// intmax and intmin, stored in their own type so that the 64-bit limits are exact.
void callIntegerLimit(FunctionCall& c) {
    const hxClassID cls = classAsked(c, hxINT32_CLASS, isIntegerClass, "an integer class");
    const bool highest = c.name == "intmax";
    c.budget.reserve(1, c.pos, c.name + "(...)");
    Value v = valueOf(newNumeric(cls, Dims{1, 1}, false, c.pos));
    withElementType(cls, [&](auto tag) {
        using T = decltype(tag);
        v.array->real<T>()[0] = highest ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
    });
    c.out.push_back(std::move(v));
}

// realmax, realmin (the smallest normal number) and flintmax (the largest
// whole number below which every whole number is exact).
void callFloatLimit(FunctionCall& c) {
    const hxClassID cls = classAsked(c, hxDOUBLE_CLASS, isFloatClass, "a floating-point class");
    const bool single = cls == hxSINGLE_CLASS;
    double x;
    if (c.name == "realmax")
        x = single ? FLT_MAX : DBL_MAX;
    else if (c.name == "realmin")
        x = single ? FLT_MIN : DBL_MIN;
    else
        x = single ? 0x1p24 : 0x1p53;
    c.budget.reserve(1, c.pos, c.name + "(...)");
    Value v = valueOf(newNumeric(cls, Dims{1, 1}, false, c.pos));
    storeElement(*v.array, 0, false, x);
    c.out.push_back(std::move(v));
}

const FunctionEntry kLimits[] = {
    {"intmax",   0, 1, 1, "no arguments or a class name", callIntegerLimit},
    {"intmin",   0, 1, 1, "no arguments or a class name", callIntegerLimit},
    {"realmax",  0, 1, 1, "no arguments or a class name", callFloatLimit},
    {"realmin",  0, 1, 1, "no arguments or a class name", callFloatLimit},
    {"flintmax", 0, 1, 1, "no arguments or a class name", callFloatLimit},
};

}  // namespace

const FunctionTable kLimitFunctions{kLimits, sizeof kLimits / sizeof kLimits[0]};

}  // namespace hxshell
