// Raising errors and warnings with texts that are never read as formats.
#pragma once

// Raises identifier with text shown exactly as given. Never returns.
[[noreturn]] void raiseError(const char* identifier, const char* text);
// Issues identifier with text shown exactly as given.
void issueWarning(const char* identifier, const char* text);
