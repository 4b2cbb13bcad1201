// Shader slot keys: written hexadecimal keys and hashed names.
#include "gfx/scene/shader_name_key.h"

#include "system/mgfx/string_hash.h"

namespace mgfx {

namespace {

// Value of a hexadecimal digit, or -1.
int shaderKeyHexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::uint32_t shaderNameKey(const char* name, std::uint32_t length) {
    if (name == nullptr) return 0;
    if (name[0] != '@') return hashString31(name, length);
    std::uint32_t key = 0;
    for (std::uint32_t i = 1; i < length; ++i) {
        const int digit = shaderKeyHexDigit(name[i]);
        if (digit < 0) break;
        key = (key << 4) | static_cast<std::uint32_t>(digit);
    }
    return key;
}

}  // namespace mgfx
