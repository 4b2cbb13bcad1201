// The general shader's textures: capture by id and by name, binding at commit, destruction.
#include <cstring>

#include "gfx/device/device_resources.h"
#include "gfx/shader/general_shader.h"
#include "gfx/shader/general_shader_table.h"
#include "gfx/shader/shader_state_manager.h"
#include "system/mgfx/allocator.h"

namespace mgfx {

// The captured resources are released first, while the array holding them still exists. The
// pointers into the shader's memory and the texture count are then cleared before that memory is
// freed, so code running after this body finds nulls and a count of 0.
CGeneralShader::~CGeneralShader() {
    for (std::uint32_t i = 0; i < m_textureCount; ++i) safeRelease(m_textureResources[i]);
    // The manager's shader slot is cleared only while it still holds this shader's block. If
    // another block has taken the slot since, it stays bound.
    if (m_stateManager && m_ownBlock &&
        m_stateManager->block(CShaderStateManager::BLOCK_SHADER) == m_ownBlock)
        m_stateManager->setBlock(CShaderStateManager::BLOCK_SHADER, nullptr);
    if (m_memory) {
        m_ownBlock = nullptr;
        void* memory = m_memory;
        m_memory = nullptr;
        m_textureResources = nullptr;
        m_textureValues = nullptr;
        m_textureCount = 0;
        if (m_allocator) m_allocator->free(memory);
    }
}

// Gives null when there is no table, when i is past the last texture or when the view does not
// open, so callers test the result before reading from it. The view is opened afresh on each call.
const std::uint8_t* CGeneralShader::textureEntry(std::uint32_t i) const {
    if (!m_table || i >= m_textureCount) return nullptr;
    general_shader_detail::GeneralTableView view;
    if (!view.open(m_data) || view.table == 0) return nullptr;
    return view.texture(i);
}

// The first entry with a matching name wins, and index is written only then. On failure the
// caller's index keeps its old value.
const std::uint8_t* CGeneralShader::findTextureEntry(const char* name, std::uint32_t& index) const {
    if (!name) return nullptr;
    for (std::uint32_t i = 0; i < m_textureCount; ++i) {
        const std::uint8_t* entry = textureEntry(i);
        if (!entry) continue;
        // The word at offset 28 is the name's distance from the start of the entry, not from the
        // start of the table.
        const char* entryName =
            reinterpret_cast<const char*>(entry + general_shader_detail::generalWord(entry + 28));
        if (shaderNamesEqual(entryName, name)) {
            index = i;
            return entry;
        }
    }
    return nullptr;
}

// Precondition: i is below m_textureCount, since nothing is checked here. The callers get i from
// their walk over the entries.
void CGeneralShader::capture(std::uint32_t i, const S_DX9_GD_TEXTURE* value, CResource* resource) {
    const S_DX9_GD_TEXTURE* old = m_textureValues[i];
    if (old && old != value) {
        // No texture slot may keep a value whose resource is about to go.
        for (std::uint32_t s = 0; s < kTextureSlots; ++s)
            if (m_textures[s] == old) m_textures[s] = nullptr;
    }
    m_textureValues[i] = value;
    // The new reference is taken before the old one is dropped. When the same resource is captured
    // again and this shader holds its last reference, the reverse order would destroy it.
    if (resource) resource->addRef();
    CResource* previous = m_textureResources[i];
    m_textureResources[i] = resource;
    if (previous) previous->release();
}

// The loop goes on after a match, because several entries may carry the same id, in either of
// their two id words. Each of them takes its own reference to the resource.
void CGeneralShader::onSetParameter(std::uint32_t id, const void* value, void* resource) {
    for (std::uint32_t i = 0; i < m_textureCount; ++i) {
        const std::uint8_t* entry = textureEntry(i);
        if (!entry) continue;
        if (general_shader_detail::generalWord(entry + 4) != id &&
            general_shader_detail::generalWord(entry + 8) != id)
            continue;
        capture(i, static_cast<const S_DX9_GD_TEXTURE*>(value), static_cast<CResource*>(resource));
    }
}

// False means only that the name is unknown. A null set or an index past its count captures a null
// texture and still returns true. The set itself is what gets referenced, since its texture
// pointer is borrowed from it.
bool CGeneralShader::setTextureFromSet(const char* name, CDX9TexContext* set, std::uint32_t index) {
    std::uint32_t i = 0;
    if (!findTextureEntry(name, i)) return false;
    const S_DX9_GD_TEXTURE* value =
        set && set->m_textures && index < set->m_count ? set->m_textures[index] : nullptr;
    capture(i, value, set);
    return true;
}

bool CGeneralShader::setTexture(const char* name, CDX9Texture* texture) {
    std::uint32_t i = 0;
    if (!findTextureEntry(name, i)) return false;
    // The value points into the texture object, so the reference captured with it is what keeps
    // the record alive.
    capture(i, texture ? &texture->m_record : nullptr, texture);
    return true;
}

// Without a current technique the textures of technique 0 are bound, as the base commit binds
// technique 0's shaders.
void CGeneralShader::bindTableTextures() {
    const std::int32_t technique = m_technique >= 0 ? m_technique : 0;
    // Techniques 0 to 7 use the low eight flag bits. Technique 8 would give the mask 0x100, which
    // is tested below with another meaning.
    if (technique > 7) return;
    const std::uint32_t techniqueBit = 1u << technique;
    for (std::uint32_t i = 0; i < m_textureCount; ++i) {
        const std::uint8_t* entry = textureEntry(i);
        if (!entry) continue;
        const std::uint32_t flags = general_shader_detail::generalWord(entry);
        const std::uint32_t code = general_shader_detail::generalWord(entry + 4);
        const auto stage =
            static_cast<std::int32_t>(general_shader_detail::generalWord(entry + 24));
        if (!(flags & techniqueBit) || (entry[20] & 0x30) || (flags & 0x200)) continue;
        // An entry with a stage of 0 or more needs flag 0x100 to go on. One with a negative stage
        // passes without it.
        if (stage >= 0 && !(flags & 0x100)) continue;
        const std::int32_t route = code != 0 ? shaderBindingIndex(code) : -1;
        if (route < 0) continue;
        const std::int32_t reg = m_bindings.halves[0][route].samplerRegister;
        // A texture that has not been captured is written as null, which empties its register.
        // Registers outside the slot array are skipped.
        if (reg >= 0 && reg < static_cast<std::int32_t>(kTextureSlots))
            m_textures[reg] = m_textureValues[i];
    }
}

bool CGeneralShader::commit() {
    // The slots have to be filled before the base commit runs, or it would work with the textures
    // of the commit before.
    bindTableTextures();
    return CShader::commit();
}

}  // namespace mgfx
