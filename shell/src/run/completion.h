// The names Tab offers at the prompt for the word being typed.
#pragma once

#include <string>
#include <vector>

namespace hxshell {

class Machine;

// Every name that begins with word, sorted, each once: for "s.na" the
// fields of the struct s that begin with "na" (as "s.name"), else the
// variables, the user's functions (the running file's and the function
// files on the path) and every builtin.
std::vector<std::string> completeName(Machine& m, const std::string& word);

}  // namespace hxshell
