// The host's error and warning interface, and the catalog message classes a
// plug-in may issue. Wording of catalog messages belongs to the host.
//
// A host abandons a call by throwing a C++ exception (of its own type) out
// of these functions, through the plug-in's frames, and catching it where it
// called hxeFunction: unwinding releases the removal notice object and its
// strings on the plug-in's stack. longjmp would skip those destructors.
#pragma once

#include <cstddef>
#include <string>

// Raises an error in the host: formats the message and abandons the whole
// call. Never returns.
[[noreturn]] void hxErrMsgIdAndTxt(const char* identifier, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Issues a warning and returns (unless the host's user made the warning an
// error, in which case the host abandons the call from inside).
void hxWarningMsgIdAndTxt(const char* identifier, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

namespace resource_core {

// A message of the host's catalog: a key that the catalog knows, and the
// texts that fill its holes.
class BaseMsgID {
public:
    virtual ~BaseMsgID();
    virtual const char* catalogKey() const = 0;
    virtual std::size_t argumentCount() const = 0;
    virtual const std::string& argument(std::size_t i) const = 0;

protected:
    BaseMsgID() = default;
    BaseMsgID(const BaseMsgID&) = default;
    BaseMsgID& operator=(const BaseMsgID&) = default;
};

}  // namespace resource_core

namespace tarvex {
namespace removing {

// "This function is going away; use that one instead."
// Its members are the host's, and take and hold std::string: a host must use
// the plug-in's standard library string, libstdc++'s C++11 ABI one
// (std::__cxx11::basic_string, _GLIBCXX_USE_CXX11_ABI=1), not libc++'s or
// the old copy-on-write one.
class function final : public resource_core::BaseMsgID {
public:
    function(const std::string& removed, const std::string& successor);
    ~function() override;
    const char* catalogKey() const override;
    std::size_t argumentCount() const override;
    const std::string& argument(std::size_t i) const override;

private:
    std::string removed_;
    std::string successor_;
};

}  // namespace removing
}  // namespace tarvex

// Issues a catalog message as a warning; returns as hxWarningMsgIdAndTxt does.
void hxWarningMsgId(const resource_core::BaseMsgID& message);
