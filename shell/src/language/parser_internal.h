// The parser's class, shared by the files that implement it: parser.cpp
// reads expressions, parser_statements.cpp statements, parser_blocks.cpp
// blocks and functions, parser_primary.cpp the values expressions are made
// of (numbers, names, brackets, subscripts, fields and handles).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "language/lexer.h"
#include "language/parser.h"

namespace hxshell {

// The words another language closes its blocks with (endif, endfor...).
bool isForeignEnd(std::string_view name);
// A word that ends a block's body: end, else, elseif, case, otherwise,
// catch, function, or a foreign end.
bool endsBody(std::string_view name);
// How a refusal words a construct of the host's that hxhost does not run
// ("variables are" for global x), when word followed by next starts one.
const char* unsupportedConstruct(std::string_view word, Tok next);
bool isUnsupportedWord(std::string_view word);

class Parser {
public:
    Parser(const std::vector<std::string_view>& lines, const std::vector<std::size_t>& numbers, std::size_t maxElements)
        : lines_(lines), numbers_(numbers), lex_(lines, numbers), maxElements_(maxElements) {}

    Tree run();

private:
    struct OpenBlock {
        const char* word;  // if, for, while, switch, try
        Pos pos;
    };

    const std::vector<std::string_view>& lines_;
    const std::vector<std::size_t>& numbers_;
    Lexer lex_;
    std::size_t maxElements_;
    Tree tree_;
    std::size_t level_ = 0;
    std::size_t subscripts_ = 0;    // open x(...) and x{...}, where 'end' means something
    std::size_t loops_ = 0;         // for and while around the statement, in its function
    std::vector<OpenBlock> blocks_;  // around the statement, innermost last
    bool tildeAllowed_ = false;     // the brackets about to be read may hold ~
    Pos tildeAt_;                   // the first ~ read there (line 0: none)

    const Token& cur() const { return lex_.current(); }
    bool isName(const Token& t, const char* name) const { return t.kind == Tok::Name && t.name == name; }
    bool atLineEnd() const { return cur().kind == Tok::End || cur().kind == Tok::Newline; }
    bool atSeparator() const { return atLineEnd() || cur().kind == Tok::Comma || cur().kind == Tok::Semicolon; }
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
    // A block open for the lifetime of its reading; blocks within blocks
    // are bounded here.
    struct Block {
        Parser& p;
        Block(Parser& parser, const char* word, Pos at) : p(parser) {
            if (p.blocks_.size() >= kMaxBlockDepth)
                refuse(at, "blocks nested deeper than " + std::to_string(kMaxBlockDepth) + " levels");
            p.blocks_.push_back(OpenBlock{word, at});
        }
        ~Block() { p.blocks_.pop_back(); }
        Block(const Block&) = delete;
        Block& operator=(const Block&) = delete;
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
    std::uint32_t push(Statement s) {
        tree_.statements.push_back(std::move(s));
        return static_cast<std::uint32_t>(tree_.statements.size() - 1);
    }

    // Statements (parser_statements.cpp).
    std::vector<std::uint32_t> body();
    std::uint32_t statement();
    std::uint32_t simpleStatement();
    std::uint32_t command();
    std::uint32_t persistent();
    void assignment(Statement& s, std::uint32_t left);
    void terminate(Statement& s);
    void afterEnd(const char* block);
    [[noreturn]] void refuseMisplaced(const char* block, Pos opened);

    // Blocks and functions (parser_blocks.cpp).
    std::uint32_t ifBlock();
    std::uint32_t forBlock();
    std::uint32_t whileBlock();
    std::uint32_t loop(Statement s, const char* word);
    void arm(Statement& s, const char* block, const char* last, const char* what, Pos* lastAt);
    std::uint32_t switchBlock();
    std::uint32_t tryBlock();
    std::uint32_t header(const char* word, const char* what);
    void endHeader(const char* word, const char* what);
    void functions();
    Function functionHeader();

    // Expressions (parser.cpp, parser_primary.cpp).
    std::uint32_t expression() { return subexpression(0); }
    std::uint32_t subexpression(std::uint8_t limit);
    std::uint32_t postfix();
    std::uint32_t primary();
    std::uint32_t handle();
    std::uint32_t field(std::uint32_t target);
    std::uint32_t subscripts(std::uint32_t target, NodeKind kind);
    std::uint32_t brackets(char close);
};

}  // namespace hxshell
