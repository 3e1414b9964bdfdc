// Assignment into parts and struct fields, through the values the language
// builds: each result is compared with what the language writes for it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "language_support.h"
#include "run/evaluator.h"
#include "values/assign.h"
#include "values/display.h"
#include "values/handle.h"

namespace {

using hxshell::Budget;
using hxshell::Pos;
using hxshell::Refusal;
using hxshell::Value;
using standin::Array;
using standin::ArrayPtr;

// The value of one expression of the language.
ArrayPtr built(const std::string& expression) {
    // A failure here is recorded with EXPECT, not ASSERT, because ASSERT macros return from the
    // function without a value and so only compile in one returning void. When the expression is
    // refused, the message carries its reason and the function goes on to return a null pointer.
    language_test::Built b = language_test::valueOf({expression});
    EXPECT_TRUE(b.array) << expression << ": " << b.reason;
    // The move has to be written out: b.array is a member of a local, and a return statement moves
    // on its own only from a whole local variable.
    return std::move(b.array);
}

Value valueOfText(const std::string& expression) { return hxshell::valueOf(built(expression)); }

// What f does to a budget of this size: "" when it returns, else its reason.
std::string reasonOf(const std::function<void(Budget&)>& f, std::size_t maxElements = 1000) {
    // A new budget for each call, so what one case uses up never counts against the next. The
    // default of 1000 is also the number the expected reasons quote, as in "--max-elements
    // (1000)"; changing it means changing those texts.
    Budget budget(maxElements);
    try {
        f(budget);
    } catch (const Refusal& r) {
        // Only a Refusal becomes text. An exception of another type passes through to the test
        // framework, which reports it as a failure, so it cannot be mistaken for a refusal.
        return r.reason;
    }
    return "";
}

// Subscripts as the language writes them; ":" stands for the colon.
std::vector<Value> subsOf(const std::vector<std::string>& texts) {
    std::vector<Value> subs;
    // Only the exact text ":" becomes the empty Value that stands for a colon. A range such as
    // "2:3" is evaluated like other expressions and arrives as an array of indices.
    for (const std::string& t : texts) subs.push_back(t == ":" ? Value{} : valueOfText(t));
    return subs;
}

// One assignment: the target ("" for a variable not made yet), the
// subscripts and the right side, each as the language writes it; and
// either what the language writes for the result, or the reason refused.
struct Case {
    // More than a label: runCases searches it for "empty slots" or "empty fields" to learn whether
    // the result must contain entries that were never set. A case whose result has such entries
    // needs one of these phrases in its name, and a case without them must not use either.
    const char* name;
    const char* target;
    std::vector<std::string> subs;
    // Left "" in deletion cases, which have no right side; it is not evaluated there.
    const char* rhs;
    // Read only when reason is "". A refused case leaves it "", and its target is compared with a
    // copy of itself instead.
    const char* result;
    const char* reason;
};

// Which function runCases calls for a whole table. One table has one form, so a test that mixes
// assignment and deletion calls runCases twice.
enum class Form { Paren, Brace, Delete };

// A cell's or struct's empty slots as the [] they read as, which the
// language writes for them; the count of slots that were empty.
std::size_t fillSlots(Array& a) {
    // Works in place and looks one level deep: a cell inside a cell is not entered. Growth leaves
    // null entries, while an expected value written as {1, [], 2} holds real empty arrays, so the
    // result is brought to that second form before the two are compared. For a class other than
    // cell or struct nothing changes and the count is 0.
    std::size_t empty = 0;
    for (std::size_t i = 0; i < a.numberOfElements(); ++i) {
        if (a.className() == "cell" && a.cellEntry(i) == nullptr) {
            a.setCell(i, standin::empty());
            ++empty;
        }
        // The class test sits in the loop condition, so for anything but a struct the body never
        // runs and fieldCount() is not asked. Entries are addressed by element first, then field,
        // both from 0.
        for (std::size_t f = 0; a.className() == "struct" && f < a.fieldCount(); ++f)
            if (a.fieldEntry(i, f) == nullptr) {
                a.setField(i, f, standin::empty());
                ++empty;
            }
    }
    return empty;
}

void runCases(const std::vector<Case>& cases, Form form) {
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        // A null pointer is how the functions under test see a variable that does not exist yet.
        // They take target by reference and may put an array in it or replace the one there.
        ArrayPtr target = std::string(tc.target).empty() ? nullptr : built(tc.target);
        // A deep copy, not a second look at the pointer: an assignment may change the array where
        // it is, and then the same pointer would say nothing about whether its elements survived a
        // refusal.
        const ArrayPtr before = target ? target->clone() : nullptr;
        const std::vector<Value> subs = subsOf(tc.subs);
        // One position for each subscript, all default. The reasons compared below therefore carry
        // no "column N:" prefix, unlike those that come through refusalOf.
        const std::vector<Pos> subPos(subs.size());
        // The right side is evaluated inside the branch that uses it, so the "" of a deletion case
        // is never handed to the language. It is built without the budget b, which is passed only
        // to the assignment itself.
        const std::string reason = reasonOf([&](Budget& b) {
            if (form == Form::Paren) hxshell::assignParen(target, subs, subPos, valueOfText(tc.rhs), Pos{}, b);
            if (form == Form::Brace) hxshell::assignBrace(target, subs, subPos, valueOfText(tc.rhs), Pos{}, b);
            if (form == Form::Delete) hxshell::deleteParen(target, subs, subPos, Pos{}, b);
        });
        EXPECT_EQ(reason, tc.reason);
        // The branch follows the reason expected, not the one received. If a case that should be
        // refused succeeds, line by line both checks speak: the reason differs, and so does the
        // target if it was changed.
        if (*tc.reason != '\0') {
            // A refused assignment leaves the target as it was.
            EXPECT_TRUE(before ? target && target->sameAs(*before) : !target);
            continue;
        }
        // ASSERT returns from runCases, so a null target here also ends the cases after this one
        // in the table. The pointer is dereferenced just below.
        ASSERT_TRUE(target);
        const std::string name = tc.name;
        const bool grown = name.find("empty slots") != std::string::npos || name.find("empty fields") != std::string::npos;
        // Two things at once: the null entries are replaced so that the comparison below can
        // match, and their number must be nonzero exactly when the name announces them. It has to
        // come before sameAs. Without the count, a result that stored real [] values where slots
        // should stay empty would pass unnoticed.
        EXPECT_EQ(fillSlots(*target) != 0, grown);
        ArrayPtr expected = built(tc.result);
        EXPECT_TRUE(target->sameAs(*expected)) << target->className() << " " << hxshell::dimsText(target->dims());
    }
}

// ---- x(i) = v ----

TEST(AssignParen, ElementsBySubscripts) {
    // Linear indices run down the columns: index 3 of [1 2; 3 4] is row 1, column 2, which gives
    // [1 9; 3 4]. The right side is read in the same order, so [1 2; 3 4] put into 1:4 arrives as
    // 1, 3, 2, 4. With several subscripts the shapes must agree once sizes of 1 are dropped: a
    // 1-by-3 place takes a 3-by-1 value, as both leave just 3.
    runCases({
        {"a linear index", "[1 2 3]", {"2"}, "5", "[1 5 3]", ""},
        {"a linear index into a matrix", "[1 2; 3 4]", {"3"}, "9", "[1 9; 3 4]", ""},
        {"row and column", "[1 2; 3 4]", {"2", "1"}, "7", "[1 2; 7 4]", ""},
        {"three subscripts", "zeros(2, 2, 2)", {"1", "2", "2"}, "5", "cat(3, zeros(2), [0 5; 0 0])", ""},
        {"a colon", "ones(2, 3)", {":", "2"}, "0", "[1 0 1; 1 0 1]", ""},
        {"a range", "[1 2 3 4]", {"2:3"}, "[8 9]", "[1 8 9 4]", ""},
        {"a mask", "[1 -2 3 -4]", {"[1 -2 3 -4] < 0"}, "0", "[1 0 3 0]", ""},
        {"a scalar spreads", "zeros(1, 4)", {"2:4"}, "7", "[0 7 7 7]", ""},
        {"a block", "zeros(3)", {"1:2", "2:3"}, "[1 2; 3 4]", "[0 1 2; 0 3 4; 0 0 0]", ""},
        {"a linear range takes any shape of as many", "zeros(1, 4)", {"1:4"}, "[1 2; 3 4]", "[1 3 2 4]", ""},
        {"sizes of 1 do not count", "zeros(2, 3)", {"1", ":"}, "[1; 2; 3]", "[1 2 3; 0 0 0]", ""},
        {"the same index twice: the last wins", "[0 0]", {"[1 1]"}, "[4 5]", "[5 0]", ""},
        {"cells into a cell array", "{1, 'a'}", {"2"}, "{5}", "{1, 5}", ""},
    }, Form::Paren);
}

TEST(AssignParen, Growth) {
    // New places between the old end and the new element get the class's filler: 0, char(0) or an
    // empty slot. A mask counts by its true positions, so logical([0 0 1]) means index 3 and grows
    // [1 2] by one. A colon on an empty array has no length of its own and takes it from the right
    // side: {":", "3"} with [1; 2] makes two rows and three columns.
    runCases({
        {"a row grows along its columns", "[1 2]", {"4"}, "6", "[1 2 0 6]", ""},
        {"a column along its rows", "[1; 2]", {"3"}, "6", "[1; 2; 6]", ""},
        {"a scalar as a row", "5", {"2"}, "6", "[5 6]", ""},
        {"a matrix by row and column", "ones(2)", {"3", "3"}, "1", "[1 1 0; 1 1 0; 0 0 1]", ""},
        {"a matrix into a third dimension", "ones(2)", {"1", "1", "2"}, "5", "cat(3, ones(2), [5 0; 0 0])", ""},
        {"a mask past the end", "[1 2]", {"logical([0 0 1])"}, "3", "[1 2 3]", ""},
        {"[] as a row", "[]", {"3"}, "1", "[0 0 1]", ""},
        {"a new variable", "", {"2"}, "int8(4)", "int8([0 4])", ""},
        {"a new variable by row and column", "", {"2", "2"}, "1", "[0 0; 0 1]", ""},
        {"':' of an empty array takes the right side's size", "[]", {":", "3"}, "[1; 2]", "[0 0 1; 0 0 2]", ""},
        {"':' of an empty array takes a row's length", "[]", {":", "1"}, "[1 2 3]", "[1; 2; 3]", ""},
        {"two ':' of an empty array take both sizes", "[]", {":", ":"}, "ones(2, 3)", "ones(2, 3)", ""},
        {"char fills with char(0)", "'ab'", {"4"}, "'d'", "['ab' char(0) 'd']", ""},
        {"[] takes the class put in", "[]", {"2"}, "'a'", "[char(0) 'a']", ""},
        {"cells fill with empty slots", "{1}", {"3"}, "{2}", "{1, [], 2}", ""},
    }, Form::Paren);
}

TEST(AssignParen, ClassOfTheResult) {
    // The class of the result depends on both sides, and the elements not assigned are converted
    // as well: int8(5) into [1.5 2 3] turns the 1.5 into 2. Values going into int8 are rounded,
    // then held to its range, so -2.5 becomes -3 and 300 becomes 127. A complex array stays
    // complex after its one imaginary part is overwritten, which is why that result is written
    // with complex(...).
    runCases({
        {"int8 keeps its class, saturating", "int8([1 2 3])", {"2"}, "300", "int8([1 127 3])", ""},
        {"int8 rounds halves away from zero", "int8([1 2 3])", {"2"}, "-2.5", "int8([1 -3 3])", ""},
        {"another integer class is converted", "int8([1 2])", {"1"}, "int16(300)", "int8([127 2])", ""},
        {"an integer makes a double array that class", "[1.5 2 3]", {"2"}, "int8(5)", "int8([2 5 3])", ""},
        {"single into double gives single", "[1 2]", {"1"}, "single(3)", "single([3 2])", ""},
        {"double into single stays single", "single([1 2])", {"1"}, "0.5", "single([0.5 2])", ""},
        {"char into double stays double", "[1 2 3]", {"2"}, "'a'", "[1 97 3]", ""},
        {"double into char stays char", "'abc'", {"2"}, "65", "'aAc'", ""},
        {"logical into double stays double", "[1 2]", {"2"}, "false", "[1 0]", ""},
        {"double into logical stays logical", "[true false]", {"2"}, "5", "[true true]", ""},
        {"complex makes the array complex", "[1 2]", {"2"}, "3i", "[1 3i]", ""},
        {"a real value into a complex array", "[1i 2]", {"1"}, "4", "complex([4 2], [0 0])", ""},
        {"an integer into char is not known", "'abc'", {"1"}, "int8(5)", "",
         "hxhost does not know the class of putting int8 values into a char array; convert one first"},
        {"char into logical is not known", "[true false]", {"1"}, "'a'", "",
         "hxhost does not know the class of putting char values into a logical array; convert one first"},
        {"NaN into logical", "[true false]", {"1"}, "NaN", "", "NaN's cannot be converted to logicals"},
        {"complex into char", "'ab'", {"1"}, "1i", "", "complex values cannot be put into a char array"},
        {"a number into a cell array", "{1, 2}", {"1"}, "5", "",
         "a cell array takes cells in x(i) = v, not a double; x{i} = v puts one in"},
        {"a cell into a double array", "[1 2]", {"1"}, "{5}", "", "a double array cannot take a cell in x(i) = v"},
        {"into a sparse array", "sparse([1 0])", {"1"}, "1", "", "hxhost cannot assign into part of a sparse array"},
    }, Form::Paren);
}

TEST(AssignParen, Refusals) {
    // Two limits are told apart. 1e15 is refused for the index alone, while 600 by 600 is refused
    // for the product, 360000 elements. In the 2-by-2-by-2 case the second of two subscripts
    // covers dimensions 2 and 3 together, 4 places, so 5 lies past them and it is not settled
    // which dimension would grow. Six elements into six are still refused when the shapes are
    // 2-by-3 and 3-by-2.
    runCases({
        {"counts differ", "[1 2 3]", {"1:2"}, "[1 2 3]", "",
         "the left side picks 2 elements and the right side has 3; they must agree, or the right side be one element"},
        {"sizes differ", "zeros(2)", {"1:2", ":"}, "[1 2 3]", "",
         "the left side is 2-by-2 and the right side 1-by-3; they must agree, or the right side be one element"},
        {"as many, but another shape", "zeros(2, 3)", {"1:2", "1:3"}, "ones(3, 2)", "",
         "the left side is 2-by-3 and the right side 3-by-2; their sizes other than 1 must agree"},
        {"no one way to grow a matrix", "ones(2)", {"5"}, "1", "",
         "x(i) = v cannot grow a 2-by-2 array: a single subscript grows only a vector; give one for each dimension"},
        {"the last subscript spans several dimensions", "zeros(2, 2, 2)", {"1", "5"}, "1", "",
         "the last subscript spans dimensions 2 to 3 of a 2-by-2-by-2 array and cannot grow them; give one for each "
         "dimension"},
        {"a huge index", "[1 2]", {"1e15"}, "1", "", "index 1e+15 would grow the array past --max-elements (1000)"},
        {"growth past the limit", "[1 2]", {"600", "600"}, "1", "",
         "the assigned array would hold 360000 elements, more than --max-elements (1000)"},
        {"index 0", "[1 2]", {"0"}, "1", "", "a subscript must be a positive whole number, not 0"},
        {"no subscript", "[1 2]", {}, "1", "", "x() = v needs a subscript"},
    }, Form::Paren);
}

// The loop's case: a scalar into an existing array of its class changes
// the array where it is.
TEST(AssignParen, InRangeScalarChangesTheArrayInPlace) {
    for (const char* target : {"zeros(1, 5)", "int8([1 2 3])", "{1, 2, 3}"}) {
        SCOPED_TRACE(target);
        ArrayPtr x = built(target);
        // A plain pointer that owns nothing, kept only to compare addresses afterwards. Equal
        // addresses show that the array was changed and not replaced.
        const Array* array = x.get();
        Budget budget(1);  // no room for a copy
        // A cell array takes a cell in x(i) = v, so its right side is {2}. The int8 target gets a
        // double 2, which is converted without giving up the array.
        const Value rhs = valueOfText(x->className() == "cell" ? "{2}" : "2");
        hxshell::assignParen(x, subsOf({"3"}), {Pos{}}, rhs, Pos{}, budget);
        EXPECT_EQ(x.get(), array);
    }
}

// ---- x(i) = [] ----

TEST(DeleteParen, Deletion) {
    // Shapes matter as much as values: ':' leaves 0-by-0, while 1:2 on a row of two leaves 1-by-0.
    // With two subscripts, 1:2 on two rows picks them all and counts as ':', so column 1 goes and
    // [2; 4] stays. magic(3) read down its columns is 8 3 4 1 5 9 6 7 2; without the first two it
    // is the row 4 1 5 9 6 7 2.
    runCases({
        {"an element of a row", "[1 2 3 4]", {"2"}, "", "[1 3 4]", ""},
        {"elements of a column", "[1; 2; 3]", {"[1 3]"}, "", "2", ""},
        {"a mask", "[1 -2 3]", {"[1 -2 3] < 0"}, "", "[1 3]", ""},
        {"a column", "[1 2; 3 4]", {":", "1"}, "", "[2; 4]", ""},
        {"a row", "[1 2; 3 4]", {"1", ":"}, "", "[3 4]", ""},
        {"a subscript that picks all acts as ':'", "[1 2; 3 4]", {"1:2", "1"}, "", "[2; 4]", ""},
        {"a page", "cat(3, [1 2], [3 4])", {":", ":", "1"}, "", "[3 4]", ""},
        {"a matrix by linear index leaves a row", "magic(3)", {"[1 2]"}, "", "[4 1 5 9 6 7 2]", ""},
        {"':' leaves 0-by-0", "[1 2 3]", {":"}, "", "[]", ""},
        {"every element of a row leaves 1-by-0", "[1 2]", {"1:2"}, "", "zeros(1, 0)", ""},
        {"a scalar leaves 1-by-0", "5", {"1"}, "", "zeros(1, 0)", ""},
        {"nothing picked changes nothing", "[1 2; 3 4]", {"[]"}, "", "[1 2; 3 4]", ""},
        {"cells", "{1, 'a', 3}", {"2"}, "", "{1, 3}", ""},
        {"char", "'abc'", {"2"}, "", "'ac'", ""},
        {"int8", "int8([1 2 3])", {"3"}, "", "int8([1 2])", ""},
        {"a hole would not be rectangular", "[1 2; 3 4]", {"1", "1"}, "", "",
         "x(i, j) = [] deletes whole rows, columns or pages: every subscript but one must pick all (as ':' does), "
         "and subscripts 1 and 2 do not"},
        {"past the end", "[1 2]", {"3"}, "", "", "index 3 is beyond the 2 elements there are"},
        {"no variable", "", {"1"}, "", "", "x(i) = [] needs an array to delete from"},
    }, Form::Delete);
}

// ---- c{i} = v ----

TEST(AssignBrace, CellEntries) {
    // The right side becomes the entry itself, whatever its class, so putting {2} into {1} gives a
    // cell within a cell, {{2}}. Only an empty array turns into a cell array; [1 2] is refused.
    runCases({
        {"an entry", "{1, 2}", {"2"}, "'x'", "{1, 'x'}", ""},
        {"growth leaves empty slots", "{1}", {"3"}, "5", "{1, [], 5}", ""},
        {"a new variable has empty slots", "", {"2"}, "5", "{[], 5}", ""},
        {"[] becomes a cell", "[]", {"1"}, "[1 2]", "{[1 2]}", ""},
        {"a cell as an entry", "{1}", {"1"}, "{2}", "{{2}}", ""},
        {"not a cell", "[1 2]", {"1"}, "5", "", "x{i} = v needs a cell array, not a 1-by-2 double"},
        {"several entries", "{1, 2}", {"1:2"}, "5", "",
         "x{i} = v puts in one entry, and these subscripts pick 2"},
    }, Form::Brace);
}

// ---- Struct fields ----

TEST(StructFields, SetAndRead) {
    Budget budget(1000);
    ArrayPtr s;
    // s is still null: the first assignment makes the 1-by-1 struct, and the second adds a field
    // to it.
    hxshell::assignField(s, "a", valueOfText("1"), Pos{}, budget);
    hxshell::assignField(s, "b", valueOfText("'x'"), Pos{}, budget);
    // Setting a field that exists replaces its value and adds nothing, so the count below stays 2
    // and "a" keeps its first place.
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
    // structArray gives the elements their field names but no values, so the entry read next is a
    // null one.
    ArrayPtr grid = Array::structArray({1, 1}, {"g"});
    EXPECT_TRUE(hxshell::fieldOf(*grid, "g", Pos{}, budget).array->sameAs(*built("[]")));
    // An object around a struct has its fields.
    ArrayPtr o = Array::object("myrecord", std::move(s));
    // s was moved into the object, so the checks on s have to stand above. The assignment reaches
    // the struct inside, and the object keeps its own class name.
    hxshell::assignField(o, "c", valueOfText("3"), Pos{}, budget);
    EXPECT_EQ(o->className(), "myrecord");
    EXPECT_TRUE(hxshell::fieldOf(*o, "c", Pos{}, budget).array->sameAs(*built("3")));
}

TEST(StructFields, Refusals) {
    const struct {
        const char* name;
        // Each function gets a fresh budget from reasonOf and builds its own target, so the cases
        // can be reordered or removed freely. Values returned by fieldOf are dropped, as only the
        // reason counts.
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


TEST(StructArrays, ElementsBySubscripts) {
    // Fields are matched by name, not by place: struct('b', 7, 'a', 6) put into element 1 sets a
    // to 6 and b to 7, and the array keeps its own order, a before b. Different sets of names are
    // refused rather than merged.
    runCases({
        {"an element of a struct array", "struct('a', {1, 2})", {"2"}, "struct('a', 5)", "struct('a', {1, 5})", ""},
        {"fields in another order", "struct('a', {1, 2}, 'b', 0)", {"1"}, "struct('b', 7, 'a', 6)",
         "struct('a', {6, 2}, 'b', {7, 0})", ""},
        {"growth leaves empty fields", "struct('a', 1)", {"3"}, "struct('a', 3)", "struct('a', {1, [], 3})", ""},
        {"[] becomes a struct array with empty fields", "[]", {"2"}, "struct('a', 1)", "struct('a', {[], 1})", ""},
        {"other fields", "struct('a', 1)", {"1"}, "struct('b', 1)", "",
         "the struct put in and the struct array have different fields; they must have the same"},
        {"a number into a struct array", "struct('a', 1)", {"1"}, "5", "",
         "a struct array cannot take a double in x(i) = v"},
    }, Form::Paren);
    runCases({
        {"deleting an element", "struct('a', {1, 2, 3})", {"2"}, "", "struct('a', {1, 3})", ""},
    }, Form::Delete);
}

TEST(StructArrays, ElementFields) {
    Budget budget(1000);
    ArrayPtr s;
    hxshell::assignElementField(s, subsOf({"2"}), {Pos{}}, "a", valueOfText("5"), Pos{}, budget);
    // The slots are filled in a copy because s must keep its null entries: the steps below go on
    // growing s and check one of them for null.
    ArrayPtr filled = s->clone();
    EXPECT_EQ(fillSlots(*filled), 1u);
    EXPECT_TRUE(filled->sameAs(*built("struct('a', {[], 5})")));
    // In range: the other fields stay; a new field reaches every element.
    hxshell::assignElementField(s, subsOf({"1"}), {Pos{}}, "b", valueOfText("'x'"), Pos{}, budget);
    filled = s->clone();
    // One empty slot for each field: a of element 1, never set, and b of element 2, which got the
    // field only because element 1 did.
    EXPECT_EQ(fillSlots(*filled), 2u);
    EXPECT_TRUE(filled->sameAs(*built("struct('a', {[], 5}, 'b', {'x', []})")));
    // Growing from 1-by-2 to 2-by-2 moves an element, since storage runs down the columns. The old
    // s(1, 2) was entry 1; with two rows entry 1 is s(2, 1) and s(1, 2) becomes entry 2. A growth
    // that only appended would leave the 5 in the wrong element.
    hxshell::assignElementField(s, subsOf({"2", "2"}), {Pos{}, Pos{}}, "a", valueOfText("1"), Pos{}, budget);
    EXPECT_EQ(s->dims(), (standin::Dims{2, 2}));
    EXPECT_EQ(s->fieldEntry(1, 0), nullptr);  // s(2, 1), grown, is empty
    EXPECT_EQ(s->fieldEntry(2, 0)->numberOfElements(), 1u);  // s(1, 2), moved
    // Reading s(k).f is indexing, then the field.
    const Value element = hxshell::indexArray(*s, subsOf({"3"}), {Pos{}}, Pos{}, budget);
    EXPECT_TRUE(hxshell::fieldOf(*element.array, "a", Pos{}, budget).array->sameAs(*built("5")));

    // The number of elements picked decides, not the way it is written: ':' on two elements picks
    // 2 and is refused.
    EXPECT_EQ(reasonOf([](Budget& b) {
                  ArrayPtr t = built("struct('a', {1, 2})");
                  hxshell::assignElementField(t, subsOf({":"}), {Pos{}}, "a", valueOfText("5"), Pos{}, b);
              }),
              "x(i).a = v sets one element's field, and these subscripts pick 2");
    EXPECT_EQ(reasonOf([](Budget& b) {
                  ArrayPtr t = built("{1}");
                  hxshell::assignElementField(t, subsOf({"1"}), {Pos{}}, "a", valueOfText("5"), Pos{}, b);
              }),
              "x(i).a = v needs a struct array, not a 1-by-1 cell");
}

// The builder and the functions of fields, through the language.
TEST(StructArrays, BuiltAndAsked) {
    // Both sides go through the language and are compared as values, so a value such as "[2 2]" is
    // an expression, not printed text. A cell argument gives one element per entry, and any other
    // value, such as 'x', is repeated for every element. Joining structs with [ ] matches fields
    // by name and takes the first one's order.
    const struct {
        const char* line;
        const char* value;
    } values[] = {
        {"size(struct('a', {1, 2; 3, 4}, 'b', 'x'))", "[2 2]"},
        {"size(struct('a', {}))", "[0 0]"},
        {"isfield(struct('a', 1, 'b', 2), 'b')", "true"},
        {"isfield(struct('a', 1), {'a', 'z'; 'a', 'a'})", "[true false; true true]"},
        {"isfield(5, 'a')", "false"},
        {"fieldnames(struct('a', 1, 'b', 2))", "{'a'; 'b'}"},
        {"fieldnames(rmfield(struct('a', 1, 'b', 2, 'c', 3), {'a', 'c'}))", "{'b'}"},
        {"isstruct(struct())", "true"},
        {"[struct('a', 1, 'b', 2), struct('b', 3, 'a', 4)]", "struct('a', {1, 4}, 'b', {2, 3})"},
        {"[struct('a', 1); []; struct('a', 2)]", "struct('a', {1; 2})"},
    };
    for (const auto& tc : values) {
        SCOPED_TRACE(tc.line);
        ArrayPtr v = built(tc.line);
        ASSERT_TRUE(v);
        EXPECT_TRUE(v->sameAs(*built(tc.value)));
    }
    // Columns count from 1 and point at the argument at fault: in struct('a', 1, 'a', 2) the
    // second 'a' starts at column 16.
    const struct {
        const char* line;
        const char* reason;
    } refusals[] = {
        {"struct('a')", "column 1: struct(...) takes field names and values in pairs"},
        {"struct('a', 1, 'a', 2)", "column 16: struct(...) names the field 'a' twice"},
        {"struct(1, 2)", "column 8: struct(...) needs a field name here, not a 1-by-1 double"},
        {"struct('1a', 2)", "column 8: '1a' is not a field name: a letter, then letters, digits or underscores, at most 63"},
        {"struct('a', {1, 2}, 'b', {1, 2, 3})",
         "column 26: struct(...) needs its cell values of one size, not 1-by-2 and 1-by-3"},
        {"fieldnames(5)", "column 12: fieldnames(...) takes a struct, not a 1-by-1 double"},
        {"[struct('a', 1), 5]", "column 2: a struct is concatenated with [ ] only with structs, not a double"},
        {"[struct('a', 1), struct('b', 1)]", "column 2: structs concatenated with [ ] need the same fields"},
        {"rmfield(struct('ab', 1), 'b')", "column 26: rmfield(...): there is no field 'b'; the nearest is 'ab'"},
        // The five elements share one 1:1000, but a variable counts an entry each time it is entered.
        {"struct('a', 1:1000, 'b', {1, 2, 3, 4, 5})",
         "column 1: the variables would hold 5010 elements in all, more than 4000 (4 times --max-elements)"},
    };
    // Needed for the last case, whose total limit is 4 times 1000. Its five elements refer to the
    // same 1000 numbers, but 5 times 1000 is already past 4000 because sharing earns no discount.
    hxshell::Limits small;
    small.maxElements = 1000;
    for (const auto& tc : refusals) {
        SCOPED_TRACE(tc.line);
        EXPECT_EQ(language_test::refusalOf(tc.line, small), tc.reason);
    }
}

// ---- Through the language ----

TEST(ThroughTheLanguage, AssignmentsAsUsersWriteThem) {
    // These run whole statements, so one step's result feeds the next. In the case of B, index 3
    // of a 2-by-2 array is row 1, column 2, which becomes NaN; int8(9) then turns the whole array
    // into int8, where NaN is 0, giving int8([0 0; 5 9]).
    const struct {
        const char* lines;
        const char* value;  // of the last value shown
    } cases[] = {
        {"A = ones(3); A(2, 2) = -1", "[1 1 1; 1 -1 1; 1 1 1]"},
        {"x = [1 2 3]; x(end + 1) = 6", "[1 2 3 6]"},
        {"x = 1:4; x([1 3]) = []", "[2 4]"},
        {"x = magic(3); x(x > 5) = 0", "[0 1 0; 3 5 0; 4 0 2]"},
        {"q = int8([1 2 3]); q(2) = 300", "int8([1 127 3])"},
        {"c = {}; c{2} = 'z'; c{2}", "'z'"},
        {"s.a = 1; s.b.c = 'x'; s.b.c", "'x'"},
        {"t = struct('a', {1, 2}); t(3).a = 7; t(3).a", "7"},
        {"s.a = 1; s.b = 2; s(2).a = 5; s(2).b", "[]"},
        {"s.a = 1; s(3).c.d = 4; fieldnames(s)", "{'a'; 'c'}"},
        {"for k = 1:3, y(k) = k^2; end, y", "[1 4 9]"},
        {"name = 'b'; s.b.c = 'deep'; s(1).(name).c", "'deep'"},
        {"B = zeros(2); B(2, 1) = 5; B(3) = NaN; B(4) = int8(9)", "int8([0 0; 5 9])"},
        {"A = zeros(2); A(3, 3) = 1; A(:, 2) = []", "[0 0; 0 0; 0 1]"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.lines);
        language_test::Built b = language_test::valueOf({tc.lines});
        ASSERT_TRUE(b.array) << b.reason;
        EXPECT_TRUE(b.array->sameAs(*built(tc.value)));
    }
    // No limits are passed here, so the reason quotes the default of 16777216. Column 14 is where
    // 1e15 starts, not the start of the statement.
    EXPECT_EQ(language_test::refusalOf("x = [1 2]; x(1e15) = 1"),
              "column 14: index 1e+15 would grow the array past --max-elements (16777216)");
    EXPECT_EQ(language_test::refusalOf("s = struct('alpha', 1); s.alpah"),
              "column 27: there is no field 'alpah'; the nearest is 'alpha'");
}

// ---- Display ----

TEST(ThroughTheLanguage, AppendingOneAtATime) {
    // Growth keeps room behind the array; no value shows any of it, and a
    // copy taken on the way keeps what it had.
    const struct {
        // Several cases break the plain run of appends, where spare room could go wrong: y is
        // copied at k = 4 while x grows on to 9, an entry is deleted before the next append, a row
        // of 5 gains a second row, and 2i makes a real array complex. In the int8 case the values
        // stop rising at 127, though k goes to 200.
        const char* lines;
        const char* value;
    } cases[] = {
        {"x = []; for k = 1:100, x(end + 1) = k; end, x", "1:100"},
        {"x = []; for k = 1:9, x(end + 1, 1) = k; end, x", "(1:9)'"},
        {"x = []; for k = 1:9, x(end + 1) = k; if k == 4, y = x; end, end, y", "1:4"},
        {"x = zeros(2, 0); for k = 1:5, x(:, end + 1) = [k; -k]; end, x", "[1:5; -(1:5)]"},
        {"x = int8([]); for k = 1:200, x(end + 1) = k; end, x(end)", "int8(127)"},
        {"x = ''; for k = 1:3, x(end + 1) = 'a' + k; end, x", "'bcd'"},
        {"c = {}; for k = 1:50, c{end + 1} = k; end, [numel(c), c{49}]", "[50 49]"},
        {"c = {}; for k = 1:5, c{end + 1} = k; end, c(2) = []; c{end + 1} = 9; c", "{1, 3, 4, 5, 9}"},
        {"x = 1:3; x(5) = 5; x(2, 2) = 7; x", "[1 2 3 0 5; 0 7 0 0 0]"},
        {"x = []; for k = 1:3, x(end + 1) = k; end, x(end + 1) = 2i; x", "[1 2 3 2i]"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.lines);
        language_test::Built b = language_test::valueOf({tc.lines});
        ASSERT_TRUE(b.array) << b.reason;
        EXPECT_TRUE(b.array->sameAs(*built(tc.value)));
        // The copy is compared as well, since it is made from an array that may have room behind
        // it and must hold the same elements and size.
        EXPECT_TRUE(b.array->clone()->sameAs(*built(tc.value)));
    }
}

TEST(Display, StructsAndHandles) {
    const struct {
        const char* line;
        // \xC3\x97 is the multiplication sign in UTF-8. The literal is closed and reopened after
        // it because a hex escape takes in every hex digit that follows: "\x973" would be read as
        // one escape. Names are padded to the longest, so a stands right-aligned above bcd. In the
        // input, {{1, 2}} is needed to give a single struct a cell as its field, as {1, 2} would
        // make two elements.
        const char* shown;
    } cases[] = {
        {"s = struct('a', 1, 'bcd', 'x')", "s = \n\n  struct with fields:\n\n      a: 1\n    bcd: 'x'\n\n"},
        {"s = struct('m', magic(3), 'c', {{1, 2}}, 'r', [1 2], 'h', 2.5, 'z', [], 'e', zeros(1, 0), 'i', int8(4), "
         "'s', struct())",
         "s = \n\n  struct with fields:\n\n    m: [3\xC3\x97" "3 double]\n    c: {1\xC3\x97" "2 cell}\n    r: [1 2]\n"
         "    h: 2.5000\n    z: []\n    e: [1\xC3\x97" "0 double]\n    i: 4\n    s: [1\xC3\x97" "1 struct]\n\n"},
        {"s = struct('a', {1, 2}, 'b', 0)", "s = \n\n  1\xC3\x97" "2 struct array with fields:\n\n    a\n    b\n\n"},
        {"s = struct('a', {})", "s = \n\n  0\xC3\x97" "0 empty struct array with fields:\n\n    a\n\n"},
        {"s = struct()", "s = \n\n  struct with no fields.\n\n"},
        {"disp(struct('a', 1))", "    a: 1\n"},
        {"c = {struct('a', 1)}", "c =\n\n  1\xC3\x97" "1 cell array\n\n    {1\xC3\x97" "1 struct}\n\n"},
        {"f = @(x) x + 1", "f =\n\n  function_handle with value:\n\n    @(x)x+1\n\n"},
        {"s = struct('f', @sin)", "s = \n\n  struct with fields:\n\n    f: @sin\n\n"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.line);
        const std::vector<language_test::Report> reports = language_test::run({tc.line});
        // ASSERT, because reports[0] is read next and must exist.
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].text, tc.shown);
    }
    // Handles as they are stored: a name, or the anonymous function's text.
    ArrayPtr named = hxshell::makeHandle("sin", {}, Pos{});
    // The captured y does not occur in the text given for the function, and the displays below
    // show that text alone.
    std::vector<std::pair<std::string, ArrayPtr>> captures;
    captures.emplace_back("y", standin::scalar(1));
    ArrayPtr anonymous = hxshell::makeHandle("@(x)x+1", std::move(captures), Pos{});
    EXPECT_EQ(hxshell::displayValue("f", *anonymous), "f =\n\n  function_handle with value:\n\n    @(x)x+1\n\n");
    // With an empty name there is no "f =" heading, just the indented handle.
    EXPECT_EQ(hxshell::displayValue("", *named), "    @sin\n");
    ArrayPtr c = Array::cell({1, 2});
    // The handles are moved into the cell, so their own displays are checked first. Inside a cell
    // they appear in braces and without the heading.
    c->setCell(0, std::move(named));
    c->setCell(1, std::move(anonymous));
    EXPECT_EQ(hxshell::displayValue("c", *c), "c =\n\n  1\xC3\x97" "2 cell array\n\n    {@sin}    {@(x)x+1}\n\n");
}

}  // namespace
