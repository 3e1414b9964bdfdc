// Upper-casing the copy of FUNCTION_NAME that messages show.
#include <gtest/gtest.h>

#include <string>

#include "text/ordinal.h"

namespace {

std::string upperCased(std::string text) {
    upperCaseInPlace(&text[0]);
    return text;
}

TEST(UpperCaseInPlace, ChangesOnlyLettersOneByteAtATime) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"my_filter2", "MY_FILTER2"},
        {"", ""},
        {"ALREADY_UP", "ALREADY_UP"},
        {"MiXeD.case-9 %s", "MIXED.CASE-9 %S"},
        // Bytes above 127 are left alone in the default locale.
        {"caf\xc3\xa9", "CAF\xc3\xa9"},
    };
    for (const Case& c : cases) EXPECT_EQ(upperCased(c.in), c.out) << c.in;
}

TEST(UpperCaseInPlace, StopsAtTheTerminator) {
    char text[] = "ab\0cd";
    upperCaseInPlace(text);
    EXPECT_EQ(std::string(text, sizeof text - 1), std::string("AB\0cd", 5));
}

}  // namespace
