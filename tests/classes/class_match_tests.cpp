// Which classes CLASSES allows: exact comparison, the keyword "numeric",
// entries cut to 64 characters, and entries that are not text.
#include <string>
#include <vector>

#include "classes/cells.h"
#include "support/plugin_call.h"

namespace {

using namespace argvet_test;
using namespace class_test;

const char* const kInvalidType = "tarvex:myfilter:invalidType";

ArrayPtr oneOf(hxClassID cls) {
    switch (cls) {
        case hxLOGICAL_CLASS: return Array::logical({1, 1});
        case hxCHAR_CLASS: return standin::text("a");
        case hxCELL_CLASS: return Array::cell({1, 1});
        case hxSTRUCT_CLASS: return Array::structure();
        default: return Array::numeric(cls, {1, 1});
    }
}

Outcome vetWith(ArrayPtr a, ArrayPtr classes) {
    Call c = vet(std::move(a), {}, {});
    c.classes = std::move(classes);
    return run(c);
}

void expectAllowed(const Outcome& o, bool allowed) {
    if (allowed)
        EXPECT_RETURNED(o);
    else
        EXPECT_RAISED(o, kInvalidType);
}

class ClassMatchTest : public PluginTest {};

TEST_F(ClassMatchTest, NumericStandsForEightClasses) {
    struct Case {
        hxClassID cls;
        bool allowed;
    };
    const Case cases[] = {
        {hxDOUBLE_CLASS, true},   {hxSINGLE_CLASS, true},  {hxUINT8_CLASS, true},
        {hxUINT16_CLASS, true},   {hxUINT32_CLASS, true},  {hxINT8_CLASS, true},
        {hxINT16_CLASS, true},    {hxINT32_CLASS, true},   {hxINT64_CLASS, false},
        {hxUINT64_CLASS, false},  {hxLOGICAL_CLASS, false}, {hxCHAR_CLASS, false},
        {hxCELL_CLASS, false},    {hxSTRUCT_CLASS, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(standin::builtinClassName(c.cls));
        expectAllowed(run(vet(oneOf(c.cls), {"numeric"}, {})), c.allowed);
    }
    EXPECT_RETURNED(run(vet(oneOf(hxINT64_CLASS), {"numeric", "int64"}, {})));
    EXPECT_RETURNED(run(vet(oneOf(hxUINT64_CLASS), {"uint64", "numeric"}, {})));
}

TEST_F(ClassMatchTest, EntriesAreComparedExactly) {
    struct Case {
        std::vector<std::string> classes;
        bool allowed;
    };
    const Case cases[] = {
        {{}, false},
        {{"double"}, true},
        {{"single", "double"}, true},
        {{"double", "double"}, true},
        {{"Double"}, false},
        {{"DOUBLE"}, false},
        {{"double "}, false},
        {{" double"}, false},
        {{"doubl"}, false},
        {{"Numeric"}, false},
        {{" numeric"}, false},
        {{"numeric "}, false},
        {{""}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.classes));
        expectAllowed(run(vet(standin::scalar(1), c.classes, {})), c.allowed);
    }
}

TEST_F(ClassMatchTest, EntriesMayNameAnyClass) {
    auto named = [](const std::string& name) { return Array::object(name, standin::scalar(1)); };
    expectAllowed(run(vet(named("myclass"), {"myclass"}, {})), true);
    expectAllowed(run(vet(named("myclass"), {"MyClass"}, {})), false);
    // The keyword stands for its group only, never for a class of its name.
    expectAllowed(run(vet(named("numeric"), {"numeric"}, {})), false);
    expectAllowed(run(vet(named(" numeric"), {" numeric"}, {})), true);
    expectAllowed(run(vet(named("Numeric"), {"Numeric"}, {})), true);
    // An object wrapping a double has its own class name, not "double".
    expectAllowed(run(vet(named("myclass"), {"double", "numeric"}, {})), false);
}

TEST_F(ClassMatchTest, EntriesAreCutTo64Characters) {
    const std::string name64(64, 'k');
    const std::string name65 = name64 + "q";
    auto named = [](const std::string& name) { return Array::object(name, standin::scalar(1)); };
    expectAllowed(run(vet(named(name64), {name64}, {})), true);
    expectAllowed(run(vet(named(name64), {name64 + "tail!"}, {})), true);
    expectAllowed(run(vet(named(name64), {name64.substr(1)}, {})), false);
    // A class name beyond 64 characters can never be matched, not even by itself.
    expectAllowed(run(vet(named(name65), {name65}, {})), false);
    expectAllowed(run(vet(named(name65), {name64}, {})), false);
    // The keyword is tested after the cut too.
    expectAllowed(run(vet(standin::scalar(1), {std::string(64, ' ') + "numeric"}, {})), false);
}

// Entries that are not text allow nothing, whatever the host's copy leaves
// in the buffer, and entries after an allowing one are never read.
TEST_F(ClassMatchTest, NonTextEntriesAllowNothing) {
    for (auto mode : {standin::StringCopyMode::Standard, standin::StringCopyMode::Poison}) {
        standin::setStringCopyMode(mode);
        for (const NonText& n : nonTextEntries()) {
            SCOPED_TRACE(std::string(n.kind) +
                         (mode == standin::StringCopyMode::Poison ? " (poison)" : ""));
            expectAllowed(vetWith(standin::scalar(1), cellOf(n.make())), false);
            expectAllowed(vetWith(standin::scalar(1), cellOf(n.make(), standin::text("double"))), true);
            expectAllowed(vetWith(standin::scalar(1), cellOf(standin::text("double"), n.make())), true);
            expectAllowed(vetWith(standin::scalar(1), cellOf(n.make(), n.make())), false);
            // Reading as empty text must not make it match an empty class name.
            expectAllowed(vetWith(Array::object("", standin::scalar(1)), cellOf(n.make())), false);
        }
    }
}

// Empty text is an entry like any other; only entries that are not text
// are set apart.
TEST_F(ClassMatchTest, EmptyTextAllowsOnlyAnEmptyClassName) {
    expectAllowed(vetWith(Array::object("", standin::scalar(1)), cellOf(standin::text(""))), true);
    expectAllowed(vetWith(Array::object("", standin::scalar(1)), cellOf(Array::chars({0, 0}, ""))), true);
    expectAllowed(vetWith(standin::scalar(1), cellOf(standin::text(""))), false);
}

}  // namespace
