// The element checks through the loaded plug-in, by check, class and size:
// passing arrays (every element read) beside the streaming-read reference
// over the same block, and arrays decided at index 0 (early exit).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "attributes/element_loops.h"
#include "bench_support.h"
#include "eigen_peer.h"
#include "reference.h"

namespace bench {
namespace {

using standin::Array;
using standin::ArrayPtr;
using Clock = std::chrono::steady_clock;

struct ClassInfo {
    hxClassID id;
    const char* name;
};

const ClassInfo kClasses[] = {
    {hxLOGICAL_CLASS, "logical"}, {hxDOUBLE_CLASS, "double"}, {hxSINGLE_CLASS, "single"},
    {hxINT8_CLASS, "int8"},       {hxUINT8_CLASS, "uint8"},   {hxINT16_CLASS, "int16"},
    {hxUINT16_CLASS, "uint16"},   {hxINT32_CLASS, "int32"},   {hxUINT32_CLASS, "uint32"},
    {hxINT64_CLASS, "int64"},     {hxUINT64_CLASS, "uint64"},
};

enum Loops : unsigned { kFloat = 1, kSigned = 2, kUnsigned = 4, kLogical = 8, kAll = 15 };

// Each element check and the classes that have a loop for it; the value
// every element holds in a passing array, and the one at index 0 that
// decides early. nonzero is decided by its first nonzero element, so its
// passing array is all zeros but the last.
struct CheckInfo {
    const char* attribute;
    unsigned loops;
    double pass;
    double decide;
    double passLogical;
    double decideLogical;
    PeerCheck id;  // which check, for the loop alone and the peer
};

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

const CheckInfo kChecks[] = {
    {"integer", kFloat, 3, 0.5, 0, 0, PeerCheck::Integer},
    {"finite", kFloat, 1.5, kInf, 0, 0, PeerCheck::Finite},
    {"nonnan", kFloat, 1.5, kNaN, 0, 0, PeerCheck::NonNaN},
    {"nonnegative", kFloat | kSigned, 1, -1, 0, 0, PeerCheck::Nonnegative},
    {"positive", kAll, 1, 0, 1, 0, PeerCheck::Positive},
    {"nonzero", kAll, 0, 1, 0, 1, PeerCheck::Nonzero},
    {"even", kAll, 2, 1, 0, 1, PeerCheck::Even},
    {"odd", kAll, 3, 2, 1, 0, PeerCheck::Odd},
};

unsigned loopKind(hxClassID id) {
    switch (id) {
        case hxLOGICAL_CLASS: return kLogical;
        case hxDOUBLE_CLASS:
        case hxSINGLE_CLASS: return kFloat;
        case hxINT8_CLASS:
        case hxINT16_CLASS:
        case hxINT32_CLASS:
        case hxINT64_CLASS: return kSigned;
        default: return kUnsigned;
    }
}

bool isNonzero(const CheckInfo& c) { return std::strcmp(c.attribute, "nonzero") == 0; }

template <class T> struct Tag { using type = T; };

template <class F> void withElementType(hxClassID id, F&& f) {
    switch (id) {
        case hxLOGICAL_CLASS: f(Tag<std::uint8_t>{}); break;
        case hxDOUBLE_CLASS: f(Tag<double>{}); break;
        case hxSINGLE_CLASS: f(Tag<float>{}); break;
        case hxINT8_CLASS: f(Tag<std::int8_t>{}); break;
        case hxUINT8_CLASS: f(Tag<std::uint8_t>{}); break;
        case hxINT16_CLASS: f(Tag<std::int16_t>{}); break;
        case hxUINT16_CLASS: f(Tag<std::uint16_t>{}); break;
        case hxINT32_CLASS: f(Tag<std::int32_t>{}); break;
        case hxUINT32_CLASS: f(Tag<std::uint32_t>{}); break;
        case hxINT64_CLASS: f(Tag<std::int64_t>{}); break;
        case hxUINT64_CLASS: f(Tag<std::uint64_t>{}); break;
        default: break;
    }
}

std::size_t elementSize(hxClassID id) { return standin::builtinElementSize(id); }

// One array per size class kept alive across the benchmarks of a family
// and refilled only when the pattern changes; a big array is freed before
// the next one is made, so only one is ever held.
enum class Pattern { None, Pass, Decide };

struct Slot {
    ArrayPtr array;
    hxClassID id = hxUNKNOWN_CLASS;
    std::size_t n = 0;
    const CheckInfo* check = nullptr;
    Pattern pattern = Pattern::None;
    // Written at least once. A new array's pages are all the one zero page
    // until then, and reading them runs at cache speed, not memory speed.
    bool written = false;
};

Slot slots[2];
const std::size_t kBigBytes = 64u << 20;

Slot& slotFor(hxClassID id, std::size_t n) {
    Slot& s = slots[n * elementSize(id) >= kBigBytes ? 1 : 0];
    if (!s.array || s.id != id || s.n != n) {
        s.array.reset();
        s.array = id == hxLOGICAL_CLASS ? Array::logical(standin::Dims{1, n})
                                        : Array::numeric(id, standin::Dims{1, n});
        s.id = id;
        s.n = n;
        s.check = nullptr;
        s.pattern = Pattern::None;
        s.written = false;
    }
    return s;
}

// A deciding array differs from the passing one only at index 0, so an
// array that holds the passing pattern is changed there and not refilled.
void fill(Slot& s, const CheckInfo& c, Pattern p) {
    if (s.check == &c && s.pattern == p) return;
    const bool logical = s.id == hxLOGICAL_CLASS;
    const double pass = logical ? c.passLogical : c.pass;
    const double decide = logical ? c.decideLogical : c.decide;
    const bool refill = !(s.check == &c && s.pattern == Pattern::Pass && p == Pattern::Decide);
    withElementType(s.id, [&](auto tag) {
        using T = typename decltype(tag)::type;
        T* e = s.array->real<T>();
        if (refill) {
            const T v = static_cast<T>(pass);
            for (std::size_t i = 0; i < s.n; ++i) e[i] = v;
            if (isNonzero(c)) e[s.n - 1] = static_cast<T>(1);
        }
        if (p == Pattern::Decide) e[0] = static_cast<T>(decide);
    });
    s.check = &c;
    s.pattern = p;
    s.written = true;
}

standin::Outcome::Status expectedStatus(const CheckInfo& c, Pattern p) {
    return p == Pattern::Pass || isNonzero(c) ? standin::Outcome::Status::Returned
                                              : standin::Outcome::Status::Error;
}

double secondsOf(const std::function<void()>& f) {
    const auto t0 = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The fastest form of the streaming read for blocks of this many bytes,
// found once per size by timing each form a few times on the block.
ReadForm fastestRead(const void* block, std::size_t bytes) {
    static std::map<std::size_t, ReadForm> chosen;
    auto it = chosen.find(bytes);
    if (it != chosen.end()) return it->second;
    const int rounds = smokeRun() ? 1 : bytes >= kBigBytes ? 3 : 200;
    ReadForm best = kReadForms[0].read;
    double bestSeconds = 1e30;
    for (const NamedReadForm& form : kReadForms) {
        if (!runs(form)) continue;
        double s = 1e30;
        for (int r = 0; r < rounds; ++r)
            s = std::min(s, secondsOf([&] { benchmark::DoNotOptimize(form.read(block, bytes)); }));
        if (s < bestSeconds) {
            bestSeconds = s;
            best = form.read;
        }
    }
    chosen[bytes] = best;
    return best;
}

// Every timed pass is followed by an untimed streaming read of the same
// block, in its fastest form, so the ratio compares passes made moments
// apart: other processes on the machine shift memory speed from one second
// to the next.
template <class Pass> void measureScan(benchmark::State& state, const Slot& s, Pass pass) {
    const std::size_t bytes = s.n * elementSize(s.id);
    const void* block = s.array->realData();
    const ReadForm read = fastestRead(block, bytes);
    double referenceSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        pass();
        const auto t1 = Clock::now();
        std::uint64_t r = read(block, bytes);
        benchmark::DoNotOptimize(r);
        const auto t2 = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        referenceSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    const double total = static_cast<double>(state.iterations()) * static_cast<double>(bytes);
    state.SetBytesProcessed(static_cast<std::int64_t>(total));
    state.counters["reference_bytes_per_second"] = referenceSeconds > 0 ? total / referenceSeconds : 0;
}

// ---- The element loop alone, without the call around it ------------------

template <class T> T parityFlag(bool odd) {
    if constexpr (element_loops::kIsLogical<T>) return odd ? std::byte{1} : std::byte{0};
    else return odd ? T{1} : T{0};
}

using element_loops::Member;

// The element loop of the check for elements of type T, in member m.
template <class T> bool runLoopIn(PeerCheck check, Member m, const T* b, std::size_t n) {
    if constexpr (element_loops::kIsFloating<T>) {
        if (check == PeerCheck::Integer) return allIntegerValued(m, b, n);
        if (check == PeerCheck::Finite) return allFinite(m, b, n);
        if (check == PeerCheck::NonNaN) return noneNaN(m, b, n);
    }
    if constexpr (element_loops::kIsFloating<T> || (element_loops::kIsInteger<T> && std::is_signed_v<T>))
        if (check == PeerCheck::Nonnegative) return allNonnegative(m, b, n);
    if (check == PeerCheck::Positive) return allPositive(m, b, n);
    if (check == PeerCheck::Nonzero) return anyNonzero(m, b, n);
    if (check == PeerCheck::Even) return allOfParity(m, b, n, parityFlag<T>(false));
    if (check == PeerCheck::Odd) return allOfParity(m, b, n, parityFlag<T>(true));
    return false;
}

element_loops::Check loopCheck(PeerCheck c) {
    switch (c) {
        case PeerCheck::Integer: return element_loops::Check::Integer;
        case PeerCheck::Finite: return element_loops::Check::Finite;
        case PeerCheck::NonNaN: return element_loops::Check::NonNaN;
        case PeerCheck::Nonnegative: return element_loops::Check::Nonnegative;
        case PeerCheck::Positive: return element_loops::Check::Positive;
        case PeerCheck::Nonzero: return element_loops::Check::Nonzero;
        case PeerCheck::Even: return element_loops::Check::Even;
        default: return element_loops::Check::Odd;
    }
}

// The member the plug-in runs the check in on this block (the plug-in and
// this program ask the same processor the same question).
const char* chosenMember(const CheckInfo& check, hxClassID id, std::size_t n) {
    const bool floating = id == hxDOUBLE_CLASS || id == hxSINGLE_CLASS;
    return element_loops::memberName(element_loops::memberFor(loopCheck(check.id), floating, n * elementSize(id)));
}

void runLoop(benchmark::State& state, const ClassInfo* cls, const CheckInfo* check, std::size_t n, Member m) {
    Slot& s = slotFor(cls->id, n);
    fill(s, *check, Pattern::Pass);
    auto measure = [&](auto tag) {
        using T = typename decltype(tag)::type;
        const T* block = static_cast<const T*>(s.array->realData());
        auto loop = [&] { return runLoopIn(check->id, m, block, n); };
        if (!loop()) {
            state.SkipWithError("the loop failed a passing array");
            return;
        }
        measureScan(state, s, [&] {
            bool r = loop();
            benchmark::DoNotOptimize(r);
        });
    };
    // Logical elements reach their loops as std::byte, never as uint8.
    if (cls->id == hxLOGICAL_CLASS) measure(Tag<std::byte>{});
    else withElementType(cls->id, measure);
}

void runCheck(benchmark::State& state, const ClassInfo* cls, const CheckInfo* check, std::size_t n,
              Pattern pattern) {
    standin::setWarningState(standin::kRemovalNoticeId, standin::WarningState::Off);
    Slot& s = slotFor(cls->id, n);
    fill(s, *check, pattern);
    const Call call = makeCall({cls->name}, {check->attribute});
    const auto inputs = call.inputs(*s.array);
    const standin::Plugin& p = plugin();
    const standin::CallOptions options = fastCall();
    const standin::Outcome first = p.call(inputs, options);
    if (first.status != expectedStatus(*check, pattern)) {
        state.SkipWithError(first.status == standin::Outcome::Status::Error
                                ? ("unexpected error " + first.error.identifier).c_str()
                                : "the call returned where it should have failed");
        return;
    }
    if (pattern == Pattern::Decide) {
        for (auto _ : state) {
            standin::Outcome o = p.call(inputs, options);
            benchmark::DoNotOptimize(o.status);
        }
        return;
    }
    measureScan(state, s, [&] {
        standin::Outcome o = p.call(inputs, options);
        benchmark::DoNotOptimize(o.status);
    });
}

void runReference(benchmark::State& state, const ClassInfo* cls, std::size_t n, const NamedReadForm* form) {
    Slot& s = slotFor(cls->id, n);
    const std::size_t bytes = n * elementSize(cls->id);
    if (!s.written) {
        std::memset(s.array->realData(), 0, bytes);
        s.written = true;
    }
    const void* block = s.array->realData();
    for (auto _ : state) {
        std::uint64_t r = form->read(block, bytes);
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
}

#ifdef ARGVET_EIGEN_PEER
// The check written with Eigen, on the same passing array, beside the
// same streaming reads as the plug-in's.
void runPeer(benchmark::State& state, const ClassInfo* cls, const CheckInfo* check, std::size_t n) {
    Slot& s = slotFor(cls->id, n);
    fill(s, *check, Pattern::Pass);
    const void* block = s.array->realData();
    if (eigenCheck(check->id, cls->id, block, n) != (expectedStatus(*check, Pattern::Pass) ==
                                                        standin::Outcome::Status::Returned)) {
        state.SkipWithError("the peer failed a passing array");
        return;
    }
    measureScan(state, s, [&] {
        bool r = eigenCheck(check->id, cls->id, block, n);
        benchmark::DoNotOptimize(r);
    });
}
#endif

// Sizes of the block in bytes: in L1, beyond L2, far beyond every cache.
const std::size_t kScanBytes[] = {32u << 10, 4u << 20, 800000000u};
const std::size_t kEarlyExitSmallN = 1000;

// A fixed count, so that a check far faster than the reads interleaved with
// it cannot stretch a run: about 2 GB read by the check per benchmark.
benchmark::IterationCount scanIterations(std::size_t bytes) {
    if (smokeRun()) return 2;
    const std::size_t target = 2000000000u / bytes;
    return static_cast<benchmark::IterationCount>(target < 4 ? 4 : target > 100000 ? 100000 : target);
}

std::string name(const char* kind, const char* check, const char* cls, std::size_t bytes) {
    std::string s = std::string(kind) + "/" + check + "/" + cls + "/" + std::to_string(bytes);
    return s;
}

}  // namespace

standin::ArrayPtr makeFilled(hxClassID id, std::size_t n, double v) {
    ArrayPtr a = id == hxLOGICAL_CLASS ? Array::logical(standin::Dims{1, n}) : Array::numeric(id, standin::Dims{1, n});
    withElementType(id, [&](auto tag) {
        using T = typename decltype(tag)::type;
        T* e = a->real<T>();
        for (std::size_t i = 0; i < n; ++i) e[i] = static_cast<T>(v);
    });
    return a;
}

void registerElementBenchmarks() {
    auto early = [](const ClassInfo& cls, const CheckInfo& check, std::size_t n) {
        const std::size_t bytes = n * elementSize(cls.id);
        const std::string e = name("early", check.attribute, cls.name, bytes);
        describeRow(e, RowInfo{RowKind::EarlyExit, check.attribute, cls.name, bytes, n, chosenMember(check, cls.id, n)});
        auto* b = benchmark::RegisterBenchmark(e.c_str(), runCheck, &cls, &check, n, Pattern::Decide)->UseRealTime();
        if (smokeRun()) b->Iterations(10);
        else b->MinTime(0.2);
    };
    for (std::size_t bytes : kScanBytes) {
        const bool big = bytes >= kBigBytes;
        for (const ClassInfo& cls : kClasses) {
            const std::size_t n = bytes / elementSize(cls.id);
            for (const NamedReadForm& form : kReadForms) {
                if (!runs(form)) continue;
                const std::string ref = name("reference", form.name, cls.name, bytes);
                describeRow(ref, RowInfo{RowKind::Reference, form.name, cls.name, bytes, n, ""});
                auto* r = benchmark::RegisterBenchmark(ref.c_str(), runReference, &cls, n, &form)->UseRealTime();
                if (smokeRun()) r->Iterations(2);
                else r->MinTime(big ? 0.3 : 0.05);
            }
            for (const CheckInfo& check : kChecks) {
                if ((check.loops & loopKind(cls.id)) == 0) continue;
                const std::string full = name("scan", check.attribute, cls.name, bytes);
                describeRow(full, RowInfo{RowKind::FullScan, check.attribute, cls.name, bytes, n,
                                          chosenMember(check, cls.id, n)});
                benchmark::RegisterBenchmark(full.c_str(), runCheck, &cls, &check, n, Pattern::Pass)
                    ->UseManualTime()
                    ->Iterations(scanIterations(bytes));
#ifdef ARGVET_EIGEN_PEER
                const std::string peer = name("peer", check.attribute, cls.name, bytes);
                describeRow(peer, RowInfo{RowKind::Peer, check.attribute, cls.name, bytes, n, ""});
                benchmark::RegisterBenchmark(peer.c_str(), runPeer, &cls, &check, n)
                    ->UseManualTime()
                    ->Iterations(scanIterations(bytes));
#endif
                // Decided at index 0 on the same big array, right after.
                if (big) early(cls, check, n);
                // The loop alone in each member this processor runs: what
                // decides which member a check takes at a size.
                for (Member m : element_loops::kMembers) {
                    if (!element_loops::canRun(m) || (m == Member::Baseline && element_loops::kWidestMember != m))
                        continue;
                    const std::string loop =
                        name("loop", check.attribute, cls.name, bytes) + "/" + element_loops::memberName(m);
                    describeRow(loop, RowInfo{RowKind::LoopOnly, check.attribute, cls.name, bytes, n,
                                              element_loops::memberName(m)});
                    benchmark::RegisterBenchmark(loop.c_str(), runLoop, &cls, &check, n, m)
                        ->UseManualTime()
                        ->Iterations(scanIterations(bytes));
                }
            }
            if (!big) continue;
            for (const CheckInfo& check : kChecks)
                if ((check.loops & loopKind(cls.id)) != 0) early(cls, check, kEarlyExitSmallN);
        }
    }
}

}  // namespace bench
