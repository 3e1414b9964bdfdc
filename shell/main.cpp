// hxhost: runs argvet calls from the terminal, a file or a script.
#include <unistd.h>

#include <csignal>
#include <exception>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "driver/shell.h"

int main(int argc, char** argv) {
    // A closed pipe shows as a failed write, which the shell stops at.
    std::signal(SIGPIPE, SIG_IGN);
    hxshell::FdOutBuf outBuf(STDOUT_FILENO);
    hxshell::FdOutBuf errBuf(STDERR_FILENO);
    std::ostream out(&outBuf);
    std::ostream err(&errBuf);
    hxshell::FdSource in(STDIN_FILENO);
    try {
        std::vector<std::string> args(argv + 1, argv + argc);
        return hxshell::runShell(args, in, out, err, isatty(STDIN_FILENO) == 1);
    } catch (const std::bad_alloc&) {
        // Statements refuse their own; this is memory for the rest.
        err << "hxhost: not enough memory\n" << std::flush;
        return hxshell::kExitInvalid;
    } catch (const std::exception& e) {
        err << "hxhost: " << e.what() << "\n" << std::flush;
        return hxshell::kExitInvalid;
    }
}
