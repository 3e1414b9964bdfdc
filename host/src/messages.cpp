// Errors, warnings and the message catalog of the stand-in host.
#include <cstdarg>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "host/hx_messages.h"
#include "session.h"

namespace standin {

namespace {
constexpr std::string_view kRemovalNoticeKey = "tarvex:removing:function";  // from a literal: terminated
}  // namespace

const char* const kRemovalNoticeId = kRemovalNoticeKey.data();

namespace {

struct Session {
    // A user sets a handful of states at most: a flat list, searched in
    // place without allocating, is cheaper per warning than a map.
    std::vector<std::pair<std::string, WarningState>> states;
    WarningState allState = WarningState::On;
    // The removal notice's state, kept apart: it is asked on every call.
    WarningState noticeState = WarningState::On;
    std::vector<Message> warnings;
    StringCopyMode copyMode = StringCopyMode::Standard;
    // The last removal notice issued, kept whole: a plug-in issues the same
    // one on every call, and copying it costs less than formatting it anew.
    struct {
        std::string removed, successor;
        Message message;
        bool filled = false;
    } notice;
    // The last warning a state of off kept out of the list, and the list's
    // length then: lastwarn gives it all the same. A silenced notice keeps
    // only its two short texts, so an off notice still allocates nothing.
    struct {
        bool set = false;
        bool notice = false;
        std::string removed, successor;
        Message message;
        std::size_t at = 0;
    } silenced;
};

Session& session() {
    static Session s;
    return s;
}

std::string vformat(const char* format, va_list args) {
    if (format == nullptr) return std::string();
    va_list measure;
    va_copy(measure, args);
    const int size = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (size <= 0) return std::string();
    std::string out(static_cast<std::size_t>(size) + 1, '\0');
    std::vsnprintf(&out[0], out.size(), format, args);
    out.resize(static_cast<std::size_t>(size));
    return out;
}

std::string safeIdentifier(const char* identifier) { return identifier != nullptr ? identifier : ""; }

// Records or raises a warning as its state says.
void deliverWarning(Message m, WarningState state) {
    if (state == WarningState::Error) throw HostError{std::move(m)};
    session().warnings.push_back(std::move(m));
}

void silence(Message m) {
    auto& q = session().silenced;
    q.set = true;
    q.notice = false;
    q.message = std::move(m);
    q.at = session().warnings.size();
}

void silenceNotice(const std::string& removed, const std::string& successor) {
    auto& q = session().silenced;
    q.set = true;
    q.notice = true;
    q.removed = removed;
    q.successor = successor;
    q.at = session().warnings.size();
}

WarningState stateOf(std::string_view identifier) {
    const Session& s = session();
    for (const auto& entry : s.states)
        if (entry.first == identifier) return entry.second;
    return s.allState;
}

// The state of a catalog key: the notice's own key is looked up once per
// change of states rather than once per call.
WarningState stateOfKey(const char* key) {
    if (key == kRemovalNoticeId) return session().noticeState;
    return stateOf(key != nullptr ? key : "");
}

void updateNoticeState() { session().noticeState = stateOf(kRemovalNoticeId); }

}  // namespace

void setWarningStates(const std::vector<std::pair<std::string, WarningState>>& changes) {
    Session& s = session();
    // Where each identifier already has its entry, so that a long command
    // line of states is not searched once per state.
    std::unordered_map<std::string, std::size_t> entryOf;
    for (std::size_t i = 0; i < s.states.size(); ++i) entryOf.emplace(s.states[i].first, i);
    for (const auto& [identifier, state] : changes) {
        if (identifier == "all") {
            s.states.clear();
            entryOf.clear();
            s.allState = state;
            continue;
        }
        const auto [at, added] = entryOf.emplace(identifier, s.states.size());
        if (added)
            s.states.emplace_back(identifier, state);
        else
            s.states[at->second].second = state;
    }
    updateNoticeState();
}

void setWarningState(const std::string& identifier, WarningState state) { setWarningStates({{identifier, state}}); }

void resetWarningStates() {
    session().states.clear();
    session().allState = WarningState::On;
    updateNoticeState();
}

WarningState warningState(const std::string& identifier) { return stateOf(identifier); }

void setStringCopyMode(StringCopyMode mode) { session().copyMode = mode; }
StringCopyMode detail::stringCopyMode() { return session().copyMode; }

namespace {

// The catalog's text for key with the message's arguments, built in one
// string: the removal notice is formatted on every call that issues it.
template <class Arguments>
std::string formatCatalog(const char* key, std::size_t count, Arguments argument) {
    const std::string_view k = key != nullptr ? key : "";
    constexpr std::string_view removal[] = {" will be removed in a future release. Use ", " instead."};
    std::string text;
    if (k == kRemovalNoticeId && count == 2) {
        const std::string& removed = argument(0);
        const std::string& successor = argument(1);
        text.reserve(removed.size() + removal[0].size() + successor.size() + removal[1].size());
        text.append(removed).append(removal[0]).append(successor).append(removal[1]);
        return text;
    }
    text.append("Message ").append(k);
    for (std::size_t i = 0; i < count; ++i) text.append(" '").append(argument(i)).append("'");
    return text;
}

// The removal notice for these arguments, as recorded or raised.
Message removalNotice(const std::string& removed, const std::string& successor) {
    auto& cache = session().notice;
    if (!cache.filled || cache.removed != removed || cache.successor != successor) {
        const std::string* arguments[] = {&removed, &successor};
        cache.message = Message{std::string(kRemovalNoticeKey),
                                formatCatalog(kRemovalNoticeId, 2, [&](std::size_t i) -> const std::string& {
                                    return *arguments[i];
                                })};
        cache.removed = removed;
        cache.successor = successor;
        cache.filled = true;
    }
    return cache.message;
}

}  // namespace

std::string catalogText(const char* key, const std::vector<std::string>& arguments) {
    return formatCatalog(key, arguments.size(), [&](std::size_t i) -> const std::string& { return arguments[i]; });
}

std::vector<Message> takeWarnings() { return std::exchange(session().warnings, {}); }

std::optional<Message> takeSilencedWarning(std::size_t* at) {
    auto& q = session().silenced;
    if (!q.set) return std::nullopt;
    q.set = false;
    if (at != nullptr) *at = q.at;
    if (q.notice) return removalNotice(q.removed, q.successor);
    return std::move(q.message);
}
void discardWarnings() {
    session().warnings.clear();
    session().silenced.set = false;
}

}  // namespace standin

using standin::HostError;
using standin::Message;
using standin::WarningState;

void hxErrMsgIdAndTxt(const char* identifier, const char* format, ...) {
    va_list args;
    va_start(args, format);
    Message m{standin::safeIdentifier(identifier), standin::vformat(format, args)};
    va_end(args);
    throw HostError{std::move(m)};
}

void hxWarningMsgIdAndTxt(const char* identifier, const char* format, ...) {
    const WarningState state = standin::stateOf(identifier != nullptr ? identifier : "");
    va_list args;
    va_start(args, format);
    Message m{standin::safeIdentifier(identifier), standin::vformat(format, args)};
    va_end(args);
    if (state == WarningState::Off) {
        standin::silence(std::move(m));
        return;
    }
    standin::deliverWarning(std::move(m), state);
}

void hxWarningMsgId(const resource_core::BaseMsgID& message) {
    const char* key = message.catalogKey();
    const WarningState state = standin::stateOfKey(key);
    if (state == WarningState::Off && key == standin::kRemovalNoticeId && message.argumentCount() == 2) {
        standin::silenceNotice(message.argument(0), message.argument(1));
        return;
    }
    if (key == standin::kRemovalNoticeId && message.argumentCount() == 2) {
        standin::deliverWarning(standin::removalNotice(message.argument(0), message.argument(1)), state);
        return;
    }
    std::string text = standin::formatCatalog(key, message.argumentCount(),
                                              [&](std::size_t i) -> const std::string& { return message.argument(i); });
    if (state == WarningState::Off) {
        standin::silence(Message{standin::safeIdentifier(key), std::move(text)});
        return;
    }
    standin::deliverWarning(Message{standin::safeIdentifier(key), std::move(text)}, state);
}

resource_core::BaseMsgID::~BaseMsgID() = default;

namespace tarvex {
namespace removing {

function::function(const std::string& removed, const std::string& successor)
    : removed_(removed), successor_(successor) {}
function::~function() = default;
const char* function::catalogKey() const { return standin::kRemovalNoticeId; }
std::size_t function::argumentCount() const { return 2; }

const std::string& function::argument(std::size_t i) const {
    if (i > 1) throw std::out_of_range("the removal notice has two arguments");
    return i == 0 ? removed_ : successor_;
}

}  // namespace removing
}  // namespace tarvex
