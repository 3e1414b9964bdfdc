// Placeholder until the class stage lands: every class is allowed.
#include "classes/classes.h"

bool classMatches(const hxArray*, const hxArray*) { return true; }
