// Calling the loaded argvet plug-in from tests, as the host calls it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "standin/array.h"
#include "standin/host.h"

namespace argvet_test {

using standin::ArrayPtr;
using standin::Outcome;

// The plug-in under test, loaded once from the build tree.
const standin::Plugin& plugin();

// Calls the plug-in with these inputs. Also checks what every call must
// keep: no output slot set, no input changed.
Outcome callPlugin(const std::vector<const standin::Array*>& inputs, int outputCount = 0);

// The six inputs of one argvet call.
struct Call {
    ArrayPtr a, classes, attributes, functionName, variableName, position;
    std::vector<const standin::Array*> inputs() const;
};

// A call with CLASSES and ATTRIBUTES given as texts; position null means an
// empty ARGUMENT_POSITION.
Call vet(ArrayPtr a, const std::vector<std::string>& classes, const std::vector<std::string>& attributes,
         const std::string& functionName = "myfilter", const std::string& variableName = "H",
         ArrayPtr position = standin::scalar(2));

Outcome run(const Call& call);

// The outcome as a short text for failure messages.
std::string describe(const Outcome& outcome);

// The warnings other than the removal notice, which must come first.
std::vector<standin::Message> warningsAfterNotice(const Outcome& outcome);

// Resets the host's warning states and copy mode around each test.
class PluginTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace argvet_test

// Assertions on an outcome.
#define EXPECT_RETURNED(outcome) \
    EXPECT_EQ((outcome).status, standin::Outcome::Status::Returned) << argvet_test::describe(outcome)
#define EXPECT_RAISED(outcome, id) \
    do { \
        const auto& o_ = (outcome); \
        EXPECT_EQ(o_.status, standin::Outcome::Status::Error) << argvet_test::describe(o_); \
        EXPECT_EQ(o_.error.identifier, (id)) << argvet_test::describe(o_); \
    } while (0)
#define EXPECT_RAISED_WITH(outcome, id, text) \
    do { \
        const auto& o2_ = (outcome); \
        EXPECT_RAISED(o2_, id); \
        EXPECT_EQ(o2_.error.message, (text)); \
    } while (0)
