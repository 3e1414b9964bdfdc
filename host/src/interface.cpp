// The host's array queries, answered from the stand-in's records.
#include <cstdint>
#include <cstring>

#include "record.h"
#include "session.h"

using standin::recordOf;

// Answers the plug-in's queries by turning the opaque hxArray pointer into its Record with
// recordOf and reading the fields there. Pointers handed back lead into the array's own storage
// and last only as long as it does. A missing cell entry comes back as null from hxGetCellEntry,
// and hxGetString_730 accepts that null; the other queries expect an array.
const std::size_t* hxArray_tag::get_dimensions() const { return recordOf(this).dimsData(); }

hxClassID hxArray_tag::_get_class_id_non_trivial() const { return recordOf(this).resolvedClass(); }

hxClassID hxGetStoredClassIdentifier(const hxArray* a) { return recordOf(a).storedClass(); }

hxClassID hxGetClassIdentifier(const hxArray* a) {
    const hxClassID stored = recordOf(a).storedClass();
    // Built-in classes up to hxFUNCTION_CLASS are answered as stored; anything above goes through
    // the resolved class. This rests on the order of hxClassID.
    return stored <= hxFUNCTION_CLASS ? stored : a->_get_class_id_non_trivial();
}

const char* hxGetClassName(const hxArray* a) { return recordOf(a).name(); }
std::size_t hxGetNumberOfElements(const hxArray* a) { return recordOf(a).count(); }
std::size_t hxGetDimensionCount(const hxArray* a) { return recordOf(a).dimsCount(); }

// Multiplies every dimension after the first, so a 2x3x4 array answers 12 and a matrix its column
// count.
std::size_t hxGetN(const hxArray* a) {
    const auto& r = recordOf(a);
    const std::size_t* dims = r.dimsData();
    std::size_t n = 1;
    for (std::size_t i = 1; i < r.dimsCount(); ++i) n *= dims[i];
    return n;
}

bool hxIsEmpty(const hxArray* a) { return recordOf(a).count() == 0; }
bool hxHasSparseStorage(const hxArray* a) { return recordOf(a).is(standin::Array::Record::Sparse); }
bool hxHasNumericClass(const hxArray* a) { return recordOf(a).is(standin::Array::Record::Numeric); }

const void* hxGetRealValues(const hxArray* a) {
    return recordOf(a).realBlock();
}

const void* hxGetImagValues(const hxArray* a) {
    return recordOf(a).imagBlock();
}

const hxLogical* hxGetLogicals(const hxArray* a) {
    const auto& r = recordOf(a);
    // Goes by the resolved class, so a logical array wrapped as an object still gives its values.
    return r.resolved == hxLOGICAL_CLASS ? r.realBlock() : nullptr;
}

const hxArray* hxGetCellEntry(const hxArray* c, std::size_t i) {
    const auto& r = recordOf(c);
    standin::Array* const* slots = r.cells();
    if (slots == nullptr || i >= r.count() || slots[i] == nullptr) return nullptr;
    return standin::faceOf(*slots[i]);
}

namespace {

// Copies the bytes out rather than casting the pointer, which keeps clear of alignment and
// aliasing rules. 64-bit integers beyond 2^53 are rounded: 9007199254740993 becomes
// 9007199254740992.
template <class T>
double first(const unsigned char* block) {
    T v;
    std::memcpy(&v, block, sizeof v);
    return static_cast<double>(v);
}

}  // namespace

// Reads the first stored element, which in a sparse array is its first stored entry and not
// necessarily row 0, column 0. Cells, structs and arrays with nothing stored give 0.
double hxGetScalar(const hxArray* a) {
    const auto& r = recordOf(a);
    const unsigned char* p = r.realBlock();
    if (p == nullptr || r.storedCount() == 0) return 0.0;
    switch (r.resolvedClass()) {
        case hxDOUBLE_CLASS: return first<double>(p);
        case hxSINGLE_CLASS: return first<float>(p);
        case hxINT8_CLASS: return first<std::int8_t>(p);
        case hxUINT8_CLASS: return first<std::uint8_t>(p);
        case hxINT16_CLASS: return first<std::int16_t>(p);
        case hxUINT16_CLASS: return first<std::uint16_t>(p);
        case hxINT32_CLASS: return first<std::int32_t>(p);
        case hxUINT32_CLASS: return first<std::uint32_t>(p);
        case hxINT64_CLASS: return first<std::int64_t>(p);
        case hxUINT64_CLASS: return first<std::uint64_t>(p);
        case hxLOGICAL_CLASS:
        case hxCHAR_CLASS: return first<std::uint8_t>(p);
        default: return 0.0;
    }
}

namespace {

template <std::size_t N>
void copyWord(char* to, const unsigned char* from) {
    unsigned char word[N];
    std::memcpy(word, from, N);
    std::memcpy(to, word, N);
}

// Names are short: copied in place, two overlapping words at most, rather
// than through a call to memcpy that costs more than the copy.
void copyText(char* to, const unsigned char* from, std::size_t n) {
    if (n > 16) {
        std::memcpy(to, from, n);
    } else if (n >= 8) {
        copyWord<8>(to, from);
        // Ends exactly at the last byte: for n = 11 the two words cover bytes 0 to 7 and 3 to 10.
        copyWord<8>(to + n - 8, from + n - 8);
    } else if (n >= 4) {
        copyWord<4>(to, from);
        copyWord<4>(to + n - 4, from + n - 4);
    } else {
        for (std::size_t i = 0; i < n; ++i) to[i] = static_cast<char>(from[i]);
    }
}

}  // namespace

// Returns 0 only when the whole text fitted. The capacity includes the terminator: 5 characters
// need 6, and with 4 the buffer gets 3 characters, a terminator and the result 1.
int hxGetString_730(const hxArray* a, char* buffer, std::size_t capacity) {
    // A zero capacity must leave here, or capacity - 1 below would wrap to the largest size_t.
    if (buffer == nullptr || capacity == 0) return 1;
    // A missing cell slot (null) is copied as an array that is not a char array.
    if (a == nullptr || recordOf(a).stored != hxCHAR_CLASS) {
        if (standin::detail::stringCopyMode() == standin::StringCopyMode::Poison)
            std::memset(buffer, 0xA5, capacity);
        else
            buffer[0] = '\0';
        return 1;
    }
    const auto& r = recordOf(a);
    // Storage order is column by column, as the host keeps it.
    const std::size_t count = r.count();
    const std::size_t n = count < capacity - 1 ? count : capacity - 1;
    copyText(buffer, r.blocks(), n);
    buffer[n] = '\0';
    return n == count ? 0 : 1;
}
