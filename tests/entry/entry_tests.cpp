// The entry point as the host calls it: notice first, the six argument
// errors in order, and what passes validation.
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "support/plugin_call.h"

namespace {

using namespace argvet_test;
using standin::Array;
using standin::ArrayPtr;
using standin::Dims;
using standin::WarningState;

const char* const kNumInputs = "tarvex:argvet:numInputs";
const char* const kNumInputsText = "ARGVET requires six input arguments.";

// The wording comes from the host's catalog, with the old name first and its replacement second,
// so the tests compare with what the host holds for the notice and not with a copy of it.
std::string noticeText() { return standin::catalogText(standin::kRemovalNoticeId, {"ARGVET", "PARAMAUDIT"}); }

// The base that tests here change one slot of: A is a double, CLASSES names "double" and
// ATTRIBUTES is empty, so the call returns. An error after a single slot is replaced is therefore
// due to that slot.
Call wellFormed() { return vet(standin::scalar(1), {"double"}, {}); }

// A numeric 1x1 array of class cls holding value (real part).
ArrayPtr numericScalar(hxClassID cls, double value, bool complex = false) {
    ArrayPtr a = Array::numeric(cls, Dims{1, 1}, complex);
    // real<T>() has to be asked for the element type of cls, hence one case per class. The caller
    // picks a value that cls can hold, such as -128 for int8, because converting a double outside
    // an integer type's range is undefined.
    switch (cls) {
        case hxDOUBLE_CLASS: a->real<double>()[0] = value; break;
        case hxSINGLE_CLASS: a->real<float>()[0] = static_cast<float>(value); break;
        case hxINT8_CLASS: a->real<std::int8_t>()[0] = static_cast<std::int8_t>(value); break;
        case hxUINT8_CLASS: a->real<std::uint8_t>()[0] = static_cast<std::uint8_t>(value); break;
        case hxINT16_CLASS: a->real<std::int16_t>()[0] = static_cast<std::int16_t>(value); break;
        case hxUINT16_CLASS: a->real<std::uint16_t>()[0] = static_cast<std::uint16_t>(value); break;
        case hxINT32_CLASS: a->real<std::int32_t>()[0] = static_cast<std::int32_t>(value); break;
        case hxUINT32_CLASS: a->real<std::uint32_t>()[0] = static_cast<std::uint32_t>(value); break;
        case hxINT64_CLASS: a->real<std::int64_t>()[0] = static_cast<std::int64_t>(value); break;
        case hxUINT64_CLASS: a->real<std::uint64_t>()[0] = static_cast<std::uint64_t>(value); break;
        default: break;
    }
    return a;
}

// Includes int64 and uint64, which the report's expansion of "numeric" leaves out: a position may
// be of either class even so.
const hxClassID kNumericClasses[] = {hxDOUBLE_CLASS, hxSINGLE_CLASS, hxINT8_CLASS,  hxUINT8_CLASS,
                                     hxINT16_CLASS,  hxUINT16_CLASS, hxINT32_CLASS, hxUINT32_CLASS,
                                     hxINT64_CLASS,  hxUINT64_CLASS};

void expectNoticeFirst(const Outcome& o) {
    // ASSERT leaves this helper at once, which keeps front() off an empty vector. The calling test
    // carries on with its own checks.
    ASSERT_FALSE(o.warnings.empty()) << describe(o);
    EXPECT_EQ(o.warnings.front().identifier, standin::kRemovalNoticeId);
    EXPECT_EQ(o.warnings.front().message, noticeText());
    // The equality above would also hold if the catalog text had lost its arguments, so both names
    // are looked for by themselves.
    EXPECT_NE(o.warnings.front().message.find("ARGVET"), std::string::npos);
    EXPECT_NE(o.warnings.front().message.find("PARAMAUDIT"), std::string::npos);
    // Issued once per call.
    for (std::size_t i = 1; i < o.warnings.size(); ++i)
        EXPECT_NE(o.warnings[i].identifier, standin::kRemovalNoticeId) << describe(o);
}

using EntryTest = PluginTest;

// ---- The removal notice and the input count ----

TEST_F(EntryTest, NoticeComesFirstWhateverTheInputCount) {
    const Call c = wellFormed();
    // inputs() hands out pointers to arrays that c owns, so c has to live as long as the lists
    // built from them are in use.
    const std::vector<const Array*> six = c.inputs();
    // Cuts off the last input, the position; the seventh input below is A passed a second time.
    std::vector<const Array*> five(six.begin(), six.begin() + 5);
    std::vector<const Array*> seven = six;
    seven.push_back(c.a.get());
    const std::vector<const Array*> one{c.a.get()};
    const struct {
        const char* name;
        std::vector<const Array*> inputs;
        bool returns;
    } cases[] = {
        {"none", {}, false},   {"one", one, false},    {"five", five, false},
        {"six", six, true},    {"seven", seven, false},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        const Outcome o = callPlugin(tc.inputs);
        expectNoticeFirst(o);
        EXPECT_EQ(o.warnings.size(), 1u) << describe(o);
        if (tc.returns) {
            EXPECT_RETURNED(o);
        } else {
            EXPECT_RAISED_WITH(o, kNumInputs, kNumInputsText);
        }
    }
}

TEST_F(EntryTest, FiveWellFormedInputsOrSevenWithTheSixStillFailTheCount) {
    // The count is tested before any input is read: these inputs are fine.
    const Call c = wellFormed();
    std::vector<const Array*> inputs = c.inputs();
    inputs.pop_back();
    EXPECT_RAISED_WITH(callPlugin(inputs), kNumInputs, kNumInputsText);
    // Seven, with a malformed extra: still the count, not the extra.
    ArrayPtr junk = Array::structure();
    // Fetched again because pop_back above shortened the list.
    inputs = c.inputs();
    inputs.push_back(junk.get());
    EXPECT_RAISED_WITH(callPlugin(inputs), kNumInputs, kNumInputsText);
}

// ---- The six argument errors, in order ----

struct ArgumentError {
    int position;  // 1-based input position that the error is about
    const char* identifier;
    const char* message;
};

// Rows stand in the order in which the plug-in tests its inputs, with one row for each position
// from 2 to 6 and no gaps. MalformedInputsRaiseTheirPositionsError finds a row by index position -
// 2, so a row added in front or moved would break that lookup. Position 1 has no row, since A may
// be of any class at this stage.
const ArgumentError kArgumentErrors[] = {
    {2, "tarvex:argvet:badClassList", "CLASSES must be a cell array."},
    {3, "tarvex:argvet:badAttributeList", "ATTRIBUTES must be a cell array."},
    {4, "tarvex:argvet:badFunctionName", "FUNCTION_NAME must be a string."},
    {5, "tarvex:argvet:badVariableName", "VARIABLE_NAME must be a string."},
    {6, "tarvex:argvet:badArgPosition", "ARGUMENT_POSITION must be a numeric scalar or empty."},
};

// Gives a reference to the pointer inside c, so assigning to slot(c, p) replaces that input of the
// call. Positions run from 1 to 6; a number outside 1 to 5 ends up at the position argument.
ArrayPtr& slot(Call& c, int position) {
    switch (position) {
        case 1: return c.a;
        case 2: return c.classes;
        case 3: return c.attributes;
        case 4: return c.functionName;
        case 5: return c.variableName;
        default: return c.position;
    }
}

// A value that is malformed at each position from 2 to 6.
ArrayPtr malformedAt(int position) {
    // Each value has something right about it: text is a good name but not a list, and a cell of
    // text is a good class list but not a name. The 2x2 double has the right class for a position
    // and the wrong size.
    switch (position) {
        case 2:
        case 3: return standin::text("double");
        case 4:
        case 5: return standin::textCell({"myfilter"});
        default: return standin::doubles(Dims{2, 2}, {1, 2, 3, 4});
    }
}

TEST_F(EntryTest, FirstMalformedInputInTableOrderIsReportedAlone) {
    // Break one input and every input after it: only the first is reported.
    for (const ArgumentError& e : kArgumentErrors) {
        SCOPED_TRACE(e.identifier);
        Call c = wellFormed();
        // Breaking the later inputs too is what tests the order. For position 4, inputs 4, 5 and 6
        // are bad while 2 and 3 are good, and the answer must be badFunctionName; were the
        // position tested first, badArgPosition would come out instead.
        for (int p = e.position; p <= 6; ++p) slot(c, p) = malformedAt(p);
        const Outcome o = run(c);
        expectNoticeFirst(o);
        EXPECT_EQ(o.warnings.size(), 1u);
        EXPECT_RAISED_WITH(o, e.identifier, e.message);
    }
    // Each alone, too.
    for (const ArgumentError& e : kArgumentErrors) {
        SCOPED_TRACE(std::string(e.identifier) + " alone");
        Call c = wellFormed();
        // With the other inputs good, this shows that the error does not depend on the ones after
        // it.
        slot(c, e.position) = malformedAt(e.position);
        EXPECT_RAISED_WITH(run(c), e.identifier, e.message);
    }
}

TEST_F(EntryTest, ClassListNotACellWithTwoByTwoPositionGivesBadClassListAlone) {
    Call c = wellFormed();
    c.classes = standin::text("double");
    c.position = standin::doubles(Dims{2, 2}, {1, 2, 3, 4});
    EXPECT_RAISED_WITH(run(c), "tarvex:argvet:badClassList", "CLASSES must be a cell array.");
}

// ---- What each input may and may not be ----

struct FormCase {
    const char* name;
    int position;
    // A factory and not an array, so that each row builds a new array that the Call can take over.
    std::function<ArrayPtr()> make;
};

TEST_F(EntryTest, MalformedInputsRaiseTheirPositionsError) {
    // An object is refused even when what it wraps would do, although hxGetClassIdentifier reports
    // the wrapped class for it. An empty value is accepted as position only if its class is
    // numeric: empty char, logical and cell are refused. The size rule counts elements, so a 1x2
    // sparse matrix fails even with no stored nonzero.
    const FormCase cases[] = {
        {"CLASSES char", 2, [] { return standin::text("double"); }},
        {"CLASSES empty char", 2, [] { return standin::text(""); }},
        {"CLASSES double", 2, [] { return standin::scalar(1); }},
        {"CLASSES struct", 2, [] { return Array::structure(); }},
        {"CLASSES object wrapping a cell", 2, [] { return Array::object("wrapper", standin::textCell({"double"})); }},
        {"ATTRIBUTES char", 3, [] { return standin::text("real"); }},
        {"ATTRIBUTES logical", 3, [] { return standin::boolean(true); }},
        {"ATTRIBUTES struct", 3, [] { return Array::structure(); }},
        {"ATTRIBUTES object wrapping a cell", 3, [] { return Array::object("wrapper", Array::cell(Dims{0, 0})); }},
        {"FUNCTION_NAME cell", 4, [] { return standin::textCell({"myfilter"}); }},
        {"FUNCTION_NAME double", 4, [] { return standin::scalar(1); }},
        {"FUNCTION_NAME uint8 codes", 4, [] { return standin::typedRow<std::uint8_t>(hxUINT8_CLASS, {'a', 'b'}); }},
        {"FUNCTION_NAME struct", 4, [] { return Array::structure(); }},
        {"FUNCTION_NAME object wrapping a char", 4, [] { return Array::object("wrapper", standin::text("myfilter")); }},
        {"VARIABLE_NAME cell", 5, [] { return standin::textCell({"H"}); }},
        {"VARIABLE_NAME logical", 5, [] { return standin::boolean(false); }},
        {"VARIABLE_NAME object wrapping a char", 5, [] { return Array::object("wrapper", standin::text("H")); }},
        {"ARGUMENT_POSITION logical scalar", 6, [] { return standin::boolean(true); }},
        {"ARGUMENT_POSITION logical empty", 6, [] { return Array::logical(Dims{0, 0}); }},
        {"ARGUMENT_POSITION char scalar", 6, [] { return standin::text("2"); }},
        {"ARGUMENT_POSITION empty char", 6, [] { return standin::text(""); }},
        {"ARGUMENT_POSITION 1x2 double", 6, [] { return standin::row({1, 2}); }},
        {"ARGUMENT_POSITION 2x1 int32", 6, [] { return Array::numeric(hxINT32_CLASS, Dims{2, 1}); }},
        {"ARGUMENT_POSITION 1x1x2 double", 6, [] { return Array::numeric(hxDOUBLE_CLASS, Dims{1, 1, 2}); }},
        {"ARGUMENT_POSITION 1x2 sparse", 6, [] { return Array::sparse(hxDOUBLE_CLASS, 1, 2, false, {}, {0, 0, 0}); }},
        {"ARGUMENT_POSITION empty cell", 6, [] { return Array::cell(Dims{0, 0}); }},
        {"ARGUMENT_POSITION struct", 6, [] { return Array::structure(); }},
        {"ARGUMENT_POSITION object wrapping a double scalar", 6,
         [] { return Array::object("wrapper", standin::scalar(2)); }},
    };
    for (const FormCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        Call c = wellFormed();
        slot(c, tc.position) = tc.make();
        const Outcome o = run(c);
        expectNoticeFirst(o);
        const ArgumentError& e = kArgumentErrors[tc.position - 2];
        EXPECT_RAISED_WITH(o, e.identifier, e.message);
    }
}

bool isArgumentError(const Outcome& o) {
    // Only a call that ended in an error has one to look at, so the status decides first. Stage
    // errors such as invalidType give false.
    if (o.status != Outcome::Status::Error) return false;
    if (o.error.identifier == kNumInputs) return true;
    for (const ArgumentError& e : kArgumentErrors)
        if (o.error.identifier == e.identifier) return true;
    return false;
}

// A 2x2 cell: an empty slot, a number, "double", an empty slot.
ArrayPtr mixedClassList() {
    // Slots 0 and 3 are never set and read back as null. The matching name sits in slot 2, behind
    // an empty slot and a number, so the class stage has to step over both to find it.
    ArrayPtr c = Array::cell(Dims{2, 2});
    c->setCell(1, standin::scalar(7));
    c->setCell(2, standin::text("double"));
    return c;
}

TEST_F(EntryTest, WellFormedInputsPassValidation) {
    // returns: the call also passes both stages (CLASSES names "double", the
    // class of A, and ATTRIBUTES names nothing that fails).
    struct PassCase {
        const char* name;
        int position;
        std::function<ArrayPtr()> make;
        // False where the call goes on to fail the class stage: with no entries in CLASSES nothing
        // can match A.
        bool returns;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Only the class and size of a position count at this point. Its value matters when a report
    // is built, so 0, -3 and NaN return here because A matches, while ClassReportTest shows 0 and
    // -3 raising positionLessThanOne after a mismatch. 1x1x1 passes since the host drops trailing
    // sizes of one. A sparse 0x0 needs one column start, a sparse 1x1 two.
    const PassCase cases[] = {
        {"CLASSES empty cell", 2, [] { return Array::cell(Dims{0, 0}); }, false},
        {"CLASSES 0x3 cell", 2, [] { return Array::cell(Dims{0, 3}); }, false},
        {"CLASSES empty slots and non-texts around double", 2,
         mixedClassList, true},
        {"ATTRIBUTES empty cell", 3, [] { return Array::cell(Dims{0, 0}); }, true},
        {"ATTRIBUTES only empty slots", 3, [] { return Array::cell(Dims{1, 3}); }, true},
        {"FUNCTION_NAME empty", 4, [] { return standin::text(""); }, true},
        {"FUNCTION_NAME 1x0", 4, [] { return Array::chars(Dims{1, 0}, ""); }, true},
        {"FUNCTION_NAME one character", 4, [] { return standin::text("f"); }, true},
        {"FUNCTION_NAME several rows", 4, [] { return Array::charRows({"my", "filter"}); }, true},
        {"FUNCTION_NAME with %", 4, [] { return standin::text("100%s"); }, true},
        {"VARIABLE_NAME empty", 5, [] { return standin::text(""); }, true},
        {"VARIABLE_NAME several rows", 5, [] { return Array::charRows({"ab", "cd", "ef"}); }, true},
        {"VARIABLE_NAME 3-D", 5, [] { return Array::chars(Dims{1, 2, 2}, "abcd"); }, true},
        {"ARGUMENT_POSITION zero", 6, [] { return standin::scalar(0); }, true},
        {"ARGUMENT_POSITION negative", 6, [] { return standin::scalar(-3); }, true},
        {"ARGUMENT_POSITION fractional", 6, [] { return standin::scalar(2.5); }, true},
        {"ARGUMENT_POSITION NaN", 6, [] { return standin::scalar(std::nan("")); }, true},
        {"ARGUMENT_POSITION -Inf", 6, [inf] { return standin::scalar(-inf); }, true},
        {"ARGUMENT_POSITION huge", 6, [] { return standin::scalar(1e300); }, true},
        {"ARGUMENT_POSITION complex", 6, [] { return numericScalar(hxDOUBLE_CLASS, 2, true); }, true},
        {"ARGUMENT_POSITION int8 -128", 6, [] { return numericScalar(hxINT8_CLASS, -128); }, true},
        {"ARGUMENT_POSITION single 0.5", 6, [] { return numericScalar(hxSINGLE_CLASS, 0.5); }, true},
        {"ARGUMENT_POSITION sparse 1x1", 6, [] { return Array::sparse(hxDOUBLE_CLASS, 1, 1, false, {0}, {0, 1}); }, true},
        {"ARGUMENT_POSITION sparse 0x0", 6, [] { return Array::sparse(hxDOUBLE_CLASS, 0, 0, false, {}, {0}); }, true},
        {"ARGUMENT_POSITION 1x1x1", 6, [] { return Array::numeric(hxUINT16_CLASS, Dims{1, 1, 1}); }, true},
    };
    for (const PassCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        Call c = wellFormed();
        slot(c, tc.position) = tc.make();
        const Outcome o = run(c);
        expectNoticeFirst(o);
        // For rows that do not return, this is the only check on the error: one is allowed so long
        // as it is not an argument error.
        EXPECT_FALSE(isArgumentError(o)) << describe(o);
        if (tc.returns) {
            EXPECT_RETURNED(o);
        }
    }
}

TEST_F(EntryTest, EmptyPositionOfEveryNumericClassAndShapePasses) {
    // A size of zero in any dimension makes the array empty, and {3, 0, 2} covers that with more
    // than two dimensions. Ten classes, five shapes, real and complex, make 100 calls.
    const Dims shapes[] = {{0, 0}, {1, 0}, {0, 1}, {0, 5}, {3, 0, 2}};
    for (hxClassID cls : kNumericClasses)
        for (const Dims& d : shapes)
            for (bool complex : {false, true}) {
                SCOPED_TRACE(std::string(standin::builtinClassName(cls)) + " of " + std::to_string(d.size()) +
                             " dims" + (complex ? " complex" : ""));
                Call c = wellFormed();
                c.position = Array::numeric(cls, d, complex);
                EXPECT_RETURNED(run(c));
            }
    for (hxClassID cls : kNumericClasses) {
        SCOPED_TRACE(standin::builtinClassName(cls));
        Call c = wellFormed();
        // A one-element position is accepted in each of the ten classes as well, so neither half
        // of "scalar or empty" depends on the element type.
        c.position = numericScalar(cls, 3);
        EXPECT_RETURNED(run(c));
    }
}

// ---- A reaches the stages ----

TEST_F(EntryTest, AOfAnyClassReachesTheStages) {
    // CLASSES names A's own class, so the class stage lets it through and the
    // call returns.
    std::vector<ArrayPtr> as;
    // Three forms per class: one element, none, and a complex 2x3x4. The int64 and uint64 entries
    // match because CLASSES names them outright.
    for (hxClassID cls : kNumericClasses) {
        as.push_back(numericScalar(cls, 1));
        as.push_back(Array::numeric(cls, Dims{0, 0}));
        as.push_back(Array::numeric(cls, Dims{2, 3, 4}, true));
    }
    as.push_back(standin::boolean(true));
    as.push_back(standin::text("abc"));
    as.push_back(standin::text(""));
    as.push_back(standin::textCell({"x", "y"}));
    as.push_back(Array::cell(Dims{0, 0}));
    as.push_back(Array::structure());
    as.push_back(Array::sparse(hxDOUBLE_CLASS, 3, 3, false, {1}, {0, 0, 1, 1}));
    as.push_back(Array::sparse(hxLOGICAL_CLASS, 2, 2, false, {}, {0, 0, 0}));
    // An object goes by the name it was given, so CLASSES has to say "myclass"; the wrapped double
    // does not come into the match.
    as.push_back(Array::object("myclass", standin::scalar(4)));
    as.push_back(Array::object("mycontainer", standin::textCell({"a"})));
    for (ArrayPtr& a : as) {
        // Read before the move below: after std::move(a) the pointer in the vector can no longer
        // be relied on to have an array.
        const std::string name = a->className();
        SCOPED_TRACE(name);
        Call c = vet(std::move(a), {name}, {});
        const Outcome o = run(c);
        expectNoticeFirst(o);
        EXPECT_RETURNED(o);
        EXPECT_TRUE(warningsAfterNotice(o).empty()) << describe(o);
    }
}

// ---- Outputs ----

TEST_F(EntryTest, OutputSlotsAreLeftUntouched) {
    // callPlugin itself checks that no slot was set and no input changed.
    Call bad = wellFormed();
    // A number as VARIABLE_NAME fails validation after the notice, so the slots are checked on an
    // error path as well as on return.
    bad.variableName = standin::scalar(1);
    for (int outputs : {1, 3}) {
        SCOPED_TRACE(outputs);
        // The temporary Call lives until the end of the full expression, so its arrays are still
        // there while callPlugin uses the pointers.
        EXPECT_RETURNED(callPlugin(wellFormed().inputs(), outputs));
        EXPECT_RAISED(callPlugin(bad.inputs(), outputs), "tarvex:argvet:badVariableName");
        EXPECT_RAISED(callPlugin({}, outputs), kNumInputs);
    }
}

// ---- The notice under the host's warning states ----

TEST_F(EntryTest, NoticeFollowsItsWarningState) {
    // Recorded and Dropped let the call run on to its own result; Raised turns the notice into the
    // error that ends it.
    enum class Notice { Recorded, Dropped, Raised };
    // A later setting overrides an earlier one, and "all" also covers identifiers set before it:
    // "notice error, then all on" ends as On, while "all off, then notice error" ends as Error.
    const struct {
        const char* name;
        std::vector<std::pair<std::string, WarningState>> states;  // applied in order
        Notice notice;
    } cases[] = {
        {"default", {}, Notice::Recorded},
        {"notice on", {{standin::kRemovalNoticeId, WarningState::On}}, Notice::Recorded},
        {"notice off", {{standin::kRemovalNoticeId, WarningState::Off}}, Notice::Dropped},
        {"notice error", {{standin::kRemovalNoticeId, WarningState::Error}}, Notice::Raised},
        {"all off", {{"all", WarningState::Off}}, Notice::Dropped},
        {"all error", {{"all", WarningState::Error}}, Notice::Raised},
        {"all off, then notice on", {{"all", WarningState::Off}, {standin::kRemovalNoticeId, WarningState::On}},
         Notice::Recorded},
        {"all error, then notice on", {{"all", WarningState::Error}, {standin::kRemovalNoticeId, WarningState::On}},
         Notice::Recorded},
        {"all off, then notice error",
         {{"all", WarningState::Off}, {standin::kRemovalNoticeId, WarningState::Error}}, Notice::Raised},
        {"notice error, then all on", {{standin::kRemovalNoticeId, WarningState::Error}, {"all", WarningState::On}},
         Notice::Recorded},
        {"another identifier error", {{"tarvex:argvet:attributeNotFound", WarningState::Error}}, Notice::Recorded},
    };
    // The table of calls stores raw pointers, so structure, good and badClasses must outlive it.
    // Seven pointers to one array are enough for the count error, as no input is read by then.
    ArrayPtr structure = Array::structure();
    const Call good = wellFormed();
    Call badClasses = wellFormed();
    badClasses.classes = standin::text("double");
    const struct {
        const char* name;
        std::vector<const Array*> inputs;
        const char* identifier;  // the call's own result after the notice; null: returns
    } calls[] = {
        {"well formed", good.inputs(), nullptr},
        {"no inputs", {}, kNumInputs},
        {"seven inputs", {structure.get(), structure.get(), structure.get(), structure.get(), structure.get(),
                          structure.get(), structure.get()}, kNumInputs},
        {"bad CLASSES", badClasses.inputs(), "tarvex:argvet:badClassList"},
    };
    for (const auto& tc : cases) {
        for (const auto& call : calls) {
            SCOPED_TRACE(std::string(tc.name) + " / " + call.name);
            // States last from one call to the next, so without this reset a row would inherit the
            // settings of the row before.
            standin::resetWarningStates();
            for (const auto& s : tc.states) standin::setWarningState(s.first, s.second);
            const Outcome o = callPlugin(call.inputs);
            switch (tc.notice) {
                case Notice::Raised:
                    // The call ends in the notice: nothing after it runs.
                    EXPECT_RAISED_WITH(o, standin::kRemovalNoticeId, noticeText());
                    // A warning raised as an error is not recorded as a warning too.
                    EXPECT_TRUE(o.warnings.empty()) << describe(o);
                    // This continue belongs to the inner for loop, not the switch: the call's own
                    // result is not tested, because the call never got that far.
                    continue;
                case Notice::Dropped: EXPECT_TRUE(o.warnings.empty()) << describe(o); break;
                case Notice::Recorded:
                    expectNoticeFirst(o);
                    EXPECT_EQ(o.warnings.size(), 1u) << describe(o);
                    break;
            }
            // Reached for Dropped and Recorded alike: silencing the notice must not change whether
            // the call returns or which error it gives.
            if (call.identifier == nullptr) {
                EXPECT_RETURNED(o);
            } else {
                EXPECT_RAISED(o, call.identifier);
            }
        }
    }
}

TEST_F(EntryTest, RepeatedNoticeErrorsLeaveNothingBehind) {
    // Each call builds the notice object and unwinds out of it; the sanitize
    // build's leak check runs over this test's process.
    standin::setWarningState(standin::kRemovalNoticeId, WarningState::Error);
    const Call c = wellFormed();
    for (int i = 0; i < 100; ++i) EXPECT_RAISED(callPlugin(c.inputs()), standin::kRemovalNoticeId);
    standin::setWarningState(standin::kRemovalNoticeId, WarningState::On);
    // After a hundred raised notices one normal call must still return with its notice first: no
    // state from the failed ones may remain.
    const Outcome o = callPlugin(c.inputs());
    EXPECT_RETURNED(o);
    expectNoticeFirst(o);
}

}  // namespace
