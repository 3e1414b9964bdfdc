// The stand-in host's array store: arrays of every kind the host hands a
// plug-in, built by the tests, the shell, the benchmarks and the fuzzers. A
// plug-in only ever sees the opaque hxArray behind get().
//
// Arrays are values shared until written, as the host keeps them: copying
// an ArrayPtr, putting an array in a cell or a field and clone() share the
// storage; a write through a non-const ArrayPtr first copies storage that
// another holder sees, once (detach). Arrays are not shared across threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/hx_array.h"

namespace standin {

// Sizes, rows first. As the host keeps them: no sizes is 0-by-0, one size n
// is n-by-n, and trailing singletons after the second are dropped.
using Dims = std::vector<std::size_t>;

// The element count of an array of these sizes, or nothing when the sizes
// overflow it. The product of the nonzero sizes must fit as well, even when
// a zero makes the array empty: hxGetN multiplies the sizes after the first.
std::optional<std::size_t> elementCount(const Dims& dims);

// The most bytes one allocation may ask for: the machine's memory and swap,
// and under AddressSanitizer no more than its allocator serves (it aborts
// where malloc would fail). Every array larger than this is refused with
// std::bad_alloc before the allocator is asked; callers sizing their own
// buffers from a user's sizes check against it too.
std::size_t largestAllocation();

class Array;

// A counted reference to an array. Const access reads the storage where it
// lies; the non-const accessors are the one place that copies it, when it
// is shared, so a holder never writes into what another sees.
class ArrayPtr {
public:
    ArrayPtr() noexcept = default;
    ArrayPtr(std::nullptr_t) noexcept {}  // NOLINT: as a null unique_ptr converts
    ArrayPtr(const ArrayPtr& other);
    ArrayPtr(ArrayPtr&& other) noexcept : p_(other.p_) { other.p_ = nullptr; }
    ArrayPtr& operator=(const ArrayPtr& other);
    ArrayPtr& operator=(ArrayPtr&& other) noexcept;
    ~ArrayPtr() { reset(); }

    explicit operator bool() const noexcept { return p_ != nullptr; }
    const Array* get() const noexcept { return p_; }
    const Array& operator*() const noexcept { return *p_; }
    const Array* operator->() const noexcept { return p_; }
    // Mutable access: storage that another holder shares is copied first.
    Array& operator*() { return *write(); }
    Array* operator->() { return write(); }
    Array* write();
    // True when another holder sees the same storage.
    bool isShared() const noexcept;
    void reset() noexcept;

    friend bool operator==(const ArrayPtr& a, std::nullptr_t) noexcept { return !a; }
    friend bool operator!=(const ArrayPtr& a, std::nullptr_t) noexcept { return static_cast<bool>(a); }

private:
    friend class Array;
    explicit ArrayPtr(Array* adopted) noexcept : p_(adopted) {}  // takes over one reference
    Array* p_ = nullptr;
};

class Array {
public:
    ~Array();
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;

    // Full numeric array of one of the ten numeric classes, zero-filled,
    // with an imaginary block when complex. Throws std::invalid_argument for
    // a class that is not numeric, std::length_error when the element
    // count or byte size overflows and std::bad_alloc when it passes
    // largestAllocation() or the memory cannot be had.
    static ArrayPtr numeric(hxClassID cls, Dims dims, bool complex = false);
    static ArrayPtr logical(Dims dims);                 // all false
    static ArrayPtr chars(const std::string& row);      // 1-by-n; "" is 0-by-0
    static ArrayPtr charRows(const std::vector<std::string>& rows);  // padded with blanks
    static ArrayPtr chars(Dims dims, const std::string& columnMajor);  // any shape
    static ArrayPtr cell(Dims dims);                    // every slot empty
    static ArrayPtr structure();                        // 1-by-1 struct, no fields
    // Struct array of any size with these distinct, nonempty field names,
    // every slot empty. Throws std::invalid_argument for a repeated or
    // empty name, std::length_error when the slots overflow.
    static ArrayPtr structArray(Dims dims, std::vector<std::string> fieldNames);
    // Sparse double (real or complex) or logical, rows-by-cols, stored as
    // compressed columns: colStart has cols + 1 entries, rowIndex one per
    // stored element; the real (and imaginary) block holds only those
    // elements, zero-filled until set through real<T>() / imag<T>().
    static ArrayPtr sparse(hxClassID cls, std::size_t rows, std::size_t cols, bool complex,
                           std::vector<std::size_t> rowIndex, std::vector<std::size_t> colStart);
    // inner as an object-like array: stored identifier hxOBJECT_CLASS,
    // resolved to inner's class, named className, numeric flag clear.
    static ArrayPtr object(const std::string& className, ArrayPtr inner);

    const hxArray* get() const;
    // Another holder of this storage, written only after a copy.
    ArrayPtr share() const;

    hxClassID storedClassId() const;
    hxClassID classId() const;  // resolved
    std::string className() const;
    Dims dims() const;
    std::size_t numberOfElements() const;
    bool isSparse() const;
    bool isComplex() const;
    std::size_t elementSize() const;  // bytes per element of the blocks
    std::size_t storedCount() const;  // elements in each block (nonzeros when sparse)
    // Element k of the blocks of a sparse array is at row sparseRow(k) of
    // the column whose start is at or before k.
    std::size_t sparseRow(std::size_t k) const;
    std::size_t sparseColumnStart(std::size_t column) const;

    void* realData();  // null when the block is absent
    void* imagData();
    const void* realData() const;
    const void* imagData() const;
    template <class T> T* real() { return static_cast<T*>(realData()); }
    template <class T> T* imag() { return static_cast<T*>(imagData()); }
    template <class T> const T* real() const { return static_cast<const T*>(realData()); }
    template <class T> const T* imag() const { return static_cast<const T*>(imagData()); }
    // Drops a block, for arrays whose host hands back a null pointer.
    void dropReal();
    void dropImag();

    // Cells: i in storage order; null entry leaves the slot empty.
    void setCell(std::size_t i, ArrayPtr entry);
    const Array* cellEntry(std::size_t i) const;
    ArrayPtr takeCell(std::size_t i);  // the entry, leaving its slot empty

    // Structs: field f of element i, like a cell's slots; a null entry
    // leaves the slot empty, which reads as []. An object around a struct
    // has its fields.
    std::size_t fieldCount() const;
    const std::string& fieldName(std::size_t f) const;
    std::size_t fieldIndex(const std::string& name) const;  // fieldCount() when absent
    const Array* fieldEntry(std::size_t i, std::size_t f) const;
    void setField(std::size_t i, std::size_t f, ArrayPtr entry);
    ArrayPtr takeField(std::size_t i, std::size_t f);

    // a, a full real numeric, logical or char array or a cell, given the
    // sizes dims of at least as many elements; its elements keep their
    // storage order and the new ones are zero (empty slots). Room is kept
    // behind the block, so that growing by one element at a time takes
    // amortized constant time; a plug-in, clone and sameAs see none of it.
    // False, a unchanged, for any other array or fewer elements.
    static bool grow(ArrayPtr& a, Dims dims);

    // A copy of the array's own storage; a cell's or a struct's entries
    // are shared with it, as the host shares them.
    ArrayPtr clone() const;
    bool sameAs(const Array& other) const;  // deep comparison of everything observable
    // Elements held: the array's own and, in a cell or struct, those its
    // entries hold (as often as they are entered); kept as entries change.
    std::size_t heldElements() const;
    // Copies that writes through a shared ArrayPtr made, in this process.
    static std::size_t detachCount();
    // How many names a client (the shell's variables) gives this storage:
    // its own count, kept with the storage so that it needs no lookup. A
    // copy starts at 0.
    std::size_t names() const;
    void setNames(std::size_t n) const;

    struct Record;
    // An array and its element blocks are one allocation, freed here.
    static void operator delete(void* p);

private:
    Array();
    friend class ArrayPtr;
    static ArrayPtr adopt(Array* a) noexcept { return ArrayPtr(a); }
    // Drops one reference; the last one frees the array and, without
    // recursion, the entries it held last.
    static void release(Array* a) noexcept;
    // Room for the record (host/src/record.h); the blocks follow it.
    alignas(16) unsigned char record_[48];
};

// Shorthands for the common cases.
ArrayPtr scalar(double value);                         // 1-by-1 double
ArrayPtr doubles(Dims dims, const std::vector<double>& columnMajor);
ArrayPtr row(const std::vector<double>& values);       // 1-by-n double
ArrayPtr empty();                                      // 0-by-0 double
ArrayPtr text(const std::string& s);                   // 1-by-n char
ArrayPtr boolean(bool value);                          // 1-by-1 logical
// 1-by-n cell; null entries are empty slots.
ArrayPtr cellRow(std::vector<ArrayPtr> entries);
// 1-by-n cell of 1-by-n char arrays.
ArrayPtr textCell(const std::vector<std::string>& entries);

// Typed 1-by-n array of any numeric class from values given as T, stored as
// T; T must match the class's element type.
template <class T>
ArrayPtr typedRow(hxClassID cls, const std::vector<T>& values) {
    ArrayPtr a = Array::numeric(cls, Dims{1, values.size()});
    if (!values.empty()) {
        T* out = a->real<T>();
        for (std::size_t i = 0; i < values.size(); ++i) out[i] = values[i];
    }
    return a;
}

// The class name the host gives each built-in class identifier, or null.
const char* builtinClassName(hxClassID cls);
// Bytes per element for a class with element blocks, else 0.
std::size_t builtinElementSize(hxClassID cls);

}  // namespace standin
