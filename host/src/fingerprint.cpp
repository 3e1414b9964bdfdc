// The stand-in host's fingerprint of an array: a hash of everything
// sameAs compares, so that the loader notices a plug-in that writes into
// an input without holding a copy of it.
#include <cstring>
#include <vector>

#include "record.h"

namespace standin {

using Record = Array::Record;

namespace {

// Four lanes, so that long blocks hash at the speed memory reads them. Each
// step is a bijection of the lane, so a change within one word always shows.
class Hasher {
public:
    void word(std::uint64_t w) { lanes_[0] = step(lanes_[0], w, 0); }

    void bytes(const unsigned char* p, std::size_t n) {
        word(n);
        for (; n >= 32; p += 32, n -= 32)
            for (int k = 0; k < 4; ++k) lanes_[k] = step(lanes_[k], load(p + 8 * k, 8), k);
        while (n != 0) {
            const std::size_t k = n < 8 ? n : 8;
            word(load(p, k));
            p += k;
            n -= k;
        }
    }

    Fingerprint finish() const {
        Fingerprint f{0x243f6a8885a308d3u, 0x13198a2e03707344u};
        for (int k = 0; k < 4; ++k) {
            f.low = step(f.low, lanes_[k], 1);
            f.high = step(f.high, lanes_[k], 2);
        }
        return f;
    }

private:
    static constexpr std::uint64_t kMultipliers[4] = {0x9e3779b97f4a7c15u, 0xbf58476d1ce4e5b9u, 0x94d049bb133111ebu,
                                                      0xd6e8feb86659fd93u};

    static std::uint64_t load(const unsigned char* p, std::size_t n) {
        std::uint64_t w = 0;
        std::memcpy(&w, p, n);
        return w;
    }
    static std::uint64_t step(std::uint64_t s, std::uint64_t w, int k) {
        s = (s ^ w) * kMultipliers[k];
        return s ^ (s >> 32);
    }

    std::uint64_t lanes_[4] = {1, 2, 3, 4};
};

void hashRecord(Hasher& h, const Record& r) {
    h.word(r.stored);
    h.word(r.resolved);
    h.word(r.flags);
    h.word(r.count());
    const char* name = r.name();
    h.bytes(reinterpret_cast<const unsigned char*>(name), std::strlen(name));
    h.bytes(reinterpret_cast<const unsigned char*>(r.dimsData()), r.dimsCount() * sizeof(std::size_t));
    if (r.is(Record::Sparse)) {
        const ArrayExtra& e = *r.extra;
        h.bytes(reinterpret_cast<const unsigned char*>(e.rowIndex.data()), e.rowIndex.size() * sizeof(std::size_t));
        h.bytes(reinterpret_cast<const unsigned char*>(e.colStart.data()), e.colStart.size() * sizeof(std::size_t));
    }
    for (std::size_t f = 0; f < r.fieldCount(); ++f) {
        const std::string& field = r.extra->fieldNames[f];
        h.bytes(reinterpret_cast<const unsigned char*>(field.data()), field.size());
    }
    if (Array** slots = r.slots()) {
        for (std::size_t i = 0; i < r.slotCount(); ++i) h.word(slots[i] != nullptr ? 1 : 0);
        return;
    }
    h.bytes(r.blocks(), r.realBytes() + r.imagBytes());
}

// Entries in the order a walk from the first meets them, from a list
// rather than by recursion: nested cells may be far deeper than the stack.
void hashInto(Hasher& h, const Record& top) {
    std::vector<const Record*> pending{&top};
    while (!pending.empty()) {
        const Record& r = *pending.back();
        pending.pop_back();
        hashRecord(h, r);
        if (Array** slots = r.slots())
            for (std::size_t i = r.slotCount(); i-- > 0;)
                if (slots[i] != nullptr) pending.push_back(&Record::of(*slots[i]));
    }
}

}  // namespace

Fingerprint fingerprintOf(const Array& a) {
    Hasher h;
    hashInto(h, Record::of(a));
    return h.finish();
}

}  // namespace standin
