// hxhost: runs argvet calls from the terminal, a file or a script.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "shell.h"

int main(int argc, char** argv) {
    try {
        std::vector<std::string> args(argv + 1, argv + argc);
        return hxshell::runShell(args, std::cin, std::cout, std::cerr);
    } catch (const std::exception& e) {
        // Only running out of memory is left to end up here.
        std::cerr << "hxhost: " << e.what() << "\n";
        return hxshell::kExitInvalid;
    }
}
