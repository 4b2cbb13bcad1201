// PLACEHOLDER: replaced by its owner this session.
#include "std_libs.h"

namespace sq {

bool registerIoLibrary(VM&, Table*, FileProvider*) { return true; }

}  // namespace sq
