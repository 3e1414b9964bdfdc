// Comparing and changing texts: strcmp, strcmpi, strcat, upper, lower,
// strtrim, and isequal, which compares values of any class.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <utility>

#include "library/text.h"
#include "values/classes.h"

namespace hxshell {

namespace {

bool isCell(const Array& a) { return a.storedClassId() == hxCELL_CLASS; }

bool sameText(const Array* a, const Array* b, bool ignoreCase) {
    // Missing entries and non-texts make the answer false, even when both sides are alike in that.
    // Comparing sizes here also makes the two strings equally long, which the loop below needs to
    // index y. A 0-by-0 and a 1-by-0 text differ.
    if (a == nullptr || b == nullptr || !isChars(*a) || !isChars(*b) || a->dims() != b->dims()) return false;
    const std::string x = charsOf(*a), y = charsOf(*b);
    if (!ignoreCase) return x == y;
    // Case is folded byte by byte; the cast keeps bytes above 127 from reaching tolower as
    // negative values, for which it is undefined.
    for (std::size_t i = 0; i < x.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(x[i])) != std::tolower(static_cast<unsigned char>(y[i]))) return false;
    return true;
}

}  // namespace

// strcmp(A, B): one answer for two texts; with a cell, one per entry, a
// text or a 1-by-1 cell standing for every entry.
void fnStrcmp(FunctionCall& call) {
    const bool ignoreCase = call.name == "strcmpi";
    const Array& a = *std::as_const(call.args[0].array);
    const Array& b = *std::as_const(call.args[1].array);
    if (!isCell(a) && !isCell(b)) {
        call.out.push_back(truthValue(sameText(&a, &b, ignoreCase), call));
        return;
    }
    const bool oneA = !isCell(a) || a.numberOfElements() == 1;
    const bool oneB = !isCell(b) || b.numberOfElements() == 1;
    const Array& shape = oneA && isCell(b) ? b : a;
    if (!oneA && !oneB && a.dims() != b.dims())
        refuse(call.pos, call.name + "(...) takes cells of one size, not " + dimsText(a.dims()) + " and " + dimsText(b.dims()));
    const std::size_t n = shape.numberOfElements();
    call.budget.reserve(n, call.pos, call.name + "(...)");
    Value out = valueOf(newLogical(shape.dims(), call.pos));
    for (std::size_t i = 0; i < n; ++i) {
        const Array* x = isCell(a) ? a.cellEntry(oneA ? 0 : i) : &a;
        const Array* y = isCell(b) ? b.cellEntry(oneB ? 0 : i) : &b;
        out.array->real<hxLogical>()[i] = sameText(x, y, ignoreCase) ? 1 : 0;
    }
    call.out.push_back(std::move(out));
}

namespace {

// A char array's text, or refused naming what must be one.
std::string rowText(const Array* a, Pos pos, const std::string& what) {
    // A missing cell entry adds nothing to the joined text. Empty char arrays are also accepted
    // with any row count, as long as they are 2-D.
    if (a == nullptr) return "";
    const Dims d = a->dims();
    if (!isChars(*a) || (a->numberOfElements() != 0 && d[0] != 1) || d.size() != 2)
        refuse(pos, what + " takes texts (char rows) or cells of them");
    return charsOf(*a);
}

ArrayPtr charsArray(const std::string& s, const Dims& dims, FunctionCall& call) {
    call.budget.reserve(s.size(), call.pos, call.name + "(...)");
    // An empty text does not keep the sizes it was given: one row becomes 1-by-0 and any other row
    // count becomes 0-by-0. Trimming a blank row thus gives 1-by-0, and trimming a blank 2-row
    // matrix gives 0-by-0.
    return newChars(s.empty() ? Dims{dims[0] == 1 ? 1u : 0u, 0} : dims, s, call.pos);
}

// A cell of one size whose entries f makes from the entries of c.
template <class F>
Value eachEntry(const Array& c, FunctionCall& call, F f) {
    // f receives only char arrays that exist, so it need not check for either. One entry of
    // another kind, or a missing one, refuses the whole call.
    const std::size_t n = c.numberOfElements();
    call.budget.reserve(n, call.pos, call.name + "(...)");
    Value out = valueOf(newCell(c.dims(), call.pos));
    for (std::size_t i = 0; i < n; ++i) {
        const Array* e = c.cellEntry(i);
        if (e == nullptr || !isChars(*e)) refuse(call.pos, call.name + "(...) takes a text or a cell of texts");
        out.array->setCell(i, f(*e));
    }
    return out;
}

// strchr also finds the terminating zero of its list, so a zero byte has to be excluded by hand.
bool isBlank(char c) { return std::strchr(" \t\n\v\f\r", c) != nullptr && c != '\0'; }

}  // namespace

// Char arguments lose their trailing blanks; with any cell, entries are
// joined one by one and nothing is trimmed, as the host does.
void fnStrcat(FunctionCall& call) {
    const std::string what = "strcat(...)";
    const Array* shape = nullptr;
    for (const Value& v : call.args)
        if (isCell(*v.array) && v.array->numberOfElements() != 1) {
            if (shape != nullptr && shape->dims() != v.array->dims())
                refuse(call.pos, "strcat(...) takes cells of one size, not " + dimsText(shape->dims()) + " and " +
                                     dimsText(v.array->dims()));
            shape = v.array.get();
        }
    const bool anyCell = std::any_of(call.args.begin(), call.args.end(), [](const Value& v) { return isCell(*v.array); });
    if (!anyCell) {
        std::string s;
        for (std::size_t k = 0; k < call.args.size(); ++k) {
            std::string t = rowText(call.args[k].array.get(), call.argPos[k], what);
            while (!t.empty() && isBlank(t.back())) t.pop_back();
            s += t;
        }
        call.out.push_back(textValue(s, call));
        return;
    }
    const Dims dims = shape != nullptr ? shape->dims() : Dims{1, 1};
    const std::size_t n = checkedCount(dims, call.pos);
    call.budget.reserve(n, call.pos, what);
    Value out = valueOf(newCell(dims, call.pos));
    for (std::size_t i = 0; i < n; ++i) {
        std::string s;
        for (std::size_t k = 0; k < call.args.size(); ++k) {
            const Array& a = *std::as_const(call.args[k].array);
            const Array* e = !isCell(a) ? &a : a.cellEntry(a.numberOfElements() == 1 ? 0 : i);
            s += rowText(e, call.argPos[k], what);
        }
        out.array->setCell(i, charsArray(s, Dims{1, s.size()}, call));
    }
    call.out.push_back(std::move(out));
}

void fnCase(FunctionCall& call) {
    const bool up = call.name == "upper";
    const auto change = [&](const Array& a) {
        std::string s = charsOf(a);
        for (char& c : s) c = static_cast<char>(up ? std::toupper(static_cast<unsigned char>(c)) : std::tolower(static_cast<unsigned char>(c)));
        return charsArray(s, a.dims(), call);
    };
    const Array& a = *std::as_const(call.args[0].array);
    if (isChars(a)) call.out.push_back(valueOf(change(a)));
    else if (isCell(a)) call.out.push_back(eachEntry(a, call, change));
    else refuse(call.argPos[0], call.name + "(...) takes a text or a cell of texts, not " + excerpt(a.className()));
}

// Leading and trailing blank columns go, those of every row together.
void fnStrtrim(FunctionCall& call) {
    const auto trim = [&](const Array& a) {
        const Dims d = a.dims();
        const std::string s = charsOf(a);
        const std::size_t rows = d[0], cols = a.numberOfElements() / std::max<std::size_t>(rows, 1);
        const auto blankColumn = [&](std::size_t c) {
            for (std::size_t r = 0; r < rows; ++r)
                if (!isBlank(s[r + c * rows])) return false;
            return true;
        };
        std::size_t first = 0, last = cols;
        while (first < last && blankColumn(first)) ++first;
        while (last > first && blankColumn(last - 1)) --last;
        const std::string kept = s.substr(first * rows, (last - first) * rows);
        return charsArray(kept, Dims{rows, last - first}, call);
    };
    const Array& a = *std::as_const(call.args[0].array);
    if (isChars(a) && a.dims().size() == 2) call.out.push_back(valueOf(trim(a)));
    else if (isCell(a)) call.out.push_back(eachEntry(a, call, trim));
    else refuse(call.argPos[0], "strtrim(...) takes a text or a cell of texts, not " + excerpt(a.className()));
}

namespace {

using Pairs = std::vector<std::pair<const Array*, const Array*>>;

// a and b alone, their entries pushed onto pending (last first, so that they
// are compared in order) rather than compared here.
bool equalValue(const Array* a, const Array* b, Pos pos, Pairs& pending) {
    if (a == nullptr || b == nullptr) {
        const Array* other = a == nullptr ? b : a;
        return other == nullptr || (other->numberOfElements() == 0 && other->dims() == Dims{0, 0} && isPlainArray(*other));
    }
    if (a->isSparse() || b->isSparse()) refuse(pos, "isequal(...) does not compare sparse arrays in hxhost");
    if (a->dims() != b->dims()) return false;
    if (isCell(*a) || isCell(*b)) {
        if (!isCell(*a) || !isCell(*b)) return false;
        for (std::size_t i = a->numberOfElements(); i-- > 0;) pending.emplace_back(a->cellEntry(i), b->cellEntry(i));
        return true;
    }
    const bool structA = a->storedClassId() == hxSTRUCT_CLASS, structB = b->storedClassId() == hxSTRUCT_CLASS;
    if (structA || structB) {
        // The same fields, in any order, holding equal values.
        if (!structA || !structB || a->fieldCount() != b->fieldCount()) return false;
        std::vector<std::size_t> in(a->fieldCount());
        for (std::size_t f = 0; f < a->fieldCount(); ++f) {
            in[f] = b->fieldIndex(a->fieldName(f));
            if (in[f] == b->fieldCount()) return false;
        }
        for (std::size_t f = a->fieldCount(); f-- > 0;)
            for (std::size_t i = a->numberOfElements(); i-- > 0;)
                pending.emplace_back(a->fieldEntry(i, f), b->fieldEntry(i, in[f]));
        return true;
    }
    if (!isPlainArray(*a) || !isPlainArray(*b)) {
        // Handles and objects: exact sameness, NaN included.
        return !isPlainArray(*a) && !isPlainArray(*b) && a->className() == b->className() && a->sameAs(*b);
    }
    const hxClassID ca = a->storedClassId();
    if (ca == b->storedClassId() && isIntegerClass(ca) && !a->isComplex() && !b->isComplex())
        // Whole classes compare their bytes: int64 past 2^53 has no exact double.
        return a->numberOfElements() == 0 ||
               std::memcmp(const_cast<Array*>(a)->realData(), const_cast<Array*>(b)->realData(),
                           a->numberOfElements() * a->elementSize()) == 0;
    for (bool imaginary : {false, true}) {
        const std::vector<double> x = toDoubles(*a, imaginary), y = toDoubles(*b, imaginary);
        for (std::size_t i = 0; i < x.size(); ++i)
            if (!(x[i] == y[i])) return false;  // false for NaN too
    }
    return true;
}

// Equal values whatever their classes: sizes agree and every element is
// equal (NaN never is); cells entry by entry, structs field by field.
// Handles and objects must be the same in everything observable. Entries
// are compared from a list: nested cells may be far deeper than the stack.
bool equalValues(const Array* a, const Array* b, Pos pos) {
    Pairs pending{{a, b}};
    while (!pending.empty()) {
        const auto [x, y] = pending.back();
        pending.pop_back();
        if (!equalValue(x, y, pos, pending)) return false;
    }
    return true;
}

}  // namespace

void fnIsequal(FunctionCall& call) {
    bool equal = true;
    // Each later argument is compared with the first, and the loop stops at the first difference,
    // so arguments after it are not looked at. An array holding NaN is not equal even to itself.
    for (std::size_t k = 1; k < call.args.size() && equal; ++k)
        equal = equalValues(call.args[0].array.get(), call.args[k].array.get(), call.pos);
    call.out.push_back(truthValue(equal, call));
}

}  // namespace hxshell
