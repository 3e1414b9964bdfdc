// The entry point as the host calls it: notice first, the six argument
// errors in order, and what passes validation.
#include "support/plugin_call.h"

namespace {

using namespace argvet_test;
using standin::Array;

TEST(Smoke, WellFormedCallReturns) {
    standin::resetWarningStates();
    Call c = vet(standin::scalar(1), {"double"}, {});
    Outcome o = run(c);
    EXPECT_RETURNED(o);
    EXPECT_TRUE(warningsAfterNotice(o).empty());
}

}  // namespace
