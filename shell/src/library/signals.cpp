// The functions of one family, signals and calculus on samples: filter
// (a rational transfer function, with initial and final conditions),
// trapz and cumtrapz (the trapezoid rule) and gradient (central
// differences, one-sided at the ends), each along a dimension.
#include <cmath>

#include "library/fourier.h"
#include "library/signal_args.h"
#include "library/reductions.h"
#include "values/classes.h"

namespace hxshell {

namespace {

// Turns one coefficient argument into complex values, real ones getting a zero imaginary part
// through Numbers::at. Refusing an empty vector here is what lets fnFilter read a[0] and subtract
// 1 from the longer length without checking either again.
std::vector<Complex> coefficientsOf(FunctionCall& call, std::size_t k, const char* what) {
    const Numbers n = numbersOf(call, k);
    if (!n.isVector() || n.size() == 0)
        refuse(call.argPos[k], call.name + "(...)'s " + what + " must be a nonempty vector");
    std::vector<Complex> c;
    for (std::size_t i = 0; i < n.size(); ++i) c.push_back(n.at(i));
    return c;
}

// The results of a line walk: values of dims, complex when any part is.
struct Lines {
    Dims dims;
    std::vector<double> re, im;
    void set(std::size_t i, Complex z) {
        re[i] = z.real();
        im[i] = z.imag();
    }
};

// The result is counted by reserveResult before the vectors are allocated, so a result past the
// limits is refused first. Both parts start at zero, and fnGradient relies on that for dimensions
// of length 1, which it never writes.
Lines linesOf(FunctionCall& call, const Dims& dims) {
    const std::size_t n = reserveResult(call, dims);
    return {dims, std::vector<double>(n), std::vector<double>(n)};
}

// [Y, ZF] = filter(B, A, X, ZI, DIM), transposed direct form II, normalised by A(1).
void fnFilter(FunctionCall& call) {
    std::vector<Complex> b = coefficientsOf(call, 0, "numerator B");
    std::vector<Complex> a = coefficientsOf(call, 1, "denominator A");
    if (a[0] == Complex()) refuse(call.argPos[1], "filter(B, A, X)'s first coefficient of A must be nonzero");
    const Numbers x = numbersOf(call, 2);
    const std::size_t order = std::max(a.size(), b.size()) - 1;
    // Padding the shorter vector with zeros lets the recurrence index both up to order. B of 3 and
    // A of 1 coefficients give order 2, with a[1] and a[2] zero.
    b.resize(order + 1);
    a.resize(order + 1);
    // A copy is needed, as the second loop sets a[0] itself to 1 before it divides the rest.
    const Complex a0 = a[0];
    for (Complex& c : b) c /= a0;
    for (Complex& c : a) c /= a0;
    const std::size_t dim = call.args.size() == 5 ? dimArgument(call, 4) : defaultDim(x.dims);
    const Along along = alongOf(x.dims, dim);
    // Each line keeps its order's state, even a line of no values.
    requireFewSteps(call, static_cast<double>(order + 1) * std::max(static_cast<double>(x.size()),
                                                                    static_cast<double>(along.runs())),
                    "filter(B, A, X) of order " + std::to_string(order) + " over " + std::to_string(x.size()) +
                        " values");
    // The initial and the final state each take order values per line, hence the factor of two.
    // They are counted before the vector below is made.
    call.budget.spend(2 * order * along.runs(), call.pos);
    std::vector<Complex> initial(order * along.runs());
    bool single = x.single, complex = x.complex();
    // An empty ZI stands for zeros, so a call can pass [] there and still give a dimension in
    // fifth place.
    if (call.args.size() >= 4 && !isEmptyArgument(call, 3)) {
        const Numbers zi = numbersOf(call, 3);
        if (zi.size() != initial.size())
            refuse(call.argPos[3], "filter(B, A, X, ZI)'s ZI must hold " + std::to_string(initial.size()) +
                                       " values (the filter's order, " + std::to_string(order) +
                                       ", for each line of X), not " + std::to_string(zi.size()));
        for (std::size_t i = 0; i < zi.size(); ++i) initial[i] = zi.at(i);
        single = single || zi.single;
        complex = complex || zi.complex();
    }
    // The coefficients are tested after the division, so B = i with A = i becomes a real gain of 1
    // and does not make the result complex.
    for (const Complex& c : b) complex = complex || c.imag() != 0;
    for (const Complex& c : a) complex = complex || c.imag() != 0;
    Lines y = linesOf(call, x.dims);
    // One column of order values per line, the lines' sizes after it.
    Dims finalDims = x.dims;
    // The filtered dimension is dropped and order put in front: for a 5-by-3 X and order 2, ZF is
    // 2-by-3 down the columns and 2-by-5 along the rows. A dimension past the last has nothing to
    // drop, as every element is then a line of its own.
    if (dim < finalDims.size()) finalDims.erase(finalDims.begin() + static_cast<std::ptrdiff_t>(dim));
    finalDims.insert(finalDims.begin(), order);
    finalDims = normalDims(finalDims);
    Lines zf = linesOf(call, call.nargout >= 2 ? finalDims : Dims{0, 0});
    std::vector<Complex> z(order);
    for (std::size_t run = 0; run < along.runs(); ++run) {
        std::copy(initial.begin() + static_cast<std::ptrdiff_t>(run * order),
                  initial.begin() + static_cast<std::ptrdiff_t>((run + 1) * order), z.begin());
        for (std::size_t k = 0; k < along.length; ++k) {
            const std::size_t i = along.at(run, k);
            const Complex in = x.at(i);
            // The output has to come first, because the state updates below use it. At order 0
            // there is no state and the filter is a plain gain.
            const Complex out = b[0] * in + (order > 0 ? z[0] : Complex());
            // Ascending order matters: z[j] takes the value z[j + 1] had before this sample, which
            // the next step overwrites. The last state has no successor and is set apart below.
            for (std::size_t j = 0; j + 1 < order; ++j) z[j] = b[j + 1] * in + z[j + 1] - a[j + 1] * out;
            if (order > 0) z[order - 1] = b[order] * in - a[order] * out;
            y.set(i, out);
        }
        if (call.nargout >= 2)
            for (std::size_t j = 0; j < order; ++j) zf.set(run * order + j, z[j]);
    }
    call.out.push_back(resultOf(call, y.dims, single, y.re, complex ? &y.im : nullptr));
    if (call.nargout >= 2) call.out.push_back(resultOf(call, zf.dims, single, zf.re, complex ? &zf.im : nullptr));
}

// The sample points along a line of length n: a spacing, or n coordinates.
std::vector<double> pointsOf(FunctionCall& call, std::size_t k, std::size_t n, bool& single) {
    const Numbers p = numbersOf(call, k);
    if (p.complex()) refuse(call.argPos[k], call.name + "(...)'s spacing must be real");
    single = single || p.single;
    std::vector<double> x(n);
    if (p.size() == 1) {
        // A spacing of 0.5 over 3 samples gives 0, 0.5 and 1.
        for (std::size_t i = 0; i < n; ++i) x[i] = p.re[0] * static_cast<double>(i);
        return x;
    }
    if (!p.isVector() || p.size() != n)
        refuse(call.argPos[k], call.name + "(...)'s points must be a scalar spacing or a vector of " +
                                   std::to_string(n) + " values, one per sample");
    return p.re;
}

// trapz(Y), trapz(X, Y), trapz(Y, DIM), trapz(X, Y, DIM); cumtrapz the same, running.
void fnTrapz(FunctionCall& call) {
    const bool running = call.name == "cumtrapz";
    const std::size_t n = call.args.size();
    // With two arguments, a second one of a single element is read as the dimension, anything else
    // as Y with X before it. Three arguments are always X, Y and the dimension.
    const bool secondIsDim = n == 2 && call.args[1].array->numberOfElements() == 1;
    const std::size_t yArg = n == 3 || (n == 2 && !secondIsDim) ? 1 : 0;
    const Numbers y = numbersOf(call, yArg);
    const std::size_t dim = n == 3 ? dimArgument(call, 2) : secondIsDim ? dimArgument(call, 1) : defaultDim(y.dims);
    const Along along = alongOf(y.dims, dim);
    bool single = y.single;
    std::vector<double> x(along.length);
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = static_cast<double>(i);
    if (yArg == 1) x = pointsOf(call, 0, along.length, single);
    Lines out = linesOf(call, running ? y.dims : withLength(y.dims, dim, 1));
    for (std::size_t run = 0; run < along.runs(); ++run) {
        Complex sum = 0.0;
        if (running && along.length > 0) out.set(along.at(run, 0), sum);
        for (std::size_t k = 1; k < along.length; ++k) {
            sum += (x[k] - x[k - 1]) * (y.at(along.at(run, k)) + y.at(along.at(run, k - 1))) / 2.0;
            if (running) out.set(along.at(run, k), sum);
        }
        // The result has length 1 along dim, so it holds one element per line and the line's
        // number is its index.
        if (!running) out.set(run, sum);
    }
    call.out.push_back(resultOf(call, out.dims, single, out.re, &out.im));
}

// [GX, GY, ...] = gradient(F, H...): GX along the rows (dimension 2), GY
// along the columns, then dimensions 3 on; a vector has one, along itself.
void fnGradient(FunctionCall& call) {
    const Numbers f = numbersOf(call, 0);
    std::vector<std::size_t> order;
    if (f.isVector()) {
        // Dimensions count from 0 here, so a row vector runs along 1 and a column along 0. A
        // scalar counts as a row.
        order.push_back(f.dims[0] == 1 ? 1 : 0);
    } else {
        order = {1, 0};
        for (std::size_t d = 2; d < f.dims.size(); ++d) order.push_back(d);
    }
    const std::size_t spacings = call.args.size() - 1;
    if (spacings > 1 && spacings != order.size())
        refuse(call.pos, "gradient(F, ...) takes one spacing, or one for each of its " + std::to_string(order.size()) +
                             " dimensions, not " + std::to_string(spacings));
    if (call.nargout > order.size())
        refuse(call.pos, "gradient(F) of a " + dimsText(f.dims) + " array gives " + std::to_string(order.size()) +
                             (order.size() == 1 ? " output" : " outputs") + ", not " + std::to_string(call.nargout));
    // A call that asks for no output still gets the first one.
    const std::size_t wanted = std::max<std::size_t>(call.nargout, 1);
    for (std::size_t g = 0; g < wanted; ++g) {
        const std::size_t dim = order[g];
        const Along along = alongOf(f.dims, dim);
        bool single = f.single;
        std::vector<double> x(along.length);
        for (std::size_t i = 0; i < x.size(); ++i) x[i] = static_cast<double>(i);
        // One spacing serves every dimension. With several, the one for output g sits at argument
        // 1 + g, after F, in the order of the outputs and not of the dimensions.
        if (spacings > 0) x = pointsOf(call, spacings == 1 ? 1 : 1 + g, along.length, single);
        Lines out = linesOf(call, f.dims);
        const std::size_t n = along.length;
        // A line of one sample has no neighbour to take a difference with. It is skipped and keeps
        // the zeros from linesOf, and n - 2 below cannot wrap around.
        for (std::size_t run = 0; run < along.runs() && n > 1; ++run) {
            auto value = [&](std::size_t k) { return f.at(along.at(run, k)); };
            out.set(along.at(run, 0), (value(1) - value(0)) / (x[1] - x[0]));
            for (std::size_t k = 1; k + 1 < n; ++k)
                out.set(along.at(run, k), (value(k + 1) - value(k - 1)) / (x[k + 1] - x[k - 1]));
            out.set(along.at(run, n - 1), (value(n - 1) - value(n - 2)) / (x[n - 1] - x[n - 2]));
        }
        call.out.push_back(resultOf(call, out.dims, single, out.re, &out.im));
    }
}

// trapz and cumtrapz share fnTrapz, which tells them apart by call.name, so a name changed here
// must change there too. The output limit of gradient is only an upper bound, as fnGradient
// refuses more outputs than F has dimensions.
const FunctionEntry kSignals[] = {
    {"filter",   3, 5, 2, "B, A, X, then ZI and a dimension",      fnFilter,   "rational transfer function filter"},
    {"trapz",    1, 3, 1, "Y, or X and Y, then a dimension",       fnTrapz,    "integral by the trapezoid rule"},
    {"cumtrapz", 1, 3, 1, "Y, or X and Y, then a dimension",       fnTrapz,    "running integral by the trapezoid rule"},
    {"gradient", 1, kAnyCount, 8, "F, then spacings",              fnGradient, "numerical gradient by central differences"},
};

}  // namespace

const FunctionTable kSignalFunctions{kSignals, sizeof kSignals / sizeof kSignals[0]};

}  // namespace hxshell
