// A library that uses the stand-in host as a program's own plug-in would:
// linked to it, and loaded with RTLD_LOCAL, so that the host library comes
// in local too. It opens argvet and makes one call.
#include <cstdio>
#include <string>

#include "standin/array.h"
#include "standin/host.h"

// 0 and the error's identifier when the call ran; 1 and why when the
// plug-in could not be opened.
extern "C" __attribute__((visibility("default"))) int hxhostProbeCall(const char* pluginPath, char* out,
                                                                      std::size_t capacity) {
    std::string error;
    auto plugin = standin::Plugin::open(pluginPath, &error);
    if (!plugin) {
        std::snprintf(out, capacity, "%s", error.c_str());
        return 1;
    }
    const auto a = standin::scalar(-1);
    const auto classes = standin::textCell({"double"});
    const auto attributes = standin::textCell({"positive"});
    const auto function = standin::text("myfilter");
    const auto variable = standin::text("H");
    const auto position = standin::scalar(2);
    const standin::Outcome outcome =
        plugin->call({a.get(), classes.get(), attributes.get(), function.get(), variable.get(), position.get()});
    std::snprintf(out, capacity, "%s", outcome.error.identifier.c_str());
    return 0;
}
