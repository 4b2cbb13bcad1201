// The data-driven shader: its parameters come from the shader file's parameter table (added to
// its own block with their defaults), and the textures the table declares are captured by id
// or by name and bound each commit to the sampler register the current technique gives them.
//
// The table is read once, by isReady during initialisation; every record, name and default is
// checked against part A, and a table that does not fit (outside part A, or more than 64 slots
// in the own block) fails the creation. Texture resources are counted references (CResource).
// Used by the drawing thread only, as its base.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfx/shader/shader.h"

namespace mgfx {

class CDX9Texture;
class CResource;

class CGeneralShader : public CShader {
public:
    CGeneralShader() = default;
    ~CGeneralShader() override;
    // Its parameters come from the file; the creation functions give it no own table.
    static const SShaderParamTable* ownParameterTable() { return nullptr; }

    bool commit() override;
    // id matches a texture entry's binding code or second id; value is the slot value
    // (a texture record), resource a CResource kept with one reference (may be null).
    void onSetParameter(std::uint32_t id, const void* value, void* resource) override;
    bool isReady() override;

    // The first texture entry named 'name' takes entry 'index' of the set (none when the index
    // is outside it) and the set as its resource. False when no entry has the name.
    bool setTextureFromSet(const char* name, CDX9TexContext* set, std::uint32_t index);
    // The same with one texture: its record and the texture itself.
    bool setTexture(const char* name, CDX9Texture* texture);

    // ---- What the table gave ---------------------------------------------------------------
    const SShaderParamTable& addedTable() const { return m_addedTable; }
    std::uint32_t textureCount() const { return m_textureCount; }
    const S_DX9_GD_TEXTURE* textureValue(std::uint32_t i) const {
        return i < m_textureCount && m_textureValues ? m_textureValues[i] : nullptr;
    }
    CResource* textureResource(std::uint32_t i) const {
        return i < m_textureCount && m_textureResources ? m_textureResources[i] : nullptr;
    }
    // Highest fixed stage + 1 over the texture entries (stages below 16), 0 when none.
    std::uint32_t fixedStageEnd() const { return m_fixedStageEnd; }

private:
    // Texture entry i of the table (checked at build time), or null.
    const std::uint8_t* textureEntry(std::uint32_t i) const;
    const std::uint8_t* findTextureEntry(const char* name, std::uint32_t& index) const;
    void capture(std::uint32_t i, const S_DX9_GD_TEXTURE* value, CResource* resource);
    void bindTableTextures();

    SShaderParamTable m_addedTable{nullptr, 0, 0, nullptr};
    void* m_memory = nullptr;               // descriptors, block, storage and texture arrays
    const std::uint8_t* m_table = nullptr;  // the parameter table when it was read
    CResource** m_textureResources = nullptr;
    const S_DX9_GD_TEXTURE** m_textureValues = nullptr;
    std::uint32_t m_textureCount = 0;
    std::uint32_t m_fixedStageEnd = 0;
    bool m_built = false;
};

namespace general_shader_detail {

// Bytes of value storage a parameter of this type and count needs (before rounding).
std::size_t storageBytes(std::uint32_t type, std::uint32_t count);
// Bytes a default value of this type and count holds (a single matrix gives one row).
std::size_t defaultBytes(std::uint32_t type, std::uint32_t count);

}  // namespace general_shader_detail

}  // namespace mgfx
