// Argument positions as the reports spell them, driven through the class
// report: A is a char array that CLASSES {"double"} rejects, so the first
// message line names the position.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "support/plugin_call.h"

namespace {

using namespace argvet_test;
using standin::ArrayPtr;

const char* const kPositionError = "tarvex:argvet:positionLessThanOne";

Outcome rejectAt(ArrayPtr position) {
    return run(vet(standin::text("abc"), {"double"}, {}, "myfilter", "H", std::move(position)));
}

std::string firstLine(const std::string& message) { return message.substr(0, message.find('\n')); }

class OrdinalTest : public PluginTest {};

struct Spelled {
    double position;
    const char* ordinal;
};

TEST_F(OrdinalTest, PositionsAreSpelledAsOrdinals) {
    const double inf = std::numeric_limits<double>::infinity();
    const Spelled cases[] = {
        {1, "first"},        {2, "second"},       {3, "third"},         {12, "twelfth"},
        {20, "twentieth"},   {21, "21st"},        {22, "22nd"},         {23, "23rd"},
        {24, "24th"},        {100, "100th"},      {101, "101st"},       {102, "102nd"},
        {111, "111th"},      {112, "112th"},      {113, "113th"},       {121, "121st"},
        {1001, "1001st"},    {1011, "1011th"},    {2147483647, "2147483647th"},
        // Fractions truncate toward zero.
        {1.9, "first"},      {20.5, "twentieth"}, {21.7, "21st"},       {2147483647.9, "2147483647th"},
        // Beyond the 32-bit range the position saturates to the largest one.
        {2147483648.0, "2147483647th"}, {1e300, "2147483647th"}, {inf, "2147483647th"},
    };
    for (const Spelled& c : cases) {
        SCOPED_TRACE(c.position);
        const Outcome o = rejectAt(standin::scalar(c.position));
        EXPECT_RAISED(o, "tarvex:myfilter:invalidType");
        EXPECT_EQ(firstLine(o.error.message),
                  std::string("Function MYFILTER expected its ") + c.ordinal + " input, H,");
    }
}

TEST_F(OrdinalTest, PositionsBelowOneRaiseThePositionError) {
    const double inf = std::numeric_limits<double>::infinity();
    const double positions[] = {0, -1, 0.9, -0.5, -1.2, -3, -1e10, -2147483648.0, -2147483649.0,
                                std::nan(""), -inf};
    for (double p : positions) {
        SCOPED_TRACE(p);
        EXPECT_RAISED_WITH(rejectAt(standin::scalar(p)), kPositionError,
                           "Argument position must be positive.");
    }
}

// The position may be of any numeric class; the host reads it as a double.
TEST_F(OrdinalTest, PositionsOfOtherNumericClasses) {
    Outcome o = rejectAt(standin::typedRow<std::int32_t>(hxINT32_CLASS, {3}));
    EXPECT_EQ(firstLine(o.error.message), "Function MYFILTER expected its third input, H,");
    o = rejectAt(standin::typedRow<float>(hxSINGLE_CLASS, {21.7f}));
    EXPECT_EQ(firstLine(o.error.message), "Function MYFILTER expected its 21st input, H,");
    o = rejectAt(standin::typedRow<std::uint64_t>(hxUINT64_CLASS, {std::uint64_t{1} << 63}));
    EXPECT_EQ(firstLine(o.error.message), "Function MYFILTER expected its 2147483647th input, H,");
    EXPECT_RAISED(rejectAt(standin::typedRow<std::int8_t>(hxINT8_CLASS, {-1})), kPositionError);
    EXPECT_RAISED(rejectAt(standin::typedRow<std::uint8_t>(hxUINT8_CLASS, {0})), kPositionError);
}

// The position is read only while a report is composed.
TEST_F(OrdinalTest, ACallThatPassesNeverReadsThePosition) {
    const double inf = std::numeric_limits<double>::infinity();
    for (double p : {0.0, -7.0, std::nan(""), -inf, inf}) {
        SCOPED_TRACE(p);
        EXPECT_RETURNED(run(vet(standin::scalar(1), {"double"}, {}, "f", "x", standin::scalar(p))));
    }
}

}  // namespace
