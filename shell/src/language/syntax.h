// The syntax tree of one statement group (a line with its continuations, a
// block over several lines, or the functions of a file): flat arrays of
// small nodes, so that a line of a million elements costs a few bytes for
// each, and statements that point into them. Blocks hold their bodies as
// lists of statement indices; Tree::top lists the group's own statements.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "language/lexer.h"

namespace hxshell {

enum class NodeKind : std::uint8_t {
    Number,    // first: index into numbers
    Text,      // first: index into texts
    Name,      // first: index into texts
    Colon,     // a bare ':' subscript
    End,       // 'end' in a subscript
    Matrix,    // [ ]: kids are Rows
    Cell,      // { }: kids are Rows
    Row,       // kids are the elements
    Index,     // x(...): kids are the target, then the subscripts
    CellIndex, // x{...}: the same
    Unary,     // op; one kid
    Binary,    // op; two kids
    Range,     // two kids (a:b) or three (a:s:b)
    Postfix,   // op: a transpose; one kid
    Paren,     // ( ); one kid
    Field,     // x.name: kids are the target, then a Text node with the name;
               // it stands at the name
    DynField,  // x.(expr): kids are the target, then the expression; it stands at the '('
    Handle,    // @name: first: index into texts
    Lambda,    // @(a, b) expr: kids are a Text node with the source as written
               // ("@(a, b) expr", its blanks kept, a "..." line break read as
               // one blank), a Name node per parameter, then the body; the
               // source alone parses back to the same lambda
    Tilde,     // ~ in an output list: an output that is not kept (only as a target)
};

// The operators, as Unary, Binary and Postfix nodes hold them.
enum class Op : std::uint8_t {
    None, Plus, Minus, Times, Divide, LeftDivide, Power, ElTimes, ElDivide, ElLeftDivide, ElPower,
    Eq, Ne, Lt, Le, Gt, Ge, And, Or, AndAnd, OrOr, Not, Transpose, CTranspose,
};

struct Node {
    NodeKind kind = NodeKind::Number;
    Op op = Op::None;
    std::uint16_t depth = 1;  // of the tree under this node, itself included
    Pos pos;
    std::uint32_t first = 0;  // into kids, or a payload index
    std::uint32_t count = 0;  // kids
};

constexpr std::uint32_t kNoNode = static_cast<std::uint32_t>(-1);

// One arm of a block: an if/elseif condition (kNoNode for else), a case's
// value (kNoNode for otherwise), or a loop's or try's body alone.
struct Clause {
    Pos pos;  // of its word (if, elseif, else, case, otherwise, catch; the block's own for a body alone)
    std::uint32_t expr = kNoNode;
    std::vector<std::uint32_t> body;  // statement indices
};

struct Statement {
    enum class Kind {
        Expression,  // expr; shown when not ended by ';'
        Assign,      // targets = expr
        Clear,       // names
        Persistent,  // names: the function's variables kept between its calls
        If,          // clauses: if, elseifs, then else (expr kNoNode)
        For,         // name = expr; clauses[0].body
        While,       // expr; clauses[0].body
        Switch,      // expr; clauses: cases, then otherwise (expr kNoNode)
        Try,         // clauses[0]: the try body, clauses[1]: the catch body (empty when no
                     // catch is written); name: the catch variable or ""
        Break,
        Continue,
        Return,
    };
    Kind kind = Kind::Expression;
    Pos pos;  // where it starts: a block's at its word
    std::uint32_t expr = 0;  // Expression, Assign, For, While, Switch (If: clauses hold the conditions)
    // Assign: one target (a Name, or Index, CellIndex, Field and DynField
    // nodes over a Name: the part assigned into), or several for
    // [a, ~, c] = f(...), each a target or a Tilde.
    std::vector<std::uint32_t> targets;
    std::string name;                // For: the loop variable; Try: the catch variable
    std::vector<std::string> names;  // Clear: none clears all; Persistent: those declared
    bool clearsFunctions = false;    // Clear: clear all, which forgets persistent variables too
    std::vector<Clause> clauses;     // blocks
    bool shown = true;               // not ended by ';'
    // Assign: the one target ends in (...) and the right side is a literal
    // [], as in x(2) = [] or s.f(:, 1) = []: the elements are deleted.
    // (x = [] and c{2} = [] assign an empty array.)
    bool deletes = false;
    // Expression: written as a command (warning off ID, format long): expr
    // is an Index node calling the name with each word as a Text.
    bool command = false;
};

// function [out1, out2] = name(in1, in2) ... end; varargin and varargout
// stand last in their lists when given, and an input written ~ is named
// "~". A group holds either functions closed by end or functions closed by
// the next function or the end of the text, never both.
struct Function {
    std::string name;
    Pos pos;  // of the word function
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
    std::vector<std::uint32_t> body;  // statement indices
    bool ended = false;               // closed by its own end
};

// Whole numbers a double cannot hold are kept as written beside it, so
// that int64(...) and uint64(...) need no double between.
inline bool needsLiteral(const NumberLiteral& n) { return n.exact && n.magnitude > (std::uint64_t{1} << 53); }

struct Tree {
    std::vector<Node> nodes;
    std::vector<std::uint32_t> kids;
    std::vector<double> numbers;  // each number's value
    // The few numbers that need more than their value (imaginary ones and
    // those needsLiteral keeps), by index into numbers, rising.
    std::vector<std::pair<std::uint32_t, NumberLiteral>> literals;
    std::vector<std::string> texts;
    std::vector<Statement> statements;  // every statement, blocks' bodies included
    std::vector<std::uint32_t> top;     // the group's own statements, in order
    std::vector<Function> functions;    // definitions, in the order written

    const Node& node(std::uint32_t i) const { return nodes[i]; }
    std::uint32_t kid(const Node& n, std::size_t k) const { return kids[n.first + k]; }
    const std::string& text(const Node& n) const { return texts[n.first]; }
    double value(const Node& n) const { return numbers[n.first]; }
    // The literal of a Number node, or null when its value says all: a
    // real number a double holds.
    const NumberLiteral* literal(const Node& n) const;
    NumberLiteral* literal(const Node& n) {
        return const_cast<NumberLiteral*>(static_cast<const Tree&>(*this).literal(n));
    }
    bool imaginary(const Node& n) const {
        const NumberLiteral* lit = literal(n);
        return lit != nullptr && lit->imaginary;
    }
    std::uint32_t addNumber(const NumberLiteral& lit);
};

}  // namespace hxshell
