// hxhost's command line: what it asks for, and the help that lists it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "run/interpreter.h"
#include "standin/host.h"

namespace hxshell {

enum class ListKind { None, Attributes, Classes, Functions };

struct Options {
    bool json = false;
    bool quiet = false;
    bool help = false;
    bool version = false;
    ListKind list = ListKind::None;
    std::optional<std::string> plugin;
    std::vector<std::string> files;  // run in order; "-" is standard input
    std::optional<std::string> call;
    std::vector<std::pair<std::string, standin::WarningState>> warnings;
    std::size_t maxElements = kDefaultMaxElements;
    std::uint64_t seed = 0;
    std::vector<std::string> path;  // --path, in order
    double timeout = 0;             // seconds; 0: none
    bool stopOnError = false;
};

struct UsageError {
    std::string message;
};

// Throws UsageError.
Options parseOptions(const std::vector<std::string>& args);

extern const char kHelpText[];

}  // namespace hxshell
