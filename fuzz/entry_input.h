// How the entry-point fuzzer reads its bytes as one argvet call, and the
// writer that turns a described call back into bytes for the seed corpus.
// Both sides live here so that the seeds always decode as they were meant.
//
// Layout, read front to back; bytes past the end read as 0:
//   header byte: bit 0 string copy Poison; bits 1-2 attributeNotFound state
//                (0,1 on, 2 off, 3 error); bits 3-5 all set: the removal
//                notice is made an error; bits 6-7 output count
//   count byte:  input count, c % 16, and 9 to 15 mean 6
//   each input:  one array (below)
// An array starts with its kind byte, k % kKindCount.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace entry_fuzz {

enum Kind : std::uint8_t {
    kDouble, kSingle, kInt8, kUint8, kInt16, kUint16, kInt32, kUint32, kInt64, kUint64,
    kLogical, kChar, kCell, kStruct, kObject, kSparse,
    kKindCount
};

// Names the routine gives meaning to, and a few that sit just beside them.
inline const char* const kWords[] = {
    "real", "vector", "row", "column", "scalar", "twod", "2d", "nonsparse", "nonempty",
    "integer", "nonnegative", "positive", "nonnan", "finite", "nonzero", "even", "odd",
    "double", "single", "int8", "uint8", "int16", "uint16", "int32", "uint32", "int64", "uint64",
    "logical", "char", "cell", "struct", "function_handle", "numeric", "Numeric", "numeric ",
    "Real", "2D", "", "myfilter", "H", "argvet", "my%sfilter%n", "100%", "\xc3\xa9t\xc3\xa9",
    "x\xff\x80y",
    // 63, 64 and 65 characters: the edges of the name buffers.
    "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijk",
    "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijkl",
    "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklm",
    "nonnegativennonnegativennonnegativennonnegativennonnegativennonnegative",
};
constexpr std::size_t kWordCount = sizeof kWords / sizeof kWords[0];

// Dimension byte: below kLargeDimFrom it is d % 6, else an entry of kLargeDims.
constexpr std::uint8_t kLargeDimFrom = 0xF0;
inline const std::uint64_t kLargeDims[16] = {
    6, 7, 8, 16, 64, 100, 255, 256, 65536, 2147483647ull, 2147483648ull, 4294967296ull,
    4294967297ull, 1ull << 40, 1ull << 62, ~0ull,
};

// Value byte: below kRawValueFrom it picks a special value, else the
// element's bytes follow raw.
constexpr std::uint8_t kRawValueFrom = 0xC0;

// Text byte: below 0x80 a word of kWords and a mutation byte follow; from
// 0x80 a two-byte length (% kMaxTextLength + 1), the bytes and a shape byte.
constexpr std::size_t kMaxTextLength = 400;
enum Mutation : std::uint8_t { kAsIs, kCapitalised = 4, kBlankAfter, kBlankBefore, kPercentAfter };
enum TextShape : std::uint8_t { kRowShape, kColumnShape, kRowsShape, kEmptyWithRows };

// Builds the bytes of one call; each method mirrors one read of the decoder.
class Writer {
public:
    Writer& header(std::uint8_t h) { return put(h); }
    Writer& count(std::uint8_t c) { return put(c); }
    Writer& put(std::uint8_t b) {
        bytes_.push_back(b);
        return *this;
    }
    Writer& dims(const std::vector<std::uint8_t>& dimBytes) {
        put(static_cast<std::uint8_t>(dimBytes.size()));
        for (std::uint8_t d : dimBytes) put(d);
        return *this;
    }
    // A word of kWords as a 1-by-n text.
    Writer& word(const char* w, std::uint8_t mutation = kAsIs) {
        put(kChar);
        return wordBody(w, mutation);
    }
    Writer& wordBody(const char* w, std::uint8_t mutation = kAsIs) {
        for (std::size_t i = 0; i < kWordCount; ++i)
            if (std::strcmp(kWords[i], w) == 0) return put(static_cast<std::uint8_t>(i)).put(mutation);
        return rawTextBody(w, kRowShape);
    }
    Writer& rawText(const std::string& s, std::uint8_t shape = kRowShape, std::uint8_t rows = 0) {
        put(kChar);
        return rawTextBody(s, shape, rows);
    }
    Writer& rawTextBody(const std::string& s, std::uint8_t shape = kRowShape, std::uint8_t rows = 0) {
        put(0x80);
        put(static_cast<std::uint8_t>(s.size() & 0xFF));
        put(static_cast<std::uint8_t>(s.size() >> 8));
        for (char ch : s) put(static_cast<std::uint8_t>(ch));
        put(shape);
        if (shape == kRowsShape || shape == kEmptyWithRows) put(rows);
        return *this;
    }
    // A cell row of words; a null pointer is an empty slot.
    Writer& wordCell(const std::vector<const char*>& words) {
        put(kCell);
        dims({1, static_cast<std::uint8_t>(words.size())});
        for (const char* w : words) {
            if (w == nullptr) {
                put(0);
            } else {
                put(1);
                word(w);
            }
        }
        return *this;
    }
    Writer& cellHeader(const std::vector<std::uint8_t>& dimBytes) {
        put(kCell);
        return dims(dimBytes);
    }
    Writer& slotEmpty() { return put(0); }
    Writer& slotFull() { return put(1); }
    // A numeric array: kind, dims, flags byte, then one value byte per
    // element (and per imaginary element).
    Writer& numeric(Kind kind, const std::vector<std::uint8_t>& dimBytes, std::uint8_t flags,
                    const std::vector<std::uint8_t>& valueBytes) {
        put(kind);
        dims(dimBytes);
        put(flags);
        for (std::uint8_t v : valueBytes) put(v);
        return *this;
    }
    // A 1-by-1 double holding special value number index.
    Writer& special(std::uint8_t index) { return numeric(kDouble, {1, 1}, 0, {index}); }
    Writer& emptyDouble() { return numeric(kDouble, {0, 0}, 0, {}); }
    Writer& raw(const void* p, std::size_t n) {
        const auto* b = static_cast<const std::uint8_t*>(p);
        bytes_.insert(bytes_.end(), b, b + n);
        return *this;
    }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

// The special values a value byte picks: floating-point elements by
// index % kSpecialCount, integer elements by index % kIntegerSpecialCount.
enum Special : std::uint8_t {
    kZero, kNegZero, kOne, kMinusOne, kTwo, kThree, kHalf, kMinusHalf, kOneAndHalf, kMinusTwoAndHalf,
    kNaN, kNegNaN, kInf, kNegInf, kMax, kLowest, kMinNormal, kDenormMin, kInt32Max, kTwoTo31,
    kInt32Min, kBelowInt32Min, kTwoTo53, kTwoTo53Plus2, kTwoTo63, kTwoTo64, kHuge, kNegHuge, kTiny, kFour,
    kSeven, kTenBillion, kMinusTenBillion, kNineTenths, kOneAndNineTenths, kTwentyAndHalf, kTwentyOneSeven,
    kTwentyFive, kHundredOne, kInt32MaxAndHalf,
    kSpecialCount
};

inline double specialDouble(std::size_t index) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double table[kSpecialCount] = {
        0.0, -0.0, 1.0, -1.0, 2.0, 3.0, 0.5, -0.5, 1.5, -2.5,
        nan, -nan, inf, -inf, std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(),
        std::numeric_limits<double>::min(), std::numeric_limits<double>::denorm_min(), 2147483647.0, 2147483648.0,
        -2147483648.0, -2147483649.0, 9007199254740992.0, 9007199254740994.0, 9223372036854775808.0,
        18446744073709551616.0, 1e300, -1e300, 1e-300, 4.0,
        7.0, 1e10, -1e10, 0.9, 1.9, 20.5, 21.7,
        25.0, 101.0, 2147483647.5,
    };
    return table[index % kSpecialCount];
}

// Doubles beyond float's range become infinities: converting them is undefined.
inline float specialFloat(std::size_t index) {
    const double d = specialDouble(index);
    if (std::isfinite(d) && std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
        return std::copysign(std::numeric_limits<float>::infinity(), static_cast<float>(d > 0 ? 1 : -1));
    return static_cast<float>(d);
}

constexpr std::size_t kIntegerSpecialCount = 16;

template <class T>
T specialInteger(std::size_t index) {
    using L = std::numeric_limits<T>;
    switch (index % kIntegerSpecialCount) {
        case 0: return T(0);
        case 1: return T(1);
        case 2: return L::is_signed ? T(-1) : L::max();
        case 3: return T(2);
        case 4: return T(3);
        case 5: return L::min();
        case 6: return L::max();
        case 7: return static_cast<T>(L::min() + 1);
        case 8: return static_cast<T>(L::max() - 1);
        case 9: return L::is_signed ? T(-2) : T(5);
        case 10: return T(7);
        case 11: return T(100);
        case 12: return static_cast<T>(L::max() / 3);
        case 13: return T(64);
        case 14: return L::is_signed ? T(-3) : T(9);
        default: return T(4);
    }
}

}  // namespace entry_fuzz
