// The attribute and class lists as a user reads them, and the name matching
// behind the shell's hints.
#include "driver/lists.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ostream>

#include "driver/json.h"
#include "standin/host.h"

namespace hxshell {

// The extern declaration in the header gives this array external linkage; a const at namespace
// scope would otherwise be visible in this file only. It is a constant array, so it is ready
// before the vector of warning identifiers below is built from it.
const char kAttributeNotFoundId[] = "tarvex:argvet:attributeNotFound";

// The plug-in's table in its search order; the test of the lists checks
// each name, phrase and mnemonic against the loaded plug-in.
const std::vector<AttributeInfo> kAttributes = {
    {"real", "real", "expectedReal",
     "A has no imaginary part; an array of a class that is not numeric (char, logical, cell, struct) always holds",
     "none", "complex(1, 0)"},
    {"vector", "a vector", "expectedVector",
     "A is 2-D with one row or one column; a 0-by-0 array holds too", "none", "zeros(2, 2)"},
    {"row", "a row vector", "expectedRow", "A is 2-D with one row; a 0-by-0 array holds too", "none",
     "[1; 2]"},
    {"column", "a column vector", "expectedColumn", "A is 2-D with one column; a 0-by-0 array holds too",
     "none", "[1 2]"},
    {"scalar", "a scalar", "expectedScalar", "A has exactly one element", "none", "[1 2]"},
    {"twod", "two-dimensional", "expected2D", "A has two dimensions (also spelt 2d)", "none",
     "zeros(1, 2, 2)"},
    {"2d", "two-dimensional", "expected2D", "the same attribute as twod", "none", "zeros(1, 2, 2)"},
    {"nonsparse", "nonsparse", "expectedNonsparse", "A is not stored sparse", "none", "sparse(1)"},
    {"nonempty", "nonempty", "expectedNonempty", "A has at least one element", "none", "[]"},
    {"integer", "integer-valued", "expectedInteger",
     "every element is a whole number (Inf and NaN are not); integer classes and logical always hold; "
     "a sparse array always holds; a complex array fails; char, cell and struct fail",
     "double, single", "1.5"},
    {"nonnegative", "nonnegative", "expectedNonnegative",
     "no element is below zero, so NaN holds; unsigned classes and logical always hold; a sparse array "
     "always holds; a complex array fails; char, cell and struct fail",
     "double, single, int8, int16, int32, int64", "-1"},
    {"positive", "positive", "expectedPositive",
     "no element is zero or below, so NaN holds and an empty array holds; a sparse array always holds; "
     "a complex array fails; char, cell and struct fail",
     "double, single, the integer classes, logical", "0"},
    {"nonnan", "non-NaN", "expectedNonNaN",
     "no element, real or imaginary part, is NaN; integer classes and logical always hold; a sparse array "
     "always holds; char, cell and struct fail",
     "double, single", "NaN"},
    {"finite", "finite", "expectedFinite",
     "no element, real or imaginary part, is Inf or NaN; integer classes and logical always hold; a sparse "
     "array always holds; char, cell and struct fail",
     "double, single", "Inf"},
    {"nonzero", "nonzero", "expectedNonZero",
     "at least one element is nonzero (not every element: [0 1] holds), NaN counting as nonzero; an empty "
     "array fails; a sparse array always holds; a complex array fails; char, cell and struct fail",
     "double, single, the integer classes, logical", "0"},
    {"even", "even", "expectedEven",
     "every element is an even whole number (Inf and NaN are not); an empty array holds; a sparse array "
     "always holds; a complex array fails; char, cell and struct fail",
     "double, single, the integer classes, logical", "1"},
    {"odd", "odd", "expectedOdd",
     "every element is an odd whole number (Inf and NaN are not); an empty array holds; a sparse array "
     "always holds; a complex array fails; char, cell and struct fail",
     "double, single, the integer classes, logical", "2"},
};

// The classes the shell can build; an object's class is the name it is given.
const std::vector<ClassInfo> kClasses = {
    {"double", true, "1"},          {"single", true, "single(1)"}, {"int8", true, "int8(1)"},
    {"uint8", true, "uint8(1)"},    {"int16", true, "int16(1)"},   {"uint16", true, "uint16(1)"},
    {"int32", true, "int32(1)"},    {"uint32", true, "uint32(1)"}, {"int64", false, "int64(1)"},
    {"uint64", false, "uint64(1)"}, {"logical", false, "true"},    {"char", false, "'a'"},
    {"cell", false, "{1}"},         {"struct", false, "struct()"},
};

// Holds std::string and not const char*, so the list can be handed to nearestName() as it is. Like
// the two tables above it is filled while the program starts, so a static initialiser in another
// source file must not count on its contents.
const std::vector<std::string> kWarningIdentifiers = {standin::kRemovalNoticeId, kAttributeNotFoundId};

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char is needed because tolower() is undefined for negative values other
    // than EOF, which a signed char gives for bytes from 0x80 up.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Optimal string alignment distance: edits, and swaps of neighbours.
std::size_t editDistance(const std::string& a, const std::string& b) {
    // d[i][j] is the distance between the first i characters of a and the first j of b. The table
    // has one more row and column than the texts have characters, for the empty prefixes, and the
    // answer ends up in its last corner.
    const std::size_t n = a.size(), m = b.size();
    std::vector<std::vector<std::size_t>> d(n + 1, std::vector<std::size_t>(m + 1));
    // Turning i characters into an empty text takes i deletions; the row filled next is the same
    // for insertions.
    for (std::size_t i = 0; i <= n; ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= m; ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= n; ++i)
        for (std::size_t j = 1; j <= m; ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            // The three ways to reach this cell are deleting a character of a, inserting one of b,
            // or pairing the two, which costs nothing when they are equal.
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // A swap of neighbours costs one edit where two replacements would cost two. "rael" is
            // thus 1 away from "real", which is just within what a name of four letters is
            // allowed; counted as 2 it would find no match.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[n][m];
}

}  // namespace

// Measures the text against each name with case ignored and keeps the closest one within that
// name's allowance. The name is returned in its own spelling, not in the lowered form used to
// compare. A text that matches a name exactly has distance 0 and gets that name back, so a caller
// that wants only misspellings has to test for that itself.
std::string nearestName(std::string_view text, const std::vector<std::string>& names) {
    // Long texts are no typing slip; they also keep the table small.
    if (text.empty() || text.size() > 80) return "";
    const std::string t = lower(text);
    std::string best;
    std::size_t bestDistance = 0;
    for (const std::string& name : names) {
        const std::string n = lower(name);
        // Lowering both sides first keeps a difference in case from counting as an edit, so "REAL"
        // is at distance 0 from "real".
        std::size_t distance = editDistance(t, n);
        // A start of a name of at least three letters is what was meant.
        if (t.size() >= 3 && n.compare(0, t.size(), t) == 0) distance = std::min<std::size_t>(distance, 1);
        // The allowance grows with the length of the name, not of the text: "3d" still finds "2d"
        // with one edit, but a short name is not offered for a text that shares little with it. A
        // start of a name passes at every length, since its distance was capped at 1 and the
        // smallest allowance is 1.
        const std::size_t allowed = n.size() <= 4 ? 1 : n.size() <= 10 ? 2 : 3;
        // The strict comparison keeps the earlier name on a tie, so the order of names matters.
        // "nonn" starts both "nonnegative" and "nonnan", each at distance 1, and the attribute
        // table's order gives "nonnegative".
        if (distance <= allowed && (best.empty() || distance < bestDistance)) {
            best = name;
            bestDistance = distance;
        }
    }
    return best;
}

// Keeps the table's order, which settles ties in nearestName(), and includes both spellings, twod
// and 2d.
std::vector<std::string> attributeNames() {
    std::vector<std::string> names;
    for (const AttributeInfo& a : kAttributes) names.push_back(a.name);
    return names;
}

void writeAttributeList(std::ostream& out, bool json) {
    if (json) {
        for (const AttributeInfo& a : kAttributes) {
            // A new writer for each attribute makes every line a complete JSON object with its own
            // version, so a reader can take the output line by line.
            JsonWriter w;
            w.beginObject();
            w.key("version");
            w.number(kJsonVersion);
            w.key("attribute");
            w.string(a.name);
            w.key("phrase");
            w.string(a.phrase);
            w.key("identifier");
            // FUNCTION_NAME is written out as it stands, since that field depends on the call; for
            // "real" the record says tarvex:FUNCTION_NAME:expectedReal.
            w.string(std::string("tarvex:FUNCTION_NAME:") + a.mnemonic);
            w.key("holds");
            w.string(a.holds);
            w.key("reads");
            w.string(a.reads);
            w.key("fails");
            w.string(a.fails);
            w.endObject();
            out << w.text() << '\n';
        }
        // Leaves before the headings and columns, so JSON output holds nothing but records.
        return;
    }
    out << "ATTRIBUTES entries, matched exactly (case and blanks count). A failing\n"
           "attribute raises tarvex:FUNCTION_NAME:MNEMONIC, \"... to be PHRASE.\"\n\n";
    // snprintf() cuts a row longer than 159 characters, and its line break would go with it. The
    // present rows are far shorter, but a longer table entry has to be checked against this size.
    char line[160];
    // The widths here and in the row format below must stay the same, or the headings no longer
    // stand over their columns.
    std::snprintf(line, sizeof line, "%-12s %-18s %-20s %s\n", "name", "phrase", "mnemonic", "fails for");
    out << line;
    for (const AttributeInfo& a : kAttributes) {
        std::snprintf(line, sizeof line, "%-12s %-18s %-20s %s\n", a.name, a.phrase, a.mnemonic, a.fails);
        out << line;
    }
    out << "\nWhen each holds:\n";
    // Written straight to the stream because some of these texts would not fit in line. The full
    // stop is added here, so the table's texts end without one.
    for (const AttributeInfo& a : kAttributes) out << "  " << a.name << ": " << a.holds << ".\n";
}

// Has the same two forms as writeAttributeList(): one record a line for JSON, aligned columns for
// a reader.
void writeClassList(std::ostream& out, bool json) {
    if (json) {
        for (const ClassInfo& c : kClasses) {
            JsonWriter w;
            w.beginObject();
            w.key("version");
            w.number(kJsonVersion);
            w.key("class");
            w.string(c.name);
            w.key("numeric");
            w.boolean(c.numeric);
            w.key("example");
            w.string(c.example);
            w.endObject();
            out << w.text() << '\n';
        }
        return;
    }
    // The number eight is part of the text and not counted from the table. It matches the entries
    // marked numeric, which leave out int64 and uint64, and must be changed along with those
    // marks.
    out << "CLASSES entries are class names, matched exactly; the entry 'numeric' stands\n"
           "for the eight classes marked below. An object's class is the name given to\n"
           "object('NAME', V).\n\n";
    char line[96];
    std::snprintf(line, sizeof line, "%-10s %-10s %s\n", "class", "numeric", "a value of it");
    out << line;
    for (const ClassInfo& c : kClasses) {
        std::snprintf(line, sizeof line, "%-10s %-10s %s\n", c.name, c.numeric ? "yes" : "no", c.example);
        out << line;
    }
}

}  // namespace hxshell
