// A compiled script held by a host reference: compiled from text, a reader or a file, run with
// the root table as `this`.
#pragma once

#include <cstddef>
#include <string_view>

#include "script/bind/sqrat_core.h"
#include "script/lexer.h"

namespace Sqrat {

class Script : public Object {
public:
    explicit Script(sq::VM* vm = DefaultVM::Get()) : Object(vm, sq::Value()) {}

    // Each compile replaces the held function; a failure leaves none. Compile errors go to the
    // compile error handler (message, source, line, column) while ErrorHandling is enabled.
    bool CompileString(std::string_view text, const char* sourceName = "unnamedbuffer");
    bool CompileReader(sq::Reader reader, void* user, const char* sourceName);
    // Source text, or a compiled script (starting FA FA), read whole; the path is the source name.
    bool CompileFile(const char* path);

    // Calls the function with the root table as `this`; true when it ran without error. Errors
    // reach the runtime error handler while ErrorHandling is enabled. The VM stack keeps its
    // height either way. False when nothing is held.
    bool Run();
};

}  // namespace Sqrat
