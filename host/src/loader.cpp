// Opening a plug-in and calling it as the host does: borrowed read-only
// inputs, empty output slots, and an error that unwinds back to here.
#include <cxxabi.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "record.h"
#include "session.h"

namespace standin {

namespace {

// A plug-in that needs a function this host does not define fails to open;
// say which, in the words of include/host/ when it is a C++ name.
std::string whyNotLoaded(const std::string& path, const char* why) {
    std::string text = "cannot open plug-in " + path + ": ";
    if (why == nullptr) return text + "unknown reason";
    static const char kUndefined[] = "undefined symbol: ";
    const char* at = std::strstr(why, kUndefined);
    if (at == nullptr) return text + why;
    std::string symbol(at + sizeof kUndefined - 1);
    symbol = symbol.substr(0, symbol.find_first_of(" \t\n,"));
    text += "it needs " + symbol;
    int status = 0;
    char* readable = abi::__cxa_demangle(symbol.c_str(), nullptr, nullptr, &status);
    if (status == 0 && readable != nullptr) text += std::string(" (") + readable + ")";
    std::free(readable);
    return text + ", which this host does not provide";
}

// A plug-in takes the host's functions from the process's global scope. A
// program that opened this library with RTLD_LOCAL (Python's ctypes does,
// and so do plug-in systems of their own) keeps them out of it; opening the
// library again by its own path with RTLD_NOLOAD | RTLD_GLOBAL puts them
// there. Empty on success, else why it could not be done.
std::string makeHostGlobal() {
    static const char kInThisLibrary = 0;
    Dl_info self{};
    if (dladdr(&kInThisLibrary, &self) == 0 || self.dli_fname == nullptr || self.dli_fname[0] == '\0')
        return "the host library cannot find its own path to make its functions global";
    dlerror();
    void* again = dlopen(self.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_GLOBAL);
    if (again == nullptr) {
        const char* why = dlerror();
        return std::string("the host library ") + self.dli_fname + " cannot make its functions global: " +
               (why != nullptr ? why : "unknown reason");
    }
    // The promotion stays while the library is loaded; this handle is not needed.
    dlclose(again);
    return std::string();
}

}  // namespace

std::unique_ptr<Plugin> Plugin::open(const std::string& path, std::string* error) {
    if (path.empty()) {
        if (error != nullptr) *error = "cannot open plug-in: the path is empty";
        return nullptr;
    }
    // dlopen searches the library path for a name without a slash, and
    // "" opens the program itself; a plug-in is always opened as a file.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    const std::string notGlobal = makeHostGlobal();
    dlerror();
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        if (error != nullptr) *error = whyNotLoaded(path, why) + (notGlobal.empty() ? "" : " (" + notGlobal + ")");
        return nullptr;
    }
    void* symbol = dlsym(handle, "hxeFunction");
    if (symbol == nullptr) {
        dlclose(handle);
        if (error != nullptr) *error = "plug-in " + path + " has no entry point hxeFunction";
        return nullptr;
    }
    // dlsym hands back an object pointer; POSIX guarantees it converts.
    hxEntryFunctionPointer entry;
    static_assert(sizeof entry == sizeof symbol, "function and object pointers differ in size");
    std::memcpy(&entry, &symbol, sizeof entry);
    return std::unique_ptr<Plugin>(new Plugin(handle, entry));
}

Plugin::Plugin(void* handle, hxEntryFunctionPointer entry) : handle_(handle), entry_(entry) {}

Plugin::~Plugin() {
    if (handle_ != nullptr) dlclose(handle_);
}

namespace {

// Calls pass a handful of arrays: their slots live on the stack, and only a
// call with more than this many inputs or outputs takes them from the heap.
constexpr std::size_t kInlineSlots = 16;
constexpr std::size_t kQuickSlots = 4;

template <class T>
class Slots {
public:
    // n slots, null or zero when zeroed and unset otherwise. A call uses a
    // slot or two: the first few are cleared in a couple of stores whatever
    // n is, where clearing just n costs a call or a string instruction that
    // is slow to start.
    Slots(std::size_t n, bool zeroed) : heap_(n > kInlineSlots ? n : 0), data_(inline_) {
        if (n > kInlineSlots) {
            data_ = heap_.data();
        } else if (zeroed) {
            std::fill_n(inline_, kQuickSlots, T{});
            for (std::size_t i = kQuickSlots; i < n; ++i) inline_[i] = T{};
        }
    }
    Slots(const Slots&) = delete;
    Slots& operator=(const Slots&) = delete;
    T* data() { return data_; }
    T& operator[](std::size_t i) { return data_[i]; }

private:
    T inline_[kInlineSlots];
    std::vector<T> heap_;
    T* data_;
};

// Runs body as the host runs a plug-in call: an error raised inside comes
// back as the Message. A template, so a call pays for no std::function.
template <class Body>
std::optional<Message> guarded(Body&& body) {
    try {
        body();
    } catch (HostError& e) {
        return std::move(e.message);
    } catch (const std::exception& e) {
        return Message{"hxhost:plugin:exception", std::string("the plug-in threw an exception: ") + e.what()};
    } catch (...) {
        return Message{"hxhost:plugin:exception", "the plug-in threw an unknown exception"};
    }
    return std::nullopt;
}

}  // namespace

Outcome Plugin::call(const std::vector<const Array*>& inputs, const CallOptions& options) const {
    const std::size_t nrhs = inputs.size();
    // A fingerprint rather than a copy: a large input is not held twice.
    Slots<Fingerprint> before(options.verifyInputs ? nrhs : 0, options.verifyInputs);
    if (options.verifyInputs)
        for (std::size_t i = 0; i < nrhs; ++i)
            if (inputs[i] != nullptr) before[i] = fingerprintOf(*inputs[i]);

    Slots<const hxArray*> prhs(nrhs, false);
    for (std::size_t i = 0; i < nrhs; ++i) prhs[i] = inputs[i] != nullptr ? faceOf(*inputs[i]) : nullptr;
    const int nlhs = options.outputCount > 0 ? options.outputCount : 0;
    // One slot more than asked for, so there is always a valid array to pass.
    const std::size_t slotCount = static_cast<std::size_t>(nlhs) + 1;
    Slots<hxArray*> plhs(slotCount, true);

    discardWarnings();
    Outcome outcome;
    if (auto error = guarded([&] {
            entry_(nlhs, plhs.data(), static_cast<int>(nrhs), nrhs == 0 ? nullptr : prhs.data());
        })) {
        outcome.status = Outcome::Status::Error;
        outcome.error = std::move(*error);
    }
    outcome.warnings = takeWarnings();
    for (std::size_t i = 0; i < slotCount; ++i) outcome.outputsSet = outcome.outputsSet || plhs[i] != nullptr;
    if (options.verifyInputs)
        for (std::size_t i = 0; i < nrhs; ++i)
            if (inputs[i] != nullptr && fingerprintOf(*inputs[i]) != before[i]) outcome.inputsChanged = true;
    return outcome;
}

std::optional<Message> runGuarded(const std::function<void()>& fn) { return guarded(fn); }

}  // namespace standin
