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

void Lexer::record(const Token& t) {
    if (t.kind == Tok::Semicolon && t.end.column == t.pos.column) {  // a line break ending a row
        record_ += ';';
        recordedEnd_ = t.end;
        return;
    }
    if (t.kind == Tok::End || t.kind == Tok::Newline || t.end.column == t.pos.column) return;
    const auto at = std::lower_bound(numbers_.begin(), numbers_.end(), std::size_t{t.pos.line});
    const std::string_view line = lines_[static_cast<std::size_t>(at - numbers_.begin())];
    // On one line the blanks between tokens are kept as written; a "..."
    // and what follows it on its line become one blank.
    std::size_t from = t.pos.column - 1;
    if (!record_.empty() && t.pos.line == recordedEnd_.line)
        from = recordedEnd_.column - 1;
    else if (!record_.empty())
        record_ += ' ';
    record_.append(line.substr(from, t.end.column - 1 - from));
    recordedEnd_ = t.end;
}

}  // namespace hxshell
