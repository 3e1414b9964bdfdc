// Placeholder until the attribute stage lands: nothing is checked.
#include "attributes/attributes.h"

void checkAttributes(const hxArray*, const hxArray*, const hxArray*, const hxArray*,
                     const hxArray*) {}
