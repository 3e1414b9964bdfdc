// The function list: every name a statement can call, the runtime's,
// the builders and the library's, with the counts of arguments and outputs
// each takes, in the order names are looked up (a later table's row of a
// name already listed is out of reach and left out), sorted by name.
#include <algorithm>
#include <cstdio>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "driver/json.h"
#include "driver/lists.h"
#include "library/builders.h"
#include "library/functions.h"
#include "run/runtime_functions.h"

namespace hxshell {

namespace {

// One row of the list, whichever table it came from. The strings are copies the row owns, while
// kind is a bare pointer, so it must be given text that outlives the row, as the literals passed
// below do.
struct FunctionInfo {
    std::string name;
    const char* kind;
    std::size_t minArgs, maxArgs, maxOut;  // kAnyCount: no limit
    std::string takes, summary;
};

std::vector<FunctionInfo> functionInfos() {
    std::vector<FunctionInfo> all;
    std::set<std::string> seen;
    auto add = [&](FunctionInfo f) {
        // The insert reports false for a name already seen, so the first row added under a name
        // wins. The set takes its own copy of the name before f is moved from.
        if (seen.insert(f.name).second) all.push_back(std::move(f));
    };
    auto addTable = [&](const FunctionTable& t, const char* kind) {
        for (std::size_t i = 0; i < t.count; ++i) {
            const FunctionEntry& e = t.entries[i];
            // A std::string cannot be built from a null pointer, so an entry with no summary gets
            // an empty one.
            add({e.name, kind, e.minArgs, e.maxArgs, e.maxOut, e.arity, e.summary != nullptr ? e.summary : ""});
        }
    };
    // The order of these three passes decides which row survives a shared name: runtime, then
    // builder, then library.
    for (const FunctionTable& t : runtimeTables()) addTable(t, "runtime");
    for (const Builder* b : allBuilders())
        add({b->name, "builder", b->minArgs, b->maxArgs, 1, b->arity, ""});
    for (const FunctionTable* t : libraryFamilies()) addTable(*t, "library");
    // Names are unique by now, so the unstable sort still gives one fixed order. The comparison is
    // by character code, not by locale.
    std::sort(all.begin(), all.end(), [](const FunctionInfo& a, const FunctionInfo& b) { return a.name < b.name; });
    return all;
}

std::string countText(std::size_t n) { return n == kAnyCount ? "any" : std::to_string(n); }

// Gives "2" for 2 and 2, "1-3" for 1 and 3, "1+" for 1 and no limit, and "any" when both are
// kAnyCount, which the equality test catches first.
std::string rangeText(std::size_t low, std::size_t high) {
    if (low == high) return countText(low);
    return countText(low) + (high == kAnyCount ? "+" : "-" + countText(high));
}

}  // namespace

void writeFunctionList(std::ostream& out, bool json) {
    const std::vector<FunctionInfo> all = functionInfos();
    if (json) {
        for (const FunctionInfo& f : all) {
            // A fresh writer for each function makes every output line a complete JSON object.
            JsonWriter w;
            w.beginObject();
            w.key("version");
            w.number(kJsonVersion);
            w.key("function");
            w.string(f.name);
            w.key("kind");
            w.string(f.kind);
            w.key("minArgs");
            w.number(f.minArgs);
            w.key("maxArgs");
            // No limit is written as null, so that readers never see the marker's value as a real
            // count.
            if (f.maxArgs == kAnyCount) w.null(); else w.number(f.maxArgs);
            w.key("maxOut");
            if (f.maxOut == kAnyCount) w.null(); else w.number(f.maxOut);
            w.key("takes");
            w.string(f.takes);
            w.key("summary");
            w.string(f.summary);
            w.endObject();
            out << w.text() << '\n';
        }
        return;
    }
    out << "FUNCTIONS a statement can call; a function file of the user's of the same\n"
           "name comes first. ARGS and OUTS are the counts each takes and gives (N+ is\n"
           "N or more).\n\n";
    char line[512];
    std::snprintf(line, sizeof line, "%-12s %-8s %-6s %-5s %s\n", "name", "kind", "args", "outs", "takes");
    out << line;
    for (const FunctionInfo& f : all) {
        // The widths must match the header's above. They are minimums, so a longer name shifts its
        // row instead of being cut. The last three fields add the summary in parentheses, or
        // nothing when it is empty.
        std::snprintf(line, sizeof line, "%-12s %-8s %-6s %-5s %s%s%s%s\n", f.name.c_str(), f.kind,
                      rangeText(f.minArgs, f.maxArgs).c_str(), countText(f.maxOut).c_str(), f.takes.c_str(),
                      f.summary.empty() ? "" : " (", f.summary.c_str(), f.summary.empty() ? "" : ")");
        out << line;
    }
}

}  // namespace hxshell
