// Fuzzes argvet's entry point as the host calls it: the bytes (read as
// entry_input.h lays out) become up to eight arrays of any kind and a host
// setup, the loaded plug-in is called through the stand-in host, and the
// rules of call_rules.h are checked on the outcome.
#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "call_rules.h"
#include "entry_input.h"
#include "standin/array.h"
#include "standin/host.h"

namespace {

using standin::Array;
using standin::ArrayPtr;
using standin::Dims;
using namespace entry_fuzz;
using fuzz_rules::CallSetup;

// ---- reading the bytes ----------------------------------------------------

class Reader {
public:
    // Borrows the bytes, which must outlive the reader.
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    // Past the end this keeps returning 0 without moving, so decoding cannot fail and every input
    // describes a complete call. Loops must therefore be bounded by counts, not by the data
    // running out.
    std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    // Goes through byte() so that a value cut off by the end is zero-filled: a double with three
    // bytes left gets those three and five zeros.
    void raw(void* out, std::size_t n) {
        auto* o = static_cast<std::uint8_t*>(out);
        for (std::size_t i = 0; i < n; ++i) o[i] = byte();
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

constexpr std::size_t kMaxElements = 256;  // full arrays: keeps one run fast
// Smaller than kMaxElements because each slot can hold another cell. Together with kMaxDepth this
// allows at most 16 * 16 * 16 = 4096 arrays at the deepest level.
constexpr std::size_t kMaxCellSlots = 16;
constexpr int kMaxDepth = 3;

std::size_t readDimension(Reader& in) {
    const std::uint8_t d = in.byte();
    // Byte 13 gives 1, while 0xF8 picks entry 8 of the table, 65536.
    if (d < kLargeDimFrom) return d % 6u;
    return static_cast<std::size_t>(kLargeDims[d - kLargeDimFrom]);
}

// The product of the nonzero sizes, or false when it passes limit.
bool nonzeroProductWithin(const Dims& dims, std::size_t limit) {
    std::size_t product = 1;
    for (std::size_t d : dims) {
        if (d == 0) continue;
        // Dividing the limit avoids an overflowing multiplication. With limit 256 and sizes 100
        // and 6, 100 is more than 256 / 6 = 42, so the answer is false. Zeros are skipped above,
        // which also keeps them out of the division.
        if (product > limit / d) return false;
        product *= d;
    }
    return true;
}

// Any number of dimensions. The host refuses sizes whose nonzero product
// overflows, so the largest size becomes 0 until it fits; when the element
// count would pass the limit the first size becomes 0, which keeps the
// shape otherwise as read, huge sizes beside a zero included.
Dims readDims(Reader& in, std::size_t limit) {
    const std::size_t n = in.byte() % 6u;
    Dims dims;
    for (std::size_t i = 0; i < n; ++i) dims.push_back(readDimension(in));
    if (dims.size() == 1) dims.push_back(dims[0]);  // one size n is n-by-n
    while (!nonzeroProductWithin(dims, ~std::size_t{0})) *std::max_element(dims.begin(), dims.end()) = 0;
    // The nonzero product already fits, so count cannot wrap. A leading zero ends the loop at once
    // and keeps a huge size after it; 16-by-100 under a limit of 256 becomes 0-by-100.
    std::size_t count = 1;
    bool tooMany = false;
    for (std::size_t d : dims) {
        if (d != 0 && count > limit / d) tooMany = true;
        count *= d;
        if (count == 0) break;
    }
    // An empty list leaves tooMany false, so dims[0] exists whenever it is written.
    if (tooMany) dims[0] = 0;
    return dims;
}

// The same byte means different values by type: 2 gives 1.0 as a double, -1 as int8 and 255 as
// uint8. From 0xC0 on, the element's own bytes follow, so any bit pattern can be reached.
template <class T>
T readValue(Reader& in) {
    const std::uint8_t s = in.byte();
    T v{};
    if (s >= kRawValueFrom) {
        in.raw(&v, sizeof v);
    } else if constexpr (std::is_same_v<T, double>) {
        v = specialDouble(s);
    } else if constexpr (std::is_same_v<T, float>) {
        v = specialFloat(s);
    } else {
        v = specialInteger<T>(s);
    }
    return v;
}

template <class T>
void fillBlock(Reader& in, void* block, std::size_t count) {
    // A missing block consumes no bytes, so the next read starts where this one would have.
    if (block == nullptr) return;
    T* out = static_cast<T*>(block);
    for (std::size_t i = 0; i < count; ++i) out[i] = readValue<T>(in);
}

// The block is cast to the element type of cls, so cls must be the class the array was created
// with.
void fillNumeric(Reader& in, hxClassID cls, void* block, std::size_t count) {
    switch (cls) {
        case hxDOUBLE_CLASS: return fillBlock<double>(in, block, count);
        case hxSINGLE_CLASS: return fillBlock<float>(in, block, count);
        case hxINT8_CLASS: return fillBlock<std::int8_t>(in, block, count);
        case hxUINT8_CLASS: return fillBlock<std::uint8_t>(in, block, count);
        case hxINT16_CLASS: return fillBlock<std::int16_t>(in, block, count);
        case hxUINT16_CLASS: return fillBlock<std::uint16_t>(in, block, count);
        case hxINT32_CLASS: return fillBlock<std::int32_t>(in, block, count);
        case hxUINT32_CLASS: return fillBlock<std::uint32_t>(in, block, count);
        case hxINT64_CLASS: return fillBlock<std::int64_t>(in, block, count);
        case hxUINT64_CLASS: return fillBlock<std::uint64_t>(in, block, count);
        default: return;
    }
}

void fillLogical(Reader& in, void* block, std::size_t count) {
    if (block == nullptr) return;
    auto* out = static_cast<std::uint8_t*>(block);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t s = in.byte();
        // 0x7F becomes 1, while 0x80 is stored unchanged as 128.
        out[i] = s < 0x80 ? static_cast<std::uint8_t>(s & 1u) : s;  // any other byte is true too
    }
}

// Returns the characters and leaves the shape to the caller. A word is always a row; raw text
// reads its shape byte after the characters.
std::string readTextBytes(Reader& in, std::uint8_t* shapeOut) {
    const std::uint8_t m = in.byte();
    if (m < 0x80) {
        std::string w = kWords[m % kWordCount];
        // Remainders 0 to 3 match no case, so half of the mutation bytes leave the word as it is.
        switch (in.byte() % 8u) {
            case kCapitalised:
                // The word list contains an empty string, which has no first character to change.
                if (!w.empty()) w[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(w[0])));
                break;
            case kBlankAfter: w += ' '; break;
            case kBlankBefore: w.insert(w.begin(), ' '); break;
            case kPercentAfter: w += "%s%d"; break;
            default: break;
        }
        *shapeOut = kRowShape;
        return w;
    }
    // Low byte first, then reduced to 0 to 400: 0x90 0x01 is 400 and stays, 0x91 0x01 is 401 and
    // becomes 0.
    std::size_t length = in.byte();
    length |= static_cast<std::size_t>(in.byte()) << 8;
    length %= kMaxTextLength + 1;
    std::string s(length, '\0');
    for (char& ch : s) ch = static_cast<char>(in.byte());
    *shapeOut = static_cast<std::uint8_t>(in.byte() % 4u);
    return s;
}

ArrayPtr readText(Reader& in) {
    std::uint8_t shape = kRowShape;
    const std::string s = readTextBytes(in, &shape);
    const std::size_t n = s.size();
    switch (shape) {
        // An empty column becomes 0-by-0 rather than 0-by-1.
        case kColumnShape: return Array::chars(Dims{n, n == 0 ? 0u : 1u}, s);
        case kRowsShape: {
            const std::size_t rows = 1u + in.byte() % 4u;
            // Six characters in two rows make a 2-by-3 array; five cannot fill two rows and become
            // a plain row. The row byte is consumed either way.
            if (n % rows == 0) return Array::chars(Dims{rows, n / rows}, s);
            return Array::chars(s);
        }
        case kEmptyWithRows:
            if (n == 0) return Array::chars(Dims{in.byte() % 6u, 0}, s);
            return Array::chars(Dims{1, n}, s);
        default: return Array::chars(s);
    }
}

// Declared ahead because readCell and readArray call each other.
ArrayPtr readArray(Reader& in, int depth);

// The order of reads, sizes, flags, real values, imaginary values, is the one Writer::numeric
// produces and must stay in step with it.
ArrayPtr readNumeric(Reader& in, hxClassID cls) {
    Dims dims = readDims(in, kMaxElements);
    const std::uint8_t flags = in.byte();
    ArrayPtr a = Array::numeric(cls, std::move(dims), (flags & 1u) != 0);
    // Two bits must both be set to drop a part, so a quarter of the flag values do so. Dropping
    // comes before filling, so no values are read for the dropped part.
    if ((flags & 6u) == 6u) a->dropReal();
    if ((flags & 0x18u) == 0x18u) a->dropImag();
    fillNumeric(in, cls, a->realData(), a->storedCount());
    fillNumeric(in, cls, a->imagData(), a->storedCount());
    return a;
}

ArrayPtr readSparse(Reader& in) {
    const std::uint8_t flags = in.byte();
    const hxClassID cls = (flags & 1u) != 0 ? hxLOGICAL_CLASS : hxDOUBLE_CLASS;
    const bool complex = cls == hxDOUBLE_CLASS && (flags & 2u) != 0;
    std::size_t rows = readDimension(in);
    const std::size_t cols = in.byte() % 6u;
    // Keeps rows * cols within size_t: 2^62 rows by 5 columns would overflow, so the row count
    // becomes 0.
    if (cols != 0 && rows > ~std::size_t{0} / cols) rows = 0;
    std::vector<std::size_t> rowIndex;
    // Compressed columns: the entries of column j run from colStart[j] up to colStart[j + 1], so
    // the list ends with cols + 1 values and begins with 0.
    std::vector<std::size_t> colStart{0};
    for (std::size_t j = 0; j < cols; ++j) {
        const std::size_t stored = in.byte() % 4u;
        std::size_t r = in.byte() % 4u;
        // Each step adds at least 1, so row indices rise within a column without duplicates, and
        // the loop stops at the last row. Starting at 1 with steps of 1, three requested entries
        // in a 3-row array give rows 1 and 2.
        for (std::size_t k = 0; k < stored && r < rows; ++k) {
            rowIndex.push_back(r);
            r += 1u + in.byte() % 4u;
        }
        // Pushed for columns without entries too, repeating the previous offset.
        colStart.push_back(rowIndex.size());
    }
    ArrayPtr a = Array::sparse(cls, rows, cols, complex, std::move(rowIndex), std::move(colStart));
    if ((flags & 0xCu) == 0xCu) a->dropReal();
    if (cls == hxLOGICAL_CLASS) {
        fillLogical(in, a->realData(), a->storedCount());
    } else {
        // Values come from the same choices as in full arrays, so a stored element can be zero.
        fillBlock<double>(in, a->realData(), a->storedCount());
        fillBlock<double>(in, a->imagData(), a->storedCount());
    }
    return a;
}

ArrayPtr readCell(Reader& in, int depth) {
    ArrayPtr c = Array::cell(readDims(in, kMaxCellSlots));
    // A slot byte that is a multiple of 5 leaves the slot empty. Bytes past the end are 0, so once
    // the data runs out the remaining slots stay empty and nesting stops.
    for (std::size_t i = 0; i < c->numberOfElements(); ++i)
        if (in.byte() % 5u != 0) c->setCell(i, readArray(in, depth + 1));
    return c;
}

ArrayPtr readArray(Reader& in, int depth) {
    const std::uint8_t kind = in.byte() % kKindCount;
    switch (kind) {
        case kDouble: return readNumeric(in, hxDOUBLE_CLASS);
        case kSingle: return readNumeric(in, hxSINGLE_CLASS);
        case kInt8: return readNumeric(in, hxINT8_CLASS);
        case kUint8: return readNumeric(in, hxUINT8_CLASS);
        case kInt16: return readNumeric(in, hxINT16_CLASS);
        case kUint16: return readNumeric(in, hxUINT16_CLASS);
        case kInt32: return readNumeric(in, hxINT32_CLASS);
        case kUint32: return readNumeric(in, hxUINT32_CLASS);
        case kInt64: return readNumeric(in, hxINT64_CLASS);
        case kUint64: return readNumeric(in, hxUINT64_CLASS);
        case kLogical: {
            Dims dims = readDims(in, kMaxElements);
            const std::uint8_t flags = in.byte();
            ArrayPtr a = Array::logical(std::move(dims));
            if ((flags & 6u) == 6u) a->dropReal();
            fillLogical(in, a->realData(), a->storedCount());
            return a;
        }
        case kChar: return readText(in);
        case kCell:
            // Returns without reading more, which ends the recursion through cells.
            if (depth >= kMaxDepth) return Array::cell(Dims{0, 0});
            return readCell(in, depth);
        case kStruct: return Array::structure();
        // The text supplies the class name and its shape is discarded. Wrapping counts as a level,
        // so objects inside objects also stop at kMaxDepth, where a struct is used as the content.
        case kObject: {
            std::uint8_t shape = kRowShape;
            const std::string name = readTextBytes(in, &shape);
            if (depth >= kMaxDepth) return Array::object(name, Array::structure());
            return Array::object(name, readArray(in, depth + 1));
        }
        default: return readSparse(in);
    }
}

// ---- the call ------------------------------------------------------------

CallSetup readSetup(Reader& in) {
    // For example, 0x86 gives state 3, an error, for attributeNotFound, leaves the notice a
    // warning and asks for two outputs.
    const std::uint8_t h = in.byte();
    CallSetup s;
    s.poison = (h & 1u) != 0;
    const unsigned state = (h >> 1) & 3u;
    s.attributeWarning = state == 2   ? standin::WarningState::Off
                         : state == 3 ? standin::WarningState::Error
                                      : standin::WarningState::On;
    // Needs all three bits, one header in eight, because such a call ends at the notice and
    // exercises none of the later rules.
    s.noticeIsError = ((h >> 3) & 7u) == 7u;
    s.outputCount = (h >> 6) & 3;
    return s;
}

std::size_t readInputCount(Reader& in) {
    const std::size_t c = in.byte() % 16u;
    // Half of the sixteen remainders give 6, the count that gets past the first argument test; the
    // others exercise the count error.
    return c > 8 ? 6 : c;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Loads the plug-in before the first input, so a load failure stops the run at the start.
    fuzz_rules::plugin();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Reader in(data, size);
    const CallSetup setup = readSetup(in);
    const std::size_t count = readInputCount(in);
    std::vector<ArrayPtr> owned;
    // These pointers borrow from owned, which must stay alive through the call. Growth of owned
    // moves the handles, not the arrays they point to.
    std::vector<const Array*> inputs;
    for (std::size_t i = 0; i < count; ++i) {
        owned.push_back(readArray(in, 0));
        inputs.push_back(owned.back().get());
    }
    // The returned outcome is not needed, because a broken rule aborts inside the call.
    fuzz_rules::callAndCheck(setup, inputs);
    return 0;
}
