// The interactive prompt: line editing and history through libedit.
#pragma once

#include <string>

#include "driver/session.h"

namespace hxshell {

// Reads statements at a ">> " prompt until exit, quit or the end of input.
void runPrompt(Session& session);

// Where the history is kept: $XDG_STATE_HOME/hxhost/history, else
// ~/.local/state/hxhost/history; "" when neither can be named.
std::string historyPath();

}  // namespace hxshell
