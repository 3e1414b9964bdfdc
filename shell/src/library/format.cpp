// The format engine: the format read once into literal pieces and
// conversions, then applied to the arguments' elements until they run out.
#include "library/format.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <utility>

#include "values/classes.h"

namespace hxshell {

namespace {

constexpr int kNone = -1;  // no width or precision given
constexpr int kStar = -2;  // '*': taken from the next element
// Widths and precisions past this cannot fit snprintf's count, whatever the limit.
constexpr std::size_t kLargestCount = std::size_t{1} << 28;

// readFormat lays pieces out as literal, conversion, literal and so on, so the list begins and
// ends with a literal, perhaps an empty one: "a%db%%" gives "a", %d, "b%".
struct Piece {
    std::string literal;  // conversion == 0: text as is
    char conversion = 0;
    std::string flags;
    int width = kNone;
    int precision = kNone;
};

// One element of an argument as a conversion reads it; integer classes are
// held exactly, since int64 and uint64 do not fit a double.
struct Element {
    // Rounded for 64-bit integers past 2^53; %f, %e and %g, and the %e fallback, print from this
    // one.
    double value = 0;
    bool exact = false;
    bool negative = false;
    // Kept apart from the sign so that one field covers both the least int64 (2^63) and the
    // greatest uint64.
    std::uint64_t magnitude = 0;
};

template <class T>
Element elementOf(const Array& a, std::size_t i) {
    const T v = const_cast<Array&>(a).real<T>()[i];
    Element e;
    e.value = static_cast<double>(v);
    if constexpr (std::is_integral_v<T>) {
        e.exact = true;
        if constexpr (std::is_signed_v<T>) {
            e.negative = v < 0;
            // Negating v itself would overflow for the least int64, so one is added before and
            // after: for an int8 of -128, v + 1 is -127, negated 127, plus 1 is 128.
            e.magnitude = e.negative ? static_cast<std::uint64_t>(-(v + 1)) + 1 : static_cast<std::uint64_t>(v);
        } else {
            e.magnitude = static_cast<std::uint64_t>(v);
        }
    }
    return e;
}

Element readElement(const Array& a, std::size_t i) {
    Element e;
    withElementType(a.storedClassId(), [&](auto tag) { e = elementOf<decltype(tag)>(a, i); });
    return e;
}

// A whole value's sign and magnitude, when it has one that fits 64 bits.
bool wholeOf(const Element& e, bool& negative, std::uint64_t& magnitude) {
    if (e.exact) {
        negative = e.negative;
        magnitude = e.magnitude;
        return true;
    }
    const double x = e.value;
    // The bound comes before the cast below, since converting a double of 2^64 or more to uint64
    // is undefined. Infinity has to be ruled out by itself, as its floor equals it.
    if (!std::isfinite(x) || std::floor(x) != x || std::fabs(x) >= 0x1p64) return false;
    // Negative zero compares as not below 0, so %d shows it as 0.
    negative = x < 0;
    magnitude = static_cast<std::uint64_t>(std::fabs(x));
    return true;
}

// The elements of all the arguments in order, empty arguments skipped.
struct Elements {
    // Held by reference: the arguments must outlive this cursor.
    const std::vector<Value>& args;
    std::size_t arg = 0;
    std::size_t index = 0;

    // Also moves the cursor off a used-up or empty argument, so it must be called before
    // current(), next() or restOfText() whenever the last read may have ended one. Calling it
    // again without a read changes nothing.
    bool done() {
        while (arg < args.size() && index >= args[arg].array->numberOfElements()) {
            ++arg;
            index = 0;
        }
        return arg == args.size();
    }
    const Array& current() const { return *args[arg].array; }
    Element next() { return readElement(current(), index++); }
    // %s of a char argument: the rest of its characters.
    std::string restOfText() {
        // index need not be 0 here: '%d %s' with 'abc' shows 97 for the first character, then
        // "bc".
        const Array& a = current();
        const std::string s(const_cast<Array&>(a).real<char>() + index, a.numberOfElements() - index);
        index = a.numberOfElements();
        return s;
    }
};

int octalDigit(char c) { return c >= '0' && c <= '7' ? c - '0' : -1; }

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The escape at format[i] (a backslash), appended to out; i moves past it.
void readEscape(const std::string& format, std::size_t& i, std::string& out) {
    // Pairs of a letter and the character it stands for; the loop steps by two so that only the
    // letters are compared.
    static const char kEscapes[] = "n\nt\tr\ra\ab\bf\fv\v\\\\";
    // A backslash that ends the format gives '\0', which matches no case below, so it is kept as a
    // plain backslash.
    const char c = i + 1 < format.size() ? format[i + 1] : '\0';
    for (std::size_t k = 0; kEscapes[k] != '\0'; k += 2)
        if (c == kEscapes[k]) {
            out += kEscapes[k + 1];
            i += 2;
            return;
        }
    if (c == 'x' && i + 2 < format.size() && hexDigit(format[i + 2]) >= 0) {
        int code = 0;
        // Stops once code reaches 16, which keeps it at 255 or less: \x414 reads 4, then 0x41, and
        // leaves the last 4 as text.
        for (i += 2; i < format.size() && hexDigit(format[i]) >= 0 && code < 16; ++i) code = code * 16 + hexDigit(format[i]);
        out += static_cast<char>(code);
        return;
    }
    if (octalDigit(c) >= 0) {
        int code = 0;
        std::size_t digits = 0;
        for (++i; i < format.size() && octalDigit(format[i]) >= 0 && digits < 3; ++i, ++digits)
            code = code * 8 + octalDigit(format[i]);
        // Three octal digits can reach 511, so only the low byte is kept: \101 is 65, \777 becomes
        // 255.
        out += static_cast<char>(code & 0xFF);
        return;
    }
    out += '\\';
    // Passes the backslash alone; readFormat then reads the next character as usual, so '\%d' is a
    // backslash followed by a conversion.
    ++i;
}

[[noreturn]] void refuseLength(Pos pos, const std::string& what, Budget& budget) {
    refuse(pos, what + " would make a text longer than --max-elements (" + std::to_string(budget.maxElements()) + ")");
}

// A width or precision, held to the text limit.
int checkedCount(std::uint64_t n, Budget& budget, Pos pos, const std::string& what) {
    if (n > budget.maxElements()) refuseLength(pos, what, budget);
    // Still needed when the budget is larger than this: it keeps the cast to int below in range.
    if (n > kLargestCount) refuse(pos, what + "'s width or precision " + std::to_string(n) + " is too large");
    return static_cast<int>(n);
}

int readCount(const std::string& format, std::size_t& i, Budget& budget, Pos pos, const std::string& what) {
    if (i < format.size() && format[i] == '*') {
        ++i;
        return kStar;
    }
    // With no digits the count is 0, so "%.f" means precision 0, as in C.
    std::uint64_t n = 0;
    for (; i < format.size() && format[i] >= '0' && format[i] <= '9'; ++i) {
        n = n * 10 + static_cast<std::uint64_t>(format[i] - '0');
        // Checked after each digit, not at the end: n is then at most kLargestCount before the
        // next multiplication by ten, and a long run of digits cannot overflow.
        checkedCount(n, budget, pos, what);
    }
    return static_cast<int>(n);
}

std::vector<Piece> readFormat(const std::string& format, Budget& budget, Pos pos, const std::string& what) {
    // Starts with one empty literal so that pieces.back() exists and can take text from the first
    // character on.
    std::vector<Piece> pieces(1);
    for (std::size_t i = 0; i < format.size();) {
        const char c = format[i];
        if (c == '\\') {
            readEscape(format, i, pieces.back().literal);
            continue;
        }
        if (c != '%') {
            pieces.back().literal += c;
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            pieces.back().literal += '%';
            i += 2;
            continue;
        }
        const std::size_t start = i++;
        Piece p;
        while (i < format.size() && std::strchr("-+ 0#", format[i]) != nullptr && format[i] != '\0') p.flags += format[i++];
        // A leading 0 has already been taken as a flag, so "%05d" is flag 0 and width 5.
        if (i < format.size() && (format[i] == '*' || (format[i] >= '0' && format[i] <= '9')))
            p.width = readCount(format, i, budget, pos, what);
        if (i < format.size() && format[i] == '.') {
            ++i;
            p.precision = readCount(format, i, budget, pos, what);
        }
        while (i < format.size() && (format[i] == 'l' || format[i] == 'h')) ++i;  // sizes say nothing here
        const char conv = i < format.size() ? format[i] : '\0';
        // '\0' is tested by itself because strchr would find it, as the terminator of the list.
        if (conv == '\0' || std::strchr("diufFeEgGxXocs", conv) == nullptr)
            refuse(pos, what + "'s format has '" + excerpt(format.substr(start, i + 1 - start)) +
                            "', which is not a conversion (%d %i %u %f %e %g %x %o %c %s or %%)");
        p.conversion = conv;
        ++i;
        pieces.push_back(p);
        // Opens the literal that collects the text after this conversion.
        pieces.push_back(Piece{});
    }
    return pieces;
}

// What one conversion writes, held to the text limit before it is made.
class Writer {
public:
    Writer(Budget& budget, Pos pos, const std::string& what) : budget_(budget), pos_(pos), what_(what) {}

    void append(const std::string& s) {
        room(s.size());
        out_ += s;
    }
    // Text padded with blanks to width, on the left unless '-' is a flag.
    void padded(const std::string& s, const Piece& p, int width) {
        // A width not given is negative and counts as 0, so nothing is filled.
        const std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
        const std::size_t fill = s.size() < w ? w - s.size() : 0;
        const bool left = p.flags.find('-') != std::string::npos;
        room(s.size() + fill);
        if (!left) out_.append(fill, ' ');
        out_ += s;
        if (left) out_.append(fill, ' ');
    }
    // snprintf of one conversion, whose length is checked first.
    template <class T>
    void printf(const std::string& conversion, T x) {
        // A dry run that writes nothing and returns the length, so the limit is checked before any
        // memory is taken.
        const int n = std::snprintf(nullptr, 0, conversion.c_str(), x);
        if (n < 0) refuse(pos_, what_ + " cannot show this number in so wide a field");
        // C writes no characters for a zero with precision 0, as in "%.0d".
        if (n == 0) return;
        room(static_cast<std::size_t>(n));
        const std::size_t at = out_.size();
        // One more than the text needs, for the terminator snprintf writes; the last resize drops
        // it again.
        out_.resize(at + static_cast<std::size_t>(n) + 1);
        std::snprintf(&out_[at], static_cast<std::size_t>(n) + 1, conversion.c_str(), x);
        out_.resize(at + static_cast<std::size_t>(n));
    }
    std::string take() { return std::move(out_); }

private:
    void room(std::size_t more) {
        // Compared by subtraction, since adding the two sizes could wrap; the first test keeps the
        // subtraction from going below zero.
        if (out_.size() > budget_.maxElements() || more > budget_.maxElements() - out_.size())
            refuseLength(pos_, what_, budget_);
    }
    Budget& budget_;
    Pos pos_;
    const std::string& what_;
    std::string out_;
};

// Builds the C conversion from resolved counts, leaving out negative ones: flag '-', width 8,
// precision 2 and 'f' give "%-8.2f".
std::string specOf(const Piece& p, int width, int precision, const char* length, char conversion) {
    std::string s = "%";
    for (char f : p.flags)
        if (f != '#' || std::strchr("oxXeEfFgG", conversion) != nullptr) s += f;  // C leaves '#' undefined elsewhere
    if (width >= 0) s += std::to_string(width);
    if (precision >= 0) s += "." + std::to_string(precision);
    return s + length + conversion;
}

void writeNumber(Writer& w, const Piece& p, int width, int precision, const Element& e) {
    const char conv = p.conversion;
    const double x = e.value;
    if (!e.exact && !std::isfinite(x)) {
        const bool plus = p.flags.find('+') != std::string::npos;
        // Goes through padded() and not snprintf, so the fill is blanks even with the 0 flag.
        w.padded(std::isnan(x) ? "NaN" : x < 0 ? "-Inf" : plus ? "+Inf" : "Inf", p, width);
        return;
    }
    if (conv == 'c' || conv == 's') {
        bool negative = false;
        std::uint64_t code = 0;
        // A code such as 65 gives "A"; 300, -1 or 2.5 drops through to the %e form at the end.
        if (wholeOf(e, negative, code) && !negative && code <= 255) {
            w.padded(std::string(1, static_cast<char>(code)), p, width);
            return;
        }
    } else if (std::strchr("diuxXo", conv) != nullptr) {
        bool negative = false;
        std::uint64_t m = 0;
        const bool whole = wholeOf(e, negative, m);
        const bool isSigned = conv == 'd' || conv == 'i';
        if (whole && isSigned && (negative ? m <= 0x8000000000000000u : m <= 0x7FFFFFFFFFFFFFFFu)) {
            // m is at least 1 when negative, and m = 2^63 gives -(2^63 - 1) - 1, the least int64,
            // with no step overflowing.
            const long long v = negative ? -static_cast<long long>(m - 1) - 1 : static_cast<long long>(m);
            w.printf(specOf(p, width, precision, "ll", 'd'), v);
            return;
        }
        if (whole && !negative) {
            // Reached by %d and %i only for values from 2^63 up, which are printed unsigned so
            // that they keep all their digits.
            w.printf(specOf(p, width, precision, "ll", isSigned ? 'u' : conv), static_cast<unsigned long long>(m));
            return;
        }
    } else {
        w.printf(specOf(p, width, precision, "", conv), x);
        return;
    }
    // What no branch above could show: 2.5 under %d gives 2.500000e+00, and -1 under %u gives
    // -1.000000e+00.
    w.printf(specOf(p, width, precision, "", 'e'), x);
}

// The value of a '*' from the next element.
int starValue(Elements& in, Pos pos, const std::string& what, Budget& budget) {
    // Uses up an element, so the caller must have seen done() return false first.
    const Element e = in.next();
    bool negative = false;
    std::uint64_t m = 0;
    if (!wholeOf(e, negative, m)) refuse(pos, what + "'s '*' needs a whole number, not " + numberText(e.value));
    const int n = checkedCount(m, budget, pos, what);
    return negative ? -n : n;
}

}  // namespace

std::string formatArgument(const Value& v, Pos pos, const std::string& what) {
    const Array& a = *std::as_const(v.array);
    const Dims d = a.dims();
    if (a.storedClassId() != hxCHAR_CLASS || (a.numberOfElements() != 0 && (d.size() != 2 || d[0] != 1)))
        refuse(pos, what + "'s format must be a text such as '%d\\n'");
    // Returned before the shape or the data matter, so an empty char array of any size is an empty
    // format.
    if (a.numberOfElements() == 0) return "";
    return std::string(const_cast<Array&>(a).real<char>(), a.numberOfElements());
}

// Checks all arguments, parses the format once, then runs the pieces over a shared cursor, pass
// after pass: "%d," with [1 2] gives "1,2,". Running out in mid-pass ends the text there: "%d %d
// %d" with [1 2] gives "1 2 ".
std::string formatText(const std::string& format, const std::vector<Value>& args, std::size_t first, Budget& budget,
                       Pos pos, const std::string& what) {
    for (std::size_t k = first; k < args.size(); ++k) {
        const Array& a = *std::as_const(args[k].array);
        if (a.isSparse()) refuse(pos, what + " takes full arrays, not sparse ones");
        if (!isPlainArray(a))
            refuse(pos, what + " takes numeric, logical or char arguments, not " + excerpt(a.className()));
    }
    const std::vector<Piece> pieces = readFormat(format, budget, pos, what);
    Writer w(budget, pos, what);
    Elements in{args, first, 0};
    // Settled before the first pass, as done() is also true later, once elements that did exist
    // have been used.
    const bool none = in.done();
    // Ends the loop for a format without conversions, which would never use up an element and so
    // would repeat for ever.
    bool converts = false;
    do {
        for (const Piece& p : pieces) {
            if (p.conversion == 0) {
                w.append(p.literal);
                continue;
            }
            converts = true;
            // Literals are still written in this case: "a%db" without elements gives "ab".
            if (none) continue;
            // A copy, because the pieces serve again on the next pass and a '-' added for one '*'
            // width must not stay.
            Piece shown = p;
            int width = p.width;
            int precision = p.precision;
            if (width == kStar && !in.done()) {
                width = starValue(in, pos, what, budget);
                if (width < 0) {  // a negative '*' width pads on the right, as C's does
                    shown.flags += '-';
                    width = -width;
                }
            }
            // Any negative precision becomes kNone, as if none were given. Width, precision and
            // value are taken in that order, as C does.
            if (precision == kStar && !in.done()) precision = std::max(starValue(in, pos, what, budget), kNone);
            // The '*' counts may have taken the last element. This also returns when a '*' found
            // none, so an unresolved kStar is never used below.
            if (in.done()) return w.take();
            if (p.conversion == 's' && in.current().storedClassId() == hxCHAR_CLASS) {
                std::string s = in.restOfText();
                // The characters cut off are gone, not left for the next conversion, since
                // restOfText() has consumed the whole argument: %.2s of 'abc' shows "ab".
                if (precision >= 0 && static_cast<std::size_t>(precision) < s.size())
                    s.resize(static_cast<std::size_t>(precision));
                w.padded(s, shown, width);
                continue;
            }
            writeNumber(w, shown, width, precision < 0 ? kNone : precision, in.next());
        }
    } while (!none && converts && !in.done());
    return w.take();
}

}  // namespace hxshell
