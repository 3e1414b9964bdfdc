// Asking the loaded plug-in whether one attribute holds for an array.
#pragma once

#include <string>

#include "support/plugin_call.h"

namespace argvet_test {

// The identifier mnemonic an attribute fails with, as callers see it.
std::string idSuffixOf(const std::string& attribute);

// Vets a copy of a under the single attribute, with CLASSES naming a's own
// class so that the class stage lets it through. True when the call
// returns; false when it raises that attribute's error. Anything else (a
// warning, another error) is a test failure.
bool holds(const standin::Array& a, const std::string& attribute);

}  // namespace argvet_test
