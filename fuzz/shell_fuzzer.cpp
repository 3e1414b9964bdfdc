// Fuzzes the shell's call language: the bytes are one call line, as typed.
// It must be understood or refused with a reason and the column it points
// at; what is built never passes --max-elements for one array nor the
// call's budget for all of them; the JSON line the shell would print is
// clean UTF-8 without raw control bytes; and a call that was understood runs
// through the plug-in under the rules of call_rules.h. The same bytes also
// go through the whole shell as a call file of one or more lines.
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "build.h"
#include "call_rules.h"
#include "parser.h"
#include "shell.h"
#include "standin/array.h"

namespace {

using standin::Array;

// Small enough that a few lines of text can ask for more.
constexpr std::size_t kMaxElements = 4096;

[[noreturn]] void broken(const std::string& line, const std::string& what) {
    std::fprintf(stderr, "\nshell_fuzzer: rule broken: %s\nline: %s\n", what.c_str(), line.c_str());
    std::abort();
}

void requireRefusal(const std::string& line, const hxshell::Refusal& r) {
    if (r.reason.empty()) broken(line, "a refusal without a reason");
    if (r.column < 1 || r.column > line.size() + 1)
        broken(line, "a refusal pointing outside the line: " + r.text());
    // The builder checks sizes and ranges before the array store could object.
    if (r.reason.rfind("the array store refused", 0) == 0) broken(line, "the array store had to refuse: " + r.text());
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

bool isSkippedLine(const std::string& line) {
    const std::size_t first = line.find_first_not_of(" \t");
    return first == std::string::npos || line[first] == '#';
}

// The same bytes as a call file on standard input: one clean JSON line for
// each line that is neither blank nor a comment, and the status that the
// worst of them calls for.
void runAsFile(const std::string& data) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < data.size();) {
        std::size_t end = data.find('\n', start);
        if (end == std::string::npos) end = data.size();
        std::string line = data.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!isSkippedLine(line)) lines.push_back(line);
        start = end + 1;
    }
    std::istringstream in(data);
    std::ostringstream out;
    std::ostringstream err;
    const int status = hxshell::runShell({"--json", "--max-elements", std::to_string(kMaxElements), "--plugin",
                                          fuzz_rules::pluginPath(), "--file", "-"},
                                         in, out, err);
    std::istringstream json(out.str());
    std::string row;
    std::size_t rows = 0;
    int worst = hxshell::kExitReturned;
    while (std::getline(json, row)) {
        requireCleanJson(data, row);
        if (row.rfind("{\"status\":\"invalid\"", 0) == 0) worst = hxshell::kExitInvalid;
        if (row.rfind("{\"status\":\"error\"", 0) == 0 && worst == hxshell::kExitReturned) worst = hxshell::kExitError;
        ++rows;
    }
    if (rows != lines.size())
        broken(data, "the call file gave " + std::to_string(rows) + " JSON lines for " + std::to_string(lines.size()) +
                         " calls");
    if (status != worst) broken(data, "the call file's exit status " + std::to_string(status) + " is not " +
                                          std::to_string(worst));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_rules::plugin();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    runAsFile(line);
    hxshell::Refusal refusal;
    const std::optional<hxshell::CallText> call = hxshell::parseCall(line, &refusal);
    if (!call) {
        requireRefusal(line, refusal);
        requireCleanJson(line, hxshell::invalidJson(refusal.text()));
        return 0;
    }
    hxshell::BuildLimits limits;
    limits.maxElements = kMaxElements;
    const auto arrays = hxshell::buildArguments(*call, limits, &refusal);
    if (!arrays) {
        requireRefusal(line, refusal);
        requireCleanJson(line, hxshell::invalidJson(refusal.text()));
        return 0;
    }
    if (arrays->size() != call->arguments.size()) broken(line, "not one array per argument");
    std::size_t total = 0;
    std::vector<const Array*> inputs;
    for (const auto& a : *arrays) {
        if (!a) broken(line, "an argument built no array");
        total += deepCount(line, *a);
        inputs.push_back(a.get());
    }
    if (total > kMaxElements * hxshell::kCallBudgetFactor) broken(line, "the call's arrays passed its budget");
    const standin::Outcome outcome = fuzz_rules::callAndCheck(fuzz_rules::CallSetup{}, inputs);
    requireCleanJson(line, hxshell::outcomeJson(outcome));
    return 0;
}
