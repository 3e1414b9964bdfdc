// The interactive prompt: line editing and history through libedit.
#pragma once

#include <csignal>
#include <string>

#include "driver/session.h"

namespace hxshell {

// Reads statements at a ">> " prompt until exit, quit or the end of input.
// A block typed over several lines waits at ".. " until its end.
void runPrompt(Session& session);

// The flag Ctrl-C sets while the prompt runs: what runs checks it at loop
// iterations and calls, and stops, keeping the workspace.
volatile std::sig_atomic_t* promptInterrupt();

// Where the history is kept: $XDG_STATE_HOME/hxhost/history, else
// ~/.local/state/hxhost/history; "" when neither can be named.
std::string historyPath();

}  // namespace hxshell
