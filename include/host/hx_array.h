// The host's array interface: the opaque array and the read-only queries a
// plug-in may make of it. Every operation is defined by the host, which
// makes them visible to the plug-ins it loads (the plug-in links to no host
// library); the array's record is the host's own and never visible here.
// Every function here has C++ linkage, and two are member functions, so a
// host implements them in C++ (Itanium C++ ABI). docs/host-interface.md
// says what a host implements and how the plug-in uses it.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

enum hxClassID : int {
    hxUNKNOWN_CLASS = 0,
    hxCELL_CLASS = 1,
    hxSTRUCT_CLASS = 2,
    hxLOGICAL_CLASS = 3,
    hxCHAR_CLASS = 4,
    hxVOID_CLASS = 5,
    hxDOUBLE_CLASS = 6,
    hxSINGLE_CLASS = 7,
    hxINT8_CLASS = 8,
    hxUINT8_CLASS = 9,
    hxINT16_CLASS = 10,
    hxUINT16_CLASS = 11,
    hxINT32_CLASS = 12,
    hxUINT32_CLASS = 13,
    hxINT64_CLASS = 14,
    hxUINT64_CLASS = 15,
    hxFUNCTION_CLASS = 16,
    // Stored identifiers above hxFUNCTION_CLASS mark object-like arrays,
    // which the host resolves to the class they wrap.
    hxOBJECT_CLASS = 17,
};

// One byte per element, 0 for false; any other byte reads as true.
typedef std::uint8_t hxLogical;

// Opaque: only the host creates these, and only the host knows what lies
// behind one. The members are C++ member functions that the host defines.
struct hxArray_tag {
    hxArray_tag(const hxArray_tag&) = delete;
    hxArray_tag& operator=(const hxArray_tag&) = delete;

    // Sizes of each dimension, rows first; hxGetDimensionCount entries.
    const std::size_t* get_dimensions() const;
    // The effective class of an array whose stored identifier is above 16.
    hxClassID _get_class_id_non_trivial() const;

private:
    hxArray_tag() = default;
    friend struct hxArrayHostRecord;  // the host's own record, defined by the host
};
typedef struct hxArray_tag hxArray;

// The class identifier exactly as the array stores it, unresolved.
hxClassID hxGetStoredClassIdentifier(const hxArray* a);
// The stored identifier when it is 16 or less, else _get_class_id_non_trivial.
hxClassID hxGetClassIdentifier(const hxArray* a);
// Host-owned, NUL-terminated class name ("double", "cell", an object's own).
const char* hxGetClassName(const hxArray* a);

std::size_t hxGetNumberOfElements(const hxArray* a);
std::size_t hxGetDimensionCount(const hxArray* a);
std::size_t hxGetN(const hxArray* a);  // product of all dimensions after the first
bool hxIsEmpty(const hxArray* a);

bool hxHasSparseStorage(const hxArray* a);
// The ten numeric classes only. For an object-like array the plug-in takes
// the host's answer as it is: it decides whether "real" and the value checks
// look at imaginary data, and whether the array passes as ARGUMENT_POSITION.
// Our stand-in answers false for every object-like array.
bool hxHasNumericClass(const hxArray* a);

// Element blocks, laid out in the class's own element type; any may be null.
// For sparse storage the real and imaginary blocks hold only the stored
// nonzeros.
const void* hxGetRealValues(const hxArray* a);
// Null when there are none. Of an empty complex array the plug-in reads only
// whether this is null: a block (as our stand-in gives) makes the array fail
// "real", "integer", "nonnegative", "positive", "nonzero", "even" and "odd";
// null makes it real.
const void* hxGetImagValues(const hxArray* a);
const hxLogical* hxGetLogicals(const hxArray* a);

// Entry i of cell array c; null for an empty slot.
const hxArray* hxGetCellEntry(const hxArray* c, std::size_t i);

// The first element's real part as a double (0 when there is none).
double hxGetScalar(const hxArray* a);

// Copies at most capacity - 1 characters of a character array, in storage
// order, and terminates the copy. Returns 0 when all of it fitted. What the
// buffer holds afterwards for any other array is the host's business.
int hxGetString_730(const hxArray* a, char* buffer, std::size_t capacity);

inline bool hxIsNaN(double x) { return std::isnan(x); }
inline bool hxIsFinite(double x) { return std::isfinite(x); }
inline bool utFinite(double x) { return std::isfinite(x); }
