// The plug-in allocates nothing on the heap during a passing call: every
// allocation made while a call runs is charged to the code that asked for
// it, and none may be the plug-in's. The host's own (its call bookkeeping,
// the notice it records) are allowed.
#include <cstdint>
#include <string>
#include <vector>

#include "alloc_probe.h"
#include "host/hx_messages.h"
#include "support/plugin_call.h"

namespace {

using argvet_test::vet;
using standin::Array;
using standin::ArrayPtr;
using standin::Dims;

class AllocationTest : public argvet_test::PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        argvet_test::plugin();  // loads it
        ASSERT_TRUE(allocprobe::identifyPlugin(ARGVET_PLUGIN_PATH));
        if (!allocprobe::isCounting()) GTEST_SKIP() << "operator new is not ours here (valgrind?): nothing to count";
    }

    // The call's outcome and what was allocated while it ran.
    static allocprobe::Counts counted(const argvet_test::Call& call, standin::Outcome* outcome) {
        const auto inputs = call.inputs();
        allocprobe::begin();
        *outcome = argvet_test::plugin().call(inputs);
        return allocprobe::end();
    }
};

std::uint64_t* volatile escaped;  // keeps the allocation below from being elided

TEST_F(AllocationTest, ProbeTellsWhoseCodeAllocated) {
    allocprobe::begin();
    escaped = new std::uint64_t(7);
    const allocprobe::Counts mine = allocprobe::end();
    delete escaped;
    EXPECT_EQ(mine.other, 1);
    EXPECT_EQ(mine.plugin + mine.host, 0);

    // With the notice on, the host records a warning and so allocates.
    standin::Outcome o;
    const allocprobe::Counts call = counted(vet(standin::scalar(3), {"numeric"}, {}), &o);
    EXPECT_RETURNED(o);
    EXPECT_GT(call.host, 0);
}

TEST_F(AllocationTest, NoticeStringsFitShortStringStorage) {
    // Built from texts the compiler cannot see through, as a run-time copy.
    const char* volatile removedText = "ARGVET";
    const char* volatile successorText = "PARAMAUDIT";
    allocprobe::begin();
    {
        const std::string removed(removedText);
        const std::string successor(successorText);
        const tarvex::removing::function notice(removed, successor);
        EXPECT_EQ(notice.argument(0), "ARGVET");
        EXPECT_EQ(notice.argument(1), "PARAMAUDIT");
        for (const std::string* s : {&removed, &successor}) {
            const char* inside = reinterpret_cast<const char*>(s);
            EXPECT_TRUE(s->data() >= inside && s->data() < inside + sizeof *s) << *s << " is not stored in place";
        }
    }
    EXPECT_EQ(allocprobe::end().total(), 0);
}

ArrayPtr filled(hxClassID cls, std::size_t n, int value) {
    ArrayPtr a = cls == hxLOGICAL_CLASS ? Array::logical(Dims{1, n}) : Array::numeric(cls, Dims{1, n});
    unsigned char* bytes = static_cast<unsigned char*>(a->realData());
    const std::size_t size = a->elementSize();
    for (std::size_t i = 0; i < n; ++i) {
        switch (cls) {
            case hxDOUBLE_CLASS: a->real<double>()[i] = value; break;
            case hxSINGLE_CLASS: a->real<float>()[i] = static_cast<float>(value); break;
            default:
                // Small nonnegative values in little-endian integers of any width.
                for (std::size_t b = 0; b < size; ++b) bytes[i * size + b] = b == 0 ? static_cast<unsigned char>(value) : 0;
        }
    }
    return a;
}

TEST_F(AllocationTest, PassingCallsAllocateNothingOfTheirOwn) {
    struct Case {
        hxClassID cls;
        const char* className;
        std::vector<std::string> attributes;
        int value;
    };
    const std::vector<std::string> all = {"real", "scalar", "finite", "positive", "integer"};
    const Case cases[] = {
        {hxDOUBLE_CLASS, "numeric", all, 3},
        {hxDOUBLE_CLASS, "double", {"integer", "finite", "nonnan", "nonnegative", "positive", "nonzero", "odd"}, 3},
        {hxSINGLE_CLASS, "single", {"integer", "finite", "nonnan", "nonnegative", "positive", "nonzero", "even"}, 2},
        {hxINT8_CLASS, "int8", {"nonnegative", "positive", "nonzero", "odd"}, 3},
        {hxUINT8_CLASS, "uint8", {"positive", "nonzero", "even"}, 2},
        {hxINT16_CLASS, "int16", {"nonnegative", "positive", "nonzero", "odd"}, 5},
        {hxUINT16_CLASS, "uint16", {"positive", "nonzero", "even"}, 4},
        {hxINT32_CLASS, "int32", {"nonnegative", "positive", "nonzero", "odd"}, 7},
        {hxUINT32_CLASS, "uint32", {"positive", "nonzero", "even"}, 6},
        {hxINT64_CLASS, "int64", {"nonnegative", "positive", "nonzero", "odd"}, 9},
        {hxUINT64_CLASS, "uint64", {"positive", "nonzero", "even"}, 8},
        {hxLOGICAL_CLASS, "logical", {"integer", "positive", "nonzero", "odd"}, 1},
    };
    for (standin::WarningState notice : {standin::WarningState::Off, standin::WarningState::On}) {
        standin::setWarningState(standin::kRemovalNoticeId, notice);
        for (const Case& c : cases) {
            const std::size_t n = c.attributes == all ? 1 : 1000;
            standin::Outcome o;
            const allocprobe::Counts counts = counted(vet(filled(c.cls, n, c.value), {c.className}, c.attributes), &o);
            EXPECT_RETURNED(o) << c.className;
            EXPECT_EQ(counts.plugin, 0) << c.className << (notice == standin::WarningState::On ? ", notice on" : "");
        }
    }
}

}  // namespace
