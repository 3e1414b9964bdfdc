// Each event becomes one record, flushed at once: a closed pipe or a full
// disk stops the run at the record that met it, before another call runs.
#include "driver/session.h"

#include <ostream>
#include <vector>

namespace hxshell {

Session::Session(const Options& options, const standin::Plugin& plugin, std::ostream& out, std::ostream& err,
                 bool callFile, volatile std::sig_atomic_t* interrupt, const std::string& pluginFile)
    : o_(options),
      plugin_(plugin),
      out_(out),
      err_(err),
      callFile_(callFile),
      interpreter_(
          Limits{options.maxElements, options.seed, options.path, options.timeout, interrupt, interrupt != nullptr,
                 pluginFile}),
      human_(options.quiet, callFile) {}

// Buffered output may fail only when flushed, so the streams are tested after that. The failure is
// remembered for good and reported once; later calls just return false.
bool Session::flushed() {
    out_.flush();
    err_.flush();
    // In --json, standard error carries only the shell's own remarks.
    if (!out_ || (!o_.json && !err_)) {
        if (!outputFailed_) err_ << "hxhost: cannot write the output\n" << std::flush;
        outputFailed_ = true;
    }
    return !outputFailed_;
}

std::size_t Session::beginFile(const std::string& path, const std::vector<std::string>& lines) {
    return interpreter_.beginFile(path, lines, [this](const Event& e) { return handle(e); });
}

// Both flags are final: once either is set, no further line reaches the interpreter. They are
// tested again afterwards because the sink may have set outputFailed_ while this line ran.
bool Session::feedLine(std::string_view line, std::size_t number) {
    if (outputFailed_ || stopped_) return false;
    if (!interpreter_.feedLine(line, number, [this](const Event& e) { return handle(e); })) stopped_ = true;
    return !outputFailed_ && !stopped_;
}

// After a stop the interpreter is not asked to finish, so a statement still waiting is not
// reported as a refusal.
bool Session::finish() {
    if (outputFailed_ || stopped_) return false;
    if (!interpreter_.finish([this](const Event& e) { return handle(e); })) stopped_ = true;
    return !outputFailed_ && !stopped_;
}

// False stops the run: once the output failed, or with --stop-on-error at
// an error that nothing catches or a refusal.
bool Session::handle(const Event& e) {
    switch (e.kind) {
        case Event::Kind::Call: {
            const bool ended = onCall(e);
            return flushed() && !(ended && o_.stopOnError);
        }
        case Event::Kind::Print:
            // The program's own output: --quiet keeps it.
            out_ << (o_.json ? printedJson(e.text, e.line) + '\n' : e.text);
            return flushed();
        case Event::Kind::Warning:
            if (o_.json) {
                if (!o_.quiet) out_ << warningJson(e.message, e.line) << '\n';
            } else if (!o_.quiet) {
                err_ << "Warning: " << e.message.message << '\n';
                if (!e.message.identifier.empty()) err_ << "  [" << e.message.identifier << "]\n";
            }
            return flushed();
        case Event::Kind::Error:
            ++programErrors_;
            if (o_.json)
                out_ << errorJson(e.message, e.line, e.stack) << '\n';
            else
                err_ << "Error: " << e.message.message << '\n'
                     << (e.message.identifier.empty() ? "" : "  [" + e.message.identifier + "]\n") << stackText(e.stack);
            return flushed() && !o_.stopOnError;
        case Event::Kind::Stopped:
            if (!e.interrupted) ++timeouts_;
            if (o_.json)
                out_ << stoppedJson(e.reason, e.line) << '\n';
            else
                err_ << "hxhost: " << e.reason << '\n';
            return flushed();
        case Event::Kind::Show:
            // disp(...) (no name) is the program's output; a value shown
            // by its name is the shell's, which --quiet drops.
            if (!o_.quiet || e.name.empty()) {
                if (o_.json)
                    out_ << shownJson(e) << '\n';
                else
                    out_ << e.text;
            }
            return flushed();
        case Event::Kind::Refused:
            ++invalid_;
            // Inside a function, the stack tells where; line is the
            // top-level statement's.
            if (o_.json) {
                out_ << invalidJson(e.reason, e.stack.empty() ? e.refusedLine : e.line, e.column, e.stack) << '\n';
            } else {
                err_ << "hxhost: ";
                if (callFile_ || lineNumbers_ || !e.stack.empty()) err_ << "line " << e.refusedLine << ", ";
                err_ << "column " << e.column << ": " << e.reason << '\n' << stackText(e.stack);
            }
            return flushed() && !o_.stopOnError;
    }
    return false;
}

namespace {

// Inputs holding at most this many elements in all are fingerprinted
// before and after the call.
constexpr std::size_t kVerifiedElements = std::size_t{1} << 16;

}  // namespace

// True when the call raised an error that nothing catches.
bool Session::onCall(const Event& e) {
    std::vector<const standin::Array*> inputs;
    std::size_t held = 0;
    for (const auto& a : e.arguments) {
        inputs.push_back(a.get());
        held += a->heldElements() <= kVerifiedElements ? a->heldElements() : kVerifiedElements + 1;
    }
    // The inputs are the variables' own storage, shared: the plug-in reads
    // them where they lie. Proving it changed none costs two passes over
    // them, which small inputs (every test's) get; large ones would pay
    // more for the proof than for the check.
    standin::CallOptions options;
    options.verifyInputs = held <= kVerifiedElements;
    standin::Outcome local;
    standin::Outcome& outcome = e.outcome != nullptr ? *e.outcome : local;
    outcome = plugin_.call(inputs, options);
    const bool error = outcome.status == standin::Outcome::Status::Error;
    ++(error ? errors_ : returned_);
    if (error && e.caught) ++caught_;
    const std::vector<Hint> hints = attributeHints(e.arguments, outcome);
    if (o_.json) {
        if ((error && !e.caught) || !o_.quiet) out_ << outcomeJson(outcome, e.line, hints, e.caught, e.stack) << '\n';
    } else {
        err_ << human_.outcome(outcome, hints, e.caught, e.stack);
    }
    if (outcome.outputsSet) err_ << "hxhost: the plug-in set an output slot\n";
    if (outcome.inputsChanged) err_ << "hxhost: the plug-in changed one of its inputs\n";
    return error && !e.caught;
}

// With nothing to write under --json or --quiet, this still answers true, so callers may go on.
bool Session::echo(const std::string& text) {
    if (o_.json || o_.quiet || outputFailed_) return !outputFailed_;
    err_ << text;
    return flushed();
}

// Shown even under --quiet. A failed write here counts as failed output only in the human form.
void Session::note(const std::string& text) {
    err_ << text << std::flush;
    if (!o_.json && !err_) flushed();
}

bool Session::summarize() {
    if (o_.json || o_.quiet || outputFailed_) return !outputFailed_;
    // Refusals count as calls here. With 3 returned, 2 errors of which 1 was caught, and 1
    // refusal, the line reads "6 calls: 3 returned, 2 raised an error (1 caught), 1 not
    // understood".
    const std::size_t calls = returned_ + errors_ + invalid_;
    err_ << human_.noticeCount() << calls << (calls == 1 ? " call: " : " calls: ") << returned_ << " returned, "
         << errors_ << " raised an error" << (caught_ > 0 ? " (" + std::to_string(caught_) + " caught)" : "") << ", "
         << invalid_ << " not understood";
    if (programErrors_ > 0)
        err_ << "; " << programErrors_ << (programErrors_ == 1 ? " other error" : " other errors") << " not caught";
    err_ << '\n';
    return flushed();
}

// Refusals, timeouts, unreadable input and failed output outrank errors. Otherwise 2 errors with
// both caught give kExitReturned, and 2 with one caught give kExitError.
int Session::status() const {
    if (invalid_ > 0 || timeouts_ > 0 || unreadable_ || outputFailed_) return kExitInvalid;
    return errors_ > caught_ || programErrors_ > 0 ? kExitError : kExitReturned;
}

}  // namespace hxshell
