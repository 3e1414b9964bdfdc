// The functions of one family, strings: splitting, joining, finding and
// replacing, the tests of characters, and cells of texts (cellstr,
// iscellstr). A function of one text takes a cell of texts too and gives a
// cell (or an array) of the cell's shape. Reading numbers from text is in
// strings_numbers.cpp.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "library/text.h"
#include "values/classes.h"
#include "values/structs.h"

namespace hxshell {

namespace {

bool isCharRowArray(const Array& a) {
    return isChars(a) && a.dims().size() == 2 && (a.dims()[0] == 1 || a.numberOfElements() == 0);
}

// The text of args[k], a char row, or refused naming what.
std::string textArgument(FunctionCall& c, std::size_t k, const char* what) {
    const Array& a = *c.args[k].array;
    if (!isCharRowArray(a)) refuse(c.argPos[k], c.name + "(...)'s " + what + " must be a text (a char row)");
    return charsOf(a);
}

// The texts of a char row (one) or a cell of them; cell says which it was.
std::vector<std::string> textsArgument(FunctionCall& c, std::size_t k, bool& cell, const char* what) {
    const Array& a = *c.args[k].array;
    cell = a.storedClassId() == hxCELL_CLASS;
    if (!cell) return {textArgument(c, k, what)};
    std::vector<std::string> t;
    for (std::size_t i = 0; i < a.numberOfElements(); ++i) {
        const Array* e = a.cellEntry(i);
        if (e == nullptr || !isCharRowArray(*e)) refuse(c.argPos[k], c.name + "(...)'s " + what + " must be texts");
        t.push_back(charsOf(*e));
    }
    return t;
}

Value textCell(const std::vector<std::string>& texts, const Dims& dims, FunctionCall& c) {
    c.budget.reserve(texts.size(), c.pos, c.name + "(...)");
    Value out = valueOf(newCell(dims, c.pos));
    for (std::size_t i = 0; i < texts.size(); ++i) out.array->setCell(i, textValue(texts[i], c).array);
    return out;
}

// One text's result, or a cell of them of the argument's shape.
template <class F>
void perText(FunctionCall& c, F f) {
    bool cell = false;
    const std::vector<std::string> t = textsArgument(c, 0, cell, "text");
    std::vector<std::string> r;
    for (const std::string& s : t) r.push_back(f(s));
    c.out.push_back(cell ? textCell(r, c.args[0].array->dims(), c) : textValue(r[0], c));
}

// The escapes strsplit and strjoin read in their delimiters.
std::string unescaped(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const char e = s[++i];
        out += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e == 'f' ? '\f' : e == 'v' ? '\v'
             : e == 'b' ? '\b' : e == 'a' ? '\a' : e == '0' ? '\0' : e;
    }
    return out;
}

bool optionIs(const Array& a, const char* name) {
    if (!isCharRowArray(a)) return false;
    const std::string s = charsOf(a);
    if (s.size() != std::strlen(name)) return false;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != std::tolower(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

bool flagArgument(FunctionCall& c, std::size_t k) {
    const Array& v = *c.args[k].array;
    if (!isPlainArray(v) || v.numberOfElements() != 1 || v.isComplex() || isChars(v))
        refuse(c.argPos[k], c.name + "(...)'s option needs true or false");
    return toDoubles(v, false)[0] != 0;
}

// strsplit(S, DELIMITERS, 'CollapseDelimiters', TF): a row cell of the
// pieces between delimiters (blanks by default), the longest delimiter
// matched first, runs of them one delimiter unless TF is false.
std::vector<std::size_t> occurrences(const std::string& s, const std::string& pattern, bool firstOnly = false);

void fnStrsplit(FunctionCall& c) {
    const std::string s = textArgument(c, 0, "text");
    std::vector<std::string> delims{" ", "\f", "\n", "\r", "\t", "\v"};
    bool collapse = true;
    std::size_t k = 1;
    if (c.args.size() >= 2 && !optionIs(*c.args[1].array, "CollapseDelimiters")) {
        bool cell = false;
        delims = textsArgument(c, 1, cell, "delimiter");
        for (std::string& d : delims) {
            d = unescaped(d);
            if (d.empty()) refuse(c.argPos[1], "strsplit(...)'s delimiters must not be empty");
        }
        k = 2;
    }
    for (; k < c.args.size(); k += 2) {
        if (!optionIs(*c.args[k].array, "CollapseDelimiters") || k + 1 == c.args.size())
            refuse(c.argPos[k], "strsplit(...) takes the option 'CollapseDelimiters', TF alone");
        collapse = flagArgument(c, k + 1);
    }
    // The longest delimiter starting at each place, found once for each.
    std::vector<std::size_t> longestAt(s.size(), 0);
    for (const std::string& d : delims)
        for (std::size_t p : occurrences(s, d)) longestAt[p] = std::max(longestAt[p], d.size());
    std::vector<std::string> pieces(1);
    bool lastWasDelimiter = false;
    for (std::size_t p = 0; p < s.size();) {
        const std::size_t longest = longestAt[p];
        if (longest == 0) {
            pieces.back() += s[p++];
            lastWasDelimiter = false;
            continue;
        }
        if (!(collapse && lastWasDelimiter)) pieces.emplace_back();
        lastWasDelimiter = true;
        p += longest;
    }
    c.budget.reserve(pieces.size(), c.pos, "strsplit(...)");
    Value out = valueOf(newCell(Dims{1, pieces.size()}, c.pos));
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        c.budget.reserve(pieces[i].size(), c.pos, "strsplit(...)");
        out.array->setCell(i, newChars(Dims{1, pieces[i].size()}, pieces[i], c.pos));
    }
    c.out.push_back(std::move(out));
}

// strjoin(C, DELIMITER): the texts of a cell with the delimiter (a blank) between.
void fnStrjoin(FunctionCall& c) {
    bool cell = false;
    const std::vector<std::string> t = textsArgument(c, 0, cell, "texts");
    if (!cell) refuse(c.argPos[0], "strjoin(C, ...) takes a cell of texts");
    const std::string d = c.args.size() == 2 ? unescaped(textArgument(c, 1, "delimiter")) : " ";
    std::string out;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (i > 0) out += d;
        out += t[i];
        if (out.size() > c.budget.maxElements()) c.budget.reserve(out.size(), c.pos, "strjoin(...)");
    }
    c.out.push_back(textValue(out, c));
}

// Where pattern starts in s, overlapping ones too. Knuth-Morris-Pratt, in
// time linear in both: a search restarted after each start compares the
// pattern again at every one, days for a long text of one repeated letter.
std::vector<std::size_t> occurrences(const std::string& s, const std::string& pattern, bool firstOnly) {
    std::vector<std::size_t> at;
    const std::size_t m = pattern.size();
    if (m == 0 || m > s.size()) return at;
    // border[k]: the longest proper prefix of pattern[0..k] that also ends it.
    std::vector<std::size_t> border(m, 0);
    for (std::size_t k = 1, b = 0; k < m; ++k) {
        while (b > 0 && pattern[k] != pattern[b]) b = border[b - 1];
        if (pattern[k] == pattern[b]) ++b;
        border[k] = b;
    }
    for (std::size_t i = 0, q = 0; i < s.size(); ++i) {
        while (q > 0 && s[i] != pattern[q]) q = border[q - 1];
        if (s[i] == pattern[q]) ++q;
        if (q == m) {
            at.push_back(i + 1 - m);
            if (firstOnly) break;
            q = border[m - 1];
        }
    }
    return at;
}

// strrep(S, OLD, NEW): every occurrence of OLD replaced; where occurrences
// overlap, each gives NEW and the characters they cover go.
void fnStrrep(FunctionCall& c) {
    const std::string from = textArgument(c, 1, "text to replace");
    const std::string to = textArgument(c, 2, "replacement");
    perText(c, [&](const std::string& s) {
        const std::vector<std::size_t> at = occurrences(s, from);
        c.budget.reserve(at.size() * to.size() > s.size() ? at.size() * to.size() : s.size(), c.pos, "strrep(...)");
        std::vector<bool> covered(s.size(), false), starts(s.size(), false);
        std::size_t until = 0;  // the occurrences ascend: each character is marked once
        for (std::size_t p : at) {
            starts[p] = true;
            for (std::size_t k = std::max(p, until); k < p + from.size(); ++k) covered[k] = true;
            until = std::max(until, p + from.size());
        }
        std::string out;
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (starts[i]) out += to;
            if (!covered[i]) out += s[i];
        }
        return out;
    });
}

Value positionsRow(const std::vector<std::size_t>& at, FunctionCall& c) {
    c.budget.reserve(at.size(), c.pos, "strfind(...)");
    Value v = valueOf(newNumeric(hxDOUBLE_CLASS, at.empty() ? Dims{1, 0} : Dims{1, at.size()}, false, c.pos));
    for (std::size_t k = 0; k < at.size(); ++k) v.array->real<double>()[k] = static_cast<double>(at[k] + 1);
    return v;
}

// strfind(S, PATTERN): where PATTERN starts in S, a row; a cell gives a cell of them.
void fnStrfind(FunctionCall& c) {
    bool cell = false;
    const std::vector<std::string> t = textsArgument(c, 0, cell, "text");
    const std::string pattern = textArgument(c, 1, "pattern");
    if (!cell) {
        const std::vector<std::size_t> at = occurrences(t[0], pattern);
        c.out.push_back(at.empty() ? valueOf(newNumeric(hxDOUBLE_CLASS, Dims{0, 0}, false, c.pos)) : positionsRow(at, c));
        return;
    }
    c.budget.reserve(t.size(), c.pos, "strfind(...)");
    Value out = valueOf(newCell(c.args[0].array->dims(), c.pos));
    for (std::size_t i = 0; i < t.size(); ++i) out.array->setCell(i, positionsRow(occurrences(t[i], pattern), c).array);
    c.out.push_back(std::move(out));
}

std::string lowered(std::string s) {
    for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// contains, startsWith, endsWith (S, PATTERNS, 'IgnoreCase', TF): whether
// any pattern is found; a logical of a cell's shape.
void fnContains(FunctionCall& c) {
    bool cell = false, patternCell = false;
    std::vector<std::string> t = textsArgument(c, 0, cell, "text");
    std::vector<std::string> patterns = textsArgument(c, 1, patternCell, "pattern");
    if (c.args.size() == 3 || (c.args.size() == 4 && !optionIs(*c.args[2].array, "IgnoreCase")))
        refuse(c.argPos[2], c.name + "(...) takes the option 'IgnoreCase', TF alone");
    if (c.args.size() == 4 && flagArgument(c, 3)) {
        for (std::string& s : t) s = lowered(s);
        for (std::string& p : patterns) p = lowered(p);
    }
    const char kind = c.name[0];
    c.budget.reserve(t.size(), c.pos, c.name + "(...)");
    Value out = valueOf(newLogical(cell ? c.args[0].array->dims() : Dims{1, 1}, c.pos));
    for (std::size_t i = 0; i < t.size(); ++i) {
        bool found = false;
        for (const std::string& p : patterns) {
            const std::string& s = t[i];
            if (kind == 'c') found = found || p.empty() || !occurrences(s, p, true).empty();
            if (kind == 's') found = found || s.compare(0, p.size(), p) == 0;
            if (kind == 'e') found = found || (p.size() <= s.size() && s.compare(s.size() - p.size(), p.size(), p) == 0);
        }
        out.array->real<hxLogical>()[i] = found ? 1 : 0;
    }
    c.out.push_back(std::move(out));
}

// deblank: trailing blanks and NULs go.
void fnDeblank(FunctionCall& c) {
    perText(c, [](std::string s) {
        while (!s.empty() && (std::isspace(static_cast<unsigned char>(s.back())) || s.back() == '\0')) s.pop_back();
        return s;
    });
}

void fnBlanks(FunctionCall& c) {
    const Array& a = *c.args[0].array;
    const double n = isPlainArray(a) && a.numberOfElements() == 1 && !a.isComplex() ? toDoubles(a, false)[0] : -1;
    if (!(n >= 0) || std::floor(n) != n || n > 0x1p53) refuse(c.argPos[0], "blanks(N)'s N must be a whole number, 0 or more");
    c.budget.reserve(static_cast<std::size_t>(n), c.pos, "blanks(...)");
    const std::size_t count = static_cast<std::size_t>(n);
    c.out.push_back(valueOf(newChars(Dims{1, count}, std::string(count, ' '), c.pos)));
}

// The character classes isstrprop names (the C library's, for 8-bit codes).
bool isAlpha(int ch) { return std::isalpha(ch) != 0; }
bool isDigit(int ch) { return std::isdigit(ch) != 0; }
bool isAlnum(int ch) { return std::isalnum(ch) != 0; }
bool isLower(int ch) { return std::islower(ch) != 0; }
bool isUpper(int ch) { return std::isupper(ch) != 0; }
bool isSpace(int ch) { return std::isspace(ch) != 0; }
bool isPunct(int ch) { return std::ispunct(ch) != 0; }
bool isCntrl(int ch) { return std::iscntrl(ch) != 0; }
bool isXdigit(int ch) { return std::isxdigit(ch) != 0; }
bool isPrint(int ch) { return std::isprint(ch) != 0; }
bool isGraph(int ch) { return std::isgraph(ch) != 0; }

using CharTest = bool (*)(int);

const struct {
    const char* name;
    CharTest test;
} kProperties[] = {
    {"alpha",  isAlpha},  {"digit", isDigit}, {"alphanum", isAlnum}, {"lower", isLower},
    {"upper",  isUpper},  {"wspace", isSpace}, {"punct",   isPunct}, {"cntrl", isCntrl},
    {"xdigit", isXdigit}, {"print", isPrint}, {"graphic",  isGraph},
};

CharTest propertyTest(const std::string& name) {
    for (const auto& p : kProperties)
        if (name == p.name) return p.test;
    return nullptr;
}

// isspace, isletter and isstrprop: a logical of the text's shape (all false
// for what is not text, as the host gives it).
Value charsTested(const Array& a, CharTest test, FunctionCall& c) {
    c.budget.reserve(a.numberOfElements(), c.pos, c.name + "(...)");
    Value out = valueOf(newLogical(a.dims(), c.pos));
    if (!isChars(a)) return out;
    const std::string s = charsOf(a);
    for (std::size_t i = 0; i < s.size(); ++i) out.array->real<hxLogical>()[i] = test(static_cast<unsigned char>(s[i])) ? 1 : 0;
    return out;
}

void fnCharTest(FunctionCall& c) {
    CharTest test = c.name == "isspace" ? isSpace : isAlpha;
    if (c.name == "isstrprop") {
        const std::string kind = textArgument(c, 1, "category");
        test = propertyTest(kind);
        if (test == nullptr)
            refuse(c.argPos[1], "isstrprop(...)'s category must be 'alpha', 'digit', 'alphanum', 'lower', 'upper', "
                                "'wspace', 'punct', 'cntrl', 'xdigit', 'print' or 'graphic'");
    }
    const Array& a = *c.args[0].array;
    if (a.storedClassId() != hxCELL_CLASS || c.name != "isstrprop") {
        c.out.push_back(charsTested(a, test, c));
        return;
    }
    c.budget.reserve(a.numberOfElements(), c.pos, "isstrprop(...)");
    Value out = valueOf(newCell(a.dims(), c.pos));
    for (std::size_t i = 0; i < a.numberOfElements(); ++i) {
        const Array* e = a.cellEntry(i);
        if (e == nullptr || !isChars(*e)) refuse(c.argPos[0], "isstrprop(C, ...) takes a cell of texts");
        out.array->setCell(i, charsTested(*e, test, c).array);
    }
    c.out.push_back(std::move(out));
}

// cellstr(A): a column cell of a char matrix's rows, trailing blanks gone;
// a cell of texts as it is.
void fnCellstr(FunctionCall& c) {
    const Array& a = *c.args[0].array;
    if (a.storedClassId() == hxCELL_CLASS) {
        bool cell = false;
        textsArgument(c, 0, cell, "texts");
        c.budget.spend(heldCount(a), c.pos);
        c.out.push_back(valueOf(a.clone()));
        return;
    }
    if (!isChars(a) || a.dims().size() != 2) refuse(c.argPos[0], "cellstr(...) takes a char matrix or a cell of texts");
    const Dims d = a.dims();
    const std::string s = charsOf(a);
    std::vector<std::string> rows;
    for (std::size_t r = 0; r < d[0]; ++r) {
        std::string row;
        for (std::size_t k = 0; k < d[1]; ++k) row += s[r + k * d[0]];
        while (!row.empty() && (std::isspace(static_cast<unsigned char>(row.back())) || row.back() == '\0')) row.pop_back();
        rows.push_back(row);
    }
    if (rows.empty()) rows.emplace_back();  // cellstr('') is {''}
    c.budget.reserve(rows.size(), c.pos, "cellstr(...)");
    Value out = valueOf(newCell(Dims{rows.size(), 1}, c.pos));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        c.budget.reserve(rows[r].size(), c.pos, "cellstr(...)");
        out.array->setCell(r, newChars(rows[r].empty() ? Dims{0, 0} : Dims{1, rows[r].size()}, rows[r], c.pos));
    }
    c.out.push_back(std::move(out));
}

void fnIscellstr(FunctionCall& c) {
    const Array& a = *c.args[0].array;
    bool all = a.storedClassId() == hxCELL_CLASS;
    for (std::size_t i = 0; all && i < a.numberOfElements(); ++i)
        all = a.cellEntry(i) != nullptr && isChars(*a.cellEntry(i));
    c.out.push_back(truthValue(all, c));
}

const FunctionEntry kStrings[] = {
    {"strsplit",   1, 4, 1, "a text, delimiters and options",              fnStrsplit},
    {"strjoin",    1, 2, 1, "a cell of texts and a delimiter",             fnStrjoin},
    {"strrep",     3, 3, 1, "a text, the text to replace and its replacement", fnStrrep},
    {"strfind",    2, 2, 1, "a text and a pattern",                        fnStrfind},
    {"contains",   2, 4, 1, "texts, patterns and 'IgnoreCase', TF",        fnContains},
    {"startsWith", 2, 4, 1, "texts, patterns and 'IgnoreCase', TF",        fnContains},
    {"endsWith",   2, 4, 1, "texts, patterns and 'IgnoreCase', TF",        fnContains},
    {"deblank",    1, 1, 1, "one argument",                                fnDeblank},
    {"blanks",     1, 1, 1, "one argument",                                fnBlanks},
    {"isspace",    1, 1, 1, "one argument",                                fnCharTest},
    {"isletter",   1, 1, 1, "one argument",                                fnCharTest},
    {"isstrprop",  2, 2, 1, "a text and a category",                       fnCharTest},
    {"cellstr",    1, 1, 1, "one argument",                                fnCellstr},
    {"iscellstr",  1, 1, 1, "one argument",                                fnIscellstr},
};

}  // namespace

const FunctionTable kStringFunctions{kStrings, sizeof kStrings / sizeof kStrings[0]};

}  // namespace hxshell
