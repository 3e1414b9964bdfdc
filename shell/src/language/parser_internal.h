// The parser's class, shared by the files that implement it: parser.cpp
// reads statements and expressions, parser_primary.cpp the values they are
// made of (numbers, names, brackets and subscripts).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "language/lexer.h"
#include "language/parser.h"

namespace hxshell {

class Parser {
public:
    Parser(const std::vector<std::string_view>& lines, const std::vector<std::size_t>& numbers, std::size_t maxElements)
        : lines_(lines), numbers_(numbers), lex_(lines, numbers), maxElements_(maxElements) {}

    Tree run();

private:
    const std::vector<std::string_view>& lines_;
    const std::vector<std::size_t>& numbers_;
    Lexer lex_;
    std::size_t maxElements_;
    Tree tree_;
    std::size_t level_ = 0;
    std::size_t subscripts_ = 0;  // open x(...) and x{...}, where 'end' means something

    const Token& cur() const { return lex_.current(); }
    bool isName(const Token& t, const char* name) const { return t.kind == Tok::Name && t.name == name; }
    std::string describe(const Token& t) const;
    std::string_view lineAt(std::uint32_t number) const;  // the line of that number
    [[noreturn]] void refuseExpected(const std::string& wanted) {
        refuse(cur().pos, "expected " + wanted + ", found " + describe(cur()));
    }
    void expect(Tok kind, const std::string& wanted) {
        if (cur().kind != kind) refuseExpected(wanted);
        lex_.advance();
    }

    // One level of nesting for the lifetime of a construct: the one place
    // where the parser's recursion is bounded.
    struct Level {
        Parser& p;
        Level(Parser& parser, Pos at) : p(parser) {
            if (++p.level_ > kMaxNesting) refuse(at, "nesting deeper than " + std::to_string(kMaxNesting) + " levels");
        }
        ~Level() { --p.level_; }
        Level(const Level&) = delete;
        Level& operator=(const Level&) = delete;
    };

    // A node over kids; refused when the tree would grow deeper than kMaxDepth.
    std::uint32_t add(NodeKind kind, Pos pos, Op op, const std::vector<std::uint32_t>& kids);
    std::uint32_t leaf(NodeKind kind, Pos pos, std::uint32_t payload) {
        Node n;
        n.kind = kind;
        n.pos = pos;
        n.first = payload;
        tree_.nodes.push_back(n);
        return static_cast<std::uint32_t>(tree_.nodes.size() - 1);
    }
    std::uint32_t addText(std::string s) {
        tree_.texts.push_back(std::move(s));
        return static_cast<std::uint32_t>(tree_.texts.size() - 1);
    }

    void statement();
    std::uint32_t expression() { return subexpression(0); }
    std::uint32_t subexpression(std::uint8_t limit);
    std::uint32_t postfix();
    std::uint32_t primary();
    std::uint32_t subscripts(std::uint32_t target, NodeKind kind);
    std::uint32_t brackets(char close);
};

}  // namespace hxshell
