// Names of the value types.
#include "value.h"

namespace sq {

// Maps a type tag to the name a script sees, through one switch over string literals; the caller
// gets a pointer it never owns or frees. Closures and native closures share "function", so the
// name can't be turned back into a tag.
const char* typeName(Type type) {
    switch (type) {
        case Type::Null:
            return "null";
        case Type::Integer:
            return "integer";
        case Type::Float:
            return "float";
        case Type::Bool:
            return "bool";
        case Type::UserPointer:
            return "userpointer";
        case Type::String:
            return "string";
        case Type::Table:
            return "table";
        case Type::Array:
            return "array";
        case Type::Closure:
        case Type::NativeClosure:
            return "function";
        case Type::Generator:
            return "generator";
        case Type::UserData:
            return "userdata";
        case Type::Class:
            return "class";
        case Type::Instance:
            return "instance";
        case Type::WeakRef:
            return "weakref";
        case Type::Thread:
            return "thread";
        case Type::FunctionProto:
            return "prototype";
    }
    // Reached only by a tag without a case above, so callers still get a printable string, not
    // null.
    return "unknown";
}

}  // namespace sq
