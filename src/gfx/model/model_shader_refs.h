// A model's references to scene shaders: two material lists, each material naming its shaders
// by name key. A scene resolves each key to one of its slots (-1 while none holds the key).
#pragma once

#include <cstdint>

namespace mgfx {

struct S_MODEL_SHADER_REF {
    std::uint32_t key = 0;   // the shader's name key
    std::int32_t slot = -1;  // the scene slot found for it, -1 for none
};

struct S_MODEL_SHADER_MATERIAL {
    std::uint32_t refCount = 0;
    S_MODEL_SHADER_REF* refs = nullptr;
};

struct S_MODEL_SHADER_LIST {
    std::uint32_t count = 0;
    S_MODEL_SHADER_MATERIAL* materials = nullptr;
};

struct S_MODEL_SHADER_LISTS {
    S_MODEL_SHADER_LIST lists[2];
};

}  // namespace mgfx
