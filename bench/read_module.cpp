// The streaming read as a module bench/numpy_peer loads with ctypes, so
// that numpy's timings are set against reads of the same block made
// moments apart, as the plug-in's are.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "reference.h"

// The best time, in seconds, of rounds reads of the block in each form
// this processor runs.
extern "C" __attribute__((visibility("default"))) double argvetBenchReadSeconds(const void* block,
                                                                                 std::size_t bytes, int rounds) {
    using Clock = std::chrono::steady_clock;
    double best = 1e30;
    volatile std::uint64_t sink = 0;
    for (const bench::NamedReadForm& form : bench::kReadForms)
        for (int r = 0; r < rounds && bench::runs(form); ++r) {
            const auto t0 = Clock::now();
            sink = sink | form.read(block, bytes);
            best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
        }
    return best;
}
