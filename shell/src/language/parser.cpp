// Expressions by precedence climbing over operators (as Lua's subexpr
// does): every binary operator is one row of kBinary, and nesting is
// counted in one place, Parser::Level.
#include "language/parser.h"

#include <algorithm>
#include <utility>

#include "language/parser_internal.h"

namespace hxshell {

namespace {

// Builds an expression tree in flat vectors whose nodes name each other by index. parseLines runs
// a Parser over views of the lines. subexpression reads an operand through postfix, then folds in
// the operators that bind tighter than its limit, calling itself for each right operand. add
// appends a node after its children, so operands exist before their operator.
struct BinaryOperator {
    Tok token;
    Op op;  // None: the range operator ':'
    // left is compared with the caller's limit, and right becomes the limit for the right operand.
    // In 1-2-3 the right operand is read with limit 7, so it stops at the second '-' and the
    // result is (1-2)-3.
    std::uint8_t left;
    std::uint8_t right;
};

// Lowest first. Equal left and right priorities make an operator left
// associative, as all of the host's are, '^' included.
const BinaryOperator kBinary[] = {
    {Tok::OrOr, Op::OrOr, 1, 1},           {Tok::AndAnd, Op::AndAnd, 2, 2},
    {Tok::Or, Op::Or, 3, 3},               {Tok::And, Op::And, 4, 4},
    {Tok::Eq, Op::Eq, 5, 5},               {Tok::Ne, Op::Ne, 5, 5},
    {Tok::Lt, Op::Lt, 5, 5},               {Tok::Le, Op::Le, 5, 5},
    {Tok::Gt, Op::Gt, 5, 5},               {Tok::Ge, Op::Ge, 5, 5},
    {Tok::Colon, Op::None, 6, 6},          {Tok::Plus, Op::Plus, 7, 7},
    {Tok::Minus, Op::Minus, 7, 7},         {Tok::Star, Op::Times, 8, 8},
    {Tok::Slash, Op::Divide, 8, 8},        {Tok::Backslash, Op::LeftDivide, 8, 8},
    {Tok::DotStar, Op::ElTimes, 8, 8},     {Tok::DotSlash, Op::ElDivide, 8, 8},
    {Tok::DotBackslash, Op::ElLeftDivide, 8, 8},
    {Tok::Caret, Op::Power, 10, 10},       {Tok::DotCaret, Op::ElPower, 10, 10},
};
// Unary minus binds looser than '^' (-2^2 is -4) and tighter than '*'.
constexpr std::uint8_t kUnaryPriority = 9;

const BinaryOperator* binaryOperator(Tok t) {
    for (const BinaryOperator& b : kBinary)
        if (b.token == t) return &b;
    return nullptr;
}

}  // namespace

// Binary search, so numbers_ must ascend. A number past the last line gives an empty view.
std::string_view Parser::lineAt(std::uint32_t number) const {
    const auto at = std::lower_bound(numbers_.begin(), numbers_.end(), std::size_t{number});
    return at == numbers_.end() ? std::string_view() : lines_[static_cast<std::size_t>(at - numbers_.begin())];
}

// What a token is called in a reason: the character it starts with.
std::string Parser::describe(const Token& t) const {
    if (t.kind == Tok::End) return "the end of the text";
    if (t.kind == Tok::Newline) return "the end of the line";
    const std::string_view line = lineAt(t.pos.line);
    const std::size_t at = t.pos.column - 1;
    // For "[1 2]" the lexer makes a Comma placed at the '2', so a Comma token with another
    // character under it stands for a blank.
    if (t.kind == Tok::Comma && (at >= line.size() || line[at] != ',')) return "a blank between values";
    if (at < line.size()) return describeChar(line[at]);
    return t.kind == Tok::Semicolon ? "the end of the line" : "the end of the text";  // a row's end in brackets
}

std::uint32_t Parser::add(NodeKind kind, Pos pos, Op op, const std::vector<std::uint32_t>& kids) {
    Node n;
    n.kind = kind;
    n.op = op;
    n.pos = pos;
    // Taken before the children are appended, so they fill kids from first to first + count - 1.
    // The depth check comes before either vector grows.
    n.first = static_cast<std::uint32_t>(tree_.kids.size());
    n.count = static_cast<std::uint32_t>(kids.size());
    std::size_t depth = 0;
    for (std::uint32_t k : kids) depth = std::max<std::size_t>(depth, tree_.nodes[k].depth);
    if (depth + 1 > kMaxDepth) refuse(pos, "an expression nested deeper than " + std::to_string(kMaxDepth) + " levels");
    n.depth = static_cast<std::uint16_t>(depth + 1);
    tree_.kids.insert(tree_.kids.end(), kids.begin(), kids.end());
    tree_.nodes.push_back(n);
    return static_cast<std::uint32_t>(tree_.nodes.size() - 1);
}

std::uint32_t Parser::subexpression(std::uint8_t limit) {
    Level level(*this, cur().pos);
    std::uint32_t left;
    const Tok t = cur().kind;
    if (t == Tok::Minus || t == Tok::Plus || t == Tok::Not) {
        const Pos at = cur().pos;
        lex_.advance();
        // Limit 9 lets the operand take '^' (10) but leaves '*' (8) to the loop below. In -2^2 the
        // operand is therefore a Binary node, not a Number, and gets a Unary node.
        const std::uint32_t operand = subexpression(kUnaryPriority);
        Node& n = tree_.nodes[operand];
        // A signed number stays one literal, so -9223372036854775808 is exact.
        if (t != Tok::Not && n.kind == NodeKind::Number) {
            if (t == Tok::Minus) {
                // A Number's first indexes numbers, not kids. The literal, where one is kept,
                // repeats the value, so both must change sign; a second minus turns both back.
                tree_.numbers[n.first] = -tree_.numbers[n.first];
                if (NumberLiteral* lit = tree_.literal(n)) {
                    lit->value = -lit->value;
                    lit->negative = !lit->negative;
                }
            }
            n.pos = at;
            left = operand;
        } else {
            left = add(NodeKind::Unary, at, t == Tok::Minus ? Op::Minus : t == Tok::Plus ? Op::Plus : Op::Not,
                       {operand});
        }
    } else {
        left = postfix();
    }
    // 1:2:3 first becomes Range(1, 2), then the second ':' replaces it with Range(1, 2, 3) and
    // clears the flag. A third ':' would start a new range with that one as its first operand.
    bool openRange = false;  // left is an a:b that a second ':' extends
    for (;;) {
        const BinaryOperator* b = binaryOperator(cur().kind);
        if (b == nullptr || b->left <= limit) break;
        const Pos at = cur().pos;
        lex_.advance();
        const std::uint32_t right = subexpression(b->right);
        if (b->op != Op::None) {
            left = add(NodeKind::Binary, at, b->op, {left, right});
            openRange = false;
        } else if (openRange) {
            const Node& r = tree_.nodes[left];
            // r is read in full before add runs, since add may move the nodes and leave r
            // dangling.
            left = add(NodeKind::Range, r.pos, Op::None, {tree_.kid(r, 0), tree_.kid(r, 1), right});
            openRange = false;
        } else {
            left = add(NodeKind::Range, at, Op::None, {left, right});
            openRange = true;
        }
    }
    return left;
}

// Subscripts, fields and transposes after a value. As in the host, (...)
// ends a chain: x(1)(2) and x(1){2} are refused, s(2).f and c{2}(3) read.
std::uint32_t Parser::postfix() {
    std::uint32_t e = primary();
    for (;;) {
        const Tok t = cur().kind;
        const Pos at = cur().pos;
        // Captures e by reference, so each round tests the node built so far. Index is absent here
        // and allowed separately for '.', while a transposed value passes neither test: x'(1) and
        // x'.f are refused.
        auto part = [&] {
            const NodeKind target = tree_.nodes[e].kind;
            return target == NodeKind::Name || target == NodeKind::CellIndex || target == NodeKind::Field ||
                   target == NodeKind::DynField;
        };
        if (t == Tok::LParen || t == Tok::LBrace) {
            if (!part()) refuse(at, "only a variable can be indexed, not a value in parentheses");
            e = subscripts(e, t == Tok::LParen ? NodeKind::Index : NodeKind::CellIndex);
        } else if (t == Tok::Quote || t == Tok::DotQuote) {
            lex_.advance();
            e = add(NodeKind::Postfix, at, t == Tok::Quote ? Op::CTranspose : Op::Transpose, {e});
        } else if (t == Tok::Dot) {
            if (!part() && tree_.nodes[e].kind != NodeKind::Index)
                refuse(at, "only a variable has fields, not a value in parentheses");
            e = field(e);
        } else {
            return e;
        }
    }
}

// n must be a Number node, as first means something else in others. The search relies on addNumber
// appending entries by rising index; null means only the double was kept.
const NumberLiteral* Tree::literal(const Node& n) const {
    const auto at = std::lower_bound(literals.begin(), literals.end(), n.first,
                                     [](const auto& entry, std::uint32_t i) { return entry.first < i; });
    return at != literals.end() && at->first == n.first ? &at->second : nullptr;
}

std::uint32_t Tree::addNumber(const NumberLiteral& lit) {
    const auto index = static_cast<std::uint32_t>(numbers.size());
    numbers.push_back(lit.value);
    // An imaginary number needs its literal because numbers holds just a double, with no place for
    // the mark.
    if (lit.imaginary || needsLiteral(lit)) literals.emplace_back(index, lit);
    return index;
}

Tree parseLines(const std::vector<std::string>& lines, const std::vector<std::size_t>& numbers,
                std::size_t maxElements) {
    // The views point into lines, and the lexer requires them and numbers to outlive it, so all
    // three must last until run returns.
    const std::vector<std::string_view> views(lines.begin(), lines.end());
    Parser p(views, numbers, maxElements);
    return p.run();
}

Tree parseLines(const std::vector<std::string>& lines, std::size_t firstLine, std::size_t maxElements) {
    std::vector<std::size_t> numbers(lines.size());
    // Consecutive numbers keep the ascending order lineAt needs: three lines from 10 become 10, 11
    // and 12.
    for (std::size_t i = 0; i < numbers.size(); ++i) numbers[i] = firstLine + i;
    return parseLines(lines, numbers, maxElements);
}

}  // namespace hxshell
