// What the Python host's pieces share: the call in progress on this thread,
// the exceptions that abandon a plug-in call, and the Python classes the
// package's Python layer hands in.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstddef>
#include <string>
#include <vector>

#include "record.h"

namespace pyhost {

// A host error: thrown out of hxErrMsgIdAndTxt through the plug-in's frames
// and caught where the host called it.
struct HostError {
    std::string identifier;
    std::string message;
};

// A Python exception is set (a warnings filter made a warning an error, or
// the warning could not be issued); thrown the same way.
struct PythonErrorSet {};

// The plug-in call running on this thread.
struct CallContext {
    PyThreadState* released = nullptr;  // set while the GIL is released
    int stacklevel = 1;                 // where warnings point
};
CallContext* currentCall();
void setCurrentCall(CallContext* call);

// Takes the GIL back if this call released it.
void retakeGil();

// Bytes above which a scan releases the GIL (settable for tests).
extern std::size_t gilThreshold;

// The Python classes of the package: set once by its Python layer.
struct Classes {
    PyObject* typeError = nullptr;   // VetError and TypeError
    PyObject* valueError = nullptr;  // VetError and ValueError
    PyObject* warning = nullptr;     // VetWarning
    PyObject* removal = nullptr;     // RemovalWarning
    PyObject* warn = nullptr;        // warnings.warn
    PyObject* warningsDict = nullptr;  // the warnings module's namespace
};
extern Classes classes;

// Raises the Python error for a host error.
void raiseVetError(const HostError& e);

// Python objects taken for one call (temporaries and copies), released after.
using Keep = std::vector<PyObject*>;

// Converts obj into the record at index; false with a Python error set.
bool convert(PyObject* obj, Arena& arena, std::size_t index, int depth, Keep& keep);

}  // namespace pyhost
