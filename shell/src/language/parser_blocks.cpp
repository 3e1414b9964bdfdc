// Blocks (if, for, while, switch, try) and the functions of a file. Each
// block's body is read by Parser::body up to the word that divides or ends
// it; a word the block cannot take is refused by refuseMisplaced, which
// names the block left open.
#include <utility>

#include "language/parser_internal.h"

namespace hxshell {

namespace {

// Reads if, for, while, switch and try blocks, and function definitions, from the shared lexer
// into Statement, Clause and Function records. A block's method starts with the lexer on the
// block's word, opens a Block guard, reads the header, then alternates between body() and the word
// that stopped it. Only once the closing `end` is found does it push the finished statement, whose
// index it returns. Conditions, values and bodies are held as indexes into the one tree, never as
// nested objects. Functions follow the same pattern but go to tree_.functions, and need no `end`.
std::string onLine(Pos at) { return "line " + std::to_string(at.line); }

}  // namespace

// After a block's word: its condition or value, then ',', ';' or the line's end.
std::uint32_t Parser::header(const char* word, const char* what) {
    // The separator test comes before expression(), so a bare `if` is refused as lacking a
    // condition, in words that name the block.
    lex_.advance();
    if (atSeparator()) refuseExpected(std::string("a ") + what + " after `" + word + "`");
    const std::uint32_t e = expression();
    endHeader(word, what);
    return e;
}

// Takes one separator at most and leaves the end of the text unread, so the caller still sees it.
// The separator is required: `while k < 3 k = k + 1` is refused at the second k.
void Parser::endHeader(const char* word, const char* what) {
    if (!atSeparator())
        refuse(cur().pos, std::string("expected ',' or a new line after the ") + word + " " + what + ", found " +
                              describe(cur()));
    if (cur().kind != Tok::End) lex_.advance();
}

// At an arm's word in an if or a switch: elseif or case with its condition
// or value, or the last arm (else, otherwise), which no arm may follow.
void Parser::arm(Statement& s, const char* block, const char* last, const char* what, Pos* lastAt) {
    // A copy, because header() moves the lexer on before it uses the word in its messages.
    const std::string word(cur().name);
    if (lastAt->line != 0)
        refuse(cur().pos, "`" + word + "` after the " + last + " (" + onLine(*lastAt) + ") of the " + block +
                              " block opened on " + onLine(s.pos));
    Clause c;
    c.pos = cur().pos;
    if (word == last) {
        *lastAt = c.pos;
        // The last arm takes no expression and needs no separator after its word, so `else x = 1`
        // goes straight on to its body.
        lex_.advance();
    } else {
        c.expr = header(word.c_str(), what);
    }
    c.body = body();
    s.clauses.push_back(std::move(c));
}

// Clauses keep source order, the first being the if itself: `if a, x, elseif b, y, else, z, end`
// gives three, the third without a condition.
std::uint32_t Parser::ifBlock() {
    Statement s;
    s.kind = Statement::Kind::If;
    s.pos = cur().pos;
    // Opened before the header and body are read, so that blocks inside count this one; its
    // destructor closes it on every way out. With 32 already open, the next is refused.
    Block block(*this, "if", s.pos);
    Pos elseAt;
    Clause first;
    first.pos = s.pos;
    first.expr = header("if", "condition");
    first.body = body();
    s.clauses.push_back(std::move(first));
    for (;;) {
        if (isName(cur(), "elseif") || isName(cur(), "else")) {
            arm(s, "if", "else", "condition", &elseAt);
        } else if (isName(cur(), "end")) {
            afterEnd("if");
            return push(std::move(s));
        } else {
            refuseMisplaced("if", s.pos);
        }
    }
}

std::uint32_t Parser::forBlock() {
    Statement s;
    s.kind = Statement::Kind::For;
    s.pos = cur().pos;
    Block block(*this, "for", s.pos);
    lex_.advance();
    const bool parenthesized = cur().kind == Tok::LParen;  // for (k = 1:n)
    if (parenthesized) lex_.advance();
    // Keywords arrive as Name tokens too, so the kind alone would let `for end = 1:3` through.
    if (cur().kind != Tok::Name || isKeyword(cur().name)) refuseExpected("a loop variable after `for`");
    s.name = std::string(cur().name);
    lex_.advance();
    expect(Tok::Assign, "'=' after the loop variable");
    s.expr = expression();
    if (parenthesized) expect(Tok::RParen, "')'");
    endHeader("for", "range");
    return loop(std::move(s), "for");
}

// A for's or while's body, where break and continue belong, to its end.
std::uint32_t Parser::loop(Statement s, const char* word) {
    // The range or condition stays in s.expr; the single clause carries just the body.
    Clause c;
    c.pos = s.pos;
    // A count rather than a flag: after an inner loop ends it drops from 2 to 1, so the statements
    // that follow still count as inside the outer loop.
    ++loops_;
    c.body = body();
    --loops_;
    s.clauses.push_back(std::move(c));
    // body() also stops at words such as else or case, and at the end of the text; none of these
    // closes a loop.
    if (!isName(cur(), "end")) refuseMisplaced(word, s.pos);
    afterEnd(word);
    return push(std::move(s));
}

std::uint32_t Parser::whileBlock() {
    Statement s;
    s.kind = Statement::Kind::While;
    s.pos = cur().pos;
    Block block(*this, "while", s.pos);
    s.expr = header("while", "condition");
    return loop(std::move(s), "while");
}

std::uint32_t Parser::switchBlock() {
    Statement s;
    s.kind = Statement::Kind::Switch;
    s.pos = cur().pos;
    Block block(*this, "switch", s.pos);
    // header() takes a single separator and no body() runs before the first arm, so the loop below
    // skips further blank lines and semicolons. It stops at the end of the text, which is left for
    // the refusals.
    s.expr = header("switch", "value");
    while (atSeparator() && cur().kind != Tok::End) lex_.advance();
    Pos otherwiseAt;
    for (;;) {
        if (isName(cur(), "case") || isName(cur(), "otherwise")) {
            arm(s, "switch", "otherwise", "value", &otherwiseAt);
        } else if (isName(cur(), "end")) {
            afterEnd("switch");
            return push(std::move(s));
        } else if (s.clauses.empty() && cur().kind != Tok::End && !(cur().kind == Tok::Name && endsBody(cur().name))) {
            // Reached by a statement placed before the first arm, as in `switch x, y = 1, case 1`.
            // Once an arm exists, its body() has read such statements.
            refuse(cur().pos, "expected `case`, `otherwise` or `end` in the switch block opened on " + onLine(s.pos) +
                                  ", found " + describe(cur()));
        } else {
            refuseMisplaced("switch", s.pos);
        }
    }
}

// The statement gets two clauses whether or not a catch is written: the tried body, then the
// caught one. Without a catch the second has an empty body and the try's own position.
std::uint32_t Parser::tryBlock() {
    Statement s;
    s.kind = Statement::Kind::Try;
    s.pos = cur().pos;
    Block block(*this, "try", s.pos);
    lex_.advance();
    Clause tried;
    tried.pos = s.pos;
    tried.body = body();
    s.clauses.push_back(std::move(tried));
    Clause caught;
    caught.pos = s.pos;
    if (isName(cur(), "catch")) {
        caught.pos = cur().pos;
        lex_.advance();
        // catch NAME: a name on catch's own line, and no statement
        // begun with it (catch disp(x) runs disp).
        if (cur().kind == Tok::Name && cur().pos.line == caught.pos.line && !isKeyword(cur().name)) {
            // What follows the name decides. In `catch err` alone on its line, or `catch err
            // disp(1)`, err is the name; in `catch x = 1` the '=' makes x the start of the body's
            // first statement.
            const Tok after = lex_.lookahead().kind;
            if (after == Tok::Comma || after == Tok::Semicolon || after == Tok::Newline || after == Tok::End ||
                after == Tok::Name) {
                s.name = std::string(cur().name);
                lex_.advance();
            }
        }
        caught.body = body();
        if (isName(cur(), "catch"))
            refuse(cur().pos, "a second `catch` in the try block opened on " + onLine(s.pos));
    }
    s.clauses.push_back(std::move(caught));
    if (!isName(cur(), "end")) refuseMisplaced("try", s.pos);
    afterEnd("try");
    return push(std::move(s));
}

// Accepts a bracketed output list, a single bare output, or none: `function [a, b] = f(x, ~)`
// gives outputs a and b, name f, and inputs x and ~.
Function Parser::functionHeader() {
    Function f;
    f.pos = cur().pos;
    lex_.advance();
    auto name = [&](const char* what) {
        if (cur().kind != Tok::Name || isKeyword(cur().name)) refuseExpected(what);
        std::string n(cur().name);
        lex_.advance();
        return n;
    };
    // Names up to close, split by ',' (or a blank between them, in [ ]).
    auto names = [&](Tok close, const char* what, const char* wanted, std::vector<std::string>* into) {
        lex_.advance();
        while (cur().kind != close) {
            if (cur().kind == Tok::Not && close == Tok::RParen) {
                // Kept as an entry so later inputs hold their position: in (x, ~, y), y stays
                // third. Among outputs, '~' falls to name(), which refuses it.
                into->push_back("~");  // an input not used
                lex_.advance();
            } else {
                into->push_back(name(what));
            }
            if (cur().kind == Tok::Comma)
                lex_.advance();
            else if (cur().kind != close)
                refuseExpected(wanted);
        }
        lex_.advance();
    };
    if (cur().kind == Tok::LBracket) {
        names(Tok::RBracket, "an output's name", "',' or ']'", &f.outputs);
        expect(Tok::Assign, "'=' after the outputs");
        f.name = name("the function's name");
    } else {
        f.name = name("the function's name");
        // Only the '=' tells that the name just read was an output: for `function r = f(x)`, r
        // moves to the outputs and f is read in its place.
        if (cur().kind == Tok::Assign) {
            lex_.advance();
            f.outputs.push_back(std::move(f.name));
            f.name = name("the function's name");
        }
    }
    if (cur().kind == Tok::LParen) names(Tok::RParen, "an input's name", "',' or ')'", &f.inputs);
    // Each list is checked up to but not including its last entry. Writing k + 1 < size() keeps an
    // empty list from wrapping below zero. The inputs (varargin, x) are refused at k = 0.
    for (const auto& [list, last] : {std::pair{&f.inputs, "varargin"}, std::pair{&f.outputs, "varargout"}})
        for (std::size_t k = 0; k + 1 < list->size(); ++k)
            if ((*list)[k] == last) refuse(f.pos, std::string(last) + " must come last in function " + f.name + "'s header");
    endHeader("function", "header");
    return f;
}

// The definitions that close a group: all closed by end, or all by the
// next function or the end of the text. Nested functions are not read.
void Parser::functions() {
    while (isName(cur(), "function")) {
        Function f = functionHeader();
        // A `function` word stops the body, which is how a definition without `end` is closed by
        // the next one.
        f.body = body();
        const Pos endAt = cur().pos;
        if (isName(cur(), "end")) {
            f.ended = true;
            lex_.advance();
        } else if (cur().kind != Tok::End && !isName(cur(), "function")) {
            // No block is open at this level, hence the null word and empty position.
            refuseMisplaced(nullptr, Pos{});
        }
        // Comparing with the first function is enough to keep the whole file in one style. An
        // inner function closed by `end` inside an outer one shows up here as well, since the
        // outer was already stored without one.
        if (!tree_.functions.empty()) {
            const Function& first = tree_.functions.front();
            const std::string both = ": a file's functions all end with `end` or none does";
            if (f.ended && !first.ended)
                refuse(endAt, "function " + f.name + " ends with `end` but function " + first.name + " (" +
                                  onLine(first.pos) + ") does not" + both + ", and functions cannot be nested");
            if (!f.ended && first.ended)
                refuse(f.pos, "function " + f.name + " has no `end` but function " + first.name + " (" +
                                  onLine(first.pos) + ") has one" + both);
        }
        // Saved first, because f is moved from on the next line.
        const bool ended = f.ended;
        tree_.functions.push_back(std::move(f));
        // Without `end` the lexer already stands on `function` or the end of the text, so the
        // loop's own test decides.
        if (!ended) continue;
        while (atSeparator() && cur().kind != Tok::End) lex_.advance();
        if (cur().kind == Tok::End || isName(cur(), "function")) continue;
        if (cur().kind == Tok::Name && endsBody(cur().name)) refuseMisplaced(nullptr, Pos{});
        refuse(cur().pos, "only functions may follow a function's definition: statements stand before them");
    }
}

}  // namespace hxshell
