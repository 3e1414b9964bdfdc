// Building the stand-in host's arrays from a parsed call: resolving builder
// names, checking arity, classes, ranges and sizes, and only then
// allocating.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "parser.h"
#include "standin/array.h"

namespace hxshell {

// 16 Mi elements: 256 MiB even for a complex double array.
constexpr std::size_t kDefaultMaxElements = std::size_t{1} << 24;
// All arrays that one call builds, intermediates included, hold at most
// this many times maxElements.
constexpr std::size_t kCallBudgetFactor = 4;

struct BuildLimits {
    std::size_t maxElements = kDefaultMaxElements;  // per array; at least 1
};

// The arrays of the call's arguments, in order; or the refusal.
std::optional<std::vector<standin::ArrayPtr>> buildArguments(const CallText& call, const BuildLimits& limits,
                                                              Refusal* refusal);

}  // namespace hxshell
