// The short format: whole numbers as integers in columns of at least six,
// others with four decimals (or an exponent when they are very large or
// small), complex values as "a + bi", and a summary line for the classes
// whose display names them.
#include "values/display.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "values/classes.h"
#include "values/handle.h"

namespace hxshell {

namespace {

const char* const kTimes = "\xC3\x97";  // the sign between sizes, as the host writes "2×3"

// Joins the sizes with the sign between them, so 2, 3, 4 reads "2×3×4".
std::string sizeText(const Dims& d) {
    std::string s;
    for (std::size_t i = 0; i < d.size(); ++i) s += (i == 0 ? "" : kTimes) + std::to_string(d[i]);
    return s;
}

// One style is chosen for a whole array, not for each element, so that its columns line up.
enum class Style { Integer, Fixed, Exponent };

// Picks the style from the finite values; NaN and Inf are passed over, so an empty or wholly
// non-finite list counts as whole. {1, 2.5} gives Fixed, {1e5, 0.5} and {0.00005, 1} give
// Exponent. Whole values from 1e10 on are no longer Integer and end up as Exponent.
Style styleOf(const std::vector<double>& values, bool integerClass) {
    if (integerClass) return Style::Integer;
    bool whole = true;
    double largest = 0;
    double smallest = HUGE_VAL;
    for (double x : values) {
        if (!std::isfinite(x)) continue;
        whole = whole && std::floor(x) == x && std::fabs(x) < 1e10;
        largest = std::max(largest, std::fabs(x));
        // Zero is kept out of smallest, or a single 0 among fractions would force the exponent
        // form.
        if (x != 0) smallest = std::min(smallest, std::fabs(x));
    }
    if (whole) return Style::Integer;
    if (largest >= 1e5 || smallest < 1e-4) return Style::Exponent;
    return Style::Fixed;
}

// NaN and Inf are written as words before the style matters, since printf would spell them its own
// way.
std::string numberIn(Style style, double x) {
    if (std::isnan(x)) return "NaN";
    if (std::isinf(x)) return x < 0 ? "-Inf" : "Inf";
    if (x == 0) x = 0;  // the host shows -0 as 0
    char buf[64];
    // A zero among fixed decimals is shown as a bare "0", not "0.0000"; in the exponent style it
    // keeps its decimals.
    if (style == Style::Integer || (x == 0 && style == Style::Fixed))
        std::snprintf(buf, sizeof buf, "%.0f", x);
    else if (style == Style::Fixed)
        std::snprintf(buf, sizeof buf, "%.4f", x);
    else
        std::snprintf(buf, sizeof buf, "%.4e", x);
    return buf;
}

// The sign stands between the parts, so the imaginary part is printed by its size: 1 and -2 in
// Fixed give "1.0000 - 2.0000i".
std::string complexIn(Style style, double re, double im) {
    const bool negative = im < 0;  // NaN and -0 are shown with +
    return numberIn(style, re) + (negative ? " - " : " + ") + numberIn(style, std::fabs(im)) + "i";
}

// Pads on the left. A text already as wide as the column is returned unchanged, which also keeps
// the unsigned subtraction from wrapping.
std::string pad(const std::string& s, std::size_t width) {
    return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

// The rows of one 2-D page of a numeric or logical array.
std::string pageBody(const std::vector<std::string>& cells, std::size_t rows, std::size_t cols, std::size_t offset,
                     std::size_t width) {
    // Elements are stored column by column, so a row is read in steps of rows: row 1 of a 2-by-3
    // page takes cells 1, 3 and 5 after offset. width already includes the gap between columns.
    std::string s;
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < cols; ++c) s += pad(cells[offset + r + c * rows], width);
        s += '\n';
    }
    return s;
}

// What a handle shows: "@sin", or the anonymous function as written.
std::string handleShown(const Array& h) { return isAnonymous(h) ? handleText(h) : "@" + handleText(h); }

// rowsOfAnyClass: a struct's field shows a short row of any class in
// brackets; a cell's entry only a double one.
std::string entrySummary(const Array& e, bool rowsOfAnyClass = false) {
    const Dims& d = e.dims();
    const hxClassID c = e.storedClassId();
    if (isHandle(e)) return handleShown(e);
    if (c == hxCHAR_CLASS && d.size() == 2 && d[0] == 1 && d[1] > 0) {
        Array& m = const_cast<Array&>(e);
        return "'" + std::string(m.real<char>(), e.numberOfElements()) + "'";
    }
    // An empty entry keeps its size: {0×0 double}, {1×0 char}.
    // A scalar shows its value whatever its class; a longer row only as a
    // double, so {[1 2 3]} but {1×3 int8}.
    if (isPlainArray(e) && c != hxCHAR_CLASS && !e.isComplex() && d.size() == 2 && d[0] == 1 && d[1] >= 1 &&
        (d[1] == 1 || ((rowsOfAnyClass || c == hxDOUBLE_CLASS) && d[1] <= 10))) {
        const std::vector<double> v = toDoubles(e, false);
        const Style style = styleOf(v, isIntegerClass(c) || c == hxLOGICAL_CLASS);
        std::string s = "[";
        for (std::size_t i = 0; i < v.size(); ++i) s += (i == 0 ? "" : " ") + numberIn(style, v[i]);
        return s + "]";
    }
    return sizeText(d) + " " + e.className();
}

std::string cellBody(const Array& a) {
    const Dims& d = a.dims();
    const std::size_t rows = d[0];
    const std::size_t cols = a.numberOfElements() / std::max<std::size_t>(rows, 1);
    std::vector<std::string> cells(a.numberOfElements());
    std::vector<std::size_t> widths(cols, 0);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const Array* e = a.cellEntry(i);
        // An entry never set is [], shown as the host shows it.
        cells[i] = "{" + (e == nullptr ? sizeText(Dims{0, 0}) + " double" : entrySummary(*e)) + "}";
        widths[i / std::max<std::size_t>(rows, 1)] = std::max(widths[i / std::max<std::size_t>(rows, 1)], cells[i].size());
    }
    std::string s;
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < cols; ++c) {
            const std::string& cell = cells[r + c * rows];
            s += "    " + cell + std::string(widths[c] - cell.size(), ' ');
        }
        while (!s.empty() && s.back() == ' ') s.pop_back();
        s += '\n';
    }
    return s;
}

// A struct's field as its line shows it: a scalar as its number, a text
// in quotes, a short row in brackets, anything else by size and class.
std::string fieldSummary(const Array* e) {
    if (e == nullptr) return "[]";
    const hxClassID c = e->storedClassId();
    if (isHandle(*e)) return handleShown(*e);
    if (isPlainArray(*e) && c != hxCHAR_CLASS && e->numberOfElements() == 1) {
        const double re = toDoubles(*e, false)[0];
        const Style style = styleOf({re}, isIntegerClass(c) || c == hxLOGICAL_CLASS);
        return e->isComplex() ? complexIn(style == Style::Integer ? Style::Fixed : style, re, toDoubles(*e, true)[0])
                              : numberIn(style, re);
    }
    if (e->dims() == Dims{0, 0}) {
        if (c == hxCELL_CLASS) return "{}";
        if (c == hxCHAR_CLASS) return "''";
        if (c == hxDOUBLE_CLASS) return "[]";
    }
    if (e->numberOfElements() == 0 && c != hxCELL_CLASS) return "[" + sizeText(e->dims()) + " " + e->className() + "]";
    const std::string s = entrySummary(*e, true);
    if (s[0] == '\'' || s[0] == '[' || s[0] == '@') return s;
    return c == hxCELL_CLASS ? "{" + s + "}" : "[" + s + "]";
}

// A 1-by-1 struct's lines, names aligned on their colons; an array's field
// names alone.
std::string fieldLines(const Array& a, bool values) {
    // Names are padded on the left to the longest one. values may be true only when element 0
    // exists, because the entries are read from it.
    std::size_t widest = 0;
    for (std::size_t f = 0; f < a.fieldCount(); ++f) widest = std::max(widest, a.fieldName(f).size());
    std::string s;
    for (std::size_t f = 0; f < a.fieldCount(); ++f) {
        const std::string& n = a.fieldName(f);
        s += values ? "    " + std::string(widest - n.size(), ' ') + n + ": " + fieldSummary(a.fieldEntry(0, f)) + "\n"
                    : "    " + n + "\n";
    }
    return s;
}

// A single struct shows its values, an array of any other count only its field names, since each
// element has values of its own.
std::string structDisplay(const std::string& name, const Array& a) {
    const bool one = a.numberOfElements() == 1;
    const std::string kind = one ? "  struct" : "  " + sizeText(a.dims()) + (a.numberOfElements() == 0 ? " empty" : "") +
                                                    " struct array";
    // As the host writes it, "s = " keeps its blank before the line break.
    const std::string head = name.empty() ? "" : name + " = \n\n";
    if (a.fieldCount() == 0) return head + kind + " with no fields.\n" + (name.empty() ? "" : "\n");
    // disp(...) of a single struct gives the field lines alone, without the line that names the
    // class.
    if (one && name.empty()) return fieldLines(a, true);
    return head + kind + " with fields:\n\n" + fieldLines(a, one) + (name.empty() ? "" : "\n");
}

// How a header names a value's shape: a 2-D numeric one as a row vector,
// a column vector or a matrix; logical, char, cell and N-d ones, and an
// empty 0×0, as an array.
std::string shapeWord(const Array& a) {
    const Dims& d = a.dims();
    const hxClassID c = a.storedClassId();
    const bool numeric = c == hxDOUBLE_CLASS || c == hxSINGLE_CLASS || isIntegerClass(c);
    if (!numeric || d.size() != 2 || (d[0] == 0 && d[1] == 0)) return "array";
    if (d[0] == 1) return "row vector";
    if (d[1] == 1) return "column vector";
    return "matrix";
}

// disp(...) shows neither the name nor the summary line.
std::string header(const std::string& name, const std::string& summary) {
    if (name.empty()) return "";
    return name + " =\n\n" + (summary.empty() ? "" : summary + "\n\n");
}

// A value shown by its summary line alone, by disp(...) too.
std::string alone(const std::string& name, const std::string& summary) {
    return name.empty() ? summary + "\n" : header(name, summary);
}

std::string numericDisplay(const std::string& name, const Array& a) {
    const hxClassID c = a.storedClassId();
    const Dims& d = a.dims();
    const std::size_t n = a.numberOfElements();
    const bool integerClass = isIntegerClass(c) || c == hxLOGICAL_CLASS;
    const std::string cls = a.className();
    const bool named = c != hxDOUBLE_CLASS;  // the host names every class but double
    Array& m = const_cast<Array&>(a);
    if (n == 0) {
        if (d.size() == 2 && d[0] == 0 && d[1] == 0 && c == hxDOUBLE_CLASS)
            return name.empty() ? "" : name + " =\n\n     []\n\n";
        return header(name, "  " + sizeText(d) + " empty " + cls + " " + shapeWord(a));
    }
    const std::vector<double> re = toDoubles(a, false);
    const std::vector<double> im = toDoubles(a, true);
    std::vector<double> all = re;
    if (a.isComplex()) all.insert(all.end(), im.begin(), im.end());
    Style style = styleOf(all, integerClass);
    // Complex values keep their decimals even when whole, as the host shows them.
    if (a.isComplex() && !integerClass && style == Style::Integer) style = Style::Fixed;
    std::vector<std::string> cells(n);
    std::size_t widest = 0;
    for (std::size_t i = 0; i < n; ++i) {
        cells[i] = a.isComplex() ? complexIn(style, re[i], im[i]) : numberIn(style, re[i]);
        // 64-bit integers past 2^53 have no exact double.
        if (c == hxINT64_CLASS && !a.isComplex()) cells[i] = std::to_string(m.real<std::int64_t>()[i]);
        if (c == hxUINT64_CLASS && !a.isComplex()) cells[i] = std::to_string(m.real<std::uint64_t>()[i]);
        widest = std::max(widest, cells[i].size());
    }
    if (n == 1 && !named) return name.empty() ? cells[0] + "\n" : name + " = " + cells[0] + "\n";
    const std::size_t width = integerClass ? widest + 3 : std::max<std::size_t>(widest + 3, style == Style::Integer ? 6 : 10);
    std::string summary;
    if (named) summary = n == 1 ? "  " + cls : "  " + sizeText(d) + " " + cls + " " + shapeWord(a);
    if (d.size() == 2) return header(name, summary) + pageBody(cells, d[0], d[1], 0, width) + (name.empty() ? "" : "\n");
    // A named class heads its pages with one summary line.
    std::string s = named && !name.empty() ? name + " =\n\n  " + sizeText(d) + " " + cls + " " + shapeWord(a) + "\n\n" : "";
    const std::size_t page = d[0] * d[1];
    for (std::size_t p = 0; p * page < n; ++p) {
        std::string index;
        std::size_t rest = p;
        for (std::size_t k = 2; k < d.size(); ++k) {
            index += "," + std::to_string(rest % d[k] + 1);
            rest /= d[k];
        }
        s += (name.empty() ? "ans" : name) + "(:,:" + index + ") =\n\n" + pageBody(cells, d[0], d[1], p * page, width) + "\n";
    }
    return s;
}

}  // namespace

// The order of the tests matters. Sparse arrays go first because the later branches index full
// storage, and char must be taken before numericDisplay, which would print its codes as numbers.
std::string displayValue(const std::string& name, const Array& a) {
    const hxClassID c = a.storedClassId();
    const Dims& d = a.dims();
    Array& m = const_cast<Array&>(a);
    if (a.isSparse()) {
        std::string s = name.empty() ? "" : name + " =\n\n";
        if (a.storedCount() == 0) return s + "   All zero sparse: " + sizeText(d) + "\n" + (name.empty() ? "" : "\n");
        return s + "  " + sizeText(d) + " sparse " + a.className() + " array with " + std::to_string(a.storedCount()) +
               (a.storedCount() == 1 ? " nonzero" : " nonzeros") + "\n" + (name.empty() ? "" : "\n");
    }
    if (c == hxCHAR_CLASS) {
        const std::size_t n = a.numberOfElements();
        // This takes in 1-by-0 text as well, which shows as ''.
        if (d.size() == 2 && d[0] == 1) {
            const std::string text(m.real<char>(), n);
            return name.empty() ? text + "\n" : name + " = '" + text + "'\n";
        }
        if (n == 0) return name.empty() ? "" : header(name, "  " + sizeText(d) + " empty char array");
        std::string s = name.empty() ? "" : header(name, "  " + sizeText(d) + " char array");
        const std::size_t rows = d[0];
        for (std::size_t r = 0; r < rows; ++r) {
            std::string row;
            // Steps by the number of rows to gather one line of text: in a 2-by-3 array row 1 is
            // made of characters 1, 3 and 5.
            for (std::size_t k = r; k < n; k += rows) row += m.real<char>()[k];
            s += name.empty() ? row + "\n" : "    '" + row + "'\n";
        }
        return s + (name.empty() ? "" : "\n");
    }
    if (c == hxCELL_CLASS) {
        if (a.numberOfElements() == 0) return header(name, "  " + sizeText(d) + " empty cell array");
        if (d.size() != 2) return alone(name, "  " + sizeText(d) + " cell array");
        return header(name, "  " + sizeText(d) + " cell array") + cellBody(a) + (name.empty() ? "" : "\n");
    }
    if (a.classId() == hxSTRUCT_CLASS) {
        // An array that counts as a struct but is stored as something else is an object, so its
        // fields are not listed.
        if (c == hxSTRUCT_CLASS) return structDisplay(name, a);
        return alone(name, "  " + sizeText(d) + " " + a.className() + " object");
    }
    if (isHandle(a)) {
        if (name.empty()) return "    " + handleShown(a) + "\n";
        return name + " =\n\n  function_handle with value:\n\n    " + handleShown(a) + "\n\n";
    }
    if (!isPlainArray(a)) return alone(name, "  " + sizeText(d) + " " + a.className() + " object");
    return numericDisplay(name, a);
}

}  // namespace hxshell
