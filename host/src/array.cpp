// The stand-in host's array store: construction, copies and comparison.
#include <sys/sysinfo.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>

#include "record.h"

namespace standin {

// Keeps each array in one calloc block: the Array with its Record in front, then the element bytes
// or the pointers to child arrays. The factories for dense, sparse, cell and struct arrays go
// through newArray, which sizes the block with the checked arithmetic here, allocates it and fills
// in class, flags, count and dimensions. What the fixed record cannot hold, such as field names,
// sparse indices, more than two dimensions or a large count, goes to a separately owned
// ArrayExtra. Slots own their children, so destruction, clone and sameAs recurse through them.
std::optional<std::size_t> elementCount(const Dims& dims) {
    std::size_t nonzero = 1;
    bool anyZero = false;
    for (std::size_t d : dims) {
        if (d == 0) {
            anyZero = true;
            continue;
        }
        // Tested by division, before the product can wrap. Zeros are skipped, so the other
        // dimensions must still fit: {0, 2^40, 2^40} gives no count rather than 0.
        if (nonzero > std::numeric_limits<std::size_t>::max() / d) return std::nullopt;
        nonzero *= d;
    }
    return anyZero ? 0 : nonzero;
}

#if defined(__SANITIZE_ADDRESS__)
#define STANDIN_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define STANDIN_ASAN 1
#endif
#endif

// Worked out once, from RAM plus swap; if sysinfo fails, the limit stays at the largest size_t.
// Record::allocate and Array::grow both refuse anything above it.
std::size_t largestAllocation() {
    static const std::size_t largest = [] {
        std::size_t bytes = std::numeric_limits<std::size_t>::max();
        struct sysinfo info {};
        if (sysinfo(&info) == 0) {
            const unsigned long long total =
                (static_cast<unsigned long long>(info.totalram) + info.totalswap) * info.mem_unit;
            if (total != 0 && total < bytes) bytes = static_cast<std::size_t>(total);
        }
#ifdef STANDIN_ASAN
        bytes = std::min<std::size_t>(bytes, std::size_t{1} << 40);  // its allocator's largest on x86-64
#endif
        return bytes;
    }();
    return largest;
}

std::size_t checkedProduct(const Dims& dims) {
    const std::optional<std::size_t> count = elementCount(dims);
    if (!count) throw std::length_error("array dimensions overflow the element count");
    return *count;
}

// Gives the one form the store compares and counts by: at least two dimensions and no trailing 1
// beyond the second. {} becomes 0x0, {4} becomes 4x4 and {2, 3, 1, 1} becomes 2x3.
Dims normalised(Dims dims) {
    if (dims.empty()) dims = {0, 0};
    if (dims.size() == 1) dims.push_back(dims.front());
    while (dims.size() > 2 && dims.back() == 1) dims.pop_back();
    return dims;
}

std::size_t checkedBytes(std::size_t elements, std::size_t elementSize) {
    // An element size of 0 passes and yields 0 bytes; testing it first also keeps the division
    // valid.
    if (elementSize != 0 && elements > std::numeric_limits<std::size_t>::max() / elementSize)
        throw std::length_error("array is too large to store");
    return elements * elementSize;
}

std::size_t checkedSum(std::size_t a, std::size_t b) {
    if (a > std::numeric_limits<std::size_t>::max() - b) throw std::length_error("array is too large to store");
    return a + b;
}

namespace {

// Relies on the numeric classes lying together in hxClassID, from double to uint64; logical and
// char are not counted as numeric.
bool isNumericClass(hxClassID cls) { return cls >= hxDOUBLE_CLASS && cls <= hxUINT64_CLASS; }

using Record = Array::Record;

// A new array of class cls: blocks for `elements` elements (an imaginary one
// too when complex), or a slot for each element of a cell and each element
// and field of a struct; sparse indices or field names, when given, in
// place before the blocks are sized.
ArrayPtr newArray(hxClassID cls, Dims dims, std::size_t elements, bool complex,
                  std::unique_ptr<ArrayExtra> extra = nullptr) {
    // Decided before an ArrayExtra may be created below for a long count or many dimensions;
    // tested later, such a dense array would pass for sparse. A struct's extra carries field names
    // instead.
    const bool sparse = extra != nullptr && cls != hxSTRUCT_CLASS;
    dims = normalised(std::move(dims));
    const std::size_t count = checkedProduct(dims);
    const std::size_t elementSize = builtinElementSize(cls);
    // Dense callers pass 0 for elements and get the full count; a sparse array keeps its number of
    // stored nonzeros.
    if (!sparse) elements = count;
    std::size_t bytes = 0;
    if (cls == hxCELL_CLASS) {
        bytes = checkedBytes(count, sizeof(Array*));
    } else if (cls == hxSTRUCT_CLASS) {
        const std::size_t fields = extra != nullptr ? extra->fieldNames.size() : 0;
        bytes = checkedBytes(count, checkedBytes(fields, sizeof(Array*)));
    } else {
        bytes = checkedBytes(elements, elementSize);
        // The imaginary block has room for at least one element, so a complex 0x0 double takes 0 +
        // 8 bytes, and its HasImag flag is set all the same.
        if (complex) bytes = checkedSum(bytes, checkedBytes(elements != 0 ? elements : 1, elementSize));
    }
    // An array that is not two-dimensional has its count in the extra however small it is: 2x3x4
    // sets LongCount for 24. Array::grow applies the same rule, so change both together.
    const bool longCount = dims.size() != 2 || count > std::numeric_limits<std::uint32_t>::max();
    if (longCount && !extra) extra.reset(new ArrayExtra());
    // The extra is still held by its unique_ptr here, so it is freed if the allocation throws.
    ArrayPtr a = Record::allocate(bytes);
    Record& r = Record::of(*a);
    r.stored = static_cast<std::uint8_t>(cls);
    r.resolved = r.stored;
    // HasReal needs both elements and an element size, so empty arrays, cells and structs go
    // without it.
    r.flags = static_cast<std::uint8_t>((isNumericClass(cls) ? Record::Numeric : 0) | (sparse ? Record::Sparse : 0) |
                                        (elements != 0 && elementSize != 0 ? Record::HasReal : 0) |
                                        (complex ? Record::HasImag | Record::Complex : 0));
    if (longCount) {
        r.flags |= Record::LongCount;
        extra->count = count;
    } else {
        r.shortCount = static_cast<std::uint32_t>(count);
    }
    if (dims.size() == 2) {
        r.dims2[0] = dims[0];
        r.dims2[1] = dims[1];
    } else {
        r.flags |= Record::Wide;
        extra->dims = std::move(dims);
    }
    // From here ~Array frees the extra. It must be in place before the slots are counted, because
    // a struct's field names and a long count are kept there.
    r.extra = extra.release();
    // The destructor deletes what the slots hold, so they start as true null pointers, not merely
    // zero bytes.
    if (Array** slots = r.slots())
        for (std::size_t i = 0; i < r.slotCount(); ++i) slots[i] = nullptr;
    return a;
}

}  // namespace

// Null means the class has no built-in name, as with hxOBJECT_CLASS, whose name comes from the
// array's extra.
const char* builtinClassName(hxClassID cls) {
    switch (cls) {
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
        case hxFUNCTION_CLASS: return "function_handle";
        default: return nullptr;
    }
}

// 0 marks classes without plain element data; newArray depends on it to leave HasReal clear for
// cells and structs. Characters take one byte, which chars and hxGetString_730 count on when they
// copy.
std::size_t builtinElementSize(hxClassID cls) {
    switch (cls) {
        case hxLOGICAL_CLASS:
        case hxCHAR_CLASS:
        case hxINT8_CLASS:
        case hxUINT8_CLASS: return 1;
        case hxINT16_CLASS:
        case hxUINT16_CLASS: return 2;
        case hxSINGLE_CLASS:
        case hxINT32_CLASS:
        case hxUINT32_CLASS: return 4;
        case hxDOUBLE_CLASS:
        case hxINT64_CLASS:
        case hxUINT64_CLASS: return 8;
        default: return 0;
    }
}

ArrayPtr Record::allocate(std::size_t blockBytes) {
    const std::size_t bytes = checkedSum(sizeof(Array), blockBytes);
    if (bytes > largestAllocation()) throw std::bad_alloc();
    void* memory = std::calloc(1, bytes);
    if (memory == nullptr) throw std::bad_alloc();
    return adopt(::new (memory) Array());
}

Array::Array() { ::new (static_cast<void*>(record_)) Record(); }

// Entries are dropped by release(), which runs this.
Array::~Array() { delete Record::of(*this).extra; }

// Pairs with the calloc in Record::allocate and the realloc in Array::grow; the default operator
// delete would not match them.
void Array::operator delete(void* p) { std::free(p); }

namespace {

std::size_t detaches = 0;

}  // namespace

void addHolder(const Record& r) {
    if (r.refs == std::numeric_limits<std::uint32_t>::max()) throw std::length_error("too many holders of one array");
    ++const_cast<Record&>(r).refs;
}

// The arrays whose last holder went are freed from a list linked through
// their first size, which nothing reads any more: a deep chain of entries
// frees without recursion.
void Array::release(Array* a) noexcept {
    Array* pending = nullptr;
    const auto drop = [&pending](Array* x) {
        Record& r = Record::of(*x);
        if (--r.refs != 0) return;
        r.dims2[0] = reinterpret_cast<std::uintptr_t>(pending);
        pending = x;
    };
    drop(a);
    while (pending != nullptr) {
        Array* x = pending;
        const Record& r = Record::of(*x);
        pending = reinterpret_cast<Array*>(r.dims2[0]);
        if (Array** slots = r.slots())
            for (std::size_t i = 0; i < r.slotCount(); ++i)
                if (slots[i] != nullptr) drop(slots[i]);
        x->~Array();
        std::free(x);
    }
}

ArrayPtr Array::share() const {
    addHolder(Record::of(*this));
    return adopt(const_cast<Array*>(this));
}

std::size_t Array::detachCount() { return detaches; }
std::size_t Array::names() const { return Record::of(*this).names; }

void Array::setNames(std::size_t n) const {
    if (n > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("too many names of one array");
    const_cast<Record&>(Record::of(*this)).names = static_cast<std::uint32_t>(n);
}

std::size_t Array::heldElements() const {
    const Record& r = Record::of(*this);
    const std::size_t own = r.count();
    return own > std::numeric_limits<std::size_t>::max() - r.entriesHeld ? std::numeric_limits<std::size_t>::max()
                                                                         : own + r.entriesHeld;
}

ArrayPtr::ArrayPtr(const ArrayPtr& other) : p_(other.p_) {
    if (p_ != nullptr) addHolder(Array::Record::of(*p_));
}

ArrayPtr& ArrayPtr::operator=(const ArrayPtr& other) {
    ArrayPtr copy(other);
    std::swap(p_, copy.p_);
    return *this;
}

ArrayPtr& ArrayPtr::operator=(ArrayPtr&& other) noexcept {
    if (this != &other) {
        reset();
        p_ = other.p_;
        other.p_ = nullptr;
    }
    return *this;
}

void ArrayPtr::reset() noexcept {
    if (p_ != nullptr) Array::release(p_);
    p_ = nullptr;
}

bool ArrayPtr::isShared() const noexcept { return p_ != nullptr && Array::Record::of(*p_).refs > 1; }

Array* ArrayPtr::write() {
    if (isShared()) {
        ArrayPtr copy = p_->clone();
        ++detaches;
        *this = std::move(copy);
    }
    return p_;
}

// What the entries of a container hold, kept as they come and go.
void addHeld(Record& r, const Array* entry) {
    if (entry == nullptr) return;
    const std::size_t n = entry->heldElements();
    r.entriesHeld = n > std::numeric_limits<std::size_t>::max() - r.entriesHeld ? std::numeric_limits<std::size_t>::max()
                                                                                : r.entriesHeld + n;
}

void dropHeld(Record& r, const Array* entry) {
    if (entry == nullptr || r.entriesHeld == std::numeric_limits<std::size_t>::max()) return;
    r.entriesHeld -= entry->heldElements();
}

ArrayPtr Array::numeric(hxClassID cls, Dims dims, bool complex) {
    if (!isNumericClass(cls)) throw std::invalid_argument("not a numeric class");
    return newArray(cls, std::move(dims), 0, complex);
}

ArrayPtr Array::logical(Dims dims) { return newArray(hxLOGICAL_CLASS, std::move(dims), 0, false); }

ArrayPtr Array::chars(Dims dims, const std::string& columnMajor) {
    ArrayPtr a = newArray(hxCHAR_CLASS, std::move(dims), 0, false);
    // Compared after newArray has normalised the dimensions, so Dims{3} asks for 9 characters.
    if (columnMajor.size() != a->numberOfElements())
        throw std::invalid_argument("character count does not match the dimensions");
    // An empty array has no real block, and memcpy may not be given a null pointer even for zero
    // bytes.
    if (!columnMajor.empty()) std::memcpy(a->realData(), columnMajor.data(), columnMajor.size());
    return a;
}

ArrayPtr Array::chars(const std::string& row) {
    return chars(row.empty() ? Dims{0, 0} : Dims{1, row.size()}, row);
}

// Pads short rows with blanks to the longest and stores column by column: {"ab", "c"} gives width
// 2 and the data "acb ", with row i, column j at j * 2 + i.
ArrayPtr Array::charRows(const std::vector<std::string>& rows) {
    std::size_t width = 0;
    for (const auto& s : rows) width = std::max(width, s.size());
    std::string data(rows.size() * width, ' ');
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = 0; j < rows[i].size(); ++j) data[j * rows.size() + i] = rows[i][j];
    return chars(Dims{rows.size(), width}, data);
}

ArrayPtr Array::cell(Dims dims) { return newArray(hxCELL_CLASS, std::move(dims), 0, false); }

ArrayPtr Array::structure() { return newArray(hxSTRUCT_CLASS, Dims{1, 1}, 0, false); }

ArrayPtr Array::structArray(Dims dims, std::vector<std::string> fieldNames) {
    for (std::size_t f = 0; f < fieldNames.size(); ++f) {
        if (fieldNames[f].empty()) throw std::invalid_argument("a field needs a name");
        // Looks only among the names before f, so each pair is compared once and a name never
        // matches itself.
        if (std::find(fieldNames.begin(), fieldNames.begin() + static_cast<std::ptrdiff_t>(f), fieldNames[f]) !=
            fieldNames.begin() + static_cast<std::ptrdiff_t>(f))
            throw std::invalid_argument("a struct's field names must differ");
    }
    std::unique_ptr<ArrayExtra> extra;
    if (!fieldNames.empty()) {
        extra = std::make_unique<ArrayExtra>();
        extra->fieldNames = std::move(fieldNames);
    }
    return newArray(hxSTRUCT_CLASS, std::move(dims), 0, false, std::move(extra));
}

// Takes compressed columns: the entries of column j lie at colStart[j] up to, not including,
// colStart[j + 1]. With rowIndex {0, 2, 1} and colStart {0, 2, 3}, column 0 has rows 0 and 2, and
// column 1 has row 1. The values start as zeros, for the caller to fill in.
ArrayPtr Array::sparse(hxClassID cls, std::size_t rows, std::size_t cols, bool complex,
                       std::vector<std::size_t> rowIndex, std::vector<std::size_t> colStart) {
    if (cls != hxDOUBLE_CLASS && cls != hxLOGICAL_CLASS)
        throw std::invalid_argument("sparse arrays are double or logical");
    if (complex && cls != hxDOUBLE_CLASS) throw std::invalid_argument("a logical array cannot be complex");
    // Keeps cols + 1 from wrapping to 0, which would let an empty colStart reach front() below.
    if (cols == std::numeric_limits<std::size_t>::max())
        throw std::length_error("array dimensions overflow the element count");
    if (colStart.size() != cols + 1 || colStart.front() != 0 || colStart.back() != rowIndex.size())
        throw std::invalid_argument("column starts do not describe the stored elements");
    // All starts are checked before any row index is read through them.
    for (std::size_t j = 0; j < cols; ++j)
        if (colStart[j] > colStart[j + 1]) throw std::invalid_argument("column starts must not decrease");
    // The starts rise from 0 to rowIndex.size(), so k stays within rowIndex. Rows are compared
    // only inside a column, as each column may begin again at row 0.
    for (std::size_t j = 0; j < cols; ++j) {
        for (std::size_t k = colStart[j]; k < colStart[j + 1]; ++k)
            if (rowIndex[k] >= rows || (k > colStart[j] && rowIndex[k] <= rowIndex[k - 1]))
                throw std::invalid_argument("row indices must rise within a column and stay below the row count");
    }
    auto extra = std::make_unique<ArrayExtra>();
    const std::size_t nonzeros = rowIndex.size();
    extra->rowIndex = std::move(rowIndex);
    extra->colStart = std::move(colStart);
    return newArray(cls, Dims{rows, cols}, nonzeros, complex, std::move(extra));
}

ArrayPtr Array::object(const std::string& className, ArrayPtr inner) {
    if (!inner) throw std::invalid_argument("an object wraps an array");
    Record& r = Record::of(*inner.write());
    if (r.extra == nullptr) r.extra = new ArrayExtra();
    r.extra->className = className;
    r.stored = hxOBJECT_CLASS;
    r.flags &= static_cast<std::uint8_t>(~Record::Numeric);
    return inner;
}

const hxArray* Array::get() const { return faceOf(*this); }
hxClassID Array::storedClassId() const { return Record::of(*this).storedClass(); }
hxClassID Array::classId() const { return Record::of(*this).resolvedClass(); }
std::string Array::className() const { return Record::of(*this).name(); }

Dims Array::dims() const {
    const Record& r = Record::of(*this);
    return Dims(r.dimsData(), r.dimsData() + r.dimsCount());
}

std::size_t Array::numberOfElements() const { return Record::of(*this).count(); }
bool Array::isSparse() const { return Record::of(*this).is(Record::Sparse); }
bool Array::isComplex() const { return Record::of(*this).is(Record::HasImag); }
std::size_t Array::elementSize() const { return Record::of(*this).elementSize(); }
std::size_t Array::storedCount() const { return Record::of(*this).storedCount(); }
std::size_t Array::sparseRow(std::size_t k) const { return Record::of(*this).extra->rowIndex.at(k); }
std::size_t Array::sparseColumnStart(std::size_t column) const {
    return Record::of(*this).extra->colStart.at(column);
}
void* Array::realData() { return Record::of(*this).realBlock(); }
void* Array::imagData() { return Record::of(*this).imagBlock(); }
const void* Array::realData() const { return Record::of(*this).realBlock(); }
const void* Array::imagData() const { return Record::of(*this).imagBlock(); }
void Array::dropReal() { Record::of(*this).flags &= static_cast<std::uint8_t>(~Record::HasReal); }
void Array::dropImag() { Record::of(*this).flags &= static_cast<std::uint8_t>(~Record::HasImag); }

void Array::setCell(std::size_t i, ArrayPtr entry) {
    Record& r = Record::of(*this);
    Array** slots = r.cells();
    if (slots == nullptr || i >= r.count()) throw std::out_of_range("cell index beyond the cell array");
    dropHeld(r, slots[i]);
    ArrayPtr old = adopt(slots[i]);
    addHeld(r, entry.get());
    slots[i] = entry.p_;
    entry.p_ = nullptr;
}

// The array returned still belongs to the cell. Null can mean an empty slot, an index beyond the
// end or an array that is not a cell.
const Array* Array::cellEntry(std::size_t i) const {
    const Record& r = Record::of(*this);
    Array** slots = r.cells();
    return slots != nullptr && i < r.count() ? slots[i] : nullptr;
}

ArrayPtr Array::takeCell(std::size_t i) {
    Record& r = Record::of(*this);
    Array** slots = r.cells();
    if (slots == nullptr || i >= r.count()) throw std::out_of_range("cell index beyond the cell array");
    dropHeld(r, slots[i]);
    ArrayPtr entry = adopt(slots[i]);
    slots[i] = nullptr;
    return entry;
}

ArrayPtr Array::clone() const {
    const Record& s = Record::of(*this);
    Array** from = s.slots();
    ArrayPtr out = Record::allocate(from != nullptr ? s.slotCount() * sizeof(Array*) : s.realBytes() + s.imagBytes());
    Record& r = Record::of(*out);
    r.stored = s.stored;
    r.resolved = s.resolved;
    r.flags = s.flags;
    r.shortCount = s.shortCount;
    r.dims2[0] = s.dims2[0];
    r.dims2[1] = s.dims2[1];
    if (s.extra != nullptr) {
        r.extra = new ArrayExtra(*s.extra);
        r.extra->room = 0;
    }
    r.entriesHeld = s.entriesHeld;
    if (from != nullptr) {
        Array** to = r.slots();
        for (std::size_t i = 0; i < s.slotCount(); ++i) {
            if (from[i] != nullptr) addHolder(Record::of(*from[i]));
            to[i] = from[i];
        }
    } else if (s.realBytes() + s.imagBytes() != 0) {
        std::memcpy(r.blocks(), s.blocks(), s.realBytes() + s.imagBytes());
    }
    return out;
}

namespace {

bool sameDims(const Record& a, const Record& b) {
    return a.dimsCount() == b.dimsCount() &&
           std::equal(a.dimsData(), a.dimsData() + a.dimsCount(), b.dimsData());
}

bool sameRecord(const Record& a, const Record& b) {
    if (a.stored != b.stored || a.resolved != b.resolved || std::strcmp(a.name(), b.name()) != 0 ||
        !sameDims(a, b) || a.count() != b.count() || a.flags != b.flags)
        return false;
    if (a.is(Record::Sparse) && (a.extra->rowIndex != b.extra->rowIndex || a.extra->colStart != b.extra->colStart))
        return false;
    if (a.fieldCount() != b.fieldCount() || (a.fieldCount() != 0 && a.extra->fieldNames != b.extra->fieldNames))
        return false;
    if (a.slots() != nullptr) return true;
    const std::size_t bytes = a.realBytes() + a.imagBytes();
    return bytes == 0 || std::memcmp(a.blocks(), b.blocks(), bytes) == 0;
}

}  // namespace

// Entries are compared from a list, not by recursion: a chain of nested
// cells may be far deeper than the stack; shared entries are equal at once.
bool Array::sameAs(const Array& other) const {
    std::vector<std::pair<const Array*, const Array*>> pending{{this, &other}};
    while (!pending.empty()) {
        const auto [x, y] = pending.back();
        pending.pop_back();
        if (x == y) continue;
        const Record& a = Record::of(*x);
        const Record& b = Record::of(*y);
        if (!sameRecord(a, b)) return false;
        if (Array** ca = a.slots()) {
            Array** cb = b.slots();
            for (std::size_t i = 0; i < a.slotCount(); ++i) {
                if ((ca[i] == nullptr) != (cb[i] == nullptr)) return false;
                if (ca[i] != nullptr) pending.emplace_back(ca[i], cb[i]);
            }
        }
    }
    return true;
}

ArrayPtr scalar(double value) { return doubles(Dims{1, 1}, {value}); }

ArrayPtr doubles(Dims dims, const std::vector<double>& columnMajor) {
    ArrayPtr a = Array::numeric(hxDOUBLE_CLASS, std::move(dims));
    if (columnMajor.size() != a->numberOfElements())
        throw std::invalid_argument("value count does not match the dimensions");
    if (!columnMajor.empty()) std::memcpy(a->realData(), columnMajor.data(), columnMajor.size() * sizeof(double));
    return a;
}

// No values give a 1x0 array, whereas text("") is 0x0.
ArrayPtr row(const std::vector<double>& values) { return doubles(Dims{1, values.size()}, values); }
ArrayPtr empty() { return Array::numeric(hxDOUBLE_CLASS, Dims{0, 0}); }
ArrayPtr text(const std::string& s) { return Array::chars(s); }

ArrayPtr boolean(bool value) {
    ArrayPtr a = Array::logical(Dims{1, 1});
    a->real<hxLogical>()[0] = value ? 1 : 0;
    return a;
}

// Moves each entry into its slot. No entries give a 0x0 cell, and a null entry leaves its slot
// empty.
ArrayPtr cellRow(std::vector<ArrayPtr> entries) {
    ArrayPtr c = Array::cell(entries.empty() ? Dims{0, 0} : Dims{1, entries.size()});
    for (std::size_t i = 0; i < entries.size(); ++i) c->setCell(i, std::move(entries[i]));
    return c;
}

ArrayPtr textCell(const std::vector<std::string>& entries) {
    std::vector<ArrayPtr> cells;
    for (const auto& s : entries) cells.push_back(text(s));
    return cellRow(std::move(cells));
}

}  // namespace standin
