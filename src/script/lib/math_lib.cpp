// PLACEHOLDER: replaced by its owner this session.
#include "std_libs.h"

namespace sq {

bool registerMathLibrary(VM&, Table*) { return true; }

}  // namespace sq
