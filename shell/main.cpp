// hxhost: runs argvet calls from the terminal, a file or a script.
#include <iostream>
#include <string>
#include <vector>

#include "shell.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return hxshell::runShell(args, std::cin, std::cout, std::cerr);
}
