// Placeholder until the class stage lands.
#include "classes/classes.h"

#include "text/raise.h"

void reportClassMismatch(const hxArray*, const hxArray*, const hxArray*, const hxArray*,
                         const hxArray*) {
    raiseError("tarvex:argvet:invalidType", "class stage not built");
}
