// A compact printed form of a syntax tree, for tables of texts and the
// shape they read as. Operators print as prefix lists, "(+ a b)"; a
// block's body as "{s1 | s2}"; a statement ended by ';' ends in ';'.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "language/parser.h"

namespace syntax_print {

using hxshell::NodeKind;
using hxshell::Op;
using hxshell::Statement;
using hxshell::Tree;

// The operator's numeric value is the index into this table, so the entries must stay in the order
// in which Op declares its values. An operator added in the middle of the enum needs its text at
// the same place here, or each later one prints as its neighbour.
inline const char* opText(Op op) {
    static const char* const kText[] = {"?",  "+",  "-",  "*",  "/",  "\\", "^",  ".*", "./", ".\\", ".^", "==",
                                        "~=", "<",  "<=", ">",  ">=", "&",  "|",  "&&", "||", "!",  ".'", "'"};
    return kText[static_cast<int>(op)];
}

// Prints node i by recursion: leaves give their text, and the other kinds wrap the printed forms
// of their kids.
inline std::string node(const Tree& t, std::uint32_t i) {
    const hxshell::Node& n = t.node(i);
    // Joins the kids from index `from` to the last, with the separator only between them. When
    // there are none left the result is empty, so an Index node with just its first kid prints as
    // "f()".
    auto kids = [&](std::size_t from, const char* sep) {
        std::string s;
        for (std::size_t k = from; k < n.count; ++k) s += (k > from ? sep : "") + node(t, t.kid(n, k));
        return s;
    };
    switch (n.kind) {
        case NodeKind::Number: {
            char buf[32];
            // Seventeen significant digits tell any two different doubles apart, at the price of
            // forms such as 0.10000000000000001 for 0.1. The longest finite result has 24
            // characters, which fits the buffer.
            std::snprintf(buf, sizeof buf, "%.17g", t.value(n));
            return std::string(buf) + (t.imaginary(n) ? "i" : "");
        }
        case NodeKind::Text: return "'" + t.text(n) + "'";
        case NodeKind::Name: return t.text(n);
        case NodeKind::Colon: return ":";
        case NodeKind::End: return "end";
        // Rows are parted by semicolons here and their elements by commas in the Row case, so two
        // rows of two read "[1, 2; 3, 4]".
        case NodeKind::Matrix: return "[" + kids(0, "; ") + "]";
        case NodeKind::Cell: return "{" + kids(0, "; ") + "}";
        case NodeKind::Row: return kids(0, ", ");
        // Kid 0 is what gets indexed; the arguments start at kid 1.
        case NodeKind::Index: return node(t, t.kid(n, 0)) + "(" + kids(1, ", ") + ")";
        case NodeKind::CellIndex: return node(t, t.kid(n, 0)) + "{" + kids(1, ", ") + "}";
        // The three kinds share one prefix form and differ only in the number of kids, as in "(-
        // a)" against "(- a b)".
        case NodeKind::Unary:
        case NodeKind::Binary:
        case NodeKind::Postfix: return std::string("(") + opText(n.op) + " " + kids(0, " ") + ")";
        case NodeKind::Range: return "(: " + kids(0, " ") + ")";
        case NodeKind::Paren: return "(() " + kids(0, " ") + ")";
        // The field name is taken as the raw text of kid 1, not printed through node(), so it gets
        // no decoration: "(. s x)". A DynField prints both sides as full expressions instead.
        case NodeKind::Field: return "(. " + node(t, t.kid(n, 0)) + " " + t.text(t.node(t.kid(n, 1))) + ")";
        case NodeKind::DynField: return "(.() " + kids(0, " ") + ")";
        case NodeKind::Handle: return "@" + t.text(n);
        case NodeKind::Lambda: return "(@ \"" + t.text(t.node(t.kid(n, 0))) + "\" " + kids(1, " ") + ")";
        case NodeKind::Tilde: return "~";
    }
    return "?";
}

// Declared ahead because statement() prints nested bodies through it, while it calls statement()
// for each entry.
inline std::string statements(const Tree& t, const std::vector<std::uint32_t>& list);

inline std::string statement(const Tree& t, const Statement& s) {
    std::string out;
    auto body = [&](std::size_t clause) { return "{" + statements(t, s.clauses[clause].body) + "}"; };
    switch (s.kind) {
        case Statement::Kind::Expression: out = (s.command ? "command " : "") + node(t, s.expr); break;
        case Statement::Kind::Assign: {
            if (s.targets.size() == 1) {
                out = node(t, s.targets[0]);
            } else {
                out = "[";
                for (std::size_t k = 0; k < s.targets.size(); ++k) out += (k > 0 ? ", " : "") + node(t, s.targets[k]);
                out += "]";
            }
            out += (s.deletes ? " delete= " : " = ") + node(t, s.expr);
            break;
        }
        case Statement::Kind::Clear:
        case Statement::Kind::Persistent:
            out = s.kind == Statement::Kind::Clear ? "clear" : "persistent";
            for (const std::string& n : s.names) out += " " + n;
            break;
        case Statement::Kind::If:
            out = "(if";
            for (std::size_t k = 0; k < s.clauses.size(); ++k)
                out += " " + (s.clauses[k].expr == hxshell::kNoNode ? "else" : node(t, s.clauses[k].expr)) + " " + body(k);
            out += ")";
            break;
        case Statement::Kind::For: out = "(for " + s.name + " " + node(t, s.expr) + " " + body(0) + ")"; break;
        case Statement::Kind::While: out = "(while " + node(t, s.expr) + " " + body(0) + ")"; break;
        case Statement::Kind::Switch:
            out = "(switch " + node(t, s.expr);
            for (std::size_t k = 0; k < s.clauses.size(); ++k)
                out += " " + (s.clauses[k].expr == hxshell::kNoNode ? "otherwise" : node(t, s.clauses[k].expr)) + " " +
                       body(k);
            out += ")";
            break;
        case Statement::Kind::Try:
            out = "(try " + body(0) + " catch" + (s.name.empty() ? "" : " " + s.name) + " " + body(1) + ")";
            break;
        case Statement::Kind::Break: out = "break"; break;
        case Statement::Kind::Continue: out = "continue"; break;
        case Statement::Kind::Return: out = "return"; break;
    }
    return out + (s.shown ? "" : ";");
}

// The list holds indexes into the tree's one statement store, not the statements themselves. An
// empty list gives an empty text, so an empty body prints as "{}".
inline std::string statements(const Tree& t, const std::vector<std::uint32_t>& list) {
    std::string out;
    for (std::size_t k = 0; k < list.size(); ++k) out += (k > 0 ? " | " : "") + statement(t, t.statements[list[k]]);
    return out;
}

inline std::string names(const std::vector<std::string>& list) {
    std::string out;
    for (std::size_t k = 0; k < list.size(); ++k) out += (k > 0 ? " " : "") + list[k];
    return out;
}

// The group's statements, then each function as
// "(function [outs] = name(ins) {body} end)", without "end" when it has none.
inline std::string tree(const Tree& t) {
    std::string out = statements(t, t.top);
    // The separator depends on whether anything is printed yet, so a group holding only functions
    // does not start with " | ".
    for (const hxshell::Function& f : t.functions)
        out += std::string(out.empty() ? "" : " | ") + "(function [" + names(f.outputs) + "] = " + f.name + "(" +
               names(f.inputs) + ") {" + statements(t, f.body) + "}" + (f.ended ? " end" : "") + ")";
    return out;
}

// Starts with one empty line, so the result is never empty: "" gives one line, and "a\n" gives "a"
// and "".
inline std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> lines{""};
    for (char c : text) {
        if (c == '\n')
            lines.emplace_back();
        else
            lines.back().push_back(c);
    }
    return lines;
}

// The tree of a group of lines, or "line L column C: reason".
inline std::string read(const std::vector<std::string>& lines, const std::vector<std::size_t>& numbers) {
    // A refusal comes back as text in place of the tree, so one expected string can cover either
    // result. Other exceptions pass through.
    try {
        return tree(hxshell::parseLines(lines, numbers, 1000));
    } catch (const hxshell::Refusal& r) {
        return "line " + std::to_string(r.pos.line) + " column " + std::to_string(r.pos.column) + ": " + r.reason;
    }
}

// Text of lines split by '\n', read as one group without its '#' lines (as
// the call files skip them): the tree, or "line L column C: reason".
inline std::string read(const std::string& text) {
    // The two vectors run in parallel: for "a\n# c\nb" they hold {a, b} and {1, 3}, which keeps
    // the numbering of the full text after a line is dropped.
    std::vector<std::string> lines;
    std::vector<std::size_t> numbers;
    const std::vector<std::string> all = split(text);
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Blank lines give npos, which must be ruled out before indexing; they are kept.
        const std::size_t first = all[i].find_first_not_of(" \t");
        if (first != std::string::npos && all[i][first] == '#') continue;
        lines.push_back(all[i]);
        numbers.push_back(i + 1);
    }
    return read(lines, numbers);
}

}  // namespace syntax_print
