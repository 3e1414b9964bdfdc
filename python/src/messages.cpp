// Errors and warnings of the Python host. An error throws a C++ exception
// through the plug-in (it has unwind tables and catches nothing), so the
// removal notice object on its stack is destroyed; the call site turns it
// into a Python exception. Warnings go through Python's warnings module.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "host/hx_messages.h"
#include "pyhost.h"

namespace pyhost {

Classes classes;

namespace {

constexpr std::string_view kRemovalKey = "tarvex:removing:function";
constexpr std::string_view kRemovalMiddle = " will be removed in a future release. Use ";
constexpr std::string_view kRemovalEnd = " instead.";

thread_local CallContext* tCall = nullptr;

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

// Names are copied from the caller's text and may be cut inside a UTF-8
// sequence; such bytes read as replacement characters.
PyObject* text(const std::string& s) {
    return PyUnicode_DecodeUTF8(s.data(), static_cast<Py_ssize_t>(s.size()), "replace");
}

bool isCallError(std::string_view suffix) {
    static constexpr std::string_view kTypeErrors[] = {"invalidType",      "numInputs",       "badClassList",
                                                       "badAttributeList", "badFunctionName", "badVariableName",
                                                       "badArgPosition"};
    for (std::string_view t : kTypeErrors)
        if (suffix == t) return true;
    return false;
}

// Issues category(message) with its identifier through warnings.warn;
// throws when a filter turned it into an error.
void warn(PyObject* category, const std::string& identifier, const std::string& message) {
    retakeGil();
    PyObject* m = text(message);
    PyObject* instance = m != nullptr ? PyObject_CallOneArg(category, m) : nullptr;
    Py_XDECREF(m);
    PyObject* id = instance != nullptr ? text(identifier) : nullptr;
    int failed = id == nullptr || PyObject_SetAttrString(instance, "identifier", id) != 0;
    Py_XDECREF(id);
    if (!failed) {
        const int level = currentCall() != nullptr ? currentCall()->stacklevel : 1;
        PyObject* stacklevel = PyLong_FromLong(level);
        PyObject* args[] = {instance, category, stacklevel};
        PyObject* result = stacklevel != nullptr ? PyObject_Vectorcall(classes.warn, args, 3, nullptr) : nullptr;
        Py_XDECREF(stacklevel);
        failed = result == nullptr;
        Py_XDECREF(result);
    }
    Py_XDECREF(instance);
    if (failed) throw PythonErrorSet{};
}

// Whether the warnings filters drop the removal notice wherever it is
// issued. Filters are tuples, so the list's length and the identity of each
// entry (and of the default action) pin down the answer; it is worked out
// again only when one of them changes. A filter that names a module or a
// line makes the answer depend on the caller, and then the notice is always
// issued and the warnings module decides.
class NoticeFilter {
public:
    bool dropsNotice() {
        if (filtersKey_ == nullptr) {
            filtersKey_ = PyUnicode_InternFromString("filters");
            fallbackKey_ = PyUnicode_InternFromString("defaultaction");
            if (filtersKey_ == nullptr || fallbackKey_ == nullptr) return PyErr_Clear(), false;
        }
        PyObject* filters = PyDict_GetItemWithError(classes.warningsDict, filtersKey_);
        PyObject* fallback = PyDict_GetItemWithError(classes.warningsDict, fallbackKey_);
        if (PyErr_Occurred()) return PyErr_Clear(), false;
        if (filters == nullptr || !PyList_Check(filters)) return false;
        if (!unchanged(filters, fallback)) refresh(filters, fallback);
        return drops_;
    }

private:
    bool unchanged(PyObject* filters, PyObject* fallback) const {
        if (seen_ == nullptr || fallback != fallback_) return false;
        const Py_ssize_t n = PyList_GET_SIZE(filters);
        if (n != PyTuple_GET_SIZE(seen_)) return false;
        for (Py_ssize_t i = 0; i < n; ++i)
            if (PyList_GET_ITEM(filters, i) != PyTuple_GET_ITEM(seen_, i)) return false;
        return true;
    }

    void refresh(PyObject* filters, PyObject* fallback) {
        Py_XDECREF(seen_);
        Py_XDECREF(fallback_);
        seen_ = PyList_AsTuple(filters);
        fallback_ = fallback;
        Py_XINCREF(fallback_);
        drops_ = seen_ != nullptr && decide(fallback);
        if (seen_ == nullptr) PyErr_Clear();
    }

    // "ignore" from the first filter that matches, when that filter matches
    // every caller; false when unsure.
    bool decide(PyObject* fallback) const {
        const std::string message = std::string("ARGVET") + std::string(kRemovalMiddle) + "PARAMAUDIT" +
                                    std::string(kRemovalEnd);
        for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(seen_); ++i) {
            PyObject* f = PyTuple_GET_ITEM(seen_, i);
            if (!PyTuple_Check(f) || PyTuple_GET_SIZE(f) != 5) return false;
            PyObject* action = PyTuple_GET_ITEM(f, 0);
            PyObject* pattern = PyTuple_GET_ITEM(f, 1);
            PyObject* category = PyTuple_GET_ITEM(f, 2);
            PyObject* module = PyTuple_GET_ITEM(f, 3);
            PyObject* line = PyTuple_GET_ITEM(f, 4);
            const int sub = PyObject_IsSubclass(classes.removal, category);
            if (sub < 0) return PyErr_Clear(), false;
            if (sub == 0) continue;
            if (pattern != Py_None) {
                PyObject* match = PyObject_CallMethod(pattern, "match", "s", message.c_str());
                if (match == nullptr) return PyErr_Clear(), false;
                const bool matched = match != Py_None;
                Py_DECREF(match);
                if (!matched) continue;
            }
            if (module != Py_None || !PyLong_Check(line) || PyLong_AsLong(line) != 0) return false;
            return PyUnicode_Check(action) && PyUnicode_CompareWithASCIIString(action, "ignore") == 0;
        }
        return fallback != nullptr && PyUnicode_Check(fallback) &&
               PyUnicode_CompareWithASCIIString(fallback, "ignore") == 0;
    }

    PyObject* filtersKey_ = nullptr;
    PyObject* fallbackKey_ = nullptr;
    PyObject* seen_ = nullptr;  // the filters last decided on
    PyObject* fallback_ = nullptr;
    bool drops_ = false;
};

NoticeFilter noticeFilter;

}  // namespace

CallContext* currentCall() { return tCall; }
void setCurrentCall(CallContext* call) { tCall = call; }

void retakeGil() {
    CallContext* call = tCall;
    if (call != nullptr && call->released != nullptr) {
        PyEval_RestoreThread(call->released);
        call->released = nullptr;
    }
}

void raiseVetError(const HostError& e) {
    const std::size_t colon = e.identifier.rfind(':');
    const std::string_view suffix =
        std::string_view(e.identifier).substr(colon == std::string::npos ? 0 : colon + 1);
    PyObject* cls = isCallError(suffix) ? classes.typeError : classes.valueError;
    PyObject* id = text(e.identifier);
    PyObject* m = text(e.message);
    PyObject* exc = id != nullptr && m != nullptr ? PyObject_CallFunctionObjArgs(cls, id, m, nullptr) : nullptr;
    Py_XDECREF(id);
    Py_XDECREF(m);
    if (exc == nullptr) return;  // the failure to build it is the error
    PyErr_SetObject(cls, exc);
    Py_DECREF(exc);
}

}  // namespace pyhost

using pyhost::HostError;

void hxErrMsgIdAndTxt(const char* identifier, const char* format, ...) {
    va_list args;
    va_start(args, format);
    HostError e{identifier != nullptr ? identifier : "", pyhost::vformat(format, args)};
    va_end(args);
    throw e;
}

void hxWarningMsgIdAndTxt(const char* identifier, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string message = pyhost::vformat(format, args);
    va_end(args);
    pyhost::warn(pyhost::classes.warning, identifier != nullptr ? identifier : "", message);
}

void hxWarningMsgId(const resource_core::BaseMsgID& message) {
    const char* key = message.catalogKey();
    const std::string_view k = key != nullptr ? key : "";
    if (k == pyhost::kRemovalKey && message.argumentCount() == 2) {
        const std::string& removed = message.argument(0);
        const std::string& successor = message.argument(1);
        const bool usual = removed == "ARGVET" && successor == "PARAMAUDIT";
        pyhost::retakeGil();
        if (usual && pyhost::noticeFilter.dropsNotice()) return;
        std::string text;
        text.append(removed).append(pyhost::kRemovalMiddle).append(successor).append(pyhost::kRemovalEnd);
        pyhost::warn(pyhost::classes.removal, std::string(k), text);
        return;
    }
    std::string text = "Message " + std::string(k);
    for (std::size_t i = 0; i < message.argumentCount(); ++i) text.append(" '").append(message.argument(i)).append("'");
    pyhost::warn(pyhost::classes.warning, std::string(k), text);
}

resource_core::BaseMsgID::~BaseMsgID() = default;

namespace tarvex {
namespace removing {

function::function(const std::string& removed, const std::string& successor)
    : removed_(removed), successor_(successor) {}
function::~function() = default;
const char* function::catalogKey() const { return pyhost::kRemovalKey.data(); }
std::size_t function::argumentCount() const { return 2; }

const std::string& function::argument(std::size_t i) const {
    if (i > 1) throw std::out_of_range("the removal notice has two arguments");
    return i == 0 ? removed_ : successor_;
}

}  // namespace removing
}  // namespace tarvex
