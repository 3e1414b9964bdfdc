// The prompt reads through libedit's readline interface; results go through
// the session like any call file's, in the human form.
#include "driver/prompt.h"

#include <editline/readline.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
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

// Writes the whole history, so that a session that is killed keeps what was
// typed. libedit's append_history writes entries twice and without the
// header read_history wants, so the file is rewritten instead; the history
// is stifled, so this stays small.
void keepHistory(const std::string& path) {
    if (path.empty() || !makeFolders(path.substr(0, path.rfind('/')))) return;
    // Made private before anything is written into it.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    ::close(fd);
    write_history(path.c_str());
}

volatile std::sig_atomic_t interrupted = 0;
// Set while readline waits for typing: only then does Ctrl-C need the alarm.
volatile std::sig_atomic_t reading = 0;

// A Ctrl-C that lands after the prompt is drawn but before the editor
// blocks in read() would be lost, and the read would wait for more typing;
// a short one-shot alarm, caught without SA_RESTART, breaks that read too.
constexpr suseconds_t kInterruptFollowUpMicros = 20000;

void setAlarm(suseconds_t micros) {
    struct itimerval timer = {};
    timer.it_value.tv_usec = micros;
    setitimer(ITIMER_REAL, &timer, nullptr);
}

void onInterrupt(int) {
    interrupted = 1;
    // While a statement runs, an alarm would only break its writes.
    if (reading != 0) setAlarm(kInterruptFollowUpMicros);
}

void onAlarm(int) {}

// ---- Tab ----

Session* completing = nullptr;
std::vector<std::string> candidates;

// libedit's generator: state 0 starts a new word; each call hands back one
// candidate, in memory readline frees.
char* nextCandidate(const char*, int state) {
    static std::size_t next = 0;
    if (state == 0) next = 0;
    if (next >= candidates.size()) return nullptr;
    return strdup(candidates[next++].c_str());
}

// Inside quotes, or for a word with a '/', the candidates are files; else
// names (variables, functions, fields after "s."), and files when no name
// fits.
char** complete(const char* text, int start, int) {
    rl_attempted_completion_over = 1;
    const std::string word(text);
    const bool quoted = start > 0 && (rl_line_buffer[start - 1] == '\'' || rl_line_buffer[start - 1] == '"');
    candidates.clear();
    if (!quoted && word.find('/') == std::string::npos && completing != nullptr)
        candidates = completing->completions(word);
    if (candidates.empty()) return rl_completion_matches(text, rl_filename_completion_function);
    return rl_completion_matches(text, nextCandidate);
}

}  // namespace

volatile std::sig_atomic_t* promptInterrupt() { return &interrupted; }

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
    rl_initialize();
    using_history();
    stifle_history(kHistoryLines);
    if (!history.empty()) read_history(history.c_str());
    completing = &session;
    rl_attempted_completion_function = complete;
    // '.' and '/' stay inside a word: s.field, a/path.
    static char breaks[] = " \t\n\"'`@$><=;|&{([,+-*\\^~:)]}";
    rl_completer_word_break_characters = breaks;
    rl_completion_append_character = '\0';

    // Ctrl-C drops the line being typed, and a statement waiting for its
    // continuation, instead of ending the shell. No SA_RESTART: the
    // interrupted read is what ends readline.
    struct sigaction interrupt = {};
    interrupt.sa_handler = onInterrupt;
    sigemptyset(&interrupt.sa_mask);
    struct sigaction before = {};
    sigaction(SIGINT, &interrupt, &before);
    struct sigaction alarm = {};
    alarm.sa_handler = onAlarm;
    sigemptyset(&alarm.sa_mask);
    struct sigaction alarmBefore = {};
    sigaction(SIGALRM, &alarm, &alarmBefore);

    // Lines dropped with Ctrl-C were never entered, so they are not counted.
    for (std::size_t number = 1;;) {
        interrupted = 0;
        reading = 1;
        // libedit draws the prompt before it takes the terminal out of cooked
        // mode: keys typed in between would be echoed twice, and a Ctrl-D
        // would become the kernel's end of file, which the editor drops.
        rl_prep_terminal(1);
        char* raw = readline(session.continuing() ? ".. " : ">> ");
        reading = 0;
        setAlarm(0);
        if (interrupted) {
            std::free(raw);
            session.echo("\n");
            session.drop();
            continue;
        }
        if (raw == nullptr) {
            session.echo("\n");
            break;
        }
        const std::string line(raw);
        std::free(raw);
        if (!isBlank(line)) {
            add_history(line.c_str());
            keepHistory(history);
        }
        if (!session.continuing() && isLeave(line)) break;
        if (!session.feedLine(line, number++)) break;
    }
    session.finish();
    completing = nullptr;
    sigaction(SIGINT, &before, nullptr);
    sigaction(SIGALRM, &alarmBefore, nullptr);
}

}  // namespace hxshell
