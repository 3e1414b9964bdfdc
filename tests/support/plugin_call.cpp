/*
 * Loads the plug-in once and runs test calls through it. vet() builds the six arguments, run()
 * hands them to callPlugin() as raw pointers, and the Outcome that comes back feeds describe() and
 * warningsAfterNotice(). The string copy mode and warning states belong to the host and are shared
 * by all tests, so the fixture resets them before and after each one.
 */
#include "support/plugin_call.h"

#include <cstdlib>
#include <memory>
#include <utility>

namespace argvet_test {

// The static local is filled on the first call and reused afterwards. A failed load aborts the
// whole run, since there is no plug-in to return a reference to.
const standin::Plugin& plugin() {
    static std::unique_ptr<standin::Plugin> loaded = [] {
        std::string error;
        auto p = standin::Plugin::open(ARGVET_PLUGIN_PATH, &error);
        if (!p) {
            ADD_FAILURE() << error;
            std::abort();
        }
        return p;
    }();
    return *loaded;
}

namespace {

// ARGVET_TEST_COPY_MODE=poison runs every call with the host's copy leaving
// the buffer poisoned for arrays that are not text.
bool poisonRequested() {
    const char* mode = std::getenv("ARGVET_TEST_COPY_MODE");
    return mode != nullptr && std::string(mode) == "poison";
}

}  // namespace

Outcome callPlugin(const std::vector<const standin::Array*>& inputs, int outputCount) {
    // Set again on each call, so poison mode also holds for callers outside the fixture and
    // overrides a mode the test chose.
    if (poisonRequested()) standin::setStringCopyMode(standin::StringCopyMode::Poison);
    standin::CallOptions options;
    options.outputCount = outputCount;
    Outcome o = plugin().call(inputs, options);
    // These checks don't stop the test, so the caller still gets the outcome to examine.
    EXPECT_FALSE(o.outputsSet) << "the plug-in set an output slot";
    EXPECT_FALSE(o.inputsChanged) << "the plug-in changed an input";
    return o;
}

// The order is the plug-in's argument order. The pointers come from the members, so the Call must
// outlive their use.
std::vector<const standin::Array*> Call::inputs() const {
    return {a.get(), classes.get(), attributes.get(), functionName.get(), variableName.get(), position.get()};
}

Call vet(ArrayPtr a, const std::vector<std::string>& classes, const std::vector<std::string>& attributes,
         const std::string& functionName, const std::string& variableName, ArrayPtr position) {
    Call c;
    c.a = std::move(a);
    c.classes = standin::textCell(classes);
    c.attributes = standin::textCell(attributes);
    c.functionName = standin::text(functionName);
    c.variableName = standin::text(variableName);
    c.position = position ? std::move(position) : standin::empty();
    return c;
}

Outcome run(const Call& call) { return callPlugin(call.inputs()); }

std::string describe(const Outcome& o) {
    std::string s = o.status == Outcome::Status::Returned ? "returned" : "error " + o.error.identifier + ": " + o.error.message;
    for (const auto& w : o.warnings) s += "\n  warning " + w.identifier + ": " + w.message;
    return s;
}

std::vector<standin::Message> warningsAfterNotice(const Outcome& o) {
    // The emptiness test must come first, as front() and begin() + 1 need an element. On a
    // mismatch the full list is returned, with nothing dropped.
    if (o.warnings.empty() || o.warnings.front().identifier != standin::kRemovalNoticeId) {
        ADD_FAILURE() << "the removal notice is not the first warning\n" << describe(o);
        return o.warnings;
    }
    return std::vector<standin::Message>(o.warnings.begin() + 1, o.warnings.end());
}

void PluginTest::SetUp() {
    standin::resetWarningStates();
    standin::setStringCopyMode(poisonRequested() ? standin::StringCopyMode::Poison
                                                 : standin::StringCopyMode::Standard);
}

// Repeats the reset so that a changed mode or warning state does not leak into a later test that
// lacks this fixture.
void PluginTest::TearDown() { SetUp(); }

}  // namespace argvet_test
