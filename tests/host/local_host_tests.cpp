// The stand-in host loaded with RTLD_LOCAL, as Python's ctypes loads a
// library: its loader must still hand a plug-in the host's functions. This
// program links no host library; it only opens them.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using ProbeCall = int(const char*, char*, std::size_t);

TEST(LocalHost, PluginFindsTheHostFunctions) {
    // Loaded local first, so the probe's dependency on it is that copy.
    void* host = dlopen(HXHOST_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(host, nullptr) << dlerror();
    void* probe = dlopen(LOCAL_HOST_PROBE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(probe, nullptr) << dlerror();
    void* symbol = dlsym(probe, "hxhostProbeCall");
    ASSERT_NE(symbol, nullptr) << dlerror();
    ProbeCall* call = nullptr;
    std::memcpy(&call, &symbol, sizeof call);

    char out[512] = {};
    EXPECT_EQ(call(ARGVET_LIBRARY, out, sizeof out), 0) << out;
    EXPECT_STREQ(out, "tarvex:myfilter:expectedPositive");
    // A second plug-in open finds the library global already.
    EXPECT_EQ(call(ARGVET_LIBRARY, out, sizeof out), 0) << out;
    EXPECT_STREQ(out, "tarvex:myfilter:expectedPositive");
}

}  // namespace
