// The lexer: characters to tokens. Numbers are read here, exactly when they
// are whole, so that nothing later parses digits again.
#include "language/lexer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace hxshell {

void refuse(Pos pos, std::string reason) { throw Refusal{pos, std::move(reason)}; }

std::string excerpt(std::string_view text) {
    constexpr std::size_t kShown = 24;
    if (text.size() <= kShown) return std::string(text);
    return std::string(text.substr(0, kShown)) + "...";
}

std::string describeChar(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\'') return "a quote (')";
    if (byte >= 0x21 && byte < 0x7f) return std::string("'") + c + "'";
    char buf[16];
    std::snprintf(buf, sizeof buf, "byte 0x%02X", static_cast<unsigned>(byte));
    return buf;
}

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isNameChar(char c) { return isLetter(c) || isDigit(c) || c == '_'; }

struct Operator {
    const char* text;
    Tok kind;
};

// Longest first, so ".*" is never read as '.' then '*'.
const Operator kOperators[] = {
    {".*", Tok::DotStar}, {"./", Tok::DotSlash}, {".\\", Tok::DotBackslash}, {".^", Tok::DotCaret},
    {".'", Tok::DotQuote}, {"==", Tok::Eq},      {"~=", Tok::Ne},            {"!=", Tok::Ne},
    {"<=", Tok::Le},       {">=", Tok::Ge},      {"&&", Tok::AndAnd},        {"||", Tok::OrOr},
    {"+", Tok::Plus},      {"-", Tok::Minus},    {"*", Tok::Star},           {"/", Tok::Slash},
    {"\\", Tok::Backslash}, {"^", Tok::Caret},   {"<", Tok::Lt},             {">", Tok::Gt},
    {"~", Tok::Not},       {"!", Tok::Not},      {"&", Tok::And},            {"|", Tok::Or},
    {"=", Tok::Assign},    {"(", Tok::LParen},   {")", Tok::RParen},         {"[", Tok::LBracket},
    {"]", Tok::RBracket},  {"{", Tok::LBrace},   {"}", Tok::RBrace},         {",", Tok::Comma},
    {";", Tok::Semicolon}, {":", Tok::Colon},    {".", Tok::Dot},             {"'", Tok::Quote},
    {"@", Tok::At},
};

// Only these names take command syntax, and only at a statement's start
// with a blank and then a letter after them (warning off ID, format long):
// "warning = 3", "format + 1" and "warning('off', ID)" stay expressions.
const char* const kCommands[] = {"warning", "format", "close", "more", "clc", "whos", "help", "which"};

// The value digits x 10^scale, held exactly when it is whole and fits in
// 64 bits.
void readExactly(std::string digits, long long scale, NumberLiteral* n) {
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
    if (static_cast<long long>(digits.size()) + scale > 20) return;  // beyond 64 bits
    digits.append(static_cast<std::size_t>(scale), '0');
    std::uint64_t magnitude = 0;
    for (char d : digits) {
        const auto digit = static_cast<std::uint64_t>(d - '0');
        if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return;
        magnitude = magnitude * 10 + digit;
    }
    n->exact = true;
    n->magnitude = magnitude;
}

}  // namespace

// By length first: the lexer asks it of every name it hands out.
bool isKeyword(std::string_view name) {
    switch (name.size()) {
        case 2: return name == "if";
        case 3: return name == "end" || name == "for" || name == "try";
        case 4: return name == "else" || name == "case";
        case 5: return name == "while" || name == "catch" || name == "break";
        case 6: return name == "elseif" || name == "switch" || name == "return";
        case 8: return name == "function" || name == "continue";
        case 9: return name == "otherwise";
        default: return false;
    }
}

bool startsStatement(std::string_view line) {
    std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string_view::npos || !isLetter(line[at])) return false;
    const std::size_t start = at;
    while (at < line.size() && isNameChar(line[at])) ++at;
    if (isKeyword(line.substr(start, at - start))) return true;
    while (at < line.size() && isBlank(line[at])) ++at;
    return at < line.size() && line[at] == '=' && (at + 1 >= line.size() || line[at + 1] != '=');
}

bool isBlockCommentLine(std::string_view line, const char* marker) {
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) return false;
    const std::size_t last = line.find_last_not_of(" \t");
    return line.substr(first, last - first + 1) == marker;
}

bool isCommandName(std::string_view name) {
    for (const char* command : kCommands)
        if (name == command) return true;
    return false;
}

bool endsValue(Tok t) {
    switch (t) {
        case Tok::Number:
        case Tok::Name:
        case Tok::Text:
        case Tok::RParen:
        case Tok::RBracket:
        case Tok::RBrace:
        case Tok::Quote:
        case Tok::DotQuote: return true;
        default: return false;
    }
}

Lexer::Lexer(const std::vector<std::string_view>& lines, const std::vector<std::size_t>& numbers,
             const LineState* from, bool lenient)
    : lines_(lines), numbers_(numbers), lenient_(lenient) {
    if (from != nullptr) {
        open_ = from->open;
        openAt_ = from->openAt;
        valueBefore_ = from->valueBefore;
        blankBefore_ = true;  // the "..." before counts as a blank
    }
    current_ = scan();
}

const Token& Lexer::lookahead() {
    if (!hasAhead_) {
        ahead_ = scan();
        hasAhead_ = true;
    }
    return ahead_;
}

void Lexer::advance() {
    if (recording_ > 0) record(current_);
    if (hasAhead_) {
        current_ = std::move(ahead_);
        hasAhead_ = false;
    } else {
        current_ = scan();
    }
}

void Lexer::fault(Pos pos, std::string reason) const {
    if (!lenient_) refuse(pos, std::move(reason));
    faulted_ = true;
}

Pos Lexer::here() const {
    const std::size_t number = line_ < numbers_.size() ? numbers_[line_] : 0;
    return Pos{static_cast<std::uint32_t>(number), static_cast<std::uint32_t>(at_ + 1)};
}

// From "%{" alone on a line past the "%}" that closes it, nested ones
// included; one left open comments out the rest of the text.
void Lexer::skipBlockComment() {
    if (at_ != 0 || line_ >= lines_.size() || !isBlockCommentLine(lines_[line_], "%{")) return;
    std::size_t depth = 0;
    for (; line_ < lines_.size(); ++line_) {
        if (isBlockCommentLine(lines_[line_], "%{")) ++depth;
        else if (isBlockCommentLine(lines_[line_], "%}") && --depth == 0) break;
    }
    if (line_ >= lines_.size()) line_ = lines_.size() - 1;
    at_ = lines_[line_].size();
}

// Blanks, comments and continuations; a continuation counts as a blank.
void Lexer::skipBlanks() {
    for (;;) {
        skipBlockComment();
        while (!atLineEnd() && isBlank(peekChar())) ++at_, blankBefore_ = true;
        if (atLineEnd()) return;
        if (peekChar() == '%') {
            at_ = lines_[line_].size();
            return;
        }
        if (peekChar() != '.' || peekChar(1) != '.' || peekChar(2) != '.') return;
        blankBefore_ = true;
        if (line_ + 1 >= lines_.size()) {
            at_ = lines_[line_].size();
            continues_ = true;
            return;
        }
        ++line_;
        at_ = 0;
    }
}

// Inside [ ] and { } a line break separates rows, as ';' does: row tells
// where, when a row ends there. None ends after '[', '{', ',' or ';', nor
// before the closing bracket. A next line that can only start a statement
// leaves the bracket unclosed, so a missing ']' does not swallow the
// statements after it. False when the text ends inside the brackets.
bool Lexer::skipRowBreaks(Pos* row) {
    bool pending = false;
    for (;;) {
        skipBlanks();
        if (!atLineEnd() || continues_ || !inBrackets()) break;
        if (line_ + 1 >= lines_.size() || startsStatement(lines_[line_ + 1])) return false;
        if (!pending && last_ != Tok::LBracket && last_ != Tok::LBrace && last_ != Tok::Comma &&
            last_ != Tok::Semicolon) {
            pending = true;
            *row = here();
        }
        ++line_;
        at_ = 0;
        blankBefore_ = true;
    }
    return pending && !atLineEnd() && peekChar() != ']' && peekChar() != '}';
}

Token Lexer::scan() {
    Token t = scanToken();
    last_ = t.kind;
    return t;
}

Token Lexer::scanToken() {
    Token t;
    Pos row;
    if (skipRowBreaks(&row)) {
        t.kind = Tok::Semicolon;
        t.pos = row;
        t.end = row;
        valueBefore_ = false;
        blankBefore_ = false;
        lambdaNext_ = false;
        return t;
    }
    const Pos begin = here();
    t.pos = begin;
    t.end = begin;
    if (atLineEnd()) {
        if (continues_ || line_ + 1 >= lines_.size()) return t;  // Tok::End
        // A line's end ends its statement, and whatever it left open.
        t.kind = Tok::Newline;
        ++line_;
        at_ = 0;
        open_.clear();
        openAt_.clear();
        valueBefore_ = false;
        blankBefore_ = false;
        lambdaNext_ = false;
        return t;
    }
    const char c = peekChar();
    const char next = peekChar(1);
    const bool startsValue = isDigit(c) || isLetter(c) || c == '\'' || c == '"' || c == '(' || c == '[' ||
                             c == '{' || c == '@' || (c == '.' && isDigit(next)) ||
                             ((c == '~' || c == '!') && next != '=') ||
                             ((c == '+' || c == '-') && !isBlank(next) && next != '\0');
    // Inside [ ] and { }, "1 -2" is two elements and "a (1)" too.
    if (inBrackets() && blankBefore_ && valueBefore_ && startsValue) {
        blankBefore_ = false;
        valueBefore_ = false;
        t.kind = Tok::Comma;
        return t;
    }
    const bool quoteIsText = !valueBefore_ || (inBrackets() && blankBefore_);
    blankBefore_ = false;
    if (isDigit(c) || (c == '.' && isDigit(next))) {
        readNumber(&t);
    } else if (isLetter(c)) {
        const std::size_t start = at_;
        while (!atLineEnd() && isNameChar(peekChar())) ++at_;
        t.kind = Tok::Name;
        t.name = lines_[line_].substr(start, at_ - start);
    } else if (c == '"' || (c == '\'' && quoteIsText)) {
        readText(&t);
    } else {
        readOperator(&t);
    }
    t.end = here();
    bool parameters = false;  // t closes an anonymous function's parameters
    switch (t.kind) {
        case Tok::LParen: open_.push_back(lambdaNext_ ? 'a' : '('), openAt_.push_back(t.pos); break;
        case Tok::LBracket: open_.push_back('['), openAt_.push_back(t.pos); break;
        case Tok::LBrace: open_.push_back('{'), openAt_.push_back(t.pos); break;
        case Tok::RParen:
        case Tok::RBracket:
        case Tok::RBrace:
            parameters = !open_.empty() && open_.back() == 'a';
            if (!open_.empty()) open_.pop_back(), openAt_.pop_back();
            break;
        default: break;
    }
    lambdaNext_ = t.kind == Tok::At;
    // After @(x) the body begins: "{@(x) x+1}" is one element and
    // "@() 'a'" a text.
    // A block's word ends no value either: "case 'on'" is a text. (end
    // does: x(end)' transposes.)
    valueBefore_ = endsValue(t.kind) && !parameters &&
                   !(t.kind == Tok::Name && t.name != "end" && isKeyword(t.name));
    return t;
}

void Lexer::readOperator(Token* t) {
    const std::string_view rest = lines_[line_].substr(at_);
    for (const Operator& op : kOperators) {
        const std::string_view text(op.text);
        if (rest.substr(0, text.size()) == text) {
            // A lone '.' that follows no value and is no field is a number
            // without digits.
            if (op.kind == Tok::Dot && !valueBefore_ && !(rest.size() > 1 && (isLetter(rest[1]) || rest[1] == '('))) {
                fault(here(), "bad number: no digits");
                break;
            }
            at_ += text.size();
            t->kind = op.kind;
            return;
        }
    }
    t->kind = Tok::Other;
    t->other = rest.front();
    ++at_;
}

void Lexer::readText(Token* t) {
    t->kind = Tok::Text;
    const char quote = peekChar();
    ++at_;
    for (;;) {
        if (atLineEnd()) return fault(t->pos, std::string("unclosed text: no closing ") + quote);
        const char c = peekChar();
        ++at_;
        if (c == quote) {
            if (peekChar() != quote) return;
            ++at_;  // a doubled quote stands for itself
        }
        t->text.push_back(c);
    }
}

void Lexer::readNumber(Token* t) {
    t->kind = Tok::Number;
    const std::string_view s = lines_[line_];
    const std::size_t start = at_;
    std::string digits;  // before and after the point, in order
    std::size_t fractionDigits = 0;
    while (isDigit(peekChar())) digits += s[at_++];
    // "1.*2" and "1..." keep their dot for the operator and the continuation.
    const char afterPoint = peekChar(1);
    if (peekChar() == '.' && afterPoint != '*' && afterPoint != '/' && afterPoint != '\\' && afterPoint != '^' &&
        afterPoint != '\'' && !(afterPoint == '.' && peekChar(2) == '.')) {
        ++at_;
        while (isDigit(peekChar())) digits += s[at_++], ++fractionDigits;
    }
    auto skipName = [&] {  // past a bad number, for a lenient lexer
        while (!atLineEnd() && isNameChar(peekChar())) ++at_;
    };
    auto badText = [&] {
        std::size_t end = at_;
        while (end < s.size() && (isNameChar(s[end]) || s[end] == '.')) ++end;
        return excerpt(s.substr(start, end - start));
    };
    long long exponent = 0;
    if (peekChar() == 'e' || peekChar() == 'E') {
        ++at_;
        const bool negativeExponent = peekChar() == '-';
        if (peekChar() == '+' || peekChar() == '-') ++at_;
        if (!isDigit(peekChar())) {
            fault(t->pos, "bad number '" + badText() + "': the exponent has no digits");
            return skipName();
        }
        // Past a million the answer no longer changes: zero, a fraction or too large.
        while (isDigit(peekChar())) exponent = std::min(exponent * 10 + (s[at_++] - '0'), 1000000LL);
        if (negativeExponent) exponent = -exponent;
    }
    const std::size_t end = at_;
    const char suffix = peekChar();
    if ((suffix == 'i' || suffix == 'j' || suffix == 'I' || suffix == 'J') && !isNameChar(peekChar(1))) {
        t->number.imaginary = true;
        ++at_;
    }
    if (isNameChar(peekChar()) || (peekChar() == '.' && isDigit(peekChar(1)))) {
        fault(t->pos, "bad number '" + badText() + "'");
        return skipName();
    }
    const std::string written(s.substr(start, end - start));
    t->number.value = std::strtod(written.c_str(), nullptr);
    if (std::isinf(t->number.value)) fault(t->pos, "number " + excerpt(written) + " is too large for a double");
    readExactly(digits, exponent - static_cast<long long>(fractionDigits), &t->number);
}

}  // namespace hxshell
