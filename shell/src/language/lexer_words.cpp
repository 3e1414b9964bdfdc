// What the parser asks of the lexer beyond tokens: a command's words, and
// the text of a stretch of tokens as written (an anonymous function's
// source).
#include <algorithm>

#include "language/lexer.h"

namespace hxshell {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

bool Lexer::atCommand() const {
    if (hasAhead_ || current_.kind != Tok::Name || !isCommandName(current_.name) || atLineEnd()) return false;
    const std::string_view s = lines_[line_];
    std::size_t i = at_;
    if (!isBlank(s[i])) return false;
    while (i < s.size() && isBlank(s[i])) ++i;
    return i < s.size() && isLetter(s[i]);
}

std::vector<Token> Lexer::commandWords() {
    std::vector<Token> words;
    const std::string_view s = lines_[line_];
    auto endsWord = [](char c) { return isBlank(c) || c == ',' || c == ';' || c == '%'; };
    for (;;) {
        while (at_ < s.size() && isBlank(s[at_])) ++at_;
        if (at_ >= s.size() || endsWord(s[at_])) break;
        Token w;
        w.pos = here();
        if (s[at_] == '\'' || s[at_] == '"') {
            readText(&w);
        } else {
            const std::size_t start = at_;
            while (at_ < s.size() && !endsWord(s[at_])) ++at_;
            w.kind = Tok::Text;
            w.text = std::string(s.substr(start, at_ - start));
        }
        w.end = here();
        words.push_back(std::move(w));
    }
    valueBefore_ = false;
    blankBefore_ = false;
    current_ = scan();
    return words;
}

std::size_t Lexer::startRecording() {
    ++recording_;
    return record_.size();
}

std::string Lexer::recorded(std::size_t mark) {
    std::string text = record_.substr(mark);
    text.erase(0, std::min(text.size(), text.find_first_not_of(" \t")));
    if (--recording_ == 0) record_.clear();
    return text;
}

// The text is the host's canonical form, as func2str gives it: the tokens
// with no blanks between them, "@(x)x+1"; inside brackets a blank or a
// line break that parts two elements or rows is written ',' or ';'
// ("[1,-2]"), so the text reads back as the same expression.
void Lexer::record(const Token& t) {
    if (t.end.column == t.pos.column && (t.kind == Tok::Semicolon || t.kind == Tok::Comma)) {
        record_ += t.kind == Tok::Semicolon ? ';' : ',';
        return;
    }
    if (t.kind == Tok::End || t.kind == Tok::Newline || t.end.column == t.pos.column) return;
    const auto at = std::lower_bound(numbers_.begin(), numbers_.end(), std::size_t{t.pos.line});
    const std::string_view line = lines_[static_cast<std::size_t>(at - numbers_.begin())];
    record_.append(line.substr(t.pos.column - 1, t.end.column - t.pos.column));
}

}  // namespace hxshell
