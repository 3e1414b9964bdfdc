// The functions of one family, grids and spaced points: meshgrid and
// ndgrid (each output keeps its vector's class), logspace, and colon as
// the a:b and a:s:b it names.
#include <cmath>

#include "library/builders.h"
#include "library/signal_args.h"
#include "values/classes.h"
#include "values/operations.h"

namespace hxshell {

namespace {

// Checks argument k before its elements are read and hands back a reference into call.args, so no
// copy is made. A refusal points at that argument rather than at the function's name.
const Array& gridVectorOf(FunctionCall& call, std::size_t k) {
    const Array& a = *call.args[k].array;
    requireShapeable(a, call.argPos[k], call.name);
    if (a.storedClassId() == hxCELL_CLASS) refuse(call.argPos[k], call.name + "(...) takes numeric vectors, not cells");
    return a;
}

// An array of dims whose element at subscripts s is v(s[along]).
Value spread(FunctionCall& call, const Array& v, const Dims& dims, std::size_t along) {
    const std::size_t n = reserveResult(call, dims);
    ArrayPtr out = sameKind(v, dims, call.pos);
    std::size_t stride = 1;
    // The stride is the number of consecutive elements that share one subscript along the chosen
    // dimension.
    for (std::size_t d = 0; d < along; ++d) stride *= dims[d];
    // When dims has no entry for this dimension its length counts as 1, so v's first element is
    // used throughout.
    const std::size_t length = along < dims.size() ? dims[along] : 1;
    // Elements lie column by column. For dims 2-by-3, along 1 has stride 2 and reads v at 0, 0, 1,
    // 1, 2, 2, while along 0 has stride 1 and reads 0, 1, 0, 1, 0, 1.
    for (std::size_t i = 0; i < n; ++i) moveElement(v, i / stride % length, *out, i);
    return valueOf(std::move(out));
}

// [X, Y, Z] = meshgrid(x, y, z): X varies along the rows' direction (columns), Y down.
void fnMeshgrid(FunctionCall& call) {
    const std::size_t given = call.args.size();
    if (given == 2 && call.nargout == 3) refuse(call.pos, "meshgrid(x, y) gives two outputs; give z for a third");
    // A single vector serves all the axes, so it makes a three-dimensional grid only when three
    // outputs are asked for. Three vectors do so even if fewer outputs are taken.
    const bool three = given == 3 || (given == 1 && call.nargout == 3);
    const Array& x = gridVectorOf(call, 0);
    const Array& y = given >= 2 ? gridVectorOf(call, 1) : x;
    const Array& z = given == 3 ? gridVectorOf(call, 2) : x;
    // y comes first because it runs down the rows: 3 values of x and 2 of y give 2-by-3 outputs.
    // That is why x is spread along dimension 1 and y along 0.
    Dims dims{y.numberOfElements(), x.numberOfElements()};
    if (three) dims.push_back(z.numberOfElements());
    dims = normalDims(dims);
    // The first output is given even when nargout is 0, so that a bare statement has a value to
    // show.
    call.out.push_back(spread(call, x, dims, 1));
    if (call.nargout >= 2) call.out.push_back(spread(call, y, dims, 0));
    if (call.nargout >= 3) call.out.push_back(spread(call, z, dims, 2));
}

// [X1, ..., Xn] = ndgrid(x1, ..., xn): Xk varies along dimension k.
void fnNdgrid(FunctionCall& call) {
    const std::size_t outputs = std::max<std::size_t>(call.nargout, 1);
    const std::size_t given = call.args.size();
    // One vector alone is exempt, since it is reused for each output.
    if (given > 1 && outputs > given)
        refuse(call.pos, "ndgrid(...) gives one output for each of its " + std::to_string(given) + " vectors, not " +
                             std::to_string(outputs));
    // With one vector the number of outputs sets the number of dimensions: for 3 points, two
    // outputs are 3-by-3 and one is 3-by-1. With several vectors each one shapes the grid, even
    // those whose output is not taken.
    const std::size_t vectors = given == 1 ? outputs : given;
    Dims dims;
    for (std::size_t k = 0; k < vectors; ++k) dims.push_back(gridVectorOf(call, given == 1 ? 0 : k).numberOfElements());
    if (dims.size() == 1) dims.push_back(1);
    dims = normalDims(dims);
    for (std::size_t k = 0; k < outputs; ++k) call.out.push_back(spread(call, *call.args[given == 1 ? 0 : k].array, dims, k));
}

// logspace(a, b, n): n points from 10^a to 10^b (to pi when b is pi), 50 by default.
void fnLogspace(FunctionCall& call) {
    const double a = realScalarOf(call, 0, "logspace(...)'s start");
    double b = realScalarOf(call, 1, "logspace(...)'s end");
    double count = 50;
    if (call.args.size() == 3) {
        count = std::floor(realScalarOf(call, 2, "logspace(...)'s count"));
        if (std::isnan(count)) refuse(call.argPos[2], "logspace(...)'s count must be a number, not NaN");
    }
    // Counts below one, negative ones included, give a 1-by-0 result.
    if (count < 1) count = 0;
    // Compared as a double, before the cast below: an infinite or huge count does not fit
    // std::size_t, and converting it would be undefined.
    if (count > static_cast<double>(call.budget.maxElements()))
        refuse(call.pos, "logspace(...) would hold " + numberText(count) + " elements, more than --max-elements (" +
                             std::to_string(call.budget.maxElements()) + ")");
    if (b == M_PI) b = std::log10(M_PI);
    const auto n = static_cast<std::size_t>(count);
    const Dims dims{1, n};
    reserveResult(call, dims);
    std::vector<double> y(n);
    for (std::size_t k = 0; k < n; ++k) {
        // The last exponent is b itself, free of rounding, and a single point sits at b, which
        // also avoids dividing by n - 1 = 0. For a = 0, b = 2, n = 3 the exponents 0, 1, 2 give 1,
        // 10, 100.
        const double e = n == 1 ? b : k + 1 == n ? b : a + (b - a) * static_cast<double>(k) / static_cast<double>(n - 1);
        y[k] = std::pow(10.0, e);
    }
    bool single = false;
    // Only the two exponents decide the class; a single count does not make the result single.
    for (std::size_t k = 0; k < call.args.size() && k < 2; ++k)
        single = single || call.args[k].array->storedClassId() == hxSINGLE_CLASS;
    call.out.push_back(resultOf(call, dims, single, y, nullptr));
}

void fnColon(FunctionCall& call) { call.out.push_back(rangeOf(call.args, call.pos, call.budget)); }

// callFunction enforces these counts first, which is why the functions above read their required
// arguments without checking that they exist.
const FunctionEntry kGrids[] = {
    {"meshgrid", 1, 3,         3,         "one, two or three vectors", fnMeshgrid, "grids of two or three coordinates, x across"},
    {"ndgrid",   1, kAnyCount, kAnyCount, "one or more vectors",       fnNdgrid,   "grids of N coordinates, the first down"},
    {"logspace", 2, 3,         1,         "two exponents and a count", fnLogspace, "points spaced evenly in logarithm"},
    {"colon",    2, 3,         1,         "a start, a step and an end", fnColon,   "the range a:b or a:s:b"},
};

}  // namespace

const FunctionTable kGridFunctions{kGrids, sizeof kGrids / sizeof kGrids[0]};

}  // namespace hxshell
