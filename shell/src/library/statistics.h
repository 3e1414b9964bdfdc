// What the statistics' files share: the options after the data (a
// dimension, 'all', 'omitnan' or 'includenan', an output class), where a
// statistic runs, and each run's elements gathered in their own type.
#pragma once

#include <cmath>
#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

#include "library/reductions.h"

namespace hxshell {

struct StatOptions {
    bool omitNaN = false;
    bool all = false;
    bool hasDim = false;
    std::size_t dim = 0;
    std::string outtype = "default";  // mean's 'default', 'double' or 'native'
};

// Reads args [first, end) as a dimension and flags; takeOuttype for mean.
StatOptions statOptions(FunctionCall& call, std::size_t first, bool takeOuttype, bool nanDefaultOmit = false);

// Where a statistic of a runs, and the result's size: along the dimension
// asked for or the default one, or every element with 'all'. A 0-by-0
// input without a dimension gives one run of nothing, as mean([]) is NaN.
struct StatShape {
    Along along;
    Dims dims;
};
StatShape statShape(const Array& a, const StatOptions& o);

// The first element of a run and the step between its elements.
inline std::size_t runStart(const Along& along, std::size_t run) { return along.at(run, 0); }

// Run run of a's block (real or imaginary), as T, into out (NaN dropped when omitNaN).
template <class T>
void gatherRun(const Array& a, const Along& along, std::size_t run, bool imaginary, bool omitNaN,
               std::vector<T>& out) {
    Array& m = const_cast<Array&>(a);
    const T* p = static_cast<const T*>(imaginary ? m.imagData() : m.realData());
    out.clear();
    std::size_t i = runStart(along, run);
    for (std::size_t k = 0; k < along.length; ++k, i += along.stride) {
        if constexpr (std::is_floating_point_v<T>) {
            if (omitNaN && std::isnan(p[i])) continue;
        }
        out.push_back(p[i]);
    }
}

// The class of mean, median and std: single stays single, all else double
// (integers too, unless native asks for their own).
hxClassID statClass(const Array& a, bool native, FunctionCall& call);

// The functions of statistics_order.cpp.
void fnMedian(FunctionCall& call);
void fnMode(FunctionCall& call);
void fnQuantile(FunctionCall& call);
void fnBounds(FunctionCall& call);
void fnCumMinMax(FunctionCall& call);
// histogram.cpp
void fnHistcounts(FunctionCall& call);

}  // namespace hxshell
