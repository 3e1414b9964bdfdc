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

// checkClock reads through interrupt_ without a null test, so a caller that gave no flag gets this
// one, which stays 0.
volatile std::sig_atomic_t noInterrupt = 0;

// The coarse monotonic clock costs a few nanoseconds, so every loop
// iteration and call may read it; its few milliseconds of grain do for a
// timeout.
std::int64_t now() {
    struct timespec t = {};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
    // The seconds are widened before the multiplication, so the product is formed in 64 bits.
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The room the evaluator may take on the C++ stack: the limit less a margin
// for the deepest expression and the plug-in below the last check.
std::size_t stackRoom() {
    constexpr std::size_t kDefault = std::size_t{8} << 20;
    constexpr std::size_t kMargin = std::size_t{2} << 20;
    struct rlimit r = {};
    std::size_t limit = kDefault;
    // With no limit set, or when the query fails, 8 MiB is assumed: an infinite limit taken as a
    // number would leave enter's check without effect.
    if (getrlimit(RLIMIT_STACK, &r) == 0 && r.rlim_cur != RLIM_INFINITY) limit = static_cast<std::size_t>(r.rlim_cur);
    // A limit of 8 MiB leaves 6 MiB. At 4 MiB or less half is taken instead, so 3 MiB gives 1.5
    // MiB and the unsigned subtraction cannot wrap.
    return limit > 2 * kMargin ? limit - kMargin : limit / 2;
}

}  // namespace

// liveLimit_ is maxElements times kCallBudgetFactor, held at the largest size_t where the product
// would overflow; a maxElements of 0 counts as 1. The frame pushed here is the bottom one, for
// statements outside any function: setCallFile reaches it as frames_.front(), and stack() leaves
// it out.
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
    // Written as a negated test so that NaN, like zero and negatives, sets no deadline.
    if (!(limits_.timeoutSeconds > 0)) return;
    timed_ = true;
    deadline_ = now() + static_cast<std::int64_t>(limits_.timeoutSeconds * 1e9);
}

Machine::~Machine() = default;

void Machine::report(const Event& e) {
    // A sink that answers false ends the run by exception, so nothing after report() in its
    // callers happens: argvet, for one, then never looks at the outcome.
    if (sink_ != nullptr && !(*sink_)(e)) throw Halt{Halt::Why::Stop, ""};
}

// A read takes the same way as a write, so it too may create the [] of a persistent variable.
const ArrayPtr* Machine::variable(const std::string& name) { return variableSlot(name); }

// Ordinary variables are looked up before persistent ones, and null means the name is neither. The
// pointer leads into the table itself, so it must not be used after the name is cleared.
ArrayPtr* Machine::variableSlot(const std::string& name) {
    Frame& f = frame();
    const auto it = f.variables.find(name);
    if (it != f.variables.end()) return &it->second;
    if (f.persistent.empty() || f.persistent.count(name) == 0) return nullptr;
    // A persistent variable lives in the store, whichever call reaches it.
    ArrayPtr& slot = persistents_[f.persistentKey][name];
    // The slot is empty when clearPersistent dropped the stored value while this frame still lists
    // the name: the variable starts again from [].
    if (!slot) {
        slot = newNumeric(hxDOUBLE_CLASS, Dims{0, 0}, false, Pos{});
        hold(slot.get());
    }
    return &slot;
}

void Machine::declarePersistent(const std::vector<std::string>& names, Pos pos) {
    Frame& f = frame();
    if (f.function == nullptr) refuse(pos, "persistent variables hold only inside a function");
    // The key joins file and function, so every call of one function shares its values, while
    // functions of the same name in two files keep theirs apart.
    f.persistentKey = f.file->name + "/" + f.function->name;
    for (const std::string& name : names) {
        const auto& ins = f.function->inputs;
        const auto& outs = f.function->outputs;
        if (std::find(ins.begin(), ins.end(), name) != ins.end() ||
            std::find(outs.begin(), outs.end(), name) != outs.end())
            refuse(pos, "`" + name + "` is an input or output of " + f.function->name + ", so it cannot be persistent");
        // variableSlot finds ordinary variables first, so a name that was both would hide its
        // persistent value.
        if (f.variables.count(name) != 0)
            refuse(pos, "`" + name + "` already has a value here: declare it persistent before its first use");
        f.persistent.insert(name);
        ArrayPtr& slot = persistents_[f.persistentKey][name];
        // Only the first declaration makes the value; later calls find the slot filled and keep
        // what it holds.
        if (!slot) {
            slot = newNumeric(hxDOUBLE_CLASS, Dims{0, 0}, false, pos);  // [] until first set
            hold(slot.get());
        }
    }
}

// The roots passed on are the call's results and every persistent value. Everything thrown is
// caught, since an exception leaving a noexcept function would end the process.
void Machine::sweepHandles(std::uint64_t mark, const std::vector<Value>& out) noexcept {
    try {
        std::vector<const Array*> roots;
        for (const Value& v : out)
            if (v.array) roots.push_back(v.array.get());
        for (const auto& function : persistents_)
            for (const auto& v : function.second)
                if (v.second) roots.push_back(v.second.get());
        handles_.sweep(mark, roots);
    } catch (...) {
    }
}

// An empty name clears every function's values. Otherwise either half of the key may match: "a/b"
// is cleared by "a" and by "b".
void Machine::clearPersistent(const std::string& fileName) {
    for (auto it = persistents_.begin(); it != persistents_.end();) {
        const std::string& key = it->first;  // FILE/FUNCTION
        const std::size_t slash = key.find('/');
        if (!fileName.empty() && key.compare(0, slash, fileName) != 0 && key.compare(slash + 1, std::string::npos, fileName) != 0) {
            ++it;
            continue;
        }
        // Counted out before the erase, while the array is still there to be read.
        for (const auto& v : it->second) drop(v.second.get(), elementsOf(v.second.get()));
        it = persistents_.erase(it);
    }
}

void Machine::hold(const Array* a) {
    if (a == nullptr) return;
    a->setNames(a->names() + 1);
    // Only the first holder adds to live_: 100 elements held by both x and y count as 100, not
    // 200.
    if (a->names() == 1) live_ += a->heldElements();
}

// a is still held, by the variable or another holder.
void Machine::drop(const Array* a, std::size_t held) {
    // Storage that no variable holds was never counted, and lowering its count would wrap below
    // zero.
    if (a == nullptr || a->names() == 0) return;
    a->setNames(a->names() - 1);
    if (a->names() == 0) live_ -= held;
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
    Frame& f = frame();
    const bool kept = f.persistent.count(name) != 0 && f.variables.count(name) == 0;
    ArrayPtr& slot = kept ? *variableSlot(name) : f.variables[name];
    const Array* old = slot.get();
    const Array* now = value.get();
    // Needed for x = x: the steps below would raise the count to 2, then set it to 0 while x still
    // holds the array.
    if (old == now) return;
    // Storage another variable holds is counted already; the old storage
    // stops counting with its last variable.
    const bool oldLast = old != nullptr && old->names() == 1;
    const bool nowCounted = now != nullptr && now->names() != 0;
    const std::size_t before = oldLast ? old->heldElements() : 0;
    const std::size_t after = now != nullptr && !nowCounted ? now->heldElements() : 0;
    // Tested before any count changes, so a refusal leaves the old value in place. With a limit of
    // 1000 and 900 live, replacing 300 elements by 500 would make 1100 and is refused. A value no
    // larger than the old one passes even when the total is over.
    if (after > before && live_ - before + after > limit) {
        // The lookup above made an empty entry for a new name; left behind, it would pass for a
        // variable without a value.
        if (!slot) frame().variables.erase(name);
        overLimit(live_ - before + after, limit, pos);
    }
    if (now != nullptr) now->setNames(nowCounted ? now->names() + 1 : 1);
    if (old != nullptr) old->setNames(oldLast ? 0 : old->names() - 1);
    live_ = live_ - before + after;
    // Last, because old may be freed by this move and its count is written above.
    slot = std::move(value);
}

// Settles the counts after a write into a variable, also after one that failed partway. before is
// the size measured ahead of the write, since an array changed in place can no longer tell it. A
// nonzero names() on now marks storage that is already counted.
void Machine::changedVariable(const Array* shared, std::size_t before, const Array* now, Pos pos) {
    if (now != nullptr && now->names() != 0) {
        // The same storage, changed in place (or not at all, when shared).
        const std::size_t after = elementsOf(now);
        live_ = live_ - before + after;
        // Unlike setVariable, this check comes after the change, so live_ already matches what the
        // variable holds when it throws.
        if (after > before && live_ > liveLimit_) overLimit(live_, liveLimit_, pos);
        return;
    }
    // New storage: a copy of the shared one, or what replaced this variable's own.
    if (shared != nullptr)
        drop(shared, before);
    else
        live_ -= before;
    hold(now);
    if (live_ > liveLimit_) overLimit(live_, liveLimit_, pos);
}

void Machine::clearVariables(const std::vector<std::string>& names) {
    Variables& vars = frame().variables;
    if (names.empty()) {
        for (const auto& v : vars) drop(v.second.get(), elementsOf(v.second.get()));
        vars.clear();
        frame().persistent.clear();  // the binding goes; the function keeps the value
        return;
    }
    for (const std::string& name : names) {
        // clear functions, and clear NAME of a function file: its persistent variables.
        if (name == "functions") clearPersistent("");
        // A name that is no variable here is taken as a file's or function's. This must precede
        // the erase below, after which a persistent name would look unbound.
        if (vars.count(name) == 0 && frame().persistent.count(name) == 0) clearPersistent(name);
        frame().persistent.erase(name);
        const auto it = vars.find(name);
        if (it == vars.end()) continue;
        drop(it->second.get(), elementsOf(it->second.get()));
        vars.erase(it);
    }
}

void Machine::setCallFile(const std::string& folder, std::shared_ptr<FunctionFile> file) {
    folder_ = folder;
    // A null file becomes an empty one, so the bottom frame always has a file to point at. Its
    // plain pointer is renewed next, as topFile_ may have been the old file's last owner.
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
    // What the variables already hold is spent first, so the call gets only the rest of the
    // allowance.
    budget.spend(live_, pos);
    return callValue(function, std::move(args), nargout, pos, budget);
}

// outcome lives in this frame and the sink fills it through the pointer before report() returns.
// Warnings are recorded ahead of the error test, so a call that fails still updates lastWarning.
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
    // The later of the two wins: with 2 warnings issued, a silenced one at 2 came after both and
    // is kept, one at 1 is not.
    if (silenced && at >= outcome.warnings.size())
        lastWarning = std::move(*silenced);
    else if (!outcome.warnings.empty())
        lastWarning = outcome.warnings.back();
    if (outcome.status != standin::Outcome::Status::Error) return;
    lastError = outcome.error.message;
    throw RunError{outcome.error.identifier, outcome.error.message, stack(), true};
}

void Machine::warn(const std::string& identifier, const std::string& message, Pos) {
    // The text goes in as an argument of "%s", so a percent sign in it is not read as a format. A
    // warning that comes back raised becomes an error of the program.
    const std::optional<standin::Message> raised =
        standin::runGuarded([&] { hxWarningMsgIdAndTxt(identifier.c_str(), "%s", message.c_str()); });
    if (raised) throw RunError{raised->identifier, raised->message, stack(), false};
    if (std::optional<standin::Message> silenced = standin::takeSilencedWarning()) lastWarning = std::move(*silenced);
    for (standin::Message& m : standin::takeWarnings()) {
        // Copied before m is moved into the event, and set before report(), which may throw.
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
    // Runs from the innermost frame down to frame 1: three frames give 2, then 1, and the bottom
    // frame alone gives an empty list.
    for (std::size_t k = frames_.size(); k-- > 1;) out.push_back(StackLine{frames_[k]->name, frames_[k]->line});
    return out;
}

void Machine::checkClock() {
    if (*interrupt_ != 0) throw Halt{Halt::Why::Interrupt, "interrupted"};
    if (timed_ && now() > deadline_) {
        char seconds[32];
        // %g writes 2 as "2" and 0.5 as "0.5", without trailing zeros.
        std::snprintf(seconds, sizeof seconds, "%g", limits_.timeoutSeconds);
        throw Halt{Halt::Why::Timeout, std::string("the run went past --timeout ") + seconds +
                                           (limits_.timeoutSeconds == 1 ? " second" : " seconds")};
    }
}

void Machine::setStackBase() { stackBase_ = static_cast<char*>(__builtin_frame_address(0)); }

void Machine::enter(Pos) {
    tick();
    // The size includes the bottom frame, so this throws once kMaxCallDepth calls stand above it.
    if (frames_.size() > kMaxCallDepth)
        throw RunError{kRecursionIdentifier,
                       "the calls nest deeper than " + std::to_string(kMaxCallDepth) + ", the recursion limit", stack(),
                       false};
    // The stack grows downward, so the distance below stackBase_ is the room used. The depth limit
    // alone does not bound it, as one call may nest deep expressions; a null base skips the check.
    const char* here = static_cast<const char*>(__builtin_frame_address(0));
    if (stackBase_ != nullptr && here < stackBase_ && static_cast<std::size_t>(stackBase_ - here) > stackRoom_)
        throw RunError{kRecursionIdentifier, "the calls nest too deeply for the stack's room", stack(), false};
}

}  // namespace hxshell
