// Lexing and recursive-descent parsing of the call language. The parser reads
// characters in place; a refusal is thrown as a Refused and turned into the
// caller's Refusal at the top, so every path out of a bad text is one line.
#include "parser.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>

namespace hxshell {

std::string Refusal::text() const { return "column " + std::to_string(column) + ": " + reason; }

namespace {

// Carries a refusal up through the recursion to parseCall, which catches this type alone; other
// exceptions, such as a failed allocation, pass on to the caller.
struct Refused {
    Refusal refusal;
};

// Being noreturn, it may stand as the last statement of a function that must return a value.
[[noreturn]] void refuse(std::size_t column, std::string reason) { throw Refused{Refusal{column, std::move(reason)}}; }

// A line break is not a blank, so it is refused like any other unexpected character.
bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
// Plain ASCII ranges keep the answer independent of the locale, and bytes of 0x80 and above are
// never letters.
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isNameChar(char c) { return isLetter(c) || isDigit(c) || c == '_'; }

// How a character the parser did not expect is named in a reason.
std::string describeChar(char c) {
    // Without the cast a byte above 0x7F could be negative as a char and print as eight hex
    // digits.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\'') return "a quote (')";
    // The range leaves out the space, which would be hard to see between quotes and is shown as
    // byte 0x20.
    if (byte >= 0x21 && byte < 0x7f) return std::string("'") + c + "'";
    char buf[16];
    std::snprintf(buf, sizeof buf, "byte 0x%02X", static_cast<unsigned>(byte));
    return buf;
}

// One pass over one text. Each parse method starts at its construct's first character, leaves pos_
// just past what it consumed and throws on bad input, so no caller checks for failure.
class Parser {
public:
    explicit Parser(const std::string& s) : s_(s) {}

    CallText parseTop() {
        CallText call;
        skipBlanks();
        const std::size_t start = pos_;
        const std::string name = readName();
        // The name is read whole before it is compared, so argvetx( is refused and not taken as
        // argvet with something after it.
        if (name != "argvet") refuse(column(start), "a call starts with argvet(");
        skipBlanks();
        if (peek() != '(') refuse(column(pos_), "expected '(' after argvet");
        call.arguments = parseArguments();
        skipBlanks();
        if (peek() == ';') ++pos_;  // as a host user ends a statement
        skipBlanks();
        if (!atEnd()) refuse(column(pos_), "unexpected " + describeChar(peek()) + " after the call");
        return call;
    }

private:
    // A reference, not a copy: the text must outlive the parser.
    const std::string& s_;
    std::size_t pos_ = 0;
    std::size_t depth_ = 0;

    bool atEnd() const { return pos_ >= s_.size(); }
    // Reading past the end gives a NUL, which a text may also contain, so atEnd() is what decides
    // whether the text is over.
    char peek(std::size_t ahead = 0) const { return pos_ + ahead < s_.size() ? s_[pos_ + ahead] : '\0'; }
    static std::size_t column(std::size_t at) { return at + 1; }

    // Tells whether it moved, which parseRows needs because a blank there separates elements.
    bool skipBlanks() {
        const std::size_t start = pos_;
        while (!atEnd() && isBlank(s_[pos_])) ++pos_;
        return pos_ != start;
    }

    std::string readName() {
        const std::size_t start = pos_;
        if (!isLetter(peek())) {
            if (atEnd()) refuse(column(pos_), "expected a name, found the end of the text");
            refuse(column(pos_), "expected a name, found " + describeChar(peek()));
        }
        while (!atEnd() && isNameChar(s_[pos_])) ++pos_;
        return s_.substr(start, pos_ - start);
    }

    [[noreturn]] void refuseUnexpected(const char* wanted) {
        if (atEnd()) refuse(column(pos_), std::string("expected ") + wanted + ", found the end of the text");
        refuse(column(pos_), std::string("expected ") + wanted + ", found " + describeChar(peek()));
    }

    // Counts one level of nesting for the lifetime of a construct.
    struct Level {
        Parser& p;
        Level(Parser& parser, std::size_t at) : p(parser) {
            // 64 levels pass and the 65th is refused. The parentheses of argvet itself take the
            // first level, which leaves 63 for what is nested in them.
            if (++p.depth_ > kMaxNesting)
                refuse(column(at), "nesting deeper than " + std::to_string(kMaxNesting) + " levels");
        }
        // Runs on return and on a throw alike, so the depth stays balanced however a construct is
        // left.
        ~Level() { --p.depth_; }
        Level(const Level&) = delete;
        Level& operator=(const Level&) = delete;
    };

    // At '(': the comma-separated arguments up to the matching ')'.
    NodeList parseArguments() {
        const std::size_t open = pos_;
        Level level(*this, open);
        ++pos_;
        NodeList args;
        skipBlanks();
        // Only an empty list may close here. After a comma the loop goes back to parseValue, so
        // f(1,) is refused for want of a value.
        if (peek() == ')') {
            ++pos_;
            return args;
        }
        for (;;) {
            args.push_back(parseValue(false));
            skipBlanks();
            if (peek() == ',') {
                ++pos_;
                skipBlanks();
                continue;
            }
            if (peek() == ')') {
                ++pos_;
                return args;
            }
            // Points at the opening parenthesis, since the end of the text would not show which
            // one was left open.
            if (atEnd()) refuse(column(open), "unclosed '('");
            refuseUnexpected("',' or ')'");
        }
    }

    // One argument, cell element or matrix element. Inside brackets a blank
    // separates elements, so a call there needs its '(' right after its name.
    Node parseValue(bool inBrackets) {
        // The first character settles the kind of value without backtracking. A minus sign can
        // only begin a number here, as the language has no operators.
        skipBlanks();
        const char c = peek();
        if (c == '[') return parseRows(']', true);
        if (c == '{') return parseRows('}', false);
        if (c == '\'' || c == '"') return parseText();
        if (isDigit(c) || c == '.' || c == '-') return parseNumber();
        if (isLetter(c)) return parseNamed(inBrackets);
        refuseUnexpected("a value");
    }

    Node parseNamed(bool inBrackets) {
        Node node;
        node.column = column(pos_);
        node.text = readName();
        const std::size_t afterName = pos_;
        // Outside brackets f (1) is a call, just like f(1).
        if (!inBrackets) skipBlanks();
        if (peek() == '(') {
            node.kind = Node::Kind::Call;
            node.args = parseArguments();
            return node;
        }
        // Goes back to the end of the name when no call follows. The call test comes before the
        // literal words, so true(1) is a call named true.
        pos_ = afterName;
        if (node.text == "true" || node.text == "false") {
            node.kind = Node::Kind::Logical;
            node.truth = node.text == "true";
            node.text.clear();
            return node;
        }
        if (isSpecialNumber(node.text)) {
            node.kind = Node::Kind::Number;
            node.number.value = specialValue(node.text);
            node.text.clear();
            return node;
        }
        // Without this test {f (1)} would fail at the parenthesis with a vaguer reason. The
        // position is then restored so that parseRows still sees the blank: in {a b} it is what
        // separates the two names.
        if (inBrackets) {
            skipBlanks();
            if (peek() == '(') refuse(column(pos_), "inside [ ] and { } a call's '(' must follow its name directly");
            pos_ = afterName;
        }
        node.kind = Node::Kind::Name;
        return node;
    }

    static bool isSpecialNumber(const std::string& w) { return w == "Inf" || w == "inf" || w == "NaN" || w == "nan"; }
    static double specialValue(const std::string& w) {
        return (w == "Inf" || w == "inf") ? std::numeric_limits<double>::infinity()
                                          : std::numeric_limits<double>::quiet_NaN();
    }

    // A number, with an optional minus sign written right before it.
    Node parseNumber() {
        Node node;
        node.kind = Node::Kind::Number;
        node.column = column(pos_);
        bool negative = false;
        if (peek() == '-') {
            negative = true;
            ++pos_;
            // Refuses "- 1" with a blank after the sign, so [1 - 2] is an error while [1 -2] holds
            // two elements.
            if (!isDigit(peek()) && peek() != '.' && !isLetter(peek()))
                refuse(node.column, "a minus sign must be followed directly by a number");
        }
        if (isLetter(peek())) {
            const std::size_t at = pos_;
            const std::string word = readName();
            if (!isSpecialNumber(word)) refuse(column(at), "a minus sign must be followed directly by a number");
            node.number.value = specialValue(word);
        } else {
            node.number = readUnsignedNumber(node.column);
        }
        // The sign goes into value and the flag, never into magnitude: -5 has value -5, negative
        // set and magnitude 5. Negating the double also keeps -0 a negative zero.
        if (negative) {
            node.number.value = -node.number.value;
            node.number.negative = true;
        }
        return node;
    }

    // Reads the literal twice over: strtod gives the double, and the collected digits with their
    // scale give the exact integer. For 12.50e1 the digits are 1250, with two after the point and
    // exponent 1, so the scale is -1 and the exact value is 125.
    NumberLiteral readUnsignedNumber(std::size_t col) {
        const std::size_t start = pos_;
        std::string digits;  // before and after the point, in order
        std::size_t fractionDigits = 0;
        while (isDigit(peek())) digits += s_[pos_++];
        if (peek() == '.') {
            ++pos_;
            while (isDigit(peek())) digits += s_[pos_++], ++fractionDigits;
        }
        // Both "5." and ".5" pass; a lone point has no digit on either side and is refused.
        if (digits.empty()) refuse(col, "bad number: no digits");
        long long exponent = 0;
        if (peek() == 'e' || peek() == 'E') {
            ++pos_;
            // The sign has to be noted before the next line steps over it.
            const bool negativeExponent = peek() == '-';
            if (peek() == '+' || peek() == '-') ++pos_;
            if (!isDigit(peek())) refuse(col, "bad number '" + badNumberText(start) + "': the exponent has no digits");
            // Past a million the answer no longer changes: zero, a fraction or too large.
            while (isDigit(peek())) exponent = std::min(exponent * 10 + (s_[pos_++] - '0'), 1000000LL);
            if (negativeExponent) exponent = -exponent;
        }
        // A number must end at a character that cannot continue it, so 12abc and 1.2.3 are refused
        // whole and not split in two.
        if (isNameChar(peek()) || peek() == '.') refuse(col, "bad number '" + badNumberText(start) + "'");

        const std::string written = s_.substr(start, pos_ - start);
        NumberLiteral n;
        n.value = std::strtod(written.c_str(), nullptr);
        // Only overflow is refused. A tiny literal such as 1e-999 becomes 0 as a double and is
        // still marked fractional below.
        if (std::isinf(n.value)) refuse(col, "number " + written + " is too large for a double");
        readExactly(digits, exponent - static_cast<long long>(fractionDigits), &n);
        return n;
    }

    // The value digits x 10^scale, held exactly when it is whole and fits in
    // 64 bits.
    static void readExactly(std::string digits, long long scale, NumberLiteral* n) {
        const std::size_t first = digits.find_first_not_of('0');
        if (first == std::string::npos) {
            n->exact = true;  // zero, however written
            return;
        }
        digits.erase(0, first);
        while (digits.back() == '0') digits.pop_back(), ++scale;
        if (scale < 0) {
            n->fractional = true;
            return;
        }
        // The largest 64-bit value has 20 digits. Testing the length first also keeps the append
        // below short when the exponent is huge.
        if (static_cast<long long>(digits.size()) + scale > 20) return;  // beyond 64 bits
        digits.append(static_cast<std::size_t>(scale), '0');
        std::uint64_t magnitude = 0;
        for (char d : digits) {
            const auto digit = static_cast<std::uint64_t>(d - '0');
            // Tests before multiplying, as unsigned arithmetic would wrap silently.
            // 18446744073709551615 just passes; one more fails at its last digit and leaves both
            // flags unset, so only the double remains.
            if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return;
            magnitude = magnitude * 10 + digit;
        }
        n->exact = true;
        n->magnitude = magnitude;
    }

    // The whole run of number-like characters from start, for a reason.
    std::string badNumberText(std::size_t start) {
        // Begins at pos_ and not at start, because the part already read may hold an exponent
        // sign, which would end the run early: 1e+x is reported whole.
        std::size_t end = pos_;
        while (end < s_.size() && (isNameChar(s_[end]) || s_[end] == '.')) ++end;
        return s_.substr(start, end - start);
    }

    Node parseText() {
        Node node;
        node.kind = Node::Kind::Text;
        node.column = column(pos_);
        // Either quote may open the text, and only the same one closes it; the other is an
        // ordinary character inside.
        const char quote = s_[pos_++];
        for (;;) {
            if (atEnd()) refuse(node.column, std::string("unclosed text: no closing ") + quote);
            const char c = s_[pos_++];
            if (c == quote) {
                // A closing quote followed by another does not end the text, so 'it''s' gives
                // it's, while '' alone is empty.
                if (peek() != quote) return node;
                ++pos_;  // a doubled quote stands for itself
            }
            node.text.push_back(c);
        }
    }

    // At '[' or '{': rows split by ';', elements by ',' or blanks.
    Node parseRows(char close, bool numbersOnly) {
        Node node;
        node.kind = numbersOnly ? Node::Kind::Matrix : Node::Kind::Cell;
        node.column = column(pos_);
        const char open = s_[pos_];
        Level level(*this, pos_);
        ++pos_;
        skipBlanks();
        // An empty pair leaves rows empty, with not even one empty row in it. This is the only
        // place where a bracket may close without an element before it.
        if (peek() == close) {
            ++pos_;
            return node;
        }
        NodeList row;
        std::size_t rowColumn = column(pos_);
        for (;;) {
            row.push_back(numbersOnly ? parseMatrixElement() : parseValue(true));
            // Must be noted before the separator is looked at, because the last check of the loop
            // depends on it.
            const bool blank = skipBlanks();
            const char c = peek();
            if (c == ',') {
                ++pos_;
                skipBlanks();
                // A comma promises another element, so {1,} is refused, and so is a doubled comma.
                expectElement(close);
                continue;
            }
            if (c == ';' || c == close) {
                endRow(node, std::move(row), rowColumn);
                // A moved-from vector has no guaranteed contents, so the next row starts from a
                // fresh one.
                row = NodeList();
                ++pos_;
                if (c == close) return node;
                skipBlanks();
                rowColumn = column(pos_);
                expectElement(close);
                continue;
            }
            if (atEnd()) refuse(node.column, std::string("unclosed '") + open + "'");
            // After a blank the loop simply reads the next element. Without one, two values touch,
            // as in [1-2], and the text is refused.
            if (!blank) refuseUnexpected((std::string("',', ';' or '") + close + "'").c_str());
        }
    }

    void expectElement(char close) {
        const char c = peek();
        if (c == ',' || c == ';' || c == close) refuse(column(pos_), "expected a value before " + describeChar(c));
        if (atEnd()) refuseUnexpected("a value");
    }

    static std::string elements(std::size_t n) { return std::to_string(n) + (n == 1 ? " element" : " elements"); }

    static void endRow(Node& node, NodeList row, std::size_t rowColumn) {
        // Each row is compared with the first, so all rows have one length. The row is not stored
        // yet, hence the + 1 in its number.
        if (!node.rows.empty() && node.rows.front().size() != row.size())
            refuse(rowColumn, "ragged rows: row " + std::to_string(node.rows.size() + 1) + " has " +
                                  elements(row.size()) + ", row 1 has " + elements(node.rows.front().size()));
        node.rows.push_back(std::move(row));
    }

    Node parseMatrixElement() {
        const char c = peek();
        if (isDigit(c) || c == '.' || c == '-') return parseNumber();
        if (isLetter(c)) {
            const std::size_t at = pos_;
            // Reuses the name parser to accept Inf and NaN. Logical words, bare names and calls
            // come back as other kinds and are refused at the name's own column.
            Node n = parseNamed(true);
            if (n.kind == Node::Kind::Number) return n;
            refuse(column(at), "a matrix [ ] holds numbers only; use { } for other values");
        }
        // These characters begin values that a cell could hold, so the reason points to { };
        // anything else gets the general one.
        if (c == '\'' || c == '"' || c == '[' || c == '{')
            refuse(column(pos_), "a matrix [ ] holds numbers only; use { } for other values");
        refuseUnexpected("a number");
    }
};

}  // namespace

std::optional<CallText> parseCall(const std::string& line, Refusal* refusal) {
    try {
        Parser p(line);
        return p.parseTop();
    } catch (Refused& r) {
        // Caught by non-const reference so that the reason can be moved out. A caller that does
        // not want it may pass null.
        if (refusal != nullptr) *refusal = std::move(r.refusal);
        return std::nullopt;
    }
}

}  // namespace hxshell
