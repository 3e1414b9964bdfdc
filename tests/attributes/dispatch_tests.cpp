// The attribute walk and its report through the plug-in: every row of the
// table, the order of ATTRIBUTES, unrecognised and non-text entries, and
// the full error texts in both forms.
#include <string>
#include <utility>
#include <vector>

#include "attributes/attribute_cases.h"

namespace {

using namespace argvet_test;
using standin::Array;
using standin::ArrayPtr;
using standin::Message;

// The warning's text is fixed and does not repeat the offending name, so one pair of constants
// serves all the unrecognised entries below.
const char* const kNotFoundId = "tarvex:argvet:attributeNotFound";
const char* const kNotFoundText = "Failed to find attribute in list.";

class DispatchTest : public PluginTest {};

// A call whose ATTRIBUTES cell holds the given entries (null: empty slot).
Call vetEntries(ArrayPtr a, std::vector<ArrayPtr> entries) {
    // The class name is read before a is moved into vet, which leaves a null. vet takes attribute
    // names as strings and cannot express a number or an empty slot, so the call is built with
    // none and its cell is replaced afterwards.
    const std::string cls = a->className();
    Call c = vet(std::move(a), {cls}, {});
    c.attributes = standin::cellRow(std::move(entries));
    return c;
}

// Also checks that nothing but this warning was issued: another identifier is a test failure and
// is left out of the count, while a wrong text under the right identifier fails but is still
// counted.
std::size_t countNotFound(const std::vector<Message>& warnings) {
    std::size_t n = 0;
    for (const Message& w : warnings) {
        EXPECT_EQ(w.identifier, kNotFoundId);
        EXPECT_EQ(w.message, kNotFoundText);
        if (w.identifier == kNotFoundId) ++n;
    }
    return n;
}

// Each row: an array that fails it, and the texts the failure carries.
struct RowCase {
    const char* attribute;
    // A maker rather than an array, since an ArrayPtr is moved into the call that uses it. The
    // lambdas in the table capture nothing, which is what lets them convert to a plain function
    // pointer.
    ArrayPtr (*failing)();
    const char* idSuffix;
    const char* description;
};

// The arrays sit close to passing, so that a loosened test shows up: 0 for "positive", a 1-by-2
// for "column" and its transpose for "row", 2.5 for "integer". "twod" and "2d" are two names with
// one identifier and one text, and both are given a 1-by-1-by-2 array. A new attribute needs a row
// here and one in idSuffixOf.
const RowCase kRows[] = {
    {"real", [] { return Array::numeric(hxDOUBLE_CLASS, {1, 1}, true); }, "expectedReal", "real"},
    {"vector", [] { return Array::numeric(hxDOUBLE_CLASS, {2, 2}); }, "expectedVector", "a vector"},
    {"row", [] { return Array::numeric(hxDOUBLE_CLASS, {2, 1}); }, "expectedRow", "a row vector"},
    {"column", [] { return Array::numeric(hxDOUBLE_CLASS, {1, 2}); }, "expectedColumn", "a column vector"},
    {"scalar", [] { return standin::empty(); }, "expectedScalar", "a scalar"},
    {"twod", [] { return Array::numeric(hxDOUBLE_CLASS, {1, 1, 2}); }, "expected2D", "two-dimensional"},
    {"2d", [] { return Array::numeric(hxDOUBLE_CLASS, {1, 1, 2}); }, "expected2D", "two-dimensional"},
    {"nonsparse", [] { return Array::sparse(hxDOUBLE_CLASS, 1, 1, false, {}, {0, 0}); }, "expectedNonsparse", "nonsparse"},
    {"nonempty", [] { return standin::empty(); }, "expectedNonempty", "nonempty"},
    {"integer", [] { return standin::scalar(2.5); }, "expectedInteger", "integer-valued"},
    {"nonnegative", [] { return standin::scalar(-1); }, "expectedNonnegative", "nonnegative"},
    {"positive", [] { return standin::scalar(0); }, "expectedPositive", "positive"},
    {"nonnan", [] { return standin::scalar(std::nan("")); }, "expectedNonNaN", "non-NaN"},
    {"finite", [] { return standin::scalar(HUGE_VAL); }, "expectedFinite", "finite"},
    {"nonzero", [] { return standin::scalar(0); }, "expectedNonZero", "nonzero"},
    {"even", [] { return standin::scalar(3); }, "expectedEven", "even"},
    {"odd", [] { return standin::scalar(4); }, "expectedOdd", "odd"},
};

// The calls name the array's own class in CLASSES, so the class stage passes and the error must
// come from the attribute walk.
TEST_F(DispatchTest, EveryRowRaisesItsOwnTextsInBothForms) {
    for (const RowCase& r : kRows) {
        SCOPED_TRACE(r.attribute);
        ArrayPtr a = r.failing();
        const std::string cls = a->className();
        const std::string id = std::string("tarvex:myfilter:") + r.idSuffix;
        // This call takes a clone because the second one below moves a away. It leaves the names
        // and the position to vet's defaults, which the expected text shows to be myfilter, H and
        // 2.
        Outcome withPosition = run(vet(a->clone(), {cls}, {r.attribute}));
        EXPECT_RAISED_WITH(withPosition, id,
                           std::string("Function MYFILTER expected its second input, H, to be ") +
                               r.description + ".");
        // The null position stands for an empty ARGUMENT_POSITION, which drops "its second input"
        // and the commas from the sentence but leaves the identifier as it was.
        Outcome without = run(vet(std::move(a), {cls}, {r.attribute}, "myfilter", "H", nullptr));
        EXPECT_RAISED_WITH(without, id, std::string("Function MYFILTER expected H to be ") + r.description + ".");
        EXPECT_TRUE(warningsAfterNotice(without).empty());
    }
}

// An empty array would fail "nonempty" if the walk ran any test unasked.
TEST_F(DispatchTest, EmptyAttributesRunNothing) {
    Outcome o = run(vet(standin::text(""), {"char"}, {}));
    EXPECT_RETURNED(o);
    EXPECT_TRUE(warningsAfterNotice(o).empty());
}

// [2 4 6] meets all the attributes in the table except "column", "scalar" and "odd", which are
// therefore left out. "even" is listed twice to show that a repeated name is simply tested again.
TEST_F(DispatchTest, PassingAttributesReturnQuietly) {
    Outcome o = run(vet(standin::row({2, 4, 6}), {"double"},
                        {"real", "vector", "row", "twod", "2d", "nonsparse", "nonempty", "integer",
                         "nonnegative", "positive", "nonnan", "finite", "nonzero", "even", "even"}));
    EXPECT_RETURNED(o);
    EXPECT_TRUE(warningsAfterNotice(o).empty());
}

// The walk follows ATTRIBUTES, not the table: the first failure listed wins.
TEST_F(DispatchTest, TheOrderOfAttributesDecidesTheError) {
    struct Case {
        std::vector<std::string> attributes;
        const char* expectedSuffix;
    };
    // The empty double array fails "nonempty", "scalar" and "nonzero", and passes "real",
    // "positive" and "odd". The first two cases hold the same pair in both orders, so a walk in
    // table order would get one of them wrong. In the third, "real" holds, "nonzero" fails next
    // and "scalar" is never reached.
    const Case cases[] = {
        {{"nonempty", "scalar"}, "expectedNonempty"},
        {{"scalar", "nonempty"}, "expectedScalar"},
        {{"real", "nonzero", "scalar"}, "expectedNonZero"},
        {{"positive", "nonzero"}, "expectedNonZero"},  // empty: positive holds
        {{"odd", "nonempty"}, "expectedNonempty"},     // empty: odd holds
    };
    for (const Case& c : cases) {
        Outcome o = run(vet(standin::empty(), {"double"}, c.attributes));
        EXPECT_RAISED(o, std::string("tarvex:myfilter:") + c.expectedSuffix);
    }
}

// Matching is exact: a different case, a blank before, after or inside the name, or a piece of the
// error's own mnemonic is enough to miss. The long entries also check that a name beyond the
// buffer is cut instead of overrunning it, and the one with percent signs that it is not read as a
// format.
TEST_F(DispatchTest, UnrecognisedNamesWarnOnceEachAndTheWalkGoesOn) {
    const std::vector<std::string> unknown = {
        "Real", "REAL", " real", "real ", "re al", "", "nonNaN", "expectedReal", "2D", "two-d",
        std::string(64, 'x'),
        "nonnegative" + std::string(60, 'x'),  // cut to 63, still no row
        std::string(1000, 'r'),
        "real%s%n%d",
        // Same length, first and last letter as a name: the same slot of the
        // table's index, yet no row.
        "rexl", "nonzexo", "2x", "ebbn",
    };
    Outcome o = run(vet(standin::scalar(1), {"double"}, unknown));
    EXPECT_RETURNED(o);
    // One warning per entry, 18 in all. The equality fails both when an entry matches a row by
    // mistake and when the walk stops early.
    EXPECT_EQ(countNotFound(warningsAfterNotice(o)), unknown.size());
}

// The three equal entries give three warnings, so repeats are not merged. "real" holds for -1 and
// "nonnegative" raises, which leaves "unseen" unread; had the walk gone on, the count would be 4.
TEST_F(DispatchTest, WarningsComeBeforeTheErrorInOrder) {
    Outcome o = run(vet(standin::scalar(-1), {"double"}, {"Nonnegative", "Nonnegative", "Nonnegative", "real",
                                                          "nonnegative", "unseen"}));
    EXPECT_RAISED(o, "tarvex:myfilter:expectedNonnegative");
    EXPECT_EQ(countNotFound(warningsAfterNotice(o)), 3u);
}

// -1 would fail "nonnegative", so getting the warning's own identifier as the error proves that
// the walk ended at "bogus".
TEST_F(DispatchTest, AWarningMadeAnErrorEndsTheWalk) {
    standin::setWarningState(kNotFoundId, standin::WarningState::Error);
    Outcome o = run(vet(standin::scalar(-1), {"double"}, {"bogus", "nonnegative"}));
    EXPECT_RAISED_WITH(o, kNotFoundId, kNotFoundText);

    // Switched off, the warning is silent but the unrecognised name is still skipped, and the walk
    // gets as far as the failing entry.
    standin::setWarningState(kNotFoundId, standin::WarningState::Off);
    Outcome quiet = run(vet(standin::scalar(-1), {"double"}, {"bogus", "nonnegative"}));
    EXPECT_RAISED(quiet, "tarvex:myfilter:expectedNonnegative");
}

// Entries that are no character array read as empty text whatever the
// host's copy leaves in the buffer, so they draw the warning and never
// match a row on stale or unwritten bytes.
TEST_F(DispatchTest, NonTextEntriesAreUnrecognisedNames) {
    // The entries are built anew in both rounds because the call takes ownership of them. "real"
    // comes first on purpose: it holds for -1 and leaves a valid name behind, so a reader that
    // kept stale bytes would take the number after it for "real" and lose a warning.
    for (standin::StringCopyMode mode : {standin::StringCopyMode::Standard, standin::StringCopyMode::Poison}) {
        standin::setStringCopyMode(mode);
        std::vector<ArrayPtr> entries;
        entries.push_back(standin::text("real"));
        entries.push_back(standin::scalar(1));
        entries.push_back(nullptr);  // empty slot
        entries.push_back(standin::textCell({"nonnegative"}));
        entries.push_back(standin::boolean(true));
        // An object that wraps a valid name must not be looked through. If it were, it would raise
        // the expected error too early, after 4 warnings instead of 6; the count is what tells the
        // two apart.
        entries.push_back(Array::object("label", standin::text("nonnegative")));
        entries.push_back(Array::structure());
        entries.push_back(standin::text("nonnegative"));
        Outcome o = run(vetEntries(standin::scalar(-1), std::move(entries)));
        EXPECT_RAISED(o, "tarvex:myfilter:expectedNonnegative");
        // Six entries lie between the two texts: the number, the empty slot, the cell, the
        // logical, the object and the struct.
        EXPECT_EQ(countNotFound(warningsAfterNotice(o)), 6u);
    }
}

// A character array is copied in storage order, column by column.
TEST_F(DispatchTest, CharacterMatricesAreReadInStorageOrder) {
    std::vector<ArrayPtr> entries;
    entries.push_back(Array::charRows({"ra", "el"}));    // stored "real"
    entries.push_back(Array::charRows({"real", "real"}));  // stored "rreeaall"
    // The array is complex, so "real" fails at the first entry. The absence of warnings shows that
    // the 2-by-2 matrix was recognised, and that the walk ended before "rreeaall", which is no
    // attribute.
    Outcome o = run(vetEntries(Array::numeric(hxDOUBLE_CLASS, {1, 1}, true), std::move(entries)));
    EXPECT_RAISED(o, "tarvex:myfilter:expectedReal");
    EXPECT_TRUE(warningsAfterNotice(o).empty());
}

// The inputs that shape a report, with the identifier and text they must give. The attribute and
// the value are the same for all cases and are set by the test.
struct MessageCase {
    const char* label;
    std::string functionName, variableName;
    ArrayPtr (*position)();  // null: empty ARGUMENT_POSITION
    std::string identifier, message;
};

// 1 + 62 + 1 characters, the longest function name the report keeps whole. The closing "Z" marks
// the last character that must survive, so a cut one short is visible. These strings must stay
// above kMessages, since objects in one source file are initialised in order of definition and the
// table copies them.
const std::string k64 = "f" + std::string(62, 'n') + "Z";  // 64 characters
const std::string k70 = k64 + "tail70";
const std::string k64Upper = "F" + std::string(62, 'N') + "Z";
// 1 + 63 characters; the case that uses it appends six more, which must be cut off.
const std::string kVar64 = "v" + std::string(63, 'w');

const MessageCase kMessages[] = {
    {"second", "myfilter", "H", [] { return standin::scalar(2); }, "tarvex:myfilter:expectedNonnegative",
     "Function MYFILTER expected its second input, H, to be nonnegative."},
    {"no position", "myfilter", "H", nullptr, "tarvex:myfilter:expectedNonnegative",
     "Function MYFILTER expected H to be nonnegative."},
    {"mixed case", "myFilter", "Hx", [] { return standin::scalar(1); }, "tarvex:myFilter:expectedNonnegative",
     "Function MYFILTER expected its first input, Hx, to be nonnegative."},
    {"25th", "myfilter", "H", [] { return standin::scalar(25); }, "tarvex:myfilter:expectedNonnegative",
     "Function MYFILTER expected its 25th input, H, to be nonnegative."},
    {"truncated 3.9", "myfilter", "H", [] { return standin::scalar(3.9); }, "tarvex:myfilter:expectedNonnegative",
     "Function MYFILTER expected its third input, H, to be nonnegative."},
    {"int8 position", "myfilter", "H", [] { return standin::typedRow<std::int8_t>(hxINT8_CLASS, {12}); },
     "tarvex:myfilter:expectedNonnegative", "Function MYFILTER expected its twelfth input, H, to be nonnegative."},
    {"empty names", "", "", nullptr, "tarvex::expectedNonnegative", "Function  expected  to be nonnegative."},
    {"64-character function name", k64, "H", [] { return standin::scalar(2); },
     "tarvex:" + k64 + ":expectedNonnegative",
     "Function " + k64Upper + " expected its second input, H, to be nonnegative."},
    {"70-character function name", k70, "H", nullptr, "tarvex:" + k64 + ":expectedNonnegative",
     "Function " + k64Upper + " expected H to be nonnegative."},
    {"64- and 70-character variable names", "f", kVar64 + "xyzxyz", [] { return standin::scalar(2); },
     "tarvex:f:expectedNonnegative", "Function F expected its second input, " + kVar64 + ", to be nonnegative."},
    {"percent signs", "my%sfil%d", "H%n%s%%", [] { return standin::scalar(2); },
     "tarvex:my%sfil%d:expectedNonnegative",
     "Function MY%SFIL%D expected its second input, H%n%s%%, to be nonnegative."},
    {"percent signs, no position", "%s%s%s", "%n", nullptr, "tarvex:%s%s%s:expectedNonnegative",
     "Function %S%S%S expected %n to be nonnegative."},
    {"position 0", "myfilter", "H", [] { return standin::scalar(0); }, "tarvex:argvet:positionLessThanOne",
     "Argument position must be positive."},
    {"position -1", "myfilter", "H", [] { return standin::scalar(-1); }, "tarvex:argvet:positionLessThanOne",
     "Argument position must be positive."},
    {"position 0.5", "myfilter", "H", [] { return standin::scalar(0.5); }, "tarvex:argvet:positionLessThanOne",
     "Argument position must be positive."},
    {"position NaN", "myfilter", "H", [] { return standin::scalar(std::nan("")); },
     "tarvex:argvet:positionLessThanOne", "Argument position must be positive."},
};

// -1 fails "nonnegative" throughout, so the outcomes differ by the names and the position alone.
TEST_F(DispatchTest, MessagesInFull) {
    for (const MessageCase& m : kMessages) {
        SCOPED_TRACE(m.label);
        Outcome o = run(vet(standin::scalar(-1), {"double"}, {"nonnegative"}, m.functionName, m.variableName,
                            m.position ? m.position() : nullptr));
        EXPECT_RAISED_WITH(o, m.identifier, m.message);
    }
}

// ARGUMENT_POSITION is read only to compose a report.
TEST_F(DispatchTest, ABadPositionIsHarmlessWhenEverythingHolds) {
    // All three values would raise the position error if a report were composed.
    for (double position : {0.0, -5.0, std::nan("")}) {
        Outcome o = run(vet(standin::scalar(1), {"double"}, {"positive", "bogus"}, "f", "x",
                            standin::scalar(position)));
        EXPECT_RETURNED(o);
        // "bogus" is there to show that the warning does not read the position either.
        EXPECT_EQ(countNotFound(warningsAfterNotice(o)), 1u);
    }
}

}  // namespace
