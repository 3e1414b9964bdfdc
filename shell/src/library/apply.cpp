// The functions of one family, calling functions: feval, cellfun and
// arrayfun, each through the running program (Runtime::callFunction), so
// that a handle, an anonymous function or a function's name all work, and
// whatever they raise goes through unchanged.
#include <cctype>
#include <cmath>
#include <cstring>
#include <utility>

#include "library/builders.h"
#include "library/functions.h"
#include "values/classes.h"
#include "values/handle.h"
#include "values/operations.h"
#include "values/structs.h"

namespace hxshell {

namespace {

const Array& functionOf(FunctionCall& c) {
    const Array& f = *std::as_const(c.args[0].array);
    const bool name = f.storedClassId() == hxCHAR_CLASS && f.dims().size() == 2 && f.dims()[0] == 1 &&
                      f.numberOfElements() != 0;
    if (!isHandle(f) && !name)
        refuse(c.argPos[0], c.name + "(...) needs a function handle or a function's name first, not " +
                                excerpt(f.className()));
    return f;
}

void callFeval(FunctionCall& c) {
    const Array& f = functionOf(c);
    std::vector<Value> args;
    for (std::size_t k = 1; k < c.args.size(); ++k) args.push_back(std::move(c.args[k]));
    c.out = c.runtime.callFunction(f, std::move(args), c.nargout, c.pos);
}

// A name as the host matches an option: any case, and any start of it.
bool namesOption(const Array& a, const char* option) {
    if (a.storedClassId() != hxCHAR_CLASS || a.dims().size() != 2 || a.dims()[0] != 1) return false;
    const std::size_t n = a.numberOfElements();
    if (n == 0 || n > std::strlen(option)) return false;
    const char* text = const_cast<Array&>(a).real<char>();
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(option[i])))
            return false;
    return true;
}

// Reads the trailing 'UniformOutput', TF pairs; gives how many arguments
// are the function and its arrays.
std::size_t readOptions(FunctionCall& c, bool& uniform) {
    std::size_t end = c.args.size();
    while (end >= 4) {
        const Array& name = *std::as_const(c.args[end - 2].array);
        if (namesOption(name, "ErrorHandler"))
            refuse(c.argPos[end - 2], c.name + "(..., 'ErrorHandler', H) is not supported in hxhost; catch errors "
                                               "with try and catch instead");
        if (!namesOption(name, "UniformOutput")) break;
        const Array& value = *std::as_const(c.args[end - 1].array);
        if (!isPlainArray(value) || value.storedClassId() == hxCHAR_CLASS || value.numberOfElements() != 1 ||
            value.isComplex())
            refuse(c.argPos[end - 1], c.name + "(..., 'UniformOutput', TF) needs TF to be true or false");
        const double x = toDoubles(value, false)[0];
        if (std::isnan(x)) refuse(c.argPos[end - 1], "NaN's cannot be converted to logicals");
        uniform = x != 0;
        end -= 2;
    }
    return end;
}

// The arrays that the function is applied over, element by element: all of one size.
void checkArrays(FunctionCall& c, std::size_t end, bool cells) {
    for (std::size_t k = 1; k < end; ++k) {
        const Array& a = *std::as_const(c.args[k].array);
        if (cells && a.storedClassId() != hxCELL_CLASS) {
            if (a.storedClassId() == hxCHAR_CLASS)
                refuse(c.argPos[k], "'" + excerpt(std::string(const_cast<Array&>(a).real<char>(), a.numberOfElements())) +
                                        "' is not an option of cellfun(...), and its arrays must be cells");
            refuse(c.argPos[k], "cellfun(...) takes cell arrays after the function, not " + excerpt(a.className()));
        }
        const Dims d = isHandle(a) ? Dims{1, 1} : a.dims();
        const Dims first = isHandle(*std::as_const(c.args[1].array)) ? Dims{1, 1} : std::as_const(c.args[1].array)->dims();
        if (d != first)
            refuse(c.argPos[k], c.name + "(...) needs its arrays to be of one size, not " + dimsText(first) + " and " +
                                    dimsText(d));
    }
}

// Element i of an array as the function receives it: a cell's entry for
// cellfun, else the element alone (a 1-by-1 of its class).
Value elementFor(FunctionCall& c, std::size_t k, std::size_t i, bool cells) {
    const Array& a = *std::as_const(c.args[k].array);
    if (cells) {
        const Array* e = a.cellEntry(i);
        if (e != nullptr) return copyOf(*e, c.pos, c.budget);
        c.budget.reserve(0, c.pos, "the empty entry");
        return valueOf(newNumeric(hxDOUBLE_CLASS, Dims{0, 0}, false, c.pos));
    }
    if (isHandle(a)) return copyOf(a, c.pos, c.budget);
    std::vector<Value> subs;
    subs.push_back(valueOf(standin::scalar(static_cast<double>(i + 1))));
    return indexArray(a, subs, {c.argPos[k]}, c.argPos[k], c.budget);
}

std::string elementText(std::size_t i, std::size_t j, std::size_t outputs) {
    return "element " + std::to_string(i + 1) + (outputs > 1 ? " (output " + std::to_string(j + 1) + ")" : "");
}

// Puts result r of element i into a uniform output: scalars of one class,
// as the host asks; the array is made at the first, complex once any is.
void placeUniform(FunctionCall& c, ArrayPtr& out, const Value& r, std::size_t i, std::size_t j, std::size_t outputs,
                  const Dims& dims, std::size_t n) {
    const Array& a = *std::as_const(r.array);
    const std::string where = elementText(i, j, outputs);
    const std::string hint = "; give 'UniformOutput', false for a cell of them";
    if (!isPlainArray(a) || a.numberOfElements() != 1)
        refuse(c.pos, c.name + "(...) with uniform output needs a numeric, logical or char scalar from each element, "
                               "and " + where + " gave a " + dimsText(a.dims()) + " " + excerpt(a.className()) + hint);
    const hxClassID cls = a.storedClassId();
    if (!out) {
        c.budget.reserve(n, c.pos, c.name + "(...)");
        out = cls == hxLOGICAL_CLASS ? newLogical(dims, c.pos)
              : cls == hxCHAR_CLASS  ? newChars(dims, std::string(n, ' '), c.pos)
                                     : newNumeric(cls, dims, a.isComplex(), c.pos);
    } else if (out->storedClassId() != cls) {
        refuse(c.pos, c.name + "(...) with uniform output needs one class from every element, and " + where +
                          " gave " + a.className() + " after " + out->className() + hint);
    }
    if (a.isComplex() && !out->isComplex()) {
        c.budget.reserve(n, c.pos, c.name + "(...)");
        ArrayPtr wider = newNumeric(cls, dims, true, c.pos);
        if (n != 0) std::memcpy(wider->realData(), out->realData(), n * out->elementSize());
        out = std::move(wider);
    }
    copyElement(r, 0, *out, i);
}

// cellfun and arrayfun: the function over every element, in storage order.
void callOverElements(FunctionCall& c) {
    const bool cells = c.name != "arrayfun";
    const Array& f = functionOf(c);
    bool uniform = true;
    const std::size_t end = readOptions(c, uniform);
    checkArrays(c, end, cells);
    const Array& shape = *std::as_const(c.args[1].array);
    const Dims dims = isHandle(shape) ? Dims{1, 1} : shape.dims();
    const std::size_t n = checkedCount(dims, c.pos);
    const std::size_t outputs = c.nargout == 0 ? 1 : c.nargout;
    std::vector<ArrayPtr> out(outputs);
    if (!uniform)
        for (ArrayPtr& o : out) {
            c.budget.reserve(n, c.pos, c.name + "(...)");
            o = newCell(dims, c.pos);
        }
    bool gaveNothing = false;  // a function of no outputs, called with none asked
    for (std::size_t i = 0; i < n; ++i) {
        std::vector<Value> args;
        for (std::size_t k = 1; k < end; ++k) args.push_back(elementFor(c, k, i, cells));
        std::vector<Value> results = c.runtime.callFunction(f, std::move(args), c.nargout, c.pos);
        const bool none = results.empty() && c.nargout == 0;
        if (i == 0) gaveNothing = none;
        if (none != gaveNothing)
            refuse(c.pos, c.name + "(...) needs a value from every element or from none, and " + elementText(i, 0, 1) +
                              (none ? " gave none" : " gave one"));
        if (none) continue;
        if (results.size() < outputs)
            refuse(c.pos, c.name + "(...) needs " + std::to_string(outputs) + " values from every element, and " +
                              elementText(i, 0, 1) + " gave " + std::to_string(results.size()));
        for (std::size_t j = 0; j < outputs; ++j) {
            if (uniform)
                placeUniform(c, out[j], results[j], i, j, outputs, dims, n);
            else
                out[j]->setCell(i, std::move(results[j].array));
        }
    }
    if (gaveNothing) return;
    for (ArrayPtr& o : out) {
        if (!o) {
            // No element gave a class, so the empty result is double.
            c.budget.reserve(0, c.pos, c.name + "(...)");
            o = newNumeric(hxDOUBLE_CLASS, dims, false, c.pos);
        }
        c.out.push_back(valueOf(std::move(o)));
    }
}

// structfun(F, S): F over the fields of a 1-by-1 struct, in order, as
// cellfun over a column of them; with 'UniformOutput', false, a struct of
// the same fields holding the results.
void callStructfun(FunctionCall& c) {
    const Array& s = *c.args[1].array;
    if (s.storedClassId() != hxSTRUCT_CLASS || s.numberOfElements() != 1)
        refuse(c.argPos[1], "structfun(F, S) takes a 1-by-1 struct, not a " + dimsText(s.dims()) + " " +
                                excerpt(s.className()));
    bool uniform = true;
    if (readOptions(c, uniform) != 2) refuse(c.pos, "structfun(F, S, ...) takes one struct, then options");
    const std::vector<std::string> names = fieldNamesOf(s);
    c.budget.reserve(names.size(), c.pos, "structfun(...)");
    ArrayPtr fields = newCell(Dims{names.size(), 1}, c.pos);
    for (std::size_t f = 0; f < names.size(); ++f) {
        const Array* e = s.fieldEntry(0, f);
        if (e != nullptr) fields->setCell(f, copyOf(*e, c.pos, c.budget).array);
    }
    c.editArgs[1] = valueOf(std::move(fields));
    callOverElements(c);
    if (uniform) return;
    for (Value& o : c.out) {
        c.budget.reserve(1, c.pos, "structfun(...)");
        ArrayPtr st = newStruct(Dims{1, 1}, names, c.pos);
        for (std::size_t f = 0; f < names.size(); ++f) st->setField(0, f, o.array->takeCell(f));
        o = valueOf(std::move(st));
    }
}

const FunctionEntry kApply[] = {
    {"feval",    1, kAnyCount, kAnyCount, "a function, then its arguments",          callFeval},
    {"cellfun",  2, kAnyCount, kAnyCount, "a function, then cell arrays and options", callOverElements},
    {"arrayfun", 2, kAnyCount, kAnyCount, "a function, then arrays and options",      callOverElements},
    {"structfun", 2, 4,        kAnyCount, "a function, a struct and options",          callStructfun},
};

}  // namespace

const FunctionTable kApplyFunctions{kApply, sizeof kApply / sizeof kApply[0]};

}  // namespace hxshell
