// The machine's frames, variables, clock and the driver's sink. Calls live
// in calls.cpp.
#include "run/machine.h"

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <utility>

#include "host/hx_messages.h"

#include "run/evaluator.h"
#include "values/structs.h"

namespace hxshell {

namespace {

volatile std::sig_atomic_t noInterrupt = 0;

// The coarse monotonic clock costs a few nanoseconds, so every loop
// iteration and call may read it; its few milliseconds of grain do for a
// timeout.
std::int64_t now() {
    struct timespec t = {};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The room the evaluator may take on the C++ stack: the limit less a margin
// for the deepest expression and the plug-in below the last check.
std::size_t stackRoom() {
    constexpr std::size_t kDefault = std::size_t{8} << 20;
    constexpr std::size_t kMargin = std::size_t{2} << 20;
    struct rlimit r = {};
    std::size_t limit = kDefault;
    if (getrlimit(RLIMIT_STACK, &r) == 0 && r.rlim_cur != RLIM_INFINITY) limit = static_cast<std::size_t>(r.rlim_cur);
    return limit > 2 * kMargin ? limit - kMargin : limit / 2;
}

}  // namespace

Machine::Machine(const Limits& limits)
    : limits_(limits),
      random_(limits.seed),
      liveLimit_(limits.maxElements > std::numeric_limits<std::size_t>::max() / kCallBudgetFactor
                     ? std::numeric_limits<std::size_t>::max()
                     : std::max<std::size_t>(limits.maxElements, 1) * kCallBudgetFactor),
      topFile_(std::make_shared<FunctionFile>()),
      interrupt_(limits.interrupt != nullptr ? limits.interrupt : &noInterrupt),
      stackRoom_(stackRoom()) {
    frames_.push_back(std::make_unique<Frame>());
    frames_.back()->file = topFile_.get();
    restartClock();
}

void Machine::restartClock() {
    if (!(limits_.timeoutSeconds > 0)) return;
    timed_ = true;
    deadline_ = now() + static_cast<std::int64_t>(limits_.timeoutSeconds * 1e9);
}

Machine::~Machine() = default;

void Machine::report(const Event& e) {
    if (sink_ != nullptr && !(*sink_)(e)) throw Halt{Halt::Why::Stop, ""};
}

ArrayPtr* Machine::variable(const std::string& name) {
    Variables& vars = frame().variables;
    const auto it = vars.find(name);
    return it == vars.end() ? nullptr : &it->second;
}

std::size_t Machine::elementsOf(const Array* a) { return a == nullptr ? 0 : heldCount(*a); }

namespace {

void overLimit(std::size_t total, std::size_t limit, Pos pos) {
    refuse(pos, "the variables would hold " + std::to_string(total) + " elements in all, more than " +
                    std::to_string(limit) + " (" + std::to_string(kCallBudgetFactor) + " times --max-elements)");
}

}  // namespace

void Machine::setVariable(const std::string& name, ArrayPtr value, Pos pos) {
    const std::size_t limit = liveLimit_;
    ArrayPtr& slot = frame().variables[name];
    const std::size_t before = elementsOf(slot.get());
    const std::size_t after = elementsOf(value.get());
    if (after > before && live_ - before + after > limit) {
        if (!slot) frame().variables.erase(name);
        overLimit(live_ - before + after, limit, pos);
    }
    live_ = live_ - before + after;
    slot = std::move(value);
}

void Machine::changedVariable(std::size_t before, std::size_t after, Pos pos) {
    live_ = live_ - before + after;
    if (after > before && live_ > liveLimit_) overLimit(live_, liveLimit_, pos);
}

void Machine::clearVariables(const std::vector<std::string>& names) {
    Variables& vars = frame().variables;
    if (names.empty()) {
        for (const auto& v : vars) live_ -= elementsOf(v.second.get());
        vars.clear();
        return;
    }
    for (const std::string& name : names) {
        const auto it = vars.find(name);
        if (it == vars.end()) continue;
        live_ -= elementsOf(it->second.get());
        vars.erase(it);
    }
}

void Machine::setCallFile(const std::string& folder, std::shared_ptr<FunctionFile> file) {
    folder_ = folder;
    topFile_ = file ? std::move(file) : std::make_shared<FunctionFile>();
    frames_.front()->file = topFile_.get();
    files_.clear();
}

void Machine::print(const std::string& text) {
    Event e;
    e.kind = Event::Kind::Print;
    e.line = topLine_;
    e.text = text;
    report(e);
}

std::vector<Value> Machine::callFunction(const Array& function, std::vector<Value> args, std::size_t nargout,
                                         Pos pos) {
    Budget budget(limits_.maxElements);
    budget.spend(live_, pos);
    return callValue(function, std::move(args), nargout, pos, budget);
}

void Machine::argvet(std::vector<ArrayPtr> arguments, Pos) {
    standin::Outcome outcome;
    Event e;
    e.kind = Event::Kind::Call;
    e.line = topLine_;
    e.arguments = std::move(arguments);
    e.outcome = &outcome;
    e.caught = tries_ > 0;
    if (!e.caught) e.stack = stack();
    report(e);
    // lastwarn counts a warning that is off too.
    std::size_t at = 0;
    std::optional<standin::Message> silenced = standin::takeSilencedWarning(&at);
    if (silenced && at >= outcome.warnings.size())
        lastWarning = std::move(*silenced);
    else if (!outcome.warnings.empty())
        lastWarning = outcome.warnings.back();
    if (outcome.status != standin::Outcome::Status::Error) return;
    lastError = outcome.error.message;
    throw RunError{outcome.error.identifier, outcome.error.message, stack(), true};
}

void Machine::warn(const std::string& identifier, const std::string& message, Pos) {
    const std::optional<standin::Message> raised =
        standin::runGuarded([&] { hxWarningMsgIdAndTxt(identifier.c_str(), "%s", message.c_str()); });
    if (raised) throw RunError{raised->identifier, raised->message, stack(), false};
    if (std::optional<standin::Message> silenced = standin::takeSilencedWarning()) lastWarning = std::move(*silenced);
    for (standin::Message& m : standin::takeWarnings()) {
        lastWarning = m;
        Event e;
        e.kind = Event::Kind::Warning;
        e.line = topLine_;
        e.message = std::move(m);
        report(e);
    }
}

std::vector<StackLine> Machine::stack() const {
    std::vector<StackLine> out;
    for (std::size_t k = frames_.size(); k-- > 1;) out.push_back(StackLine{frames_[k]->name, frames_[k]->line});
    return out;
}

void Machine::checkClock() {
    if (*interrupt_ != 0) throw Halt{Halt::Why::Interrupt, "interrupted"};
    if (timed_ && now() > deadline_) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%g", limits_.timeoutSeconds);
        throw Halt{Halt::Why::Timeout, std::string("the run went past --timeout ") + seconds +
                                           (limits_.timeoutSeconds == 1 ? " second" : " seconds")};
    }
}

void Machine::setStackBase() { stackBase_ = static_cast<char*>(__builtin_frame_address(0)); }

void Machine::enter(Pos) {
    tick();
    if (frames_.size() > kMaxCallDepth)
        throw RunError{kRecursionIdentifier,
                       "the calls nest deeper than " + std::to_string(kMaxCallDepth) + ", the recursion limit", stack(),
                       false};
    const char* here = static_cast<const char*>(__builtin_frame_address(0));
    if (stackBase_ != nullptr && here < stackBase_ && static_cast<std::size_t>(stackBase_ - here) > stackRoom_)
        throw RunError{kRecursionIdentifier, "the calls nest too deeply for the stack's room", stack(), false};
}

}  // namespace hxshell
