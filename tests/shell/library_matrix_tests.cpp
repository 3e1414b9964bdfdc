// The matrix algebra as users call it: the operators *, /, \ and ^ on
// matrices, the factorizations and the functions built on them. Values come
// from hand-worked cases and from identities (A*inv(A) = I, Q*R = A), each
// row an expression beside the value the language builds for it; then the
// shapes and classes of results, the warnings, the limits and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "library_support.h"

namespace {

using language_test::blockValues;
using language_test::Built;
using language_test::refusalOf;
using language_test::Report;
using language_test::run;
using language_test::valueOf;
using library_test::Case;
using library_test::expectCases;
using library_test::sameValue;
using standin::Array;

// Lines that set variables, then an expression that must be true.
void expectTrue(const std::vector<std::string>& lines) {
    // The last line is the expression under test, so it labels a failure. The list must not be
    // empty, since back() has no element to return then.
    SCOPED_TRACE(lines.back());
    Built got = valueOf(lines);
    // ASSERT stops this helper before the pointer is dereferenced below, but it returns only from
    // the helper, so the calling test goes on to its next identity.
    ASSERT_TRUE(got.array) << got.reason;
    // The value must be a scalar. A comparison that yields a vector would otherwise be judged by
    // its first element alone, and an empty result has no element 0 to read.
    ASSERT_EQ(got.array->numberOfElements(), 1u);
    // True reads back as 1.0. The class is not checked here, so a numeric 1 passes as well as a
    // logical true.
    EXPECT_EQ(blockValues(*got.array, false)[0], 1.0);
}

// The warnings one run of lines issued, as "identifier: message".
std::vector<std::string> warningsOf(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    // Reports of other kinds are skipped and the order of the run is kept, so a caller can compare
    // the whole list or just its length.
    for (const Report& r : run(lines))
        if (r.kind == hxshell::Event::Kind::Warning) out.push_back(r.text);
    return out;
}

// The third column is the class the result must have, so a row pins the type rules along with the
// value: single with double gives single, while logical and char operands give double.
TEST(LibraryMatrix, Operators) {
    expectCases({
        {"[1 2; 3 4] * [5; 6]",              "[17; 39]",                "double"},
        {"[1 2 3] * [4; 5; 6]",              "32",                      "double"},
        {"[1; 2] * [3 4]",                   "[3 4; 6 8]",              "double"},
        {"zeros(3, 0) * zeros(0, 2)",        "zeros(3, 2)",             "double"},  // a sum of nothing
        {"zeros(0, 3) * ones(3, 2)",         "zeros(0, 2)",             "double"},
        {"[1i 2] * [1i; 1]",                 "1",                       "double"},  // zero imaginary parts drop
        {"[1 2] * [1i; 1]",                  "2 + 1i",                  "double"},
        {"single([1 2]) * [3; 4]",           "single(11)",              "single"},
        {"[true true] * [2; 3]",             "5",                       "double"},
        {"'ab' * [1; 1]",                    "195",                     "double"},
        {"int8([1 2]) * 3",                  "int8([3 6])",             "int8"},   // a scalar side stays elementwise
        {"[2 0; 0 4] \\ [2; 4]",             "[1; 1]",                  "double"},
        {"[2 1; 1 3] \\ [3; 4]",             "[1; 1]",                  "double"},
        {"[1 2] / [2 0; 0 4]",               "[0.5 0.5]",               "double"},
        {"[1; 1; 1] \\ [1; 2; 3]",           "2",                       "double"},  // least squares: the mean
        {"[1 1] \\ 2",                       "[2; 0]",                  "double"},  // the basic solution
        {"zeros(0, 3) \\ zeros(0, 2)",       "zeros(3, 2)",             "double"},
        {"[1 1; 0 1]^3",                     "[1 3; 0 1]",              "double"},
        {"[1 1; 0 1]^0",                     "eye(2)",                  "double"},
        {"[2 0; 0 4]^-1",                    "[0.5 0; 0 0.25]",         "double"},
        {"single([1 1; 0 1])^2",             "single([1 2; 0 1])",      "single"},
    });
}

// Factors are not unique: a singular vector or an eigenvector may change sign and still be right.
// The rows therefore multiply the factors back together and bound the norm of the difference. The
// bounds are absolute and suit these small matrices with entries of modest size; larger entries
// would need looser ones.
TEST(LibraryMatrix, Identities) {
    expectTrue({"A = [4 -2 1; 3 6 -4; 2 1 8];", "norm(A * inv(A) - eye(3)) < 1e-14"});
    expectTrue({"A = [4 -2 1; 3 6 -4; 2 1 8]; b = [1; 2; 3];", "norm(A * (A \\ b) - b) < 1e-14"});
    // Right division solves X * A = b, so b is a row here and the check multiplies by A on the
    // right.
    expectTrue({"A = [4 -2 1; 3 6 -4; 2 1 8]; b = [1 2 3];", "norm((b / A) * A - b) < 1e-14"});
    // A Hermitian matrix with determinant 6 - 1 = 5, which takes inv through complex arithmetic.
    expectTrue({"A = [2 1i; -1i 3] ;", "norm(A * inv(A) - eye(2)) < 1e-14"});
    expectTrue({"A = [2 3 1; 0 5 7; 0 0 4];", "det(A) == 40"});  // triangular: the diagonal's product
    expectTrue({"A = [0 1; 1 0];", "det(A) == -1"});              // the permutation's sign
    // A symmetric matrix of many equal eigenvalues, where the general
    // solver does not converge: ones(n)^0.5 is ones(n) / sqrt(n).
    expectTrue({"y = ones(40)^0.5;", "max(abs(y(:) - 1 / sqrt(40))) < 1e-6"});
    // The full form of a 3-by-2 input: U is 3-by-3, S is 3-by-2 and V is 2-by-2. V itself is
    // returned, not its transpose, hence the V' in the product.
    expectTrue({"A = [1 2; 3 4; 5 6];", "[U, S, V] = svd(A);", "norm(U * S * V' - A) < 1e-13"});
    // Two singular values fix two columns of U. The third has to be filled in so that U is still
    // orthogonal, which the product above cannot show because S has a zero row there.
    expectTrue({"A = [1 2; 3 4; 5 6];", "[U, S, V] = svd(A);", "norm(U' * U - eye(3)) < 1e-14"});
    // The economy form of a wide matrix trims V to 3-by-2 and S to 2-by-2, and the product must
    // still be the full 2-by-3 A.
    expectTrue({"A = [1 2 3; 4 5 6];", "[U, S, V] = svd(A, 'econ');", "norm(U * S * V' - A) < 1e-13"});
    expectTrue({"A = [1 2; 3 4; 5 6];", "[Q, R] = qr(A);", "norm(Q * R - A) < 1e-13 && norm(Q' * Q - eye(3)) < 1e-14"});
    expectTrue({"A = [1 2; 3 4; 5 6];", "[Q, R] = qr(A, 0);", "norm(Q * R - A) < 1e-13 && isequal(size(Q), [3 2])"});
    // With three outputs the columns are pivoted, so Q * R gives A with its columns reordered by
    // the matrix E, not A itself.
    expectTrue({"A = [1 2; 3 4; 5 7];", "[Q, R, E] = qr(A);", "norm(Q * R - A * E) < 1e-13"});
    // The comparison with zero is exact: the entries below the diagonal must be true zeros, with
    // no rounding residue or working data from the factorization left in them.
    expectTrue({"A = [1 2; 3 4; 5 7];", "R = qr(A);", "norm(triu(R) - R) == 0"});
    // The largest entry of the first column is 5 in the last row, so partial pivoting must
    // exchange rows and P is not the identity.
    expectTrue({"A = [1 2 4; 3 4 1; 5 6 0];", "[L, U, P] = lu(A);", "norm(L * U - P * A) < 1e-14"});
    // Without a third output the row exchanges are folded into L. L * U then equals A directly,
    // and L is in general no longer lower triangular.
    expectTrue({"A = [1 2 4; 3 4 1; 5 6 0];", "[L, U] = lu(A);", "norm(L * U - A) < 1e-14"});
    expectTrue({"A = [1 2; 3 4; 5 6];", "[L, U, P] = lu(A);", "norm(L * U - P * A) < 1e-14"});
    expectTrue({"A = [4 2 1; 2 5 3; 1 3 6];", "R = chol(A);", "norm(R' * R - A) < 1e-14 && norm(triu(R) - R) == 0"});
    // The ' operator conjugates. R is [2 0.5i; 0 sqrt(2.75)], and the lower left entry of R' * R
    // is conj(0.5i) * 2 = -1i as required; a plain transpose would give +1i.
    expectTrue({"A = [4 1i; -1i 3];", "R = chol(A);", "norm(R' * R - A) < 1e-14"});
    // For a symmetric input the eigenvalues must also come in ascending order. The next row, with
    // a nonsymmetric matrix, checks the identity and leaves the order open.
    expectTrue({"A = [2 1 0; 1 3 1; 0 1 4];", "[V, D] = eig(A);", "norm(A * V - V * D) < 1e-14 && isequal(sort(diag(D)), diag(D))"});
    expectTrue({"A = [1 2; 3 4];", "[V, D] = eig(A);", "norm(A * V - V * D) < 1e-13"});
    // A rotation has the eigenvalues 1i and -1i, so a real input must be able to produce complex V
    // and D.
    expectTrue({"A = [0 1; -1 0];", "[V, D] = eig(A);", "norm(A * V - V * D) < 1e-14 && ~isreal(V)"});
    // The generalized problem puts B on the right-hand side: A * V = B * V * D.
    expectTrue({"A = [2 1; 1 2]; B = [2 0; 0 1];", "[V, D] = eig(A, B);", "norm(A * V - B * V * D) < 1e-13"});
    // A has rank 1 and no inverse. The identity holds only if the singular value that should be
    // zero is treated as zero and not inverted into a huge number.
    expectTrue({"A = [1 2; 2 4];", "norm(A * pinv(A) * A - A) < 1e-13"});
    // Rank 1 in three columns leaves a null space of dimension 2, so Z is 3-by-2 with orthonormal
    // columns.
    expectTrue({"A = [1 2 3; 2 4 6];", "Z = null(A);", "isequal(size(Z), [3 2]) && norm(A * Z) < 1e-13 && norm(Z' * Z - eye(2)) < 1e-14"});
    expectTrue({"A = [1 2; 3 4];", "abs(cond(A) - norm(A) * norm(inv(A))) < 1e-12"});
    // The square of this matrix is zero, so the exponential series ends after I + A.
    expectTrue({"norm(expm([0 1; 0 0]) - [1 1; 0 1]) < 1e-15"});
    // The trace 13 and determinant 35 are positive, so both eigenvalues are, and the root must be
    // real with no tiny imaginary parts left over.
    expectTrue({"A = [4 1; 1 9]; X = A^0.5;", "isreal(X) && norm(X * X - A) < 1e-13"});
    expectTrue({"norm([4 0; 0 9]^0.5 - [2 0; 0 3]) < 1e-14"});
    // A scalar raised to a matrix is not elementwise: the off-diagonal entries come out 0, where
    // 2^0 taken entry by entry would give 1.
    expectTrue({"norm(2^[1 0; 0 3] - [2 0; 0 8]) < 1e-13"});
    expectTrue({"A = [1 2; 3 4];", "norm(A^-2 * A^2 - eye(2)) < 1e-13"});
    // The largest column sum of A is 6 and that of its inverse [-2 1; 1.5 -0.5] is 3.5, and 6 *
    // 3.5 = 21.
    expectTrue({"abs(cond([1 2; 3 4], 1) - 21) < 1e-12"});
    expectTrue({"norm(roots([1 -3 2]) - [2; 1]) < 1e-14"});
    // Large enough for the BLAS; exact in double.
    expectTrue({"A = reshape(1:3600, 60, 60); B = A' - 1i; C = A * B;",
                "C(3, 5) == sum(A(3, :) .* B(:, 5).') && C(60, 1) == sum(A(60, :) .* B(:, 1).')"});
    // An elementwise exp would put exp(0) = 1 off the diagonal, which this row rules out.
    expectTrue({"norm(expm([1 0; 0 2]) - [exp(1) 0; 0 exp(2)]) < 1e-14"});
    expectTrue({"norm(roots([1 -6 11 -6]) - [3; 2; 1]) < 1e-12"});
    // The roots are 1i and -1i. Sorting the imaginary parts keeps the order of the pair out of the
    // test.
    expectTrue({"r = roots([1 0 1]);", "norm(sort(imag(r)) - [-1; 1]) < 1e-14"});
    expectTrue({"x = 0:5; y = 2 * x.^2 - 3 * x + 1;", "norm(polyfit(x, y, 2) - [2 -3 1]) < 1e-12"});
    // Asking for mu makes polyfit fit against z = (x - m) / s. Putting x = s * z + m into 3x - 4
    // gives the slope 3s and the constant 3m - 4. Here m is 12.5 and s is sqrt(17.5 / 5), the
    // deviation with n - 1 in the divisor, so the constant is 33.5.
    expectTrue({"x = 10:15; y = 3 * x - 4; m = sum(x) / 6; s = sqrt(sum((x - m).^2) / 5);",
                "[p, S, mu] = polyfit(x, y, 1);", "norm(p - [3 * s, 3 * m - 4]) < 1e-12 && norm(mu - [m; s]) < 1e-14"});
}

// Besides plain values, these rows fix the edge cases: the determinant of an empty matrix is the
// empty product 1, its norm is 0, and a diagonal that lies outside the matrix is a 0-by-1 column.
TEST(LibraryMatrix, Functions) {
    // The squares of 1e200 would pass the largest double, about 1.8e308, so norm has to scale
    // before it sums. An explicit tolerance given to rank replaces the default, which is why 1e-20
    // counts as nonzero against 1e-30. The coefficients [2 -4 0 0] left in the roots row stand for
    // 2x^3 - 4x^2, with the roots 2, 0 and 0.
    expectCases({
        {"inv([2 0; 0 4])",                "[0.5 0; 0 0.25]",        "double"},
        {"inv(single(2))",                 "single(0.5)",            "single"},
        {"det([1 2; 3 4])",                "-2",                     "double"},
        {"det([])",                        "1",                      "double"},
        {"rank(magic(4))",                 "3",                      "double"},
        {"rank(zeros(3))",                 "0",                      "double"},
        {"rank([1 0; 0 1e-20], 1e-30)",    "2",                      "double"},
        {"trace([1 2; 3 4])",              "5",                      "double"},
        {"norm([3 4])",                    "5",                      "double"},
        {"norm([3 -4], 1)",                "7",                      "double"},
        {"norm([3 -4], Inf)",              "4",                      "double"},
        {"norm([3 -4], -Inf)",             "3",                      "double"},
        {"norm([3 4], 'fro')",             "5",                      "double"},
        {"norm([1e200 1e200])",            "sqrt(2) * 1e200",        "double"},  // no overflow
        {"norm([1 NaN])",                  "NaN",                    "double"},
        {"norm([1 Inf])",                  "Inf",                    "double"},
        {"norm([])",                       "0",                      "double"},
        {"norm([1 2; 3 4], 1)",            "6",                      "double"},
        {"norm([1 2; 3 4], Inf)",          "7",                      "double"},
        {"norm([1 2; 3 4], 'fro')",        "sqrt(30)",               "double"},
        {"norm(magic(3))",                 "15",                     "double"},
        {"norm(single([3 4]))",            "single(5)",              "single"},
        {"cond([2 0; 0 1])",               "2",                      "double"},
        {"cond([1 1; 1 1])",               "Inf",                    "double"},
        {"eig([2 0; 0 1])",                "[1; 2]",                 "double"},  // symmetric: ascending
        {"eig([0 1; -1 0])",               "[1i; -1i]",              "double"},
        {"svd([3 0; 0 -4])",               "[4; 3]",                 "double"},
        {"svd(zeros(0, 3))",               "zeros(0, 1)",            "double"},
        {"chol([4 2; 2 5])",               "[2 1; 0 2]",             "double"},
        {"pinv([2 0; 0 0])",               "[0.5 0; 0 0]",           "double"},
        {"expm(zeros(2))",                 "eye(2)",                 "double"},
        {"diag([1 2])",                    "[1 0; 0 2]",             "double"},
        {"diag([1 2], 1)",                 "[0 1 0; 0 0 2; 0 0 0]",  "double"},
        {"diag([1; 2], -1)",               "[0 0 0; 1 0 0; 0 2 0]",  "double"},
        {"diag([1 2; 3 4])",               "[1; 4]",                 "double"},
        {"diag([1 2 3; 4 5 6], 1)",        "[2; 6]",                 "double"},
        {"diag([1 2; 3 4], 5)",            "zeros(0, 1)",            "double"},
        {"diag(int8([1 2]))",              "int8([1 0; 0 2])",       "int8"},
        {"diag([true false])",             "logical([1 0; 0 0])",    "logical"},
        {"diag([])",                       "[]",                     "double"},
        {"triu(magic(3))",                 "[8 1 6; 0 5 7; 0 0 2]",  "double"},
        {"triu(magic(3), 1)",              "[0 1 6; 0 0 7; 0 0 0]",  "double"},
        {"tril(magic(3), -1)",             "[0 0 0; 3 0 0; 4 9 0]",  "double"},
        {"tril(ones(2, 3))",               "[1 0 0; 1 1 0]",         "double"},
        {"kron([1 2], [1; 2])",            "[1 2; 2 4]",             "double"},
        {"kron(eye(2), [1 2])",            "[1 2 0 0; 0 0 1 2]",     "double"},
        {"kron([], [1 2])",                "zeros(0, 0)",            "double"},
        {"cross([1 0 0], [0 1 0])",        "[0 0 1]",                "double"},
        {"cross([1; 2; 3], [4; 5; 6])",    "[-3; 6; -3]",            "double"},
        {"cross([1 0 0; 0 1 0], [0 1 0; 0 0 1], 2)", "[0 0 1; 1 0 0]", "double"},
        {"dot([1 2 3], [4 5 6])",          "32",                     "double"},
        {"dot([1 2 3], [4; 5; 6])",        "32",                     "double"},
        {"dot([1i 1], [1i 1])",            "2",                      "double"},  // the first conjugated
        {"dot([1 2; 3 4], [1 2; 3 4])",    "[10 20]",                "double"},
        {"dot([1 2; 3 4], [1 2; 3 4], 2)", "[5; 25]",                "double"},
        {"roots([0 0 2 -4 0 0])",          "[2; 0; 0]",              "double"},  // leading zeros dropped, trailing give zero roots
        {"roots([5])",                     "zeros(0, 1)",            "double"},
        {"roots([])",                      "[]",                     "double"},
        {"polyfit([1 2], [3 5], 1)",       "[2 1]",                  "double"},
    });
}

// Special values are checked along with sizes and classes. Inf * 0 is NaN, so a product may not
// skip its zero factors, and a NaN in one row of the left matrix must not reach the other row: 2 +
// 3 stays 5.
TEST(LibraryMatrix, Shapes) {
    expectCases({
        {"size(ones(2, 3) * ones(3, 4))",         "[2 4]", "double"},
        {"size(ones(3, 2) \\ ones(3, 4))",        "[2 4]", "double"},
        {"size(ones(4, 2) / ones(3, 2))",         "[4 3]", "double"},
        {"size(svd(ones(2, 5)))",                 "[2 1]", "double"},
        {"size(eig(ones(3)))",                    "[3 1]", "double"},
        {"class(ones(2, 'single') \\ ones(2, 1))", "'single'", "char"},
        {"class(inv(single(eye(2))))",            "'single'", "char"},
        {"class(eig(single(eye(2))))",            "'single'", "char"},
        {"size(kron(ones(2, 3), ones(4, 5)))",    "[8 15]", "double"},
        {"isequal(size(null(eye(3))), [3 0])",    "true",  "logical"},
        {"isreal(eig([2 1; 1 2]))",               "true",  "logical"},
        {"isreal(eig([0 1; -1 0]))",              "false", "logical"},
        {"isequal(inv([1 2; 2 4]), Inf(2))",      "true",  "logical"},
        {"isequal(expm([NaN 0; 0 1]), NaN(2))",   "false", "logical"},  // NaN is equal to nothing
        {"all(all(isnan(expm([NaN 0; 0 1]))))",   "true",  "logical"},
        {"all(isnan([NaN 1; 2 3] * [1; 1]) == [true; false])", "true", "logical"},
        {"[Inf 0] * [0; 1]",                      "NaN",   "double"},
    });
}

// Sizes are joined into one row vector and read in pairs, rows then columns, for each factor in
// turn.
TEST(LibraryMatrix, ShapesOfFactors) {
    expectTrue({"[U, S, V] = svd(ones(3, 2), 0);", "isequal([size(U) size(S) size(V)], [3 2 2 2 2 2])"});
    // For a wide matrix 0 and 'econ' differ: 0 trims nothing and V stays 3-by-3, while the next
    // row's 'econ' cuts V to 3-by-2. For a tall matrix both would trim U.
    expectTrue({"[U, S, V] = svd(ones(2, 3), 0);", "isequal([size(U) size(S) size(V)], [2 2 2 3 3 3])"});
    expectTrue({"[U, S, V] = svd(ones(2, 3), 'econ');", "isequal([size(U) size(S) size(V)], [2 2 2 2 3 2])"});
    expectTrue({"[U, S, V] = svd(zeros(0, 3));", "isequal([size(U) size(S) size(V)], [0 0 0 3 3 3])"});
    expectTrue({"[Q, R] = qr(ones(3, 2), 'econ');", "isequal([size(Q) size(R)], [3 2 2 2])"});
    // With 0, E is a row of column numbers instead of a matrix. The two columns are equal, so
    // either may be chosen first, and E is sorted before it is compared.
    expectTrue({"[Q, R, E] = qr(ones(3, 2), 0);", "isequal(size(E), [1 2]) && isequal(sort(E), [1 2])"});
    // With k the smaller dimension, L is m-by-k, U is k-by-n and P is m-by-m; this row and the
    // next cover the wide and the tall case.
    expectTrue({"[L, U, P] = lu(ones(2, 3));", "isequal([size(L) size(U) size(P)], [2 2 2 3 2 2])"});
    expectTrue({"[L, U, P] = lu(ones(3, 2));", "isequal([size(L) size(U) size(P)], [3 2 2 2 3 3])"});
    expectTrue({"[V, D] = eig(zeros(0));", "isequal([size(V) size(D)], [0 0 0 0])"});
    expectTrue({"e = eig(zeros(0), zeros(0)); x = zeros(0)^0.5; y = 2^zeros(0);",
                "isequal([size(e) size(x) size(y)], [0 1 0 0 0 0])"});
    // The second output turns the failure into a result. The first column factors to 1, the second
    // leaves 1 - 2^2 = -3 under the root, so p is 2 and R is the 1-by-1 factor found before it.
    // With one output the same matrix is refused, as a row in Refusals shows.
    expectTrue({"[R, p] = chol([1 2; 2 1]);", "isequal(R, 1) && p == 2 && strcmp(class(p), 'double')"});
    expectTrue({"[R, p] = chol(single([4 2; 2 3]));", "p == 0 && strcmp(class(R), 'single')"});
}

TEST(LibraryMatrix, Warnings) {
    EXPECT_EQ(warningsOf({"x = [1 2; 2 4] \\ [1; 2];"}),
              std::vector<std::string>{"hxhost:singularMatrix: Matrix is singular to working precision."});
    // Doubles just above 1 are about 2.2e-16 apart, so 1 + 1e-17 is stored as 1 and the matrix is
    // exactly singular.
    const std::vector<std::string> near = warningsOf({"x = [1 1; 1 1 + 1e-17] \\ [1; 2];"});
    EXPECT_EQ(near.size(), 1u);
    // Here 4e-16 rounds to two spacings, about 4.4e-16, so the last pivot is tiny but not zero and
    // the other warning applies.
    const std::vector<std::string> close = warningsOf({"x = [1 1; 1 1 + 4e-16] \\ [1; 2];"});
    // ASSERT, because close[0] is read next.
    ASSERT_EQ(close.size(), 1u);
    // rfind with position 0 matches only at the start of the text, which leaves the digits after
    // RCOND unchecked.
    EXPECT_EQ(close[0].rfind("hxhost:nearlySingularMatrix: Matrix is close to singular or badly scaled. "
                             "Results may be inaccurate. RCOND = ", 0), 0u) << close[0];
    EXPECT_EQ(warningsOf({"x = inv([1 2; 2 4]);"}).size(), 1u);
    // Switching the identifier off must silence the warning for the lines that follow in the same
    // run.
    EXPECT_TRUE(warningsOf({"warning('off', 'hxhost:singularMatrix');", "x = [1 2; 2 4] \\ [1; 2];"}).empty());
    EXPECT_TRUE(warningsOf({"x = [4 1; 2 3] \\ [1; 2];"}).empty());
    // Three equal X values make the columns of the fitting matrix identical, so it has rank 1 for
    // three coefficients, and exactly one warning is expected.
    EXPECT_EQ(warningsOf({"p = polyfit([1 1 1], [1 2 3], 2);"}).size(), 1u);
    EXPECT_TRUE(warningsOf({"p = polyfit(0:5, (0:5).^2, 2);"}).empty());
}

// The operands stay within the 1000 elements and the results do not, so each refusal must come
// from the operation named in the message and not from building its input.
TEST(LibraryMatrix, Limits) {
    hxshell::Limits limits;
    limits.maxElements = 1000;
    // Each factor holds 400 elements and the product would hold 160000.
    EXPECT_NE(refusalOf("x = kron(ones(20), ones(20));", limits).find("kron(...)"), std::string::npos);
    // Neither operand holds an element, yet the result would be 100-by-100, so the check has to
    // use the result's size.
    EXPECT_NE(refusalOf("x = zeros(100, 0) * zeros(0, 100);", limits).find("the result of *"), std::string::npos);
    // Two values placed on diagonal 100 need a 102-by-102 matrix.
    EXPECT_NE(refusalOf("x = diag(1:2, 100);", limits).find("diag(...)"), std::string::npos);
    // The input has 100 elements, but the full U would be 100-by-100.
    EXPECT_NE(refusalOf("[U, S, V] = svd(ones(100, 1));", limits).find("svd(...)"), std::string::npos);
}

TEST(LibraryMatrix, Refusals) {
    const struct {
        const char* line;
        const char* reason;
    } cases[] = {
        {"x = ones(2, 3) * ones(2, 3);", "* needs as many columns on the left as rows on the right"},
        {"x = ones(2, 3) \\ ones(3, 1);", "\\ needs as many rows on each side"},
        {"x = ones(2, 3) / ones(2, 2);", "/ needs as many columns on each side"},
        {"x = ones(2, 3)^2;", "^ needs a square matrix and a scalar"},
        {"x = ones(2)^ones(2);", "^ needs a square matrix and a scalar"},
        {"x = int8([1 2]) * int8([1; 2]);", "MTIMES (*) is not fully supported for integer data types"},
        {"x = int8([1 2; 3 4]) \\ [1; 2];", "MLDIVIDE (\\) is not fully supported for integer data types"},
        {"x = {1} * [1 2];", "takes numeric, logical or char values, not cell"},
        {"x = ones(2, 2, 2) * ones(2);", "takes 2-D matrices, not 2-by-2-by-2"},
        {"x = inv(ones(2, 3));", "inv(...) takes a square matrix, not 2-by-3"},
        {"x = inv(int8(1));", "inv(...) takes double or single values, not int8"},
        {"x = det('ab');", "det(...) takes double or single values, not char"},
        {"x = eig([1 NaN; 0 1]);", "the input to eig(...) must not contain NaN or Inf"},
        {"x = svd([1 Inf]);", "the input to svd(...) must not contain NaN or Inf"},
        {"x = chol([1 2; 2 1]);", "Matrix must be positive definite."},
        {"x = chol(ones(2, 3));", "chol(...) takes a square matrix"},
        {"x = norm(ones(2), 3);", "norm(...) of a matrix takes P 1, 2, Inf or 'fro'"},
        {"x = norm([1 2], 'max');", "norm(...)'s P must be a number, 'fro' or 'inf'"},
        {"x = svd([1 2], 'full');", "svd(A, ...) takes 'econ' or 0"},
        {"x = diag([1 2], 1.5);", "diag(...)'s K must be a whole number"},
        {"x = diag(ones(2, 2, 2));", "diag(...) takes a 2-D matrix"},
        {"x = triu({1});", "triu(...) takes a full numeric, logical or char matrix, not cell"},
        {"x = cross([1 2], [3 4]);", "cross(...) needs A and B of length 3"},
        {"x = dot([1 2], [1 2 3]);", "dot(...) needs A and B of the same size"},
        {"x = trace(ones(2, 3));", "trace(...) takes a square matrix"},
        {"x = kron(1);", "kron(...) takes two matrices, not 1"},
        {"[a, b, c] = eig(1);", "eig(...) gives at most 2 outputs"},
        {"x = roots([1 NaN]);", "roots(...) takes finite coefficients"},
        {"x = roots(ones(2));", "roots(...) takes a vector"},
        {"x = polyfit(1:3, 1:4, 1);", "polyfit(X, Y, N) needs X and Y vectors of the same length"},
        {"x = polyfit(1:3, 1:3, -1);", "polyfit(X, Y, N) takes N a nonnegative whole number"},
        {"x = expm(ones(2, 3));", "expm(...) takes a square matrix"},
        // Past 2^33 multiply-adds a factorization takes minutes, and nothing stops a call.
        {"x = svd(zeros(2049));", "svd(...) would factor a 2049-by-2049 matrix, more work than hxhost does"},
        {"x = norm(zeros(2049));", "norm(...) would factor a 2049-by-2049 matrix"},
        {"x = eig(1i * ones(1300));", "eig(...) would factor a 1300-by-1300 matrix"},  // complex: four times the work
        {"x = ones(1300)^0.5;", "the matrix power ^ would factor a 1300-by-1300 matrix"},
        {"x = roots(ones(1, 2100));", "roots(...) would factor a 2099-by-2099 matrix"},
        {"x = roots(ones(1, 5000));", "roots(...)'s companion matrix would hold 24990001 elements"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The streamed call runs only when the check fails; it evaluates the line again to show
        // the message that was actually given.
        EXPECT_NE(refusalOf(c.line).find(c.reason), std::string::npos) << refusalOf(c.line);
    }
    // A refusal is an error that try catches.
    expectTrue({"caught = false;", "try", "x = ones(2, 3) * ones(2, 3);", "catch", "caught = true;", "end", "caught"});
}

}  // namespace
