// The shape and storage attributes through the plug-in: the answers for
// every two-dimensional shape that matters, arrays of more dimensions,
// and how sparse, complex and non-numeric arrays fare.
#include <string>
#include <vector>

#include "attributes/attribute_cases.h"

namespace {

using namespace argvet_test;
using standin::Array;
using standin::Dims;

class ShapeTest : public PluginTest {};

// Expected answers for one shape. There is no field for nonempty, because the test works that
// answer out from the product of dims.
struct ShapeCase {
    Dims dims;
    bool vector, row, column, scalar, twoD;
};

// Vector holds exactly where row or column holds. The empty shapes need the most care: 0-by-0
// counts as both row and column, 1-by-0 as a row and 0-by-1 as a column, yet 0-by-5 and 5-by-0 are
// neither. A third dimension fails all five answers, so 1-by-1-by-2 is not a vector even though
// only one of its dimensions differs from 1.
const ShapeCase kShapes[] = {
    {{0, 0}, true, true, true, false, true},
    {{1, 0}, true, true, false, false, true},
    {{0, 1}, true, false, true, false, true},
    {{0, 5}, false, false, false, false, true},
    {{5, 0}, false, false, false, false, true},
    {{1, 1}, true, true, true, true, true},
    {{1, 5}, true, true, false, false, true},
    {{5, 1}, true, false, true, false, true},
    {{2, 3}, false, false, false, false, true},
    {{1, 1, 2}, false, false, false, false, false},
    {{2, 3, 4}, false, false, false, false, false},
    {{1, 5, 1, 2}, false, false, false, false, false},
    {{0, 0, 3}, false, false, false, false, false},
};

// Gives the shape for failure traces, so {2, 3, 4} becomes "2x3x4". Each number adds at least one
// digit, so the text is empty only before the first, which therefore gets no separator.
std::string shapeText(const Dims& dims) {
    std::string s;
    for (std::size_t d : dims) s += (s.empty() ? "" : "x") + std::to_string(d);
    return s;
}

// The shape alone decides, whatever the class.
TEST_F(ShapeTest, AnswersByShapeForSeveralClasses) {
    for (const ShapeCase& c : kShapes) {
        // The product is 0 as soon as one dimension is 0. It sets the length of the character data
        // below and the expected nonempty answer: 2-by-3-by-4 gives 24, 0-by-0-by-3 gives 0.
        std::size_t count = 1;
        for (std::size_t d : c.dims) count *= d;
        const standin::ArrayPtr arrays[] = {
            Array::numeric(hxDOUBLE_CLASS, c.dims),
            Array::numeric(hxINT16_CLASS, c.dims, true),
            Array::logical(c.dims),
            Array::cell(c.dims),
            Array::chars(c.dims, std::string(count, 'x')),
        };
        for (const auto& a : arrays) {
            SCOPED_TRACE(shapeText(c.dims) + " " + a->className());
            EXPECT_EQ(holds(*a, "vector"), c.vector);
            EXPECT_EQ(holds(*a, "row"), c.row);
            EXPECT_EQ(holds(*a, "column"), c.column);
            EXPECT_EQ(holds(*a, "scalar"), c.scalar);
            EXPECT_EQ(holds(*a, "twod"), c.twoD);
            // "2d" is a second spelling of "twod" and must give the same answer.
            EXPECT_EQ(holds(*a, "2d"), c.twoD);
            EXPECT_EQ(holds(*a, "nonempty"), count != 0);
        }
    }
}

// The last list holds column starts, one more than there are columns: column j owns the stored
// elements from entry j up to, but not including, entry j+1. The steps from 0 to 1 and from 1 to 2
// place the two elements, both in row 0.
standin::ArrayPtr sparseOneByFive() {
    // Two stored elements, in columns 2 and 5.
    return Array::sparse(hxDOUBLE_CLASS, 1, 5, false, {0, 0}, {0, 0, 1, 1, 1, 2});
}

TEST_F(ShapeTest, SparseStorageMattersOnlyToNonsparse) {
    const auto a = sparseOneByFive();
    for (const char* attribute : {"vector", "row", "twod", "2d", "nonempty", "real"})
        EXPECT_TRUE(holds(*a, attribute)) << attribute;
    EXPECT_FALSE(holds(*a, "column"));
    EXPECT_FALSE(holds(*a, "scalar"));
    EXPECT_FALSE(holds(*a, "nonsparse"));
    // A full array of the same class and shape passes, so storage alone makes the difference.
    EXPECT_TRUE(holds(*Array::numeric(hxDOUBLE_CLASS, {1, 5}), "nonsparse"));
}

TEST_F(ShapeTest, OneElementOfAnyKindIsAScalar) {
    // The order matters, as the nonsparse checks below pick the two sparse arrays by index. The
    // first stores no element and the second stores one, yet both are 1-by-1 and so scalar.
    const standin::ArrayPtr arrays[] = {
        Array::sparse(hxDOUBLE_CLASS, 1, 1, false, {}, {0, 0}),
        Array::sparse(hxLOGICAL_CLASS, 1, 1, false, {0}, {0, 1}),
        Array::cell({1, 1}),
        standin::text("x"),
        Array::structure(),
        Array::object("widget", standin::scalar(4)),
    };
    for (const auto& a : arrays) EXPECT_TRUE(holds(*a, "scalar")) << a->className();
    EXPECT_FALSE(holds(*arrays[0], "nonsparse"));
    EXPECT_FALSE(holds(*arrays[1], "nonsparse"));
}

// The presence of imaginary data decides, not its values; only arrays with
// the numeric-class flag can fail.
TEST_F(ShapeTest, RealLooksForImaginaryDataOnNumericArrays) {
    EXPECT_FALSE(holds(*Array::numeric(hxDOUBLE_CLASS, {2, 2}, true), "real"));  // all parts zero
    EXPECT_FALSE(holds(*Array::numeric(hxINT8_CLASS, {1, 1}, true), "real"));
    EXPECT_FALSE(holds(*Array::numeric(hxDOUBLE_CLASS, {0, 0}, true), "real"));  // complex though empty
    // The column starts 0, 0, 1 leave the first column empty and put the one stored element in the
    // second, at row index 1.
    EXPECT_FALSE(holds(*Array::sparse(hxDOUBLE_CLASS, 2, 2, true, {1}, {0, 0, 1}), "real"));
    EXPECT_TRUE(holds(*Array::numeric(hxDOUBLE_CLASS, {2, 2}), "real"));
    EXPECT_TRUE(holds(*sparseOneByFive(), "real"));

    // Built complex and then stripped of its imaginary block, this array must pass: the answer
    // follows the data present now, not how the array was created.
    auto dropped = Array::numeric(hxDOUBLE_CLASS, {1, 3}, true);
    dropped->dropImag();
    EXPECT_TRUE(holds(*dropped, "real"));

    // Numeric-class flag clear: passes whatever it carries.
    EXPECT_TRUE(holds(*Array::object("complexish", Array::numeric(hxDOUBLE_CLASS, {1, 2}, true)), "real"));
    EXPECT_TRUE(holds(*Array::logical({2, 2}), "real"));
    EXPECT_TRUE(holds(*standin::text("abc"), "real"));
    EXPECT_TRUE(holds(*Array::cell({1, 2}), "real"));
}

TEST_F(ShapeTest, NonemptyFollowsTheElementCount) {
    // Three columns need four column starts even when there are no rows.
    EXPECT_FALSE(holds(*Array::sparse(hxDOUBLE_CLASS, 0, 3, false, {}, {0, 0, 0, 0}), "nonempty"));
    // Nothing is stored here either, but the array still has nine elements, so the count that
    // matters is rows times columns and not the stored elements.
    EXPECT_TRUE(holds(*Array::sparse(hxDOUBLE_CLASS, 3, 3, false, {}, {0, 0, 0, 0}), "nonempty"));
    EXPECT_FALSE(holds(*standin::text(""), "nonempty"));
    EXPECT_TRUE(holds(*Array::structure(), "nonempty"));
}

}  // namespace
