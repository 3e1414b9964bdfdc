// Whole calls: what one passing call costs, what the removal notice adds,
// and how many heap allocations the plug-in makes (none may be its own).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "alloc_probe.h"
#include "bench_support.h"
#include "host/hx_messages.h"

namespace bench {
namespace {

using standin::WarningState;

// Has to stand above kCallCases, whose dynamic initialisation copies it: within one source file
// such objects are built in order of definition. The value 3 that runCall and allocCall pass
// satisfies all five attributes.
const std::vector<std::string> kFullAttributes = {"real", "scalar", "finite", "positive", "integer"};

struct CallCase {
    // Becomes the tail of the benchmark name, as in "call/full-on" and "alloc/full-on", so two
    // cases must not share a key.
    const char* key;
    const char* what;  // the table's wording
    std::vector<std::string> attributes;
    WarningState notice;
};

// Registration hands out pointers to these elements and the benchmarks read them later, so the
// table needs static lifetime.
const CallCase kCallCases[] = {
    {"full-off", "1x1 double, {numeric}, 5 attributes, notice off", kFullAttributes, WarningState::Off},
    {"full-on", "1x1 double, {numeric}, 5 attributes, notice on", kFullAttributes, WarningState::On},
    {"bare-off", "1x1 double, {numeric}, no attributes, notice off", {}, WarningState::Off},
    {"bare-on", "1x1 double, {numeric}, no attributes, notice on", {}, WarningState::On},
};

// Times whole calls through the loaded plug-in. The arguments are built once, ahead of the timed
// loop, so their cost stays out of the result. The library may enter this function several times
// with growing iteration counts, and the set-up runs again each time.
void runCall(benchmark::State& state, const CallCase* c) {
    standin::setWarningState(standin::kRemovalNoticeId, c->notice);
    const standin::ArrayPtr a = standin::scalar(3);
    const Call call = makeCall({"numeric"}, c->attributes);
    // These are bare pointers into a and call, so both must outlive the last call made with them.
    const auto inputs = call.inputs(*a);
    const standin::CallOptions options = fastCall();
    // An untimed trial call: a wrong outcome is reported here, and the timed loop can do without a
    // check of its own.
    const standin::Outcome first = plugin().call(inputs, options);
    if (first.status != standin::Outcome::Status::Returned) {
        state.SkipWithError(("unexpected error " + first.error.identifier).c_str());
        return;
    }
    for (auto _ : state) {
        // The outcome is destroyed at the end of each pass, so the time includes its destruction
        // as well as the call.
        standin::Outcome o = plugin().call(inputs, options);
        benchmark::DoNotOptimize(o.status);
    }
    standin::setWarningState(standin::kRemovalNoticeId, WarningState::Off);
}

// Turns sums into averages per call: 200 host allocations over 100 calls show as 2, and a single
// plug-in allocation in those 100 calls as 0.01, so a rare one still leaves a nonzero figure. With
// no calls the factor is 0, which avoids a division by zero.
void report(benchmark::State& state, const allocprobe::Counts& total, long calls) {
    const double per = calls > 0 ? 1.0 / static_cast<double>(calls) : 0.0;
    state.counters["plugin_allocs"] = static_cast<double>(total.plugin) * per;
    state.counters["host_allocs"] = static_cast<double>(total.host) * per;
    state.counters["other_allocs"] = static_cast<double>(total.other) * per;
}

// The running sum lives with the caller because begin() clears the probe's counts; each end()
// therefore yields one window's allocations.
void add(allocprobe::Counts& sum, const allocprobe::Counts& c) {
    sum.plugin += c.plugin;
    sum.host += c.host;
    sum.other += c.other;
}

// A passing call with the notice off and on, counting every allocation
// made while it runs; the host's own (its call bookkeeping, the warning it
// records) are told apart from the plug-in's.
void allocCall(benchmark::State& state, const CallCase* c) {
    standin::setWarningState(standin::kRemovalNoticeId, c->notice);
    const standin::ArrayPtr a = standin::scalar(3);
    const Call call = makeCall({"numeric"}, c->attributes);
    const auto inputs = call.inputs(*a);
    const standin::CallOptions options = fastCall();
    allocprobe::Counts sum;
    long calls = 0;
    for (auto _ : state) {
        allocprobe::begin();
        standin::Outcome o = plugin().call(inputs, options);
        // The window closes before the status is looked at, so building an error message is not
        // counted.
        add(sum, allocprobe::end());
        ++calls;
        if (o.status != standin::Outcome::Status::Returned) {
            state.SkipWithError(("unexpected error " + o.error.identifier).c_str());
            // SkipWithError does not leave the loop by itself. After the break the calls made so
            // far are still reported and the notice is switched off again.
            break;
        }
    }
    report(state, sum, calls);
    standin::setWarningState(standin::kRemovalNoticeId, WarningState::Off);
}

// Every element check on a passing 1000-element array of every class with
// a loop, notice on.
void allocElementChecks(benchmark::State& state) {
    struct Case {
        hxClassID id;
        const char* cls;
        const char* attribute;
        // Converted to the element class and written to all 1000 elements. It must pass the
        // attribute beside it, hence 2 for "even" and 1 for logical.
        double value;
    };
    const Case cases[] = {
        {hxDOUBLE_CLASS, "double", "integer", 3},      {hxDOUBLE_CLASS, "double", "finite", 3},
        {hxDOUBLE_CLASS, "double", "nonnan", 3},       {hxDOUBLE_CLASS, "double", "nonnegative", 3},
        {hxDOUBLE_CLASS, "double", "positive", 3},     {hxDOUBLE_CLASS, "double", "nonzero", 3},
        {hxDOUBLE_CLASS, "double", "odd", 3},          {hxSINGLE_CLASS, "single", "integer", 3},
        {hxSINGLE_CLASS, "single", "finite", 3},       {hxSINGLE_CLASS, "single", "positive", 3},
        {hxSINGLE_CLASS, "single", "even", 2},         {hxINT8_CLASS, "int8", "nonnegative", 3},
        {hxUINT8_CLASS, "uint8", "positive", 3},       {hxINT16_CLASS, "int16", "odd", 3},
        {hxUINT32_CLASS, "uint32", "nonzero", 3},      {hxINT64_CLASS, "int64", "even", 2},
        {hxUINT64_CLASS, "uint64", "positive", 3},     {hxLOGICAL_CLASS, "logical", "positive", 1},
        {hxLOGICAL_CLASS, "logical", "nonzero", 1},    {hxLOGICAL_CLASS, "logical", "odd", 1},
    };
    standin::setWarningState(standin::kRemovalNoticeId, WarningState::On);
    allocprobe::Counts sum;
    long calls = 0;
    for (auto _ : state) {
        for (const Case& c : cases) {
            // Array and call are made afresh for each case before the probe opens, so their own
            // allocations stay out of the sum.
            const standin::ArrayPtr a = makeFilled(c.id, 1000, c.value);
            const Call call = makeCall({c.cls}, {c.attribute});
            const auto inputs = call.inputs(*a);
            allocprobe::begin();
            standin::Outcome o = plugin().call(inputs, fastCall());
            add(sum, allocprobe::end());
            // Counts calls, not loop passes: 5 passes over 20 cases make 100. If one case
            // allocated once per call, the average would read 5 / 100 = 0.05, with no hint of
            // which case it was.
            ++calls;
            if (o.status != standin::Outcome::Status::Returned) {
                state.SkipWithError((std::string("unexpected error on ") + c.cls + " " + c.attribute).c_str());
                // This return bypasses the reset at the end of the function, so the notice is
                // switched off here too.
                standin::setWarningState(standin::kRemovalNoticeId, WarningState::Off);
                return;
            }
        }
    }
    report(state, sum, calls);
    standin::setWarningState(standin::kRemovalNoticeId, WarningState::Off);
}

// The two texts the notice carries, built as the plug-in builds them (from
// texts the compiler cannot see through) together with the notice object:
// they must fit the strings' own storage.
void allocNoticeStrings(benchmark::State& state) {
    const char* volatile removedText = "ARGVET";
    const char* volatile successorText = "PARAMAUDIT";
    allocprobe::Counts sum;
    long rounds = 0;
    for (auto _ : state) {
        allocprobe::begin();
        {
            // The texts have 6 and 10 characters; common standard libraries keep strings this
            // short inside the object. A longer text could move to the heap and would then show in
            // the counts.
            const std::string removed(removedText);
            const std::string successor(successorText);
            const tarvex::removing::function notice(removed, successor);
            // Using the notice's text keeps the compiler from dropping the strings and the object
            // as unused.
            benchmark::DoNotOptimize(notice.argument(1).data());
        }
        add(sum, allocprobe::end());
        ++rounds;
    }
    // Built here, outside both libraries, so an allocation counts as "other".
    report(state, sum, rounds);
}

}  // namespace

void registerCallBenchmarks() {
    // Iterate by reference: &c must point into kCallCases, since a pointer to a loop copy would
    // dangle by the time the benchmark runs.
    for (const CallCase& c : kCallCases) {
        const std::string n = std::string("call/") + c.key;
        describeRow(n, RowInfo{RowKind::PerCall, c.what, "double", 8, 1, ""});
        auto* b = benchmark::RegisterBenchmark(n.c_str(), runCall, &c)->UseRealTime();
        if (smokeRun()) b->Iterations(10);
    }
    for (const CallCase& c : kCallCases) {
        // Leaves the two "bare" cases out, so the allocation rows are alloc/full-off and
        // alloc/full-on.
        if (c.attributes.empty()) continue;
        const std::string n = std::string("alloc/") + c.key;
        describeRow(n, RowInfo{RowKind::Alloc, std::string("passing call: ") + c.what, "double", 8, 1, ""});
        benchmark::RegisterBenchmark(n.c_str(), allocCall, &c)->Iterations(smokeRun() ? 2 : 100);
    }
    // The 20 and the 1000 in this text are typed by hand; keep them in step with the cases table
    // and the makeFilled call in allocElementChecks.
    describeRow("alloc/element-checks",
                RowInfo{RowKind::Alloc, "20 passing element checks, 1000 elements, notice on", "", 0, 1000, ""});
    benchmark::RegisterBenchmark("alloc/element-checks", allocElementChecks)->Iterations(smokeRun() ? 1 : 5);
    describeRow("alloc/notice-strings",
                RowInfo{RowKind::Alloc, "\"ARGVET\", \"PARAMAUDIT\" and the notice object", "", 0, 0, ""});
    benchmark::RegisterBenchmark("alloc/notice-strings", allocNoticeStrings)->Iterations(smokeRun() ? 2 : 100);
}

}  // namespace bench
