// Baked light maps: the light-map parameter (the scalers that turn a light map's channels into
// diffuse, specular and shadow light), the one light-map block every light-mapped shader shares,
// the current parameter, the "LightMap" accessory and the pulsing "EmiMap" accessory.
//
// The shared block is made on first request and holds one reference of its own while any
// parameter lives; a shader that takes it as an accessory block holds its own reference, so the
// block outlives the last parameter while such a shader lives. The live count and the block's
// creation and release change under the system lock; everything else runs on the drawing thread.
#pragma once

#include <cstdint>

#include "gfx/model/gfx_math.h"
#include "gfx/shader/shader_accessory.h"
#include "gfx/shader/shader_parameter_block.h"
#include "system/mgfx/resource.h"

namespace mgfx {

class CShaderParameterBlock;
class IMemoryAllocator;
struct S_DX9_GD_TEXTURE;

class CLightMapParameter : public CResource {
public:
    static constexpr std::uint32_t kDiffuseScalers = 7;
    static constexpr std::uint32_t kSpecularScalers = 3;

    void onFinalRelease() override;

    // Setters only store; nothing reaches the shaders before the next apply. An index out of
    // range changes nothing.
    void setDiffuseScaler(const Vector4& value, std::uint32_t index);
    void setSpecularScaler(const Vector4& value, std::uint32_t index);
    void setShadowScaler(const Vector4& value) { m_shadow = value; }
    void setOwnAmbient(const Vector4& value) { m_ownAmbient = value; }
    void setStageSize(float width, float height) {
        m_stageSize[0] = width;
        m_stageSize[1] = height;
    }
    void setMaxOcclusion(float value) { m_maxOcclusion = value; }
    void setDiffuseScalers(const Vector4 (&values)[kDiffuseScalers]);
    // Diffuse scalers 0..3.
    void setDiffuseScalers(const Vector4 (&values)[4]);
    void setSpecularScalers(const Vector4 (&values)[kSpecularScalers]);
    void setAlbedoFlag(std::uint8_t flag) { m_albedo = flag; }
    void setEnableMask(std::uint8_t mask) { m_enableMask = mask; }
    void setSwapFlag(std::uint8_t flag) { m_swap = flag; }

    // Index out of range: the zero vector.
    Vector4 diffuseScaler(std::uint32_t index) const;
    Vector4 specularScaler(std::uint32_t index) const;
    const Vector4& shadowScaler() const { return m_shadow; }
    const Vector4& ownAmbient() const { return m_ownAmbient; }
    float stageWidth() const { return m_stageSize[0]; }
    float stageHeight() const { return m_stageSize[1]; }
    float maxOcclusion() const { return m_maxOcclusion; }
    std::uint8_t albedoFlag() const { return m_albedo; }
    std::uint8_t enableMask() const { return m_enableMask; }
    std::uint8_t swapFlag() const { return m_swap; }

    // Presets 1..4 of the diffuse and specular scalers (shadow untouched); false for any other
    // number (nothing changes).
    bool applyPreset(std::uint32_t preset);

    // Writes the parameter into the shared block (made if there is none), compare-and-set.
    // enabled false, or an enable mask without bit 0, writes the default scalers; shadowed false
    // writes a zero shadow scaler. Writes nothing when the block cannot be made.
    void apply(bool enabled, bool shadowed);

private:
    friend CLightMapParameter* createLightMapParameter(IMemoryAllocator* allocator);
    CLightMapParameter() = default;
    ~CLightMapParameter() override;

    Vector4 m_diffuse[kDiffuseScalers] = {{1, 1, 1, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {1, 1, 1, 1},
                                          {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
    Vector4 m_specular[kSpecularScalers] = {{1, 1, 1, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
    Vector4 m_shadow{0, 0, 0, 0};
    Vector4 m_ownAmbient{0, 0, 0, 1};
    float m_stageSize[2] = {1, 1};
    std::uint8_t m_albedo = 1;
    std::uint8_t m_enableMask = 1;
    std::uint8_t m_swap = 0;
    float m_maxOcclusion = 0;
    IMemoryAllocator* m_allocator = nullptr;
};

// A parameter with the initial values and count 1 (null allocator: the system's), or null
// when the memory fails.
CLightMapParameter* createLightMapParameter(IMemoryAllocator* allocator);

// The shared block's slots.
enum LightMapSlot : std::uint32_t {
    LM_IGNORE_ALBEDO = 0,
    LM_DIFFUSE0 = 1,   // .. 7
    LM_SPECULAR0 = 8,  // .. 10
    LM_SHADOW = 11,
    LM_STAGE_SIZE = 12,
    LM_OWN_AMBIENT = 13,
    LM_SWAP = 14,
    LM_MAX_OCCLUSION = 15,
    LM_SLOT_COUNT = 16,
};

// The shared block with one reference for the caller, made on first request from 'allocator'
// (null: the system's); null when it cannot be made. The process keeps the block (with a
// reference of its own) only while a light-map parameter lives; a block made while none lives
// is the caller's alone.
CShaderParameterBlock* acquireLightMapBlock(IMemoryAllocator* allocator);
// Drops the block's own reference and clears the pointer.
void releaseLightMapBlock();
// Replaces the pointer (the new block gains a reference, the old one is released).
void setLightMapBlock(CShaderParameterBlock* block);
// The block as it stands (null when none), and the number of live parameters.
CShaderParameterBlock* existingLightMapBlock();
std::uint32_t liveLightMapParameters();

// The parameter id that hands the accessory a light-map texture.
constexpr std::uint32_t kLightMapTextureId = 17;

class CLightMapAccessory : public CShaderAccessory {
public:
    ~CLightMapAccessory() override;
    CShaderParameterBlock* createParameterBlock(IMemoryAllocator* allocator) override;
    void onCommit(CShader* shader) override;
    // Id 17: the owner gains a reference (the previous one released) and the texture is kept.
    void onSetParameter(std::uint32_t id, const void* value, void* resource,
                        CShader* shader) override;

    const S_DX9_GD_TEXTURE* texture() const { return m_texture; }
    CResource* owner() const { return m_owner; }

private:
    CResource* m_owner = nullptr;
    const S_DX9_GD_TEXTURE* m_texture = nullptr;
    CShaderParameterBlock* m_block = nullptr;  // the shared block, one reference held
};

class CEmissiveMapAccessory : public CShaderAccessory {
public:
    // "emScl", "emFrq", "emRange", "emStart", "emGScl" behind the given head.
    const SShaderParamTable* linkParameterNames(const SShaderParamTable* head) override;
    bool isReady(CShader* shader) override;
    void onCommit(CShader* shader) override;

private:
    SShaderParamTable m_table{};
};

// Register the "LightMap" and "EmiMap" creators (once each; later calls do nothing).
void registerLightMapAccessory();
void registerEmissiveAccessory();

}  // namespace mgfx

namespace vantor {

// The current light-map parameter (no reference added), or null.
mgfx::CLightMapParameter* getShaderConstantTable();
// Applies the new parameter with (false, false) and takes a reference to it, then releases the
// previous one.
void setShaderConstantTable(mgfx::CLightMapParameter* parameter);

}  // namespace vantor
