// The call language's parser: which texts it accepts, the tree it makes of
// them, and the one-line reason, with its column, for each text it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "parser.h"

namespace {

using hxshell::CallText;
using hxshell::Node;
using hxshell::parseCall;
using hxshell::Refusal;

std::string refusalOf(const std::string& text) {
    Refusal r;
    if (parseCall(text, &r)) return "accepted";
    return r.text();
}

TEST(Parser, AcceptsTheLanguage) {
    const struct {
        const char* text;
        std::size_t arguments;
    } cases[] = {
        {"argvet()", 0},
        {"  argvet ( ) ;  ", 0},
        {"argvet(3, -2.5, .5, 1e-3, 1E+3, 1., Inf, -Inf, NaN, -0, inf, nan)", 12},
        {"argvet([1 2 3], [1, 2; 3, 4], [-0 Inf NaN], [], [ ], [1 -2])", 6},
        {"argvet(true, false)", 2},
        {"argvet('text', \"text\", '', \"\", 'it''s', \"a\"\"b\", '\"', \"'\")", 8},
        {"argvet({1, 'a'; zeros(2) {}}, {}, { })", 3},
        {"argvet(int8([1 2]), zeros (2, 3), reshape([1 2], 2, 1))", 3},
        {"argvet(struct(), object('myclass', 1), cell(2))", 3},
        {"argvet(\t1\t)", 1},
    };
    for (const auto& c : cases) {
        Refusal r;
        auto call = parseCall(c.text, &r);
        ASSERT_TRUE(call.has_value()) << c.text << " -> " << r.text();
        EXPECT_EQ(call->arguments.size(), c.arguments) << c.text;
    }
}

TEST(Parser, RefusesWithReasonAndColumn) {
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"", "column 1: expected a name, found the end of the text"},
        {"foo(1)", "column 1: a call starts with argvet("},
        {"argvet", "column 7: expected '(' after argvet"},
        {"argvet(1", "column 7: unclosed '('"},
        {"argvet(1 2)", "column 10: expected ',' or ')', found '2'"},
        {"argvet(1 'a')", "column 10: expected ',' or ')', found a quote (')"},
        {"argvet(1,)", "column 10: expected a value, found ')'"},
        {"argvet(1) x", "column 11: unexpected 'x' after the call"},
        {"argvet(1);;", "column 11: unexpected ';' after the call"},
        {"argvet([1 2", "column 8: unclosed '['"},
        {"argvet({1", "column 8: unclosed '{'"},
        {"argvet('abc)", "column 8: unclosed text: no closing '"},
        {"argvet(\"abc)", "column 8: unclosed text: no closing \""},
        {"argvet([1 2; 3])", "column 14: ragged rows: row 2 has 1 element, row 1 has 2 elements"},
        {"argvet({1; 2 3})", "column 12: ragged rows: row 2 has 2 elements, row 1 has 1 element"},
        {"argvet([1,,2])", "column 11: expected a value before ','"},
        {"argvet([1;])", "column 11: expected a value before ']'"},
        {"argvet([;1])", "column 9: expected a number, found ';'"},
        {"argvet([1-2])", "column 10: expected ',', ';' or ']', found '-'"},
        {"argvet([1 - 2])", "column 11: a minus sign must be followed directly by a number"},
        {"argvet(- 2)", "column 8: a minus sign must be followed directly by a number"},
        {"argvet(-x)", "column 9: a minus sign must be followed directly by a number"},
        {"argvet(+2)", "column 8: expected a value, found '+'"},
        {"argvet([true])", "column 9: a matrix [ ] holds numbers only; use { } for other values"},
        {"argvet(['a'])", "column 9: a matrix [ ] holds numbers only; use { } for other values"},
        {"argvet([[1]])", "column 9: a matrix [ ] holds numbers only; use { } for other values"},
        {"argvet({zeros (2)})", "column 15: inside [ ] and { } a call's '(' must follow its name directly"},
        {"argvet(1x)", "column 8: bad number '1x'"},
        {"argvet(1e)", "column 8: bad number '1e': the exponent has no digits"},
        {"argvet(1.2.3)", "column 8: bad number '1.2.3'"},
        {"argvet(0x1F)", "column 8: bad number '0x1F'"},
        {"argvet(.)", "column 8: bad number: no digits"},
        {"argvet(1e999)", "column 8: number 1e999 is too large for a double"},
        {"argvet(1 @)", "column 10: expected ',' or ')', found '@'"},
        {"argvet(\xC3\xA9)", "column 8: expected a value, found byte 0xC3"},
        {"argvet(\n)", "column 8: expected a value, found byte 0x0A"},
    };
    for (const auto& c : cases) EXPECT_EQ(refusalOf(c.text), c.reason) << c.text;
}

TEST(Parser, BoundsNesting) {
    auto nested = [](std::size_t levels) {
        std::string s = "argvet(";
        for (std::size_t i = 1; i < levels; ++i) s += "{";
        for (std::size_t i = 1; i < levels; ++i) s += "}";
        return s + ")";
    };
    EXPECT_EQ(refusalOf(nested(hxshell::kMaxNesting)), "accepted");
    EXPECT_EQ(refusalOf(nested(hxshell::kMaxNesting + 1)), "column 71: nesting deeper than 64 levels");
    // Far deeper than any stack would survive unguarded.
    const std::string deep = "argvet(" + std::string(100000, '{');
    EXPECT_EQ(refusalOf(deep), "column 71: nesting deeper than 64 levels");
    EXPECT_EQ(refusalOf("argvet(" + std::string(100000, '(')), "column 8: expected a value, found '('");
}

TEST(Parser, TextsKeepTheirBytes) {
    Refusal r;
    auto call = parseCall("argvet('it''s', \"say \"\"hi\"\"\", '', '\xC3\xA9\t%s')", &r);
    ASSERT_TRUE(call) << r.text();
    const auto& a = call->arguments;
    ASSERT_EQ(a.size(), 4u);
    EXPECT_EQ(a[0].text, "it's");
    EXPECT_EQ(a[1].text, "say \"hi\"");
    EXPECT_EQ(a[2].kind, Node::Kind::Text);
    EXPECT_EQ(a[2].text, "");
    EXPECT_EQ(a[3].text, "\xC3\xA9\t%s");
    EXPECT_EQ(a[3].column, 35u);
}

TEST(Parser, MatrixRowsAndSpecialNumbers) {
    Refusal r;
    auto call = parseCall("argvet([1, -0; Inf -Inf; NaN .5])", &r);
    ASSERT_TRUE(call) << r.text();
    const Node& m = call->arguments.at(0);
    ASSERT_EQ(m.kind, Node::Kind::Matrix);
    ASSERT_EQ(m.rows.size(), 3u);
    EXPECT_TRUE(std::signbit(m.rows[0][1].number.value));
    EXPECT_EQ(m.rows[0][1].number.value, 0.0);
    EXPECT_EQ(m.rows[1][0].number.value, INFINITY);
    EXPECT_EQ(m.rows[1][1].number.value, -INFINITY);
    EXPECT_TRUE(std::isnan(m.rows[2][0].number.value));
    EXPECT_EQ(m.rows[2][1].number.value, 0.5);
}

// Whole numbers within 64 bits keep their exact magnitude in any notation;
// a fraction is marked even when the double rounds it away.
TEST(Parser, WholeLiteralsAreExact) {
    const struct {
        const char* literal;
        bool exact;
        bool fractional;
        bool negative;
        std::uint64_t magnitude;
    } cases[] = {
        {"18446744073709551615", true, false, false, 18446744073709551615u},
        {"-9223372036854775808", true, false, true, 9223372036854775808u},
        {"9007199254740993", true, false, false, 9007199254740993u},  // 2^53 + 1, not a double
        {"-0", true, false, true, 0},
        {"007", true, false, false, 7},
        {"1e3", true, false, false, 1000},
        {"5.0", true, false, false, 5},
        {"9007199254740993.0", true, false, false, 9007199254740993u},
        {"9.007199254740993e15", true, false, false, 9007199254740993u},
        {"900719925474099300e-2", true, false, false, 9007199254740993u},
        {"18446744073709551615.000", true, false, false, 18446744073709551615u},
        {"0.000e999999999999", true, false, false, 0},
        {".5", false, true, false, 0},
        {"9007199254740993.5", false, true, false, 0},  // its double is whole
        {"1e-400", false, true, false, 0},
        {"18446744073709551616", false, false, false, 0},  // past 64 bits
        {"1.8446744073709551616e19", false, false, false, 0},
        {"1e20", false, false, false, 0},
        {"Inf", false, false, false, 0},
    };
    for (const auto& c : cases) {
        Refusal r;
        auto call = parseCall(std::string("argvet(") + c.literal + ")", &r);
        ASSERT_TRUE(call) << c.literal << " -> " << r.text();
        const auto& n = call->arguments.at(0).number;
        EXPECT_EQ(n.exact, c.exact) << c.literal;
        EXPECT_EQ(n.fractional, c.fractional) << c.literal;
        if (c.exact) {
            EXPECT_EQ(n.negative, c.negative) << c.literal;
            EXPECT_EQ(n.magnitude, c.magnitude) << c.literal;
        }
    }
}

}  // namespace
