/*
 * Turns one call of the plug-in into a yes or no for a single attribute. holds vets a copy of the
 * array, and when the call raises, it compares the identifier with the suffix that idSuffixOf
 * looks up for the attribute.
 */
#include "attributes/attribute_cases.h"

#include <map>

namespace argvet_test {

std::string idSuffixOf(const std::string& attribute) {
    static const std::map<std::string, std::string> suffixes = {
        {"real", "expectedReal"},         {"vector", "expectedVector"},
        {"row", "expectedRow"},           {"column", "expectedColumn"},
        {"scalar", "expectedScalar"},     {"twod", "expected2D"},
        {"2d", "expected2D"},             {"nonsparse", "expectedNonsparse"},
        {"nonempty", "expectedNonempty"}, {"integer", "expectedInteger"},
        {"nonnegative", "expectedNonnegative"}, {"positive", "expectedPositive"},
        {"nonnan", "expectedNonNaN"},     {"finite", "expectedFinite"},
        {"nonzero", "expectedNonZero"},   {"even", "expectedEven"},
        {"odd", "expectedOdd"},
    };
    auto it = suffixes.find(attribute);
    // A name without a row gives an empty suffix, so holds then expects the bare
    // "tarvex:myfilter:", which no attribute in the table fails with.
    return it == suffixes.end() ? std::string() : it->second;
}

bool holds(const standin::Array& a, const std::string& attribute) {
    const Outcome o = run(vet(a.clone(), {a.className()}, {attribute}));
    // EXPECT rather than ASSERT: a stray warning is recorded and the answer is still worked out
    // and returned.
    EXPECT_TRUE(warningsAfterNotice(o).empty()) << attribute << ": " << describe(o);
    if (o.status == Outcome::Status::Returned) return true;
    EXPECT_EQ(o.error.identifier, "tarvex:myfilter:" + idSuffixOf(attribute)) << describe(o);
    return false;
}

}  // namespace argvet_test
