// What users type at the prompt to look around: whos lists the workspace,
// help shows a function file's leading comment block, clc clears the
// screen. They work in call files too, where clc does nothing.
#include "run/runtime_functions.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>

#include "library/builders.h"
#include "library/format.h"
#include "run/machine.h"
#include "values/handle.h"

namespace hxshell {

namespace {

Machine& machineOf(FunctionCall& c) { return static_cast<Machine&>(c.runtime); }

// Letters, digits and '_', a letter first.
bool isIdentifier(const std::string& s) {
    if (s.empty() || std::isalpha(static_cast<unsigned char>(s[0])) == 0) return false;
    return std::all_of(s.begin(), s.end(), [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)) != 0 || ch == '_'; });
}

// The names a command was given (whos x y, help f), as texts.
std::vector<std::string> namesOf(FunctionCall& c) {
    std::vector<std::string> names;
    for (std::size_t k = 0; k < c.args.size(); ++k) names.push_back(formatArgument(c.args[k], c.argPos[k], c.name + "(...)"));
    return names;
}

// ---- whos ----

// Bytes as the host counts them: a numeric element its size (twice when
// complex), a character 2, a logical 1; a sparse array its nonzeros with
// their row indices and one column start per column and one more; each
// entry of a cell and each field of a struct element 112 of header beside
// its own bytes.
std::size_t bytesOf(const Array* a) {
    if (a == nullptr) return 0;
    const hxClassID c = a->storedClassId();
    const std::size_t n = a->numberOfElements();
    if (c == hxCELL_CLASS) {
        std::size_t sum = 0;
        for (std::size_t i = 0; i < n; ++i) sum += 112 + bytesOf(a->cellEntry(i));
        return sum;
    }
    if (a->classId() == hxSTRUCT_CLASS) {
        std::size_t sum = 0;
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t f = 0; f < a->fieldCount(); ++f) sum += 112 + bytesOf(a->fieldEntry(i, f));
        return sum;
    }
    const std::size_t element = c == hxCHAR_CLASS ? 2 : a->elementSize() * (a->isComplex() ? 2 : 1);
    if (a->isSparse()) {
        const Dims d = a->dims();
        return a->storedCount() * (element + 8) + ((d.size() > 1 ? d[1] : 1) + 1) * 8;
    }
    return n * element;
}

std::string sizeInWhos(const Dims& d) {
    std::string s;
    for (std::size_t k = 0; k < d.size(); ++k) s += (k == 0 ? "" : "x") + std::to_string(d[k]);
    return s;
}

std::string padded(const std::string& s, std::size_t width) {
    return s.size() >= width ? s : s + std::string(width - s.size(), ' ');
}

void callWhos(FunctionCall& c) {
    Machine& m = machineOf(c);
    const Variables& vars = m.frame().variables;
    std::vector<std::string> names = namesOf(c);
    if (names.empty())
        for (const auto& v : vars) names.push_back(v.first);
    struct Row {
        std::string name, size, bytes, cls, attributes;
    };
    std::vector<Row> rows;
    std::size_t nameWidth = 4, bytesWidth = 5;
    for (const std::string& name : names) {
        const auto it = vars.find(name);
        if (it == vars.end() || !it->second) continue;
        const Array& a = *it->second;
        // A handle is one value, whatever the host stores for it.
        const bool handle = isHandle(a);
        Row r{name, handle ? "1x1" : sizeInWhos(a.dims()), handle ? "32" : std::to_string(bytesOf(&a)),
              handle ? "function_handle" : a.className(),
              std::string(a.isComplex() ? "complex" : "") + (a.isSparse() ? "sparse" : "")};
        nameWidth = std::max(nameWidth, r.name.size());
        bytesWidth = std::max(bytesWidth, r.bytes.size());
        rows.push_back(std::move(r));
    }
    if (rows.empty()) return;
    auto line = [&](const Row& r) {
        std::string s = "  " + padded(r.name, nameWidth + 6) + padded(r.size, 16) +
                        std::string(bytesWidth - r.bytes.size(), ' ') + r.bytes + "  " + padded(r.cls, 10) + r.attributes;
        while (s.back() == ' ') s.pop_back();
        return s + "\n";
    };
    std::string text = line(Row{"Name", "Size", "Bytes", "Class", "Attributes"}) + "\n";
    for (const Row& r : rows) text += line(r);
    m.print(text + "\n");
}

// ---- help ----

// The text after a comment line's '%', or false for a line that is not one.
bool commentText(const std::string& line, std::string* text) {
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] != '%') return false;
    *text = line.substr(first + 1);
    return true;
}

// The name a function line defines: "function [a, b] = NAME(...)",
// "function NAME", ...; empty for any other line.
std::string definedName(const std::string& line) {
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line.compare(first, 8, "function") != 0) return "";
    std::string rest = line.substr(first + 8, line.find('%') == std::string::npos ? std::string::npos
                                                                                  : line.find('%') - first - 8);
    if (!rest.empty() && std::isalnum(static_cast<unsigned char>(rest[0])) != 0) return "";  // functionx
    const std::size_t equals = rest.find('=');
    if (equals != std::string::npos) rest = rest.substr(equals + 1);
    const std::size_t from = rest.find_first_not_of(" \t");
    if (from == std::string::npos) return "";
    std::size_t to = from;
    while (to < rest.size() && (std::isalnum(static_cast<unsigned char>(rest[to])) != 0 || rest[to] == '_')) ++to;
    return rest.substr(from, to - from);
}

// The comment block that documents function name in the file at path:
// the comment lines right after its function line, or, for the file's own
// function, those at the top of the file. Each without its '%'.
std::vector<std::string> helpBlock(const std::string& path, const std::string& name, bool own) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    std::vector<std::string> block;
    auto commentsFrom = [&](std::size_t k) {
        for (std::string text; k < lines.size() && commentText(lines[k], &text); ++k) block.push_back(text);
    };
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (definedName(lines[k]) != name) continue;
        commentsFrom(k + 1);
        break;
    }
    if (block.empty() && own) commentsFrom(0);
    return block;
}

void callHelp(FunctionCall& c) {
    Machine& m = machineOf(c);
    const std::vector<std::string> names = namesOf(c);
    if (names.empty()) {
        m.print("help NAME shows the comment block at the start of NAME's function file.\n");
        return;
    }
    std::string text;
    for (const std::string& name : names) {
        bool local = false;
        if (!isIdentifier(name)) {
            text += name + " not found.\n";
        } else if (const FunctionFile* file = m.userFunctionFile(name, &local)) {
            const std::vector<std::string> block = file->path.empty() || file->path == "-"
                                                       ? std::vector<std::string>{}
                                                       : helpBlock(file->path, name, !local);
            if (block.empty()) text += "No help found for " + name + ".\n";
            for (const std::string& line : block) text += line + "\n";
        } else if (m.variable(name) != nullptr) {
            text += name + " is a variable.\n";
        } else if (findRuntimeFunction(name) != nullptr || findBuilder(name) != nullptr || findFunction(name) != nullptr ||
                   name == "argvet") {
            text += name + " is built into hxhost; docs/language.md describes it.\n";
        } else {
            text += name + " not found.\n";
        }
    }
    m.print(text);
}

// ---- clc ----

void callClc(FunctionCall& c) {
    Machine& m = machineOf(c);
    // The terminal's "cursor home, erase the screen".
    if (m.atPrompt()) m.print("\x1b[H\x1b[2J");
}

const FunctionEntry kPromptRows[] = {
    {"whos", 0, kAnyCount, 0, "no arguments, or the names of variables", callWhos},
    {"help", 0, kAnyCount, 0, "no arguments, or the names of functions", callHelp},
    {"clc",  0, 0,         0, "no arguments",                            callClc},
};

}  // namespace

const FunctionTable kPromptFunctions = {kPromptRows, sizeof kPromptRows / sizeof kPromptRows[0]};

}  // namespace hxshell
