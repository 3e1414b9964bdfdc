// The values expressions are made of: numbers, texts, names and 'end',
// parentheses, [ ] and { } with their rows, and subscripts x(...), x{...}.
#include <utility>

#include "language/parser_internal.h"

namespace hxshell {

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
                if (subscripts_ == 0) refuse(at, "`end` stands for the last index only inside x(...) or x{...}");
                lex_.advance();
                return leaf(NodeKind::End, at, 0);
            }
            const std::uint32_t name = addText(std::string(t.name));
            lex_.advance();
            return leaf(NodeKind::Name, at, name);
        }
        case Tok::LParen: {
            lex_.advance();
            const std::uint32_t inner = expression();
            if (cur().kind == Tok::End) refuse(at, "unclosed '('");
            expect(Tok::RParen, "')'");
            return add(NodeKind::Paren, at, Op::None, {inner});
        }
        case Tok::LBracket: return brackets(']');
        case Tok::LBrace: return brackets('}');
        default: refuseExpected("a value");
    }
}

std::uint32_t Parser::subscripts(std::uint32_t target, NodeKind kind) {
    const Pos open = cur().pos;
    const Tok close = kind == NodeKind::Index ? Tok::RParen : Tok::RBrace;
    const char* closeText = kind == NodeKind::Index ? "')'" : "'}'";
    lex_.advance();
    std::vector<std::uint32_t> kids{target};
    ++subscripts_;
    if (cur().kind != close) {
        for (;;) {
            const Tok after = lex_.lookahead().kind;
            if (cur().kind == Tok::Colon && (after == Tok::Comma || after == close)) {
                kids.push_back(leaf(NodeKind::Colon, cur().pos, 0));
                lex_.advance();
            } else {
                kids.push_back(expression());
            }
            if (cur().kind == Tok::Comma) {
                lex_.advance();
                continue;
            }
            if (cur().kind == close) break;
            if (cur().kind == Tok::End) refuse(open, std::string("unclosed '") + (close == Tok::RParen ? '(' : '{') + "'");
            refuseExpected(std::string("',' or ") + closeText);
        }
    }
    --subscripts_;
    lex_.advance();
    return add(kind, tree_.nodes[target].pos, Op::None, kids);
}

// At '[' or '{': rows split by ';', elements by ',' (or a blank).
std::uint32_t Parser::brackets(char close) {
    const Pos open = cur().pos;
    const bool cell = close == '}';
    const Tok closeTok = cell ? Tok::RBrace : Tok::RBracket;
    lex_.advance();
    std::vector<std::uint32_t> rows;
    std::size_t elements = 0;
    if (cur().kind != closeTok) {
        std::vector<std::uint32_t> row;
        Pos rowPos = cur().pos;
        for (;;) {
            if (cur().kind == Tok::Comma || cur().kind == Tok::Semicolon || cur().kind == closeTok)
                refuse(cur().pos, "expected a value before " + describe(cur()));
            if (cur().kind == Tok::End) refuse(open, std::string("unclosed '") + (cell ? '{' : '[') + "'");
            const std::uint32_t e = expression();
            row.push_back(e);
            // Count as they are read: a cell holds one element per entry,
            // a matrix at least one per number.
            if (cell || tree_.nodes[e].kind == NodeKind::Number) ++elements;
            if (elements > maxElements_)
                refuse(open, std::string(cell ? "the cell array" : "the matrix") + " would hold " +
                                 std::to_string(elements) + " or more elements, more than --max-elements (" +
                                 std::to_string(maxElements_) + ")");
            const Tok t = cur().kind;
            if (t == Tok::Comma) {
                lex_.advance();
                continue;
            }
            if (t == Tok::Semicolon || t == closeTok) {
                rows.push_back(add(NodeKind::Row, rowPos, Op::None, row));
                row.clear();
                lex_.advance();
                if (t == closeTok) break;
                rowPos = cur().pos;
                continue;
            }
            if (t == Tok::End) refuse(open, std::string("unclosed '") + (cell ? '{' : '[') + "'");
            refuseExpected(std::string("',', ';' or '") + close + "'");
        }
    } else {
        lex_.advance();
    }
    return add(cell ? NodeKind::Cell : NodeKind::Matrix, open, Op::None, rows);
}

}  // namespace hxshell
