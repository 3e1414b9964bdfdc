// Looking a function up across the family tables, and the checks every
// function shares: how many arguments it takes and how many outputs it gives.
#include "library/functions.h"

namespace hxshell {

namespace {

// Order matters here: findFunction stops at its first match, so a name held by two tables resolves
// to the earlier one.
const FunctionTable* const kFamilies[] = {
    &kTypeFunctions, &kMathFunctions, &kReductionFunctions, &kReshapeFunctions, &kTextFunctions, &kLimitFunctions,
    &kApplyFunctions, &kStructFunctions,
};

}  // namespace

// Names match exactly, case included. The pointer leads into a constant table, so callers may keep
// it and must not free it.
const FunctionEntry* findFunction(const std::string& name) {
    for (const FunctionTable* family : kFamilies)
        for (std::size_t i = 0; i < family->count; ++i)
            if (name == family->entries[i].name) return &family->entries[i];
    return nullptr;
}

// Names come out table by table, unsorted, and a name held by two tables appears twice.
std::vector<std::string> functionNames() {
    std::vector<std::string> names;
    for (const FunctionTable* family : kFamilies)
        for (std::size_t i = 0; i < family->count; ++i) names.emplace_back(family->entries[i].name);
    return names;
}

void callFunction(const FunctionEntry& f, FunctionCall& call) {
    const std::size_t n = call.args.size();
    if (n < f.minArgs || (f.maxArgs != kAnyCount && n > f.maxArgs))
        refuse(call.pos, call.name + "(...) takes " + f.arity + ", not " + std::to_string(n));
    // Checked before the function runs, so its body can rely on nargout staying within maxOut.
    if (call.nargout > f.maxOut)
        refuse(call.pos, call.name + "(...) gives at most " + std::to_string(f.maxOut) +
                             (f.maxOut == 1 ? " output" : " outputs") + ", not " + std::to_string(call.nargout));
    f.call(call);
    // maxOut is only an upper bound: a function may give fewer outputs for certain arguments,
    // which shows only once it has run.
    if (call.nargout > call.out.size())
        refuse(call.pos, call.name + "(...) gives " + std::to_string(call.out.size()) + " outputs here, not " +
                             std::to_string(call.nargout));
}

}  // namespace hxshell
