// Statements: the group's own, a block's body, assignments into names and
// parts, commands, and the refusals of words where no block takes them.
#include <utility>

#include "language/parser_internal.h"

namespace hxshell {

namespace {

const char* const kForeignEnds[] = {"endif", "endfor", "endwhile", "endswitch", "endfunction", "end_try_catch"};
// What each block takes besides the statements of its body.
const struct {
    const char* block;
    const char* words[3];
} kBlockWords[] = {
    {"if", {"elseif", "else", "end"}}, {"for", {"end"}},   {"while", {"end"}},
    {"switch", {"case", "otherwise", "end"}}, {"try", {"catch", "end"}},
};
// Where a dividing word belongs, for saying that it stands outside.
const struct {
    const char* word;
    const char* block;
} kOwners[] = {
    {"else", "an if"}, {"elseif", "an if"}, {"case", "a switch"}, {"otherwise", "a switch"}, {"catch", "a try"},
};

// Words of the host's language that hxhost does not run, as they start a
// statement: a refusal names the construct rather than the word after it.
const struct {
    const char* word;
    const char* what;
    bool alone;  // a block opened by the word alone on its line
} kUnsupported[] = {
    {"global", "variables are", false},       {"classdef", "class definitions are", false},
    {"import", "package imports are", false}, {"parfor", "loops are", false},
    {"spmd", "blocks are", true},             {"arguments", "blocks are", true},
};

bool takes(const char* block, std::string_view word) {
    for (const auto& b : kBlockWords)
        if (std::string_view(b.block) == block)
            for (const char* w : b.words)
                if (w != nullptr && word == w) return true;
    return false;
}

}  // namespace

bool isUnsupportedWord(std::string_view word) {
    for (const auto& u : kUnsupported)
        if (word == u.word) return true;
    return false;
}

const char* unsupportedConstruct(std::string_view word, Tok next) {
    for (const auto& u : kUnsupported) {
        if (word != u.word) continue;
        const bool ends = next == Tok::Newline || next == Tok::End || next == Tok::Comma || next == Tok::Semicolon;
        if (u.alone ? ends : next == Tok::Name) return u.what;
    }
    return nullptr;
}

bool isForeignEnd(std::string_view name) {
    if (name.size() <= 3 || name.substr(0, 3) != "end") return false;
    for (const char* k : kForeignEnds)
        if (name == k) return true;
    return false;
}

bool endsBody(std::string_view name) {
    return name == "end" || name == "else" || name == "elseif" || name == "case" || name == "otherwise" ||
           name == "catch" || name == "function" || isForeignEnd(name);
}

Tree Parser::run() {
    tree_.top = body();
    if (isName(cur(), "function")) functions();
    if (cur().kind != Tok::End) refuseMisplaced(nullptr, Pos{});
    return std::move(tree_);
}

// Statements up to the end of the text or a word that ends or divides a
// block, which is left current.
std::vector<std::uint32_t> Parser::body() {
    std::vector<std::uint32_t> list;
    for (;;) {
        if (atSeparator() && cur().kind != Tok::End) {
            lex_.advance();  // an empty statement
            continue;
        }
        if (cur().kind == Tok::End || (cur().kind == Tok::Name && endsBody(cur().name))) return list;
        list.push_back(statement());
    }
}

std::uint32_t Parser::statement() {
    const Token& t = cur();
    if (t.kind == Tok::Name) {
        if (t.name == "if") return ifBlock();
        if (t.name == "for") return forBlock();
        if (t.name == "while") return whileBlock();
        if (t.name == "switch") return switchBlock();
        if (t.name == "try") return tryBlock();
        // Only these words look ahead: a command's words are read from the line itself.
        if (isUnsupportedWord(t.name))
            if (const char* what = unsupportedConstruct(t.name, lex_.lookahead().kind))
                refuse(t.pos, "`" + std::string(t.name) + "` " + what + " not part of hxhost's language");
        if (t.name == "persistent" && lex_.lookahead().kind == Tok::Name) return persistent();
        const bool leaves = t.name == "break" || t.name == "continue";
        if (leaves || t.name == "return") {
            Statement s;
            s.kind = t.name == "break" ? Statement::Kind::Break
                     : t.name == "continue" ? Statement::Kind::Continue
                                            : Statement::Kind::Return;
            s.pos = t.pos;
            if (leaves && loops_ == 0) refuse(t.pos, "`" + std::string(t.name) + "` outside a for or while loop");
            lex_.advance();
            terminate(s);
            return push(std::move(s));
        }
    }
    return simpleStatement();
}

std::uint32_t Parser::simpleStatement() {
    if (lex_.atCommand()) return command();
    Statement s;
    s.pos = cur().pos;
    const Tok after = lex_.lookahead().kind;
    if (isName(cur(), "clear") && (after == Tok::Name || after == Tok::Comma || after == Tok::Semicolon ||
                                   after == Tok::End || after == Tok::Newline)) {
        s.kind = Statement::Kind::Clear;
        lex_.advance();
        for (; cur().kind == Tok::Name; lex_.advance()) {
            if (cur().name == "all") s.clearsFunctions = true;
            if (cur().name != "all" && cur().name != "variables") s.names.emplace_back(cur().name);
        }
    } else {
        tildeAllowed_ = cur().kind == Tok::LBracket;
        tildeAt_ = Pos{};
        const std::uint32_t left = expression();
        tildeAllowed_ = false;
        if (cur().kind == Tok::Assign) {
            assignment(s, left);
        } else {
            if (tildeAt_.line != 0) refuse(tildeAt_, "~ stands only for an output not kept, as in [a, ~] = f(x)");
            s.expr = left;
        }
    }
    terminate(s);
    return push(std::move(s));
}

// persistent a b: names only, each a variable the function keeps.
std::uint32_t Parser::persistent() {
    Statement s;
    s.kind = Statement::Kind::Persistent;
    s.pos = cur().pos;
    lex_.advance();
    for (; cur().kind == Tok::Name; lex_.advance()) s.names.emplace_back(cur().name);
    terminate(s);
    return push(std::move(s));
}

// warning off ID: a call of the name with each word as a text.
std::uint32_t Parser::command() {
    Statement s;
    s.pos = cur().pos;
    s.command = true;
    std::vector<std::uint32_t> kids{leaf(NodeKind::Name, s.pos, addText(std::string(cur().name)))};
    for (Token& word : lex_.commandWords()) kids.push_back(leaf(NodeKind::Text, word.pos, addText(std::move(word.text))));
    s.expr = add(NodeKind::Index, s.pos, Op::None, kids);
    terminate(s);
    return push(std::move(s));
}

namespace {

// A name, or a part of one: x(i), c{i}, s.f, s.(name) over a name.
bool assignable(const Tree& tree, std::uint32_t i) {
    for (;;) {
        const Node& n = tree.node(i);
        switch (n.kind) {
            case NodeKind::Name: return true;
            case NodeKind::Index:
            case NodeKind::CellIndex:
            case NodeKind::Field:
            case NodeKind::DynField: i = tree.kid(n, 0); break;
            default: return false;
        }
    }
}

}  // namespace

// At '=' after the left side, already read as an expression.
void Parser::assignment(Statement& s, std::uint32_t left) {
    const Pos at = cur().pos;
    const Node& n = tree_.node(left);
    s.kind = Statement::Kind::Assign;
    if (n.kind == NodeKind::Matrix && n.count == 1) {
        const Node& row = tree_.node(tree_.kid(n, 0));
        for (std::size_t k = 0; k < row.count; ++k) s.targets.push_back(tree_.kid(row, k));
    } else {
        s.targets.push_back(left);
    }
    for (const std::uint32_t target : s.targets)
        if (tree_.node(target).kind != NodeKind::Tilde && !assignable(tree_, target))
            refuse(n.kind == NodeKind::Matrix ? tree_.node(target).pos : at,
                   "only a variable or a part of one (x, x(i), c{i}, s.f) can be assigned to");
    lex_.advance();
    s.expr = expression();
    const Node& right = tree_.node(s.expr);
    s.deletes = s.targets.size() == 1 && tree_.node(s.targets[0]).kind == NodeKind::Index &&
                right.kind == NodeKind::Matrix && right.count == 0;
}

// After a statement: ',' or ';' (which hides it), the line's end, or a
// word that ends the block around it ("if x, y = 1 end").
void Parser::terminate(Statement& s) {
    switch (cur().kind) {
        case Tok::Semicolon: s.shown = false; [[fallthrough]];
        case Tok::Comma:
        case Tok::Newline: lex_.advance(); return;
        case Tok::End: return;
        default:
            if (cur().kind == Tok::Name && endsBody(cur().name) && !isName(cur(), "function")) return;
            refuse(cur().pos, "unexpected " + describe(cur()) + " after the statement");
    }
}

// At a block's end.
void Parser::afterEnd(const char* block) {
    lex_.advance();
    if (atSeparator()) {
        if (cur().kind != Tok::End) lex_.advance();
        return;
    }
    if (cur().kind == Tok::Name && endsBody(cur().name) && !isName(cur(), "function")) return;
    refuse(cur().pos, "unexpected " + describe(cur()) + " after the end of the " + block + " block");
}

// At the word (or the end of the text) that stopped a body when the block
// around it (none at the top: block is null) cannot take it.
void Parser::refuseMisplaced(const char* block, Pos opened) {
    const std::string name(cur().kind == Tok::Name ? cur().name : std::string_view());
    const std::string where =
        block == nullptr ? "" : std::string("the ") + block + " block opened on line " + std::to_string(opened.line);
    if (cur().kind == Tok::End) refuse(opened, where + " has no end");
    if (isForeignEnd(name)) refuse(cur().pos, "`" + name + "` is not part of hxhost's language: blocks close with `end`");
    if (name == "function") refuse(cur().pos, "a function cannot be defined inside " + where);
    // A word an enclosing block would take: this one was left open.
    if (block != nullptr && !blocks_.empty())
        for (std::size_t k = blocks_.size() - 1; k-- > 0;)
            if (takes(blocks_[k].word, name)) refuse(cur().pos, where + " has no end before this `" + name + "`");
    if (name == "end") refuse(cur().pos, "this `end` closes no block");
    for (const auto& owner : kOwners)
        if (name == owner.word) refuse(cur().pos, "`" + name + "` outside " + owner.block + " block");
    refuse(cur().pos, "unexpected " + describe(cur()));
}

}  // namespace hxshell
