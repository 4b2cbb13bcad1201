// PLACEHOLDER: replaced by its owner this session.
#include "default_delegates.h"

namespace sq {

DefaultMethodList defaultMethodsOfFunctions() { return {nullptr, 0}; }

}  // namespace sq
