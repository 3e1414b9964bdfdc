// Checks for the numeric families' tests: a result against values from
// mathematics within a tolerance, its class and size against the host's
// rules, and a refusal's reason.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "language_support.h"

namespace numeric_test {

struct Near {
    const char* expression;
    const char* expected;  // built by the language; only its values and size count
    const char* className;
    double tolerance;      // relative, and absolute near 0
};

inline void expectNear(const std::vector<Near>& cases) {
    for (const Near& c : cases) {
        SCOPED_TRACE(c.expression);
        language_test::Built got = language_test::valueOf({std::string("x = ") + c.expression});
        language_test::Built want = language_test::valueOf({std::string("x = ") + c.expected});
        ASSERT_TRUE(got.array) << got.reason;
        ASSERT_TRUE(want.array) << want.reason;
        EXPECT_EQ(got.array->className(), c.className);
        EXPECT_EQ(got.array->dims(), want.array->dims());
        EXPECT_EQ(got.array->isComplex(), want.array->isComplex());
        for (bool imaginary : {false, true}) {
            const std::vector<double> x = language_test::blockValues(*got.array, imaginary);
            const std::vector<double> y = language_test::blockValues(*want.array, imaginary);
            ASSERT_EQ(x.size(), y.size());
            for (std::size_t i = 0; i < x.size(); ++i) {
                if (std::isnan(y[i]) || std::isinf(y[i])) {
                    EXPECT_TRUE(std::isnan(y[i]) ? std::isnan(x[i]) : x[i] == y[i]) << i << ": " << x[i];
                } else {
                    EXPECT_LE(std::fabs(x[i] - y[i]), c.tolerance * std::max(1.0, std::fabs(y[i])))
                        << "element " << i << ": " << x[i] << " for " << y[i];
                }
            }
        }
    }
}

// Each line sets x, the same to the bit as the value expected[k] builds.
inline void expectLinesGive(const std::vector<std::string>& lines, const std::vector<const char*>& expected) {
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t k = 0; k < lines.size(); ++k) {
        SCOPED_TRACE(lines[k]);
        language_test::Built got = language_test::valueOf({lines[k]});
        language_test::Built want = language_test::valueOf({std::string("x = ") + expected[k]});
        ASSERT_TRUE(got.array) << got.reason;
        EXPECT_TRUE(got.array->sameAs(*want.array));
    }
}

struct Refused {
    const char* line;
    const char* reason;  // a part of the refusal's reason
};

inline void expectRefused(const std::vector<Refused>& cases, std::size_t maxElements = hxshell::kDefaultMaxElements) {
    hxshell::Limits limits;
    limits.maxElements = maxElements;
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string got = language_test::refusalOf(c.line, limits);
        EXPECT_NE(got.find(c.reason), std::string::npos) << got;
    }
}

}  // namespace numeric_test
