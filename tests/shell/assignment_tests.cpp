// Assignment into parts and struct fields, through the values the language
// builds: each result is compared with what the language writes for it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "language_support.h"
#include "values/assign.h"

namespace {

using hxshell::Budget;
using hxshell::Pos;
using hxshell::Refusal;
using hxshell::Value;
using standin::Array;
using standin::ArrayPtr;

// The value of one expression of the language.
ArrayPtr built(const std::string& expression) {
    language_test::Built b = language_test::valueOf({expression});
    EXPECT_TRUE(b.array) << expression << ": " << b.reason;
    return std::move(b.array);
}

Value valueOfText(const std::string& expression) { return hxshell::valueOf(built(expression)); }

// What f does to a budget of this size: "" when it returns, else its reason.
std::string reasonOf(const std::function<void(Budget&)>& f, std::size_t maxElements = 1000) {
    Budget budget(maxElements);
    try {
        f(budget);
    } catch (const Refusal& r) {
        return r.reason;
    }
    return "";
}

// ---- Struct fields ----

TEST(StructFields, SetAndRead) {
    Budget budget(1000);
    ArrayPtr s;
    hxshell::assignField(s, "a", valueOfText("1"), Pos{}, budget);
    hxshell::assignField(s, "b", valueOfText("'x'"), Pos{}, budget);
    hxshell::assignField(s, "a", valueOfText("[1 2]"), Pos{}, budget);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->className(), "struct");
    EXPECT_EQ(s->dims(), (standin::Dims{1, 1}));
    ASSERT_EQ(s->fieldCount(), 2u);
    EXPECT_EQ(s->fieldName(0), "a");
    EXPECT_TRUE(hxshell::fieldOf(*s, "a", Pos{}, budget).array->sameAs(*built("[1 2]")));
    EXPECT_TRUE(hxshell::fieldOf(*s, "b", Pos{}, budget).array->sameAs(*built("'x'")));

    // [] becomes a struct; an empty slot of a struct array reads as [].
    ArrayPtr e = built("[]");
    hxshell::assignField(e, "f", valueOfText("2"), Pos{}, budget);
    EXPECT_EQ(e->className(), "struct");
    ArrayPtr grid = Array::structArray({1, 1}, {"g"});
    EXPECT_TRUE(hxshell::fieldOf(*grid, "g", Pos{}, budget).array->sameAs(*built("[]")));
    // An object around a struct has its fields.
    ArrayPtr o = Array::object("myrecord", std::move(s));
    hxshell::assignField(o, "c", valueOfText("3"), Pos{}, budget);
    EXPECT_EQ(o->className(), "myrecord");
    EXPECT_TRUE(hxshell::fieldOf(*o, "c", Pos{}, budget).array->sameAs(*built("3")));
}

TEST(StructFields, Refusals) {
    const struct {
        const char* name;
        std::function<void(Budget&)> f;
        const char* reason;
    } cases[] = {
        {"a missing field names the nearest",
         [](Budget& b) {
             ArrayPtr s;
             hxshell::assignField(s, "alpha", valueOfText("1"), Pos{}, b);
             hxshell::assignField(s, "beta", valueOfText("1"), Pos{}, b);
             hxshell::fieldOf(*s, "alpah", Pos{}, b);
         },
         "there is no field 'alpah'; the nearest is 'alpha'"},
        {"a struct without fields",
         [](Budget& b) { hxshell::fieldOf(*Array::structure(), "a", Pos{}, b); },
         "there is no field 'a'; the struct has no fields"},
        {"a field of a double", [](Budget& b) { hxshell::fieldOf(*built("[1 2]"), "a", Pos{}, b); },
         ".a needs a struct, not a 1-by-2 double"},
        {"a field of a struct array",
         [](Budget& b) { hxshell::fieldOf(*Array::structArray({1, 2}, {"a"}), "a", Pos{}, b); },
         ".a of a 1-by-2 struct array would be several values; pick one element first, as s(k).a"},
        {"setting a field of a double",
         [](Budget& b) {
             ArrayPtr x = built("5");
             hxshell::assignField(x, "a", valueOfText("1"), Pos{}, b);
         },
         ".a = ... needs a struct, not a 1-by-1 double"},
        {"setting a field of a struct array",
         [](Budget& b) {
             ArrayPtr s = Array::structArray({2, 1}, {"a"});
             hxshell::assignField(s, "a", valueOfText("1"), Pos{}, b);
         },
         ".a = ... sets a field of one struct, and this is a 2-by-1 struct array; set one element's, as s(k).a = ..."},
        {"a name that is no field name",
         [](Budget& b) {
             ArrayPtr s;
             hxshell::assignField(s, "1a", valueOfText("1"), Pos{}, b);
         },
         "'1a' is not a field name: a letter, then letters, digits or underscores, at most 63"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        EXPECT_EQ(reasonOf(tc.f), tc.reason);
    }
}

}  // namespace
