// Python values as host arrays: numpy arrays and scalars keep their class
// and are read where they lie; Python's own scalars are double, as the
// host's literals are; text, lists, dicts and None take the host's text,
// cell, struct and empty forms.
#define NO_IMPORT_ARRAY
#define PY_ARRAY_UNIQUE_SYMBOL argvet_ARRAY_API
#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#include "pyhost.h"

#include <numpy/arrayobject.h>
#include <numpy/arrayscalars.h>

#include <cstring>

namespace pyhost {

namespace {

// Bounds the recursion between convert and fromSequence, so a list that contains itself ends in a
// ValueError instead of exhausting the stack.
constexpr int kMaxDepth = 32;
// Counts records over the whole arena, not per list: 1,048,576 in all, with nested entries and
// whatever the arena already holds included.
constexpr std::size_t kMaxEntries = std::size_t{1} << 20;

struct ClassOf {
    hxClassID id;
    bool complex;
};

// The host class of a numpy dtype, or hxUNKNOWN_CLASS for one it has none for.
ClassOf classOfDescr(const PyArray_Descr* d) {
    const int size = static_cast<int>(d->elsize);
    switch (d->kind) {
        case 'b': return {hxLOGICAL_CLASS, false};
        case 'i':
            return {size == 1 ? hxINT8_CLASS : size == 2 ? hxINT16_CLASS : size == 4 ? hxINT32_CLASS
                    : size == 8 ? hxINT64_CLASS : hxUNKNOWN_CLASS, false};
        case 'u':
            return {size == 1 ? hxUINT8_CLASS : size == 2 ? hxUINT16_CLASS : size == 4 ? hxUINT32_CLASS
                    : size == 8 ? hxUINT64_CLASS : hxUNKNOWN_CLASS, false};
        case 'f': return {size == 8 ? hxDOUBLE_CLASS : size == 4 ? hxSINGLE_CLASS : hxUNKNOWN_CLASS, false};
        // The size covers both parts: a 16-byte complex is two 8-byte doubles, so callers halve
        // elsize to get the size of one part.
        case 'c': return {size == 16 ? hxDOUBLE_CLASS : size == 8 ? hxSINGLE_CLASS : hxUNKNOWN_CLASS, true};
        default: return {hxUNKNOWN_CLASS, false};
    }
}

const char* builtinName(hxClassID id) {
    switch (id) {
        case hxCELL_CLASS: return "cell";
        case hxSTRUCT_CLASS: return "struct";
        case hxLOGICAL_CLASS: return "logical";
        case hxCHAR_CLASS: return "char";
        case hxDOUBLE_CLASS: return "double";
        case hxSINGLE_CLASS: return "single";
        case hxINT8_CLASS: return "int8";
        case hxUINT8_CLASS: return "uint8";
        case hxINT16_CLASS: return "int16";
        case hxUINT16_CLASS: return "uint16";
        case hxINT32_CLASS: return "int32";
        case hxUINT32_CLASS: return "uint32";
        case hxINT64_CLASS: return "int64";
        case hxUINT64_CLASS: return "uint64";
        default: return "unknown";
    }
}

// Gives a record a class for which stored and resolved agree. The numeric test relies on the
// enum's order: hxDOUBLE_CLASS (6) to hxUINT64_CLASS (15) are the ten numeric classes, which
// leaves out logical (3) and char (4).
void setClass(Record& r, hxClassID id) {
    r.stored = r.resolved = id;
    r.name = builtinName(id);
    r.numeric = id >= hxDOUBLE_CLASS && id <= hxUINT64_CLASS;
}

// Sets a two-dimensional size and the matching count. The product is not checked here, so callers
// must pass sizes whose product fits; fromSparse, whose sizes have no memory behind them, tests
// that first.
void setRowOf(Record& r, std::size_t rows, std::size_t cols) {
    r.dimsCount = 2;
    r.dims2[0] = rows;
    r.dims2[1] = cols;
    r.count = rows * cols;
}

// An object-like array for a dtype the host has no class for; its class
// name is the dtype's name, which the call keeps alive.
bool setObjectLike(Record& r, PyArray_Descr* descr, Keep& keep) {
    // The attribute is a new reference and goes on keep because the UTF-8 bytes that r.name points
    // at belong to the str. The size fields are left alone: both callers set them first.
    PyObject* name = PyObject_GetAttrString(reinterpret_cast<PyObject*>(descr), "name");
    if (name == nullptr) return false;
    keep.push_back(name);
    const char* utf8 = PyUnicode_Check(name) ? PyUnicode_AsUTF8(name) : nullptr;
    if (utf8 == nullptr) {
        if (!PyErr_Occurred()) PyErr_SetString(PyExc_TypeError, "argvet: a dtype without a name");
        return false;
    }
    // 17 lies above hxFUNCTION_CLASS, which is what sends hxGetClassIdentifier to the resolved
    // class.
    r.stored = hxOBJECT_CLASS;
    // Object-like arrays wrap no class the plug-in decides: every value
    // check fails for them, and they are not numeric.
    r.resolved = hxUNKNOWN_CLASS;
    r.numeric = false;
    r.name = utf8;
    return true;
}

// The dims of an ndarray as the host keeps them: at least two, trailing
// singletons after the second dropped, a vector a row.
void setDims(Record& r, int ndim, const npy_intp* shape) {
    std::size_t count = 1;
    for (int i = 0; i < ndim; ++i) count *= static_cast<std::size_t>(shape[i]);
    if (ndim == 0) return setRowOf(r, 1, 1);
    if (ndim == 1) return setRowOf(r, 1, static_cast<std::size_t>(shape[0]));
    // For shape (2, 3, 4, 1) kept goes from 4 to 3 and the sizes go to dimsMore; for (5, 1, 1) it
    // stops at 2 and gives 5 by 1. The count needs no change, since only ones are dropped.
    int kept = ndim;
    while (kept > 2 && shape[kept - 1] == 1) --kept;
    if (kept == 2) return setRowOf(r, static_cast<std::size_t>(shape[0]), static_cast<std::size_t>(shape[1]));
    r.dimsMore.assign(shape, shape + kept);
    r.dimsCount = static_cast<std::size_t>(kept);
    r.count = count;
}

// Fills the record from an array, without copying where it can. The record then points into the
// array's data, shape and strides, so the array must outlive it: a copy made here goes on keep,
// the original is the caller's to hold.
bool fromNdarray(PyArrayObject* arr, Record& r, Keep& keep) {
    PyArray_Descr* descr = PyArray_DESCR(arr);
    const ClassOf c = classOfDescr(descr);
    setDims(r, PyArray_NDIM(arr), PyArray_SHAPE(arr));
    if (c.id == hxUNKNOWN_CLASS || PyDataType_HASFIELDS(descr)) return setObjectLike(r, descr, keep);
    // The plug-in reads elements as native, aligned values: anything else
    // is copied once into such an array.
    if (!PyArray_ISNOTSWAPPED(arr) || !PyArray_ISALIGNED(arr)) {
        PyArray_Descr* native = PyArray_DescrNewByteorder(descr, NPY_NATIVE);
        if (native == nullptr) return false;
        PyObject* copy = PyArray_FromAny(reinterpret_cast<PyObject*>(arr), native, 0, 0,
                                         NPY_ARRAY_ALIGNED | NPY_ARRAY_FORCECAST | NPY_ARRAY_ENSURECOPY, nullptr);
        if (copy == nullptr) return false;
        keep.push_back(copy);
        arr = reinterpret_cast<PyArrayObject*>(copy);
    }
    setClass(r, c.id);
    const std::size_t part = static_cast<std::size_t>(c.complex ? descr->elsize / 2 : descr->elsize);
    r.realBytes = r.count * part;
    r.hasImag = c.complex;
    Layout& l = r.layout;
    l.base = static_cast<const char*>(PyArray_DATA(arr));
    l.itemBytes = part;
    l.ndim = PyArray_NDIM(arr);
    l.shape = PyArray_SHAPE(arr);
    l.strides = PyArray_STRIDES(arr);
    l.complex = c.complex;
    l.contiguous = PyArray_IS_C_CONTIGUOUS(arr) || PyArray_IS_F_CONTIGUOUS(arr);
    // Interleaved complex data cannot be used in place even when contiguous, since its real parts
    // lie 2 * itemBytes apart. laidOut separates them when a query first asks, and it gathers
    // strided views in the same way.
    if (l.contiguous && !c.complex)
        r.real = l.base;
    else
        r.needsLayout = true;
    return true;
}

bool fromScalar(PyObject* obj, Record& r, Keep& keep) {
    PyArray_Descr* descr = PyArray_DescrFromScalar(obj);
    if (descr == nullptr) return false;
    keep.push_back(reinterpret_cast<PyObject*>(descr));
    const ClassOf c = classOfDescr(descr);
    setRowOf(r, 1, 1);
    // The size is tested before the value is written: PyArray_ScalarAsCtype copies as many bytes
    // as the type has and knows nothing of the buffer's size.
    if (c.id == hxUNKNOWN_CLASS || PyDataType_HASFIELDS(descr) ||
        static_cast<std::size_t>(descr->elsize) > sizeof r.inlineBytes)
        return setObjectLike(r, descr, keep);
    PyArray_ScalarAsCtype(obj, r.inlineBytes);
    setClass(r, c.id);
    const std::size_t part = static_cast<std::size_t>(c.complex ? descr->elsize / 2 : descr->elsize);
    r.real = r.inlineBytes;
    r.realBytes = part;
    r.hasImag = c.complex;
    // The value is stored real part first, so for a 16-byte complex the imaginary part starts at
    // byte 8. Both parts can be read in place and no layout is needed.
    if (c.complex) r.imag = r.inlineBytes + part;
    return true;
}

// Takes a Python int as a double and refuses one that would change on the way. Up to 2^53 in
// magnitude every integer has an exact double; beyond that only some do: 2^60 passes, while 2^53 +
// 1 becomes 2^53 and is refused.
bool fromInt(PyObject* obj, Record& r) {
    int overflow = 0;
    const long long v = PyLong_AsLongLongAndOverflow(obj, &overflow);
    // On overflow v is also -1 but no Python error is set, so that case goes on to the round trip
    // below.
    if (v == -1 && PyErr_Occurred()) return false;
    constexpr long long kExact = 1LL << 53;
    double d = static_cast<double>(v);
    if (overflow != 0 || v > kExact || v < -kExact) {
        // Exact only when the double converts back to the same integer.
        d = PyLong_AsDouble(obj);
        // An int too large for any double leaves an error and no back; same stays 0, and that
        // error is replaced by the one below.
        PyObject* back = d == -1.0 && PyErr_Occurred() ? nullptr : PyLong_FromDouble(d);
        const int same = back != nullptr ? PyObject_RichCompareBool(back, obj, Py_EQ) : 0;
        Py_XDECREF(back);
        if (same != 1) {
            PyErr_Clear();
            PyErr_SetString(PyExc_OverflowError,
                            "argvet: this int has no exact double (Python ints are vetted as double); "
                            "pass a numpy integer such as numpy.int64 or numpy.uint64 instead");
            return false;
        }
    }
    setClass(r, hxDOUBLE_CLASS);
    setRowOf(r, 1, 1);
    std::memcpy(r.inlineBytes, &d, sizeof d);
    r.real = r.inlineBytes;
    r.realBytes = sizeof d;
    return true;
}

// im is null for a plain float. A complex value keeps its imaginary block even when that part is
// zero, so complex(3, 0) is still a complex array.
void fromDouble(double re, const double* im, Record& r) {
    setClass(r, hxDOUBLE_CLASS);
    setRowOf(r, 1, 1);
    std::memcpy(r.inlineBytes, &re, sizeof re);
    r.real = r.inlineBytes;
    r.realBytes = sizeof re;
    if (im != nullptr) {
        std::memcpy(r.inlineBytes + sizeof re, im, sizeof *im);
        r.imag = r.inlineBytes + sizeof re;
        r.hasImag = true;
    }
}

bool fromText(PyObject* obj, Record& r) {
    Py_ssize_t n = 0;
    // UTF-8 bytes, kept by the str itself: ASCII text is read in place.
    const char* utf8 = PyUnicode_AsUTF8AndSize(obj, &n);
    if (utf8 == nullptr) return false;
    setClass(r, hxCHAR_CLASS);
    // The width counts UTF-8 bytes, not characters, so a single two-byte letter makes a 1-by-2
    // array. Empty text is 0 by 0, not 1 by 0.
    setRowOf(r, n == 0 ? 0 : 1, static_cast<std::size_t>(n));
    r.real = utf8;
    r.realBytes = static_cast<std::size_t>(n);
    return true;
}

// Entries whose conversion runs no Python code.
bool onlyPlainEntries(PyObject* list) {
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(list); ++i) {
        PyObject* o = PyList_GET_ITEM(list, i);
        // Exact types only, because a subclass may run its own code. A nested list or tuple is not
        // plain either, since its entries could be anything.
        if (!PyUnicode_CheckExact(o) && !PyFloat_CheckExact(o) && !PyLong_CheckExact(o) && !PyBool_Check(o) &&
            o != Py_None && !PyArray_CheckExact(o))
            return false;
    }
    return true;
}

bool fromSequence(PyObject* obj, Arena& arena, std::size_t index, int depth, Keep& keep) {
    if (depth >= kMaxDepth) {
        PyErr_Format(PyExc_ValueError, "argvet: lists and tuples nested more than %d deep are not supported", kMaxDepth);
        return false;
    }
    // Converting an entry may run Python code (an __array__ method, say),
    // which may change a list under us: a list with such entries is read
    // from a copy the call keeps.
    if (PyList_Check(obj) && !onlyPlainEntries(obj)) {
        PyObject* copy = PyList_AsTuple(obj);
        if (copy == nullptr) return false;
        keep.push_back(copy);
        obj = copy;
    }
    PyObject* const* items = PySequence_Fast_ITEMS(obj);
    const std::size_t n = static_cast<std::size_t>(PySequence_Fast_GET_SIZE(obj));
    // The first test keeps the sum in the second from wrapping.
    if (n > kMaxEntries || arena.size() + n > kMaxEntries) {
        PyErr_Format(PyExc_ValueError,
                     "argvet: lists and tuples of more than %zu entries in all are not supported; pass a numpy array",
                     kMaxEntries);
        return false;
    }
    // All n records are added in a row before any entry is converted, so those of nested lists
    // land after them and entry i stays at first + i, where hxGetCellEntry looks. The cell's own
    // record is looked up after the add, so r does not depend on records staying put when the
    // arena grows.
    const std::size_t first = arena.add(n);
    Record& r = arena.at(index);
    setClass(r, hxCELL_CLASS);
    setRowOf(r, 1, n);
    r.cellFirst = first;
    for (std::size_t i = 0; i < n; ++i)
        if (!convert(items[i], arena, first + i, depth + 1, keep)) return false;
    return true;
}

bool isScipySparse(PyObject* obj) {
    // Nothing is sparse until scipy.sparse has been imported.
    PyObject* modules = PyImport_GetModuleDict();
    PyObject* sparse = PyDict_GetItemString(modules, "scipy.sparse");
    if (sparse == nullptr) return false;
    PyObject* answer = PyObject_CallMethod(sparse, "issparse", "O", obj);
    // A failing issparse counts as not sparse, and its error is dropped so that convert can go on
    // to its other checks.
    if (answer == nullptr) return PyErr_Clear(), false;
    const bool is = PyObject_IsTrue(answer) == 1;
    Py_DECREF(answer);
    return is;
}

// Reads only the shape and the stored values, never the row and column indices, so csc, csr and
// coo serve equally. Other formats are converted first, since their data need not be one vector of
// values.
bool fromSparse(PyObject* obj, Record& r, Keep& keep) {
    PyObject* format = PyObject_GetAttrString(obj, "format");
    if (format == nullptr) return false;
    const bool direct = PyUnicode_Check(format) && (PyUnicode_CompareWithASCIIString(format, "csc") == 0 ||
                                                    PyUnicode_CompareWithASCIIString(format, "csr") == 0 ||
                                                    PyUnicode_CompareWithASCIIString(format, "coo") == 0);
    Py_DECREF(format);
    PyObject* held = obj;
    if (!direct) {
        held = PyObject_CallMethod(obj, "tocsc", nullptr);
        if (held == nullptr) return false;
        keep.push_back(held);
    }
    PyObject* shape = PyObject_GetAttrString(held, "shape");
    if (shape == nullptr) return false;
    Py_ssize_t rows = -1, cols = -1;
    // A one-dimensional sparse array has a shape of one size and is refused here.
    const int ok = PyTuple_Check(shape) && PyTuple_GET_SIZE(shape) == 2 &&
                   PyArg_ParseTuple(shape, "nn", &rows, &cols);
    Py_DECREF(shape);
    if (!ok || rows < 0 || cols < 0) {
        if (!PyErr_Occurred()) PyErr_SetString(PyExc_TypeError, "argvet: a sparse matrix needs a shape of two sizes");
        return false;
    }
    PyObject* data = PyObject_GetAttrString(held, "data");
    if (data == nullptr) return false;
    keep.push_back(data);
    if (!PyArray_Check(data) || PyArray_NDIM(reinterpret_cast<PyArrayObject*>(data)) != 1) {
        PyErr_SetString(PyExc_TypeError, "argvet: a sparse matrix whose data is not a vector of its values");
        return false;
    }
    auto* values = reinterpret_cast<PyArrayObject*>(data);
    const std::size_t nonzeros = static_cast<std::size_t>(PyArray_SIZE(values));
    // Describes the vector of values: its class, layout and realBytes. The dimensions it sets are
    // then replaced by the matrix's own, so a 1000-by-1000 double matrix with 3 stored values ends
    // with count 1,000,000, nonzeros 3 and realBytes 24.
    if (!fromNdarray(values, r, keep)) return false;
    const std::size_t m = static_cast<std::size_t>(rows), n = static_cast<std::size_t>(cols);
    // Tested before setRowOf multiplies; the check of n avoids a division by zero.
    if (n != 0 && m > SIZE_MAX / n) {
        PyErr_SetString(PyExc_OverflowError, "argvet: a sparse matrix with more elements than a size holds");
        return false;
    }
    setRowOf(r, m, n);
    r.sparse = true;
    r.nonzeros = nonzeros;
    return true;
}

bool fromArrayLike(PyObject* obj, Record& r, Keep& keep) {
    PyObject* arr = PyArray_FromArrayAttr(obj, nullptr, nullptr);
    if (arr == nullptr) {
        PyObject *type, *value, *tb;
        // The original exception is set aside, a TypeError naming the type is raised in its place,
        // and the original becomes its cause. Both are normalized because a cause links two
        // exception instances, not a type and a bare value.
        PyErr_Fetch(&type, &value, &tb);
        PyErr_NormalizeException(&type, &value, &tb);
        PyErr_Format(PyExc_TypeError, "argvet: %s.__array__() failed", Py_TYPE(obj)->tp_name);
        PyObject *t2, *v2, *tb2;
        PyErr_Fetch(&t2, &v2, &tb2);
        PyErr_NormalizeException(&t2, &v2, &tb2);
        if (value != nullptr) PyException_SetCause(v2, value);  // steals value
        Py_XDECREF(type);
        Py_XDECREF(tb);
        PyErr_Restore(t2, v2, tb2);
        return false;
    }
    keep.push_back(arr);
    if (!PyArray_Check(arr)) {
        PyErr_Format(PyExc_TypeError, "argvet: %s.__array__() did not return a numpy array", Py_TYPE(obj)->tp_name);
        return false;
    }
    return fromNdarray(reinterpret_cast<PyArrayObject*>(arr), r, keep);
}

}  // namespace

// Fills the record at index from obj, or returns false with a Python error set. Records may point
// straight into obj's memory (text, array data), so obj must stay alive for as long as they are
// used.
bool convert(PyObject* obj, Arena& arena, std::size_t index, int depth, Keep& keep) {
    Record& r = arena.at(index);
    // The usual inputs by exact type first: the checks below ask for subtypes, which costs.
    if (PyUnicode_CheckExact(obj)) return fromText(obj, r);
    if (PyList_CheckExact(obj)) return fromSequence(obj, arena, index, depth, keep);
    if (PyFloat_CheckExact(obj)) return fromDouble(PyFloat_AS_DOUBLE(obj), nullptr, r), true;
    if (PyArray_Check(obj)) return fromNdarray(reinterpret_cast<PyArrayObject*>(obj), r, keep);
    // bool derives from int, so it must be asked for before PyLong_Check, which would make True a
    // double.
    if (PyBool_Check(obj)) {
        setClass(r, hxLOGICAL_CLASS);
        setRowOf(r, 1, 1);
        r.inlineBytes[0] = obj == Py_True ? 1 : 0;
        r.real = r.inlineBytes;
        r.realBytes = 1;
        return true;
    }
    // numpy.str_ is both a str and a numpy scalar; asking here first makes it text.
    if (PyUnicode_Check(obj)) return fromText(obj, r);
    if (PyArray_IsScalar(obj, Generic)) return fromScalar(obj, r, keep);
    if (PyFloat_Check(obj)) return fromDouble(PyFloat_AS_DOUBLE(obj), nullptr, r), true;
    if (PyLong_Check(obj)) return fromInt(obj, r);
    if (PyComplex_Check(obj)) {
        const Py_complex z = PyComplex_AsCComplex(obj);
        return fromDouble(z.real, &z.imag, r), true;
    }
    if (PyList_Check(obj) || PyTuple_Check(obj)) return fromSequence(obj, arena, index, depth, keep);
    // Only the class and the 1-by-1 size are recorded; keys and values are not looked at.
    if (PyDict_Check(obj)) {
        setClass(r, hxSTRUCT_CLASS);
        setRowOf(r, 1, 1);
        return true;
    }
    if (obj == Py_None) {
        setClass(r, hxDOUBLE_CLASS);
        setRowOf(r, 0, 0);
        return true;
    }
    if (isScipySparse(obj)) return fromSparse(obj, r, keep);
    const int hasArray = PyObject_HasAttrString(obj, "__array__");
    if (hasArray) return fromArrayLike(obj, r, keep);
    PyErr_Format(PyExc_TypeError,
                 "argvet: cannot vet a value of type %s; pass a numpy array, a number, a str, a list, a tuple, "
                 "a dict, None or a scipy.sparse matrix",
                 Py_TYPE(obj)->tp_name);
    return false;
}

}  // namespace pyhost
