// The statistics as users call them: values from mathematics and small
// hand-worked cases, the host's shapes and classes (dimensions, 'all',
// empties, NaN), exactness for 64-bit integers past 2^53, and refusals.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "library_numeric_support.h"

namespace {

using numeric_test::expectLinesGive;
using numeric_test::expectNear;
using numeric_test::expectRefused;

// Sums are formed outside the input's integer class: two int8 100s total 200, past 127, yet the
// mean is 100. 'native' converts the finished mean, so 1.5 becomes int8 2. Removing each NaN can
// leave nothing to average, and the result is then NaN.
TEST(LibraryStatistics, Moments) {
    // var divides by n - 1 by default and by n with weight 1: [1 2 3 4] has squared deviations
    // summing to 5, hence 5/3 and 1.25. A single value gives 0, not 0/0. Complex deviations count
    // by squared magnitude, so [1i -1i] gives (1 + 1)/1 = 2, a real number.
    expectNear({
        {"mean([1 2; 3 4])",                   "[2 3]",                        "double", 0},
        {"mean([1 2; 3 4], 2)",                "[1.5; 3.5]",                   "double", 0},
        {"mean([1 2; 3 4], 'all')",            "2.5",                          "double", 0},
        {"mean(ones(2, 3, 2), 3)",             "ones(2, 3)",                   "double", 0},
        {"mean(int8([100 100]))",              "100",                          "double", 0},  // no saturation
        {"mean(int8([1 2]), 'native')",        "2",                            "int8",   0},
        {"mean(single([1 2]))",                "1.5",                          "single", 0},
        {"mean(single([1 2]), 'double')",      "1.5",                          "double", 0},
        {"[mean([1 NaN 3]) mean([1 NaN 3], 'omitnan') mean([NaN NaN], 'omitnan')]", "[NaN 2 NaN]", "double", 0},
        {"mean([1+2i 3+4i])",                  "2 + 3i",                       "double", 0},
        {"[mean(true(1, 4)) mean('ab')]",      "[1 97.5]",                     "double", 0},
        {"var([1 2 3 4])",                     "5/3",                          "double", 1e-15},
        {"var([1 2 3 4], 1)",                  "1.25",                         "double", 1e-15},
        {"std([2 4 4 4 5 5 7 9], 1)",          "2",                            "double", 1e-15},
        // Weighted: mu = (1 + 2 + 6)/4, var = (1.5625 + 0.0625 + 2*0.5625)/4.
        {"var([1 2 3], [1 1 2])",              "0.6875",                       "double", 1e-15},
        {"var([1 2; 3 5])",                    "[2 4.5]",                      "double", 1e-15},
        {"var([1 2; 3 5], 0, 2)",              "[0.5; 2]",                     "double", 1e-15},
        {"var([1 2; 3 4], 0, 'all')",          "5/3",                          "double", 1e-15},
        {"[var(5) var([])]",                   "[0 NaN]",                      "double", 0},
        {"std([1 NaN 3], 'omitnan')",          "sqrt(2)",                      "double", 1e-15},
        {"std([1 NaN 3], 0, 2, 'omitnan')",    "sqrt(2)",                      "double", 1e-15},
        {"var(int8([1 3]))",                   "2",                            "double", 0},
        {"std(single([1 3]))",                 "sqrt(2)",                      "single", 1e-7},
        {"var([1i -1i])",                      "2",                            "double", 1e-15},
    });
}

// NaN is treated differently by each function: median returns NaN unless told 'omitnan', quantile
// and mode leave it out, and cummax passes over it once a number has been seen but has to return
// NaN before that. Ties in mode go to the smallest value, so [1 2 2 3 3] gives 2.
TEST(LibraryStatistics, OrderStatistics) {
    // For n = 4 the sorted values sit at 0.125, 0.375, 0.625 and 0.875. A probability of 0.25 is
    // halfway between the first two, giving 1.5; 0.1 and 0.9 lie outside and take the end values 1
    // and 4. 'reverse' accumulates from the end: [3 1 2] gives 2, then 1, then 1, written back in
    // place as [1 1 2].
    expectNear({
        {"[median([3 1 2]) median([3 1 2 4])]", "[2 2.5]",                     "double", 0},
        {"median([1 2; 3 4])",                 "[2 3]",                        "double", 0},
        {"[median([1 NaN 3]) median([1 NaN 3], 'omitnan') median([])]", "[NaN 2 NaN]", "double", 0},
        {"median(int8([1 2]))",                "2",                            "int8",   0},  // halves away from zero
        {"median(int8([-1 -2]))",              "-2",                           "int8",   0},
        {"median(int64([9007199254740993 9007199254740995]))", "9007199254740994", "int64", 0},
        {"[mode([1 2 2 3 3]) mode([NaN NaN 1]) mode([])]", "[2 1 NaN]",        "double", 0},
        {"mode([1 2; 1 3; 2 3])",              "[1 3]",                        "double", 0},
        {"mode(int8([4 4 1]))",                "4",                            "int8",   0},
        // Sorted values at (i - 0.5)/n, linear between, the ends beyond.
        {"quantile([1 2 3 4], [0.1 0.25 0.5 0.9])", "[1 1.5 2.5 4]",           "double", 1e-15},
        {"prctile(1:5, [0 50 100])",           "[1 3 5]",                      "double", 0},
        {"prctile([2 4 1 3], 25)",             "1.5",                          "double", 1e-15},
        {"quantile([1 2 3 4]', [0.25 0.75])",  "[1.5; 3.5]",                   "double", 1e-15},
        {"quantile([1 2; 3 4; 5 6], 0.5)",     "[3 4]",                        "double", 0},
        {"quantile([1 2; 3 4; 5 6], 0.5, 2)",  "[1.5; 3.5; 5.5]",              "double", 0},
        {"quantile([1 NaN 3], 0.5)",           "2",                            "double", 0},
        {"quantile(single([1 2]), 0.5)",       "1.5",                          "single", 0},
        {"cummax([1 3 2 5 4])",                "[1 3 3 5 5]",                  "double", 0},
        {"cummin([3 1 2], 'reverse')",         "[1 1 2]",                      "double", 0},
        {"cummax([NaN 1 NaN 3])",              "[NaN 1 1 3]",                  "double", 0},
        {"cummax([1 2; 3 0], 2)",              "[1 2; 3 3]",                   "double", 0},
        {"cummin(int8([3 1 2]))",              "[3 1 1]",                      "int8",   0},
    });
    // These lines need more than one output, so each builds x itself and is compared to the bit.
    const std::vector<std::string> lines = {
        "[s, l] = bounds([3 1 NaN 5]); x = [s l]",
        "[s, l] = bounds([1 5; 3 2]); x = [s; l]",
        "[s, l] = bounds([1 5; 3 2], 'all'); x = [s l]",
        "[m, f] = mode([4 4 1]); x = [m f]",
        "[s, m] = std([1 2 3 4]); x = m",
    };
    // bounds skips NaN and works by column unless given 'all': [1 5; 3 2] has minima [1 2] over
    // maxima [3 5]. The second output of mode is the count, 2 for the value 4, and that of std is
    // the mean.
    expectLinesGive(lines, {"[1 5]", "[1 2; 3 5]", "[1 5]", "[4 2]", "2.5"});
}

// A window of 3 reaches one element each way; at an end it covers what exists, so movmean(1:5, 3)
// starts with (1 + 2)/2. With 'Endpoints' 0, the results of incomplete windows are replaced by 0:
// movsum(1:4, 3) expects 0 at both ends, where padding the input with zeros would give 3 and 7.
TEST(LibraryStatistics, MovingWindowsAndHistograms) {
    // Bins include their left edge, and the last includes its right one too: 1:10 in three bins
    // with edges 1, 4, 7 and 10 counts 3, 3 and 4. NaN and values beyond the edges are not
    // counted. The range of the -1.7e308 case is 3.4e308, which is Inf as a double, so edges
    // cannot be derived from a plain max - min.
    expectNear({
        {"movmean(1:5, 3)",                    "[1.5 2 3 4 4.5]",              "double", 1e-15},  // shrinking ends
        {"movsum(1:5, [1 0])",                 "[1 3 5 7 9]",                  "double", 0},
        {"movmedian([4 1 3 2], 2)",            "[4 2.5 2 2.5]",                "double", 0},  // even: one more before
        {"movmax([1 3 2 5], 2)",               "[1 3 3 5]",                    "double", 0},
        {"movmin([4 2 3 1], [0 1])",           "[2 2 1 1]",                    "double", 0},
        {"movstd(1:4, 3)",                     "[sqrt(0.5) 1 1 sqrt(0.5)]",    "double", 1e-15},
        {"movstd(1:4, 3, 1)",                  "[0.5 sqrt(2/3) sqrt(2/3) 0.5]", "double", 1e-15},
        {"movsum([1 NaN 3], 3)",               "[NaN NaN NaN]",                "double", 0},
        {"movsum([1 NaN 3], 3, 'omitnan')",    "[1 4 3]",                      "double", 0},
        {"movmean([1 2; 3 4; 5 6], 2)",        "[1 2; 2 3; 4 5]",              "double", 0},
        {"movmean([1 2; 3 4], 2, 2)",          "[1 1.5; 3 3.5]",               "double", 0},
        {"movmean(1:5, 3, 'Endpoints', 'discard')", "[2 3 4]",                 "double", 0},
        {"movsum(1:4, 3, 'Endpoints', 0)",     "[0 6 9 0]",                    "double", 0},
        {"movmax(int8([1 5 2]), 3)",           "[5 5 5]",                      "int8",   0},
        {"histcounts([1 2 2 3 5])",            "[1 2 1 0 1]",                  "double", 0},  // a bin per whole number
        {"histcounts([0 1 2 3 10], [0 2 4 10])", "[2 2 1]",                    "double", 0},  // the last edge counts
        {"histcounts(1:10, 3)",                "[3 3 4]",                      "double", 0},
        {"histcounts([1 NaN 2 7], [0 1.5 3])", "[1 1]",                        "double", 0},
        {"histcounts([])",                     "0",                            "double", 0},
        // Ranges and widths past DBL_MAX still count every value.
        {"histcounts([-1.7e308 1.7e308 0.25])", "[1 2]",                       "double", 0},
        {"histcounts([-1e308 1e308], 2)",      "[1 1]",                        "double", 0},
    });
    // The Scott case puts n before e in one row: [4 1] are counts and [0 1 2] edges. In the bin
    // output 0 means no bin, expected for NaN and for 9, which lies past the last edge 8.
    const std::vector<std::string> lines = {
        "[n, e] = histcounts([1 2 2 3 5]); x = e",
        "[n, e] = histcounts(1:10, 3); x = e",
        // Scott's width: 3.5*0.4416/5^(1/3) = 0.904, made 1; edges on its multiples.
        "[n, e] = histcounts([0.1 0.25 0.33 0.7 1.2]); x = [n e]",
        "[n, e, b] = histcounts([0 5 NaN 9], [0 4 8]); x = b",
    };
    expectLinesGive(lines, {"0.5:5.5", "[1 4 7 10]", "[4 1 0 1 2]", "[1 2 0 0]"});
}

// Empties, rows and columns, and the class of each result.
TEST(LibraryStatistics, Shapes) {
    // By default the first dimension whose size is not 1 is reduced. For 0-by-3 that leaves three
    // means of nothing, each NaN; for 3-by-0 it leaves no columns, so 1-by-0. The 0-by-0 array is
    // a case of its own and gives a single NaN. A dimension past the last has size 1, so mean(5,
    // 3) returns 5.
    expectNear({
        {"mean(zeros(0, 3))",                  "NaN(1, 3)",                    "double", 0},
        {"mean(zeros(3, 0))",                  "zeros(1, 0)",                  "double", 0},
        {"mean([])",                           "NaN",                          "double", 0},
        {"mean(zeros(0, 3), 2)",               "zeros(0, 1)",                  "double", 0},
        {"median(zeros(3, 0))",                "zeros(1, 0)",                  "double", 0},
        {"var(ones(2, 2, 2), 0, 3)",           "zeros(2, 2)",                  "double", 0},
        {"std((1:3)')",                        "1",                            "double", 0},
        {"mean(5, 3)",                         "5",                            "double", 0},
        {"cummax(true(1, 2))",                 "[1 1]",                        "double", 0},
        {"quantile(zeros(0, 1), 0.5)",         "NaN",                          "double", 0},
        {"movsum(zeros(1, 0), 3)",             "zeros(1, 0)",                  "double", 0},
    });
}

// 64-bit integers past 2^53 compared and copied in their own type: a long double key
// holds only 53 bits under valgrind.
TEST(LibraryStatistics, SixtyFourBitOrderIsExact) {
    // The expected values are C++ integers and are compared as such. expectNear reads elements as
    // doubles, where 2^53 + 1 turns into 2^53, so it could not tell a right answer from a wrong
    // one here.
    const struct {
        const char* line;
        // Listed in column order: the pairs from nchoosek are rows (a, b), (a, 1) and (b, 1), so
        // the list reads a, a, b, then b, 1, 1.
        std::vector<std::int64_t> want;
    } cases[] = {
        {"x = max(int64([9007199254740992 9007199254740993]))",        {9007199254740993}},
        {"x = min(int64([9007199254740993 9007199254740992]))",        {9007199254740992}},
        {"x = max(int64([9007199254740992 9007199254740993]), [], 2)", {9007199254740993}},
        {"x = max(int64(9007199254740993), int64(9007199254740992))",  {9007199254740993}},
        {"x = sort(int64([9007199254740995 9007199254740993 9007199254740992]))",
         {9007199254740992, 9007199254740993, 9007199254740995}},
        {"[y, i] = sort(int64([9007199254740993 9007199254740992]), 'descend'); x = y", {9007199254740993, 9007199254740992}},
        {"x = unique(int64([9007199254740993 9007199254740992 9007199254740993]))",
         {9007199254740992, 9007199254740993}},
        {"x = cummax(int64([9007199254740993 9007199254740992]))",     {9007199254740993, 9007199254740993}},
        {"x = bounds(int64([9007199254740993 9007199254740992]))",     {9007199254740992}},
        {"x = nchoosek(int64([9007199254740993 9007199254740995 1]), 2)",
         {9007199254740993, 9007199254740993, 9007199254740995, 9007199254740995, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        language_test::Built got = language_test::valueOf({c.line});
        ASSERT_TRUE(got.array) << got.reason;
        // Has to stop the test on a mismatch, because the elements are read below as std::int64_t.
        ASSERT_EQ(got.array->className(), "int64");
        // Also stops the test, so that the loop below cannot index past a shorter result.
        ASSERT_EQ(got.array->numberOfElements(), c.want.size());
        for (std::size_t i = 0; i < c.want.size(); ++i) EXPECT_EQ(got.array->real<std::int64_t>()[i], c.want[i]);
    }
}

TEST(LibraryStatistics, Refusals) {
    // Several rows sit just outside a range that another test uses from within: a weight of 2 for
    // movstd, 101 percent, a window of 0. Two weights for three values show that the length must
    // match the dimension. movmax over 1e5 places with windows of 1e5 would visit up to 1e10
    // elements, although its result is no larger than its input.
    expectRefused({
        {"x = mean({1})",                      "mean(...) takes a numeric, logical or char array, not cell"},
        {"x = mean(1, 'bogus')",               "'bogus' is not an option of mean(...)"},
        {"x = mean(1, 0)",                     "mean(...)'s dimension must be a whole number, 1 or more"},
        {"x = mean(1, 1, 2)",                  "mean(...) takes one dimension"},
        {"x = mean(true, 'native')",           "mean(..., 'native') takes numeric values, not logical"},
        {"x = mean(1, 2, 'double', 'omitnan', 5)", "mean(...) takes an array, a dimension or 'all'"},
        {"x = var(1:3, [1 2])",                "W must have one weight per element along the dimension (3), not 2"},
        {"x = var(1:3, -1)",                   "var(X, W)'s weights must be 0 or more"},
        {"x = std(1:3, 1i)",                  "std(X, W)'s W must be 0, 1 or a vector of weights"},
        {"x = median(1i)",                     "median(...) of complex values is not supported"},
        {"x = quantile(1:3, 2)",               "quantile(...)'s probabilities must be in [0, 1]"},
        {"x = prctile(1:3, 101)",              "prctile(...)'s percentages must be in [0, 100]"},
        {"x = quantile(1:3)",                  "quantile(...) takes an array, probabilities and a dimension"},
        {"x = movmean(1:3, 0)",                "movmean(A, K)'s K must be 1 or more"},
        {"x = movmean(1:3, [1 2 3])",          "movmean(A, K)'s K must be a length or [before after]"},
        {"x = movmean(1:3, 1.5)",              "movmean(A, K)'s K must be a whole number"},
        {"x = movmean(1:3, 3, 'SamplePoints', 1:3)", "'SamplePoints' is not an option of movmean(...)"},
        {"x = movstd(1:3, 3, 2)",              "movstd(A, K, W)'s W must be 0 or 1"},
        {"x = histcounts(1:3, [3 2])",         "histcounts(X, EDGES)'s EDGES must be nondecreasing"},
        {"x = histcounts(1:3, 0)",             "histcounts(...)'s bin count must be a whole number, 1 or more"},
        {"x = histcounts(1i)",                 "histcounts(...) takes real values"},
        {"x = cummax(1:3, 'sideways')",        "cummax(...)'s direction must be 'forward' or 'reverse'"},
        {"x = bounds(1, 'all', 2)",            "bounds(...) takes one dimension"},
        {"x = movmax(1:1e5, 1e5)",             "movmax(...) over windows of 100000 elements at 100000 places is more work"},
    });
    // With the limit at 100, three values are refused because the counts alone would take 1e9
    // elements. The second row guards the other side: dimension 3 has size 1, so the mean has the
    // input's 50 elements, fits, and is expected to be accepted.
    expectRefused({{"x = histcounts(1:3, 1e9)", "histcounts(...) would hold 1000000000 elements, more than --max-elements (100)"},
                   {"x = mean(ones(1, 50), 3)", "accepted"}},
                  100);
}

}  // namespace
