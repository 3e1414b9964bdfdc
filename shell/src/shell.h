// hxhost itself: options, reading calls from the command line or a file,
// running each through the loaded plug-in, and showing the outcome as a host
// shows it or as JSON lines.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "standin/host.h"

namespace hxshell {

// Lines of a call file longer than this are refused unread.
constexpr std::size_t kMaxLineBytes = std::size_t{1} << 20;

// Exit statuses.
constexpr int kExitReturned = 0;
constexpr int kExitError = 1;
constexpr int kExitInvalid = 2;

// Runs the shell on args (without the program name), reading a call file
// "-" from in. Returns the exit status.
int runShell(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

// The --json line of an outcome, or of a refused text (no line break).
std::string outcomeJson(const standin::Outcome& outcome);
std::string invalidJson(const std::string& reason);
// The human form: warnings in order, then the error, one block each.
std::string outcomeText(const standin::Outcome& outcome);

}  // namespace hxshell
