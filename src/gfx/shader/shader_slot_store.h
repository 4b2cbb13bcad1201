// The shader collection's slot store as the shader-kind factory sees it: a numbered slot that
// holds one shader with a reference and the key of its kind name. The scene layer implements it.
#pragma once

#include <cstdint>

#include "system/mgfx/string_hash.h"

namespace mgfx {

class CShader;

// A slot's kind key: the name's hash over at most 33 characters.
inline std::uint32_t shaderSlotKey(const char* kindName) { return hashString31(kindName, 33); }

class IShaderSlotStore {
public:
    IShaderSlotStore() = default;
    IShaderSlotStore(const IShaderSlotStore&) = delete;
    IShaderSlotStore& operator=(const IShaderSlotStore&) = delete;
    virtual ~IShaderSlotStore() = default;

    // The collection's current shader, when there is one, detaches its texture set and stops
    // being current; then slot n releases the shader it held and keeps the given one (which
    // gains a reference; may be null).
    virtual void setShaderSlot(std::uint32_t n, CShader* shader) = 0;
    // Slot n's kind key becomes shaderSlotKey(kindName).
    virtual void setShaderSlotName(std::uint32_t n, const char* kindName) = 0;
};

}  // namespace mgfx
