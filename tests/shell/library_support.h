// Checks the library's tests share: a result against a value the language
// builds, either the same to the bit (class, sizes, storage) or equal in
// class, size and values, NaN matching NaN.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "language_support.h"

namespace library_test {

using language_test::blockValues;
using language_test::Built;
using language_test::valueOf;
using standin::Array;

struct Same {
    const char* expression;
    const char* expected;  // built by the language: its class, sizes and values
};

inline void expectSame(const std::vector<Same>& cases) {
    for (const Same& c : cases) {
        SCOPED_TRACE(c.expression);
        const Built got = valueOf({std::string("x = ") + c.expression});
        const Built want = valueOf({std::string("x = ") + c.expected});
        ASSERT_TRUE(got.array) << got.reason;
        ASSERT_TRUE(want.array) << want.reason;
        EXPECT_EQ(got.array->className(), want.array->className());
        EXPECT_EQ(got.array->dims(), want.array->dims());
        EXPECT_TRUE(got.array->sameAs(*want.array));
    }
}

// Equal values of one class and size; NaN matches NaN.
inline bool sameValue(Array& a, Array& b) {
    if (a.className() != b.className() || a.dims() != b.dims() || a.isComplex() != b.isComplex()) return false;
    if (a.storedClassId() == hxCELL_CLASS) return a.sameAs(b);
    for (bool imaginary : {false, true}) {
        const std::vector<double> x = blockValues(a, imaginary);
        const std::vector<double> y = blockValues(b, imaginary);
        if (x.size() != y.size()) return false;
        for (std::size_t i = 0; i < x.size(); ++i)
            if (x[i] != y[i] && !(std::isnan(x[i]) && std::isnan(y[i]))) return false;
    }
    return true;
}

struct Case {
    const char* expr;      // an expression; for expectLines a whole line
    const char* expected;  // the same value, built by the language
    const char* className;
};

// line's last value shown against c.expected, built by the language.
inline void expectValue(const std::string& line, const Case& c) {
    SCOPED_TRACE(line);
    Built got = valueOf({line});
    Built want = valueOf({std::string("y = ") + c.expected});
    ASSERT_TRUE(got.array) << got.reason;
    ASSERT_TRUE(want.array) << want.reason;
    EXPECT_EQ(got.array->className(), c.className);
    EXPECT_TRUE(sameValue(*got.array, *want.array));
}

// Each expr an expression, shown as x.
inline void expectCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) expectValue(std::string("x = ") + c.expr, c);
}

// Each expr a whole line.
inline void expectLines(const std::vector<Case>& cases) {
    for (const Case& c : cases) expectValue(c.expr, c);
}

}  // namespace library_test
