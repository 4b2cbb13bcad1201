// Registration of the standard libraries in their order.
#include "std_libs.h"

namespace sq {

bool registerStandardLibraries(VM& vm, Table* into, FileProvider* files) {
    return registerIoLibrary(vm, into, files) && registerBlobLibrary(vm, into) &&
           registerMathLibrary(vm, into) && registerSystemLibrary(vm, into) &&
           registerStringLibrary(vm, into) && registerRegexpLibrary(vm, into);
}

}  // namespace sq
