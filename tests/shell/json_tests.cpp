// The JSON writer: escaping of every kind of byte, and the shape of the
// lines hxhost writes for each outcome.
#include <gtest/gtest.h>

#include <string>

#include "json.h"
#include "shell.h"

namespace {

using hxshell::jsonString;

TEST(Json, EscapesStrings) {
    const struct {
        std::string in;
        const char* out;
    } cases[] = {
        {"plain text", "\"plain text\""},
        {"", "\"\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"back\\slash", "\"back\\\\slash\""},
        {"a\nb\tc\rd\be\ff", "\"a\\nb\\tc\\rd\\be\\ff\""},
        {std::string("nul\0x", 5), "\"nul\\u0000x\""},
        {"\x01\x1f\x7f/", "\"\\u0001\\u001F\x7f/\""},
        {"%s %d", "\"%s %d\""},
        // Valid UTF-8 of two, three and four bytes passes through.
        {"\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "\"\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\""},
        // Stray, truncated, overlong, surrogate and too-large sequences do not.
        {"\xA9", "\"\\u00A9\""},
        {"\xC3", "\"\\u00C3\""},
        {"\xC3x", "\"\\u00C3x\""},
        {"\xE2\x82", "\"\\u00E2\\u0082\""},
        {"\xC0\xAF", "\"\\u00C0\\u00AF\""},
        {"\xE0\x80\xAF", "\"\\u00E0\\u0080\\u00AF\""},
        {"\xED\xA0\x80", "\"\\u00ED\\u00A0\\u0080\""},
        {"\xF4\x90\x80\x80", "\"\\u00F4\\u0090\\u0080\\u0080\""},
        {"\xFF\xFE", "\"\\u00FF\\u00FE\""},
        {"\xC3\xA9\xA9", "\"\xC3\xA9\\u00A9\""},
    };
    for (const auto& c : cases) EXPECT_EQ(jsonString(c.in), c.out) << c.in;
}

TEST(Json, WriterPlacesCommas) {
    hxshell::JsonWriter w;
    w.beginObject();
    w.key("a");
    w.beginArray();
    w.string("x");
    w.beginObject();
    w.endObject();
    w.beginArray();
    w.endArray();
    w.endArray();
    w.key("b\"");
    w.string("y");
    w.endObject();
    EXPECT_EQ(w.text(), "{\"a\":[\"x\",{},[]],\"b\\\"\":\"y\"}");
}

TEST(Json, OutcomeLines) {
    standin::Outcome returned;
    returned.warnings = {{"tarvex:removing:function", "gone"}, {"w:x", "two\nlines"}};
    EXPECT_EQ(hxshell::outcomeJson(returned),
              "{\"status\":\"returned\",\"warnings\":[{\"identifier\":\"tarvex:removing:function\",\"message\":\"gone\"},"
              "{\"identifier\":\"w:x\",\"message\":\"two\\nlines\"}]}");

    standin::Outcome error;
    error.status = standin::Outcome::Status::Error;
    error.error = {"tarvex:f:e", "bad \xFF"};
    EXPECT_EQ(hxshell::outcomeJson(error),
              "{\"status\":\"error\",\"error\":{\"identifier\":\"tarvex:f:e\",\"message\":\"bad \\u00FF\"},"
              "\"warnings\":[]}");

    EXPECT_EQ(hxshell::invalidJson("column 3: unknown name 'x'"),
              "{\"status\":\"invalid\",\"reason\":\"column 3: unknown name 'x'\"}");
}

TEST(HumanForm, WarningsThenTheError) {
    standin::Outcome o;
    o.status = standin::Outcome::Status::Error;
    o.warnings = {{"tarvex:removing:function", "ARGVET will be removed."}};
    o.error = {"tarvex:f:invalidType", "line one\nline two"};
    EXPECT_EQ(hxshell::outcomeText(o),
              "Warning: ARGVET will be removed.\n  [tarvex:removing:function]\n"
              "Error: line one\nline two\n  [tarvex:f:invalidType]\n");
    EXPECT_EQ(hxshell::outcomeText(standin::Outcome{}), "");
}

}  // namespace
