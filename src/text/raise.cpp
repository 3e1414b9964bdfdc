// Every text reaches the host as the argument of "%s", so a "%" that a
// caller typed into a name shows as typed.
#include "text/raise.h"

#include "host/hx_messages.h"

void raiseError(const char* identifier, const char* text) {
    hxErrMsgIdAndTxt(identifier, "%s", text);
}

void issueWarning(const char* identifier, const char* text) {
    hxWarningMsgIdAndTxt(identifier, "%s", text);
}
