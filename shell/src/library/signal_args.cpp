// Reading the floating-point functions' arguments and making their results.
#include "library/signal_args.h"

#include <cmath>
#include <type_traits>

#include "library/reductions.h"
#include "values/classes.h"

namespace hxshell {

Numbers numbersOf(FunctionCall& call, std::size_t k) {
    const Array& a = plainArgument(call, k);
    if (isIntegerClass(a.storedClassId()))
        refuse(call.argPos[k], call.name + "(...) takes double or single values, not " +
                                   classNameOf(a.storedClassId()) + "; convert with double(...) first");
    Numbers n;
    n.dims = a.dims();
    n.single = a.storedClassId() == hxSINGLE_CLASS;
    n.re = toDoubles(a, false);
    if (a.isComplex()) n.im = toDoubles(a, true);
    return n;
}

double realScalarOf(FunctionCall& call, std::size_t k, const std::string& what) {
    const Numbers n = numbersOf(call, k);
    if (n.size() != 1 || n.complex()) refuse(call.argPos[k], what + " must be a real scalar");
    return n.re[0];
}

std::size_t countOf(FunctionCall& call, std::size_t k, const std::string& what) {
    const double x = realScalarOf(call, k, what);
    if (!(x >= 0) || std::floor(x) != x || x > static_cast<double>(call.budget.maxElements()))
        refuse(call.argPos[k], what + " must be a whole number from 0 to --max-elements (" +
                                   std::to_string(call.budget.maxElements()) + "), not " + numberText(x));
    return static_cast<std::size_t>(x);
}

bool isEmptyArgument(const FunctionCall& call, std::size_t k) {
    return k < call.args.size() && isPlainArray(*call.args[k].array) && call.args[k].array->numberOfElements() == 0 &&
           call.args[k].array->storedClassId() != hxCHAR_CLASS;
}

void requireFewSteps(FunctionCall& call, double steps, const std::string& what) {
    if (steps > 0x1p30) refuse(call.pos, what + " is more work than hxhost does in one call");
}

std::size_t reserveResult(FunctionCall& call, const Dims& dims) {
    const std::size_t n = checkedCount(dims, call.pos);
    call.budget.reserve(n, call.pos, call.name + "(...)");
    return n;
}

Value resultOf(FunctionCall& call, const Dims& dims, bool single, const std::vector<double>& re,
               const std::vector<double>* im, bool forceComplex) {
    bool complex = forceComplex && !re.empty();
    if (im != nullptr)
        for (std::size_t i = 0; i < im->size() && !complex; ++i) complex = (*im)[i] != 0;
    Value v = valueOf(newNumeric(single ? hxSINGLE_CLASS : hxDOUBLE_CLASS, dims, complex, call.pos));
    std::vector<double> zeros;
    const std::vector<double>* imag = im;
    if (complex && (imag == nullptr || imag->empty())) {
        zeros.assign(re.size(), 0.0);
        imag = &zeros;
    }
    auto store = [&](auto* out, const std::vector<double>& from) {
        using T = std::remove_pointer_t<decltype(out)>;
        for (std::size_t i = 0; i < from.size(); ++i) out[i] = static_cast<T>(from[i]);
    };
    if (single) {
        store(v.array->real<float>(), re);
        if (complex) store(v.array->imag<float>(), *imag);
    } else {
        store(v.array->real<double>(), re);
        if (complex) store(v.array->imag<double>(), *imag);
    }
    return v;
}

}  // namespace hxshell
