// The parser of the call language: the lines of one statement group into a
// syntax tree of statements, blocks and functions, and the scanner that
// tells, line by line, when a group is complete. Expressions are read by
// precedence climbing over one table of operator priorities; nothing is
// evaluated here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "language/syntax.h"

namespace hxshell {

// Nesting of brackets, parentheses and operators beyond this is refused, so
// no text can exhaust the stack of the parser or of the evaluator.
constexpr std::size_t kMaxNesting = 64;
// The deepest tree an expression may make: long chains such as 1+1+...+1
// nest one level per operator without any parentheses.
constexpr std::size_t kMaxDepth = 512;
// Blocks (if, for, while, switch, try) inside one another, a function's
// body counting as none; deeper is refused, so running a group recurses
// at most this far.
constexpr std::size_t kMaxBlockDepth = 32;

// Parses the lines of one statement group. numbers[i] is the line number
// of lines[i] in the file (rising, not always consecutive: lines the
// scanner skipped are left out). Bracketed literals holding more than
// maxElements elements are refused as they are read. Throws Refusal.
Tree parseLines(const std::vector<std::string>& lines, const std::vector<std::size_t>& numbers,
                std::size_t maxElements);
// The same for consecutive lines, lines[0] being line firstLine.
Tree parseLines(const std::vector<std::string>& lines, std::size_t firstLine, std::size_t maxElements);

// Follows a statement group as its physical lines arrive, reading each line
// once, and tells whether the group needs more: a line ending in "...", or
// a block (if, for, while, switch, try, function) still awaiting its end.
// It only counts; the parser gives the reasons for what is wrong. A '['
// or '{' open at a line's end keeps the group open for its next rows; an
// unclosed one is refused at the end of the input or at a next line that
// can only start a statement, one beginning with a keyword (if, for, end,
// function...) or with "NAME =": outside a block that line then starts a
// group of its own, so one typo does not swallow the statements after it. A line
// with an unclosed parenthesis or text ends its statement (the parser
// refuses it). Lines from one holding only "%{" to one holding only "%}"
// are a block comment, nested ones included, and skipped.
class GroupScanner {
public:
    enum class Verdict {
        Skipped,   // holds nothing for any group: not part of one
        More,      // part of the group, which needs more lines
        Complete,  // part of the group, which is complete: parse it
    };

    // One physical line, without its line break. Lines whose first
    // non-blank is '#' are always skipped (even inside a group or a "..."
    // continuation); blank lines and lines of a '%' comment are skipped
    // when no group is open. After Complete the next line starts a group.
    Verdict feed(std::string_view line, std::size_t lineNumber);

    // feed would skip the line: a '#' line, one of a block comment, or a
    // blank or '%' line with no group open.
    bool skips(std::string_view line) const;
    // True while a group is open (has lines, and needs more).
    bool open() const { return !numbers_.empty() && !complete_; }
    // The group's last line ended in "...".
    bool continued() const { return state_.continued; }
    // The last feed refused the group before the line it was given, which
    // belongs to the next group: feed it again to a new scanner.
    bool lineLeft() const { return lineLeft_; }
    // The group's first statement is a function definition. Functions not
    // closed by end keep their group open to the end of the text, where it
    // is parsed as it stands.
    bool functionGroup() const { return function_; }
    // The numbers of the group's lines, for parseLines.
    const std::vector<std::size_t>& lineNumbers() const { return numbers_; }

private:
    // What one line leaves for the next.
    struct State {
        LineState lexer;             // across a "...": brackets open, value before
        bool continued = false;      // the line ended in "..."
        bool rows = false;           // the line ended inside '[' or '{'
        bool statementStart = true;  // the next token starts a statement
        std::size_t depth = 0;       // blocks open
    };
    void reset();


    State state_;
    std::vector<std::size_t> numbers_;
    bool function_ = false;
    bool complete_ = false;
    bool lineLeft_ = false;
    std::size_t comments_ = 0;  // block comments open
};

}  // namespace hxshell
