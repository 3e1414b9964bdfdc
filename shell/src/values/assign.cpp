// Assignment into parts of a value.
#include "values/assign.h"

namespace hxshell {

void assignParen(ArrayPtr&, const std::vector<Value>&, const std::vector<Pos>&, const Value&, Pos pos, Budget&) {
    refuse(pos, "assignment into parts of a variable is not supported yet");
}

void deleteParen(ArrayPtr&, const std::vector<Value>&, const std::vector<Pos>&, Pos pos, Budget&) {
    refuse(pos, "deleting parts of a variable is not supported yet");
}

void assignBrace(ArrayPtr&, const std::vector<Value>&, const std::vector<Pos>&, Value, Pos pos, Budget&) {
    refuse(pos, "assignment into cell entries is not supported yet");
}

}  // namespace hxshell
