// State the stand-in host keeps for a session, private to the host library.
#pragma once

#include <string>

#include "standin/host.h"

namespace standin {

// How the host abandons a plug-in call: only the host catches it.
struct HostError {
    Message message;
};

namespace detail {
StringCopyMode stringCopyMode();
}  // namespace detail

// Forgets the warnings recorded so far, keeping the room they took.
void discardWarnings();

}  // namespace standin
