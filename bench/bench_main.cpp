// The benchmark program: loads the plug-in as the host does, registers the
// element, call and allocation benchmarks, and prints one table at the end
// (the raw results go wherever --benchmark_out says).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "alloc_probe.h"
#include "bench_support.h"

namespace bench {
namespace {

// Owns the plug-in from its opening in main until the reset after the run; plugin() dereferences
// it, so no benchmark may run outside that span.
std::unique_ptr<standin::Plugin> loaded;
// Has to be set before the benchmarks are registered, since registerCallBenchmarks picks its
// iteration counts from it at that point.
bool smoke = false;
// Results keep pointers to these entries. A std::map never moves its nodes, so describing further
// rows leaves earlier pointers valid.
std::map<std::string, RowInfo> rows;
// Empty when the flag was not given: numpyFigures then returns an empty map, and Finalize writes
// no figures.
std::string peersFile, figuresFile;

}  // namespace

// Precondition: main has opened the plug-in, because a null pointer is not checked for here.
const standin::Plugin& plugin() { return *loaded; }
bool smokeRun() { return smoke; }

// The order is the calling convention: the array first, then classes, attributes and the three
// naming inputs. The pointers are borrowed, so both the Call and the array must outlive the
// vector.
std::vector<const standin::Array*> Call::inputs(const standin::Array& a) const {
    return {&a, classes.get(), attributes.get(), functionName.get(), variableName.get(), position.get()};
}

// Function name, variable name and position are the same in each call built here, so rows differ
// only by array, classes and attributes.
Call makeCall(const std::vector<std::string>& classes, const std::vector<std::string>& attributes) {
    Call c;
    c.classes = standin::textCell(classes);
    c.attributes = standin::textCell(attributes);
    c.functionName = standin::text("bench");
    c.variableName = standin::text("A");
    c.position = standin::scalar(1);
    return c;
}

// Describing a name a second time overwrites its facts in place. The name must equal the
// registered one, or ReportRuns will not find it.
void describeRow(const std::string& benchmarkName, const RowInfo& info) { rows[benchmarkName] = info; }

// Null for a name never described. The lookup uses find rather than [], so that asking does not
// create an empty entry.
const RowInfo* rowInfo(const std::string& benchmarkName) {
    auto it = rows.find(benchmarkName);
    return it != rows.end() ? &it->second : nullptr;
}

// Picks a unit only when the size is a whole multiple of it, so nothing is rounded. 800000000
// gives "800 MB", 32768 gives "32 KiB", and 1536, not a multiple of 1024, stays "1536 B". Decimal
// megabytes are tried first but only from 100000000 up: 104857600 passes that bound, is no
// multiple of 1000000, and so becomes "100 MiB".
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

// One benchmark's outcome as the tables use it; info points into the rows map and is never null,
// because ReportRuns drops names without a description.
struct Result {
    const RowInfo* info;
    bool failed;
    std::string error;
    double nanoseconds;  // per iteration
    benchmark::UserCounters counters;
};

// A counter the benchmark did not set reads as 0, which the callers treat as "no figure" or "no
// allocations".
double counter(const Result& r, const char* key) {
    auto it = r.counters.find(key);
    return it != r.counters.end() ? static_cast<double>(it->second) : 0.0;
}

std::string fixed(double v, int decimals) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
    return buffer;
}

// The unit is chosen before rounding: 1500 gives "1.50 us" and 2500000 gives "2.50 ms", while
// 999.6 is still below 1000 and prints as "1000 ns".
std::string timeText(double ns) {
    if (ns >= 1e6) return fixed(ns / 1e6, 2) + " ms";
    if (ns >= 1e3) return fixed(ns / 1e3, 2) + " us";
    return fixed(ns, 0) + " ns";
}

// The processor as /proc/cpuinfo names it, with its family and model (a
// virtual machine's name may say no more than the maker's line).
std::string processorName() {
    std::ifstream in("/proc/cpuinfo");
    std::string line, name, family, model;
    // Takes what follows the colon, without leading blanks, when the line starts with the key. A
    // field already filled is left alone, so the first match wins.
    auto value = [&](const char* key, std::string& into) {
        if (line.rfind(key, 0) != 0 || !into.empty()) return;
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos) into = line.substr(line.find_first_not_of(" \t", colon + 1));
    };
    // Stops at the first blank line, which ends the first processor's block; the blocks of the
    // other cores are not read.
    while (std::getline(in, line) && line.find_first_not_of(" \t") != std::string::npos) {
        value("model name", name);
        value("cpu family", family);
        if (line.rfind("model\t", 0) == 0 || line.rfind("model ", 0) == 0) value("model", model);
    }
    // Reached with an empty name when the file cannot be opened or has no "model name" line, as on
    // some architectures.
    if (name.empty()) return "unknown";
    return name + " (family " + family + ", model " + model + ")";
}

// Collects one result per benchmark (the median when repeated) and prints
// the tables once everything has run; progress goes to stderr meanwhile.
class TableReporter : public benchmark::BenchmarkReporter {
public:
    // Sends the library's machine summary to the error stream, to keep the output stream for the
    // tables. Returning true lets the run go on.
    bool ReportContext(const Context& context) override {
        PrintBasicContext(&GetErrorStream(), context);
        return true;
    }

    // The library calls this as groups of runs finish. It filters them to one result per described
    // benchmark, and the printing waits for Finalize.
    void ReportRuns(const std::vector<Run>& report) override {
        for (const Run& run : report) {
            // Without repetitions the single iteration run is the result; with them the separate
            // runs are passed over and the median aggregate stands for them.
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            // A failed run gets through whatever its type, so that an error in one repetition is
            // not lost.
            if (!single && !median && !run.error_occurred) continue;
            // This is the name without the suffixes the library appends for options such as fixed
            // iterations or real time, so it matches the key given to describeRow.
            const std::string name = run.run_name.function_name;
            const RowInfo* info = rowInfo(name);
            if (info == nullptr) continue;
            // The adjusted time is per iteration in the run's own unit. Dividing by units per
            // second and multiplying by 1e9 gives nanoseconds: 2.5 in microseconds is 2.5 * 1e9 /
            // 1e6 = 2500.
            Result r{info, run.error_occurred, run.error_message,
                     run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit),
                     run.counters};
            // An allocation charged to the plug-in fails the program just as an error does, though
            // its row is still printed with figures.
            if (r.failed || counter(r, "plugin_allocs") > 0) ++failures_;
            GetErrorStream() << name << (r.failed ? "  ERROR " + r.error : "  " + timeText(r.nanoseconds)) << "\n";
            // Checked before the result is stored, so a name enters the order once even when
            // several runs report it; a later run replaces the earlier result. The tables follow
            // this order, not the map's alphabetical one.
            if (results_.count(name) == 0) order_.push_back(name);
            results_[name] = std::move(r);
        }
    }

    // Called by the library after the last benchmark, when the results are complete; that matters
    // because scan rows draw on reference, peer and loop rows which may have run after them.
    void Finalize() override {
        std::ostream& out = GetOutputStream();
        out << "Processor: " << processorName() << "\n";
        printScans(out);
        printEarlyExits(out);
        printCalls(out);
        printAllocations(out);
        if (!figuresFile.empty()) writeFigures();
    }

    // Runs that could not be measured, or that caught the plug-in allocating.
    int failures() const { return failures_; }

    // Counts benchmarks of the kind that reported a result, failed ones included; main checks
    // failures separately. The comparison adds 0 or 1.
    int ran(RowKind kind) const {
        int count = 0;
        for (const auto& entry : results_) count += entry.second.info->kind == kind;
        return count;
    }

private:
    int failures_ = 0;
    std::vector<std::string> order_;
    std::map<std::string, Result> results_;

    // Decimal gigabytes, 1e9 bytes, not GiB.
    static double gbPerSecond(const Result& r) { return counter(r, "bytes_per_second") / 1e9; }

    using Key = std::tuple<std::string, std::string, std::size_t>;  // check, class, bytes

    // One full-scan row of the table and of the figures.
    struct ScanRow {
        // The first four fields identify the row. The figures start at 0, which stands for "not
        // measured" and is printed as "-".
        std::string check, className;
        std::size_t bytes;
        std::string member;  // the loop member the call ran
        double gb = 0, ratio = 0, loopRatio = 0;
        std::map<std::string, double> memberLoopRatio;  // the loop alone over the read, by member
        double eigen = 0, eigenRatio = 0, numpy = 0, numpyRatio = 0;  // a peer's GB/s, and over its reads
        // Our ratio to the read over the best peer's, each against reads of
        // the same block made moments apart.
        double overPeer() const {
            // With a ratio of 0.90 against 0.60 for Eigen and 0.75 for numpy, the better peer is
            // 0.75 and the result 1.20. A peer that was not measured is 0 and loses the max; with
            // neither there is no figure.
            const double peer = std::max(eigenRatio, numpyRatio);
            return peer > 0 ? ratio / peer : 0;
        }
    };

    // numpy's figures, measured by bench/numpy_peer before this run: one
    // "check class bytes GB/s read-GB/s" line each.
    static std::map<Key, std::pair<double, double>> numpyFigures() {
        // Stays empty when no file was named or it cannot be opened, and the numpy column then
        // shows "-".
        std::map<Key, std::pair<double, double>> m;
        if (peersFile.empty()) return m;
        std::ifstream in(peersFile);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string check, cls;
            std::size_t bytes = 0;
            double gb = 0, read = 0;
            // A line that does not parse in full is skipped. "finite double 32768 20 25" stores
            // the pair {20, 25}, which scanRows turns into a ratio of 0.80.
            if (fields >> check >> cls >> bytes >> gb >> read) m[Key{check, cls, bytes}] = {gb, read};
        }
        return m;
    }

    // Works in two passes over the results: the first gathers reads, peers and loops by key, the
    // second builds one row per successful full scan and joins them to it. Two passes are needed
    // because the order of registration need not put a scan after its companions.
    std::vector<ScanRow> scanRows() const {
        // A read depends on the block alone, not on a check, so this key has no check name.
        std::map<std::pair<std::string, std::size_t>, double> reference;  // (class, bytes) -> best GB/s
        std::map<Key, double> eigen, eigenRatio;
        std::map<Key, std::map<std::string, double>> loopRatio;
        for (const auto& name : order_) {
            const Result& r = results_.at(name);
            if (r.failed) continue;
            const auto k = std::make_pair(r.info->className, r.info->bytes);
            // A missing entry starts at 0, so the max also works for the first form met; later
            // forms replace it only when faster.
            if (r.info->kind == RowKind::Reference) reference[k] = std::max(reference[k], gbPerSecond(r));
            const Key key{r.info->check, r.info->className, r.info->bytes};
            if (r.info->kind == RowKind::Peer) {
                // Both the speed and its ratio are kept: the ratio divides by reads reported by
                // the same benchmark, not by the separate reference rows.
                eigen[key] = gbPerSecond(r);
                eigenRatio[key] = gbPerSecond(r) / (counter(r, "reference_bytes_per_second") / 1e9);
            }
            // Kept per member, as one check and block may be timed through several loop members.
            if (r.info->kind == RowKind::LoopOnly)
                loopRatio[key][r.info->member] = gbPerSecond(r) / (counter(r, "reference_bytes_per_second") / 1e9);
        }
        const std::map<Key, std::pair<double, double>> numpy = numpyFigures();
        // Looks up without inserting, and turns a missing key into the 0 that means "no figure".
        auto at = [](const std::map<Key, double>& m, const Key& k) {
            auto it = m.find(k);
            return it != m.end() ? it->second : 0.0;
        };
        std::vector<ScanRow> out;
        for (const auto& name : order_) {
            const Result& r = results_.at(name);
            if (r.info->kind != RowKind::FullScan || r.failed) continue;
            // The fields not listed, Eigen's and numpy's, take their default of 0.
            ScanRow row{r.info->check, r.info->className, r.info->bytes, r.info->member, 0, 0, 0, {}};
            row.gb = gbPerSecond(r);
            // Against the streaming reads interleaved with its own calls,
            // or else the best read row of the same block.
            double ref = counter(r, "reference_bytes_per_second") / 1e9;
            // A block without a reference row yields 0 here, so the ratio below becomes 0 and not
            // a division by zero.
            if (ref <= 0) ref = reference[{row.className, row.bytes}];
            row.ratio = ref > 0 ? row.gb / ref : 0;
            const Key key{row.check, row.className, row.bytes};
            auto loops = loopRatio.find(key);
            if (loops != loopRatio.end()) {
                // The row keeps each member's ratio for the figures file, while loopRatio is just
                // that of the member the call ran, or 0 when that one was not timed alone.
                row.memberLoopRatio = loops->second;
                auto chosen = loops->second.find(row.member);
                row.loopRatio = chosen != loops->second.end() ? chosen->second : 0;
            }
            row.eigen = at(eigen, key);
            row.eigenRatio = at(eigenRatio, key);
            auto n = numpy.find(key);
            if (n != numpy.end()) {
                row.numpy = n->second.first;
                // The file may give a read speed of 0; the ratio is then left at 0.
                row.numpyRatio = n->second.second > 0 ? n->second.first / n->second.second : 0;
            }
            out.push_back(row);
        }
        return out;
    }

    void printScans(std::ostream& out) const {
        // The heading is held back until a first row exists, so a filter that leaves out the reads
        // prints no empty table.
        bool any = false;
        for (const auto& name : order_) {
            const Result& r = results_.at(name);
            if (r.info->kind != RowKind::Reference) continue;
            if (!any)
                out << "\nStreaming read of each block, by form (the fastest is every ratio's reference)\n\n"
                       "| form | class | size | GB/s |\n|---|---|---|---:|\n";
            any = true;
            // A failed read keeps its row, with the error in the place of the speed.
            out << "| " << r.info->check << " | " << r.info->className << " | " << sizeText(r.info->bytes) << " | "
                << (r.failed ? "error: " + r.error : fixed(gbPerSecond(r), 2)) << " |\n";
        }
        const std::vector<ScanRow> scans = scanRows();
        if (!scans.empty()) {
            out << "\nFull scan: passing arrays, every element read. read = GB/s over the fastest streaming read "
                   "of the same block, interleaved with the calls; loop = the loop alone, likewise; Eigen and "
                   "numpy: GB/s, and in brackets over reads of the same block timed beside them; peer = read "
                   "over the better of the two bracketed figures; member = the loop member the call ran\n\n"
                << "| check | class | size | member | GB/s | read | loop | Eigen | numpy | peer |\n"
                   "|---|---|---|---|---:|---:|---:|---:|---:|---:|\n";
            // Both helpers turn the 0 of "not measured" into "-". A peer at 12.34 GB/s and 0.85 of
            // its reads prints as "12.34 (0.85)".
            auto figure = [](double v) { return v > 0 ? fixed(v, 2) : std::string("-"); };
            auto peer = [&](double gb, double ratio) {
                return gb > 0 ? fixed(gb, 2) + " (" + fixed(ratio, 2) + ")" : std::string("-");
            };
            for (const ScanRow& row : scans)
                out << "| " << row.check << " | " << row.className << " | " << sizeText(row.bytes) << " | "
                    << row.member << " | " << fixed(row.gb, 2) << " | " << figure(row.ratio) << " | " << figure(row.loopRatio) << " | "
                    << peer(row.eigen, row.eigenRatio) << " | " << peer(row.numpy, row.numpyRatio) << " | "
                    << figure(row.overPeer()) << " |\n";
        }
        printMemberLoops(out);
        // scanRows drops failed results, so their errors are listed here, below the tables they
        // are absent from.
        for (const auto& name : order_) {
            const Result& r = results_.at(name);
            if (r.failed && (r.info->kind == RowKind::FullScan || r.info->kind == RowKind::LoopOnly ||
                             r.info->kind == RowKind::Peer))
                out << "error in " << name << ": " << r.error << "\n";
        }
    }

    // The loop alone in each member the processor runs, over the read: the
    // figures that decide which member a check takes at each size.
    void printMemberLoops(std::ostream& out) const {
        std::map<std::string, std::string> chosen;  // "check class bytes" -> the member the call ran
        // Scan and loop rows are matched by this text; the member is left out of it, since that is
        // what the table compares.
        auto keyOf = [](const RowInfo& i) { return i.check + " " + i.className + " " + std::to_string(i.bytes); };
        for (const auto& name : order_) {
            const Result& r = results_.at(name);
            if (r.info->kind == RowKind::FullScan) chosen[keyOf(*r.info)] = r.info->member;
        }
        // keys holds the order in which rows were first met, which byKey, being sorted, would
        // lose; members becomes the columns.
        std::vector<std::string> members, keys;
        std::map<std::string, std::pair<const RowInfo*, std::map<std::string, double>>> byKey;
        for (const auto& name : order_) {
            const Result& r = results_.at(name);
            const double read = counter(r, "reference_bytes_per_second") / 1e9;
            // Without a read speed there is nothing to divide by, so such a loop is left out.
            if (r.info->kind != RowKind::LoopOnly || r.failed || read <= 0) continue;
            if (std::find(members.begin(), members.end(), r.info->member) == members.end())
                members.push_back(r.info->member);
            const std::string key = keyOf(*r.info);
            if (byKey.count(key) == 0) keys.push_back(key);
            byKey[key].first = r.info;
            // A loop at 24 GB/s beside reads at 30 is stored as 0.80.
            byKey[key].second[r.info->member] = gbPerSecond(r) / read;
        }
        // With fewer than two members there is no choice to compare.
        if (members.size() < 2) return;
        std::sort(members.begin(), members.end());
        out << "\nThe loop alone in each member, over the fastest read of the same block; chosen = the member "
               "the call ran\n\n| check | class | size";
        for (const auto& m : members) out << " | " << m;
        out << " | chosen |\n|---|---|---";
        // One right-aligned column per member; the count must match the headings written above, or
        // the Markdown table breaks.
        for (std::size_t k = 0; k < members.size(); ++k) out << "|---:";
        out << "|---|\n";
        for (const auto& key : keys) {
            const auto& entry = byKey.at(key);
            out << "| " << entry.first->check << " | " << entry.first->className << " | " << sizeText(entry.first->bytes);
            for (const auto& m : members) {
                // A member not timed for this block still needs its cell, or later figures would
                // slip into the wrong column.
                auto it = entry.second.find(m);
                out << " | " << (it != entry.second.end() ? fixed(it->second, 2) : std::string("-"));
            }
            // Shows "-" when the matching full scan did not run, for instance because a filter
            // left it out.
            auto c = chosen.find(key);
            out << " | " << (c != chosen.end() ? c->second : std::string("-")) << " |\n";
        }
    }

    // Puts a backslash before quotes and backslashes, which would otherwise end or alter the JSON
    // string: a"b becomes "a\"b".
    static std::string quoted(const std::string& text) {
        std::string q = "\"";
        for (char c : text) {
            if (c == '"' || c == '\\') q += '\\';
            q += c;
        }
        return q + "\"";
    }

    // The figures bench/plot draws, as one JSON object.
    void writeFigures() const {
        std::ofstream f(figuresFile);
        f << "{\n  \"processor\": " << quoted(processorName()) << ",\n  \"scans\": [";
        // The separator is written before each record and gains its comma after the first, so
        // JSON's forbidden trailing comma never appears. The inner lists do the same.
        const char* sep = "\n";
        for (const ScanRow& row : scanRows()) {
            f << sep << "    {\"check\": " << quoted(row.check) << ", \"class\": " << quoted(row.className)
              << ", \"bytes\": " << row.bytes << ", \"member\": " << quoted(row.member) << ", \"gbps\": " << row.gb << ", \"ratio\": " << row.ratio
              << ", \"loop_ratio\": " << row.loopRatio << ", \"eigen_gbps\": " << row.eigen
              << ", \"eigen_ratio\": " << row.eigenRatio << ", \"numpy_gbps\": " << row.numpy
              << ", \"numpy_ratio\": " << row.numpyRatio << ", \"over_peer\": " << row.overPeer()
              << ", \"member_loop_ratios\": {";
            const char* between = "";
            for (const auto& m : row.memberLoopRatio) {
                f << between << quoted(m.first) << ": " << m.second;
                between = ", ";
            }
            f << "}}";
            sep = ",\n";
        }
        // Every measured row of one kind, as one record each.
        auto records = [&](const char* key, RowKind kind, auto write) {
            // Closes the array left open by whatever was written before, then opens its own. The
            // scans loop must therefore leave its array open, and the last one is closed after the
            // final call.
            f << "\n  ],\n  \"" << key << "\": [";
            const char* between = "\n";
            for (const auto& name : order_) {
                const Result& r = results_.at(name);
                if (r.info->kind != kind || r.failed) continue;
                f << between << "    {";
                write(r);
                f << "}";
                between = ",\n";
            }
        };
        records("early_exit", RowKind::EarlyExit, [&](const Result& r) {
            f << "\"check\": " << quoted(r.info->check) << ", \"class\": " << quoted(r.info->className)
              << ", \"n\": " << r.info->n << ", \"ns\": " << r.nanoseconds;
        });
        records("calls", RowKind::PerCall, [&](const Result& r) {
            f << "\"call\": " << quoted(r.info->check) << ", \"ns\": " << r.nanoseconds;
        });
        f << "\n  ]\n}\n";
        // A stream that fails to open or write stays failed, so one test here covers the writes
        // above. The message does not change the exit status.
        if (!f) std::cerr << "cannot write the figures to " << figuresFile << "\n";
    }

    void printEarlyExits(std::ostream& out) const {
        // (check, class) -> results by n, in the order first met.
        std::vector<std::pair<std::string, std::string>> keys;
        // The inner map is sorted by n, so its first entry is the smallest size and its last the
        // largest. The pointers lead into results_, which does not change while printing.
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
               "time per call; the members that ran at n = 1000 and at large n\n\n"
               "| check | class | members | n = 1000 | large n | time at large n | large / 1000 |\n"
               "|---|---|---|---:|---:|---:|---:|\n";
        for (const auto& key : keys) {
            const auto& m = byKey.at(key);
            // If just one size ran, both pointers name the same result and the last column reads
            // 1.00.
            const Result* small = m.begin()->second;
            const Result* large = m.rbegin()->second;
            out << "| " << key.first << " | " << key.second << " | " << small->info->member << " / "
                << large->info->member << " | ";
            // One failure spoils the comparison, so the row carries the error and empty cells, the
            // small size's error taking precedence.
            if (small->failed || large->failed) {
                out << "error: " << (small->failed ? small->error : large->error) << " | | | |\n";
                continue;
            }
            // The last column shows whether time grows with the array: 250 ns at the small size
            // and 260 ns at the large one give 1.04, nearly no growth.
            out << timeText(small->nanoseconds) << " | " << m.rbegin()->first << " | "
                << timeText(large->nanoseconds) << " | " << fixed(large->nanoseconds / small->nanoseconds, 2)
                << " |\n";
        }
    }

    void printCalls(std::ostream& out) const {
        // As in the other tables, the heading waits for the first row of this kind.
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
            // These are averages per call, rounded to one decimal. One plug-in allocation in 100
            // calls is 0.01 and prints as 0.0, yet ReportRuns has already counted it as a failure.
            out << fixed(counter(r, "plugin_allocs"), 1) << " | " << fixed(counter(r, "host_allocs"), 1) << " | "
                << fixed(counter(r, "other_allocs"), 1) << " |\n";
        }
    }
};

}  // namespace
}  // namespace bench

// The steps depend on their order: flags first, then the plug-in, which identifyPlugin needs
// loaded, then registration, the run and the unloading. Any failure on the way returns 1.
int main(int argc, char** argv) {
    // Our own flag, taken out before the library sees the rest.
    int kept = 1;
    // Arguments that are not ours are moved down over those taken out: with "--smoke
    // --benchmark_filter=x", the filter lands in argv[1] and kept ends at 2.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--smoke") bench::smoke = true;
        else if (arg.rfind("--peers=", 0) == 0) bench::peersFile = arg.substr(8);
        else if (arg.rfind("--figures=", 0) == 0) bench::figuresFile = arg.substr(10);
        else argv[kept++] = argv[i];
    }
    argc = kept;
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the flags it knows, so anything left is a mistyped option and stops
    // the program before a long run.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::string error;
    bench::loaded = standin::Plugin::open(ARGVET_PLUGIN_PATH, &error);
    if (!bench::loaded) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // Must follow the opening, since it only looks up a module already loaded, and precede any
    // counting, since charge() compares against the bases found here.
    if (!allocprobe::identifyPlugin(ARGVET_PLUGIN_PATH)) {
        std::fprintf(stderr, "cannot find the loaded plug-in's module for the allocation count\n");
        return 1;
    }
    // Only a warning, so that the program can still run under such a tool; the allocation rows
    // then cannot show a plug-in allocation.
    if (!allocprobe::isCounting())
        std::fprintf(stderr, "operator new is not ours here (valgrind?): the allocation rows count nothing\n");
    bench::registerElementBenchmarks();
    bench::registerCallBenchmarks();
    bench::TableReporter reporter;
    // The library returns how many benchmarks matched the filter; the tables are already printed
    // when it does.
    const std::size_t ran = benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Released here, once no benchmark can call it any more, and not left to the destruction of
    // globals at exit.
    bench::loaded.reset();
    if (ran == 0) {
        std::fprintf(stderr, "no benchmark matches the filter\n");
        return 1;
    }
    // The smoke run is there to run the element scans through the plug-in.
    if (bench::smoke && reporter.ran(bench::RowKind::FullScan) == 0) {
        std::fprintf(stderr, "the smoke run ran no element scan: the filter leaves them all out\n");
        return 1;
    }
    // Tested last, so the tables are complete even when the exit status reports a failure.
    if (reporter.failures() > 0) {
        std::fprintf(stderr, "%d benchmark(s) failed or caught the plug-in allocating\n", reporter.failures());
        return 1;
    }
    return 0;
}
