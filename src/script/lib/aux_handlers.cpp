// PLACEHOLDER: replaced by its owner this session.
#include "std_libs.h"

namespace sq {

bool installAuxHandlers(VM&) { return true; }

}  // namespace sq
