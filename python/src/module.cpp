// The Python host's module: opens the plug-in beside itself and calls it as
// a host does, with the inputs converted to records, borrowed, read-only.
#define PY_ARRAY_UNIQUE_SYMBOL argvet_ARRAY_API
#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#include "pyhost.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <numpy/arrayobject.h>

#include <cstring>
#include <new>
#include <string>

#include "host/hx_entry.h"

namespace pyhost {

namespace {

hxEntryFunctionPointer entry = nullptr;

// Runs the plug-in on the converted inputs; a host error, a warning made an
// error or a failed allocation comes back as the Python exception.
PyObject* callPlugin(PyObject* const* args, std::size_t nargs, int stacklevel) {
    Arena arena;
    Keep keep;
    struct Release {
        Keep& keep;
        ~Release() {
            for (PyObject* o : keep) Py_DECREF(o);
        }
    } release{keep};
    try {
        arena.add(nargs);
        for (std::size_t i = 0; i < nargs; ++i)
            if (!convert(args[i], arena, i, 0, keep)) return nullptr;
    } catch (const std::bad_alloc&) {
        return PyErr_NoMemory();
    }
    const hxArray* inline_[8];
    std::unique_ptr<const hxArray*[]> heap;
    const hxArray** prhs = inline_;
    if (nargs > 8) {
        heap.reset(new (std::nothrow) const hxArray*[nargs]);
        if (!heap) return PyErr_NoMemory();
        prhs = heap.get();
    }
    for (std::size_t i = 0; i < nargs; ++i) prhs[i] = faceOf(arena.at(i));
    hxArray* plhs[1] = {nullptr};

    CallContext call;
    call.stacklevel = stacklevel;
    CallContext* outer = currentCall();
    setCurrentCall(&call);
    bool failed = true;
    try {
        entry(0, plhs, static_cast<int>(nargs), nargs == 0 ? nullptr : prhs);
        failed = false;
        retakeGil();
    } catch (const HostError& e) {
        retakeGil();
        raiseVetError(e);
    } catch (const PythonErrorSet&) {
        retakeGil();
    } catch (const std::bad_alloc&) {
        retakeGil();
        PyErr_NoMemory();
    } catch (const std::exception& e) {
        retakeGil();
        PyErr_Format(PyExc_RuntimeError, "argvet: the plug-in threw an exception: %s", e.what());
    } catch (...) {
        retakeGil();
        PyErr_SetString(PyExc_RuntimeError, "argvet: the plug-in threw an unknown exception");
    }
    setCurrentCall(outer);
    if (failed) return nullptr;
    Py_RETURN_NONE;
}

PyObject* vet(PyObject*, PyObject* const* args, Py_ssize_t nargs) {
    return callPlugin(args, static_cast<std::size_t>(nargs), 1);
}

// _vet(stacklevel, A, ...): vet for the package's own wrappers, whose
// warnings point further up the stack.
PyObject* vetAt(PyObject*, PyObject* const* args, Py_ssize_t nargs) {
    if (nargs < 1 || !PyLong_Check(args[0])) {
        PyErr_SetString(PyExc_TypeError, "_vet(stacklevel, ...) needs an int stacklevel");
        return nullptr;
    }
    const long level = PyLong_AsLong(args[0]);
    if (level < 1 || level > 1000) {
        if (!PyErr_Occurred()) PyErr_SetString(PyExc_ValueError, "_vet: stacklevel out of range");
        return nullptr;
    }
    return callPlugin(args + 1, static_cast<std::size_t>(nargs - 1), static_cast<int>(level));
}

PyObject* setup(PyObject*, PyObject* args) {
    PyObject *typeError, *valueError, *warning, *removal, *warnings;
    if (!PyArg_ParseTuple(args, "OOOOO", &typeError, &valueError, &warning, &removal, &warnings)) return nullptr;
    PyObject* warn = PyObject_GetAttrString(warnings, "warn");
    PyObject* dict = warn != nullptr ? PyObject_GetAttrString(warnings, "__dict__") : nullptr;
    if (dict == nullptr) {
        Py_XDECREF(warn);
        return nullptr;
    }
    for (PyObject* o : {typeError, valueError, warning, removal}) Py_INCREF(o);
    classes = Classes{typeError, valueError, warning, removal, warn, dict};
    Py_RETURN_NONE;
}

PyObject* setGilThreshold(PyObject*, PyObject* arg) {
    const std::size_t bytes = PyLong_AsSize_t(arg);
    if (bytes == static_cast<std::size_t>(-1) && PyErr_Occurred()) return nullptr;
    const std::size_t old = gilThreshold;
    gilThreshold = bytes;
    return PyLong_FromSize_t(old);
}

PyMethodDef kMethods[] = {
    {"vet", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(vet)), METH_FASTCALL,
     "vet(A, classes, attributes, function_name, variable_name, position)\n--\n\n"
     "Vets A; returns None or raises argvet.VetError."},
    {"_vet", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(vetAt)), METH_FASTCALL,
     "_vet(stacklevel, A, ...): vet with warnings pointing stacklevel frames up."},
    {"_setup", setup, METH_VARARGS, "Hands in the package's exception and warning classes."},
    {"_set_gil_threshold", setGilThreshold, METH_O, "Sets the scan size (bytes) that releases the GIL; returns the old."},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef kModule = {PyModuleDef_HEAD_INIT, "argvet._host", "The argvet plug-in's Python host.", -1, kMethods,
                       nullptr, nullptr, nullptr, nullptr};

// The folder this module was loaded from, with a trailing slash.
std::string ownFolder() {
    Dl_info self{};
    if (dladdr(reinterpret_cast<void*>(&ownFolder), &self) == 0 || self.dli_fname == nullptr) return std::string();
    std::string path = self.dli_fname;
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

bool fail(const std::string& why) {
    PyErr_SetString(PyExc_ImportError, ("argvet: " + why).c_str());
    return false;
}

// A host function already in the process's global scope (the stand-in
// host's, say) is the one the plug-in would bind to, ahead of ours.
bool noOtherHost() {
    // Searched as this module's own lookups are: the global scope first.
    // Whose it is goes by the library it lies in: the address of our own
    // function, taken here, would be bound the same way.
    void* theirs = dlsym(RTLD_DEFAULT, "_Z14hxGetClassNamePK11hxArray_tag");
    if (theirs == nullptr) return true;
    Dl_info who{}, self{};
    const bool known = dladdr(theirs, &who) != 0 && who.dli_fname != nullptr;
    if (dladdr(reinterpret_cast<void*>(&ownFolder), &self) != 0 && known && who.dli_fbase == self.dli_fbase)
        return true;
    const char* where = known ? who.dli_fname : "another library";
    return fail(std::string("another host's functions (from ") + where +
                ") are in this process's global scope, where the plug-in would take them instead of this "
                "host's; import argvet before that host is loaded, or use it in another process");
}

// The plug-in takes its host functions from the process's global scope and
// then from the scope of what opened it. The small plugin_scope.so beside
// us needs this module and the plug-in, both by $ORIGIN: opening it loads
// the plug-in with our functions in its scope and none of them global, so
// a second host (the stand-in through ctypes) may still load its own.
bool openPlugin() {
    const std::string folder = ownFolder();
    if (folder.empty()) return fail("cannot find the folder of its own module");
    const std::string plugin = folder + "argvet.so";
    struct stat st {};
    if (stat(plugin.c_str(), &st) != 0)
        return fail("the plug-in " + plugin + " is missing (" + std::strerror(errno) + "); reinstall the package");
    if (!noOtherHost()) return false;
    const std::string scope = folder + "plugin_scope.so";
    dlerror();
    void* handle = dlopen(scope.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        return fail("cannot open the plug-in " + plugin + ": " + (why != nullptr ? why : "unknown reason"));
    }
    void* symbol = dlsym(handle, "hxeFunction");
    if (symbol == nullptr) return fail("the plug-in " + plugin + " has no entry point hxeFunction");
    static_assert(sizeof entry == sizeof symbol, "function and object pointers differ in size");
    std::memcpy(&entry, &symbol, sizeof entry);
    // Kept open for the life of the process: the module is never unloaded.
    return true;
}

}  // namespace

}  // namespace pyhost

PyMODINIT_FUNC PyInit__host() {
    import_array();
    if (!pyhost::openPlugin()) return nullptr;
    return PyModule_Create(&pyhost::kModule);
}
