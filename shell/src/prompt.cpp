// The prompt reads through libedit's readline interface; results go through
// the session like any call file's, in the human form.
#include "prompt.h"

#include <editline/readline.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace hxshell {

namespace {

constexpr int kHistoryLines = 1000;

bool isLeave(std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) return false;
    std::size_t last = line.find_last_not_of(" \t;");
    if (last == std::string_view::npos || last < first) return false;
    const std::string_view word = line.substr(first, last - first + 1);
    return word == "exit" || word == "quit";
}

bool isBlank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

// Each missing folder of path, private to the user.
bool makeFolders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) return true;
    }
}

}  // namespace

std::string historyPath() {
    // Only absolute paths count, as the base directory rules say.
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') return std::string(state) + "/hxhost/history";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/state/hxhost/history";
    return "";
}

void runPrompt(Session& session) {
    const std::string history = historyPath();
    using_history();
    stifle_history(kHistoryLines);
    if (!history.empty()) read_history(history.c_str());

    for (std::size_t number = 1;; ++number) {
        char* raw = readline(session.continuing() ? ".. " : ">> ");
        if (raw == nullptr) {
            session.echo("\n");
            break;
        }
        const std::string line(raw);
        std::free(raw);
        if (!isBlank(line)) add_history(line.c_str());
        if (!session.continuing() && isLeave(line)) break;
        if (!session.feedLine(line, number)) break;
    }
    session.finish();

    if (!history.empty() && makeFolders(history.substr(0, history.rfind('/')))) {
        // Made private before anything is written into it.
        const int fd = ::open(history.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            write_history(history.c_str());
        }
    }
}

}  // namespace hxshell
