// hxhost itself: options, the call, the call files or the prompt, each
// statement run through the loaded plug-in, and the outcome shown as a host
// shows it or as JSON records.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "driver/io.h"
#include "driver/records.h"
#include "driver/session.h"

namespace hxshell {

// Runs the shell on args (without the program name); standard input is in,
// a terminal when terminal is set. Returns the exit status.
int runShell(const std::vector<std::string>& args, ByteSource& in, std::ostream& out, std::ostream& err,
             bool terminal = false);
int runShell(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace hxshell
