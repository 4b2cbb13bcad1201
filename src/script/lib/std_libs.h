// The standard libraries a VM's scripts may get: io, blob, math, system and string (with regular
// expressions), each registered into a table the host chooses, and the aux error handlers that
// print compile and run-time errors through the VM's print function.
#pragma once

namespace sq {

class VM;
class Table;
class FileProvider;

// Registers io (with files), blob, math, system and string into `into`, in that order; false
// when memory fails. files may be null: `file`, `dofile`, `loadfile` and `writeclosuretofile`
// then raise "cannot open the file".
bool registerStandardLibraries(VM& vm, Table* into, FileProvider* files);

// One library each (std_libs.cpp calls them in order).
bool registerIoLibrary(VM& vm, Table* into, FileProvider* files);  // lib/io_lib.cpp
bool registerBlobLibrary(VM& vm, Table* into);                     // lib/blob_lib.cpp
bool registerMathLibrary(VM& vm, Table* into);                     // lib/math_lib.cpp
bool registerSystemLibrary(VM& vm, Table* into);                   // lib/system_lib.cpp
bool registerStringLibrary(VM& vm, Table* into);                   // lib/string_lib.cpp
bool registerRegexpLibrary(VM& vm, Table* into);                   // lib/regexp_lib.cpp

// The aux handlers: compile errors and run-time errors printed through the print function in
// the reference layout (lib/aux_handlers.cpp). False when memory fails.
bool installAuxHandlers(VM& vm);

}  // namespace sq
