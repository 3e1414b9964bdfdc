// The stand-in host's array store: construction, copies and comparison.
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>

#include "record.h"

namespace standin {

std::optional<std::size_t> elementCount(const Dims& dims) {
    std::size_t nonzero = 1;
    bool anyZero = false;
    for (std::size_t d : dims) {
        if (d == 0) {
            anyZero = true;
            continue;
        }
        if (nonzero > std::numeric_limits<std::size_t>::max() / d) return std::nullopt;
        nonzero *= d;
    }
    return anyZero ? 0 : nonzero;
}

namespace {

std::size_t checkedProduct(const Dims& dims) {
    const std::optional<std::size_t> count = elementCount(dims);
    if (!count) throw std::length_error("array dimensions overflow the element count");
    return *count;
}

// At least two dimensions; trailing singletons after the second dropped.
// One size n means n-by-n, as zeros(n) does.
Dims normalised(Dims dims) {
    if (dims.empty()) dims = {0, 0};
    if (dims.size() == 1) dims.push_back(dims.front());
    while (dims.size() > 2 && dims.back() == 1) dims.pop_back();
    return dims;
}

bool isNumericClass(hxClassID cls) { return cls >= hxDOUBLE_CLASS && cls <= hxUINT64_CLASS; }

std::unique_ptr<Array::Record> newRecord(hxClassID cls, Dims dims) {
    auto r = std::make_unique<Array::Record>();
    r->stored = cls;
    r->resolved = cls;
    const char* name = builtinClassName(cls);
    r->name = name != nullptr ? name : "unknown";
    r->dims = normalised(std::move(dims));
    r->count = checkedProduct(r->dims);
    r->numericFlag = isNumericClass(cls);
    r->elementSize = builtinElementSize(cls);
    return r;
}

std::vector<unsigned char> block(std::size_t elements, std::size_t elementSize) {
    if (elementSize != 0 && elements > std::numeric_limits<std::size_t>::max() / elementSize)
        throw std::length_error("array is too large to store");
    return std::vector<unsigned char>(elements * elementSize);
}

void allocateBlocks(Array::Record& r, std::size_t elements, bool complex) {
    r.stored_count = elements;
    r.hasReal = elements != 0;
    r.real = block(r.hasReal ? elements : 0, r.elementSize);
    r.hasImag = complex;
    // An imaginary block is present even when it has no elements: the array
    // is complex all the same, so it gets one element of room, which keeps
    // its address non-null through copies too.
    r.imag = complex ? block(elements != 0 ? elements : 1, r.elementSize) : std::vector<unsigned char>();
}

}  // namespace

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

Array::Array(std::unique_ptr<Record> record) : record_(std::move(record)) {
    record_->handle.record = record_.get();
}

Array::~Array() = default;

ArrayPtr Array::numeric(hxClassID cls, Dims dims, bool complex) {
    if (!isNumericClass(cls)) throw std::invalid_argument("not a numeric class");
    auto r = newRecord(cls, std::move(dims));
    allocateBlocks(*r, r->count, complex);
    return ArrayPtr(new Array(std::move(r)));
}

ArrayPtr Array::logical(Dims dims) {
    auto r = newRecord(hxLOGICAL_CLASS, std::move(dims));
    allocateBlocks(*r, r->count, false);
    return ArrayPtr(new Array(std::move(r)));
}

ArrayPtr Array::chars(Dims dims, const std::string& columnMajor) {
    auto r = newRecord(hxCHAR_CLASS, std::move(dims));
    if (columnMajor.size() != r->count) throw std::invalid_argument("character count does not match the dimensions");
    allocateBlocks(*r, r->count, false);
    if (r->count != 0) std::memcpy(r->real.data(), columnMajor.data(), r->count);
    return ArrayPtr(new Array(std::move(r)));
}

ArrayPtr Array::chars(const std::string& row) {
    return chars(row.empty() ? Dims{0, 0} : Dims{1, row.size()}, row);
}

ArrayPtr Array::charRows(const std::vector<std::string>& rows) {
    std::size_t width = 0;
    for (const auto& s : rows) width = std::max(width, s.size());
    std::string data(rows.size() * width, ' ');
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = 0; j < rows[i].size(); ++j) data[j * rows.size() + i] = rows[i][j];
    return chars(Dims{rows.size(), width}, data);
}

ArrayPtr Array::cell(Dims dims) {
    auto r = newRecord(hxCELL_CLASS, std::move(dims));
    r->cells.resize(r->count);
    return ArrayPtr(new Array(std::move(r)));
}

ArrayPtr Array::structure() {
    auto r = newRecord(hxSTRUCT_CLASS, Dims{1, 1});
    return ArrayPtr(new Array(std::move(r)));
}

ArrayPtr Array::sparse(hxClassID cls, std::size_t rows, std::size_t cols, bool complex,
                       std::vector<std::size_t> rowIndex, std::vector<std::size_t> colStart) {
    if (cls != hxDOUBLE_CLASS && cls != hxLOGICAL_CLASS)
        throw std::invalid_argument("sparse arrays are double or logical");
    if (complex && cls != hxDOUBLE_CLASS) throw std::invalid_argument("a logical array cannot be complex");
    if (cols == std::numeric_limits<std::size_t>::max())
        throw std::length_error("array dimensions overflow the element count");
    if (colStart.size() != cols + 1 || colStart.front() != 0 || colStart.back() != rowIndex.size())
        throw std::invalid_argument("column starts do not describe the stored elements");
    // All starts are checked before any row index is read through them.
    for (std::size_t j = 0; j < cols; ++j)
        if (colStart[j] > colStart[j + 1]) throw std::invalid_argument("column starts must not decrease");
    for (std::size_t j = 0; j < cols; ++j) {
        for (std::size_t k = colStart[j]; k < colStart[j + 1]; ++k)
            if (rowIndex[k] >= rows || (k > colStart[j] && rowIndex[k] <= rowIndex[k - 1]))
                throw std::invalid_argument("row indices must rise within a column and stay below the row count");
    }
    auto r = newRecord(cls, Dims{rows, cols});
    r->sparse = true;
    allocateBlocks(*r, rowIndex.size(), complex);
    r->rowIndex = std::move(rowIndex);
    r->colStart = std::move(colStart);
    return ArrayPtr(new Array(std::move(r)));
}

ArrayPtr Array::object(const std::string& className, ArrayPtr inner) {
    if (!inner) throw std::invalid_argument("an object wraps an array");
    std::unique_ptr<Record> r = std::move(inner->record_);
    r->stored = hxOBJECT_CLASS;
    r->name = className;
    r->numericFlag = false;
    return ArrayPtr(new Array(std::move(r)));
}

const hxArray* Array::get() const { return &record_->handle.face; }
hxClassID Array::storedClassId() const { return record_->stored; }
hxClassID Array::classId() const { return record_->resolved; }
const std::string& Array::className() const { return record_->name; }
const Dims& Array::dims() const { return record_->dims; }
std::size_t Array::numberOfElements() const { return record_->count; }
bool Array::isSparse() const { return record_->sparse; }
bool Array::isComplex() const { return record_->hasImag; }
std::size_t Array::elementSize() const { return record_->elementSize; }
std::size_t Array::storedCount() const { return record_->stored_count; }
void* Array::realData() { return record_->hasReal ? record_->real.data() : nullptr; }
void* Array::imagData() { return record_->hasImag ? record_->imag.data() : nullptr; }
void Array::dropReal() { record_->hasReal = false; }
void Array::dropImag() { record_->hasImag = false; }

void Array::setCell(std::size_t i, ArrayPtr entry) {
    if (i >= record_->cells.size()) throw std::out_of_range("cell index beyond the cell array");
    record_->cells[i] = std::move(entry);
}

const Array* Array::cellEntry(std::size_t i) const {
    return i < record_->cells.size() ? record_->cells[i].get() : nullptr;
}

ArrayPtr Array::clone() const {
    auto r = std::make_unique<Record>();
    const Record& s = *record_;
    r->stored = s.stored;
    r->resolved = s.resolved;
    r->name = s.name;
    r->dims = s.dims;
    r->count = s.count;
    r->numericFlag = s.numericFlag;
    r->sparse = s.sparse;
    r->elementSize = s.elementSize;
    r->stored_count = s.stored_count;
    r->hasReal = s.hasReal;
    r->hasImag = s.hasImag;
    r->real = s.real;
    r->imag = s.imag;
    r->rowIndex = s.rowIndex;
    r->colStart = s.colStart;
    r->cells.resize(s.cells.size());
    for (std::size_t i = 0; i < s.cells.size(); ++i)
        if (s.cells[i]) r->cells[i] = s.cells[i]->clone();
    return ArrayPtr(new Array(std::move(r)));
}

bool Array::sameAs(const Array& other) const {
    const Record& a = *record_;
    const Record& b = *other.record_;
    if (a.stored != b.stored || a.resolved != b.resolved || a.name != b.name || a.dims != b.dims ||
        a.numericFlag != b.numericFlag || a.sparse != b.sparse || a.hasReal != b.hasReal ||
        a.hasImag != b.hasImag || a.real != b.real || a.imag != b.imag || a.rowIndex != b.rowIndex ||
        a.colStart != b.colStart || a.cells.size() != b.cells.size())
        return false;
    for (std::size_t i = 0; i < a.cells.size(); ++i) {
        if (!a.cells[i] != !b.cells[i]) return false;
        if (a.cells[i] && !a.cells[i]->sameAs(*b.cells[i])) return false;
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

ArrayPtr row(const std::vector<double>& values) { return doubles(Dims{1, values.size()}, values); }
ArrayPtr empty() { return Array::numeric(hxDOUBLE_CLASS, Dims{0, 0}); }
ArrayPtr text(const std::string& s) { return Array::chars(s); }

ArrayPtr boolean(bool value) {
    ArrayPtr a = Array::logical(Dims{1, 1});
    a->real<hxLogical>()[0] = value ? 1 : 0;
    return a;
}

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
