// The benchmark program: loads the plug-in as the host does, registers the
// element, call and allocation benchmarks, and prints one table at the end
// (the raw results go wherever --benchmark_out says).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "alloc_probe.h"
#include "bench_support.h"

namespace bench {
namespace {

std::unique_ptr<standin::Plugin> loaded;
bool smoke = false;
std::map<std::string, RowInfo> rows;

}  // namespace

const standin::Plugin& plugin() { return *loaded; }
bool smokeRun() { return smoke; }

std::vector<const standin::Array*> Call::inputs(const standin::Array& a) const {
    return {&a, classes.get(), attributes.get(), functionName.get(), variableName.get(), position.get()};
}

Call makeCall(const std::vector<std::string>& classes, const std::vector<std::string>& attributes) {
    Call c;
    c.classes = standin::textCell(classes);
    c.attributes = standin::textCell(attributes);
    c.functionName = standin::text("bench");
    c.variableName = standin::text("A");
    c.position = standin::scalar(1);
    return c;
}

void describeRow(const std::string& benchmarkName, const RowInfo& info) { rows[benchmarkName] = info; }

const RowInfo* rowInfo(const std::string& benchmarkName) {
    auto it = rows.find(benchmarkName);
    return it != rows.end() ? &it->second : nullptr;
}

std::string sizeText(std::size_t bytes) {
    char buffer[32];
    if (bytes >= 100000000u && bytes % 1000000u == 0)
        std::snprintf(buffer, sizeof buffer, "%zu MB", bytes / 1000000u);
    else if (bytes >= (1u << 20) && bytes % (1u << 20) == 0)
        std::snprintf(buffer, sizeof buffer, "%zu MiB", bytes >> 20);
    else if (bytes >= 1024 && bytes % 1024 == 0)
        std::snprintf(buffer, sizeof buffer, "%zu KiB", bytes >> 10);
    else
        std::snprintf(buffer, sizeof buffer, "%zu B", bytes);
    return buffer;
}

namespace {

struct Result {
    const RowInfo* info;
    bool failed;
    std::string error;
    double nanoseconds;  // per iteration
    benchmark::UserCounters counters;
};

double counter(const Result& r, const char* key) {
    auto it = r.counters.find(key);
    return it != r.counters.end() ? static_cast<double>(it->second) : 0.0;
}

std::string fixed(double v, int decimals) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
    return buffer;
}

std::string timeText(double ns) {
    if (ns >= 1e6) return fixed(ns / 1e6, 2) + " ms";
    if (ns >= 1e3) return fixed(ns / 1e3, 2) + " us";
    return fixed(ns, 0) + " ns";
}

// Collects one result per benchmark (the median when repeated) and prints
// the tables once everything has run; progress goes to stderr meanwhile.
class TableReporter : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context& context) override {
        PrintBasicContext(&GetErrorStream(), context);
        return true;
    }

    void ReportRuns(const std::vector<Run>& report) override {
        for (const Run& run : report) {
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!single && !median && !run.error_occurred) continue;
            const std::string name = run.run_name.function_name;
            const RowInfo* info = rowInfo(name);
            if (info == nullptr) continue;
            Result r{info, run.error_occurred, run.error_message,
                     run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit),
                     run.counters};
            if (r.failed || counter(r, "plugin_allocs") > 0) ++failures_;
            GetErrorStream() << name << (r.failed ? "  ERROR " + r.error : "  " + timeText(r.nanoseconds)) << "\n";
            if (results_.count(name) == 0) order_.push_back(name);
            results_[name] = std::move(r);
        }
    }

    void Finalize() override {
        std::ostream& out = GetOutputStream();
        printScans(out);
        printEarlyExits(out);
        printCalls(out);
        printAllocations(out);
    }

    // Runs that could not be measured, or that caught the plug-in allocating.
    int failures() const { return failures_; }

private:
    int failures_ = 0;
    std::vector<std::string> order_;
    std::map<std::string, Result> results_;

    static double gbPerSecond(const Result& r) { return counter(r, "bytes_per_second") / 1e9; }

    void printScans(std::ostream& out) const {
        std::map<std::pair<std::string, std::size_t>, double> reference;  // (class, bytes) -> GB/s
        for (const auto& name : order_) {
            const Result& r = results_.at(name);
            if (r.info->kind == RowKind::Reference && !r.failed)
                reference[{r.info->className, r.info->bytes}] = gbPerSecond(r);
        }
        bool any = false;
        for (const auto& name : order_) {
            const Result& r = results_.at(name);
            const RowKind k = r.info->kind;
            if (k != RowKind::Reference && k != RowKind::FullScan && k != RowKind::LoopOnly) continue;
            if (!any) {
                out << "\nFull scan: passing arrays, every element read; ratio = GB/s over a streaming read "
                       "of the same block (for checks: reads interleaved with the calls)\n\n"
                    << "| check | class | size | GB/s | ratio |\n|---|---|---|---:|---:|\n";
                any = true;
            }
            std::string check = r.info->check;
            if (k == RowKind::Reference) check = "(streaming read)";
            if (k == RowKind::LoopOnly) check += " (loop alone)";
            out << "| " << check << " | " << r.info->className << " | " << sizeText(r.info->bytes) << " | ";
            if (r.failed) {
                out << "error: " << r.error << " | |\n";
                continue;
            }
            // A full scan is compared with the streaming reads interleaved
            // with its own calls; a row without them with its family's
            // reference row.
            const double gb = gbPerSecond(r);
            double ref = counter(r, "reference_bytes_per_second") / 1e9;
            if (ref <= 0) {
                auto it = reference.find({r.info->className, r.info->bytes});
                if (it != reference.end()) ref = it->second;
            }
            out << fixed(gb, 2) << " | " << (ref > 0 ? fixed(gb / ref, 2) : std::string("-")) << " |\n";
        }
    }

    void printEarlyExits(std::ostream& out) const {
        // (check, class) -> results by n, in the order first met.
        std::vector<std::pair<std::string, std::string>> keys;
        std::map<std::pair<std::string, std::string>, std::map<std::size_t, const Result*>> byKey;
        for (const auto& name : order_) {
            const Result& r = results_.at(name);
            if (r.info->kind != RowKind::EarlyExit) continue;
            const auto key = std::make_pair(r.info->check, r.info->className);
            if (byKey.count(key) == 0) keys.push_back(key);
            byKey[key][r.info->n] = &r;
        }
        if (keys.empty()) return;
        out << "\nEarly exit: the deciding element at index 0 (a failing call, nonzero a passing one); "
               "time per call\n\n| check | class | n = 1000 | large n | time at large n | large / 1000 |\n"
               "|---|---|---:|---:|---:|---:|\n";
        for (const auto& key : keys) {
            const auto& m = byKey.at(key);
            const Result* small = m.begin()->second;
            const Result* large = m.rbegin()->second;
            out << "| " << key.first << " | " << key.second << " | ";
            if (small->failed || large->failed) {
                out << "error: " << (small->failed ? small->error : large->error) << " | | | |\n";
                continue;
            }
            out << timeText(small->nanoseconds) << " | " << m.rbegin()->first << " | "
                << timeText(large->nanoseconds) << " | " << fixed(large->nanoseconds / small->nanoseconds, 2)
                << " |\n";
        }
    }

    void printCalls(std::ostream& out) const {
        bool any = false;
        for (const auto& name : order_) {
            const Result& r = results_.at(name);
            if (r.info->kind != RowKind::PerCall) continue;
            if (!any) out << "\nPer call, through the stand-in host's call (inputs not compared)\n\n"
                             "| call | time |\n|---|---:|\n";
            any = true;
            out << "| " << r.info->check << " | "
                << (r.failed ? "error: " + r.error : timeText(r.nanoseconds)) << " |\n";
        }
    }

    void printAllocations(std::ostream& out) const {
        bool any = false;
        for (const auto& name : order_) {
            const Result& r = results_.at(name);
            if (r.info->kind != RowKind::Alloc) continue;
            if (!any) out << "\nHeap allocations per call (operator new), by whose code asked\n\n"
                             "| case | plug-in | host | other |\n|---|---:|---:|---:|\n";
            any = true;
            out << "| " << r.info->check << " | ";
            if (r.failed) {
                out << "error: " << r.error << " | | |\n";
                continue;
            }
            out << fixed(counter(r, "plugin_allocs"), 1) << " | " << fixed(counter(r, "host_allocs"), 1) << " | "
                << fixed(counter(r, "other_allocs"), 1) << " |\n";
        }
    }
};

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
    // Our own flag, taken out before the library sees the rest.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--smoke") bench::smoke = true;
        else argv[kept++] = argv[i];
    }
    argc = kept;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::string error;
    bench::loaded = standin::Plugin::open(ARGVET_PLUGIN_PATH, &error);
    if (!bench::loaded) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (!allocprobe::identifyPlugin(ARGVET_PLUGIN_PATH)) {
        std::fprintf(stderr, "cannot find the loaded plug-in's module for the allocation count\n");
        return 1;
    }
    if (!allocprobe::isCounting())
        std::fprintf(stderr, "operator new is not ours here (valgrind?): the allocation rows count nothing\n");
    bench::registerElementBenchmarks();
    bench::registerCallBenchmarks();
    bench::TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    bench::loaded.reset();
    if (reporter.failures() > 0) {
        std::fprintf(stderr, "%d benchmark(s) failed or caught the plug-in allocating\n", reporter.failures());
        return 1;
    }
    return 0;
}
