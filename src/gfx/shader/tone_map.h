// The tone map: the "ToneMap" shader accessory, the tone-map parameter object, the shared
// tone-map constant block and the current parameter.
//
// The tone-map type and exposure mode are process-wide, unset (-1) until the first accessory
// that names them; they are never reset (tests reset them through toneMapTestReset). The
// constant block ("vToneMapParams", "vExposureParams", "vExposureRange") is made once, on
// first request, and released when the last parameter object goes; its creation and the live
// count of parameters change under the system lock. Everything else runs on the drawing thread.
#pragma once

#include <cstdint>
#include <limits>

#include "gfx/shader/shader_accessory.h"
#include "system/mgfx/resource.h"

namespace mgfx {

class CDX9Texture;
class CShaderParameterBlock;
class IMemoryAllocator;
struct S_DX9_GD_TEXTURE;

class CToneMapParameter : public CResource {
public:
    void onFinalRelease() override;
    // Replaces one of the four textures below (+1 on the new one, the old one released).
    static void setTexture(CDX9Texture*& slot, CDX9Texture* texture);
    // Sets the curve value w (the first value); only a different value marks it changed.
    void setValue(float value);

    float curve = 1.0f;               // w
    CDX9Texture* textureA = nullptr;  // type 4
    CDX9Texture* textureB = nullptr;  // type 4
    float fixedExposure = 1.0f;
    float key = 0.18f;
    float averageLuminance = 0.18f;
    float minExposure = 0.0f;
    float maxExposure = std::numeric_limits<float>::max();
    CDX9Texture* luminance3 = nullptr;  // exposure mode 3
    CDX9Texture* luminance4 = nullptr;  // exposure mode 4
    bool changed = true;

private:
    friend CToneMapParameter* createToneMapParameter(IMemoryAllocator* allocator);
    CToneMapParameter() = default;
    ~CToneMapParameter() override;
    IMemoryAllocator* m_allocator = nullptr;
};

// A parameter with the defaults and count 1 (null allocator: the system's), or null.
CToneMapParameter* createToneMapParameter(IMemoryAllocator* allocator);

// Makes the parameter current: it (when given) takes the process-wide settings into its
// constants and gains a reference; the previous one is marked changed and released.
void setCurrentToneMapParameter(CToneMapParameter* parameter);
CToneMapParameter* currentToneMapParameter();

// Writes the current parameter's values into the constant block for the type and exposure
// mode; nothing for a negative type, without a current parameter or while it is unchanged.
void updateToneMapConstants(std::int32_t type, std::int32_t exposureMode);

// The process-wide settings (-1: unset).
std::int32_t toneMapType();
std::int32_t toneMapExposureMode();
// The constant block, made on first request from 'allocator' (null: the system's); null when
// it cannot be made. The block keeps its own reference until the last parameter goes.
CShaderParameterBlock* toneMapConstantBlock(IMemoryAllocator* allocator);
// The block as it stands (null when none), and the number of live parameters.
CShaderParameterBlock* existingToneMapConstantBlock();
std::uint32_t liveToneMapParameters();

// Texture captures of the accessory: a counted texture and the record it binds.
struct SToneMapCapture {
    CResource* texture = nullptr;
    const S_DX9_GD_TEXTURE* record = nullptr;
};

class CToneMapAccessory : public CShaderAccessory {
public:
    // Entries of the sampler binding table's first half that carry the registers.
    static constexpr std::uint32_t kCurveA = 13;
    static constexpr std::uint32_t kCurveB = 14;
    static constexpr std::uint32_t kLuminance = 15;

    ~CToneMapAccessory() override;
    CShaderParameterBlock* createParameterBlock(IMemoryAllocator* allocator) override;
    void onSetParameter(std::uint32_t id, const void* value, void* resource,
                        CShader* shader) override;
    void onCommit(CShader* shader) override;

    const SToneMapCapture& curveA() const { return m_curveA; }
    const SToneMapCapture& curveB() const { return m_curveB; }
    const SToneMapCapture& luminance() const { return m_luminance; }

private:
    SToneMapCapture m_curveA, m_curveB, m_luminance;
};

// Registers the "ToneMap" creator (once; later calls do nothing). The creator stays until the
// program ends.
void registerToneMapAccessory();

namespace tone_map_testing {
// Unsets the process-wide type and exposure mode.
void resetSettings();
}  // namespace tone_map_testing

}  // namespace mgfx
