// The shadow mappers as shaders see them: a counted object with a parameter block placed after
// it, a prepare-shader step, the shadow textures (one per shadow sampler) and an optional jitter
// texture. Four kinds: the base mapper, the light-space perspective mapper, the cube mapper (its
// table adds one parameter to "sbias") and the cascaded mapper.
//
// The frame side is the least a scene needs: one pass, a projection fitted around the caster
// boxes collected each frame and a caster test against that fit. A mapper made by a creator
// lives in one allocation with its block and goes back to its allocator with the last
// reference; one built elsewhere (no allocator) frees nothing. Drawing thread only, except the
// caster test, which callers serialise.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfx/shader/shader_parameter_block.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/resource.h"

namespace mgfx {

class CDX9GraphicsDevice;
class CShader;
struct S_DX9_GD_TEXTURE;

// An oriented caster box: rows 0-2 are the box axes scaled by the half extents, row 3 the
// centre with w = 1.
struct SShadowCasterBox {
    float m[16];
};

// Builds a box from its corners: with a matrix, its rows 0-2 scaled by the half extents and
// the centre transformed by it (w = 1); without one, axis-aligned rows and the centre with w
// halfway between the corners' w.
void makeShadowCasterBox(SShadowCasterBox& out, const float minCorner[4], const float maxCorner[4],
                         const float* matrix);

// The boxes collected for one frame, in an array taken from the caller's work buffer.
struct SShadowCasterBounds {
    std::uint32_t count = 0;
    std::uint32_t capacity = 0;
    SShadowCasterBox* boxes = nullptr;

    // Appends a copy; false (nothing written) when the array is full.
    bool add(const SShadowCasterBox& box);
};

// A bump cursor over a block of 32-bit words (the scene's per-frame work buffer).
struct SShadowWorkBuffer {
    std::uint32_t* position = nullptr;
    std::uint32_t used = 0;
    std::uint32_t capacity = 0;

    // Takes room for bytes aligned to align bytes; null (nothing taken) when it does not fit.
    void* take(std::size_t bytes, std::size_t align);
};

inline constexpr SShaderParamDesc kShadowMapperParams[] = {
    {"sbias", SHADER_PARAM_VERTEX | SHADER_PARAM_PIXEL, SHADER_PARAM_FLOAT, 0},
};
inline constexpr SShaderParamTable kShadowMapperTable{nullptr, 0, 1, kShadowMapperParams};

// The cube mapper's table: "sbias", then the light parameter.
inline constexpr SShaderParamDesc kCubeShadowMapperParams[] = {
    {"vLit", SHADER_PARAM_VERTEX | SHADER_PARAM_PIXEL, SHADER_PARAM_FLOAT4, 0},
};
inline constexpr SShaderParamTable kCubeShadowMapperTable{&kShadowMapperTable, 1, 1,
                                                          kCubeShadowMapperParams};

class CShadowMapper : public CResource {
public:
    static constexpr std::uint32_t kMaxShadowTextures = 4;

    // The default table: one "sbias".
    static const SShaderParamTable* defaultParameterTable() { return &kShadowMapperTable; }

    // allocator: where the object's memory came from (null: memory the mapper does not own);
    // block: the parameter block placed after the object, or null.
    CShadowMapper(IMemoryAllocator* allocator, CShaderParameterBlock* block)
        : m_allocator(allocator), m_block(block) {}
    ~CShadowMapper() override = default;

    // The last reference gives the allocation (object and block) back to its allocator.
    void onFinalRelease() override {
        IMemoryAllocator* allocator = m_allocator;
        void* memory = dynamic_cast<void*>(this);
        this->~CShadowMapper();
        if (allocator) allocator->free(memory);
    }

    // Called when a shader that reads shadows is activated; the base kind has nothing to do.
    virtual void prepareShader(CShader* /*shader*/) {}

    CShaderParameterBlock* parameterBlock() const { return m_block; }
    IMemoryAllocator* allocator() const { return m_allocator; }
    // Null for none or an index past the shadow textures.
    const S_DX9_GD_TEXTURE* shadowTexture(std::uint32_t i) const {
        return i < kMaxShadowTextures ? m_shadowTextures[i] : nullptr;
    }
    const S_DX9_GD_TEXTURE* jitterTexture() const { return m_jitterTexture; }
    void setShadowTexture(std::uint32_t i, const S_DX9_GD_TEXTURE* texture) {
        if (i < kMaxShadowTextures) m_shadowTextures[i] = texture;
    }
    void setJitterTexture(const S_DX9_GD_TEXTURE* texture) { m_jitterTexture = texture; }

    // ---- Frame -------------------------------------------------------------------------------
    virtual std::uint32_t passCount() const { return 1; }
    virtual bool isReady() const { return true; }

    // The frame's set-up: copies the 336-byte camera block and the 32-byte light record
    // (direction, colour), sets both scale factors to 1 and one light camera, recomputes the
    // light vectors; when ready, clears the bounds and pass state and takes the bounds array
    // (casterCapacity boxes, 16-byte aligned) from the work buffer. False when not ready or
    // without room (the bounds then stay empty with capacity 0).
    bool setupFrame(SShadowWorkBuffer& work, std::int32_t casterCapacity, const void* cameraBlock,
                    const float light[8]);
    // Direction (normalised, w 0) and position (the camera target minus direction x light
    // distance, w 1) from the light record.
    virtual void recomputeLightVectors();
    // Fits the light projection around the collected boxes.
    virtual void fitProjection();
    // Readies the caster test; false when it cannot run this frame.
    virtual bool prepareCasterTest(SShadowWorkBuffer& work, std::int32_t casterCapacity);
    // The passes set up for the frame (0: nothing to draw).
    virtual std::uint32_t passSetup();
    // Bit i set when the box reaches pass i.
    virtual std::uint32_t casterTest(const SShadowCasterBox& box);
    virtual void closeCollection();

    // The shadow pass on the device (pass number from the scene's pass argument).
    virtual bool beginShadowPass(CDX9GraphicsDevice* device, std::uint32_t pass);
    virtual void endShadowPass(CDX9GraphicsDevice* device);
    // The pass's own 336-byte scene state, or null to keep the scene's.
    virtual const void* passSceneState() const { return nullptr; }

    // Frame fields.
    std::uint8_t cameraBlock[336] = {};
    float scaleFactors[2] = {1.0f, 1.0f};
    std::uint32_t lightCameraCount = 1;
    float light[8] = {};
    float lightDirection[4] = {0.0f, -1.0f, 0.0f, 0.0f};
    float lightPosition[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float lightDistance = 100.0f;
    SShadowCasterBounds bounds;
    std::uint32_t passState = 0;
    // The fitted box (world space, axis-aligned) and whether it holds anything.
    float fitMin[3] = {};
    float fitMax[3] = {};
    bool fitted = false;

private:
    IMemoryAllocator* m_allocator;
    CShaderParameterBlock* m_block;
    const S_DX9_GD_TEXTURE* m_shadowTextures[kMaxShadowTextures] = {};
    const S_DX9_GD_TEXTURE* m_jitterTexture = nullptr;
};

class CLSPShadowMapper : public CShadowMapper {
public:
    using CShadowMapper::CShadowMapper;
};

class CCubeShadowMapper : public CShadowMapper {
public:
    static const SShaderParamTable* defaultParameterTable() { return &kCubeShadowMapperTable; }
    using CShadowMapper::CShadowMapper;
};

class CCascadeLSPShadowMapper : public CShadowMapper {
public:
    using CShadowMapper::CShadowMapper;
};

}  // namespace mgfx
