// Each event becomes one record, flushed at once: a closed pipe or a full
// disk stops the run at the record that met it, before another call runs.
#include "driver/session.h"

#include <ostream>
#include <vector>

namespace hxshell {

Session::Session(const Options& options, const standin::Plugin& plugin, std::ostream& out, std::ostream& err,
                 bool callFile)
    : o_(options),
      plugin_(plugin),
      out_(out),
      err_(err),
      callFile_(callFile),
      interpreter_(Limits{options.maxElements, options.seed}),
      human_(options.quiet, callFile) {}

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

bool Session::feedLine(std::string_view line, std::size_t number) {
    if (outputFailed_) return false;
    interpreter_.feedLine(line, number, [this](const Event& e) { return handle(e); });
    return !outputFailed_;
}

bool Session::finish() {
    if (outputFailed_) return false;
    interpreter_.finish([this](const Event& e) { return handle(e); });
    return !outputFailed_;
}

// False ends the rest of the line: after an error or a refusal, as the host
// does, or once the output failed.
bool Session::handle(const Event& e) {
    switch (e.kind) {
        case Event::Kind::Call: {
            const bool returned = onCall(e);
            return flushed() && returned;
        }
        case Event::Kind::Show:
            if (!o_.quiet) {
                if (o_.json)
                    out_ << shownJson(e) << '\n';
                else
                    out_ << e.text;
            }
            return flushed();
        case Event::Kind::Refused:
            ++invalid_;
            if (o_.json) {
                out_ << invalidJson(e.reason, e.refusedLine, e.column) << '\n';
            } else {
                err_ << "hxhost: ";
                if (callFile_) err_ << "line " << e.refusedLine << ", ";
                err_ << "column " << e.column << ": " << e.reason << '\n';
            }
            flushed();
            return false;
    }
    return false;
}

bool Session::onCall(const Event& e) {
    std::vector<const standin::Array*> inputs;
    for (const auto& a : e.arguments) inputs.push_back(a.get());
    const standin::Outcome outcome = plugin_.call(inputs);
    const bool error = outcome.status == standin::Outcome::Status::Error;
    ++(error ? errors_ : returned_);
    const std::vector<Hint> hints = attributeHints(e.arguments, outcome);
    if (o_.json) {
        if (error || !o_.quiet) out_ << outcomeJson(outcome, e.line, hints) << '\n';
    } else {
        err_ << human_.outcome(outcome, hints);
    }
    if (outcome.outputsSet) err_ << "hxhost: the plug-in set an output slot\n";
    if (outcome.inputsChanged) err_ << "hxhost: the plug-in changed one of its inputs\n";
    return !error;
}

bool Session::echo(const std::string& text) {
    if (o_.json || o_.quiet || outputFailed_) return !outputFailed_;
    err_ << text;
    return flushed();
}

void Session::note(const std::string& text) {
    err_ << text << std::flush;
    if (!o_.json && !err_) flushed();
}

bool Session::summarize() {
    if (o_.json || o_.quiet || outputFailed_) return !outputFailed_;
    const std::size_t calls = returned_ + errors_ + invalid_;
    err_ << human_.noticeCount() << calls << (calls == 1 ? " call: " : " calls: ") << returned_ << " returned, "
         << errors_ << " raised an error, " << invalid_ << " not understood\n";
    return flushed();
}

int Session::status() const {
    if (invalid_ > 0 || unreadable_ || outputFailed_) return kExitInvalid;
    return errors_ > 0 ? kExitError : kExitReturned;
}

}  // namespace hxshell
