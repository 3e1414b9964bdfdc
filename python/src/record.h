// The Python host's array record: what an hxArray* handed to the plug-in
// points at. Records live in a per-call arena and borrow the Python objects
// the caller passed, which outlive the call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <new>
#include <vector>

#include "host/hx_array.h"

// The opaque face, first in the record, so the two are interconvertible.
struct hxArrayHostRecord {
    hxArray_tag face;
    hxArrayHostRecord() : face() {}
};

namespace pyhost {

// Elements laid out where numpy does not keep them as the host does: a
// strided view, or either part of interleaved complex data.
struct Layout {
    const char* base = nullptr;   // the first element's real part
    std::size_t itemBytes = 0;    // bytes of one part of one element
    int ndim = 0;
    const std::intptr_t* shape = nullptr;    // numpy's, C order
    const std::intptr_t* strides = nullptr;  // bytes, numpy's
    bool complex = false;
    bool contiguous = false;  // C or F order, read in memory order
};

class Arena;

struct Record {
    hxArrayHostRecord handle;
    hxClassID stored = hxUNKNOWN_CLASS;
    hxClassID resolved = hxUNKNOWN_CLASS;
    bool numeric = false;
    bool sparse = false;
    bool hasImag = false;
    const char* name = "unknown";
    std::size_t count = 0;
    std::size_t nonzeros = 0;   // sparse only: elements in each block
    std::size_t realBytes = 0;  // what a scan of the real block reads
    std::size_t dimsCount = 2;
    std::size_t dims2[2] = {0, 0};
    std::vector<std::size_t> dimsMore;  // more than two sizes
    // Blocks: real (or logicals, or chars) and imaginary; laid out on the
    // first request when layout says they must be.
    mutable const void* real = nullptr;
    mutable const void* imag = nullptr;
    Layout layout;
    bool needsLayout = false;
    mutable std::unique_ptr<unsigned char[]> realCopy, imagCopy;
    std::size_t cellFirst = 0;  // a cell's entries: records [cellFirst, cellFirst + count)
    const Arena* arena = nullptr;
    // Small values (Python and numpy scalars, text) are kept here.
    alignas(16) unsigned char inlineBytes[32];

    const std::size_t* dims() const { return dimsCount == 2 ? dims2 : dimsMore.data(); }
};

// The records of one call: a few on the stack, more in a deque, so that a
// record never moves once a handle to it is made.
class Arena {
public:
    Arena() = default;
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;
    std::size_t size() const { return size_; }
    // Appends n fresh records; returns the first one's index.
    std::size_t add(std::size_t n) {
        const std::size_t first = size_;
        for (std::size_t i = 0; i < n; ++i) {
            if (size_ < kInline) {
                new (room_ + size_ * sizeof(Record)) Record;
            } else {
                if (!more_) more_.reset(new std::deque<Record>);
                more_->emplace_back();
            }
            at(size_++).arena = this;
        }
        return first;
    }
    Record& at(std::size_t i) { return i < kInline ? first()[i] : (*more_)[i - kInline]; }
    const Record& at(std::size_t i) const { return i < kInline ? first()[i] : (*more_)[i - kInline]; }
    ~Arena() {
        for (std::size_t i = 0; i < size_ && i < kInline; ++i) first()[i].~Record();
    }

private:
    static constexpr std::size_t kInline = 16;
    // Raw room: a call makes a dozen records, and building sixteen on every
    // call would cost more than the call itself.
    Record* first() { return std::launder(reinterpret_cast<Record*>(room_)); }
    const Record* first() const { return std::launder(reinterpret_cast<const Record*>(room_)); }
    alignas(Record) unsigned char room_[kInline * sizeof(Record)];
    std::unique_ptr<std::deque<Record>> more_;  // made when needed: a deque allocates as it is made
    std::size_t size_ = 0;
};

// The record behind a handle this host gave out.
inline const Record& recordOf(const hxArray* a) {
    return *reinterpret_cast<const Record*>(reinterpret_cast<const hxArrayHostRecord*>(a));
}
inline const hxArray* faceOf(const Record& r) { return &r.handle.face; }

// Lays out a block a check is about to read (part 0 real, 1 imaginary).
const void* laidOut(const Record& r, int part);

// Called before the plug-in reads a block of this many bytes: releases the
// GIL for a long scan.
void aboutToScan(std::size_t bytes);

}  // namespace pyhost
