// Errors, warnings and the message catalog of the stand-in host.
#include <cstdarg>
#include <cstdio>
#include <map>
#include <string_view>
#include <stdexcept>
#include <utility>

#include "host/hx_messages.h"
#include "session.h"

namespace standin {

const char* const kRemovalNoticeId = "tarvex:removing:function";

namespace {

struct Session {
    std::map<std::string, WarningState, std::less<>> states;  // looked up without allocating
    WarningState allState = WarningState::On;
    std::vector<Message> warnings;
    StringCopyMode copyMode = StringCopyMode::Standard;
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

// Records, drops or raises a warning as its state says.
void deliverWarning(Message m, WarningState state) {
    if (state == WarningState::Error) throw HostError{std::move(m)};
    session().warnings.push_back(std::move(m));
}

}  // namespace

void setWarningState(const std::string& identifier, WarningState state) {
    Session& s = session();
    if (identifier == "all") {
        s.states.clear();
        s.allState = state;
    } else {
        s.states[identifier] = state;
    }
}

void resetWarningStates() {
    session().states.clear();
    session().allState = WarningState::On;
}

namespace {

WarningState stateOf(std::string_view identifier) {
    const Session& s = session();
    auto it = s.states.find(identifier);
    return it != s.states.end() ? it->second : s.allState;
}

}  // namespace

WarningState warningState(const std::string& identifier) { return stateOf(identifier); }

void setStringCopyMode(StringCopyMode mode) { session().copyMode = mode; }
StringCopyMode detail::stringCopyMode() { return session().copyMode; }

std::string catalogText(const char* key, const std::vector<std::string>& arguments) {
    const std::string k = key != nullptr ? key : "";
    if (k == kRemovalNoticeId && arguments.size() == 2)
        return arguments[0] + " will be removed in a future release. Use " + arguments[1] + " instead.";
    std::string text = "Message " + k;
    for (const auto& a : arguments) text += " '" + a + "'";
    return text;
}

std::vector<Message> takeWarnings() { return std::exchange(session().warnings, {}); }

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
    if (state == WarningState::Off) return;
    va_list args;
    va_start(args, format);
    Message m{standin::safeIdentifier(identifier), standin::vformat(format, args)};
    va_end(args);
    standin::deliverWarning(std::move(m), state);
}

void hxWarningMsgId(const resource_core::BaseMsgID& message) {
    const char* key = message.catalogKey();
    const WarningState state = standin::stateOf(key != nullptr ? key : "");
    if (state == WarningState::Off) return;
    std::vector<std::string> arguments;
    for (std::size_t i = 0; i < message.argumentCount(); ++i) arguments.push_back(message.argument(i));
    standin::deliverWarning(Message{standin::safeIdentifier(key), standin::catalogText(key, arguments)}, state);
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
