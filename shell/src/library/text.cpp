// The functions of one family, text: one constant table binding each name
// to its function, and the functions that write numbers as text (sprintf,
// fprintf, num2str, int2str, mat2str). Comparing and changing texts is in
// text_compare.cpp.
#include "library/text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "library/format.h"
#include "values/classes.h"

namespace hxshell {

namespace {

// A numeric, logical or char 2-D matrix, or refused naming what it takes.
const Array& matrixArgument(FunctionCall& call, std::size_t k) {
    // Once this returns, callers may use dims()[0] and dims()[1] freely, as fewer or more than two
    // dimensions have been refused. An empty matrix passes, so each caller handles that case
    // itself.
    const Array& a = *std::as_const(call.args[k].array);
    if (a.isSparse()) refuse(call.argPos[k], call.name + "(...) takes a full array, not a sparse one");
    if (!isPlainArray(a))
        refuse(call.argPos[k], call.name + "(...) takes a numeric, logical or char array, not " + excerpt(a.className()));
    if (a.dims().size() != 2) refuse(call.argPos[k], call.name + "(...) takes a 2-D array, not " + dimsText(a.dims()));
    return a;
}

// x as an integer text; element i of a real block exactly for the 64-bit
// classes, which a double cannot hold.
std::string wholeText(const Array* exact, std::size_t i, double x) {
    // exact is null when x has no exact block behind it, as for an imaginary part. An int64 of
    // 9007199254740993 keeps its last digit here, where x could only hold 9007199254740992.
    Array* m = const_cast<Array*>(exact);
    if (m != nullptr && m->storedClassId() == hxINT64_CLASS) return std::to_string(m->real<std::int64_t>()[i]);
    if (m != nullptr && m->storedClassId() == hxUINT64_CLASS) return std::to_string(m->real<std::uint64_t>()[i]);
    if (std::isnan(x)) return "NaN";
    if (std::isinf(x)) return x < 0 ? "-Inf" : "Inf";
    char buf[400];  // the widest double written whole has 309 digits
    // A negative zero compares equal to 0 and is replaced, otherwise it would print as "-0". Such
    // a zero comes up in int2str, where std::round(-0.4) gives -0.
    std::snprintf(buf, sizeof buf, "%.0f", x == 0 ? 0.0 : x);
    return buf;
}

// With 5 digits, 3.14159 becomes "3.1416" and 123456 becomes "1.2346e+05". The callers keep digits
// at 32 or less, so a sign, the digits, a point, leading zeros and an exponent fit in buf.
std::string significantText(double x, int digits) {
    if (std::isnan(x)) return "NaN";
    if (std::isinf(x)) return x < 0 ? "-Inf" : "Inf";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*g", digits, x == 0 ? 0.0 : x);
    return buf;
}

// How num2str and mat2str write one element: whole, or with digits
// significant ones.
struct NumberStyle {
    bool whole;
    int digits;
};

// re and im hold the values of a in its own column order. im is read only when a is complex, so
// the caller of a real array may pass it empty, as int2str does.
std::string elementText(const Array& a, std::size_t i, const std::vector<double>& re, const std::vector<double>& im,
                        NumberStyle style) {
    const auto one = [&](double x, bool imaginary) {
        // The exact block is the real part, so the imaginary part passes null and is written from
        // its double.
        return style.whole ? wholeText(imaginary ? nullptr : &a, i, x) : significantText(x, style.digits);
    };
    std::string s = one(re[i], false);
    if (!a.isComplex()) return s;
    const std::string part = one(im[i], true);
    // A part that brings its own minus needs no joining sign: 3 and -2 give "3-2i", 3 and 2 give
    // "3+2i", and 3 and NaN give "3+NaNi".
    return s + (part[0] == '-' || part[0] == '+' ? "" : "+") + part + "i";
}

// Whole numbers that 64 bits hold are written as integers; others, past
// that too, with significant digits.
bool allWhole(const Array& a, const std::vector<double>& re, const std::vector<double>& im) {
    // The class settles it without reading values; a complex array of an integer class counts as
    // not whole.
    if (isIntegerClass(a.storedClassId()) || a.storedClassId() == hxLOGICAL_CLASS) return !a.isComplex();
    for (std::size_t i = 0; i < re.size(); ++i)
        for (double x : {re[i], a.isComplex() ? im[i] : 0.0})
            if (std::isfinite(x) && (std::floor(x) != x || std::fabs(x) >= 0x1p64)) return false;
    return true;
}

// A char matrix of the rows, padded with blanks on the right.
Value charRows(const std::vector<std::string>& rows, FunctionCall& call) {
    std::size_t width = 0;
    for (const std::string& r : rows) width = std::max(width, r.size());
    const Dims dims{rows.size(), width};
    const std::size_t n = checkedCount(dims, call.pos);
    call.budget.reserve(n, call.pos, call.name + "(...)");
    // Starting from blanks does the padding, as a short row leaves its last places untouched. The
    // rows "ab" and "c" give "acb " in column order.
    std::string columnMajor(n, ' ');
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c) columnMajor[r + c * rows.size()] = rows[r][c];
    // Without any character the result is 0-by-0, even when there were rows, unlike textValue,
    // which gives 1-by-0.
    if (n == 0) return valueOf(newChars(Dims{0, 0}, "", call.pos));
    return valueOf(newChars(dims, columnMajor, call.pos));
}

// A matrix's elements right-aligned in columns two wider than the widest,
// the blanks all rows start with dropped: num2str's layout.
Value columns(const Array& a, NumberStyle style, FunctionCall& call) {
    const Dims d = a.dims();
    const std::vector<double> re = toDoubles(a, false);
    const std::vector<double> im = toDoubles(a, true);
    std::size_t widest = 0;
    // This first pass writes each element only to measure it, because the column width must be
    // known before a row can be laid out.
    for (std::size_t i = 0; i < re.size(); ++i) widest = std::max(widest, elementText(a, i, re, im, style).size());
    // Whole numbers: two blanks between the widest; others, as the host's
    // %{digits + 7}.{digits}g (a place more with a negative one) of each.
    bool negative = false;
    for (double x : re) negative = negative || x < 0;
    const std::size_t fixed = static_cast<std::size_t>(style.digits) + 7 + (negative ? 1 : 0);
    // Both choices exceed widest, so width - s.size() below cannot wrap around. [1 10] gets width
    // 4 and ends as "1  10"; [1.5 2.5] with 5 digits gets 12, or 13 if one were negative.
    const std::size_t width = style.whole || a.isComplex() ? widest + 2 : std::max(fixed, widest + 1);
    // Counted before the text is built: at most this many characters.
    call.budget.reserve(checkedCount(Dims{d[0], d[1], width}, call.pos), call.pos, call.name + "(...)");
    std::vector<std::string> rows(d[0]);
    for (std::size_t r = 0; r < d[0]; ++r)
        for (std::size_t c = 0; c < d[1]; ++c) {
            const std::string s = elementText(a, r + c * d[0], re, im, style);
            rows[r] += std::string(width - s.size(), ' ') + s;
        }
    // The smallest indent of all rows is cut from each of them, which keeps the columns aligned:
    // for [1;10] the rows "   1" and "  10" lose two blanks and become " 1" and "10".
    std::size_t blank = width;
    for (const std::string& r : rows) blank = std::min(blank, r.find_first_not_of(' '));
    for (std::string& r : rows) r.erase(0, blank);
    return charRows(rows, call);
}

// num2str's digits: four decimals past the integer part, at least five in all.
int defaultDigits(const std::vector<double>& re, const std::vector<double>& im) {
    double largest = 0;
    for (const std::vector<double>* v : {&re, &im})
        for (double x : *v)
            if (std::isfinite(x)) largest = std::max(largest, std::fabs(x));
    // Zero has no finite logarithm and infinity none that fits an int, so both are kept away from
    // this cast. A largest value of 1234.5 has magnitude 3 and gets 8 digits, 0.001 is lifted from
    // 2 to 5, and 1e20 is held at 16.
    const int magnitude = largest > 0 ? static_cast<int>(std::floor(std::log10(largest))) : 0;
    return std::min(std::max(magnitude + 5, 5), 16);
}

int digitsArgument(FunctionCall& call, std::size_t k, int most) {
    const Array& a = *std::as_const(call.args[k].array);
    // An argument of the wrong class or size becomes NaN, which fails the range test, so one
    // refusal covers it together with 0, 2.5 and values above most.
    const double x = isPlainArray(a) && a.numberOfElements() == 1 && !a.isComplex() ? toDoubles(a, false)[0] : NAN;
    if (!(x >= 1 && x <= most) || std::floor(x) != x)
        refuse(call.argPos[k], call.name + "(...)'s precision must be a whole number from 1 to " + std::to_string(most));
    return static_cast<int>(x);
}

// The cases are tried in order: a char alone is returned as it is, a char second argument is a
// format, and the rest is laid out by columns. A char with a numeric precision therefore reaches
// the last case and is written as numbers.
void fnNum2str(FunctionCall& call) {
    const Array& a = matrixArgument(call, 0);
    const Dims d = a.dims();
    if (a.storedClassId() == hxCHAR_CLASS && call.args.size() == 1) {
        call.budget.reserve(a.numberOfElements(), call.pos, "num2str(...)");
        call.out.push_back(valueOf(a.share()));
        return;
    }
    if (call.args.size() == 2 && std::as_const(call.args[1].array)->storedClassId() == hxCHAR_CLASS) {
        // A format applies to each row in turn.
        const std::string format = formatArgument(call.args[1], call.argPos[1], "num2str(...)");
        std::vector<std::string> rows;
        for (std::size_t r = 0; r < d[0]; ++r) {
            call.budget.reserve(d[1], call.pos, "num2str(...)");
            // A numeric class is kept, so that the format sees int64 values unrounded; logical and
            // char rows are handed on as double.
            const hxClassID cls = isNumericClass(a.storedClassId()) ? a.storedClassId() : hxDOUBLE_CLASS;
            std::vector<Value> row;
            row.push_back(valueOf(newNumeric(cls, Dims{1, d[1]}, a.isComplex(), call.pos)));
            for (std::size_t c = 0; c < d[1]; ++c) copyElement(call.args[0], r + c * d[0], *row[0].array, c);
            // The 0 is the index of the first value in row; sprintf passes 1 because its format
            // sits in the same list.
            rows.push_back(formatText(format, row, 0, call.budget, call.pos, "num2str(...)"));
        }
        call.out.push_back(charRows(rows, call));
        return;
    }
    const std::vector<double> re = toDoubles(a, false);
    const std::vector<double> im = toDoubles(a, true);
    NumberStyle style{allWhole(a, re, im), defaultDigits(re, im)};
    // A given precision switches the whole style off, even for whole numbers: 12345 with precision
    // 3 is written "1.23e+04".
    if (call.args.size() == 2) style = NumberStyle{false, digitsArgument(call, 1, 32)};
    call.out.push_back(a.numberOfElements() == 0 ? charRows({}, call) : columns(a, style, call));
}

void fnInt2str(FunctionCall& call) {
    const Array& a = matrixArgument(call, 0);
    const Array* whole = &a;
    // rounded is declared outside the branch because whole may point into it until the end. A real
    // integer array skips the branch and keeps its exact 64-bit digits.
    Value rounded;
    if (!isIntegerClass(a.storedClassId()) || a.isComplex()) {
        // Halves away from zero, as the host rounds; the real parts alone.
        const std::vector<double> re = toDoubles(a, false);
        call.budget.reserve(re.size(), call.pos, "int2str(...)");
        rounded = valueOf(newNumeric(hxDOUBLE_CLASS, a.dims(), false, call.pos));
        for (std::size_t i = 0; i < re.size(); ++i) storeElement(*rounded.array, i, false, std::round(re[i]));
        whole = rounded.array.get();
    }
    const std::vector<double> re = toDoubles(*whole, false), im;
    // im stays empty, which allWhole and defaultDigits accept since *whole is never complex.
    // Rounding does not guarantee the whole style: 1e20 is past 2^64 and comes out as "1e+20".
    const NumberStyle style{allWhole(*whole, re, im), defaultDigits(re, im)};
    call.out.push_back(a.numberOfElements() == 0 ? charRows({}, call) : columns(*whole, style, call));
}

// Doubles each quote inside the text, so it's becomes 'it''s'.
std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("''") : std::string(1, c);
    return q + "'";
}

// Elements are separated by blanks and rows by semicolons, so a 2-by-2 matrix reads "[1 2;3 4]". A
// char matrix puts one quoted text per row instead.
void fnMat2str(FunctionCall& call) {
    const Array& a = matrixArgument(call, 0);
    const Dims d = a.dims();
    const hxClassID cls = a.storedClassId();
    if (call.args.size() == 2 && std::as_const(call.args[1].array)->storedClassId() == hxCHAR_CLASS)
        refuse(call.argPos[1], "mat2str(..., 'class') is not supported in hxhost; give a precision or nothing");
    // Digits enough to read back: 15 for double, 7 for single.
    const int digits = call.args.size() == 2 ? digitsArgument(call, 1, 32) : cls == hxSINGLE_CLASS ? 7 : 15;
    // Only integer classes are written whole here; a double goes through its digits even when it
    // is whole, so 1e15 becomes "1e+15".
    const NumberStyle style{isIntegerClass(cls), digits};
    std::string s;
    if (a.numberOfElements() == 0) {
        // An empty char of at most one row is written as two quotes, while a 3-by-0 one becomes
        // "zeros(3,0)", which keeps its size.
        s = cls == hxCHAR_CLASS && d[0] <= 1 ? "''" : "zeros(" + std::to_string(d[0]) + "," + std::to_string(d[1]) + ")";
    } else {
        const std::string chars = cls == hxCHAR_CLASS ? charsOf(a) : std::string();
        const std::vector<double> re = toDoubles(a, false);
        const std::vector<double> im = toDoubles(a, true);
        // One row of char needs no brackets however long it is, whereas numbers and logicals need
        // them from the second element on.
        const bool bracket = cls == hxCHAR_CLASS ? d[0] > 1 : a.numberOfElements() > 1;
        for (std::size_t r = 0; r < d[0]; ++r) {
            if (r > 0) s += ';';
            if (cls == hxCHAR_CLASS) {
                std::string row;
                for (std::size_t c = 0; c < d[1]; ++c) row += chars[r + c * d[0]];
                s += quoted(row);
                continue;
            }
            for (std::size_t c = 0; c < d[1]; ++c) {
                const std::size_t i = r + c * d[0];
                if (c > 0) s += ' ';
                s += cls == hxLOGICAL_CLASS ? (re[i] != 0 ? "true" : "false") : elementText(a, i, re, im, style);
                // The size is checked while the text grows, since textValue counts it only once it
                // is complete.
                if (s.size() > call.budget.maxElements()) call.budget.reserve(s.size(), call.pos, "mat2str(...)");
            }
        }
        if (bracket) s = "[" + s + "]";
    }
    call.out.push_back(textValue(s, call));
}

void fnSprintf(FunctionCall& call) {
    const std::string format = formatArgument(call.args[0], call.argPos[0], "sprintf(...)");
    call.out.push_back(textValue(formatText(format, call.args, 1, call.budget, call.pos, "sprintf(...)"), call));
}

// fprintf(FORMAT, ...) and fprintf(FID, FORMAT, ...). Both 1 and 2 print
// to standard output, in order with everything else: hxhost keeps one
// stream of shown text. Files are not opened.
void fnFprintf(FunctionCall& call) {
    std::size_t first = 0;
    // A char first argument is the format itself; anything else is taken as the file identifier
    // and moves the format to index 1. fprintf(1) alone is refused before args[first] would be
    // read past the end.
    if (std::as_const(call.args[0].array)->storedClassId() != hxCHAR_CLASS) {
        const Array& fid = *std::as_const(call.args[0].array);
        const double id = isPlainArray(fid) && fid.numberOfElements() == 1 ? toDoubles(fid, false)[0] : NAN;
        if (id != 1 && id != 2)
            refuse(call.argPos[0], "fprintf(FID, ...) writes to 1 or 2 only; hxhost opens no files");
        if (call.args.size() < 2) refuse(call.pos, "fprintf(FID, ...) needs a format after the file identifier");
        first = 1;
    }
    const std::string format = formatArgument(call.args[first], call.argPos[first], "fprintf(...)");
    // The text is complete before anything is printed, so a refusal during formatting shows no
    // partial output.
    const std::string text = formatText(format, call.args, first + 1, call.budget, call.pos, "fprintf(...)");
    call.runtime.print(text);
    if (call.nargout == 0) return;
    call.budget.reserve(1, call.pos, "fprintf(...)");  // the count of bytes written
    call.out.push_back(valueOf(newNumeric(hxDOUBLE_CLASS, Dims{1, 1}, false, call.pos)));
    call.out.back().array->real<double>()[0] = static_cast<double>(text.size());
}

// Some names share a function that tells them apart by call.name: fnStrcmp ignores case only for
// "strcmpi", and fnCase lowers for every name but "upper". Renaming such an entry means changing
// the function too.
const FunctionEntry kText[] = {
    {"num2str", 1, 2,         1, "a number and a precision or format", fnNum2str},
    {"int2str", 1, 1,         1, "one argument",                       fnInt2str},
    {"mat2str", 1, 2,         1, "a matrix and a precision",           fnMat2str},
    {"sprintf", 1, kAnyCount, 1, "a format, then values",              fnSprintf},
    {"fprintf", 1, kAnyCount, 1, "a format, then values",              fnFprintf},
    {"strcmp",  2, 2,         1, "two arguments",                      fnStrcmp},
    {"strcmpi", 2, 2,         1, "two arguments",                      fnStrcmp},
    {"strcat",  1, kAnyCount, 1, "texts or cells of texts",            fnStrcat},
    {"upper",   1, 1,         1, "one argument",                       fnCase},
    {"lower",   1, 1,         1, "one argument",                       fnCase},
    {"strtrim", 1, 1,         1, "one argument",                       fnStrtrim},
    {"isequal", 2, kAnyCount, 1, "two or more values",                 fnIsequal},
};

}  // namespace

const FunctionTable kTextFunctions{kText, sizeof kText / sizeof kText[0]};

bool isChars(const Array& a) { return a.storedClassId() == hxCHAR_CLASS; }

std::string charsOf(const Array& a) {
    // An empty array returns before its data pointer is used. Otherwise the bytes come column by
    // column, so a 2-by-2 char with the rows ab and cd gives "acbd", and callers index it as r + c
    // * rows.
    if (a.numberOfElements() == 0) return "";
    return std::string(const_cast<Array&>(a).real<char>(), a.numberOfElements());
}

// The size is counted before the array is made, under the name of the calling function, so callers
// that build their text first need no count of their own for the result.
Value textValue(const std::string& s, FunctionCall& call) {
    call.budget.reserve(s.size(), call.pos, call.name + "(...)");
    return valueOf(newChars(Dims{1, s.size()}, s, call.pos));
}

Value truthValue(bool b, FunctionCall& call) {
    call.budget.reserve(1, call.pos, call.name + "(...)");
    Value v = valueOf(newLogical(Dims{1, 1}, call.pos));
    v.array->real<hxLogical>()[0] = b ? 1 : 0;
    return v;
}

}  // namespace hxshell
