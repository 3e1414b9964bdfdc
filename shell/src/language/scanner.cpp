// The group scanner: one lenient pass of the lexer over each line, counting
// the blocks that open and close outside brackets. It agrees with the
// parser on what starts a statement, so the two see the same blocks.
#include "language/parser_internal.h"

namespace hxshell {

namespace {

bool opensBlock(std::string_view name) {
    return name == "if" || name == "for" || name == "while" || name == "switch" || name == "try" ||
           name == "function";
}

// After these a statement may begin without a separator ("try x = 1").
bool startsBody(std::string_view name) {
    return name == "try" || name == "else" || name == "otherwise" || name == "catch";
}

}  // namespace

void GroupScanner::reset() {
    state_ = State{};
    numbers_.clear();
    function_ = false;
    complete_ = false;
    lineLeft_ = false;
}

bool GroupScanner::skips(std::string_view line) const {
    const std::size_t first = line.find_first_not_of(" \t");
    if (first != std::string_view::npos && line[first] == '#') return true;
    if (comments_ > 0 || isBlockCommentLine(line, "%{")) return true;
    return !open() && (first == std::string_view::npos || line[first] == '%');
}

GroupScanner::Verdict GroupScanner::feed(std::string_view line, std::size_t lineNumber) {
    if (complete_) reset();
    lineLeft_ = false;
    if (skips(line)) {
        if (isBlockCommentLine(line, "%{")) ++comments_;
        else if (comments_ > 0 && isBlockCommentLine(line, "%}")) --comments_;
        return Verdict::Skipped;
    }
    if (state_.rows && startsStatement(line)) {
        // The bracket was left unclosed. Inside a block the line still
        // counts for it (the parser refuses the group at the bracket);
        // outside, the group ends refused and this line starts the next.
        state_.rows = false;
        if (state_.depth > 0) return feed(line, lineNumber);
        lineLeft_ = true;
        const std::size_t inner = state_.lexer.open.size() - 1;
        refuse(state_.lexer.openAt[inner], std::string("unclosed '") + state_.lexer.open[inner] + "'");
    }
    bool firstToken = numbers_.empty();
    numbers_.push_back(lineNumber);

    const std::vector<std::string_view> lines{line};
    const std::vector<std::size_t> numbers{lineNumber};
    const bool carried = state_.continued || state_.rows;
    Lexer lex(lines, numbers, carried ? &state_.lexer : nullptr, true);
    bool start = !carried || state_.statementStart;
    bool afterDot = false;  // a name after '.' is a field's
    for (;;) {
        if (start && lex.atCommand()) {
            lex.commandWords();
            start = false;
            firstToken = false;
            continue;
        }
        const Token& t = lex.current();
        if (t.kind == Tok::End) break;
        const bool word = t.kind == Tok::Name && !afterDot && !lex.nested();
        if (word && firstToken && t.name == "function") function_ = true;
        if (word && start && opensBlock(t.name)) {
            // In a file of functions without end, the next function ends
            // the one before instead of opening inside it.
            if (!(t.name == "function" && function_ && state_.depth == 1)) ++state_.depth;
            start = t.name == "try";
        } else if (word && (t.name == "end" || isForeignEnd(t.name))) {
            if (state_.depth > 0) --state_.depth;
            start = false;
        } else if (word) {
            start = startsBody(t.name);
        } else {
            start = (t.kind == Tok::Comma || t.kind == Tok::Semicolon) && !lex.nested();
        }
        afterDot = t.kind == Tok::Dot;
        firstToken = false;
        lex.advance();
    }
    state_.continued = lex.continues();
    // A '[' or '{' open at the line's end: its rows go on below, unless
    // the line is refused anyway (an unclosed text most likely opened it).
    state_.rows = !state_.continued && lex.inBrackets() && !lex.faulted();
    if (state_.continued || state_.rows) {
        state_.lexer = lex.state();
        state_.statementStart = start;
    }
    if (state_.continued || state_.rows || state_.depth > 0) return Verdict::More;
    complete_ = true;
    return Verdict::Complete;
}

}  // namespace hxshell
