// Tab's candidates, from the workspace, the function tables and the folders
// of function files.
#include "run/completion.h"

#include <dirent.h>

#include <algorithm>
#include <set>

#include "library/builders.h"
#include "library/functions.h"
#include "run/machine.h"
#include "run/runtime_functions.h"

namespace hxshell {

namespace {

// Compares at most prefix.size() characters, so an empty prefix matches every name and a name
// shorter than the prefix does not match.
bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// The struct that path (a.b.c, its parts split at '.') names, or null.
const Array* structAt(Machine& m, const std::string& path) {
    // Looks up the first part as a variable, then steps through one field per dot. With no dot,
    // the whole path is the variable's name.
    std::size_t from = 0, dot = path.find('.');
    const ArrayPtr* var = m.variable(path.substr(0, dot));
    const Array* at = var != nullptr ? var->get() : nullptr;
    while (at != nullptr && dot != std::string::npos) {
        from = dot + 1;
        dot = path.find('.', from);
        // Only a 1x1 struct can be stepped into. Anything else gets fieldCount() as its index,
        // which is out of range, so the next line sets null and the loop ends.
        const std::size_t f = at->classId() == hxSTRUCT_CLASS && at->numberOfElements() == 1
                                  ? at->fieldIndex(path.substr(from, dot == std::string::npos ? dot : dot - from))
                                  : at->fieldCount();
        at = f < at->fieldCount() ? at->fieldEntry(0, f) : nullptr;
    }
    return at != nullptr && at->classId() == hxSTRUCT_CLASS ? at : nullptr;
}

}  // namespace

// Collects into a set, so a name offered by several sources appears once and the result comes out
// sorted.
std::vector<std::string> completeName(Machine& m, const std::string& word) {
    std::set<std::string> names;
    const std::size_t dot = word.rfind('.');
    if (dot != std::string::npos) {
        // Splits at the last dot: "s.a.b" looks for fields starting with "b" in s.a, and "s."
        // offers every field of s.
        const std::string base = word.substr(0, dot), part = word.substr(dot + 1);
        if (const Array* s = structAt(m, base))
            for (std::size_t f = 0; f < s->fieldCount(); ++f)
                if (startsWith(s->fieldName(f), part)) names.insert(base + "." + s->fieldName(f));
        // A dotted word ends here even with no match, since function names cannot complete a
        // field.
        return {names.begin(), names.end()};
    }
    auto offer = [&](const std::string& name) {
        if (startsWith(name, word)) names.insert(name);
    };
    for (const auto& v : m.frame().variables) offer(v.first);
    for (const auto& f : m.topFile().functions) offer(f.first);
    // The frame may have no file, so the pointer is tested before its functions are read.
    if (m.frame().file != nullptr)
        for (const auto& f : m.frame().file->functions) offer(f.first);
    for (const std::string& folder : m.functionFolders()) {
        DIR* d = opendir(folder.c_str());
        // A folder that cannot be opened is skipped, so the other sources still give their
        // candidates.
        if (d == nullptr) continue;
        while (const dirent* e = readdir(d)) {
            const std::string file = e->d_name;
            // The length test leaves out a file named just ".m", which would offer an empty name;
            // "foo.m" offers "foo".
            if (file.size() > 2 && file.compare(file.size() - 2, 2, ".m") == 0) offer(file.substr(0, file.size() - 2));
        }
        closedir(d);
    }
    for (const FunctionTable& t : runtimeTables())
        for (std::size_t i = 0; i < t.count; ++i) offer(t.entries[i].name);
    for (const Builder* b : allBuilders()) offer(b->name);
    for (const FunctionTable* t : libraryFamilies())
        for (std::size_t i = 0; i < t->count; ++i) offer(t->entries[i].name);
    offer("argvet");
    return {names.begin(), names.end()};
}

}  // namespace hxshell
