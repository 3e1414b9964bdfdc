// argvet's entry point: the removal notice, the form of the inputs, then the
// class stage and the attribute stage. Every failure is a host error, which
// does not return, so a call that returns has passed everything.
#include <string>

#include "attributes/attributes.h"
#include "classes/classes.h"
#include "entry/validate.h"
#include "host/hx_entry.h"
#include "host/hx_messages.h"

namespace {

// Scoped so the notice object and its strings are released also when the
// host unwinds out of the warning (a user may have made it an error).
void issueRemovalNotice() {
    const std::string successor("PARAMAUDIT", 10);
    const std::string removed("ARGVET", 6);
    const tarvex::removing::function notice(removed, successor);
    hxWarningMsgId(notice);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void hxeFunction(int /*nlhs*/, hxArray* /*plhs*/[],
                                                                   int nrhs, const hxArray* prhs[]) {
    issueRemovalNotice();
    validateArguments(nrhs, prhs);

    const hxArray* a = prhs[0];
    const hxArray* classes = prhs[1];
    const hxArray* attributes = prhs[2];
    const hxArray* functionName = prhs[3];
    const hxArray* variableName = prhs[4];
    const hxArray* argumentPosition = prhs[5];

    if (!classMatches(a, classes))
        reportClassMismatch(a, classes, functionName, variableName, argumentPosition);
    checkAttributes(a, attributes, functionName, variableName, argumentPosition);
}
