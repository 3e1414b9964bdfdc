// One run of hxhost: the interpreter, the plug-in it calls, the output form,
// and the tally that decides the exit status.
#pragma once

#include <csignal>
#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "run/interpreter.h"
#include "driver/options.h"
#include "driver/records.h"
#include "standin/host.h"

namespace hxshell {

// Exit statuses.
constexpr int kExitReturned = 0;
constexpr int kExitError = 1;
constexpr int kExitInvalid = 2;

class Session {
public:
    // callFile: the statements come from call files, so refusals in the
    // human form name their line and the removal notice is counted.
    // interrupt: the flag Ctrl-C sets at the prompt, or null for a run of
    // files or a call (whose --timeout counts for the whole run);
    // pluginFile: the plug-in's file, as `which argvet` names it.
    Session(const Options& options, const standin::Plugin& plugin, std::ostream& out, std::ostream& err,
            bool callFile, volatile std::sig_atomic_t* interrupt = nullptr, const std::string& pluginFile = "");

    // A call file read whole (path "-" for standard input): its functions
    // are known from here on. Returns how many of lines to feed.
    std::size_t beginFile(const std::string& path, const std::vector<std::string>& lines);
    // One physical line. False once the output failed or the run was
    // stopped (--stop-on-error, --timeout): run nothing more.
    bool feedLine(std::string_view line, std::size_t number);
    // The end of a call file or of the input: a statement still waiting is
    // refused.
    bool finish();
    bool continuing() const { return interpreter_.continuing(); }
    bool skips(std::string_view line) const { return interpreter_.skips(line); }
    std::vector<std::string> completions(const std::string& word) const { return interpreter_.completions(word); }
    // Forgets a statement still waiting for its continuation, as if it had
    // never been typed: nothing is shown or counted.
    void drop() { interpreter_.finish([](const Event&) { return true; }); }

    // Writes text to standard error in the human form (not under --quiet):
    // the echo of a call file's lines.
    bool echo(const std::string& text);
    // A message of the shell's own on standard error.
    void note(const std::string& text);
    // The notice count and the summary line, in the human form.
    bool summarize();

    // The interpreter's sink: shows one event (running the plug-in for a
    // call), and answers whether the run may go on.
    bool handle(const Event& e);

    void markUnreadable() { unreadable_ = true; }
    // Refusals name their line, as in a call file: a call of several lines.
    void nameLines() { lineNumbers_ = true; }
    bool outputFailed() const { return outputFailed_; }
    bool stopped() const { return stopped_; }
    int status() const;

private:
    bool onCall(const Event& e);
    bool flushed();

    const Options& o_;
    const standin::Plugin& plugin_;
    std::ostream& out_;
    std::ostream& err_;
    bool callFile_;
    Interpreter interpreter_;
    HumanForm human_;
    // Calls that returned, raised an error (caught among them), errors of
    // the program's own that nothing caught, refusals, timeouts.
    std::size_t returned_ = 0, errors_ = 0, caught_ = 0, programErrors_ = 0, invalid_ = 0, timeouts_ = 0;
    bool unreadable_ = false;
    bool lineNumbers_ = false;
    bool stopped_ = false;
    bool outputFailed_ = false;
};

}  // namespace hxshell
