// The functions of one family, lists of values: deal, which hands its
// inputs out to as many outputs; and isstring and isStringScalar, which
// answer false, since hxhost has no string class.
#include <string>
#include <utility>

#include "library/functions.h"
#include "values/operations.h"

namespace hxshell {

namespace {

// [a, b] = deal(x) copies x to each; [a, b] = deal(x, y) gives each its own.
void callDeal(FunctionCall& c) {
    const std::size_t wanted = c.nargout == 0 ? 1 : c.nargout;
    if (c.args.size() == 1) {
        for (std::size_t k = 1; k < wanted; ++k) c.out.push_back(copyOf(*c.args[0].array, c.pos, c.budget));
        c.out.insert(c.out.begin(), std::move(c.args[0]));
        return;
    }
    if (c.args.size() != wanted)
        refuse(c.pos, "deal(...) takes one input, or one for each of its " + std::to_string(wanted) + " outputs, not " +
                          std::to_string(c.args.size()));
    for (Value& v : c.editArgs) c.out.push_back(std::move(v));
}

void callFalse(FunctionCall& c) {
    c.budget.reserve(1, c.pos, "the answer");
    Value v = valueOf(newLogical(Dims{1, 1}, c.pos));
    v.array->real<hxLogical>()[0] = 0;
    c.out.push_back(std::move(v));
}

const FunctionEntry kLists[] = {
    {"deal",           1, kAnyCount, kAnyCount, "one value, or one for each output", callDeal},
    {"isstring",       1, 1,         1,         "one value",                         callFalse},
    {"isStringScalar", 1, 1,         1,         "one value",                         callFalse},
};

}  // namespace

const FunctionTable kValueListFunctions{kLists, sizeof kLists / sizeof kLists[0]};

}  // namespace hxshell
