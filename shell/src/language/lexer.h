// The lexer of the call language: it hands out one token at a time, with
// the line and column it starts at, over the physical lines of one
// statement joined by "..." continuations. Inside [ ] and { } a blank that
// separates two values reads as a comma, as the host reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "language/refusal.h"

namespace hxshell {

// A number as written. A whole number within 64 bits, in any notation
// ("9007199254740993", "9.007199254740993e15", "5.0"), also keeps its exact
// magnitude, so conversions to the integer classes need not go through a
// double; a number with a fraction is marked so, even when its double is
// whole.
struct NumberLiteral {
    double value = 0;
    bool exact = false;       // negative and magnitude hold the literal exactly
    bool fractional = false;  // digits remain after the point once the exponent is applied
    bool negative = false;    // the literal had a minus sign
    bool imaginary = false;   // written with a trailing i or j
    std::uint64_t magnitude = 0;
};

enum class Tok : std::uint8_t {
    End,      // the end of the group's text
    Newline,  // the end of a physical line that no "..." continues
    Number, Name, Text, Other, At,
    Plus, Minus, Star, Slash, Backslash, Caret, DotStar, DotSlash, DotBackslash, DotCaret,
    Quote, DotQuote, Eq, Ne, Lt, Le, Gt, Ge, Not, And, Or, AndAnd, OrOr, Assign,
    LParen, RParen, LBracket, RBracket, LBrace, RBrace, Comma, Semicolon, Colon, Dot,
};

struct Token {
    Tok kind = Tok::End;
    Pos pos;
    Pos end;                // just past its last character
    std::string_view name;  // Name: the name
    std::string text;       // Text: the bytes, quotes undone
    char other = 0;         // Other: the character
    NumberLiteral number;   // Number
};

// What the lexer carries from one line to the next across a "...": the
// brackets open ('(' '[' '{', or 'a' for the parentheses of an anonymous
// function's parameters) and whether a value came last.
struct LineState {
    std::vector<char> open;
    std::vector<Pos> openAt;  // where each of them stands
    bool valueBefore = false;
};

class Lexer {
public:
    // lines: the physical lines of the group; numbers: the line number of
    // each. Both must outlive the lexer. from: the state a "..." on the line
    // before left, for a lexer that starts mid-statement. A lenient lexer
    // never refuses: a bad number or an unclosed text ends as a token all
    // the same, for reading a line only to count its blocks.
    Lexer(const std::vector<std::string_view>& lines, const std::vector<std::size_t>& numbers,
          const LineState* from = nullptr, bool lenient = false);

    const Token& current() const { return current_; }
    const Token& lookahead();  // the token after current
    void advance();
    // After End: the last line ended in "...", so the statement goes on.
    bool continues() const { return continues_; }
    LineState state() const { return LineState{open_, openAt_, valueBefore_}; }
    // Some bracket is open after current.
    bool nested() const { return !open_.empty(); }
    // The innermost bracket open is '[' or '{', where a line break
    // separates rows.
    bool inBrackets() const { return !open_.empty() && open_.back() != '(' && open_.back() != 'a'; }
    // A lenient lexer met what the parser refuses (a bad number, an
    // unclosed text).
    bool faulted() const { return faulted_; }

    // Command syntax: current is a name in the table of commands, directly
    // after it come a blank and a letter, and no lookahead has been taken.
    bool atCommand() const;
    // At such a command, its words up to ',', ';', '%' or the line's end,
    // as Text tokens; then current is what follows them.
    std::vector<Token> commandWords();

    // The text of the tokens handed on from now, as written, a blank
    // standing for each line break between them (with the "..." and the
    // comment before it):
    // startRecording gives a mark, recorded(mark) what was handed on since
    // it (current excluded). Marks nest.
    std::size_t startRecording();
    std::string recorded(std::size_t mark);

private:
    Token scan();
    Token scanToken();
    void skipBlanks();
    bool skipRowBreaks(Pos* row);
    void skipBlockComment();
    // Inline: the lexer asks these of every character.
    bool atLineEnd() const { return line_ >= lines_.size() || at_ >= lines_[line_].size(); }
    char peekChar(std::size_t ahead = 0) const {
        if (line_ >= lines_.size()) return '\0';
        const std::string_view s = lines_[line_];
        return at_ + ahead < s.size() ? s[at_ + ahead] : '\0';
    }
    Pos here() const;
    void readNumber(Token* t);
    void readText(Token* t);
    void readOperator(Token* t);
    void fault(Pos pos, std::string reason) const;  // refuses unless lenient
    void record(const Token& t);

    const std::vector<std::string_view>& lines_;
    const std::vector<std::size_t>& numbers_;
    std::size_t line_ = 0;  // index into lines_
    std::size_t at_ = 0;    // byte offset in lines_[line_]
    std::vector<char> open_;  // the brackets open, innermost last
    std::vector<Pos> openAt_;
    Tok last_ = Tok::End;     // the last token scanned
    Token current_;
    Token ahead_;
    bool hasAhead_ = false;
    bool blankBefore_ = false;
    bool valueBefore_ = false;  // the last token handed out ends a value
    bool continues_ = false;
    bool lenient_ = false;
    mutable bool faulted_ = false;
    bool lambdaNext_ = false;     // the last token was '@': a '(' now opens parameters
    std::size_t recording_ = 0;   // marks open
    std::string record_;
};

// The words that begin, divide or end blocks, and break, continue and
// return: never names.
bool isKeyword(std::string_view name);

// The line begins with a keyword or with "NAME =": it can only start a
// statement, so a bracket left open on the line before is unclosed, not
// continued by it.
bool startsStatement(std::string_view line);

// The line holds only this marker, blanks around it allowed: "%{" opens a
// block comment, "%}" closes it.
bool isBlockCommentLine(std::string_view line, const char* marker);

// The names read as commands when a blank and a word follow them
// (warning off ID, format long).
bool isCommandName(std::string_view name);

// True when a token of this kind ends a value, so that a quote after it
// transposes.
bool endsValue(Tok t);

}  // namespace hxshell
