// The rules every argvet call keeps, for the fuzzers: the removal notice
// first, then either a return or one error whose identifier is one of the
// routine's own or the caller's name and a stage's mnemonic, whose message
// is neither empty nor cut; no output set; no input changed. A broken rule
// prints the call and aborts, which libFuzzer records as a finding.
#pragma once

#include <vector>

#include "standin/array.h"
#include "standin/host.h"

namespace fuzz_rules {

// How the host is set up for one call.
struct CallSetup {
    bool poison = false;  // the string copy poisons the buffer of non-text arrays
    standin::WarningState attributeWarning = standin::WarningState::On;
    bool noticeIsError = false;  // the user made the removal notice an error
    int outputCount = 0;
};

// The plug-in, loaded once: ARGVET_FUZZ_PLUGIN, or the one built beside.
const standin::Plugin& plugin();
const char* pluginPath();

// Calls the plug-in with these inputs under this setup, puts the host back
// as it was, and checks the outcome.
standin::Outcome callAndCheck(const CallSetup& setup, const std::vector<const standin::Array*>& inputs);

}  // namespace fuzz_rules
