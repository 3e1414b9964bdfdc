// The stand-in host's session: warning states, the message catalog, how the
// string copy behaves, and the loader that opens a plug-in and calls it as
// the host does.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/hx_entry.h"
#include "standin/array.h"

namespace standin {

struct Message {
    std::string identifier;
    std::string message;
};

// What a host user can make of a warning identifier ("all" names every one).
enum class WarningState { On, Off, Error };
void setWarningState(const std::string& identifier, WarningState state);
// The same for each change in order, in time linear in their number.
void setWarningStates(const std::vector<std::pair<std::string, WarningState>>& changes);
void resetWarningStates();
WarningState warningState(const std::string& identifier);

// How hxGetString_730 treats an array that is not a character array.
enum class StringCopyMode {
    Standard,  // writes an empty text, reports failure
    Poison,    // writes no terminator: fills the buffer with 0xA5, reports failure
};
void setStringCopyMode(StringCopyMode mode);

// The catalog's identifier and wording for the removal notice.
extern const char* const kRemovalNoticeId;
std::string catalogText(const char* key, const std::vector<std::string>& arguments);

struct Outcome {
    enum class Status { Returned, Error };
    Status status = Status::Returned;
    Message error;                  // when status is Error
    std::vector<Message> warnings;  // recorded warnings, in the order issued
    bool outputsSet = false;        // the plug-in wrote an output slot
    bool inputsChanged = false;     // an input differs after the call
};

struct CallOptions {
    int outputCount = 0;
    bool verifyInputs = true;  // fingerprint inputs before and after (a pass over each)
};

class Plugin {
public:
    // Opens the library at path and resolves hxeFunction. On failure returns
    // null and says why in *error. The host's functions are made global
    // first, for a program that loaded this library with RTLD_LOCAL.
    static std::unique_ptr<Plugin> open(const std::string& path, std::string* error);
    ~Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    Outcome call(const std::vector<const Array*>& inputs, const CallOptions& options = {}) const;

private:
    Plugin(void* handle, hxEntryFunctionPointer entry);
    void* handle_;
    hxEntryFunctionPointer entry_;
};

// Runs fn as the host runs a plug-in call: an error raised inside becomes
// the returned Message; warnings go to the session as usual.
std::optional<Message> runGuarded(const std::function<void()>& fn);

// Warnings recorded since the last call of takeWarnings (calls through
// Plugin::call take their own).
std::vector<Message> takeWarnings();

// The last warning issued since the last call while its state was off, and
// in *at how many recorded warnings came before it: the host's lastwarn
// counts warnings whatever their state.
std::optional<Message> takeSilencedWarning(std::size_t* at = nullptr);

}  // namespace standin
