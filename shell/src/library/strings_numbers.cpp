// The functions of one family, numbers read from text: str2double and
// str2num. str2num reads numbers only: it never runs the text, as the host
// would.
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "library/text.h"
#include "values/classes.h"

namespace hxshell {

namespace {

bool isCharRowArray(const Array& a) {
    return isChars(a) && a.dims().size() == 2 && (a.dims()[0] == 1 || a.numberOfElements() == 0);
}

// The value of text as the host reads a number: blanks around it, a sign,
// digits with commas between thousands allowed, a fraction, an exponent,
// Inf or NaN, and an imaginary part. NaN when it is none of these.
bool readReal(const std::string& s, std::size_t& p, double& x, bool commas) {
    std::size_t q = p;
    bool negative = false;
    if (q < s.size() && (s[q] == '+' || s[q] == '-')) negative = s[q++] == '-';
    const auto word = [&](const char* w) {
        std::size_t n = 0;
        while (w[n] != '\0' && q + n < s.size() && std::tolower(static_cast<unsigned char>(s[q + n])) == w[n]) ++n;
        if (w[n] != '\0') return false;
        q += n;
        return true;
    };
    if (word("inf")) {
        (void)word("inity");
        x = negative ? -HUGE_VAL : HUGE_VAL;
    } else if (word("nan")) {
        x = NAN;
    } else {
        std::string digits;
        bool any = false;
        while (q < s.size() && (std::isdigit(static_cast<unsigned char>(s[q])) || (commas && s[q] == ',' && any))) {
            if (s[q] != ',') digits += s[q];
            any = true;
            ++q;
        }
        if (q < s.size() && s[q] == '.') {
            digits += s[q++];
            while (q < s.size() && std::isdigit(static_cast<unsigned char>(s[q]))) {
                digits += s[q++];
                any = true;
            }
        }
        if (!any) return false;
        if (q < s.size() && (s[q] == 'e' || s[q] == 'E' || s[q] == 'd' || s[q] == 'D')) {
            std::size_t e = q + 1;
            std::string exponent = "e";
            if (e < s.size() && (s[e] == '+' || s[e] == '-')) exponent += s[e++];
            const std::size_t start = e;
            while (e < s.size() && std::isdigit(static_cast<unsigned char>(s[e]))) exponent += s[e++];
            if (e == start) return false;
            digits += exponent;
            q = e;
        }
        x = std::strtod(digits.c_str(), nullptr);
        if (negative) x = -x;
    }
    p = q;
    return true;
}

bool isImaginaryUnit(const std::string& s, std::size_t p) { return p < s.size() && (s[p] == 'i' || s[p] == 'j'); }

// A whole text as one number, real or complex; false when it is not one.
bool readNumber(const std::string& s, double& re, double& im, bool commas) {
    std::size_t p = 0;
    const auto blanks = [&] {
        while (p < s.size() && std::isspace(static_cast<unsigned char>(s[p]))) ++p;
    };
    blanks();
    re = 0;
    im = 0;
    double x = 0;
    const bool sign = p < s.size() && (s[p] == '+' || s[p] == '-');
    if (!readReal(s, p, x, commas)) {
        // "i", "-j": a unit alone.
        if (!isImaginaryUnit(s, sign ? p + 1 : p)) return false;
        im = sign && s[p] == '-' ? -1 : 1;
        p += sign ? 2 : 1;
        blanks();
        return p == s.size();
    }
    if (isImaginaryUnit(s, p)) {
        im = x;
        ++p;
    } else {
        re = x;
        blanks();
        if (p < s.size() && (s[p] == '+' || s[p] == '-')) {
            const bool minus = s[p] == '-';
            ++p;
            blanks();
            double y = 1;
            std::size_t q = p;
            if (readReal(s, q, y, commas)) p = q;
            if (!isImaginaryUnit(s, p)) return false;
            ++p;
            im = minus ? -y : y;
        }
    }
    blanks();
    return p == s.size();
}

void fnStr2double(FunctionCall& c) {
    const Array& a = *c.args[0].array;
    const bool cell = a.storedClassId() == hxCELL_CLASS;
    const std::size_t n = cell ? a.numberOfElements() : 1;
    std::vector<double> re(n, NAN), im(n, 0);
    bool complex = false;
    for (std::size_t i = 0; i < n; ++i) {
        const Array* e = cell ? a.cellEntry(i) : &a;
        if (e == nullptr || !isCharRowArray(*e)) continue;  // not a text: NaN
        double x = 0, y = 0;
        if (readNumber(charsOf(*e), x, y, true)) {
            re[i] = x;
            im[i] = y;
            complex = complex || y != 0;
        }
    }
    c.budget.reserve(n, c.pos, "str2double(...)");
    Value v = valueOf(newNumeric(hxDOUBLE_CLASS, cell ? a.dims() : Dims{1, 1}, complex, c.pos));
    storeBlocks(*v.array, re, complex ? &im : nullptr);
    c.out.push_back(std::move(v));
}

// str2num reads a matrix of number literals and the constants pi, Inf,
// NaN, eps, i and j (a sign before each allowed), separated by blanks or
// commas, rows by semicolons or line breaks, in optional brackets. Text
// beyond that is refused, never run: the host would run it as code.
bool readMatrix(std::string s, std::vector<std::vector<std::pair<double, double>>>& rows) {
    for (char& ch : s)
        if (ch == '[' || ch == ']' || ch == ',' || ch == '\t') ch = ' ';
    rows.assign(1, {});
    std::size_t p = 0;
    while (p < s.size()) {
        if (s[p] == ' ') {
            ++p;
            continue;
        }
        if (s[p] == ';' || s[p] == '\n' || s[p] == '\r') {
            if (!rows.back().empty()) rows.emplace_back();
            ++p;
            continue;
        }
        std::size_t end = s.find_first_of(" ;\n\r", p);
        if (end == std::string::npos) end = s.size();
        std::string token = s.substr(p, end - p);
        p = end;
        double sign = 1;
        std::string bare = token;
        if (!bare.empty() && (bare[0] == '-' || bare[0] == '+')) {
            sign = bare[0] == '-' ? -1 : 1;
            bare.erase(0, 1);
        }
        double re = 0, im = 0;
        if (bare == "pi") {
            re = sign * M_PI;
        } else if (bare == "eps") {
            re = sign * 0x1p-52;
        } else if (bare == "true" || bare == "false") {
            re = sign * (bare == "true" ? 1 : 0);
        } else if (!readNumber(token, re, im, false)) {
            return false;
        }
        rows.back().emplace_back(re, im);
    }
    if (rows.back().empty()) rows.pop_back();
    for (const auto& r : rows)
        if (r.size() != rows[0].size()) return false;
    return true;
}

void fnStr2num(FunctionCall& c) {
    const Array& a = *c.args[0].array;
    if (!isChars(a) || a.dims().size() != 2) refuse(c.argPos[0], "str2num(...) takes a text");
    // The rows of a char matrix are rows of the result.
    const Dims d = a.dims();
    std::string text;
    const std::string chars = charsOf(a);
    for (std::size_t r = 0; r < d[0]; ++r) {
        for (std::size_t k = 0; k < d[1]; ++k) text += chars[r + k * d[0]];
        text += '\n';
    }
    std::vector<std::vector<std::pair<double, double>>> rows;
    const bool ok = readMatrix(text, rows);
    if (!ok && c.nargout < 2)
        refuse(c.argPos[0], "str2num(...) reads numbers, matrices of them and the constants pi, Inf, NaN, eps, i and "
                            "j only; hxhost does not run text as code");
    if (!ok) rows.clear();
    const std::size_t m = rows.size(), n = m == 0 ? 0 : rows[0].size();
    bool complex = false;
    for (const auto& r : rows)
        for (const auto& x : r) complex = complex || x.second != 0;
    c.budget.reserve(checkedCount(Dims{m, n}, c.pos), c.pos, "str2num(...)");
    Value v = valueOf(newNumeric(hxDOUBLE_CLASS, Dims{m, n}, complex, c.pos));
    for (std::size_t i = 0; i < m; ++i)
        for (std::size_t j = 0; j < n; ++j) {
            storeElement(*v.array, i + j * m, false, rows[i][j].first);
            if (complex) storeElement(*v.array, i + j * m, true, rows[i][j].second);
        }
    c.out.push_back(std::move(v));
    if (c.nargout >= 2) c.out.push_back(truthValue(ok, c));
}

const FunctionEntry kStringNumbers[] = {
    {"str2double", 1, 1, 1, "one argument", fnStr2double},
    {"str2num",    1, 1, 2, "one argument", fnStr2num},
};

}  // namespace

const FunctionTable kStringNumberFunctions{kStringNumbers, sizeof kStringNumbers / sizeof kStringNumbers[0]};

}  // namespace hxshell
