// The JSON writer: escaping of every kind of byte, and the shape of the
// lines hxhost writes for each outcome.
#include <gtest/gtest.h>

#include <string>

#include "driver/json.h"
#include "driver/records.h"
#include "standin/array.h"

namespace {

using hxshell::jsonString;

TEST(Json, EscapesStrings) {
    const struct {
        // A std::string built with a length, since one input holds a NUL where a C string would
        // end. The output can be a C string because the NUL is escaped there.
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

// The caller never asks for a comma: the writer puts one before each item but the first of its
// container, and none between a key and its value. The empty object and array check that opening
// and closing a container does not lose the state of the one around it.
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
    // The first member ended with a closing bracket, not a string, and a comma is still due. The
    // quote shows that keys are escaped like values.
    w.key("b\"");
    w.string("y");
    w.endObject();
    EXPECT_EQ(w.text(), "{\"a\":[\"x\",{},[]],\"b\\\"\":\"y\"}");
}

TEST(Json, RecordsOfEachKind) {
    standin::Outcome returned;
    returned.warnings = {{"tarvex:removing:function", "gone"}, {"w:x", "two\nlines"}};
    EXPECT_EQ(hxshell::outcomeJson(returned, 3),
              "{\"status\":\"returned\",\"version\":1,\"line\":3,\"warnings\":[{\"identifier\":"
              "\"tarvex:removing:function\",\"message\":\"gone\"},{\"identifier\":\"w:x\",\"message\":\"two\\nlines\"}]}");

    standin::Outcome error;
    error.status = standin::Outcome::Status::Error;
    error.error = {"tarvex:f:e", "bad \xFF"};
    EXPECT_EQ(hxshell::outcomeJson(error, 12),
              "{\"status\":\"error\",\"version\":1,\"line\":12,\"error\":{\"identifier\":\"tarvex:f:e\",\"message\":"
              "\"bad \\u00FF\"},\"warnings\":[],\"stack\":[]}");

    // An entry with no near name gives a null nearest, and one that is not text gives a null entry
    // as well. The hints member is written when hints are passed; the two records above have none.
    hxshell::Hint near{2, true, "Real", "real"}, far{3, true, "squarish", ""}, notText{4, false, "", ""};
    EXPECT_EQ(hxshell::outcomeJson(standin::Outcome{}, 1, {near, far, notText}),
              "{\"status\":\"returned\",\"version\":1,\"line\":1,\"warnings\":[],\"hints\":["
              "{\"index\":2,\"entry\":\"Real\",\"nearest\":\"real\"},{\"index\":3,\"entry\":\"squarish\",\"nearest\":null},"
              "{\"index\":4,\"entry\":null,\"nearest\":null}]}");

    EXPECT_EQ(hxshell::invalidJson("unknown name 'x'", 4, 3),
              "{\"status\":\"invalid\",\"version\":1,\"line\":4,\"column\":3,\"reason\":\"unknown name 'x'\"}");

    // The event is given the pointer from get(), so value has to stay alive until shownJson has
    // taken the class and size from it.
    standin::ArrayPtr value = standin::doubles({2, 1}, {1, 2});
    hxshell::Event shown;
    shown.kind = hxshell::Event::Kind::Show;
    shown.line = 5;
    shown.name = "x";
    shown.text = "x =\n\n     1\n     2\n\n";
    shown.value = value.get();
    EXPECT_EQ(hxshell::shownJson(shown),
              "{\"status\":\"shown\",\"version\":1,\"line\":5,\"name\":\"x\",\"class\":\"double\",\"size\":[2,1],"
              "\"text\":\"x =\\n\\n     1\\n     2\\n\\n\"}");
}

const standin::Message kNotice{"tarvex:removing:function", "ARGVET will be removed."};
const standin::Message kNotFound{"tarvex:argvet:attributeNotFound", "Failed to find attribute in list."};

// A caught error gets a caught member in place of the stack, even when frames are passed. An
// uncaught one writes its stack even if empty, as errorJson does, while invalidJson without
// frames, in the test above, leaves the member out.
TEST(Json, RecordsOfARunningProgram) {
    standin::Outcome error;
    error.status = standin::Outcome::Status::Error;
    error.error = {"tarvex:f:e", "bad"};
    const std::vector<hxshell::StackLine> stack = {{"inner", 4}, {"@(x) f(x)", 2}};
    const std::string message = "\"error\":{\"identifier\":\"tarvex:f:e\",\"message\":\"bad\"}";
    const struct {
        std::string got;
        std::string want;
    } cases[] = {
        {hxshell::outcomeJson(error, 3, {}, true, stack),
         "{\"status\":\"error\",\"version\":1,\"line\":3," + message + ",\"warnings\":[],\"caught\":true}"},
        {hxshell::outcomeJson(error, 3, {}, false, stack),
         "{\"status\":\"error\",\"version\":1,\"line\":3," + message +
             ",\"warnings\":[],\"stack\":[{\"name\":\"inner\",\"line\":4},{\"name\":\"@(x) f(x)\",\"line\":2}]}"},
        {hxshell::errorJson(error.error, 5, {}),
         "{\"status\":\"error\",\"version\":1,\"line\":5," + message + ",\"warnings\":[],\"stack\":[]}"},
        {hxshell::invalidJson("no", 6, 2, {{"f", 9}}),
         "{\"status\":\"invalid\",\"version\":1,\"line\":6,\"column\":2,\"reason\":\"no\",\"stack\":[{\"name\":\"f\","
         "\"line\":9}]}"},
        {hxshell::printedJson("a|\n", 7), "{\"status\":\"printed\",\"version\":1,\"line\":7,\"text\":\"a|\\n\"}"},
        {hxshell::warningJson({"", "w"}, 8),
         "{\"status\":\"warning\",\"version\":1,\"line\":8,\"warning\":{\"identifier\":\"\",\"message\":\"w\"}}"},
        {hxshell::stoppedJson("interrupted", 9), "{\"status\":\"stopped\",\"version\":1,\"line\":9,\"reason\":\"interrupted\"}"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
    // The human form hides a caught error and follows an uncaught one with its frames.
    hxshell::HumanForm human(false, false);
    EXPECT_EQ(human.outcome(error, {}, true, stack), "");
    EXPECT_EQ(human.outcome(error, {}, false, stack),
              "Error: bad\n  [tarvex:f:e]\nError in inner (line 4)\nError in @(x) f(x) (line 2)\n");
}

// The warnings come first in their own order, each followed by its identifier, with the hint
// directly after the attributeNotFound warning and the error last. A message with a line break is
// printed whole.
TEST(HumanForm, WarningsThenTheErrorWithHints) {
    standin::Outcome o;
    o.status = standin::Outcome::Status::Error;
    o.warnings = {kNotice, kNotFound};
    o.error = {"tarvex:f:invalidType", "line one\nline two"};
    hxshell::HumanForm human(false, false);
    EXPECT_EQ(human.outcome(o, {{1, true, "Real", "real"}}),
              "Warning: ARGVET will be removed.\n  [tarvex:removing:function]\n"
              "Warning: Failed to find attribute in list.\n  [tarvex:argvet:attributeNotFound]\n"
              "hxhost: 'Real' is not an attribute name; did you mean 'real'?\n"
              "Error: line one\nline two\n  [tarvex:f:invalidType]\n");
    EXPECT_EQ(human.outcome(standin::Outcome{}, {}), "");

    // The warning made an error gets its hint too.
    standin::Outcome raised;
    raised.status = standin::Outcome::Status::Error;
    raised.error = kNotFound;
    // The hint follows whichever message reports the missing attribute, here the error itself. An
    // entry that is not text has no name to quote, so it is given by its position.
    EXPECT_EQ(human.outcome(raised, {{2, false, "", ""}}),
              "Error: Failed to find attribute in list.\n  [tarvex:argvet:attributeNotFound]\n"
              "hxhost: entry 2 of ATTRIBUTES is not text; see hxhost --list attributes\n");
}

// The form keeps state across calls: it prints the first removal notice and just counts later
// ones. Reading noticeCount does not reset it, so the second notice gives 1 more time and the
// third, after that reading, 2 more times.
TEST(HumanForm, NoticeShownOnceThenCounted) {
    standin::Outcome o;
    o.warnings = {kNotice};
    hxshell::HumanForm counting(false, true);
    EXPECT_EQ(counting.outcome(o, {}), "Warning: ARGVET will be removed.\n  [tarvex:removing:function]\n");
    EXPECT_EQ(counting.noticeCount(), "");
    EXPECT_EQ(counting.outcome(o, {}), "");
    EXPECT_EQ(counting.noticeCount(),
              "hxhost: the removal notice was issued 1 more time (--warning off:tarvex:removing:function silences it)\n");
    counting.outcome(o, {});
    EXPECT_EQ(counting.noticeCount(),
              "hxhost: the removal notice was issued 2 more times (--warning off:tarvex:removing:function silences "
              "it)\n");

    // Quiet: errors only, with their hints.
    hxshell::HumanForm quiet(true, true);
    o.warnings = {kNotice, kNotFound, kNotFound};
    o.status = standin::Outcome::Status::Error;
    o.error = kNotFound;
    // Three attributeNotFound messages come with three hints. The two warnings are hidden, and
    // nothing is printed for a and b; the third hint appears beside the error.
    EXPECT_EQ(quiet.outcome(o, {{1, true, "a", ""}, {2, true, "b", ""}, {3, true, "Odd", "odd"}}),
              "Error: Failed to find attribute in list.\n  [tarvex:argvet:attributeNotFound]\n"
              "hxhost: 'Odd' is not an attribute name; did you mean 'odd'?\n");
    // This form was given a single notice, so there is no repetition to report.
    EXPECT_EQ(quiet.noticeCount(), "");
}

}  // namespace
