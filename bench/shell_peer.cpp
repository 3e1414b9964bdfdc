// The plug-in's own speed on one array, for bench/shell_loop to set the
// same call through hxhost against: argvet(x, {'double'}, {ATTRIBUTE}, 'f',
// 'x', 1) on a 1-by-N double x of ones, called from C++ through the
// stand-in host with the removal notice off and the inputs not
// fingerprinted, as hxhost calls it for a large input. Prints the least
// seconds per call of ROUNDS rounds of CALLS calls.
//   argvet_shell_peer PLUGIN N ATTRIBUTE CALLS ROUNDS
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "standin/array.h"
#include "standin/host.h"

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s PLUGIN N ATTRIBUTE CALLS ROUNDS\n", argv[0]);
        return 2;
    }
    std::string why;
    const auto plugin = standin::Plugin::open(argv[1], &why);
    if (!plugin) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 2;
    }
    const std::size_t n = std::strtoull(argv[2], nullptr, 10);
    const long calls = std::strtol(argv[4], nullptr, 10);
    const long rounds = std::strtol(argv[5], nullptr, 10);
    standin::ArrayPtr x = standin::Array::numeric(hxDOUBLE_CLASS, {1, n});
    for (std::size_t i = 0; i < n; ++i) x->real<double>()[i] = 1;
    const standin::ArrayPtr classes = standin::textCell({"double"});
    const standin::ArrayPtr attributes = standin::textCell({argv[3]});
    const standin::ArrayPtr function = standin::text("f");
    const standin::ArrayPtr name = standin::text("x");
    const standin::ArrayPtr position = standin::scalar(1);
    const std::vector<const standin::Array*> inputs{x.get(), classes.get(), attributes.get(), function.get(),
                                                    name.get(), position.get()};
    standin::setWarningState(standin::kRemovalNoticeId, standin::WarningState::Off);
    standin::CallOptions options;
    options.verifyInputs = false;
    double best = 1e300;
    for (long r = 0; r < rounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        for (long k = 0; k < calls; ++k)
            if (plugin->call(inputs, options).status != standin::Outcome::Status::Returned) return 1;
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count() / static_cast<double>(calls));
    }
    std::printf("%.9g\n", best);
    return 0;
}
