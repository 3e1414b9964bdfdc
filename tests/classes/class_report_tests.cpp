// The "invalidType" error: identifier, both message forms, how CLASSES is
// listed and cut, long and odd names, and entries that are not text.
#include <cctype>
#include <string>
#include <vector>

#include "classes/cells.h"
#include "support/plugin_call.h"

namespace {

using namespace argvet_test;
using namespace class_test;

// What the entry "numeric" turns into when the report lists CLASSES. It is 57 characters long, and
// the expected cuts in ListRendering and LongestMessagesArriveWhole are worked out from that
// length, so a change here shifts them too.
const std::string kNumeric = "double, single, uint8, uint16, uint32, int8, int16, int32";

// Splits at each newline and keeps empty pieces, since blank lines are part of the message form.
// The text after the last newline is pushed as well, so even an empty message yields one line.
std::vector<std::string> lines(const std::string& message) {
    std::vector<std::string> out;
    std::string::size_type start = 0;
    for (;;) {
        const auto end = message.find('\n', start);
        out.push_back(message.substr(start, end - start));
        if (end == std::string::npos) return out;
        start = end + 1;
    }
}

// The class list as the fourth message line shows it, after its two blanks.
std::string listShown(const Outcome& o) {
    const std::vector<std::string> l = lines(o.error.message);
    // The count is tested first, because l[3] exists only once there are at least four lines.
    if (l.size() != 6 || l[3].compare(0, 2, "  ") != 0) {
        ADD_FAILURE() << "not a six-line class message: " << describe(o);
        // ADD_FAILURE does not stop the test, so the caller goes on with an empty list. Where a
        // caller expects "" the comparison then passes, and the failure recorded above is what
        // marks the test as failed.
        return {};
    }
    return l[3].substr(2);
}

// abcdefghij... of the given length, so any cut shows where it fell.
std::string letters(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
    return s;
}

std::string upper(std::string s) {
    // The cast to unsigned char is needed because toupper has undefined behaviour for a negative
    // value, which a plain char can hold.
    for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s;
}

// Puts the fixed rest of the message around the list and the class, so a test spells out just the
// first line. BothMessageForms writes the same text by hand; a change of wording has to be made in
// both places.
std::string tail(const std::string& firstLine, const std::string& list, const std::string& cls) {
    return firstLine + "\nto be one of these types:\n\n  " + list + "\n\nInstead its type was " + cls + ".";
}

// vet takes class names as text, so a cell with other kinds of entry is put into the Call
// afterwards. The default position of 2 gives the "second input" form.
Outcome vetWith(ArrayPtr a, ArrayPtr classes, ArrayPtr position = standin::scalar(2)) {
    Call c = vet(std::move(a), {}, {}, "myfilter", "H", std::move(position));
    c.classes = std::move(classes);
    return run(c);
}

class ClassReportTest : public PluginTest {};

TEST_F(ClassReportTest, BothMessageForms) {
    EXPECT_RAISED_WITH(run(vet(standin::text("abc"), {"double", "single"}, {})),
                       "tarvex:myfilter:invalidType",
                       "Function MYFILTER expected its second input, H,\n"
                       "to be one of these types:\n"
                       "\n"
                       "  double, single\n"
                       "\n"
                       "Instead its type was char.");
    // A null position gives the short form: no ordinal, and no commas round the variable name.
    EXPECT_RAISED_WITH(run(vet(standin::text("abc"), {"double", "single"}, {}, "myfilter", "H", nullptr)),
                       "tarvex:myfilter:invalidType",
                       "Function MYFILTER expected its input H\n"
                       "to be one of these types:\n"
                       "\n"
                       "  double, single\n"
                       "\n"
                       "Instead its type was char.");
    // An empty CLASSES matches nothing, and the list line still appears with just its two blanks.
    EXPECT_RAISED_WITH(run(vet(standin::boolean(true), {}, {})), "tarvex:myfilter:invalidType",
                       "Function MYFILTER expected its second input, H,\n"
                       "to be one of these types:\n"
                       "\n"
                       "  \n"
                       "\n"
                       "Instead its type was logical.");
}

TEST_F(ClassReportTest, IdentifierKeepsTheFunctionNameAsTyped) {
    const Outcome o = run(vet(Array::cell({0, 0}), {"double"}, {}, "my_Filter2", "in_1", standin::scalar(3)));
    EXPECT_RAISED_WITH(o, "tarvex:my_Filter2:invalidType",
                       tail("Function MY_FILTER2 expected its third input, in_1,", "double", "cell"));
}

// A mismatch ends the call before the attribute stage could warn or fail.
TEST_F(ClassReportTest, AttributeStageNeverRuns) {
    const Outcome o = run(vet(standin::text("abc"), {"double"}, {"nosuchattribute", "nonempty"}));
    EXPECT_RAISED(o, "tarvex:myfilter:invalidType");
    EXPECT_TRUE(warningsAfterNotice(o).empty()) << describe(o);
}

TEST_F(ClassReportTest, PositionErrorTakesThePlaceOfInvalidType) {
    // 0.5 is above zero but still refused, so the limit is one. The position's value matters only
    // once A has failed the class stage: EntryTest.WellFormedInputsPassValidation passes 0 and -3
    // with a matching class, and those calls return.
    for (double p : {0.0, -3.0, 0.5}) {
        SCOPED_TRACE(p);
        EXPECT_RAISED_WITH(run(vet(standin::text("abc"), {"double"}, {}, "myfilter", "H", standin::scalar(p))),
                           "tarvex:argvet:positionLessThanOne", "Argument position must be positive.");
    }
}

TEST_F(ClassReportTest, ListRendering) {
    struct Case {
        std::vector<std::string> classes;
        std::string list;
    };
    // Entries are cut to 64 characters and the whole list to 127. Only the exact text "numeric"
    // expands; a capital or a trailing blank leaves the entry as typed. An empty entry keeps its
    // separators. With two characters left the separator is dropped, with three it is written.
    const Case cases[] = {
        {{}, ""},
        {{"double"}, "double"},
        {{"numeric", "logical"}, kNumeric + ", logical"},
        {{"Numeric"}, "Numeric"},
        {{"numeric "}, "numeric "},
        {{"", "double", ""}, ", double, "},
        {{letters(70)}, letters(64)},
        // 57 + 2 + 57 + 2 = 118: the third expansion gets the 9 that remain.
        {{"numeric", "numeric", "numeric"}, kNumeric + ", " + kNumeric + ", double, s"},
        // Room 2 after abcdefg: xy follows with no separator, zzz is left out.
        {{"numeric", "numeric", "abcdefg", "xy", "zzz"}, kNumeric + ", " + kNumeric + ", abcdefgxy"},
        // Room 3 takes a separator; the next entry is cut to the 1 left.
        {{"numeric", "numeric", "abcdef", "xy"}, kNumeric + ", " + kNumeric + ", abcdef, x"},
        // An entry that fills the room exactly ends the list.
        {{"numeric", "numeric", "abcdefghi", "z"}, kNumeric + ", " + kNumeric + ", abcdefghi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.classes));
        const Outcome o = run(vet(standin::text("abc"), c.classes, {}));
        EXPECT_RAISED(o, "tarvex:myfilter:invalidType");
        EXPECT_EQ(listShown(o), c.list);
        EXPECT_LE(listShown(o).size(), 127u);
    }
}

TEST_F(ClassReportTest, LongFunctionNamesAreCutTo63) {
    for (std::size_t n : {63u, 64u, 70u}) {
        SCOPED_TRACE(n);
        // 63 comes through whole, 64 loses one character and 70 loses seven. The same cut name is
        // expected in the identifier and, in capitals, in the message.
        const std::string cut = letters(n).substr(0, 63);
        const Outcome o = run(vet(standin::text("abc"), {"double"}, {}, letters(n), "H"));
        EXPECT_RAISED_WITH(o, "tarvex:" + cut + ":invalidType",
                           tail("Function " + upper(cut) + " expected its second input, H,", "double", "char"));
    }
}

TEST_F(ClassReportTest, LongVariableAndClassNamesAreCutTo64) {
    for (std::size_t n : {63u, 64u, 65u, 70u}) {
        SCOPED_TRACE(n);
        const std::string cut = letters(n).substr(0, 64);
        // letters(n) serves as class name and variable name at once, and both keep 64 characters,
        // one more than a function name does. At 65 just the final letter goes.
        const Outcome o = run(vet(Array::object(letters(n), standin::scalar(1)), {"double"}, {}, "f", letters(n)));
        EXPECT_RAISED_WITH(o, "tarvex:f:invalidType",
                           tail("Function F expected its second input, " + cut + ",", "double", cut));
    }
}

// Every text goes to the host as an argument of "%s", never as a format.
TEST_F(ClassReportTest, PercentSignsShowAsTyped) {
    // Read as a format, "%n" would make a printf-style call write through a pointer that was never
    // passed. Capitals reach the letters after a percent sign too, so the message shows MY%SFUN%D
    // while the identifier keeps the small letters.
    const Outcome o = run(vet(Array::object("cls%x", standin::scalar(1)), {"%s%s%s%s", "100%", "%n"}, {},
                              "my%sfun%d", "x%n%s", nullptr));
    EXPECT_RAISED_WITH(o, "tarvex:my%sfun%d:invalidType",
                       tail("Function MY%SFUN%D expected its input x%n%s", "%s%s%s%s, 100%, %n", "cls%x"));
}

// Entries that are not text show as empty text, whatever the host's copy
// leaves in the buffer.
TEST_F(ClassReportTest, NonTextEntriesRenderAsEmptyText) {
    // Poison leaves the buffer full of 0xA5 bytes with no terminator, as
    // HostTest.StringCopyOfOtherArraysFollowsTheCopyMode shows, so in that mode the expected empty
    // text cannot come from the copy itself.
    for (auto mode : {standin::StringCopyMode::Standard, standin::StringCopyMode::Poison}) {
        standin::setStringCopyMode(mode);
        for (const NonText& n : nonTextEntries()) {
            SCOPED_TRACE(std::string(n.kind) +
                         (mode == standin::StringCopyMode::Poison ? " (poison)" : ""));
            EXPECT_EQ(listShown(vetWith(standin::text("abc"), cellOf(n.make()))), "");
            EXPECT_EQ(listShown(vetWith(standin::text("abc"), cellOf(n.make(), standin::text("single")))),
                      ", single");
            EXPECT_EQ(listShown(vetWith(standin::text("abc"), cellOf(standin::text("numeric"), n.make()))),
                      kNumeric + ", ");
            EXPECT_EQ(listShown(vetWith(standin::text("abc"),
                                        cellOf(standin::text("double"), n.make(), standin::text("single")))),
                      "double, , single");
        }
    }
}

// Every name and the list at their longest: 86 characters of the format's
// own, 63, 12, 64, 127 and 64; the message arrives whole.
TEST_F(ClassReportTest, LongestMessagesArriveWhole) {
    const std::string function = letters(63);
    const std::string variable = letters(64);
    const std::string list = kNumeric + ", " + kNumeric + ", double, s";
    const std::string cls = letters(70).substr(0, 64);
    // Lambdas, because each Call takes its arrays over and the second call needs its own.
    auto a = [] { return Array::object(letters(70), standin::scalar(1)); };
    auto classes = [] { return standin::textCell({"numeric", "numeric", "numeric"}); };

    Call withPosition = vet(a(), {}, {}, function, variable, standin::scalar(2147483647));
    withPosition.classes = classes();
    const Outcome o = run(withPosition);
    const std::string expected =
        tail("Function " + upper(function) + " expected its 2147483647th input, " + variable + ",", list, cls);
    EXPECT_EQ(expected.size(), 416u);
    EXPECT_RAISED_WITH(o, "tarvex:" + function + ":invalidType", expected);

    // Three extra characters on each name are cut off again, so the expected text uses the names
    // without them.
    Call withoutPosition = vet(a(), {}, {}, function + "xyz", variable + "xyz", nullptr);
    withoutPosition.classes = classes();
    const std::string expectedShort =
        tail("Function " + upper(function) + " expected its input " + variable, list, cls);
    // Fifteen fewer than with a position: the 12 of the ordinal, one blank and the two commas
    // round the variable name.
    EXPECT_EQ(expectedShort.size(), 401u);
    EXPECT_RAISED_WITH(run(withoutPosition), "tarvex:" + function + ":invalidType", expectedShort);
}

}  // namespace
