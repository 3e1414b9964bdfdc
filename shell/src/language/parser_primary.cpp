// The values expressions are made of: numbers, texts, names and 'end',
// parentheses, [ ] and { } with their rows, subscripts x(...), x{...},
// fields s.f, s.(name), and handles @name, @(x) expr.
#include <utility>

#include "language/parser_internal.h"

namespace hxshell {

// Each case copies what it needs into the tree before it advances: `t` refers to the lexer's
// current token, which the advance replaces. On return the current token is the first one after
// the value.
std::uint32_t Parser::primary() {
    const Token& t = cur();
    const Pos at = t.pos;
    switch (t.kind) {
        case Tok::Number: {
            const std::uint32_t number = tree_.addNumber(t.number);
            lex_.advance();
            return leaf(NodeKind::Number, at, number);
        }
        case Tok::Text: {
            const std::uint32_t text = addText(t.text);
            lex_.advance();
            return leaf(NodeKind::Text, at, text);
        }
        case Tok::Name: {
            if (t.name == "end") {
                // The count stays raised inside nested brackets and parentheses, so `x([1, end])`
                // is accepted while a bare `[1, end]` is refused here.
                if (subscripts_ == 0) refuse(at, "`end` stands for the last index only inside x(...) or x{...}");
                lex_.advance();
                return leaf(NodeKind::End, at, 0);
            }
            if (isKeyword(t.name) || isForeignEnd(t.name))
                refuse(at, "`" + std::string(t.name) + "` is a word of the language's blocks, not a value");
            const std::uint32_t name = addText(std::string(t.name));
            lex_.advance();
            return leaf(NodeKind::Name, at, name);
        }
        case Tok::LParen: {
            lex_.advance();
            const std::uint32_t inner = expression();
            // Tested before expect() so that the refusal points at the '(' left open rather than
            // at the end of the line.
            if (atLineEnd()) refuse(at, "unclosed '('");
            expect(Tok::RParen, "')'");
            // The parentheses keep a node of their own, and assignable() does not look through it:
            // `(x) = 1` is refused although `x = 1` is not.
            return add(NodeKind::Paren, at, Op::None, {inner});
        }
        case Tok::LBracket: return brackets(']');
        case Tok::LBrace: return brackets('}');
        case Tok::At: return handle();
        default: refuseExpected("a value");
    }
}

std::uint32_t Parser::subscripts(std::uint32_t target, NodeKind kind) {
    const Pos open = cur().pos;
    const Tok close = kind == NodeKind::Index ? Tok::RParen : Tok::RBrace;
    const char* closeText = kind == NodeKind::Index ? "')'" : "'}'";
    lex_.advance();
    std::vector<std::uint32_t> kids{target};
    // Raised only now, after the target has been read, so an `end` within the arguments is
    // accepted. The target stays the first kid, which assignable() follows down to the variable's
    // name.
    ++subscripts_;
    if (cur().kind != close) {
        for (;;) {
            const Tok after = lex_.lookahead().kind;
            // A colon is a whole-dimension subscript only when it stands alone: in `x(:, 1)` the
            // token after it is a comma, in `x(:)` the close.
            if (cur().kind == Tok::Colon && (after == Tok::Comma || after == close)) {
                kids.push_back(leaf(NodeKind::Colon, cur().pos, 0));
                lex_.advance();
            } else {
                kids.push_back(expression());
            }
            if (cur().kind == Tok::Comma) {
                // The loop goes on without testing for the close, so a comma must be followed by
                // another argument; brackets() is laxer about a trailing one.
                lex_.advance();
                continue;
            }
            if (cur().kind == close) break;
            if (atLineEnd()) refuse(open, std::string("unclosed '") + (close == Tok::RParen ? '(' : '{') + "'");
            refuseExpected(std::string("',' or ") + closeText);
        }
    }
    --subscripts_;
    lex_.advance();
    // With empty parentheses, as in `f()`, the target is the only kid. The node takes the target's
    // position, not that of the bracket.
    return add(kind, tree_.nodes[target].pos, Op::None, kids);
}

// At '.' after a part: s.name or s.(expr). The node stands where the name
// or the '(' does, so that a refusal about the field points at it.
std::uint32_t Parser::field(std::uint32_t target) {
    lex_.advance();
    const Pos at = cur().pos;
    if (cur().kind == Tok::Name) {
        // No keyword test here, so `s.end` reads as a field. The name is kept as a Text leaf, not
        // a Name, since it is a label and not a variable to look up.
        const std::uint32_t name = leaf(NodeKind::Text, at, addText(std::string(cur().name)));
        lex_.advance();
        return add(NodeKind::Field, at, Op::None, {target, name});
    }
    if (cur().kind != Tok::LParen) refuseExpected("a field's name after '.'");
    lex_.advance();
    const std::uint32_t inner = expression();
    if (atLineEnd()) refuse(at, "unclosed '('");
    expect(Tok::RParen, "')'");
    return add(NodeKind::DynField, at, Op::None, {target, inner});
}

// At '@': a handle @name, or an anonymous function @(a, b) body whose
// source, as written, the Lambda node keeps.
std::uint32_t Parser::handle() {
    const Pos at = cur().pos;
    // Started while '@' is still current: the advance below hands it on, so the recorded source
    // begins with it.
    const std::size_t mark = lex_.startRecording();
    lex_.advance();
    if (cur().kind == Tok::Name && !isKeyword(cur().name)) {
        // The text is dropped, but the call is still needed to close the mark; otherwise the
        // recording count would never return to zero and the record would not be cleared.
        lex_.recorded(mark);
        const std::uint32_t name = addText(std::string(cur().name));
        lex_.advance();
        return leaf(NodeKind::Handle, at, name);
    }
    if (cur().kind != Tok::LParen) refuseExpected("a function's name or '(' after '@'");
    lex_.advance();
    std::vector<std::uint32_t> parameters;
    while (cur().kind != Tok::RParen) {
        if (cur().kind != Tok::Name || isKeyword(cur().name)) refuseExpected("a parameter's name");
        parameters.push_back(leaf(NodeKind::Name, cur().pos, addText(std::string(cur().name))));
        lex_.advance();
        if (cur().kind == Tok::Comma)
            lex_.advance();
        else if (cur().kind != Tok::RParen)
            refuseExpected("',' or ')'");
    }
    lex_.advance();
    // The body stands alone: an 'end' in it belongs to its own subscripts.
    const std::size_t subscripts = subscripts_;
    subscripts_ = 0;
    const std::uint32_t body = expression();
    // Restored so that an `end` after the function still belongs to the outer subscript, as in
    // `x(f(@(k) k), end)`.
    subscripts_ = subscripts;
    // Taken once the body is read, when the current token is the one after it and so stays out of
    // the text. Kids are the source, the parameters, then the body: `@(a, b) a+b` gives four, the
    // source `@(a,b)a+b` first and the body last.
    std::vector<std::uint32_t> kids{leaf(NodeKind::Text, at, addText(lex_.recorded(mark)))};
    kids.insert(kids.end(), parameters.begin(), parameters.end());
    kids.push_back(body);
    return add(NodeKind::Lambda, at, Op::None, kids);
}

// At '[' or '{': rows split by ';', elements by ',' (or a blank).
std::uint32_t Parser::brackets(char close) {
    const Pos open = cur().pos;
    const bool cell = close == '}';
    const Tok closeTok = cell ? Tok::RBrace : Tok::RBracket;
    const bool outputs = tildeAllowed_;  // [a, ~] = f(x): only these brackets, not those inside
    tildeAllowed_ = false;
    lex_.advance();
    std::vector<std::uint32_t> rows;
    std::size_t elements = 0;
    if (cur().kind != closeTok) {
        std::vector<std::uint32_t> row;
        Pos rowPos = cur().pos;
        for (;;) {
            if (cur().kind == Tok::Comma || cur().kind == Tok::Semicolon || cur().kind == closeTok)
                refuse(cur().pos, "expected a value before " + describe(cur()));
            if (atLineEnd()) refuse(open, std::string("unclosed '") + (cell ? '{' : '[') + "'");
            // Looks ahead only at a `~` in an output list. In `[a, ~]` the close follows, so it is
            // a placeholder; in `[~a]` a name follows and it is read as an operator. Tok::End
            // matches neither test below.
            const Tok after = outputs && cur().kind == Tok::Not ? lex_.lookahead().kind : Tok::End;
            std::uint32_t e;
            if (after == Tok::Comma || after == closeTok) {
                // Whether this is an assignment is not known yet. simpleStatement() refuses at
                // this position if no '=' follows the brackets.
                if (tildeAt_.line == 0) tildeAt_ = cur().pos;
                e = leaf(NodeKind::Tilde, cur().pos, 0);
                lex_.advance();
            } else {
                e = expression();
            }
            row.push_back(e);
            // Count as they are read: a cell holds one element per entry,
            // a matrix at least one per number.
            if (cell || tree_.nodes[e].kind == NodeKind::Number) ++elements;
            // Exactly the limit passes: with a limit of 4 the fifth counted element is refused.
            // Nested brackets keep their own count, so `{[1, 2, 3]}` counts 1 for the cell and 3
            // for the matrix.
            if (elements > maxElements_)
                refuse(open, std::string(cell ? "the cell array" : "the matrix") + " would hold " +
                                 std::to_string(elements) + " or more elements, more than --max-elements (" +
                                 std::to_string(maxElements_) + ")");
            const Tok t = cur().kind;
            if (t == Tok::Comma) {
                lex_.advance();
                // A separator may stand before a row's end: [1, 2,] and [1, 2,; 3, 4].
                if (cur().kind != Tok::Semicolon && cur().kind != closeTok) continue;
            }
            // Reads the current token again instead of `t`, because a trailing comma may just have
            // been passed: in `[1, 2,; 3, 4]` `t` is the comma and the current token is the ';'.
            if (cur().kind == Tok::Semicolon || cur().kind == closeTok) {
                const bool closes = cur().kind == closeTok;
                rows.push_back(add(NodeKind::Row, rowPos, Op::None, row));
                row.clear();
                lex_.advance();
                if (closes) break;
                // [1; 2;]: no empty row before the close.
                if (cur().kind == closeTok) {
                    lex_.advance();
                    break;
                }
                rowPos = cur().pos;
                continue;
            }
            if (t == Tok::End || t == Tok::Newline) refuse(open, std::string("unclosed '") + (cell ? '{' : '[') + "'");
            refuseExpected(std::string("',', ';' or '") + close + "'");
        }
    } else {
        // Empty brackets make a node with no rows, which is what assignment() tests for to treat
        // `x(2) = []` as a deletion.
        lex_.advance();
    }
    return add(cell ? NodeKind::Cell : NodeKind::Matrix, open, Op::None, rows);
}

}  // namespace hxshell
