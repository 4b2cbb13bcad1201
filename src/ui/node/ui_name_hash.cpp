// The node-name hash.
#include "ui/node/ui_node.h"

namespace vantor {

std::uint32_t uiNameHash(const char* name) {
    std::uint32_t hash = 0x811C9DC5u;
    if (!name) return hash;
    for (const char* p = name; *p; ++p) {
        hash ^= static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(*p)));
        hash *= 16777619u;
    }
    return hash;
}

std::uint32_t uiNameHash(const std::string& name) { return uiNameHash(name.c_str()); }

}  // namespace vantor
