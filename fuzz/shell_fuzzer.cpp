// Fuzzes the shell's language: the bytes are lines of a call file, as
// typed. Each statement must be understood or refused with a reason and a
// line and column inside what was fed; what a call receives never passes
// --max-elements for one array nor the statement's budget for all of them;
// the JSON line the shell would print is clean UTF-8 without raw control
// bytes; and a call that was understood runs through the plug-in under the
// rules of call_rules.h. The same bytes also go through the whole shell as
// a call file, and through the group scanner and the parser alone: every
// group the scanner ends parses or is refused inside its own lines, and
// each anonymous function's source reads back alone as the same lambda.
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "call_rules.h"
#include "language/parser.h"
#include "run/interpreter.h"
#include "values/value.h"
#include "driver/shell.h"
#include "standin/array.h"

namespace {

using standin::Array;

// Small enough that a few lines of text can ask for more.
constexpr std::size_t kMaxElements = 4096;
// A loop the text never ends is stopped by the timeout, soon.
constexpr double kTimeoutSeconds = 0.25;

[[noreturn]] void broken(const std::string& line, const std::string& what) {
    std::fprintf(stderr, "\nshell_fuzzer: rule broken: %s\nline: %s\n", what.c_str(), line.c_str());
    std::abort();
}

std::vector<std::string> splitLines(const std::string& data) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start <= data.size();) {
        std::size_t end = data.find('\n', start);
        if (end == std::string::npos) end = data.size();
        std::string line = data.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

void requireRefusal(const std::string& data, const std::vector<std::string>& lines, const hxshell::Event& e) {
    if (e.reason.empty()) broken(data, "a refusal without a reason");
    if (e.reason.find('\n') != std::string::npos) broken(data, "a refusal of more than one line: " + e.reason);
    if (e.reason.size() > 400) broken(data, "a refusal that quotes too much: " + e.reason.substr(0, 400));
    // Inside a function the refusal points into the function's own line,
    // wherever the statement that called it stands.
    if (e.refusedLine < 1 || e.refusedLine > lines.size() || (e.stack.empty() && e.refusedLine < e.line))
        broken(data, "a refusal pointing at line " + std::to_string(e.refusedLine));
    if (e.column < 1 || e.column > lines[e.refusedLine - 1].size() + 1)
        broken(data, "a refusal pointing outside its line: column " + std::to_string(e.column) + ": " + e.reason);
    for (const char* internal : {"std::", "bad_alloc", "vector::", "basic_string"})
        if (e.reason.find(internal) != std::string::npos && data.find(internal) == std::string::npos)
            broken(data, "a library's words in a refusal: " + e.reason);
}

// The same shape under two nodes: kinds, operators, payloads and kids.
bool sameTree(const hxshell::Tree& a, std::uint32_t i, const hxshell::Tree& b, std::uint32_t j) {
    const hxshell::Node& x = a.node(i);
    const hxshell::Node& y = b.node(j);
    if (x.kind != y.kind || x.op != y.op || x.count != y.count) return false;
    switch (x.kind) {
        case hxshell::NodeKind::Number:
            if (a.value(x) != b.value(y) && !(a.value(x) != a.value(x) && b.value(y) != b.value(y))) return false;
            break;
        case hxshell::NodeKind::Text:
        case hxshell::NodeKind::Name:
        case hxshell::NodeKind::Handle:
            if (a.text(x) != b.text(y)) return false;
            break;
        default: break;
    }
    for (std::uint32_t k = 0; k < x.count; ++k)
        if (!sameTree(a, a.kid(x, k), b, b.kid(y, k))) return false;
    return true;
}

void requireLambdasReadBack(const std::string& data, const hxshell::Tree& tree) {
    for (std::uint32_t i = 0; i < tree.nodes.size(); ++i) {
        const hxshell::Node& n = tree.node(i);
        if (n.kind != hxshell::NodeKind::Lambda) continue;
        const std::string& source = tree.text(tree.node(tree.kid(n, 0)));
        hxshell::Tree alone;
        try {
            alone = hxshell::parseLines({source}, 1, kMaxElements);
        } catch (const hxshell::Refusal& r) {
            broken(data, "the lambda " + source + " does not read back: " + r.reason);
        }
        const bool one = alone.top.size() == 1 && alone.functions.empty() &&
                         alone.statements[alone.top[0]].kind == hxshell::Statement::Kind::Expression;
        if (!one || !sameTree(tree, i, alone, alone.statements[alone.top[0]].expr))
            broken(data, "the lambda " + source + " reads back as something else");
    }
}

// Each group the scanner ends, parsed alone: a tree, or a refusal inside
// the group's own lines.
void scanAndParse(const std::string& data, const std::vector<std::string>& lines) {
    hxshell::GroupScanner scanner;
    std::vector<std::string> group;
    auto parse = [&] {
        const std::vector<std::size_t>& numbers = scanner.lineNumbers();
        if (numbers.size() != group.size()) broken(data, "the scanner's line numbers do not match its lines");
        try {
            requireLambdasReadBack(data, hxshell::parseLines(group, numbers, kMaxElements));
        } catch (const hxshell::Refusal& r) {
            if (r.pos.line < numbers.front() || r.pos.line > numbers.back())
                broken(data, "a group's refusal points outside it, at line " + std::to_string(r.pos.line));
            hxshell::Event e;
            e.line = numbers.front();
            e.refusedLine = r.pos.line;
            e.column = r.pos.column;
            e.reason = r.reason;
            requireRefusal(data, lines, e);
        }
        group.clear();
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        hxshell::GroupScanner::Verdict v;
        try {
            v = scanner.feed(lines[i], i + 1);
        } catch (const hxshell::Refusal& left) {
            // A bracket left open before a line that starts a statement: the
            // parser refuses the group, and the line starts the next group.
            if (!scanner.lineLeft()) broken(data, "the scanner refused a line it kept: " + left.reason);
            try {
                hxshell::parseLines(group, scanner.lineNumbers(), kMaxElements);
                broken(data, "the parser read a group the scanner refused: " + left.reason);
            } catch (const hxshell::Refusal&) {
                parse();  // which checks the refusal as the shell reports it
            }
            scanner = hxshell::GroupScanner();
            v = scanner.feed(lines[i], i + 1);
        }
        if (v == hxshell::GroupScanner::Verdict::Skipped) continue;
        group.push_back(lines[i]);
        if (v == hxshell::GroupScanner::Verdict::Complete) parse();
    }
    if (!group.empty()) parse();
}

// Elements of a and of every array inside it; each within the limit.
std::size_t deepCount(const std::string& line, const Array& a) {
    if (a.numberOfElements() > kMaxElements)
        broken(line, "an array of " + std::to_string(a.numberOfElements()) + " elements passed --max-elements");
    std::size_t n = a.numberOfElements();
    if (a.classId() == hxCELL_CLASS)  // an object may wrap a cell
        for (std::size_t i = 0; i < a.numberOfElements(); ++i)
            if (const Array* e = a.cellEntry(i)) n += deepCount(line, *e);
    return n;
}

bool isValidUtf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

void requireCleanJson(const std::string& line, const std::string& json) {
    for (char c : json)
        if (static_cast<unsigned char>(c) < 0x20) broken(line, "a raw control byte in the JSON line: " + json);
    if (!isValidUtf8(json)) broken(line, "the JSON line is not UTF-8: " + json);
    if (json.empty() || json.front() != '{' || json.back() != '}') broken(line, "the JSON line is not an object");
}

// The same bytes as a call file on standard input: clean JSON lines, and
// the status that the worst of them calls for.
void runAsFile(const std::string& data) {
    std::istringstream in(data);
    std::ostringstream out;
    std::ostringstream err;
    const int status = hxshell::runShell({"--json", "--max-elements", std::to_string(kMaxElements), "--timeout",
                                          std::to_string(kTimeoutSeconds), "--plugin", fuzz_rules::pluginPath(),
                                          "--file", "-"},
                                         in, out, err);
    std::istringstream json(out.str());
    std::string row;
    int worst = hxshell::kExitReturned;
    while (std::getline(json, row)) {
        requireCleanJson(data, row);
        // An error or a refusal that a try caught counts as handled.
        const bool caught = row.find("\"caught\":true") != std::string::npos;
        if (row.rfind("{\"status\":\"invalid\"", 0) == 0 && !caught) worst = hxshell::kExitInvalid;
        if (row.rfind("{\"status\":\"stopped\"", 0) == 0) worst = hxshell::kExitInvalid;
        if (row.rfind("{\"status\":\"error\"", 0) == 0 && !caught && worst == hxshell::kExitReturned)
            worst = hxshell::kExitError;
    }
    if (status != worst) broken(data, "the call file's exit status " + std::to_string(status) + " is not " +
                                          std::to_string(worst));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_rules::plugin();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    runAsFile(text);
    const std::vector<std::string> lines = splitLines(text);
    scanAndParse(text, lines);
    hxshell::Limits limits;
    limits.maxElements = kMaxElements;
    limits.timeoutSeconds = kTimeoutSeconds;
    hxshell::Interpreter interpreter(limits);
    const hxshell::EventSink sink = [&](const hxshell::Event& e) {
        if (e.kind == hxshell::Event::Kind::Refused) {
            // Inside an anonymous function it points into the function's text.
            const bool inLambda = !e.stack.empty() && e.stack.front().name.rfind('@', 0) == 0;
            requireRefusal(text, inLambda ? std::vector<std::string>{e.stack.front().name} : lines, e);
            requireCleanJson(text, hxshell::invalidJson(e.reason));
            return true;
        }
        if (e.kind == hxshell::Event::Kind::Show) {
            if (e.value == nullptr) broken(text, "a value shown without its array");
            if (!e.text.empty() && e.text.back() != '\n') broken(text, "a display not ending its line: " + e.text);
            deepCount(text, *e.value);
            return true;
        }
        // Printed text, errors, warnings and a stopped run: their records
        // are checked as the call file's.
        if (e.kind != hxshell::Event::Kind::Call) return true;
        std::size_t total = 0;
        std::vector<const Array*> inputs;
        for (const auto& a : e.arguments) {
            if (!a) broken(text, "an argument built no array");
            total += deepCount(text, *a);
            inputs.push_back(a.get());
        }
        if (total > kMaxElements * hxshell::kCallBudgetFactor) broken(text, "the call's arrays passed its budget");
        const standin::Outcome outcome = fuzz_rules::callAndCheck(fuzz_rules::CallSetup{}, inputs);
        requireCleanJson(text, hxshell::outcomeJson(outcome));
        if (e.outcome != nullptr) *e.outcome = outcome;
        return true;
    };
    for (std::size_t i = 0; i < lines.size(); ++i) interpreter.feedLine(lines[i], i + 1, sink);
    interpreter.finish(sink);
    if (interpreter.continuing()) broken(text, "a statement still waits after the end");
    return 0;
}
