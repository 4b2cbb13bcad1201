// A compiled script held by a host reference: compiled from text, a reader or a file, run with
// the root table as `this`.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "script/bind/sqrat_core.h"
#include "script/lexer.h"
#include "script/lib/file_provider.h"

namespace Sqrat {

class Script : public Object {
public:
    explicit Script(sq::VM* vm = DefaultVM::Get()) : Object(vm, sq::Value()) {}

    // Each compile replaces the held function; a failure leaves none. Compile errors go to the
    // compile error handler (message, source, line, column) while ErrorHandling is enabled.
    bool CompileString(std::string_view text, const char* sourceName = "unnamedbuffer");
    bool CompileReader(sq::Reader reader, void* user, const char* sourceName);
    // Source text, or a compiled script (starting FA FA), read whole; the path is the source name.
    // This form reads the host's disc through the C runtime: for hosts without a file provider.
    bool CompileFile(const char* path);
    // The same read whole through provider (the one the io library uses); false when the
    // provider refuses the path or a read fails.
    bool CompileFile(const char* path, sq::FileProvider& provider);
    // Holds the script closure on top of the VM stack (popped) as the compiled function; false
    // with nothing changed when the top is not a script closure.
    bool AdoptFromStack();

    // Calls the function with the root table as `this`; true when it ran without error. Errors
    // reach the runtime error handler while ErrorHandling is enabled. The VM stack keeps its
    // height either way. False when nothing is held.
    bool Run();

private:
    bool CompileBytes(const std::string& bytes, const char* path);
};

}  // namespace Sqrat
