// One run of hxhost: the interpreter, the plug-in it calls, the output form,
// and the tally that decides the exit status.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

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
    Session(const Options& options, const standin::Plugin& plugin, std::ostream& out, std::ostream& err,
            bool callFile);

    // One physical line. False once the output failed: run nothing more.
    bool feedLine(std::string_view line, std::size_t number);
    // The end of a call file or of the input: a statement still waiting is
    // refused.
    bool finish();
    bool continuing() const { return interpreter_.continuing(); }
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

    // The interpreter's sink: shows one event, and answers whether the rest
    // of its line may run.
    bool handle(const Event& e);

    void markUnreadable() { unreadable_ = true; }
    bool outputFailed() const { return outputFailed_; }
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
    std::size_t returned_ = 0, errors_ = 0, invalid_ = 0;
    bool unreadable_ = false;
    bool outputFailed_ = false;
};

}  // namespace hxshell
