// The elementary, special and whole-number functions as users call them:
// values from mathematics (known values, identities, inverse pairs, small
// hand-worked cases), the class and size of results, exactness past 2^53,
// and the refusals, which a try catches.
#include <gtest/gtest.h>

#include <cstdint>

#include "library_numeric_support.h"

namespace {

using numeric_test::expectLinesGive;
using numeric_test::expectNear;
using numeric_test::expectRefused;

// A tolerance of 0 demands equal values, which is how the degree functions are held to exact
// quarters: sin(pi) in doubles is about 1.2e-16, and the tangent of the double nearest pi/2 is
// large but finite, so a plain conversion to radians would fail those rows. Nonzero tolerances
// scale with the expected value once it passes 1, so 1e-14 on acosd(0.5) allows 6e-13 around 60.
TEST(LibrarySpecial, ElementaryValues) {
    // The expected expression gives values and size, while the class comes from its own column;
    // that is why sin(single(1)) can be held against a double sin(1), within 1e-7. Complex results
    // follow from the logarithm: log1p(-2) is log(-1) = pi*i, and atanh(2) is log(-3)/2 = log(3)/2
    // + pi/2*i. One element outside the domain makes the whole result complex, so asin([0.5 2])
    // expects a zero imaginary part beside pi/6.
    expectNear({
        {"sin(pi/6)",                          "0.5",                          "double", 1e-15},
        {"cos(pi/3)",                          "0.5",                          "double", 1e-15},
        {"sin([0.1 1 2 10]).^2 + cos([0.1 1 2 10]).^2", "[1 1 1 1]",           "double", 1e-15},
        {"[tan(pi/4) sec(0) csc(pi/2) cot(pi/4)]", "[1 1 1 1]",                "double", 1e-15},
        {"[asin(1) acos(-1) atan(1) atan(Inf)]", "[pi/2 pi pi/4 pi/2]",        "double", 1e-15},
        {"[sinh(1) cosh(0) tanh(Inf)]",        "[(exp(1) - exp(-1))/2 1 1]",   "double", 1e-15},
        {"[asinh(sinh(2)) acosh(cosh(3)) atanh(tanh(0.5))]", "[2 3 0.5]",      "double", 1e-14},
        {"[expm1(1e-10) log1p(1e-10)]",        "[1e-10 + 5e-21, 1e-10 - 5e-21]", "double", 1e-15},
        {"[hypot(3, 4) hypot(3 + 4i, 0) atan2(1, -1)]", "[5 5 3*pi/4]",        "double", 1e-15},
        {"atan2([1; -1], [1 -1])",             "[pi/4 3*pi/4; -pi/4 -3*pi/4]", "double", 1e-15},  // expanded
        {"[nthroot(-27, 3) nthroot(81, 4) cbrt(-8)]", "[-3 3 -2]",             "double", 0},
        {"sind([90 180 270 360 -90])",         "[1 0 -1 0 -1]",                "double", 0},  // exact at quarters
        {"cosd([0 90 180 270])",               "[1 0 -1 0]",                   "double", 0},
        {"[sind(30) cosd(60)]",                "[0.5 0.5]",                    "double", 1e-15},
        {"tand([0 45 90 -90])",                "[0 1 Inf -Inf]",               "double", 0},
        {"[asind(0.5) acosd(0.5) atand(1)]",   "[30 60 45]",                   "double", 1e-14},
        {"sin(single(1))",                     "sin(1)",                       "single", 1e-7},
        {"cos(true)",                          "cos(1)",                       "double", 1e-15},
        {"sin(1 + 2i)",                        "sin(1)*cosh(2) + 1i*cos(1)*sinh(2)", "double", 1e-15},
        // Outside the real domain: the complex value on the host's side of each cut.
        {"asin(2)",                            "complex(pi/2, -log(2 + sqrt(3)))", "double", 1e-15},
        {"acos(2)",                            "complex(0, log(2 + sqrt(3)))", "double", 1e-15},
        {"acosh(0.5)",                         "complex(0, pi/3)",             "double", 1e-15},
        {"atanh(2)",                           "complex(log(3)/2, pi/2)",      "double", 1e-15},
        {"log1p(-2)",                          "complex(0, pi)",               "double", 1e-15},
        {"asin([0.5 2])",                      "[complex(pi/6, 0), complex(pi/2, -log(2 + sqrt(3)))]", "double", 1e-15},
    });
}

// Expected values come from closed forms. gammainc takes X before A, so X = 3, A = 2 gives 1 -
// exp(-3)*(1 + 3). betainc(0.3, 2, 1) is 0.3^2 = 0.09, and the upper tail for (1, 2) is 0.7^2 =
// 0.49. Equal A and B put half the mass below 0.5 by symmetry. beta(2, 3) is 1!*2!/4! = 1/12.
TEST(LibrarySpecial, SpecialValues) {
    // gamma(172) is 171!, about 1.2e309 and past the largest double, hence Inf. legendre returns
    // one row per order from 0 to N: at 0.5 with N = 2 these are (3*0.25 - 1)/2 = -0.125,
    // -1.5*sqrt(0.75) and 3*0.75 = 2.25. A vector X of either orientation runs along the columns,
    // while a 2-by-3 X keeps its shape behind the three orders, giving 3-by-2-by-3.
    expectNear({
        {"[gamma(5) gamma(0.5) gamma(-0.5)]",  "[24 sqrt(pi) -2*sqrt(pi)]",    "double", 1e-14},
        {"gamma([0 -1 172])",                  "[Inf Inf Inf]",                "double", 0},
        {"[gammaln(10) gammaln(0)]",           "[log(362880) Inf]",            "double", 1e-14},
        {"gammainc([1 3 0], [1 2 3])",         "[1 - exp(-1), 1 - 4*exp(-3), 0]", "double", 1e-14},
        {"gammainc(2, 1, 'upper')",            "exp(-2)",                      "double", 1e-14},
        {"[beta(2, 3) beta(0.5, 0.5)]",        "[1/12 pi]",                    "double", 1e-14},
        {"betaln(2, 3)",                       "log(1/12)",                    "double", 1e-14},
        {"betainc(0.5, [1 2 7.5], [1 2 7.5])", "[0.5 0.5 0.5]",                "double", 1e-14},
        {"[betainc(0.3, 1, 1) betainc(0.3, 2, 1) betainc(0.3, 1, 2, 'upper')]", "[0.3 0.09 0.49]", "double", 1e-14},
        {"betaincinv(betainc([0.1 0.3 0.9], 2, 5), 2, 5)", "[0.1 0.3 0.9]",    "double", 1e-12},
        {"betaincinv(0.09, 2, 1)",             "0.3",                          "double", 1e-14},
        {"[erf(0) erf(Inf) erfc(0) erf(-0.5) + erf(0.5)]", "[0 1 1 0]",        "double", 1e-15},
        {"[erfinv(erf(0.3)) erfcinv(erfc(1.5))]", "[0.3 1.5]",                 "double", 1e-14},
        {"[erfinv([1 -1 2]) erfcinv([0 2])]",  "[Inf -Inf NaN Inf -Inf]",      "double", 0},
        {"erf(single(0.5))",                   "erf(0.5)",                     "single", 1e-7},
        // Unnormalized, with the Condon-Shortley phase: P(2,1)(x) = -3x sqrt(1 - x^2).
        {"legendre(2, [0 0.5])",               "[-0.5 -0.125; 0 -1.5*sqrt(0.75); 3 2.25]", "double", 1e-14},
        {"legendre(1, 0.5)",                   "[0.5; -sqrt(0.75)]",           "double", 1e-15},
        {"legendre(0, [0.1; 0.2])",            "[1 1]",                        "double", 0},
        {"size(legendre(2, 0.5*ones(2, 3)))",  "[3 2 3]",                      "double", 0},
    });
}

// With a vector the first argument of nchoosek is a set to pick from, and the empty results differ
// in shape: there is one way to pick nothing, so K = 0 gives 1-by-0, and no way to pick four of
// three, so K = 4 gives 0-by-4. K = 1e10 must give its empty result without storage in proportion
// to K.
TEST(LibrarySpecial, WholeNumberValues) {
    // The large uint64 cases need their literals read exactly. Doubles near 2^64 lie 2048 apart,
    // so 18446744073709551557 would round to 2^64 and the prime would be lost;
    // 18446744073709551555 ends in 5 and is composite. 561 = 3*11*17 is a Carmichael number, which
    // passes a Fermat test for each base sharing no factor with it, so it catches a primality
    // check that stops there.
    expectNear({
        {"factorial([0 1 5 10])",              "[1 1 120 3628800]",            "double", 0},
        {"factorial(171)",                     "Inf",                          "double", 0},
        {"factorial(int8(6))",                 "127",                          "int8",   0},  // 720 saturates
        {"factorial(single(5))",               "120",                          "single", 0},
        {"[nchoosek(5, 2) nchoosek(10, 0) nchoosek(30, 15)]", "[10 1 155117520]", "double", 0},
        {"nchoosek(uint8(20), 10)",            "255",                          "uint8",  0},  // 184756 saturates
        {"nchoosek(1:4, 3)",                   "[1 2 3; 1 2 4; 1 3 4; 2 3 4]", "double", 0},
        {"nchoosek(int8([5 6 7]), 2)",         "[5 6; 5 7; 6 7]",              "int8",   0},
        {"nchoosek(1:3, 0)",                   "zeros(1, 0)",                  "double", 0},
        {"nchoosek(1:3, 4)",                   "zeros(0, 4)",                  "double", 0},
        {"size(nchoosek(1:3, 1e10))",          "[0 1e10]",                     "double", 0},  // no pick list of K
        {"primes(20)",                         "[2 3 5 7 11 13 17 19]",        "double", 0},
        {"primes(1)",                          "zeros(1, 0)",                  "double", 0},
        {"primes(uint8(10))",                  "[2 3 5 7]",                    "uint8",  0},
        {"isprime([0 1 2 3 4 97 561])",        "[0 0 1 1 0 1 0]",              "logical", 0},
        {"isprime(uint64(18446744073709551557))", "1",                         "logical", 0},  // the greatest below 2^64
        {"isprime(int64(2305843009213693951))", "1",                           "logical", 0},  // 2^61 - 1
        {"isprime(uint64(18446744073709551555))", "0",                         "logical", 0},
        {"[gcd(12, 18) gcd(0, 0) lcm(4, 6) lcm(0, 5)]", "[6 0 12 0]",          "double", 0},
        {"gcd([12 0 -4], 8)",                  "[4 8 4]",                      "double", 0},
        {"lcm(int8(100), int8(3))",            "127",                          "int8",   0},  // 300 saturates
        {"gcd(uint64(18446744073709551615), 3)", "3",                          "uint64", 0},
        // 2^53 + 1 is a multiple of 3; through a double it would be 2^53.
        {"gcd(int64(9007199254740993), 3)",    "3",                            "int64",  0},
    });
}

TEST(LibrarySpecial, RoundingLog2AndSize) {
    // Negative digits round left of the point: 1250 at -2 is 12.5 hundreds, so 1300, and -125 at
    // -1 is -12.5 tens, so -130 before int8 limits it. Digits of 400 and -400 are there because
    // 10^400 overflows a double; the answers must still be pi and 0. A complex value is rounded
    // part by part, 1.25i becoming 1.3i. Asking size for dimension 3 of a matrix gives 1.
    expectNear({
        {"[round(pi, 2) round(1234.5678, -2) round(-2.5, 0)]", "[3.14 1200 -3]", "double", 1e-15},
        {"[round(pi, 3, 'significant') round(0.001234, 2, 'significant')]", "[3.14 0.0012]", "double", 1e-15},
        {"round(123456, 2, 'significant')",    "120000",                       "double", 0},
        {"round(int32(1250), -2)",             "1300",                         "int32",  0},  // halves away from zero
        {"round(int8(-125), -1)",              "-128",                         "int8",   0},  // -130 saturates
        {"round(single(2.567), 1)",            "2.6",                          "single", 1e-7},
        {"round(2.5 + 1.25i, 1)",              "2.5 + 1.3i",                   "double", 1e-15},
        {"[round(123, -400) round(pi, 400)]",  "[0 pi]",                       "double", 0},
        {"size(ones(2, 3, 4), [1 3])",         "[2 4]",                        "double", 0},
        {"size(ones(2, 3, 4), 2, 3)",          "[3 4]",                        "double", 0},
        {"size(ones(2, 3), [3 1])",            "[1 2]",                        "double", 0},
    });
    // Several outputs need a full statement, which expectNear cannot run because it puts 'x = '
    // before its text. Each line therefore gathers its outputs into x itself.
    const std::vector<std::string> lines = {
        "[f, e] = log2([8 0.75 0 -3 Inf]); x = [f; e]",
        "[a, b] = size(ones(2, 3, 4), [3 1]); x = [a b]",
    };
    // log2 splits a finite nonzero value into a fraction of magnitude from 0.5 up to but not
    // including 1 and a power of two: 8 = 0.5*2^4 and -3 = -0.75*2^2. Zero and Inf keep their
    // value with exponent 0. size answers in the order asked, dimension 3 first.
    expectLinesGive(lines, {"[0.5 0.75 0 -0.75 Inf; 4 0 0 2 0]", "[4 2]"});
}

// Shapes and classes by the host's rules, on empties and NaN.
TEST(LibrarySpecial, Shapes) {
    // For an empty result there are no elements to compare, so the checks of class, size and
    // complexity carry the case. 0.6875 is betainc(0.5, 2, 3), the chance of at least 2 heads in 4
    // tosses: (6 + 4 + 1)/16. It also shows scalars spreading over a column.
    expectNear({
        {"sin(zeros(0, 3))",                   "zeros(0, 3)",                  "double", 0},
        {"atan2(ones(2, 1), ones(1, 3))",      "ones(2, 3)*pi/4",              "double", 1e-15},
        {"erf([])",                            "[]",                           "double", 0},
        {"gamma(single([1 NaN]))",             "[1 NaN]",                      "single", 0},
        {"betainc(0.5, 2, [2; 3])",            "[0.5; 0.6875]",                "double", 1e-15},
        {"gcd([4 6; 8 9], 2)",                 "[2 2; 2 1]",                   "double", 0},
        {"factorial(zeros(0, 2))",             "zeros(0, 2)",                  "double", 0},
    });
}

TEST(LibrarySpecial, Refusals) {
    // The inputs of the last group are cheap to build; it is the result or the work that grows.
    // nchoosek(1:40, 20) has 137846528820 rows of 20, and polyval would take 30000*40000 = 1.2e9
    // steps. The filter on zeros(0, 100000) has no values at all, yet 4095 states for each of
    // 100000 columns make 409500000. nchoosek(3, 5) is refused although a vector V with K too
    // large gives an empty result.
    expectRefused({
        {"x = sin(int8(1))",                   "sin(...) takes double or single values, not int8"},
        {"x = sin({1})",                       "sin(...) takes a numeric, logical or char array, not cell"},
        {"x = sin(1, 2)",                      "sin(...) takes one argument, not 2"},
        {"x = atan2(1)",                       "atan2(...) takes two arguments, not 1"},
        {"x = atan2(1i, 1)",                   "atan2(...) takes real values, not complex ones"},
        {"x = atan2([1 2], [1 2 3])",          "needs arrays of compatible sizes, not 1-by-2 and 1-by-3"},
        {"x = nthroot(-8, 2)",                 "N to be an odd whole number"},
        {"x = sind(1i)",                       "sind(...) takes real values"},
        {"x = gammainc(-1, 2)",                "gammainc(...)'s X must be 0 or more"},
        {"x = gammainc(1, 2, 'middle')",       "gammainc(...)'s tail must be 'lower' or 'upper'"},
        {"x = betainc(2, 1, 1)",               "betainc(...)'s X must be in [0, 1]"},
        {"x = betaincinv(0.5, -1, 1)",         "betaincinv(...)'s A must be 0 or more"},
        {"x = gammaln(-1)",                    "gammaln(...)'s X must be 0 or more"},
        {"x = erf(int16(1))",                  "erf(...) takes double or single values, not int16"},
        {"x = legendre(-1, 0.5)",              "legendre(...)'s degree N must be a whole number, 0 or more"},
        {"x = legendre(2, 2)",                 "legendre(...)'s X must be in [-1, 1]"},
        {"x = legendre(2, 0.5, 'sch')",        "legendre(N, X, NORM) takes 'unnorm' only"},
        {"x = factorial(-1)",                  "factorial(N)'s N must hold whole numbers, 0 or more"},
        {"x = factorial(1.5)",                 "factorial(N)'s N must hold whole numbers"},
        {"x = nchoosek(3, 5)",                 "nchoosek(N, K)'s K must be a whole number from 0 to N"},
        {"x = nchoosek(ones(2), 1)",           "nchoosek(V, K)'s V must be a scalar or a vector"},
        {"x = isprime(-3)",                    "isprime(X)'s X must hold whole numbers, 0 or more"},
        {"x = isprime(2.5)",                   "isprime(...) takes whole numbers"},
        {"x = gcd(int8(1), int16(2))",         "integers of two classes"},
        {"x = gcd(1.5, 2)",                    "gcd(...) takes whole numbers"},
        {"x = primes([1 2])",                  "primes(N)'s N must be a scalar"},
        {"x = round(1, 0.5)",                  "round(X, N)'s N must be a whole number"},
        {"x = round(1, 2, 'sig')",             "round(X, N, TYPE)'s TYPE must be 'significant' or 'decimals'"},
        {"[f, e] = log2(1i)",                  "log2(...) takes real values, not complex ones"},
        {"x = size(1, [0 1])",                 "size(A, DIMS)'s DIMS must hold positive whole numbers"},
        {"[a, b, c] = size(1, [1 2])",         "one per dimension asked for (2), not 3"},
        // Results too large are refused before they are made.
        {"x = nchoosek(1:40, 20)",             "nchoosek(...) would hold 2756930576400 elements (137846528820 combinations)"},
        {"x = primes(1e12)",                   "primes(...) would hold about"},
        {"x = legendre(100000, 0.5)",          "more work than hxhost does in one call"},
        {"x = polyval(ones(1, 30000), ones(1, 40000))",
         "polyval(P, X) of 30000 coefficients at 40000 points is more work than hxhost does in one call"},
        {"[q, r] = deconv(ones(1, 80000), ones(1, 40000))", "deconv(U, V) of 80000 by 40000 coefficients is more work"},
        {"x = filter(ones(1, 40000), 1, ones(1, 40000))", "filter(B, A, X) of order 39999 over 40000 values is more work"},
        // The state of each empty line is counted too.
        {"x = filter(ones(1, 4096), 1, zeros(0, 100000))", "more than 67108864 elements in all"},
        {"x = nchoosek(1:3, Inf)",             "nchoosek(V, K)'s K must be a finite whole number"},
    });
    // The ten inputs fit under the limit of 20, so the refusal must come from the result: orders 0
    // to 3 give 4 rows of 10.
    expectRefused({{"x = legendre(3, zeros(1, 10))", "legendre(...) would hold 40 elements, more than --max-elements (20)"}},
                  20);
}

TEST(LibrarySpecial, RefusalsAreCaught) {
    // The catch value differs from gamma(1) = 1, so a 7 shows that the call was refused and that
    // the script went on after it. Had the refusal escaped the try, x would not be set.
    language_test::Built got = language_test::valueOf(
        {"try, y = gamma(int8(1)); catch err, y = 7; end, x = y"});
    ASSERT_TRUE(got.array) << got.reason;
    // Comparing whole vectors also fixes the element count at one.
    EXPECT_EQ(language_test::blockValues(*got.array, false), std::vector<double>{7});
}

}  // namespace
